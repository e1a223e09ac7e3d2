// An edit in the program's main window, as the user makes it: the 1 M-cell
// reference workbook (bench/make_reference_xlsx.py, 200,000 formulas) opened
// from the command line, a number typed into a cell of the grid, and the time
// from the Return key until the window has recalculated, fitted the rows and
// repainted, in the middle of the window and in its last row, where the Return
// scrolls; then the "Recalculate Formulas" command after its first run, and a copy and paste of a
// tenth of the sheet.
//   CELVANE_REFERENCE_XLSX=FILE bench/bench_edit   (made in the temp folder when not given)
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>

#include "bench/bench_window.h"
#include "model/dozDependents.h"
#include "model/roDadovedirad.h"
#include "tests/support/PaintCounter.h"

namespace celvane {
namespace {

using bench::TBenchWindow;
using bench::Window;

// The grid's paints after the Returns and the area they cover: how much of the window the edits repaint.
struct TEditPaints {
  explicit TEditPaints(QWidget* AViewport)
      : Viewport(AViewport), Counter(new testing::TPaintCounter(AViewport)) {}
  ~TEditPaints() { delete Counter; }
  TEditPaints(const TEditPaints&) = delete;
  TEditPaints& operator=(const TEditPaints&) = delete;
  // Per edit: the paints, and the repainted area as a share of the viewport.
  void Report(benchmark::State& AState) const {
    const double edits = double(std::max<int64_t>(AState.iterations(), 1));
    const double area = double(std::max(Viewport->width() * Viewport->height(), 1));
    AState.counters["paints"] = double(Paints) / edits;
    AState.counters["repainted"] = double(Pixels) / edits / area;
  }
  QWidget* Viewport;
  testing::TPaintCounter* Counter;
  int64_t Paints = 0;
  int64_t Pixels = 0;
};

// Types a number into A(ARow + 1), which E and F of its row read; only the
// Return and what follows it is timed (AState null: nothing is). The move to
// the cell and the typing are painted before, as they are while the user types.
void TypeAndConfirm(benchmark::State* AState, TBenchWindow& AWindow, uint32_t ARow, int64_t AValue,
                    bool ARepaint = true, TEditPaints* APaints = nullptr) {
  if (AState) AState->PauseTiming();
  AWindow.Form->WorkbookSource()->SelectCell(ARow, 0);
  // The first key opens the cell's editor, which takes the others.
  const QString typed = QString::number(AValue);
  QTest::keyClicks(AWindow.Grid(), typed.left(1));
  QWidget* editor = AWindow.Grid()->Editor();
  QTest::keyClicks(editor, typed.mid(1));
  QApplication::processEvents();
  const int64_t paints = APaints ? APaints->Counter->Count : 0;
  const int64_t pixels = APaints ? APaints->Counter->Pixels : 0;
  if (AState) AState->ResumeTiming();
  QTest::keyClick(editor, Qt::Key_Return);
  if (!ARepaint && AState) AState->PauseTiming();
  QApplication::processEvents();
  if (!ARepaint && AState) AState->ResumeTiming();
  if (APaints) {
    APaints->Paints += APaints->Counter->Count - paints;
    APaints->Pixels += APaints->Counter->Pixels - pixels;
  }
}

void BM_EditOneCellOfTheReferenceWorkbook(benchmark::State& state) {
  TBenchWindow& w = Window();
  if (w.Sheet()->Formulas().Count() < 200000) {
    state.SkipWithError("the reference workbook did not load with its formulas");
    return;
  }
  int64_t value = 1;
  TypeAndConfirm(nullptr, w, 50000, value++);  // the first edit builds the dependency index
  TEditPaints paints(w.Grid()->viewport());
  // The rows edited lie in the window's page: the Return moves to the cell below without scrolling.
  for (auto _ : state) {
    const uint32_t row = 40000 + uint32_t(value % 20);
    TypeAndConfirm(&state, w, row, value, true, &paints);
    ++value;
  }
  paints.Report(state);
  const TCell* e = w.Sheet()->FindCell(40000 + uint32_t((value - 1) % 20), 4);
  if (!e || e->NumberValue != 2.0 * double(value - 1)) state.SkipWithError("the edit was not recalculated");
}
BENCHMARK(BM_EditOneCellOfTheReferenceWorkbook)->Unit(benchmark::kMillisecond);

// An edit of the last row the window shows in full, as when typing down a
// column: the Return moves below it and the grid scrolls by a row.
void BM_EditThatScrollsTheGrid(benchmark::State& state) {
  TBenchWindow& w = Window();
  TsWorksheetGrid* grid = w.Grid();
  int64_t value = 3000;
  TypeAndConfirm(nullptr, w, 60000, value++);
  TEditPaints paints(grid->viewport());
  for (auto _ : state) {
    const uint32_t row = grid->SheetRowOf(grid->TopRow() + grid->VisibleRowCount() - 1);
    TypeAndConfirm(&state, w, row, value++, true, &paints);
  }
  paints.Report(state);
}
BENCHMARK(BM_EditThatScrollsTheGrid)->Unit(benchmark::kMillisecond);

// The same without what the window does afterwards (row heights, repaint): the write and the recalculation.
void BM_EditWithoutTheRepaint(benchmark::State& state) {
  TBenchWindow& w = Window();
  int64_t value = 7000;
  for (auto _ : state) {
    const uint32_t row = 20000 + uint32_t(value % 1000);
    TypeAndConfirm(&state, w, row, value, false);
    ++value;
  }
}
BENCHMARK(BM_EditWithoutTheRepaint)->Unit(benchmark::kMillisecond);

// The first edit after a whole recalculation that dropped the dependency index: it builds the index.
void BM_FirstEditBuildsTheIndex(benchmark::State& state) {
  TBenchWindow& w = Window();
  int64_t value = 5000;
  for (auto _ : state) {
    state.PauseTiming();
    w.Sheet()->Workbook()->Dependencies().Invalidate();
    w.Sheet()->Workbook()->CalcFormulas();
    state.ResumeTiming();
    TypeAndConfirm(&state, w, 30000, value++);
  }
}
BENCHMARK(BM_FirstEditBuildsTheIndex)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RecalculateFormulasCommand(benchmark::State& state) {
  TBenchWindow& w = Window();
  QAction* recalc = w.Form->Action("AcRecalculateFormulas");
  recalc->trigger();  // the first one makes the parse trees
  QApplication::processEvents();
  for (auto _ : state) {
    recalc->trigger();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_RecalculateFormulasCommand)->Unit(benchmark::kMillisecond);

// A tenth of the sheet (A1:J10000, 100,000 cells with 20,000 formulas) copied and pasted at L1 as
// the Copy and Paste commands do it, until the window has repainted.
void BM_CopyPasteTenthOfTheSheet(benchmark::State& state) {
  TBenchWindow& w = Window();
  TsWorkbookSource* source = w.Form->WorkbookSource();
  TsWorksheet* sheet = w.Sheet();
  uint64_t copied = 0;
  // Milliseconds of each step, summed over the iterations.
  double copy = 0, paste = 0, repaint = 0;
  const auto since = [](std::chrono::steady_clock::time_point& AStart) {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - AStart).count();
    AStart = now;
    return ms;
  };
  for (auto _ : state) {
    source->SelectRange({0, 0, 9999, 9});
    copied = sheet->GetSelection().empty() ? 0 : sheet->GetSelection()[0].Row2;
    auto start = std::chrono::steady_clock::now();
    source->CopyCellsToClipboard();
    copy += since(start);
    source->SelectCell(0, 11);
    source->PasteCellsFromClipboard(coCopyCell);
    paste += since(start);
    QApplication::processEvents();
    w.Grid()->UpdatePendingRowHeights();
    repaint += since(start);
  }
  const double runs = double(std::max<int64_t>(state.iterations(), 1));
  state.counters["copy_ms"] = copy / runs;
  state.counters["paste_ms"] = paste / runs;
  state.counters["repaint_ms"] = repaint / runs;
  const TCell* e = sheet->FindCell(9999, 15);
  if (copied != 9999 || !e || e->NumberValue != 2.0 * sheet->ReadAsNumberAt(9999, 11))
    state.SkipWithError("the pasted formulas were not moved");
}
BENCHMARK(BM_CopyPasteTenthOfTheSheet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace celvane

int main(int argc, char** argv) {
  return celvane::bench::RunWindowBenchmarks(argc, argv);
}
