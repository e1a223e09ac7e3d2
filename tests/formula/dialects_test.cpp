/*
 * Checks how formulas are read and written in the Excel A1, Excel R1C1, OpenDocument and localized
 * dialects. A test typically parses a text in one dialect, renders it in another and often parses
 * the result again, so that a lost sheet name, range or absolute mark shows as a changed A1 text.
 * The tests share the fixture's workbook, whose format settings steer the localized dialect, while
 * a separate set of expression settings is saved and restored around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "expr_test_fixture.h"
#include "formula/dozEvalContext.h"

namespace celvane {
namespace {

using exprtest::ExprFixture;

// The expression settings live outside the workbook, so the constructor copies them and the
// destructor puts them back, also when an assertion ends a test early. Without this the "outside"
// date format set in the last test would reach later ones.
class DialectsTest : public ExprFixture {
 public:
  DialectsTest() : FSaved(ExprFormatSettings()) {}
  ~DialectsTest() override { SetExprFormatSettings(FSaved); }

  // The list separator has to change along with the decimal one: with a comma for both, 1,5 could
  // be one number or two arguments.
  void UseCommaDecimals() {
    book.FormatSettings().DecimalSeparator = ',';
    book.FormatSettings().ThousandSeparator = '.';
    book.FormatSettings().ListSeparator = ';';
  }
  // Returns an empty text when nothing is thrown, so comparing with a message also fails if the
  // action unexpectedly succeeds.
  std::string Message(const std::function<void()>& AAction) {
    try {
      AAction();
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }

 private:
  TFormatSettings FSaved;
};

TEST_F(DialectsTest, LocalizedTextRendersCanonically) {
  UseCommaDecimals();
  // Read as 1.5 and 2, hence the sum 3.5 below. Rendering in other dialects must not change the
  // parser's own, which is why Dialect() is checked after them.
  auto parser = Parse("SUM(1,5;2)", fdLocalized);
  EXPECT_EQ(parser->GetExpression(fdExcelA1), "SUM(1.5,2)");
  EXPECT_EQ(parser->GetExpression(fdLocalized), "SUM(1,5;2)");
  EXPECT_EQ(parser->GetExpression(fdOpenDocument), "SUM(1.5;2)");
  EXPECT_EQ(parser->Dialect(), fdLocalized);
  EXPECT_DOUBLE_EQ(parser->Evaluate().FloatValue, 3.5);
  // The parser reads numbers with the workbook's own record: a later change there shows.
  parser->SetDialect(fdLocalized);
  book.FormatSettings().DecimalSeparator = '.';
  EXPECT_EQ(parser->DecimalSeparator(), '.');
}

TEST_F(DialectsTest, R1C1NeedsItsOwnEntryPoints) {
  auto parser = Parse("A1");
  EXPECT_EQ(Message([&] { parser->GetExpression(fdExcelR1C1); }), "Please use R1C1Expression");
  EXPECT_EQ(Message([&] { parser->SetExpression(fdExcelR1C1, "RC"); }), "Please use R1C1Expression");
  EXPECT_EQ(Message([&] { ConvertFormulaDialect("A1", fdExcelA1, fdExcelR1C1, sheet); }),
            "ConvertFormulaDialect cannot be used for Excel R1C1 syntax.");
}

TEST_F(DialectsTest, R1C1TextIsRelativeToTheCell) {
  PCell cell = sheet->GetCell(4, 2);  // C5
  TsSpreadsheetParser parser(sheet, 4, 2);
  // Offsets count from C5: R[-1]C[1] is D4, and R2C[-2] is A$2. RC:R[2]C2 runs from C5 to $B7; its
  // columns are put in ascending order and each keeps its own absolute mark, giving $B5:C7.
  parser.SetR1C1Expression(cell, "R[-1]C[1]+R1C1+SUM(RC:R[2]C2)+Sheet2!R2C[-2]");
  EXPECT_FALSE(parser.CopyMode());
  EXPECT_EQ(parser.Dialect(), fdExcelR1C1);
  EXPECT_EQ(parser.GetExpression(fdExcelA1), "D4+$A$1+SUM($B5:C7)+Sheet2!A$2");
  EXPECT_EQ(parser.Dialect(), fdExcelR1C1);
  // The range comes back in its sorted form, RC2:R[2]C, not as it was typed. From A1 the same D4
  // lies three rows down and three columns right, R[3]C[3], while the absolute parts stay as they
  // are.
  EXPECT_EQ(parser.GetR1C1Expression(cell), "R[-1]C[1]+R1C1+SUM(RC2:R[2]C)+Sheet2!R2C[-2]");
  // Seen from another cell the same references read differently.
  EXPECT_EQ(parser.GetR1C1Expression(sheet->GetCell(0, 0)), "R[3]C[3]+R1C1+SUM(R[4]C2:R[6]C[2])+Sheet2!R2C");
  EXPECT_EQ(parser.Dialect(), fdExcelR1C1);
  EXPECT_FALSE(parser.CopyMode());
}

TEST_F(DialectsTest, OneCellRangesStayRangesInEveryDialect) {
  // INDEX(A1:A1,1) or COUNTBLANK(B1:B1) would change meaning if a range came back as a cell.
  PCell cell = sheet->GetCell(4, 2);
  for (const std::string text : {"MOD(A1:A1,1)", "SUM(Sheet2!$C$3:$C$3)", "SUM(B1:B1,C2)"}) {
    SCOPED_TRACE(text);
    TsSpreadsheetParser parser(sheet, 4, 2);
    parser.SetExpression(fdExcelA1, text);
    TsSpreadsheetParser fromR1C1(sheet, 4, 2);
    // Goes through R1C1 text and back with the same base cell; another cell would shift the
    // relative references.
    fromR1C1.SetR1C1Expression(cell, parser.GetR1C1Expression(cell));
    EXPECT_EQ(fromR1C1.GetExpression(fdExcelA1), text);
    for (const TsFormulaDialect dialect : {fdOpenDocument, fdLocalized}) {
      TsSpreadsheetParser back(sheet, 4, 2);
      back.SetExpression(dialect, parser.GetExpression(dialect));
      EXPECT_EQ(back.GetExpression(fdExcelA1), text);
    }
  }
}

TEST_F(DialectsTest, OpenDocumentTextRoundTrips) {
  const struct {
    std::string ODS;
    std::string A1;
  } cases[] = {
      {"[.A1]+[$'My Sheet'.B2]", "A1+'My Sheet'!B2"},
      {"SUM([.A1:.B2];1;[Sheet2.C3:Sheet2.D4])", "SUM(A1:B2,1,Sheet2!C3:D4)"},
      {"[.$A$1]*2.5", "$A$1*2.5"},
  };
  for (const auto& c : cases) {
    auto parser = Parse(c.ODS, fdOpenDocument);
    EXPECT_EQ(parser->GetExpression(fdExcelA1), c.A1) << c.ODS;
    auto back = Parse(c.A1);
    // Compares A1 texts after a second trip instead of the OpenDocument text itself, so the test
    // does not depend on how a sheet name repeated within a range is written.
    EXPECT_EQ(Parse(back->GetExpression(fdOpenDocument), fdOpenDocument)->GetExpression(fdExcelA1), c.A1);
  }
}

TEST_F(DialectsTest, SheetNamesAreQuotedSoThatTextParsesAgain) {
  for (const std::string name :
       {"A&B", "2019", "It's here", "Sheet.1", "Mixed;List,Sep", "Ünïcode", "x(y)"}) {
    TsWorksheet* named = book.AddWorksheet(name);
    ASSERT_NE(named, nullptr) << name;
    // Row 1, column 1 is B2, since both count from zero. The formula adds 1, so a result of 6
    // shows that the quoted name still leads to this sheet.
    Number(named, 1, 1, 5);
    auto parser = Parse(FormulaSheetName(name, fdExcelA1) + "!B2+1");
    for (const TsFormulaDialect dialect : {fdExcelA1, fdOpenDocument}) {
      const std::string text = parser->GetExpression(dialect);
      auto again = Parse(text, dialect);
      EXPECT_EQ(again->GetExpression(fdExcelA1), parser->GetExpression(fdExcelA1)) << name << " " << text;
      EXPECT_DOUBLE_EQ(again->Evaluate().FloatValue, 6) << name << " " << text;
    }
  }
  EXPECT_EQ(FormulaSheetName("Sheet1", fdExcelA1), "Sheet1");
  EXPECT_EQ(FormulaSheetName("My Sheet", fdOpenDocument), "$'My Sheet'");
  // A dot separates sheet and cell in OpenDocument references, so there the name needs quotes; in
  // A1 text the separator is an exclamation mark and it does not.
  EXPECT_EQ(FormulaSheetName("Sheet.1", fdExcelA1), "Sheet.1");
  EXPECT_EQ(FormulaSheetName("Sheet.1", fdOpenDocument), "$'Sheet.1'");
}

TEST_F(DialectsTest, ConversionKeepsWhatItCannotParse) {
  // With equal dialects the text comes back unchanged and no error is logged, though it does not
  // parse. Between different dialects the same text is also kept, but a message is added.
  EXPECT_EQ(ConvertFormulaDialect("1+(", fdExcelA1, fdExcelA1, sheet), "1+(");
  EXPECT_TRUE(book.ErrorMsgList().Count() == 0);
  EXPECT_EQ(ConvertFormulaDialect("SUM([.A1];2)", fdOpenDocument, fdExcelA1, sheet), "SUM(A1,2)");
  EXPECT_EQ(ConvertFormulaDialect("1+(", fdExcelA1, fdOpenDocument, sheet), "1+(");
  // The temporary parser knows no defined names.
  book.DefinedNames().Add("Data", 0, 0, 0, 0);
  EXPECT_EQ(ConvertFormulaDialect("Data+1", fdExcelA1, fdOpenDocument, sheet), "Data+1");
  // The messages gather in call order, one per line, and the successful SUM conversion adds none.
  EXPECT_EQ(book.GetErrorMsg(), "Error converting formula \"1+(\"\nError converting formula \"Data+1\"");
}

TEST_F(DialectsTest, EvaluationReadsDatesWithTheWorkbookFormatsAndChangesNothingShared) {
  TFormatSettings outside = ExprFormatSettings();
  outside.ShortDateFormat = "outside";
  // Set before the parser exists and different from the workbook's format, so that PEEK can tell
  // which of the two it was given.
  SetExprFormatSettings(outside);
  book.FormatSettings().ShortDateFormat = "yyyy-mm-dd";
  std::string seen;
  GetBuiltInExpressionManager()->AddFunction(
      bcUser, "PEEK", 'S', "", -1,
      TsExprFunctionEvent([&](TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
        // seen is captured by reference, so PEEK may be called only while this test body runs.
        seen = DateTimeSettings(AArgs).ShortDateFormat;
        AResult = StringResult(seen);
      }));
  TsSpreadsheetParser parser(sheet);
  parser.SetExpression(fdExcelA1, "PEEK()");
  parser.Evaluate();
  EXPECT_EQ(seen, "yyyy-mm-dd");
  // Neither creating a parser nor evaluating touched the dialects' settings.
  EXPECT_EQ(ExprFormatSettings().ShortDateFormat, "outside");
  EXPECT_EQ(ExprFormatSettings().DecimalSeparator, '.');
  EXPECT_EQ(ExprFormatSettings().ListSeparator, ',');
  TsEvaluationContext context(&book);
  EXPECT_EQ(context.FormatSettings().ShortDateFormat, "yyyy-mm-dd");
  EXPECT_EQ(context.FormatSettings().DecimalSeparator, '.');
}

}  // namespace
}  // namespace celvane
