// The main window's own commands outside the File menu: rows and columns,
// page breaks, frozen panes, view switches, the dialog commands, Copy (Custom)
// and Paste (Custom).
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QWheelEvent>
#include <cmath>

#include "app/busycursor.h"
#include "app/customcopy.h"
#include "app/mainactions.h"
#include "controls/ctrlstrings.h"
#include "controls/roDadovediradGrid.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/strings/dozstrings_edit.h"
#include "model/worksheet_edit.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// Commands that act on the current sheet, the ones needing a dialog giving up quietly when its
// hook is unset. A dialog works on local copies, so Cancel leaves sheet and settings as they were.
// Changes to cells, lines, breaks and panes run under a TsSheetEdit that names the step. Grid
// indices count the header lines and sheet indices do not, so each command converts between them
// before it passes one on. Custom copy leaves its range and a flag in the form, and custom paste
// refuses to run without them.
constexpr const char* rsWorksheetGridNotDefined = "Error: WorksheetGrid is not defined.";
constexpr const char* rsClipboardNoText = "Clipboard does not contain text data.";
constexpr const char* rsNoCustomCopyRange = "No valid range has been copied. Please copy a range first.";

// The grid's selection in sheet rows and columns.
TsCellRange SheetSelection(const TsWorksheetGrid* AGrid) {
  // A selection edge on a header line is pulled to the first data line before conversion: with one
  // header line, Top 0 becomes 1, which is sheet row 0.
  const TGridRect r = AGrid->Selection();
  const int32_t h = AGrid->HeaderLines();
  return InitCellRange(AGrid->SheetRowOf(std::max(r.Top, h)), AGrid->SheetColOf(std::max(r.Left, h)),
                       AGrid->SheetRowOf(std::max(r.Bottom, h)), AGrid->SheetColOf(std::max(r.Right, h)));
}

}  // namespace

bool TMainForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // The grid may not exist yet when an event comes through, so it is tested before its viewport is
  // compared.
  if (AEvent->type() == QEvent::Wheel && FWorksheetGrid && AWatched == FWorksheetGrid->viewport()) {
    const auto* wheel = static_cast<QWheelEvent*>(AEvent);
    const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
    // Both keys must be down, and further modifiers do not matter. Other wheel events go on to the
    // base class and scroll as usual.
    if ((wheel->modifiers() & both) == both) {
      // Shift turns a vertical wheel into a horizontal one on some platforms: either counts.
      const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
      const double zoom = FWorksheetGrid->ZoomFactor();
      // Each event is one step whatever the size of its delta. The two directions are inverse, so
      // one up and one down lead from 1.0 to 1.05 and back.
      FWorksheetGrid->SetZoomFactor(delta > 0 ? zoom * 1.05 : zoom / 1.05);
      // Taking the event keeps the viewport from scrolling on the same wheel turn.
      return true;
    }
  }
  return QMainWindow::eventFilter(AWatched, AEvent);
}

// ---------------------------------------------------------------- rows and columns

namespace {

// Rows and columns change only on a sheet without protection.
bool StructureEditable(TMainForm& AForm, const TsWorksheet* ASheet) {
  // A missing sheet is refused silently, a protected one with a message, so callers simply return
  // on false.
  if (!ASheet) return false;
  if (!ASheet->IsProtected()) return true;
  AForm.ShowMessage(rsSheetProtected);
  return false;
}

}  // namespace

