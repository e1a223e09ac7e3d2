// Shared cell formats and fonts as a reader fills them: many distinct entries
// added, then each one looked up again. Both lookups are hashed, so the time
// per item stays flat as the lists grow.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "model/dozUtils.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

// Distinct by fill colour and font index, the fields readers vary most.
TsCellFormat DistinctFormat(int32_t AIndex) {
  TsCellFormat fmt;
  InitFormatRecord(fmt);
  fmt.SetBackgroundColor(static_cast<TsColor>(AIndex));
  fmt.SetFont(AIndex % 7);
  return fmt;
}

void BM_CellFormatsAddThenFind(benchmark::State& state) {
  const auto count = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    TsWorkbook book;
    for (int32_t i = 0; i < count; ++i) book.AddCellFormat(DistinctFormat(i));
    int64_t found = 0;
    for (int32_t i = 0; i < count; ++i) found += book.CellFormatList().FindIndexOfFormat(DistinctFormat(i));
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_CellFormatsAddThenFind)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FontsAddThenFind(benchmark::State& state) {
  const auto count = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    TsWorkbook book;
    for (int32_t i = 0; i < count; ++i) {
      // What WriteFont does: look first, add when new.
      const auto color = static_cast<TsColor>(i);
      if (book.FindFont("Calibri", 11, {}, color) < 0) book.AddFont("Calibri", 11, {}, color);
    }
    int64_t found = 0;
    for (int32_t i = 0; i < count; ++i) found += book.FindFont("CALIBRI", 11, {}, static_cast<TsColor>(i));
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_FontsAddThenFind)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace celvane

BENCHMARK_MAIN();
