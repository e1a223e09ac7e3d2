/*
 * Runs formula texts through the parser and compares what comes out: node types, argument counts,
 * text rendered back, evaluated values and exact error messages. Setting a text parses it at once,
 * and evaluation and rendering then work on the tree it left. The fixture supplies Parse, Eval and
 * ParseError as well as sheet and book; tests about name lookup build their own parser on sheet,
 * because names must be added before the text is set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "expr_test_fixture.h"

namespace celvane {
namespace {

using exprtest::ExprFixture;
using ParserTest = ExprFixture;

// Lets one table of doubles check results of either numeric type. Any other type records a failure
// without stopping the test, and the FloatValue returned then means nothing.
double NumberOf(const TsExpressionResult& AResult) {
  if (AResult.ResultType == rtInteger) return static_cast<double>(AResult.IntegerValue);
  EXPECT_EQ(AResult.ResultType, rtFloat);
  return AResult.FloatValue;
}

// The values pin down rules that differ from school notation: a sign binds tighter than the power,
// so -2^2 is (-2)^2 = 4, and powers group from the left, so 2^3^2 is 8^2 = 64 and not 2^9 = 512.
// Percent signs stack: 200%% is 200/100/100 = 0.02.
TEST_F(ParserTest, PrecedenceAndAssociativity) {
  const struct {
    std::string Text;
    double Value;
  } cases[] = {
      {"1+2*3", 7},    {"2^3^2", 64},  {"-2^2", 4},   {"10%", 0.1},   {"-(1+2)", -3},  {"-50%", -0.5},
      {"8/2/2", 2},    {"2*3^2", 18},  {"1-2-3", -4}, {"=1+1", 2},    {"--3", 3},      {"-+3", -3},
      {"200%%", 0.02}, {"(1+2)*3", 9}, {"2^-1", 0.5}, {" 1 + 2 ", 3}, {"1.5E1*2", 30}, {".5+1", 1.5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NumberOf(Eval(c.Text)), c.Value) << c.Text;
}

// The last row needs & to bind tighter than =, otherwise "b"="ab" would be compared first.
TEST_F(ParserTest, ComparisonsYieldBooleans) {
  const struct {
    std::string Text;
    bool Value;
  } cases[] = {
      {"1<2", true}, {"1+1=2", true}, {"3>=4", false}, {"2<>2", false}, {"\"a\"&\"b\"=\"ab\"", true}};
  for (const auto& c : cases) {
    const TsExpressionResult r = Eval(c.Text);
    ASSERT_EQ(r.ResultType, rtBoolean) << c.Text;
    EXPECT_EQ(r.BooleanValue, c.Value) << c.Text;
  }
}

// A reported position is one past the offending character, counted from 1: in "1 2" the second
// number is character 3 and is reported at 4. At the end of the text it is the length plus one, so
// "(1" gives 3. A dangling + or = gives a message without a position, a dangling * one with it.
TEST_F(ParserTest, SyntaxErrorsNameTheirPosition) {
  const struct {
    std::string Text;
    std::string Message;
  } cases[] = {
      {"1<2<3", "Badly terminated expression. Found token at position 5 : <"},
      {"1 2", "Badly terminated expression. Found token at position 4 : 2"},
      {"PI()(", "Badly terminated expression. Found token at position 6 : ("},
      {"1+", "Unexpected end of expression"},
      {"1=", "Unexpected end of expression"},
      {"1*", "Unknown token at pos 3 : end of formula"},
      {")", "Unknown token at pos 2 : )"},
      {"(1", "Expected right bracket at position 3, but got end of formula"},
      {"foo(1)", "Unknown identifier: FOO"},
      {"PI", "Expected left bracket at position 3, but got end of formula"},
      {"PI(1)", "Expected right bracket at position 5, but got 1"},
      {"MOD(1)", "Expected comma (,) at position 7, but got )"},
      {"ABS(1,2)", "Expected right bracket at position 7, but got ,"},
      {"SUM(1", "Expected right bracket at position 6, but got end of formula"},
      // Nothing between two arguments is skipped.
      {"SUM(1 2 3)", "Expected right bracket at position 8, but got 2"},
      {"LOG(100 5 6)", "Expected right bracket at position 10, but got 5"},
      {"#BAD", "Unknown error type."},
      {"\"abc\"%", "Cannot perform percent operation on expression of type rtString: \"abc\""},
      {"A1:B2%", "Cannot perform percent operation on expression of type rtCellRange: A1:B2"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseError(c.Text), c.Message) << c.Text;
}

TEST_F(ParserTest, FunctionNamesIgnoreCase) {
  for (const char* text : {"pi()", "Pi()", "PI()"}) {
    auto parser = Parse(text);
    auto* call = dynamic_cast<TsFunctionExprNode*>(parser->ExprRoot());
    ASSERT_NE(call, nullptr) << text;
    EXPECT_EQ(call->Identifier(), GetBuiltInExpressionManager()->FindIdentifier("PI"));
    EXPECT_EQ(parser->AsString(), "PI()");
  }
}

// An omitted optional parameter at the end adds no argument, so LOG(100) counts 1, but a comma
// opens a place even when nothing follows it, so SUM(1,,) counts 3. Rendering has to keep the
// empty places, or later arguments would move to other parameters.
TEST_F(ParserTest, ArgumentListsFollowTheParameterLetters) {
  const struct {
    std::string Text;
    int32_t ArgumentCount;
    std::string Rendered;
  } cases[] = {
      {"LOG(100)", 1, "LOG(100)"},  // the second parameter is optional
      {"LOG(100,10)", 2, "LOG(100,10)"},
      {"IF(A1,,2)", 3, "IF(A1,,2)"},  // an empty place is a missing argument
      {"IF(,1,2)", 3, "IF(,1,2)"},
      {"IF(TRUE,1)", 2, "IF(TRUE,1)"},
      {"SUM()", 1, "SUM()"},  // SUM with one missing argument
      {"SUM(1,2,3,4)", 4, "SUM(1,2,3,4)"},
      {"SUM(1,,)", 3, "SUM(1,,)"},
  };
  for (const auto& c : cases) {
    auto parser = Parse(c.Text);
    auto* call = dynamic_cast<TsFunctionExprNode*>(parser->ExprRoot());
    ASSERT_NE(call, nullptr) << c.Text;
    EXPECT_EQ(call->ArgumentCount(), c.ArgumentCount) << c.Text;
    EXPECT_EQ(parser->AsString(), c.Rendered) << c.Text;
  }
  auto parser = Parse("IF(A1,,2)");
  auto* call = dynamic_cast<TsFunctionExprNode*>(parser->ExprRoot());
  EXPECT_NE(dynamic_cast<TsMissingArgExprNode*>(call->Argument(1)), nullptr);
  EXPECT_NE(dynamic_cast<TsMissingArgExprNode*>(
                dynamic_cast<TsFunctionExprNode*>(Parse("SUM()")->ExprRoot())->Argument(0)),
            nullptr);
}

TEST_F(ParserTest, NumbersBecomeIntegersOrFloats) {
  auto integer = Parse("123");
  EXPECT_EQ(dynamic_cast<TsConstExprNode*>(integer->ExprRoot())->Value().ResultType, rtInteger);
  auto big = Parse("12345678901234");
  EXPECT_EQ(dynamic_cast<TsConstExprNode*>(big->ExprRoot())->Value().IntegerValue, 12345678901234);
  auto real = Parse("1E3");
  EXPECT_EQ(dynamic_cast<TsConstExprNode*>(real->ExprRoot())->Value().ResultType, rtFloat);
  // The sign is an operator, not part of the number.
  EXPECT_NE(dynamic_cast<TsUMinusExprNode*>(Parse("-1")->ExprRoot()), nullptr);
}

// The equals sign is dropped before the text is stored, which is why "A1+1" counts as the same
// text further down.
TEST_F(ParserTest, LeadingEqualsAndRepeatedText) {
  EXPECT_EQ(Parse("=A1")->AsString(), Parse("A1")->AsString());
  auto parser = Parse("=A1+1");
  EXPECT_EQ(parser->Expression(), "A1+1");
  // The stored text again changes nothing, not even the dialect.
  parser->SetExpression(fdOpenDocument, "A1+1");
  EXPECT_EQ(parser->Dialect(), fdExcelA1);
  EXPECT_NE(parser->ExprRoot(), nullptr);
}

// A repeated text is normally skipped, so a failed one must not count as already parsed: otherwise
// the second call would return quietly with no tree.
TEST_F(ParserTest, FailedTextLeavesNoTreeAndFailsAgain) {
  auto parser = Parse("1+1");
  EXPECT_THROW(parser->SetExpression(fdExcelA1, "1+"), EExprParser);
  EXPECT_EQ(parser->ExprRoot(), nullptr);
  EXPECT_THROW(parser->SetExpression(fdExcelA1, "1+"), EExprParser);
}

// Setting an empty text raises nothing; the error comes with the attempt to evaluate it.
TEST_F(ParserTest, EmptyTextHasNoTree) {
  auto parser = Parse("");
  EXPECT_EQ(parser->ExprRoot(), nullptr);
  EXPECT_EQ(parser->AsString(), "");
  EXPECT_FALSE(parser->Has3DLinks());
  try {
    parser->Evaluate();
    FAIL();
  } catch (const EExprParser& e) {
    EXPECT_STREQ(e.what(), "Cannot evaluate: error in expression");
  }
}

// A variable needs no brackets, while the function PI without them is a syntax error, so a
// successful parse already shows which of the two was found.
TEST_F(ParserTest, OwnIdentifiersHideBuiltIns) {
  TsSpreadsheetParser parser(sheet);
  parser.Identifiers().AddVariable("PI", TsCellRange3d{0, 0, 0, 0, 0, 0});
  parser.SetExpression(fdExcelA1, "pi");
  EXPECT_NE(dynamic_cast<TsVariableExprNode*>(parser.ExprRoot()), nullptr);
  // Another parser still sees the function.
  EXPECT_NE(dynamic_cast<TsFunctionExprNode*>(Parse("PI()")->ExprRoot()), nullptr);
}

// The row tells which definition was used: 4 comes from the sheet's "data", 3 from the workbook's
// "Other", which no sheet name hides.
TEST_F(ParserTest, DefinedNamesOfSheetHideThoseOfTheWorkbook) {
  book.DefinedNames().Add("Data", 1, 1, 0, 0, 2, 2);
  book.DefinedNames().Add("Other", 0, 0, 3, 3);
  sheet->DefinedNames().Add("data", 0, 0, 4, 4);
  TsSpreadsheetParser parser(sheet);
  parser.AddDefinedNames();
  parser.SetExpression(fdExcelA1, "DATA");
  const TsExpressionResult r = parser.Evaluate();
  ASSERT_EQ(r.ResultType, rtCell);
  EXPECT_EQ(r.CellRow, 4u);
  EXPECT_EQ(r.Worksheet, sheet);
  parser.SetExpression(fdExcelA1, "Other");
  EXPECT_EQ(parser.Evaluate().CellRow, 3u);
}

TEST_F(ParserTest, NamesInAnyScript) {
  book.DefinedNames().Add("日本語", 0, 0, 3, 3);
  book.DefinedNames().Add("État_Pilote", 0, 0, 4, 4);
  TsSpreadsheetParser parser(sheet);
  parser.AddDefinedNames();
  for (const char* text : {"日本語", "État_Pilote"}) {
    parser.SetExpression(fdExcelA1, text);
    EXPECT_EQ(parser.Evaluate().ResultType, rtCell) << text;
    EXPECT_EQ(parser.GetExpression(fdExcelA1), text);
  }
  parser.SetExpression(fdExcelA1, "日本語+État_Pilote*2");
  EXPECT_EQ(parser.GetExpression(fdOpenDocument), "日本語+État_Pilote*2");
}

// Choosing bcMath makes the very text parse that had just failed, while IF stays unknown because
// its category was not chosen.
TEST_F(ParserTest, NoBuiltInsMeansNoFunctions) {
  TsExpressionParser parser(sheet);
  try {
    parser.SetExpression(fdExcelA1, "PI()");
    FAIL();
  } catch (const EExprParser& e) {
    EXPECT_STREQ(e.what(), "Unknown identifier: PI");
  }
  parser.SetBuiltIns({bcMath});
  parser.SetExpression(fdExcelA1, "PI()");
  EXPECT_THROW(parser.SetExpression(fdExcelA1, "IF(1,2,3)"), EExprParser);
}

// PI() must be parsed before the registration, because that first lookup fixes the names this
// parser knows.
TEST_F(ParserTest, LaterRegistrationsStayUnseenOnceNamesWereLookedUp) {
  auto parser = Parse("PI()");
  GetBuiltInExpressionManager()->AddFunction(bcUser, "LATER", 'F', "", -1, &exprtest::PiCallBack);
  EXPECT_THROW(parser->SetExpression(fdExcelA1, "LATER()"), EExprParser);
  EXPECT_NO_THROW(Parse("LATER()"));
}

// Two limits show here. Brackets are refused somewhere between 200 and 300 levels, while chains of
// + or - pass at 4000 and fail at 20000. A sum is as deep as it is long, since 1+1+1 groups as
// (1+1)+1 and every further + adds a level.
TEST_F(ParserTest, DeepNestingIsRefusedNotOverflowed) {
  const std::string open(20000, '(');
  const std::string close(20000, ')');
  EXPECT_EQ(ParseError(open + "1" + close), "Formula is nested too deeply");
  EXPECT_EQ(ParseError(std::string(20000, '-') + "1"), "Formula is nested too deeply");
  std::string sum = "1";
  for (int i = 0; i < 20000; ++i) sum += "+1";
  EXPECT_EQ(ParseError(sum), "Formula is nested too deeply");
  EXPECT_EQ(ParseError(std::string(300, '(') + "1" + std::string(300, ')')), "Formula is nested too deeply");
  EXPECT_DOUBLE_EQ(NumberOf(Eval(std::string(200, '(') + "1" + std::string(200, ')'))), 1);
  // Long but shallow enough formulas are fine.
  std::string shorter = "1";
  for (int i = 0; i < 4000; ++i) shorter += "+1";
  EXPECT_DOUBLE_EQ(NumberOf(Eval(shorter)), 4001);
  EXPECT_DOUBLE_EQ(NumberOf(Eval(std::string(4000, '-') + "1")), 1);
  EXPECT_EQ(Parse(shorter)->AsString(), shorter);
}

}  // namespace
}  // namespace celvane
