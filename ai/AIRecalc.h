#pragma once
// The model side of the recalculation commands: they lift deferred AI
// calculation for their own duration, restore the workbook's options and the
// flag on every path, and report what they did and how long it took.
#include <cstdint>
#include <functional>
#include <string>

#include "model/dozTypes.h"

namespace celvane {

class TAIFunctions;
class TsWorkbook;
class TsWorksheet;

// Microseconds of a monotonic clock.
int64_t MicrosecondCounter();
// "2 hours, 1 minute, 5 seconds", "3 minutes, 1 second" or "1 second".
std::string FormatElapsedTime(int64_t AMicroseconds);

struct TRecalcHooks {
  // Each message of the command, in order; the timing message comes last,
  // possibly after the command returned.
  std::function<void(const std::string& AMessage)> ShowMessage;
  // Called once the formulas are calculated (the view repaints).
  std::function<void()> Repaint;
  std::function<int64_t()> Clock = MicrosecondCounter;
};

// Every formula of ABook, AI requests sent again even while calculation is
// deferred (automatic calculation is switched on for the sweep). The timing
// message follows once the answers are in; an exception of the sweep passes to
// the caller after it.
void RecalculateAllFormulas(TsWorkbook* ABook, TAIFunctions& AAI, const TRecalcHooks& AHooks);
// The formula cells of ARange (sheet rows and columns) of ASheet, row by row,
// without starting a recalculation of the workbook; ASheet nullptr reports that
// no worksheet is assigned. Errors are reported as messages, the timing
// message once the answers are in.
void RecalculateRangeFormulas(TsWorksheet* ASheet, const TsCellRange& ARange, TAIFunctions& AAI,
                              const TRecalcHooks& AHooks);

}  // namespace celvane