namespace {

// The grid rows (AForRows) or columns the row and column commands act on: the whole rows (columns)
// the headers selected, else the current one.
std::pair<int32_t, int32_t> SelectedLines(const TsWorksheetGrid* AGrid, bool AForRows) {
  const int32_t current = AForRows ? AGrid->Row() : AGrid->Col();
  const TsWorksheet* sheet = AGrid->Worksheet();
  const TsCellRangeArray selection = sheet ? sheet->GetSelection() : TsCellRangeArray{};
  if (selection.empty()) return {current, current};
  // Only the last range of a multiple selection counts. The reference points into the local copy
  // above, which outlives it.
  const TsCellRange& r = selection.back();
  // Whole rows span every column, and the rows of the whole sheet are no selection of rows.
  const bool wholeLines = AForRows ? IsWholeRowRange(r.Col1, r.Col2) && !IsWholeColumnRange(r.Row1, r.Row2)
                                   : IsWholeColumnRange(r.Row1, r.Row2) && !IsWholeRowRange(r.Col1, r.Col2);
  if (!wholeLines) return {current, current};
  const int32_t h = AGrid->HeaderLines();
  const uint32_t first = AForRows ? r.Row1 : r.Col1;
  const uint32_t last = AForRows ? r.Row2 : r.Col2;
  // The current line must lie inside the selected lines, else it is taken alone. A current line
  // within the headers makes the difference negative, which as unsigned is a huge number and fails
  // the upper test.
  if (uint32_t(current - h) < first || uint32_t(current - h) > last) return {current, current};
  // Back to grid indices: with one header line, sheet rows 2 to 4 give 3 and 5.
  return {int32_t(first) + h, int32_t(last) + h};
}

}  // namespace

// Inserts as many rows as are selected, before or after them. Cursor and selection kind are read
// before the insertion, since the old position is what the new one is computed from.
void TMainForm::AcRowAddExecute(bool AAfter) {
  if (!StructureEditable(*this, FWorkbookSource->Worksheet())) return;
  const auto [first, last] = SelectedLines(FWorksheetGrid, true);
  const int32_t count = last - first + 1;
  const int32_t col = FWorksheetGrid->Col();
  const int32_t row = FWorksheetGrid->Row();
  const bool wholeRows = FWorksheetGrid->Selection().AllCols;
  // After the selection, its content stays where it is.
  if (!FWorksheetGrid->InsertRow(AAfter ? last + 1 : first, count) || AAfter) return;
  // The selection stays on the same content, moved down.
  if (wholeRows) {
    // The first call starts a row header selection and the second extends it. Rows 3 to 5 pushed
    // down by 3 are selected again as 6 to 8.
    FWorksheetGrid->SelectHeaders(false, first + count, false);
    FWorksheetGrid->SelectHeaders(false, last + count, true);
    return;
  }
  FWorksheetGrid->MoveTo(col, row + count);
  // The cursor keeps its end of the block and the selection extends to the other: for rows 3 to 5
  // with the cursor on 3, it goes to 6 and extends to 8; with the cursor on 5, it goes to 8 and
  // extends to 6.
  if (count > 1) FWorksheetGrid->MoveTo(col, row == first ? last + count : first + count, true);
}

void TMainForm::AcRowDeleteExecute() {
  if (!StructureEditable(*this, FWorkbookSource->Worksheet())) return;
  const auto [first, last] = SelectedLines(FWorksheetGrid, true);
  const int32_t col = FWorksheetGrid->Col();
  FWorksheetGrid->DeleteRow(first, last - first + 1);
  // The cursor goes to the row that moved up into the gap: after rows 3 to 5 are deleted, row 3
  // holds what was row 6.
  FWorksheetGrid->MoveTo(col, first);
}

// The column twin of AcRowAddExecute: SelectHeaders takes true for columns, and the shift goes
// into the first argument of MoveTo.
void TMainForm::AcColAddExecute(bool AAfter) {
  if (!StructureEditable(*this, FWorkbookSource->Worksheet())) return;
  const auto [first, last] = SelectedLines(FWorksheetGrid, false);
  const int32_t count = last - first + 1;
  const int32_t col = FWorksheetGrid->Col();
  const int32_t row = FWorksheetGrid->Row();
  const bool wholeCols = FWorksheetGrid->Selection().AllRows;
  // After the selection, its content stays where it is.
  if (!FWorksheetGrid->InsertCol(AAfter ? last + 1 : first, count) || AAfter) return;
  if (wholeCols) {
    FWorksheetGrid->SelectHeaders(true, first + count, false);
    FWorksheetGrid->SelectHeaders(true, last + count, true);
    return;
  }
  FWorksheetGrid->MoveTo(col + count, row);
  if (count > 1) FWorksheetGrid->MoveTo(col == first ? last + count : first + count, row, true);
}

