/*
 * Builds workbooks with charts through the model, saves them as ODS packages and checks the
 * written XML with XPath. A test of the fixture goes through NewChart, AddSeries and settings on
 * the model, then Save, which fills FPackage; Content and Styles parse the parts of one chart
 * object out of that string, so a change made after Save is not seen. The tests that run a table
 * of cases build a workbook per case instead and so look at Object 1 each time. Attributes are
 * compared as text, so the number formatting is part of what is pinned. Two tests also read the
 * package back.
 */
#include <pugixml.hpp>

#include <memory>
#include <set>
#include <string>

#include "formats/ods/odschart_words.h"
#include "model/chart/dozPatterns.h"
#include "tests/formats/ods/ods_fixture.h"
#include "tests/support/TinyPNG.h"

namespace celvane {
namespace {

// Rows and columns count from 0 and both ends belong to the range: 1, 0, 3, 0 is A2:A4. Only the
// four indices are set; the sheet name in the written addresses comes from elsewhere.
void SetRange(TsChartRange& ARange, int32_t ARow1, int32_t ACol1, int32_t ARow2, int32_t ACol2) {
  ARange.Row1 = ARow1;
  ARange.Col1 = ACol1;
  ARange.Row2 = ARow2;
  ARange.Col2 = ACol2;
}

// A parsed part together with its source text. The nodes handed out are handles into Doc, so a
// TXml has to outlive them; tests that keep a node therefore keep the TXml in a local variable. A
// text that does not parse is reported but does not stop the test.
struct TXml {
  explicit TXml(const std::string& AText) : Text(AText) {
    const pugi::xml_parse_result result = Doc.load_string(AText.c_str());
    EXPECT_TRUE(result) << result.description() << "\n" << AText;
  }
  // Gives the first match in document order, or an empty handle. pugixml answers calls on an empty
  // handle with empty values, so a chain of child and attribute calls fails a comparison instead
  // of crashing. Prefixes are compared as plain text, without namespaces, so the written prefix
  // has to be the one in the path.
  pugi::xml_node Node(const std::string& AXPath) const { return Doc.select_node(AXPath.c_str()).node(); }
  size_t Count(const std::string& AXPath) const { return Doc.select_nodes(AXPath.c_str()).size(); }
  // The automatic style that the element of AXPath names.
  pugi::xml_node StyleOf(const std::string& AXPath) const {
    // The name is looked up in the same document, so this works for an element and a style of one
    // part, as in content.xml with its automatic styles.
    const std::string name = Node(AXPath).attribute("chart:style-name").value();
    return Node("//style:style[@style:name='" + name + "']");
  }
  // The text before parsing, for checks on what the parser undoes, such as the escaping of & and
  // <.
  std::string Text;
  pugi::xml_document Doc;
};

// The workbook, the sheet and the package that the tests share as helpers. Google Test makes a new
// fixture object per test, so object numbers start at 1 again and no chart leaks from one test
// into the next.
class OdsChartWriter : public testing::OdsTest {
 protected:
  // Fills A1:D4 with row * 10 + column, so that a value tells its cell: B2 holds 11 and D4 holds
  // 33.
  OdsChartWriter() {
    FSheet = FBook.AddWorksheet("Sheet1");
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t c = 0; c < 4; ++c) FSheet->WriteNumber(r, c, r * 10.0 + c);
  }
  // The first two numbers are the width and height, which come out as 120mm and 80mm on the frame.
  // Charts made here share one position, which does not matter to the tests.
  TsChart* NewChart() { return FSheet->WriteChart(120, 80, 5, 1, 2, 3); }
  // A series of AType on A2:A4 (categories) and B2:B4 (values), titled by B1.
  template <typename T>
  T* AddSeries(TsChart* AChart, int32_t AValueCol = 1) {
    // Passing AChart to the constructor is the only link between series and chart; nothing adds
    // the series a second time.
    auto* series = new T(AChart);
    SetRange(series->LabelRange, 1, 0, 3, 0);
    // AValueCol moves the values and the title cell together, while the categories stay in column
    // A: 2 gives C2:C4 titled by C1.
    SetRange(series->YRange, 1, AValueCol, 3, AValueCol);
    series->SetTitleAddr("", 0, AValueCol);
    return series;
  }
  // Has to run after the last change to the model and before Content, Styles or a look into
  // FPackage.
  void Save() { FPackage = Write(FBook); }
  // AObject is the number in the folder name and starts at 1, in the order in which the charts
  // were made.
  TXml Content(int32_t AObject = 1) const {
    return TXml(Part(FPackage, ObjectPath(AObject) + "content.xml"));
  }
  TXml Styles(int32_t AObject = 1) const { return TXml(Part(FPackage, ObjectPath(AObject) + "styles.xml")); }
  // Ends in a slash, so that a part name can be appended and the manifest entry of the folder
  // itself can be matched. The link of a frame has no such slash.
  static std::string ObjectPath(int32_t AObject) { return "Object " + std::to_string(AObject) + "/"; }

