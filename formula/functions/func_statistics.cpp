// Statistics and the conditional aggregates functions.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "formula/dozEvalContext.h"
#include "formula/dozFunc.h"
#include "formula/dozPairwiseSum.h"
#include "formula/dozRangeSums.h"
#include "formula/functions/func_criteria.h"
#include "model/roDadovedirad.h"

namespace celvane {

namespace {

double Sum(const TsExprFloatArray& AData) {
  return PairwiseSum(AData.data(), AData.size(), [](double x) { return x; });
}

// Numbers in order, in an array lent by the calculation.
class TsNumberList : public TsNumberSink {
 public:
  explicit TsNumberList(TsEvaluationContext* AContext) : FScratch(AContext) {}
  void Add(const double* AValues, size_t ACount) override {
    TsExprFloatArray& data = FScratch.Data();
    data.insert(data.end(), AValues, AValues + ACount);
  }
  size_t Count() const { return FScratch.Data().size(); }
  double Sum() const { return celvane::Sum(FScratch.Data()); }

 private:
  TsNumberScratch FScratch;
};

// The largest (AMax) or smallest of the numbers seen.
class TsExtremeFinder : public TsNumberSink {
 public:
  explicit TsExtremeFinder(bool AMax) : FMax(AMax) {}
  void Add(const double* AValues, size_t ACount) override {
    for (size_t i = 0; i < ACount; ++i) {
      if (!FSeen || (FMax ? AValues[i] > FValue : AValues[i] < FValue)) FValue = AValues[i];
      FSeen = true;
    }
  }
  bool Seen() const { return FSeen; }
  double Value() const { return FValue; }

