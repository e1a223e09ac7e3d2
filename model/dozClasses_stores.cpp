/*
 * Implements the keyed stores for cells, comments, hyperlinks, merged ranges and formulas on top
 * of a shared ordered tree. Derived data, such as the occupied column span and the formula counts
 * per column, is cached with a change stamp and rebuilt on demand once the stamp no longer
 * matches. Formula edits carry their counts forward when these were current before the edit, so
 * alternating edits and queries need no full scan.
 */
#include <algorithm>
#include <atomic>
#include <vector>

#include "model/dozClasses.h"

namespace celvane {

// From the keys alone where the leaves keep them. Keys run row by row, so a
// leaf's run inside one row has its least column first and its greatest last;
// only runs that cross a row end are looked at key by key.
void TsCells::OccupiedColSpan(uint32_t& AFirst, uint32_t& ALast) const {
  if (FColSpan.Stamp != ReshapeCount()) {
    // These start values survive when there are no cells, so an empty store reports a first column
    // greater than its last.
    uint32_t lo = UINT32_MAX;
    uint32_t hi = 0;
    VisitKeys([&](const auto& ARun) {
      const uint64_t first = ARun.KeyAt(0), last = ARun.KeyAt(ARun.Count - 1);
      if (KeyRow(first) == KeyRow(last)) {
        lo = std::min(lo, KeyCol(first));
        hi = std::max(hi, KeyCol(last));
        return;
      }
      // The ends do not bound such a run: (1,7), (2,0), (2,9), (3,4) has end columns 7 and 4 but
      // spans 0 to 9.
      for (int i = 0; i < ARun.Count; ++i) {
        const uint32_t c = KeyCol(ARun.KeyAt(i));
        lo = std::min(lo, c);
        hi = std::max(hi, c);
      }
    });
    FColSpan = {ReshapeCount(), lo, hi};
  }
  AFirst = FColSpan.First;
  ALast = FColSpan.Last;
}

PCell TsCells::GetFirstCellOfRow(uint32_t ARow) const {
  auto e = GetRowEnumerator(ARow);
  return e.MoveNext() ? e.GetCurrent() : nullptr;
}

PCell TsCells::GetLastCellOfRow(uint32_t ARow) const {
  auto e = GetReverseRowEnumerator(ARow);
  return e.MoveNext() ? e.GetCurrent() : nullptr;
}

PsComment TsComments::AddComment(uint32_t ARow, uint32_t ACol, const std::string& AText,
                                 const std::string& AAuthor) {
  PsComment comment = Add(ARow, ACol);
  comment->Text = AText;
  comment->Author = AAuthor;
  return comment;
}

PsHyperlink TsHyperlinks::AddHyperlink(uint32_t ARow, uint32_t ACol, const std::string& ATarget,
                                       const std::string& ATooltip) {
  PsHyperlink link = Add(ARow, ACol);
  link->Target = ATarget;
  link->Tooltip = ATooltip;
  return link;
}

void TsMergedCells::ShiftLines(const TsLineEdit& AEdit, std::vector<TsCellRange>* AGrown) {
  // Ranges are taken out first and put back in key order: a moved range is
  // deleted and added again, so it never meets a range still waiting to move.
  std::vector<TsCellRange> ranges;
  // Copied by value, because Clear() frees the records.
  for (TNode n = FirstNode(); n; n = Successor(n)) ranges.push_back(*n.value());
  Clear();
  for (TsCellRange r : ranges) {
    uint32_t& first = AEdit.IsRow ? r.Row1 : r.Col1;
    uint32_t& last = AEdit.IsRow ? r.Row2 : r.Col2;
    // Asked before MapSpan, which rewrites first and last, and through them r. A range for which
    // MapSpan returns false is dropped.
    const bool grows = !AEdit.IsDelete && AEdit.Reshapes(first, last);
    if (!AEdit.MapSpan(first, last)) continue;
    AddRange(r.Row1, r.Col1, r.Row2, r.Col2);
    if (grows && AGrown) AGrown->push_back(r);
  }
}

void TsMergedCells::Exchange(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) {
  // Looked up before the swap, while the old corners still lead to these records. The base class
  // moves only the corners, so the far ends are shifted afterwards: rows 5-7 moved to row 2 become
  // 2-4.
  TsCellRange* p = Find(ARow1, ACol1);
  TsCellRange* q = Find(ARow2, ACol2);
  TsRowColAVLTree<TsCellRange>::Exchange(ARow1, ACol1, ARow2, ACol2);
  auto shift = [](TsCellRange* r, uint32_t fromRow, uint32_t fromCol) {
    // Unsigned wrap-around adds the (possibly negative) offset.
    r->Row2 += r->Row1 - fromRow;
    r->Col2 += r->Col1 - fromCol;
  };
  if (p) shift(p, ARow1, ACol1);
  if (q) shift(q, ARow2, ACol2);
}

namespace {

// Shared by every store; files may be read on other threads.
std::atomic<uint32_t> gLastFormulaId{0};

uint32_t NewFormulaId() {
  // Relaxed order is enough, as only the number itself must be unique. After UINT32_MAX the sum
  // wraps to 0 and the second step yields 1.
  uint32_t id = gLastFormulaId.fetch_add(1, std::memory_order_relaxed) + 1;
  // 0 is no formula; after four billion formulas the numbers come round again.
  if (id == 0) id = gLastFormulaId.fetch_add(1, std::memory_order_relaxed) + 1;
  return id;
}

}  // namespace

void TsFormulas::ColumnAdded(uint32_t ACol, int32_t ACountBefore, uint64_t AStampBefore) {
  // Counts already outdated before the insertion stay so, and the next query rebuilds them.
  // Stamping them here would hide the earlier change.
  if (AStampBefore != FColumnsStamp) return;
  // Adding over an existing formula leaves Count() as it was and must not count twice.
  if (Count() > ACountBefore) ++FColumnCounts[ACol];
  FColumnsStamp = ChangeCount();
}

bool TsFormulas::HasFormulasInColumns(uint32_t ACol1, uint32_t ACol2) const {
  if (FColumnsStamp != ChangeCount()) {
    FColumnCounts.clear();
    VisitKeys([this](const auto& ARun) {
      for (int i = 0; i < ARun.Count; ++i) ++FColumnCounts[KeyCol(ARun.KeyAt(i))];
    });
    FColumnsStamp = ChangeCount();
  }
  // Takes the shorter way: columns 3 to 5 with ten counted columns cost three lookups, while a
  // span wider than the map is answered by going through its entries.
  if (ACol2 - ACol1 < FColumnCounts.size()) {
    // A 64-bit counter lets the loop end when ACol2 is UINT32_MAX.
    for (uint64_t c = ACol1; c <= ACol2; ++c)
      if (FColumnCounts.count(static_cast<uint32_t>(c))) return true;
    return false;
  }
  return std::any_of(FColumnCounts.begin(), FColumnCounts.end(),
                     [&](const auto& AEntry) { return AEntry.first >= ACol1 && AEntry.first <= ACol2; });
}

void TsFormulas::DeleteFormula(uint32_t ARow, uint32_t ACol) {
  const uint64_t stamp = ChangeCount();
  const int32_t before = Count();
  Delete(ARow, ACol);
  if (stamp != FColumnsStamp) return;
  if (Count() < before) {
    const auto it = FColumnCounts.find(ACol);
    // Zero counts are erased because the query tests only whether a column is present.
    if (it != FColumnCounts.end() && --it->second == 0) FColumnCounts.erase(it);
  }
  FColumnsStamp = ChangeCount();
}

PsFormula TsFormulas::AddFormula(uint32_t ARow, uint32_t ACol, std::string_view AText,
                                 TsFormulaParserPtr AParser) {
  // Both values must be read before Add, so that ColumnAdded can tell whether the counts were
  // current and whether an entry was really new.
  const uint64_t stamp = ChangeCount();
  const int32_t before = Count();
  PsFormula formula = Add(ARow, ACol);
  ColumnAdded(ACol, before, stamp);
  formula->FId = NewFormulaId();
  SetFormulaText(*formula, AText);
  formula->Parser = std::move(AParser);
  formula->CalcState = csNotCalculated;
  // Add may hand back a record that was a kept formula, so the mark is reset.
  formula->FKept = false;
  return formula;
}

PsFormula TsFormulas::AddKeptFormula(uint32_t ARow, uint32_t ACol, std::string_view AText,
                                     TsFormulaDialect ADialect) {
  PsFormula formula = AddFormula(ARow, ACol, AText);
  // Set after AddFormula, which clears the mark.
  formula->FKept = true;
  formula->FKeptDialect = ADialect;
  return formula;
}

// Takes over a ready TsFormulaText without going through SetFormulaText, and drops any parser the
// record held.
PsFormula TsFormulas::AddFormula(uint32_t ARow, uint32_t ACol, const TsFormulaText& AText) {
  const uint64_t stamp = ChangeCount();
  const int32_t before = Count();
  PsFormula formula = Add(ARow, ACol);
  ColumnAdded(ACol, before, stamp);
  formula->FId = NewFormulaId();
  formula->FText = AText;
  formula->Parser = nullptr;
  formula->CalcState = csNotCalculated;
  formula->FKept = false;
  return formula;
}

}  // namespace celvane
