#pragma once
// The evaluation of single conditional-format rules for the look cache (model/dozCFLook.h): what
// a rule compares a cell with, and what it gives it.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/dozCFLook.h"
#include "model/dozConditionalFormat.h"

namespace celvane {

class TsWorksheet;

// What the rules compare with of a format's cells: their numbers in ascending order, and how
// often each value stands there (texts in any case as one).
struct TsCFSummary {
  std::vector<double> Numbers;
  double Sum = 0;
  double SumSquares = 0;
  std::unordered_map<std::string, int32_t> Counts;
};
void SummarizeCFCells(const TsWorksheet& ASheet, const TsConditionalFormat& AFormat, TsCFSummary& ASummary);

// Whether the rule needs the summary, and whether it evaluates formulas (which may read any cell).
bool CFRuleNeedsSummary(const TsCFRule& ARule);
bool CFRuleReadsFormulas(const TsCFRule& ARule);

// Whether a cell rule holds at the position (ACell may be null). AToday is the date of today.
bool CFCellRuleHolds(TsWorksheet& ASheet, const TsConditionalFormat& AFormat, const TsCFCellRule& ARule,
                     const TsCFSummary& ASummary, uint32_t ARow, uint32_t ACol, const TCell* ACell,
                     double AToday);
// The number a cell shows to scales, bars and icons; false for any other content.
bool CFCellNumber(const TCell* ACell, double& AValue);
TsColor CFScaleColor(const TsCFColorRangeRule& ARule, const TsCFSummary& ASummary, double AValue);
// Sets the bar's ends, axis and sign in ALook.
void CFBar(const TsCFDatabarRule& ARule, const TsCFSummary& ASummary, double AValue, TsCFLook& ALook);
int32_t CFIconIndex(const TsCFIconSetRule& ARule, const TsCFSummary& ASummary, double AValue);

}  // namespace celvane
