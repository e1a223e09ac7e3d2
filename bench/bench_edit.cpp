// An edit in the program's main window, as the user makes it: the 1 M-cell
// reference workbook (bench/make_reference_xlsx.py, 200,000 formulas) opened
// from the command line, a number typed into a cell of the grid, and the time
// from the Return key until the window has recalculated, fitted the rows and
// repainted; then the "Recalculate Formulas" command after its first run.
//   CELVANE_REFERENCE_XLSX=FILE bench/bench_edit   (made in the temp folder when not given)
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include "bench/bench_window.h"
#include "model/dozDependents.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

using bench::TBenchWindow;
using bench::Window;

// Types a number into A(ARow + 1), which E and F of its row read; only the
// Return and what follows it is timed (AState null: nothing is).
void TypeAndConfirm(benchmark::State* AState, TBenchWindow& AWindow, uint32_t ARow, int64_t AValue,
                    bool ARepaint = true) {
  if (AState) AState->PauseTiming();
  AWindow.Form->WorkbookSource()->SelectCell(ARow, 0);
  // The first key opens the cell's editor, which takes the others.
  const QString typed = QString::number(AValue);
  QTest::keyClicks(AWindow.Grid(), typed.left(1));
  QWidget* editor = AWindow.Grid()->Editor();
  QTest::keyClicks(editor, typed.mid(1));
  if (AState) AState->ResumeTiming();
  QTest::keyClick(editor, Qt::Key_Return);
  if (!ARepaint && AState) AState->PauseTiming();
  QApplication::processEvents();
  if (!ARepaint && AState) AState->ResumeTiming();
}

void BM_EditOneCellOfTheReferenceWorkbook(benchmark::State& state) {
  TBenchWindow& w = Window();
  if (w.Sheet()->Formulas().Count() < 200000) {
    state.SkipWithError("the reference workbook did not load with its formulas");
    return;
  }
  int64_t value = 1;
  TypeAndConfirm(nullptr, w, 50000, value++);  // the first edit builds the dependency index
  for (auto _ : state) {
    const uint32_t row = 40000 + uint32_t(value % 1000);
    TypeAndConfirm(&state, w, row, value);
    ++value;
  }
  const TCell* e = w.Sheet()->FindCell(40000 + uint32_t((value - 1) % 1000), 4);
  if (!e || e->NumberValue != 2.0 * double(value - 1)) state.SkipWithError("the edit was not recalculated");
}
BENCHMARK(BM_EditOneCellOfTheReferenceWorkbook)->Unit(benchmark::kMillisecond);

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

}  // namespace
}  // namespace celvane

int main(int argc, char** argv) {
  return celvane::bench::RunWindowBenchmarks(argc, argv);
}
