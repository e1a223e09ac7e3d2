// Sorting the rows (or columns) of a rectangle. The items are ordered on an
// index with a merge sort, which stays inside its bounds and ends after n log n
// comparisons whatever a comparison event answers; the permutation is then
// applied to every store in one pass.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "formula/dozExprParser.h"
#include "formula/dozKeptFormulas.h"
#include "model/dozDependents.h"
#include "model/strings/dozstrings_worksheet.h"
#include "model/worksheet_bulk.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Value classes in sort order; texts take the first place with skoTextFirst.
// Booleans sort among the numbers as 0 and 1.
enum TValueClass : int { vcNumber = 1, vcText = 2, vcError = 3, vcEmpty = 4 };

// What a comparison reads of one key cell, small enough to be gathered for
// every item before sorting, so that comparisons do not chase cell pointers.
struct TSortValue {
  int Class = vcEmpty;
  double Number = 0;  // numbers and dates by value, booleans as 0 and 1, errors by code
  const TsCellText* Text = nullptr;
};

TSortValue SortValueOf(const TCell* ACell, const TsSortKey& AKey) {
  TSortValue v;
  if (!ACell) return v;
  switch (ACell->ContentType) {
    case cctUTF8String:
      v.Class = AKey.Options.Contains(skoTextFirst) ? 0 : vcText;
      v.Text = &ACell->Text();
      break;
    case cctBool:
      v.Class = vcNumber;
      v.Number = ACell->BoolValue ? 1 : 0;
      break;
    case cctError:
      v.Class = vcError;
      v.Number = static_cast<int>(ACell->ErrorValue);
      break;
    case cctNumber:
    case cctDateTime: {
      const double d = ACell->ContentType == cctNumber ? ACell->NumberValue : ACell->DateTimeValue;
      // A stray NaN would break the order; it goes behind the errors.
      v.Class = std::isnan(d) ? vcError : vcNumber;
      v.Number = std::isnan(d) ? 256 : d;
      break;
    }
    default:
      break;
  }
  return v;
}

template <typename V>
int Sign(V A, V B) {
  return A < B ? -1 : (B < A ? 1 : 0);
}

int CompareTexts(std::string_view A, std::string_view B, bool ACaseInsensitive) {
  // Letters first by their case-folded form, so that "apple" sorts before "Banana";
  // only a case-sensitive sort then tells "a" from "A".
  const int folded = UTF8CompareText(A, B);
  if (folded != 0 || ACaseInsensitive) return folded < 0 ? -1 : (folded > 0 ? 1 : 0);
  const int exact = UTF8CompareStr(A, B);
  return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

int CompareSortValues(const TSortValue& A, const TSortValue& B, const TsSortKey& AKey) {
  const bool empty1 = A.Class == vcEmpty, empty2 = B.Class == vcEmpty;
  // Empty cells go last in both directions.
  if (empty1 || empty2) return empty1 == empty2 ? 0 : (empty1 ? 1 : -1);
  int result;
  if (A.Class != B.Class)
    result = A.Class < B.Class ? -1 : 1;
  else if (A.Text)
    result = CompareTexts(A.Text->View(), B.Text->View(), AKey.Options.Contains(skoCaseInsensitive));
  else
    result = Sign(A.Number, B.Number);
  return AKey.Options.Contains(skoDescending) ? -result : result;
}

// Bottom-up merge sort of AItems over runs sorted by insertion. Every loop is
// bounded by the run or the size, never by the answers of ALess, so even a
// comparison that contradicts itself ends in n log n steps inside the bounds.
template <typename Less>
void MergeSortIndex(std::vector<uint32_t>& AItems, Less ALess) {
  constexpr size_t kRun = 16;
  const size_t n = AItems.size();
  for (size_t lo = 0; lo < n; lo += kRun) {
    const size_t hi = std::min(lo + kRun, n);
    for (size_t i = lo + 1; i < hi; ++i) {
      const uint32_t item = AItems[i];
      size_t j = i;
      for (; j > lo && ALess(item, AItems[j - 1]); --j) AItems[j] = AItems[j - 1];
      AItems[j] = item;
    }
  }
  std::vector<uint32_t> buffer(n);
  for (size_t width = kRun; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buffer[k++] = ALess(AItems[j], AItems[i]) ? AItems[j++] : AItems[i++];
      while (i < mid) buffer[k++] = AItems[i++];
      while (j < hi) buffer[k++] = AItems[j++];
    }
    AItems.swap(buffer);
  }
}

}  // namespace

bool TsWorksheet::HasMergedCellsInRange(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2,
                                        uint32_t ACol2) const {
  for (PCell cell : FCells->GetRangeEnumerator(ARow1, ACol1, ARow2, ACol2))
    if (cell->Flags.Contains(cfMerged)) return true;
  return false;
}

