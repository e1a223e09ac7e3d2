#pragma once
// Conditional formats: the cell ranges of one sheet with an ordered list of
// rules (cell rules, colour scales, data bars, icon sets), and the workbook's
// list of them. The model only stores the rules; the grid and the file formats
// read them. Cells refer to a format by its index in TsConditionalFormatList.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "model/dozLineEdit.h"
#include "model/dozTypes.h"
#include "runtime/Variant.h"

namespace celvane {

enum TsCFCondition : uint8_t {
  cfcEqual,
  cfcNotEqual,
  cfcGreaterThan,
  cfcLessThan,
  cfcGreaterEqual,
  cfcLessEqual,
  cfcBetween,
  cfcNotBetween,
  cfcAboveAverage,
  cfcBelowAverage,
  cfcAboveEqualAverage,
  cfcBelowEqualAverage,
  cfcTop,
  cfcBottom,
  cfcTopPercent,
  cfcBottomPercent,
  cfcDuplicate,
  cfcUnique,
  cfcBeginsWith,
  cfcEndsWith,
  cfcContainsText,
  cfcNotContainsText,
  cfcContainsErrors,
  cfcNotContainsErrors,
  cfcYesterday,
  cfcToday,
  cfcTomorrow,
  cfcLast7Days,
  cfcLastWeek,
  cfcThisWeek,
  cfcNextWeek,
  cfcLastMonth,
  cfcThisMonth,
  cfcNextMonth,
  cfcLastYear,
  cfcThisYear,
  cfcNextYear,
  cfcExpression
};

enum TsCFValueKind : uint8_t { vkNone, vkMin, vkMax, vkPercent, vkPercentile, vkValue };

enum TsCFIconSet : uint8_t {
  is3Arrows,
  is3ArrowsGray,
  is3Flags,
  is3TrafficLights1,
  is3TrafficLights2,
  is3Signs,
  is3Symbols,
  is3Symbols2,
  is3Smilies,
  is3Stars,
  is3Triangles,
  is3ColorSmilies,
  is4Arrows,
  is4ArrowsGray,
  is4RedToBlack,
  is4Rating,
  is4TrafficLights,
  is5Arrows,
  is5ArrowsGray,
  is5Rating,
  is5Quarters,
  is5Boxes
};

int32_t GetCFIconCount(TsCFIconSet AIconSet);

class TsCFRule {
 public:
  virtual ~TsCFRule() = default;
  // Raises Exception when ASource is a rule of another class.
  virtual void Assign(const TsCFRule& ASource) = 0;
};

class TsCFCellRule : public TsCFRule {
 public:
  void Assign(const TsCFRule& ASource) override;

  TsCFCondition Condition = cfcEqual;
  TVariant Operand1;
  TVariant Operand2;
  int32_t FormatIndex = 0;
};

class TsCFColorRangeRule : public TsCFRule {
 public:
  TsCFColorRangeRule();
  void Assign(const TsCFRule& ASource) override;
  void SetStart(TsColor AColor, TsCFValueKind AKind, double AValue);
  void SetCenter(TsColor AColor, TsCFValueKind AKind, double AValue);
  void SetEnd(TsColor AColor, TsCFValueKind AKind, double AValue);

  TsCFValueKind StartValueKind;
  TsCFValueKind CenterValueKind;
  TsCFValueKind EndValueKind;
  double StartValue;
  double CenterValue;
  double EndValue;
  TsColor StartColor;
  TsColor CenterColor;
  TsColor EndColor;
  bool ThreeColors;
};

class TsCFDatabarRule : public TsCFRule {
 public:
  void Assign(const TsCFRule& ASource) override;

  TsCFValueKind StartValueKind = vkMin;
  TsCFValueKind EndValueKind = vkMax;
  double StartValue = 0;
  double EndValue = 0;
  TsColor BarColor = 0xFF0000;
};

class TsCFIconSetRule : public TsCFRule {
 public:
  TsCFIconSetRule();
  void Assign(const TsCFRule& ASource) override;

  int32_t GetIconCount() const { return static_cast<int32_t>(FValues.size()) + 1; }
  TsCFIconSet IconSet() const { return FIconSet; }
  // A new set gets evenly spaced percent thresholds; the set it already has keeps its thresholds.
  void SetIconSet(TsCFIconSet AIconSet);
  // Thresholds count from 0; there are GetIconCount() - 1 of them.
  TsCFValueKind ValueKinds(int32_t AIndex) const { return FValueKinds.at(AIndex); }
  void SetValueKinds(int32_t AIndex, TsCFValueKind AKind) { FValueKinds.at(AIndex) = AKind; }
  double Values(int32_t AIndex) const { return FValues.at(AIndex); }
  void SetValues(int32_t AIndex, double AValue) { FValues.at(AIndex) = AValue; }

  bool Reverse = false;
  bool ShowValue = true;

 private:
  TsCFIconSet FIconSet = is3Arrows;
  std::vector<TsCFValueKind> FValueKinds;
  std::vector<double> FValues;
};

class TsCFRules {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Raises EListError for an index outside the list.
  TsCFRule* GetItem(int32_t AIndex) const;
  int32_t Add(std::unique_ptr<TsCFRule> ARule);

