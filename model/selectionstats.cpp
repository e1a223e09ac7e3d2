/*
 * Folds a selection's numeric cells into one running record: SelectionStats starts from zeroed
 * figures and hands the same record to AddSelectionStats for one range after another, so later
 * ranges build on the earlier ones.
 */
#include "model/selectionstats.h"

#include <algorithm>

#include "model/roDadovedirad.h"

namespace celvane {

void AddSelectionStats(const TsWorksheet& ASheet, const TsCellRange& ARange, TsSelectionStats& AStats) {
  ASheet.Cells().VisitRect(ARange.Row1, ARange.Col1, ARange.Row2, ARange.Col2, [&](const TCell* ACell) {
    double value;
    if (ACell->ContentType == cctNumber)
      value = ACell->NumberValue;
    else if (ACell->ContentType == cctDateTime)
      value = ACell->DateTimeValue;
    else
      return true;
    // The first number seeds both extremes; folding 5 and 8 into the zero defaults would give a
    // minimum of 0.
    if (AStats.Count == 0) {
      AStats.Min = AStats.Max = value;
      AStats.FormatIndex = ACell->FormatIndex;
    } else {
      AStats.Min = std::min(AStats.Min, value);
      AStats.Max = std::max(AStats.Max, value);
    }
    AStats.Sum += value;
    ++AStats.Count;
    return true;
  });
}

TsSelectionStats SelectionStats(const TsWorksheet& ASheet, const TsCellRangeArray& ASelection) {
  TsSelectionStats stats;
  for (const TsCellRange& range : ASelection) AddSelectionStats(ASheet, range, stats);
  return stats;
}

}  // namespace celvane
