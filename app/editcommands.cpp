// The editing rows of the command table (app/editcommands.h).
#include "app/editcommands.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cmath>
#include <string>
#include <vector>

#include "app/smain.h"
#include "controls/roDadovediradGrid.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/strings/dozstrings_edit.h"
#include "model/worksheet_edit.h"
#include "model/worksheet_fill.h"
#include "runtime/DateTime.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// Null when no sheet is shown; the commands below return early then.
TsWorksheet* ActiveSheet(const TMainForm& AForm) {
  return AForm.WorkbookSource()->Worksheet();
}
bool SheetOpen(const TMainForm& AForm) {
  return ActiveSheet(AForm) != nullptr;
}

// The selected block of the active cell, in sheet rows and columns.
TsCellRange SelectedBlock(const TsWorksheet& ASheet) {
  const TsCellRangeArray selection = ASheet.GetSelection();
  const int32_t index = ASheet.GetSelectionRangeIndexOfActiveCell();
  // The sign is tested before the cast, since a negative index would turn into a huge size_t.
  // Without a usable index the last block stands in, and without a selection the active cell
  // alone.
  if (index >= 0 && size_t(index) < selection.size()) return selection[size_t(index)];
  if (!selection.empty()) return selection.back();
  const uint32_t row = ASheet.ActiveCellRow(), col = ASheet.ActiveCellCol();
  return {row, col, row, col};
}

// The selected block of the active cell; whole columns (rows) end at the sheet's last used row
// (column), so that a fill or series over them does not write a million empty lines.
TsCellRange SelectedFillBlock(const TsWorksheet& ASheet) {
  TsCellRange r = SelectedBlock(ASheet);
  const uint32_t lastRow = ASheet.GetLastOccupiedRowIndex(), lastCol = ASheet.GetLastOccupiedColIndex();
  // With row 40 as the last used one, a whole column becomes rows 0 to 40. The end is at least row
  // 1, even on an empty sheet, because a block of row 0 alone would count as a single row in
  // FillSelection and take its seed from outside the block.
  if (r.Row2 >= MaxSheetRow && r.Row1 == 0) r.Row2 = lastRow == NoRowCol ? 1 : std::max<uint32_t>(lastRow, 1);
  // Tested apart from the rows, so a selection of the whole sheet is shortened both ways.
  if (r.Col2 >= MaxSheetCol && r.Col1 == 0) r.Col2 = lastCol == NoRowCol ? 1 : std::max<uint32_t>(lastCol, 1);
  return r;
}

// Fill Down (Right, Up, Left) copies the block's first row (column; last for up and left) over the
// rest of it; a block of one row (column) takes the row above it (column left of it, below it,
// right of it).
void FillSelection(TMainForm& AForm, TsFillDirection ADirection) {
  TsWorksheet* sheet = ActiveSheet(AForm);
  if (!sheet) return;
  const TsCellRange r = SelectedFillBlock(*sheet);
  // The seed keeps the block's extent across the fill direction; the switch narrows it to one row
  // or column along it.
  TsCellRange seed = r;
  uint32_t count = 0;
  switch (ADirection) {
    case fdDown:
      // Row 0 has nothing above it, and subtracting 1 from the unsigned index would wrap round.
      if (r.Row1 == r.Row2 && r.Row1 == 0) return;
      // Rows 2 to 5 give seed row 2 and count 3. Row 4 alone gives seed row 3 and count 1, so the
      // selected row itself is filled.
      seed.Row1 = seed.Row2 = r.Row1 == r.Row2 ? r.Row1 - 1 : r.Row1;
      count = r.Row2 - seed.Row2;
      break;
    case fdUp:
      // The last row of the sheet has no row below to copy from.
      if (r.Row1 == r.Row2 && r.Row2 == MaxSheetRow) return;
      // Mirror image of the fill down: rows 2 to 5 give seed row 5 and count 3, row 4 alone gives
      // seed row 5 and count 1.
      seed.Row1 = seed.Row2 = r.Row1 == r.Row2 ? r.Row2 + 1 : r.Row2;
      count = seed.Row1 - r.Row1;
      break;
    case fdRight:
      // Column 0 has no left neighbour, and the unsigned index would wrap as for rows.
      if (r.Col1 == r.Col2 && r.Col1 == 0) return;
      seed.Col1 = seed.Col2 = r.Col1 == r.Col2 ? r.Col1 - 1 : r.Col1;
      count = r.Col2 - seed.Col2;
      break;
    case fdLeft:
      // The last column has no right neighbour to serve as seed.
      if (r.Col1 == r.Col2 && r.Col2 == MaxSheetCol) return;
      seed.Col1 = seed.Col2 = r.Col1 == r.Col2 ? r.Col2 + 1 : r.Col2;
      count = seed.Col1 - r.Col1;
      break;
  }
  // A null result means the fill was done; otherwise the text says why it was refused.
  if (const char* refusal = FillCells(*sheet, seed, ADirection, count, fmCopy)) AForm.ShowMessage(refusal);
}