  TsWorkbook FBook;
  // Points into FBook and is not owned here.
  TsWorksheet* FSheet = nullptr;
  std::string FPackage;
};

// ------------------------------------------------------------------ package

TEST_F(OdsChartWriter, EachChartIsAnObjectOfThePackageWithItsFrame) {
  // The two series take different value columns, B and C, so the charts differ in the ranges they
  // show.
  AddSeries<TsBarSeries>(NewChart());
  AddSeries<TsLineSeries>(NewChart(), 2);
  Save();
  std::vector<std::string> names;
  for (const auto& [name, method] : Entries(FPackage)) names.push_back(name);
  for (const char* part : {"content.xml", "styles.xml", "meta.xml"})
    for (int object : {1, 2})
      EXPECT_NE(std::find(names.begin(), names.end(), ObjectPath(object) + part), names.end())
          << object << part;

  // The manifest needs an entry for the folder with the chart media type as well as one for each
  // part in it. Counting to exactly 1 also catches an entry written twice.
  const TXml manifest(Part(FPackage, "META-INF/manifest.xml"));
  for (int object : {1, 2}) {
    EXPECT_EQ(manifest.Count("//manifest:file-entry[@manifest:full-path='" + ObjectPath(object) +
                             "'][@manifest:media-type='application/vnd.oasis.opendocument.chart']"),
              1u);
    for (const char* part : {"content.xml", "styles.xml", "meta.xml"})
      EXPECT_EQ(
          manifest.Count("//manifest:file-entry[@manifest:full-path='" + ObjectPath(object) + part + "']"),
          1u);
  }

  // Both frames on the sheet, each naming its object, the ranges it shows and unique z-indexes.
  const TXml content(Part(FPackage, "content.xml"));
  // Asserted, since the checks below look at the first and second frame one by one.
  ASSERT_EQ(content.Count("//table:shapes/draw:frame/draw:object"), 2u);
  const pugi::xml_node frame = content.Node("//table:shapes/draw:frame");
  EXPECT_STREQ(frame.attribute("draw:z-index").value(), "1");
  EXPECT_STREQ(frame.attribute("draw:style-name").value(), "gr2");
  EXPECT_STREQ(frame.attribute("svg:width").value(), "120mm");
  EXPECT_STREQ(frame.attribute("svg:height").value(), "80mm");
  const pugi::xml_node object = frame.child("draw:object");
  EXPECT_STREQ(object.attribute("xlink:href").value(), "./Object 1");
  // The order is categories, title, values, separated by blanks. The single title cell is written
  // as a range from B1 to B1.
  EXPECT_STREQ(object.attribute("draw:notify-on-update-of-ranges").value(),
               "Sheet1.A2:Sheet1.A4 Sheet1.B1:Sheet1.B1 Sheet1.B2:Sheet1.B4");
  // The parentheses make [2] count over the whole result. Without them it would count among the
  // siblings under each parent, which gives something else as soon as the parents differ.
  EXPECT_STREQ(content.Node("(//table:shapes/draw:frame)[2]").attribute("draw:z-index").value(), "2");
  // With two charts in the book, the graphic style and the paragraph style must still be defined
  // once each, as a style name may not occur twice.
  EXPECT_EQ(content.Count("//office:automatic-styles/style:style[@style:name='gr2']"), 1u);
  EXPECT_EQ(content.Count("//office:automatic-styles/style:style[@style:name='P2']"), 1u);
  EXPECT_EQ(FBook.GetErrorMsg(), "");
}

// A failure in one chart must not cost the user the file. The error is collected in the workbook's
// message, and neither the package nor its manifest keeps a trace of the failed object.
TEST_F(OdsChartWriter, AChartThatCannotBeWrittenIsLeftOutAndTheRestIsSaved) {
  TsChart* broken = NewChart();
  AddSeries<TsBarSeries>(broken);
  // The value 42 is no gradient style the writer knows. No fill uses this gradient, yet the chart
  // fails, since the writer goes through the chart's whole list of gradients. The model takes the
  // value, so the error arises only on saving.
  broken->Gradients.AddGradient("G", static_cast<TsChartGradientStyle>(42), ChartColor(0),
                                ChartColor(0xFFFFFF), 0, 0, 0, 0, 1);
  AddSeries<TsBarSeries>(NewChart());
  Save();
  EXPECT_NE(FBook.GetErrorMsg().find(
                "The chart 1 could not be written and is left out: Unsupported gradient style"),
            std::string::npos)
      << FBook.GetErrorMsg();
  // rfind with position 0 can match only at the start of the name, so it works as a test for a
  // prefix. Other results, including npos, mean that the entry lies elsewhere.
  for (const auto& [name, method] : Entries(FPackage)) EXPECT_NE(name.rfind("Object 1/", 0), 0u) << name;
  const TXml content(Part(FPackage, "content.xml"));
  ASSERT_EQ(content.Count("//draw:object"), 1u);
  // The number of the failed chart is not given away: the second chart stays Object 2, and its
  // frame is the one left on the sheet.
  EXPECT_STREQ(content.Node("//draw:object").attribute("xlink:href").value(), "./Object 2");
  EXPECT_EQ(TXml(Part(FPackage, "META-INF/manifest.xml"))
                .Count("//manifest:file-entry[starts-with(@manifest:full-path, 'Object 1')]"),
            0u);
  EXPECT_EQ(Content(2).Count("//chart:series"), 1u);
  // The package still reads.
  EXPECT_EQ(Read(FPackage)->GetFirstWorksheet()->ReadAsNumberAt(1, 1), 11);
}

// Number styles are numbered per chart object, with N0 for the empty format. Formats are compared
// without regard to case, so two axes with the same format share a style.
TEST_F(OdsChartWriter, NumberStylesOfTheChart) {
  // Empty label formats everywhere: the one style of the empty format.
  AddSeries<TsBarSeries>(NewChart());
  // A time format on the x axis gets its own style, which the axis names.
  TsChart* timed = NewChart();
  AddSeries<TsLineSeries>(timed);
  timed->XAxis.LabelFormat = "hh:mm";
  timed->YAxis.LabelFormat = "HH:MM";  // the same format in other letters
  Save();
  const TXml plain = Content(1);
  // Several labels with an empty format still lead to a single style, not to one per axis.
  EXPECT_EQ(plain.Count("//office:automatic-styles/number:number-style"), 1u);
  EXPECT_EQ(plain.Count("//number:number-style[@style:name='N0']"), 1u);
  const TXml time = Content(2);
  EXPECT_EQ(time.Count("//number:time-style[@style:name='N1']"), 1u);
  // If the comparison of formats minded the case, HH:MM would have become N2 here.
  EXPECT_EQ(time.Count("//*[@style:name='N2']"), 0u);
  const pugi::xml_node xStyle = time.StyleOf("//chart:axis[@chart:name='primary-x']");
  EXPECT_STREQ(xStyle.attribute("style:data-style-name").value(), "N1");
  // A format set on the axis has to cut the link to the format of the source cells, which would
  // otherwise win over it.
  EXPECT_STREQ(xStyle.child("style:chart-properties").attribute("chart:link-data-style-to-source").value(),
               "false");
  EXPECT_STREQ(
      time.StyleOf("//chart:axis[@chart:name='primary-y']").attribute("style:data-style-name").value(), "N1");
}

// ------------------------------------------------------------------ fills, strokes, drawing objects

TEST_F(OdsChartWriter, FillsAndStrokesOfTheStyles) {
  // One fill and one line, set on the plot area, with the attributes expected on the wall's style.
  // Attributes not listed are not checked.
  struct Case {
    const char* Name;
    TsChartFill Fill;
    TsChartLine Line;
    std::vector<std::pair<const char*, const char*>> Attributes;  // nullptr: must be absent
  };
  // The second argument of ChartColor is the transparency, which the file stores as opacity: 0.25
  // becomes 75%. In the colour number the lowest byte is red, so 0x0000FF is written as #FF0000.
  TsChartLine hidden;
  hidden.SetNoLine();
  // Width 0 is a visible line for which no width is written, unlike a hidden line, which loses its
  // colour as well.
  TsChartLine thin(ChartColor(0x0000FF, 0.5f), 0);
  TsChartLine dotted(ChartColor(0x00FF00), 0.3f);
  dotted.SetStyle(clsDot);
  TsChartFill none;
  none.SetNoFill();
  // The first colour, 0x123456, has three different bytes, so a mix-up of their order shows: it
  // must come out as #563412. Opacity is left out where it would be 100%. The width 0.3f must come
  // out as 0.3mm, without the digits that a float gains when it is widened.
  const Case cases[] = {
      {"solid, transparency 0.25",
       TsChartFill(ChartColor(0x123456, 0.25f)),
       TsChartLine(ChartColor(0), 0.5f),
       {{"draw:fill", "solid"},
        {"draw:fill-color", "#563412"},
        {"draw:opacity", "75%"},
        {"draw:stroke", "solid"},
        {"svg:stroke-width", "0.5mm"},
        {"svg:stroke-color", "#000000"},
        {"svg:stroke-opacity", nullptr}}},
      {"opaque fill, hidden line",
       TsChartFill(ChartColor(0xFFFFFF)),
       hidden,
       {{"draw:opacity", nullptr},
        {"draw:stroke", "none"},
        {"svg:stroke-color", nullptr},
        {"svg:stroke-width", nullptr}}},
      {"no fill, line of width 0 half transparent",
       none,
       thin,
       {{"draw:fill", "none"},
        {"draw:fill-color", nullptr},
        {"svg:stroke-width", nullptr},
        {"svg:stroke-color", "#FF0000"},
        {"svg:stroke-opacity", "50%"}}},
      {"dotted line",
       none,
       dotted,
       {{"draw:stroke", "dash"}, {"draw:stroke-dash", "DOT"}, {"svg:stroke-width", "0.3mm"}}},
  };
  // A new workbook per case keeps the path at Object 1 and the styles free of earlier cases. The
  // chart has no series; its wall is written all the same.
  for (const Case& c : cases) {
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("Sheet1");
    TsChart* chart = sheet->WriteChart(100, 80, 0, 0, 0, 0);
    chart->PlotArea.Background->CopyFrom(&c.Fill);
    chart->PlotArea.Border->CopyFrom(&c.Line);
    const TXml content(Part(Write(book), "Object 1/content.xml"));
    const pugi::xml_node props = content.StyleOf("//chart:wall").child("style:graphic-properties");
    // Without this, the checks for absent attributes would pass on a missing node too.
    ASSERT_TRUE(props) << c.Name;
    for (const auto& [attribute, value] : c.Attributes) {
      if (!value)
        EXPECT_FALSE(props.attribute(attribute)) << c.Name << ": " << attribute;
      else
        EXPECT_STREQ(props.attribute(attribute).value(), value) << c.Name << ": " << attribute;
    }
  }
}

// Hatches, pictures, gradients and dashes are defined in the object's styles.xml, while the styles
// in content.xml refer to them by name. The test follows each name from one part to the other.
TEST_F(OdsChartWriter, DrawingObjectsOfTheStylesPart) {
  TsChart* chart = NewChart();
  auto* series = AddSeries<TsBarSeries>(chart);
  // Looks up the built-in line pattern with distance 3 and angle 45; a negative result means there
  // is none. These numbers return below as 3mm and as 450, ten times the angle.
  const int32_t hatchRaw = IndexOfLineFillPattern(3, 45, 0.1f, lfpmSingle);
  ASSERT_GE(hatchRaw, 0);
  series->Fill.Style = cfsPattern;
  series->Fill.Hatch =
      chart->FillPatterns.AddFillPatternBg("Hatch 1", hatchRaw, ChartColor(0x0000FF), ChartColor(0xFFFFFF));
  // A bit pattern becomes a picture of the object, named like the pattern; an image fill
  // of the same name gets a name of its own.
  chart->PlotArea.Background->Style = cfsPattern;
  // The value kept in the fill is the index that the chart's pattern list returns, not the pattern
  // itself.
  chart->PlotArea.Background->Hatch =
      chart->FillPatterns.AddFillPatternBg("Dots", 0, ChartColor(0x000000), ChartColor(0xFFFFFF));
  TMemoryStream png(testing::TinyPNG());
  // An index into the workbook's embedded objects. The chart's image list refers to the picture by
  // it, and the fill refers to the entry in that list.
  const int32_t picture = FBook.AddEmbeddedObj(png, "pic.png");
  chart->Background->Style = cfsImage;
  // The width 12.345 is written, while the negative height stands for no height and leaves the
  // attribute out.
  chart->Background->Image = chart->Images.AddImage("Dots", picture, 12.345f, -1);
  chart->Floor.Background->Style = cfsGradient;
  // The transparency 0.4 of the first colour appears as the 60% opacity of the floor's style, not
  // in the gradient's colours.
  chart->Floor.Background->Gradient = chart->Gradients.AddGradient(
      "Gradient 1", cgsLinear, ChartColor(0xFF0000, 0.4f), ChartColor(0x00FF00), 30, 0, 0, 0, 1);
  // A border: the first colour starts at 10 percent.
  chart->Gradients.GetItem(0)->Steps[0].Value = 0.1f;
  // Taken after the picture was added and before saving, to compare with at the end.
  const int32_t objects = FBook.GetEmbeddedObjCount();
  Save();

  const TXml styles = Styles();
  const pugi::xml_node hatch = styles.Node("//draw:hatch");
  // A style name cannot hold a blank, so it is written as its hex code between underscores: blank
  // becomes _20_, and an underscore itself _5F_. The display name keeps the original text.
  EXPECT_STREQ(hatch.attribute("draw:name").value(), "Hatch_20_1");
  EXPECT_STREQ(hatch.attribute("draw:display-name").value(), "Hatch 1");
  EXPECT_STREQ(hatch.attribute("draw:style").value(), "single");
  EXPECT_STREQ(hatch.attribute("draw:color").value(), "#FF0000");
  EXPECT_STREQ(hatch.attribute("draw:distance").value(), "3mm");
  EXPECT_STREQ(hatch.attribute("draw:rotation").value(), "450");
  // Two fills called Dots need two entries with different names, since a fill finds its picture by
  // name alone. The pattern comes first and keeps its name.
  ASSERT_EQ(styles.Count("//draw:fill-image"), 2u);
  const std::string patternName = styles.Node("(//draw:fill-image)[1]").attribute("draw:name").value();
  const std::string imageName = styles.Node("(//draw:fill-image)[2]").attribute("draw:name").value();
  EXPECT_EQ(patternName, "Dots");
  EXPECT_NE(imageName, patternName);
  // The link is relative to the object's folder, so the file itself is Object 1/Pictures/pic.png.
  EXPECT_STREQ(styles.Node("(//draw:fill-image)[2]").attribute("xlink:href").value(), "Pictures/pic.png");
  const pugi::xml_node gradient = styles.Node("//draw:gradient");
  EXPECT_STREQ(gradient.attribute("draw:name").value(), "Gradient_20_1");
  EXPECT_STREQ(gradient.attribute("draw:start-color").value(), "#0000FF");
  EXPECT_STREQ(gradient.attribute("draw:border").value(), "10%");
  EXPECT_STREQ(gradient.attribute("draw:angle").value(), "300deg");
  // Every dash pattern of the list with at least one dash; the relative ones in percent.
  EXPECT_EQ(styles.Count("//draw:stroke-dash[@draw:name='NO_5F_LINE']"), 0u);
  const pugi::xml_node dash = styles.Node("//draw:stroke-dash[@draw:name='DASH_5F_DOT']");
  EXPECT_STREQ(dash.attribute("draw:display-name").value(), "DASH_DOT");
  EXPECT_STREQ(dash.attribute("draw:dots1-length").value(), "400%");
  EXPECT_STREQ(dash.attribute("draw:dots2").value(), "1");
  EXPECT_STREQ(dash.attribute("draw:distance").value(), "340%");

  const TXml content = Content();
  // The reference has to use the encoded name, not the display name, or it would point at nothing.
  const pugi::xml_node seriesFill = content.StyleOf("//chart:series").child("style:graphic-properties");
  EXPECT_STREQ(seriesFill.attribute("draw:fill").value(), "hatch");
  EXPECT_STREQ(seriesFill.attribute("draw:fill-hatch-name").value(), "Hatch_20_1");
  // The pattern was added with a background colour, so the hatch is drawn on a filled area.
  EXPECT_STREQ(seriesFill.attribute("draw:fill-hatch-solid").value(), "true");
  const pugi::xml_node wallFill = content.StyleOf("//chart:wall").child("style:graphic-properties");
  EXPECT_STREQ(wallFill.attribute("draw:fill").value(), "bitmap");
  EXPECT_EQ(wallFill.attribute("draw:fill-image-name").value(), patternName);
  const pugi::xml_node chartFill = content.StyleOf("//chart:chart").child("style:graphic-properties");
  // The chart's background must follow the name its image was given, or it would show the dots of
  // the wall.
  EXPECT_EQ(chartFill.attribute("draw:fill-image-name").value(), imageName);
  EXPECT_STREQ(chartFill.attribute("draw:fill-image-width").value(), "12.345mm");
  EXPECT_FALSE(chartFill.attribute("draw:fill-image-height"));
  const pugi::xml_node floorFill = content.StyleOf("//chart:floor").child("style:graphic-properties");
  EXPECT_STREQ(floorFill.attribute("draw:fill-gradient-name").value(), "Gradient_20_1");
  EXPECT_STREQ(floorFill.attribute("draw:opacity").value(), "60%");

  // The pattern's picture and the image fill's picture lie in the object's folder, listed in the manifest.
  EXPECT_EQ(Part(FPackage, "Object 1/Pictures/pic.png"), testing::TinyPNG());
  // A PNG file starts with one byte that is not text, followed by the letters PNG; hence the
  // substring from 1.
  EXPECT_EQ(Part(FPackage, "Object 1/Pictures/Pattern2.png").substr(1, 3), "PNG");
  const TXml manifest(Part(FPackage, "META-INF/manifest.xml"));
  EXPECT_EQ(manifest.Count("//manifest:file-entry[@manifest:full-path='Object 1/Pictures/Pattern2.png']"
                           "[@manifest:media-type='image/png']"),
            1u);
  EXPECT_EQ(manifest.Count("//manifest:file-entry[@manifest:full-path='Object 1/Pictures/pic.png']"), 1u);
  // Saving adds nothing to the workbook.
  EXPECT_EQ(FBook.GetEmbeddedObjCount(), objects);
  // The pictures put into the chart object must not mark the workbook's own picture as one of a
  // chart.
  EXPECT_EQ(FBook.GetEmbeddedObj(picture)->ChartIndex(), -1);
}

// A package read and saved again holds each picture once: the pattern pictures of two objects
// share a name, and the workbook's picture lies in Pictures/ and in the object that fills with it.
TEST_F(OdsChartWriter, PicturesOfChartsLieOnceInAPackageSavedAgain) {
  // Added once and used by both charts, so the workbook holds one object for it, however many
  // charts fill with it.
  TMemoryStream png(testing::TinyPNG());
  const int32_t picture = FBook.AddEmbeddedObj(png, "pic.png");
  // Different colours make the two pattern pictures differ although both patterns are called Dots.
  // They must not be merged into one.
  for (const TsColor color : {0x0000FFu, 0xFF0000u}) {
    TsChart* chart = NewChart();
    auto* series = AddSeries<TsBarSeries>(chart);
    series->Fill.Style = cfsPattern;
    series->Fill.Hatch =
        chart->FillPatterns.AddFillPatternBg("Dots", 0, ChartColor(color), ChartColor(0xFFFFFF));
    chart->Background->Style = cfsImage;
    chart->Background->Image = chart->Images.AddImage("Paper", picture, 10, 10);
  }
  Save();
  std::unique_ptr<TsWorkbook> book = Read(FPackage);
  // pic.png once, and each object's pattern picture.
  EXPECT_EQ(book->GetEmbeddedObjCount(), 3);
  // The first pass saves what was read from a fresh package, the second what was read from a
  // package already saved again. A copy gained per save would show as a count above 3.
  for (int pass = 0; pass < 2; ++pass) {
    const std::string package = Write(*book);
    std::set<std::string> names;
    // insert reports false for a name already in the set, so an entry stored twice in the package
    // fails here.
    for (const auto& [name, method] : Entries(package)) EXPECT_TRUE(names.insert(name).second) << name;
    book = Read(package);
    EXPECT_EQ(book->GetErrorMsg(), "");
    EXPECT_EQ(book->GetEmbeddedObjCount(), 3);
  }
  ASSERT_EQ(book->GetChartCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    const TsChart& chart = *book->GetChartByIndex(i);
    ASSERT_EQ(chart.Background->Style, cfsImage);
    // Goes through two indices: the fill names an entry of the chart's image list, and that entry
    // names the embedded object of the workbook.
    const int32_t object = chart.Images.GetItem(chart.Background->Image)->ImageIndex;
    // A picture that was not found on reading would leave a negative index, which must not be used
    // in the next line.
    ASSERT_GE(object, 0);
    EXPECT_EQ(book->GetEmbeddedObj(object)->Stream()->DataString(), testing::TinyPNG()) << i;
  }
}

// ------------------------------------------------------------------ chart, titles, legend, axes

TEST_F(OdsChartWriter, ChartTitlesLegendAndAxes) {
  TsChart* chart = NewChart();
  // The digits after the point show that sizes are not rounded to whole or tenth millimetres.
  chart->Width = 123.456789;
  chart->Title.Caption = "Sales & <costs>";
  chart->Legend.Position = legBottom;
  chart->Legend.CanOverlapPlotArea = true;
  chart->RotatedAxes = true;
  chart->YAxis.Title.Caption = "Amount";
  chart->XAxis.Title.Caption = "Month";
  chart->XAxis.Title.Font.Style = {fssItalic};
  // The angle below counts only once the default rotation is switched off.
  chart->YAxis.DefaultTitleRotation = false;
  chart->YAxis.Title.RotationAngle = 90;
  // Only the minimum is fixed; the maximum stays automatic and may not be written, or the axis
  // would no longer follow the data.
  chart->YAxis.SetMin(-5);
  chart->YAxis.SetMajorInterval(2.5);
  chart->YAxis.Inverted = true;
  // Replaces the minor ticks only. The major ticks keep their default outside, so outer is
  // expected for major and inner for minor.
  chart->YAxis.MinorTicks = {catInside};
  chart->XAxis.MajorGridLines.SetNoLine();
  chart->BarGapWidthPercent = 80;
  AddSeries<TsBarSeries>(chart);
  Save();
  const TXml content = Content();
  const pugi::xml_node root = content.Node("//office:chart/chart:chart");
  EXPECT_STREQ(root.attribute("chart:class").value(), "chart:bar");
  EXPECT_STREQ(root.attribute("svg:width").value(), "123.456789mm");
  EXPECT_STREQ(root.attribute("svg:height").value(), "80mm");
  // Styles are numbered in the order in which the elements are written: chart ch1, title ch2,
  // legend ch3. An element that is left out uses up no number.
  EXPECT_STREQ(root.attribute("chart:style-name").value(), "ch1");
  // The caption keeps its text: it is escaped, not cut.
  EXPECT_STREQ(content.Node("//chart:chart/chart:title/text:p").text().get(), "Sales & <costs>");
  // Searches the raw text, since the parsed caption looks the same whether or not the writer
  // escaped it the right way.
  EXPECT_NE(content.Text.find("Sales &amp; &lt;costs&gt;"), std::string::npos);
  EXPECT_STREQ(content.Node("//chart:chart/chart:title").attribute("chart:style-name").value(), "ch2");
  // No subtitle: the legend takes the next number.
  EXPECT_EQ(content.Count("//chart:subtitle"), 0u);
  const pugi::xml_node legend = content.Node("//chart:legend");
  EXPECT_STREQ(legend.attribute("chart:style-name").value(), "ch3");
  EXPECT_STREQ(legend.attribute("chart:legend-position").value(), "bottom");
  EXPECT_STREQ(legend.attribute("loext:overlay").value(), "true");
  EXPECT_STREQ(content.StyleOf("//chart:plot-area")
                   .child("style:chart-properties")
                   .attribute("chart:vertical")
                   .value(),
               "true");

  // Axis titles start bold in the model: a title that is not says so.
  const pugi::xml_node xTitleFont =
      content.StyleOf("//chart:axis[@chart:name='primary-x']/chart:title").child("style:text-properties");
  // Setting the style to italic replaced the set and so dropped bold. The y title was left alone
  // and stays bold and upright.
  EXPECT_STREQ(xTitleFont.attribute("fo:font-weight").value(), "normal");
  EXPECT_STREQ(xTitleFont.attribute("fo:font-style").value(), "italic");
  const pugi::xml_node yTitleFont =
      content.StyleOf("//chart:axis[@chart:name='primary-y']/chart:title").child("style:text-properties");
  EXPECT_STREQ(yTitleFont.attribute("fo:font-weight").value(), "bold");
  EXPECT_STREQ(yTitleFont.attribute("fo:font-style").value(), "normal");

  // The y axis's title is turned with the axes; 90 degrees becomes 0.
  EXPECT_STREQ(content.StyleOf("//chart:axis[@chart:name='primary-y']/chart:title")
                   .child("style:chart-properties")
                   .attribute("style:rotation-angle")
                   .value(),
               "0");
  const pugi::xml_node y =
      content.StyleOf("//chart:axis[@chart:name='primary-y']").child("style:chart-properties");
  EXPECT_STREQ(y.attribute("chart:minimum").value(), "-5");
  EXPECT_FALSE(y.attribute("chart:maximum"));
  EXPECT_STREQ(y.attribute("chart:interval-major").value(), "2.5");
  EXPECT_STREQ(y.attribute("chart:reverse-direction").value(), "true");
  EXPECT_STREQ(y.attribute("chart:tick-marks-major-outer").value(), "true");
  EXPECT_STREQ(y.attribute("chart:tick-marks-minor-inner").value(), "true");
  EXPECT_FALSE(y.attribute("chart:tick-marks-major-inner"));
  // The gap between bars is a setting of the chart in the model but is written on the y axis.
  EXPECT_STREQ(y.attribute("chart:gap-width").value(), "80");
  EXPECT_STREQ(y.attribute("chart:axis-position").value(), "start");
  // The categories come from the first series; the x axis has no major grid, the y axis one.
  EXPECT_STREQ(content.Node("//chart:axis[@chart:name='primary-x']/chart:categories")
                   .attribute("table:cell-range-address")
                   .value(),
               "Sheet1.A2:Sheet1.A4");
  // Hiding the major grid of the x axis leaves its minor grid in place.
  EXPECT_EQ(content.Count("//chart:axis[@chart:name='primary-x']/chart:grid[@chart:class='major']"), 0u);
  EXPECT_EQ(content.Count("//chart:axis[@chart:name='primary-x']/chart:grid[@chart:class='minor']"), 1u);
  EXPECT_EQ(content.Count("//chart:axis[@chart:name='primary-y']/chart:grid[@chart:class='major']"), 1u);
  // The secondary axes are hidden in the model and not written.
  EXPECT_EQ(content.Count("//chart:axis"), 2u);
  // Every element names a style of its own.
  EXPECT_EQ(content.Count("//*[@chart:style-name]"), content.Count("//office:automatic-styles/style:style"));
}

TEST_F(OdsChartWriter, AxesOfScatterChartsAndSecondarySeries) {
  // Categories, Domains and AttachedAxis are what the file must hold for the kind; nullptr means
  // that the series names no axis.
  struct Case {
    const char* Name;
    TsChartType Kind;
    bool Secondary;
    size_t Categories;
    size_t Domains;
    const char* AttachedAxis;
  } cases[] = {
      {"line chart", ctLine, false, 1, 0, nullptr},
      {"scatter chart", ctScatter, false, 0, 1, nullptr},
      // The x values of bubbles are their domain, as of points: no categories.
      {"bubble chart", ctBubble, false, 0, 2, nullptr},
      {"line chart on the secondary axis", ctLine, true, 1, 0, "secondary-y"},
  };
  for (const Case& c : cases) {
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("Sheet1");
    TsChart* chart = sheet->WriteChart(100, 80, 0, 0, 0, 0);
    TsChartSeries* series = nullptr;
    // The kind picks the class, while the rest of the set-up is the same for the cases.
    if (c.Kind == ctScatter)
      series = new TsScatterSeries(chart);
    else if (c.Kind == ctBubble)
      series = new TsBubbleSeries(chart);
    else
      series = new TsLineSeries(chart);
    // Both ranges are set for every kind, so whether A2:A4 ends up as categories or as a domain
    // depends on the kind alone.
    SetRange(series->XRange, 1, 0, 3, 0);
    SetRange(series->LabelRange, 1, 0, 3, 0);
    SetRange(series->YRange, 1, 1, 3, 1);
    // The secondary axis is hidden in the model, but a series that uses it needs it in the file,
    // so the writer has to add it without changing the model.
    if (c.Secondary) series->YAxis = calSecondary;
    const TXml content(Part(Write(book), "Object 1/content.xml"));
    EXPECT_EQ(content.Count("//chart:categories"), c.Categories) << c.Name;
    EXPECT_EQ(content.Count("//chart:axis[@chart:name='secondary-y']"), c.Secondary ? 1u : 0u) << c.Name;
    const pugi::xml_attribute axis = content.Node("//chart:series").attribute("chart:attached-axis");
    if (c.AttachedAxis)
      EXPECT_STREQ(axis.value(), c.AttachedAxis) << c.Name;
    else
      EXPECT_FALSE(axis) << c.Name;
    // A scatter series has its x values as one domain. A bubble series has two, for y and x, as
    // its values are the sizes.
    EXPECT_EQ(content.Count("//chart:series/chart:domain"), c.Domains) << c.Name;
    // Saving leaves the model's axis as it was.
    EXPECT_FALSE(chart->Y2Axis.GetVisible()) << c.Name;
  }
}

// ------------------------------------------------------------------ series

TEST_F(OdsChartWriter, DataPointsWithAndWithoutStyles) {
  // Points without a style are gathered into runs with a repeat count, and a styled point stands
  // alone. For three values with point 1 styled this gives one, styled, one. For points 0 and 7 it
  // gives styled and a run of 2, as point 7 lies past the last value.
  struct Case {
    const char* Name;
    std::vector<int32_t> StyledPoints;
    std::vector<std::string> Elements;  // "repeated N" or "styled"
  } cases[] = {
      {"no point styles", {}, {"repeated 3"}},
      {"the middle point", {1}, {"repeated 1", "styled", "repeated 1"}},
      {"the first and a point beyond the values", {0, 7}, {"styled", "repeated 2"}},
  };
  for (const Case& c : cases) {
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("Sheet1");
    TsChart* chart = sheet->WriteChart(100, 80, 0, 0, 0, 0);
    auto* series = new TsPieSeries(chart);
    SetRange(series->YRange, 1, 1, 3, 1);
    const TsChartFill fill(ChartColor(0x00FF00));
    // The null line means that the point sets no line of its own, so no stroke may be written for
    // it. The 10 is the offset of the slice.
    for (const int32_t p : c.StyledPoints) series->DataPointStyles.AddStyle(p, &fill, nullptr, 10);
    const TXml content(Part(Write(book), "Object 1/content.xml"));
    std::vector<std::string> elements;
    for (const pugi::xpath_node& point : content.Doc.select_nodes("//chart:series/chart:data-point")) {
      const pugi::xml_node node = point.node();
      // The writer puts a repeat count even on a run of one, which is what tells runs from styled
      // points here.
      if (node.attribute("chart:repeated"))
        elements.push_back(std::string("repeated ") + node.attribute("chart:repeated").value());
      else
        elements.push_back("styled");
    }
    EXPECT_EQ(elements, c.Elements) << c.Name;
    if (!c.StyledPoints.empty()) {
      // Finds the first point with a style, which is enough, as the points of a case are styled
      // alike.
      const pugi::xml_node style = content.StyleOf("//chart:data-point[@chart:style-name]");
      EXPECT_STREQ(style.child("style:chart-properties").attribute("chart:pie-offset").value(), "10")
          << c.Name;
      EXPECT_STREQ(style.child("style:graphic-properties").attribute("draw:fill-color").value(), "#00FF00")
          << c.Name;
      EXPECT_FALSE(style.child("style:graphic-properties").attribute("draw:stroke")) << c.Name;
    }
    EXPECT_STREQ(content.Node("//chart:series").attribute("chart:class").value(), "chart:circle") << c.Name;
  }
}

// Three kinds of series in one chart, so the same model fields can be seen to lead to different
// attributes. Each takes its own value column: B, C and D.
TEST_F(OdsChartWriter, SeriesStylesOfTheKinds) {
  TsChart* chart = NewChart();
  auto* scatter = AddSeries<TsScatterSeries>(chart);
  SetRange(scatter->XRange, 1, 0, 3, 0);
  scatter->ShowSymbols = false;
  scatter->LabelBorder.SetSolid(ChartColor(0x0000FF, 0.5f), 0.3f);
  // Value and percentage share one attribute and are joined in its text, while the series name has
  // an attribute of its own.
  scatter->DataLabels = {cdlValue, cdlPercentage, cdlSeriesName};
  scatter->LabelPosition = lpAbove;
  // A line break cannot stay a plain character in the paragraph: the text before it is kept and
  // the break becomes an element.
  scatter->LabelSeparator = "; \n";
  scatter->Trendline.TrendlineType = tltPolynomial;
  scatter->Trendline.PolynomialDegree = 3;
  scatter->Trendline.DisplayEquation = true;
  scatter->Trendline.Equation.XName = "t";
  scatter->YErrorBars.Kind = cebkPercentage;
  scatter->YErrorBars.ValuePos = 5;
  // Error bars need to be visible besides having a kind and a value. Here 5 percent upwards is
  // expected on the y dimension.
  scatter->YErrorBars.SetVisible(true);
  auto* line = AddSeries<TsLineSeries>(chart, 2);
  line->ShowSymbols = true;
  line->Symbol = cssDiamond;
  line->ShowLines = false;
  // The transparency 0.7 is set to show that it is not written: symbols are filled opaquely.
  line->SymbolFill.SetSolid(ChartColor(0x00FF00, 0.7f));
  auto* bubble = AddSeries<TsBubbleSeries>(chart, 3);
  SetRange(bubble->XRange, 1, 0, 3, 0);
  // Columns A, C and D serve as x, size and y, so a swap of the ranges would be seen.
  SetRange(bubble->BubbleRange, 1, 2, 3, 2);
  // Set on purpose although bubbles do not get a trend line; the writer has to pass over it.
  bubble->Trendline.TrendlineType = tltLinear;
  Save();
  const TXml content = Content();
  const std::string first = "(//chart:series)[1]";
  const pugi::xml_node scatterProps = content.StyleOf(first).child("style:chart-properties");
  EXPECT_STREQ(scatterProps.attribute("chart:symbol-type").value(), "none");
  // With the symbols off there is nothing to fill, so the style of the series has no fill.
  EXPECT_FALSE(content.StyleOf(first).child("style:graphic-properties").attribute("draw:fill"));
  EXPECT_STREQ(scatterProps.attribute("chart:data-label-number").value(), "value-and-percentage");
  EXPECT_STREQ(scatterProps.attribute("chart:data-label-series").value(), "true");
  EXPECT_STREQ(scatterProps.attribute("chart:label-position").value(), "top");
  EXPECT_STREQ(scatterProps.attribute("loext:label-stroke").value(), "solid");
  EXPECT_STREQ(scatterProps.attribute("loext:label-stroke-color").value(), "#FF0000");
  EXPECT_STREQ(scatterProps.attribute("loext:label-stroke-opacity").value(), "50%");
  const pugi::xml_node separator = scatterProps.child("chart:label-separator").child("text:p");
  EXPECT_STREQ(separator.first_child().value(), "; ");
  EXPECT_TRUE(separator.child("text:line-break"));
  const pugi::xml_node regression = content.Node(first + "/chart:regression-curve");
  const pugi::xml_node trend =
      content.StyleOf(first + "/chart:regression-curve").child("style:chart-properties");
  EXPECT_STREQ(trend.attribute("chart:regression-type").value(), "polynomial");
  EXPECT_STREQ(trend.attribute("chart:regression-max-degree").value(), "3");
  EXPECT_STREQ(regression.child("chart:equation").attribute("chart:display-equation").value(), "true");
  EXPECT_STREQ(content.StyleOf(first + "/chart:regression-curve/chart:equation")
                   .child("style:chart-properties")
                   .attribute("loext:regression-x-name")
                   .value(),
               "t");
  const pugi::xml_node error =
      content.StyleOf(first + "/chart:error-indicator").child("style:chart-properties");
  EXPECT_STREQ(content.Node(first + "/chart:error-indicator").attribute("chart:dimension").value(), "y");
  EXPECT_STREQ(error.attribute("chart:error-category").value(), "percentage");
  EXPECT_STREQ(error.attribute("chart:error-percentage").value(), "5");
  EXPECT_STREQ(error.attribute("chart:error-upper-indicator").value(), "true");

  // Lines without lines: symbols in their opaque fill, the stroke forced off.
  const pugi::xml_node lineStyle = content.StyleOf("(//chart:series)[2]");
  EXPECT_STREQ(lineStyle.child("style:chart-properties").attribute("chart:symbol-name").value(), "diamond");
  // No size was set on the symbol, so this is the model's default.
  EXPECT_STREQ(lineStyle.child("style:chart-properties").attribute("chart:symbol-width").value(), "2.5mm");
  EXPECT_STREQ(lineStyle.child("style:graphic-properties").attribute("draw:fill-color").value(), "#00FF00");
  EXPECT_FALSE(lineStyle.child("style:graphic-properties").attribute("draw:opacity"));
  EXPECT_STREQ(lineStyle.child("style:graphic-properties").attribute("draw:stroke").value(), "none");

  // A bubble series: sizes as values, y then x as domains, and no trend line.
  const pugi::xml_node bubbleNode = content.Node("(//chart:series)[3]");
  EXPECT_STREQ(bubbleNode.attribute("chart:values-cell-range-address").value(), "Sheet1.C2:Sheet1.C4");
  EXPECT_STREQ(bubbleNode.attribute("chart:label-cell-address").value(), "Sheet1.D1:Sheet1.D1");
  EXPECT_STREQ(
      content.Node("(//chart:series)[3]/chart:domain[1]").attribute("table:cell-range-address").value(),
      "Sheet1.D2:Sheet1.D4");
  EXPECT_STREQ(
      content.Node("(//chart:series)[3]/chart:domain[2]").attribute("table:cell-range-address").value(),
      "Sheet1.A2:Sheet1.A4");
  EXPECT_FALSE(bubbleNode.child("chart:regression-curve"));
}

// The file format knows no series with four prices, so one stock series becomes four plain ones
// whose order carries the meaning: open, low, high and then the YRange of the series.
TEST_F(OdsChartWriter, StockSeriesAsValueSeriesAndMarkers) {
  TsChart* chart = NewChart();
  auto* stock = AddSeries<TsStockSeries>(chart, 3);
  stock->CandleStick = true;
  // The ranges lie in columns A to C in the order expected in the file, and AddSeries put the
  // YRange in D.
  SetRange(stock->OpenRange, 1, 0, 3, 0);
  SetRange(stock->LowRange, 1, 1, 3, 1);
  SetRange(stock->HighRange, 1, 2, 3, 2);
  stock->CandleStickUpFill.SetSolid(ChartColor(0x00FF00));
  Save();
  const TXml content = Content();
  EXPECT_STREQ(content.Node("//chart:chart").attribute("chart:class").value(), "chart:stock");
  ASSERT_EQ(content.Count("//chart:plot-area/chart:series"), 4u);
  const char* expected[] = {"Sheet1.A2:Sheet1.A4", "Sheet1.B2:Sheet1.B4", "Sheet1.C2:Sheet1.C4",
                            "Sheet1.D2:Sheet1.D4"};
  for (int i = 0; i < 4; ++i) {
    const pugi::xml_node series =
        content.Node("(//chart:plot-area/chart:series)[" + std::to_string(i + 1) + "]");
    EXPECT_STREQ(series.attribute("chart:values-cell-range-address").value(), expected[i]) << i;
    // Only the last of the four carries the title, so the legend does not name the stock four
    // times. The cast is needed because a pugixml attribute does not compare with a bool by
    // itself.
    EXPECT_EQ(static_cast<bool>(series.attribute("chart:label-cell-address")), i == 3) << i;
    // The chart's class already says stock, so the single series name none.
    EXPECT_FALSE(series.attribute("chart:class")) << i;
    EXPECT_STREQ(series.child("chart:data-point").attribute("chart:repeated").value(), "3") << i;
  }
  EXPECT_STREQ(content.StyleOf("//chart:plot-area")
                   .child("style:chart-properties")
                   .attribute("chart:japanese-candle-stick")
                   .value(),
               "true");
  // The fill for rising prices belongs to the gain marker, an element of the plot area and not of
  // a series.
  EXPECT_STREQ(content.StyleOf("//chart:stock-gain-marker")
                   .child("style:graphic-properties")
                   .attribute("draw:fill-color")
                   .value(),
               "#00FF00");
  // The loss marker is written even though its fill was left at the default.
  EXPECT_EQ(content.Count("//chart:stock-loss-marker"), 1u);
  EXPECT_STREQ(content.StyleOf("//chart:stock-range-line")
                   .child("style:graphic-properties")
                   .attribute("draw:stroke")
                   .value(),
               "solid");
}

}  // namespace
}  // namespace celvane
