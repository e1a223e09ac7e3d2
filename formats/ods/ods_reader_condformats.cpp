#include "formats/ods/ods_reader.h"

namespace celvane {

// Conditional formats are not read yet.

void TsSpreadOpenDocReader::ReadConditionalFormats(TDOMNode) {}

}  // namespace celvane
