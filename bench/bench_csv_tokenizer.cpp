// Tokenizer and builder speed on the shape of a large export: one million rows
// of an integer, a decimal, a word, a small integer and a quoted text holding a
// comma (about 56 MB).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/csv_sample.h"
#include "formats/text/dozCsvDocument.h"

namespace celvane {
namespace {

const std::string& CsvText() {
  return bench::CsvSampleText();
}

int64_t ParseAll(TStream& AStream) {
  TCSVParser parser;
  parser.SetSource(&AStream);
  int64_t bytes = 0;
  while (parser.ParseNextCell()) bytes += static_cast<int64_t>(parser.CurrentCellText().size());
  return bytes;
}

void BM_CSVTokenizeMemory(benchmark::State& AState) {
  TMemoryStream stream(CsvText());
  for (auto _ : AState) benchmark::DoNotOptimize(ParseAll(stream));
  AState.SetBytesProcessed(AState.iterations() * static_cast<int64_t>(CsvText().size()));
  AState.counters["MB"] = static_cast<double>(CsvText().size()) / 1e6;
}
BENCHMARK(BM_CSVTokenizeMemory)->Unit(benchmark::kMillisecond);

void BM_CSVTokenizeFile(benchmark::State& AState) {
  std::unique_ptr<TFileStream> file = CreateTempFileStream(GetTempDir(), "bench-csv-");
  file->WriteString(CsvText());
  for (auto _ : AState) benchmark::DoNotOptimize(ParseAll(*file));
  AState.SetBytesProcessed(AState.iterations() * static_cast<int64_t>(CsvText().size()));
  const std::string name = file->FileName();
  file.reset();
  ::unlink(name.c_str());
}
BENCHMARK(BM_CSVTokenizeFile)->Unit(benchmark::kMillisecond);

void BM_CSVBuildMemory(benchmark::State& AState) {
  TMemoryStream source(CsvText());
  TCSVParser parser;
  parser.SetSource(&source);
  std::vector<std::string> cells;
  while (parser.ParseNextCell()) cells.push_back(parser.CurrentCellText());
  int64_t written = 0;
  // The stream is rewound, not made anew, so that its growth is not measured.
  TMemoryStream out;
  for (auto _ : AState) {
    out.SetPosition(0);
    TCSVBuilder builder;
    builder.SetOutput(&out);
    for (size_t i = 0; i < cells.size(); ++i) {
      builder.AppendCell(cells[i]);
      if (i % 5 == 4) builder.AppendRow();
    }
    builder.Flush();
    written = out.Size();
  }
  AState.SetBytesProcessed(AState.iterations() * written);
}
BENCHMARK(BM_CSVBuildMemory)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace celvane

BENCHMARK_MAIN();
