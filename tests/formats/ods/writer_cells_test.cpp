/*
 * Saves small workbooks and compares the cell XML in content.xml with expected fragments,
 * character by character. Most cases fill FSheet and then call Has, whose first call saves the
 * book and keeps the text for the later calls, so filling has to be finished before checking
 * starts. Messages of the save collect in the workbook and can be read with GetErrorMsg once it
 * has run. The cases on workbook links and carriage returns bypass that stored text: they keep the
 * whole package, because they also read it back and compare the cells with what was written.
 */
#include <limits>
#include <optional>
#include <string>

#include "model/dozUtils.h"
#include "runtime/DateTime.h"
#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

// Each case fills the sheet, then checks content.xml, saved once at the first check.
class OdsWriterCells : public testing::OdsTest {
 protected:
  OdsWriterCells() { FSheet = FBook.AddWorksheet("Sheet1"); }
  // Remembers the number of cells at the save, so a cell added later is reported instead of being
  // searched for in old text. A change to an existing cell leaves the number as it is, so such
  // changes also belong before the first check.
  const std::string& Saved() {
    if (!FSaved) {
      FSaved = Content(FBook);
      FSavedCells = FSheet->GetCellCount();
    } else if (FSheet->GetCellCount() != FSavedCells) {
      ADD_FAILURE() << "cells written after the save are not in it";
    }
    return *FSaved;
  }
  // Adds a failure of its own that shows the text from office:body on, since the plain EXPECT_TRUE
  // around it would report no more than "false". The search itself covers the whole content.xml,
  // styles included.
  bool Has(const std::string& AFragment) {
    const std::string& content = Saved();
    const bool found = content.find(AFragment) != std::string::npos;
    if (!found)
      ADD_FAILURE() << "missing: " << AFragment << "\nin: " << content.substr(content.find("<office:body>"));
    return found;
  }

  TsWorkbook FBook;
  // Belongs to FBook.
  TsWorksheet* FSheet;
  std::optional<std::string> FSaved;
  uint32_t FSavedCells = 0;
};

