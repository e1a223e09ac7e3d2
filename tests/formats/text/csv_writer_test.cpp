/*
 * Checks the text the CSV writer makes of a workbook, byte for byte. A test fills FSheet or a book
 * of its own, sets the parameters, and compares what Write returns. Some tests pass that text on
 * to Read, which fills the fixture's other book, to see that the values survive. Writer and reader
 * share CSVParams(), so a line ending or encoding chosen for the write also governs the read
 * unless it is changed in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "csv_fixture.h"
#include "model/numformat/dozNumFormat.h"
#include "tests/support/ProcessorTime.h"

namespace celvane::testing {
namespace {

// The source book is kept apart from FBook, into which Read puts its cells, so a round trip cannot
// find the original cells by mistake. FSheet points to the sheet that AddWorksheet made in FOut
// and is not deleted here.
class CsvWriterTest : public CsvTest {
 protected:
  CsvWriterTest() { FSheet = FOut.AddWorksheet("Sheet1"); }
  TsWorkbook FOut;
  TsWorksheet* FSheet;
};

TEST_F(CsvWriterTest, RowsEndAtTheirLastValueAndTheClipboardKeepsItsRectangle) {
  FSheet->WriteText(1, 1, "x");
  // A file counts from A1, so the empty row 0 and column 0 keep their places. The clipboard text
  // begins at the used range, and a single cell gets no line end.
  EXPECT_EQ(Write(FOut), "\n;x\n");
  EXPECT_EQ(Write(FOut, {spClipboard}), "x");

  FSheet->WriteText(2, 2, "y");
  // The rectangle is now B2 to C3: the first row is padded to its full width, which a file would
  // leave out.
  EXPECT_EQ(Write(FOut, {spClipboard}), "x;\n;y\n");
  CSVParams().LineEnding = leCRLF;
  EXPECT_EQ(Write(FOut), "\r\n;x\r\n;;y\r\n");
}

// What widens the used range without a value (a formatted blank, an empty text) adds no field and
// no row at the ends; between values it keeps the places.
TEST_F(CsvWriterTest, EmptyFieldsAndRowsAtTheEndsAreLeftOut) {
  struct TCase {
    const char* Name;
    std::function<void(TsWorksheet&)> Fill;
    const char* Expected;
  };
  const TCase cases[] = {
      {"a formatted blank far right",
       [](TsWorksheet& S) {
         S.WriteText(0, 0, "a");
         S.WriteBlank(0u, 9u);
       },
       "a\n"},
      {"an empty text between values",
       [](TsWorksheet& S) {
         S.WriteText(0, 0, "a");
         S.WriteText(0, 1, "");
         S.WriteText(0, 2, "c");
         S.WriteText(0, 3, "");
       },
       "a;;c\n"},
      {"a formatted blank far below",
       [](TsWorksheet& S) {
         S.WriteText(0, 1, "b");
         S.WriteBlank(50u, 3u);
       },
       ";b\n"},
      {"empty rows between values",
       [](TsWorksheet& S) {
         S.WriteNumber(0, 0, 1);
         // This blank lies between the valued rows but adds no delimiters: rows 1 and 2 both come
         // out as bare line ends.
         S.WriteBlank(1u, 2u);
         S.WriteNumber(3, 1, 2);
       },
       "1\n\n\n;2\n"},
      {"only blanks", [](TsWorksheet& S) { S.WriteBlank(4u, 4u); }, ""},
  };
  for (const TCase& c : cases) {
    TsWorkbook book;
    c.Fill(*book.AddWorksheet("S"));
    EXPECT_EQ(Write(book), c.Expected) << c.Name;
  }
}

// A1 and one far cell: the save costs the rows and the far row's fields, not rows times columns.
TEST_F(CsvWriterTest, OneFarCellCostsItsRowNotTheRectangle) {
  FSheet->WriteText(0, 0, "near");
  FSheet->WriteText(199999, 999, "far");
  // Started after the cells are set, so the write alone is measured. Walking the rectangle would
  // mean 200,000 rows times 1,000 columns, or 200 million places.
  const TProcessorTime time;
  const std::string text = Write(FOut);
  EXPECT_LT(time.Elapsed(), std::chrono::seconds(1));
  // Rows 1 to 199998 give one line end each, and the far row has 999 delimiters before its text: 5
  // + 199998 + 999 + 4 = 201006 bytes.
  EXPECT_EQ(text.size(), std::string("near\n").size() + 199998 + 999 + std::string("far\n").size());
  EXPECT_TRUE(text.ends_with(";;far\n"));
}

// A file holds one sheet: the others are not lost without a word, a copy to the clipboard says nothing.
TEST_F(CsvWriterTest, ASaveOfManySheetsSaysWhichOneWasWritten) {
  FSheet->WriteText(0, 0, "first");
  FOut.AddWorksheet("Second")->WriteText(0, 0, "second");
  FOut.AddWorksheet("Third");
  CSVParams().SheetIndex = 1;
  EXPECT_EQ(Write(FOut), "second\n");
  EXPECT_NE(FOut.GetErrorMsg().find("\"Second\" was saved, the other 2"), std::string::npos)
      << FOut.GetErrorMsg();
  // Without this the message of the first write would still be there and the check after the
  // clipboard write would fail.
  FOut.ErrorMsgList().Clear();
  Write(FOut, {spClipboard});
  EXPECT_EQ(FOut.GetErrorMsg(), "");

  // With "Third" gone a single sheet stays unsaved, and the message turns to its singular wording.
  FOut.RemoveWorksheet(FOut.GetWorksheetByIndex(2));
  Write(FOut);
  EXPECT_NE(FOut.GetErrorMsg().find("\"Second\" was saved, the other one was not."), std::string::npos)
      << FOut.GetErrorMsg();
}

TEST_F(CsvWriterTest, EmptySheetIsAnEmptyFile) {
  CSVParams().LineEnding = leCR;
  EXPECT_EQ(Write(FOut), "");
}

TEST_F(CsvWriterTest, SheetIndexOutsideTheBookMeansSheetZero) {
  FSheet->WriteText(0, 0, "first");
  FOut.AddWorksheet("Sheet2")->WriteText(0, 0, "second");
  CSVParams().SheetIndex = 1;
  EXPECT_EQ(Write(FOut), "second\n");
  // Index 2 is the first one past the two sheets, the closest miss.
  for (const int32_t index : {5, 2, -1}) {
    CSVParams().SheetIndex = index;
    EXPECT_EQ(Write(FOut), "first\n") << index;
  }
}

TEST_F(CsvWriterTest, WritesEachCellTypeAsItsText) {
  FOut.FormatSettings().DecimalSeparator = ',';
  FSheet->WriteNumber(0, 0, 2.5);
  FSheet->WriteBoolValue(0, 1, true);
  FSheet->WriteBoolValue(0, 2, false);
  FSheet->WriteDateTimeWithFormat(0, 3, 45366, nfShortDate);
  FSheet->WriteErrorValue(0, 4, errDivideByZero);
  FSheet->WriteBlank(0u, 5u);
  FSheet->WriteText(0, 6, "t");
  CSVParams().TrueText = "yes";
  EXPECT_EQ(Write(FOut), "2,5;yes;FALSE;03/15/2024;#DIV/0!;;t\n");

  // A number format in the parameters replaces the default text, but the workbook's decimal
  // separator still applies: 2.5 becomes "2,500".
  CSVParams().NumberFormat = "%.3f";
  EXPECT_EQ(Write(FOut).substr(0, 6), "2,500;");
}

// Plain and formatted numbers alternate, so a remembered answer for one cell
// format must not leak into the next.
TEST_F(CsvWriterTest, EachNumberIsShownByItsOwnCellFormat) {
  FSheet->WriteNumber(0, 0, 0.25);
  FSheet->WriteNumberWithFormat(0, 1, 0.25, nfPercentage, 0);
  FSheet->WriteNumber(0, 2, 0.25);
  FSheet->WriteNumberWithFormat(0, 3, 1.5, nfFixed, 2);
  FSheet->WriteNumberWithFormat(0, 4, 1.5, nfFixed, 2);
  FSheet->WriteNumber(0, 5, -1234567.5);
  FSheet->WriteNumberWithFormatString(1, 0, 3, nfCustom, "General");
  FSheet->WriteNumberWithFormatString(1, 1, 3, nfCustom, "0%");
  EXPECT_EQ(Write(FOut), "0.25;25%;0.25;1.50;1.50;-1234567.5\n3;300%\n");
}

TEST_F(CsvWriterTest, FormulaCellsWriteTheirResult) {
  FSheet->WriteNumber(0, 0, 2);
  FSheet->WriteFormulaAt(0, 1, "A1*3");
  FSheet->WriteFormulaAt(0, 2, "A1=2");
  FSheet->WriteFormulaAt(0, 3, "\"a\"&\"b\"");
  FSheet->WriteFormulaAt(0, 4, "1/0");
  FSheet->WriteText(0, 5, "end");
  // The formulas are calculated first, as the writer is to show results and not formula texts:
  // with A1 = 2 they are 6, TRUE, "ab" and a division error.
  FOut.CalcFormulas();
  EXPECT_EQ(Write(FOut), "2;6;TRUE;ab;#DIV/0!;end\n");
}

// Three separate reasons to quote: a delimiter inside, an outer blank, and a quote character,
// which is also doubled. A quote character of 0 turns quoting off even for the delimiter.
TEST_F(CsvWriterTest, QuotesWhereTheTextNeedsIt) {
  FSheet->WriteText(0, 0, "a;b");
  FSheet->WriteText(0, 1, " lead");
  FSheet->WriteText(0, 2, "say \"hi\"");
  EXPECT_EQ(Write(FOut), "\"a;b\";\" lead\";\"say \"\"hi\"\"\"\n");
  CSVParams().QuoteOuterWhitespace = false;
  CSVParams().QuoteChar = 0;
  EXPECT_EQ(Write(FOut), "a;b; lead;say \"hi\"\n");
}

// A number's text holds no line break or quote, so it is written without a
// look, unless the delimiter is one of the characters a number's text has.
TEST_F(CsvWriterTest, NumbersAreQuotedWhereTheirTextHoldsTheDelimiter) {
  const struct {
    char Delimiter;
    char DecimalSeparator;
    double Number;
    const char* Expected;
  } cases[] = {{',', ',', 2.5, "\"2,5\",x\n"},       {'E', '.', 1e20, "\"1E20\"Ex\n"},
               {'-', '.', -3, "\"-3\"-x\n"},         {'7', '.', 17, "\"17\"7x\n"},
               {';', ',', -2.5e-10, "-2,5E-10;x\n"}, {' ', '.', 12.25, "12.25 x\n"}};
  // A second cell is needed for a delimiter to be written at all; the number before it is replaced
  // in each round.
  FSheet->WriteText(0, 1, "x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expected);
    CSVParams().Delimiter = c.Delimiter;
    FOut.FormatSettings().DecimalSeparator = c.DecimalSeparator;
    FSheet->WriteNumber(0, 0, c.Number);
    EXPECT_EQ(Write(FOut), c.Expected);
  }
}

TEST_F(CsvWriterTest, ConvertsEachFieldToTheTargetEncoding) {
  FSheet->WriteText(0, 0, "\xE2\x82\xAC");
  FSheet->WriteText(0, 1, "caf\xC3\xA9 \xE2\x9C\x93");
  CSVParams().Encoding = "cp1252";
  // The euro sign and the accented letter have a byte in cp1252; the check mark has none and
  // becomes "?".
  EXPECT_EQ(Write(FOut), "\x80;caf\xE9 ?\n");
}

TEST_F(CsvWriterTest, ByteOrderMarkIsWrittenOnceAndReadBack) {
  FSheet->WriteText(0, 0, "\xC3\xA4;q");
  FSheet->WriteText(1, 0, "b");
  CSVParams().Encoding = "utf8bom";
  const std::string text = Write(FOut);
  EXPECT_EQ(text, "\xEF\xBB\xBF\"\xC3\xA4;q\"\nb\n");
  Read(text);
  EXPECT_EQ(Sheet().ReadAsTextAt(0, 0), "\xC3\xA4;q");
  EXPECT_EQ(Sheet().ReadAsTextAt(1, 0), "b");
  EXPECT_EQ(Sheet().GetCellCount(), 2u);
}

// Delimiters, quotes and line ends are characters of the text like any other.
TEST_F(CsvWriterTest, UTF16IsWrittenWholeAfterItsByteOrderMark) {
  FSheet->WriteText(0, 0, "caf\xC3\xA9;x");
  FSheet->WriteNumber(0, 1, 1.5);
  FSheet->WriteText(1, 0, "\xF0\x9F\x98\x80");
  CSVParams().LineEnding = leCRLF;
  // Written as UTF-16 units, with the emoji as a surrogate pair, and turned into bytes below in
  // either order.
  const std::u16string expected = u"\xFEFF\"caf\u00E9;x\";1.5\r\n\U0001F600\r\n";
  for (const bool little : {true, false}) {
    SCOPED_TRACE(little ? "ucs2le" : "ucs2be");
    CSVParams().Encoding = little ? "ucs2le" : "ucs2be";
    std::string bytes;
    for (const char16_t unit : expected) {
      const char low = static_cast<char>(unit & 0xFF);
      const char high = static_cast<char>(unit >> 8);
      bytes += little ? std::string{low, high} : std::string{high, low};
    }
    const std::string text = Write(FOut);
    EXPECT_EQ(text, bytes);

    // An empty encoding makes the reader find the byte order from the mark alone; the next round
    // sets the encoding again before it writes.
    CSVParams().Encoding = "";
    Read(text);
    EXPECT_EQ(Sheet().GetCellCount(), 3u);
    EXPECT_EQ(Sheet().ReadAsTextAt(0, 0), "caf\xC3\xA9;x");
    EXPECT_EQ(Sheet().FindCell(0, 1)->NumberValue, 1.5);
    EXPECT_EQ(Sheet().ReadAsTextAt(1, 0), "\xF0\x9F\x98\x80");
  }
}

// A CSV file takes every place of a sheet: past the 65536 rows and 256 columns of old formats the
// sheet is written whole, and the log claims nothing was left out.
TEST_F(CsvWriterTest, SheetPastOldFormatsLimitsIsWrittenWholeWithoutALogLine) {
  FSheet->WriteText(65536, 1, "far");
  FSheet->WriteText(0, 299, "wide");
  const std::string text = Write(FOut);
  // Row index 65536 is the 65537th row, and each row ends in one line end.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 65537);
  EXPECT_EQ(text.substr(text.size() - 5), ";far\n");
  EXPECT_TRUE(text.starts_with(std::string(299, ';') + "wide\n"));
  EXPECT_EQ(FOut.GetErrorMsg(), "");
}

TEST_F(CsvWriterTest, RoundTripKeepsValuesAndTexts) {
  FSheet->WriteText(0, 0, "multi\nline");
  FSheet->WriteNumber(0, 1, -0.125);
  FSheet->WriteBoolValue(0, 2, true);
  FSheet->WriteText(1, 1, "semi;colon \"q\"");
  FSheet->WriteNumber(2, 3, 1e20);
  // The reader gives line ends inside quoted values the parameters' line ending, so with leLF
  // "multi\nline" comes back unchanged.
  CSVParams().LineEnding = leLF;
  Read(Write(FOut));
  EXPECT_EQ(Sheet().GetCellCount(), FSheet->GetCellCount());
  for (PCell cell : FSheet->Cells().GetEnumerator()) {
    const PCell back = Sheet().FindCell(cell->Row, cell->Col);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ContentType, cell->ContentType);
    EXPECT_EQ(Sheet().ReadAsText(back), FSheet->ReadAsText(cell));
  }
}

TEST_F(CsvWriterTest, StringListHoldsTheLines) {
  FSheet->WriteText(0, 0, "a");
  FSheet->WriteText(1, 1, "b");
  TsCSVWriter writer(&FOut);
  TStringList lines;
  writer.WriteToStrings(lines, {});
  // The line end after the last row must not add an empty third entry.
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[0], "a");
  EXPECT_EQ(lines[1], ";b");
}

}  // namespace
}  // namespace celvane::testing