void TMainForm::AcColDeleteExecute() {
  if (!StructureEditable(*this, FWorkbookSource->Worksheet())) return;
  const auto [first, last] = SelectedLines(FWorksheetGrid, false);
  const int32_t row = FWorksheetGrid->Row();
  FWorksheetGrid->DeleteCol(first, last - first + 1);
  FWorksheetGrid->MoveTo(first, row);
}

void TMainForm::HideOrShowSelection(bool ARows, bool AHide) {
  TsWorksheet* sheet = FWorksheetGrid->Worksheet();
  if (!StructureEditable(*this, sheet)) return;
  const int32_t h = FWorksheetGrid->HeaderLines();
  // The grid's hide and show of each line join this one step.
  const TsSheetEdit edit(*sheet, {}, ekStructure, rsStepHideShow);
  // Unlike SelectedLines, this takes every range of the selection, and a block of cells counts for
  // all rows or columns it touches.
  for (const TsCellRange& r : sheet->GetSelection()) {
    const uint32_t first = ARows ? r.Row1 : r.Col1;
    const uint32_t last = std::min(ARows ? r.Row2 : r.Col2, ARows ? MaxSheetRow : MaxSheetCol);
    for (uint32_t i = first; i <= last; ++i) {
      const int32_t index = int32_t(i) + h;
      // A whole-column selection reaches to the last possible sheet row, so the loop ends where
      // the grid does.
      if (ARows && index >= FWorksheetGrid->RowCount()) break;
      if (!ARows && index >= FWorksheetGrid->ColCount()) break;
      if (ARows)
        AHide ? FWorksheetGrid->HideRow(index) : FWorksheetGrid->ShowRow(index);
      else
        AHide ? FWorksheetGrid->HideCol(index) : FWorksheetGrid->ShowCol(index);
    }
  }
}

void TMainForm::AcRowHeightExecute() {
  TsWorksheet* sheet = FWorkbookSource->Worksheet();
  // The dialog hook is tested first, so without it no protection message appears.
  if (!Dialogs.RowHeight || !StructureEditable(*this, sheet)) return;
  const uint32_t row = FWorksheetGrid->SheetRowOf(FWorksheetGrid->Row());
  TsWorkbook* book = FWorkbookSource->Workbook();
  TsSizeUnits units = book->Units();
  float height = sheet->GetRowHeight(row, units);
  TsRowHeightType type = sheet->GetRowHeightType(row);
  // The title shows the grid's row index, which with one header line is the number counted from 1.
  // Height, units and type may all come back changed, so they are written together below.
  if (!Dialogs.RowHeight(Format("Height of row %d", FWorksheetGrid->Row()), book, height, units, type))
    return;
  {
    TsSheetEdit edit(*sheet, {}, ekStructure, rsStepRowHeight);
    edit.AddRows(row, row);
    sheet->WriteRowHeight(row, height, units, type);
  }
  // The step has closed with the block above before the grid takes up the new height; the flag
  // tells it whether the height is automatic.
  FWorksheetGrid->UpdateRowHeight(FWorksheetGrid->Row(), type == rhtAuto);
}

void TMainForm::AcColWidthExecute() {
  TsWorksheet* sheet = FWorkbookSource->Worksheet();
  if (!Dialogs.ColWidth || !StructureEditable(*this, sheet)) return;
  const uint32_t col = FWorksheetGrid->SheetColOf(FWorksheetGrid->Col());
  TsWorkbook* book = FWorkbookSource->Workbook();
  TsSizeUnits units = book->Units();
  float width = sheet->GetColWidth(col, units);
  TsColWidthtype type = sheet->GetColWidthType(col);
  if (!Dialogs.ColWidth("Width of column " + GetColString(col), book, width, units, type)) return;
  {
    TsSheetEdit edit(*sheet, {}, ekStructure, rsStepColWidth);
    edit.AddCols(col, col);
    sheet->WriteColWidth(col, width, units, type);
  }
  FWorksheetGrid->UpdateColWidth(FWorksheetGrid->Col());
}

