// Identifier nodes: defined names (variables) and function calls, whose
// arguments are all evaluated before the callback is called.
#include <cmath>
#include <cstring>

#include "formula/dozExprNodes.h"
#include "formula/exprstrings.h"
#include "model/roDadovedirad.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// Empties a result record without giving back its string buffers.
void ClearResult(TsExpressionResult& AResult, TsWorksheet* AWorksheet) {
  // Number, boolean and error fields get no reset of their own; ResultType tells which field may
  // be read.
  AResult.Parser = nullptr;
  AResult.Worksheet = AWorksheet;
  AResult.StringValue.clear();
  AResult.ResultType = rtEmpty;
  AResult.CellRange = TsCellRange3d{};
  AResult.CellRow = 0;
  AResult.CellCol = 0;
  AResult.CellSheetIndex = 0;
  AResult.CellSheetName.clear();
}

}  // namespace

// FValue points into the identifier's own record, so a value changed there is seen without parsing
// again, and the identifier must outlive the node. The result type is read once, here.
TsIdentifierExprNode::TsIdentifierExprNode(TsExpressionParser* AParser, TsExprIdentifierDef* AID)
    : TsExprNode(AParser), FID(AID), FValue(&AID->ValueRecord()), FResultType(AID->ResultType()) {}

// ----------------------------------------------------------------- variables

const TsCellRange3d* TsVariableExprNode::CurrentRange() const {
  // Null means that the name stands for a plain value, and Evaluate then copies that value.
  if (FValue->ResultType != rtCellRange) return nullptr;
  // A defined name is looked up at every use: rows and columns inserted or
  // deleted since the formula was parsed have moved it.
  if (const TsWorksheet* own = FParser->Worksheet()) {
    // The sheet's own names are asked before the workbook's, so a local name hides a global one of
    // the same spelling. Names that hold a formula are passed over in both lists, as they have no
    // range to give.
    const TsDefinedNames& names = own->DefinedNames();
    int32_t i = names.IndexOfName(FID->Name());
    if (i >= 0 && !names.GetItem(i)->IsFormula()) return &names.GetItem(i)->Range;
    if (const TsWorkbook* book = own->Workbook()) {
      i = book->DefinedNames().IndexOfName(FID->Name());
      if (i >= 0 && !book->DefinedNames().GetItem(i)->IsFormula())
        return &book->DefinedNames().GetItem(i)->Range;
    }
  }
  // Neither list has the name as a range, so the one stored with the identifier is used.
  return &FValue->CellRange;
}

// Yields a plain value, a single cell or a range. Lost ranges, sheets that are not there and
// pending formulas that cannot be brought up to date come out as #REF!.
void TsVariableExprNode::Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) {
  AResult.Parser = FParser;
  const TsExpressionResult& value = *FValue;
  const TsCellRange3d* current = CurrentRange();
  if (!current) {
    AResult.ResultType = value.ResultType;
    // These bytes carry the number, boolean or error value, which shares its storage with
    // CellRange; the text is copied separately.
    std::memcpy(&AResult.CellRange, &value.CellRange, sizeof(value.CellRange));
    AResult.StringValue = value.StringValue;
    AResult.ResultType = FResultType;
    return;
  }
  // Copied, because the pointer leads into the list of names and formulas are calculated below
  // before the range is used again.
  const TsCellRange3d range = *current;
  if (range.Row1 == UINT32_MAX) {
    AResult.ResultType = rtError;
    AResult.ErrorValue = errIllegalRef;
    return;
  }
  TsWorksheet* own = FParser->Worksheet();
  TsWorkbook* book = own ? own->Workbook() : nullptr;
  // Formulas inside the name are calculated first, as for a written reference.
  if (book && !CalcPendingFormulas(AContext, *book, range.Sheet1, range.Sheet2,
                                   {range.Row1, range.Col1, range.Row2, range.Col2})) {
    AResult.ResultType = rtError;
    AResult.ErrorValue = errIllegalRef;
    return;
  }
  // A name for one cell must act like a written cell reference. As a range, the operators would
  // not find the cell, because EvaluateOperand looks it up for rtCell alone.
  if (range.Sheet1 == range.Sheet2 && range.Row1 == range.Row2 && range.Col1 == range.Col2) {
    TsWorksheet* sheet = book ? book->GetWorksheetByIndex(range.Sheet1) : nullptr;
    if (!sheet) {
      AResult.ResultType = rtError;
      AResult.ErrorValue = errIllegalRef;
      return;
    }
    AResult.ResultType = rtCell;
    AResult.Worksheet = sheet;
    AResult.CellRow = range.Row1;
    AResult.CellCol = range.Col1;
    AResult.CellSheetIndex = range.Sheet1;
    AResult.CellSheetName = sheet->Name();
    return;
  }
  AResult.ResultType = rtCellRange;
  AResult.CellRange = range;
  // This is the formula's sheet; the sheets that the range lies on are given by its Sheet1 and
  // Sheet2.
  AResult.Worksheet = own;
}

