/*
 * Recalculates a whole workbook or one range with the deferral of AI formulas lifted, and words
 * the report of how it went. Both commands read the clock first, change options and flag inside a
 * TCalcStateScope, and leave the closing report to ShowEnd, which registers it with WhenAnswered.
 * The time reported therefore runs until the answers are in, not until the calculation returns.
 * Errors within a range go to ShowMessage, while those of the whole sweep pass to the caller.
 */
#include "ai/AIRecalc.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "ai/AIFunctions.h"
#include "model/roDadovedirad.h"
#include "runtime/CountText.h"
#include "runtime/CounterScope.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// Puts the workbook's options and the deferral flag back when it goes.
class TCalcStateScope {
 public:
  TCalcStateScope(TsWorkbook* ABook, TAIFunctions& AAI)
      : FBook(ABook), FOptions(ABook->Options()), FDefer(AAI.DeferFormulaCalculation) {}
  ~TCalcStateScope() { FBook->SetOptions(FOptions); }
  TCalcStateScope(const TCalcStateScope&) = delete;
  TCalcStateScope& operator=(const TCalcStateScope&) = delete;

 private:
  TsWorkbook* FBook;
  TsWorkbookOptions FOptions;
  TValueScope<bool> FDefer;
};

void Show(const TRecalcHooks& AHooks, const std::string& AMessage) {
  if (AHooks.ShowMessage) AHooks.ShowMessage(AMessage);
}

// The end of the command once the answers are in.
void ShowEnd(TAIFunctions& AAI, const TRecalcHooks& AHooks, const char* AWhat, int64_t AStart) {
  // The hooks are captured by value because the callback may run after the command has returned;
  // AAI is held by reference and must still exist then.
  AAI.WhenAnswered([&AAI, AHooks, AWhat, AStart](const TAIRunEnd& AEnd) {
    if (AHooks.ShowStatus)
      AHooks.ShowStatus(RecalcEndText(AWhat, AHooks.Clock() - AStart, AEnd, AAI.HaltedNote()));
  });
}

constexpr const char* WholeRecalculation = "(Re)calculation";
constexpr const char* RangeRecalculation = "Range recalculation";

}  // namespace

int64_t MicrosecondCounter() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Fractions of a second are dropped: 7265900000 gives 7265 seconds, hence 2 hours, (7265 % 3600) /
// 60 = 1 minute and 5 seconds.
std::string FormatElapsedTime(int64_t AMicroseconds) {
  const int64_t seconds = AMicroseconds / 1000000;
  const int64_t hours = AMicroseconds / 3600000000;
  const int64_t minutes = (seconds % 3600) / 60;
  const int64_t rest = seconds % 60;
  if (hours >= 1)
    return CountOf(hours, "hour", "hours") + ", " + CountOf(minutes, "minute", "minutes") + ", " +
           CountOf(rest, "second", "seconds");
  if (minutes >= 1) return CountOf(minutes, "minute", "minutes") + ", " + CountOf(rest, "second", "seconds");
  return CountOf(rest, "second", "seconds");
}

std::string RecalcEndText(std::string_view AWhat, int64_t AMicroseconds, const TAIRunEnd& AEnd,
                          std::string_view AHalted) {
  std::string text(AWhat);
  if (AEnd.Cancelled > 0) {
    text += " cancelled after " + FormatElapsedTime(AMicroseconds) + ". " +
            CountOf(AEnd.Answered, "AI answer", "AI answers") + " received, " +
            CountOf(AEnd.Cancelled, "AI request", "AI requests") + " cancelled.";
  } else {
    text += " completed in " + FormatElapsedTime(AMicroseconds) + ".";
    if (AEnd.Answered > 0) text += " " + CountOf(AEnd.Answered, "AI answer", "AI answers") + " received.";
  }
  if (!AHalted.empty()) text.append(" ").append(AHalted);
  return text;
}

void RecalculateAllFormulas(TsWorkbook* ABook, TAIFunctions& AAI, const TRecalcHooks& AHooks) {
  const int64_t start = AHooks.Clock();
  try {
    if (ABook) {
      // Both scopes close with this block, so options and flag are back before Repaint runs or the
      // handler below reports.
      const TCalcStateScope restore(ABook, AAI);
      const TAIFunctions::TAskAgainScope again(AAI);
      // Without deferral the workbook's own options stand; boAutoCalc is added just for a sweep
      // that lifts it.
      if (AAI.DeferFormulaCalculation) {
        AAI.DeferFormulaCalculation = false;
        ABook->SetOptions(ABook->Options() + TsWorkbookOptions{boAutoCalc});
      }
      ABook->CalcFormulas();
    }
    if (AHooks.Repaint) AHooks.Repaint();
  } catch (...) {
    // Requests sent before the exception may still be under way, so the end is registered here
    // too.
    ShowEnd(AAI, AHooks, WholeRecalculation, start);
    throw;
  }
  // The work is done when the answers are in.
  ShowEnd(AAI, AHooks, WholeRecalculation, start);
}

void RecalculateRangeFormulas(TsWorksheet* ASheet, const TsCellRange& ARange, TAIFunctions& AAI,
                              const TRecalcHooks& AHooks) {
  const int64_t start = AHooks.Clock();
  if (!ASheet || !ASheet->Workbook()) {
    Show(AHooks, "Error: Worksheet is not assigned.");
    ShowEnd(AAI, AHooks, RangeRecalculation, start);
    return;
  }
  {
    const TCalcStateScope restore(ASheet->Workbook(), AAI);
    const TAIFunctions::TAskAgainScope again(AAI);
    ASheet->Workbook()->SetOptions(ASheet->Workbook()->Options() -
                                   TsWorkbookOptions{boAutoCalc, boCalcBeforeSaving});
    AAI.DeferFormulaCalculation = false;
    try {
      // The positions first: calculating writes cells, which the walk must not see change under it.
      std::vector<std::pair<uint32_t, uint32_t>> positions;
      // Clips the range to the used part of the sheet. With a last row index of 9, rows 0 to 5000
      // become 0 to 9, while rows 20 to 30 end at 9 and fail the Row1 <= lastRow test, so nothing
      // is calculated.
      const uint32_t lastRow = std::min(ARange.Row2, ASheet->GetLastRowIndex());
      const uint32_t lastCol = std::min(ARange.Col2, ASheet->GetLastColIndex());
      if (ASheet->Cells().GetFirstCell() && ARange.Row1 <= lastRow && ARange.Col1 <= lastCol)
        for (const TCell* cell :
             ASheet->Cells().GetRangeEnumerator(ARange.Row1, ARange.Col1, lastRow, lastCol))
          if (cell->Flags.Contains(cfHasFormula)) positions.emplace_back(cell->Row, cell->Col);
      for (const auto& [row, col] : positions) {
        // Looked up afresh for each position, as an earlier calculation may have changed the
        // sheet; a missing formula is reported and the loop goes on.
        if (PsFormula formula = ASheet->Formulas().FindFormula(row, col))
          ASheet->CalcFormula(formula);
        else
          Show(AHooks, Format("Error: No parsed formula found for cell (%d, %d).", row, col));
      }
      if (AHooks.Repaint) AHooks.Repaint();
    } catch (const std::exception& e) {
      // An exception from a formula ends the range: later positions are not calculated and Repaint
      // is skipped, but the end is still reported.
      Show(AHooks, std::string("Error recalculating range: ") + e.what());
    }
  }
  ShowEnd(AAI, AHooks, RangeRecalculation, start);
}

}  // namespace celvane
