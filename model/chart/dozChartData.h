#pragma once
// What a chart shows, read from its cells each time it is drawn: the values
// and labels of a series, and the scale of a value axis. Nothing is kept
// between two drawings, so an edit to a source cell shows at the next one.
#include <cstdint>
#include <string>
#include <vector>

#include "model/chart/dozChart.h"

namespace celvane {

// A series reads at most this many points: a range over a whole column must
// not cost a million points at every paint of the grid.
inline constexpr int32_t kMaxChartPoints = 32000;

// The points of one series; a cell without a number gives NaN, a gap.
struct TsChartSeriesValues {
  std::string Title;
  // The category of each point: the series' labels, else the chart's categories.
  std::vector<std::string> Labels;
  // Scatter and bubble series: the x of each point (1, 2, 3 ... without an x range).
  std::vector<double> X;
  std::vector<double> Y;  // a stock series' close values
  std::vector<double> Sizes;
  std::vector<double> Open;
  std::vector<double> High;
  std::vector<double> Low;

  int32_t Count() const { return static_cast<int32_t>(Y.size()); }
};

// The cells of a range in reading order (a block row by row), at most kMaxChartPoints;
// an empty or unknown sheet gives none.
std::vector<double> ReadChartRangeNumbers(const TsChart& AChart, const TsChartRange& ARange);
std::vector<std::string> ReadChartRangeTexts(const TsChart& AChart, const TsChartRange& ARange);
// The title's cell shown as text, else "Series " and the series' position from 1.
std::string ChartSeriesTitle(const TsChartSeries& ASeries);
TsChartSeriesValues ReadChartSeriesValues(const TsChartSeries& ASeries);

// Where the values of an axis lie along it.
struct TsChartAxisScale {
  double Min = 0;
  double Max = 1;
  double Step = 0.2;  // between major marks; a power of the base on a logarithmic axis
  bool Logarithmic = false;
  double LogBase = 10;
  bool Inverted = false;

  // 0 at the axis's start, 1 at its end (past them outside the limits); NaN for a
  // value that has no place (not finite, or not above 0 on a logarithmic axis).
  double Fraction(double AValue) const;
  // The values of the major marks from Min to Max, at most 1000 of them.
  std::vector<double> MajorValues() const;
};

// The limits and interval the axis fixes; the rest round values around ADataMin ..
// ADataMax, taking in 0 when AWithZero (bars and areas stand on it).
TsChartAxisScale ScaleChartAxis(const TsChartAxis& AAxis, double ADataMin, double ADataMax, bool AWithZero);

}  // namespace celvane
