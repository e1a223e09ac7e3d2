/*
 * Checks how the reader turns the DrawingML of a c:spPr into the model's colours, fills and lines.
 * ReadShape puts a fragment into the first series of a bar chart and reads the whole part. A
 * series' Fill then holds either a plain colour or an index into the Gradients, FillPatterns or
 * Images list of the chart, which the tests follow through Chart(). Fragments that cannot be
 * understood must leave the series as the reader set it up, so several expectations are those
 * defaults. Each read starts a new chart with empty lists, so an index or pointer is good only
 * until the next read.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/chart/dozChartUtils.h"
#include "model/chart/dozPatterns.h"
#include "model/dozColors.h"
#include "tests/formats/ooxml/ooxml_chart_fixture.h"
#include "tests/formats/ooxml/ooxml_images.h"

namespace celvane::testing {
namespace {

class OoxmlChartFillReadTest : public OoxmlChartReadTest {
 protected:
  // The first series of a bar chart whose c:spPr holds AShape.
  TsChartSeries& ReadShape(const std::string& AShape, const std::map<std::string, std::string>& AParts = {}) {
    // AParts adds further parts to the package, such as the relationships and pictures that an
    // image fill points to.
    TsChart& chart = ReadChart(
        PlotAreaPart("<c:barChart>" + Ser("<c:spPr>" + AShape + "</c:spPr>") + "</c:barChart>"), AParts);
    // Thrown because the ASSERT macros return without a value and cannot be used in a function
    // that returns a reference. The exception still fails the test.
    if (chart.Series.Count() == 0) throw std::runtime_error("no series");
    return *chart.Series.GetItem(0);
  }
  // The chart of the latest read, for the lists that belong to the chart and not to a series.
  TsChart& Chart() { return *FBook.GetChartByIndex(0); }
};

TEST_F(OoxmlChartFillReadTest, Colours) {
  struct TCase {
    std::string Color;
    TsColor Expected;
    float Transparency;
  };
  const TsColor accent1 = 0xC47244;  // 4472C4
  // The colour a first bar series has before its c:spPr is read. It is the expected result for
  // colours that the reader cannot make out.
  const TsColor unchanged = DefaultSeriesChartColor(0).Color;
  // Alpha is opacity in 1000ths of a percent, so 25000 is 25% opaque and gives a transparency of
  // 0.75. A leading # is accepted. An unreadable hex value and a preset colour name keep the old
  // colour, although the fill still becomes solid. Several theme colours are expected by way of
  // LumModOffColor with the neutral factors 1 and 0, so the rounding of that function is the same
  // on both sides. A tint is applied before it.
  const TCase cases[] = {
      {"<a:srgbClr val=\"FF0000\"><a:alpha val=\"25000\"/></a:srgbClr>", 0x0000FF, 0.75f},
      {"<a:srgbClr val=\"#00FF80\"/>", 0x80FF00, 0},
      {"<a:srgbClr val=\"nonsense\"/>", unchanged, 0},
      {"<a:schemeClr val=\"accent1\"><a:lumMod val=\"60000\"/><a:lumOff val=\"40000\"/></a:schemeClr>",
       LumModOffColor(accent1, 0.6, 0.4), 0},
      {"<a:schemeClr val=\"accent1\"><a:alpha val=\"60000\"/></a:schemeClr>", LumModOffColor(accent1, 1, 0),
       0.4f},
      {"<a:schemeClr val=\"tx1\"/>", 0x000000, 0},
      {"<a:schemeClr val=\"bg2\"/>", LumModOffColor(0xE6E6E7, 1, 0), 0},
      {"<a:schemeClr val=\"accent1\"><a:tint val=\"50000\"/></a:schemeClr>",
       LumModOffColor(TintedColor(accent1, 0.5), 1, 0), 0},
      {"<a:prstClr val=\"red\"/>", unchanged, 0},
  };
  for (const TCase& c : cases) {
    const TsChartSeries& ser = ReadShape("<a:solidFill>" + c.Color + "</a:solidFill>");
    EXPECT_EQ(ser.Fill.Style, cfsSolid) << c.Color;
    EXPECT_EQ(ser.Fill.Color.Color, c.Expected) << c.Color;
    EXPECT_FLOAT_EQ(ser.Fill.Color.Transparency, c.Transparency) << c.Color;
  }
  // Accent 1 made lighter, as Office shows "40% lighter": 8FAADC.
  const TsColor lighter = ReadShape(
                              "<a:solidFill><a:schemeClr val=\"accent1\"><a:lumMod val=\"60000\"/>"
                              "<a:lumOff val=\"40000\"/></a:schemeClr></a:solidFill>")
                              .Fill.Color.Color;
  // The table above gets its expected values from the model's own LumModOffColor, so this check
  // uses fixed numbers instead. The shifts 0, 8 and 16 pick red, green and blue, and each may be
  // off by 3 for rounding.
  for (const auto& [shift, channel] : {std::pair{0, 0x8F}, std::pair{8, 0xAA}, std::pair{16, 0xDC}})
    EXPECT_NEAR(static_cast<int>((lighter >> shift) & 0xFF), channel, 3);
}

TEST_F(OoxmlChartFillReadTest, NoFillLeavesTheShapeEmpty) {
  // Only the style changes: the colour stays at the series' default. The empty effect list after
  // a:noFill does not bring the fill back.
  const TsChartSeries& ser = ReadShape("<a:noFill/><a:effectLst/>");
  EXPECT_EQ(ser.Fill.Style, cfsNoFill);
  EXPECT_EQ(ser.Fill.Color, DefaultSeriesChartColor(0));
}

TEST_F(OoxmlChartFillReadTest, Lines) {
  struct TCase {
    std::string Line;
    int32_t Style;
    double Width;
  };
  // One point in millimetres, 25.4 / 72. Line widths in the file are in EMU, 12700 to the point.
  const double point = 0.35277777777777775;
  // The children of a:ln take effect in their order. A dash after a solid fill sets the style, but
  // one before it is overwritten by solid, and a dash after a:noFill does not bring the line back.
  // A width that is missing or unreadable gives 0.75 point. The last row has no fill and an
  // unknown dash, so the bar series keeps its initial state of no line.
  const TCase cases[] = {
      {"<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln>", clsSolid, point},
      {"<a:ln w=\"12700\"><a:noFill/><a:prstDash val=\"dash\"/></a:ln>", clsNoLine, point},
      {"<a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:prstDash val=\"sysDot\"/></a:ln>",
       clsDot, 0.75 * point},
      {"<a:ln><a:prstDash val=\"lgDashDotDot\"/><a:solidFill><a:srgbClr "
       "val=\"FF0000\"/></a:solidFill></a:ln>",
       clsSolid, 0.75 * point},
      {"<a:ln w=\"x\"><a:prstDash val=\"zigzag\"/></a:ln>", clsNoLine, 0.75 * point},
  };
  for (const TCase& c : cases) {
    const TsChartSeries& ser = ReadShape(c.Line);
    EXPECT_EQ(ser.Line.Style, c.Style) << c.Line;
    EXPECT_NEAR(ser.Line.Width, c.Width, 1e-6) << c.Line;
  }
  const TsChartSeries& red = ReadShape(cases[0].Line);
  EXPECT_EQ(red.Line.Color.Color, 0x0000FFu);

  // Custom dashes go into a list that is not part of the workbook and may already hold patterns
  // from earlier tests. The count is therefore taken before the read, and the index and name of
  // the new pattern are derived from it.
  const int32_t patterns = RawLinePatternCount();
  const TsChartSeries& dashed =
      ReadShape("<a:ln w=\"25400\"><a:custDash><a:ds d=\"127000\" sp=\"63500\"/></a:custDash></a:ln>");
  ASSERT_EQ(RawLinePatternCount(), patterns + 1);
  // Style holds the index of the pattern itself, while GetStyle() reports such an index as
  // clsCustom.
  EXPECT_EQ(dashed.Line.Style, patterns);
  EXPECT_EQ(dashed.Line.GetStyle(), clsCustom);
  const TsRawLinePattern* pattern = GetRawLinePattern(patterns);
  EXPECT_EQ(pattern->Name, "LinePattern" + std::to_string(patterns));
  // The dash is 127000 / 12700 = 10 points and the gap 63500 / 12700 = 5 points. They are absolute
  // lengths, so the line width of 2 points plays no part in them.
  EXPECT_NEAR(pattern->Dash1Length, 10 * point, 1e-5);
  EXPECT_EQ(pattern->Dash1Count, 1);
  EXPECT_NEAR(pattern->Distance, 5 * point, 1e-5);
  EXPECT_FALSE(pattern->RelativeToLineWidth);
}

TEST_F(OoxmlChartFillReadTest, Gradients) {
  // A linear gradient keeps its stops in file order. The stop at 50000 becomes 0.5, and the angle
  // 5400000 is 90 degrees, turned to -90 in the model.
  const TsChartSeries& linear = ReadShape(
      "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs>"
      "<a:gs pos=\"50000\"><a:srgbClr val=\"00FF00\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/>"
      "</a:gs></a:gsLst><a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill>");
  EXPECT_EQ(linear.Fill.Style, cfsGradient);
  ASSERT_EQ(Chart().Gradients.Count(), 1);
  // The list index starts at 0 but the generated name at 1, so the gradient with index 0 is G1.
  EXPECT_EQ(linear.Fill.Gradient, 0);
  const TsChartGradient* g = Chart().Gradients.GetItem(0);
  EXPECT_EQ(g->Name, "G1");
  EXPECT_EQ(g->Style, cgsLinear);
  EXPECT_EQ(g->Angle, -90);
  ASSERT_EQ(g->NumSteps(), 3);
  EXPECT_EQ(g->GetStep(0).Color.Color, 0x0000FFu);
  EXPECT_FLOAT_EQ(g->GetStep(1).Value, 0.5f);
  EXPECT_EQ(g->GetStep(2).Color.Color, 0xFF0000u);

  // Path gradients run from the outside in: their stop at 0 is the model's end.
  struct TCase {
    std::string Path;
    TsChartGradientStyle Style;
    float CenterX, CenterY;
    TsColor End;
  };
  // Each row has one red stop at position 0. For the known paths it is turned round to position 1,
  // so the end is red. The unknown path stays linear and is not turned, so red takes the start and
  // the end remains white. A readable edge counts even beside an unreadable one: t="25000" gives
  // 0.25 while l="x" gives 0.
  for (const TCase& c : {TCase{"<a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" "
                               "b=\"50000\"/></a:path>",
                               cgsRadial, 0.5f, 0.5f, 0x0000FF},
                         TCase{"<a:path path=\"rect\"/>", cgsRectangular, 0, 0, 0x0000FF},
                         TCase{"<a:path path=\"shape\"/>", cgsShape, 0, 0, 0x0000FF},
                         TCase{"<a:path path=\"other\"><a:fillToRect l=\"x\" t=\"25000\"/></a:path>",
                               cgsLinear, 0, 0.25f, 0xFFFFFF}}) {
    const TsChartSeries& ser = ReadShape(
        "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs>"
        "</a:gsLst>" +
        c.Path + "</a:gradFill>");
    const TsChartGradient* path = Chart().Gradients.GetItem(ser.Fill.Gradient);
    EXPECT_EQ(path->Style, c.Style) << c.Path;
    EXPECT_FLOAT_EQ(path->CenterX, c.CenterX) << c.Path;
    EXPECT_FLOAT_EQ(path->CenterY, c.CenterY) << c.Path;
    // The red stop replaced one end of the model's black-to-white start.
    ASSERT_EQ(path->NumSteps(), 2) << c.Path;
    EXPECT_EQ(path->GetStep(1).Color.Color, c.End) << c.Path;
  }
}

TEST_F(OoxmlChartFillReadTest, PatternFills) {
  // A pattern fill becomes an entry in the chart's list, with its own foreground and background,
  // and the series refers to it through Hatch.
  const TsChartSeries& ser = ReadShape(
      "<a:pattFill prst=\"dotGrid\"><a:fgClr><a:srgbClr val=\"FF0000\"/></a:fgClr>"
      "<a:bgClr><a:srgbClr val=\"FFFF00\"/></a:bgClr></a:pattFill>");
  EXPECT_EQ(ser.Fill.Style, cfsPattern);
  ASSERT_EQ(Chart().FillPatterns.Count(), 1);
  const TsChartFillPattern* p = Chart().FillPatterns.GetItem(ser.Fill.Hatch);
  EXPECT_EQ(p->Name, "Pattern1");
  EXPECT_EQ(p->PatternIndex, dozCrossDot);
  EXPECT_EQ(p->Color.Color, 0x0000FFu);
  EXPECT_EQ(p->BgColor.Color, 0x00FFFFu);

  // A pattern without colours is drawn in black on white.
  const TsChartSeries& plain = ReadShape("<a:pattFill prst=\"ltHorz\"/>");
  const TsChartFillPattern* q = Chart().FillPatterns.GetItem(plain.Fill.Hatch);
  EXPECT_EQ(q->PatternIndex, dozHorThin);
  EXPECT_EQ(q->Color.Color, 0u);
  EXPECT_EQ(q->BgColor.Color, 0xFFFFFFu);
  // An unknown pattern leaves the fill as it was.
  const TsChartSeries& unknown = ReadShape("<a:pattFill prst=\"stripes\"/>");
  EXPECT_EQ(unknown.Fill.Style, cfsSolid);
  // Zero although the two reads before it added patterns: the list belongs to the chart just read,
  // and the unknown name adds nothing.
  EXPECT_EQ(Chart().FillPatterns.Count(), 0);
}

TEST_F(OoxmlChartFillReadTest, ImageFills) {
  // Both relationships are well formed, but only tile.png has a part in the package. That makes
  // rId2 a link to a picture that is not there. Targets are relative to the xl/charts folder.
  const std::map<std::string, std::string> parts = {
      {"xl/charts/_rels/chart1.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
       "Target=\"../media/tile.png\"/><Relationship Id=\"rId2\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
       "Target=\"../media/missing.png\"/></Relationships>"},
      {"xl/media/tile.png", PNGOfMillimetres(20, 10)}};
  const TsChartSeries& tiled = ReadShape(
      "<a:blipFill><a:blip r:embed=\"rId1\"/><a:tile sx=\"50000\" sy=\"100000\"/></a:blipFill>", parts);
  EXPECT_EQ(tiled.Fill.Style, cfsImage);
  ASSERT_EQ(Chart().Images.Count(), 1);
  const TsChartImage* image = Chart().Images.GetItem(tiled.Fill.Image);
  EXPECT_EQ(image->Name, "FillImage0");
  // Asserted because the index is used on the workbook's embedded objects in the next check.
  ASSERT_GE(image->ImageIndex, 0);
  EXPECT_EQ(FBook.GetEmbeddedObj(image->ImageIndex)->FileName(), "tile.png");
  // The picture is 20 mm wide and sx is 50%, which makes 10 mm. A scale of 100% is not turned into
  // a size: the height stays -1, not 10.
  EXPECT_NEAR(image->Width, 10, 1e-3);
  EXPECT_EQ(image->Height, -1);
  EXPECT_EQ(Log(), "");

  const TsChartSeries& stretched =
      ReadShape("<a:blipFill><a:blip r:embed=\"rId1\"/><a:stretch/></a:blipFill>", parts);
  // The pointer has to be fetched again, since the old one belonged to the chart of the read
  // before. A stretched picture has no size of its own in either direction.
  image = Chart().Images.GetItem(stretched.Fill.Image);
  EXPECT_EQ(image->Width, -1);
  EXPECT_EQ(image->Height, -1);
  // A picture the package lacks leaves the fill as it was.
  const TsChartSeries& missing = ReadShape("<a:blipFill><a:blip r:embed=\"rId2\"/></a:blipFill>", parts);
  EXPECT_EQ(missing.Fill.Style, cfsSolid);
  EXPECT_EQ(Chart().Images.Count(), 0);
}

TEST_F(OoxmlChartFillReadTest, ElementsWithShapes) {
  // The same c:spPr reading applies to the title, the plot area and the legend. The colours differ
  // so that a fill given to the wrong element would show, and the legend's 25400 EMU make a border
  // of 2 points.
  TsChart& chart = ReadChart(ChartPart(
      "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>T</a:t></a:r></a:p></c:rich></"
      "c:tx><c:spPr><a:solidFill>"
      "<a:srgbClr val=\"00FF00\"/></a:solidFill></c:spPr></c:title><c:plotArea><c:spPr><a:solidFill>"
      "<a:srgbClr val=\"0000FF\"/></a:solidFill><a:ln><a:noFill/></a:ln></c:spPr></c:plotArea>"
      "<c:legend><c:spPr><a:ln w=\"25400\"/></c:spPr></c:legend>"));
  EXPECT_EQ(chart.Title.Background->Style, cfsSolid);
  EXPECT_EQ(chart.Title.Background->Color.Color, 0x00FF00u);
  EXPECT_EQ(chart.PlotArea.Background->Color.Color, 0xFF0000u);
  EXPECT_TRUE(chart.PlotArea.Border->IsNoLine());
  EXPECT_NEAR(chart.Legend.Border->Width, 2 * 0.35277777777777775, 1e-6);
}

}  // namespace
}  // namespace celvane::testing
