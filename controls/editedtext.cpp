#include "controls/editedtext.h"

#include <string_view>
#include <utility>

namespace celvane {

bool CellTakesEdits(const TsWorksheet& ASheet, const TCell* ACell) {
  if (TsWorksheet::IsMerged(ACell))
    if (const TCell* base = ASheet.FindMergeBase(ACell)) ACell = base;
  return !(ASheet.IsProtected() && ASheet.Protection().Contains(spCells) &&
           ASheet.ReadCellProtection(ACell).Contains(cpLockCell));
}

TsEditedText::TsEditedText(TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol, std::string AText)
    : FSheet(&ASheet), FRow(ARow), FCol(ACol), FBaseRow(ARow), FBaseCol(ACol), FText(std::move(AText)) {
  const TCell* cell = ASheet.FindCell(ARow, ACol);
  if (TsWorksheet::IsMerged(cell))
    if (const TCell* base = ASheet.FindMergeBase(cell)) {
      FBaseRow = base->Row;
      FBaseCol = base->Col;
    }
  const TsWorkbook* book = ASheet.Workbook();
  // "=" alone removes the formula; a workbook that ignores formulas keeps their texts unread.
  if (FText.size() > 1 && FText[0] == '=' && book && !book->Options().Contains(boIgnoreFormulas))
    FParser = ASheet.ParseTypedFormula(FBaseRow, FBaseCol, FText);
}

bool TsEditedText::Holds(const TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol,
                         const std::string& AText) const {
  return &ASheet == FSheet && ARow == FRow && ACol == FCol && AText == FText;
}

void TsEditedText::Write() {
  PCell cell = FSheet->GetCell(FBaseRow, FBaseCol);
  if (!CellTakesEdits(*FSheet, cell)) return;
  if (FParser)
    FSheet->WriteParsedFormula(cell, std::move(FParser));
  else if (!FText.empty() && FText[0] == '=')
    FSheet->WriteFormula(cell, std::string_view(FText).substr(1), true, false);
  else
    FSheet->WriteCellValueAsString(cell, FText);
}

void WriteEditedText(TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol, const std::string& AText) {
  TsEditedText(ASheet, ARow, ACol, AText).Write();
}

}  // namespace celvane
