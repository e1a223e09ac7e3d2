// Token formula -> expression tree. Token formulas come from files, so every
// element is checked before it is used, and the tree is built with an explicit
// stack: the depth of a token list is the file's choice, not ours.
#include <algorithm>

#include "formula/dozExprErrors.h"
#include "formula/dozExprNodes.h"
#include "formula/dozRPN.h"
#include "formula/exprstrings.h"
#include "model/roDadovedirad.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// Turns a token formula, in which operands stand before their operator, into a tree of expression
// nodes. Build reads the tokens from the back, so it meets an operator before its operands and
// parks it as a frame on a stack. Each leaf goes to the frame on top; a frame that is full becomes
// a node itself and is handed on in the same way. Operand counts are settled before a frame is
// parked, and MakeNode relies on them. A malformed token raises an exception, while a negative
// cell position only becomes an error constant inside the tree.
[[noreturn]] void RaiseRPN(const std::string& AMessage) {
  throw EExprParser(AMessage);
}

// A parenthesis counts as unary because it is a token of its own that wraps the one operand before
// it.
bool IsUnaryKind(TsFEKind AKind) {
  return AKind == fekPercent || AKind == fekUMinus || AKind == fekUPlus || AKind == fekParen;
}

// A kind listed here gets two operands from OperandCount, so its case in MakeNode may read ops[0]
// and ops[1].
bool IsBinaryKind(TsFEKind AKind) {
  switch (AKind) {
    case fekAdd:
    case fekSub:
    case fekMul:
    case fekDiv:
    case fekPower:
    case fekConcat:
    case fekEqual:
    case fekGreater:
    case fekGreaterEqual:
    case fekLess:
    case fekLessEqual:
    case fekNotEqual:
      return true;
    default:
      return false;
  }
}

// Serves one conversion. The frames point into the elements of the formula, so the formula must
// stay alive and unchanged until Build returns.
class TRPNTreeBuilder {
 public:
  TRPNTreeBuilder(TsExpressionParser& AParser, const TsRPNFormula& AFormula)
      : FParser(AParser), FFormula(AFormula) {}

  // For the tokens 7, 2, fekSub the subtraction is parked first with Arity 2. Then 2 and 7 arrive,
  // giving the operands {2, 7}, which are reversed to {7, 2} and become the node for 7 - 2.
  TsExprNodePtr Build() {
    // An empty formula is no error, so callers must expect a null tree.
    if (FFormula.empty()) return nullptr;
    size_t index = FFormula.size();
    for (;;) {
      // Reaching the front here means that some frame still waits: the tokens 2, fekAdd run out
      // after one of two operands.
      if (index == 0) RaiseRPN(rsTokenFormulaMissesOperands);
      const TsFormulaElement& element = FFormula[--index];
      TFrame frame{&element, nullptr, OperandCount(element), {}, 0};
      // FindFunction replaces the 0 that OperandCount gave as Arity. This has to happen before the
      // test below, or every function would be built without arguments.
      if (element.Kind == fekFunc) frame.Def = FindFunction(element, frame.Arity);
      if (frame.Arity > 0) {
        frame.Operands.reserve(static_cast<size_t>(frame.Arity));
        FStack.push_back(std::move(frame));
        continue;
      }
      // Only frames without operands get here: constants, references, missing arguments and
      // functions called with none.
      TsExprNodePtr node = MakeNode(frame);
      int32_t depth = 1;
      // Hand the finished node to the operators waiting for it, completing
      // every one whose operands are now all there.
      for (;;) {
        // The depth is the height of the finished subtree, with a leaf counting 1, so a number
        // under two minus signs has depth 3. The test covers each node before it is returned or
        // attached.
        if (depth > MaxExprDepth) RaiseRPN(Format(rsTokenFormulaTooDeep, MaxExprDepth));
        if (FStack.empty()) return node;
        TFrame& top = FStack.back();
        top.Operands.push_back(std::move(node));
        // Operands may differ in height, and the tallest one decides the height of the operator's
        // node.
        top.Depth = std::max(top.Depth, depth);
        // The frame still lacks operands, so go back to the token list for the next one.
        if (static_cast<int32_t>(top.Operands.size()) < top.Arity) break;
        // Operands were taken from the back of the list: the last one first.
        std::reverse(top.Operands.begin(), top.Operands.end());
        node = MakeNode(top);
        // The depth must be read before pop_back, which destroys the frame that top refers to.
        depth = top.Depth + 1;
        FStack.pop_back();
      }
    }
  }

 private:
  // A token on its way to becoming a node. Def is set for functions only, and Depth is the height
  // of the tallest operand received so far, 0 while there is none.
  struct TFrame {
    const TsFormulaElement* Element;
    TsExprIdentifierDef* Def;
    int32_t Arity;
    std::vector<TsExprNodePtr> Operands;
    int32_t Depth;
  };

