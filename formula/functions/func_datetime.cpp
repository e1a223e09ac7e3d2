// Date and time functions.
#include "formula/dozFunc.h"

namespace celvane {

void FuncDATE(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncDATEDIF(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncDATEVALUE(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncDAY(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncHOUR(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncMINUTE(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncMONTH(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncNOW(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncSECOND(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncTIME(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncTIMEVALUE(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncTODAY(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncWEEKDAY(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncYEAR(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

}  // namespace celvane