 private:
  bool FMax;
  bool FSeen = false;
  double FValue = 0;
};

// The numbers of the arguments into ASink, stopping at the first error; on
// False AResult holds that error.
bool StreamNumbers(const TsExprParameterArray& AArgs, TsExpressionResult& AResult, TsNumberSink& ASink,
                   bool& AHadText) {
  TsErrorValue error;
  ArgsToNumbers(AArgs, true, ASink, error, AHadText);
  if (error == errOK) return true;
  AResult = ErrorResult(error);
  return false;
}

// A power of two at least half the largest magnitude AValue gives, so that
// dividing by it is exact and leaves every term at most 2 (the power above
// the largest double would itself overflow).
template <typename TValue>
double PowerOfTwoAbove(const TsExprFloatArray& AData, const TValue& AValue) {
  double largest = 0;
  for (double x : AData) largest = std::max(largest, std::fabs(AValue(x)));
  if (!std::isfinite(largest)) return 1;
  int exponent = 0;
  std::frexp(largest, &exponent);
  return std::ldexp(1.0, exponent - 1);
}

double Mean(const TsExprFloatArray& AData) {
  const double n = static_cast<double>(AData.size());
  const double mean = Sum(AData) / n;
  if (std::isfinite(mean)) return mean;
  // The sum overflowed; the mean of scaled numbers does not, and the mean itself always fits.
  const double scale = PowerOfTwoAbove(AData, [](double x) { return x; });
  return PairwiseSum(AData.data(), AData.size(), [scale](double x) { return x / scale; }) / n * scale;
}

// The mean of the squared deviations over ADivisor numbers: as a square
// (AVariance) or its root. Squares that overflow on the way are taken of
// scaled deviations, so a root that fits a double is found.
double MeanSquaredDeviation(const TsExprFloatArray& AData, double ADivisor, bool ASquareRoot) {
  const double mean = Mean(AData);
  const auto deviation = [mean](double x) { return x - mean; };
  const double variance =
      PairwiseSum(AData.data(), AData.size(), [mean](double x) { return (x - mean) * (x - mean); }) /
      ADivisor;
  if (std::isfinite(variance)) return ASquareRoot ? std::sqrt(variance) : variance;
  const double scale = PowerOfTwoAbove(AData, deviation);
  const double scaled = PairwiseSum(AData.data(), AData.size(),
                                    [mean, scale](double x) {
                                      const double d = (x - mean) / scale;
                                      return d * d;
                                    }) /
                        ADivisor;
  return ASquareRoot ? std::sqrt(scaled) * scale : scaled * scale * scale;
}

// The numbers of the arguments, stopping at the first error; on False AResult
// holds that error.
bool CollectNumbers(const TsExprParameterArray& AArgs, TsExpressionResult& AResult, TsExprFloatArray& AData,
                    bool& AHadText) {
  TsErrorValue error;
  ArgsToFloatArray(AArgs, true, AData, error, AHadText);
  if (error == errOK) return true;
  AResult = ErrorResult(error);
  return false;
}

bool CollectNumbers(const TsExprParameterArray& AArgs, TsExpressionResult& AResult, TsExprFloatArray& AData) {
  bool hadText;
  return CollectNumbers(AArgs, AResult, AData, hadText);
}

// A sample (ASample) or population variance; fewer numbers than it needs give #DIV/0!.
void Variance(TsExpressionResult& AResult, const TsExprParameterArray& AArgs, bool ASample,
              bool ASquareRoot) {
  TsNumberScratch scratch(AArgs.Context);
  TsExprFloatArray& data = scratch.Data();
  if (!CollectNumbers(AArgs, AResult, data)) return;
  const size_t needed = ASample ? 2 : 1;
  if (data.size() < needed) {
    AResult = ErrorResult(errDivideByZero);
    return;
  }
  AResult = FloatResult(
      MeanSquaredDeviation(data, static_cast<double>(data.size() - (ASample ? 1 : 0)), ASquareRoot));
}

// The largest (AMax) or smallest number; 0 without numbers.
void Extreme(TsExpressionResult& AResult, const TsExprParameterArray& AArgs, bool AMax) {
  TsExtremeFinder finder(AMax);
  bool hadText;
  if (!StreamNumbers(AArgs, AResult, finder, hadText)) return;
  AResult = FloatResult(finder.Seen() ? finder.Value() : 0);
}

bool CountsForCOUNTA(const TCell* ACell) {
  if (!ACell) return false;
  switch (ACell->ContentType) {
    case cctUTF8String:
      return !ACell->Text().empty();
    case cctNumber:
    case cctDateTime:
    case cctBool:
      return true;
    case cctError:
      return ACell->ErrorValue != errOK;
    default:
      return false;
  }
}

bool IsBlankCell(const TCell* ACell) {
  if (!ACell) return true;
  switch (ACell->ContentType) {
    case cctEmpty:
      return true;
    case cctUTF8String:
      return ACell->Text().empty();
    case cctError:
      return ACell->ErrorValue == errOK;
    default:
      return false;
  }
}

// Calls AVisit with every existing cell of the range's rectangle on each of
// its worksheets; returns the number of positions of the rectangles of the
// worksheets that exist.
template <typename TVisit>
uint64_t ForEachRangeCell(const TsExpressionResult& ARange, const TVisit& AVisit) {
  const TsCellRange3d& r = ARange.CellRange;
  const uint32_t row1 = std::min(r.Row1, r.Row2), row2 = std::max(r.Row1, r.Row2);
  const uint32_t col1 = std::min(r.Col1, r.Col2), col2 = std::max(r.Col1, r.Col2);
  const uint64_t positions = (uint64_t{row2} - row1 + 1) * (uint64_t{col2} - col1 + 1);
  uint64_t total = 0;
  for (int64_t s = r.Sheet1; s <= r.Sheet2; ++s) {
    TsWorksheet* sheet = RangeSheet(ARange, static_cast<int32_t>(s));
    if (!sheet) continue;
    total += positions;
    for (TsRangeCells cells(sheet->Cells(), row1, col1, row2, col2); cells.Current(); cells.Advance())
      AVisit(cells.Current());
  }
  return total;
}

}  // namespace

void FuncAVEDEV(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  for (const TsExpressionResult& arg : AArgs)
    if (ArgIsError(arg, AResult)) return;
  TsNumberScratch scratch(AArgs.Context);
  TsExprFloatArray& data = scratch.Data();
  if (!CollectNumbers(AArgs, AResult, data)) return;
  if (data.empty()) {
    AResult = ErrorResult(errWrongType);
    return;
  }
  const double mean = Mean(data);
  const double deviations =
      PairwiseSum(data.data(), data.size(), [mean](double x) { return std::fabs(x - mean); });
  AResult = FloatResult(deviations / static_cast<double>(data.size()));
}

void FuncAVERAGE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  TsNumberList numbers(AArgs.Context);
  bool hadText;
  if (!StreamNumbers(AArgs, AResult, numbers, hadText)) return;
  const size_t count = numbers.Count();
  if (count == 0 && !hadText) {
    AResult = ErrorResult(errDivideByZero);
    return;
  }
  const double mean = numbers.Sum() / static_cast<double>(count);
  if (std::isfinite(mean) || count == 0) {
    AResult = FloatResult(mean);
    return;
  }
  // The sum overflowed: the numbers again, as one array, for the mean without overflow.
  TsNumberScratch scratch(AArgs.Context);
  TsExprFloatArray& data = scratch.Data();
  if (CollectNumbers(AArgs, AResult, data)) AResult = FloatResult(Mean(data));
}

void FuncAVERAGEIF(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  TsFuncComparer(AArgs, AArgs.size() > 2 ? 2 : 0, 0, 1, fckAverageIf).Execute(AResult);
}

void FuncAVERAGEIFS(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  TsFuncComparer(AArgs, 0, 1, 2, fckAverageIfs).Execute(AResult);
}

void FuncCOUNT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  struct TsCounter : TsNumberSink {
    size_t Count = 0;
    void Add(const double*, size_t ACount) override { Count += ACount; }
  } counter;
  TsErrorValue error;
  bool hadText;
  ArgsToNumbers(AArgs, false, counter, error, hadText);
  AResult = CountResult(counter.Count);
}

