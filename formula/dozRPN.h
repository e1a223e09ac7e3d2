#pragma once
// Token (RPN) formulas as the binary Excel formats exchange them: an array of
// elements in postfix order, and the item makers with which a reader builds
// such an array token by token.
//
// Item lists are built by nesting the makers: each maker takes the item that
// follows it (ANext) and returns the new head. Whoever holds the head owns the
// list until CreateRPNFormula or DestroyRPNFormula consumes it; code that
// raises while it holds a list frees it first.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/dozAddress.h"
#include "model/dozTypes.h"

namespace celvane {

class TsExpressionParser;
class TsExprNode;

enum TsFEKind : uint8_t {
  fekCell,
  fekCellRef,
  fekCellRange,
  fekCellOffset,
  fekCell3d,
  fekCellRef3d,
  fekCellRange3d,
  fekNum,
  fekInteger,
  fekString,
  fekBool,
  fekErr,
  fekMissingArg,
  fekAdd,
  fekSub,
  fekMul,
  fekDiv,
  fekPercent,
  fekPower,
  fekUMinus,
  fekUPlus,
  fekConcat,
  fekEqual,
  fekGreater,
  fekGreaterEqual,
  fekLess,
  fekLessEqual,
  fekNotEqual,
  fekList,
  fekParen,
  fekFunc
};

// The argument count of a function element whose count comes from the definition.
inline constexpr uint8_t RPNVarArgsCount = 255;

struct TsFormulaElement {
  TsFEKind Kind = fekCell;
  // Negative means invalid; Row2 and Col2 only for ranges.
  int32_t Row = 0;
  int32_t Row2 = 0;
  int32_t Col = 0;
  int32_t Col2 = 0;
  int32_t Sheet = 0;
  int32_t Sheet2 = -1;
  double FloatData = 0;  // fekNum; 1.0 or 0.0 for fekBool
  int64_t IntData = 0;   // fekInteger; the TsErrorValue of fekErr
  std::string TextData;
  TsRelFlags RefFlags;
  std::string FunctionName;
  uint8_t ArgCount = 0;
};

struct TRPNItem {
  TsFormulaElement FE;
  TRPNItem* Next = nullptr;
};
using PRPNItem = TRPNItem*;

PRPNItem RPNBool(bool AValue, PRPNItem ANext);
PRPNItem RPNCellValue(uint32_t ARow, uint32_t ACol, TsRelFlags AFlags, PRPNItem ANext);
PRPNItem RPNCellRef(uint32_t ARow, uint32_t ACol, TsRelFlags AFlags, PRPNItem ANext);
PRPNItem RPNCellRange(uint32_t ARow, uint32_t ACol, uint32_t ARow2, uint32_t ACol2, TsRelFlags AFlags,
                      PRPNItem ANext);
PRPNItem RPNCellValue3D(int32_t ASheet, uint32_t ARow, uint32_t ACol, TsRelFlags AFlags, PRPNItem ANext);
PRPNItem RPNCellRef3D(int32_t ASheet, uint32_t ARow, uint32_t ACol, TsRelFlags AFlags, PRPNItem ANext);
PRPNItem RPNCellRange3D(int32_t ASheet1, uint32_t ARow1, uint32_t ACol1, int32_t ASheet2, uint32_t ARow2,
                        uint32_t ACol2, TsRelFlags AFlags, PRPNItem ANext);
PRPNItem RPNErr(TsErrorValue AErrCode, PRPNItem ANext);
PRPNItem RPNInteger(int64_t AValue, PRPNItem ANext);
PRPNItem RPNNumber(double AValue, PRPNItem ANext);
PRPNItem RPNString(const std::string& AValue, PRPNItem ANext);
PRPNItem RPNMissingArg(PRPNItem ANext);
PRPNItem RPNParenthesis(PRPNItem ANext);
// AKind is one of the operator kinds fekAdd .. fekParen.
PRPNItem RPNOperator(TsFEKind AKind, PRPNItem ANext);
PRPNItem RPNFunc(const std::string& AFuncName, uint8_t AParamCount, PRPNItem ANext);
// For functions of fixed argument count, whose count comes from the definition.
PRPNItem RPNFuncVarArgs(const std::string& AFuncName, PRPNItem ANext);
PRPNItem RPNFunc(const std::string& AFuncName, PRPNItem ANext);

// Cell and range addresses of a sheet (3-D ones too); an offset is none.
inline bool IsCellAddressKind(TsFEKind AKind) {
  return AKind <= fekCellRange3d && AKind != fekCellOffset;
}
inline bool IsCellRangeKind(TsFEKind AKind) {
  return AKind == fekCellRange || AKind == fekCellRange3d;
}
// Whether two elements are the same apart from their rows (Row, Row2), as
// the elements of one formula filled down a column are.
bool SameElementApartFromRows(const TsFormulaElement& A, const TsFormulaElement& B);

// Moves the items of the list into a new array and frees them: in list order,
// or from the last place backwards when AReverse is true (a list built by
// prepending then comes out in creation order).
TsRPNFormula CreateRPNFormula(PRPNItem AItem, bool AReverse = false);
void DestroyRPNFormula(PRPNItem AItem);

// Rebuilds an expression tree for AParser from a token formula (the work of
// TsExpressionParser::SetRPNFormula). Token formulas come from files: a list
// that runs out of operands, an unknown or unsupported kind, a sheet index that
// names no sheet of the workbook, an unknown function or a bad argument count
// raise EExprParser. An empty array gives no tree. The caller runs the root's Check.
std::unique_ptr<TsExprNode> RPNFormulaToExprTree(TsExpressionParser& AParser, const TsRPNFormula& AFormula);

}  // namespace celvane
