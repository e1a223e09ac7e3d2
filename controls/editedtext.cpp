/*
 * Parses a typed text when the object is built and stores it when Write runs, so a formula that
 * fails to parse raises before its cell is touched. Parsing and writing both use the merge base,
 * while Holds compares with the address as typed. Write moves the parser away, so one object
 * serves one write.
 */
#include "controls/editedtext.h"

#include <string_view>
#include <utility>

#include "model/dozAddress.h"
#include "model/strings/dozstrings_edit.h"
#include "model/worksheet_edit.h"
#include "runtime/Format.h"

namespace celvane {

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
  // Opened before GetCell, which creates a missing cell, so a refused edit leaves no empty cell
  // behind.
  const TsSheetEdit edit(*FSheet, {{FBaseRow, FBaseCol, FBaseRow, FBaseCol}}, ekCells,
                         Format(rsStepTyping, GetCellString(FBaseRow, FBaseCol)));
  if (!edit.Allowed()) return;
  PCell cell = FSheet->GetCell(FBaseRow, FBaseCol);
  // Without a parser, a text with "=" goes on as raw formula text less its sign: "=A1" as "A1",
  // "=" alone as an empty formula.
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
