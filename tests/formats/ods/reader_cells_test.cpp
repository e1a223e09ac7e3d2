/*
 * Reads small tables through the ODS reader and checks what the worksheet cells hold afterwards:
 * values, dates, texts, rich text runs, links, formulas, comments and merged ranges. Most tests
 * hand cell markup to Row, which wraps it in a single table row, so the n-th cell of the markup is
 * found at row 0 and column n - 1. Others build several rows or a whole package where the row or
 * the document settings matter. The workbook also keeps a log of what could not be read, and
 * several tests check it along with the cells. A malformed number is different: it ends the read
 * with an exception.
 */
#include <limits>

#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

// Keeps the workbook of the latest Row call alive for the test. The worksheet pointer that Row
// returns belongs to that workbook, so a second call of Row makes earlier sheet, cell and font
// pointers invalid.
class OdsReaderCells : public testing::OdsTest {
 protected:
  // The sheet of a table of one row made of ACells.
  TsWorksheet* Row(const std::string& ACells, const std::string& AAutomaticStyles = "",
                   TsWorkbookOptions AOptions = {boReadFormulas}) {
    // Formulas are read by default here; a test that wants only the stored results passes an empty
    // option set.
    FBook = ReadTable("<table:table-row>" + ACells + "</table:table-row>", AAutomaticStyles, "", AOptions);
    return FBook->GetFirstWorksheet();
  }
  // A member and not a local of Row, since tests also ask the workbook for fonts and for its log
  // after Row has returned.
  std::unique_ptr<TsWorkbook> FBook;
};

// Two cell styles with their number formats: ceD shows a date, ceI a time. D2 does not truncate on
// overflow, so its hours may run past 24 and a value of 36 hours is shown as a duration.
const char* const kDateStyle =
    "<number:date-style style:name=\"D1\"><number:year number:style=\"long\"/><number:text>-</number:text>"
    "<number:month number:style=\"long\"/></number:date-style>"
    "<number:time-style style:name=\"D2\" number:truncate-on-overflow=\"false\"><number:hours/>"
    "<number:text>:</number:text><number:minutes number:style=\"long\"/></number:time-style>"
    "<style:style style:name=\"ceD\" style:family=\"table-cell\" style:data-style-name=\"D1\"/>"
    "<style:style style:name=\"ceI\" style:family=\"table-cell\" style:data-style-name=\"D2\"/>";

TEST_F(OdsReaderCells, ValueTypesBecomeCellContents) {
  TsWorksheet* sheet =
      Row("<table:table-cell office:value-type=\"percentage\" office:value=\"0.25\"/>"
          "<table:table-cell office:value-type=\"currency\" office:currency=\"EUR\" office:value=\"-3.5\"/>"
          "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"TRUE\"/>"
          "<table:table-cell office:value-type=\"float\" office:value=\"1.#INF\"/>"
          "<table:table-cell office:value-type=\"float\" office:value=\"-1.#inf\"/>"
          "<table:table-cell office:value-type=\"void\"/>"
          "<table:table-cell office:value-type=\"string\" calcext:value-type=\"error\"><text:p>#N/A</text:p>"
          "</table:table-cell>");
  EXPECT_EQ(sheet->FindCell(0, 0)->NumberValue, 0.25);
  EXPECT_EQ(sheet->FindCell(0, 1)->NumberValue, -3.5);
  EXPECT_EQ(sheet->FindCell(0, 2)->ContentType, cctBool);
  EXPECT_TRUE(sheet->FindCell(0, 2)->BoolValue);
  // Infinity is accepted in this spelling in upper and in lower case, with the sign taken from the
  // text.
  EXPECT_EQ(sheet->FindCell(0, 3)->NumberValue, std::numeric_limits<double>::infinity());
  EXPECT_EQ(sheet->FindCell(0, 4)->NumberValue, -std::numeric_limits<double>::infinity());
  // A void cell without content or style leaves nothing in the sheet, so the lookup gives null
  // instead of a blank cell.
  EXPECT_EQ(sheet->FindCell(0, 5), nullptr);
  // office:value-type says string here; the calcext type makes the cell an error, and its
  // paragraph "#N/A" tells which one.
  ASSERT_EQ(sheet->FindCell(0, 6)->ContentType, cctError);
  EXPECT_EQ(sheet->FindCell(0, 6)->ErrorValue, errArgError);
}

