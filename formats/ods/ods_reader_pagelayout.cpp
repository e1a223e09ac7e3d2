#include "formats/ods/ods_reader.h"

namespace celvane {

// Page layouts, headers, footers and print ranges are not read yet: sheets
// keep the model's default print settings.

void TsSpreadOpenDocReader::ReadPageLayouts(TDOMNode) {}

void TsSpreadOpenDocReader::ReadMasterStyles(TDOMNode) {}

void TsSpreadOpenDocReader::ReadTablePageLayout(TDOMNode, const std::string&) {}

void TsSpreadOpenDocReader::ReadPrintRanges(TDOMNode) {}

}  // namespace celvane