int32_t TsWorksheet::CompareCells(PCell ACell1, PCell ACell2, const TsSortKey& ASortKey) const {
  return CompareSortValues(SortValueOf(ACell1, ASortKey), SortValueOf(ACell2, ASortKey), ASortKey);
}

int32_t TsWorksheet::CompareRowsOrCols(uint32_t AIndex1, uint32_t AIndex2) {
  int32_t result = 0;
  for (const TsSortKey& key : FSortParams.Keys) {
    if (key.ColRowIndex < 0) continue;
    const uint32_t other = static_cast<uint32_t>(key.ColRowIndex);
    PCell cell1 = FSortParams.SortByCols ? FindCell(AIndex1, other) : FindCell(other, AIndex1);
    PCell cell2 = FSortParams.SortByCols ? FindCell(AIndex2, other) : FindCell(other, AIndex2);
    result = 0;
    if (OnFullCompareCells)
      OnFullCompareCells(this, cell1, cell2, key, result);
    else if (OnCompareCells)
      OnCompareCells(this, cell1, cell2, result);
    else
      result = CompareCells(cell1, cell2, key);
    if (result != 0) break;
  }
  return result;
}

void TsWorksheet::ExchangeCells(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) {
  if (FCFLooks) FCFLooks->Clear();
  FCells->Exchange(ARow1, ACol1, ARow2, ACol2);
  FComments->Exchange(ARow1, ACol1, ARow2, ACol2);
  FHyperlinks->Exchange(ARow1, ACol1, ARow2, ACol2);
  FFormulas->Exchange(ARow1, ACol1, ARow2, ACol2);
}

void TsWorksheet::ExchangeRowsOrCols(bool AColumns, uint32_t AIndex1, uint32_t AIndex2, uint32_t AFrom,
                                     uint32_t ATo) {
  if (AIndex1 == AIndex2) return;
  if (AFrom > ATo) std::swap(AFrom, ATo);
  // Only positions where some store has an entry need an exchange; walking the
  // span itself could mean four billion steps.
  std::vector<uint32_t> positions;
  auto collect = [&](const auto& AStore) {
    using TRec = std::remove_pointer_t<decltype(AStore.GetFirst())>;
    for (uint32_t item : {AIndex1, AIndex2}) {
      TsRowColEnumerator<TRec> e = AColumns
                                       ? TsRowColEnumerator<TRec>(&AStore, AFrom, item, ATo, item, false)
                                       : TsRowColEnumerator<TRec>(&AStore, item, AFrom, item, ATo, false);
      for (TRec* rec : e)
        positions.push_back(AColumns ? TsRowColKey<TRec>::Row(*rec) : TsRowColKey<TRec>::Col(*rec));
    }
  };
  collect(*FCells);
  collect(*FComments);
  collect(*FHyperlinks);
  collect(*FFormulas);
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  for (uint32_t p : positions) {
    if (AColumns)
      ExchangeCells(p, AIndex1, p, AIndex2);
    else
      ExchangeCells(AIndex1, p, AIndex2, p);
  }
}

std::string RebaseFormulaText(TsWorksheet* ASheet, const std::string& AText, uint32_t AFromRow,
                              uint32_t AFromCol, uint32_t AToRow, uint32_t AToCol) {
  if (AText.empty() || !ASheet || !ASheet->Workbook() || (AFromRow == AToRow && AFromCol == AToCol))
    return AText;
  try {
    TsSpreadsheetParser parser(ASheet, static_cast<int32_t>(AFromRow), static_cast<int32_t>(AFromCol));
    parser.AddDefinedNames();
    parser.SetExpression(fdExcelA1, AText);
    TCell source, dest;
    source.Row = AFromRow;
    source.Col = AFromCol;
    dest.Row = AToRow;
    dest.Col = AToCol;
    parser.SetCopyCells(&source, &dest);
    std::string result = parser.GetExpression(fdExcelA1);
    parser.SetCopyCells(nullptr, nullptr);
    return result;
  } catch (const Exception&) {
    return AText;
  }
}

