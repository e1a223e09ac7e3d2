// The undo of large edits against the edits themselves: a sort of 1,000,000 rows and a delete of
// up to 100,000 rows, each through the model's edit path. Argument 0 times the edit, 1 its undo (the other
// half runs untimed); the counter "step_MB" is the memory the step keeps.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "model/worksheet_edit.h"

namespace celvane {
namespace {

// ARows rows of ACols random numbers, and a second sheet whose formulas read the first.
std::unique_ptr<TsWorkbook> Filled(uint32_t ARows, uint32_t ACols) {
  auto book = std::make_unique<TsWorkbook>();
  TsWorksheet* sheet = book->AddWorksheet("Data");
  std::mt19937 rng(42);
  for (uint32_t r = 0; r < ARows; ++r)
    for (uint32_t c = 0; c < ACols; ++c) sheet->WriteNumber(r, c, double(rng() % 1000000));
  TsWorksheet* other = book->AddWorksheet("Sums");
  other->WriteFormulaAt(0, 0, "SUM(Data!A:A)");
  other->WriteFormulaAt(1, 0, "Data!A2+Data!B3");
  book->UndoStack().SetByteLimit(size_t(4) << 30);
  return book;
}

// Runs AEdit and the undo of its step in turn; the argument chooses which of the two is timed.
template <typename TEdit>
void EditAndUndo(benchmark::State& AState, TsWorkbook& ABook, TEdit AEdit) {
  const bool timeUndo = AState.range(0) == 1;
  double stepBytes = 0;
  for (auto _ : AState) {
    if (timeUndo) AState.PauseTiming();
    AEdit();
    stepBytes = double(ABook.UndoStack().Bytes());
    if (timeUndo)
      AState.ResumeTiming();
    else
      AState.PauseTiming();
    ABook.Undo();
    if (!timeUndo) AState.ResumeTiming();
  }
  AState.counters["step_MB"] = stepBytes / double(1 << 20);
}

void BM_SortMillionRows(benchmark::State& state) {
  auto book = Filled(1000000, 2);
  TsWorksheet* sheet = book->GetFirstWorksheet();
  TsSortParams params;
  InitSortParams(params, true, 1, 0);
  const TsCellRange range{0, 0, 999999, 1};
  EditAndUndo(state, *book, [&] {
    TsSheetEdit edit(*sheet, {}, ekCells, "Sort");
    edit.Sort(params, range);
  });
}
BENCHMARK(BM_SortMillionRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Rows 2 to 1+count of a sheet twice as long, with 3 columns: every cell behind the block moves.
void BM_DeleteRows(benchmark::State& state) {
  const uint32_t count = uint32_t(state.range(1));
  auto book = Filled(count * 2, 3);
  TsWorksheet* sheet = book->GetFirstWorksheet();
  EditAndUndo(state, *book, [&] {
    TsSheetEdit edit(*sheet, {}, ekStructure, "Delete rows");
    edit.DeleteRows(1, count);
  });
}
BENCHMARK(BM_DeleteRows)
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->Args({0, 20000})
    ->Args({1, 20000})
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
}  // namespace celvane

BENCHMARK_MAIN();
