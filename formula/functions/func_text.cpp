// Text functions.
#include "formula/dozFunc.h"

namespace celvane {

void FuncCHAR(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncCODE(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncCONCATENATE(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncEXACT(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncLEFT(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncLEN(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncLOWER(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncMID(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncREPLACE(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncREPT(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncRIGHT(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncSUBSTITUTE(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncTEXT(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncTRIM(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncUPPER(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncVALUE(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

}  // namespace celvane
