// Lookup and reference functions.
#include "formula/dozFunc.h"

namespace celvane {

void FuncADDRESS(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncCOLUMN(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncHYPERLINK(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncINDEX(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncINDIRECT(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncMATCH(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncROW(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

}  // namespace celvane
