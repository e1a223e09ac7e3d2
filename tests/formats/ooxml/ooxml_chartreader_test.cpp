/*
 * Feeds fragments of chart XML to the .xlsx reader and checks the chart model that comes out of
 * them. A test joins series, axis and group elements into a string, mostly reads it through
 * ReadPlotArea, and inspects the returned chart and sometimes the log. Axis ids are the link
 * inside such a string: a group names ids, and axes with the same ids in the same plot area answer
 * to them. Tests that need several chart parts in one workbook use ReadCharts and look the charts
 * up in FBook by index.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/chart/dozChartUtils.h"
#include "tests/formats/ooxml/ooxml_chart_fixture.h"

namespace celvane::testing {
namespace {

// Ids 1 and 2 match the two ids BarGroup ends with, so the group and these axes belong together
// when both are put in one plot area.
const std::string kBarAxes =
    Axis("c:catAx", 1, "<c:axPos val=\"b\"/>") + Axis("c:valAx", 2, "<c:axPos val=\"l\"/>");

// AChildren lands between the grouping and the axis ids, so it should hold series or group
// settings. The ids are fixed at 1 and 2; a second group with axes of its own in the same plot
// area needs other ids, as in GroupAxesLinkTheGroupsLastSeries.
std::string BarGroup(const std::string& AChildren) {
  return "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + AChildren + AxId(1) +
         AxId(2) + "</c:barChart>";
}

TEST_F(OoxmlChartReadTest, EveryGroupGivesItsChartType) {
  struct TCase {
    std::string Group;
    TsChartType Type;
    // Left out, this is the empty string, so the case then demands that reading logs nothing.
    std::string Log = {};
  };
  const std::string ser = Ser(ValRef("c:val", "Sheet1!$B$2:$B$5"));
  // The 3-D groups are read as the flat ones, with their series and one line in the log.
  const std::string flat = "3-D charts are read as flat charts of the same kind; their 3-D view is not kept.";
  // The checks after the loop pick cases 10 and 13 by position, so new cases go at the end or
  // those indexes move. The two radar cases put the style before and after the series, as the
  // reader must find it in either place. The area3D and bar3D pair in one plot area gives ctArea
  // and still a single log line. A surface chart gives ctEmpty without a log line.
  const TCase cases[] = {
      {"<c:areaChart>" + ser + "</c:areaChart>", ctArea},
      {"<c:barChart>" + ser + "</c:barChart>", ctBar},
      {"<c:lineChart>" + ser + "</c:lineChart>", ctLine},
      {"<c:pieChart>" + ser + "</c:pieChart>", ctPie},
      {"<c:doughnutChart>" + ser + "</c:doughnutChart>", ctRing},
      {"<c:radarChart><c:radarStyle val=\"marker\"/>" + ser + "</c:radarChart>", ctRadar},
      {"<c:radarChart>" + ser + "<c:radarStyle val=\"filled\"/></c:radarChart>", ctFilledRadar},
      {"<c:scatterChart>" + ser + "</c:scatterChart>", ctScatter},
      {"<c:bubbleChart>" + ser + "</c:bubbleChart>", ctBubble},
      {"<c:stockChart>" + ser + ser + ser + "</c:stockChart>", ctStock},
      {"<c:bar3DChart><c:barDir val=\"bar\"/><c:shape val=\"box\"/>" + ser + ser + "</c:bar3DChart>", ctBar,
       flat},
      {"<c:pie3DChart>" + ser + "</c:pie3DChart>", ctPie, flat},
      {"<c:line3DChart>" + ser + AxId(1) + AxId(2) + AxId(3) + "</c:line3DChart>", ctLine, flat},
      {"<c:area3DChart>" + ser + "</c:area3DChart><c:bar3DChart>" + ser + "</c:bar3DChart>", ctArea, flat},
      {"<c:surface3DChart>" + ser + "</c:surface3DChart>", ctEmpty},
  };
  for (const TCase& c : cases) {
    TsChart& chart = ReadPlotArea(c.Group);
    EXPECT_EQ(chart.GetChartType(), c.Type) << c.Group;
    // Compares the whole log, so text from an earlier read must not linger: the surface case
    // expects an empty log right after a case that logged.
    EXPECT_EQ(Log(), c.Log) << c.Group;
  }
  // Case 10 is the bar3D group with direction "bar" and two series; flattening it must keep both
  // the direction and the series.
  EXPECT_TRUE(ReadPlotArea(cases[10].Group).RotatedAxes);
  EXPECT_EQ(ReadPlotArea(cases[10].Group).Series.Count(), 2);
  // One series comes from the area group and one from the bar group, so the second group is read
  // too although the chart type is ctArea.
  EXPECT_EQ(ReadPlotArea(cases[13].Group).Series.Count(), 2);
}

TEST_F(OoxmlChartReadTest, SmoothGroupsSmoothTheChart) {
  struct TCase {
    std::string Group;
    TsChartInterpolation Interpolation;
  };
  const std::string ser = Ser(ValRef("c:val", "Sheet1!$B$2:$B$5"));
  // A line group is smoothed by its own c:smooth element, a scatter group by the name of its
  // scatter style.
  const TCase cases[] = {
      {"<c:lineChart>" + ser + "<c:smooth val=\"1\"/></c:lineChart>", ciCubicSpline},
      {"<c:lineChart>" + ser + "<c:smooth val=\"0\"/></c:lineChart>", ciStraight},
      {"<c:scatterChart><c:scatterStyle val=\"smoothMarker\"/>" + ser + "</c:scatterChart>", ciCubicSpline},
      {"<c:scatterChart><c:scatterStyle val=\"lineMarker\"/>" + ser + "</c:scatterChart>", ciStraight},
  };
  for (const TCase& c : cases) EXPECT_EQ(ReadPlotArea(c.Group).Interpolation, c.Interpolation) << c.Group;
}

TEST_F(OoxmlChartReadTest, HorizontalBarsRotateTheAxes) {
  TsChart& chart =
      ReadPlotArea("<c:barChart><c:barDir val=\"bar\"/>" + Ser(ValRef("c:val", "Sheet1!$B$2:$B$5")) +
                   AxId(1) + AxId(2) + "</c:barChart>" + Axis("c:catAx", 1, "<c:axPos val=\"l\"/>") +
                   Axis("c:valAx", 2, "<c:axPos val=\"b\"/>"));
  EXPECT_TRUE(chart.RotatedAxes);
  // The file places the category axis at the left and the value axis at the bottom, as they are
  // drawn. The model holds them as for upright columns and lets RotatedAxes turn them, so "l"
  // becomes caaBottom and "b" becomes caaLeft. The secondary axes take the opposite sides.
  EXPECT_EQ(chart.XAxis.Alignment, caaBottom);
  EXPECT_EQ(chart.YAxis.Alignment, caaLeft);
  EXPECT_EQ(chart.X2Axis.Alignment, caaTop);
  EXPECT_EQ(chart.Y2Axis.Alignment, caaRight);
  EXPECT_TRUE(chart.XAxis.GetVisible());
  EXPECT_TRUE(chart.YAxis.GetVisible());
  // The plot area has no second category axis, so this one stays hidden although it was given a
  // side.
  EXPECT_FALSE(chart.X2Axis.GetVisible());
}

TEST_F(OoxmlChartReadTest, ValueAxesAreXAndYInXYChartsElseYAndSecondaryY) {
  // Both axes are value axes, so the maxima 10 and 20 serve to tell which model axis each one
  // filled.
  const std::string axes = Axis("c:valAx", 1, "<c:scaling><c:max val=\"10\"/></c:scaling>") +
                           Axis("c:valAx", 2, "<c:scaling><c:max val=\"20\"/></c:scaling>");
  const std::string ser = Ser(ValRef("c:yVal", "Sheet1!$B$2:$B$5"));
  TsChart& scatter = ReadPlotArea("<c:scatterChart>" + ser + AxId(1) + AxId(2) + "</c:scatterChart>" + axes);
  EXPECT_EQ(scatter.XAxis.Max, 10);
  EXPECT_EQ(scatter.YAxis.Max, 20);
  // Neither maximum may leak into the secondary axis of an XY chart.
  EXPECT_TRUE(scatter.Y2Axis.AutomaticMax);
  EXPECT_TRUE(scatter.XAxis.GetVisible() && scatter.YAxis.GetVisible());

  // Same axes, other kind of group: the first value axis is now Y and the second is the secondary
  // Y, which leaves X without a maximum.
  TsChart& line = ReadPlotArea("<c:lineChart>" + ser + "</c:lineChart>" + axes);
  EXPECT_EQ(line.YAxis.Max, 10);
  EXPECT_EQ(line.Y2Axis.Max, 20);
  EXPECT_TRUE(line.XAxis.AutomaticMax);
}

TEST_F(OoxmlChartReadTest, CategoryAndDateAxesBothFillTheXAxis) {
  // Axes 1 and 3 both land on XAxis, which ends up with the top position of the first and the date
  // flag of the second. Axis 4 is the second date axis and goes to X2Axis.
  TsChart& chart = ReadPlotArea(Axis("c:catAx", 1, "<c:axPos val=\"t\"/>") + Axis("c:dateAx", 3) +
                                Axis("c:dateAx", 4, "<c:numFmt formatCode=\"d.m.yy\" sourceLinked=\"0\"/>"));
  EXPECT_EQ(chart.XAxis.Alignment, caaTop);
  EXPECT_TRUE(chart.XAxis.DateTimeAxis);
  // Axis 3 is given no number format, so this is the format a date axis gets without one.
  EXPECT_EQ(chart.XAxis.DateTimeLabelFormat, "yyyy-mm");
  EXPECT_TRUE(chart.X2Axis.DateTimeAxis);
  EXPECT_EQ(chart.X2Axis.DateTimeLabelFormat, "d.m.yy");
}

TEST_F(OoxmlChartReadTest, GroupAxesLinkTheGroupsLastSeries) {
  const std::string ser = Ser(ValRef("c:val", "Sheet1!$B$2:$B$5"));
  // Series 0 comes from the first group, series 1 and 2 from the second. The second group's ids 3
  // and 4 reach its last series, number 2, while number 1 stays on the primary axis.
  TsChart& chart =
      ReadPlotArea(BarGroup(ser) + "<c:barChart>" + ser + ser + AxId(3) + AxId(4) + "</c:barChart>" +
                   kBarAxes + Axis("c:catAx", 3, "<c:delete val=\"1\"/>") + Axis("c:valAx", 4));
  ASSERT_EQ(chart.Series.Count(), 3);
  EXPECT_EQ(chart.Series.GetItem(1)->YAxis, calPrimary);
  // The deleted secondary x axis stands for the primary one.
  EXPECT_EQ(chart.Series.GetItem(2)->XAxis, calPrimary);
  EXPECT_EQ(chart.Series.GetItem(2)->YAxis, calSecondary);
  EXPECT_FALSE(chart.X2Axis.GetVisible());
  EXPECT_TRUE(chart.Y2Axis.GetVisible());
}

TEST_F(OoxmlChartReadTest, AxisIdsDoNotCarryOverToTheNextChart) {
  const std::string ser = Ser(ValRef("c:val", "Sheet1!$B$2:$B$5"));
  // Both parts name ids 1 and 2, but the second has no axis elements. If the ids of the first part
  // were still known, the second chart would show axes it does not have.
  ReadCharts({PlotAreaPart(BarGroup(ser) + kBarAxes), PlotAreaPart(BarGroup(ser))});
  ASSERT_EQ(FBook.GetChartCount(), 2) << Log();
  EXPECT_TRUE(FBook.GetChartByIndex(0)->XAxis.GetVisible());
  EXPECT_FALSE(FBook.GetChartByIndex(1)->XAxis.GetVisible());
  EXPECT_FALSE(FBook.GetChartByIndex(1)->YAxis.GetVisible());
}

TEST_F(OoxmlChartReadTest, BarGroupSettings) {
  TsChart& chart = ReadPlotArea("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"percentStacked\"/>" +
                                Ser(ValRef("c:val", "Sheet1!$B$2:$B$5")) +
                                "<c:gapWidth val=\"149.5\"/><c:overlap val=\"100\"/>" + AxId(1) + AxId(2) +
                                "</c:barChart>" + kBarAxes);
  EXPECT_FALSE(chart.RotatedAxes);
  EXPECT_EQ(chart.StackMode, csmPercentStacked);
  // The gap width is a whole number in the model, so 149.5 is rounded up to 150.
  EXPECT_EQ(chart.BarGapWidthPercent, 150);
  EXPECT_EQ(chart.BarOverlapPercent, 100);
  // Without series the group's settings are not read.
  TsChart& empty = ReadPlotArea("<c:barChart><c:gapWidth val=\"20\"/></c:barChart>");
  EXPECT_EQ(empty.BarGapWidthPercent, 50);
}

TEST_F(OoxmlChartReadTest, PieStartAngleAndDoughnutHole) {
  struct TCase {
    std::string Group;
    int32_t StartAngle;
    int32_t InnerRadius;
  };
  const std::string ser = Ser(ValRef("c:val", "Sheet1!$B$2:$B$5"));
  // The file counts the angle clockwise from the top, the model counterclockwise from the right,
  // so the result is 90 minus the file's angle, brought into one turn: 30 gives 60, and 330 gives
  // -240, which is 120. A missing angle counts as 0 and gives 90. The hole size matters for a
  // doughnut, where it is 50 if absent; a pie ignores it and keeps 0.
  const TCase cases[] = {
      {"<c:pieChart>" + ser + "<c:firstSliceAng val=\"30\"/></c:pieChart>", 60, 0},
      {"<c:pieChart>" + ser + "</c:pieChart>", 90, 0},
      {"<c:pieChart>" + ser + "<c:firstSliceAng val=\"330\"/></c:pieChart>", 120, 0},
      {"<c:pieChart>" + ser + "<c:holeSize val=\"40\"/></c:pieChart>", 90, 0},
      {"<c:doughnutChart>" + ser + "</c:doughnutChart>", 90, 50},
      {"<c:doughnutChart>" + ser + "<c:firstSliceAng val=\"0\"/><c:holeSize val=\"75\"/></c:doughnutChart>",
       90, 75},
  };
  for (const TCase& c : cases) {
    TsChart& chart = ReadPlotArea(c.Group);
    ASSERT_EQ(chart.Series.Count(), 1) << c.Group;
    // Pies and doughnuts share this series class and differ by the inner radius.
    const auto* pie = dynamic_cast<const TsPieSeries*>(chart.Series.GetItem(0));
    ASSERT_TRUE(pie) << c.Group;
    EXPECT_EQ(pie->StartAngle, c.StartAngle) << c.Group;
    EXPECT_EQ(pie->InnerRadiusPercent, c.InnerRadius) << c.Group;
  }
}

TEST_F(OoxmlChartReadTest, BubbleScaleAndSize) {
  TsChart& chart =
      ReadPlotArea("<c:bubbleChart>" +
                   Ser(ValRef("c:xVal", "Sheet1!$A$2:$A$5") + ValRef("c:yVal", "Sheet1!$B$2:$B$5") +
                       ValRef("c:bubbleSize", "Sheet1!$C$2:$C$5")) +
                   "<c:bubbleScale val=\"150\"/><c:sizeRepresents val=\"w\"/></c:bubbleChart>");
  const auto* bubble = dynamic_cast<const TsBubbleSeries*>(chart.Series.GetItem(0));
  ASSERT_TRUE(bubble);
  // The file gives the scale in percent, the model holds a factor: 150 becomes 1.5.
  EXPECT_DOUBLE_EQ(bubble->BubbleScale, 1.5);
  EXPECT_EQ(bubble->BubbleSizeMode, 0);
  // Columns count from zero, so $A is 0 and $C is 2.
  EXPECT_EQ(bubble->XRange.Col1, 0);
  EXPECT_EQ(bubble->BubbleRange.Col1, 2);
}

TEST_F(OoxmlChartReadTest, StockGroupIsOneSeriesFilledFromTheLast) {
  // A series over rows 2 to 9 of one column; the letter is what later shows which range of the
  // stock series it went to.
  const auto ser = [](char ACol) {
    return Ser(ValRef("c:val", std::string("Sheet1!$") + ACol + "$2:$" + ACol + "$9"));
  };
  TsChart& four =
      ReadPlotArea("<c:stockChart>" + ser('B') + ser('C') + ser('D') + ser('E') +
                   "<c:hiLowLines><c:spPr><a:ln w=\"25400\"/></c:spPr></c:hiLowLines>"
                   "<c:upDownBars><c:gapWidth val=\"150\"/><c:upBars><c:spPr><a:solidFill>"
                   "<a:srgbClr val=\"00FF00\"/></a:solidFill></c:spPr></c:upBars></c:upDownBars>" +
                   AxId(1) + AxId(2) + "</c:stockChart>" + kBarAxes);
  ASSERT_EQ(four.Series.Count(), 1);
  EXPECT_EQ(four.GetChartType(), ctStock);
  const auto* stock = dynamic_cast<const TsStockSeries*>(four.Series.GetItem(0));
  ASSERT_TRUE(stock);
  EXPECT_TRUE(stock->CandleStick);
  // The order of the four series decides their role: open, high, low, close. Columns B to E are
  // therefore 1 to 4, and the close goes to YRange.
  EXPECT_EQ(stock->OpenRange.Col1, 1);
  EXPECT_EQ(stock->HighRange.Col1, 2);
  EXPECT_EQ(stock->LowRange.Col1, 3);
  EXPECT_EQ(stock->YRange.Col1, 4);
  // The gap is 150 percent of the bar width, so the bar takes 100 / (100 + 150) of its slot, which
  // is 40 percent.
  EXPECT_EQ(stock->TickWidthPercent, 40);
  EXPECT_EQ(stock->CandleStickUpFill.Color.Color, 0x00FF00u);
  // Line widths are in EMU, 36000 to the millimetre: 25400 / 36000 is about 0.7056 mm.
  EXPECT_NEAR(stock->RangeLine.Width, 0.7056, 1e-4);
  // Without c:min the value axis keeps an automatic minimum.
  EXPECT_TRUE(four.YAxis.AutomaticMin);
  EXPECT_TRUE(four.XAxis.GetVisible());

  // With three series there is no open: the first is the high, and without up and down bars no
  // candlestick is made.
  TsChart& three = ReadPlotArea("<c:stockChart>" + ser('C') + ser('D') + ser('E') + "</c:stockChart>");
  stock = dynamic_cast<const TsStockSeries*>(three.Series.GetItem(0));
  ASSERT_TRUE(stock);
  EXPECT_FALSE(stock->CandleStick);
  EXPECT_TRUE(stock->OpenRange.IsEmpty());
  EXPECT_EQ(stock->HighRange.Col1, 2);
  EXPECT_EQ(stock->YRange.Col1, 4);
}

TEST_F(OoxmlChartReadTest, ChartElementsAroundThePlotArea) {
  // No legend element: no legend; no plot area: the axes as a new chart has them.
  TsChart& chart =
      ReadChart(ChartPart("<c:plotVisOnly val=\"1\"/>",
                          "<c:spPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></c:spPr>"));
  EXPECT_FALSE(chart.Legend.GetVisible());
  EXPECT_TRUE(chart.XAxis.GetVisible());
  EXPECT_EQ(chart.Series.Count(), 0);
  // The model keeps red in the low byte, so the file's blue 0000FF reads as 0xFF0000.
  EXPECT_EQ(chart.Background->Color.Color, 0xFF0000u);
  EXPECT_EQ(Log(), "");
}

// A chart part that cannot be read costs that chart and one line, never the rest.
TEST_F(OoxmlChartReadTest, UnreadableChartPartsLeaveTheirChartOut) {
  const std::string good = PlotAreaPart(BarGroup(Ser(ValRef("c:val", "Sheet1!$B$2:$B$5"))) + kBarAxes);
  // Three references: the first has no part in the package, the second part breaks off in the
  // middle of its XML, the third is whole.
  ReadCharts({"", "<c:chartSpace><c:chart>", good});
  ASSERT_EQ(FBook.GetChartCount(), 1);
  // The surviving chart is numbered among the charts that were read, not by its place in the file.
  EXPECT_EQ(FBook.GetChartByIndex(0)->Index, 0);
  EXPECT_EQ(FBook.GetChartByIndex(0)->GetChartType(), ctBar);
  EXPECT_EQ(Sheet().ReadAsNumberAt(0, 0), 7);
  const std::string log = Log();
  EXPECT_NE(log.find("The package has no chart part xl/charts/chart1.xml; that chart is left out."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("xl/charts/chart2.xml: "), std::string::npos) << log;
  // First and last match differ only if the phrase occurs at least twice, once for each of the two
  // bad parts.
  EXPECT_NE(log.find("; that chart is left out."), log.rfind("; that chart is left out.")) << log;
  EXPECT_EQ(log.find("not read"), std::string::npos) << log;
  // One line break means two messages, so the good chart adds none.
  EXPECT_EQ(CountOf(log, "\n"), 1u) << log;
}

}  // namespace
}  // namespace celvane::testing
