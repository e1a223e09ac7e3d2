// Operator, constant and missing-argument nodes: their evaluation with the
// coercion and comparison rules of the formula language, their text and their
// token items.
#include <cmath>
#include <cstring>
#include <limits>

#include "formula/dozEvalContext.h"
#include "formula/dozExprNodes.h"
#include "formula/exprstrings.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

void SetError(TsExpressionResult& AResult, TsErrorValue AError) {
  AResult.ResultType = rtError;
  AResult.ErrorValue = AError;
}

void SetFloat(TsExpressionResult& AResult, double AValue) {
  // The one place where an undefined number turns into #VALUE!. Infinity is let through, since
  // Checked deals with it where it matters.
  if (std::isnan(AValue)) {
    SetError(AResult, errWrongType);
    return;
  }
  AResult.ResultType = rtFloat;
  AResult.FloatValue = AValue;
}

void SetInteger(TsExpressionResult& AResult, int64_t AValue) {
  AResult.ResultType = rtInteger;
  AResult.IntegerValue = AValue;
}

void SetBoolean(TsExpressionResult& AResult, bool AValue) {
  AResult.ResultType = rtBoolean;
  AResult.BooleanValue = AValue;
}

// A reference result that became a value belongs to the formula's sheet again.
void DropReference(TsExpressionResult& AResult, TsExpressionParser* AParser) {
  // Must come after the last read of the cell, because the cell is found through the sheet stored
  // in the result.
  AResult.Worksheet = AParser->Worksheet();
  AResult.CellSheetName.clear();
}

// Both limits are included; NaN fails both comparisons and gives false.
bool FitsInt32(double AValue) {
  return AValue >= std::numeric_limits<int32_t>::min() && AValue <= std::numeric_limits<int32_t>::max();
}

// A number cell's value: an integer when it is whole and fits 32 bits.
void SetCellNumber(TsExpressionResult& AResult, double AValue) {
  // A cell holding 3 gives an integer, while 2.5 and 3000000000 give floats. Infinity equals its
  // own truncation but fails the range test, so it stays a float as well.
  if (AValue == std::trunc(AValue) && FitsInt32(AValue))
    SetInteger(AResult, static_cast<int64_t>(AValue));
  else
    SetFloat(AResult, AValue);
}

// Uses the default settings. NumberView, which serves the binary operators, reads a text cell with
// the settings of its workbook instead.
bool TextToNumber(const std::string& AText, double& AValue) {
  return TryStrToFloat(AText, AValue, DefaultFormatSettings());
}

// The faults that the floating-point traps of the design report: an infinite
// or undefined result from finite operands never becomes a value.
double Checked(double AResult, double ALeft, double ARight) {
  // Judges a result by its operands. 1e308 * 10 is infinite from finite operands and throws
  // EOverflow; infinity minus infinity is undefined although neither operand is, and throws
  // EInvalidOp. An infinite operand may give an infinite result, and a NaN operand passes its NaN
  // on.
  if (std::isfinite(AResult) || !std::isfinite(ALeft) || !std::isfinite(ARight)) {
    if (std::isnan(AResult) && !std::isnan(ALeft) && !std::isnan(ARight))
      throw EInvalidOp(std::string(rsInvalidOp));
    return AResult;
  }
  if (std::isnan(AResult)) throw EInvalidOp(std::string(rsInvalidOp));
  throw EOverflow(std::string(rsOverflow));
}

// The sign, then the operand's text without leading blanks and control characters.
void WriteSigned(char ASign, TsExprNode& AOperand, std::string& AText) {
  AText += ASign;
  // Marks where the operand begins, so that the trimming touches neither the sign nor the text
  // before it.
  const size_t start = AText.size();
  AOperand.WriteString(AText);
  size_t i = start;
  while (i < AText.size() && static_cast<unsigned char>(AText[i]) <= ' ') ++i;
  AText.erase(start, i - start);
}

}  // namespace

// ------------------------------------------------------------------ unary

TsUnaryOperationExprNode::TsUnaryOperationExprNode(TsExpressionParser* AParser, TsExprNodePtr AOperand)
    : TsExprNode(AParser), FOperand(std::move(AOperand)) {}

// Evaluate, AsRPN and WriteString of the derived nodes use the operand without testing it, so a
// tree has to pass this check first.
void TsUnaryOperationExprNode::Check() {
  if (!FOperand) throw EExprParser(Format(rsNoOperand, ClassName()));
}

