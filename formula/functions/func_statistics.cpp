// Statistics and the conditional aggregates functions.
#include "formula/dozFunc.h"

namespace celvane {

void FuncAVEDEV(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncAVERAGE(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncAVERAGEIF(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncAVERAGEIFS(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncCOUNT(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncCOUNTA(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncCOUNTBLANK(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncCOUNTIF(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncCOUNTIFS(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncMAX(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncMIN(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncPRODUCT(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncSTDEV(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncSTDEVP(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncSUM(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncSUMIF(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncSUMIFS(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncSUMSQ(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncVAR(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

void FuncVARP(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = ErrorResult(errFormulaNotSupported);
}

}  // namespace celvane
