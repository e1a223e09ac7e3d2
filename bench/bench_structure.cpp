// Structural edits on large sheets: one row inserted and deleted in a sheet of
// 1 M cells (keys shift in place), and 100,000 rows of 5 columns sorted.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "model/roDadovedirad.h"

namespace celvane {
namespace {

std::unique_ptr<TsWorkbook> Filled(uint32_t ARows, uint32_t ACols, bool ARandom) {
  auto book = std::make_unique<TsWorkbook>();
  TsWorksheet* sheet = book->AddWorksheet("Sheet1");
  std::mt19937 rng(42);
  for (uint32_t r = 0; r < ARows; ++r)
    for (uint32_t c = 0; c < ACols; ++c) {
      PCell cell = sheet->GetCell(r, c);
      cell->ContentType = cctNumber;
      cell->SetNumber(ARandom ? static_cast<double>(rng() % 1000000) : r + c * 0.5);
    }
  return book;
}

// A row near the top moves nearly every key: the worst case for one insertion.
void BM_InsertRowIn1MCells(benchmark::State& state) {
  auto book = Filled(100000, 10, false);
  TsWorksheet* sheet = book->GetFirstWorksheet();
  for (auto _ : state) {
    sheet->InsertRow(1);
    state.PauseTiming();
    sheet->DeleteRow(1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InsertRowIn1MCells)->Unit(benchmark::kMillisecond);

void BM_DeleteRowIn1MCells(benchmark::State& state) {
  auto book = Filled(100000, 10, false);
  TsWorksheet* sheet = book->GetFirstWorksheet();
  for (auto _ : state) {
    sheet->DeleteRow(1);
    state.PauseTiming();
    sheet->InsertRow(1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteRowIn1MCells)->Unit(benchmark::kMillisecond);

void BM_Sort100kRows5Cols(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto book = Filled(100000, 5, true);
    TsWorksheet* sheet = book->GetFirstWorksheet();
    TsSortParams params;
    params.SortByCols = true;
    params.Keys.push_back({0, {}});
    state.ResumeTiming();
    sheet->Sort(params, 0, 0, 99999, 4);
    state.PauseTiming();
    book.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Sort100kRows5Cols)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace celvane

BENCHMARK_MAIN();
