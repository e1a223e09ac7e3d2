#include "formats/ods/ods_writer.h"

namespace celvane {

// Conditional formats are not written yet: cells keep their plain cell styles.

bool TsSpreadOpenDocWriter::WritesConditionalCellStyles() const {
  return false;
}

void TsSpreadOpenDocWriter::WriteConditionalStyles() {}

void TsSpreadOpenDocWriter::WriteConditionalCellStyles() {}

void TsSpreadOpenDocWriter::WriteConditionalStyleMaps(int32_t) {}

void TsSpreadOpenDocWriter::WriteConditionalFormats(const TsWorksheet*) {}

}  // namespace celvane
