#include "formats/ods/odschart_kinds.h"

#include <algorithm>
#include <iterator>

namespace celvane {

namespace {

template <typename T>
TsChartSeries* Make(TsChart& AChart, TsChartType /*AChartClass*/) {
  return new T(&AChart);
}

// The series of a ring chart are circles with a hole.
TsChartSeries* MakePie(TsChart& AChart, TsChartType AChartClass) {
  auto* pie = new TsPieSeries(&AChart);
  if (AChartClass == ctRing) pie->InnerRadiusPercent = 50;
  return pie;
}

// A line series is interpolated as its chart.
TsChartSeries* MakeLine(TsChart& AChart, TsChartType /*AChartClass*/) {
  auto* line = new TsLineSeries(&AChart);
  line->Interpolation = AChart.Interpolation;
  return line;
}

// The values of a bubble series are the sizes of its bubbles' areas.
TsChartSeries* MakeBubble(TsChart& AChart, TsChartType /*AChartClass*/) {
  auto* bubble = new TsBubbleSeries(&AChart);
  bubble->BubbleSizeMode = 1;
  return bubble;
}

// The series of a ring chart are circles (MakePie gives them their hole);
// those of a stock chart all feed its one stock series, which the chart
// reader makes from the chart's class.
constexpr TsOdsChartKind kKinds[] = {
    {ctEmpty, "", "", nullptr},
    {ctBar, "bar", "bar", Make<TsBarSeries>},
    {ctLine, "line", "line", MakeLine},
    {ctArea, "area", "area", Make<TsAreaSeries>},
    {ctBarLine, "barLine", "barLine", nullptr},
    {ctScatter, "scatter", "scatter", Make<TsScatterSeries>},
    {ctBubble, "bubble", "bubble", MakeBubble},
    {ctRadar, "radar", "radar", Make<TsRadarSeries>},
    {ctFilledRadar, "filled-radar", "filled-radar", Make<TsFilledRadarSeries>},
    {ctPie, "circle", "circle", MakePie},
    {ctRing, "ring", "circle", nullptr},
    {ctStock, "stock", "stock", nullptr},
};

constexpr bool InKindOrder() {
  for (size_t i = 0; i < std::size(kKinds); ++i)
    if (kKinds[i].Kind != i) return false;
  return true;
}
static_assert(InKindOrder(), "row n is the row of TsChartType n");

}  // namespace

std::span<const TsOdsChartKind> OdsChartKinds() {
  return kKinds;
}

const TsOdsChartKind& OdsChartKindOf(TsChartType AKind) {
  return AKind < std::size(kKinds) ? kKinds[AKind] : kKinds[ctEmpty];
}

const TsOdsChartKind* OdsChartKindOfClass(std::string_view AWord) {
  const auto* row = std::find_if(std::begin(kKinds), std::end(kKinds),
                                 [AWord](const TsOdsChartKind& ARow) { return ARow.ClassWord == AWord; });
  return row == std::end(kKinds) ? nullptr : row;
}

const TsOdsChartKind* OdsChartKindOfSeries(std::string_view AWord) {
  const auto* row = std::find_if(std::begin(kKinds), std::end(kKinds), [AWord](const TsOdsChartKind& ARow) {
    return ARow.CreateSeries && ARow.SeriesWord == AWord;
  });
  return row == std::end(kKinds) ? nullptr : row;
}

}  // namespace celvane
