#pragma once
// Filling cells from a block of seed cells: the fill handle's drag, Fill Down / Right / Up / Left and
// the series dialog. Each fill is one edit of the sheet (TsSheetEdit), so one undo step.
#include <cstdint>
#include <optional>

#include "model/roDadovedirad.h"

namespace celvane {

enum TsFillDirection : uint8_t { fdDown, fdRight, fdUp, fdLeft };

enum TsFillMode : uint8_t {
  fmSeries,          // each line of the seed extends its series; a lone number is copied
  fmSeriesCounting,  // as fmSeries, but a lone number counts up by 1
  fmCopy             // the seed is repeated, formulas with their relative references moved
};

// The ACount lines beyond ASeed in ADirection.
TsCellRange FillTarget(const TsCellRange& ASeed, TsFillDirection ADirection, uint32_t ACount);

// Fills FillTarget(ASeed, ADirection, ACount) line by line (a column for up and down, a row for left
// and right) from the seed cells of that line, their formats carried along. Returns the protection
// rule's refusal, or nil once filled.
const char* FillCells(TsWorksheet& ASheet, const TsCellRange& ASeed, TsFillDirection ADirection,
                      uint32_t ACount, TsFillMode AMode);

// The series dialog's choices.
enum TsSeriesKind : uint8_t { skLinear, skGrowth, skDate };
enum TsDateUnit : uint8_t { duDay, duWeekday, duMonth, duYear };

struct TsSeriesParams {
  TsSeriesKind Kind = skLinear;
  TsDateUnit Unit = duDay;
  double Step = 1;
  // Cells past this value stay untouched.
  std::optional<double> Stop;
};

// Every line of ARange from its first cell in ADirection (the last for up and left) takes the
// series that starts with that cell's number. Returns the refusal, or nil.
const char* FillSeries(TsWorksheet& ASheet, const TsCellRange& ARange, TsFillDirection ADirection,
                       const TsSeriesParams& AParams);

}  // namespace celvane
