// What a hostile file repeats, at growing counts: each case must grow about
// linearly (a search per entry made them quadratic). Run with
// --benchmark_filter=... and compare the times of one case across its counts.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "formats/ods/dozOpenDocument.h"
#include "formats/ooxml/xlsxooxml.h"
#include "formats/package/dozXMLCommon.h"
#include "model/chart/dozChart.h"
#include "model/dozReaderWriter.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

// One-cell conditional formats, each its own.
void BM_OneCellConditionalFormats(benchmark::State& state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    // The workbook is made and freed inside the timed loop, so the time covers both, and no
    // iteration inherits entries from the last.
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("S");
    // Row i alone is the range, so no range equals an earlier one, while the condition and its
    // operand stay the same. A plain scan for an equal range would run through the whole list at
    // each step.
    for (uint32_t i = 0; i < count; ++i) sheet->WriteConditionalCellFormat({i, 0, i, 0}, cfcEqual, 0);
    benchmark::DoNotOptimize(book.GetNumConditionalFormats());
  }
  state.SetComplexityN(state.range(0));
}
// Range gives both ends and the powers of the multiplier between them: 6250, 16384, 65536 and
// 100000. The steps are uneven (about 2.6, 4 and 1.5 times), so compare time divided by count, not
// the times of neighbouring runs.
BENCHMARK(BM_OneCellConditionalFormats)
    ->RangeMultiplier(4)
    ->Range(6250, 100000)
    ->Unit(benchmark::kMillisecond);

void BM_CustomProperties(benchmark::State& state) {
  const auto count = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    TsMetaData meta;
    // P0, P1 and so on all differ, so no addition meets a name that is already there.
    for (int32_t i = 0; i < count; ++i) meta.AddCustom("P" + std::to_string(i), "v");
    benchmark::DoNotOptimize(meta.Custom().Count());
  }
}
BENCHMARK(BM_CustomProperties)->RangeMultiplier(4)->Range(6250, 100000)->Unit(benchmark::kMillisecond);

void BM_Relationships(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TXlsxRelationshipList list;
    // Filling the list and looking up are timed together, and each id is asked for once. Were
    // FindTarget a scan from the front, the id at position k would cost k + 1 comparisons, and
    // 100,000 lookups about five billion.
    for (int i = 0; i < count; ++i) list.Add("rId" + std::to_string(i), "t", "x");
    for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(list.FindTarget("rId" + std::to_string(i)));
  }
}
BENCHMARK(BM_Relationships)->RangeMultiplier(4)->Range(6250, 100000)->Unit(benchmark::kMillisecond);

void BM_ChartSeries(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TsChart chart;
    for (int i = 0; i < count; ++i) new TsLineSeries(&chart);
    benchmark::DoNotOptimize(chart.Series.Count());
  }
}
BENCHMARK(BM_ChartSeries)->RangeMultiplier(4)->Range(4687, 300000)->Unit(benchmark::kMillisecond);

// A ZIP package of the parts, each named by its first text.
template <size_t N>
std::string ZipOf(const std::pair<std::string, std::string> (&AParts)[N]) {
  // The streams are held by pointer so that their addresses stay put while the vector grows, as
  // AddEntry is given a reference to each. Declared before the zipper, they are also destroyed
  // after it.
  std::vector<std::unique_ptr<TMemoryStream>> streams;
  TStreamZipper zipper;
  for (const auto& [name, text] : AParts) {
    streams.push_back(std::make_unique<TMemoryStream>(text));
    zipper.AddEntry(name, *streams.back());
  }
  TMemoryStream zip;
  zipper.SaveToStream(zip);
  return zip.DataString();
}

