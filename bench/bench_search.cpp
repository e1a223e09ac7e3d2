// Searching a sheet of 1 M cells (half numbers, half texts) for a text that
// is in none of them: the walk over existing cells and the matching cost.
#include <benchmark/benchmark.h>

#include <string>

#include "model/dozSearch.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

void FillSheet(TsWorksheet* ASheet, uint32_t ARows, uint32_t ACols) {
  for (uint32_t r = 0; r < ARows; ++r)
    for (uint32_t c = 0; c < ACols; ++c) {
      PCell cell = ASheet->GetCell(r, c);
      if (c % 2 == 0) {
        cell->ContentType = cctNumber;
        cell->NumberValue = r * 1.5 + c;
      } else {
        cell->ContentType = cctUTF8String;
        cell->UTF8StringValue = "Item " + std::to_string(r);
      }
    }
}

void BM_SearchAbsentText(benchmark::State& AState) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Data");
  FillSheet(sheet, 100'000, 10);
  TsSearchEngine engine(&book);
  TsSearchParams params{"no such text", {soStartAtBeginningEnd}, swWorkbook};
  if (AState.range(0) == 1) params.Options += soSearchAlongRows;
  if (AState.range(1) == 1) params.Options += soMatchCase;
  for (auto _ : AState) {
    TsWorksheet* found = nullptr;
    uint32_t row = 0, col = 0;
    benchmark::DoNotOptimize(engine.FindFirst(params, found, row, col));
  }
  AState.SetItemsProcessed(AState.iterations() * 1'000'000);
}
BENCHMARK(BM_SearchAbsentText)
    ->ArgNames({"alongRows", "matchCase"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// Replace all over the whole workbook, half of whose million cells match: one pass, one
// recalculation, the count of replaced cells at the end. The iterations replace back and forth.
void BM_ReplaceAllInWorkbook(benchmark::State& AState) {
  TsWorkbook book;
  book.SetOptions({boAutoCalc});
  TsWorksheet* sheet = book.AddWorksheet("Data");
  FillSheet(sheet, 100'000, 10);
  TsSearchEngine engine(&book);
  // In the program every sheet selection sets the grid up for that sheet; a silent run makes one.
  int64_t sheetSelections = 0;
  book.OnSelectWorksheet = [&](TsWorkbook*, TsWorksheet*) { ++sheetSelections; };
  bool forward = true;
  int64_t replaced = 0;
  for (auto _ : AState) {
    const TsSearchParams search{forward ? "Item" : "Unit", {soStartAtBeginningEnd}, swWorkbook};
    const TsReplaceParams replace{forward ? "Unit" : "Item", {roReplaceAll}};
    TsWorksheet* found = nullptr;
    uint32_t row = 0, col = 0;
    engine.Replace(search, replace, found, row, col);
    replaced = engine.ReplacedCount();
    forward = !forward;
  }
  AState.counters["replaced"] = double(replaced);
  AState.counters["sheetSelections"] = double(sheetSelections) / double(AState.iterations());
  AState.SetItemsProcessed(AState.iterations() * 1'000'000);
}
BENCHMARK(BM_ReplaceAllInWorkbook)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace celvane

BENCHMARK_MAIN();