bool TsUnaryOperationExprNode::Has3DLink() {
  return FOperand && FOperand->Has3DLink();
}

void TsUnaryOperationExprNode::IterateNodes(TsExprNodeProc AProc, void* AData1, void* AData2,
                                            bool& MustRebuildFormulas) {
  if (FOperand) FOperand->IterateNodes(AProc, AData1, AData2, MustRebuildFormulas);
}

// The type is the operand's, known without evaluating anything; TsPercentExprNode::Check relies on
// such types.
TsResultType TsUnaryOperationExprNode::NodeType() {
  return FOperand ? FOperand->NodeType() : rtEmpty;
}

// Numbers and errors pass as they are, and an empty operand or a missing cell gives 0. Text in a
// cell becomes a number if it reads as one and otherwise stays text, whereas a text or boolean
// that does not come from a cell ends in the default branch as #VALUE!.
void TsUPlusExprNode::Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) {
  FOperand->Evaluate(AContext, AResult);
  AResult.Parser = FParser;
  switch (AResult.ResultType) {
    case rtError:
    case rtInteger:
    case rtFloat:
      return;
    case rtEmpty:
      SetFloat(AResult, 0);
      return;
    case rtCell: {
      const TCell* cell = ArgToCell(AResult);
      if (!cell) {
        DropReference(AResult, FParser);
        SetFloat(AResult, 0);
        return;
      }
      if (cell->ContentType == cctUTF8String) {
        double v;
        const bool isNumber = TextToNumber(cell->Text(), v);
        std::string text = cell->Text();
        DropReference(AResult, FParser);
        if (isNumber) {
          SetFloat(AResult, v);
        } else {
          // Plus leaves text that is no number unchanged; minus gives #VALUE! for the same cell.
          AResult.ResultType = rtString;
          AResult.StringValue = std::move(text);
        }
      } else if (cell->ContentType == cctNumber) {
        const double v = cell->NumberValue;
        DropReference(AResult, FParser);
        SetCellNumber(AResult, v);
      }
      // Date/time, boolean, empty and error cells stay references for the consumer to read.
      return;
    }
    default:
      DropReference(AResult, FParser);
      SetError(AResult, errWrongType);
      return;
  }
}

PRPNItem TsUPlusExprNode::AsRPN(PRPNItem ANext) {
  return RPNOperator(fekUPlus, FOperand->AsRPN(ANext));
}

void TsUPlusExprNode::WriteString(std::string& AText) {
  WriteSigned('+', *FOperand, AText);
}

// Unlike plus, minus has to produce a new number, so a text value such as "5" is converted here
// and gives -5, and text that does not convert is an error wherever it comes from.
void TsUMinusExprNode::Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) {
  FOperand->Evaluate(AContext, AResult);
  AResult.Parser = FParser;
  switch (AResult.ResultType) {
    case rtError:
      return;
    case rtEmpty:
      SetFloat(AResult, 0);
      return;
    case rtInteger: {
      // The range is lopsided because 32-bit integers are: 2147483648 becomes -2147483648 and
      // stays an integer, but -2147483648 would become 2147483648, which no longer fits, and turns
      // into a float.
      const int64_t v = AResult.IntegerValue;
      // -v fits 32 bits for v in [-(2^31 - 1), 2^31].
      if (v >= -int64_t{std::numeric_limits<int32_t>::max()} && v <= int64_t{1} << 31)
        SetInteger(AResult, -v);
      else
        SetFloat(AResult, -static_cast<double>(v));
      return;
    }
    case rtFloat:
      SetFloat(AResult, -AResult.FloatValue);
      return;
    case rtString: {
      double v;
      if (TextToNumber(AResult.StringValue, v))
        SetFloat(AResult, -v);
      else
        SetError(AResult, errWrongType);
      return;
    }
    case rtCell: {
      const TCell* cell = ArgToCell(AResult);
      if (!cell) {
        DropReference(AResult, FParser);
        SetFloat(AResult, 0);
        return;
      }
      switch (cell->ContentType) {
        case cctUTF8String: {
          double v;
          const bool isNumber = TextToNumber(cell->Text(), v);
          DropReference(AResult, FParser);
          if (isNumber)
            SetFloat(AResult, -v);
          else
            SetError(AResult, errWrongType);
          return;
        }
        case cctNumber:
        case cctDateTime: {
          // A date cell is negated through its serial number and loses its date type: 45000 gives
          // the integer -45000, and 1.5 gives the float -1.5.
          const double v = cell->ContentType == cctNumber ? cell->NumberValue : cell->DateTimeValue;
          DropReference(AResult, FParser);
          SetCellNumber(AResult, -v);
          return;
        }
        case cctBool:
          DropReference(AResult, FParser);
          SetError(AResult, errWrongType);
          return;
        // Empty and error cells stay references, so the consumer still finds the cell's error, or
        // reads an empty cell by its own rules.
        default:
          return;
      }
    }
    default:
      DropReference(AResult, FParser);
      SetError(AResult, errWrongType);
      return;
  }
}

