// Printed pages of a large sheet: a sheet of 100,000 rows of five columns
// (numbers, texts, a fill every tenth row) split into pages and written as a
// PDF file, in pages per second; and the split alone.
//
//   build/rel/bench/bench_print --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "controls/dozPagePainter.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

constexpr uint32_t kRows = 100000;

std::unique_ptr<TsWorkbook> MakeBook() {
  auto book = std::make_unique<TsWorkbook>();
  TsWorksheet* sheet = book->AddWorksheet("Data");
  for (uint32_t r = 0; r < kRows; ++r) {
    sheet->WriteNumber(r, 0, r + 1);
    // The remainder gives 977 different numbers, from 0 to 1220, before they repeat.
    sheet->WriteNumber(r, 1, (r % 977) * 1.25);
    sheet->WriteText(r, 2, "item " + std::to_string(r % 1000));
    sheet->WriteText(r, 3, r % 2 ? "odd" : "even");
    sheet->WriteNumber(r, 4, r * 0.001);
    if (r % 10 == 0) sheet->WriteBackgroundColorAt(r, 4, 0x00CCFF);
  }
  // The header shows the sheet name, and at the right the page number and the page total, which is
  // known only once the whole sheet is split.
  sheet->PageLayout().SetHeaders(1, "&A&RPage &P of &N");
  return book;
}

TsWorkbook& Book() {
  // Built at the first call and shared by both benchmarks, which call this before their loops, so
  // filling the sheet is not timed.
  static std::unique_ptr<TsWorkbook> book = MakeBook();
  return *book;
}

void BM_SplitIntoPages(benchmark::State& AState) {
  const TsWorksheet& sheet = *Book().GetWorksheetByIndex(0);
  uint32_t pages = 0;
  for (auto _ : AState) {
    const TsSheetPages split(sheet);
    pages = split.PageCount();
    benchmark::DoNotOptimize(pages);
  }
  AState.counters["pages"] = pages;
}
BENCHMARK(BM_SplitIntoPages)->Unit(benchmark::kMillisecond);

void BM_WritePdf(benchmark::State& AState) {
  TsWorkbook& book = Book();
  const std::string name = (std::filesystem::temp_directory_path() / "celvane_bench_print.pdf").string();
  uint32_t pages = 0;
  for (auto _ : AState) {
    // The painter serves only to count the pages, but it is made inside the loop, so its cost is
    // part of the time.
    const TsPagePainter painter(WholeWorkbook(book), 0);
    pages = painter.PageCount();
    WritePdfFile(name, book, WholeWorkbook(book));
  }
  AState.counters["pages"] = pages;
  // A rate counter is divided by the measured time: 2,000 pages in 4 seconds would show as 500.
  AState.counters["pages/s"] =
      benchmark::Counter(double(pages) * double(AState.iterations()), benchmark::Counter::kIsRate);
  AState.counters["MB"] = double(std::filesystem::file_size(name)) / 1e6;
  std::remove(name.c_str());
}
BENCHMARK(BM_WritePdf)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace celvane

int main(int argc, char** argv) {
  // This must come before QApplication, which picks its platform when constructed. The final 0
  // keeps a value the user has already set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
