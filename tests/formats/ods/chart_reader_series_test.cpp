/*
 * Checks how the reader turns chart:series elements and their children into series objects: their
 * kind, cell ranges, point styles, labels, symbols, trend lines and error bars. Series and Values
 * build the XML, ReadChartBody packs and reads it, and the test compares the series found in the
 * chart. Several expectations depend on more than the series element alone, since the class of the
 * chart, the categories of the x axis or the first series can supply what a series does not say.
 * Lengths are expected in millimetres and colours with red in the lowest byte.
 */
#include "tests/formats/ods/chart_fixture.h"

namespace celvane {
namespace {

class OdsChartSeries : public testing::OdsChartTest {
 protected:
  // AAttrs is pasted in as it stands, so a caller that joins several attributes has to put the
  // spaces between them.
  static std::string Series(const std::string& AAttrs, const std::string& AChildren = "") {
    return "<chart:series " + AAttrs + ">" + AChildren + "</chart:series>";
  }
  // Gives the bare attribute without spaces around it, for use in the AAttrs of Series.
  static std::string Values(const char* ARange) {
    return std::string("chart:values-cell-range-address=\"") + ARange + "\"";
  }
};

struct TClassCase {
  const char* ChartClass;
  const char* SeriesClass;  // "" for none
  TsChartType Type;
};

// The series class, or the chart's when the series names none.
TEST_F(OdsChartSeries, SeriesClasses) {
  // The series class usually decides, so a bar chart can hold an area series. A ring chart is the
  // exception: its series say "chart:circle", and only the class of the chart makes them rings
  // instead of pies.
  const TClassCase cases[] = {
      {"chart:bar", "chart:area", ctArea},
      {"chart:bar", "chart:bar", ctBar},
      {"chart:line", "chart:line", ctLine},
      {"chart:scatter", "chart:scatter", ctScatter},
      {"chart:bubble", "chart:bubble", ctBubble},
      {"chart:circle", "chart:circle", ctPie},
      {"chart:ring", "chart:circle", ctRing},
      {"chart:radar", "chart:radar", ctRadar},
      {"chart:radar", "chart:filled-radar", ctFilledRadar},
      {"chart:bar", "", ctBar},
      {"chart:ring", "", ctRing},
      {"chart:filled-radar", "", ctFilledRadar},
      {"chart:line", "", ctLine},
  };
  for (const TClassCase& c : cases) {
    // Testing the first character tells "" from a class name. For "" the whole attribute is left
    // out, since an empty chart:class would be a different input from none.
    const std::string attrs = *c.SeriesClass ? std::string("chart:class=\"") + c.SeriesClass + "\"" : "";
    auto book = ReadChartBody("<chart:plot-area>" + Series(attrs) + "</chart:plot-area>", "",
                              std::string("chart:class=\"") + c.ChartClass + "\"");
    const TsChart& chart = OnlyChart(*book);
    ASSERT_EQ(chart.Series.Count(), 1) << c.ChartClass << " " << c.SeriesClass;
    EXPECT_EQ(chart.Series.GetItem(0)->GetChartType(), c.Type) << c.ChartClass << " " << c.SeriesClass;
  }
  // A ring chart's pies have an inner radius of half the radius.
  auto book =
      ReadChartBody("<chart:plot-area>" + Series("chart:class=\"chart:circle\"") + "</chart:plot-area>", "",
                    "chart:class=\"chart:ring\"");
  // No style sets a radius here, so the 50 follows from the ring class of the chart alone.
  EXPECT_EQ(dynamic_cast<const TsPieSeries&>(*OnlyChart(*book).Series.GetItem(0)).InnerRadiusPercent, 50);
}

TEST_F(OdsChartSeries, RangesOfTheSeries) {
  // The series names its values, title cell and axis but no x values; these have to come from the
  // categories of the x axis.
  const std::string body =
      "<chart:plot-area><chart:axis chart:name=\"primary-x\"><chart:categories "
      "table:cell-range-address=\"Data.A2:Data.A5\"/></chart:axis>" +
      Series(Values("Data.B2:Data.B5") +
                 " chart:label-cell-address=\"Data.B1:Data.B1\" chart:class=\"chart:bar\" "
                 "chart:attached-axis=\"secondary-y\"",
             "<loext:property-mapping loext:property=\"FillColor\" "
             "loext:cell-range-address=\"Data.E2:Data.E5\"/>"
             "<loext:property-mapping loext:property=\"BorderColor\" "
             "loext:cell-range-address=\"Data.F2:Data.F5\"/>") +
      "</chart:plot-area>";
  auto book = ReadChartBody(body);
  const TsChartSeries& series = *OnlyChart(*book).Series.GetItem(0);
  EXPECT_EQ(RangeText(series.YRange), "Data.B2:Data.B5");
  // The category range of the axis goes to both XRange and LabelRange of a series without a
  // domain.
  EXPECT_EQ(RangeText(series.XRange), "Data.A2:Data.A5");
  EXPECT_EQ(RangeText(series.LabelRange), "Data.A2:Data.A5");
  EXPECT_EQ(series.TitleAddr.SheetName, "Data");
  // The title is written as the one-cell range B1:B1 and becomes a single address, with row and
  // column counted from 0.
  EXPECT_EQ(series.TitleAddr.Row, 0);
  EXPECT_EQ(series.TitleAddr.Col, 1);
  EXPECT_EQ(series.YAxis, calSecondary);
  // The property name in each mapping picks the target: FillColor fills FillColorRange and
  // BorderColor fills LineColorRange.
  EXPECT_EQ(RangeText(series.FillColorRange), "Data.E2:Data.E5");
  EXPECT_EQ(RangeText(series.LineColorRange), "Data.F2:Data.F5");
}

// A bubble series takes its sizes from the values, y from the first domain and x from the second.
TEST_F(OdsChartSeries, BubbleAndScatterDomains) {
  // The order of the domains matters. The bubble series has D as its values, C as first and B as
  // second domain, while the scatter series has a single domain, which is x.
  const std::string body = "<chart:plot-area>" +
                           Series("chart:class=\"chart:bubble\" " + Values("S.D2:S.D5"),
                                  "<chart:domain table:cell-range-address=\"S.C2:S.C5\"/><chart:domain "
                                  "table:cell-range-address=\"S.B2:S.B5\"/>") +
                           Series("chart:class=\"chart:scatter\" " + Values("S.C2:S.C5"),
                                  "<chart:domain table:cell-range-address=\"S.B2:S.B5\"/>") +
                           // Without a domain of its own a series shares the first series' x values.
                           Series("chart:class=\"chart:scatter\" " + Values("S.E2:S.E5")) +
                           "</chart:plot-area>";
  // The chart is of class bubble, yet two of its series are scatter series; the kinds may be mixed
  // in one chart.
  auto book = ReadChartBody(body, "", "chart:class=\"chart:bubble\"");
  const TsChart& chart = OnlyChart(*book);
  ASSERT_EQ(chart.Series.Count(), 3);
  const auto& bubble = dynamic_cast<const TsBubbleSeries&>(*chart.Series.GetItem(0));
  EXPECT_EQ(RangeText(bubble.BubbleRange), "S.D2:S.D5");
  EXPECT_EQ(bubble.BubbleSizeMode, 1);
  EXPECT_EQ(RangeText(bubble.YRange), "S.C2:S.C5");
  EXPECT_EQ(RangeText(bubble.XRange), "S.B2:S.B5");
  EXPECT_EQ(RangeText(chart.Series.GetItem(1)->XRange), "S.B2:S.B5");
  EXPECT_EQ(RangeText(chart.Series.GetItem(1)->YRange), "S.C2:S.C5");
  // The x values come from the first series after its domains are sorted out: column B, its second
  // domain, and not C, which is its y.
  EXPECT_EQ(RangeText(chart.Series.GetItem(2)->XRange), "S.B2:S.B5");
}

// The series of a stock chart fill its one stock series: open (candle sticks only), low, high, close.
TEST_F(OdsChartSeries, StockChartsFillOneStockSeries) {
  // None of these series has a class, so they count as stock series through the class of the
  // chart. Their place in the row decides which values they are.
  const std::string series = Series(Values("S.B2:S.B5")) + Series(Values("S.C2:S.C5")) +
                             Series(Values("S.D2:S.D5")) + Series(Values("S.E2:S.E5"));
  const std::string markers =
      "<chart:stock-gain-marker chart:style-name=\"up\"/><chart:stock-loss-marker chart:style-name=\"down\"/>"
      "<chart:stock-range-line chart:style-name=\"range\"/>";
  // Style "up" sets fill and border, "down" only a fill and "range" only a line.
  const std::string styles =
      ChartStyle("up",
                 "<style:graphic-properties draw:fill-color=\"#00ff00\" svg:stroke-color=\"#008000\"/>") +
      ChartStyle("down", "<style:graphic-properties draw:fill-color=\"#ff0000\"/>") +
      ChartStyle("range", "<style:graphic-properties svg:stroke-color=\"#0000ff\"/>");
  // A plot style and the role each range must get. Without candle sticks there is no open series,
  // so every role moves up by one: B2:B5 is open in the first row but low in the others, and close
  // moves from E to D. An empty Open means that the range stays unset. Leaving out the attribute
  // counts as "false".
  struct TStockCase {
    const char* PlotStyle;
    bool CandleStick;
    const char *Open, *Low, *High, *Close;
  } cases[] = {
      {"chart:japanese-candle-stick=\"true\"", true, "S.B2:S.B5", "S.C2:S.C5", "S.D2:S.D5", "S.E2:S.E5"},
      {"chart:japanese-candle-stick=\"false\"", false, "", "S.B2:S.B5", "S.C2:S.C5", "S.D2:S.D5"},
      {"", false, "", "S.B2:S.B5", "S.C2:S.C5", "S.D2:S.D5"},
  };
  for (const TStockCase& c : cases) {
    auto book =
        ReadChartBody("<chart:plot-area chart:style-name=\"p\">" + series + markers + "</chart:plot-area>",
                      styles + ChartStyle("p", std::string("<style:chart-properties ") + c.PlotStyle + "/>"),
                      "chart:class=\"chart:stock\"");
    const TsChart& chart = OnlyChart(*book);
    // Four series elements were written, but they are merged into one series object.
    ASSERT_EQ(chart.Series.Count(), 1) << c.PlotStyle;
    EXPECT_EQ(chart.GetChartType(), ctStock);
    const auto& stock = dynamic_cast<const TsStockSeries&>(*chart.Series.GetItem(0));
    EXPECT_EQ(stock.CandleStick, c.CandleStick) << c.PlotStyle;
    EXPECT_EQ(RangeText(stock.OpenRange), c.Open) << c.PlotStyle;
    EXPECT_EQ(RangeText(stock.LowRange), c.Low) << c.PlotStyle;
    EXPECT_EQ(RangeText(stock.HighRange), c.High) << c.PlotStyle;
    EXPECT_EQ(RangeText(stock.YRange), c.Close) << c.PlotStyle;
    // The marker styles are read in all three cases, also when the chart shows no candle sticks.
    EXPECT_EQ(stock.CandleStickUpFill.Color.Color, 0x00FF00u);
    EXPECT_EQ(stock.CandleStickUpBorder.Color.Color, 0x008000u);
    EXPECT_EQ(stock.CandleStickDownFill.Color.Color, 0x0000FFu);
    EXPECT_EQ(stock.RangeLine.Color.Color, 0xFF0000u);
    // No style given here asks for white; it is what the stock series itself has to end up with.
    EXPECT_EQ(stock.Fill.Color.Color, 0xFFFFFFu);
  }
}

// Data points: a running index over the repeated points; only points with a style get one.
TEST_F(OdsChartSeries, DataPointStyles) {
  const std::string styles =
      ChartStyle("pt",
                 "<style:graphic-properties draw:fill-color=\"#123456\"/><style:chart-properties "
                 "chart:pie-offset=\"10.4\"/>") +
      ChartStyle("empty", "<style:graphic-properties draw:stroke=\"none\"/>");
  // The points run like this: 0 and 1 have no style, 2 and 3 have "pt", 4 has "empty", 5 has an
  // unreadable repeat count and counts as one point, and 6 has "pt" again.
  const std::string body = "<chart:plot-area>" +
                           Series("chart:class=\"chart:circle\"",
                                  "<chart:data-point chart:repeated=\"2\"/><chart:data-point "
                                  "chart:style-name=\"pt\" chart:repeated=\"2\"/><chart:data-point "
                                  "chart:style-name=\"empty\"/><chart:data-point chart:repeated=\"x\"/>"
                                  "<chart:data-point chart:style-name=\"pt\"/>") +
                           "</chart:plot-area>";
  auto book = ReadChartBody(body, styles, "chart:class=\"chart:circle\"");
  const TsChartDataPointStyleList& points = OnlyChart(*book).Series.GetItem(0)->DataPointStyles;
  // A repeated point is one style for its run of points.
  ASSERT_EQ(points.Count(), 3);
  // Points without a style get no entry but still move the index on, so the first entry starts at
  // 2. If the repeat "x" counted as zero, the last entry would start at 5.
  const int32_t indexes[] = {2, 4, 6};
  const int32_t counts[] = {2, 1, 1};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(points.GetItem(i)->DataPointIndex, indexes[i]);
    EXPECT_EQ(points.GetItem(i)->DataPointCount, counts[i]);
  }
  // The lookup takes a point number and gives a position in the list. Point 3 lies inside the run
  // of two that starts at 2, so it finds entry 0; point 5 has no style and gives -1.
  EXPECT_EQ(points.IndexOfDataPoint(3), 0);
  EXPECT_EQ(points.IndexOfDataPoint(5), -1);
  ASSERT_NE(points.GetItem(0)->Background, nullptr);
  // The bytes change places: #123456 has red 12 and blue 56, so it is stored as 0x563412.
  EXPECT_EQ(points.GetItem(0)->Background->Color.Color, 0x563412u);
  // A null border means that the point overrides nothing. That differs from a border that is there
  // and says "no line", as in the next entry.
  EXPECT_EQ(points.GetItem(0)->Border, nullptr);
  // The offset is rounded to a whole number: 10.4 gives 10.
  EXPECT_EQ(points.GetItem(0)->PieOffset, 10);
  // Graphic properties without a fill attribute override the line only.
  EXPECT_EQ(points.GetItem(1)->Background, nullptr);
  ASSERT_NE(points.GetItem(1)->Border, nullptr);
  EXPECT_TRUE(points.GetItem(1)->Border->IsNoLine());
  EXPECT_EQ(points.GetItem(1)->PieOffset, 0);
}

TEST_F(OdsChartSeries, SeriesStylesWithLabelsAndSymbols) {
  const std::string styles =
      "<number:number-style style:name=\"N3\"><number:number number:decimal-places=\"1\" "
      "number:min-integer-digits=\"1\"/></number:number-style>" +
      ChartStyle(
          "line",
          "<style:chart-properties chart:label-position=\"top\" "
          "chart:data-label-number=\"value-and-percentage\" "
          "chart:data-label-text=\"true\" chart:data-label-series=\"true\" loext:label-stroke=\"solid\" "
          "loext:label-stroke-color=\"#ff0000\" loext:label-stroke-opacity=\"40%\" "
          "chart:symbol-name=\"diamond\" "
          "chart:symbol-width=\"3mm\" "
          "chart:symbol-height=\"0.4cm\"><chart:label-separator><text:p><text:line-break/>"
          "</text:p></chart:label-separator></style:chart-properties><style:graphic-properties "
          "svg:stroke-color=\"#0000ff\" draw:fill-color=\"#00ff00\"/><style:text-properties "
          "fo:font-size=\"7pt\"/>",
          " style:data-style-name=\"N3\"") +
      ChartStyle("radar",
                 "<style:chart-properties/><style:graphic-properties svg:stroke-color=\"#0000ff\" "
                 "draw:fill-color=\"#00ff00\"/>") +
      ChartStyle("filled",
                 "<style:graphic-properties svg:stroke-color=\"#0000ff\" draw:fill-color=\"#00ff00\"/>") +
      ChartStyle("bar",
                 "<style:chart-properties chart:data-label-number=\"percentage\"><chart:label-separator>"
                 "<text:p>; </text:p></chart:label-separator></style:chart-properties>"
                 "<style:graphic-properties draw:fill-color=\"#00ff00\"/>");
  // Four series of different kinds share one chart, so a single read shows how each kind treats
  // the same stroke and fill colours.
  const std::string body =
      "<chart:plot-area>" + Series("chart:class=\"chart:line\" chart:style-name=\"line\"") +
      Series("chart:class=\"chart:radar\" chart:style-name=\"radar\"") +
      Series("chart:class=\"chart:filled-radar\" chart:style-name=\"filled\"") +
      Series("chart:class=\"chart:bar\" chart:style-name=\"bar\"") + "</chart:plot-area>";
  auto book = ReadChartBody(body, styles);
  const TsChart& chart = OnlyChart(*book);
  ASSERT_EQ(chart.Series.Count(), 4);

  const auto& line = dynamic_cast<const TsLineSeries&>(*chart.Series.GetItem(0));
  // N3 asks for one decimal and at least one integer digit, which gives "0.0".
  EXPECT_EQ(line.LabelFormat, "0.0");
  EXPECT_EQ(line.LabelPosition, lpAbove);
  // The word "value-and-percentage" sets two flags at once; label-text adds the category and
  // label-series the name of the series.
  EXPECT_EQ(line.DataLabels, (TsChartDataLabels{cdlValue, cdlPercentage, cdlCategory, cdlSeriesName}));
  EXPECT_EQ(line.LabelSeparator, "\r\n");
  EXPECT_EQ(line.LabelBorder.Style, clsSolid);
  EXPECT_EQ(line.LabelBorder.Color.Color, 0x0000FFu);
  // The file gives opacity and the model keeps transparency: 40% opaque is 1 - 0.4 = 0.6.
  EXPECT_NEAR(line.LabelBorder.Color.Transparency, 0.6, 1e-6);
  EXPECT_EQ(line.LabelFont.Size, 7);
  EXPECT_TRUE(line.ShowSymbols);
  EXPECT_EQ(line.Symbol, cssDiamond);
  EXPECT_NEAR(line.SymbolWidth, 3, 1e-9);
  // The height is written in another unit than the width: 0.4cm is 4 mm.
  EXPECT_NEAR(line.SymbolHeight, 4, 1e-9);
  // #0000ff is pure blue, which is 0xFF0000 with blue in the highest byte.
  EXPECT_EQ(line.Line.Color.Color, 0xFF0000u);
  // The fill of a line series is the fill of its symbols.
  EXPECT_EQ(line.SymbolFill.Style, cfsSolid);
  EXPECT_EQ(line.SymbolFill.Color.Color, 0x00FF00u);

  // An unfilled radar series shows symbols in its line colour; a filled one takes the fill.
  const auto& radar = dynamic_cast<const TsRadarSeries&>(*chart.Series.GetItem(1));
  EXPECT_EQ(radar.SymbolFill.Color.Color, 0xFF0000u);
  EXPECT_TRUE(radar.SymbolBorder.IsNoLine());
  // The symbol fill is set although no symbols are shown, because the style names no symbol. The
  // green fill of the style is not used for the series either, which stays without a fill.
  EXPECT_FALSE(radar.ShowSymbols);
  EXPECT_EQ(radar.Fill.Style, cfsNoFill);
  const auto& filled = *chart.Series.GetItem(2);
  EXPECT_EQ(filled.Fill.Style, cfsSolid);
  EXPECT_EQ(filled.Fill.Color.Color, 0x00FF00u);

  const TsChartSeries& bar = *chart.Series.GetItem(3);
  EXPECT_EQ(bar.DataLabels, TsChartDataLabels{cdlPercentage});
  EXPECT_EQ(bar.LabelSeparator, "; ");
  // Style "bar" gives no label position and no label stroke, so the position stays at its default
  // and the labels have no border.
  EXPECT_EQ(bar.LabelPosition, lpDefault);
  EXPECT_EQ(bar.Fill.Color.Color, 0x00FF00u);
  EXPECT_TRUE(bar.LabelBorder.IsNoLine());
}

// A trendline kind the model lacks (LibreOffice's moving average) is left out and said, since a
// save leaves it out.
TEST_F(OdsChartSeries, ATrendlineKindNotKnownIsLeftOutAndLogged) {
  const std::string styles = ChartStyle(
      "trend",
      "<style:chart-properties chart:regression-type=\"moving-average\" loext:regression-period=\"3\"/>");
  const std::string body =
      "<chart:plot-area>" +
      Series("chart:class=\"chart:scatter\"", "<chart:regression-curve chart:style-name=\"trend\"/>") +
      "</chart:plot-area>";
  // Only the trend line is dropped: OnlyChart still finds the chart, and its series can be looked
  // at.
  auto book = ReadChartBody(body, styles, "chart:class=\"chart:scatter\"");
  EXPECT_EQ(OnlyChart(*book).Series.GetItem(0)->Trendline.TrendlineType, tltNone);
  // Searches within the message, so other text may stand around it.
  EXPECT_NE(book->GetErrorMsg().find("Trendline kind \"moving-average\" not supported"), std::string::npos)
      << book->GetErrorMsg();
}

TEST_F(OdsChartSeries, TrendLinesAndErrorBars) {
  // There is one style for the curve, one for its equation and one for each kind of error bar.
  // "ey" gives both limits but switches on only the upper one, and "ebad" has a category that the
  // reader does not take.
  const std::string styles =
      "<number:number-style style:name=\"N4\"><number:number number:decimal-places=\"3\" "
      "number:min-integer-digits=\"1\"/></number:number-style>" +
      ChartStyle("trend",
                 "<style:graphic-properties svg:stroke-color=\"#ff0000\"/><style:chart-properties "
                 "chart:regression-name=\"Fit\" chart:regression-type=\"polynomial\" "
                 "chart:regression-max-degree=\"3\" chart:regression-extrapolate-forward=\"2.5\" "
                 "chart:regression-force-intercept=\"true\" chart:regression-intercept-value=\"1.5\"/>") +
      ChartStyle("eq",
                 "<style:chart-properties loext:regression-x-name=\"t\" loext:regression-y-name=\"v\"/>"
                 "<style:text-properties fo:font-size=\"11pt\"/>",
                 " style:data-style-name=\"N4\"") +
      ChartStyle("ey",
                 "<style:chart-properties chart:error-category=\"constant\" chart:error-lower-limit=\"1\" "
                 "chart:error-upper-limit=\"2\" chart:error-upper-indicator=\"true\"/>"
                 "<style:graphic-properties svg:stroke-color=\"#0000ff\"/>") +
      ChartStyle("ex",
                 "<style:chart-properties chart:error-category=\"cell-range\" "
                 "chart:error-lower-range=\"S.G2:S.G5\" chart:error-upper-range=\"S.H2:S.H5\" "
                 "chart:error-lower-indicator=\"true\" chart:error-upper-indicator=\"true\"/>") +
      ChartStyle("ebad",
                 "<style:chart-properties chart:error-category=\"standard-deviation\"/>"
                 "<style:graphic-properties svg:stroke-color=\"#0000ff\"/>");
  // The third error indicator has a dimension that is neither x nor y and must leave both error
  // bars alone. If it were taken for x, the cell ranges from "ex" would be replaced by constants.
  const std::string children =
      "<chart:regression-curve chart:style-name=\"trend\"><chart:equation chart:display-equation=\"true\" "
      "chart:display-r-square=\"false\" chart:style-name=\"eq\" svg:x=\"2cm\" svg:y=\"7.5mm\"/>"
      "</chart:regression-curve>"
      "<chart:error-indicator chart:dimension=\"y\" chart:style-name=\"ey\"/>"
      "<chart:error-indicator chart:dimension=\"x\" chart:style-name=\"ex\"/>"
      "<chart:error-indicator chart:dimension=\"z\" chart:style-name=\"ey\"/>";
  // The first two series get exactly the same children, so any difference in the result comes from
  // the kind of series.
  const std::string body =
      "<chart:plot-area>" + Series("chart:class=\"chart:scatter\"", children) +
      Series("chart:class=\"chart:bar\"", children) +
      Series("chart:class=\"chart:bar\"",
             "<chart:error-indicator chart:dimension=\"y\" chart:style-name=\"ebad\"/>") +
      "</chart:plot-area>";
  auto book = ReadChartBody(body, styles, "chart:class=\"chart:scatter\"");
  const TsChart& chart = OnlyChart(*book);
  ASSERT_EQ(chart.Series.Count(), 3);
  const TsChartSeries& scatter = *chart.Series.GetItem(0);
  const TsChartTrendline& trend = scatter.Trendline;
  EXPECT_EQ(trend.Title, "Fit");
  EXPECT_EQ(trend.TrendlineType, tltPolynomial);
  EXPECT_EQ(trend.PolynomialDegree, 3);
  EXPECT_EQ(trend.ExtrapolateForward, 2.5);
  // The style has no backward extrapolation, which must read as 0 and not copy the forward 2.5.
  EXPECT_EQ(trend.ExtrapolateBackward, 0);
  EXPECT_TRUE(trend.ForceYIntercept);
  EXPECT_EQ(trend.YInterceptValue, 1.5);
  EXPECT_EQ(trend.Line.Color.Color, 0x0000FFu);
  EXPECT_TRUE(trend.DisplayEquation);
  EXPECT_FALSE(trend.DisplayRSquare);
  // The equation has a style of its own, so its number format, variable names and font come from
  // "eq" and not from "trend". N4 has three decimals, which gives "0.000".
  EXPECT_EQ(trend.Equation.NumberFormat, "0.000");
  EXPECT_EQ(trend.Equation.XName, "t");
  EXPECT_EQ(trend.Equation.YName, "v");
  EXPECT_EQ(trend.Equation.Font.Size, 11);
  // 2cm is 20 mm from the left; the top is already given in millimetres.
  EXPECT_NEAR(trend.Equation.Left, 20, 1e-9);
  EXPECT_NEAR(trend.Equation.Top, 7.5, 1e-9);

  const TsChartErrorBars& y = scatter.YErrorBars;
  EXPECT_EQ(y.Kind, cebkConstant);
  // Lower goes to the negative side and upper to the positive one. The lower limit is kept even
  // though its indicator is missing and ShowNeg is false.
  EXPECT_EQ(y.ValueNeg, 1);
  EXPECT_EQ(y.ValuePos, 2);
  EXPECT_TRUE(y.ShowPos);
  EXPECT_FALSE(y.ShowNeg);
  EXPECT_EQ(y.Line.Color.Color, 0xFF0000u);
  const TsChartErrorBars& x = scatter.XErrorBars;
  EXPECT_EQ(x.Kind, cebkCellRange);
  // The two ranges differ, so swapping the lower and the upper side would be noticed.
  EXPECT_EQ(RangeText(x.RangeNeg), "S.G2:S.G5");
  EXPECT_EQ(RangeText(x.RangePos), "S.H2:S.H5");
  EXPECT_TRUE(x.GetVisible());

  // Trend lines belong to scatter and bubble series only; error bars to every series.
  const TsChartSeries& bar = *chart.Series.GetItem(1);
  EXPECT_EQ(bar.Trendline.TrendlineType, tltNone);
  EXPECT_EQ(bar.YErrorBars.Kind, cebkConstant);
  // An error category that is not known leaves the error bars unread, their line too.
  const TsChartSeries& unknown = *chart.Series.GetItem(2);
  EXPECT_EQ(unknown.YErrorBars.Kind, cebkNone);
  // Style "ebad" asks for a blue line; 0 shows that none of the style was applied.
  EXPECT_EQ(unknown.YErrorBars.Line.Color.Color, 0u);
}

}  // namespace
}  // namespace celvane