void FillSeriesExecute(TMainForm& AForm) {
  TsWorksheet* sheet = ActiveSheet(AForm);
  if (!sheet || !AForm.Dialogs.FillSeries) return;
  const TsCellRange r = SelectedFillBlock(*sheet);
  TsSeriesParams params;
  // Proposes a direction from the block's shape: a single row of several columns runs right,
  // everything else down, a single cell included. The dialog receives it by reference and may
  // change it.
  TsFillDirection direction = r.Row1 == r.Row2 && r.Col1 != r.Col2 ? fdRight : fdDown;
  if (!AForm.Dialogs.FillSeries(params, direction)) return;
  // Receives the whole block, unlike FillCells, which gets a seed and a count.
  if (const char* refusal = FillSeries(*sheet, r, direction, params)) AForm.ShowMessage(refusal);
}

// Today's date (ATime: the time of day) goes into the text box being edited at its caret, else into
// the active cell as a value of the short date (time) format.
void InsertNow(TMainForm& AForm, bool ATime) {
  TsWorksheet* sheet = ActiveSheet(AForm);
  if (!sheet) return;
  const TDateTime now = Now();
  // A TDateTime counts days, with the time of day as the fraction: 45000.75 splits into the date
  // 45000 and the time 0.75, which is 18:00.
  const TDateTime value = ATime ? now - std::floor(now) : std::floor(now);
  const TFormatSettings settings = sheet->GetFormatSettings();
  const QString text = QString::fromStdString(
      ATime ? FormatDateTime(settings.ShortTimeFormat, value, settings) : DateToStr(value, settings));
  QWidget* focus = QApplication::focusWidget();
  // A focused text box takes the text and the function ends there, so the sheet is not written and
  // no edit step is opened here.
  if (auto* line = qobject_cast<QLineEdit*>(focus)) return line->insert(text);
  if (auto* memo = qobject_cast<QPlainTextEdit*>(focus)) return memo->insertPlainText(text);
  const uint32_t row = sheet->ActiveCellRow(), col = sheet->ActiveCellCol();
  // Without an active cell there is no place to write to, and the indexes must not reach the block
  // built below.
  if (row == NoRowCol || col == NoRowCol) return;
  const TsSheetEdit edit(*sheet, {{row, col, row, col}}, ekCells,
                         Format(rsStepTyping, GetCellString(row, col)));
  // Asked before the cell is fetched or written, so a refusal leaves it unchanged.
  if (!edit.Allowed()) return AForm.ShowMessage(edit.Refusal());
  sheet->WriteDateTimeWithFormat(sheet->GetCell(row, col), value, ATime ? nfShortTime : nfShortDate);
}