// A package of one chart object with ASeries series, styled points repeated
// a million times in each, and AObjects frames of chart objects that are not there.
std::string OdsPackage(int ASeries, int AObjects) {
  std::string series, frames, manifest;
  // Each series has a single point element that stands for 1,048,576 points. At 10,000 series that
  // is about 10.5 billion points, so a reader or writer that expanded the repeats would spend its
  // time there.
  for (int i = 0; i < ASeries; ++i)
    series +=
        "<chart:series chart:values-cell-range-address=\"Sheet1.A1:Sheet1.A3\" chart:style-name=\"s\">"
        "<chart:data-point chart:repeated=\"1048576\" chart:style-name=\"s\"/></chart:series>";
  // Numbering starts at 1 so that the first frame finds Object 1/content.xml, the only object part
  // in the package. With AObjects at 25,000, frames 2 to 25,000 name objects that the manifest
  // lists but the archive does not hold.
  for (int i = 1; i <= AObjects; ++i) {
    frames += "<draw:frame svg:width=\"1cm\" svg:height=\"1cm\"><draw:object xlink:href=\"./Object " +
              std::to_string(i) + "\"/></draw:frame>";
    manifest += "<manifest:file-entry manifest:full-path=\"Object " + std::to_string(i) +
                "/\" manifest:media-type=\"application/vnd.oasis.opendocument.chart\"/>";
  }
  manifest += "<manifest:file-entry manifest:full-path=\"Object 1/content.xml\" manifest:media-type=\"\"/>";
  // The mimetype entry comes first, as OpenDocument packages expect. Style s is defined inside the
  // chart object, and both the series and their repeated points refer to it by that name.
  const std::pair<std::string, std::string> parts[] = {
      {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
      {"META-INF/manifest.xml", "<manifest:manifest>" + manifest + "</manifest:manifest>"},
      {"styles.xml", "<office:document-styles><office:styles/></office:document-styles>"},
      {"content.xml",
       "<office:document-content><office:body><office:spreadsheet><table:table "
       "table:name=\"Sheet1\"><table:shapes>" +
           frames +
           "</table:shapes></table:table></office:spreadsheet></office:body>"
           "</office:document-content>"},
      {"Object 1/content.xml",
       "<office:document-content><office:automatic-styles><style:style style:name=\"s\" "
       "style:family=\"chart\">"
       "<style:graphic-properties draw:fill-color=\"#FF0000\"/></style:style></office:automatic-styles>"
       "<office:body><office:chart><chart:chart chart:class=\"chart:bar\"><chart:plot-area>" +
           series +
           "</chart:plot-area></chart:chart></office:chart></office:body></office:document-content>"},
  };
  return ZipOf(parts);
}

// Read and saved again in both formats.
void BM_OdsChartSeriesWithRepeatedPoints(benchmark::State& state) {
  TsFormatRegistryScope registry;
  RegisterOpenDocumentFormat();
  RegisterOOXMLFormat();
  // The package is made before the loop, so building and zipping it are not timed. Its one frame
  // names the object that exists, and only the series count grows.
  const std::string package = OdsPackage(static_cast<int>(state.range(0)), 1);
  for (auto _ : state) {
    TsWorkbook book;
    TMemoryStream in(package);
    book.ReadFromStream(in, OpenDocumentFormatID());
    // One time covers a read and two saves of the same book, so a case that grows too fast does
    // not tell by itself which step is to blame.
    for (const TsSpreadFormatID format : {OpenDocumentFormatID(), OOXMLFormatID()}) {
      TMemoryStream out;
      book.WriteToStream(out, format);
    }
  }
}
BENCHMARK(BM_OdsChartSeriesWithRepeatedPoints)
    ->RangeMultiplier(4)
    ->Range(625, 10000)
    ->Unit(benchmark::kMillisecond);

void BM_OdsChartObjects(benchmark::State& state) {
  TsFormatRegistryScope registry;
  RegisterOpenDocumentFormat();
  const std::string package = OdsPackage(1, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TsWorkbook book;
    TMemoryStream in(package);
    book.ReadFromStream(in, OpenDocumentFormatID());
    benchmark::DoNotOptimize(book.GetChartCount());
  }
}
BENCHMARK(BM_OdsChartObjects)->RangeMultiplier(4)->Range(1562, 25000)->Unit(benchmark::kMillisecond);

// n charts of one series each, saved as .xlsx: each sheet's drawing asks for every chart whether it
// got a part.
void BM_ManyChartsSavedAsXlsx(benchmark::State& state) {
  TsFormatRegistryScope registry;
  RegisterOOXMLFormat();
  // The book is built once, so only saving is timed. All charts are on one sheet: at 25,000, a
  // scan of all charts for each one would take up to 625 million steps.
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  for (uint32_t row = 0; row < 3; ++row) sheet->WriteNumber(row, 0, row + 1.0);
  for (int64_t i = 0; i < state.range(0); ++i) {
    TsChart* chart = sheet->WriteChart(10, 10, static_cast<uint32_t>(i), 2, 0, 0);
    auto* series = new TsBarSeries(chart);
    // With Row2 set to 2 below, the range is rows 0 to 2 of column 0, the cells that were given 1,
    // 2 and 3 above.
    series->YRange.Row1 = series->YRange.Col1 = series->YRange.Col2 = 0;
    series->YRange.Row2 = 2;
  }
  for (auto _ : state) {
    TMemoryStream out;
    book.WriteToStream(out, OOXMLFormatID());
    benchmark::DoNotOptimize(out.GetSize());
  }
}
BENCHMARK(BM_ManyChartsSavedAsXlsx)->RangeMultiplier(4)->Range(1562, 25000)->Unit(benchmark::kMillisecond);

// A package of sheet S whose drawing has AFrames frames of one chart part with ASeries series.
std::string XlsxChartFramesPackage(int AFrames, int ASeries) {
  const std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  const std::string relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  // The id can be rId1 everywhere because ids are looked up within the .rels part of the part that
  // uses them. A target is relative to that part's folder: ../drawings/drawing1.xml from
  // xl/worksheets means xl/drawings/drawing1.xml.
  const auto rel = [&](const std::string& AType, const std::string& ATarget) {
    return rels + "<Relationship Id=\"rId1\" Type=\"" + relNs + AType + "\" Target=\"" + ATarget +
           "\"/></Relationships>";
  };
  std::string anchors, series;
  for (int i = 0; i < AFrames; ++i) {
    // Rows wrap after 999: frame 1000 is at row 0 again, and 40,000 frames put 40 on each row.
    const std::string row = std::to_string(i % 1000);
    // Shape ids start at 2 and are unique in the drawing, but every frame names rId1, so all of
    // them share one chart part.
    anchors +=
        "<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" + row +
        "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>5</xdr:col><xdr:colOff>0"
        "</xdr:colOff><xdr:row>" +
        row +
        "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr>"
        "<xdr:cNvPr id=\"" +
        std::to_string(i + 2) +
        "\" name=\"C\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm/><a:graphic>"
        "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart "
        "r:id=\"rId1\"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/>"
        "</xdr:twoCellAnchor>";
  }
  for (int i = 0; i < ASeries; ++i)
    series += "<c:ser><c:idx val=\"" + std::to_string(i) +
              "\"/><c:val><c:numRef><c:f>S!$A$1:$A$3</c:f>"
              "</c:numRef></c:val></c:ser>";
  const std::string main =
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  // The relationships form a chain from package to workbook, sheet, drawing and chart. With a link
  // broken, the charts could no longer be reached and the benchmark would time something else.
  const std::pair<std::string, std::string> parts[] = {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Override "
       "PartName=\"/xl/workbook.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>"},
      {"_rels/.rels", rel("officeDocument", "xl/workbook.xml")},
      {"xl/workbook.xml", "<workbook " + main +
                              "><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
                              "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", rel("worksheet", "worksheets/sheet1.xml")},
      {"xl/worksheets/sheet1.xml",
       "<worksheet " + main + "><sheetData/><drawing r:id=\"rId1\"/></worksheet>"},
      {"xl/worksheets/_rels/sheet1.xml.rels", rel("drawing", "../drawings/drawing1.xml")},
      {"xl/drawings/drawing1.xml",
       "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
       "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">" +
           anchors + "</xdr:wsDr>"},
      {"xl/drawings/_rels/drawing1.xml.rels", rel("chart", "../charts/chart1.xml")},
      {"xl/charts/chart1.xml",
       "<c:chartSpace "
       "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart><c:plotArea>"
       "<c:barChart>" +
           series + "</c:barChart></c:plotArea></c:chart></c:chartSpace>"},
  };
  return ZipOf(parts);
}

// n frames of one chart part of 200 series, read and saved again.
void BM_XlsxChartFrames(benchmark::State& state) {
  TsFormatRegistryScope registry;
  RegisterOOXMLFormat();
  // The chart part is stored once whatever the count, so the package grows only by its anchors. A
  // copy of the chart for each frame would still mean 40,000 times 200, or 8 million, series.
  const std::string package = XlsxChartFramesPackage(static_cast<int>(state.range(0)), 200);
  for (auto _ : state) {
    TsWorkbook book;
    TMemoryStream in(package);
    book.ReadFromStream(in, OOXMLFormatID());
    TMemoryStream out;
    book.WriteToStream(out, OOXMLFormatID());
    benchmark::DoNotOptimize(out.GetSize());
  }
}
BENCHMARK(BM_XlsxChartFrames)->RangeMultiplier(4)->Range(625, 40000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace celvane

BENCHMARK_MAIN();
