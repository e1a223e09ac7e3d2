#pragma once
// A workbook read without calculating keeps what its file stores: the values
// the file's program calculated stand until the user recalculates or edits
// what they depend on.
#include <functional>

namespace celvane {

class TsWorkbook;
struct TsFormula;

// After a read that calculated nothing: every formula whose cell holds the value its file stored
// counts as calculated with that value, so that later changes recalculate only what they reach.
// Formulas the file gave no value, and those ACalculate picks, are calculated as the read's own
// calculation would have done it (the workbook counts as being read meanwhile).
void KeepStoredResults(TsWorkbook& ABook, const std::function<bool(const TsFormula&)>& ACalculate = nullptr);

}  // namespace celvane
