/*
 * Keeps conditional formats, each a sheet, a list of cell ranges and the rules that apply to them,
 * and finds the formats covering a cell. The Add methods build a rule and pass it to AddRule,
 * which reuses the format with the same sheet and ranges or appends a new one. Formats are known
 * by their position in the list, so removals return a map from old to new positions for
 * RemapCFIndexes. A change counter tells when the lookup by ranges is stale. TsCFRangeIndex is a
 * separate row tree holding copies of the ranges, so it must be built again after the formats or
 * their ranges change.
 */
#include "model/dozConditionalFormat.h"

#include <algorithm>

#include <limits>

#include "model/dozAddress.h"
#include "model/strings/dozstrings_layout.h"
#include "model/worksheet_bulk.h"
#include "runtime/ReadBudget.h"

namespace celvane {

namespace {

// Lets each Assign accept the base type yet copy only from its own kind of rule. Any other kind
// raises AMessage before a field of the target has changed.
template <typename T>
const T& SourceAs(const TsCFRule& ASource, const char* AMessage) {
  const T* source = dynamic_cast<const T*>(&ASource);
  if (!source) throw Exception(AMessage);
  return *source;
}

struct TScalePoint {
  TsColor Color;
  TsCFValueKind Kind;
  double Value;
};

// All three points are set even for two colours; otherwise the centre would keep the yellow 50
// percent point from the constructor. AddTwoColorRangeRule passes an undefined colour, vkNone and
// NaN for it.
std::unique_ptr<TsCFRule> NewColorRange(const TScalePoint& AStart, const TScalePoint& ACenter,
                                        const TScalePoint& AEnd, bool AThreeColors) {
  auto rule = std::make_unique<TsCFColorRangeRule>();
  rule->SetStart(AStart.Color, AStart.Kind, AStart.Value);
  rule->SetCenter(ACenter.Color, ACenter.Kind, ACenter.Value);
  rule->SetEnd(AEnd.Color, AEnd.Kind, AEnd.Value);
  rule->ThreeColors = AThreeColors;
  return rule;
}

}  // namespace

// Relies on the enum listing the three-icon sets first, then the four-icon sets, then the
// five-icon sets. A new set must go inside its own group, or it gets the wrong number of
// thresholds.
int32_t GetCFIconCount(TsCFIconSet AIconSet) {
  if (AIconSet <= is3ColorSmilies) return 3;
  if (AIconSet <= is4TrafficLights) return 4;
  return 5;
}

// ------------------------------------------------------------------ rules

void TsCFCellRule::Assign(const TsCFRule& ASource) {
  const auto& source = SourceAs<TsCFCellRule>(ASource, rsCFCellRuleAssign);
  Condition = source.Condition;
  Operand1 = source.Operand1;
  Operand2 = source.Operand2;
  FormatIndex = source.FormatIndex;
}

TsCFColorRangeRule::TsCFColorRangeRule() {
  SetStart(0x0000FF, vkMin, 0);
  SetCenter(0x00FFFF, vkPercent, 50);
  SetEnd(0xFF0000, vkMax, 0);
  ThreeColors = true;
}

void TsCFColorRangeRule::Assign(const TsCFRule& ASource) {
  const auto& source = SourceAs<TsCFColorRangeRule>(ASource, rsCFColorRangeRuleAssign);
  *this = source;
}

void TsCFColorRangeRule::SetStart(TsColor AColor, TsCFValueKind AKind, double AValue) {
  StartColor = AColor;
  StartValueKind = AKind;
  StartValue = AValue;
}

void TsCFColorRangeRule::SetCenter(TsColor AColor, TsCFValueKind AKind, double AValue) {
  CenterColor = AColor;
  CenterValueKind = AKind;
  CenterValue = AValue;
}

void TsCFColorRangeRule::SetEnd(TsColor AColor, TsCFValueKind AKind, double AValue) {
  EndColor = AColor;
  EndValueKind = AKind;
  EndValue = AValue;
}

void TsCFDatabarRule::Assign(const TsCFRule& ASource) {
  const auto& source = SourceAs<TsCFDatabarRule>(ASource, rsCFDataBarRuleAssign);
  *this = source;
}

TsCFIconSetRule::TsCFIconSetRule() : FValueKinds{vkPercent, vkPercent}, FValues{33, 66} {}

// A set of n icons has n - 1 thresholds, spread evenly by integer division: 33 and 66 for three
// icons, 25, 50 and 75 for four. Choosing another set discards custom thresholds, even when the
// icon count stays the same; choosing the current set keeps them.
void TsCFIconSetRule::SetIconSet(TsCFIconSet AIconSet) {
  if (AIconSet == FIconSet) return;
  FIconSet = AIconSet;
  const int32_t n = GetCFIconCount(AIconSet);
  FValues.resize(n - 1);
  for (int32_t i = 0; i < n - 1; ++i) FValues[i] = (i + 1) * 100 / n;
  FValueKinds.assign(n - 1, vkPercent);
}

void TsCFIconSetRule::Assign(const TsCFRule& ASource) {
  const auto& source = SourceAs<TsCFIconSetRule>(ASource, rsCFIconSetRuleAssign);
  // Must come before the thresholds are copied, because a change of set overwrites them with the
  // even defaults.
  SetIconSet(source.FIconSet);
  FValues = source.FValues;
  FValueKinds = source.FValueKinds;
  ShowValue = source.ShowValue;
  Reverse = source.Reverse;
}

TsCFRule* TsCFRules::GetItem(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[AIndex].get();
}

// Takes ownership of the rule and returns its position. GetItem hands out a plain pointer that the
// list still owns.
int32_t TsCFRules::Add(std::unique_ptr<TsCFRule> ARule) {
  FItems.push_back(std::move(ARule));
  return Count() - 1;
}

// Rewrites an operand's references for a new anchor cell. Numbers and other non-string values pass
// through, as does everything when the anchor has not moved. Text counts as a formula if
// AExpression is set, if it starts with "=", or if it reads as a cell address; so "A1" is rebased
// while "hello" stays a text to compare with.
TVariant RebaseCFOperand(TsWorksheet* ASheet, const TVariant& AOperand, bool AExpression, uint32_t AFromRow,
                         uint32_t AFromCol, uint32_t AToRow, uint32_t AToCol) {
  if ((AFromRow == AToRow && AFromCol == AToCol) || !AOperand.IsString()) return AOperand;
  const std::string text = AOperand.AsString();
  const bool formula = !text.empty() && text.front() == '=';
  uint32_t row, col;
  if (!AExpression && !formula && !ParseCellString(text, row, col)) return AOperand;
  // The rebasing gets the text without its "=", which is put back afterwards so that the operand
  // keeps its form.
  const std::string rebased =
      RebaseFormulaText(ASheet, formula ? text.substr(1) : text, AFromRow, AFromCol, AToRow, AToCol);
  return TVariant(formula ? "=" + rebased : rebased);
}

namespace {

// The first range of AFormat left it: its rules' relative references now
// count from the new first range's first cell, each cell seeing what it saw.
void MoveAnchor(TsConditionalFormat& AFormat, uint32_t AFromRow, uint32_t AFromCol) {
  // The ranges must already be compacted here, as this is read as the new anchor.
  const TsCellRange& first = AFormat.CellRange();
  for (int32_t i = 0; i < AFormat.RulesCount(); ++i) {
    auto* rule = dynamic_cast<TsCFCellRule*>(AFormat.GetRule(i));
    if (!rule) continue;
    const bool expression = rule->Condition == cfcExpression;
    rule->Operand1 = RebaseCFOperand(AFormat.Worksheet(), rule->Operand1, expression, AFromRow, AFromCol,
                                     first.Row1, first.Col1);
    // Only the first operand can hold an expression without "=", so the second is rebased just
    // when it starts with "=" or is a cell address.
    rule->Operand2 = RebaseCFOperand(AFormat.Worksheet(), rule->Operand2, false, AFromRow, AFromCol,
                                     first.Row1, first.Col1);
  }
}

}  // namespace

bool TsConditionalFormat::Contains(uint32_t ARow, uint32_t ACol) const {
  return std::any_of(FCellRanges.begin(), FCellRanges.end(), [&](const TsCellRange& R) {
    return R.Row1 <= ARow && ARow <= R.Row2 && R.Col1 <= ACol && ACol <= R.Col2;
  });
}

// ------------------------------------------------------------------- list

void RemapCFIndexes(std::vector<int32_t>& AIndexes, const TsCFIndexMap& AMap) {
  // An empty map means that no format was removed, so the positions still hold. It does not mean
  // that all of them are gone.
  if (AMap.empty()) return;
  size_t kept = 0;
  // Compacts in place; kept never passes the read position. With the map {0, -1, 1} the list {0,
  // 1, 2} becomes {0, 1}. Positions outside the map are dropped like removed ones.
  for (int32_t index : AIndexes) {
    if (index < 0 || static_cast<size_t>(index) >= AMap.size()) continue;
    if (AMap[index] >= 0) AIndexes[kept++] = AMap[index];
  }
  AIndexes.resize(kept);
}

TsConditionalFormat* TsConditionalFormatList::GetItem(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[AIndex].get();
}

// Flattens each range to four numbers after the sheet pointer. The order of the ranges is part of
// the key, so the same ranges listed in another order make a different format.
TsConditionalFormatList::TFindKey TsConditionalFormatList::FindKey(const TsWorksheet* ASheet,
                                                                   const TsCellRangeArray& ARanges) {
  TFindKey key{ASheet, {}};
  key.second.reserve(4 * ARanges.size());
  for (const TsCellRange& r : ARanges) key.second.insert(key.second.end(), {r.Row1, r.Col1, r.Row2, r.Col2});
  return key;
}

void TsConditionalFormatList::UpdateFindIndex() const {
  // Equal counters mean that the index matches the list. Code that changes the formats or their
  // ranges must raise FChangeCount, or Find would answer from old positions.
  if (FFindStamp == FChangeCount) return;
  FFindIndex.clear();
  for (int32_t i = 0; i < Count(); ++i)
    FFindIndex.emplace(FindKey(FItems[i]->Worksheet(), FItems[i]->CellRanges()), i);
  FFindStamp = FChangeCount;
}

int32_t TsConditionalFormatList::Find(const TsWorksheet* ASheet, const TsCFRanges& ARanges) const {
  UpdateFindIndex();
  const auto hit = FFindIndex.find(FindKey(ASheet, ARanges.Ranges()));
  return hit == FFindIndex.end() ? -1 : hit->second;
}

// Returns the position of the format that took the rule, or -1 for empty ranges, in which case the
// rule is destroyed with the parameter. Refusing empty ranges here is what lets ShiftLines call
// front() on each format's ranges.
int32_t TsConditionalFormatList::AddRule(TsWorksheet* ASheet, const TsCFRanges& ARanges,
                                         std::unique_ptr<TsCFRule> ARule) {
  const TsCellRangeArray& ranges = ARanges.Ranges();
  if (ranges.empty()) return -1;
  // What a read stores here counts against its memory; ARule goes if it is over.
  // The ranges are held three times: by the format, the find index and the sheet's range index.
  ChargeAndCheckReadMemory(sizeof(TsCFIconSetRule) + sizeof(TsConditionalFormat) + 3 * sizeof(TFindKey) +
                           3 * ranges.size() * sizeof(TsCellRange));
  // The index must be current before the new entry goes in: the stamp set at the end declares the
  // whole index valid, and would hide any older change not yet taken up.
  UpdateFindIndex();
  TFindKey key = FindKey(ASheet, ranges);
  const auto hit = FFindIndex.find(key);
  int32_t index = hit == FFindIndex.end() ? -1 : hit->second;
  if (index < 0) {
    FItems.push_back(std::make_unique<TsConditionalFormat>(ASheet, ranges));
    index = Count() - 1;
    FFindIndex.emplace(std::move(key), index);
  }
  FItems[index]->Rules().Add(std::move(ARule));
  // A new rule moves no format: the index stays right.
  FFindStamp = ++FChangeCount;
  return index;
}

int32_t TsConditionalFormatList::AddCellRule(TsWorksheet* ASheet, const TsCFRanges& ARanges,
                                             TsCFCondition ACondition, int32_t AFormatIndex) {
  return AddCellRuleTwoValues(ASheet, ARanges, ACondition, TVariant(), TVariant(), AFormatIndex);
}

int32_t TsConditionalFormatList::AddCellRuleOneValue(TsWorksheet* ASheet, const TsCFRanges& ARanges,
                                                     TsCFCondition ACondition, const TVariant& AValue,
                                                     int32_t AFormatIndex) {
  return AddCellRuleTwoValues(ASheet, ARanges, ACondition, AValue, TVariant(), AFormatIndex);
}

int32_t TsConditionalFormatList::AddCellRuleTwoValues(TsWorksheet* ASheet, const TsCFRanges& ARanges,
                                                      TsCFCondition ACondition, const TVariant& AValue1,
                                                      const TVariant& AValue2, int32_t AFormatIndex) {
  auto rule = std::make_unique<TsCFCellRule>();
  rule->Condition = ACondition;
  rule->Operand1 = AValue1;
  rule->Operand2 = AValue2;
  rule->FormatIndex = AFormatIndex;
  return AddRule(ASheet, ARanges, std::move(rule));
}

int32_t TsConditionalFormatList::AddTwoColorRangeRule(TsWorksheet* ASheet, const TsCFRanges& ARanges,
                                                      TsColor AStartColor, TsCFValueKind AStartKind,
                                                      double AStartValue, TsColor AEndColor,
                                                      TsCFValueKind AEndKind, double AEndValue) {
  return AddRule(ASheet, ARanges,
                 NewColorRange({AStartColor, AStartKind, AStartValue},
                               {scNotDefined, vkNone, std::numeric_limits<double>::quiet_NaN()},
                               {AEndColor, AEndKind, AEndValue}, false));
}

int32_t TsConditionalFormatList::AddThreeColorRangeRule(TsWorksheet* ASheet, const TsCFRanges& ARanges,
                                                        TsColor AStartColor, TsCFValueKind AStartKind,
                                                        double AStartValue, TsColor ACenterColor,
                                                        TsCFValueKind ACenterKind, double ACenterValue,
                                                        TsColor AEndColor, TsCFValueKind AEndKind,
                                                        double AEndValue) {
  return AddRule(
      ASheet, ARanges,
      NewColorRange({AStartColor, AStartKind, AStartValue}, {ACenterColor, ACenterKind, ACenterValue},
                    {AEndColor, AEndKind, AEndValue}, true));
}

int32_t TsConditionalFormatList::AddDataBarRule(TsWorksheet* ASheet, const TsCFRanges& ARanges,
                                                TsColor ABarColor, TsCFValueKind AStartKind,
                                                double AStartValue, TsCFValueKind AEndKind,
                                                double AEndValue) {
  auto rule = std::make_unique<TsCFDatabarRule>();
  rule->BarColor = ABarColor;
  rule->StartValueKind = AStartKind;
  rule->StartValue = AStartValue;
  rule->EndValueKind = AEndKind;
  rule->EndValue = AEndValue;
  return AddRule(ASheet, ARanges, std::move(rule));
}

int32_t TsConditionalFormatList::AddIconSetRule(TsWorksheet* ASheet, const TsCFRanges& ARanges,
                                                TsCFIconSet AIconSet, int32_t AIconCount,
                                                const std::vector<TsCFValueKind>& AKinds,
                                                const std::vector<double>& AValues, bool AHideValue,
                                                bool AReverse) {
  // Checked before the arrays are read. A mismatch, such as a five-icon set passed through
  // AddIconSetRule3, adds nothing and returns -1. AKinds and AValues must each hold at least
  // AIconCount - 1 entries, since the loop indexes them directly.
  if (GetCFIconCount(AIconSet) != AIconCount) return -1;
  auto rule = std::make_unique<TsCFIconSetRule>();
  // Sizes the threshold lists, so it has to run before the loop fills them.
  rule->SetIconSet(AIconSet);
  for (int32_t i = 0; i < AIconCount - 1; ++i) {
    rule->SetValueKinds(i, AKinds[i]);
    rule->SetValues(i, AValues[i]);
  }
  rule->ShowValue = !AHideValue;
  rule->Reverse = AReverse;
  return AddRule(ASheet, ARanges, std::move(rule));
}

int32_t TsConditionalFormatList::AddIconSetRule3(TsWorksheet* ASheet, const TsCFRanges& ARanges,
                                                 TsCFIconSet AIconSet, TsCFValueKind AValueKind1,
                                                 double AValue1, TsCFValueKind AValueKind2, double AValue2,
                                                 bool AHideValue, bool AReverse) {
  return AddIconSetRule(ASheet, ARanges, AIconSet, 3, {AValueKind1, AValueKind2}, {AValue1, AValue2},
                        AHideValue, AReverse);
}

int32_t TsConditionalFormatList::AddIconSetRule4(TsWorksheet* ASheet, const TsCFRanges& ARanges,
                                                 TsCFIconSet AIconSet, TsCFValueKind AValueKind1,
                                                 double AValue1, TsCFValueKind AValueKind2, double AValue2,
                                                 TsCFValueKind AValueKind3, double AValue3, bool AHideValue,
                                                 bool AReverse) {
  return AddIconSetRule(ASheet, ARanges, AIconSet, 4, {AValueKind1, AValueKind2, AValueKind3},
                        {AValue1, AValue2, AValue3}, AHideValue, AReverse);
}

int32_t TsConditionalFormatList::AddIconSetRule5(TsWorksheet* ASheet, const TsCFRanges& ARanges,
                                                 TsCFIconSet AIconSet, TsCFValueKind AValueKind1,
                                                 double AValue1, TsCFValueKind AValueKind2, double AValue2,
                                                 TsCFValueKind AValueKind3, double AValue3,
                                                 TsCFValueKind AValueKind4, double AValue4, bool AHideValue,
                                                 bool AReverse) {
  return AddIconSetRule(ASheet, ARanges, AIconSet, 5, {AValueKind1, AValueKind2, AValueKind3, AValueKind4},
                        {AValue1, AValue2, AValue3, AValue4}, AHideValue, AReverse);
}

// Removes the formats for which APred holds and closes the gaps in order. Removing the middle one
// of three returns {0, -1, 1}; removing none returns an empty map. Whoever stores format positions
// must pass them through this map.
template <typename Pred>
TsCFIndexMap TsConditionalFormatList::RemoveFormatsIf(Pred APred) {
  ++FChangeCount;
  TsCFIndexMap map(FItems.size(), -1);
  size_t kept = 0;
  for (size_t i = 0; i < FItems.size(); ++i) {
    // APred may read FItems[i]: moves only fill slots before i, so the item is still in place when
    // it is asked about.
    if (APred(i)) continue;
    map[i] = static_cast<int32_t>(kept);
    if (kept != i) FItems[kept] = std::move(FItems[i]);
    ++kept;
  }
  if (kept == FItems.size()) return {};
  FItems.resize(kept);
  return map;
}

TsCFIndexMap TsConditionalFormatList::ShiftLines(const TsWorksheet* ASheet, const TsLineEdit& AEdit) {
  // Raised even if no format goes, because shifted ranges change the keys of the find index.
  ++FChangeCount;
  std::vector<bool> gone(FItems.size(), false);
  bool anyGone = false;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (FItems[i]->Worksheet() != ASheet) continue;
    TsCellRangeArray& ranges = FItems[i]->CellRanges();
    // Saved before the loop overwrites the ranges, as MoveAnchor needs the old first cell. If B2
    // and B5:B6 share a format and row 2 is deleted, B4:B5 becomes the first range and the rules
    // are rebased from B2 to B4.
    const uint32_t anchorRow = ranges.front().Row1, anchorCol = ranges.front().Col1;
    size_t kept = 0;
    bool firstGone = false;
    for (size_t j = 0; j < ranges.size(); ++j) {
      // A copy, in which MapSpan adjusts the row pair or the column pair in place; it is written
      // back only if the range survives.
      TsCellRange r = ranges[j];
      // A range starting on a deleted line keeps its start (the next line
      // moves up into it); one lying wholly on deleted lines goes with them.
      if (!AEdit.MapSpan(AEdit.IsRow ? r.Row1 : r.Col1, AEdit.IsRow ? r.Row2 : r.Col2)) {
        firstGone = firstGone || j == 0;
        continue;
      }
      ranges[kept++] = r;
    }
    ranges.resize(kept);
    if (ranges.empty())
      gone[i] = anyGone = true;
    else if (firstGone)
      MoveAnchor(*FItems[i], anchorRow, anchorCol);  // from where the old first cell was
  }
  if (!anyGone) return {};
  // Removal waits until all formats are shifted, so that gone still matches the positions in
  // FItems.
  return RemoveFormatsIf([&](size_t AItem) { return gone[AItem]; });
}

