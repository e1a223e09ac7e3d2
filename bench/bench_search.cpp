// Searching a sheet of 1 M cells (half numbers, half texts) for a text that
// is in none of them: the walk over existing cells and the matching cost; the
// engine's replace-all over such a workbook; and "Replace all" clicked in the
// program's search dialog over the 1 M-cell reference workbook, up to the
// window's repaint.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <string>
#include <vector>

#include "app/dialogs/sSearchForm.h"
#include "app/smain_dialogs.h"
#include "bench/bench_window.h"
#include "model/dozSearch.h"
#include "model/roDadovedirad.h"
#include "tests/support/PaintCounter.h"

namespace celvane {
namespace {

void FillSheet(TsWorksheet* ASheet, uint32_t ARows, uint32_t ACols) {
  for (uint32_t r = 0; r < ARows; ++r)
    for (uint32_t c = 0; c < ACols; ++c) {
      PCell cell = ASheet->GetCell(r, c);
      if (c % 2 == 0) {
        cell->ContentType = cctNumber;
        cell->SetNumber(r * 1.5 + c);
      } else {
        cell->ContentType = cctUTF8String;
        cell->SetText("Item " + std::to_string(r));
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

// A click in the window's search dialog over the whole reference workbook, timed until the window
// has shown its message and repainted: "Search" for a text in no cell (replace:0, every cell read), or
// "Replace all" of "Item" by "Unit" (replace:1, and back: iterations alternate). Counters per click:
// the cells replaced, the messages shown, the grid's repaints.
void BM_SearchDialogOverTheReferenceWorkbook(benchmark::State& AState) {
  const bool replacing = AState.range(0) == 1;
  bench::TBenchWindow& w = bench::Window();
  std::vector<std::string> messages;
  w.Form->ShowMessage = [&](const std::string& AMessage) { messages.push_back(AMessage); };
  // As the program connects its search command.
  if (!w.Form->Dialogs.Search) ConnectSearchDialog(*w.Form);
  w.Form->UpdateActions();
  w.Form->Action("AcSearch")->trigger();
  auto* dialog = w.Form->findChild<TSearchForm*>();
  if (!dialog) {
    AState.SkipWithError("the search command showed no dialog");
    return;
  }
  dialog->SetTabIndex(replacing ? TSearchForm::tabReplace : TSearchForm::tabSearch);
  bool forward = true;
  // Every click starts a run anew, from the workbook's beginning.
  const auto click = [&] {
    dialog->FormClose();
    if (replacing) {
      dialog->SetSearchParams({forward ? "Item" : "Unit", {soStartAtBeginningEnd}, swWorkbook});
      dialog->SetReplaceParams({forward ? "Unit" : "Item", {roReplaceAll}});
    } else {
      dialog->SetSearchParams({"no such text", {soStartAtBeginningEnd}, swWorkbook});
    }
    forward = !forward;
  };
  // A first click, not counted, scrolls the grid to the last match, where the others leave it.
  click();
  dialog->ExecuteClick(false);
  QApplication::processEvents();
  auto* paints = new testing::TPaintCounter(w.Grid()->viewport());
  const size_t messagesBefore = messages.size();
  int64_t replaced = 0;
  int64_t clicks = 0;
  for (auto _ : AState) {
    AState.PauseTiming();
    click();
    AState.ResumeTiming();
    dialog->ExecuteClick(false);
    QApplication::processEvents();
    replaced = dialog->SearchEngine() ? dialog->SearchEngine()->ReplacedCount() : 0;
    ++clicks;
  }
  AState.counters["replaced"] = double(replaced);
  AState.counters["messages"] = double(messages.size() - messagesBefore) / double(clicks);
  AState.counters["paints"] = double(paints->Count) / double(clicks);
  delete paints;
  dialog->close();
  w.Form->ShowMessage = [](const std::string&) {};
  if (replacing && replaced < 100000) AState.SkipWithError("fewer texts replaced than the workbook holds");
}
BENCHMARK(BM_SearchDialogOverTheReferenceWorkbook)
    ->ArgName("replace")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

}  // namespace
}  // namespace celvane

int main(int argc, char** argv) {
  return celvane::bench::RunWindowBenchmarks(argc, argv);
}
