/*
 * Checks how the ODS reader turns the titles, legend, axes and number styles of a chart object
 * into fields of a TsChart. A test joins style and body XML as strings, has ReadChartBody pack
 * them into a package with one object and read it back, and compares the chart that OnlyChart
 * returns. That reference points at the workbook's chart, so the book is kept in a local while the
 * chart is looked at. Lengths are expected in millimetres and colours with red in the lowest byte.
 */
#include "tests/formats/ods/chart_fixture.h"

namespace celvane {
namespace {

class OdsChartBody : public testing::OdsChartTest {
 protected:
  // AStyle is written whether or not a style of that name is given, so a test can also name an
  // undefined one.
  static std::string Axis(const char* AName, const std::string& AStyle, const std::string& AChildren = "") {
    return std::string("<chart:axis chart:name=\"") + AName + "\" chart:style-name=\"" + AStyle + "\">" +
           AChildren + "</chart:axis>";
  }
};

TEST_F(OdsChartBody, TitlesLegendAndChartProperties) {
  const std::string styles =
      ChartStyle("t",
                 "<style:chart-properties style:rotation-angle=\"14.6\"/><style:text-properties "
                 "fo:font-size=\"13pt\" fo:font-weight=\"bold\"/>") +
      ChartStyle("l",
                 "<style:graphic-properties draw:fill=\"solid\" draw:fill-color=\"#eeeeee\" "
                 "draw:stroke=\"solid\"/><style:text-properties fo:font-family=\"Carlito\"/>") +
      ChartStyle("c", "<style:graphic-properties draw:fill-color=\"#ffff00\"/>") +
      ChartStyle("p",
                 "<style:chart-properties chart:stacked=\"true\" chart:percentage=\"true\" "
                 "chart:interpolation=\"b-spline\" chart:vertical=\"true\" chart:angle-offset=\"30\"/>");
  // The title splits its text in several ways: a nested span, a space element, a line break and a
  // second paragraph. Its x is a length and its y a percentage, so one coordinate is taken and the
  // other is not.
  const std::string body =
      "<chart:title svg:x=\"5.004cm\" svg:y=\"10%\" chart:style-name=\"t\"><text:p>First "
      "<text:span>line</text:span></text:p><text:p>second<text:s/>and<text:line-break/>third</text:p></"
      "chart:title>"
      "<chart:subtitle><text:p>Sub</text:p></chart:subtitle>"
      "<chart:legend chart:legend-position=\"bottom\" svg:x=\"1in\" svg:y=\"2mm\" loext:overlay=\"true\" "
      "chart:style-name=\"l\"/>"
      "<chart:plot-area chart:style-name=\"p\"><chart:series "
      "chart:class=\"chart:circle\"/></chart:plot-area>";
  // The third argument replaces the default chart:class attribute, so the class has to be given
  // again beside the style name.
  auto book = ReadChartBody(body, styles, "chart:class=\"chart:circle\" chart:style-name=\"c\"");
  const TsChart& chart = OnlyChart(*book);
  // A new paragraph and a text:line-break both become "\r\n", and text:s becomes one space, so the
  // second paragraph reads "second and", a break, then "third".
  EXPECT_EQ(chart.Title.Caption, "First line\r\nsecond and\r\nthird");
  EXPECT_NEAR(chart.Title.PosX, 50.04, 1e-9);
  EXPECT_EQ(chart.Title.PosY, 0);  // a percentage is no position
  // The angle is rounded, not cut off: 14.6 gives 15.
  EXPECT_EQ(chart.Title.RotationAngle, 15);
  EXPECT_EQ(chart.Title.Font.Size, 13);
  EXPECT_TRUE(chart.Title.Font.Style.Contains(fssBold));
  // Style "t" names no font family, so taking its size and weight must leave the family as it was.
  EXPECT_EQ(chart.Title.Font.FontName, "Liberation Sans");
  EXPECT_EQ(chart.SubTitle.Caption, "Sub");

  EXPECT_TRUE(chart.Legend.GetVisible());
  EXPECT_EQ(chart.Legend.Position, legBottom);
  EXPECT_NEAR(chart.Legend.PosX, 25.4, 1e-9);
  EXPECT_NEAR(chart.Legend.PosY, 2, 1e-9);
  EXPECT_TRUE(chart.Legend.CanOverlapPlotArea);
  EXPECT_EQ(chart.Legend.Background->Color.Color, 0xEEEEEEu);
  EXPECT_EQ(chart.Legend.Font.FontName, "Carlito");

  // The chart's own style: its border hidden, its background read.
  EXPECT_TRUE(chart.Border->IsNoLine());
  // #ffff00 has red ff, green ff and blue 00; with red in the lowest byte that is 0x00FFFF.
  EXPECT_EQ(chart.Background->Color.Color, 0x00FFFFu);
  EXPECT_EQ(chart.StackMode, csmPercentStacked);
  EXPECT_EQ(chart.Interpolation, ciBSpline);
  EXPECT_TRUE(chart.RotatedAxes);
  ASSERT_EQ(chart.Series.Count(), 1);
  // The angle offset stands in the plot area's style but is kept by the pie series. The cast to a
  // reference throws if the series has another class, which fails the test as well.
  EXPECT_EQ(dynamic_cast<const TsPieSeries&>(*chart.Series.GetItem(0)).StartAngle, 30);
}

// A legend without a position stays hidden.
TEST_F(OdsChartBody, ALegendWithoutAPositionIsHidden) {
  // These are no position attribute, a value that is not accepted as a position, and no legend
  // element at all. None of them may cost the chart itself, which OnlyChart checks.
  for (const char* legend : {"<chart:legend/>", "<chart:legend chart:legend-position=\"top-start\"/>", ""}) {
    auto book = ReadChartBody(legend);
    EXPECT_FALSE(OnlyChart(*book).Legend.GetVisible()) << legend;
  }
}

struct TAxisCase {
  const char* Props;
  TsChartAxisPosition Position;
  double PositionValue;
  TsChartAxisTicks MajorTicks;
  TsChartAxisTicks MinorTicks;
};

TEST_F(OdsChartBody, AxisPositionsAndTickMarks) {
  // Rows without tick attributes expect major ticks outside and no minor ones, so the last row
  // must switch the outer ones off to get an empty set. Position "0" is the start of the axis and
  // not a value; "2.5" is a value and is kept in PositionValue, which is 0 in the other rows.
  const TAxisCase cases[] = {
      {"chart:axis-position=\"0\"", capStart, 0, {catOutside}, {}},
      {"chart:axis-position=\"start\"", capStart, 0, {catOutside}, {}},
      {"chart:axis-position=\"end\"", capEnd, 0, {catOutside}, {}},
      {"chart:axis-position=\"2.5\"", capValue, 2.5, {catOutside}, {}},
      {"chart:tick-marks-major-inner=\"true\" chart:tick-marks-major-outer=\"true\" "
       "chart:tick-marks-minor-inner=\"true\"",
       capStart,
       0,
       {catInside, catOutside},
       {catInside}},
      {"chart:tick-marks-major-outer=\"false\"", capStart, 0, {}, {}},
  };
  for (const TAxisCase& c : cases) {
    auto book = ReadChartBody("<chart:plot-area>" + Axis("primary-y", "a") + "</chart:plot-area>",
                              ChartStyle("a", std::string("<style:chart-properties ") + c.Props + "/>"));
    const TsChartAxis& axis = OnlyChart(*book).YAxis;
    // No attribute asks for the axis to be shown; its element being there is enough.
    EXPECT_TRUE(axis.GetVisible());
    EXPECT_EQ(axis.Position, c.Position) << c.Props;
    EXPECT_EQ(axis.PositionValue, c.PositionValue) << c.Props;
    EXPECT_EQ(axis.MajorTicks, c.MajorTicks) << c.Props;
    EXPECT_EQ(axis.MinorTicks, c.MinorTicks) << c.Props;
  }
}

TEST_F(OdsChartBody, AxesWithTheirScalesTitlesGridsAndCategories) {
  const std::string styles =
      ChartStyle("x",
                 "<style:chart-properties chart:display-label=\"false\" chart:reverse-direction=\"true\" "
                 "style:rotation-angle=\"45\" chart:gap-width=\"120\" chart:overlap=\"-20\"/>"
                 "<style:graphic-properties svg:stroke-color=\"#ff0000\"/><style:text-properties "
                 "fo:font-size=\"8pt\"/>") +
      ChartStyle("y",
                 "<style:chart-properties chart:logarithmic=\"true\" chart:minimum=\"1\" "
                 "chart:maximum=\"1000\" chart:interval-major=\"10\" chart:interval-minor-divisor=\"5\"/>") +
      ChartStyle("g", "<style:graphic-properties svg:stroke-color=\"#00ff00\"/>") +
      ChartStyle("t", "<style:text-properties fo:font-style=\"italic\"/>");
  // The last grid of the y axis has a class that is neither major nor minor and must not disturb
  // the other two. The secondary y axis names a style that is not defined here and must still be
  // read.
  const std::string body =
      "<chart:plot-area>" +
      Axis("primary-x", "x",
           "<chart:title chart:style-name=\"t\"><text:p>Months</text:p></chart:title><chart:categories "
           "table:cell-range-address=\"Sheet1.$A$2:.$A$5\"/><chartooo:date-scale/>") +
      Axis("primary-y", "y",
           "<chart:grid chart:class=\"major\" chart:style-name=\"g\"/><chart:grid "
           "chart:class=\"minor\"/><chart:grid chart:class=\"sideways\"/>") +
      Axis("secondary-y", "none") + "</chart:plot-area>";
  auto book = ReadChartBody(body, styles);
  const TsChart& chart = OnlyChart(*book);
  const TsChartAxis& x = chart.XAxis;
  // "false" does not hide the labels that are shown.
  EXPECT_TRUE(x.ShowLabels);
  EXPECT_TRUE(x.Inverted);
  EXPECT_EQ(x.LabelRotation, 45);
  EXPECT_EQ(x.LabelFont.Size, 8);
  EXPECT_EQ(x.AxisLine.Color.Color, 0x0000FFu);
  EXPECT_EQ(x.Title.Caption, "Months");
  // A title that is not bold does not say so: the model's bold axis title goes.
  EXPECT_EQ(x.Title.Font.Style, TsFontStyles{fssItalic});
  // The $ signs are dropped, and the end cell ".$A$5", written without a sheet, takes the sheet of
  // the start cell.
  EXPECT_EQ(RangeText(x.CategoryRange), "Sheet1.A2:Sheet1.A5");
  EXPECT_TRUE(x.DateTimeAxis);
  EXPECT_TRUE(x.MajorGridLines.IsNoLine());
  // Gap width and overlap are written in the style of the x axis but belong to the whole chart in
  // the model.
  EXPECT_EQ(chart.BarGapWidthPercent, 120);
  EXPECT_EQ(chart.BarOverlapPercent, -20);

  const TsChartAxis& y = chart.YAxis;
  EXPECT_TRUE(y.Logarithmic);
  EXPECT_FALSE(y.AutomaticMin);
  EXPECT_EQ(y.Min, 1);
  EXPECT_FALSE(y.AutomaticMax);
  EXPECT_EQ(y.Max, 1000);
  EXPECT_FALSE(y.AutomaticMajorInterval);
  EXPECT_EQ(y.MajorInterval, 10);
  EXPECT_EQ(y.MinorCount, 5);
  EXPECT_EQ(y.MajorGridLines.Style, clsSolid);
  EXPECT_EQ(y.MajorGridLines.Color.Color, 0x00FF00u);
  EXPECT_EQ(y.MinorGridLines.Style, clsSolid);
  // The minor grid names no style and is expected in light grey, while the major one takes its
  // green from style "g".
  EXPECT_EQ(y.MinorGridLines.Color.Color, 0xC0C0C0u);

  EXPECT_TRUE(chart.Y2Axis.GetVisible());
  EXPECT_FALSE(chart.X2Axis.GetVisible());
  EXPECT_TRUE(chart.PlotArea.Border->IsNoLine());
  EXPECT_TRUE(chart.Floor.Border->IsNoLine());
}

struct TLabelFormatCase {
  const char* PlotStyle;
  const char* Axis;
  const char* LabelFormat;
  const char* PercentFormat;
  const char* DateFormat;
};

// A percent-stacked chart's y axes take their number style as percent format, a date style goes to the
// date format of any axis.
TEST_F(OdsChartBody, NumberStylesOfAxes) {
  // Style N1 goes to just one of the two formats. On a y axis of a percent-stacked chart it
  // becomes the percent format and LabelFormat stays empty; in the other two rows it becomes
  // LabelFormat and the percent format stays "0%".
  const TLabelFormatCase cases[] = {
      {"chart:percentage=\"true\"", "primary-y", "", "0.00", ""},
      {"chart:percentage=\"true\"", "secondary-y", "", "0.00", ""},
      {"chart:percentage=\"true\"", "primary-x", "0.00", "0%", ""},
      {"chart:stacked=\"true\"", "primary-y", "0.00", "0%", ""},
  };
  const std::string numberStyles =
      "<number:number-style style:name=\"N1\"><number:number number:decimal-places=\"2\" "
      "number:min-integer-digits=\"1\"/></number:number-style>"
      "<number:date-style style:name=\"N2\"><number:year number:style=\"long\"/><number:text>-</number:text>"
      "<number:month number:style=\"long\"/><number:text>-</number:text><number:day "
      "number:style=\"long\"/></number:date-style>";
  for (const TLabelFormatCase& c : cases) {
    // ChartStyle appends the extra attributes directly behind the family attribute, so their text
    // must begin with a space or the XML is not well formed.
    const std::string styles = numberStyles +
                               ChartStyle("p", std::string("<style:chart-properties ") + c.PlotStyle + "/>") +
                               ChartStyle("a", "", " style:data-style-name=\"N1\"");
    auto book = ReadChartBody(
        "<chart:plot-area chart:style-name=\"p\">" + Axis(c.Axis, "a") + "</chart:plot-area>", styles);
    const TsChart& chart = OnlyChart(*book);
    // The string_view compares the characters; two const char* would be compared by address.
    const TsChartAxis& axis = std::string_view(c.Axis) == "primary-y"     ? chart.YAxis
                              : std::string_view(c.Axis) == "secondary-y" ? chart.Y2Axis
                                                                          : chart.XAxis;
    EXPECT_EQ(axis.LabelFormat, c.LabelFormat) << c.Axis << " " << c.PlotStyle;
    EXPECT_EQ(axis.PercentLabelFormat, c.PercentFormat) << c.Axis << " " << c.PlotStyle;
    EXPECT_FALSE(axis.DateTimeAxis);
  }
  const std::string styles = numberStyles + ChartStyle("a", "", " style:data-style-name=\"N2\"");
  auto book = ReadChartBody("<chart:plot-area>" + Axis("primary-y", "a") + "</chart:plot-area>", styles);
  const TsChartAxis& y = OnlyChart(*book).YAxis;
  EXPECT_TRUE(y.DateTimeAxis);
  // The long year, month and day give yyyy, mm and dd, joined by the two "-" text parts.
  EXPECT_EQ(y.DateTimeLabelFormat, "yyyy-mm-dd");
  EXPECT_EQ(y.LabelFormat, "");
}

}  // namespace
}  // namespace celvane
