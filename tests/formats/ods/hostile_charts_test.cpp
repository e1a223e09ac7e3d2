// Chart objects whose counts nothing bounds: many objects, many series,
// points repeated a million times. Each reads and saves in moments, in
// memory that follows the file, not the counts it states.
#include <chrono>
#include <memory>
#include <string>

#include "formats/ooxml/xlsxooxml.h"
#include "runtime/ReadBudget.h"
#include "tests/formats/ods/chart_fixture.h"
#include "tests/formats/ooxml/ooxml_fixture.h"
#include "tests/support/HeapBytes.h"
#include "tests/support/ProcessorTime.h"

namespace celvane {
namespace {

// A hostile file must end within the time a user waits (10 s of processor time); what was quadratic
// took far longer, so the bound catches it back under the sanitizers, however loaded the machine.
constexpr auto kQuick = std::chrono::seconds(10);

class OdsHostileCharts : public testing::OdsChartTest {
 protected:
  OdsHostileCharts() { RegisterOOXMLFormat(); }

  static std::string SeriesOf(int ACount, const std::string& AChildren, const std::string& AAttrs = "") {
    std::string series;
    for (int i = 0; i < ACount; ++i)
      series += "<chart:series chart:values-cell-range-address=\"Sheet1.A1:Sheet1.A3\" " + AAttrs + ">" +
                AChildren + "</chart:series>";
    return series;
  }
  std::string WriteXlsx(TsWorkbook& ABook) {
    TMemoryStream stream;
    ABook.WriteToStream(stream, OOXMLFormatID());
    return stream.DataString();
  }
};

// 100 series each give one style to 1,048,576 points: one style per series.
TEST_F(OdsHostileCharts, RepeatedStyledPointsKeepTheirStyleOnce) {
  const std::string styles = ChartStyle("p1", "<style:graphic-properties draw:fill-color=\"#FF0000\"/>");
  const size_t heapBefore = testing::HeapBytesInUse();
  const testing::TProcessorTime started(true);
  auto book = ReadChartBody(
      "<chart:plot-area>" +
          SeriesOf(100, "<chart:data-point chart:repeated=\"1048576\" chart:style-name=\"p1\"/>") +
          "</chart:plot-area>",
      styles);
  const TsChart& chart = OnlyChart(*book);
  ASSERT_EQ(chart.Series.Count(), 100);
  EXPECT_LT(testing::HeapBytesInUse() - heapBefore, size_t{64} << 20);
  const TsChartDataPointStyleList& points = chart.Series.GetItem(99)->DataPointStyles;
  ASSERT_EQ(points.Count(), 1);
  EXPECT_EQ(points.GetItem(0)->DataPointIndex, 0);
  EXPECT_EQ(points.GetItem(0)->DataPointCount, 1048576);
  EXPECT_EQ(points.IndexOfDataPoint(1048575), 0);

  // Saved again, each series writes its three points as one styled run.
  const std::string content = Part(Write(*book), "Object 1/content.xml");
  EXPECT_EQ(testing::CountOf(content, "<chart:data-point "), 100u);
  EXPECT_EQ(testing::CountOf(content, "chart:repeated=\"3\""), 100u);
  // The other format has no runs: one element per point the series has.
  const std::string xlsx = WriteXlsx(*book);
  EXPECT_EQ(testing::CountOf(testing::ZipEntry(xlsx, "xl/charts/chart1.xml"), "<c:dPt>"), 300u);
  EXPECT_LT(started.Elapsed(), kQuick);
}

// Series over the sheet's last row: the points are counted, never walked.
TEST_F(OdsHostileCharts, SeriesToTheLastRowAreWrittenWithoutWalkingTheirPoints) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  sheet->WriteNumber(0, 0, 1);
  TsChart* chart = sheet->WriteChart(100, 80, 0, 0, 0, 0);
  const TsChartFill fill(ChartColor(0x00FF00));
  for (int i = 0; i < 3; ++i) {
    auto* series = new TsLineSeries(chart);
    series->YRange.Row1 = 0;
    series->YRange.Col1 = 0;
    series->YRange.Row2 = 2147483647;
    series->YRange.Col2 = 0;
    if (i == 1) series->DataPointStyles.AddStyle(5, &fill, nullptr, 0, 2147483647);
  }
  const testing::TProcessorTime started(true);
  const std::string content = Part(Write(book), "Object 1/content.xml");
  // 2^31 points: counted in 64 bits, not wrapped to none.
  EXPECT_EQ(testing::CountOf(content, "chart:repeated=\"2147483648\""), 2u);
  EXPECT_EQ(testing::CountOf(content, "chart:repeated=\"2147483643\""), 1u);
  EXPECT_LT(started.Elapsed(), kQuick);
}

// A stock series writes its low, high and close ranges with one run of points each.
TEST_F(OdsHostileCharts, StockSeriesToTheLastRowKeepTheirPointCount) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  sheet->WriteNumber(0, 0, 1);
  TsChart* chart = sheet->WriteChart(100, 80, 0, 0, 0, 0);
  auto* series = new TsStockSeries(chart);
  for (TsChartRange* range : {&series->LowRange, &series->HighRange, &series->YRange}) {
    range->Row1 = 0;
    range->Col1 = 0;
    range->Row2 = 2147483647;
    range->Col2 = 0;
  }
  const std::string content = Part(Write(book), "Object 1/content.xml");
  EXPECT_EQ(testing::CountOf(content, "chart:repeated=\"2147483648\""), 3u);
}