TEST_F(OdsReaderCells, DatesTimesAndNumbersOfDateStyles) {
  TsWorksheet* sheet =
      Row("<table:table-cell table:style-name=\"ceD\" office:value-type=\"float\" office:value=\"2\"/>"
          "<table:table-cell table:style-name=\"ceI\" office:value-type=\"time\" "
          "office:time-value=\"PT36H00M00S\"/>"
          "<table:table-cell office:value-type=\"time\" office:time-value=\"PT12H30M15.5S\"/>"
          "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-03-01\"/>",
          kDateStyle);
  // The file calls this value a plain float. The date format of its style is what turns the cell
  // into a date.
  EXPECT_EQ(sheet->FindCell(0, 0)->ContentType, cctDateTime);
  EXPECT_EQ(sheet->FindCell(0, 0)->DateTimeValue, 2);
  // 36 hours are 36 / 24 = 1.5 days; the whole day is kept and not cut off at 24 hours.
  EXPECT_EQ(sheet->FindCell(0, 1)->DateTimeValue, 1.5);
  // 12:30:15.5 is 45015.5 seconds, about 0.521 of a day. The fraction has no exact binary form,
  // hence the tolerance.
  EXPECT_NEAR(sheet->FindCell(0, 2)->DateTimeValue, (12 * 3600 + 30 * 60 + 15.5) / 86400, 1e-12);
  // Days are counted from 1899-12-30 when the document names no null date: 2024-01-01 is day
  // 45292, and 60 days later comes 2024-03-01.
  EXPECT_EQ(sheet->FindCell(0, 3)->DateTimeValue, 45352);
  // A date without a date style of its own still shows as one.
  EXPECT_EQ(sheet->ReadAsText(sheet->FindCell(0, 3)), "03/01/2024");

  // The settings stand beside the table and not inside it, so these documents are put together
  // with ContentXML. The %s takes the null date.
  const std::string nullDate =
      "<table:calculation-settings><table:null-date table:date-value=\"%s\"/></table:calculation-settings>";
  const std::string cells =
      "<table:table table:name=\"S\"><table:table-row><table:table-cell table:style-name=\"ceD\" "
      "office:value-type=\"float\" office:value=\"2\"/><table:table-cell office:value-type=\"time\" "
      "office:time-value=\"PT36H\"/></table:table-row></table:table>";
  auto mode1 = Read(Package(ContentXML(Format(nullDate, "1900-01-01") + cells, kDateStyle)));
  // Values are moved from the document's null date to the one used above. 1900-01-01 is day 2
  // there, so the stored 2 becomes 4.
  EXPECT_EQ(mode1->GetFirstWorksheet()->FindCell(0, 0)->DateTimeValue, 4);
  auto mode2 = Read(Package(ContentXML(Format(nullDate, "1904-01-01") + cells, kDateStyle)));
  // 1904-01-01 is day 1462, so a time of 36 hours becomes 1462 + 1.5. The cell has no style, so
  // the shift applies to a time value by its type alone.
  EXPECT_EQ(mode2->GetFirstWorksheet()->FindCell(0, 1)->DateTimeValue, 1463.5);
}