// ---------------------------------------------------------------- sorting and dialogs

void TMainForm::AcSortExecute() {
  TsWorksheet* sheet = FWorkbookSource->Worksheet();
  if (!Dialogs.Sort || !sheet) return;
  TsSortParams params;
  InitSortParams(params, true, 1, 0);
  if (!Dialogs.Sort(FWorksheetGrid, params)) return;
  // Read after the dialog, which was handed the grid, so the range sorted is the one selected at
  // OK.
  const TsCellRange r = SheetSelection(FWorksheetGrid);
  // Declared before the edit, so it is destroyed after it: the grid's update scope still stands
  // when the step closes.
  const TsGridUpdateScope update(FWorksheetGrid);
  TsSheetEdit edit(*sheet, {}, ekCells, rsStepSort);
  if (!edit.Sort(params, r)) ShowMessage(edit.Refusal());
}

// Only the current column's cells move, ordered by their own values with numbers first.
void TMainForm::AcSortColAscExecute() {
  TsWorksheet* sheet = FWorkbookSource->Worksheet();
  if (!sheet) return;
  const uint32_t col = FWorksheetGrid->SheetColOf(FWorksheetGrid->Col());
  // The cursor may stand where there is no sheet column.
  if (col == NoRowCol) return;
  const TsCellRange range{0, col, sheet->GetLastOccupiedRowIndex(), col};
  TsSortParams params;
  InitSortParams(params, true, 1, 0);
  // The key is the column's index in the sheet, not its offset within the range.
  params.Keys[0].ColRowIndex = int32_t(col);
  const TsGridUpdateScope update(FWorksheetGrid);
  TsSheetEdit edit(*sheet, {}, ekCells, rsStepSort);
  if (!edit.Sort(params, range)) ShowMessage(edit.Refusal());
}

void TMainForm::SetFrozenPanes(bool ARows, int32_t AGridIndex) {
  TsWorksheet* sheet = FWorkbookSource->Worksheet();
  if (!sheet) return;
  // A view of the sheet, which its protection leaves open.
  TsSheetEdit edit(*sheet, {}, ekFormats, rsStepFreeze);
  edit.AddView();
  ARows ? FWorksheetGrid->SetFrozenRows(AGridIndex) : FWorksheetGrid->SetFrozenCols(AGridIndex);
}

// AIndex is a sheet index, whereas SetFrozenPanes takes a grid index.
void TMainForm::SetPageBreak(bool ARow, uint32_t AIndex, bool AOn) {
  TsWorksheet* sheet = FWorkbookSource->Worksheet();
  if (!sheet) return;
  {
    TsSheetEdit edit(*sheet, {}, ekFormats, AOn ? rsStepAddPageBreak : rsStepRemovePageBreak);
    ARow ? edit.AddRows(AIndex, AIndex) : edit.AddCols(AIndex, AIndex);
    if (ARow)
      AOn ? sheet->AddPageBreakToRow(AIndex) : sheet->RemovePageBreakFromRow(AIndex);
    else
      AOn ? sheet->AddPageBreakToCol(AIndex) : sheet->RemovePageBreakFromCol(AIndex);
  }
  FWorksheetGrid->InvalidateGrid();
}

void TMainForm::AcWorksheetProtectionExecute() {
  TsWorksheet* sheet = FWorkbookSource->Worksheet();
  if (!Dialogs.Protection || !sheet) return;
  // The dialog opens proposing the opposite of the present state, and its answer decides.
  bool protect = !sheet->IsProtected();
  TsWorksheetProtections items = sheet->Protection();
  if (!Dialogs.Protection(protect, items)) return;
  // The protected items are set first, so they are already in place when protection is switched
  // on.
  sheet->SetProtection(items);
  sheet->Protect(protect);
  FWorkbookSource->NotifyListeners({niSelection});
}