TEST_F(OdsWriterCells, NumbersKeepTheirValueAndTheKindTheirSectionShows) {
  FSheet->WriteNumberWithFormatString(0, 0, 0.5, nfPercentage, "0%");
  FSheet->WriteNumber(1, 0, 0.1 + 0.2);
  FSheet->WriteNumber(2, 0, std::numeric_limits<double>::infinity());
  FSheet->WriteNumber(2, 1, -std::numeric_limits<double>::infinity());
  FSheet->WriteNumber(3, 0, std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(Has("office:value-type=\"percentage\" office:value=\"0.5\" table:style-name=\"ce"));
  // The value attribute keeps the fraction 0.5 while the paragraph shows the formatted text, in
  // which the percent sign is written as a character reference.
  EXPECT_TRUE(Has("<text:p>50&#37;</text:p>"));
  // Every digit of the value is kept.
  EXPECT_TRUE(Has("office:value=\"0.30000000000000004\""));
  EXPECT_TRUE(Has("office:value=\"1.#INF\" ><text:p>1.#INF</text:p>"));
  EXPECT_TRUE(Has("office:value=\"-1.#INF\" ><text:p>-1.#INF</text:p>"));
  // NaN has no number to write and becomes an error cell, whereas the infinities above stay
  // numeric cells with a special text as their value.
  EXPECT_TRUE(Has(" calcext:value-type=\"error\"><text:p>#NUM!</text:p>"));
}

// The value keeps every digit; the paragraph shows the number as a general
// format does, at 15 significant digits and with the workbook's separator.
TEST_F(OdsWriterCells, GeneralNumbersShowFifteenDigitsWithTheWorkbookSeparator) {
  struct TCase {
    double Value;
    const char* Written;
    const char* Shown;
  };
  // The sum 0.1 + 0.2 needs 17 digits to read back exactly, but rounded to 15 it shows as 0,3. A
  // number of 15 digits is shown in full; the one with 16 no longer fits and turns to
  // 1,23456789012346E15. On the small side 0,00001 is still shown plainly and 1.5e-10 with an
  // exponent. Negative zero keeps its sign in the value and loses it in the paragraph.
  const TCase cases[] = {
      {0.1, "0.1", "0,1"},
      {0.1 + 0.2, "0.30000000000000004", "0,3"},
      {1.0 / 3, "0.3333333333333333", "0,333333333333333"},
      {-2.5, "-2.5", "-2,5"},
      {0.00123, "0.00123", "0,00123"},
      {0.0001, "1e-04", "0,0001"},
      {0.00001, "1e-05", "0,00001"},
      {1.5e-10, "1.5e-10", "1,5E-10"},
      {123456789012345.0, "123456789012345", "123456789012345"},
      {1234567890123456.0, "1234567890123456", "1,23456789012346E15"},
      {1234567890123.456, "1234567890123.456", "1234567890123,46"},
      {1e20, "1e+20", "1E20"},
      {-0.0, "-0", "0"},
  };
  // The separator affects the paragraph; the value attribute keeps the point whatever the workbook
  // uses.
  FBook.FormatSettings().DecimalSeparator = ',';
  for (uint32_t i = 0; i < std::size(cases); ++i) FSheet->WriteNumber(i, 0, cases[i].Value);
  for (const TCase& c : cases)
    EXPECT_TRUE(Has(std::string("office:value=\"") + c.Written + "\" ><text:p>" + c.Shown + "</text:p>"))
        << c.Written;
}

TEST_F(OdsWriterCells, DatesAndTimesAreISOValues) {
  // Values are counted in days, so 1.25 is 30 hours. An interval is not cut at 24 hours and is
  // written as PT30H.
  FSheet->WriteDateTimeWithFormat(0, 0, 1.25, nfTimeInterval, "[h]:mm");
  FSheet->WriteDateTimeWithFormat(1, 0, EncodeDate(2024, 3, 1), nfShortDate);
  FSheet->WriteDateTimeWithFormat(2, 0, EncodeDateTime(2024, 3, 1, 12, 30, 5, 250), nfCustom,
                                  "yyyy-mm-dd hh:mm:ss");
  FSheet->WriteDateTimeWithFormat(3, 0, EncodeTime(13, 45, 0, 0), nfCustom, "hh:mm:ss.00");
  FSheet->WriteDateTimeWithFormat(4, 0, EncodeDate(812, 5, 9), nfShortDate);
  // Before year 0 the year has a sign and four digits.
  FSheet->WriteDateTimeWithFormat(5, 0, EncodeDate(1, 1, 1) - 367, nfShortDate);
  EXPECT_TRUE(Has("office:value-type=\"time\" office:time-value=\"PT30H00M00.000S\""));
  EXPECT_TRUE(Has("office:value-type=\"date\" office:date-value=\"2024-03-01T00:00:00\""));
  EXPECT_TRUE(Has("office:date-value=\"2024-03-01T12:30:05.250\""));
  // The seconds have two decimals here, as in the cell format "hh:mm:ss.00".
  EXPECT_TRUE(Has("office:time-value=\"PT13H45M00.00S\""));
  EXPECT_TRUE(Has("office:date-value=\"0812-05-09T00:00:00\""));
  // Year 0 is a leap year in this count: 366 days before 0001-01-01 is 0000-01-01, and the 367th
  // day back is the last day of year -1.
  EXPECT_TRUE(Has("office:date-value=\"-0001-12-31T00:00:00\""));
  EXPECT_TRUE(Has("</text:p> </table:table-cell>"));
}

TEST_F(OdsWriterCells, TextLinesBlanksAndSpecialCharacters) {
  FSheet->WriteText(0, 0, "one\r\ntwo\nthree");
  // XML readers of OpenDocument collapse runs of blanks, so a leading blank and the second of two
  // blanks become text:s elements. A single blank between characters stays as it is.
  FSheet->WriteText(1, 0, " a  b <&>");
  FSheet->WriteText(2, 0, "tab\there");
  // A control character that XML does not allow is replaced by a question mark, and the save logs
  // the cell.
  FSheet->WriteText(3, 0, std::string("bell\x07"));
  // U+FFFE is UTF-8 but no XML character.
  FSheet->WriteText(4, 0, "caf\xC3\xA9 \xEF\xBF\xBE");
  EXPECT_TRUE(Has("<text:p>one</text:p><text:p>two</text:p><text:p>three</text:p>"));
  EXPECT_TRUE(Has("<text:p><text:s/>a <text:s/>b &lt;&amp;&gt;</text:p>"));
  EXPECT_TRUE(Has("<text:p>tab<text:tab/>here</text:p>"));
  EXPECT_TRUE(Has("<text:p>bell?</text:p>"));
  // The message exists because the Has calls above have already saved the book. Row 3, column 0 is
  // A4 in the message.
  EXPECT_NE(FBook.GetErrorMsg().find("Invalid character(s) in cell A4."), std::string::npos);
  EXPECT_TRUE(Has("<text:p>caf\xC3\xA9 ?</text:p>"));
  EXPECT_NE(FBook.GetErrorMsg().find("Invalid character(s) in cell A5."), std::string::npos);
}

TEST_F(OdsWriterCells, CellsLongerThanTheRoomOfACellComeWhole) {
  // A text that just fits, one that overflows the room after the start tag, and one longer than any room.
  const std::string texts[] = {std::string(400, 'a'), std::string(460, 'b'), std::string(5000, 'c')};
  for (uint32_t i = 0; i < std::size(texts); ++i) FSheet->WriteText(i, 0, texts[i]);
  FSheet->WriteNumber(3, 0, 7);
  // The long comment makes the annotation, too, larger than the space for one cell. It comes
  // between the start tag and the paragraph of the value.
  FSheet->WriteCommentAt(3, 0, std::string(3000, 'n'));
  for (const std::string& text : texts)
    EXPECT_TRUE(Has("<table:table-cell office:value-type=\"string\"><text:p>" + text +
                    "</text:p></table:table-cell>"));
  EXPECT_TRUE(Has("office:value=\"7\" ><office:annotation office:display=\"false\"><text:p>" +
                  std::string(3000, 'n') +
                  "</text:p></office:annotation><text:p>7</text:p></table:table-cell>"));
}

TEST_F(OdsWriterCells, RichTextRunsAreSpansOfTextStyles) {
  const int32_t bold = FBook.AddFont("Arial", 10, {fssBold}, 0);
  // The run starts at position 4, counted from 1 in the unescaped text, which is the "c". The
  // entity written for "&" does not shift it.
  FSheet->WriteText(0, 0, "ab&c", {{4, bold, 0}});
  EXPECT_NE(Saved().find("<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties "
                         "style:font-name=\"Arial\" fo:font-size=\"10.0pt\""),
            std::string::npos);
  EXPECT_TRUE(Has("<text:p>ab&amp;<text:span text:style-name=\"T1\">c</text:span></text:p>"));
}

TEST_F(OdsWriterCells, HyperlinksOfTextCellsOnly) {
  FSheet->WriteText(0, 0, "doc");
  FSheet->WriteHyperlink(FSheet->FindCell(0, 0), "docs\\a.txt#x");
  FSheet->WriteText(1, 0, "abs");
  FSheet->WriteHyperlink(FSheet->FindCell(1, 0), "file:///tmp/a.txt");
  FSheet->WriteNumber(2, 0, 1);
  FSheet->WriteHyperlink(FSheet->FindCell(2, 0), "http://example.com");
  // A relative target gets "../" in front because OpenDocument resolves links from inside the
  // package, and its backslash becomes a slash. The absolute file URL below is left alone.
  EXPECT_TRUE(
      Has("<text:p><text:a xlink:href=\"../docs/a.txt#x\" xlink:type=\"simple\">doc</text:a></text:p>"));
  EXPECT_TRUE(Has("<text:a xlink:href=\"file:///tmp/a.txt\""));
  // A link on a number cell is dropped with a log line; the number itself is still saved.
  EXPECT_NE(FBook.GetErrorMsg().find("Cell A3: OpenDocument supports hyperlinks for text cells only."),
            std::string::npos);
}

// Links into the workbook name their sheet with "." as OpenDocument does,
// also before a name of the sheet, and a link to nothing but "#" stays one.
TEST_F(OdsWriterCells, LinksIntoTheWorkbookAreInOpenDocumentNotation) {
  // A sheet name with a blank needs quotes in a reference, and these appear as &apos; in the
  // attribute.
  FBook.AddWorksheet("Other Sheet");
  // The name belongs to the sheet, not to the workbook, so a link to it carries the sheet name.
  FSheet->DefinedNames().Add("WSScope1", 0, 0, 1, 1);
  const char* const targets[] = {"#Sheet1!WSScope1", "#Sheet1!B2", "#'Other Sheet'!A1:B3", "#BookName", "#"};
  for (uint32_t row = 0; row < std::size(targets); ++row) {
    FSheet->WriteText(row, 0, "to " + std::to_string(row));
    FSheet->WriteHyperlink(FSheet->FindCell(row, 0), targets[row]);
  }
  const std::string package = Write(FBook);
  const std::string content = Part(package, "content.xml");
  for (const char* href : {"#Sheet1.WSScope1", "#Sheet1.B2", "#&apos;Other Sheet&apos;.A1:B3", "#BookName"})
    EXPECT_NE(content.find("<text:a xlink:href=\"" + std::string(href) + "\""), std::string::npos) << href;
  EXPECT_NE(content.find("<text:a xlink:href=\"#\" xlink:type=\"simple\">to 4</text:a>"), std::string::npos);
  auto back = Read(package);
  const TsWorksheet* read = back->GetFirstWorksheet();
  for (uint32_t row = 0; row < std::size(targets); ++row) {
    const TsHyperlink* link = read->FindHyperlink(read->FindCell(row, 0));
    ASSERT_NE(link, nullptr) << targets[row];
    // Reading has to undo the notation: the "." after the sheet becomes "!" again, so the targets
    // equal those given to WriteHyperlink.
    EXPECT_EQ(link->Target, targets[row]);
  }
}

// A carriage return alone is a character of a cell's paragraph; one beside a
// line feed is part of the line break, which reads back as a line feed. In a
// comment every line break ends a paragraph. The save says so once for the
// cells and once for the comments.
TEST_F(OdsWriterCells, LoneCarriageReturnsStayAndPairsBecomeLineFeedsWithALine) {
  FSheet->WriteText(0, 0, "lone\rreturn\r");
  // A line feed followed by a carriage return counts as one break as well, so this cell gives
  // three paragraphs and not four.
  FSheet->WriteText(1, 0, "pair\r\nkept\n\rback");
  FSheet->WriteText(2, 0, "two\r\nfold");
  FSheet->WriteNumber(3, 0, 1);
  FSheet->WriteCommentAt(3, 0, "note\rone\r\ntwo");
  // The run begins at the carriage return itself, which must land inside the span and not before
  // it.
  FSheet->WriteText(4, 0, "run\rs", {{4, FBook.AddFont("Arial", 12, {fssBold}, 0), 0}});
  const std::string package = Write(FBook);
  const std::string content = Part(package, "content.xml");
  EXPECT_NE(content.find("<text:p>lone&#13;return&#13;</text:p>"), std::string::npos) << content;
  EXPECT_NE(content.find("<text:p>pair</text:p><text:p>kept</text:p><text:p>back</text:p>"),
            std::string::npos);
  EXPECT_NE(content.find("<text:p>note</text:p><text:p>one</text:p><text:p>two</text:p>"), std::string::npos);
  EXPECT_NE(content.find("<text:p>run<text:span text:style-name=\"T1\">&#13;s</text:span></text:p>"),
            std::string::npos);
  const std::string log = FBook.GetErrorMsg();
  // Two texts are counted, A2 and A3. A1 and A5 hold lone carriage returns, which survive the save
  // and need no message.
  EXPECT_NE(log.find("2 cell texts hold a line break of a carriage return and a line feed (the first in "
                     "Sheet1!A2); this file format keeps each as a line feed."),
            std::string::npos)
      << log;
  EXPECT_NE(
      log.find("A comment holds a carriage return (in Sheet1!A4); this file format keeps its line breaks "
               "as line feeds."),
      std::string::npos)
      << log;
  EXPECT_EQ(log.find("without a line feed"), std::string::npos) << log;
  auto back = Read(package);
  const TsWorksheet* read = back->GetFirstWorksheet();
  EXPECT_EQ(read->ReadAsTextAt(0, 0), "lone\rreturn\r");
  EXPECT_EQ(read->ReadAsTextAt(1, 0), "pair\nkept\nback");
  EXPECT_EQ(read->ReadComment(read->FindCell(3, 0)), "note\none\ntwo");
  EXPECT_EQ(read->ReadAsTextAt(4, 0), "run\rs");
}

TEST_F(OdsWriterCells, FormulasAreWrittenInTheOpenDocumentDialectWithTheirResult) {
  FSheet->WriteNumber(0, 0, 1);
  FSheet->WriteFormulaAt(0, 1, "A1+1");
  FSheet->WriteFormulaAt(0, 2, "\"a&b%\"");
  FSheet->WriteFormulaAt(0, 3, "1/0");
  // The formulas are calculated before the save so that their results can be written next to them.
  FBook.CalcFormulas();
  EXPECT_TRUE(
      Has("<table:table-cell table:formula=\"=[.A1]+1\" office:value-type=\"float\" office:value=\"2\">"));
  EXPECT_TRUE(
      Has("office:value-type=\"string\" office:string-value=\"a&amp;b&#37;\"><text:p>a&amp;b&#37;</text:p>"));
  // An error result is written as a string with an empty value; the error text stands in the
  // paragraph and calcext:value-type marks it as an error.
  EXPECT_TRUE(
      Has("table:formula=\"=1/0\" office:value-type=\"string\" office:string-value=\"\" "
          "calcext:value-type=\"error\"><text:p>#DIV/0!</text:p>"));
}

// A formula whose text does not read again (a reference far past the sheet, as an old read of a
// SYLK file made it) keeps its value; the rest of the file is saved, and the log names the cell.
TEST_F(OdsWriterCells, AFormulaThatCannotBeWrittenKeepsItsValueAndTheFileIsSaved) {
  FSheet->WriteNumber(0, 0, 1);
  FSheet->WriteFormula(FSheet->GetCell(0, 1), "R2147483647C2147483647", false, true);
  FSheet->WriteFormulaAt(0, 2, "A1+1");
  FBook.CalcFormulas();
  EXPECT_TRUE(Has("table:formula=\"=[.A1]+1\""));
  // The reference must not turn up anywhere in the file, neither as a formula nor as the text of
  // the cell.
  EXPECT_EQ(Saved().find("2147483647"), std::string::npos);
  EXPECT_NE(FBook.GetErrorMsg().find("Formulas saved as their values"), std::string::npos)
      << FBook.GetErrorMsg();
  EXPECT_NE(FBook.GetErrorMsg().find("Sheet1!B1"), std::string::npos) << FBook.GetErrorMsg();
}

TEST_F(OdsWriterCells, ErrorConstantsBooleansBlanksAndComments) {
  FSheet->WriteErrorValue(0, 0, errDivideByZero);
  FSheet->WriteBoolValue(0, 1, true);
  FSheet->WriteCommentAt(0, 2, "line1\nline2");
  EXPECT_TRUE(
      Has("<table:table-cell office:value-type=\"string\" calcext:value-type=\"error\"><text:p>#DIV/0!"
          "</text:p></table:table-cell>"));
  EXPECT_TRUE(
      Has("<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"   >"
          "<text:p>TRUE</text:p></table:table-cell>"));
  // A cell that has a comment but no value is written without a value type and without a paragraph
  // of its own.
  EXPECT_TRUE(
      Has("<table:table-cell><office:annotation office:display=\"false\"><text:p>line1</text:p>"
          "<text:p>line2</text:p></office:annotation></table:table-cell>"));
}

}  // namespace
}  // namespace celvane
