/*
 * Checks what the reader makes of a c:ser: its cell ranges, title, formats, markers, labels, data
 * points, trend line and error bars. ReadSeries wraps the children in a series of the given chart
 * group, reads the part and returns the first series, whose class depends on that group. Some of
 * what a series holds ends up elsewhere, as category formats do on the x axis, and those tests
 * read the whole plot area instead. Features the model lacks are left out, and for trend lines and
 * error bars the tests also check the logged message.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/chart/dozChartUtils.h"
#include "tests/formats/ooxml/ooxml_chart_fixture.h"

namespace celvane::testing {
namespace {

class OoxmlChartSeriesReadTest : public OoxmlChartReadTest {
 protected:
  // The first series of a group AGroup ("c:lineChart") holding one c:ser with AChildren.
  TsChartSeries& ReadSeries(const std::string& AGroup, const std::string& AChildren,
                            const std::string& APlotExtra = "") {
    // APlotExtra stands after the group, at the level where axes belong.
    TsChart& chart = ReadPlotArea("<" + AGroup + ">" + Ser(AChildren) + "</" + AGroup + ">" + APlotExtra);
    // A group whose series is not read would make GetItem(0) meaningless, so the test ends here
    // with an exception.
    if (chart.Series.Count() == 0) throw std::runtime_error("no series");
    return *chart.Series.GetItem(0);
  }
};

TEST_F(OoxmlChartSeriesReadTest, RangesFromTheirReferences) {
  struct TCase {
    std::string Ref;
    std::string Sheet1, Sheet2;
    int32_t Row1, Col1, Row2, Col2;
  };
  // References count from 1 and the model from 0: $B$2:$B$5 is rows 1 to 4 in column 1. A single
  // cell gives two equal corners, and a span of sheets keeps its first and last names. A union of
  // areas does not fit one range, so it is left unset with -1 throughout, as an empty reference
  // is.
  const TCase cases[] = {
      {"Sheet1!$B$2:$B$5", "Sheet1", "Sheet1", 1, 1, 4, 1},
      {"'My Sheet'!$A$1", "My Sheet", "My Sheet", 0, 0, 0, 0},
      {"Sheet1:Sheet3!C3:D4", "Sheet1", "Sheet3", 2, 2, 3, 3},
      {"(Sheet1!$A$1,Sheet1!$A$3)", "", "", -1, -1, -1, -1},
      {"", "", "", -1, -1, -1, -1},
  };
  for (const TCase& c : cases) {
    const TsChartSeries& ser = ReadSeries("c:barChart", ValRef("c:val", c.Ref));
    EXPECT_EQ(ser.YRange.Sheet1, c.Sheet1) << c.Ref;
    EXPECT_EQ(ser.YRange.Sheet2, c.Sheet2) << c.Ref;
    EXPECT_EQ(ser.YRange.Row1, c.Row1) << c.Ref;
    EXPECT_EQ(ser.YRange.Col1, c.Col1) << c.Ref;
    EXPECT_EQ(ser.YRange.Row2, c.Row2) << c.Ref;
    EXPECT_EQ(ser.YRange.Col2, c.Col2) << c.Ref;
  }
}

TEST_F(OoxmlChartSeriesReadTest, TitleCategoriesAndValues) {
  const TsChartSeries& ser = ReadSeries(
      "c:lineChart",
      "<c:order val=\"3\"/><c:tx><c:v>literal</c:v><c:strRef><c:f>Sheet1!$B$1</c:f></c:strRef></c:tx>"
      "<c:cat><c:strRef><c:f>Sheet1!$A$2:$A$5</c:f></c:strRef></c:cat>" +
          ValRef("c:val", "Sheet1!$B$2:$B$5", "0.00") + ValRef("c:val", "Sheet1!$C$2:$C$5"));
  // The model's Index is the c:order of the series, not its position in the file.
  EXPECT_EQ(ser.Index, 3);
  // Only the referenced cell gives the title address; the literal c:v before it does not get in
  // the way.
  EXPECT_EQ(ser.TitleAddr.SheetName, "Sheet1");
  EXPECT_EQ(ser.TitleAddr.Row, 0);
  EXPECT_EQ(ser.TitleAddr.Col, 1);
  EXPECT_EQ(ser.LabelRange.Row1, 1);
  EXPECT_EQ(ser.LabelRange.Row2, 4);
  // Without a date axis the categories are labels only and do not become x values.
  EXPECT_TRUE(ser.XRange.IsEmpty());
  // Only the first values count.
  EXPECT_EQ(ser.YRange.Col1, 1);
  // The number format comes with the first c:val. The second has none and does not clear it.
  EXPECT_EQ(ser.LabelFormat, "0.00");
}

TEST_F(OoxmlChartSeriesReadTest, CategoryFormatsGoToTheXAxis) {
  TsChart& chart = ReadPlotArea("<c:lineChart>" + Ser(ValRef("c:cat", "Sheet1!$A$2:$A$5", "yyyy-mm-dd")) +
                                "</c:lineChart><c:dateAx>" + AxId(1) + "</c:dateAx>");
  const TsChartSeries& ser = *chart.Series.GetItem(0);
  // On a date axis the categories are x values too.
  EXPECT_EQ(ser.XRange.Row1, 1);
  EXPECT_EQ(ser.XRange.Row2, 4);
  // On the date axis the format arrives without its day part. The bar chart below has no date axis
  // and keeps the same code whole.
  EXPECT_EQ(chart.XAxis.DateTimeLabelFormat, "yyyy-mm");

  // Two series with different category formats share one x axis. The date code goes to
  // DateTimeLabelFormat and the numeric one to LabelFormat, so neither overwrites the other.
  TsChart& plain = ReadPlotArea("<c:barChart>" + Ser(ValRef("c:cat", "Sheet1!$A$2:$A$5", "yyyy-mm-dd")) +
                                Ser(ValRef("c:cat", "Sheet1!$A$2:$A$5", "0.0")) + "</c:barChart>");
  EXPECT_TRUE(plain.Series.GetItem(0)->XRange.IsEmpty());
  EXPECT_EQ(plain.XAxis.DateTimeLabelFormat, "yyyy-mm-dd");
  EXPECT_EQ(plain.XAxis.LabelFormat, "0.0");
}

TEST_F(OoxmlChartSeriesReadTest, DefaultsOfNewSeries) {
  // Seven bar series are needed to see the default colours start again, at index 6. The pie series
  // comes last, at index 7.
  TsChart& chart = ReadPlotArea("<c:barChart>" + Ser("") + Ser("") + Ser("") + Ser("") + Ser("") + Ser("") +
                                Ser("") + "</c:barChart><c:pieChart>" + Ser("") + "</c:pieChart>");
  ASSERT_EQ(chart.Series.Count(), 8);
  EXPECT_EQ(chart.Series.GetItem(0)->Fill.Style, cfsSolid);
  EXPECT_EQ(chart.Series.GetItem(0)->Fill.Color, DefaultSeriesChartColor(0));
  EXPECT_EQ(chart.Series.GetItem(6)->Fill.Color, chart.Series.GetItem(0)->Fill.Color);
  EXPECT_NE(chart.Series.GetItem(1)->Fill.Color, chart.Series.GetItem(0)->Fill.Color);
  // A bar series begins without an outline, so one appears only if the file gives it.
  EXPECT_TRUE(chart.Series.GetItem(0)->Line.IsNoLine());
  // Pies keep the model's own defaults.
  EXPECT_FALSE(chart.Series.GetItem(7)->Line.IsNoLine());
}

TEST_F(OoxmlChartSeriesReadTest, SmoothingMakesASpline) {
  struct TCase {
    std::string Group, Smooth;
    TsChartInterpolation Expected;
  };
  // c:smooth without a value counts as true. Only an explicit 0, or no element at all, leaves the
  // line straight.
  const TCase cases[] = {{"c:lineChart", "<c:smooth/>", ciCubicSpline},
                         {"c:lineChart", "<c:smooth val=\"1\"/>", ciCubicSpline},
                         {"c:lineChart", "<c:smooth val=\"0\"/>", ciStraight},
                         {"c:scatterChart", "<c:smooth val=\"1\"/>", ciCubicSpline},
                         {"c:lineChart", "", ciStraight}};
  for (const TCase& c : cases) {
    // The cast gives null if the group made another class of series, hence the assertion before
    // the members are used.
    const auto* line = dynamic_cast<const TsCustomLineSeries*>(&ReadSeries(c.Group, c.Smooth));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Interpolation, c.Expected) << c.Group << c.Smooth;
  }
}

TEST_F(OoxmlChartSeriesReadTest, Markers) {
  struct TCase {
    std::string Marker;
    bool Shown;
    TsChartSeriesSymbol Symbol;
    double Size;
  };
  // A marker element shows the symbols unless its symbol is "none", and a series without the
  // element has them hidden. Size 7 is in points, 7 * 25.4 / 72 = 2.47 mm, while a missing size
  // leaves 2.5 mm. A missing symbol stays a rectangle, and "picture", which has no counterpart
  // here, becomes an asterisk.
  const TCase cases[] = {
      {"<c:marker><c:symbol val=\"none\"/></c:marker>", false, cssRect, 2.5},
      {"<c:marker><c:size val=\"7\"/></c:marker>", true, cssRect, 7 * 0.35277777777777775},
      {"<c:marker><c:symbol val=\"diamond\"/></c:marker>", true, cssDiamond, 2.5},
      {"<c:marker><c:symbol val=\"picture\"/></c:marker>", true, cssAsterisk, 2.5},
      {"", false, cssRect, 2.5},
  };
  for (const TCase& c : cases) {
    const auto* line = dynamic_cast<const TsCustomLineSeries*>(&ReadSeries("c:lineChart", c.Marker));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->ShowSymbols, c.Shown) << c.Marker;
    EXPECT_EQ(line->Symbol, c.Symbol) << c.Marker;
    EXPECT_DOUBLE_EQ(line->SymbolWidth, c.Size) << c.Marker;
    EXPECT_DOUBLE_EQ(line->SymbolHeight, c.Size) << c.Marker;
  }
  // A reference cast throws on the wrong class, so no null check is needed here.
  const auto& marked = dynamic_cast<const TsCustomLineSeries&>(ReadSeries(
      "c:lineChart",
      "<c:marker><c:spPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></c:spPr></c:marker>"));
  EXPECT_EQ(marked.SymbolFill.Style, cfsSolid);
  EXPECT_EQ(marked.SymbolFill.Color.Color, 0x00FF00u);
}

TEST_F(OoxmlChartSeriesReadTest, DataLabels) {
  // The flags set to 0 must not add a label part: showPercent is present but off. The format of
  // the values follows the labels in the series, which is the order that could overwrite theirs.
  const TsChartSeries& ser = ReadSeries(
      "c:pieChart",
      "<c:dLbls><c:numFmt formatCode=\"0.0%\" sourceLinked=\"0\"/><c:txPr><a:bodyPr/><a:p><a:pPr>"
      "<a:defRPr sz=\"1100\" b=\"1\"/></a:pPr></a:p></c:txPr><c:dLblPos val=\"outEnd\"/>"
      "<c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/><c:showPercent val=\"0\"/><c:showCatName val=\"1\"/>"
      "<c:separator>a\nb</c:separator></c:dLbls>" +
          ValRef("c:val", "Sheet1!$B$2:$B$5", "General"));
  // The parentheses keep the macro from taking the comma inside the braces as the end of an
  // argument.
  EXPECT_EQ(ser.DataLabels, (TsChartDataLabels{cdlValue, cdlCategory}));
  // The labels' own format wins over that of the cells, which follow them.
  EXPECT_EQ(ser.LabelFormat, "0.0%");
  EXPECT_EQ(ser.LabelFont.Size, 11);
  EXPECT_TRUE(ser.LabelFont.Style.Contains(fssBold));
  EXPECT_EQ(ser.LabelPosition, lpOutside);
  // A line feed in the separator comes back as carriage return and line feed.
  EXPECT_EQ(ser.LabelSeparator, "a\r\nb");
}

TEST_F(OoxmlChartSeriesReadTest, DataLabelCalloutShapes) {
  const struct {
    const char* Prst;
    TsChartLabelCalloutShape Shape;
  } cases[] = {{"rect", lcsRectangle},
               {"roundRect", lcsRoundRect},
               {"ellipse", lcsEllipse},
               {"leftArrowCallout", lcsLeftArrow},
               {"upArrowCallout", lcsUpArrow},
               {"rightArrowCallout", lcsRightArrow},
               {"downArrowCallout", lcsDownArrow},
               {"wedgeRectCallout", lcsRectangleWedge},
               {"wedgeRoundRectCallout", lcsRoundRectWedge},
               {"wedgeEllipseCallout", lcsEllipseWedge},
               {"cloudCallout", lcsRectangle}};
  // The shape is found inside the extension, after an element that does not matter here.
  // "cloudCallout" has no counterpart and falls back to the rectangle.
  for (const auto& c : cases) {
    // Any prefix bound to the 2012 chart extension will do.
    const TsChartSeries& ser = ReadSeries(
        "c:barChart",
        std::string("<c:dLbls><c:showVal val=\"1\"/><c:extLst><c:ext uri=\"{CE6537A1-D6FC-4f65-9D91-"
                    "7224C49458BB}\" xmlns:e=\"http://schemas.microsoft.com/office/drawing/2012/chart\">"
                    "<e:layout/><e:spPr><a:prstGeom prst=\"") +
            c.Prst + "\"><a:avLst/></a:prstGeom></e:spPr></c:ext></c:extLst></c:dLbls>");
    // Both are checked so that reading the extension is seen not to disturb the ordinary label
    // flags.
    EXPECT_EQ(ser.LabelCalloutShape, c.Shape) << c.Prst;
    EXPECT_EQ(ser.DataLabels, TsChartDataLabels{cdlValue}) << c.Prst;
  }
  // Labels without the extension keep the plain rectangle.
  EXPECT_EQ(ReadSeries("c:barChart", "<c:dLbls><c:showVal val=\"1\"/></c:dLbls>").LabelCalloutShape,
            lcsRectangle);
}

TEST_F(OoxmlChartSeriesReadTest, DataPointStyles) {
  // Four points are given, but the index "x" is no number and that point is dropped, which leaves
  // three. The list positions 0, 1 and 2 therefore belong to the points 2, 3 and 4.
  const TsChartSeries& ser =
      ReadSeries("c:pieChart",
                 "<c:dPt><c:idx val=\"2\"/><c:explosion val=\"20\"/></c:dPt>"
                 "<c:dPt><c:idx val=\"x\"/><c:explosion val=\"5\"/></c:dPt>"
                 "<c:dPt><c:idx val=\"3\"/><c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
                 "</c:spPr></c:dPt>"
                 "<c:dPt><c:idx val=\"4\"/><c:spPr><a:noFill/><a:ln w=\"12700\"/></c:spPr></c:dPt>");
  ASSERT_EQ(ser.DataPointStyles.Count(), 3);
  // What a point's c:spPr leaves out it takes from its series.
  const TsChartDataPointStyle* first = ser.DataPointStyles.GetItem(0);
  EXPECT_EQ(first->DataPointIndex, 2);
  EXPECT_EQ(first->PieOffset, 20);
  // A null Background or Border is how the model says that the point follows its series.
  EXPECT_FALSE(first->Background);
  EXPECT_FALSE(first->Border);
  const TsChartDataPointStyle* red = ser.DataPointStyles.GetItem(1);
  ASSERT_TRUE(red->Background);
  EXPECT_EQ(red->Background->Color.Color, 0x0000FFu);
  // Without c:explosion the slice is not moved out, so the offset is 0.
  EXPECT_EQ(red->PieOffset, 0);
  EXPECT_FALSE(red->Border);
  const TsChartDataPointStyle* empty = ser.DataPointStyles.GetItem(2);
  // An a:noFill is a choice of its own: the background exists and has the style cfsNoFill, unlike
  // the null of the first point. Both pointers are asserted before they are used.
  ASSERT_TRUE(empty->Background && empty->Border);
  EXPECT_EQ(empty->Background->Style, cfsNoFill);
  EXPECT_NEAR(empty->Border->Width, 25.4 / 72, 1e-6);
}

TEST_F(OoxmlChartSeriesReadTest, Trendlines) {
  struct TCase {
    std::string Type;
    TsTrendlineType Expected;
    std::string Log;
  };
  // The model has no moving average: the loss is said, since a save leaves it out.
  for (const TCase& c :
       {TCase{"linear", tltLinear, ""}, TCase{"log", tltLogarithmic, ""}, TCase{"exp", tltExponential, ""},
        TCase{"power", tltPower, ""}, TCase{"poly", tltPolynomial, ""},
        TCase{"movingAvg", tltNone,
              "Trendline kind \"movingAvg\" not supported; the series is read without it."}}) {
    const TsChartSeries& ser =
        ReadSeries("c:scatterChart", "<c:trendline><c:trendlineType val=\"" + c.Type + "\"/></c:trendline>");
    EXPECT_EQ(ser.Trendline.TrendlineType, c.Expected) << c.Type;
    // For the supported kinds the log has to stay empty, so a message about one of them would fail
    // here too.
    EXPECT_EQ(Log(), c.Log) << c.Type;
  }
  // A polynomial trend line with its optional settings filled in, on a bar series, to show that
  // trend lines are not limited to scatter charts.
  const TsChartSeries& ser = ReadSeries(
      "c:barChart",
      "<c:trendline><c:name>fit</c:name><c:spPr><a:ln w=\"25400\"/></c:spPr><c:trendlineType val=\"poly\"/>"
      "<c:order val=\"3\"/><c:period val=\"2\"/><c:forward val=\"1.5\"/><c:backward val=\"0.5\"/>"
      "<c:intercept val=\"2\"/><c:dispRSqr val=\"1\"/><c:dispEq val=\"0\"/><c:trendlineLbl>"
      "<c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/><c:x val=\"0.25\"/>"
      "<c:y val=\"0.5\"/></c:manualLayout></c:layout>"
      "<c:numFmt formatCode=\"0.00\" sourceLinked=\"0\"/><c:txPr><a:bodyPr/><a:p><a:pPr>"
      "<a:defRPr sz=\"700\" i=\"1\"/></a:pPr></a:p></c:txPr></c:trendlineLbl></c:trendline>");
  const TsChartTrendline& t = ser.Trendline;
  EXPECT_EQ(t.Title, "fit");
  // 25400 EMU are 2 points, 2 * 25.4 / 72 = 0.7056 mm.
  EXPECT_NEAR(t.Line.Width, 0.7056, 1e-4);
  EXPECT_EQ(t.PolynomialDegree, 3);
  EXPECT_EQ(t.ExtrapolateForward, 1.5);
  EXPECT_EQ(t.ExtrapolateBackward, 0.5);
  // The presence of c:intercept is what forces the intercept; its value is kept beside the flag.
  EXPECT_TRUE(t.ForceYIntercept);
  EXPECT_EQ(t.YInterceptValue, 2);
  EXPECT_TRUE(t.DisplayRSquare);
  // The equation is off, yet the format, font and place of its label are still read, as the checks
  // below show.
  EXPECT_FALSE(t.DisplayEquation);
  EXPECT_EQ(t.Equation.NumberFormat, "0.00");
  EXPECT_EQ(t.Equation.Font.Size, 7);
  EXPECT_TRUE(t.Equation.Font.Style.Contains(fssItalic));
  // The place is a fraction of the chart's size.
  const TsWorkbook& book = *ser.Chart()->Workbook;
  // The chart's size is in the workbook's units and the equation's place in millimetres, so the
  // size is converted before the fraction is taken. A chart 120 mm wide would put x = 0.25 at 30
  // mm.
  EXPECT_NEAR(t.Equation.Left, 0.25 * book.ConvertUnits(ser.Chart()->Width, book.Units(), suMillimeters),
              1e-9);
  EXPECT_NEAR(t.Equation.Top, 0.5 * book.ConvertUnits(ser.Chart()->Height, book.Units(), suMillimeters),
              1e-9);
  // A place moved from where a renderer would put it says nothing the model can keep.
  const TsChartSeries& moved = ReadSeries(
      "c:scatterChart",
      "<c:trendline><c:trendlineType val=\"linear\"/><c:dispEq val=\"1\"/><c:trendlineLbl><c:layout>"
      "<c:manualLayout><c:x val=\"0.1\"/><c:y val=\"0.1\"/></c:manualLayout></c:layout></c:trendlineLbl>"
      "</c:trendline>");
  EXPECT_TRUE(moved.Trendline.Equation.IsDefaultPosition());
  // Pies have no trend lines.
  EXPECT_EQ(ReadSeries("c:pieChart", "<c:trendline><c:trendlineType val=\"linear\"/></c:trendline>")
                .Trendline.TrendlineType,
            tltNone);
}

TEST_F(OoxmlChartSeriesReadTest, ErrorBars) {
  // Two sets of error bars in one series: constant ones on x that point one way, and y bars with a
  // cell range for each side.
  const TsChartSeries& ser = ReadSeries(
      "c:scatterChart",
      "<c:errBars><c:errDir val=\"x\"/><c:errBarType val=\"plus\"/><c:errValType val=\"fixedVal\"/>"
      "<c:noEndCap val=\"1\"/><c:val val=\"2.5\"/></c:errBars>"
      "<c:errBars><c:errBarType val=\"both\"/><c:errValType val=\"cust\"/><c:plus>"
      "<c:numRef><c:f>Sheet1!$C$2:$C$5</c:f></c:numRef></c:plus><c:minus><c:numRef><c:f>Sheet1!$D$2:$D$5</"
      "c:f></c:numRef></c:minus>"
      "<c:spPr><a:ln w=\"12700\"/></c:spPr></c:errBars>");
  EXPECT_EQ(ser.XErrorBars.Kind, cebkConstant);
  EXPECT_TRUE(ser.XErrorBars.ShowPos);
  // "plus" shows the positive side only. The single c:val goes to that side and the hidden side
  // keeps 0.
  EXPECT_FALSE(ser.XErrorBars.ShowNeg);
  EXPECT_EQ(ser.XErrorBars.ValuePos, 2.5);
  EXPECT_EQ(ser.XErrorBars.ValueNeg, 0);
  // The file's flag is the reverse of the model's: noEndCap set to 1 means ShowEndCap is off.
  EXPECT_FALSE(ser.XErrorBars.ShowEndCap);
  // Without a direction they are the y bars.
  EXPECT_EQ(ser.YErrorBars.Kind, cebkCellRange);
  EXPECT_TRUE(ser.YErrorBars.ShowPos && ser.YErrorBars.ShowNeg);
  // Columns C and D, counted from 0. Their difference shows that c:plus and c:minus were not
  // swapped.
  EXPECT_EQ(ser.YErrorBars.RangePos.Col1, 2);
  EXPECT_EQ(ser.YErrorBars.RangeNeg.Col1, 3);
  EXPECT_NEAR(ser.YErrorBars.Line.Width, 0.35277777777777775, 1e-6);
  EXPECT_EQ(Log(), "");
}

TEST_F(OoxmlChartSeriesReadTest, UnsupportedErrorBarKindsAreHiddenAndLogged) {
  struct TCase {
    std::string Kind, Message;
  };
  // The messages are compared whole, and only the one for "stdErr" ends with a full stop.
  for (const TCase& c : {TCase{"stdErr", "Error bar kind \"stdErr\" not supported."},
                         TCase{"stdDev", "Error bar kind \"stdDev\" not supported"}}) {
    const TsChartSeries& ser = ReadSeries("c:barChart",
                                          "<c:errBars><c:errDir val=\"y\"/><c:errBarType val=\"both\"/>"
                                          "<c:errValType val=\"" +
                                              c.Kind + "\"/></c:errBars>");
    // The bar type "both" would show the two sides, but an unsupported kind has no lengths to
    // draw, so the bars end up hidden.
    EXPECT_FALSE(ser.YErrorBars.GetVisible()) << c.Kind;
    // The text is exactly this row's message, so the log of the previous read must not carry over.
    EXPECT_EQ(Log(), c.Message);
  }
}

}  // namespace
}  // namespace celvane::testing
