/*
 * Feeds small hand-built chart parts to the reader and checks what reaches the model for axes,
 * titles, the legend and fonts. The string helpers of the test class wrap a fragment in the
 * DrawingML around it, ReadXAxis or ReadChart takes it through the reader, and the tests look at
 * the chart that comes back. Angles in the XML are 60000ths of a degree and change their sign in
 * the model, and font sizes are hundredths of a point. Colours are written RRGGBB but have red in
 * the lowest byte in the model.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/formats/ooxml/ooxml_chart_fixture.h"

namespace celvane::testing {
namespace {

class OoxmlChartAxisReadTest : public OoxmlChartReadTest {
 protected:
  // The x axis of a bar chart whose category axis holds AChildren.
  TsChartAxis& ReadXAxis(const std::string& AChildren) {
    // The reference points into the chart of this read, so the checks on one axis come before the
    // next call.
    TsChart& chart = ReadPlotArea(Axis("c:catAx", 1, AChildren));
    return chart.XAxis;
  }
  // ABodyPr and ADefRPr are whole elements, not attributes: the first carries the rotation of the
  // text, the second its font.
  static std::string TxPr(const std::string& ABodyPr, const std::string& ADefRPr = "<a:defRPr/>") {
    return "<c:txPr>" + ABodyPr + "<a:lstStyle/><a:p><a:pPr>" + ADefRPr +
           "</a:pPr><a:endParaRPr/></a:p></c:txPr>";
  }
  static std::string Rich(const std::string& ABodyPr, const std::string& AParagraphs) {
    return "<c:tx><c:rich>" + ABodyPr + "<a:lstStyle/>" + AParagraphs + "</c:rich></c:tx>";
  }
  // The run's own a:rPr holds nothing but a language, so a font found by a test can only come from
  // ADefRPr.
  static std::string Para(const std::string& AText, const std::string& ADefRPr = "") {
    return "<a:p><a:pPr>" + ADefRPr + "</a:pPr><a:r><a:rPr lang=\"en-US\"/><a:t>" + AText +
           "</a:t></a:r></a:p>";
  }
};

TEST_F(OoxmlChartAxisReadTest, LabelFormats) {
  struct TCase {
    std::string Code;
    std::string LabelFormat, DateFormat;
    bool DateAxis;
  };
  // Both spellings of the month-first date give way to the workbook's own short date format and
  // still count as a plain label format. The time format goes to DateTimeLabelFormat instead and
  // makes the axis a date axis, while General leaves both formats empty.
  const TCase cases[] = {
      {"mm/dd/yyyy", "dd.mm.yyyy", "", false},
      {"m/d/yyyy", "dd.mm.yyyy", "", false},
      {"General", "", "", false},
      {"0.00%", "0.00%", "", false},
      {"hh:mm", "", "hh:mm", true},
  };
  for (const TCase& c : cases) {
    // Must be set before the read, because the reader takes the replacement for the date codes
    // from it.
    FBook.FormatSettings().ShortDateFormat = "dd.mm.yyyy";
    const TsChartAxis& axis = ReadXAxis("<c:numFmt formatCode=\"" + c.Code + "\" sourceLinked=\"1\"/>");
    EXPECT_EQ(axis.LabelFormat, c.LabelFormat) << c.Code;
    EXPECT_EQ(axis.DateTimeLabelFormat, c.DateFormat) << c.Code;
    EXPECT_EQ(axis.DateTimeAxis, c.DateAxis) << c.Code;
  }
}

TEST_F(OoxmlChartAxisReadTest, ScalingIntervalsAndCrossing) {
  // The maximum is a number and ends the automatic limit, while the minimum "x" is not and leaves
  // it on. The two units differ at zero: a major unit of 0 keeps the interval automatic, but a
  // minor unit of 0 is taken as a fixed interval of 0.
  const TsChartAxis& axis = ReadXAxis(
      "<c:scaling><c:logBase val=\"10\"/><c:orientation val=\"maxMin\"/><c:max val=\"100\"/><c:min "
      "val=\"x\"/>"
      "</c:scaling><c:majorUnit val=\"0\"/><c:minorUnit val=\"0\"/><c:crosses val=\"autoZero\"/>");
  EXPECT_TRUE(axis.Logarithmic);
  EXPECT_EQ(axis.LogBase, 10);
  EXPECT_TRUE(axis.Inverted);
  EXPECT_FALSE(axis.AutomaticMax);
  EXPECT_EQ(axis.Max, 100);
  EXPECT_TRUE(axis.AutomaticMin);
  EXPECT_TRUE(axis.AutomaticMajorInterval);
  EXPECT_FALSE(axis.AutomaticMinorInterval);
  EXPECT_EQ(axis.MinorInterval, 0);
  EXPECT_EQ(axis.Position, capStart);

  // The other crossings: "max" puts the axis at the end, and c:crossesAt puts it at a value, which
  // is kept in PositionValue.
  const TsChartAxis& other = ReadXAxis("<c:crosses val=\"max\"/><c:majorUnit val=\"2.5\"/>");
  EXPECT_EQ(other.Position, capEnd);
  EXPECT_FALSE(other.AutomaticMajorInterval);
  EXPECT_EQ(other.MajorInterval, 2.5);
  const TsChartAxis& at = ReadXAxis("<c:crossesAt val=\"3.5\"/>");
  EXPECT_EQ(at.Position, capValue);
  EXPECT_EQ(at.PositionValue, 3.5);
}

TEST_F(OoxmlChartAxisReadTest, TickMarksGridLinesAndAxisLine) {
  struct TCase {
    std::string Word;
    TsChartAxisTicks Ticks;
  };
  // One word is used for both kinds of tick. "cross" stands for inside and outside together, and
  // the unknown word "sideways" gives no ticks, just as "none" does.
  for (const TCase& c : {TCase{"none", {}}, TCase{"in", {catInside}}, TCase{"out", {catOutside}},
                         TCase{"cross", {catInside, catOutside}}, TCase{"sideways", {}}}) {
    const TsChartAxis& axis =
        ReadXAxis("<c:majorTickMark val=\"" + c.Word + "\"/><c:minorTickMark val=\"" + c.Word + "\"/>");
    EXPECT_EQ(axis.MajorTicks, c.Ticks) << c.Word;
    EXPECT_EQ(axis.MinorTicks, c.Ticks) << c.Word;
  }
  // The major grid lines have a filled line and become solid. The minor ones are present but have
  // no c:spPr, and are read as no line. The axis line is switched off by the a:noFill inside a:ln,
  // not by the one beside it, which belongs to the area.
  const TsChartAxis& axis = ReadXAxis(
      "<c:majorGridlines><c:spPr><a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"D9D9D9\"/>"
      "</a:solidFill></a:ln></c:spPr></c:majorGridlines><c:minorGridlines/>"
      "<c:spPr><a:noFill/><a:ln><a:noFill/></a:ln></c:spPr>");
  EXPECT_EQ(axis.MajorGridLines.Style, clsSolid);
  EXPECT_EQ(axis.MajorGridLines.Color.Color, 0xD9D9D9u);
  EXPECT_TRUE(axis.MinorGridLines.IsNoLine());
  EXPECT_TRUE(axis.AxisLine.IsNoLine());
}

TEST_F(OoxmlChartAxisReadTest, LabelRotation) {
  struct TCase {
    std::string Rot;
    float Expected;
  };
  // -2700000 / 60000 is -45 degrees, which the model holds as 45, and 5400000 becomes -90. The
  // value -60000000 would be -1000 degrees and is read as no rotation, the same as a missing
  // attribute.
  for (const TCase& c : {TCase{"-60000000", 0}, TCase{"-2700000", 45}, TCase{"5400000", -90}, TCase{"", 0}}) {
    const std::string bodyPr = c.Rot.empty() ? "<a:bodyPr/>" : "<a:bodyPr rot=\"" + c.Rot + "\"/>";
    // The font size goes along in each row to show that the rotation, present or not, does not
    // keep the rest of c:txPr from being read.
    const TsChartAxis& axis = ReadXAxis(TxPr(bodyPr, "<a:defRPr sz=\"800\"/>"));
    EXPECT_FLOAT_EQ(axis.LabelRotation, c.Expected) << c.Rot;
    EXPECT_EQ(axis.LabelFont.Size, 8) << c.Rot;
  }
}

TEST_F(OoxmlChartAxisReadTest, Titles) {
  TsChart& chart = ReadChart(ChartPart(
      "<c:title>" + Rich("<a:bodyPr rot=\"-5400000\"/>", Para("A") + Para("B", "<a:defRPr sz=\"1800\"/>")) +
      "<c:overlay val=\"0\"/></c:title><c:plotArea>" +
      Axis("c:catAx", 1, "<c:title>" + Rich("<a:bodyPr rot=\"1000\"/>", Para("Months")) + "</c:title>") +
      Axis("c:valAx", 2, "<c:title>" + Rich("<a:bodyPr rot=\"0\"/>", Para("Sales")) + "</c:title>") +
      "</c:plotArea>"));
  // Of two paragraphs the last one gives both the caption and the font: "B" with 1800 / 100 = 18
  // points.
  EXPECT_EQ(chart.Title.Caption, "B");
  EXPECT_FLOAT_EQ(chart.Title.RotationAngle, 90);
  EXPECT_EQ(chart.Title.Font.Size, 18);
  EXPECT_EQ(chart.XAxis.Title.Caption, "Months");
  // A rotation of 1000 is a sixtieth of a degree and leaves the default rotation in force. The 0
  // of the value axis is an explicit choice: the angle is also 0, but DefaultTitleRotation is off.
  EXPECT_TRUE(chart.XAxis.DefaultTitleRotation);
  EXPECT_FLOAT_EQ(chart.XAxis.Title.RotationAngle, 0);
  EXPECT_EQ(chart.YAxis.Title.Caption, "Sales");
  EXPECT_FALSE(chart.YAxis.DefaultTitleRotation);
  EXPECT_FLOAT_EQ(chart.YAxis.Title.RotationAngle, 0);
  // A title read as an axis title never reaches the chart's title.
  EXPECT_EQ(chart.SubTitle.Caption, "");
}

TEST_F(OoxmlChartAxisReadTest, Legend) {
  // A legend without c:legendPos is still visible and goes to the right.
  TsChart& plain = ReadChart(ChartPart("<c:legend><c:overlay val=\"1\"/></c:legend>"));
  EXPECT_TRUE(plain.Legend.GetVisible());
  EXPECT_EQ(plain.Legend.Position, legRight);
  EXPECT_TRUE(plain.Legend.CanOverlapPlotArea);
  struct TCase {
    std::string Pos;
    TsChartLegendPosition Expected;
  };
  // The model has no top right corner, so "tr" ends up at the right.
  for (const TCase& c :
       {TCase{"t", legTop}, TCase{"b", legBottom}, TCase{"l", legLeft}, TCase{"tr", legRight}}) {
    TsChart& chart = ReadChart(
        ChartPart("<c:legend><c:legendPos val=\"" + c.Pos + "\"/>" +
                  TxPr("<a:bodyPr rot=\"-5400000\"/>", "<a:defRPr sz=\"1000\" i=\"1\"/>") + "</c:legend>"));
    EXPECT_EQ(chart.Legend.Position, c.Expected) << c.Pos;
    EXPECT_EQ(chart.Legend.Font.Size, 10);
    EXPECT_TRUE(chart.Legend.Font.Style.Contains(fssItalic));
    // Without c:overlay the legend may not cover the plot area, the opposite of the legend above.
    EXPECT_FALSE(chart.Legend.CanOverlapPlotArea);
  }
}

TEST_F(OoxmlChartAxisReadTest, Fonts) {
  struct TCase {
    std::string Attrs;
    TsFontStyles Style;
  };
  // An attribute that is present can still mean off: b="0", u="none", u="0" and strike="noStrike"
  // add no style.
  const TCase cases[] = {
      {"sz=\"1200\" b=\"1\" u=\"sng\"", {fssBold, fssUnderline}},
      {"b=\"0\" i=\"1\" u=\"none\" strike=\"noStrike\"", {fssItalic}},
      {"u=\"0\" strike=\"sngStrike\"", {fssStrikeOut}},
  };
  for (const TCase& c : cases) {
    TsChart& chart =
        ReadChart(ChartPart("<c:legend>" +
                            TxPr("<a:bodyPr/>", "<a:defRPr " + c.Attrs +
                                                    "><a:solidFill><a:srgbClr val=\"0000FF\"><a:alpha "
                                                    "val=\"50000\"/></a:srgbClr></a:solidFill><a:latin "
                                                    "typeface=\"Arial\"/></a:defRPr>") +
                            "</c:legend>"));
    EXPECT_EQ(chart.Legend.Font.Style, c.Style) << c.Attrs;
    // Blue, 0000FF in the file, is 0xFF0000 in the model. The alpha inside the colour leaves it
    // unchanged.
    EXPECT_EQ(chart.Legend.Font.Color, 0xFF0000u) << c.Attrs;
    EXPECT_EQ(chart.Legend.Font.FontName, "Arial") << c.Attrs;
  }
  // The last row above has no sz, so its legend font keeps a size of 9 points. The read that
  // follows shows that 1200 gives 12.
  EXPECT_EQ(FBook.GetChartByIndex(0)->Legend.Font.Size, 9);
  TsChart& sized =
      ReadChart(ChartPart("<c:legend>" + TxPr("<a:bodyPr/>", "<a:defRPr sz=\"1200\"/>") + "</c:legend>"));
  EXPECT_EQ(sized.Legend.Font.Size, 12);
}

}  // namespace
}  // namespace celvane::testing