// Thousands of series, each asking whether any series is on the secondary axis.
TEST_F(OdsHostileCharts, ManySeriesAreReadAndWrittenInMoments) {
  const std::string styles = ChartStyle("s1", "<style:graphic-properties draw:fill-color=\"#00FF00\"/>");
  const testing::TProcessorTime started(true);
  auto book = ReadChartBody(
      "<chart:plot-area>" + SeriesOf(20000, "", "chart:style-name=\"s1\"") + "</chart:plot-area>", styles);
  ASSERT_EQ(OnlyChart(*book).Series.Count(), 20000);
  EXPECT_EQ(OnlyChart(*book).Series.GetItem(19999)->Fill.Color.Color, 0x00FF00u);
  const std::string content = Part(Write(*book), "Object 1/content.xml");
  EXPECT_EQ(testing::CountOf(content, "<chart:series "), 20000u);
  EXPECT_LT(started.Elapsed(), kQuick);
}

// Frames and manifest entries of 20,000 objects: each is matched by its name.
TEST_F(OdsHostileCharts, ManyChartObjectsAreMatchedByName) {
  constexpr int kObjects = 20000;
  std::string frames, manifest;
  for (int i = 1; i <= kObjects; ++i) {
    frames += Frame(i);
    manifest += "<manifest:file-entry manifest:full-path=\"Object " + std::to_string(i) +
                "/\" manifest:media-type=\"application/vnd.oasis.opendocument.chart\"/>";
  }
  // Only the last object has its content; the others are left out, each with its line.
  const std::string folder = "Object " + std::to_string(kObjects) + "/";
  manifest +=
      "<manifest:file-entry manifest:full-path=\"" + folder + "content.xml\" manifest:media-type=\"\"/>";
  const std::string package = Package(
      ContentXML("<table:table table:name=\"Sheet1\"><table:shapes>" + frames +
                 "</table:shapes></table:table>"),
      StylesXML(),
      {{"META-INF/manifest.xml", "<manifest:manifest>" + manifest + "</manifest:manifest>"},
       {folder + "content.xml", ChartContent("<chart:plot-area>" + SeriesOf(1, "") + "</chart:plot-area>")}});
  const testing::TProcessorTime started(true);
  auto book = Read(package);
  EXPECT_LT(started.Elapsed(), kQuick);
  ASSERT_EQ(book->GetChartCount(), 1);
  EXPECT_EQ(book->GetChartByIndex(0)->Name, folder);
  EXPECT_EQ(book->GetChartByIndex(0)->Series.Count(), 1);
  EXPECT_NE(book->GetErrorMsg().find("Object 17/content.xml"), std::string::npos);
}

