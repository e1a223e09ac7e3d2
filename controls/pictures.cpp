/*
 * Decodes embedded objects into images; SheetPicture keeps the result in the TsImage, so later
 * calls skip decoding.
 */
#include "controls/dozPictures.h"

namespace celvane {

QImage EmbeddedPicture(const TsEmbeddedObj& AObject) {
  QImage picture;
  if (const TMemoryStream* stream = AObject.Stream())
    picture.loadFromData(stream->Memory(), static_cast<int>(const_cast<TMemoryStream*>(stream)->GetSize()));
  return picture;
}

const QImage* SheetPicture(TsImage& AImage, const TsEmbeddedObj& AObject) {
  if (!AImage.Picture) {
    auto* picture = new QImage(EmbeddedPicture(AObject));
    // The pointer is held as void, so the deleter must cast it back to QImage.
    AImage.Picture =
        std::shared_ptr<void>(picture, [](void* APicture) { delete static_cast<QImage*>(APicture); });
  }
  return static_cast<const QImage*>(AImage.Picture.get());
}

}  // namespace celvane
