#pragma once
// The nodes of a formula's expression tree: operators, constants, cell and
// range references, variables (defined names) and function calls. A tree
// belongs to one parser, which gives the nodes their dialect, separators,
// worksheet and copy-mode cells.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formula/dozExprParser.h"
#include "model/dozIndexFinger.h"

namespace celvane {

class TsExprNode {
 public:
  explicit TsExprNode(TsExpressionParser* AParser) : FParser(AParser) {}
  virtual ~TsExprNode() = default;
  TsExprNode(const TsExprNode&) = delete;
  TsExprNode& operator=(const TsExprNode&) = delete;

  virtual void Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) = 0;
  // Evaluate for an operator, which also needs the cell of an rtCell result:
  // ACell is that cell (nullptr when there is none or the result is no cell
  // reference), found once.
  virtual void EvaluateOperand(TsEvaluationContext& AContext, TsExpressionResult& AResult, PCell& ACell);
  // Puts the node's token items in front of ANext and returns the new head. The
  // list passed in is the callee's: when it raises, it has freed the list.
  virtual PRPNItem AsRPN(PRPNItem ANext) = 0;
  // The text in the parser's current dialect.
  std::string AsString() {
    std::string s;
    WriteString(s);
    return s;
  }
  // Appends the text of AsString to AText.
  virtual void WriteString(std::string& AText) = 0;
  virtual void Check() {}
  virtual bool Has3DLink() { return false; }
  // Calls AProc for every cell and range reference node of the subtree.
  virtual void IterateNodes(TsExprNodeProc AProc, void* AData1, void* AData2, bool& MustRebuildFormulas) {
    (void)AProc;
    (void)AData1;
    (void)AData2;
    (void)MustRebuildFormulas;
  }
  virtual TsResultType NodeType() = 0;

  TsExpressionParser* Parser() const { return FParser; }

 protected:
  TsExpressionParser* FParser;
};

using TsExprNodePtr = std::unique_ptr<TsExprNode>;

// An evaluated operand of a binary operator with the cell it refers to.
struct TsExprOperand {
  const TsExpressionResult& Value;
  PCell Cell;
};

// ------------------------------------------------------------------ unary

class TsUnaryOperationExprNode : public TsExprNode {
 public:
  TsUnaryOperationExprNode(TsExpressionParser* AParser, TsExprNodePtr AOperand);
  TsExprNode* Operand() const { return FOperand.get(); }
  void Check() override;
  bool Has3DLink() override;
  void IterateNodes(TsExprNodeProc AProc, void* AData1, void* AData2, bool& MustRebuildFormulas) override;
  TsResultType NodeType() override;
  // For messages.
  virtual const char* ClassName() const = 0;

 protected:
  TsExprNodePtr FOperand;
};

class TsUPlusExprNode : public TsUnaryOperationExprNode {
 public:
  using TsUnaryOperationExprNode::TsUnaryOperationExprNode;
  void Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) override;
  PRPNItem AsRPN(PRPNItem ANext) override;
  void WriteString(std::string& AText) override;
  const char* ClassName() const override { return "TsUPlusExprNode"; }
};

class TsUMinusExprNode : public TsUnaryOperationExprNode {
 public:
  using TsUnaryOperationExprNode::TsUnaryOperationExprNode;
  void Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) override;
  PRPNItem AsRPN(PRPNItem ANext) override;
  void WriteString(std::string& AText) override;
  const char* ClassName() const override { return "TsUMinusExprNode"; }
};

class TsPercentExprNode : public TsUnaryOperationExprNode {
 public:
  using TsUnaryOperationExprNode::TsUnaryOperationExprNode;
  void Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) override;
  PRPNItem AsRPN(PRPNItem ANext) override;
  void WriteString(std::string& AText) override;
  void Check() override;
  TsResultType NodeType() override { return rtFloat; }
  const char* ClassName() const override { return "TsPercentExprNode"; }
};

