#pragma once
// What one calculation carries through the evaluation of its formulas: the
// workbook, the format settings texts are read with as dates and times, how
// a formula that a reference needs is brought up to date, and the number
// arrays the functions reuse. Each calculation makes its own; nothing of it is
// process-wide, and evaluation changes no shared state.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "formula/dozExprResults.h"
#include "model/dozIndexFinger.h"
#include "runtime/CounterScope.h"
#include "runtime/FormatSettings.h"

namespace celvane {

struct TsFormula;

// Nested calculations, one per reference that no parse tree shows (INDIRECT
// of a formula cell), beyond which a chain is refused with ECalcEngine.
inline constexpr int32_t MaxPendingFormulaDepth = 200;

// Number arrays lent to the functions of a calculation and given back for the
// next one: a fresh array of a million numbers costs more in page faults than
// summing it. A workbook keeps one pool for all its calculations.
class TsNumberArrayPool {
 public:
  std::unique_ptr<TsExprFloatArray> Take();
  // Arrays beyond a few, or too large to keep, are freed.
  void GiveBack(std::unique_ptr<TsExprFloatArray> AData);

 private:
  std::vector<std::unique_ptr<TsExprFloatArray>> FFree;
};

// The numbers RAND draws. A workbook's calculations share one sequence,
// seeded afresh for each workbook; a test seeds it for a known sequence.
class TsRandomSource {
 public:
  TsRandomSource();
  explicit TsRandomSource(uint64_t ASeed) : FGenerator(ASeed) {}
  void Seed(uint64_t ASeed) { FGenerator.seed(ASeed); }
  // Uniform in [0, 1), 53 random bits.
  double Next() { return static_cast<double>(FGenerator() >> 11) * 0x1.0p-53; }

 private:
  std::mt19937_64 FGenerator;
};

class TsEvaluationContext {
 public:
  // AWorkbook may be null (a parser outside any workbook).
  explicit TsEvaluationContext(const TsWorkbook* AWorkbook);
  virtual ~TsEvaluationContext();
  TsEvaluationContext(const TsEvaluationContext&) = delete;
  TsEvaluationContext& operator=(const TsEvaluationContext&) = delete;

  const TsWorkbook* Workbook() const { return FWorkbook; }
  // The Excel dialect's settings (ExprFormatSettings) with the workbook's
  // short date, short time and long time formats.
  const TFormatSettings& FormatSettings() const { return FFormatSettings; }

  // Called by a reference for a formula it needs that is not csCalculated. A
  // formula being calculated raises the circular-reference error; one not
  // calculated yet is calculated now, after the formulas its tree refers to,
  // deepest first, from an explicit work stack.
  virtual void CalcPending(TsWorksheet* ASheet, TsFormula* AFormula);
  // Calculates every pending formula that AFormula's tree refers to, directly
  // or through others, deepest first; AFormula itself stays pending. Only
  // references that no tree shows are left to CalcPending.
  void CalcDependencies(TsWorksheet* ASheet, TsFormula* AFormula);
  // Brings the formulas inside ARange of ASheet up to date, where the context
  // knows which of them can be pending; false when the range's formulas are
  // to be looked at one by one.
  virtual bool CalcPendingKnown(TsWorksheet* ASheet, const TsCellRange& ARange);

  // The formula whose tree is being evaluated: an omitted argument stands for
  // its cell. Set by TsFormulaScope; nullptr outside a formula.
  const TsFormula* CurrentFormula() const { return FCurrentFormula; }
  // The calls of application functions in the formula being evaluated,
  // numbered from 0 in the order they are made. Every argument is evaluated
  // whatever a function does with it, so a tree makes its calls in the same
  // order each time and a number names the same call.
  int32_t NextCallIndex() { return FCallIndex++; }

  // The workbook's pool, or one of the context's own outside a workbook.
  TsNumberArrayPool& NumberArrays() { return *FNumberArrays; }
  // The workbook's random numbers, or the context's own outside a workbook.
  TsRandomSource& RandomSource() { return *FRandomSource; }
  // Where the search for the last result cell ended in its sheet's store.
  TsIndexFinger& ResultCellFinger() { return FResultCellFinger; }

 private:
  friend class TsFormulaScope;

  const TsWorkbook* FWorkbook;
  TFormatSettings FFormatSettings;
  const TsFormula* FCurrentFormula = nullptr;
  int32_t FCallIndex = 0;
  int32_t FDepth = 0;
  TsNumberArrayPool FOwnArrays;
  TsNumberArrayPool* FNumberArrays;
  std::unique_ptr<TsRandomSource> FOwnRandomSource;
  TsRandomSource* FRandomSource;
  TsIndexFinger FResultCellFinger;
};

// Marks AFormula as the one being evaluated while it lives.
class TsFormulaScope {
 public:
  TsFormulaScope(TsEvaluationContext& AContext, const TsFormula* AFormula)
      : FFormula(AContext.FCurrentFormula, AFormula), FCallIndex(AContext.FCallIndex, 0) {}

 private:
  TValueScope<const TsFormula*> FFormula;
  TValueScope<int32_t> FCallIndex;
};

// Every area a parse tree reads, with the sheet it lies on: each cell
// reference, each range on each of its sheets, each defined name's range.
// References that are errors or name sheets that are gone are left out.
using TsPrecedentVisit = void (*)(void* AData, TsWorksheet* ASheet, const TsCellRange& AArea);
void VisitPrecedents(TsExpressionParser& AParser, TsPrecedentVisit AVisit, void* AData);

// ECalcEngine "Circular reference found when calculating worksheet formula in cell %s".
[[noreturn]] void RaiseCircularReference(uint32_t ARow, uint32_t ACol);

// The settings a function reads date and time texts with: its calculation's,
// or ExprFormatSettings for arguments evaluated outside one.
const TFormatSettings& DateTimeSettings(const TsExprParameterArray& AArgs);

}  // namespace celvane
