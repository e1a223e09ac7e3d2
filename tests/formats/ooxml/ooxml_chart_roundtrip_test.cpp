#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/formats/ooxml/ooxml_fixture.h"
#include "tests/support/ChartCases.h"
#include "tests/support/ChartModelText.h"

namespace celvane::testing {
namespace {

// A high-low-close chart, whose close ticks take the series' line, with the
// value axis hidden and finding its own limits, the labels of the day axis
// hidden and no legend.
void StockHighLowClose(TsWorkbook& ABook) {
  using namespace chartcases;
  TsWorksheet* sheet = DataSheet(ABook, "Prices", {"Day", "High", "Low", "Close"}, {"Mon", "Tue", "Wed"},
                                 {{12, 9, 11}, {13, 10, 12.5}, {12.8, 10.5, 11}});
  TsChart& chart = *sheet->WriteChart(120, 80, 5, 0, 0, 0);
  Decorate(chart, "Daily range", legRight);
  chart.Legend.SetVisible(false);
  chart.XAxis.Title.Caption = "Day";
  chart.XAxis.ShowLabels = false;
  chart.YAxis.Title.Caption = "Price";
  chart.YAxis.SetVisible(false);
  auto* stock = new TsStockSeries(&chart);
  Cells(stock->LabelRange, "Prices", 1, 0, 3, 0);
  Cells(stock->HighRange, "Prices", 1, 1, 3, 1);
  Cells(stock->LowRange, "Prices", 1, 2, 3, 2);
  Cells(stock->YRange, "Prices", 1, 3, 3, 3);
  stock->SetTitleAddr("Prices", 0, 3);
  stock->Line = Line(0x2040A0, 0.5f);
  stock->RangeLine = Line(0x404040, 0.35f);
}

std::vector<TChartCase> Cases() {
  std::vector<TChartCase> cases = ChartCases();
  cases.push_back({"StockHighLowClose", StockHighLowClose});
  return cases;
}

bool IsWholePoints(double AMillimetres) {
  const double points = AMillimetres * 72 / 25.4;
  return std::abs(points - std::round(points)) < 1e-9;
}

// The lines of AChart's text that a chart part cannot hold.
std::vector<std::string> NotInTheFormat(const TsChart& AChart) {
  // One title: DrawingML charts have no subtitle. Axes and series have one
  // number format, with no other for percentages.
  std::vector<std::string> lines = {"SubTitle.", "XAxis.PercentLabelFormat", "YAxis.PercentLabelFormat",
                                    "X2Axis.PercentLabelFormat", "Y2Axis.PercentLabelFormat"};
  // Minor ticks are set by their distance, c:minorUnit, not by their count.
  lines.insert(lines.end(),
               {"XAxis.MinorCount", "YAxis.MinorCount", "X2Axis.MinorCount", "Y2Axis.MinorCount"});
  // The frame's size comes back through the cells its anchor spans: the model
  // places a drawing over rows with cells as high as their largest font, where
  // the package gives them the sheet's default height. That is the drawing
  // anchor's business, not the chart part's.
  lines.push_back("Size=");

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

std::string Comparable(const TsChart& AChart, const std::vector<std::string>& ADropped) {
  std::string text = ChartModelText(AChart);
  for (const std::string& prefix : ADropped) text = DropLines(text, {prefix});
  return text;
}

class OoxmlChartRoundTrip : public OoxmlTest, public ::testing::WithParamInterface<TChartCase> {};

TEST_P(OoxmlChartRoundTrip, GivesTheSameChartModel) {
  TsWorkbook written;
  GetParam().Fill(written);
  ASSERT_EQ(written.GetChartCount(), 1);
  const std::string zip = Write(written);
  EXPECT_EQ(written.GetErrorMsg(), "");
  Read(zip);
  EXPECT_EQ(Log(), "");
  ASSERT_EQ(FBook.GetChartCount(), 1);
  const TsChart& chart = *written.GetChartByIndex(0);
  const std::vector<std::string> dropped = NotInTheFormat(chart);
  EXPECT_EQ(Comparable(chart, dropped), Comparable(*FBook.GetChartByIndex(0), dropped));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OoxmlChartRoundTrip, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TChartCase>& AInfo) { return AInfo.param.Name; });

}  // namespace
}  // namespace celvane::testing