TEST_F(OdsReaderCells, TextParagraphsBlanksTabsAndLinks) {
  TsWorksheet* sheet = Row(
      "<table:table-cell "
      "office:value-type=\"string\"><text:p>one</text:p><text:p>two</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"string\"><text:p><text:s/>a<text:s text:c=\"3\"/>b<text:tab/>c"
      "<text:line-break/>d</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"string\"><text:p><text:a xlink:href=\"../docs/a.txt#x\">link"
      "</text:a></text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"string\"><text:p>in <text:span>a <text:s "
      "text:c=\"2\"/>span</text:span>"
      "</text:p></table:table-cell>");
  EXPECT_EQ(sheet->ReadAsTextAt(0, 0), "one\ntwo");
  // A text:s without a count stands for one blank, and text:c="3" for three. The tab and line
  // break elements become the characters themselves.
  EXPECT_EQ(sheet->ReadAsTextAt(0, 1), " a   b\tc\nd");
  EXPECT_EQ(sheet->ReadAsTextAt(0, 2), "link");
  const TsHyperlink* link = sheet->FindHyperlink(sheet->FindCell(0, 2));
  ASSERT_NE(link, nullptr);
  // Relative links in an ODS file start inside the package, so the first "../" only leaves the
  // file itself and is dropped from the target.
  EXPECT_EQ(link->Target, "docs/a.txt#x");
  // The link cell gets font 1 although no style in the markup asks for it.
  EXPECT_EQ(sheet->ReadCellFontIndex(sheet->FindCell(0, 2)), 1);
  // The ordinary blank after "a" is kept and the two of text:s are added to it, which makes three.
  EXPECT_EQ(sheet->ReadAsTextAt(0, 3), "in a   span");
}

TEST_F(OdsReaderCells, RichTextRunsComeFromTextStyles) {
  TsWorksheet* sheet = Row(
      "<table:table-cell office:value-type=\"string\"><text:p>ab<text:span "
      "text:style-name=\"T1\">c</text:span>d"
      "</text:p></table:table-cell>",
      "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\"/>"
      "</style:style>");
  const PCell cell = sheet->FindCell(0, 0);
  EXPECT_EQ(sheet->ReadAsText(cell), "abcd");
  const TsRichTextParams& runs = sheet->Cells().RichTextParams(cell);
  ASSERT_EQ(runs.size(), 2u);
  // Run positions count characters from 1: in "abcd" the bold run starts at "c", position 3. The
  // run at 4 goes back to font 0 for "d"; without it the bold would last to the end of the text.
  EXPECT_EQ(runs[0].FirstIndex, 3);
  const TsFont* font = FBook->GetFont(runs[0].FontIndex);
  EXPECT_TRUE(font->Style.Contains(fssBold));
  // T1 sets only the weight, so the font name has to come from the default font.
  EXPECT_EQ(font->FontName, FBook->GetDefaultFont()->FontName);
  EXPECT_EQ(runs[1].FirstIndex, 4);
  EXPECT_EQ(runs[1].FontIndex, 0);
}

