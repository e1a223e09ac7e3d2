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
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ai/AIFunctions.h"
#include "app/apikeys.h"
#include "app/smain.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"
#include "formats/all/SpreadFormats.h"
#include "model/dozDependents.h"
#include "model/dozSearch.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

std::string ReferenceWorkbook() {
  if (const char* given = std::getenv("CELVANE_REFERENCE_XLSX")) return given;
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "celvane_reference.xlsx";
  if (!std::filesystem::exists(file)) {
    const std::string command =
        std::string("python3 ") + CELVANE_BENCH_DIR + "/make_reference_xlsx.py " + file.string();
    if (std::system(command.c_str()) != 0) return {};
  }
  return file.string();
}

struct TWindow {
  TAIFunctions AI;
  TMemoryKeyStore Keys;
  std::filesystem::path Settings = std::filesystem::temp_directory_path() / "celvane_bench_edit.ini";
  std::unique_ptr<TMainForm> Form;
  TWindow() {
    TMainFormOptions options;
    options.SettingsFileName = Settings.string();
    options.KeyStore = &Keys;
    options.ShowAboutOnStart = false;
    options.Arguments = {ReferenceWorkbook()};
    AI.RegisterCustomFunctions();
    Form = std::make_unique<TMainForm>(AI, options);
    Form->ShowMessage = [](const std::string&) {};
    Form->ShowError = [](const std::string&) {};
    Form->AskSaveChanges = [](const std::string&) { return TMainForm::scaDiscard; };
    Form->resize(1400, 900);
    Form->show();
    QApplication::processEvents();
    Form->WorksheetGrid()->setFocus();
  }
  TsWorksheetGrid* Grid() const { return Form->WorksheetGrid(); }
  TsWorksheet* Sheet() const { return Form->WorkbookSource()->Worksheet(); }
};

std::unique_ptr<TWindow>& WindowSlot() {
  static std::unique_ptr<TWindow> window;
  return window;
}

TWindow& Window() {
  if (!WindowSlot()) WindowSlot() = std::make_unique<TWindow>();
  return *WindowSlot();
}

// Types a number into A(ARow + 1), which E and F of its row read; only the
// Return and what follows it is timed (AState null: nothing is).
void TypeAndConfirm(benchmark::State* AState, TWindow& AWindow, uint32_t ARow, int64_t AValue,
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
  TWindow& w = Window();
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
  TWindow& w = Window();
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
  TWindow& w = Window();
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
  TWindow& w = Window();
  QAction* recalc = w.Form->Action("AcRecalculateFormulas");
  recalc->trigger();  // the first one makes the parse trees
  QApplication::processEvents();
  for (auto _ : state) {
    recalc->trigger();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_RecalculateFormulasCommand)->Unit(benchmark::kMillisecond);

// Replace all "Item" by "Unit" (and back, iterations alternate) in the whole workbook, with the
// window's source listening, then what the window does after it: the grid told once, the repaint.
void BM_ReplaceAllInTheWindow(benchmark::State& state) {
  TWindow& w = Window();
  TsWorkbook* book = w.Form->WorkbookSource()->Workbook();
  TsSearchEngine engine(book);
  bool forward = true;
  int64_t replaced = 0;
  for (auto _ : state) {
    const TsSearchParams search{forward ? "Item" : "Unit", {soStartAtBeginningEnd}, swWorkbook};
    const TsReplaceParams replace{forward ? "Unit" : "Item", {roReplaceAll}};
    TsWorksheet* found = nullptr;
    uint32_t row = 0, col = 0;
    engine.Replace(search, replace, found, row, col);
    replaced = engine.ReplacedCount();
    if (TsWorksheet* sheet = w.Form->WorkbookSource()->Worksheet())
      sheet->ChangedCell(sheet->ActiveCellRow(), sheet->ActiveCellCol());
    w.Grid()->InvalidateGrid();
    QApplication::processEvents();
    forward = !forward;
  }
  state.counters["replaced"] = double(replaced);
  if (replaced < 100000) state.SkipWithError("fewer texts replaced than the workbook holds");
}
BENCHMARK(BM_ReplaceAllInTheWindow)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
}  // namespace celvane

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  celvane::RegisterSpreadsheetFormats();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  celvane::WindowSlot().reset();
  return 0;
}
