#pragma once
// The program's main window as the window benchmarks drive it: the 1 M-cell
// reference workbook (bench/make_reference_xlsx.py, 200,000 formulas) opened
// from the command line in a 1400 x 900 window offscreen, made once per
// program on first use.
//   CELVANE_REFERENCE_XLSX=FILE bench/bench_edit   (made in the temp folder when not given)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ai/AIFunctions.h"
#include "app/settings/apikeys.h"
#include "app/smain.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"
#include "formats/all/SpreadFormats.h"

namespace celvane::bench {

inline std::string ReferenceWorkbook() {
  if (const char* given = std::getenv("CELVANE_REFERENCE_XLSX")) return given;
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "celvane_reference.xlsx";
  if (!std::filesystem::exists(file)) {
    const std::string command =
        std::string("python3 ") + CELVANE_BENCH_DIR + "/make_reference_xlsx.py " + file.string();
    if (std::system(command.c_str()) != 0) return {};
  }
  return file.string();
}

struct TBenchWindow {
  TAIFunctions AI;
  TMemoryKeyStore Keys;
  std::filesystem::path Settings =
      std::filesystem::temp_directory_path() / ("celvane_bench_window_" + std::to_string(getpid()) + ".ini");
  std::unique_ptr<TMainForm> Form;
  TBenchWindow() {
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
  ~TBenchWindow() {
    Form.reset();
    std::error_code ignored;
    std::filesystem::remove(Settings, ignored);
  }
  TsWorksheetGrid* Grid() const { return Form->WorksheetGrid(); }
  TsWorksheet* Sheet() const { return Form->WorkbookSource()->Worksheet(); }
};

inline std::unique_ptr<TBenchWindow>& WindowSlot() {
  static std::unique_ptr<TBenchWindow> window;
  return window;
}

inline TBenchWindow& Window() {
  if (!WindowSlot()) WindowSlot() = std::make_unique<TBenchWindow>();
  return *WindowSlot();
}

// The benchmarks in an offscreen application; the window goes before the application does.
inline int RunWindowBenchmarks(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  RegisterSpreadsheetFormats();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  WindowSlot().reset();
  return 0;
}

}  // namespace celvane::bench