void TMainForm::AcZoomMoreExecute() {
  TsWorksheet* sheet = FWorkbookSource->Worksheet();
  if (!Dialogs.Zoom || !sheet) return;
  // Rounded, not cut: 1.15 * 100 comes out just under 115 in floating point and would be cut to
  // 114.
  int32_t percent = int32_t(std::lround(sheet->ZoomFactor() * 100));
  if (!Dialogs.Zoom(sheet, percent) || percent <= 0) return;
  sheet->SetZoomFactor(percent / 100.0);
}

void TMainForm::AcSettingsCSVParamsExecute() {
  if (!Dialogs.CSVParams) return;
  TsCSVParams params = CSVParams();
  if (!Dialogs.CSVParams(params, false)) return;
  // SaveCSVParams takes no argument, so the shared parameters must be replaced before it is
  // called.
  CSVParams() = params;
  SaveCSVParams();
}

void TMainForm::AcSettingsFormatSettingsExecute() {
  TsWorkbook* book = FWorkbookSource->Workbook();
  if (!Dialogs.FormatSettings || !book) return;
  TFormatSettings settings = book->FormatSettings();
  if (!Dialogs.FormatSettings(settings)) return;
  book->FormatSettings() = settings;
  FWorksheetGrid->InvalidateGrid();
}

void TMainForm::HyperlinkHandler(const std::string& ACaption, TsHyperlink& AHyperlink) {
  if (!Dialogs.Hyperlink) return;
  TsHyperlink link = AHyperlink;
  if (Dialogs.Hyperlink(ACaption, FWorkbookSource->Worksheet(), link)) {
    // Only target and tooltip are handed back; other fields of the link stay as the caller had
    // them.
    AHyperlink.Target = link.Target;
    AHyperlink.Tooltip = link.Tooltip;
  } else {
    // Cancel comes back as an empty target. Without a dialog hook the link returns unchanged
    // instead.
    AHyperlink.Target.clear();
  }
}

void TMainForm::AcNumFormatCustomGetNumberFormatString(std::string& ANumFormatStr) {
  TsWorksheet* sheet = FWorkbookSource->Worksheet();
  if (!Dialogs.NumberFormat || !sheet) return;
  const double sample = sheet->ReadAsNumberAt(sheet->ActiveCellRow(), sheet->ActiveCellCol());
  std::string text = ANumFormatStr;
  // An active cell without a number reads as NaN, and the dialog then gets 0 as its sample.
  if (Dialogs.NumberFormat(FWorkbookSource->Workbook(), std::isnan(sample) ? 0 : sample, text))
    ANumFormatStr = text;
}

// ---------------------------------------------------------------- custom copy and paste

void TMainForm::AcCopyCustomExecute() {
  if (!FWorksheetGrid) {
    ShowMessage(rsWorksheetGridNotDefined);
    return;
  }
  TsWorksheet* sheet = FWorksheetGrid->Worksheet();
  if (!sheet) return;
  FCustomCopyRange = SheetSelection(FWorksheetGrid);
  FCustomCopyValid = true;
  // The text travels by the system clipboard while the range stays in the form; paste needs both.
  QGuiApplication::clipboard()->setText(QString::fromStdString(CopyRangeAsText(sheet, FCustomCopyRange)));
}

void TMainForm::AcPasteCustomExecute() {
  TsWorksheet* sheet = FWorksheetGrid ? FWorksheetGrid->Worksheet() : nullptr;
  if (!sheet) return;
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime || !mime->hasText()) {
    ShowMessage(rsClipboardNoText);
    return;
  }
  if (!FCustomCopyValid) {
    ShowMessage(rsNoCustomCopyRange);
    return;
  }
  const TsCellRange dest = SheetSelection(FWorksheetGrid);
  const std::string text = mime->text().toStdString();
  {
    // The extent is worked out from the text and the destination before anything is written, so
    // the edit can refuse the paste while the sheet is still untouched.
    const TsSheetEdit edit(*sheet, {PasteCustomExtent(text, dest)}, ekCells, rsStepPasteCustom);
    if (!edit.Allowed()) {
      ShowMessage(edit.Refusal());
      return;
    }
    PasteCustomText(sheet, text, FCustomCopyRange, dest);
  }
  FWorksheetGrid->InvalidateGrid();
}

}  // namespace celvane
