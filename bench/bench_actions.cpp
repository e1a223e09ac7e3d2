// The spreadsheet actions on a whole column: making A:A bold (and back) on a
// sheet whose column A holds one million numbers, and a thick bottom border on
// the same column. The controls hear of each command once (counter "reports").
// Bold over the whole columns A:E against its undo: argument 0 times the command,
// 1 the undo; the counter "step_MB" is the memory the step keeps.
#include <benchmark/benchmark.h>

#include "controls/dozActions.h"
#include "model/dozAddress.h"

namespace celvane {
namespace {

class BenchHost : public TsActionHost {
 public:
  BenchHost() {
    FSheet = FBook.AddWorksheet("Big");
    for (uint32_t r = 0; r < 1000000; ++r) FSheet->WriteNumber(r, 0, r * 0.5);
    FSheet->SelectCell(0, 0);
    FSheet->SetSelection({{0, 0, MaxSheetRow, 0}});
    FBook.OnEdited = [this](TsWorksheet*, const TsCellRangeArray&, TsEditKind) { ++Reports; };
  }
  TsWorkbook* Workbook() const override { return const_cast<TsWorkbook*>(&FBook); }
  TsWorksheet* Worksheet() const override { return FSheet; }
  bool CellsOnClipboard() const override { return false; }
  void CopyCells() override {}
  void CutCells() override {}
  void PasteCells(TsCopyOperation) override {}
  void SetPendingOperation(TsCopyOperation, const TsCellRangeArray&) override {}
  TsCopyOperation PendingOperation() const override { return coNone; }
  void ShowError(const std::string&) override {}
  void ShowInfo(const std::string&) override {}
  bool Confirm(const std::string&) override { return true; }
  bool InputText(const std::string&, const std::string&, std::string&) override { return false; }
  bool EditCommentText(const std::string&, std::string&) override { return false; }
  int64_t Reports = 0;

 private:
  TsWorkbook FBook;
  TsWorksheet* FSheet;
};

BenchHost& Host() {
  static BenchHost host;
  return host;
}

void BM_BoldWholeColumnOfAMillionCells(benchmark::State& state) {
  BenchHost& host = Host();
  TsFontStyleAction bold(&host);
  const int64_t reports = host.Reports;
  for (auto _ : state) bold.Execute();  // bold, then back, in turn
  state.counters["reports"] = double(host.Reports - reports) / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_BoldWholeColumnOfAMillionCells)->Unit(benchmark::kMillisecond);

void BM_ThickBottomBorderOnAWholeColumn(benchmark::State& state) {
  BenchHost& host = Host();
  TsCellBorderAction bottom(&host);
  bottom.Borders().South().SetLineStyle(lsMedium);
  bottom.Borders().South().SetVisible(true);
  bottom.Borders().West().SetVisible(true);
  for (auto _ : state) bottom.Execute();
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_ThickBottomBorderOnAWholeColumn)->Unit(benchmark::kMillisecond);

void BM_BoldWholeColumnsAndItsUndo(benchmark::State& state) {
  BenchHost& host = Host();
  TsWorkbook& book = *host.Workbook();
  TsWorksheet& sheet = *host.Worksheet();
  sheet.SetSelection({{0, 0, MaxSheetRow, 4}});
  book.UndoStack().Clear();
  TsFontStyleAction bold(&host);
  const bool timeUndo = state.range(0) == 1;
  double stepBytes = 0;
  for (auto _ : state) {
    if (timeUndo) state.PauseTiming();
    bold.Execute();
    stepBytes = double(book.UndoStack().Bytes());
    if (timeUndo)
      state.ResumeTiming();
    else
      state.PauseTiming();
    book.Undo();
    if (!timeUndo) state.ResumeTiming();
  }
  state.counters["step_MB"] = stepBytes / double(1 << 20);
  sheet.SetSelection({{0, 0, MaxSheetRow, 0}});
}
BENCHMARK(BM_BoldWholeColumnsAndItsUndo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace celvane

BENCHMARK_MAIN();