PRPNItem TsUMinusExprNode::AsRPN(PRPNItem ANext) {
  return RPNOperator(fekUMinus, FOperand->AsRPN(ANext));
}

void TsUMinusExprNode::WriteString(std::string& AText) {
  WriteSigned('-', *FOperand, AText);
}

// An error passes unchanged, and numbers and cells are scaled, so 50% gives 0.5. Everything else,
// an empty result included, is #VALUE!.
void TsPercentExprNode::Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) {
  FOperand->Evaluate(AContext, AResult);
  AResult.Parser = FParser;
  const TsResultType type = AResult.ResultType;
  if (type == rtError) return;
  if (type == rtInteger || type == rtFloat || type == rtCell) {
    // Read before DropReference, which replaces the sheet that the cell is found through. Should
    // the cell hold no number, a NaN from here becomes #VALUE! in SetFloat.
    const double v = ArgToFloat(AResult);
    DropReference(AResult, FParser);
    SetFloat(AResult, v * 0.01);
    return;
  }
  DropReference(AResult, FParser);
  SetError(AResult, errWrongType);
}

PRPNItem TsPercentExprNode::AsRPN(PRPNItem ANext) {
  return RPNOperator(fekPercent, FOperand->AsRPN(ANext));
}

void TsPercentExprNode::WriteString(std::string& AText) {
  FOperand->WriteString(AText);
  AText += '%';
}

// Turns down an operand whose type already shows that it cannot be a number, such as a text
// constant. The types rtEmpty and rtCell are let through, as their value is known only on
// evaluation.
void TsPercentExprNode::Check() {
  TsUnaryOperationExprNode::Check();
  const TsResultType type = FOperand->NodeType();
  if (type != rtEmpty && type != rtInteger && type != rtFloat && type != rtCell && type != rtError)
    throw EExprParser(Format(rsCannotPercent, ResultTypeName(type), FOperand->AsString()));
}

// A reference stays a reference inside parentheses, so a function that needs the cell itself still
// gets it.
void TsParenthesisExprNode::Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) {
  FOperand->Evaluate(AContext, AResult);
  AResult.Parser = FParser;
}

PRPNItem TsParenthesisExprNode::AsRPN(PRPNItem ANext) {
  return RPNParenthesis(FOperand->AsRPN(ANext));
}

void TsParenthesisExprNode::WriteString(std::string& AText) {
  AText += '(';
  FOperand->WriteString(AText);
  AText += ')';
}

// ----------------------------------------------------------------- binary

TsBinaryOperationExprNode::TsBinaryOperationExprNode(TsExpressionParser* AParser, TsExprNodePtr ALeft,
                                                     TsExprNodePtr ARight)
    : TsExprNode(AParser), FLeft(std::move(ALeft)), FRight(std::move(ARight)) {}

bool TsBinaryOperationExprNode::Has3DLink() {
  return (FLeft && FLeft->Has3DLink()) || (FRight && FRight->Has3DLink());
}

void TsBinaryOperationExprNode::IterateNodes(TsExprNodeProc AProc, void* AData1, void* AData2,
                                             bool& MustRebuildFormulas) {
  // Each side gets a flag of its own, so that a walk on the right that resets its flag cannot wipe
  // out a change reported on the left or by the caller.
  bool leftChanged = false;
  bool rightChanged = false;
  FLeft->IterateNodes(AProc, AData1, AData2, leftChanged);
  FRight->IterateNodes(AProc, AData1, AData2, rightChanged);
  MustRebuildFormulas = MustRebuildFormulas || leftChanged || rightChanged;
}

