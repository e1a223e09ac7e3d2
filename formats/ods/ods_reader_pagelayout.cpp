#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"

namespace celvane {

// Page layouts, headers, footers and print ranges are not read yet: sheets
// keep the model's default print settings. The page layouts are counted for
// the error log.

void TsSpreadOpenDocReader::ReadPageLayouts(TDOMNode AAutomaticStyles) {
  for (TDOMNode node = AAutomaticStyles.first_child(); node; node = node.next_sibling())
    if (IsNamed(node, "style:page-layout")) FUnread.Count(ukPageLayout);
}

void TsSpreadOpenDocReader::ReadMasterStyles(TDOMNode) {}

void TsSpreadOpenDocReader::ReadTablePageLayout(TDOMNode, const std::string&) {}

void TsSpreadOpenDocReader::ReadPrintRanges(TDOMNode) {}

}  // namespace celvane
