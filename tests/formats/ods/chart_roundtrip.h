#pragma once
// The settings of a chart that an .ods package cannot give back as the model
// had them, as the line prefixes of its model text (ChartModelText.h): the
// chart round trips leave them out of both texts they compare.
#include <string>
#include <utility>
#include <vector>

#include "model/chart/dozChart.h"
#include "tests/support/ChartModelText.h"

namespace celvane::testing {

inline std::vector<std::string> NotHeldByOds(const TsChart& AChart) {
  std::vector<std::string> lines;
  const TsChartType type = AChart.GetChartType();
  // ODF keeps the categories once, on the x axis: the reader gives them to the axis and to each
  // series as its x values.
  if (type != ctScatter && type != ctBubble) lines.push_back("XAxis.CategoryRange");
  const std::pair<const TsChartAxis*, const char*> axes[] = {{&AChart.XAxis, "XAxis"},
                                                             {&AChart.YAxis, "YAxis"},
                                                             {&AChart.X2Axis, "X2Axis"},
                                                             {&AChart.Y2Axis, "Y2Axis"}};
  // A font without a name is written without one, and the reader names it after its default face.
  for (const auto& [axis, name] : axes)
    if (axis->GetVisible() && axis->LabelFont.FontName.empty())
      lines.push_back(std::string(name) + ".LabelFont");
  for (int32_t i = 0; i < AChart.Series.Count(); ++i) {
    const TsChartSeries* series = AChart.Series.GetItem(i);
    const std::string path = "Series[" + std::to_string(i) + "].";
    if (type != ctScatter && type != ctBubble) lines.push_back(path + "XRange=");
    // One stroke draws a series' lines: hidden lines are written as no stroke, which reads back as a
    // hidden line of a series that shows its lines.
    if (const auto* line = dynamic_cast<const TsCustomLineSeries*>(series); line && !line->ShowLines) {
      lines.push_back(path + "Line=");
      lines.push_back(path + "ShowLines=");
    }
    // Lines and points are drawn by the series' stroke and symbols: a series of lines has no fill.
    const bool filled =
        dynamic_cast<const TsFilledRadarSeries*>(series) || dynamic_cast<const TsBubbleSeries*>(series);
    if (!filled && dynamic_cast<const TsCustomLineSeries*>(series)) lines.push_back(path + "Fill=");
    // A stock chart is drawn by its markers and range line; the series of its values have no style.
    if (dynamic_cast<const TsStockSeries*>(series)) {
      lines.push_back(path + "Line=");
      lines.push_back(path + "Fill=");
    }
  }
  return lines;
}

}  // namespace celvane::testing
