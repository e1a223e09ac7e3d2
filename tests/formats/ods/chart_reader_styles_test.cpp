/*
 * Checks how graphic properties and named drawing objects of an .ods chart turn into the fills,
 * lines, gradients, patterns and images of the chart model. Each case assembles a small package
 * from XML strings, reads it into a workbook and compares the chart with expected values. Styles
 * refer to the drawing objects by name, so both must be in the same package. Colours are #rrggbb
 * in the XML but are compared with red in the lowest byte: #ff8000 is expected as 0x0080FF.
 */
#include "model/chart/dozPatterns.h"
#include "model/dozColors.h"
#include "tests/formats/ods/chart_fixture.h"
#include "tests/support/TinyPNG.h"

namespace celvane {
namespace {

class OdsChartStyles : public testing::OdsChartTest {
 protected:
  // The named drawing objects of the cases' styles.xml.
  static std::string DrawingObjects() {
    // The cases rely on the number and order of these objects: with one gradient, one hatch and
    // one image, each is expected at index 0 of its list. References use the encoded draw:name,
    // such as Hatch_20_1, while the model is expected to carry the display name, Hatch 1.
    return "<draw:gradient draw:name=\"Gradient_20_1\" draw:display-name=\"Gradient 1\" "
           "draw:style=\"linear\"/>"
           "<draw:hatch draw:name=\"Hatch_20_1\" draw:display-name=\"Hatch 1\" draw:style=\"double\" "
           "draw:color=\"#0000ff\" draw:distance=\"1mm\" draw:rotation=\"450\"/>"
           "<draw:fill-image draw:name=\"Image_20_1\" draw:display-name=\"Image 1\" "
           "xlink:href=\"Pictures/p.png\"/>"
           "<draw:stroke-dash draw:name=\"Styles_20_Dash\" draw:display-name=\"Styles Dash\" "
           "draw:dots1=\"2\" "
           "draw:dots1-length=\"200%\" draw:distance=\"100%\"/>";
  }
  // A chart whose wall has the graphic properties AProps.
  std::unique_ptr<TsWorkbook> ReadWall(const std::string& AProps) {
    // The style name "w" ties the wall to the style built on the next line; both must change
    // together.
    const std::string body = "<chart:plot-area><chart:wall chart:style-name=\"w\"/></chart:plot-area>";
    const std::string styles = ChartStyle("w", "<style:graphic-properties " + AProps + "/>");
    // The picture is packed too, because Image_20_1 points to Pictures/p.png.
    return Read(ChartPackage({{ChartContent(body, styles),
                               ObjectStyles(DrawingObjects()),
                               {{"Pictures/p.png", testing::TinyPNG()}}}}));
  }
};

// One set of wall properties and the fill expected from it.
struct TFillCase {
  const char* Props;
  TsChartFillStyle Style;
  TsColor Color;
  // A share from 0 to 1, the reverse of draw:opacity: 40% opacity gives 0.6.
  float Transparency;
  // Indices into the chart's lists of gradients, patterns and images; -1 means that the fill
  // refers to none.
  int32_t Gradient, Hatch, Image;
};

// Covers fallbacks as well as valid fills. A gradient with an unknown name stays a gradient with
// index -1, whereas a hatch or bitmap without a name becomes solid. An unknown fill kind such as
// "sparkle" also gives solid, and its fill colour is ignored, so the wall stays white.
TEST_F(OdsChartStyles, FillsOfGraphicProperties) {
  const TFillCase cases[] = {
      // No fill attribute: solid, the colour as it was (the wall's white).
      {"draw:stroke=\"none\"", cfsSolid, 0xFFFFFF, 0, -1, -1, -1},
      {"draw:fill=\"none\"", cfsNoFill, 0xFFFFFF, 0, -1, -1, -1},
      {"draw:fill=\"solid\" draw:fill-color=\"#ff8000\"", cfsSolid, 0x0080FF, 0, -1, -1, -1},
      {"draw:fill-color=\"#00ff00\" draw:opacity=\"40%\"", cfsSolid, 0x00FF00, 0.6f, -1, -1, -1},
      {"draw:fill=\"gradient\" draw:fill-gradient-name=\"Gradient_20_1\"", cfsGradient, 0xFFFFFF, 0, 0, -1,
       -1},
      {"draw:fill=\"gradient\" draw:fill-gradient-name=\"Nowhere\"", cfsGradient, 0xFFFFFF, 0, -1, -1, -1},
      {"draw:fill=\"hatch\" draw:fill-hatch-name=\"Hatch_20_1\"", cfsPattern, 0xFFFFFF, 0, -1, 0, -1},
      {"draw:fill=\"hatch\"", cfsSolid, 0xFFFFFF, 0, -1, -1, -1},
      {"draw:fill=\"bitmap\" draw:fill-image-name=\"Image_20_1\"", cfsImage, 0xFFFFFF, 0, -1, -1, 0},
      {"draw:fill=\"bitmap\"", cfsSolid, 0xFFFFFF, 0, -1, -1, -1},
      {"draw:fill=\"sparkle\" draw:fill-color=\"#123456\"", cfsSolid, 0xFFFFFF, 0, -1, -1, -1},
  };
  for (const TFillCase& c : cases) {
    auto book = ReadWall(c.Props);
    const TsChart& chart = OnlyChart(*book);
    // Background is dereferenced next, so a missing fill has to end the test here.
    ASSERT_TRUE(chart.PlotArea.Background) << c.Props;
    const TsChartFill& fill = *chart.PlotArea.Background;
    EXPECT_EQ(fill.Style, c.Style) << c.Props;
    EXPECT_EQ(fill.Color.Color, c.Color) << c.Props;
    EXPECT_NEAR(fill.Color.Transparency, c.Transparency, 1e-6) << c.Props;
    EXPECT_EQ(fill.Gradient, c.Gradient) << c.Props;
    EXPECT_EQ(fill.Hatch, c.Hatch) << c.Props;
    EXPECT_EQ(fill.Image, c.Image) << c.Props;
    // The wall's border is hidden unless its style draws one.
    EXPECT_TRUE(chart.PlotArea.Border->IsNoLine()) << c.Props;
  }
}

// One set of axis line properties and the line expected from it. Width is in millimetres.
struct TStrokeCase {
  const char* Props;
  int32_t Style;  // -1: the dash pattern "Styles Dash"
  TsColor Color;
  float Width;
  float Transparency;
};

// Stroke attributes are accepted with either the svg or the draw prefix, and a colour alone is
// enough for a solid line. 1pt is 25.4 / 72 = 0.35277778 mm. An unknown dash name falls back to a
// solid line, and a width in percent leaves the default width.
TEST_F(OdsChartStyles, StrokesOfGraphicProperties) {
  const float kDefault = DefaultChartLineWidth;
  const TStrokeCase cases[] = {
      {"draw:stroke=\"none\"", clsNoLine, 0x000000, kDefault, 0},
      {"draw:stroke=\"solid\" svg:stroke-color=\"#0000ff\" svg:stroke-width=\"0.5mm\" "
       "svg:stroke-opacity=\"100%\"",
       clsSolid, 0xFF0000, 0.5f, 0},
      {"draw:stroke-color=\"#ff0000\" draw:stroke-width=\"1pt\" draw:stroke-opacity=\"25%\"", clsSolid,
       0x0000FF, 0.35277778f, 0.75f},
      {"draw:stroke=\"dash\" draw:stroke-dash=\"Styles_20_Dash\"", -1, 0x000000, kDefault, 0},
      {"draw:stroke=\"dash\" draw:stroke-dash=\"Unknown\" svg:stroke-width=\"12%\"", clsSolid, 0x000000,
       kDefault, 0},
  };
  for (const TStrokeCase& c : cases) {
    const std::string body =
        "<chart:plot-area><chart:axis chart:name=\"primary-x\" chart:style-name=\"a\"/></chart:plot-area>";
    auto book = Read(ChartPackage(
        {{ChartContent(body, ChartStyle("a", std::string("<style:graphic-properties ") + c.Props + "/>")),
          ObjectStyles(DrawingObjects())}}));
    const TsChartLine& line = OnlyChart(*book).XAxis.AxisLine;
    if (c.Style >= 0) {
      EXPECT_EQ(line.Style, c.Style) << c.Props;
    } else {
      // The index of a dash pattern isn't fixed in advance, so it is looked up by display name. A
      // negative result means not found and must stop the test before the pattern is dereferenced.
      const int32_t dash = IndexOfRawLinePattern("Styles Dash");
      ASSERT_GE(dash, 0);
      EXPECT_EQ(line.Style, dash);
      // Lengths in percent make the pattern relative to the line's width.
      EXPECT_TRUE(GetRawLinePattern(dash)->RelativeToLineWidth);
      // draw:dots1-length="200%" is kept as the number 200, not as the factor 2.
      EXPECT_EQ(GetRawLinePattern(dash)->Dash1Count, 2);
      EXPECT_NEAR(GetRawLinePattern(dash)->Dash1Length, 200, 1e-6);
    }
    EXPECT_EQ(line.Color.Color, c.Color) << c.Props;
    EXPECT_NEAR(line.Width, c.Width, 1e-6) << c.Props;
    EXPECT_NEAR(line.Color.Transparency, c.Transparency, 1e-6) << c.Props;
  }
}

// The drawing objects of styles.xml become the chart's gradients, patterns and image fills.
TEST_F(OdsChartStyles, DrawingObjectsOfTheStylesFile) {
  // These three come before the shared objects, so Axial, Turned and Plain take indices 0 to 2 and
  // Gradient_20_1 takes index 3, four in all.
  const std::string objects =
      "<draw:gradient draw:name=\"Axial\" draw:style=\"axial\" draw:start-color=\"#ff0000\" "
      "draw:end-color=\"#0000ff\" draw:end-intensity=\"50%\" draw:angle=\"450\" draw:border=\"20%\"/>"
      "<draw:gradient draw:name=\"Turned\" draw:style=\"axial\" draw:angle=\"45deg\"/>"
      "<draw:gradient draw:name=\"Plain\" draw:style=\"wavy\" draw:cx=\"30%\" draw:cy=\"40%\"/>" +
      DrawingObjects();
  auto book = Read(
      ChartPackage({{ChartContent("<chart:plot-area><chart:wall chart:style-name=\"w\"/></chart:plot-area>",
                                  ChartStyle("w",
                                             "<style:graphic-properties draw:fill=\"bitmap\" "
                                             "draw:fill-image-name=\"Image_20_1\" "
                                             "draw:fill-image-width=\"10mm\"/>")),
                     ObjectStyles(objects),
                     {{"Pictures/p.png", testing::TinyPNG()}}}}));
  const TsChart& chart = OnlyChart(*book);
  ASSERT_EQ(chart.Gradients.Count(), 4);
  const TsChartGradient& axial = *chart.Gradients.GetItem(0);
  EXPECT_EQ(axial.Name, "Axial");
  EXPECT_EQ(axial.Style, cgsAxial);
  // The bare 450 is expected as 90 here, while 45deg on the next gradient gives 45 and the hatch's
  // rotation of 450 gives 45.
  EXPECT_NEAR(axial.Angle, 90, 1e-9);
  ASSERT_EQ(axial.NumSteps(), 2);
  // The 20% border moves the first step to 0.2.
  EXPECT_NEAR(axial.GetEndValue(0), 0.2, 1e-6);
  // Axial gradients are kept from the middle out: the end colour first (at the start intensity).
  EXPECT_EQ(axial.GetEndColor(0).Color, 0xFF0000u);
  // The second step is the start colour #ff0000, darkened to half by the end intensity of 50%.
  EXPECT_EQ(axial.GetEndColor(1).Color, LumModOffColor(0x0000FF, 0.5, 0));
  EXPECT_NEAR(chart.Gradients.GetItem(1)->Angle, 45, 1e-9);
  const TsChartGradient& plain = *chart.Gradients.GetItem(2);
  // The unknown style "wavy" falls back to linear, and the missing start colour to the grey
  // 0xC0C0C0.
  EXPECT_EQ(plain.Style, cgsLinear);
  EXPECT_EQ(plain.GetEndColor(0).Color, 0xC0C0C0u);
  EXPECT_NEAR(plain.CenterX, 0.3, 1e-6);
  EXPECT_NEAR(plain.CenterY, 0.4, 1e-6);
  EXPECT_EQ(plain.Angle, 0);

  // The hatch is in the list although the wall here uses a bitmap fill, so drawing objects are
  // taken over whether or not they are used.
  ASSERT_EQ(chart.FillPatterns.Count(), 1);
  const TsChartFillPattern& hatch = *chart.FillPatterns.GetItem(0);
  EXPECT_EQ(hatch.Name, "Hatch 1");
  EXPECT_EQ(hatch.Color.Color, 0xFF0000u);
  EXPECT_TRUE(hatch.IsTransparentBg());
  // The pattern holds only an index; the line geometry is in the raw pattern, whose line part may
  // be null.
  const TsLineFillPattern* lines = GetRawFillPattern(hatch.PatternIndex)->LineFillPattern.get();
  ASSERT_NE(lines, nullptr);
  EXPECT_NEAR(lines->Distance, 1, 1e-6);
  EXPECT_NEAR(lines->Angle, 45, 1e-6);
  EXPECT_EQ(lines->Multiplier, lfpmDouble);

  // The picture of the object is kept under its package path and the image fill points to it.
  ASSERT_EQ(chart.Images.Count(), 1);
  // The path starts with the chart object's folder, "Object 1/", though the XML names only
  // Pictures/p.png.
  const int32_t picture = book->FindEmbeddedObj("Object 1/Pictures/p.png");
  ASSERT_GE(picture, 0);
  EXPECT_EQ(chart.Images.GetItem(0)->ImageIndex, picture);
  EXPECT_NEAR(chart.Images.GetItem(0)->Width, 10, 1e-6);
  // The picture of the object is the chart's own: it is stored with the chart object.
  EXPECT_EQ(book->GetEmbeddedObj(picture)->ChartIndex(), chart.Index);
}

// One hatch on two backgrounds gives two patterns; the copy is found again for the same background.
TEST_F(OdsChartStyles, AHatchOnAnotherBackgroundIsAPatternOfItsOwn) {
  // A null colour gives draw:fill-hatch-solid="false" and no fill colour; otherwise the value is
  // "true" and the colour follows. The closing quote is shared by both forms.
  const auto hatchStyle = [](const char* AName, const char* AColor) {
    return ChartStyle(AName, std::string("<style:graphic-properties draw:fill=\"hatch\" "
                                         "draw:fill-hatch-name=\"Hatch_20_1\" draw:fill-hatch-solid=\"") +
                                 (AColor ? "true\" draw:fill-color=\"" + std::string(AColor) : "false") +
                                 "\"/>");
  };
  const std::string styles =
      hatchStyle("s1", nullptr) + hatchStyle("s2", "#ff0000") + hatchStyle("s3", "#ff0000");
  const std::string body =
      "<chart:plot-area><chart:series chart:style-name=\"s1\"/><chart:series chart:style-name=\"s2\"/>"
      "<chart:series chart:style-name=\"s3\"/></chart:plot-area>";
  auto book = Read(ChartPackage({{ChartContent(body, styles), ObjectStyles(DrawingObjects())}}));
  const TsChart& chart = OnlyChart(*book);
  ASSERT_EQ(chart.Series.Count(), 3);
  // The first series has no background and uses the hatch as read. The second needs a red one and
  // gets a copy at index 1, which the third then shares instead of adding another.
  EXPECT_EQ(chart.Series.GetItem(0)->Fill.Hatch, 0);
  EXPECT_EQ(chart.Series.GetItem(1)->Fill.Hatch, 1);
  EXPECT_EQ(chart.Series.GetItem(2)->Fill.Hatch, 1);
  ASSERT_EQ(chart.FillPatterns.Count(), 2);
  EXPECT_EQ(chart.FillPatterns.GetItem(1)->Name, "Hatch 1_1");
  EXPECT_EQ(chart.FillPatterns.GetItem(1)->BgColor, ChartColor(0x0000FF));
  // Only the background differs: both patterns share the same raw line geometry.
  EXPECT_EQ(chart.FillPatterns.GetItem(1)->PatternIndex, chart.FillPatterns.GetItem(0)->PatternIndex);
}

}  // namespace
}  // namespace celvane