TsLineOrder TsWorksheet::Sort(const TsSortParams& ASortParams, uint32_t ARowFrom, uint32_t AColFrom,
                              uint32_t ARowTo, uint32_t AColTo, std::vector<TsMovedFormula>* AMoved) {
  if (ARowFrom > ARowTo) std::swap(ARowFrom, ARowTo);
  if (AColFrom > AColTo) std::swap(AColFrom, AColTo);
  if (HasMergedCellsInRange(ARowFrom, AColFrom, ARowTo, AColTo)) throw ERoDadovedirad(rsCannotSortMerged);
  FSortParams = ASortParams;
  const bool byRows = FSortParams.SortByCols;
  // Items behind the last entry of every store are wholly empty: they would
  // stay behind the others, so they need not take part.
  uint32_t last = 0;
  const uint32_t from = byRows ? ARowFrom : AColFrom;
  TsLineOrder result;
  if (LastSortItem(byRows, last) && last >= from) {
    TsSortSpan span;
    span.ByRows = byRows;
    span.From = from;
    span.To = std::min(byRows ? ARowTo : AColTo, last);
    span.CrossFrom = byRows ? AColFrom : ARowFrom;
    span.CrossTo = byRows ? AColTo : ARowTo;
    const std::vector<uint32_t> order = SortOrder(span);
    // Item order[k] goes to position k.
    result = {byRows, from, span.CrossFrom, span.CrossTo, std::vector<uint32_t>(order.size())};
    bool moved = false;
    for (size_t k = 0; k < order.size(); ++k) {
      result.Target[order[k]] = static_cast<uint32_t>(from + k);
      moved = moved || order[k] != k;
    }
    if (!moved) result.Target.clear();
  }
  if (result.Moves())
    ApplyLineOrder(result, AMoved);
  else
    ChangedCell(ARowFrom, AColFrom);
  return result;
}

bool TsWorksheet::LastSortItem(bool AByRows, uint32_t& ALast) const {
  bool any = false;
  auto extent = [&](const auto& AStore) {
    using TStore = std::decay_t<decltype(AStore)>;
    if (AByRows) {
      if (const auto n = AStore.LastNode()) {
        ALast = std::max(ALast, KeyRow(n.key()));
        any = true;
      }
      return;
    }
    for (auto n = AStore.FirstNode(); n; n = TStore::Successor(n)) {
      ALast = std::max(ALast, KeyCol(n.key()));
      any = true;
    }
  };
  extent(*FCells);
  extent(*FComments);
  extent(*FHyperlinks);
  extent(*FFormulas);
  return any;
}

std::vector<uint32_t> TsWorksheet::SortOrder(const TsSortSpan& ASpan) {
  const size_t count = size_t{ASpan.To} - ASpan.From + 1;
  const size_t keyCount = FSortParams.Keys.size();
  // The key cells of every item, looked up once instead of at every comparison;
  // without events only their sort values are needed.
  const bool events = static_cast<bool>(OnFullCompareCells) || static_cast<bool>(OnCompareCells);
  std::vector<PCell> keyCells(events ? count * keyCount : 0, nullptr);
  std::vector<TSortValue> keyValues(events ? 0 : count * keyCount);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t item = static_cast<uint32_t>(ASpan.From + i);
    for (size_t k = 0; k < keyCount; ++k) {
      const TsSortKey& key = FSortParams.Keys[k];
      if (key.ColRowIndex < 0) continue;
      const uint32_t other = static_cast<uint32_t>(key.ColRowIndex);
      PCell cell = ASpan.ByRows ? FindCell(item, other) : FindCell(other, item);
      if (events)
        keyCells[i * keyCount + k] = cell;
      else
        keyValues[i * keyCount + k] = SortValueOf(cell, key);
    }
  }
  auto less = [&](uint32_t A, uint32_t B) {
    for (size_t k = 0; k < keyCount; ++k) {
      const TsSortKey& key = FSortParams.Keys[k];
      if (key.ColRowIndex < 0) continue;
      int32_t result = 0;
      if (!events) {
        result = CompareSortValues(keyValues[A * keyCount + k], keyValues[B * keyCount + k], key);
      } else {
        PCell cell1 = keyCells[A * keyCount + k], cell2 = keyCells[B * keyCount + k];
        if (OnFullCompareCells)
          OnFullCompareCells(this, cell1, cell2, key, result);
        else
          OnCompareCells(this, cell1, cell2, result);
      }
      if (result != 0) return result < 0;
    }
    return false;
  };
  std::vector<uint32_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = static_cast<uint32_t>(i);
  MergeSortIndex(order, less);
  return order;
}

namespace {

// The text a moved formula is given, looked up by its new place in a list of texts.
class TGivenTexts {
 public:
  explicit TGivenTexts(const std::vector<TsMovedFormula>* ATexts) : FTexts(ATexts) {
    if (!ATexts) return;
    for (size_t i = 0; i < ATexts->size(); ++i)
      FByKey.emplace_back(RowColKey((*ATexts)[i].Row, (*ATexts)[i].Col), i);
    std::sort(FByKey.begin(), FByKey.end());
  }
  const TsMovedFormula* Find(uint64_t AKey) const {
    if (!FTexts) return nullptr;
    const auto it = std::lower_bound(FByKey.begin(), FByKey.end(), std::pair<uint64_t, size_t>(AKey, 0));
    return it != FByKey.end() && it->first == AKey ? &(*FTexts)[it->second] : nullptr;
  }

