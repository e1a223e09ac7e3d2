// The kept range sums: a walk that records which cells gave the numbers, the
// tree of pairwise partial sums over them, and a change taken in along one path
// of the tree.
#include <algorithm>

#include "formula/dozExprResults.h"
#include "formula/dozPairwiseSum.h"
#include "formula/dozRangeSums.h"
#include "model/roDadovedirad.h"

namespace celvane {

namespace {

bool Inside(const TsCellRange& ARange, uint32_t ARow, uint32_t ACol) {
  return ARow >= ARange.Row1 && ARow <= ARange.Row2 && ACol >= ARange.Col1 && ACol <= ARange.Col2;
}

bool SameRange(const TsCellRange& A, const TsCellRange& B) {
  return A.Row1 == B.Row1 && A.Col1 == B.Col1 && A.Row2 == B.Row2 && A.Col2 == B.Col2;
}

// The block of node AIndex over [ABegin, AEnd) and the nodes under it, as PairwiseSum adds them.
double BuildNode(std::vector<double>& ANodes, const double* AValues, size_t AIndex, size_t ABegin,
                 size_t AEnd) {
  // Nodes are laid out like a heap, with the children of node i at 2i + 1 and 2i + 2. Blocks of
  // uneven size can end at different depths and leave unused slots. The resize may move the
  // storage, so the sum stays in a local until both halves are done.
  if (AIndex >= ANodes.size()) ANodes.resize(AIndex + 1);
  double sum;
  // Update repeats this test and the halving below. If they differed, it would reach another block
  // than the one stored in the node.
  if (AEnd - ABegin < kPairwiseBlock) {
    sum = PairwiseSum(AValues + ABegin, AEnd - ABegin, [](double x) { return x; });
  } else {
    const size_t half = (AEnd - ABegin) / 2;
    const double left = BuildNode(ANodes, AValues, 2 * AIndex + 1, ABegin, ABegin + half);
    sum = left + BuildNode(ANodes, AValues, 2 * AIndex + 2, ABegin + half, AEnd);
  }
  ANodes[AIndex] = sum;
  return sum;
}

}  // namespace

bool TsRangeSums::Walk(const TsWorksheet& ASheet, const TsCellRange& ARange, TEntry& AEntry) {
  bool usable = true;
  ASheet.Cells().VisitRect(ARange.Row1, ARange.Col1, ARange.Row2, ARange.Col2, [&](const TCell* ACell) {
    // A formula gives its result, which its sheet reports as it changes
    // (ResultChanged); one not calculated yet has none to give.
    if (ACell->Flags.Contains(cfHasFormula)) {
      const TsFormula* f = ASheet.Formulas().FindFormula(ACell->Row, ACell->Col);
      if (!f || f->CalcState != csCalculated) {
        usable = false;
        return false;
      }
    }
    double value;
    // Numbers are taken directly, anything else is classified by RangeCellNumber. An error makes
    // the range unusable and returns false; a cell that merely holds no number is left out and the
    // visit goes on.
    if (ACell->ContentType == cctNumber) {
      value = ACell->NumberValue;
    } else {
      const TsRangeCellNumber kind = RangeCellNumber(ACell, value);
      if (kind == rcnError) usable = false;
      if (kind != rcnNumber) return usable;
    }
    // Values[i] belongs to Keys[i]. Changed finds a cell by binary search, so the cells have to
    // arrive in ascending key order.
    AEntry.Keys.push_back(RowColKey(ACell->Row, ACell->Col));
    AEntry.Values.push_back(value);
    return true;
  });
  return usable;
}

void TsRangeSums::BuildNodes(TEntry& AEntry) {
  AEntry.Nodes.clear();
  AEntry.Nodes.reserve(4 * AEntry.Values.size() / kPairwiseBlock + 1);
  // Even without values this creates node 0, which Sum reads as the total.
  BuildNode(AEntry.Nodes, AEntry.Values.data(), 0, 0, AEntry.Values.size());
}

// The new number must already be in Values, and their count must be the same as when the tree was
// built. The way down follows the halving of BuildNode to the block that holds AIndex.
void TsRangeSums::Update(TEntry& AEntry, size_t AIndex) {
  size_t node = 0, begin = 0, end = AEntry.Values.size();
  while (end - begin >= kPairwiseBlock) {
    const size_t half = (end - begin) / 2;
    if (AIndex < begin + half) {
      node = 2 * node + 1;
      end = begin + half;
    } else {
      node = 2 * node + 2;
      begin += half;
    }
  }
  // The block is added up afresh instead of applying the difference, so repeated changes pile up
  // no rounding error.
  AEntry.Nodes[node] = PairwiseSum(AEntry.Values.data() + begin, end - begin, [](double x) { return x; });
  while (node > 0) {
    // Integer division leads both children to their parent: nodes 5 and 6 both give 2. Only the
    // sums on this path are renewed.
    node = (node - 1) / 2;
    AEntry.Nodes[node] = AEntry.Nodes[2 * node + 1] + AEntry.Nodes[2 * node + 2];
  }
}

void TsRangeSums::Drop(size_t AIndex) {
  // The numbers must be subtracted before the entry is overwritten. The last entry takes the freed
  // place, so the order of FEntries is not kept.
  FNumbers -= FEntries[AIndex].Values.size();
  FEntries[AIndex] = std::move(FEntries.back());
  FEntries.pop_back();
}

bool TsRangeSums::Sum(const TsWorksheet& ASheet, const TsCellRange& ARange, double& ASum) {
  if (ARange.Row1 > ARange.Row2 || ARange.Col1 > ARange.Col2) return false;
  // The product is formed in 64 bits: 1048576 rows by 16384 columns are 17179869184 cells, too
  // many for 32 bits.
  const uint64_t cells = uint64_t{ARange.Row2 - ARange.Row1 + 1} * (ARange.Col2 - ARange.Col1 + 1);
  if (cells < kMinCells) return false;
  for (const TEntry& e : FEntries) {
    if (e.Sheet != &ASheet || !SameRange(e.Range, ARange)) continue;
    // A range known to give no sum is refused without another walk. False tells the caller that
    // ASum was not set.
    if (!e.Usable) return false;
    ASum = e.Nodes[0];
    return true;
  }
  TEntry entry{&ASheet, ARange, true, {}, {}, {}};
  ++FWalks;
  entry.Usable = Walk(ASheet, ARange, entry);
  // The entry is kept without its numbers, as a note that this range gives no sum, until Changed
  // drops it.
  if (!entry.Usable) {
    entry.Keys = {};
    entry.Values = {};
    FEntries.push_back(std::move(entry));
    return false;
  }
  BuildNodes(entry);
  ASum = entry.Nodes[0];
  // FNumbers is the total of numbers held by all entries. A sum that would exceed the limit is
  // still returned but not kept, so the next request walks the range again.
  if (FNumbers + entry.Values.size() <= kMaxNumbers) {
    FNumbers += entry.Values.size();
    FEntries.push_back(std::move(entry));
  }
  return true;
}

bool TsRangeSums::Keeps(const TsWorksheet& ASheet, const TsCellRange& ARange) const {
  // False covers both a range that was never walked and one noted as unusable.
  for (const TEntry& e : FEntries)
    if (e.Sheet == &ASheet && SameRange(e.Range, ARange)) return e.Usable;
  return false;
}

void TsRangeSums::CellChanged(const TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol) {
  Changed(ASheet, ARow, ACol, false);
}

void TsRangeSums::ResultChanged(const TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol) {
  Changed(ASheet, ARow, ACol, true);
}

void TsRangeSums::Changed(const TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, bool AResult) {
  // Running backwards fits Drop, which moves the last entry into the freed place: that entry has
  // already been handled.
  for (size_t i = FEntries.size(); i-- > 0;) {
    TEntry& e = FEntries[i];
    if (e.Sheet != ASheet || !Inside(e.Range, ARow, ACol)) continue;
    // The cell may no longer exist; it then counts as holding nothing.
    const TCell* cell = ASheet->FindCell(ARow, ACol);
    double value = 0;
    // A formula just written has no result yet: the next sum walks.
    const TsRangeCellNumber kind = !cell ? rcnNothing
                                   : !AResult && cell->Flags.Contains(cfHasFormula)
                                       ? rcnError
                                       : RangeCellNumber(cell, value);
    if (!e.Usable) {
      // A range that gave no sum is walked again once a cell's content
      // changes or a formula gives a number (its error may have gone).
      if (!AResult || kind == rcnNumber) Drop(i);
      continue;
    }
    const uint64_t key = RowColKey(ARow, ACol);
    const auto at = std::lower_bound(e.Keys.begin(), e.Keys.end(), key);
    // Keys lists just the cells that gave a number, so finding the key means this cell is part of
    // the sum.
    const bool wasNumber = at != e.Keys.end() && *at == key;
    // Number to number keeps every index valid, so one path of the tree is enough. A cell that
    // gave no number and still gives none leaves the entry as it is.
    if (wasNumber && kind == rcnNumber) {
      const size_t index = static_cast<size_t>(at - e.Keys.begin());
      e.Values[index] = value;
      Update(e, index);
    } else if (wasNumber || kind != rcnNothing) {
      // The count of numbers changes (or an error or a formula came): the next sum walks.
      Drop(i);
    }
  }
}

void TsRangeSums::Clear() {
  FEntries.clear();
  FNumbers = 0;
}

bool TsRangeSumsContext::CalcPendingKnown(TsWorksheet* ASheet, const TsCellRange& ARange) {
  // False leaves the pending formulas of the range to the caller.
  if (!FDirty || !FSums.Keeps(*ASheet, ARange)) return false;
  const int32_t index = ASheet->GetIndex();
  // The search needs FDirty sorted by sheet index, then row. For rows 5 to 9 it starts at the
  // sheet's first dirty formula in row 5 or later, and the loop ends at the first one below row 9.
  auto it = std::lower_bound(FDirty->begin(), FDirty->end(), std::pair{index, ARange.Row1},
                             [](const TsDirtyFormula& A, const std::pair<int32_t, uint32_t>& AAt) {
                               return A.SheetIndex != AAt.first ? A.SheetIndex < AAt.first
                                                                : A.Formula->Row < AAt.second;
                             });
  for (; it != FDirty->end() && it->SheetIndex == index && it->Formula->Row <= ARange.Row2; ++it) {
    TsFormula* f = it->Formula;
    // The order says nothing about columns, so each formula is checked. The iterator lives across
    // CalcPending, so the list must not change meanwhile.
    if (f->Col >= ARange.Col1 && f->Col <= ARange.Col2 && f->CalcState != csCalculated)
      CalcPending(ASheet, f);
  }
  return true;
}

size_t TsRangeSums::KeptCount() const {
  size_t n = 0;
  // Usable adds 1 or 0, so ranges noted as giving no sum are not counted.
  for (const TEntry& e : FEntries) n += e.Usable;
  return n;
}

}  // namespace celvane