TsCFIndexMap TsConditionalFormatList::DeleteFormatsOfSheet(const TsWorksheet* ASheet) {
  return RemoveFormatsIf([&](size_t AItem) { return FItems[AItem]->Worksheet() == ASheet; });
}

// ---------------------------------------------------------------- range index

void TsCFRangeIndex::Build(const TsConditionalFormatList& AList, const TsWorksheet* ASheet) {
  FNodes.clear();
  std::vector<TEntry> entries;
  for (int32_t i = 0; i < AList.Count(); ++i) {
    const TsConditionalFormat* cf = AList.GetItem(i);
    if (cf->Worksheet() != ASheet) continue;
    // Reversed ranges must stay out. Rows 5 to 2 would have the median 5 and lie below it, so
    // BuildNode would call itself with the same entry without end.
    for (const TsCellRange& r : cf->CellRanges())
      if (r.Row1 <= r.Row2 && r.Col1 <= r.Col2) entries.push_back({r, i});
  }
  FRoot = BuildNode(std::move(entries));
}

// Splits the entries around a centre row. Rows 1-3, 5-9 and 8-10 have the sorted ends 1, 3, 5, 8,
// 9, 10, so the centre is 8: the node keeps 5-9 and 8-10, and 1-3 goes below. Returns the node's
// position, or -1 for no entries.
int32_t TsCFRangeIndex::BuildNode(std::vector<TEntry> AEntries) {
  if (AEntries.empty()) return -1;
  // The median of the rows where ranges begin and end: some range holds it,
  // so every node keeps at least one, and each side has at most half the ends.
  std::vector<uint32_t> ends;
  ends.reserve(2 * AEntries.size());
  for (const TEntry& e : AEntries) {
    ends.push_back(e.Range.Row1);
    ends.push_back(e.Range.Row2);
  }
  std::nth_element(ends.begin(), ends.begin() + static_cast<std::ptrdiff_t>(ends.size() / 2), ends.end());
  TNode node;
  node.Center = ends[ends.size() / 2];
  std::vector<TEntry> below, above;
  for (const TEntry& e : AEntries) {
    if (e.Range.Row2 < node.Center)
      below.push_back(e);
    else if (e.Range.Row1 > node.Center)
      above.push_back(e);
    else
      node.ByFirst.push_back(e);
  }
  // The same entries are held in two orders, so that a search from either side of the centre can
  // stop at the first range that misses the row.
  node.ByLast = node.ByFirst;
  std::sort(node.ByFirst.begin(), node.ByFirst.end(),
            [](const TEntry& A, const TEntry& B) { return A.Range.Row1 < B.Range.Row1; });
  std::sort(node.ByLast.begin(), node.ByLast.end(),
            [](const TEntry& A, const TEntry& B) { return A.Range.Row2 > B.Range.Row2; });
  const int32_t self = static_cast<int32_t>(FNodes.size());
  FNodes.push_back(std::move(node));
  const int32_t belowNode = BuildNode(std::move(below));
  const int32_t aboveNode = BuildNode(std::move(above));
  // The node is reached again by position because the recursive calls append to FNodes and may
  // move its storage; a reference taken earlier could dangle.
  FNodes[static_cast<size_t>(self)].Below = belowNode;
  FNodes[static_cast<size_t>(self)].Above = aboveNode;
  return self;
}

