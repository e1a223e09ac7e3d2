/*
 * Writes workbooks with charts and checks the package around them: part numbers, content types,
 * relationships, the frame of the chart part, the grouping of series and the ids that tie groups
 * to axes. The tests add charts to the fixture's workbook, write it to a zip string and look at
 * raw entries or at the parsed chart part. WriteChart leaves the package in FZip, where a test can
 * follow a reference from the chart into other parts. Many checks pair a reference with its
 * target, since the two are written in different places and must agree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "formats/ooxml/xlsxooxml.h"
#include "formula/dozEvalContext.h"
#include "tests/formats/ooxml/ooxml_chartwriter_fixture.h"
#include "tests/formats/ooxml/ooxml_images.h"

namespace celvane::testing {
namespace {

// ------------------------------------------------------------ package

TEST_F(OoxmlChartWriteTest, ChartPartsAreNumberedByTheChartList) {
  FBook.AddWorksheet("Sheet1");
  TsWorksheet* second = FBook.AddWorksheet("Sheet2");
  // Written once with sheets but no charts, to show that charts leave no trace in the package
  // until there is one.
  std::string zip = Write(FBook);
  EXPECT_EQ(ZipEntry(zip, kPartContentTypes).find("chart"), std::string::npos);
  for (const std::string& name : ZipNames(zip)) EXPECT_FALSE(name.starts_with("xl/charts/")) << name;

  // Charts are numbered in the order they are added, drawings by sheet. The second sheet is first
  // and third here, so drawing2 refers to chart1 and chart3, and drawing1 to chart2.
  for (TsWorksheet* sheet : {second, Sheet1(), second}) AddSeries<TsBarSeries>(NewChart(sheet));
  zip = Write(FBook);
  const std::string types = ZipEntry(zip, kPartContentTypes);
  for (int n = 1; n <= 3; ++n) {
    const std::string part = "xl/charts/chart" + std::to_string(n) + ".xml";
    EXPECT_FALSE(ZipEntry(zip, part).empty()) << part;
    // Content types name a part with a leading slash, zip entries without one. Counting to exactly
    // 1 also catches a part that is declared twice.
    EXPECT_EQ(CountOf(types, "PartName=\"/" + part + "\" ContentType=\"" + kMimeChart + "\""), 1u) << part;
  }
  // No style or colour parts are written, so none are declared; no picture fills, no relationships.
  EXPECT_EQ(types.find("chartstyle"), std::string::npos);
  EXPECT_EQ(types.find("chartcolorstyle"), std::string::npos);
  for (const std::string& name : ZipNames(zip)) EXPECT_FALSE(name.starts_with("xl/charts/_rels/")) << name;
  const std::string rels = ZipEntry(zip, "xl/drawings/_rels/drawing2.xml.rels");
  EXPECT_NE(rels.find("Target=\"../charts/chart1.xml\""), std::string::npos) << rels;
  EXPECT_NE(rels.find("Target=\"../charts/chart3.xml\""), std::string::npos) << rels;
  EXPECT_NE(ZipEntry(zip, "xl/drawings/_rels/drawing1.xml.rels").find("../charts/chart2.xml"),
            std::string::npos);
}

TEST_F(OoxmlChartWriteTest, PartFrameAndLineEnds) {
  AddSeries<TsBarSeries>(NewChart());
  const TChartPart part = WriteChart();
  // Compared as raw text, because line ends, indentation and the XML declaration are not visible
  // through XPath queries on the parsed part.
  EXPECT_TRUE(part.Text.starts_with(
      "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n"
      "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""))
      << part.Text;
  EXPECT_NE(part.Text.find("\r\n  <c:date1904 val=\"0\"/>\r\n  <c:roundedCorners val=\"0\"/>\r\n  <c:chart>"),
            std::string::npos);
  // The schema prescribes the order of these children, so the list is compared in document order
  // and a new child has to be placed accordingly.
  EXPECT_EQ(part.Names("/c:chartSpace/c:chart/*"),
            (std::vector<std::string>{"c:autoTitleDeleted", "c:plotArea", "c:legend", "c:plotVisOnly"}));
  EXPECT_EQ(part.Count("/c:chartSpace/c:spPr"), 1u);
}

TEST_F(OoxmlChartWriteTest, PictureFillsGetRelationshipsAboveAThousand) {
  TsChart* chart = NewChart();
  TMemoryStream other(PNGOfMillimetres(5, 5)), png(PNGOfMillimetres(10, 10));
  // This picture is embedded first but not used by the chart. It makes the numbers differ: the
  // chart's picture is image2 in the media folder, yet its relationship is the chart's first,
  // rId1001.
  FBook.AddEmbeddedObj(other, "a.png");
  const int32_t e = FBook.AddEmbeddedObj(png, "b.png");
  // The picture measures 10 by 10 mm. A width of 20 gives a scale of 20 / 10, written as 200000; a
  // height of 0 keeps the picture's own size, written as 100000.
  const int32_t image = chart->Images.AddImage("", e, 20, 0);
  TsBarSeries* series = AddSeries<TsBarSeries>(chart);
  series->Fill.Style = cfsImage;
  // The fill takes the index from the chart's image list, not e. That entry in turn refers to the
  // embedded object, so the two indices must not be exchanged.
  series->Fill.Image = image;
  const TChartPart part = WriteChart();
  EXPECT_EQ(part.Attr("//c:ser/c:spPr/a:blipFill/a:blip", "r:embed"), "rId1001");
  EXPECT_EQ(part.Attr("//a:blipFill/a:tile", "sx"), "200000");
  EXPECT_EQ(part.Attr("//a:blipFill/a:tile", "sy"), "100000");
  const std::string rels = ZipEntry(FZip, "xl/charts/_rels/chart1.xml.rels");
  EXPECT_NE(rels.find("<Relationship Id=\"rId1001\" Target=\"../media/image2.png\""), std::string::npos)
      << rels;
  EXPECT_FALSE(ZipEntry(FZip, "xl/media/image2.png").empty());
}

TEST_F(OoxmlChartWriteTest, OnlyBarChartsAreWrittenRotated) {
  TsChart* chart = NewChart();
  chart->RotatedAxes = true;
  AddSeries<TsLineSeries>(chart);
  const TChartPart part = WriteChart();
  // The chart is still written, with its axes in the normal positions, and the log tells that the
  // setting was not followed.
  EXPECT_EQ(Log(), "Axes can be rotated only in bar charts.");
  EXPECT_EQ(part.Attr("//c:catAx/c:axPos"), "b");
  EXPECT_EQ(part.Attr("//c:valAx/c:axPos"), "l");
  // Writing must not change the model, so the flag stays set although the output ignores it.
  EXPECT_TRUE(chart->RotatedAxes);
}

TEST_F(OoxmlChartWriteTest, AChartThatCannotBeWrittenIsLeftOut) {
  AddSeries<TsBarSeries>(NewChart());
  TsChart* broken = NewChart();
  AddSeries<TsBarSeries>(broken);
  // A value outside the enumeration has no counterpart in the file and makes the writing of this
  // one chart fail. It stands between two good charts to show that the one after it is still
  // written.
  broken->YAxis.Position = static_cast<TsChartAxisPosition>(7);
  AddSeries<TsLineSeries>(NewChart());
  FZip = Write(FBook);
  EXPECT_EQ(Log(), "Chart 2 is not written: Unsupported value of Axis.Position");
  // The numbers are not closed up: the third chart stays chart3.xml and chart2.xml is a gap.
  // Content types, relationships and the drawing must all omit the failed chart, or they would
  // refer to a part that does not exist.
  EXPECT_TRUE(ZipEntry(FZip, "xl/charts/chart2.xml").empty());
  EXPECT_FALSE(ZipEntry(FZip, "xl/charts/chart3.xml").empty());
  EXPECT_EQ(ZipEntry(FZip, kPartContentTypes).find("chart2.xml"), std::string::npos);
  const std::string rels = ZipEntry(FZip, "xl/drawings/_rels/drawing1.xml.rels");
  EXPECT_EQ(rels.find("chart2.xml"), std::string::npos) << rels;
  EXPECT_EQ(CountOf(ZipEntry(FZip, "xl/drawings/drawing1.xml"), "<xdr:graphicFrame"), 2u);
  // The package opens in our own reader with both charts that were written.
  TsWorkbook book;
  TMemoryStream stream(FZip);
  book.ReadFromStream(stream, OOXMLFormatID());
  EXPECT_EQ(book.GetChartCount(), 2);
}

// ------------------------------------------------------------ groups

TEST_F(OoxmlChartWriteTest, ThreeBarSeriesShareOneGroup) {
  TsChart* chart = NewChart();
  for (int32_t col = 1; col <= 3; ++col) AddSeries<TsBarSeries>(chart, col);
  const TChartPart part = WriteChart();
  EXPECT_EQ(part.Count("//c:barChart"), 1u);
  EXPECT_EQ(part.Count("//c:barChart/c:ser"), 3u);
  for (int i = 0; i < 3; ++i) {
    // XPath counts from 1, c:idx and c:order from 0.
    const std::string ser = "//c:barChart/c:ser[" + std::to_string(i + 1) + "]";
    EXPECT_EQ(part.Attr(ser + "/c:idx"), std::to_string(i));
    EXPECT_EQ(part.Attr(ser + "/c:order"), std::to_string(i));
  }
  // Gap width and overlap after the last series, then the two axis ids.
  EXPECT_EQ(part.Names("//c:barChart/*[position() > 6]"),
            (std::vector<std::string>{"c:gapWidth", "c:overlap", "c:axId", "c:axId"}));
  EXPECT_EQ(part.Attr("//c:barChart/c:grouping"), "clustered");
  EXPECT_EQ(part.Attr("//c:barChart/c:barDir"), "col");
  // The group names its category axis first and its value axis second.
  EXPECT_EQ(part.Attr("//c:barChart/c:axId[1]"), part.Attr("//c:catAx/c:axId"));
  EXPECT_EQ(part.Attr("//c:barChart/c:axId[2]"), part.Attr("//c:valAx/c:axId"));
}

// Two conversions stand behind these rows. StartAngle runs counter-clockwise with 90 at the top,
// c:firstSliceAng clockwise from the top: 90 - 120 = -30, which is 330, and the default of 90
// gives 0. BubbleScale is a factor, written as a percentage: 1.5 becomes 150.
TEST_F(OoxmlChartWriteTest, GroupElementsByChartKind) {
  const struct {
    const char* Name;
    // Build adds its own series, unlike a table where the series is given, because the kind of
    // series decides the group element. The lambdas capture since AddSeries belongs to the
    // fixture.
    std::function<void(TsChart*)> Build;
    std::vector<std::pair<std::string, std::string>> Values;  // XPath, val ("" for present)
    std::vector<std::string> Absent;
  } cases[] = {
      {"stacked bars",
       [&](TsChart* C) {
         // Stacked bars need an overlap of 100; with less, the bars of one category would be
         // shifted sideways instead of standing on each other.
         C->StackMode = csmStacked;
         AddSeries<TsBarSeries>(C);
       },
       {{"//c:barChart/c:grouping", "stacked"}, {"//c:barChart/c:overlap", "100"}},
       {}},
      {"percent stacked area",
       [&](TsChart* C) {
         C->StackMode = csmPercentStacked;
         AddSeries<TsAreaSeries>(C);
       },
       {{"//c:areaChart/c:grouping", "percentStacked"}},
       {}},
      {"pie at 120 degrees",
       [&](TsChart* C) { AddSeries<TsPieSeries>(C)->StartAngle = 120; },
       {{"//c:pieChart/c:firstSliceAng", "330"}, {"//c:pieChart/c:varyColors", "1"}},
       {"//c:catAx", "//c:valAx", "//c:holeSize"}},
      {"pie at 90 degrees", [&](TsChart* C) { AddSeries<TsPieSeries>(C); }, {{"//c:firstSliceAng", "0"}}, {}},
      {"ring",
       [&](TsChart* C) { AddSeries<TsPieSeries>(C)->InnerRadiusPercent = 50; },
       {{"//c:doughnutChart/c:holeSize", "50"}},
       {"//c:pieChart", "//c:catAx", "//c:valAx"}},
      {"scatter",
       [&](TsChart* C) {
         // Both axes of a scatter chart carry values, so the x axis becomes a second c:valAx and
         // there is no c:catAx.
         C->Interpolation = ciCubicSpline;
         AddSeries<TsScatterSeries>(C);
       },
       {{"//c:scatterChart/c:scatterStyle", "smoothMarker"}, {"//c:valAx[2]/c:axId", ""}},
       {"//c:catAx"}},
      {"smoothed lines",
       [&](TsChart* C) {
         // The path looks for c:smooth after c:ser on the same level: it is the flag of the group,
         // not one inside the series.
         C->Interpolation = ciCubicSpline;
         AddSeries<TsLineSeries>(C);
       },
       {{"//c:lineChart/c:ser/following-sibling::c:smooth", "1"}},
       {}},
      {"high-low-close stock",
       [&](TsChart* C) { AddSeries<TsStockSeries>(C); },
       {{"//c:stockChart/c:ser[3]/c:idx", "2"}, {"//c:catAx/c:axId", ""}, {"//c:hiLowLines/c:spPr", ""}},
       {"//c:upDownBars", "//c:stockChart/c:ser[4]", "//c:dateAx"}},
      {"stock over dates",
       [&](TsChart* C) {
         // Without this flag, the stock chart above gets a c:catAx. A single stock series is
         // written as several c:ser, three for high-low-close.
         C->XAxis.DateTimeAxis = true;
         AddSeries<TsStockSeries>(C);
       },
       {{"//c:dateAx/c:axId", ""}},
       {"//c:catAx"}},
      {"candlestick",
       [&](TsChart* C) {
         // A candlestick needs a fourth c:ser and the up and down bars. The gap is relative to the
         // bar width: a bar of 40 percent leaves 60, and 60 / 40 gives 150.
         auto* stock = AddSeries<TsStockSeries>(C);
         stock->CandleStick = true;
         stock->TickWidthPercent = 40;
       },
       {{"//c:stockChart/c:ser[4]/c:idx", "3"},
        {"//c:upDownBars/c:gapWidth", "150"},
        {"//c:downBars/c:spPr", ""}},
       {}},
      {"bubbles by area",
       [&](TsChart* C) { AddSeries<TsBubbleSeries>(C)->BubbleScale = 1.5; },
       {{"//c:bubbleChart/c:bubbleScale", "150"}},
       {"//c:sizeRepresents"}},
      {"bubbles by width",
       [&](TsChart* C) { AddSeries<TsBubbleSeries>(C)->BubbleSizeMode = 0; },
       {{"//c:bubbleChart/c:sizeRepresents", "w"}},
       {}},
      {"filled radar",
       [&](TsChart* C) { AddSeries<TsFilledRadarSeries>(C); },
       {{"//c:radarChart/c:radarStyle", "filled"}, {"//c:radarChart/c:ser/c:spPr/a:solidFill", ""}},
       {}},
      {"bar and line on the primary axis",
       [&](TsChart* C) {
         // Only neighbouring series of one kind share a group. The line in the middle splits the
         // bars into two groups, which keeps the series in their original order.
         AddSeries<TsBarSeries>(C, 1);
         AddSeries<TsLineSeries>(C, 2);
         AddSeries<TsBarSeries>(C, 3);
       },
       {{"//c:plotArea/*[1][self::c:barChart]/c:ser/c:idx", "0"},
        {"//c:plotArea/*[2][self::c:lineChart]/c:ser/c:idx", "1"},
        {"//c:plotArea/*[3][self::c:barChart]/c:ser/c:idx", "2"}},
       {}},
      {"line on the secondary axis",
       [&](TsChart* C) {
         AddSeries<TsBarSeries>(C, 1);
         // The secondary value axis brings its own category axis, which is written but marked as
         // deleted. The next row finds a second c:catAx too, so the primary pair is written even
         // when no series uses it.
         AddSeries<TsLineSeries>(C, 2)->YAxis = calSecondary;
       },
       {{"//c:valAx[2]/c:axPos", "r"}, {"//c:catAx[2]/c:delete", "1"}, {"//c:catAx[1]/c:delete", "0"}},
       {"//c:catAx[2]/c:crosses"}},
      {"only a secondary axis",
       [&](TsChart* C) { AddSeries<TsLineSeries>(C)->YAxis = calSecondary; },
       {{"//c:lineChart/c:ser/c:idx", "0"}, {"//c:catAx[2]/c:delete", "1"}},
       {}},
      {"no series",
       [](TsChart*) {},
       {{"//c:plotArea/c:barChart/c:axId[2]", ""}, {"//c:catAx/c:axId", ""}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Sheet1()->RemoveCharts();
    c.Build(NewChart());
    const TChartPart part = WriteChart();
    // With no chart part, each path below would fail for the same reason. ASSERT leaves the whole
    // test, so the remaining cases do not run either.
    ASSERT_FALSE(part.Text.empty());
    for (const auto& [path, value] : c.Values) {
      EXPECT_EQ(part.Count(path), 1u) << path << "\n" << part.Text;
      if (!value.empty()) {
        EXPECT_EQ(part.Attr(path), value) << path;
      }
    }
    for (const std::string& path : c.Absent) EXPECT_EQ(part.Count(path), 0u) << path;
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(OoxmlChartWriteTest, TwoGroupsReferToTheirOwnAxes) {
  TsChart* chart = NewChart();
  AddSeries<TsBarSeries>(chart, 1);
  AddSeries<TsLineSeries>(chart, 2)->YAxis = calSecondary;
  // As a package made elsewhere reads: both x axes at the bottom, each its own axis all the same.
  chart->X2Axis.Alignment = caaBottom;
  const TChartPart part = WriteChart();
  std::vector<std::string> ids;
  // Two groups with two references each come first, then four axes with their own ids, 8 in all.
  // The references repeat ids of the axes, so the check for duplicates starts at the fifth.
  for (const pugi::xpath_node& node : part.Doc.select_nodes("//c:plotArea/*/c:axId"))
    ids.push_back(node.node().attribute("val").value());
  // Has to stop the test, since begin() + 4 would lie past the end of a shorter list.
  ASSERT_EQ(ids.size(), 8u);
  // adjacent_find compares neighbours only, so equal ids must first be brought together.
  std::sort(ids.begin() + 4, ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin() + 4, ids.end()), ids.end());
  EXPECT_EQ(part.Names("//c:plotArea/*"),
            (std::vector<std::string>{"c:barChart", "c:lineChart", "c:catAx", "c:valAx", "c:valAx", "c:catAx",
                                      "c:spPr"}));
  const auto id = [&](const std::string& APath) { return part.Attr(APath + "/c:axId"); };
  // The index counts elements of one name: c:catAx[2] is the secondary category axis, although it
  // comes last of the four, after its value axis.
  EXPECT_EQ(part.Attr("//c:lineChart/c:axId[1]"), id("//c:catAx[2]"));
  EXPECT_EQ(part.Attr("//c:lineChart/c:axId[2]"), id("//c:valAx[2]"));
  EXPECT_EQ(part.Attr("//c:valAx[2]/c:crossAx"), id("//c:catAx[2]"));
  EXPECT_EQ(part.Attr("//c:catAx[1]/c:crossAx"), id("//c:valAx[1]"));
}

TEST_F(OoxmlChartWriteTest, SeededAxisIdsGiveTheSamePackage) {
  TsChart* chart = NewChart();
  AddSeries<TsBarSeries>(chart);
  // Axis ids are drawn from the workbook's random source, and a write moves that source on. It is
  // therefore seeded again before each write; otherwise the second package would start from a
  // different state.
  const auto parts = [&](uint64_t ASeed) {
    FBook.RandomSource().Seed(ASeed);
    const std::string zip = Write(FBook);
    return ZipEntry(zip, "xl/charts/chart1.xml") + ZipEntry(zip, "xl/drawings/drawing1.xml");
  };
  const std::string first = parts(7);
  EXPECT_EQ(parts(7), first);
  // Another seed must change the output; without this, fixed ids would pass the comparison above
  // as well.
  EXPECT_NE(parts(8), first);
}

}  // namespace
}  // namespace celvane::testing
