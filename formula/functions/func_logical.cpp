// Logical functions. Truth is ArgToBoolean(argument, false): a missing
// argument, an empty cell and a text cell that is no number are false.
#include "formula/dozFunc.h"

namespace celvane {

namespace {

// An error condition is passed on and a text condition is #VALUE!; on False
// AResult holds that result.
bool ReadCondition(const TsExpressionResult& AArg, TsExpressionResult& AResult, bool& ATruth) {
  if (ArgIsError(AArg, AResult)) return false;
  if (AArg.ResultType == rtString) {
    AResult = ErrorResult(errWrongType);
    return false;
  }
  ATruth = ArgToBoolean(AArg, false);
  return true;
}

// AND stops at the first false argument, OR at the first true one (ADecisive);
// when none decides, the result is the other value.
void LogicalWalk(TsExpressionResult& AResult, const TsExprParameterArray& AArgs, bool ADecisive) {
  for (const TsExpressionResult& arg : AArgs) {
    bool truth;
    if (!ReadCondition(arg, AResult, truth)) return;
    if (truth == ADecisive) {
      AResult = BooleanResult(ADecisive);
      return;
    }
  }
  AResult = BooleanResult(!ADecisive);
}

}  // namespace

void FuncAND(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  LogicalWalk(AResult, AArgs, false);
}

void FuncFALSE(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = BooleanResult(false);
}

void FuncIF(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  bool truth;
  if (AArgs.empty()) {
    AResult = ErrorResult(errArgError);
    return;
  }
  if (!ReadCondition(AArgs[0], AResult, truth)) return;
  // The chosen branch is passed on whole: a reference stays a reference.
  const size_t branch = truth ? 1 : 2;
  AResult = branch < AArgs.size() ? AArgs[branch] : BooleanResult(false);
}

void FuncIFS(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  AResult = ErrorResult(errArgError);
  if (AArgs.size() % 2 != 0) return;
  for (size_t i = 0; i + 1 < AArgs.size(); i += 2) {
    bool truth;
    if (!ReadCondition(AArgs[i], AResult, truth)) return;
    if (truth) {
      AResult = AArgs[i + 1];
      return;
    }
  }
}

void FuncNOT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  bool truth = false;
  if (!AArgs.empty() && !ReadCondition(AArgs[0], AResult, truth)) return;
  AResult = BooleanResult(!truth);
}

void FuncOR(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  LogicalWalk(AResult, AArgs, true);
}

void FuncTRUE(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = BooleanResult(true);
}

}  // namespace celvane