namespace {

// ArgIsError with the cell already found.
bool IsErrorOperand(const TsExpressionResult& AValue, const TCell* ACell, TsExpressionResult& AResult) {
  // On true, AResult already holds the error and the caller has nothing left to compute.
  if (AValue.ResultType == rtError) {
    SetError(AResult, AValue.ErrorValue);
    return true;
  }
  if (AValue.ResultType == rtCell && ACell && ACell->ContentType == cctError) {
    SetError(AResult, ACell->ErrorValue);
    return true;
  }
  return false;
}

}  // namespace

// Looks the cell up once for the error test and the operator after it. A null cell means either
// that the result is no cell reference or that the cell does not exist; ResultType tells the two
// apart.
void TsExprNode::EvaluateOperand(TsEvaluationContext& AContext, TsExpressionResult& AResult, PCell& ACell) {
  Evaluate(AContext, AResult);
  ACell = AResult.ResultType == rtCell ? ArgToCell(AResult) : nullptr;
}

// Operands go into records of their own, so AResult is written once, by an error or by Calculate.
// The left error wins: #N/A + #REF! gives #N/A.
void TsBinaryOperationExprNode::Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) {
  // An error operand ends the evaluation: a call on the right is not made.
  TsExpressionResult left;
  left.Worksheet = FParser->Worksheet();
  PCell leftCell;
  FLeft->EvaluateOperand(AContext, left, leftCell);
  if (!IsErrorOperand(left, leftCell, AResult)) {
    TsExpressionResult right;
    right.Worksheet = left.Worksheet;
    PCell rightCell;
    FRight->EvaluateOperand(AContext, right, rightCell);
    if (!IsErrorOperand(right, rightCell, AResult)) {
      AResult.Worksheet = FParser->Worksheet();
      Calculate({left, leftCell}, {right, rightCell}, AResult);
    }
  }
  AResult.Parser = FParser;
}

// The inner call runs first, so the items stand in postfix order: left operand, right operand,
// operator.
PRPNItem TsBinaryOperationExprNode::AsRPN(PRPNItem ANext) {
  return RPNOperator(OperatorKind(), FRight->AsRPN(FLeft->AsRPN(ANext)));
}

// Adds no parentheses of its own. Grouping survives because written parentheses are nodes in the
// tree; a tree built without them would read back with another meaning.
void TsBinaryOperationExprNode::WriteString(std::string& AText) {
  FLeft->WriteString(AText);
  AText += OperatorText();
  FRight->WriteString(AText);
}

