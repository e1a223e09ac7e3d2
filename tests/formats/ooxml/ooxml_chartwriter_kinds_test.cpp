/*
 * Builds a workbook with eleven charts, writes it once as .xlsx and checks that the chart parts
 * hold the expected group elements. SetUp fills the cells, BuildAll adds the charts through Chart
 * and Series, and the test then reads the parts back by number. The order of the charts in
 * BuildAll is what ties them to their part numbers and to the table of expected groups, so the two
 * lists have to change together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/formats/ooxml/ooxml_chartwriter_fixture.h"

namespace celvane::testing {
namespace {

// A sheet of four quarters and five value columns, with one chart of every
// kind the model holds on it.
class OoxmlChartKindsTest : public OoxmlChartWriteTest {
 protected:
  void SetUp() override {
    TsWorksheet* sheet = Sheet1();
    sheet->WriteText(0, 0, "Quarter");
    for (uint32_t col = 1; col <= 5; ++col) sheet->WriteText(0, col, "S" + std::to_string(col));
    // The value is 10 * col plus a step per row, 3 up in odd columns and 2 down in even ones:
    // column 1 runs 13, 16, 19, 22 and column 2 runs 18, 16, 14, 12.
    for (uint32_t row = 1; row <= 4; ++row) {
      sheet->WriteText(row, 0, "Q" + std::to_string(row));
      for (uint32_t col = 1; col <= 5; ++col)
        sheet->WriteNumber(row, col, 10.0 * col + row * (col % 2 ? 3.0 : -2.0));
    }
  }
  TsChart* Chart(const std::string& ATitle) {
    // The chart count is read before the new chart is added and lays the charts out in pairs:
    // counts 0 and 1 give 6 with 1 and 10, count 2 starts the next pair with 24 and 1.
    TsChart* chart = Sheet1()->WriteChart(120, 80, 6 + 18 * (FBook.GetChartCount() / 2),
                                          FBook.GetChartCount() % 2 ? 10 : 1, 0, 0);
    chart->Title.Caption = ATitle;
    SetRange(chart->GetCategoryLabelRange(), 1, 0, 4, 0);
    return chart;
  }
  // The title points at the header cell of the same column, in row 0 above the values that
  // AddSeries covers in rows 1 to 4.
  template <typename T>
  T* Series(TsChart* AChart, int32_t ACol) {
    T* series = AddSeries<T>(AChart, ACol);
    series->SetTitleAddr("", 0, ACol);
    series->Fill.SetSolid(series->GetDefaultColor());
    return series;
  }
  // The n-th chart made here becomes chart part n, which EveryKindGetsItsGroup relies on.
  void BuildAll() {
    TsChart* area = Chart("Area");
    area->StackMode = csmStacked;
    Series<TsAreaSeries>(area, 1);
    Series<TsAreaSeries>(area, 2);

    TsChart* bar = Chart("Bar");
    bar->YAxis.Title.Caption = "Value";
    bar->XAxis.Title.Caption = "Quarter";
    auto* bar1 = Series<TsBarSeries>(bar, 1);
    bar1->YErrorBars.Kind = cebkConstant;
    bar1->YErrorBars.SetVisible(true);
    bar1->YErrorBars.ValuePos = bar1->YErrorBars.ValueNeg = 2;
    bar1->Trendline.TrendlineType = tltLinear;
    Series<TsBarSeries>(bar, 2)->DataLabels = {cdlValue};
    // Red is in the low byte of a model color, so 0x0000FF is red here.
    const TsChartFill red = TsChartFill::CreateSolid(ChartColor(0x0000FF));
    Series<TsBarSeries>(bar, 3)->DataPointStyles.AddStyle(1, &red, nullptr, 0);

    TsChart* line = Chart("Line");
    auto* line1 = Series<TsLineSeries>(line, 1);
    line1->ShowSymbols = true;
    line1->Symbol = cssCircle;
    // One line group cannot serve two value axes, so this series makes the writer open a second
    // c:lineChart.
    Series<TsLineSeries>(line, 4)->YAxis = calSecondary;

    TsChart* scatter = Chart("Scatter");
    auto* points = Series<TsScatterSeries>(scatter, 2);
    SetRange(points->XRange, 1, 1, 4, 1);
    points->Trendline.TrendlineType = tltPolynomial;
    points->Trendline.PolynomialDegree = 2;
    points->XErrorBars.Kind = cebkPercentage;
    points->XErrorBars.SetVisible(true);
    points->XErrorBars.ValuePos = points->XErrorBars.ValueNeg = 10;

    TsChart* bubbles = Chart("Bubble");
    auto* bubble = Series<TsBubbleSeries>(bubbles, 2);
    SetRange(bubble->XRange, 1, 1, 4, 1);
    SetRange(bubble->BubbleRange, 1, 3, 4, 3);

    TsChart* pie = Chart("Pie");
    auto* slices = Series<TsPieSeries>(pie, 1);
    slices->StartAngle = 60;
    slices->DataLabels = {cdlPercentage, cdlCategory};
    slices->DataPointStyles.AddStyle(0, nullptr, nullptr, 20);

    TsChart* ring = Chart("Doughnut");
    // A hole is what turns a pie series into a doughnut: the same class without one is written as
    // c:pieChart.
    Series<TsPieSeries>(ring, 2)->InnerRadiusPercent = 40;

    TsChart* radar = Chart("Radar");
    Series<TsRadarSeries>(radar, 1);
    Series<TsRadarSeries>(radar, 3);

    TsChart* filled = Chart("Filled radar");
    Series<TsFilledRadarSeries>(filled, 5);

    TsChart* candles = Chart("Candlestick");
    // The close is the Y range in column 4; open, high and low are separate ranges.
    auto* candle = Series<TsStockSeries>(candles, 4);
    candle->CandleStick = true;
    SetRange(candle->OpenRange, 1, 1, 4, 1);
    SetRange(candle->HighRange, 1, 5, 4, 5);
    SetRange(candle->LowRange, 1, 2, 4, 2);

    TsChart* hlc = Chart("High-low-close");
    // Without an open range and the candlestick flag this is still a stock group.
    auto* stock = Series<TsStockSeries>(hlc, 4);
    SetRange(stock->HighRange, 1, 5, 4, 5);
    SetRange(stock->LowRange, 1, 2, 4, 2);
  }
};

TEST_F(OoxmlChartKindsTest, EveryKindGetsItsGroup) {
  BuildAll();
  FZip = Write(FBook);
  // Two line groups (primary and secondary axis) and a radar group per series.
  const std::vector<std::pair<std::string, size_t>> groups = {
      {"c:areaChart", 1},   {"c:barChart", 1},   {"c:lineChart", 2},     {"c:scatterChart", 1},
      {"c:bubbleChart", 1}, {"c:pieChart", 1},   {"c:doughnutChart", 1}, {"c:radarChart", 2},
      {"c:radarChart", 1},  {"c:stockChart", 1}, {"c:stockChart", 1}};
  // Stops before the loop if a chart was added without its entry, since the two are matched by
  // index.
  ASSERT_EQ(FBook.GetChartCount(), static_cast<int32_t>(groups.size()));
  for (size_t i = 0; i < groups.size(); ++i) {
    SCOPED_TRACE(groups[i].first);
    // Parses the package already written; the fixture's WriteChart would write the whole workbook
    // again for each chart.
    TChartPart part;
    part.Text = ZipEntry(FZip, "xl/charts/chart" + std::to_string(i + 1) + ".xml");
    ASSERT_TRUE(part.Doc.load_string(part.Text.c_str()));
    EXPECT_EQ(part.Count("//c:plotArea/" + groups[i].first), groups[i].second);
  }
  // The space after the name keeps longer element names that start alike out of the count.
  EXPECT_EQ(CountOf(ZipEntry(FZip, "xl/drawings/drawing1.xml"), "<c:chart "), groups.size());
  EXPECT_EQ(Log(), "");
}

}  // namespace
}  // namespace celvane::testing