// The selected block (one cell: the sheet's data) sorted by the active cell's column.
void SortSelection(TMainForm& AForm, bool ADescending) {
  TsWorksheet* sheet = ActiveSheet(AForm);
  if (!sheet) return;
  TsCellRange r = SelectedBlock(*sheet);
  if (r.Row1 == r.Row2 && r.Col1 == r.Col2) {
    // An empty sheet has no data range to put in place of the single cell.
    if (sheet->GetLastOccupiedRowIndex() == NoRowCol) return;
    r = {0, 0, sheet->GetLastOccupiedRowIndex(), sheet->GetLastOccupiedColIndex()};
  }
  // Cuts whole columns and rows down to the used area, so the sort does not run over the empty
  // rest.
  r.Row2 = std::min(r.Row2, sheet->GetLastOccupiedRowIndex());
  r.Col2 = std::min(r.Col2, sheet->GetLastOccupiedColIndex());
  // A block lying beyond the data ends up reversed: rows 50 to 60 with 40 as the last used row
  // become 50 to 40, and there is nothing to sort.
  if (r.Row1 > r.Row2 || r.Col1 > r.Col2) return;
  TsSortParams params;
  InitSortParams(params, true, 1, 0);
  // The key is the column's index in the sheet, not its offset within the block.
  params.Keys[0].ColRowIndex = int32_t(sheet->ActiveCellCol());
  // Adds to the options InitSortParams has set and does not replace them.
  if (ADescending) params.Keys[0].Options += TsSortOptions{skoDescending};
  // Declared before the edit and therefore destroyed after it, so the grid's update scope covers
  // the edit's whole life.
  const TsGridUpdateScope update(AForm.WorksheetGrid());
  // The step keeps the order the sort gave, not an image of the block as well.
  TsSheetEdit edit(*sheet, {}, ekCells, rsStepSort);
  if (!edit.Sort(params, r)) AForm.ShowMessage(edit.Refusal());
}

void TabColorExecute(TMainForm& AForm) {
  TsWorksheet* sheet = ActiveSheet(AForm);
  if (!sheet || !AForm.ChooseColor) return;
  TsColor color = sheet->TabColor();
  // Leaves before the edit exists, so a cancelled choice opens no step.
  if (!AForm.ChooseColor(color)) return;
  TsSheetEdit edit(*AForm.WorkbookSource()->Workbook(), sheet, rsStepTabColor);
  if (!edit.Allowed()) return AForm.ShowMessage(edit.Refusal());
  edit.SetTabColor(sheet, color);
}

// The active sheet moved before another (or to the end), or a copy of it put there and shown.
void MoveOrCopySheet(TMainForm& AForm) {
  TsWorksheet* sheet = ActiveSheet(AForm);
  TsWorkbook* book = AForm.WorkbookSource()->Workbook();
  if (!sheet || !AForm.Dialogs.MoveSheet) return;
  std::vector<std::string> names;
  for (int32_t i = 0; i < book->GetWorksheetCount(); ++i)
    names.push_back(book->GetWorksheetByIndex(i)->Name());
  const int32_t index = book->GetWorksheetIndex(sheet);
  // Proposes the sheet's present place: before its right neighbour, or at the end when it is the
  // last one, as index + 1 then equals the sheet count.
  int32_t before = index + 1;
  bool copy = false;
  if (!AForm.Dialogs.MoveSheet(names, before, copy)) return;
  TsWorksheet* shown = sheet;
  {
    // The inner block ends the edit before the sheet is selected below. A refusal returns from the
    // whole function, so the selection stays as it was.
    TsSheetEdit edit(*book, sheet, copy ? rsStepCopySheet : rsStepMoveSheet);
    if (!edit.Allowed()) return AForm.ShowMessage(edit.Refusal());
    // A copy takes before as given, while a move needs the final position, counted without the
    // moved sheet. Of four sheets, moving sheet 1 before sheet 3 gives position 2, and moving it
    // to the end gives 4 - 1 = 3. Choosing before itself or before its right neighbour both give
    // 1, where it already is.
    if (copy)
      shown = edit.CopySheet(sheet, before);
    else
      edit.MoveSheet(sheet, std::min(before > index ? before - 1 : before, book->GetWorksheetCount() - 1));
  }
  // A copy that yields no sheet leaves the current one shown.
  if (shown) AForm.WorkbookSource()->SelectWorksheet(shown);
}

// The series command needs its dialog hook as well as a sheet, so it stays disabled until the hook
// is set.
bool HasSeriesDialog(const TMainForm& AForm) {
  return SheetOpen(AForm) && AForm.Dialogs.FillSeries;
}

