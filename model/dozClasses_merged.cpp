/*
 * Keeps merged ranges and finds those that touch a rectangle or a cell. The store orders them by
 * top-left corner, row first; those that IsTall picks are also indexed column first in FTall, so a
 * tall one does not lengthen the row search for the others. Sync rebuilds FTall and both reach
 * limits when the store has changed elsewhere, while AddRange and DeleteRange update the index in
 * place.
 */
#include <algorithm>
#include <iterator>
#include <vector>

#include "model/dozClasses.h"

namespace celvane {

namespace {

bool Meets(const TsCellRange& A, const TsCellRange& B) {
  return A.Row1 <= B.Row2 && B.Row1 <= A.Row2 && A.Col1 <= B.Col2 && B.Col1 <= A.Col2;
}

// Rows 3 to 5 give 2, the reach past the first line; a reversed pair gives 0 instead of wrapping.
uint32_t Extent(uint32_t AFirst, uint32_t ALast) {
  return ALast > AFirst ? ALast - AFirst : 0;
}

}  // namespace

void TsMergedCells::Sync() const {
  if (FSyncedChange == ChangeCount()) return;
  FTall.clear();
  FShortHeight = 0;
  FTallWidth = 0;
  for (TNode n = FirstNode(); n; n = Successor(n)) {
    PsCellRange range = n.value();
    if (IsTall(*range))
      AddToColumns(range);
    else
      FShortHeight = std::max(FShortHeight, Extent(range->Row1, range->Row2));
  }
  Synced();
}

void TsMergedCells::AddToColumns(PsCellRange ARange) const {
  FTall[RowColKey(ARange->Col1, ARange->Row1)] = ARange;
  FTallWidth = std::max(FTallWidth, Extent(ARange->Col1, ARange->Col2));
}

PsCellRange TsMergedCells::AddRange(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) {
  // Must come before Add changes the store, or Synced() would mark an outdated index as current.
  Sync();
  // A range already at this corner takes the new extent.
  if (const TsCellRange* old = Find(ARow1, ACol1); old && IsTall(*old)) FTall.erase(RowColKey(ACol1, ARow1));
  PsCellRange range = Add(ARow1, ACol1);
  range->Row2 = ARow2;
  range->Col2 = ACol2;
  if (IsTall(*range))
    AddToColumns(range);
  else
    FShortHeight = std::max(FShortHeight, Extent(ARow1, ARow2));
  Synced();
  return range;
}

void TsMergedCells::DeleteRange(uint32_t ARow, uint32_t ACol) {
  Sync();
  // Tested while the record still exists. The reach limits are not lowered, since too large a
  // limit only starts a search earlier.
  if (const TsCellRange* old = Find(ARow, ACol); old && IsTall(*old)) FTall.erase(RowColKey(ACol, ARow));
  Delete(ARow, ACol);
  Synced();
}

// With ARect.Row1 = 10 and FShortHeight = 3 the walk starts at row 7: a short range from row 6
// ends by row 9. AVisit returns false to end the whole visit.
template <typename F>
void TsMergedCells::VisitOverlapping(const TsCellRange& ARect, F AVisit) const {
  Sync();
  // Short ranges, by the rows of the store from the first one such a range
  // may start in. Ranges that start on one row lie apart in columns, so only
  // the last of them starting at or before the rectangle can reach into it.
  for (TNode n = FindNearest(ARect.Row1 - std::min(ARect.Row1, FShortHeight), 0); n;) {
    const uint32_t row = NodeRow(n);
    if (row > ARect.Row2) break;
    TNode m = FindNearestBefore(row, ARect.Col1);
    if (!m || NodeRow(m) != row) m = FindNearest(row, ARect.Col1);
    for (; m && NodeRow(m) == row && NodeCol(m) <= ARect.Col2; m = Successor(m))
      if (!IsTall(*m.value()) && Meets(*m.value(), ARect) && !AVisit(m.value())) return;
    // Here row + 1 would wrap to 0 and start the walk over.
    if (row == UINT32_MAX) break;
    n = FindNearest(row + 1, 0);
  }
  // Tall ranges the same way, by columns.
  for (auto it = FTall.lower_bound(RowColKey(ARect.Col1 - std::min(ARect.Col1, FTallWidth), 0));
       it != FTall.end();) {
    // FTall keys carry the column in their row half.
    const uint32_t col = KeyRow(it->first);
    if (col > ARect.Col2) break;
    auto m = FTall.upper_bound(RowColKey(col, ARect.Row1));
    if (m != FTall.begin() && KeyRow(std::prev(m)->first) == col) --m;
    for (; m != FTall.end() && KeyRow(m->first) == col && KeyCol(m->first) <= ARect.Row2; ++m)
      if (Meets(*m->second, ARect) && !AVisit(m->second)) return;
    if (col == UINT32_MAX) break;
    it = FTall.lower_bound(RowColKey(col + 1, 0));
  }
}

std::vector<PsCellRange> TsMergedCells::FindOverlapping(const TsCellRange& ARect) const {
  std::vector<PsCellRange> found;
  VisitOverlapping(ARect, [&](PsCellRange ARange) {
    found.push_back(ARange);
    return true;
  });
  return found;
}

PsCellRange TsMergedCells::FindRangeWithCell(uint32_t ARow, uint32_t ACol) const {
  PsCellRange found = nullptr;
  if (Count() > 0)
    VisitOverlapping(TsCellRange{ARow, ACol, ARow, ACol}, [&](PsCellRange ARange) {
      found = ARange;
      return false;
    });
  return found;
}

}  // namespace celvane
