// The spreadsheet actions' common base (update and execute cycle, the walk over
// the selection, protection), the worksheet actions and the copy action.
#include <cmath>
#include <unordered_map>

#include "controls/ctrlstrings.h"
#include "controls/dozActions.h"
#include "model/dozAddress.h"
#include "model/strings/dozstrings_structure.h"
#include "model/worksheet_edit.h"
#include "runtime/Exceptions.h"
#include "runtime/Format.h"

namespace celvane {

// Edits a copy, so AText changes only on acceptance; cancelling returns false and leaves it as it
// was. After a fault the loop passes the same copy to InputText again. An empty ACheck accepts any
// text.
bool TsActionHost::InputCheckedText(const std::string& ACaption, const std::string& APrompt,
                                    std::string& AText, const TsTextCheck& ACheck) {
  for (std::string text = AText;;) {
    if (!InputText(ACaption, APrompt, text)) return false;
    const std::string fault = ACheck ? ACheck(text) : std::string();
    if (fault.empty()) {
      AText = text;
      return true;
    }
    ShowError(fault);
  }
}

// Both ends of the range count, hence the + 1. The cast comes before the multiplication because
// 1048576 rows by 16384 columns is 2^34 cells, too many for 32 bits. A range of exactly
// kLargeActionRange cells still goes cell by cell.
bool IsLargeActionRange(const TsCellRange& ARange) {
  return uint64_t(ARange.Row2 - ARange.Row1 + 1) * (ARange.Col2 - ARange.Col1 + 1) > kLargeActionRange;
}

// ---------------------------------------------------------------- base

void TsSpreadsheetAction::Update() {
  if (!HandlesTarget()) {
    // With no target to work on, the action stays enabled if it has a handler, or if it does not
    // ask to be disabled without one.
    FEnabled = !DisableIfNoHandler() || static_cast<bool>(OnExecute);
    return;
  }
  UpdateTarget();
}

// Refreshes the state first, so a stale enabled flag cannot let the action run. A handler replaces
// ExecuteTarget and already sees the flipped check mark. True means the action was enabled, not
// that the sheet changed: ExecuteTarget may still have refused.
bool TsSpreadsheetAction::Execute() {
  Update();
  if (!FEnabled) return false;
  if (FAutoCheck) FChecked = !FChecked;
  if (OnExecute)
    OnExecute(this);
  else if (HandlesTarget())
    ExecuteTarget();
  return true;
}

// A sheet that was never clicked has an active cell but no selection yet: then that cell is the selection.
TsCellRangeArray TsSpreadsheetAction::Selection() const {
  const TsWorksheet* sheet = Worksheet();
  if (!sheet) return {};
  TsCellRangeArray ranges = sheet->GetSelection();
  if (ranges.empty() && sheet->ActiveCellRow() != NoRowCol && sheet->ActiveCellCol() != NoRowCol)
    ranges.push_back(
        {sheet->ActiveCellRow(), sheet->ActiveCellCol(), sheet->ActiveCellRow(), sheet->ActiveCellCol()});
  return ranges;
}

// Null without a sheet or an active cell, so callers test the result before using it.
PCell TsSpreadsheetAction::ActiveCell() const {
  const TsWorksheet* sheet = Worksheet();
  if (!sheet || sheet->ActiveCellRow() == NoRowCol || sheet->ActiveCellCol() == NoRowCol) return nullptr;
  return sheet->FindCell(sheet->ActiveCellRow(), sheet->ActiveCellCol());
}

// Shows the message itself when it returns false, so callers just stop. A missing sheet also gives
// true; a caller that needs one tests for it separately.
bool TsSpreadsheetAction::CheckUnprotected(const TsCellRangeArray& ARanges) const {
  const TsWorksheet* sheet = Worksheet();
  if (!sheet || !RangesLocked(*sheet, ARanges)) return true;
  FSource->ShowInfo(rsCellProtected);
  return false;
}

// Turns the caption into a name for the edit step: accelerator marks go, then trailing dots and
// blanks, so "&Rename..." becomes "Rename".
std::string TsSpreadsheetAction::StepName() const {
  std::string name;
  for (char ch : FCaption)
    if (ch != '&') name += ch;
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  return name;
}

// Null means nothing may be written: silently without a sheet, with the refusal shown otherwise.
// The caller keeps the returned object alive until its last write.
std::unique_ptr<TsSheetEdit> TsSpreadsheetAction::BeginEdit(const TsCellRangeArray& ARanges,
                                                            TsEditKind AKind) const {
  TsWorksheet* sheet = Worksheet();
  if (!sheet) return nullptr;
  auto edit = std::make_unique<TsSheetEdit>(*sheet, ARanges, AKind, StepName());
  if (edit->Allowed()) return edit;
  FSource->ShowInfo(edit->Refusal());
  return nullptr;
}

// By default no cell changes; actions that go through ApplyFormatToRange override this.
void TsSpreadsheetAction::ApplyFormatToCell(PCell) {}

void TsSpreadsheetAction::ExtractFromCell(const TCell*) {}

void TsSpreadsheetAction::ApplyFormatToRange(const TsCellRange& ARange) {
  TsWorksheet* sheet = Worksheet();
  if (!sheet) return;
  if (IsLargeActionRange(ARange)) {
    ApplyToLargeRange(ARange);
    return;
  }
  // Walks row by row. A merged block is formatted through its top left cell and then skipped: with
  // B2:C2 merged, the walk over A2:D2 handles A2, B2 and D2. A block three rows high has its top
  // left cell formatted once per row, so ApplyFormatToCell must bear repetition.
  for (uint32_t r = ARange.Row1; r <= ARange.Row2; ++r) {
    uint32_t c = ARange.Col1;
    while (c <= ARange.Col2) {
      PCell cell = sheet->GetCell(r, c);
      uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
      if (sheet->IsMerged(cell) && sheet->FindMergedRange(cell, r1, c1, r2, c2)) {
        ApplyFormatToCell(sheet->FindCell(r1, c1));
        c = c2 + 1;
      } else {
        ApplyFormatToCell(cell);
        ++c;
      }
      // After the largest 32-bit column, c wraps to 0, which would pass the loop test again and
      // restart the row for ever.
      if (c == 0) break;
    }
  }
}

// Visits just the cells that have records instead of every position, then adjusts column or row
// formats for the rest.
void TsSpreadsheetAction::ApplyToLargeRange(const TsCellRange& ARange) {
  TsWorksheet* sheet = Worksheet();
  // A format met once is worked out once: on a probe cell without a place in
  // the sheet for row and column records, on the first cell that has it for cells.
  std::unordered_map<int32_t, int32_t> mapped;
  // Maps an old format index to the new one. This holds because a FormatOnly action's result
  // depends on the old index alone: a thousand cells sharing two formats cost two calls of
  // ApplyFormatToCell.
  const auto map = [&](int32_t AOld, PCell ARealCell) {
    if (const auto it = mapped.find(AOld); it != mapped.end()) return it->second;
    if (ARealCell) {
      ApplyFormatToCell(ARealCell);
      mapped.emplace(AOld, ARealCell->FormatIndex);
      return ARealCell->FormatIndex;
    }
    // The probe carries the range's first position but is not in the sheet, so ApplyFormatToCell
    // must work on the cell it is handed and not look it up by address.
    TCell probe;
    probe.Row = ARange.Row1;
    probe.Col = ARange.Col1;
    probe.FormatIndex = AOld;
    ApplyFormatToCell(&probe);
    mapped.emplace(AOld, probe.FormatIndex);
    return probe.FormatIndex;
  };
  for (PCell cell : sheet->Cells().GetRangeEnumerator(ARange.Row1, ARange.Col1, ARange.Row2, ARange.Col2)) {
    // Such an action changes more than the format index, so the cached index cannot stand in for
    // the call and each cell gets its own.
    if (!FormatOnly()) {
      ApplyFormatToCell(cell);
      continue;
    }
    const auto it = mapped.find(cell->FormatIndex);
    if (it == mapped.end())
      map(cell->FormatIndex, cell);
    else
      cell->FormatIndex = it->second;
  }
  if (!FormatOnly()) return;
  // Positions without a record show their row's or column's format: whole
  // columns (and rows) of the range take the new one there.
  const bool allRows = ARange.Row1 == 0 && ARange.Row2 >= MaxSheetRow;
  // For a whole sheet both flags are true and the column branch is taken. A large block that spans
  // neither all rows nor all columns ends with its existing cells.
  const bool allCols = ARange.Col1 == 0 && ARange.Col2 >= MaxSheetCol;
  if (allRows) {
    // The limit keeps a range that ends past the last column from asking for columns that do not
    // exist.
    for (uint32_t c = ARange.Col1; c <= std::min(ARange.Col2, MaxSheetCol); ++c) {
      const int32_t old = sheet->GetColFormatIndex(c);
      const int32_t now = map(old, nullptr);
      if (now != old) sheet->WriteColFormatIndex(c, now);
    }
  } else if (allCols) {
    for (uint32_t r = ARange.Row1; r <= std::min(ARange.Row2, MaxSheetRow); ++r) {
      const int32_t old = sheet->GetRowFormatIndex(r);
      const int32_t now = map(old, nullptr);
      if (now != old) sheet->WriteRowFormatIndex(r, now);
    }
  }
}

// One edit covers all ranges and is obtained before the first write, so a refusal leaves every
// range untouched. It must outlive the loop.
void TsSpreadsheetAction::ApplyFormatToSelection() {
  const TsCellRangeArray ranges = Selection();
  if (ranges.empty()) return;
  // The controls hear of the change once, also when a writer raises half-way.
  const auto edit = BeginEdit(ranges, FormatOnly() ? ekFormats : ekCells);
  if (!edit) return;
  for (const TsCellRange& r : ranges) ApplyFormatToRange(r);
}

// ---------------------------------------------------------------- worksheet actions

bool TsWorksheetAction::HandlesTarget() const {
  return TsSpreadsheetAction::HandlesTarget() && Worksheet() != nullptr;
}

void TsWorksheetAction::UpdateTarget() {
  SetEnabled(Worksheet() != nullptr);
}

namespace {

// The edit of the workbook's sheets; nil, with the message shown, while the workbook locks them.
std::unique_ptr<TsSheetEdit> BeginSheetEdit(TsActionHost* AHost, const std::string& AName) {
  TsWorkbook* book = AHost->Workbook();
  if (!book) return nullptr;
  auto edit = std::make_unique<TsSheetEdit>(*book, AHost->Worksheet(), AName);
  if (edit->Allowed()) return edit;
  AHost->ShowInfo(edit->Refusal());
  return nullptr;
}

}  // namespace

TsWorksheetAddAction::TsWorksheetAddAction(TsActionHost* ASource)
    : TsWorksheetAction(ASource), FNameMask("Sheet%d") {
  SetCaption("Add...");
  SetHint("Add worksheet");
}

void TsWorksheetAddAction::SetNameMask(const std::string& AValue) {
  if (AValue == FNameMask) return;
  // GetUniqueSheetName relies on this placeholder: without it each number would give the same
  // name, and its search would not end once that name was taken.
  if (AValue.find("%d") == std::string::npos) throw Exception(rsWorksheetNameMaskNoPlaceholder);
  FNameMask = AValue;
}

// Takes the lowest free number from 1 up: with Sheet1 and Sheet3 present the result is Sheet2.
// Empty without a workbook.
std::string TsWorksheetAddAction::GetUniqueSheetName() const {
  const TsWorkbook* book = Workbook();
  if (!book) return "";
  for (int32_t n = 1;; ++n) {
    std::string name = Format(FNameMask, n);
    if (!book->GetWorksheetByName(name)) return name;
  }
}

void TsWorksheetAddAction::ExecuteTarget() {
  TsWorkbook* book = Workbook();
  if (!book) return;
  // Begun before the handler is asked, so a locked workbook refuses before anyone has to choose a
  // name.
  const auto edit = BeginSheetEdit(WorkbookSource(), rsStepAddSheet);
  if (!edit) return;
  std::string name = GetUniqueSheetName();
  if (OnGetWorksheetName) OnGetWorksheetName(this, Worksheet(), name);
  // The check works on a copy, which is what gets added, while the error message quotes the name
  // as it was given.
  std::string checked = name;
  if (book->ValidWorksheetName(checked, false))
    edit->AddSheet(checked);
  else
    WorkbookSource()->ShowError(Format(rsInvalidWorksheetName, name));
}

TsWorksheetDeleteAction::TsWorksheetDeleteAction(TsActionHost* ASource) : TsWorksheetAction(ASource) {
  SetCaption("Delete");
  SetHint("Delete worksheet");
}

void TsWorksheetDeleteAction::ExecuteTarget() {
  TsWorkbook* book = Workbook();
  TsWorksheet* sheet = Worksheet();
  if (!book || !sheet) return;
  // Protection and the last remaining sheet are tested before the question, so the user is not
  // asked to confirm a deletion that would then be refused.
  if (book->Protection().Contains(bpLockStructure)) {
    WorkbookSource()->ShowInfo(rsWorkbookStructureProtected);
    return;
  }
  if (book->GetWorksheetCount() == 1) {
    WorkbookSource()->ShowError(rsOneWorksheetAtLeast);
    return;
  }
  if (!WorkbookSource()->Confirm(Format(rsDeleteWorksheetQuery, sheet->Name()))) return;
  if (const auto edit = BeginSheetEdit(WorkbookSource(), rsStepDeleteSheet)) edit->DeleteSheet(sheet);
}

TsWorksheetRenameAction::TsWorksheetRenameAction(TsActionHost* ASource) : TsWorksheetAction(ASource) {
  SetCaption("Rename...");
  SetHint("Rename worksheet");
}

void TsWorksheetRenameAction::ExecuteTarget() {
  TsWorkbook* book = Workbook();
  TsWorksheet* sheet = Worksheet();
  if (!book || !sheet) return;
  if (book->Protection().Contains(bpLockStructure)) {
    WorkbookSource()->ShowInfo(rsWorkbookStructureProtected);
    return;
  }
  // Another sheet's name, or no name a sheet may have: the user is told why and tries again.
  const auto fault = [book, sheet](const std::string& AName) -> std::string {
    // The sheet's present name passes here, and the comparison after the input then ends the
    // action without an edit.
    if (AName == sheet->Name()) return {};
    const TsWorksheet* other = book->GetWorksheetByName(AName);
    // The lookup may return this very sheet for the new name; that is no duplicate, and the
    // validity check is skipped too.
    if (other && other != sheet) return Format(rsDuplicateWorksheetName, AName);
    std::string checked = AName;
    if (!other && !book->ValidWorksheetName(checked, false)) return Format(rsInvalidWorksheetName, AName);
    return {};
  };
  std::string name = sheet->Name();
  // A handler gets one try, and a bad name ends the action with an error. The dialog runs the same
  // check but asks again until the name fits or the user cancels.
  if (OnGetWorksheetName) {
    OnGetWorksheetName(this, sheet, name);
    if (const std::string message = fault(name); !message.empty()) {
      WorkbookSource()->ShowError(message);
      return;
    }
  } else if (!WorkbookSource()->InputCheckedText(rsRenameWorksheet, rsNewWorksheetName, name, fault)) {
    return;
  }
  if (name == sheet->Name()) return;
  if (const auto edit = BeginSheetEdit(WorkbookSource(), rsStepRenameSheet)) edit->RenameSheet(sheet, name);
}

TsWorksheetZoomAction::TsWorksheetZoomAction(TsActionHost* ASource) : TsWorksheetAction(ASource) {
  SetCaption("Zoom");
  SetHint("Zoom worksheet");
}

// The zoom is held in percent, and 0 is refused with an exception that leaves the old value in
// place.
void TsWorksheetZoomAction::SetZoom(int32_t AValue) {
  if (AValue == FZoom) return;
  if (AValue == 0) throw Exception(rsZoomFactorZero);
  FZoom = AValue;
}

void TsWorksheetZoomAction::UpdateTarget() {
  TsWorksheetAction::UpdateTarget();
  const TsWorksheet* sheet = Worksheet();
  // Rounded because a factor such as 0.29 times 100 comes out just below 29 in floating point;
  // cutting it off would give 28 and leave the action unchecked.
  SetChecked(sheet && std::lround(sheet->ZoomFactor() * 100) == FZoom);
}

void TsWorksheetZoomAction::ExecuteTarget() {
  // Dividing by 100.0 keeps the fraction: 150 gives 1.5, where an integer division would give 1.
  if (TsWorksheet* sheet = Worksheet()) sheet->SetZoomFactor(FZoom / 100.0);
}

// ---------------------------------------------------------------- copy action

TsCopyOperation CopyOperationOf(TsCopyItem AItem) {
  switch (AItem) {
    case ciFormat:
      return coCopyFormat;
    case ciValue:
      return coCopyValue;
    case ciFormula:
      return coCopyFormula;
    case ciAll:
      return coCopyCell;
  }
  // Reached for a value outside the enumeration; coNone is also what UpdateTarget reads as no
  // pending operation.
  return coNone;
}

// The brush has no clipboard command, since it works through the host's pending operation.
std::optional<TsCopyMode> TsCopyAction::ClipboardCommand() const {
  if (FCopyMode == cmBrush) return std::nullopt;
  return FCopyMode;
}

void TsCopyAction::UpdateTarget() {
  const TsWorksheet* sheet = Worksheet();
  switch (FCopyMode) {
    case cmBrush:
      SetEnabled(sheet != nullptr);
      // ExecuteTarget checks the brush; it stays checked until the host's pending operation is
      // back to coNone, and the next update releases it here.
      if (WorkbookSource()->PendingOperation() == coNone) SetChecked(false);
      break;
    case cmCopy:
    case cmCut:
      SetEnabled(sheet && !Selection().empty());
      break;
    case cmPaste:
      SetEnabled(sheet && WorkbookSource()->CellsOnClipboard());
      break;
  }
}

void TsCopyAction::ExecuteTarget() {
  TsWorksheet* sheet = Worksheet();
  if (!sheet) return;
  TsActionHost* host = WorkbookSource();
  switch (FCopyMode) {
    case cmBrush:
      SetChecked(true);
      // The selection at the moment of the click is handed over as the source, so it must be made
      // before the brush is picked up.
      host->SetPendingOperation(CopyOperationOf(FCopyItem), Selection());
      break;
    case cmCopy:
      // Undoes the flip that Execute makes for an auto-check action: copy, cut and paste have no
      // lasting state.
      SetChecked(false);
      host->CopyCells();
      break;
    case cmCut:
      SetChecked(false);
      // Cutting and pasting alter cells, so locked ones stop them with a message; plain copying
      // needs no such test.
      if (CheckUnprotected(Selection())) host->CutCells();
      break;
    case cmPaste:
      SetChecked(false);
      if (CheckUnprotected(Selection())) host->PasteCells(CopyOperationOf(FCopyItem));
      break;
  }
}

// ---------------------------------------------------------------- cell actions

bool TsCellAction::HandlesTarget() const {
  // Because Selection falls back on the active cell, a sheet without a selection still qualifies
  // if it has one.
  return TsSpreadsheetAction::HandlesTarget() && !Selection().empty();
}

}  // namespace celvane