void FuncCOUNTA(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  uint64_t count = 0;
  for (const TsExpressionResult& arg : AArgs) {
    switch (arg.ResultType) {
      case rtString:
        count += !arg.StringValue.empty();
        break;
      case rtBoolean:
      case rtInteger:
      case rtFloat:
      case rtDateTime:
        ++count;
        break;
      case rtError:
        count += arg.ErrorValue != errOK;
        break;
      case rtCell:
        count += CountsForCOUNTA(ArgToCell(arg));
        break;
      case rtCellRange:
        // A missing cell never counts, so the existing ones are all there is to visit.
        ForEachRangeCell(arg, [&count](const TCell* ACell) { count += CountsForCOUNTA(ACell); });
        break;
      default:
        break;
    }
  }
  AResult = CountResult(count);
}

void FuncCOUNTBLANK(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (AArgs.empty()) {
    AResult = CountResult(0);
    return;
  }
  const TsExpressionResult& arg = AArgs[0];
  if (ArgIsError(arg, AResult)) return;
  switch (arg.ResultType) {
    case rtEmpty:
      AResult = CountResult(1);
      break;
    case rtCell:
      AResult = CountResult(IsBlankCell(ArgToCell(arg)));
      break;
    case rtCellRange: {
      // Every missing position is blank: count the positions and take off the
      // existing cells that are not.
      uint64_t filled = 0;
      const uint64_t positions =
          ForEachRangeCell(arg, [&filled](const TCell* ACell) { filled += !IsBlankCell(ACell); });
      AResult = CountResult(positions - filled);
      break;
    }
    default:
      AResult = CountResult(0);
      break;
  }
}

void FuncCOUNTIF(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  TsFuncComparer(AArgs, 0, 0, 1, fckCountIf).Execute(AResult);
}

void FuncCOUNTIFS(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  TsFuncComparer(AArgs, 0, 0, 1, fckCountIfs).Execute(AResult);
}

void FuncMAX(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  Extreme(AResult, AArgs, true);
}

void FuncMIN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  Extreme(AResult, AArgs, false);
}

void FuncPRODUCT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  TsNumberScratch scratch(AArgs.Context);
  TsExprFloatArray& data = scratch.Data();
  if (!CollectNumbers(AArgs, AResult, data)) return;
  if (data.empty()) {
    AResult = FloatResult(0);
    return;
  }
  double product = 1;
  for (double x : data) product *= x;
  AResult = FloatResult(product);
}

void FuncSTDEV(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  Variance(AResult, AArgs, true, true);
}

void FuncSTDEVP(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  Variance(AResult, AArgs, false, true);
}

// SUM of one range of one sheet, from the sums kept between edits.
bool KeptRangeSum(const TsExprParameterArray& AArgs, double& ASum) {
  const auto* context = dynamic_cast<const TsRangeSumsContext*>(AArgs.Context);
  if (AArgs.size() != 1 || !context) return false;
  const TsExpressionResult& arg = AArgs[0];
  if (arg.ResultType != rtCellRange || !arg.Worksheet || !arg.Worksheet->Workbook()) return false;
  const TsCellRange3d& r = arg.CellRange;
  if (r.Sheet1 != r.Sheet2) return false;
  const TsWorksheet* sheet = arg.Worksheet->Workbook()->GetWorksheetByIndex(r.Sheet1);
  if (!sheet) return false;
  const TsCellRange range{std::min(r.Row1, r.Row2), std::min(r.Col1, r.Col2), std::max(r.Row1, r.Row2),
                          std::max(r.Col1, r.Col2)};
  return context->Sums().Sum(*sheet, range, ASum);
}

void FuncSUM(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  double kept;
  if (KeptRangeSum(AArgs, kept)) {
    AResult = FloatResult(kept);
    return;
  }
  TsNumberList numbers(AArgs.Context);
  bool hadText;
  if (!StreamNumbers(AArgs, AResult, numbers, hadText)) return;
  AResult = FloatResult(numbers.Sum());
}

void FuncSUMIF(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (!AArgs.empty() && ArgIsError(AArgs[0], AResult)) return;
  if (AArgs.size() == 3 && ArgIsError(AArgs[2], AResult)) return;
  TsFuncComparer(AArgs, AArgs.size() > 2 ? 2 : 0, 0, 1, fckSumIf).Execute(AResult);
}

void FuncSUMIFS(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  TsFuncComparer(AArgs, 0, 1, 2, fckSumIfs).Execute(AResult);
}

void FuncSUMSQ(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  TsNumberScratch scratch(AArgs.Context);
  TsExprFloatArray& data = scratch.Data();
  if (!CollectNumbers(AArgs, AResult, data)) return;
  AResult = FloatResult(PairwiseSum(data.data(), data.size(), [](double x) { return x * x; }));
}

void FuncVAR(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  Variance(AResult, AArgs, true, false);
}

void FuncVARP(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  Variance(AResult, AArgs, false, false);
}

}  // namespace celvane