void TsVariableExprNode::IterateNodes(TsExprNodeProc AProc, void* AData1, void* AData2,
                                      bool& MustRebuildFormulas) {
  AProc(this, AData1, AData2, MustRebuildFormulas);
}

// A name is an identifier without arguments in a token formula: it reads back
// as the name, and a writer that keeps no names puts in the range it stands for.
PRPNItem TsVariableExprNode::AsRPN(PRPNItem ANext) {
  return RPNFunc(FID->Name(), 0, ANext);
}

void TsVariableExprNode::WriteString(std::string& AText) {
  AText += FID->Name();
}

// ----------------------------------------------------------------- functions

TsFunctionExprNode::TsFunctionExprNode(TsExpressionParser* AParser, TsExprIdentifierDef* AID,
                                       TsExprArgumentArray AArgs)
    : TsIdentifierExprNode(AParser, AID),
      FArgumentNodes(std::move(AArgs)),
      FArgumentParams(FArgumentNodes.size()) {}

// Evaluates the arguments into FArgumentParams, which belongs to the node and is reused to save
// allocations. The same node must therefore not be evaluated again while its call is still
// running, or the inner call would overwrite the outer one's arguments.
void TsFunctionExprNode::Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) {
  TsWorksheet* sheet = FParser->Worksheet();
  ClearResult(AResult, sheet);
  // The declared type is set beforehand, so a callback that stores just a value of that type need
  // not set it.
  AResult.ResultType = FResultType;
  AResult.Parser = FParser;
  // Every argument is evaluated, whatever the function does with it.
  FArgumentParams.Context = &AContext;
  for (size_t i = 0; i < FArgumentNodes.size(); ++i) {
    ClearResult(FArgumentParams[i], sheet);
    FArgumentNodes[i]->Evaluate(AContext, FArgumentParams[i]);
  }
  CallFunction(AResult);
  // Set once more, since the callback had the whole record to write to.
  AResult.Parser = FParser;
  // A number beyond the double range (or an undefined one) is #NUM!, as an operator's would be.
  if ((AResult.ResultType == rtFloat && !std::isfinite(AResult.FloatValue)) ||
      (AResult.ResultType == rtDateTime && !std::isfinite(AResult.DateTimeValue))) {
    AResult.ResultType = rtError;
    AResult.ErrorValue = errOverflow;
  }
}

// Each argument is put in front of the list built so far, first argument first, and the function's
// own item comes last. The call takes over ANext.
PRPNItem TsFunctionExprNode::AsRPN(PRPNItem ANext) {
  PRPNItem list = ANext;
  for (const TsExprNodePtr& arg : FArgumentNodes) list = arg->AsRPN(list);
  // A function with a fixed count stores the declared number of parameters, one with a variable
  // count the number of arguments actually given.
  const size_t count = FID->HasFixedArgumentCount() ? FID->ParameterTypes().size() : FArgumentNodes.size();
  // The token stores the count in one byte.
  if (count > 255) {
    // The list belongs to this call by now and would leak with the exception. Without the check,
    // 256 arguments would be stored as 0.
    DestroyRPNFormula(list);
    throw EExprParser(Format(rsInvalidArgumentCount, FID->Name()));
  }
  return RPNFunc(FID->Name(), static_cast<uint8_t>(count), list);
}

void TsFunctionExprNode::WriteString(std::string& AText) {
  // Both the name's prefix and the separator follow the parser's current dialect, so one tree can
  // be written as COM.MICROSOFT names with semicolons or as _xlfn. names with commas.
  AText += FormulaFunctionName(FID->Name(), FParser->Dialect());
  AText += '(';
  for (size_t i = 0; i < FArgumentNodes.size(); ++i) {
    if (i > 0) AText += FParser->ListSeparator();
    FArgumentNodes[i]->WriteString(AText);
  }
  AText += ')';
}

// Positions count from 1: a function of three parameters called with one argument has positions 2
// and 3 tested, and both must be optional. Surplus arguments are not looked at here.
void TsFunctionExprNode::Check() {
  const int32_t n = FID->ArgumentCount();
  for (int32_t pos = ArgumentCount() + 1; pos <= n; ++pos)
    if (!FID->IsOptionalArgument(pos)) throw EExprParser(Format(rsInvalidArgumentCount, FID->Name()));
}