class TsParenthesisExprNode : public TsUnaryOperationExprNode {
 public:
  using TsUnaryOperationExprNode::TsUnaryOperationExprNode;
  void Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) override;
  PRPNItem AsRPN(PRPNItem ANext) override;
  void WriteString(std::string& AText) override;
  const char* ClassName() const override { return "TsParenthesisExprNode"; }
};

// ----------------------------------------------------------------- binary

class TsBinaryOperationExprNode : public TsExprNode {
 public:
  TsBinaryOperationExprNode(TsExpressionParser* AParser, TsExprNodePtr ALeft, TsExprNodePtr ARight);
  TsExprNode* Left() const { return FLeft.get(); }
  TsExprNode* Right() const { return FRight.get(); }
  bool Has3DLink() override;
  void IterateNodes(TsExprNodeProc AProc, void* AData1, void* AData2, bool& MustRebuildFormulas) override;
  void Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) final;
  PRPNItem AsRPN(PRPNItem ANext) final;
  void WriteString(std::string& AText) final;

 protected:
  virtual const char* OperatorText() const = 0;
  virtual TsFEKind OperatorKind() const = 0;
  // Applies the operator to the two evaluated operands, neither of them an error.
  virtual void Calculate(const TsExprOperand& ALeft, const TsExprOperand& ARight,
                         TsExpressionResult& AResult) = 0;

  TsExprNodePtr FLeft;
  TsExprNodePtr FRight;
};

class TsBooleanResultExprNode : public TsBinaryOperationExprNode {
 public:
  using TsBinaryOperationExprNode::TsBinaryOperationExprNode;
  TsResultType NodeType() override { return rtBoolean; }
};

class TsEqualExprNode : public TsBooleanResultExprNode {
 public:
  using TsBooleanResultExprNode::TsBooleanResultExprNode;

 protected:
  const char* OperatorText() const override { return "="; }
  TsFEKind OperatorKind() const override { return fekEqual; }
  void Calculate(const TsExprOperand& ALeft, const TsExprOperand& ARight,
                 TsExpressionResult& AResult) override;
};

class TsNotEqualExprNode : public TsEqualExprNode {
 public:
  using TsEqualExprNode::TsEqualExprNode;

 protected:
  const char* OperatorText() const override { return "<>"; }
  TsFEKind OperatorKind() const override { return fekNotEqual; }
  void Calculate(const TsExprOperand& ALeft, const TsExprOperand& ARight,
                 TsExpressionResult& AResult) override;
};

class TsOrderingExprNode : public TsBooleanResultExprNode {
 public:
  using TsBooleanResultExprNode::TsBooleanResultExprNode;
};

class TsLessExprNode : public TsOrderingExprNode {
 public:
  using TsOrderingExprNode::TsOrderingExprNode;

 protected:
  const char* OperatorText() const override { return "<"; }
  TsFEKind OperatorKind() const override { return fekLess; }
  void Calculate(const TsExprOperand& ALeft, const TsExprOperand& ARight,
                 TsExpressionResult& AResult) override;
};

class TsGreaterExprNode : public TsOrderingExprNode {
 public:
  using TsOrderingExprNode::TsOrderingExprNode;

 protected:
  const char* OperatorText() const override { return ">"; }
  TsFEKind OperatorKind() const override { return fekGreater; }
  void Calculate(const TsExprOperand& ALeft, const TsExprOperand& ARight,
                 TsExpressionResult& AResult) override;
};

class TsGreaterEqualExprNode : public TsLessExprNode {
 public:
  using TsLessExprNode::TsLessExprNode;

 protected:
  const char* OperatorText() const override { return ">="; }
  TsFEKind OperatorKind() const override { return fekGreaterEqual; }
  void Calculate(const TsExprOperand& ALeft, const TsExprOperand& ARight,
                 TsExpressionResult& AResult) override;
};

