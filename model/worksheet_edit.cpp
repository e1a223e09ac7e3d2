// The one edit path: the protection rule, the scope of an edit, its undo step and its report.
#include "model/worksheet_edit.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "model/dozAddress.h"
#include "model/strings/dozstrings_edit.h"

namespace celvane {

// ---------------------------------------------------------------- protection

namespace {

// Without a workbook no format can be looked up, and the answer is then locked.
bool FormatLocks(const TsWorkbook* ABook, int32_t AFormatIndex) {
  if (!ABook) return true;
  return ABook->GetPointerToCellFormat(AFormatIndex)->Protection.Contains(cpLockCell);
}

// The format a position without a cell record shows.
int32_t LineFormat(const TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol) {
  // A row format wins over a column format; index 0 stands for no row format and lets the column
  // decide.
  const int32_t row = ASheet.GetRowFormatIndex(ARow);
  return row != 0 ? row : ASheet.GetColFormatIndex(ACol);
}

// A range too large to visit each position of: its cells, and for the positions without one the
// column records, or the row records where every row of the range has an unlocked one.
bool LargeRangeLocked(const TsWorksheet& ASheet, const TsCellRange& ARange) {
  const TsWorkbook* book = ASheet.Workbook();
  // Asks PositionLocked rather than the cell's own format, because a merged cell takes the lock of
  // its base.
  for (const TCell* cell :
       ASheet.Cells().GetRangeEnumerator(ARange.Row1, ARange.Col1, ARange.Row2, ARange.Col2))
    if (PositionLocked(ASheet, cell->Row, cell->Col)) return true;
  bool rowsUnlocked = true;
  uint64_t unlockedRows = 0;
  for (auto it = ASheet.Rows().From(ARange.Row1); it != ASheet.Rows().end() && (*it)->Row <= ARange.Row2;
       ++it) {
    // A row record with format 0 says nothing about the lock, so it is neither tested nor counted,
    // and the columns decide for that row.
    if ((*it)->FormatIndex == 0) continue;
    if (FormatLocks(book, (*it)->FormatIndex)) return true;
    ++unlockedRows;
  }
  // Where unlocked row formats cover the whole range, column formats cannot show through. Rows 10
  // to 19 need ten such records; with nine, one row falls back to its columns, and those must be
  // checked.
  rowsUnlocked = unlockedRows == uint64_t(ARange.Row2) - ARange.Row1 + 1;
  if (rowsUnlocked) return false;
  // The 64-bit counter gets past a Col2 of UINT32_MAX without wrapping, and the cap at MaxSheetCol
  // keeps such open ranges short.
  for (uint64_t c = ARange.Col1; c <= ARange.Col2 && c <= MaxSheetCol; ++c)
    if (FormatLocks(book, ASheet.GetColFormatIndex(uint32_t(c)))) return true;
  return false;
}

}  // namespace

// Locked formats matter just while the sheet is protected and its protection includes cells.
// Otherwise PositionLocked and RangesLocked answer false before looking at a cell.
bool SheetLocksCells(const TsWorksheet& ASheet) {
  return ASheet.IsProtected() && ASheet.Protection().Contains(spCells);
}

// Finds the lock that holds for one position: the base's for a merged cell, else the cell's own,
// else that of the row or column format.
bool PositionLocked(const TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol) {
  if (!SheetLocksCells(ASheet)) return false;
  const TCell* cell = ASheet.FindCell(ARow, ACol);
  if (TsWorksheet::IsMerged(cell))
    if (const TCell* base = ASheet.FindMergeBase(cell)) cell = base;
  // The recursion goes one step: at the merge's first row and column the corner test fails, and
  // the base's record or the line format decides.
  if (!cell) {
    // A position inside a large merge has no record; the base's lock holds for it too.
    if (const TsCellRange* merge = ASheet.MergedCells().FindRangeWithCell(ARow, ACol))
      if (merge->Row1 != ARow || merge->Col1 != ACol) return PositionLocked(ASheet, merge->Row1, merge->Col1);
    return FormatLocks(ASheet.Workbook(), LineFormat(ASheet, ARow, ACol));
  }
  return FormatLocks(ASheet.Workbook(), cell->FormatIndex);
}

bool RangesLocked(const TsWorksheet& ASheet, const TsCellRangeArray& ARanges) {
  if (!SheetLocksCells(ASheet)) return false;
  for (const TsCellRange& r : ARanges) {
    // Widened before the product. 1000 rows by 300 columns are 300000 positions, above the limit
    // of 262144, so LargeRangeLocked takes over; 512 by 512 meets the limit exactly and is still
    // visited one by one.
    const uint64_t positions = (uint64_t(r.Row2) - r.Row1 + 1) * (uint64_t(r.Col2) - r.Col1 + 1);
    if (positions > (uint64_t(1) << 18)) {
      if (LargeRangeLocked(ASheet, r)) return true;
      continue;
    }
    for (uint32_t row = r.Row1; row <= r.Row2; ++row) {
      for (uint32_t col = r.Col1; col <= r.Col2; ++col) {
        if (PositionLocked(ASheet, row, col)) return true;
        // At UINT32_MAX the loop condition stays true and ++col would wrap to 0, so the loop has
        // to be left here. The row loop does the same.
        if (col == UINT32_MAX) break;
      }
      if (row == UINT32_MAX) break;
    }
  }
  return false;
}

// ---------------------------------------------------------------- structural edits

namespace {

// The sheet's row and column functions as the undo and redo call them: the block in one step.
void ShiftInsert(TsWorksheet& ASheet, uint32_t AFirst, uint32_t ACount, bool AIsRow) {
  // The last field says whether lines are deleted; ShiftDelete differs in that alone.
  ASheet.ShiftLines({AFirst, ACount, AIsRow, false});
}

void ShiftDelete(TsWorksheet& ASheet, uint32_t AFirst, uint32_t ACount, bool AIsRow) {
  ASheet.ShiftLines({AFirst, ACount, AIsRow, true});
}

// The report range for edits whose effect is not confined to their targets, such as a line shift.
// Both ends are included.
TsCellRange WholeSheet() {
  return {0, 0, MaxSheetRow, MaxSheetCol};
}

// Whether ACount lines inserted at AFirst would push a cell with content or a comment past the
// sheet's last line.
bool PushesCellsOffSheet(const TsWorksheet& ASheet, uint32_t AFirst, uint32_t ACount, bool AIsRow) {
  const uint32_t lastLine = AIsRow ? MaxSheetRow : MaxSheetCol;
  // The first line that would leave the sheet. With a last line of 99, inserting 5 at 10 pushes
  // out 95 to 99, so the search starts at 95. Inserting 90 at 10 exceeds the 89 lines after it, so
  // the lines from 10 on are searched, and the subtraction that could fall below zero is avoided.
  const uint32_t from = ACount > lastLine - std::min(AFirst, lastLine) ? AFirst : lastLine - ACount + 1;
  const TsCells& cells = ASheet.Cells();
  for (const TCell* cell : AIsRow ? cells.GetRangeEnumerator(from, 0, RowColEnumAll, RowColEnumAll)
                                  : cells.GetRangeEnumerator(0, from, RowColEnumAll, RowColEnumAll))
    if (cell->ContentType != cctEmpty || ASheet.HasComment(cell)) return true;
  return false;
}

TsCellRange LineBlock(uint32_t AFirst, uint32_t ACount, bool AIsRow) {
  // The last line is included: 3 lines from 4 end at 6. ACount must be at least 1, or the block
  // would end before it begins; ShiftLines returns early for 0.
  const uint32_t last = AFirst + ACount - 1;
  return AIsRow ? TsCellRange{AFirst, 0, last, MaxSheetCol} : TsCellRange{0, AFirst, MaxSheetRow, last};
}

}  // namespace

// ---------------------------------------------------------------- the edit

TsSheetEdit::TsSheetEdit(TsWorksheet& ASheet, TsCellRangeArray ATargets, TsEditKind AKind, std::string AName)
    : FBook(ASheet.Workbook()), FSheet(&ASheet), FKind(AKind) {
  // A structure edit needs a sheet without protection, since it also moves cells outside its
  // targets. Other kinds are refused when a target holds a locked position.
  if (AKind == ekStructure)
    FAllowed = !ASheet.IsProtected();
  else
    FAllowed = !RangesLocked(ASheet, ATargets);
  // A refused edit has taken no lock and no step, so its destructor has nothing to give back.
  // Refusal() names the reason.
  if (!FAllowed) return;
  Begin(std::move(AName));
  // Captures the targets before the caller writes, as undo needs their former state.
  AddTargets(ATargets);
}

// For edits of the sheet list, which depend on the workbook's structure lock and not on a sheet's
// protection. ASheet may be null; the step then holds no sheet index, selection or active cell of
// its own.
TsSheetEdit::TsSheetEdit(TsWorkbook& ABook, TsWorksheet* ASheet, std::string AName)
    : FBook(&ABook), FSheet(ASheet), FKind(ekSheets) {
  FAllowed = !ABook.Protection().Contains(bpLockStructure);
  if (!FAllowed) return;
  Begin(std::move(AName));
}

// Takes the locks, then either joins the edit already running on the same sheet or becomes the
// current edit. A joined edit feeds its images, operations and report to the outer one, so nested
// edits of one sheet end up as a single undo step.
void TsSheetEdit::Begin(std::string AName) {
  // Lets Commit tell whether an exception has started since. Comparing counts also works for an
  // edit that begins while another exception is already unwinding.
  FUncaught = std::uncaught_exceptions();
  if (!FBook) return;
  // The sheet events of a sheet edit are its report, so they are not held.
  if (FKind != ekSheets) FQuiet = std::make_unique<TsNotificationLockScope>(FBook);
  FCalculation = std::make_unique<TsCalculationLockScope>(FBook);
  TsUndoStack& stack = FBook->UndoStack();
  // Raised for joined edits too; the guard in Commit lowers it again, so the two must stay paired.
  ++stack.EditDepth();
  TsSheetEdit* outer = FBook->CurrentEdit();
  if (outer && outer->FSheet == FSheet) {
    FOuter = outer;
    return;
  }
  // An edit on another sheet sets the running one aside and gets a step of its own; Commit puts
  // the earlier one back.
  FPrevious = outer;
  FBook->SetCurrentEdit(this);
  // While a step is replayed neither FStep nor FBefore is made, so the replay records nothing. The
  // other methods read the null pointers as that sign.
  if (stack.Replaying()) return;
  FStep = std::make_unique<TsEditStep>();
  FStep->Name = std::move(AName);
  FStep->Kind = FKind;
  if (FSheet) {
    // An index and not the pointer, as a sheet that is deleted and brought back by undo is another
    // object at the same place.
    FStep->SheetIndex = FBook->GetWorksheetIndex(FSheet);
    FStep->Selection = FSheet->GetSelection();
    FStep->ActiveRow = FSheet->ActiveCellRow();
    FStep->ActiveCol = FSheet->ActiveCellCol();
  }
  FBefore = std::make_shared<TsRegionImage>();
}

const char* TsSheetEdit::Refusal() const {
  // A reason found during the edit goes before the one that follows from its kind.
  if (FRefused) return FRefused;
  if (FKind == ekSheets) return rsWorkbookStructureProtected;
  return FKind == ekStructure ? rsSheetProtected : rsCellProtected;
}

// One hop is enough: Begin does not make a joined edit the current one, so FOuter is itself a
// root.
TsSheetEdit& TsSheetEdit::Root() {
  return FOuter ? *FOuter : *this;
}

// Must be called before the cells are written: it adds their present state to the image that undo
// restores. False means that nothing was captured and the ranges must not be written; an empty
// list counts as success on an allowed edit.
bool TsSheetEdit::AddTargets(const TsCellRangeArray& ARanges) {
  if (!FAllowed || !FSheet) return false;
  if (ARanges.empty()) return true;
  // Tested here as well, because targets added later were not among those the constructor saw. A
  // structure edit has already required an unprotected sheet.
  if (FKind != ekStructure && RangesLocked(*FSheet, ARanges)) return false;
  TsSheetEdit& root = Root();
  if (root.FBefore) root.FBefore->Capture(*FSheet, ARanges, root.FKind == ekFormats);
  root.FReport.insert(root.FReport.end(), ARanges.begin(), ARanges.end());
  return true;
}

// Call this before changing the row records, for the same reason as AddTargets. The report spans
// the full width, since a row record shows in columns without cells too.
void TsSheetEdit::AddRows(uint32_t AFirst, uint32_t ALast) {
  TsSheetEdit& root = Root();
  if (!FAllowed || !FSheet) return;
  if (root.FBefore) root.FBefore->CaptureRows(*FSheet, AFirst, ALast);
  root.FReport.push_back({AFirst, 0, ALast, MaxSheetCol});
}

void TsSheetEdit::AddCols(uint32_t AFirst, uint32_t ALast) {
  TsSheetEdit& root = Root();
  if (!FAllowed || !FSheet) return;
  if (root.FBefore) root.FBefore->CaptureCols(*FSheet, AFirst, ALast);
  root.FReport.push_back({0, AFirst, MaxSheetRow, ALast});
}

void TsSheetEdit::AddView() {
  TsSheetEdit& root = Root();
  if (!FAllowed || !FSheet) return;
  if (root.FBefore) root.FBefore->CaptureView(*FSheet);
  root.FReport.push_back(WholeSheet());
}

// Takes one image of the workbook's formulas for an edit that may rewrite some outside its
// targets. It has to come before that write. A second call returns at once, as a new image would
// take changed texts for the old ones.
void TsSheetEdit::AddFormulasElsewhere() {
  TsSheetEdit& root = Root();
  if (!FAllowed || !root.FStep || root.FFormulasBefore) return;
  root.FFormulasBefore = std::make_shared<TsStructureImage>();
  root.FFormulasBefore->CaptureFormulas(*FBook);
}

// Stores the way back and the way forward for a change that its caller makes itself; nothing is
// run here. During a replay the pair is dropped. ABytes counts towards the size of the step.
void TsSheetEdit::AddOperation(std::function<void(TsWorkbook&)> AUndo, std::function<void(TsWorkbook&)> ARedo,
                               size_t ABytes) {
  TsSheetEdit& root = Root();
  if (!root.FStep) return;
  root.FOperations.push_back({std::move(AUndo), std::move(ARedo)});
  root.FOperationBytes += ABytes;
}

// Inserts or deletes lines and records how to reverse that. A count of 0 changes nothing and
// counts as success on an allowed edit.
bool TsSheetEdit::ShiftLines(uint32_t AFirst, uint32_t ACount, bool AIsRow, bool AInsert) {
  if (!FAllowed || !FSheet || ACount == 0) return FAllowed;
  // Tested before the shift, so a refusal leaves the sheet as it was.
  if (AInsert && PushesCellsOffSheet(*FSheet, AFirst, ACount, AIsRow)) {
    FRefused = rsCellsOffSheet;
    return false;
  }
  const bool recording = Root().FStep != nullptr;
  auto block = std::make_shared<TsRegionImage>();
  auto elsewhere = std::make_shared<TsStructureImage>();
  if (recording) {
    // Deleted lines must be imaged before the shift, since inserting lines again brings back none
    // of their content. Inserted lines need no image, as their undo deletes them.
    if (!AInsert) block->Capture(*FSheet, {LineBlock(AFirst, ACount, AIsRow)}, false);
    elsewhere->CaptureForLineEdit(*FSheet);
  }
  // The sheet reports the formula texts it rewrote, so that the others need no image.
  const TsLineEdit lines{AFirst, ACount, AIsRow, !AInsert};
  TsLineEditReport rewritten;
  FSheet->ShiftLines(lines, recording ? &rewritten : nullptr);
  Root().FReport.push_back(WholeSheet());
  if (!recording) return true;
  const int32_t index = FBook->GetWorksheetIndex(FSheet);
  // The offset is signed, +3 for three inserted lines and -3 for three deleted ones, so that
  // positions from before the shift can be matched with those after it.
  elsewhere->KeepChanged(*FBook, index, AFirst, AInsert ? int64_t(ACount) : -int64_t(ACount), AIsRow);
  elsewhere->AddRewritten(*FBook, index, lines, rewritten);
  // The functions hold the images through shared pointers and the sheet by index, so they stay
  // valid when this edit object is gone.
  auto undo = [=](TsWorkbook& ABook) {
    TsWorksheet& sheet = *ABook.GetWorksheetByIndex(index);
    if (AInsert) {
      ShiftDelete(sheet, AFirst, ACount, AIsRow);
    } else {
      // The order matters: the gap must exist before the saved block can be put into it, and the
      // formula images come last because the shift rewrites formulas itself.
      ShiftInsert(sheet, AFirst, ACount, AIsRow);
      block->Restore(sheet);
    }
    elsewhere->Restore(ABook, index);
  };
  auto redo = [=](TsWorkbook& ABook) {
    TsWorksheet& sheet = *ABook.GetWorksheetByIndex(index);
    AInsert ? ShiftInsert(sheet, AFirst, ACount, AIsRow) : ShiftDelete(sheet, AFirst, ACount, AIsRow);
  };
  AddOperation(undo, redo, block->Bytes() + elsewhere->Bytes());
  return true;
}

// False also when the insertion would push filled cells off the sheet. The deleting forms return
// nothing, since that test applies to insertion alone.
bool TsSheetEdit::InsertRows(uint32_t AFirst, uint32_t ACount) {
  return ShiftLines(AFirst, ACount, true, true);
}
void TsSheetEdit::DeleteRows(uint32_t AFirst, uint32_t ACount) {
  ShiftLines(AFirst, ACount, true, false);
}
bool TsSheetEdit::InsertCols(uint32_t AFirst, uint32_t ACount) {
  return ShiftLines(AFirst, ACount, false, true);
}
void TsSheetEdit::DeleteCols(uint32_t AFirst, uint32_t ACount) {
  ShiftLines(AFirst, ACount, false, false);
}

bool TsSheetEdit::Sort(const TsSortParams& AParams, const TsCellRange& ARange) {
  if (!FAllowed || !FSheet || RangesLocked(*FSheet, {ARange})) return false;
  TsSheetEdit& root = Root();
  root.FReport.push_back(ARange);
  const bool recording = root.FStep != nullptr;
  auto moved = std::make_shared<std::vector<TsMovedFormula>>();
  auto order = std::make_shared<const TsLineOrder>(FSheet->Sort(
      AParams, ARange.Row1, ARange.Col1, ARange.Row2, ARange.Col2, recording ? moved.get() : nullptr));
  // An order that moves nothing adds no operation, so sorting a range that is sorted already
  // leaves no step by itself.
  if (!recording || !order->Moves()) return true;
  size_t bytes = order->Bytes() + moved->capacity() * sizeof(TsMovedFormula);
  for (const TsMovedFormula& f : *moved) bytes += f.Text.capacity();
  const int32_t index = FBook->GetWorksheetIndex(FSheet);
  // Keeps the line order instead of images of the cells. Undo applies the inverse: a line that
  // went from 3 to 1 goes from 1 back to 3, and the formulas collected in moved are handed over
  // with it.
  AddOperation(
      [=](TsWorkbook& ABook) {
        ABook.GetWorksheetByIndex(index)->ApplyLineOrder(order->Inverse(), nullptr, moved.get());
      },
      [=](TsWorkbook& ABook) { ABook.GetWorksheetByIndex(index)->ApplyLineOrder(*order); }, bytes);
  return true;
}

void TsSheetEdit::MoveCol(uint32_t AFromCol, uint32_t AToCol) {
  if (!FAllowed || !FSheet || AFromCol == AToCol) return;
  FSheet->MoveCol(AFromCol, AToCol);
  Root().FReport.push_back(WholeSheet());
  if (!Root().FStep) return;
  const int32_t index = FBook->GetWorksheetIndex(FSheet);
  // Swapping the arguments reverses the move: 2 to 5 is undone by 5 to 2, so no image and no bytes
  // are needed.
  AddOperation([=](TsWorkbook& ABook) { ABook.GetWorksheetByIndex(index)->MoveCol(AToCol, AFromCol); },
               [=](TsWorkbook& ABook) { ABook.GetWorksheetByIndex(index)->MoveCol(AFromCol, AToCol); }, 0);
}

void TsSheetEdit::SetPageLayout(const TsPageLayout& ALayout) {
  // The reference may be the sheet's own layout; then there is nothing to assign and nothing to
  // record.
  if (!FAllowed || !FSheet || &FSheet->PageLayout() == &ALayout) return;
  const auto layoutOf = [this](const TsPageLayout& ASource) {
    auto copy = std::make_shared<TsPageLayout>(FSheet);
    copy->Assign(ASource);
    return copy;
  };
  const std::shared_ptr<const TsPageLayout> before = layoutOf(FSheet->PageLayout());
  // Copied because ALayout is the caller's object and may be gone when redo runs.
  const std::shared_ptr<const TsPageLayout> after = layoutOf(ALayout);
  FSheet->PageLayout().Assign(ALayout);
  Root().FReport.push_back(WholeSheet());
  if (!Root().FStep) return;
  const int32_t index = FBook->GetWorksheetIndex(FSheet);
  AddOperation([=](TsWorkbook& ABook) { ABook.GetWorksheetByIndex(index)->PageLayout().Assign(*before); },
               [=](TsWorkbook& ABook) { ABook.GetWorksheetByIndex(index)->PageLayout().Assign(*after); },
               2 * sizeof(TsPageLayout));
}

// ---------------------------------------------------------------- sheets

TsWorksheet* TsSheetEdit::AddSheet(const std::string& AName) {
  if (!FAllowed) return nullptr;
  TsWorksheet* sheet = FBook->AddWorksheet(AName);
  const int32_t index = FBook->GetWorksheetIndex(sheet);
  // Undo finds the sheet by its index and redo adds a new one by name, as the object made here
  // does not survive its removal.
  AddOperation([index](TsWorkbook& ABook) { ABook.RemoveWorksheet(ABook.GetWorksheetByIndex(index)); },
               [AName](TsWorkbook& ABook) { ABook.AddWorksheet(AName); }, AName.size());
  return sheet;
}

void TsSheetEdit::RenameSheet(TsWorksheet* ASheet, const std::string& AName) {
  if (!FAllowed || !ASheet || ASheet->Name() == AName) return;
  const int32_t index = FBook->GetWorksheetIndex(ASheet);
  // Copied before SetName, which replaces the name that undo has to bring back.
  const std::string old = ASheet->Name();
  ASheet->SetName(AName);
  AddOperation([index, old](TsWorkbook& ABook) { ABook.GetWorksheetByIndex(index)->SetName(old); },
               [index, AName](TsWorkbook& ABook) { ABook.GetWorksheetByIndex(index)->SetName(AName); },
               old.size() + AName.size());
}

void TsSheetEdit::MoveSheet(TsWorksheet* ASheet, int32_t AToIndex) {
  if (!FAllowed || !ASheet) return;
  const int32_t from = FBook->GetWorksheetIndex(ASheet);
  // Moves to the same place or outside the list are left out, so an operation is recorded just for
  // a real change.
  if (from < 0 || from == AToIndex || AToIndex < 0 || AToIndex >= FBook->GetWorksheetCount()) return;
  FBook->MoveWorksheet(from, AToIndex);
  AddOperation([from, AToIndex](TsWorkbook& ABook) { ABook.MoveWorksheet(AToIndex, from); },
               [from, AToIndex](TsWorkbook& ABook) { ABook.MoveWorksheet(from, AToIndex); }, 0);
}

TsWorksheet* TsSheetEdit::CopySheet(TsWorksheet* ASheet, int32_t AToIndex) {
  if (!FAllowed || !ASheet) return nullptr;
  // The copy comes last, then moves: its undo moves it back and removes the last sheet, which no
  // formula reads yet.
  const int32_t from = FBook->GetWorksheetIndex(ASheet);
  TsWorksheet* copy = FBook->CopyWorksheetFrom(ASheet, true);
  const int32_t last = FBook->GetWorksheetIndex(copy);
  AddOperation([last](TsWorkbook& ABook) { ABook.RemoveWorksheet(ABook.GetWorksheetByIndex(last)); },
               [from](TsWorkbook& ABook) { ABook.CopyWorksheetFrom(ABook.GetWorksheetByIndex(from), true); },
               0);
  // Clamped to the existing places: with last at 3, a wish of 9 becomes 3, where MoveSheet does
  // nothing, and -1 becomes 0. The move is a second operation of the same step and is undone
  // before the copy.
  MoveSheet(copy, std::clamp(AToIndex, 0, last));
  return copy;
}

void TsSheetEdit::SetTabColor(TsWorksheet* ASheet, TsColor AColor) {
  if (!FAllowed || !ASheet || ASheet->TabColor() == AColor) return;
  const int32_t index = FBook->GetWorksheetIndex(ASheet);
  const TsColor old = ASheet->TabColor();
  ASheet->SetTabColor(AColor);
  AddOperation([index, old](TsWorkbook& ABook) { ABook.GetWorksheetByIndex(index)->SetTabColor(old); },
               [index, AColor](TsWorkbook& ABook) { ABook.GetWorksheetByIndex(index)->SetTabColor(AColor); },
               0);
}

void TsSheetEdit::DeleteSheet(TsWorksheet* ASheet) {
  if (!FAllowed || !ASheet) return;
  const int32_t index = FBook->GetWorksheetIndex(ASheet);
  // The sheet's copy waits in a workbook of its own; the formulas that read it come back as they were.
  auto kept = std::make_shared<TsWorkbook>();
  kept->CopyWorksheetFrom(ASheet);
  auto elsewhere = std::make_shared<TsStructureImage>();
  // Taken before the removal, while formulas elsewhere still read this sheet.
  // KeepChangedAfterSheetGone then compares with what the removal left.
  elsewhere->Capture(*ASheet);
  FBook->RemoveWorksheet(ASheet);
  elsewhere->KeepChangedAfterSheetGone(*FBook, index);
  AddOperation(
      [index, kept, elsewhere](TsWorkbook& ABook) {
        // The copy goes to its old place before the formulas return, because they refer to a sheet
        // that must exist again by then.
        TsWorksheet* back = ABook.CopyWorksheetFrom(kept->GetWorksheetByIndex(0));
        ABook.MoveWorksheet(ABook.GetWorksheetIndex(back), index);
        elsewhere->RestoreFormulasAndNames(ABook);
      },
      [index](TsWorkbook& ABook) { ABook.RemoveWorksheet(ABook.GetWorksheetByIndex(index)); },
      elsewhere->Bytes() + kept->GetWorksheetByIndex(0)->Cells().Count() * sizeof(TCell));
}

// ---------------------------------------------------------------- the end

TsSheetEdit::~TsSheetEdit() {
  if (!FAllowed || !FBook) return;
  try {
    Commit();
  } catch (...) {
    // The edit's changes stay; only its step is lost, which a destructor must not raise for.
  }
}

// Ends the edit in a fixed order: undo step, recalculation, release of the notifications, report.
// The step comes first, so its image of the end state is taken before formulas are recalculated
// here.
void TsSheetEdit::Commit() {
  TsUndoStack& stack = FBook->UndoStack();
  // A guard object, so that the depth is lowered on the early return and also when something below
  // raises.
  struct TLeave {
    TsUndoStack& Stack;
    ~TLeave() { --Stack.EditDepth(); }
  } leave{stack};
  // A joined edit leaves the step, the recalculation and the report to its root; its own locks end
  // with the object.
  if (FOuter) return;
  FBook->SetCurrentEdit(FPrevious);
  // A write that raised half-way leaves what it changed, with no step to take it back by halves.
  if (FStep && !FDiscarded && std::uncaught_exceptions() <= FUncaught) RecordStep();
  // Given up first, or CalculationLock() would still count this edit's own lock. If another holder
  // remains, the recalculation is skipped here.
  FCalculation.reset();
  if (FBook->CalculationLock() == 0 && FBook->Options().Contains(boAutoCalc)) {
    if (FQuiet)
      FBook->RecalcChangedFormulasHeld();
    else
      FBook->RecalcChangedFormulas();
  }
  // Released before the check below, which would otherwise still find this edit's own hold on
  // notifications.
  FQuiet.reset();
  // Sheet edits told their listeners through the sheet events already (ReportEdit leaves their ranges).
  if (FBook->NotificationsEnabled()) FBook->ReportEdit(FSheet, FReport, FKind);
}

void TsSheetEdit::RecordStep() {
  std::shared_ptr<const TsRegionImage> before, after;
  if (FBefore && !FBefore->Empty() && FSheet) {
    // Images the same regions again and keeps the pair just if they differ, so that writing what
    // was there already makes no step.
    auto now = std::make_shared<TsRegionImage>(FBefore->CaptureAgain(*FSheet));
    if (!(*now == *FBefore)) {
      before = FBefore;
      after = std::move(now);
    }
  }
  std::shared_ptr<const TsStructureImage> textsBefore, textsAfter;
  if (FFormulasBefore) {
    // The offset 0 says that no lines moved, so the formula texts are compared in place.
    FFormulasBefore->KeepChanged(*FBook, -1, 0, 0, true);
    if (FFormulasBefore->HoldsFormulas()) {
      // The current texts are read first, since the move on the next line empties FFormulasBefore.
      textsAfter = FFormulasBefore->CurrentTexts(*FBook);
      textsBefore = std::move(FFormulasBefore);
    }
  }
  if (!before && !textsBefore && FOperations.empty()) return;
  const int32_t index = FStep->SheetIndex;
  // A copy, because Commit still passes FReport to ReportEdit afterwards.
  FStep->Ranges = FReport;
  FStep->Bytes = sizeof(TsEditStep) + FOperationBytes + (before ? before->Bytes() + after->Bytes() : 0) +
                 (textsBefore ? textsBefore->Bytes() + textsAfter->Bytes() : 0);
  // Undo and redo share this one list, which lives as long as the step's functions do.
  auto ops = std::make_shared<std::vector<TOperation>>(std::move(FOperations));
  FStep->Undo = [before, textsBefore, ops, index](TsWorkbook& ABook) {
    if (before) before->Restore(*ABook.GetWorksheetByIndex(index));
    if (textsBefore) textsBefore->RestoreFormulasAndNames(ABook);
    // Last operation first, as a reversal expects the state its own operation left behind. The
    // counter is tested before it is lowered, so three operations run as 2, 1, 0 and an empty list
    // runs none.
    for (size_t i = ops->size(); i-- > 0;) (*ops)[i].first(ABook);
  };
  FStep->Redo = [after, textsAfter, ops, index](TsWorkbook& ABook) {
    // The mirror of undo: the operations in their first order, then the images of the end state on
    // top.
    for (const TOperation& op : *ops) op.second(ABook);
    if (after) after->Restore(*ABook.GetWorksheetByIndex(index));
    if (textsAfter) textsAfter->RestoreFormulasAndNames(ABook);
  };
  // Comes last, because FStep is empty after the move and the lines above fill it.
  FBook->UndoStack().Push(std::move(FStep));
}

}  // namespace celvane