namespace {

// The value views of the operators with the referenced cell found once; they
// read a cell as ArgToFloat, ArgIsEmpty and ArgIsString do.
double NumberView(const TsExprOperand& AOperand) {
  // NaN is the signal for an operand that is no number, and the callers must test for it. A
  // missing or empty cell counts as 0 and a TRUE cell as 1.
  if (AOperand.Value.ResultType != rtCell) return ArgToFloat(AOperand.Value);
  const TCell* cell = AOperand.Cell;
  if (!cell) return 0;
  switch (cell->ContentType) {
    case cctNumber:
      return cell->NumberValue;
    case cctDateTime:
      return cell->DateTimeValue;
    case cctBool:
      return cell->BoolValue ? 1 : 0;
    case cctUTF8String: {
      // Text is read with the settings of the workbook that holds the cell, so where the comma is
      // the decimal separator, 1,5 gives 1.5.
      const TsWorksheet* sheet = AOperand.Value.Worksheet;
      const TsWorkbook* book = sheet ? sheet->Workbook() : nullptr;
      double v;
      return TryStrToFloat(cell->Text(), v, book ? book->FormatSettings() : DefaultFormatSettings())
                 ? v
                 : std::numeric_limits<double>::quiet_NaN();
    }
    case cctError:
      return std::numeric_limits<double>::quiet_NaN();
    default:
      return 0;
  }
}

bool EmptyView(const TsExprOperand& AOperand) {
  if (AOperand.Value.ResultType != rtCell) return ArgIsEmpty(AOperand.Value);
  const TCell* cell = AOperand.Cell;
  // A cell with an empty text counts as empty too, so it equals a cell that does not exist.
  return !cell || cell->ContentType == cctEmpty ||
         (cell->ContentType == cctUTF8String && cell->Text().empty());
}

// Tells whether the operand is text by its type, not by its look: a cell with the number 5 is not
// text. AText is set on success only.
bool TextView(const TsExprOperand& AOperand, std::string& AText) {
  if (AOperand.Value.ResultType == rtCell) {
    if (!AOperand.Cell || AOperand.Cell->ContentType != cctUTF8String) return false;
    AText = AOperand.Cell->Text();
    return true;
  }
  if (!ArgIsString(AOperand.Value)) return false;
  AText = ArgToString(AOperand.Value);
  return true;
}

enum class TCompareKind : uint8_t { Empty, Text, Number };

// How two operands compare: the empty rule, then text against text, then numbers.
struct TComparison {
  bool LeftEmpty = false;
  bool RightEmpty = false;
  // TextOrder has a meaning for the kind Text alone, and Left and Right for Number alone;
  // otherwise they keep their zeros and must not be compared.
  int TextOrder = 0;
  double Left = 0;
  double Right = 0;
  TCompareKind Kind = TCompareKind::Number;
};

// Picks the rule for all six comparison operators. A text cell 10 against the number 9 compares as
// numbers, so it is greater; against a text cell 9 it compares as text, where the byte 1 comes
// before 9, so it is less.
TComparison Compare(const TsExprOperand& ALeft, const TsExprOperand& ARight) {
  TComparison c;
  c.LeftEmpty = EmptyView(ALeft);
  c.RightEmpty = EmptyView(ARight);
  std::string l, r;
  // One empty side is enough for this rule, and no value is read. A missing cell is thus not equal
  // to a cell holding 0, although NumberView would make both 0.
  if (c.LeftEmpty || c.RightEmpty) {
    c.Kind = TCompareKind::Empty;
  } else if (TextView(ALeft, l) && TextView(ARight, r)) {
    c.Kind = TCompareKind::Text;
    // Byte order of the UTF-8 texts: std::string compares as unsigned char.
    c.TextOrder = l.compare(r);
  } else {
    c.Left = NumberView(ALeft);
    c.Right = NumberView(ARight);
  }
  return c;
}

// Text that is no number arrives here as NaN. Compared with 5 it is not equal, and none of the
// four order operators holds either.
bool NumbersValid(const TComparison& AC) {
  return !std::isnan(AC.Left) && !std::isnan(AC.Right);
}

bool EqualResult(const TsExprOperand& ALeft, const TsExprOperand& ARight) {
  const TComparison c = Compare(ALeft, ARight);
  switch (c.Kind) {
    case TCompareKind::Empty:
      return c.LeftEmpty && c.RightEmpty;
    case TCompareKind::Text:
      return c.TextOrder == 0;
    default:
      return NumbersValid(c) && c.Left == c.Right;
  }
}

}  // namespace

void TsEqualExprNode::Calculate(const TsExprOperand& ALeft, const TsExprOperand& ARight,
                                TsExpressionResult& AResult) {
  SetBoolean(AResult, EqualResult(ALeft, ARight));
}

void TsNotEqualExprNode::Calculate(const TsExprOperand& ALeft, const TsExprOperand& ARight,
                                   TsExpressionResult& AResult) {
  // Being the plain negation, it gives TRUE for operands that cannot be compared, as for an empty
  // one against a number.
  SetBoolean(AResult, !EqualResult(ALeft, ARight));
}

void TsLessExprNode::Calculate(const TsExprOperand& ALeft, const TsExprOperand& ARight,
                               TsExpressionResult& AResult) {
  const TComparison c = Compare(ALeft, ARight);
  // With an empty operand the value stays false: nothing is less than an empty cell, nor an empty
  // cell less than anything.
  bool value = false;
  if (c.Kind == TCompareKind::Text)
    value = c.TextOrder < 0;
  else if (c.Kind == TCompareKind::Number)
    value = NumbersValid(c) && c.Left < c.Right;
  SetBoolean(AResult, value);
}

void TsGreaterExprNode::Calculate(const TsExprOperand& ALeft, const TsExprOperand& ARight,
                                  TsExpressionResult& AResult) {
  const TComparison c = Compare(ALeft, ARight);
  // False for an empty operand on either side, as with the less operator.
  bool value = false;
  if (c.Kind == TCompareKind::Text)
    value = c.TextOrder > 0;
  else if (c.Kind == TCompareKind::Number)
    value = NumbersValid(c) && c.Left > c.Right;
  SetBoolean(AResult, value);
}

