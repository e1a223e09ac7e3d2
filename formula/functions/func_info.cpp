// Information functions. A reference (rtCell) is judged by its cell, found
// with ArgToCell; any other argument by its own type.
#include "formula/dozFunc.h"
#include "model/roDadovedirad.h"

namespace celvane {

namespace {

// ACellTest gets nullptr for a reference to no cell.
void InfoTest(TsExpressionResult& AResult, const TsExprParameterArray& AArgs, bool (*ACellTest)(const TCell*),
              bool (*AValueTest)(const TsExpressionResult&)) {
  // Stands in for the argument of an empty call, so that AArgs[0] is not touched; being static, it
  // can be bound by reference without a copy.
  static const TsExpressionResult none;
  const TsExpressionResult& arg = AArgs.empty() ? none : AArgs[0];
  // One of the two tests runs and its answer is the result, so an error argument is judged like
  // any other value and is not passed on.
  AResult = BooleanResult(arg.ResultType == rtCell ? ACellTest(ArgToCell(arg)) : AValueTest(arg));
}

bool IsErrorCell(const TCell* ACell) {
  return ACell && ACell->ContentType == cctError;
}

// In a cell, errFormulaNotSupported (ordered after errArgError) marks a
// formula the engine could not evaluate, which ISERROR and IFERROR let pass.
bool HoldsFormulaError(const TCell* ACell) {
  // Relies on the order of TsErrorValue: an error code placed after errArgError is not seen by
  // ISERROR and IFERROR when it sits in a cell.
  return IsErrorCell(ACell) && ACell->ErrorValue <= errArgError;
}

// A missing cell has no type, not even cctEmpty, which is why FuncISBLANK tests for nullptr
// itself.
bool HasType(const TCell* ACell, TCellContentType AType) {
  return ACell && ACell->ContentType == AType;
}

}  // namespace

void FuncERROR_TYPE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  TsExpressionResult error;
  // The number returned is the ordinal of the error code, so renumbering TsErrorValue changes what
  // formulas see. An argument without an error gives errArgError.
  if (!AArgs.empty() && ArgIsError(AArgs[0], error))
    AResult = IntegerResult(error.ErrorValue);
  else
    AResult = ErrorResult(errArgError);
}

void FuncISBLANK(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  // Blank goes by content type: a cell that holds an empty text is a text cell and not blank.
  InfoTest(
      AResult, AArgs, [](const TCell* c) { return !c || c->ContentType == cctEmpty; },
      [](const TsExpressionResult& a) { return a.ResultType == rtEmpty; });
}

void FuncISERR(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  // Leaves out errArgError, the one code FuncISNA accepts, so an error meets exactly one of the
  // two functions.
  InfoTest(
      AResult, AArgs, [](const TCell* c) { return IsErrorCell(c) && c->ErrorValue != errArgError; },
      [](const TsExpressionResult& a) { return a.ResultType == rtError && a.ErrorValue != errArgError; });
}

void FuncISERROR(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  // An error value given directly counts whatever its code; the limit in HoldsFormulaError applies
  // to cells.
  InfoTest(AResult, AArgs, HoldsFormulaError,
           [](const TsExpressionResult& a) { return a.ResultType == rtError; });
}

void FuncISLOGICAL(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  InfoTest(
      AResult, AArgs, [](const TCell* c) { return HasType(c, cctBool); },
      [](const TsExpressionResult& a) { return a.ResultType == rtBoolean; });
}

void FuncISNA(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  InfoTest(
      AResult, AArgs, [](const TCell* c) { return IsErrorCell(c) && c->ErrorValue == errArgError; },
      [](const TsExpressionResult& a) { return a.ResultType == rtError && a.ErrorValue == errArgError; });
}

void FuncISNONTEXT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  // The exact opposite of FuncISTEXT in both tests, so missing and empty cells are nontext.
  InfoTest(
      AResult, AArgs, [](const TCell* c) { return !HasType(c, cctUTF8String); },
      [](const TsExpressionResult& a) { return a.ResultType != rtString; });
}

void FuncISNUMBER(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  // Dates and times have types of their own but count as numbers. Booleans and text that looks
  // like a number do not.
  InfoTest(
      AResult, AArgs, [](const TCell* c) { return HasType(c, cctNumber) || HasType(c, cctDateTime); },
      [](const TsExpressionResult& a) {
        return a.ResultType == rtInteger || a.ResultType == rtFloat || a.ResultType == rtDateTime;
      });
}

void FuncISREF(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  // A reference qualifies even if no cell exists there. Ranges reach the value test, because
  // InfoTest sends just rtCell to the cell test.
  InfoTest(
      AResult, AArgs, [](const TCell*) { return true; },
      [](const TsExpressionResult& a) { return a.ResultType == rtCellRange; });
}

void FuncISTEXT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  InfoTest(
      AResult, AArgs, [](const TCell* c) { return HasType(c, cctUTF8String); },
      [](const TsExpressionResult& a) { return a.ResultType == rtString; });
}

void FuncIFERROR(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (AArgs.empty()) {
    AResult = ErrorResult(errArgError);
    return;
  }
  const TsExpressionResult& value = AArgs[0];
  // A range is not searched for errors: it counts as not failed and is returned unchanged.
  const bool failed =
      value.ResultType == rtError || (value.ResultType == rtCell && HoldsFormulaError(ArgToCell(value)));
  // The value is handed on whole, so a reference stays a reference. Without a replacement
  // argument, a failed value becomes an empty result.
  if (!failed)
    AResult = value;
  else if (AArgs.size() > 1)
    AResult = AArgs[1];
  else
    AResult = EmptyResult();
}

}  // namespace celvane
