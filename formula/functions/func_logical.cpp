// Logical functions.
#include "formula/dozFunc.h"

namespace celvane {

void FuncAND(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncFALSE(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncIF(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncIFS(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncNOT(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncOR(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncTRUE(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

}  // namespace celvane