void TsGreaterEqualExprNode::Calculate(const TsExprOperand& ALeft, const TsExprOperand& ARight,
                                       TsExpressionResult& AResult) {
  const TComparison c = Compare(ALeft, ARight);
  // Not to be shortened to the negation of less: with one empty operand, or with text that is no
  // number, less and greater-or-equal are both false. Two empty operands are equal and give true.
  bool value;
  if (c.Kind == TCompareKind::Empty)
    value = c.LeftEmpty && c.RightEmpty;
  else if (c.Kind == TCompareKind::Text)
    value = c.TextOrder >= 0;
  else
    value = NumbersValid(c) && c.Left >= c.Right;
  SetBoolean(AResult, value);
}

void TsLessEqualExprNode::Calculate(const TsExprOperand& ALeft, const TsExprOperand& ARight,
                                    TsExpressionResult& AResult) {
  const TComparison c = Compare(ALeft, ARight);
  // Follows the same empty rule: true when both sides are empty, false when just one is.
  bool value;
  if (c.Kind == TCompareKind::Empty)
    value = c.LeftEmpty && c.RightEmpty;
  else if (c.Kind == TCompareKind::Text)
    value = c.TextOrder <= 0;
  else
    value = NumbersValid(c) && c.Left <= c.Right;
  SetBoolean(AResult, value);
}

void TsConcatExprNode::Calculate(const TsExprOperand& ALeft, const TsExprOperand& ARight,
                                 TsExpressionResult& AResult) {
  // Works from the values alone; the cells found for the operands are not needed here.
  AResult.StringValue = ArgToString(ALeft.Value);
  AResult.StringValue += ArgToString(ARight.Value);
  AResult.ResultType = rtString;
}

// The left operand's type stands for the whole operation. It is an estimate made before
// evaluation, whose result is a float or an error.
TsResultType TsMathOperationExprNode::NodeType() {
  return FLeft ? FLeft->NodeType() : rtEmpty;
}

void TsMathOperationExprNode::Calculate(const TsExprOperand& ALeft, const TsExprOperand& ARight,
                                        TsExpressionResult& AResult) {
  const double l = NumberView(ALeft);
  const double r = NumberView(ARight);
  // The shared gate of the arithmetic operators: Compute never sees NaN, though it may get an
  // infinite operand.
  if (std::isnan(l) || std::isnan(r)) {
    SetError(AResult, errWrongType);
    return;
  }
  Compute(l, r, AResult);
}

void TsAddExprNode::Compute(double ALeft, double ARight, TsExpressionResult& AResult) {
  // The result is a float even for whole operands, so 1 + 2 gives 3 as rtFloat.
  SetFloat(AResult, Checked(ALeft + ARight, ALeft, ARight));
}

void TsSubtractExprNode::Compute(double ALeft, double ARight, TsExpressionResult& AResult) {
  SetFloat(AResult, Checked(ALeft - ARight, ALeft, ARight));
}

void TsMultiplyExprNode::Compute(double ALeft, double ARight, TsExpressionResult& AResult) {
  SetFloat(AResult, Checked(ALeft * ARight, ALeft, ARight));
}

void TsDivideExprNode::Compute(double ALeft, double ARight, TsExpressionResult& AResult) {
  // Tested first, so that 1/0 and 0/0 both become #DIV/0! as a value and do not reach Checked,
  // which would throw. Negative zero equals 0 and is caught as well.
  if (ARight == 0) {
    SetError(AResult, errDivideByZero);
    return;
  }
  SetFloat(AResult, Checked(ALeft / ARight, ALeft, ARight));
}