class TsLessEqualExprNode : public TsGreaterExprNode {
 public:
  using TsGreaterExprNode::TsGreaterExprNode;

 protected:
  const char* OperatorText() const override { return "<="; }
  TsFEKind OperatorKind() const override { return fekLessEqual; }
  void Calculate(const TsExprOperand& ALeft, const TsExprOperand& ARight,
                 TsExpressionResult& AResult) override;
};

class TsConcatExprNode : public TsBinaryOperationExprNode {
 public:
  using TsBinaryOperationExprNode::TsBinaryOperationExprNode;
  TsResultType NodeType() override { return rtString; }

 protected:
  const char* OperatorText() const override { return "&"; }
  TsFEKind OperatorKind() const override { return fekConcat; }
  void Calculate(const TsExprOperand& ALeft, const TsExprOperand& ARight,
                 TsExpressionResult& AResult) override;
};

class TsMathOperationExprNode : public TsBinaryOperationExprNode {
 public:
  using TsBinaryOperationExprNode::TsBinaryOperationExprNode;
  // The left operand's type; "/" and "^" declare rtFloat.
  TsResultType NodeType() override;

 protected:
  void Calculate(const TsExprOperand& ALeft, const TsExprOperand& ARight, TsExpressionResult& AResult) final;
  // The operator on two numbers (neither NaN) into AResult.
  virtual void Compute(double ALeft, double ARight, TsExpressionResult& AResult) = 0;
};

class TsAddExprNode : public TsMathOperationExprNode {
 public:
  using TsMathOperationExprNode::TsMathOperationExprNode;

 protected:
  const char* OperatorText() const override { return "+"; }
  TsFEKind OperatorKind() const override { return fekAdd; }
  void Compute(double ALeft, double ARight, TsExpressionResult& AResult) override;
};

class TsSubtractExprNode : public TsMathOperationExprNode {
 public:
  using TsMathOperationExprNode::TsMathOperationExprNode;

 protected:
  const char* OperatorText() const override { return "-"; }
  TsFEKind OperatorKind() const override { return fekSub; }
  void Compute(double ALeft, double ARight, TsExpressionResult& AResult) override;
};

class TsMultiplyExprNode : public TsMathOperationExprNode {
 public:
  using TsMathOperationExprNode::TsMathOperationExprNode;

 protected:
  const char* OperatorText() const override { return "*"; }
  TsFEKind OperatorKind() const override { return fekMul; }
  void Compute(double ALeft, double ARight, TsExpressionResult& AResult) override;
};

class TsDivideExprNode : public TsMathOperationExprNode {
 public:
  using TsMathOperationExprNode::TsMathOperationExprNode;
  TsResultType NodeType() override { return rtFloat; }

 protected:
  const char* OperatorText() const override { return "/"; }
  TsFEKind OperatorKind() const override { return fekDiv; }
  void Compute(double ALeft, double ARight, TsExpressionResult& AResult) override;
};

class TsPowerExprNode : public TsMathOperationExprNode {
 public:
  using TsMathOperationExprNode::TsMathOperationExprNode;
  TsResultType NodeType() override { return rtFloat; }

 protected:
  const char* OperatorText() const override { return "^"; }
  TsFEKind OperatorKind() const override { return fekPower; }
  void Compute(double ALeft, double ARight, TsExpressionResult& AResult) override;
};

// -------------------------------------------------------------- constants