// The table is constexpr, so its handlers are plain functions or lambdas without captures and get
// the window as their argument. Each row ends with what runs the command and what decides whether
// it is enabled. AcFormatCells passes both on to AcNumFormatCustom, so that action has to exist
// before this row is used.
constexpr TMainActionRow kEditingRows[] = {
    {"AcFillDown", nullptr, "Down", "Fill the selection down from its first row", "Ctrl+D", nullptr,
     [](TMainForm& F) { FillSelection(F, fdDown); }, SheetOpen},
    {"AcFillRight", nullptr, "Right", "Fill the selection right from its first column", "Ctrl+R", nullptr,
     [](TMainForm& F) { FillSelection(F, fdRight); }, SheetOpen},
    {"AcFillUp", nullptr, "Up", "Fill the selection up from its last row", nullptr, nullptr,
     [](TMainForm& F) { FillSelection(F, fdUp); }, SheetOpen},
    {"AcFillLeft", nullptr, "Left", "Fill the selection left from its last column", nullptr, nullptr,
     [](TMainForm& F) { FillSelection(F, fdLeft); }, SheetOpen},
    {"AcFillSeries", nullptr, "Series...", "Fill the selection with a series", nullptr, nullptr,
     FillSeriesExecute, HasSeriesDialog},
    {"AcInsertDate", nullptr, "Insert today's date", nullptr, "Ctrl+;", nullptr,
     [](TMainForm& F) { InsertNow(F, false); }, SheetOpen},
    {"AcInsertTime", nullptr, "Insert the time", nullptr, "Ctrl+Shift+;", nullptr,
     [](TMainForm& F) { InsertNow(F, true); }, SheetOpen},
    {"AcClearContents", nullptr, "Clear contents", "Clear the contents of the selected cells", nullptr,
     "edit-clear", [](TMainForm& F) { F.WorksheetGrid()->ClearSelectionContent(); }, SheetOpen},
    {"AcFormatCells", nullptr, "Format cells...", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.Action("AcNumFormatCustom")->trigger(); },
     [](const TMainForm& F) { return F.Action("AcNumFormatCustom")->isEnabled(); }},
    {"AcSortAscending", nullptr, "Sort ascending", "Sort the selection by the active cell's column", nullptr,
     "view-sort-ascending", [](TMainForm& F) { SortSelection(F, false); }, SheetOpen},
    {"AcSortDescending", nullptr, "Sort descending", "Sort the selection by the active cell's column",
     nullptr, "view-sort-descending", [](TMainForm& F) { SortSelection(F, true); }, SheetOpen},
    {"AcRowInsertAbove", nullptr, "Insert rows above", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.AcRowAddExecute(); }, SheetOpen},
    {"AcRowInsertBelow", nullptr, "Insert rows below", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.AcRowAddExecute(true); }, SheetOpen},
    {"AcColInsertLeft", nullptr, "Insert columns left", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.AcColAddExecute(); }, SheetOpen},
    {"AcColInsertRight", nullptr, "Insert columns right", nullptr, nullptr, nullptr,
     [](TMainForm& F) { F.AcColAddExecute(true); }, SheetOpen},
    {"AcColOptimalWidth", nullptr, "Optimal width", "Fit the columns' widths to their contents", nullptr,
     nullptr,
     [](TMainForm& F) {
       // Both ends are the grid's own column numbers and go straight back to the grid, so no
       // conversion to sheet columns is needed.
       const TGridRect sel = F.WorksheetGrid()->Selection();
       F.WorksheetGrid()->FitColsToContent(sel.Left, sel.Right);
     },
     SheetOpen},
    {"AcMoveOrCopySheet", nullptr, "Move or copy...", "Move or copy the worksheet", nullptr, nullptr,
     MoveOrCopySheet, [](const TMainForm& F) { return SheetOpen(F) && F.Dialogs.MoveSheet; }},
    {"AcTabColor", nullptr, "Tab colour...", "Colour of the sheet's tab", nullptr, nullptr, TabColorExecute,
     [](const TMainForm& F) { return SheetOpen(F) && F.ChooseColor; }},
};

}  // namespace

// A view of the static table: it stays valid for the whole run and the caller owns nothing.
std::span<const TMainActionRow> EditingActionRows() {
  return kEditingRows;
}

}  // namespace celvane
