#include <cmath>

#include "formats/ods/dozOpenDocumentChart.h"
#include "tests/formats/ods/chart_fixture.h"

namespace celvane {
namespace {

class OdsChartCore : public testing::OdsChartTest {
 protected:
  static std::string TitledChart(const std::string& ATitle) {
    return ChartContent("<chart:title><text:p>" + ATitle + "</text:p></chart:title>");
  }
};

TEST(OdsChartNumberFormats, GeneralGivesAnEmptyFormat) {
  TsChartNumberFormatList list;
  list.Add("N1:General");
  list.Add("n2:0.00");
  EXPECT_EQ(list.FindFormatOfStyle("N1"), "");
  EXPECT_EQ(list.FindFormatOfStyle("N2"), "0.00");
  EXPECT_EQ(list.FindFormatOfStyle("N3"), "");
}

// Each object fills the chart of its own folder: Object 1/ never gets the content of Object 10/.
TEST_F(OdsChartCore, EachObjectFillsTheChartOfItsFolder) {
  std::vector<testing::TChartObjectFixture> objects;
  for (int i = 1; i <= 10; ++i) objects.push_back({TitledChart("Chart " + std::to_string(i))});
  auto book = Read(ChartPackage(objects));
  ASSERT_EQ(book->GetChartCount(), 10) << book->GetErrorMsg();
  for (int i = 0; i < 10; ++i) {
    const TsChart* chart = book->GetChartByIndex(i);
    EXPECT_EQ(chart->Name, "Object " + std::to_string(i + 1) + "/");
    EXPECT_EQ(chart->Title.Caption, "Chart " + std::to_string(i + 1));
    EXPECT_EQ(chart->Worksheet, book->GetFirstWorksheet());
  }
  // Neither a line about charts not read nor one about the frames' replacement pictures.
  EXPECT_EQ(book->GetErrorMsg(), "");
}

// A chart that cannot be read is left out with a line in the log; the rest of the workbook is read.
TEST_F(OdsChartCore, AChartThatCannotBeReadIsLeftOut) {
  const std::string cells =
      "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"7\"/></table:table-row>";
  const std::pair<testing::TChartObjectFixture, const char*> cases[] = {
      {{""},
       "The chart \"Object 1/\" is left out: ODS chart reader: error reading content file Object "
       "1/content.xml"},
      {{"<office:document-content><office:body"}, "The chart \"Object 1/\" is left out: "},
      {{ChartContent("<chart:plot-area><chart:axis chart:name=\"tertiary-z\"/></chart:plot-area>")},
       "The chart \"Object 1/\" is left out: Unknown chart axis."},
      {{ChartContent("<chart:plot-area><chart:series chart:class=\"chart:gantt\"/></chart:plot-area>")},
       "The chart \"Object 1/\" is left out: Unknown/unsupported series type."},
      {{TitledChart("x"), "<office:document-styles"}, "The chart \"Object 1/\" is left out: "},
  };
  for (const auto& [object, message] : cases) {
    auto book = Read(ChartPackage({object, {TitledChart("Second")}}, cells));
    EXPECT_EQ(book->GetFirstWorksheet()->ReadAsNumberAt(0, 0), 7);
    ASSERT_EQ(book->GetChartCount(), 1) << message;
    EXPECT_EQ(book->GetChartByIndex(0)->Title.Caption, "Second");
    EXPECT_EQ(book->GetChartByIndex(0)->Index, 0);
    EXPECT_EQ(book->GetErrorMsg().rfind(message, 0), 0u) << book->GetErrorMsg();
  }
}

// A chart object that no frame shows and a frame of an object that the manifest does not list are named in
// the log.
TEST_F(OdsChartCore, ObjectsAndFramesThatDoNotMatch) {
  const std::string frames = Frame(1) + Frame(3);
  auto book = Read(ChartPackage({{TitledChart("One")}, {TitledChart("Two")}}, "", &frames));
  ASSERT_EQ(book->GetChartCount(), 1);
  EXPECT_EQ(book->GetChartByIndex(0)->Title.Caption, "One");
  EXPECT_EQ(book->GetErrorMsg(),
            "The chart object \"./Object 3\" is not in the package and is left out.\n"
            "No chart found in \"Object 2/content.xml\".");
}

// A chart frame is placed by its position, in a cell as on the page; its link may end in "/" or not.
TEST_F(OdsChartCore, ChartFramesArePlacedByPosition) {
  const std::string frames =
      "<draw:frame svg:x=\"0mm\" svg:y=\"0mm\" svg:width=\"50mm\" svg:height=\"30mm\">"
      "<draw:object xlink:href=\"Object 1/\"/></draw:frame>";
  const std::string cells =
      "<table:table-row table:style-name=\"ro1\"><table:table-cell/></table:table-row>"
      "<table:table-row><table:table-cell/><table:table-cell>"
      "<draw:frame svg:x=\"30mm\" svg:y=\"25mm\" svg:width=\"60mm\" svg:height=\"40mm\">"
      "<draw:object xlink:href=\"./Object 2\"/></draw:frame></table:table-cell></table:table-row>";
  const std::string rowStyle =
      "<style:style style:name=\"ro1\" style:family=\"table-row\"><style:table-row-properties "
      "style:row-height=\"20mm\"/></style:style>";
  const std::string content = ContentXML("<table:table table:name=\"Sheet1\"><table:shapes>" + frames +
                                             "</table:shapes>" + cells + "</table:table>",
                                         rowStyle);
  const std::string manifest =
      "<manifest:manifest><manifest:file-entry manifest:full-path=\"Object 1/\" "
      "manifest:media-type=\"application/vnd.oasis.opendocument.chart\"/><manifest:file-entry "
      "manifest:full-path=\"Object 2/\" manifest:media-type=\"application/vnd.oasis.opendocument.chart\"/>"
      "<manifest:file-entry manifest:full-path=\"Object 1/content.xml\" manifest:media-type=\"text/xml\"/>"
      "<manifest:file-entry manifest:full-path=\"Object 2/content.xml\" manifest:media-type=\"text/xml\"/>"
      "</manifest:manifest>";
  auto book = Read(Package(content, StylesXML(),
                           {{"META-INF/manifest.xml", manifest},
                            {"Object 1/content.xml", TitledChart("Page")},
                            {"Object 2/content.xml", TitledChart("Cell")}}));
  ASSERT_EQ(book->GetChartCount(), 2) << book->GetErrorMsg();
  const TsChart* page = book->GetChartByIndex(0);
  EXPECT_EQ(page->Title.Caption, "Page");
  EXPECT_EQ(page->Row, 0u);
  EXPECT_EQ(page->Col, 0u);
  EXPECT_NEAR(page->Width, 50, 1e-9);
  EXPECT_NEAR(page->Height, 30, 1e-9);
  // 25 mm down lies 5 mm into the second row, below the first row's 20 mm.
  const TsChart* cell = book->GetChartByIndex(1);
  EXPECT_EQ(cell->Title.Caption, "Cell");
  EXPECT_EQ(cell->Row, 1u);
  EXPECT_NEAR(cell->OffsetY, 5, 1e-6);
  const double colWidth = book->GetFirstWorksheet()->GetColWidth(0, suMillimeters);
  EXPECT_EQ(cell->Col, static_cast<uint32_t>(30 / colWidth));
  EXPECT_NEAR(cell->OffsetX, std::fmod(30, colWidth), 1e-6);
  EXPECT_EQ(book->GetErrorMsg(), "");
}

}  // namespace
}  // namespace celvane
