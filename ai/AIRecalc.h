#pragma once
// The model side of the recalculation commands: they lift deferred AI
// calculation for their own duration, restore the workbook's options and the
// flag on every path, and report what they did and how long it took.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/dozTypes.h"

namespace celvane {

class TAIFunctions;
class TsWorkbook;
class TsWorksheet;

struct TAIRunEnd;

// Microseconds of a monotonic clock.
int64_t MicrosecondCounter();
// "2 hours, 1 minute, 0 seconds", "1 minute, 5 seconds" or "1 second".
std::string FormatElapsedTime(int64_t AMicroseconds);
// How a command (AWhat: "(Re)calculation") ended after AMicroseconds, with what became of the AI
// requests that were outstanding: "(Re)calculation completed in 2 seconds. 20 AI answers received."
// or "... cancelled after 2 seconds. 4 AI answers received, 16 AI requests cancelled.", then AHalted
// (TAIFunctions::HaltedNote) when a back-end was halted by its time-outs.
std::string RecalcEndText(std::string_view AWhat, int64_t AMicroseconds, const TAIRunEnd& AEnd,
                          std::string_view AHalted = {});

struct TRecalcHooks {
  // The messages of the command while it runs (its errors), in order.
  std::function<void(const std::string& AMessage)> ShowMessage;
  // How the command ended (RecalcEndText), once the answers are in, possibly
  // after the command returned: work that goes on in the background.
  std::function<void(const std::string& AText)> ShowStatus;
  // Called once the formulas are calculated (the view repaints).
  std::function<void()> Repaint;
  std::function<int64_t()> Clock = MicrosecondCounter;
};

// Every formula of ABook, AI requests sent again even while calculation is
// deferred (automatic calculation is switched on for the sweep). The end
// follows once the answers are in; an exception of the sweep passes to the
// caller after it.
void RecalculateAllFormulas(TsWorkbook* ABook, TAIFunctions& AAI, const TRecalcHooks& AHooks);
// The formula cells of ARange (sheet rows and columns) of ASheet, row by row,
// without starting a recalculation of the workbook; ASheet nullptr reports that
// no worksheet is assigned. Errors are reported as messages, the end once the
// answers are in.
void RecalculateRangeFormulas(TsWorksheet* ASheet, const TsCellRange& ARange, TAIFunctions& AAI,
                              const TRecalcHooks& AHooks);

}  // namespace celvane