 private:
  std::vector<std::unique_ptr<TsCFRule>> FItems;
};

// The ranges a rule is added for: one range, or several that share one format.
class TsCFRanges {
 public:
  TsCFRanges(const TsCellRange& ARange) : FRanges{ARange} {}
  TsCFRanges(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2)
      : FRanges{TsCellRange{ARow1, ACol1, ARow2, ACol2}} {}
  // An empty array stands for no range at all: nothing is added for it.
  TsCFRanges(TsCellRangeArray ARanges) : FRanges(std::move(ARanges)) {}
  const TsCellRangeArray& Ranges() const { return FRanges; }

 private:
  TsCellRangeArray FRanges;
};

// A format covers one or more ranges of its sheet. Relative references of its
// rules count from the first cell of the first range (CellRange); every other
// cell, of any of the ranges, sees them moved by its distance from that cell.
class TsConditionalFormat {
 public:
  TsConditionalFormat(TsWorksheet* AWorksheet, const TsCellRange& ACellRange)
      : FWorksheet(AWorksheet), FCellRanges{ACellRange} {}
  // ACellRanges must hold at least one range.
  TsConditionalFormat(TsWorksheet* AWorksheet, TsCellRangeArray ACellRanges)
      : FWorksheet(AWorksheet), FCellRanges(std::move(ACellRanges)) {}

  TsWorksheet* Worksheet() const { return FWorksheet; }
  // The first range, whose first cell anchors the relative references.
  const TsCellRange& CellRange() const { return FCellRanges.front(); }
  const TsCellRangeArray& CellRanges() const { return FCellRanges; }
  TsCellRangeArray& CellRanges() { return FCellRanges; }
  bool Contains(uint32_t ARow, uint32_t ACol) const;
  TsCFRules& Rules() { return FRules; }
  const TsCFRules& Rules() const { return FRules; }
  TsCFRule* GetRule(int32_t AIndex) const { return FRules.GetItem(AIndex); }
  int32_t RulesCount() const { return FRules.Count(); }

 private:
  TsWorksheet* FWorksheet;
  TsCellRangeArray FCellRanges;
  TsCFRules FRules;
};

// AOperand of a rule as it reads when its relative references count from
// (AToRow, AToCol) instead of (AFromRow, AFromCol): an expression (AExpression),
// an "=" formula and a cell address move; other texts and numbers stay.
TVariant RebaseCFOperand(TsWorksheet* ASheet, const TVariant& AOperand, bool AExpression, uint32_t AFromRow,
                         uint32_t AFromCol, uint32_t AToRow, uint32_t AToCol);

// What became of each index of the list when formats left it: entry i is the
// new index of the format that had index i, -1 when that format is gone. Empty
// when nothing moved. RemapCFIndexes applies it to a list of indexes.
using TsCFIndexMap = std::vector<int32_t>;

// Rewrites one cell's ConditionalFormatIndex array after formats left the list:
// indexes of removed formats are dropped, the others renumbered.
void RemapCFIndexes(std::vector<int32_t>& AIndexes, const TsCFIndexMap& AMap);

class TsConditionalFormatList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Raises EListError for an index outside the list.
  TsConditionalFormat* GetItem(int32_t AIndex) const;
  void Clear() {
    FItems.clear();
    ++FChangeCount;
  }
  // Grows with every change of the list's formats or ranges (the sheets' range indexes follow it).
  uint64_t ChangeCount() const { return FChangeCount; }

  // The format of ASheet over exactly these ranges, in this order; -1 if none.
  int32_t Find(const TsWorksheet* ASheet, const TsCFRanges& ARanges) const;
  // The list owns ARule afterwards. Nothing is added for no range (-1).
  int32_t AddRule(TsWorksheet* ASheet, const TsCFRanges& ARanges, std::unique_ptr<TsCFRule> ARule);

