#pragma once
// What a sheet's conditional formats make of the look of a cell. The formats that cover it are
// taken in the list's order, each with its rules in order; a cell rule that holds gives its
// format's font colour and styles, fill and borders, a colour scale gives a fill, a data bar a bar,
// an icon set an icon, and for each part the first rule that gives it decides. The grid and
// printed pages draw what comes back; the rules are evaluated here only, once per cell, and what
// they found is kept until an edit reaches what they read.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/dozConditionalFormat.h"
#include "model/dozTypes.h"

namespace celvane {

class TsWorksheet;

struct TsCFLook {
  // scNotDefined: the font's own colour stays.
  TsColor FontColor = scNotDefined;
  // Added to the styles of the cell's font.
  TsFontStyles FontStyles;
  bool HasFill = false;
  TsFillPattern Fill;
  // The sides the rules give a line, in these styles.
  TsCellBorders Borders;
  TsCellBorderStyles BorderStyles{};
  // A bar over the part BarFrom to BarTo (0 to 1) of the cell's width, counted from its leading
  // side. When the bar's range reaches below zero, an axis stands at zero's place BarAxis (-1: no
  // axis) and a negative number's bar runs from it back towards the leading side, in red.
  bool HasBar = false;
  double BarFrom = 0;
  double BarTo = 0;
  double BarAxis = -1;
  bool BarNegative = false;
  TsColor BarColor = scNotDefined;
  // Icon Icon of the set, 0 the lowest.
  bool HasIcon = false;
  TsCFIconSet IconSet = is3Arrows;
  int32_t Icon = 0;
  // The bar or icon stands for the value, which is not written.
  bool HideValue = false;
  bool Empty() const {
    return FontColor == scNotDefined && FontStyles.Empty() && !HasFill && Borders.Empty() && !HasBar &&
           !HasIcon;
  }
};

// One rule that covers a cell, and whether it holds there (a colour scale, data bar or icon set
// holds for a number).
struct TsCFRuleAt {
  int32_t Format = 0;
  int32_t Rule = 0;
  bool Holds = false;
};

// The looks of one sheet's cells, worked out on demand and kept. Summaries of a format's cells
// (their numbers in order, sum, counts of equal values) are made once for the rules that need
// them. A value written into a format's ranges drops what that format found; rules that read
// formulas drop theirs at any change of the workbook's cells; moved cells drop everything.
class TsCFLookCache {
 public:
  explicit TsCFLookCache(TsWorksheet& ASheet);
  ~TsCFLookCache();
  TsCFLookCache(const TsCFLookCache&) = delete;
  TsCFLookCache& operator=(const TsCFLookCache&) = delete;

  TsCFLook Look(uint32_t ARow, uint32_t ACol);
  std::vector<TsCFRuleAt> RulesAt(uint32_t ARow, uint32_t ACol);

  void CellChanged(uint32_t ARow, uint32_t ACol);
  void OutsideChanged();
  void Clear();

  // How many cell looks and format summaries were worked out since the cache was made: a paint
  // of what is kept costs none.
  uint64_t Evaluations() const { return FEvaluations; }

 private:
  struct TFormatData;
  TFormatData& Data(int32_t AFormat);
  void Drop(int32_t AFormat);
  void Validate();
  std::vector<int32_t> FormatsAt(uint32_t ARow, uint32_t ACol) const;

  TsWorksheet& FSheet;
  std::unordered_map<uint64_t, TsCFLook> FLooks;
  std::unordered_map<int32_t, std::unique_ptr<TFormatData>> FFormats;
  uint64_t FListStamp = UINT64_MAX;
  double FToday = 0;
  uint64_t FEvaluations = 0;
};

// Whether a value written at ARow, ACol of ASheet may change the look of other cells: a rule
// reads formulas, or a rule of a format covering the cell compares with its range's numbers.
bool CFChangeReachesOthers(const TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol);

// A rule in words: "cell value greater than 15", "a data bar from the lowest number to the
// highest number", "an icon set of 3 arrows, reversed".
std::string CFRuleInWords(const TsCFRule& ARule);

}  // namespace celvane