// 500 frames show one object of 100 series: the object is read once into one
// chart with 500 frames; saved as .ods every frame names the one object, saved
// as .xlsx every frame names the one chart part, and both read back the same.
TEST_F(OdsHostileCharts, AnObjectShownByManyFramesIsOneChartWithAllTheFrames) {
  constexpr int kFrames = 500;
  std::string frames;
  for (int i = 0; i < kFrames; ++i)
    frames += Frame(1, "svg:x=\"5mm\" svg:y=\"" + std::to_string(i * 10) + "mm\"");
  const std::string package = ChartPackage(
      {{ChartContent("<chart:plot-area>" + SeriesOf(100, "") + "</chart:plot-area>")}}, "", &frames);
  const testing::TProcessorTime started(true);
  std::unique_ptr<TsWorkbook> book;
  {
    struct TLimit {
      TLimit() { SetReadMemoryLimit(uint64_t{256} << 20); }
      ~TLimit() { SetReadMemoryLimit(0); }
    } limit;
    book = Read(package);
  }
  EXPECT_LT(started.Elapsed(), kQuick);
  const auto expectFrames = [&](const TsWorkbook& ABook) {
    ASSERT_EQ(ABook.GetChartCount(), 1) << ABook.GetErrorMsg();
    const TsChart& chart = *ABook.GetChartByIndex(0);
    ASSERT_EQ(chart.FrameCount(), kFrames);
    for (int i = 1; i < kFrames; ++i) EXPECT_GT(chart.Frame(i).Row, chart.Frame(i - 1).Row) << i;
    EXPECT_NEAR(chart.Frame(kFrames - 1).Width, chart.Frame(0).Width, 0.01);
    EXPECT_EQ(chart.Series.Count(), 100);
    EXPECT_EQ(chart.Series.GetItem(99)->Chart(), &chart);
  };
  expectFrames(*book);
  EXPECT_EQ(book->GetErrorMsg(), "");

  const std::string ods = Write(*book);
  EXPECT_EQ(testing::CountOf(Part(ods, "content.xml"), "xlink:href=\"./Object 1\""), size_t{kFrames});
  EXPECT_EQ(testing::CountOf(Part(ods, "Object 1/content.xml"), "<chart:series "), 100u);
  for (const auto& entry : Entries(ods)) EXPECT_FALSE(entry.first.starts_with("Object 2")) << entry.first;
  expectFrames(*Read(ods));
  TsWorkbook back;
  TMemoryStream xlsx(WriteXlsx(*book));
  back.ReadFromStream(xlsx, OOXMLFormatID());
  expectFrames(back);
  EXPECT_LT(started.Elapsed(), std::chrono::seconds(30));
}

// An object shown on two tables: the second table's frames are a copy of the
// chart, which belongs to that table.
TEST_F(OdsHostileCharts, FramesOnAnotherTableShowACopyOfTheChart) {
  // The frames of the package's first table, then a second table with one more.
  const std::string shapes =
      Frame(1) + Frame(1, "svg:x=\"0mm\" svg:y=\"200mm\"") +
      "</table:shapes></table:table><table:table table:name=\"Sheet2\"><table:shapes>" + Frame(1);
  const std::string package = ChartPackage(
      {{ChartContent("<chart:plot-area>" + SeriesOf(3, "") + "</chart:plot-area>")}}, "", &shapes);
  auto book = Read(package);
  ASSERT_EQ(book->GetChartCount(), 2) << book->GetErrorMsg();
  const TsChart& first = *book->GetChartByIndex(0);
  const TsChart& copy = *book->GetChartByIndex(1);
  EXPECT_EQ(first.Worksheet, book->GetWorksheetByIndex(0));
  ASSERT_EQ(first.FrameCount(), 2);
  EXPECT_GT(first.Frame(1).Row, 0u);
  EXPECT_EQ(copy.Worksheet, book->GetWorksheetByIndex(1));
  EXPECT_EQ(copy.FrameCount(), 1);
  EXPECT_EQ(copy.Series.Count(), 3);
  EXPECT_EQ(copy.Series.GetItem(2)->Chart(), &copy);
}

// An object that cannot be read costs every frame that shows it, with one line.
TEST_F(OdsHostileCharts, AnUnreadableObjectCostsAllItsFrames) {
  const std::string frames = Frame(1) + Frame(1, "svg:x=\"50mm\" svg:y=\"0mm\"") + Frame(2);
  auto book =
      Read(ChartPackage({{"<office:document-content><unclosed>"},
                         {ChartContent("<chart:plot-area>" + SeriesOf(2, "") + "</chart:plot-area>")}},
                        "", &frames));
  ASSERT_EQ(book->GetChartCount(), 1) << book->GetErrorMsg();
  EXPECT_EQ(book->GetChartByIndex(0)->Series.Count(), 2);
  EXPECT_EQ(testing::CountOf(book->GetErrorMsg(), "The chart \"Object 1/\" is left out"), 1u)
      << book->GetErrorMsg();
}

}  // namespace
}  // namespace celvane