  int32_t AddCellRule(TsWorksheet* ASheet, const TsCFRanges& ARanges, TsCFCondition ACondition,
                      int32_t AFormatIndex);
  int32_t AddCellRuleOneValue(TsWorksheet* ASheet, const TsCFRanges& ARanges, TsCFCondition ACondition,
                              const TVariant& AValue, int32_t AFormatIndex);
  int32_t AddCellRuleTwoValues(TsWorksheet* ASheet, const TsCFRanges& ARanges, TsCFCondition ACondition,
                               const TVariant& AValue1, const TVariant& AValue2, int32_t AFormatIndex);
  int32_t AddTwoColorRangeRule(TsWorksheet* ASheet, const TsCFRanges& ARanges, TsColor AStartColor,
                               TsCFValueKind AStartKind, double AStartValue, TsColor AEndColor,
                               TsCFValueKind AEndKind, double AEndValue);
  int32_t AddThreeColorRangeRule(TsWorksheet* ASheet, const TsCFRanges& ARanges, TsColor AStartColor,
                                 TsCFValueKind AStartKind, double AStartValue, TsColor ACenterColor,
                                 TsCFValueKind ACenterKind, double ACenterValue, TsColor AEndColor,
                                 TsCFValueKind AEndKind, double AEndValue);
  int32_t AddDataBarRule(TsWorksheet* ASheet, const TsCFRanges& ARanges, TsColor ABarColor,
                         TsCFValueKind AStartKind, double AStartValue, TsCFValueKind AEndKind,
                         double AEndValue);
  // -1 and nothing added when AIconSet does not have 3 (4, 5) icons.
  int32_t AddIconSetRule3(TsWorksheet* ASheet, const TsCFRanges& ARanges, TsCFIconSet AIconSet,
                          TsCFValueKind AValueKind1, double AValue1, TsCFValueKind AValueKind2,
                          double AValue2, bool AHideValue, bool AReverse);
  int32_t AddIconSetRule4(TsWorksheet* ASheet, const TsCFRanges& ARanges, TsCFIconSet AIconSet,
                          TsCFValueKind AValueKind1, double AValue1, TsCFValueKind AValueKind2,
                          double AValue2, TsCFValueKind AValueKind3, double AValue3, bool AHideValue,
                          bool AReverse);
  int32_t AddIconSetRule5(TsWorksheet* ASheet, const TsCFRanges& ARanges, TsCFIconSet AIconSet,
                          TsCFValueKind AValueKind1, double AValue1, TsCFValueKind AValueKind2,
                          double AValue2, TsCFValueKind AValueKind3, double AValue3,
                          TsCFValueKind AValueKind4, double AValue4, bool AHideValue, bool AReverse);

  // Called after a block of rows or columns of ASheet was inserted or deleted.
  // A range lying wholly on deleted lines leaves its format, and a format
  // without ranges is removed; the map says how the indexes of the others
  // moved (empty when none was removed).
  TsCFIndexMap ShiftLines(const TsWorksheet* ASheet, const TsLineEdit& AEdit);
  TsCFIndexMap DeleteRowOrCol(const TsWorksheet* ASheet, uint32_t AIndex, bool AIsRow) {
    return ShiftLines(ASheet, {AIndex, 1, AIsRow, true});
  }
  void InsertRowOrCol(const TsWorksheet* ASheet, uint32_t AIndex, bool AIsRow) {
    ShiftLines(ASheet, {AIndex, 1, AIsRow, false});
  }
  // Removes every format of ASheet (the sheet is leaving the workbook).
  TsCFIndexMap DeleteFormatsOfSheet(const TsWorksheet* ASheet);
  // Puts back the ranges format AIndex had (an undo).
  void SetRanges(int32_t AIndex, TsCellRangeArray ARanges) {
    GetItem(AIndex)->CellRanges() = std::move(ARanges);
    ++FChangeCount;
  }

 private:
  int32_t AddIconSetRule(TsWorksheet* ASheet, const TsCFRanges& ARanges, TsCFIconSet AIconSet,
                         int32_t AIconCount, const std::vector<TsCFValueKind>& AKinds,
                         const std::vector<double>& AValues, bool AHideValue, bool AReverse);
  // APred(i) tells whether the format at index i goes.
  template <typename Pred>
  TsCFIndexMap RemoveFormatsIf(Pred APred);

  // Sheet and ranges of each format to its index, so that adding the rules of
  // many formats does not search the list for every rule. Rebuilt when the
  // list changed in any other way than by AddRule.
  using TFindKey = std::pair<const TsWorksheet*, std::vector<uint32_t>>;
  static TFindKey FindKey(const TsWorksheet* ASheet, const TsCellRangeArray& ARanges);
  void UpdateFindIndex() const;

  std::vector<std::unique_ptr<TsConditionalFormat>> FItems;
  uint64_t FChangeCount = 0;
  mutable std::map<TFindKey, int32_t> FFindIndex;
  mutable uint64_t FFindStamp = ~uint64_t{0};
};

// Which conditional formats of one sheet cover a cell. The ranges sit in an
// interval tree over their rows, so a question costs the logarithm of their
// count plus the ranges that hold the row, whatever their sizes: one rule over
// a whole column costs one entry, not a mark in every cell.
class TsCFRangeIndex {
 public:
  // Indexes the formats of ASheet in AList.
  void Build(const TsConditionalFormatList& AList, const TsWorksheet* ASheet);
  // The indexes into AList of the formats covering the cell, ascending, each
  // as often as its format has rules (once, however many of its ranges hold it).
  std::vector<int32_t> FormatsAt(const TsConditionalFormatList& AList, uint32_t ARow, uint32_t ACol) const;

 private:
  struct TEntry {
    TsCellRange Range;
    int32_t Index;
  };
  // The ranges that hold the row Center, by first row ascending and by last
  // row descending; those wholly above and below in the subtrees.
  struct TNode {
    uint32_t Center = 0;
    std::vector<TEntry> ByFirst;
    std::vector<TEntry> ByLast;
    int32_t Below = -1;
    int32_t Above = -1;
  };
  int32_t BuildNode(std::vector<TEntry> AEntries);

  std::vector<TNode> FNodes;
  int32_t FRoot = -1;
};

}  // namespace celvane