class TsConstExprNode : public TsExprNode {
 public:
  TsConstExprNode(TsExpressionParser* AParser, std::string AValue);
  TsConstExprNode(TsExpressionParser* AParser, const char* AValue)
      : TsConstExprNode(AParser, std::string(AValue)) {}
  TsConstExprNode(TsExpressionParser* AParser, int64_t AValue);
  TsConstExprNode(TsExpressionParser* AParser, int32_t AValue)
      : TsConstExprNode(AParser, static_cast<int64_t>(AValue)) {}
  TsConstExprNode(TsExpressionParser* AParser, double AValue);
  TsConstExprNode(TsExpressionParser* AParser, bool AValue);
  TsConstExprNode(TsExpressionParser* AParser, TsErrorValue AValue);
  // From an error literal such as "#DIV/0!" (also with a prefix, as Sheet1!#REF!);
  // raises EExprParser "Unknown error type." for a text naming no error.
  static std::unique_ptr<TsConstExprNode> FromErrorText(TsExpressionParser* AParser, std::string_view AText);

  const TsExpressionResult& Value() const { return FValue; }
  void Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) override;
  PRPNItem AsRPN(PRPNItem ANext) override;
  void WriteString(std::string& AText) override;
  TsResultType NodeType() override { return FValue.ResultType; }

 private:
  TsExpressionResult FValue;
};

class TsMissingArgExprNode : public TsExprNode {
 public:
  using TsExprNode::TsExprNode;
  void Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) override;
  PRPNItem AsRPN(PRPNItem ANext) override;
  void WriteString(std::string& AText) override { (void)AText; }
  TsResultType NodeType() override { return rtMissingArg; }
};

// ------------------------------------------------------------- references

class TsCellExprNode : public TsExprNode {
 public:
  // An empty ASheetName refers to AWorksheet itself; an unknown one makes the node "#REF!".
  TsCellExprNode(TsExpressionParser* AParser, TsWorksheet* AWorksheet, const std::string& ASheetName,
                 uint32_t ARow, uint32_t ACol, TsRelFlags AFlags);

  void Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) override;
  void EvaluateOperand(TsEvaluationContext& AContext, TsExpressionResult& AResult, PCell& ACell) override;
  PRPNItem AsRPN(PRPNItem ANext) override;
  void WriteString(std::string& AText) override;
  bool Has3DLink() override { return FHasSheet; }
  void IterateNodes(TsExprNodeProc AProc, void* AData1, void* AData2, bool& MustRebuildFormulas) override;
  TsResultType NodeType() override { return rtCell; }

  // The referenced sheet; nullptr (and the node becomes "#REF!") when it is gone.
  TsWorksheet* GetWorksheet();
  int32_t GetSheetIndex() const;
  void SetSheetIndex(int32_t AIndex) { FSheetIndex = AIndex; }
  // Refers to the sheet at AIndex from now on, by its name when ANamed (else the formula's own).
  void SetReferencedSheet(int32_t AIndex, bool ANamed);
  std::string GetSheetName();
  TsWorkbook* GetWorkbook() const;
  bool HasSheet() const { return FHasSheet; }

  // The cell it refers to now, with the copy-mode and row shifts applied;
  // false when that lies outside the sheet.
  bool Target(uint32_t& ARow, uint32_t& ACol) const;
  // Stored values, without any copy-mode shift.
  uint32_t Row() const { return FRow; }
  void SetRow(uint32_t AValue) {
    FRow = AValue;
    FCacheSheet = nullptr;
  }
  uint32_t Col() const { return FCol; }
  void SetCol(uint32_t AValue) {
    FCol = AValue;
    FCacheSheet = nullptr;
  }
  TsRelFlags Flags() const { return FFlags; }
  TsErrorValue Error() const { return FError; }
  void SetError(TsErrorValue AValue) { FError = AValue; }

 private:
  PCell EvaluateCell(TsEvaluationContext& AContext, TsExpressionResult& AResult);
  // The cell at the stored position, from the cache while the sheet's cell store is unchanged.
  PCell FindStoredCell(TsWorksheet* ASheet);

  // Recalculation evaluates the same tree again and again over a store that
  // rarely changes shape; the cell it found last time is remembered.
  const TsWorksheet* FCacheSheet = nullptr;
  uint64_t FCacheStamp = 0;
  PCell FCacheCell = nullptr;
  // A tree shared down a column reads its moved cells one row after the other.
  TsIndexFinger FFinger;

  TsWorksheet* FWorksheet;
  uint32_t FRow;
  uint32_t FCol;
  TsRelFlags FFlags;
  int32_t FSheetIndex = -1;
  bool FHasSheet = false;
  TsErrorValue FError = errOK;
};

