#pragma once
// A change of many cells at once (copy, move, sort, row and column shifts):
// the writes it makes raise no events and start no recalculation; the caller
// reports the result once after the guard is gone, and that report recalculates.
#include <string>
#include <unordered_map>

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

// While it lives, the cells copied from AFrom into ATo on this thread map each cell format of AFrom
// once instead of once per cell: the scope of a copy or paste of many cells between two workbooks.
class TsFormatMapScope {
 public:
  TsFormatMapScope(const TsWorkbook* AFrom, TsWorkbook* ATo);
  ~TsFormatMapScope();
  TsFormatMapScope(const TsFormatMapScope&) = delete;
  TsFormatMapScope& operator=(const TsFormatMapScope&) = delete;

  // ATo's index of AFrom's format AIndex, or -1 when no scope of these two workbooks is open.
  static int32_t Mapped(const TsWorkbook* AFrom, TsWorkbook* ATo, int32_t AIndex);

 private:
  const TsWorkbook* FFrom;
  TsWorkbook* FTo;
  TsFormatMapScope* FOuter;
  std::unordered_map<int32_t, int32_t> FMap;
};

}  // namespace celvane
