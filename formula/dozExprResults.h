#pragma once
// The value that flows through a formula (a node's value, an evaluated
// argument, a function's result) and the helpers that read arguments and build
// results. Operators, built-in functions and application callbacks all go
// through these, so their coercion rules are those of the formula language.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/dozTypes.h"
#include "runtime/DateTime.h"
#include "runtime/FormatSettings.h"

namespace celvane {

class TsExpressionParser;

enum TsResultType : uint8_t {
  rtEmpty,
  rtBoolean,
  rtInteger,
  rtFloat,
  rtDateTime,
  rtString,
  rtCell,
  rtCellRange,
  rtHyperlink,
  rtError,
  rtMissingArg,
  rtAny
};

// Separates a hyperlink result's target from its displayed text.
inline constexpr std::string_view HyperlinkSeparator = "|#@#|";

struct TsExpressionResult {
  // Zeroes the whole value slot (CellRange is its widest member).
  TsExpressionResult() : CellRange{} {}

  TsExpressionParser* Parser = nullptr;
  // For rtCell and rtCellRange the sheet of the reference, otherwise the formula's sheet.
  TsWorksheet* Worksheet = nullptr;
  std::string StringValue;
  TsResultType ResultType = rtEmpty;
  // One slot, read according to ResultType.
  union {
    TsErrorValue ErrorValue;
    bool BooleanValue;
    int64_t IntegerValue;
    double FloatValue;
    TDateTime DateTimeValue;
    TsCellRange3d CellRange;  // rtCellRange
  };
  // The cell reference of rtCell. The sheet name is kept whole: a reference to
  // a sheet with a long name must still find that sheet.
  uint32_t CellRow = 0;
  uint32_t CellCol = 0;
  int32_t CellSheetIndex = 0;
  std::string CellSheetName;
};

class TsEvaluationContext;

// The evaluated arguments of one function call, and the calculation they
// belong to (nullptr for arguments put together outside one).
class TsExprParameterArray : public std::vector<TsExpressionResult> {
 public:
  using std::vector<TsExpressionResult>::vector;
  TsEvaluationContext* Context = nullptr;
};
using TsExprFloatArray = std::vector<double>;

// ------------------------------------------------------------ argument helpers
// None of them raises. The cell of an rtCell argument is looked up in the
// workbook's sheet named CellSheetName, or in Worksheet when the name is empty.

PCell ArgToCell(const TsExpressionResult& AArg);
bool ArgToBoolean(const TsExpressionResult& AArg, bool ABooleanOnly);
int32_t ArgToInt(const TsExpressionResult& AArg);
// 0 for empty values, NaN for what is no number.
double ArgToFloat(const TsExpressionResult& AArg);
// NaN for everything that is not numeric.
double ArgToFloatOrNaN(const TsExpressionResult& AArg);
// A text is read as a date with ASettings (DateTimeSettings of the call's arguments).
TDateTime ArgToDateTime(const TsExpressionResult& AArg, const TFormatSettings& ASettings);
std::string ArgToString(const TsExpressionResult& AArg);
TsErrorValue ArgToErrorValue(const TsExpressionResult& AArg);
// On True AResult is the error result to pass on; otherwise it is untouched.
bool ArgIsError(const TsExpressionResult& AArg, TsExpressionResult& AResult);
// ArgIsEmpty and ArgIsString look the cell up in Worksheet only.
bool ArgIsEmpty(const TsExpressionResult& AArg);
bool ArgIsString(const TsExpressionResult& AArg);
// Receives the numbers of ArgsToNumbers in order, a run at a time.
class TsNumberSink {
 public:
  virtual ~TsNumberSink() = default;
  virtual void Add(const double* AValues, size_t ACount) = 0;
};
// The numbers of the arguments, ranges cell by cell (the collector of the
// statistics functions), handed to ASink without an array of them all. With
// AStopOnError the first error ends the walk and is reported in AError; the
// sink has seen the numbers before it.
void ArgsToNumbers(const TsExprParameterArray& AArgs, bool AStopOnError, TsNumberSink& ASink,
                   TsErrorValue& AError, bool& AHadText);
// A number array leased for one evaluation from the calculation (AContext),
// which keeps its memory for the next: a fresh array of a million numbers
// costs more in page faults than summing it. Without a context the array is
// the lease's own.
class TsNumberScratch {
 public:
  explicit TsNumberScratch(TsEvaluationContext* AContext);
  ~TsNumberScratch();
  TsNumberScratch(const TsNumberScratch&) = delete;
  TsNumberScratch& operator=(const TsNumberScratch&) = delete;
  TsExprFloatArray& Data() { return *FData; }
  const TsExprFloatArray& Data() const { return *FData; }

 private:
  TsEvaluationContext* FContext;
  std::unique_ptr<TsExprFloatArray> FData;
};
// ArgsToNumbers into AData; an error reported in AError leaves AData empty.
void ArgsToFloatArray(const TsExprParameterArray& AArgs, bool AStopOnError, TsExprFloatArray& AData,
                      TsErrorValue& AError, bool& AHadText);
// "rtString" and so on, for messages.
std::string ResultTypeName(TsResultType AType);

// ---------------------------------------------------------------- result makers
// Each sets the type and its value and nothing else.

TsExpressionResult BooleanResult(bool AValue);
TsExpressionResult IntegerResult(int32_t AValue);
// NaN gives ErrorResult(errWrongType).
TsExpressionResult FloatResult(double AValue);
TsExpressionResult DateTimeResult(TDateTime AValue);
TsExpressionResult StringResult(std::string AValue);
TsExpressionResult ErrorResult(TsErrorValue AValue);
TsExpressionResult EmptyResult();
TsExpressionResult CellResult(uint32_t ARow, uint32_t ACol);
// "A1" or "Sheet1!A1"; the sheet name is kept as written, quotes included.
TsExpressionResult CellResultFromText(std::string_view AText);
TsExpressionResult CellRangeResult(TsWorksheet* AWorksheet, int32_t ASheet1, int32_t ASheet2, uint32_t ARow1,
                                   uint32_t ACol1, uint32_t ARow2, uint32_t ACol2);
// A text that is no reference gives ErrorResult(errIllegalRef).
TsExpressionResult CellRangeResultFromText(TsWorksheet* AWorksheet, std::string_view AText);

}  // namespace celvane