TEST_F(OdsReaderCells, FormulasAreStoredInExcelNotationWithTheirResult) {
  // A1 and B1 hold the inputs 1 and 2, and the formulas start at column index 2. The checks below
  // go by position, so a new cell belongs at the end.
  const std::string cells =
      "<table:table-cell office:value-type=\"float\" office:value=\"1\"/>"
      "<table:table-cell office:value-type=\"float\" office:value=\"2\"/>"
      "<table:table-cell table:formula=\"of:=SUM([.A1:.B1])\" office:value-type=\"float\" "
      "office:value=\"3\"/>"
      "<table:table-cell table:formula=\"of:=[.A1]/0\" office:value-type=\"string\" office:string-value=\"\" "
      "calcext:value-type=\"error\"><text:p>#DIV/0!</text:p></table:table-cell>"
      "<table:table-cell table:formula=\"of:=[.A1]*10%\" office:value-type=\"percentage\" "
      "office:value=\"0.1\"/>"
      "<table:table-cell table:formula=\"of:=&quot;x&quot;&amp;CHAR(10)&amp;&quot;y&quot;\" "
      "office:value-type=\"string\"><text:p>x</text:p><text:p>y</text:p></table:table-cell>"
      "<table:table-cell table:formula=\"of:=NOSUCH(\" office:value-type=\"float\" office:value=\"4\"/>"
      "<table:table-cell table:formula=\"of:=[.A1]*-2.5\" office:value-type=\"currency\" "
      "office:currency=\"EUR\" office:value=\"-2.5\"/>"
      "<table:table-cell table:formula=\"of:=[.A1]&amp;CHAR(10)&amp;[.B1]\" office:value-type=\"string\" "
      "calcext:value-type=\"string\"><text:p>1</text:p><text:p>2</text:p></table:table-cell>";
  TsWorksheet* sheet = Row(cells);
  // A text result keeps all its paragraphs, joined as a text cell's are.
  EXPECT_EQ(sheet->ReadAsTextAt(0, 8), "1\n2");
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(0, 2)), "SUM(A1:B1)");
  EXPECT_EQ(sheet->FindCell(0, 2)->NumberValue, 3);
  // The stored string is empty and its type is string; the error comes from the calcext type and
  // the paragraph "#DIV/0!".
  EXPECT_EQ(sheet->FindCell(0, 3)->ContentType, cctError);
  EXPECT_EQ(sheet->FindCell(0, 3)->ErrorValue, errDivideByZero);
  // Percentage and currency results are plain numbers; what sets them apart is not part of the
  // content type.
  EXPECT_EQ(sheet->FindCell(0, 4)->ContentType, cctNumber);
  EXPECT_EQ(sheet->FindCell(0, 4)->NumberValue, 0.1);
  EXPECT_EQ(sheet->FindCell(0, 7)->ContentType, cctNumber);
  EXPECT_EQ(sheet->FindCell(0, 7)->NumberValue, -2.5);
  // A result of several lines keeps every one.
  EXPECT_EQ(sheet->ReadAsTextAt(0, 5), "x\ny");
  // A formula that does not parse is logged; its text and value stay.
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(0, 6)), "NOSUCH(");
  EXPECT_EQ(sheet->FindCell(0, 6)->NumberValue, 4);
  EXPECT_NE(FBook->GetErrorMsg(), "");

  // Without boReadFormulas the cell keeps the stored result 3 and has no formula. This call also
  // replaces the workbook, so sheet must be assigned anew.
  sheet = Row(cells, "", {});
  EXPECT_FALSE(HasFormula(sheet->FindCell(0, 2)));
  EXPECT_EQ(sheet->FindCell(0, 2)->NumberValue, 3);
}

// A field shows the text it holds: in a paragraph, in a span, in a link, in
// a comment and in a formula's result.
TEST_F(OdsReaderCells, TextFieldsAreReadAsTheTextTheyShow) {
  TsWorksheet* sheet = Row(
      "<table:table-cell office:value-type=\"string\"><text:p>Sheet: <text:sheet-name>Data</text:sheet-name>"
      "</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"string\"><text:p><text:date text:date-value=\"2024-01-02\">"
      "01/02/24</text:date>, page <text:page-number text:select-page=\"current\">1</text:page-number> of "
      "<text:page-count>3</text:page-count></text:p><text:p><text:span text:style-name=\"T1\">"
      "<text:title>Plans</text:title></text:span> <text:a xlink:href=\"#B1\"><text:file-name>"
      "a.ods</text:file-name></text:a></text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"float\" office:value=\"1\"><office:annotation><text:p>by "
      "<text:author-name>me</text:author-name></text:p></office:annotation><text:p>1</text:p>"
      "</table:table-cell>"
      "<table:table-cell table:formula=\"of:=NOSUCH()\" office:value-type=\"string\"><text:p>"
      "<text:time>10:00</text:time> now</text:p></table:table-cell>",
      "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\"/>"
      "</style:style>");
  EXPECT_EQ(sheet->ReadAsTextAt(0, 0), "Sheet: Data");
  // The date shows the text inside its element, not its text:date-value attribute.
  EXPECT_EQ(sheet->ReadAsTextAt(0, 1), "01/02/24, page 1 of 3\nPlans a.ods");
  // One run starts at the bold title and one ends it; the link after it adds none.
  EXPECT_EQ(sheet->Cells().RichTextParams(0, 1).size(), 2u);
  EXPECT_EQ(sheet->ReadComment(sheet->FindCell(0, 2)), "by me");
  EXPECT_EQ(sheet->ReadAsTextAt(0, 3), "10:00 now");
}