class TsCellRangeExprNode : public TsExprNode {
 public:
  // A last row or column of $FFFFFFFF means the first; corners are ordered with
  // their relative flags. A last sheet name without a first one raises
  // Exception "Invalid parameters in cell range"; unknown names make the node "#REF!".
  TsCellRangeExprNode(TsExpressionParser* AParser, TsWorksheet* AWorksheet, const std::string& ASheet1,
                      const std::string& ASheet2, const TsCellRange& ARange, TsRelFlags AFlags);

  void Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) override;
  PRPNItem AsRPN(PRPNItem ANext) override;
  void WriteString(std::string& AText) override;
  bool Has3DLink() override { return FHas3D; }
  void IterateNodes(TsExprNodeProc AProc, void* AData1, void* AData2, bool& MustRebuildFormulas) override;
  TsResultType NodeType() override { return rtCellRange; }

  TsCellRange GetRange() const { return {FRow1, FCol1, FRow2, FCol2}; }
  // The corners it refers to now, with the copy-mode and row shifts applied;
  // false when one lies outside the sheet.
  bool TargetRange(TsCellRange& ARange) const;
  void SetRange(const TsCellRange& ARange);
  // AIndex 1 or 2: the first or last sheet.
  int32_t GetSheetIndex(int AIndex) const { return AIndex == 2 ? FSheet2 : FSheet1; }
  void SetSheetIndex(int AIndex, int32_t AValue);
  // Both corners on the sheet at AIndex from now on, by its name when ANamed (else the formula's own).
  void SetReferencedSheet(int32_t AIndex, bool ANamed);
  TsWorksheet* GetWorksheet(int AIndex) const;
  TsWorkbook* GetWorkbook() const;
  bool Has3D() const { return FHas3D; }
  TsRelFlags Flags() const { return FFlags; }
  TsErrorValue Error() const { return FError; }
  void SetError(TsErrorValue AValue) { FError = AValue; }

 private:
  TsWorksheet* FWorksheet;
  uint32_t FRow1 = 0;
  uint32_t FCol1 = 0;
  uint32_t FRow2 = 0;
  uint32_t FCol2 = 0;
  int32_t FSheet1 = -1;
  int32_t FSheet2 = -1;
  TsRelFlags FFlags;
  bool FHas3D = false;
  TsErrorValue FError = errOK;
};

// ------------------------------------------------- identifiers and calls

class TsIdentifierExprNode : public TsExprNode {
 public:
  TsIdentifierExprNode(TsExpressionParser* AParser, TsExprIdentifierDef* AID);
  TsExprIdentifierDef* Identifier() const { return FID; }
  TsResultType NodeType() override { return FResultType; }

 protected:
  TsExprIdentifierDef* FID;
  const TsExpressionResult* FValue;
  TsResultType FResultType;
};

class TsVariableExprNode : public TsIdentifierExprNode {
 public:
  using TsIdentifierExprNode::TsIdentifierExprNode;
  // The range the variable stands for now: for a defined name its current
  // range (a name of the formula's sheet before one of the workbook), else the
  // identifier's own; nullptr for a value that is no range.
  const TsCellRange3d* CurrentRange() const;
  void Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) override;
  // Calls AProc for the node itself, whose range is a reference too.
  void IterateNodes(TsExprNodeProc AProc, void* AData1, void* AData2, bool& MustRebuildFormulas) override;
  // An identifier element without arguments (RPNFunc with a count of 0).
  PRPNItem AsRPN(PRPNItem ANext) override;
  void WriteString(std::string& AText) override;
};