  // Functions take their count in FindFunction.
  static int32_t OperandCount(const TsFormulaElement& AElement) {
    if (IsUnaryKind(AElement.Kind)) return 1;
    if (IsBinaryKind(AElement.Kind)) return 2;
    switch (AElement.Kind) {
      case fekCell:
      case fekCellRef:
      case fekCellRange:
      case fekCell3d:
      case fekCellRef3d:
      case fekCellRange3d:
      case fekNum:
      case fekInteger:
      case fekString:
      case fekBool:
      case fekErr:
      case fekMissingArg:
      case fekFunc:
        return 0;
      // These kinds are known but have no node in a tree, so they are refused with a message of
      // their own.
      case fekCellOffset:
      case fekList:
        RaiseRPN(Format(rsTokenKindNotInFormula, AElement.Kind));
      default:
        RaiseRPN(Format(rsUnknownTokenKind, AElement.Kind));
    }
  }

  // Looks the function up by name and settles how many operands its frame waits for. The
  // definition returned goes into the frame for MakeNode.
  TsExprIdentifierDef* FindFunction(const TsFormulaElement& AElement, int32_t& AArity) {
    TsExprIdentifierDef* def = FParser.IdentifierByName(AElement.FunctionName);
    if (!def) RaiseRPN(Format(rsUnknownIdentifier, AElement.FunctionName));
    // With a fixed count the definition wins and the token's ArgCount is not looked at.
    const int32_t count = def->HasFixedArgumentCount() ? def->ArgumentCount() : AElement.ArgCount;
    // The count of a token is the file's: it must suit the definition like a
    // call written as text, at least every required and, unless the last
    // letter repeats, at most one argument per letter.
    const std::string& letters = def->ParameterTypes();
    // Ends as the position of the last argument that is not optional. With four letters of which
    // the second and fourth are optional it is 3, so 3 or 4 arguments pass. Starting at 0 also
    // makes a negative count fail.
    int32_t required = 0;
    for (int32_t pos = 1; pos <= static_cast<int32_t>(letters.size()); ++pos)
      if (!def->IsOptionalArgument(pos)) required = pos;
    if (count < required || (!def->VariableArgumentCount() && count > static_cast<int32_t>(letters.size())))
      RaiseRPN(Format(rsInvalidArgumentCount, def->Name()));
    AArity = count;
    return def;
  }

  // A parser without a workbook fails in the same way as an index that no sheet has, so the result
  // is never null.
  TsWorksheet* SheetAt(int32_t AIndex) const {
    TsWorkbook* book = FParser.Workbook();
    TsWorksheet* sheet = book ? book->GetWorksheetByIndex(AIndex) : nullptr;
    if (!sheet) RaiseRPN(Format(rsTokenSheetIndexUnknown, AIndex));
    return sheet;
  }

  TsExprNodePtr RefError() const { return std::make_unique<TsConstExprNode>(&FParser, errIllegalRef); }

  // The position is signed in the token and unsigned in the node. Without this test -1 would turn
  // into row 4294967295.
  TsExprNodePtr MakeCell(const TsFormulaElement& AElement, const std::string& ASheetName) const {
    if (AElement.Row < 0 || AElement.Col < 0) return RefError();
    return std::make_unique<TsCellExprNode>(&FParser, FParser.Worksheet(), ASheetName,
                                            static_cast<uint32_t>(AElement.Row),
                                            static_cast<uint32_t>(AElement.Col), AElement.RefFlags);
  }

  // A negative corner is no position either; like a cell it becomes "#REF!".
  TsExprNodePtr MakeRange(const TsFormulaElement& AElement, const std::string& ASheet1,
                          const std::string& ASheet2) const {
    if (AElement.Row < 0 || AElement.Col < 0 || AElement.Row2 < 0 || AElement.Col2 < 0) return RefError();
    const TsCellRange range{static_cast<uint32_t>(AElement.Row), static_cast<uint32_t>(AElement.Col),
                            static_cast<uint32_t>(AElement.Row2), static_cast<uint32_t>(AElement.Col2)};
    return std::make_unique<TsCellRangeExprNode>(&FParser, FParser.Worksheet(), ASheet1, ASheet2, range,
                                                 AElement.RefFlags);
  }

  // A code above errFormulaNotSupported is refused before the cast to TsErrorValue.
  TsExprNodePtr MakeError(const TsFormulaElement& AElement) const {
    const auto code = static_cast<uint32_t>(static_cast<uint64_t>(AElement.IntData));
    if (code > errFormulaNotSupported) RaiseRPN(Format(rsUnknownTokenErrorCode, static_cast<int64_t>(code)));
    return std::make_unique<TsConstExprNode>(&FParser, static_cast<TsErrorValue>(code));
  }

