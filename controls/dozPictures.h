#pragma once
// The pictures of embedded objects as Qt images, for the grid and the printed pages.
#include <QImage>

#include "model/dozTypes.h"
#include "model/images/dozImages.h"

namespace celvane {

// The object's picture; a null image when its bytes are no picture Qt reads.
QImage EmbeddedPicture(const TsEmbeddedObj& AObject);
// The picture of a sheet's image, decoded on first use and kept with the image record.
const QImage* SheetPicture(TsImage& AImage, const TsEmbeddedObj& AObject);

}  // namespace celvane