// The order of the cases matters: exponent 0 gives 1 for every base, 0 included, before the test
// for base 0 is made. After the second case, a zero base can only have a negative exponent.
void TsPowerExprNode::Compute(double ALeft, double ARight, TsExpressionResult& AResult) {
  if (ARight == 0) {
    SetFloat(AResult, 1);
    return;
  }
  if (ALeft == 0 && ARight > 0) {
    SetFloat(AResult, 0);
    return;
  }
  // Whole exponents are worked out by repeated squaring, which also allows negative bases. The
  // limit keeps the cast in range and the loop to at most 31 rounds. For 3^5, value becomes 3 and
  // base 9, then base 81, then value 3 * 81 = 243.
  if (ARight == std::trunc(ARight) && std::fabs(ARight) <= std::numeric_limits<int32_t>::max()) {
    double base = ALeft;
    int64_t n = static_cast<int64_t>(ARight);
    if (n < 0) {
      if (base == 0) throw EZeroDivide(std::string(rsZeroDivide));
      // A negative exponent inverts the base and then counts up: 2^-3 becomes 0.5^3 = 0.125. The
      // inverse of a tiny base can overflow, hence the check.
      base = Checked(1 / base, 1, base);
      n = -n;
    }
    double value = 1;
    while (n) {
      if (n & 1) value *= base;
      n >>= 1;
      // The squaring after the last bit is skipped, as nothing would use its result.
      if (n) base *= base;
    }
    // Checked against the original operands, so 10^400 throws EOverflow, whichever multiplication
    // became infinite.
    SetFloat(AResult, Checked(value, ALeft, ARight));
    return;
  }
  // What remains are fractional or very large exponents, computed through the logarithm, which
  // needs a base above 0. A negative base has no real result for a fractional exponent: (-8)^0.5
  // throws EInvalidOp.
  if (ALeft < 0) throw EInvalidOp(std::string(rsInvalidOp));
  if (ALeft == 0) throw EZeroDivide(std::string(rsZeroDivide));
  SetFloat(AResult, Checked(std::exp(ARight * std::log(ALeft)), ALeft, ARight));
}

// -------------------------------------------------------------- constants

TsConstExprNode::TsConstExprNode(TsExpressionParser* AParser, std::string AValue) : TsExprNode(AParser) {
  FValue.ResultType = rtString;
  FValue.StringValue = std::move(AValue);
}

TsConstExprNode::TsConstExprNode(TsExpressionParser* AParser, int64_t AValue) : TsExprNode(AParser) {
  SetInteger(FValue, AValue);
}

TsConstExprNode::TsConstExprNode(TsExpressionParser* AParser, double AValue) : TsExprNode(AParser) {
  // Stored directly, not through SetFloat, so an infinite or undefined value keeps its type and
  // WriteString can give it a readable form.
  FValue.ResultType = rtFloat;
  FValue.FloatValue = AValue;
}

TsConstExprNode::TsConstExprNode(TsExpressionParser* AParser, bool AValue) : TsExprNode(AParser) {
  SetBoolean(FValue, AValue);
}

TsConstExprNode::TsConstExprNode(TsExpressionParser* AParser, TsErrorValue AValue) : TsExprNode(AParser) {
  SetError(FValue, AValue);
}

// Accepts a text that contains one of the spellings anywhere, so surrounding characters do no
// harm. The first match in table order wins, and a text with none of them throws.
std::unique_ptr<TsConstExprNode> TsConstExprNode::FromErrorText(TsExpressionParser* AParser,
                                                                std::string_view AText) {
  static constexpr std::pair<std::string_view, TsErrorValue> kErrors[] = {
      {"#NULL!", errEmptyIntersection},
      {"#DIV/0!", errDivideByZero},
      {"#VALUE!", errWrongType},
      {"#REF!", errIllegalRef},
      {"#NAME?", errWrongName},
      {"#NUM!", errOverflow},
      {"#N/A", errArgError},
      {"#FORMULA?", errFormulaNotSupported}};
  for (const auto& [text, error] : kErrors)
    if (AText.find(text) != std::string_view::npos) return std::make_unique<TsConstExprNode>(AParser, error);
  throw EExprParser(std::string(rsUnknownErrorType));
}

void TsConstExprNode::Evaluate(TsEvaluationContext& /*AContext*/, TsExpressionResult& AResult) {
  AResult.ResultType = FValue.ResultType;
  // One copy of these bytes covers every value type, because the number, boolean and error fields
  // share storage with CellRange. The text lies outside and is copied on its own.
  std::memcpy(&AResult.CellRange, &FValue.CellRange, sizeof(FValue.CellRange));
  AResult.StringValue = FValue.StringValue;
  AResult.Parser = FParser;
}