  // Moves the operands out of the frame, so it may run only once per frame and only when all Arity
  // operands are there, in the order of the text.
  TsExprNodePtr MakeNode(TFrame& AFrame) {
    const TsFormulaElement& e = *AFrame.Element;
    TsExpressionParser* parser = &FParser;
    auto& ops = AFrame.Operands;
    switch (e.Kind) {
      case fekCell:
      case fekCellRef:
        return MakeCell(e, {});
      case fekCell3d:
      case fekCellRef3d:
        // SheetAt runs before MakeCell tests the position, so an unknown sheet raises even if the
        // row is negative.
        return MakeCell(e, SheetAt(e.Sheet)->Name());
      case fekCellRange:
        return MakeRange(e, {}, {});
      case fekCellRange3d: {
        const std::string sheet1 = SheetAt(e.Sheet)->Name();
        // A Sheet2 of -1 means that no second sheet is given; it is passed on as an empty name and
        // not looked up.
        return MakeRange(e, sheet1, e.Sheet2 == -1 ? std::string() : SheetAt(e.Sheet2)->Name());
      }
      case fekNum:
        return std::make_unique<TsConstExprNode>(parser, e.FloatData);
      case fekInteger:
        return std::make_unique<TsConstExprNode>(parser, e.IntData);
      case fekString:
        return std::make_unique<TsConstExprNode>(parser, e.TextData);
      // Booleans travel in FloatData, as RPNBool stores them, and any value but 0 is true.
      case fekBool:
        return std::make_unique<TsConstExprNode>(parser, e.FloatData != 0);
      case fekErr:
        return MakeError(e);
      case fekMissingArg:
        return std::make_unique<TsMissingArgExprNode>(parser);
      case fekPercent:
        return std::make_unique<TsPercentExprNode>(parser, std::move(ops[0]));
      case fekUMinus:
        return std::make_unique<TsUMinusExprNode>(parser, std::move(ops[0]));
      case fekUPlus:
        return std::make_unique<TsUPlusExprNode>(parser, std::move(ops[0]));
      case fekParen:
        return std::make_unique<TsParenthesisExprNode>(parser, std::move(ops[0]));
      case fekAdd:
        return std::make_unique<TsAddExprNode>(parser, std::move(ops[0]), std::move(ops[1]));
      case fekSub:
        return std::make_unique<TsSubtractExprNode>(parser, std::move(ops[0]), std::move(ops[1]));
      case fekMul:
        return std::make_unique<TsMultiplyExprNode>(parser, std::move(ops[0]), std::move(ops[1]));
      case fekDiv:
        return std::make_unique<TsDivideExprNode>(parser, std::move(ops[0]), std::move(ops[1]));
      case fekPower:
        return std::make_unique<TsPowerExprNode>(parser, std::move(ops[0]), std::move(ops[1]));
      case fekConcat:
        return std::make_unique<TsConcatExprNode>(parser, std::move(ops[0]), std::move(ops[1]));
      case fekEqual:
        return std::make_unique<TsEqualExprNode>(parser, std::move(ops[0]), std::move(ops[1]));
      case fekGreater:
        return std::make_unique<TsGreaterExprNode>(parser, std::move(ops[0]), std::move(ops[1]));
      case fekGreaterEqual:
        return std::make_unique<TsGreaterEqualExprNode>(parser, std::move(ops[0]), std::move(ops[1]));
      case fekLess:
        return std::make_unique<TsLessExprNode>(parser, std::move(ops[0]), std::move(ops[1]));
      case fekLessEqual:
        return std::make_unique<TsLessEqualExprNode>(parser, std::move(ops[0]), std::move(ops[1]));
      case fekNotEqual:
        return std::make_unique<TsNotEqualExprNode>(parser, std::move(ops[0]), std::move(ops[1]));
      case fekFunc: {
        TsExprNodePtr node = CreateIdentifierNode(parser, AFrame.Def, std::move(ops));
        // The arguments are already attached when Check runs, and an exception from it ends the
        // whole conversion.
        node->Check();
        return node;
      }
      // OperandCount has already refused unknown kinds, so this is reached only if a kind is added
      // there without a case here.
      default:
        RaiseRPN(Format(rsUnknownTokenKind, e.Kind));
    }
  }

  TsExpressionParser& FParser;
  const TsRPNFormula& FFormula;
  // The outermost operator is at the bottom and the innermost one, which takes the next finished
  // node, at the back.
  std::vector<TFrame> FStack;
};

}  // namespace

TsExprNodePtr RPNFormulaToExprTree(TsExpressionParser& AParser, const TsRPNFormula& AFormula) {
  return TRPNTreeBuilder(AParser, AFormula).Build();
}

}  // namespace celvane
