#include "formats/ods/ods_writer.h"

namespace celvane {

// Images and chart frames are not written yet; the pictures themselves are
// zipped with the package.

void TsSpreadOpenDocWriter::WriteShapes(const TsWorksheet*) {}

void TsSpreadOpenDocWriter::WriteGraphicStyles() {}

void TsSpreadOpenDocWriter::WriteParagraphStyles() {}

}  // namespace celvane
