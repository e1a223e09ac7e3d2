#pragma once
// A change of many cells at once (copy, move, sort, row and column shifts):
// the writes it makes raise no events and start no recalculation; the caller
// reports the result once after the guard is gone, and that report recalculates.
#include <string>

#include "model/roDadovedirad.h"

namespace celvane {

// AText (Excel A1, without "=") as it reads after a copy from (AFromRow,
// AFromCol) to (AToRow, AToCol): relative references shifted by the offset.
// A text that does not parse comes back unchanged.
std::string RebaseFormulaText(TsWorksheet* ASheet, const std::string& AText, uint32_t AFromRow,
                              uint32_t AFromCol, uint32_t AToRow, uint32_t AToCol);

class TsBulkChange {
 public:
  explicit TsBulkChange(TsWorkbook* AWorkbook) : FQuiet(AWorkbook), FCalculation(AWorkbook) {}

 private:
  TsNotificationLockScope FQuiet;
  TsCalculationLockScope FCalculation;
};

}  // namespace celvane
