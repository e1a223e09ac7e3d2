#pragma once
// The settings of a chart that an .xlsx chart part cannot give back as the
// model had them, as the line prefixes of its model text (ChartModelText.h):
// the chart round trips leave them out of both texts they compare.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "model/chart/dozChart.h"

namespace celvane::testing {

inline bool IsWholePoints(double AMillimetres) {
  const double points = AMillimetres * 72 / 25.4;
  return std::abs(points - std::round(points)) < 1e-9;
}

// The lines of AChart's text that a chart part cannot hold.
inline std::vector<std::string> NotHeldByXlsx(const TsChart& AChart) {
  // One title: DrawingML charts have no subtitle. Axes and series have one
  // number format, with no other for percentages.
  std::vector<std::string> lines = {"SubTitle.", "XAxis.PercentLabelFormat", "YAxis.PercentLabelFormat",
                                    "X2Axis.PercentLabelFormat", "Y2Axis.PercentLabelFormat"};
  // Minor ticks are set by their distance, c:minorUnit, not by their count.
  lines.insert(lines.end(),
               {"XAxis.MinorCount", "YAxis.MinorCount", "X2Axis.MinorCount", "Y2Axis.MinorCount"});

  // A chart part holds the axes its chart-type groups use, and a pie none.
  const TsChartType type = AChart.GetChartType();
  bool secondary = false;
  for (int32_t i = 0; i < AChart.Series.Count(); ++i)
    secondary = secondary || AChart.Series.GetItem(i)->YAxis == calSecondary;
  if (type == ctPie || type == ctRing) lines.insert(lines.end(), {"XAxis.", "YAxis."});
  if (type == ctPie || type == ctRing || !secondary) lines.insert(lines.end(), {"X2Axis.", "Y2Axis."});
  // A hidden legend is no c:legend, and a title without a caption no c:title: their look goes with them.
  if (!AChart.Legend.GetVisible())
    lines.insert(lines.end(), {"Legend.Background", "Legend.Border", "Legend.Font",
                               "Legend.CanOverlapPlotArea", "Legend.Pos"});
  for (const auto& [name, axis] : {std::pair{"XAxis", &AChart.XAxis}, std::pair{"YAxis", &AChart.YAxis},
                                   std::pair{"X2Axis", &AChart.X2Axis}, std::pair{"Y2Axis", &AChart.Y2Axis}})
    if (axis->Title.Caption.empty()) lines.push_back(std::string(name) + ".Title.");

  for (int32_t i = 0; i < AChart.Series.Count(); ++i) {
    const TsChartSeries& series = *AChart.Series.GetItem(i);
    const std::string path = "Series[" + std::to_string(i) + "].";
    lines.push_back(path + "PercentLabelFormat");
    // A place inside the frame is a fraction of the frame's size, which does not come back exactly.
    if (!series.Trendline.Equation.IsDefaultPosition()) lines.push_back(path + "Trendline.Equation.Pos");
    if (const auto* line = dynamic_cast<const TsCustomLineSeries*>(&series)) {
      // c:size counts whole points.
      if (!IsWholePoints(line->SymbolWidth) || line->SymbolHeight != line->SymbolWidth)
        lines.push_back(path + "SymbolSize");
      // A line hidden by a:noFill has no colour or width left.
      if (!line->ShowLines) lines.push_back(path + "Line=");
    }
    // A constant or percentage error bar has one value for both sides.
    for (const auto& [name, bars] :
         {std::pair{"XErrorBars", &series.XErrorBars}, std::pair{"YErrorBars", &series.YErrorBars}})
      if (bars->Kind != cebkCellRange && bars->ValuePos != bars->ValueNeg)
        lines.push_back(path + name + ".Value");
  }
  return lines;
}

}  // namespace celvane::testing