// AList must be the list the tree was built from, in the same state, because the stored positions
// are looked up in it again. The result is in list order.
std::vector<int32_t> TsCFRangeIndex::FormatsAt(const TsConditionalFormatList& AList, uint32_t ARow,
                                               uint32_t ACol) const {
  std::vector<int32_t> found;
  const auto take = [&](const TEntry& AEntry) {
    if (AEntry.Range.Col1 <= ACol && ACol <= AEntry.Range.Col2) found.push_back(AEntry.Index);
  };
  for (int32_t n = FRoot; n >= 0;) {
    const TNode& node = FNodes[static_cast<size_t>(n)];
    // Ranges kept here reach the centre, so for a row above it only their first row matters. With
    // centre 8 and row 6, 5-9 is taken, 8-10 ends the loop, and the search goes on below.
    if (ARow < node.Center) {
      for (const TEntry& e : node.ByFirst) {
        if (e.Range.Row1 > ARow) break;
        take(e);
      }
      n = node.Below;
    } else if (ARow > node.Center) {
      for (const TEntry& e : node.ByLast) {
        if (e.Range.Row2 < ARow) break;
        take(e);
      }
      n = node.Above;
    } else {
      // On the centre row each range of the node matches by row, and neither subtree can hold that
      // row, so the search ends.
      for (const TEntry& e : node.ByFirst) take(e);
      break;
    }
  }
  if (found.empty()) return found;
  std::sort(found.begin(), found.end());
  // Ranges of one format may overlap: the format counts once.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  // Each format is repeated once per rule: format 0 with two rules and format 3 with one give {0,
  // 0, 3}. A format without rules drops out.
  std::vector<int32_t> result;
  for (int32_t index : found)
    result.insert(result.end(), static_cast<size_t>(AList.GetItem(index)->RulesCount()), index);
  return result;
}

}  // namespace celvane
