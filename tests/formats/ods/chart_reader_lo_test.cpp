/*
 * Reads two workbooks saved by LibreOffice and compares their charts with known values, so the
 * reader is tested on real files and not only on XML built by a test. The first test walks through
 * ten charts with a table of expected values, then looks closer at the bar, bubble, ring and stock
 * charts; the second checks the finer features of two charts. Both also require an empty error
 * message, since the reader reports there what it leaves out.
 */
#include "tests/formats/ods/chart_fixture.h"

namespace celvane {
namespace {

// One chart of each kind that LibreOffice makes (tests/data/ods/make_charts.py), as LibreOffice saves them.
class OdsChartsOfLibreOffice : public testing::OdsChartTest {};

// What one chart of the file must give. The rows are matched to the charts by index, so their
// order has to be the order in which the workbook holds the charts.
struct TLOChartCase {
  const char* Title;
  TsChartType Type;
  int32_t SeriesCount;
  const char* YRange;  // of the first series (for a stock chart: the close values)
  const char* XRange;
};

TEST_F(OdsChartsOfLibreOffice, ReadWithTheirTypesRangesAndTitles) {
  auto book = ReadFile("lo_charts.ods");
  const TLOChartCase cases[] = {
      {"Bar chart", ctBar, 2, "Data.B2:Data.B5", "Data.A2:Data.A5"},
      {"Line chart", ctLine, 2, "Data.B2:Data.B5", "Data.A2:Data.A5"},
      {"Area chart", ctArea, 2, "Data.B2:Data.B5", "Data.A2:Data.A5"},
      {"Scatter chart", ctScatter, 1, "Data.C2:Data.C5", "Data.B2:Data.B5"},
      {"Bubble chart", ctBubble, 1, "Data.C2:Data.C5", "Data.B2:Data.B5"},
      {"Pie chart", ctPie, 1, "Data.B2:Data.B5", "Data.A2:Data.A5"},
      {"Ring chart", ctRing, 2, "Data.B2:Data.B5", "Data.A2:Data.A5"},
      {"Net chart", ctRadar, 2, "Data.B2:Data.B5", "Data.A2:Data.A5"},
      {"Filled net chart", ctFilledRadar, 1, "Data.B2:Data.B5", "Data.A2:Data.A5"},
      {"Stock chart", ctStock, 1, "Stock.E2:Stock.E5", "Stock.A2:Stock.A5"},
  };
  // Stops here when a chart is missing, because the loop below dereferences the result of
  // GetChartByIndex for all ten indexes.
  ASSERT_EQ(book->GetChartCount(), 10) << book->GetErrorMsg();
  // Nothing is passed over: no line about charts not read, none about their replacement pictures.
  EXPECT_EQ(book->GetErrorMsg(), "");
  for (int32_t i = 0; i < 10; ++i) {
    const TLOChartCase& c = cases[i];
    const TsChart& chart = *book->GetChartByIndex(i);
    // This is the sheet the chart stands on, not the one its values come from: the stock chart is
    // on "Data" too, though its ranges lie in "Stock".
    EXPECT_EQ(chart.Worksheet, book->GetWorksheetByName("Data"));
    EXPECT_EQ(chart.Title.Caption, c.Title);
    EXPECT_EQ(chart.GetChartType(), c.Type) << c.Title;
    ASSERT_EQ(chart.Series.Count(), c.SeriesCount) << c.Title;
    const TsChartSeries& first = *chart.Series.GetItem(0);
    EXPECT_EQ(RangeText(first.YRange), c.YRange) << c.Title;
    EXPECT_EQ(RangeText(first.XRange), c.XRange) << c.Title;
    EXPECT_TRUE(chart.Legend.GetVisible()) << c.Title;
    EXPECT_EQ(chart.Legend.Position, legRight) << c.Title;
    EXPECT_NEAR(chart.Width, 120, 0.01) << c.Title;
    EXPECT_NEAR(chart.Height, 80, 0.01) << c.Title;
  }
  // The second series of the bar chart and its title cell.
  const TsChartSeries& costs = *book->GetChartByIndex(0)->Series.GetItem(1);
  EXPECT_EQ(RangeText(costs.YRange), "Data.C2:Data.C5");
  EXPECT_EQ(costs.TitleAddr.SheetName, "Data");
  // Rows and columns count from 0, so row 0 and column 2 are the cell C1, right above the values
  // C2:C5.
  EXPECT_EQ(costs.TitleAddr.Row, 0);
  EXPECT_EQ(costs.TitleAddr.Col, 2);
  EXPECT_TRUE(book->GetChartByIndex(0)->XAxis.GetVisible());
  EXPECT_EQ(book->GetChartByIndex(0)->YAxis.MajorGridLines.Style, clsSolid);

  const auto& bubble = dynamic_cast<const TsBubbleSeries&>(*book->GetChartByIndex(4)->Series.GetItem(0));
  EXPECT_EQ(RangeText(bubble.BubbleRange), "Data.D2:Data.D5");
  // The ring chart also uses the pie series class; its hole, half the radius, tells the two apart.
  EXPECT_EQ(dynamic_cast<const TsPieSeries&>(*book->GetChartByIndex(6)->Series.GetItem(0)).InnerRadiusPercent,
            50);
  const auto& stock = dynamic_cast<const TsStockSeries&>(*book->GetChartByIndex(9)->Series.GetItem(0));
  EXPECT_TRUE(stock.CandleStick);
  // Together with the close values in column E, the columns B to E hold open, low, high and close
  // in that order.
  EXPECT_EQ(RangeText(stock.OpenRange), "Stock.B2:Stock.B5");
  EXPECT_EQ(RangeText(stock.LowRange), "Stock.C2:Stock.C5");
  EXPECT_EQ(RangeText(stock.HighRange), "Stock.D2:Stock.D5");

  // Two charts side by side, 130 mm apart, four rows of charts 90 mm apart.
  const TsChart& second = *book->GetChartByIndex(1);
  const TsWorksheet& sheet = *book->GetWorksheetByName("Data");
  // OffsetX counts only from the left edge of the chart's own column, so the widths of the columns
  // before it are added to get the distance from the sheet's edge. The result of 140 is the 130 mm
  // step plus 10 mm for the first chart.
  double x = second.OffsetX;
  for (uint32_t c = 0; c < second.Col; ++c) x += sheet.GetColWidth(c, suMillimeters);
  EXPECT_NEAR(x, 140, 0.01);
}

// Charts with a secondary axis, a trend line, error bars, data labels, a styled point, a gradient, a hatch
// and percent stacking (tests/data/ods/make_chart_features.py), as LibreOffice saves them.
TEST_F(OdsChartsOfLibreOffice, ReadWithTheirFeatures) {
  auto book = ReadFile("lo_chart_features.ods");
  ASSERT_EQ(book->GetChartCount(), 2) << book->GetErrorMsg();
  EXPECT_EQ(book->GetErrorMsg(), "");

  const TsChart& scatter = *book->GetChartByIndex(0);
  EXPECT_EQ(scatter.Title.Caption, "Measured");
  EXPECT_EQ(scatter.GetChartType(), ctScatter);
  EXPECT_EQ(scatter.Legend.Position, legBottom);
  EXPECT_EQ(scatter.XAxis.Title.Caption, "Time");
  EXPECT_EQ(scatter.YAxis.Title.Caption, "Level");
  EXPECT_FALSE(scatter.XAxis.AutomaticMin);
  EXPECT_EQ(scatter.XAxis.Max, 5);
  EXPECT_TRUE(scatter.Y2Axis.GetVisible());
  EXPECT_TRUE(scatter.Y2Axis.Inverted);
  EXPECT_EQ(scatter.Y2Axis.Position, capEnd);
  ASSERT_EQ(scatter.Series.Count(), 2);
  const auto& measured = dynamic_cast<const TsScatterSeries&>(*scatter.Series.GetItem(0));
  EXPECT_EQ(RangeText(measured.XRange), "Data.A2:Data.A5");
  EXPECT_EQ(RangeText(measured.YRange), "Data.B2:Data.B5");
  EXPECT_EQ(measured.YAxis, calPrimary);
  EXPECT_TRUE(measured.ShowSymbols);
  EXPECT_EQ(measured.Symbol, cssDiamond);
  EXPECT_NEAR(measured.SymbolWidth, 3, 1e-9);
  // Colours have red in the lowest byte, so 0x0000FF is pure red; line and symbols share it.
  EXPECT_EQ(measured.Line.Color.Color, 0x0000FFu);
  EXPECT_EQ(measured.SymbolFill.Color.Color, 0x0000FFu);
  EXPECT_EQ(measured.DataLabels, TsChartDataLabels{cdlValue});
  EXPECT_EQ(measured.LabelPosition, lpAbove);
  EXPECT_EQ(measured.Trendline.TrendlineType, tltLinear);
  EXPECT_EQ(measured.Trendline.Title, "Fit");
  EXPECT_EQ(measured.Trendline.Line.Color.Color, 0x00AA00u);
  EXPECT_TRUE(measured.Trendline.DisplayEquation);
  EXPECT_TRUE(measured.Trendline.DisplayRSquare);
  EXPECT_EQ(measured.YErrorBars.Kind, cebkCellRange);
  // The same cells serve both directions, so each bar reaches equally far up and down.
  EXPECT_EQ(RangeText(measured.YErrorBars.RangePos), "Data.D2:Data.D5");
  EXPECT_EQ(RangeText(measured.YErrorBars.RangeNeg), "Data.D2:Data.D5");
  EXPECT_TRUE(measured.YErrorBars.ShowPos && measured.YErrorBars.ShowNeg);
  ASSERT_EQ(measured.DataPointStyles.Count(), 1);
  // Points count from 0: index 2 is the third point, whose y value is in B4.
  EXPECT_EQ(measured.DataPointStyles.GetItem(0)->DataPointIndex, 2);
  EXPECT_EQ(measured.DataPointStyles.GetItem(0)->Background->Color.Color, 0x00CCFFu);
  const TsChartSeries& level = *scatter.Series.GetItem(1);
  EXPECT_EQ(level.YAxis, calSecondary);
  EXPECT_EQ(RangeText(level.XRange), "Data.A2:Data.A5");
  ASSERT_EQ(scatter.Gradients.Count(), 1);
  EXPECT_EQ(scatter.PlotArea.Background->Style, cfsGradient);
  // The fill holds an index into the chart's gradient list, not the gradient itself; 0 is the one
  // entry counted above.
  EXPECT_EQ(scatter.PlotArea.Background->Gradient, 0);
  EXPECT_EQ(scatter.Gradients.GetItem(0)->GetEndColor(0).Color, 0xFFE8DDu);

  const TsChart& bars = *book->GetChartByIndex(1);
  EXPECT_EQ(bars.Title.Caption, "Shares");
  EXPECT_EQ(bars.StackMode, csmPercentStacked);
  EXPECT_EQ(bars.Legend.Position, legTop);
  ASSERT_EQ(bars.Series.Count(), 2);
  const TsChartSeries& hatched = *bars.Series.GetItem(0);
  EXPECT_EQ(hatched.Fill.Style, cfsPattern);
  // Hatch is likewise an index, here into FillPatterns, so it is checked before it is used for the
  // lookup.
  ASSERT_GE(hatched.Fill.Hatch, 0);
  const TsChartFillPattern& pattern = *bars.FillPatterns.GetItem(hatched.Fill.Hatch);
  EXPECT_EQ(pattern.Color.Color, 0x0000CCu);
  // The hatch has two colours, the lines in Color and the ground behind them in BgColor.
  EXPECT_EQ(pattern.BgColor, ChartColor(0xCCFFFF));
  EXPECT_EQ(hatched.DataLabels, TsChartDataLabels{cdlPercentage});
  EXPECT_EQ(hatched.LabelPosition, lpCenter);
  EXPECT_EQ(bars.Series.GetItem(1)->Fill.Color.Color, 0x996633u);
}

}  // namespace
}  // namespace celvane