bool TsFunctionExprNode::Has3DLink() {
  for (const TsExprNodePtr& arg : FArgumentNodes)
    if (arg->Has3DLink()) return true;
  return false;
}

// The procedure gets the nodes inside the arguments, not the call itself.
void TsFunctionExprNode::IterateNodes(TsExprNodeProc AProc, void* AData1, void* AData2,
                                      bool& MustRebuildFormulas) {
  for (const TsExprNodePtr& arg : FArgumentNodes)
    arg->IterateNodes(AProc, AData1, AData2, MustRebuildFormulas);
}

TsFunctionCallBackExprNode::TsFunctionCallBackExprNode(TsExpressionParser* AParser, TsExprIdentifierDef* AID,
                                                       TsExprArgumentArray AArgs)
    : TsFunctionExprNode(AParser, AID, std::move(AArgs)), FCallBack(AID->OnGetFunctionValueCallBack()) {}

// Without a callback the record stays as Evaluate prepared it.
void TsFunctionCallBackExprNode::CallFunction(TsExpressionResult& AResult) {
  if (FCallBack) FCallBack(AResult, FArgumentParams);
}

TFPFunctionEventHandlerExprNode::TFPFunctionEventHandlerExprNode(TsExpressionParser* AParser,
                                                                 TsExprIdentifierDef* AID,
                                                                 TsExprArgumentArray AArgs)
    : TsFunctionExprNode(AParser, AID, std::move(AArgs)), FCallBack(AID->OnGetFunctionValue()) {}

void TFPFunctionEventHandlerExprNode::CallFunction(TsExpressionResult& AResult) {
  if (FCallBack) FCallBack(AResult, FArgumentParams);
}

// ------------------------------------------------------------ carried names

TsCarriedNameExprNode::TsCarriedNameExprNode(TsExpressionParser* AParser, std::string AName, bool ACall,
                                             TsExprArgumentArray AArgs)
    : TsExprNode(AParser), FName(std::move(AName)), FCall(ACall), FArgumentNodes(std::move(AArgs)) {}

// A name the parser could not resolve is kept so that the formula can be written back. Its value
// is #NAME?, and the arguments are not evaluated for it.
void TsCarriedNameExprNode::Evaluate(TsEvaluationContext&, TsExpressionResult& AResult) {
  ClearResult(AResult, FParser->Worksheet());
  AResult.Parser = FParser;
  AResult.ResultType = rtError;
  AResult.ErrorValue = errWrongName;
}

PRPNItem TsCarriedNameExprNode::AsRPN(PRPNItem ANext) {
  // Such a name has no token form. The list was handed over with the call, so it is freed before
  // the throw.
  DestroyRPNFormula(ANext);
  throw EExprParser(Format(rsUnknownIdentifier, FName));
}

void TsCarriedNameExprNode::WriteString(std::string& AText) {
  // FCall, not the number of arguments, decides on the parentheses: a call without arguments must
  // keep its empty pair.
  if (!FCall) {
    AText += FName;
    return;
  }
  AText += FormulaFunctionName(FName, FParser->Dialect());
  AText += '(';
  for (size_t i = 0; i < FArgumentNodes.size(); ++i) {
    if (i > 0) AText += FParser->ListSeparator();
    FArgumentNodes[i]->WriteString(AText);
  }
  AText += ')';
}

bool TsCarriedNameExprNode::Has3DLink() {
  for (const TsExprNodePtr& arg : FArgumentNodes)
    if (arg->Has3DLink()) return true;
  return false;
}

// The arguments are still visited, so references inside an unknown call are found by walks such as
// VisitPrecedents.
void TsCarriedNameExprNode::IterateNodes(TsExprNodeProc AProc, void* AData1, void* AData2,
                                         bool& MustRebuildFormulas) {
  for (const TsExprNodePtr& arg : FArgumentNodes)
    arg->IterateNodes(AProc, AData1, AData2, MustRebuildFormulas);
}

TsExprNodePtr CreateIdentifierNode(TsExpressionParser* AParser, TsExprIdentifierDef* AID,
                                   TsExprArgumentArray AArgs) {
  // A variable takes no arguments, so any passed for it are dropped with AArgs. Every other
  // identifier type becomes an event handler call.
  switch (AID->IdentifierType()) {
    case itVariable:
      return std::make_unique<TsVariableExprNode>(AParser, AID);
    case itFunctionCallBack:
      return std::make_unique<TsFunctionCallBackExprNode>(AParser, AID, std::move(AArgs));
    default:
      return std::make_unique<TFPFunctionEventHandlerExprNode>(AParser, AID, std::move(AArgs));
  }
}

}  // namespace celvane