// A formula the program cannot read keeps the empty text it stored as its
// value, with or without an empty paragraph, instead of showing an error.
TEST_F(OdsReaderCells, AnEmptyTextResultOfAFormulaThatIsNotReadStaysEmptyText) {
  TsWorksheet* sheet =
      Row("<table:table-cell office:value-type=\"string\"><text:p>x</text:p></table:table-cell>"
          "<table:table-cell table:formula=\"of:=ASC([.A1])\" office:value-type=\"string\" "
          "office:string-value=\"\" calcext:value-type=\"string\"/>"
          "<table:table-cell table:formula=\"of:=ASC([.A1])\" office:value-type=\"string\" "
          "calcext:value-type=\"string\"><text:p/></table:table-cell>"
          "<table:table-cell table:formula=\"of:=ASC([.A1])\" office:value-type=\"string\" "
          "office:string-value=\"\"><text:p></text:p></table:table-cell>");
  // The three cells hold the same unreadable formula and differ in how the empty result is stored:
  // as an empty string-value, as an empty paragraph, or as both. Cell A1 is only the argument.
  for (const uint32_t col : {1u, 2u, 3u}) {
    const PCell cell = sheet->FindCell(0, col);
    ASSERT_NE(cell, nullptr) << col;
    EXPECT_EQ(cell->ContentType, cctUTF8String) << col;
    EXPECT_EQ(sheet->ReadAsText(cell), "") << col;
    EXPECT_TRUE(HasFormula(cell)) << col;
  }
}

// Formulas filled down a column are read as a few texts, not one by one: each
// still gets the A1 text its own text gives, whatever breaks a run.
TEST_F(OdsReaderCells, FormulasFilledDownGetTheirOwnTexts) {
  constexpr uint32_t kRows = 6;
  // Per column: the formula at 1-based row "#", and its A1 text there.
  const struct {
    // The "#" stands for the row number and is filled in by atRow, so one template gives a
    // different text in each row.
    const char* Ods;
    const char* Excel;
  } columns[] = {
      {"[.A#]*2", "A#*2"},
      {"TRUE()", "TRUE()"},              // FALSE() in every other row
      {"[.A$3]+[.A#]", "A$3+A#"},        // row 3's text marks its $3 too
      {"SUM([.A1:.A#])", "SUM(A1:A#)"},  // row 1's text marks both
      {"[.A#]*1E#", "A#*1E#"},           // a number that is no reference row
      {"NOSUCH([.A#]", "NOSUCH([.A#]"},  // kept as read, each logged
  };
  // ARow counts from 0 and the text from 1: "A$3+A#" with ARow 4 gives "A$3+A5". The search
  // restarts at the beginning after each replacement and ends because digits never bring in
  // another "#".
  const auto atRow = [](std::string AText, uint32_t ARow) {
    for (size_t at; (at = AText.find('#')) != std::string::npos;)
      AText.replace(at, 1, std::to_string(ARow + 1));
    return AText;
  };
  std::string rows;
  for (uint32_t r = 0; r < kRows; ++r) {
    rows += "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"" +
            std::to_string(r + 1) + "\"/>";
    for (const auto& c : columns) {
      std::string ods = atRow(c.Ods, r);
      // With TRUE() and FALSE() taking turns, no two neighbouring cells of this column have the
      // same text.
      if (ods == "TRUE()" && r % 2) ods = "FALSE()";
      // Row 4 of the first column breaks its run.
      if (ods == "[.A4]*2") ods = "[.A4]+100";
      rows += "<table:table-cell table:formula=\"of:=" + ods +
              "\" office:value-type=\"float\" office:value=\"0\"/>";
    }
    rows += "</table:table-row>";
  }
  FBook = ReadTable(rows);
  TsWorksheet* sheet = FBook->GetFirstWorksheet();
  for (uint32_t r = 0; r < kRows; ++r) {
    // Column A holds the numbers 1 to 6, so template c is found in sheet column c + 1.
    for (uint32_t c = 0; c < std::size(columns); ++c) {
      std::string excel = atRow(columns[c].Excel, r);
      if (excel == "TRUE()" && r % 2) excel = "FALSE()";
      if (excel == "A4*2") excel = "A4+100";
      // The parser writes the number 1E# in a form of its own, so the expected text comes from
      // parsing this row's formula alone. The check below makes sure that it really differs from
      // the template.
      if (c == 4) {
        // What the text of the row alone gives.
        TsSpreadsheetParser parser(sheet);
        parser.SetExpression(fdOpenDocument, atRow(columns[c].Ods, r));
        excel = parser.GetExpression(fdExcelA1);
        EXPECT_NE(excel, atRow(columns[c].Excel, r));
      }
      EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(r, c + 1)), excel) << GetCellString(r, c + 1);
    }
  }
  // The broken formulas are logged in the order they were read.
  const std::string log = FBook->GetErrorMsg();
  // Column G holds the formulas that do not parse. One message per cell is expected, with the
  // upper rows first.
  EXPECT_LT(log.find("G1"), log.find("G2"));
  EXPECT_LT(log.find("G5"), log.find("G6"));
  // The file stores 0 as the result of each formula, so the values below can only come from the
  // calculation. They show that the shared texts also calculate with the right rows.
  FBook->CalcFormulas();
  // B4 is the row that breaks the run: 4 + 100. B5 after it is back to the common formula, 5 * 2.
  EXPECT_EQ(sheet->ReadAsNumberAt(3, 1), 104);
  EXPECT_EQ(sheet->ReadAsNumberAt(4, 1), 10);
  EXPECT_EQ(sheet->ReadAsNumberAt(4, 3), 3 + 5);
  // E6 sums A1 to A6, which is 1 + 2 + 3 + 4 + 5 + 6.
  EXPECT_EQ(sheet->ReadAsNumberAt(5, 4), 21);
  EXPECT_EQ(sheet->ReadAsNumberAt(2, 5), 3 * 1000);
}