 private:
  const std::vector<TsMovedFormula>* FTexts;
  std::vector<std::pair<uint64_t, size_t>> FByKey;
};

}  // namespace

void TsWorksheet::ApplyLineOrder(const TsLineOrder& AOrder, std::vector<TsMovedFormula>* AMoved,
                                 const std::vector<TsMovedFormula>* ATexts) {
  const bool byRows = AOrder.ByRows;
  const uint32_t from = AOrder.From;
  const size_t count = AOrder.Target.size();
  if (count == 0) return;
  const uint32_t to = static_cast<uint32_t>(from + count - 1);
  // The items in their new order: the one that lands at position from + k.
  std::vector<uint32_t> order(count);
  for (size_t i = 0; i < count; ++i) order[AOrder.Target[i] - from] = static_cast<uint32_t>(i);
  const uint32_t r1 = byRows ? from : AOrder.CrossFrom, r2 = byRows ? to : AOrder.CrossTo;
  const uint32_t c1 = byRows ? AOrder.CrossFrom : from, c2 = byRows ? AOrder.CrossTo : to;
  auto newKey = [&](uint32_t ARow, uint32_t ACol) {
    return byRows ? RowColKey(AOrder.Target[ARow - from], ACol) : RowColKey(ARow, AOrder.Target[ACol - from]);
  };
  auto apply = [&](auto& AStore) {
    using TRec = std::remove_pointer_t<decltype(AStore.GetFirst())>;
    std::vector<std::pair<TRec*, uint64_t>> moves;
    auto add = [&](TRec* ARec) {
      const uint32_t row = TsRowColKey<TRec>::Row(*ARec), col = TsRowColKey<TRec>::Col(*ARec);
      const uint64_t key = newKey(row, col);
      if (key != RowColKey(row, col)) moves.emplace_back(ARec, key);
    };
    if (byRows) {
      // Row by row in the new order: the moves come out ordered by their new keys.
      for (size_t k = 0; k < count; ++k) {
        const uint32_t row = static_cast<uint32_t>(from + order[k]);
        for (TRec* rec : TsRowColEnumerator<TRec>(&AStore, row, c1, row, c2, false)) add(rec);
      }
    } else {
      for (TRec* rec : TsRowColEnumerator<TRec>(&AStore, r1, c1, r2, c2, false)) add(rec);
    }
    return moves;
  };
  const TGivenTexts given(ATexts);
  // Formulas move like copies: their relative references follow them to the new place.
  auto formulaMoves = apply(*FFormulas);
  for (auto& [formula, key] : formulaMoves) MoveSortedFormula(*formula, key, given.Find(key), AMoved);
  FFormulas->Rekey(std::move(formulaMoves));
  FCells->Rekey(apply(*FCells));
  FComments->Rekey(apply(*FComments));
  FHyperlinks->Rekey(apply(*FHyperlinks));
  // The formulas that read the moved cells are not followed one by one: the next recalculation
  // is a whole one.
  if (FWorkbook) FWorkbook->Dependencies().Invalidate();
  ChangedCell(r1, c1);
}

void TsWorksheet::MoveSortedFormula(TsFormula& AFormula, uint64_t AToKey, const TsMovedFormula* AText,
                                    std::vector<TsMovedFormula>* AMoved) {
  const uint32_t toRow = KeyRow(AToKey), toCol = KeyCol(AToKey);
  std::string text = AFormula.Text();
  if (text.empty() && AFormula.Parser) text = AFormula.Parser->GetExpression(fdExcelA1);
  if (AMoved) AMoved->push_back({AFormula.Row, AFormula.Col, text, AFormula.Kept(), AFormula.KeptDialect()});
  if (AFormula.Kept()) {
    // Without a tree, moved by the text; the value stays the file's.
    FFormulas->SetFormulaText(AFormula, AText ? AText->Text
                                              : RebaseKeptFormula(text, AFormula.KeptDialect(), AFormula.Row,
                                                                  AFormula.Col, toRow, toCol));
    return;
  }
  text = AText ? AText->Text : RebaseFormulaText(this, text, AFormula.Row, AFormula.Col, toRow, toCol);
  FFormulas->SetFormulaText(AFormula, text);
  // A tree for the new place, so that later reference fixes reach this formula too.
  AFormula.Parser = ParseStoredFormula(toRow, toCol, text);
  AFormula.CalcState = csNotCalculated;
}

}  // namespace celvane
