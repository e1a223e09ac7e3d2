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
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("S");
    for (uint32_t i = 0; i < count; ++i) sheet->WriteConditionalCellFormat({i, 0, i, 0}, cfcEqual, 0);
    benchmark::DoNotOptimize(book.GetNumConditionalFormats());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OneCellConditionalFormats)
    ->RangeMultiplier(4)
    ->Range(6250, 100000)
    ->Unit(benchmark::kMillisecond);

void BM_CustomProperties(benchmark::State& state) {
  const auto count = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    TsMetaData meta;
    for (int32_t i = 0; i < count; ++i) meta.AddCustom("P" + std::to_string(i), "v");
    benchmark::DoNotOptimize(meta.Custom().Count());
  }
}
BENCHMARK(BM_CustomProperties)->RangeMultiplier(4)->Range(6250, 100000)->Unit(benchmark::kMillisecond);

void BM_Relationships(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TXlsxRelationshipList list;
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

// A package of one chart object with ASeries series, styled points repeated
// a million times in each, and AObjects frames of chart objects that are not there.
std::string OdsPackage(int ASeries, int AObjects) {
  std::string series, frames, manifest;
  for (int i = 0; i < ASeries; ++i)
    series +=
        "<chart:series chart:values-cell-range-address=\"Sheet1.A1:Sheet1.A3\" chart:style-name=\"s\">"
        "<chart:data-point chart:repeated=\"1048576\" chart:style-name=\"s\"/></chart:series>";
  for (int i = 1; i <= AObjects; ++i) {
    frames += "<draw:frame svg:width=\"1cm\" svg:height=\"1cm\"><draw:object xlink:href=\"./Object " +
              std::to_string(i) + "\"/></draw:frame>";
    manifest += "<manifest:file-entry manifest:full-path=\"Object " + std::to_string(i) +
                "/\" manifest:media-type=\"application/vnd.oasis.opendocument.chart\"/>";
  }
  manifest += "<manifest:file-entry manifest:full-path=\"Object 1/content.xml\" manifest:media-type=\"\"/>";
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
  std::vector<std::unique_ptr<TMemoryStream>> streams;
  TStreamZipper zipper;
  for (const auto& [name, text] : parts) {
    streams.push_back(std::make_unique<TMemoryStream>(text));
    zipper.AddEntry(name, *streams.back());
  }
  TMemoryStream zip;
  zipper.SaveToStream(zip);
  return zip.DataString();
}

// Read and saved again in both formats.
void BM_OdsChartSeriesWithRepeatedPoints(benchmark::State& state) {
  TsFormatRegistryScope registry;
  RegisterOpenDocumentFormat();
  RegisterOOXMLFormat();
  const std::string package = OdsPackage(static_cast<int>(state.range(0)), 1);
  for (auto _ : state) {
    TsWorkbook book;
    TMemoryStream in(package);
    book.ReadFromStream(in, OpenDocumentFormatID());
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

}  // namespace
}  // namespace celvane

BENCHMARK_MAIN();
