#include "controls/editedtext.h"

#include <string_view>

namespace celvane {

bool CellTakesEdits(const TsWorksheet& ASheet, const TCell* ACell) {
  if (TsWorksheet::IsMerged(ACell))
    if (const TCell* base = ASheet.FindMergeBase(ACell)) ACell = base;
  return !(ASheet.IsProtected() && ASheet.Protection().Contains(spCells) &&
           ASheet.ReadCellProtection(ACell).Contains(cpLockCell));
}

void WriteEditedText(TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol, const std::string& AText) {
  PCell cell = ASheet.GetCell(ARow, ACol);
  if (TsWorksheet::IsMerged(cell))
    if (const PCell base = ASheet.FindMergeBase(cell)) cell = base;
  if (!CellTakesEdits(ASheet, cell)) return;
  if (!AText.empty() && AText[0] == '=')
    ASheet.WriteFormula(cell, std::string_view(AText).substr(1), true, false);
  else
    ASheet.WriteCellValueAsString(cell, AText);
}

}  // namespace celvane
