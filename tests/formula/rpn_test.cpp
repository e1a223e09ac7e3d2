/*
 * Builds formulas token by token and checks them as flat token arrays, as the expression trees
 * made from those arrays, and as evaluated or rendered results. The RPN makers chain items into a
 * linked list, CreateRPNFormula turns the list into an array, and the fixture's Tree and Eval
 * carry an array on to a node tree and a value. The fixture registers its functions and fills its
 * two-sheet workbook before a test builds a tree. Lists that cannot form a tree must end in
 * EExprParser, while spare tokens below the root are tolerated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "formula/dozEvalContext.h"
#include "formula/dozExprErrors.h"
#include "formula/dozExprNodes.h"
#include "formula/dozExprParser.h"
#include "formula/dozFuncRegistry.h"
#include "formula/dozRPN.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

// Row and column both relative, so a reference with these flags renders without dollar signs, as
// in A1.
const TsRelFlags Rel{rfRelRow, rfRelCol};

// One element, its item freed.
TsFormulaElement Elem(PRPNItem AItem) {
  // Copied out first, because the item that holds the element is gone after the next call.
  TsFormulaElement e = AItem->FE;
  DestroyRPNFormula(AItem);
  return e;
}

// Accepts however many arguments arrive, as the repeatable parameter "F+" requires; with none the
// sum is 0.
void Sum(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  double sum = 0;
  for (const TsExpressionResult& arg : AArgs) sum += ArgToFloat(arg);
  AResult = FloatResult(sum);
}

// Reads AArgs[0] directly and so depends on being registered with exactly one fixed parameter.
void Abs(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  AResult = FloatResult(std::fabs(ArgToFloat(AArgs[0])));
}

// Returns the number of arguments instead of a value, so a test can see how many tokens the
// function took.
void Count(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  AResult = IntegerResult(static_cast<int32_t>(AArgs.size()));
}

// Token lists in the order a file gives them: each item is made with the one
// made before it as ANext, the list is reversed into creation order.
class RPNFixture : public ::testing::Test {
 protected:
  RPNFixture() {
    TsBuiltInExpressionManager* registry = GetBuiltInExpressionManager();
    registry->AddFunction(bcMath, "SUM", 'F', "F+", 4, Sum);
    registry->AddFunction(bcMath, "ABS", 'F', "F", 24, Abs);
    // A capital letter is a required argument and a lower-case one may be left out: LOGX accepts
    // one or two, and three are refused below.
    registry->AddFunction(bcMath, "LOGX", 'F', "Ff", -1, Count);
    // Needs at least two arguments; the tests below rely on a single one being refused.
    registry->AddFunction(bcLogical, "PAIRS", 'I', "B?+", -1, Count);
    sheet = book.AddWorksheet("Sheet1");
    sheet2 = book.AddWorksheet("Sheet2");
    // The 8 in Sheet2!A1 is what a reference with sheet index 1 must fetch. Sheet1 gets no value
    // here, so reading the wrong sheet would show.
    sheet2->GetCell(0, 0)->ContentType = cctNumber;
    sheet2->GetCell(0, 0)->SetNumber(8);
    parser = std::make_unique<TsSpreadsheetParser>(sheet, 5, 5);
  }

  // An empty formula gives nullptr, a malformed one raises EExprParser.
  TsExprNodePtr Tree(const TsRPNFormula& AFormula) { return RPNFormulaToExprTree(*parser, AFormula); }

  // Builds the tree and evaluates it with Sheet1 as the result's worksheet. EXPECT_NE only records
  // a failure and goes on, so root is tested again before it is used.
  TsExpressionResult Eval(const TsRPNFormula& AFormula) {
    TsExprNodePtr root = Tree(AFormula);
    EXPECT_NE(nullptr, root);
    TsExpressionResult result;
    result.Worksheet = sheet;
    TsEvaluationContext context(&book);
    if (root) root->Evaluate(context, result);
    return result;
  }

  // Members are built in this order and destroyed in reverse: the scope stands before the
  // constructor body fetches the manager and outlives the rest, and the parser goes before the
  // book that owns its sheet.
  TsBuiltInExpressionManagerScope scope{true};
  TsWorkbook book;
  TsWorksheet* sheet;
  TsWorksheet* sheet2;
  std::unique_ptr<TsSpreadsheetParser> parser;
};

TEST(RPNItems, ListBecomesArrayInCreationOrder) {
  PRPNItem list = RPNNumber(1, nullptr);
  list = RPNNumber(2, list);
  list = RPNOperator(fekAdd, list);
  // The head of the list is now the operator, the item made last. Reversing gives 1, 2, +, which
  // is the order the tree builder expects.
  const TsRPNFormula formula = CreateRPNFormula(list, true);
  ASSERT_EQ(3u, formula.size());
  EXPECT_EQ(fekNum, formula[0].Kind);
  EXPECT_EQ(1.0, formula[0].FloatData);
  EXPECT_EQ(fekNum, formula[1].Kind);
  EXPECT_EQ(2.0, formula[1].FloatData);
  EXPECT_EQ(fekAdd, formula[2].Kind);

  // Without reversing, the list's own order: the head first.
  const TsRPNFormula forward = CreateRPNFormula(RPNString("a", RPNInteger(7, nullptr)), false);
  ASSERT_EQ(2u, forward.size());
  EXPECT_EQ("a", forward[0].TextData);
  EXPECT_EQ(7, forward[1].IntData);
  EXPECT_TRUE(CreateRPNFormula(nullptr, true).empty());
}

TEST(RPNItems, MakersFillTheirFieldsOnly) {
  // With nested calls the innermost item is made first, yet without reversing it lands last:
  // RPNCellRange3D is f[0] and RPNMissingArg is f[6].
  const TsRPNFormula f = CreateRPNFormula(
      RPNCellRange3D(
          1, 2, 3, 4, 5, 6, {rfRelRow2},
          RPNCellValue3D(
              7, 8, 9, Rel,
              RPNErr(errArgError,
                     RPNBool(true, RPNFunc("SUM", 3, RPNFuncVarArgs("ABS", RPNMissingArg(nullptr))))))),
      false);
  ASSERT_EQ(7u, f.size());
  EXPECT_EQ(fekCellRange3d, f[0].Kind);
  EXPECT_EQ(1, f[0].Sheet);
  EXPECT_EQ(2, f[0].Row);
  EXPECT_EQ(3, f[0].Col);
  EXPECT_EQ(4, f[0].Sheet2);
  EXPECT_EQ(5, f[0].Row2);
  EXPECT_EQ(6, f[0].Col2);
  EXPECT_EQ(TsRelFlags{rfRelRow2}, f[0].RefFlags);
  EXPECT_EQ(fekCell3d, f[1].Kind);
  EXPECT_EQ(7, f[1].Sheet);
  // A token for a single cell leaves the second sheet at -1, meaning there is none.
  EXPECT_EQ(-1, f[1].Sheet2);
  EXPECT_EQ(Rel, f[1].RefFlags);
  EXPECT_EQ(fekErr, f[2].Kind);
  EXPECT_EQ(errArgError, f[2].IntData);
  EXPECT_EQ(fekBool, f[3].Kind);
  // A boolean travels in FloatData, true as 1.0, not in IntData.
  EXPECT_EQ(1.0, f[3].FloatData);
  EXPECT_EQ(fekFunc, f[4].Kind);
  EXPECT_EQ("SUM", f[4].FunctionName);
  EXPECT_EQ(3, f[4].ArgCount);
  // RPNFuncVarArgs is given no count, so the token carries 255 in its place.
  EXPECT_EQ(255, f[5].ArgCount);
  EXPECT_EQ(fekMissingArg, f[6].Kind);
  EXPECT_EQ(0, f[6].Row);
  EXPECT_TRUE(f[6].FunctionName.empty());

  // This list never goes through CreateRPNFormula, so it is freed by hand. It also runs the makers
  // for references and parentheses that the list above leaves out.
  DestroyRPNFormula(RPNCellRef(1, 1, Rel, RPNCellRange(0, 0, 1, 1, Rel, RPNParenthesis(nullptr))));
}

TEST_F(RPNFixture, OnePlusTwoRoundTrips) {
  const TsRPNFormula onePlusTwo =
      CreateRPNFormula(RPNOperator(fekAdd, RPNNumber(2, RPNNumber(1, nullptr))), true);
  const TsExpressionResult r = Eval(onePlusTwo);
  EXPECT_EQ(rtFloat, r.ResultType);
  EXPECT_DOUBLE_EQ(3, r.FloatValue);

  parser->SetExpression(fdExcelA1, "1+2");
  const TsRPNFormula fromText = parser->GetRPNFormula();
  ASSERT_EQ(3u, fromText.size());
  // Whole numbers in a text become integer tokens with IntData, whereas RPNNumber above makes
  // fekNum tokens with FloatData.
  EXPECT_EQ(fekInteger, fromText[0].Kind);
  EXPECT_EQ(1, fromText[0].IntData);
  EXPECT_EQ(2, fromText[1].IntData);
  EXPECT_EQ(fekAdd, fromText[2].Kind);

  parser->SetRPNFormula(onePlusTwo);
  EXPECT_DOUBLE_EQ(3, parser->Evaluate().FloatValue);
}

TEST_F(RPNFixture, OperandsKeepTheirOrder) {
  struct TCase {
    TsFEKind Kind;
    double Expected;
  };
  // Each operator gives another result when its operands are swapped: 1-2 is -1 but 2-1 is 1, and
  // 1/2 is 0.5 but 2/1 is 2. The token right before the operator must therefore become the right
  // operand.
  const TCase cases[] = {{fekSub, -1}, {fekDiv, 0.5}, {fekPower, 1}, {fekLess, 1}, {fekGreaterEqual, 0}};
  for (const TCase& c : cases) {
    const TsExpressionResult r =
        Eval({Elem(RPNNumber(1, nullptr)), Elem(RPNNumber(2, nullptr)), Elem(RPNOperator(c.Kind, nullptr))});
    // ArgToFloat lets the comparisons share the table, true counting as 1 and false as 0.
    EXPECT_DOUBLE_EQ(c.Expected, ArgToFloat(r)) << int(c.Kind);
  }
}

TEST_F(RPNFixture, TreeRendersAsTheTokensSay) {
  struct TCase {
    TsRPNFormula Tokens;
    const char* Text;
  };
  // In the first case % takes only the 50, * joins A1 with 50%, the parenthesis token wraps the
  // product and the minus comes last, so it stands outermost. Parentheses appear only where a
  // token asks for them. Empty flags make a reference absolute, hence $A$1:$B$3.
  const std::vector<TCase> cases = {
      {{Elem(RPNCellValue(0, 0, Rel, nullptr)), Elem(RPNNumber(50, nullptr)),
        Elem(RPNOperator(fekPercent, nullptr)), Elem(RPNOperator(fekMul, nullptr)),
        Elem(RPNParenthesis(nullptr)), Elem(RPNOperator(fekUMinus, nullptr))},
       "-(A1*50%)"},
      {{Elem(RPNCellRef3D(1, 0, 0, Rel, nullptr))}, "Sheet2!A1"},
      {{Elem(RPNCellRange3D(0, 0, 0, 1, 2, 1, {}, nullptr))}, "Sheet1:Sheet2!$A$1:$B$3"},
      {{Elem(RPNCellRange(0, 0, 9, 0, {rfRelRow, rfRelCol, rfRelRow2, rfRelCol2}, nullptr)),
        Elem(RPNFunc("SUM", 1, nullptr))},
       "SUM(A1:A10)"},
      {{Elem(RPNString("a\"b", nullptr)), Elem(RPNBool(false, nullptr)),
        Elem(RPNOperator(fekConcat, nullptr))},
       "\"a\"\"b\"&FALSE"},
      {{Elem(RPNErr(errDivideByZero, nullptr)), Elem(RPNMissingArg(nullptr)),
        Elem(RPNFunc("LOGX", 2, nullptr))},
       "LOGX(#DIV/0!,)"},
  };
  for (const TCase& c : cases) {
    TsExprNodePtr root = Tree(c.Tokens);
    // Has to be an ASSERT, since the next check dereferences root.
    ASSERT_NE(nullptr, root) << c.Text;
    // A quote inside a string is doubled, so a"b is written "a""b", and a missing argument leaves
    // nothing behind its comma.
    EXPECT_EQ(c.Text, root->AsString());
  }
}

TEST_F(RPNFixture, ArgumentCountsComeFromLettersOrToken) {
  auto args = [](int n) {
    TsRPNFormula f;
    // The values are -1, -2 and so on, so that ABS visibly changes what it gets and the result
    // tells which token was taken.
    for (int i = 1; i <= n; ++i) f.push_back(Elem(RPNNumber(-i, nullptr)));
    return f;
  };
  TsRPNFormula sum3 = args(3);
  sum3.push_back(Elem(RPNFunc("sum", 3, nullptr)));  // names match in any case
  EXPECT_DOUBLE_EQ(-6, ArgToFloat(Eval(sum3)));

  // ABS has one fixed argument, whatever the token says; the rest lies below the root.
  for (uint8_t count : {uint8_t(0), uint8_t(3), RPNVarArgsCount}) {
    // The tokens are -1, -2, -3, ABS. ABS takes only the nearest one, -3, which gives 3 for each
    // of the counts.
    TsRPNFormula abs = args(3);
    abs.push_back(Elem(RPNFunc("ABS", count, nullptr)));
    EXPECT_DOUBLE_EQ(3, ArgToFloat(Eval(abs))) << int(count);
  }

  TsRPNFormula logOne = args(1);
  logOne.push_back(Elem(RPNFunc("LOGX", 1, nullptr)));  // the optional second argument left out
  EXPECT_EQ(1, Eval(logOne).IntegerValue);
}

TEST_F(RPNFixture, ReferencesBecomeCellsRangesOrRefErrors) {
  const TsExpressionResult cell = Eval({Elem(RPNCellValue(0, 0, Rel, nullptr))});
  EXPECT_EQ(rtCell, cell.ResultType);

  TsFormulaElement negative = Elem(RPNCellValue(0, 0, Rel, nullptr));
  // A row outside the sheet is no parser error: the tree is still built, evaluates to
  // errIllegalRef and renders as #REF!.
  negative.Row = -1;
  const TsExpressionResult ref = Eval({negative});
  EXPECT_EQ(rtError, ref.ResultType);
  EXPECT_EQ(errIllegalRef, ref.ErrorValue);
  EXPECT_EQ("#REF!", Tree({negative})->AsString());

  // A 3-D cell reference reads the cell of the named sheet, like a 3-D value.
  for (TsFEKind kind : {fekCell3d, fekCellRef3d}) {
    TsFormulaElement e = Elem(RPNCellValue3D(1, 0, 0, Rel, nullptr));
    // Changing only the kind keeps all other fields equal, so both kinds must lead to the same
    // cell.
    e.Kind = kind;
    TsExprNodePtr root = Tree({e});
    EXPECT_TRUE(root->Has3DLink());
    // No worksheet is set in this result, so the 8 has to come from the sheet index in the token.
    TsExpressionResult r;
    TsEvaluationContext context(&book);
    root->Evaluate(context, r);
    EXPECT_DOUBLE_EQ(8, ArgToFloat(r));
  }
  // No tokens means no tree, which is not treated as an error.
  EXPECT_TRUE(Tree({}) == nullptr);
}

TEST_F(RPNFixture, HostileTokenListsRaiseParserErrors) {
  TsFormulaElement unknownKind = Elem(RPNNumber(1, nullptr));
  // The element is made valid and then altered, which gives a kind the makers were not asked for.
  unknownKind.Kind = static_cast<TsFEKind>(200);
  TsFormulaElement offset = Elem(RPNNumber(1, nullptr));
  offset.Kind = fekCellOffset;
  TsFormulaElement badError = Elem(RPNErr(errOK, nullptr));
  badError.IntData = 99;
  const TsFormulaElement one = Elem(RPNNumber(1, nullptr));
  const TsFormulaElement plus = Elem(RPNOperator(fekAdd, nullptr));

  struct TCase {
    const char* Name;
    TsRPNFormula Tokens;
  };
  // The workbook has two sheets, so 0 and 1 are the valid indexes, and 2, 9 and -1 fall outside.
  // In "too few inside the tree" the bad call is the left operand of the plus, so the error must
  // also surface from below the root.
  const std::vector<TCase> cases = {
      {"operator alone", {plus}},
      {"one operand short", {one, plus}},
      {"unary without operand", {Elem(RPNOperator(fekUMinus, nullptr))}},
      {"function runs out", {one, Elem(RPNFunc("SUM", 2, nullptr))}},
      {"unknown kind", {unknownKind}},
      {"unknown kind as operand", {unknownKind, one, plus}},
      {"offset reference", {offset}},
      {"union operator", {one, one, Elem(RPNOperator(fekList, nullptr))}},
      {"sheet index beyond the workbook", {Elem(RPNCellValue3D(2, 0, 0, Rel, nullptr))}},
      {"negative sheet index", {Elem(RPNCellRef3D(-1, 0, 0, Rel, nullptr))}},
      {"range to a missing last sheet", {Elem(RPNCellRange3D(0, 0, 0, 9, 1, 1, Rel, nullptr))}},
      {"unknown function", {one, Elem(RPNFunc("NOSUCH", 1, nullptr))}},
      {"too few for a variable count", {one, Elem(RPNFunc("PAIRS", 1, nullptr))}},
      {"too many for optional letters", {one, one, one, Elem(RPNFunc("LOGX", 3, nullptr))}},
      {"too few inside the tree", {one, Elem(RPNFunc("PAIRS", 1, nullptr)), one, plus}},
      {"error code outside the enumeration", {badError}},
  };
  for (const TCase& c : cases) {
    EXPECT_THROW(Tree(c.Tokens), EExprParser) << c.Name;
  }
  // EXPECT_THROW does not hand out the exception, so its text is checked in a second run. Both
  // lists also stand in the table above, which already demands that they throw.
  try {
    Tree({one, Elem(RPNFunc("NOSUCH", 1, nullptr))});
  } catch (const EExprParser& e) {
    EXPECT_STREQ("Unknown identifier: NOSUCH", e.what());
  }
  try {
    Tree({one, Elem(RPNFunc("PAIRS", 1, nullptr))});
  } catch (const EExprParser& e) {
    EXPECT_STREQ("Invalid argument count for function PAIRS", e.what());
  }
}

TEST_F(RPNFixture, LeftoverTokensBelowTheRootAreIgnored) {
  // The tree is built from the last token: the minus takes 2 and 1 and gives -1. The 5 and the
  // plus before it are never reached, so the plus without operands raises nothing.
  const TsRPNFormula f = {Elem(RPNOperator(fekAdd, nullptr)), Elem(RPNNumber(5, nullptr)),
                          Elem(RPNNumber(1, nullptr)), Elem(RPNNumber(2, nullptr)),
                          Elem(RPNOperator(fekSub, nullptr))};
  EXPECT_DOUBLE_EQ(-1, ArgToFloat(Eval(f)));
}

TEST_F(RPNFixture, DeepTokenListsAreRefusedWithoutRecursion) {
  TsRPNFormula deep = {Elem(RPNNumber(1, nullptr))};
  // The number and MaxExprDepth - 1 signs form a chain exactly MaxExprDepth nodes deep, which must
  // still be accepted.
  for (int i = 0; i < MaxExprDepth - 1; ++i) deep.push_back(Elem(RPNOperator(fekUMinus, nullptr)));
  EXPECT_NE(nullptr, Tree(deep));
  // Each unary sign nests one level deeper. A builder that called itself per level could run out
  // of stack here, so the limit has to stop it first.
  for (int i = 0; i < 100000; ++i) deep.push_back(Elem(RPNOperator(fekUPlus, nullptr)));
  EXPECT_THROW(Tree(deep), EExprParser);
}

}  // namespace
}  // namespace celvane
