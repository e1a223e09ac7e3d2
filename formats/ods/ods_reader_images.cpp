#include "formats/ods/ods_reader.h"

namespace celvane {

// Images and the frames of chart objects are not read yet.

void TsSpreadOpenDocReader::ReadPictures(TStream&) {}

void TsSpreadOpenDocReader::ReadShapes(TDOMNode) {}

void TsSpreadOpenDocReader::ReadCellImages(TDOMNode, uint32_t, uint32_t) {}

}  // namespace celvane
