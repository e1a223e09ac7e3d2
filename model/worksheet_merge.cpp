/*
 * Keeps merged ranges in two places that must agree: the list FMergedCells and the cfMerged flag
 * on the cells. The lookups that take a cell test its flag first and search the list only then, so
 * a range whose cells lack the flag stays hidden from them. The selection code builds on this to
 * put the active cell on a range's base, and it clears selected cells through positions gathered
 * beforehand.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "model/dozAddress.h"
#include "model/roDadovedirad.h"

namespace celvane {

namespace {

bool Contains(const TsCellRange& ARange, uint32_t ARow, uint32_t ACol) {
  return ARange.Row1 <= ARow && ARow <= ARange.Row2 && ARange.Col1 <= ACol && ACol <= ARange.Col2;
}

}  // namespace

void TsWorksheet::SetMergedFlags(const TsCellRange& ARange, bool AMerged) {
  if (AMerged && IsLargeRange(ARange)) {
    // Only the base is created; the other cells take the flag when they come
    // into being (InheritCoveringRanges).
    FHasLargeRanges = true;
    GetCell(ARange.Row1, ARange.Col1)->Flags.Include(cfMerged);
    for (PCell cell : FCells->GetRangeEnumerator(ARange.Row1, ARange.Col1, ARange.Row2, ARange.Col2))
      cell->Flags.Include(cfMerged);
    return;
  }
  if (AMerged) {
    // GetCell is called for each position of a smaller range. The end is tested after the body, so
    // a range that reaches the largest uint32_t still stops instead of wrapping round to 0.
    for (uint32_t r = ARange.Row1;; ++r) {
      for (uint32_t c = ARange.Col1;; ++c) {
        GetCell(r, c)->Flags.Include(cfMerged);
        if (c == ARange.Col2) break;
      }
      if (r == ARange.Row2) break;
    }
    return;
  }
  // A position without a cell has no flag to clear, so visiting the existing cells is enough for
  // large and small ranges alike.
  for (PCell cell : FCells->GetRangeEnumerator(ARange.Row1, ARange.Col1, ARange.Row2, ARange.Col2))
    cell->Flags.Exclude(cfMerged);
}

void TsWorksheet::MergeCells(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) {
  // A single position is no merge, and a range that already covers it stays as it is.
  if (ARow1 == ARow2 && ACol1 == ACol2) return;
  // The corners may come in any order: 5,3 and 2,1 give rows 2 to 5 and columns 1 to 3.
  const TsCellRange range{std::min(ARow1, ARow2), std::min(ACol1, ACol2), std::max(ARow1, ARow2),
                          std::max(ACol1, ACol2)};
  // Every range that overlaps the new one (also one with the same top-left
  // corner) is unmerged first, so the flags never disagree with the ranges.
  std::vector<TsCellRange> overlapping;
  // The ranges are copied because the loop below deletes from the container that handed out the
  // pointers.
  for (const TsCellRange* r : FMergedCells->FindOverlapping(range)) overlapping.push_back(*r);
  for (const TsCellRange& r : overlapping) {
    // Old flags must go before the new ones are set. If rows and columns 0 to 1 are merged and 1
    // to 2 are merged next, cell 1,1 loses its flag here and regains it below; the other way round
    // it would end up unflagged inside the new range.
    SetMergedFlags(r, false);
    FMergedCells->DeleteRange(r.Row1, r.Col1);
  }
  FMergedCells->AddRange(range.Row1, range.Col1, range.Row2, range.Col2);
  SetMergedFlags(range, true);
  ChangedCell(range.Row1, range.Col1);
}

void TsWorksheet::MergeCellsFromString(std::string_view ARangeText) {
  uint32_t r1, c1, r2, c2;
  if (ParseCellRangeString(ARangeText, r1, c1, r2, c2)) MergeCells(r1, c1, r2, c2);
}

void TsWorksheet::UnmergeCells(uint32_t ARow, uint32_t ACol) {
  if (const TsCellRange* found = FMergedCells->FindRangeWithCell(ARow, ACol)) {
    // Copied first, since the range is still needed while its entry is being deleted.
    const TsCellRange range = *found;
    SetMergedFlags(range, false);
    FMergedCells->DeleteRange(range.Row1, range.Col1);
  }
  ChangedCell(ARow, ACol);
}

PCell TsWorksheet::FindMergeBase(const TCell* ACell) const {
  if (!IsMerged(ACell)) return nullptr;
  const TsCellRange* range = FMergedCells->FindRangeWithCell(ACell->Row, ACell->Col);
  return range ? FindCell(range->Row1, range->Col1) : nullptr;
}

bool TsWorksheet::IsMergeBase(const TCell* ACell) const {
  if (!IsMerged(ACell)) return false;
  const TsCellRange* range = FMergedCells->FindRangeWithCell(ACell->Row, ACell->Col);
  return range && range->Row1 == ACell->Row && range->Col1 == ACell->Col;
}

// The four results are written only when true is returned; otherwise the caller's values stay
// untouched.
bool TsWorksheet::FindMergedRange(const TCell* ACell, uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2,
                                  uint32_t& ACol2) const {
  if (!IsMerged(ACell)) return false;
  const TsCellRange* range = FMergedCells->FindRangeWithCell(ACell->Row, ACell->Col);
  if (!range) return false;
  ARow1 = range->Row1;
  ACol1 = range->Col1;
  ARow2 = range->Row2;
  ACol2 = range->Col2;
  return true;
}

// MergeCells takes overlapping ranges apart, so a base cell stands for one range and comparing the
// bases compares the ranges.
bool TsWorksheet::InSameMergedRange(const TCell* ACell1, const TCell* ACell2) const {
  return IsMerged(ACell1) && IsMerged(ACell2) && FindMergeBase(ACell1) == FindMergeBase(ACell2);
}

// ---------------------------------------------------------------- selection

void TsWorksheet::SelectCell(uint32_t ARow, uint32_t ACol) {
  // The requested position holds unless a merged range covers it. With rows 2 to 4 and columns 1
  // to 3 merged, selecting 3,2 makes 2,1 active, and OnSelectCell receives that base position.
  FActiveCellRow = ARow;
  FActiveCellCol = ACol;
  const PCell cell = FindCell(ARow, ACol);
  if (IsMerged(cell)) {
    if (const PCell base = FindMergeBase(cell)) {
      FActiveCellRow = base->Row;
      FActiveCellCol = base->Col;
    }
  } else if (!cell && FHasLargeRanges) {
    // A large range has positions without cells; its base always exists.
    if (const TsCellRange* range = FMergedCells->FindRangeWithCell(ARow, ACol)) {
      FActiveCellRow = range->Row1;
      FActiveCellCol = range->Col1;
    }
  }
  if (NotifyEnabled() && OnSelectCell) OnSelectCell(this, FActiveCellRow, FActiveCellCol);
}

// Where rectangles overlap, the first one holding the active cell wins; -1 means that none does.
int32_t TsWorksheet::GetSelectionRangeIndexOfActiveCell() const {
  for (size_t i = 0; i < FSelection.size(); ++i)
    if (Contains(FSelection[i], FActiveCellRow, FActiveCellCol)) return static_cast<int32_t>(i);
  return -1;
}

std::string TsWorksheet::GetSelectionAsString() const {
  std::string result;
  const char sep = DefaultFormatSettings().ListSeparator;
  for (size_t i = 0; i < FSelection.size(); ++i) {
    const TsCellRange& r = FSelection[i];
    if (i > 0) result += sep;
    result += GetCellRangeString(r.Row1, r.Col1, r.Row2, r.Col2, rfAllRel, true);
  }
  return result;
}

namespace {

// The positions of the existing cells of every rectangle, in the order the
// rectangles and then rows and columns come: what a walk over every position
// would meet, without visiting the empty ones.
std::vector<std::pair<uint32_t, uint32_t>> SelectedCellPositions(const TsCells& ACells,
                                                                 const TsCellRangeArray& ASelection) {
  std::vector<std::pair<uint32_t, uint32_t>> positions;
  for (const TsCellRange& r : ASelection)
    for (const TCell* cell : ACells.GetRangeEnumerator(r.Row1, r.Col1, r.Row2, r.Col2))
      positions.emplace_back(cell->Row, cell->Col);
  return positions;
}

}  // namespace

void TsWorksheet::DeleteSelection() {
  // All positions are collected before the first deletion, so no walk runs over cells that are
  // being removed, and each cell is looked up afresh by its position.
  for (const auto& [row, col] : SelectedCellPositions(*FCells, FSelection)) DeleteCell(FindCell(row, col));
  ClearSelection();
}

void TsWorksheet::EraseSelection(bool AKeepFormat) {
  for (const auto& [row, col] : SelectedCellPositions(*FCells, FSelection))
    EraseCell(FindCell(row, col), AKeepFormat);
  ClearSelection();
}

}  // namespace celvane
