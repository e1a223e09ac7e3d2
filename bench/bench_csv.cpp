// The CSV format on a large export: one million rows of an integer, a decimal,
// a word, a small integer and a quoted text holding a comma (about 56 MB),
// read from a file with type detection and written back.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/csv_sample.h"
#include "formats/text/dozcsv.h"

namespace celvane {
namespace {

// The file lives in the temporary directory for the whole run.
class TBenchFile {
 public:
  TBenchFile() {
    std::unique_ptr<TFileStream> file = CreateTempFileStream(GetTempDir(), "bench-csv-");
    FName = file->FileName();
    const std::string& s = bench::CsvSampleText();
    file->WriteString(s);
    FSize = static_cast<int64_t>(s.size());
  }
  ~TBenchFile() { ::unlink(FName.c_str()); }
  const std::string& Name() const { return FName; }
  int64_t Size() const { return FSize; }

 private:
  std::string FName;
  int64_t FSize = 0;
};

const TBenchFile& BenchFile() {
  static const TBenchFile file;
  return file;
}

void UseCommas() {
  static const bool registered = (RegisterCSVFormat(), true);
  (void)registered;
  CSVParams().Delimiter = ',';
  CSVParams().LineEnding = leCRLF;
  CSVParams().DetectContentType = true;
}

void BM_CSVReadDetectTypes(benchmark::State& AState) {
  UseCommas();
  const TBenchFile& file = BenchFile();
  for (auto _ : AState) {
    auto book = std::make_unique<TsWorkbook>();
    book->ReadFromFile(file.Name(), CSVFormatID());
    benchmark::DoNotOptimize(book->GetFirstWorksheet()->GetCellCount());
    // Freeing the workbook is not part of reading.
    AState.PauseTiming();
    book.reset();
    AState.ResumeTiming();
  }
  AState.SetBytesProcessed(AState.iterations() * file.Size());
}
BENCHMARK(BM_CSVReadDetectTypes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads the sample with commas and writes it back with ADelimiter between the fields.
void WriteBack(benchmark::State& AState, char ADelimiter) {
  UseCommas();
  const TBenchFile& file = BenchFile();
  TsWorkbook book;
  book.ReadFromFile(file.Name(), CSVFormatID());
  CSVParams().Delimiter = ADelimiter;
  int64_t written = 0;
  for (auto _ : AState) {
    TMemoryStream out;
    book.WriteToStream(out, CSVFormatID());
    written = out.Size();
    benchmark::DoNotOptimize(written);
  }
  AState.SetBytesProcessed(AState.iterations() * written);
  AState.counters["MB"] = static_cast<double>(written) / 1e6;
}

void BM_CSVWriteBack(benchmark::State& AState) {
  WriteBack(AState, ',');
}
BENCHMARK(BM_CSVWriteBack)->Unit(benchmark::kMillisecond);

// With ";" no field of the sample needs quotes: every cell takes the plain
// path, as in most exports.
void BM_CSVWriteBackPlainFields(benchmark::State& AState) {
  WriteBack(AState, ';');
}
BENCHMARK(BM_CSVWriteBackPlainFields)->Unit(benchmark::kMillisecond);

// The sample written back to a file, as a save (and polars' writeCSV) does:
// the file's pages are the kernel's, not fresh memory of a stream each time.
void BM_CSVWriteBackToFile(benchmark::State& AState) {
  UseCommas();
  const TBenchFile& file = BenchFile();
  TsWorkbook book;
  book.ReadFromFile(file.Name(), CSVFormatID());
  const std::string name = file.Name() + ".out";
  int64_t written = 0;
  for (auto _ : AState) {
    TFileStream out(name, fmCreate);
    book.WriteToStream(out, CSVFormatID());
    written = out.Size();
  }
  ::unlink(name.c_str());
  AState.SetBytesProcessed(AState.iterations() * written);
  AState.counters["MB"] = static_cast<double>(written) / 1e6;
}
BENCHMARK(BM_CSVWriteBackToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same write as a save of the window makes it: through the temporary file and its rename.
void BM_CSVSaveFile(benchmark::State& AState) {
  UseCommas();
  const TBenchFile& file = BenchFile();
  TsWorkbook book;
  book.ReadFromFile(file.Name(), CSVFormatID());
  const std::string name = file.Name() + ".saved.csv";
  for (auto _ : AState) book.WriteToFile(name, CSVFormatID(), true);
  ::unlink(name.c_str());
}
BENCHMARK(BM_CSVSaveFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace celvane

BENCHMARK_MAIN();