PRPNItem TsConstExprNode::AsRPN(PRPNItem ANext) {
  switch (FValue.ResultType) {
    case rtBoolean:
      return RPNBool(FValue.BooleanValue, ANext);
    case rtInteger:
      return RPNInteger(FValue.IntegerValue, ANext);
    case rtFloat:
      return RPNNumber(FValue.FloatValue, ANext);
    case rtError:
      return RPNErr(FValue.ErrorValue, ANext);
    // The constructors make no other type, so what is left is text.
    default:
      return RPNString(FValue.StringValue, ANext);
  }
}

// Writes the constant so that parsing the text gives it back. Floats use the parser's current
// settings, so the decimal separator follows the dialect.
void TsConstExprNode::WriteString(std::string& AText) {
  switch (FValue.ResultType) {
    case rtBoolean:
      AText += FValue.BooleanValue ? "TRUE" : "FALSE";
      return;
    case rtInteger:
      AText += IntToStr(FValue.IntegerValue);
      return;
    case rtFloat:
      // A value without number text (from a token formula) must still read back.
      if (!std::isfinite(FValue.FloatValue))
        AText += GetErrorValueStr(errOverflow);
      else
        AText += FloatToStr(FValue.FloatValue, FParser->FormatSettings());
      return;
    // The test below depends on the order of the error values: those from errEmptyIntersection up
    // to, but not including, errFormulaNotSupported have their own text, and all others are
    // written as #FORMULA?.
    case rtError:
      // The unsupported-formula error is written in its readable spelling.
      if (FValue.ErrorValue >= errEmptyIntersection && FValue.ErrorValue < errFormulaNotSupported)
        AText += GetErrorValueStr(FValue.ErrorValue);
      else
        AText += "#FORMULA?";
      return;
    default:
      // Quotes inside the text are doubled: say "hi" is written as "say ""hi""".
      AText += '"';
      for (const char c : FValue.StringValue) {
        AText += c;
        if (c == '"') AText += '"';
      }
      AText += '"';
      return;
  }
}

void TsMissingArgExprNode::Evaluate(TsEvaluationContext& AContext, TsExpressionResult& AResult) {
  // The formula's own cell, for functions that fall back to it.
  TsWorksheet* sheet = FParser->Worksheet();
  AResult.ResultType = rtMissingArg;
  AResult.Worksheet = sheet;
  // Where the formula stands now: rows or columns may have moved it since it was parsed. A
  // shared tree serves the formula its row shift leads to.
  const TsFormula* formula = AContext.CurrentFormula();
  // If the formula being calculated owns this parser, its present position counts. Otherwise the
  // parser's row is shifted: a tree at row 10 serving a formula five rows down gives row 15, while
  // the column needs no shift.
  const bool own = formula && formula->Parser.get() == FParser;
  AResult.CellRow = own ? formula->Row : static_cast<uint32_t>(FParser->Row() + FParser->RowShift());
  AResult.CellCol = own ? formula->Col : static_cast<uint32_t>(FParser->Col());
  AResult.CellSheetIndex = sheet ? sheet->GetIndex() : -1;
  AResult.CellSheetName = sheet ? sheet->Name() : std::string();
  AResult.Parser = FParser;
}

PRPNItem TsMissingArgExprNode::AsRPN(PRPNItem ANext) {
  return RPNMissingArg(ANext);
}

// Returns true at the first node that satisfies the predicate, and false for a null root. The
// explicit stack keeps deep trees from using up the call stack. Nodes come off it last pushed
// first, so a right operand is tested before the left one and the predicate must not count on text
// order.
bool AnyNodeOfTree(TsExprNode* ARoot, const std::function<bool(TsExprNode*)>& APredicate) {
  std::vector<TsExprNode*> stack;
  if (ARoot) stack.push_back(ARoot);
  while (!stack.empty()) {
    TsExprNode* node = stack.back();
    stack.pop_back();
    if (APredicate(node)) return true;
    // Children are taken from function, unary and binary nodes. A node of another type is tested
    // itself but not entered.
    if (auto* call = dynamic_cast<TsFunctionExprNode*>(node)) {
      for (int32_t i = 0; i < call->ArgumentCount(); ++i) stack.push_back(call->Argument(i));
    } else if (auto* unary = dynamic_cast<TsUnaryOperationExprNode*>(node)) {
      stack.push_back(unary->Operand());
    } else if (auto* binary = dynamic_cast<TsBinaryOperationExprNode*>(node)) {
      stack.push_back(binary->Left());
      stack.push_back(binary->Right());
    }
  }
  return false;
}

}  // namespace celvane
