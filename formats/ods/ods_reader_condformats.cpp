#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"

namespace celvane {

// Conditional formats are not read yet; they are counted for the error log.

void TsSpreadOpenDocReader::ReadConditionalFormats(TDOMNode ATableNode) {
  const TDOMNode list = ChildNamed(ATableNode, "calcext:conditional-formats");
  for (TDOMNode node = list.first_child(); node; node = node.next_sibling())
    if (IsNamed(node, "calcext:conditional-format")) FUnread.Count(ukConditionalFormat);
}

}  // namespace celvane