using TsExprArgumentArray = std::vector<TsExprNodePtr>;

class TsFunctionExprNode : public TsIdentifierExprNode {
 public:
  TsFunctionExprNode(TsExpressionParser* AParser, TsExprIdentifierDef* AID, TsExprArgumentArray AArgs);

  int32_t ArgumentCount() const { return static_cast<int32_t>(FArgumentNodes.size()); }
  TsExprNode* Argument(int32_t AIndex) const { return FArgumentNodes[static_cast<size_t>(AIndex)].get(); }

  void Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) final;
  PRPNItem AsRPN(PRPNItem ANext) override;
  void WriteString(std::string& AText) override;
  // Raises EExprParser "Invalid argument count for function %s".
  void Check() override;
  bool Has3DLink() override;
  void IterateNodes(TsExprNodeProc AProc, void* AData1, void* AData2, bool& MustRebuildFormulas) override;

 protected:
  virtual void CallFunction(TsExpressionResult& AResult) = 0;

  TsExprArgumentArray FArgumentNodes;
  TsExprParameterArray FArgumentParams;
};

class TsFunctionCallBackExprNode : public TsFunctionExprNode {
 public:
  TsFunctionCallBackExprNode(TsExpressionParser* AParser, TsExprIdentifierDef* AID,
                             TsExprArgumentArray AArgs);

 protected:
  void CallFunction(TsExpressionResult& AResult) override;

 private:
  TsExprFunctionCallBack FCallBack;
};

class TFPFunctionEventHandlerExprNode : public TsFunctionExprNode {
 public:
  TFPFunctionEventHandlerExprNode(TsExpressionParser* AParser, TsExprIdentifierDef* AID,
                                  TsExprArgumentArray AArgs);

 protected:
  void CallFunction(TsExpressionResult& AResult) override;

 private:
  TsExprFunctionEvent FCallBack;
};

// A name or a function call that the engine does not know, read by a parser
// that carries such names (TsExpressionParser::SetCarryUnknownNames): it is
// rendered again in the parser's dialect, and calculates to #NAME?.
class TsCarriedNameExprNode : public TsExprNode {
 public:
  // ACall: a call with AArgs (a name has none); AName as the dialect of the
  // text it was read from spells it.
  TsCarriedNameExprNode(TsExpressionParser* AParser, std::string AName, bool ACall,
                        TsExprArgumentArray AArgs);
  void Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) override;
  // A token formula cannot hold it: raises EExprParser "Unknown identifier: %s".
  PRPNItem AsRPN(PRPNItem ANext) override;
  void WriteString(std::string& AText) override;
  bool Has3DLink() override;
  void IterateNodes(TsExprNodeProc AProc, void* AData1, void* AData2, bool& MustRebuildFormulas) override;
  TsResultType NodeType() override { return rtError; }

 private:
  std::string FName;
  bool FCall;
  TsExprArgumentArray FArgumentNodes;
};

// Calculates every formula inside ARange on the sheets ASheet1 to ASheet2
// that is not calculated yet, as a reference to the range must before it is
// read; false when one of the sheets does not exist.
bool CalcPendingFormulas(TsEvaluationContext& AContext, TsWorkbook& AWorkbook, int32_t ASheet1,
                         int32_t ASheet2, const TsCellRange& ARange);

// The node for a definition by its identifier type: a variable node (AArgs
// unused), a call-back node or an event-handler node.
TsExprNodePtr CreateIdentifierNode(TsExpressionParser* AParser, TsExprIdentifierDef* AID,
                                   TsExprArgumentArray AArgs);

// Whether APredicate holds for a node of the tree under ARoot: its calls' arguments and its
// operations' operands included. Walks with a stack of its own, as trees are as deep as a
// formula's nesting.
bool AnyNodeOfTree(TsExprNode* ARoot, const std::function<bool(TsExprNode*)>& APredicate);

}  // namespace celvane
