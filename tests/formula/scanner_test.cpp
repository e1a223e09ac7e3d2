/*
 * Drives the expression scanner alone, without building a tree: SetSource takes a text and
 * GetToken is called until it returns ttEOF. Scan collects type and text of the tokens, while
 * ScanError keeps only the message of a scanner exception. The reference tests read rows, columns,
 * sheets and flags from the scanner itself, which describes its current token, so they do this
 * before the next GetToken. The scanner belongs to the parser, so dialect and copy cells are set
 * there before a text is scanned.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr_test_fixture.h"

namespace celvane {
namespace {

using exprtest::ExprFixture;

struct TToken {
  TsTokenType Type;
  std::string Text;
  // Lets EXPECT_EQ compare whole token vectors.
  bool operator==(const TToken&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, so it has to
// stay in the namespace of TToken.
void PrintTo(const TToken& AToken, std::ostream* AOut) {
  *AOut << int(AToken.Type) << ":" << AToken.Text;
}

class ScannerTest : public ExprFixture {
 public:
  // The base fixture is constructed first, so sheet is already there for the parser.
  ScannerTest() : parser(sheet) {}

  // The closing ttEOF is not stored, so an empty text gives an empty list. Scanner exceptions pass
  // through to the caller.
  std::vector<TToken> Scan(const std::string& AText) {
    TsExpressionScanner& s = parser.Scanner();
    s.SetSource(AText);
    std::vector<TToken> tokens;
    while (s.GetToken() != ttEOF) tokens.push_back({s.TokenType(), s.Token()});
    return tokens;
  }
  // An empty result means that nothing was raised. Tokens read before the error are lost with the
  // exception.
  std::string ScanError(const std::string& AText) {
    try {
      Scan(AText);
    } catch (const EExprScanner& e) {
      return e.what();
    }
    return {};
  }

  TsSpreadsheetParser parser;
};

TEST_F(ScannerTest, SplitsTextIntoTokens) {
  // A sign belongs to a number only behind an exponent: 1e+5 is one token, 1-2 is three. A word
  // directly before "(" is an identifier even if it reads as a cell or a boolean. String tokens
  // lose their outer quotes and have doubled quotes halved, while cell tokens keep the text as
  // written.
  const struct {
    std::string Text;
    std::vector<TToken> Tokens;
  } cases[] = {
      {"1E3", {{ttNumber, "1E3"}}},
      {"1e+5", {{ttNumber, "1e+5"}}},
      {"1-2", {{ttNumber, "1"}, {ttMinus, "-"}, {ttNumber, "2"}}},
      {"a<>b<=c>=d",
       {{ttIdentifier, "a"},
        {ttNotEqual, "<>"},
        {ttIdentifier, "b"},
        {ttLessEqual, "<="},
        {ttIdentifier, "c"},
        {ttGreaterEqual, ">="},
        {ttIdentifier, "d"}}},
      {"=<", {{ttEqual, "="}, {ttLess, "<"}}},
      {"TRUE true True FALSE", {{ttTrue, "TRUE"}, {ttTrue, "true"}, {ttTrue, "True"}, {ttFalse, "FALSE"}}},
      {"TRUE(", {{ttIdentifier, "TRUE"}, {ttLeft, "("}}},
      {"A1", {{ttCell, "A1"}}},
      {"A1(", {{ttIdentifier, "A1"}, {ttLeft, "("}}},
      {"LOG10(1)", {{ttIdentifier, "LOG10"}, {ttLeft, "("}, {ttNumber, "1"}, {ttRight, ")"}}},
      // The look-ahead for "(" skips no blank.
      {"LOG10 (", {{ttCell, "LOG10"}, {ttLeft, "("}}},
      {"'Sheet 1'!A1", {{ttCell, "'Sheet 1'!A1"}}},
      {"Sheet1!#REF!", {{ttError, "Sheet1!#REF!"}}},
      {"#DIV/0!+#N/A", {{ttError, "#DIV/0!"}, {ttPlus, "+"}, {ttError, "#N/A"}}},
      {"#NAMEx", {{ttError, "#NAME"}, {ttIdentifier, "x"}}},
      {"\"say \"\"hi\"\"\"&\"\"", {{ttString, "say \"hi\""}, {ttConcat, "&"}, {ttString, ""}}},
      {" 1 *\t2\n% ^ ( ) / ,",
       {{ttNumber, "1"},
        {ttMul, "*"},
        {ttNumber, "2"},
        {ttPercent, "%"},
        {ttPower, "^"},
        {ttLeft, "("},
        {ttRight, ")"},
        {ttDiv, "/"},
        {ttListSep, ","}}},
      {"Sheet1:Sheet3!A1:B2", {{ttCell, "Sheet1:Sheet3!A1:B2"}}},
      {"Übersicht!A1", {{ttCell, "Übersicht!A1"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.Text), c.Tokens) << c.Text;
}

TEST_F(ScannerTest, DecodesReferences) {
  const struct {
    std::string Text;
    // Names arrive without quotes and with '' reduced to one, so 'It''s' gives It's.
    std::string Sheet1, Sheet2;
    // Counted from 0, with -1 for a missing second corner. AA10 is row 9, column 26, as Z is 25.
    // Corners keep the order of the text: B$5:$A1 starts at row 4, column 1 and ends at 0, 0.
    int32_t Row1, Col1, Row2, Col2;
    TsRelFlags Flags;
  } cases[] = {
      {"A1", "", "", 0, 0, -1, -1, {rfRelRow, rfRelCol}},
      {"$B$2", "", "", 1, 1, -1, -1, {}},
      {"'My Sheet'!B$5:$A1", "My Sheet", "", 4, 1, 0, 0, {rfRelCol, rfRelRow2}},
      {"'It''s'!A1", "It's", "", 0, 0, -1, -1, {rfRelRow, rfRelCol}},
      {"'Sheet 1':'Sheet 3'!A1", "Sheet 1", "Sheet 3", 0, 0, -1, -1, {rfRelRow, rfRelCol}},
      {"'Sheet 1:It''s'!A1", "Sheet 1", "It's", 0, 0, -1, -1, {rfRelRow, rfRelCol}},
      {"[.A1]", "", "", 0, 0, -1, -1, {rfRelRow, rfRelCol}},
      {"[.$A$1]", "", "", 0, 0, -1, -1, {}},
      {"[Sheet1.A1:.B2]", "Sheet1", "", 0, 0, 1, 1, rfAllRel},
      {"[$'My Sheet'.$A$1:Sheet3.B$2]", "My Sheet", "Sheet3", 0, 0, 1, 1, {rfRelCol2}},
      {"[$'It''s'.AA10]", "It's", "", 9, 26, -1, -1, {rfRelRow, rfRelCol}},
  };
  for (const auto& c : cases) {
    TsExpressionScanner& s = parser.Scanner();
    s.SetSource(c.Text);
    // The values below mean something only for a cell token, so the test stops here otherwise.
    ASSERT_EQ(s.GetToken(), ttCell) << c.Text;
    EXPECT_EQ(s.Sheet1(), c.Sheet1) << c.Text;
    EXPECT_EQ(s.Sheet2(), c.Sheet2) << c.Text;
    EXPECT_EQ(s.Row1(), c.Row1) << c.Text;
    EXPECT_EQ(s.Col1(), c.Col1) << c.Text;
    EXPECT_EQ(s.Row2(), c.Row2) << c.Text;
    EXPECT_EQ(s.Col2(), c.Col2) << c.Text;
    EXPECT_EQ(s.RelFlags(), c.Flags) << c.Text;
    // The reference must use up the whole text; a further token would mean it ended too early.
    EXPECT_EQ(s.GetToken(), ttEOF) << c.Text;
  }
}

TEST_F(ScannerTest, RaisesItsMessages) {
  // Positions in the messages count from 1: "[.A1" has four characters, so the bracket is missed
  // at 5. In "[$'My Sheet.A1]" the open quote swallows the bracket too, which leads to 16. A ";"
  // right behind a digit fails while the number is read, but after a blank the number is complete
  // and the ";" fails by itself.
  const struct {
    std::string Text;
    std::string Message;
  } cases[] = {
      {"2A", "Unexpected character in number : A"},
      {"1E", "Invalid numerical value : 1E"},
      {"\"abc", "Unterminated string"},
      {"[.A1", "Expected right square bracket at positon 5, but got end of formula"},
      {"[$'My Sheet.A1]", "Expected right square bracket at positon 16, but got end of formula"},
      {"[.A1.B2]", "Illegal structure of an OpenDocument cell range."},
      // A corner without a row has no position.
      {"[.A]", "Illegal structure of an OpenDocument cell range."},
      {"[.ZZZZZZZZZZZZ1]", "Illegal structure of an OpenDocument cell range."},
      // ";" is no delimiter of the Excel dialect and no "!" follows.
      {"1 ;2", "Unknown character at pos 3: \";\""},
      {"1;2", "Unexpected character in number : ;"},
      {"1+~", "Unknown character at pos 3: \"~\""},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanError(c.Text), c.Message) << c.Text;
}

TEST_F(ScannerTest, UnquotedSheetNameEndsAtABlank) {
  TsExpressionScanner& s = parser.Scanner();
  s.SetSource("Sheet 1!A1");
  // The blank ends the word before any "!" is seen, so such a name needs quotes to become part of
  // a reference.
  EXPECT_EQ(s.GetToken(), ttIdentifier);
  EXPECT_EQ(s.Token(), "Sheet");
}

TEST_F(ScannerTest, PositionIsBehindTheToken) {
  TsExpressionScanner& s = parser.Scanner();
  s.SetSource("");
  // Pos is 0 for an empty text and 1 for any other before the first token.
  EXPECT_EQ(s.Pos(), 0);
  s.SetSource("12 + A1");
  EXPECT_EQ(s.Pos(), 1);
  // 12 ends before position 3, the plus at 4 leaves 5, and A1 fills 6 and 7 and leaves 8. Blanks
  // are skipped only when the next token is fetched, and the end of the text moves nothing.
  const int32_t expected[] = {3, 5, 8, 8};
  for (const int32_t pos : expected) {
    s.GetToken();
    EXPECT_EQ(s.Pos(), pos);
  }
  EXPECT_EQ(s.TokenType(), ttEOF);
}

TEST_F(ScannerTest, LocalizedDialectUsesTheWorkbookSeparators) {
  book.FormatSettings().DecimalSeparator = ',';
  book.FormatSettings().ListSeparator = ';';
  parser.SetDialect(fdLocalized);
  // The comma now belongs to the number, so 1,5 is one token and only the semicolon separates.
  const std::vector<TToken> expected{{ttNumber, "1,5"}, {ttListSep, ";"}, {ttNumber, "2"}};
  EXPECT_EQ(Scan("1,5;2"), expected);
  EXPECT_EQ(ScanError("1.5"), "Unexpected character in number : .");
}

TEST_F(ScannerTest, OpenDocumentListsWithSemicolons) {
  parser.SetDialect(fdOpenDocument);
  const std::vector<TToken> expected{{ttNumber, "1"}, {ttListSep, ";"}, {ttCell, "[.B2]"}};
  EXPECT_EQ(Scan("1;[.B2]"), expected);
  // The parenthesis closes the number first, so the comma is met as a token of its own, at
  // position 4.
  EXPECT_EQ(ScanError("(1),2"), "Unknown character at pos 4: \",\"");
}

TEST_F(ScannerTest, R1C1ReferencesCountFromTheDestinationCell) {
  // Row 5, column 3 counted from 0, which is D6.
  PCell base = sheet->GetCell(5, 3);
  parser.SetDialect(fdExcelR1C1);
  parser.SetCopyCells(base, base);
  TsExpressionScanner& s = parser.Scanner();
  s.SetSource("R[-1]C2:R3C[4]-RC");
  ASSERT_EQ(s.GetToken(), ttCell);
  EXPECT_EQ(s.Token(), "R[-1]C2:R3C[4]");
  // R[-1] is 5 - 1 = 4 and C[4] is 3 + 4 = 7, while the absolute C2 and R3 count from 1 and become
  // 1 and 2.
  EXPECT_EQ(s.Row1(), 4);
  EXPECT_EQ(s.Col1(), 1);
  EXPECT_EQ(s.Row2(), 2);
  EXPECT_EQ(s.Col2(), 7);
  EXPECT_EQ(s.RelFlags(), (TsRelFlags{rfRelRow, rfRelCol2}));
  EXPECT_EQ(s.GetToken(), ttMinus);
  ASSERT_EQ(s.GetToken(), ttCell);
  // R and C without a number mean the row and column of the base cell itself.
  EXPECT_EQ(s.Row1(), 5);
  EXPECT_EQ(s.Col1(), 3);
  // A number part that is no integer makes the text no reference.
  s.SetSource("R[-]C");
  EXPECT_EQ(s.GetToken(), ttIdentifier);
}

}  // namespace
}  // namespace celvane