TEST_F(OdsReaderCells, CommentsMergesAndTheLastColumns) {
  // Columns are counted from the repeats: A, B and the covered C take indexes 0 to 2, the 1020
  // empty cells take 3 to 1022, the 9 lands on 1023 and the 10 on 1024, one past the end.
  TsWorksheet* sheet = Row(
      "<table:table-cell/><table:table-cell office:value-type=\"float\" office:value=\"1\" "
      "table:number-columns-spanned=\"2\" table:number-rows-spanned=\"3\"><office:annotation><dc:creator>me"
      "</dc:creator><text:p>first</text:p><text:p>second "
      "<text:span>line</text:span></text:p></office:annotation>"
      "</table:table-cell><table:covered-table-cell/><table:table-cell "
      "table:number-columns-repeated=\"1020\"/>"
      "<table:table-cell office:value-type=\"float\" office:value=\"9\"/>"
      "<table:table-cell office:value-type=\"float\" office:value=\"10\"/>");
  // The creator is not part of the comment text; the paragraphs are joined by line ends and the
  // span adds its text in place.
  EXPECT_EQ(sheet->ReadComment(sheet->FindCell(0, 1)), "first\nsecond line");
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(sheet->FindMergedRange(sheet->FindCell(0, 1), r1, c1, r2, c2));
  EXPECT_EQ(GetCellRangeString(r1, c1, r2, c2, {}), "$B$1:$C$3");
  // Column 1024 is the last one; what lies beyond is dropped and logged.
  EXPECT_EQ(sheet->ReadAsNumberAt(0, 1023), 9);
  EXPECT_EQ(sheet->GetLastColIndex(true), 1023u);
  EXPECT_NE(FBook->GetErrorMsg().find("have been dropped"), std::string::npos);
}

TEST_F(OdsReaderCells, BadNumbersEndTheReadNamingTheCell) {
  try {
    // The empty first cell puts the bad number in B1, so the message has to name the cell's real
    // position. A comma is not accepted as the decimal sign.
    Row("<table:table-cell/><table:table-cell office:value-type=\"float\" office:value=\"1,5\"/>");
    FAIL() << "no error";
  } catch (const ERoDadovediradReader& e) {
    EXPECT_EQ(std::string(e.what()), "Cell B1 of sheet \"Sheet1\": \"1,5\" is not a number.");
  }
}

}  // namespace
}  // namespace celvane
