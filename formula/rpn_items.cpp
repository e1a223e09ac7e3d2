// The token-item makers and the conversion of item lists into token formulas.
#include "formula/dozRPN.h"

#include <cstring>

namespace celvane {

namespace {

// Builds token formulas by hand as linked lists. Each maker allocates one item, fills the fields
// its kind needs and puts the item in front of the list it is given, so nested calls read in list
// order. CreateRPNFormula moves the elements into an array and frees the items; DestroyRPNFormula
// frees a list that is not converted. A list goes to one of the two, once, because both delete its
// items.
PRPNItem NewItem(TsFEKind AKind, PRPNItem ANext) {
  auto* item = new TRPNItem;
  item->FE.Kind = AKind;
  item->Next = ANext;
  return item;
}

// Shared by the cell and range makers. Positions are stored signed, so 4294967295 becomes -1,
// which the tree builder turns into "#REF!".
PRPNItem NewCellItem(TsFEKind AKind, uint32_t ARow, uint32_t ACol, TsRelFlags AFlags, PRPNItem ANext) {
  PRPNItem item = NewItem(AKind, ANext);
  item->FE.Row = static_cast<int32_t>(ARow);
  item->FE.Col = static_cast<int32_t>(ACol);
  item->FE.RefFlags = AFlags;
  return item;
}

}  // namespace

// The value goes into FloatData as 1 or 0, the field that the tree builder tests for a boolean.
PRPNItem RPNBool(bool AValue, PRPNItem ANext) {
  PRPNItem item = NewItem(fekBool, ANext);
  item->FE.FloatData = AValue ? 1.0 : 0.0;
  return item;
}

PRPNItem RPNCellValue(uint32_t ARow, uint32_t ACol, TsRelFlags AFlags, PRPNItem ANext) {
  return NewCellItem(fekCell, ARow, ACol, AFlags, ANext);
}

PRPNItem RPNCellRef(uint32_t ARow, uint32_t ACol, TsRelFlags AFlags, PRPNItem ANext) {
  return NewCellItem(fekCellRef, ARow, ACol, AFlags, ANext);
}

// The first corner is filled in by NewCellItem, the second one here. AFlags is one set for both
// corners.
PRPNItem RPNCellRange(uint32_t ARow, uint32_t ACol, uint32_t ARow2, uint32_t ACol2, TsRelFlags AFlags,
                      PRPNItem ANext) {
  PRPNItem item = NewCellItem(fekCellRange, ARow, ACol, AFlags, ANext);
  item->FE.Row2 = static_cast<int32_t>(ARow2);
  item->FE.Col2 = static_cast<int32_t>(ACol2);
  return item;
}

PRPNItem RPNCellValue3D(int32_t ASheet, uint32_t ARow, uint32_t ACol, TsRelFlags AFlags, PRPNItem ANext) {
  PRPNItem item = NewCellItem(fekCell3d, ARow, ACol, AFlags, ANext);
  item->FE.Sheet = ASheet;
  return item;
}

PRPNItem RPNCellRef3D(int32_t ASheet, uint32_t ARow, uint32_t ACol, TsRelFlags AFlags, PRPNItem ANext) {
  PRPNItem item = NewCellItem(fekCellRef3d, ARow, ACol, AFlags, ANext);
  item->FE.Sheet = ASheet;
  return item;
}

// Sheets are given by index. An ASheet2 of -1 makes the tree builder leave the second sheet name
// empty.
PRPNItem RPNCellRange3D(int32_t ASheet1, uint32_t ARow1, uint32_t ACol1, int32_t ASheet2, uint32_t ARow2,
                        uint32_t ACol2, TsRelFlags AFlags, PRPNItem ANext) {
  PRPNItem item = NewCellItem(fekCellRange3d, ARow1, ACol1, AFlags, ANext);
  item->FE.Sheet = ASheet1;
  item->FE.Sheet2 = ASheet2;
  item->FE.Row2 = static_cast<int32_t>(ARow2);
  item->FE.Col2 = static_cast<int32_t>(ACol2);
  return item;
}

// The code shares IntData with integers; only the kind tells the two apart.
PRPNItem RPNErr(TsErrorValue AErrCode, PRPNItem ANext) {
  PRPNItem item = NewItem(fekErr, ANext);
  item->FE.IntData = AErrCode;
  return item;
}

PRPNItem RPNInteger(int64_t AValue, PRPNItem ANext) {
  PRPNItem item = NewItem(fekInteger, ANext);
  item->FE.IntData = AValue;
  return item;
}

PRPNItem RPNNumber(double AValue, PRPNItem ANext) {
  PRPNItem item = NewItem(fekNum, ANext);
  item->FE.FloatData = AValue;
  return item;
}

PRPNItem RPNString(const std::string& AValue, PRPNItem ANext) {
  PRPNItem item = NewItem(fekString, ANext);
  item->FE.TextData = AValue;
  return item;
}

// Stands for an argument left out between others. It still counts as one operand of its function.
PRPNItem RPNMissingArg(PRPNItem ANext) {
  return NewItem(fekMissingArg, ANext);
}

// In a formula the parenthesis comes after the operand it encloses, like any other unary operator.
PRPNItem RPNParenthesis(PRPNItem ANext) {
  return NewItem(fekParen, ANext);
}

// The kind is not tested here; one that does not fit is refused when the tree is built.
PRPNItem RPNOperator(TsFEKind AKind, PRPNItem ANext) {
  return NewItem(AKind, ANext);
}

// The count is a byte, so 255 is the largest. For a function with a fixed count the tree builder
// takes the definition's count instead.
PRPNItem RPNFunc(const std::string& AFuncName, uint8_t AParamCount, PRPNItem ANext) {
  PRPNItem item = NewItem(fekFunc, ANext);
  item->FE.FunctionName = AFuncName;
  item->FE.ArgCount = AParamCount;
  return item;
}

PRPNItem RPNFuncVarArgs(const std::string& AFuncName, PRPNItem ANext) {
  return RPNFunc(AFuncName, RPNVarArgsCount, ANext);
}

// Without a count the call means the same as RPNFuncVarArgs.
PRPNItem RPNFunc(const std::string& AFuncName, PRPNItem ANext) {
  return RPNFunc(AFuncName, RPNVarArgsCount, ANext);
}

// Row and Row2 are left out on purpose: references to rows 5 and 6 that agree in everything else
// count as the same. Comparing the bytes of FloatData also lets a NaN equal itself, which == would
// not.
bool SameElementApartFromRows(const TsFormulaElement& A, const TsFormulaElement& B) {
  // Numbers bit for bit: 0 and -0 may be written differently.
  return A.Kind == B.Kind && A.Col == B.Col && A.Col2 == B.Col2 && A.Sheet == B.Sheet &&
         A.Sheet2 == B.Sheet2 && std::memcmp(&A.FloatData, &B.FloatData, sizeof A.FloatData) == 0 &&
         A.IntData == B.IntData && A.RefFlags == B.RefFlags && A.ArgCount == B.ArgCount &&
         A.TextData == B.TextData && A.FunctionName == B.FunctionName;
}

// Consumes the list, so AItem must not be used afterwards. For the items a, b, c the result is a,
// b, c, or c, b, a with AReverse, where the index starts at 3 and is lowered before each use. A
// null list gives an empty formula.
TsRPNFormula CreateRPNFormula(PRPNItem AItem, bool AReverse) {
  size_t count = 0;
  for (PRPNItem item = AItem; item; item = item->Next) ++count;
  TsRPNFormula formula(count);
  size_t index = AReverse ? count : 0;
  while (AItem) {
    // Next has to be read before the item is deleted.
    PRPNItem next = AItem->Next;
    formula[AReverse ? --index : index++] = std::move(AItem->FE);
    delete AItem;
    AItem = next;
  }
  return formula;
}

// A null list is allowed and does nothing.
void DestroyRPNFormula(PRPNItem AItem) {
  while (AItem) {
    PRPNItem next = AItem->Next;
    delete AItem;
    AItem = next;
  }
}

}  // namespace celvane
