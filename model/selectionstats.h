#pragma once
// The figures of a selection's numbers that the status bar shows: their sum,
// count, average, smallest and largest, and the number format to show them in.
#include <cstdint>

#include "model/dozTypes.h"

namespace celvane {

class TsWorksheet;

struct TsSelectionStats {
  double Sum = 0;
  double Min = 0;
  double Max = 0;
  // Cells holding a number, a date or time, or a formula with such a result.
  uint64_t Count = 0;
  // The cell format of the first number, row by row: the figures are shown in it.
  int32_t FormatIndex = 0;
  double Average() const { return Count ? Sum / double(Count) : 0; }
};

// Adds the numbers of ARange's cells on ASheet; a cell of two ranges counts twice.
void AddSelectionStats(const TsWorksheet& ASheet, const TsCellRange& ARange, TsSelectionStats& AStats);

// The figures over every range of ASelection.
TsSelectionStats SelectionStats(const TsWorksheet& ASheet, const TsCellRangeArray& ASelection);

}  // namespace celvane
