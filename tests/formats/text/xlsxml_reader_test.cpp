/*
 * Checks how the reader turns the elements of an Excel 2003 XML document into cells, styles,
 * comments, links and workbook settings, and how it reacts to documents that are broken or out of
 * range. Most tests put rows together as text with Cell and XmlSheet, read them into the fixture's
 * workbook and compare cells by zero-based row and column; NumberAt and RaisedMessage turn a
 * missing number or an exception into a value that can be compared. Some tests then recalculate or
 * write the book, to show that stored results and formula texts survive. The last test reads a
 * file from the test data instead of built text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/dozUtils.h"
#include "runtime/DateTime.h"
#include "runtime/Utf8.h"
#include "tests/support/TestData.h"
#include "xlsxml_fixture.h"

namespace celvane::testing {
namespace {

// AAttrs is put directly behind "<Cell", so it has to begin with a space. Nothing is escaped,
// which lets a test pass entities, raw bytes or markup through AValue.
std::string Cell(const std::string& AAttrs, const std::string& AType, const std::string& AValue) {
  return "<Cell" + AAttrs + "><Data ss:Type=\"" + AType + "\">" + AValue + "</Data></Cell>";
}

// Returns an empty string when nothing was raised. A search for the expected message then fails,
// so a broken document that is read without complaint does not pass.
std::string RaisedMessage(const std::function<void()>& AAction) {
  try {
    AAction();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

std::string Repeat(const std::string& AText, int ACount) {
  std::string result;
  for (int i = 0; i < ACount; ++i) result += AText;
  return result;
}

// A missing cell and one of another type give NAN. It equals no number, so the comparison fails
// with a readable result instead of reading through a null pointer.
double NumberAt(TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol) {
  const PCell cell = ASheet.FindCell(ARow, ACol);
  return cell && cell->ContentType == cctNumber ? cell->NumberValue : NAN;
}

// Index counts from 1: ss:Index 5 is column 4, and row index 4 is row 3. An element without an
// index follows the one before it, so the last row is row 4.
TEST_F(XmlTest, CellsLandWhereIndexAndMergesPutThem) {
  Read(XmlSheet("<Row>" + Cell("", "Number", "1") + Cell("", "Number", "2") +
                Cell(" ss:Index=\"5\"", "Number", "3") + Cell(" ss:MergeAcross=\"2\"", "Number", "4") +
                Cell("", "Number", "5") + "</Row><Row ss:Index=\"4\">" +
                Cell(" ss:MergeDown=\"1\"", "Number", "6") + Cell("", "Number", "7") + "</Row>" + "<Row>" +
                Cell(" ss:Index=\"2\"", "Number", "8") + "</Row>"));
  TsWorksheet& s = Sheet();
  EXPECT_EQ(NumberAt(s, 0, 0), 1);
  EXPECT_EQ(NumberAt(s, 0, 1), 2);
  EXPECT_EQ(NumberAt(s, 0, 4), 3);
  EXPECT_EQ(NumberAt(s, 0, 5), 4);
  // The merged columns are skipped.
  EXPECT_EQ(NumberAt(s, 0, 8), 5);
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(s.FindMergedRange(s.FindCell(0, 5), r1, c1, r2, c2));
  // MergeAcross is the number of additional columns: 2 at column 5 covers columns 5 to 7, and the
  // next cell lands in column 8.
  EXPECT_EQ(std::vector<uint32_t>({r1, c1, r2, c2}), std::vector<uint32_t>({0, 5, 0, 7}));
  EXPECT_EQ(NumberAt(s, 3, 0), 6);
  EXPECT_EQ(NumberAt(s, 3, 1), 7);
  EXPECT_EQ(NumberAt(s, 4, 1), 8);
  ASSERT_TRUE(s.FindMergedRange(s.FindCell(3, 0), r1, c1, r2, c2));
  // MergeDown 1 adds one row below row 3.
  EXPECT_EQ(r2, 4u);
}

// One cell for each type name, with the last standing for a type the reader does not know.
TEST_F(XmlTest, ValuesAreReadByTheirType) {
  Read(XmlSheet("<Row>" + Cell("", "String", "a &amp; b") + Cell("", "Number", "1.5") +
                Cell("", "Number", "-2.5E-3") + Cell("", "DateTime", "2024-03-01T13:05:00.000") +
                Cell("", "Boolean", "1") + Cell("", "Boolean", "0") + Cell("", "Boolean", "TRUE") +
                Cell("", "Error", "#DIV/0!") + Cell("", "Other", "x") + "</Row>"));
  TsWorksheet& s = Sheet();
  EXPECT_EQ(s.FindCell(0, 0)->Text().Str(), "a & b");
  EXPECT_EQ(NumberAt(s, 0, 1), 1.5);
  EXPECT_EQ(NumberAt(s, 0, 2), -0.0025);
  ASSERT_EQ(s.FindCell(0, 3)->ContentType, cctDateTime);
  EXPECT_NEAR(s.FindCell(0, 3)->DateTimeValue, EncodeDateTime(2024, 3, 1, 13, 5, 0, 0), 1e-9);
  EXPECT_TRUE(s.FindCell(0, 4)->BoolValue);
  // The type is checked along with the value, as false by itself would not show that a boolean was
  // stored.
  EXPECT_EQ(s.FindCell(0, 5)->ContentType, cctBool);
  EXPECT_FALSE(s.FindCell(0, 5)->BoolValue);
  // Only the digits are taken as a boolean; the word TRUE leaves the cell empty, and so does the
  // unknown type at the end. Both cells still exist.
  EXPECT_EQ(s.FindCell(0, 6)->ContentType, cctEmpty);
  ASSERT_EQ(s.FindCell(0, 7)->ContentType, cctError);
  EXPECT_EQ(s.FindCell(0, 7)->ErrorValue, errDivideByZero);
  EXPECT_EQ(s.FindCell(0, 8)->ContentType, cctEmpty);
}

// A date is the calendar's day it names, and shows as that day; a time on
// day 0 of Excel's 1900 system (1899-12-31) is a time alone, and 29 February
// 1900 is serial 60 as in the binary files. A date in a cell of no number
// format gets the format it is shown in, so that a save keeps it a date.
TEST_F(XmlTest, DatesReadAsSerialsOfTheSystemAndShowInADateFormat) {
  // Serials count days from 1899-12-30, so 1 January 1900 is 2 and 28 February at noon is 60.5.
  // The date 29 February, which the calendar lacks, shares day 60 with the 28th, and 1 March goes
  // on with 61. The expected format follows from the parts: a time alone, a day at midnight, or a
  // day with a time.
  const struct {
    const char* Text;
    double Serial;
    TsNumberFormat Kind;
  } cases[] = {
      {"1899-12-31T16:00:00.000", 2.0 / 3, nfLongTime},
      {"1899-12-30T12:30:00.000", 12.5 / 24, nfLongTime},  // as older saves of ours wrote a time
      {"1900-01-01T00:00:00.000", 2, nfShortDate},
      {"1900-01-02T00:00:00.000", 3, nfShortDate},
      {"1900-02-28T12:00:00.000", 60.5, nfShortDateTime},
      {"1900-02-29T00:00:00.000", 60, nfShortDate},
      {"1900-03-01T00:00:00.000", 61, nfShortDate},
      {"2001-04-01T06:00:00.000", 36982.25, nfShortDateTime},
  };
  std::string rows;
  for (const auto& c : cases) rows += "<Row>" + Cell("", "DateTime", c.Text) + "</Row>";
  // One more row behind the cases, in a style that has its own number format. That format must not
  // be replaced by the one chosen for dates.
  rows += "<Row>" + Cell(" ss:StyleID=\"t\"", "DateTime", "2001-04-01T06:00:00.000") + "</Row>";
  Read(
      XmlDoc("<Styles><Style ss:ID=\"t\"><NumberFormat ss:Format=\"hh:mm\"/></Style></Styles>"
             "<Worksheet ss:Name=\"S\"><Table>" +
             rows + "</Table></Worksheet>"));
  TsWorksheet& s = Sheet();
  // Case i was written as row i, so the index serves for both.
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    const TCell* cell = s.FindCell(i, 0);
    ASSERT_NE(cell, nullptr) << cases[i].Text;
    ASSERT_EQ(cell->ContentType, cctDateTime) << cases[i].Text;
    // The tolerance is in days; 1e-9 of a day is less than a tenth of a millisecond.
    EXPECT_NEAR(cell->DateTimeValue, cases[i].Serial, 1e-9) << cases[i].Text;
    TsNumberFormat kind;
    std::string text;
    s.ReadNumFormat(cell, kind, text);
    EXPECT_EQ(kind, cases[i].Kind) << cases[i].Text;
  }
  EXPECT_EQ(s.ReadAsTextAt(2, 0), "01/01/1900");
  TsNumberFormat kind;
  std::string text;
  s.ReadNumFormat(s.FindCell(std::size(cases), 0), kind, text);
  EXPECT_EQ(text, "hh:mm");
}

// With these settings the point is the thousands separator, so a reader that used them would
// misread "1.5". They are set both as the default and in the workbook, and the row height is
// checked because attributes must be parsed the same way.
TEST_F(XmlTest, NumbersUseAPointWhateverTheSettingsSay) {
  TFormatSettings comma = DefaultFormatSettings();
  comma.DecimalSeparator = ',';
  comma.ThousandSeparator = '.';
  SetDefaultFormatSettings(comma);
  FBook.FormatSettings() = comma;
  Read(XmlSheet("<Row ss:Height=\"20.5\">" + Cell("", "Number", "1.5") + "</Row>"));
  EXPECT_EQ(NumberAt(Sheet(), 0, 0), 1.5);
  EXPECT_NEAR(Sheet().GetRowHeight(0, suPoints), 20.5, 1e-3);
}

// RC[-1] seen from B1 is the cell to its left, a relative reference, so the stored text is A1
// without dollar signs.
TEST_F(XmlTest, R1C1FormulaIsStoredInA1FormAndKeepsTheValue) {
  Read(XmlSheet("<Row>" + Cell("", "Number", "2") + Cell(" ss:Formula=\"=RC[-1]*2\"", "Number", "4") +
                "</Row>"));
  const PCell cell = Sheet().FindCell(0, 1);
  EXPECT_EQ(Sheet().ReadFormula(cell), "A1*2");
  // The value comes from the file; nothing is calculated in this test.
  EXPECT_EQ(cell->NumberValue, 4);
}

// Formulas the engine cannot take, in R1C1 and in LibreOffice's "of:" form,
// keep their texts and values; saved again, the texts go back as they were.
TEST_F(XmlTest, FormulasThatCannotBeReadKeepTheirTextsAndValues) {
  Read(XmlSheet("<Row>" + Cell("", "Number", "2") +
                Cell(" ss:Formula=\"=VLOOKUP(RC[-1],R1C4:R2C5,2,0)\"", "Number", "20") +
                Cell(" ss:Formula=\"of:=NOSUCH([.A1])\"", "String", "x") +
                Cell(" ss:Formula=\"=RC[-2]+1\"", "Number", "0") + "</Row>"));
  // The recalculation must pass over the two formulas that are kept as text and leave their stored
  // results alone.
  FBook.CalcFormulas();
  TsWorksheet& s = Sheet();
  // The text is kept in the notation of the file, without the equals sign. For the LibreOffice
  // form the "of:" prefix is dropped as well, and the writer has to put it back.
  EXPECT_EQ(s.ReadFormula(s.FindCell(0, 1)), "VLOOKUP(RC[-1],R1C4:R2C5,2,0)");
  EXPECT_EQ(s.ReadAsTextAt(0, 1), "20");
  EXPECT_EQ(s.ReadFormula(s.FindCell(0, 2)), "NOSUCH([.A1])");
  EXPECT_EQ(s.ReadAsTextAt(0, 2), "x");
  // This formula can be read and was stored with the value 0. It refers to B1, whose kept 20 gives
  // 21, so the calculation did run and used the kept value.
  EXPECT_EQ(s.ReadAsTextAt(0, 3), "21");

  const std::string written = Write(FBook);
  EXPECT_TRUE(Contains(written, "ss:Formula=\"=VLOOKUP(RC[-1],R1C4:R2C5,2,0)\">")) << written;
  EXPECT_TRUE(Contains(written, "<Data ss:Type=\"Number\">20</Data>"));
  EXPECT_TRUE(Contains(written, "ss:Formula=\"of:=NOSUCH([.A1])\">"));
  EXPECT_EQ(Errors(), "");
}

// An empty text stored as a formula's result is a value, not a missing one:
// it does not turn into #NAME? and the sums over it go on.
TEST_F(XmlTest, EmptyTextResultOfAFormulaThatCannotBeReadIsKept) {
  // The second cell has an empty Data element and a comment with a Data element of its own; the
  // comment's "c" must not be taken for the result of the formula.
  Read(XmlSheet(
      "<Row>" + Cell(" ss:Formula=\"=IF(RC[1]=&quot;&quot;,&quot;&quot;,NOSUCH(RC[1]))\"", "String", "") +
      "<Cell ss:Formula=\"=NOSUCH(2)\"><ss:Data ss:Type=\"String\"></ss:Data><Comment><Data>c</Data>"
      "</Comment></Cell>" +
      Cell(" ss:Formula=\"=NOSUCH(3)\"", "Number", "5") +
      Cell(" ss:Formula=\"=SUM(RC[-3]:RC[-1])\"", "Number", "0") + Cell("", "String", "") + "</Row>"));
  FBook.CalcFormulas();
  TsWorksheet& s = Sheet();
  for (uint32_t col : {0u, 1u}) {
    const TCell* cell = s.FindCell(0, col);
    // A kept formula text shows that the cell is one the engine could not take, so the empty
    // string below it is the stored result.
    ASSERT_NE(s.KeptFormula(cell), nullptr) << col;
    EXPECT_EQ(cell->ContentType, cctUTF8String) << col;
    EXPECT_EQ(s.ReadAsText(cell), "") << col;
  }
  // The sum covers two empty texts and a 5. It was stored as 0, so the 5 comes from the
  // recalculation.
  EXPECT_EQ(s.ReadAsTextAt(0, 3), "5");
  // Without a formula an empty text still leaves the cell empty.
  EXPECT_EQ(s.FindCell(0, 4)->ContentType, cctEmpty);
  // Saved again, the empty text is the formula's value.
  const std::string written = Write(FBook);
  const size_t at = written.find("ss:Formula=\"=NOSUCH(2)\"");
  ASSERT_NE(at, std::string::npos) << written;
  // The first Data element after the formula has to be the empty one, which ties it to this cell
  // and not to a later one.
  EXPECT_EQ(written.find("<Data ss:Type=\"String\"></Data>", at), written.find("<Data", at)) << written;
}

// The sheet "Later" does not exist yet when the cell of sheet "A" is met, so the formula can be
// parsed only after the sheets are known. R1C1 is absolute and becomes $A$1.
TEST_F(XmlTest, FormulaMayNameASheetThatComesLater) {
  Read(XmlDoc("<Worksheet ss:Name=\"A\"><Table><Row>" + Cell(" ss:Formula=\"=Later!R1C1+1\"", "Number", "2") +
              "</Row></Table></Worksheet><Worksheet ss:Name=\"Later\"><Table><Row>" +
              Cell("", "Number", "1") + "</Row></Table></Worksheet>"));
  EXPECT_EQ(Sheet().ReadFormula(Sheet().FindCell(0, 0)), "Later!$A$1+1");
  EXPECT_EQ(Errors(), "");
}

// Three cells without a Data element: one with a style, one with a link and one with a formula.
TEST_F(XmlTest, EmptyCellKeepsStyleAndLinkButNoFormula) {
  Read(XmlDoc(
      "<Styles><Style ss:ID=\"b\"><Font ss:Bold=\"1\"/></Style></Styles>"
      "<Worksheet ss:Name=\"S\"><Table><Row><Cell ss:StyleID=\"b\"/>"
      "<Cell ss:HRef=\"https://example.com/\"/><Cell ss:Formula=\"=1+1\"/></Row></Table></Worksheet>"));
  TsWorksheet& s = Sheet();
  const PCell styled = s.FindCell(0, 0);
  ASSERT_NE(styled, nullptr);
  EXPECT_TRUE(s.ReadCellFont(styled)->Style.Contains(fssBold));
  // A link on a cell without data is a link on an empty cell: no text of the
  // target goes into it, so that a save writes none.
  EXPECT_EQ(s.FindCell(0, 1)->ContentType, cctEmpty);
  EXPECT_EQ(s.ReadHyperlink(s.FindCell(0, 1)).Target, "https://example.com/");
  // The formula has no stored result beside it, and the reader does not take it over.
  EXPECT_FALSE(HasFormula(s.FindCell(0, 2)));
}

// The document has three Worksheet elements. The one without a name gives no sheet, one without a
// Table does, and one written with the ss: prefix is read like the others.
TEST_F(XmlTest, SheetsWorkbookSettingsAndProperties) {
  Read(XmlDoc(
      "<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\"><Title>T &amp; U</Title>"
      "<Author>Ann;Bob</Author><Created>2024-03-01T12:00:00Z</Created></DocumentProperties>"
      "<CustomDocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">"
      "<Project dt:dt=\"string\" xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\">Apollo</Project>"
      "</CustomDocumentProperties>"
      "<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\"><ActiveSheet>1</ActiveSheet>"
      "<ProtectStructure>True</ProtectStructure></ExcelWorkbook>"
      "<Worksheet ss:Name=\"One\"/><Worksheet><Table/></Worksheet>"
      "<ss:Worksheet ss:Name=\"Two\" ss:Protected=\"1\"><Table/></ss:Worksheet>"));
  ASSERT_EQ(FBook.GetWorksheetCount(), 2);
  // ActiveSheet counts from 0, so 1 is the second sheet of the finished book.
  EXPECT_EQ(FBook.ActiveWorksheet(), &Sheet(1));
  EXPECT_EQ(Sheet(1).Name(), "Two");
  EXPECT_TRUE(Sheet(1).IsProtected());
  EXPECT_TRUE(FBook.Protection().Contains(bpLockStructure));
  EXPECT_EQ(FBook.MetaData().Title(), "T & U");
  // The author text is split at the semicolon.
  EXPECT_EQ(FBook.MetaData().Authors().Count(), 2);
  // 1 March 2024 is serial 45352. The bound is coarse, so a shift between UTC and local time does
  // not matter.
  EXPECT_GT(FBook.MetaData().DateCreated(), 45000);
  EXPECT_EQ(FBook.MetaData().Custom().Values("Project"), "Apollo");
}

// Markup becomes formatting runs for the cell's text, while the comment keeps just the plain text.
TEST_F(XmlTest, RichTextRunsAndCommentsComeFromTheCellsMarkup) {
  Read(XmlSheet(
      "<Row><Cell><ss:Data ss:Type=\"String\" xmlns=\"http://www.w3.org/TR/REC-html40\">a&amp;<B>b</B>"
      "<Font html:Color=\"#FF0000\">cd</Font></ss:Data>"
      "<Comment ss:Author=\"me\"><ss:Data xmlns=\"http://www.w3.org/TR/REC-html40\"><B>note</B> "
      "here</ss:Data></Comment></Cell></Row>"));
  TsWorksheet& s = Sheet();
  const PCell cell = s.FindCell(0, 0);
  EXPECT_EQ(cell->Text().Str(), "a&bcd");
  const TsRichTextParams& runs = s.Cells().RichTextParams(cell);
  ASSERT_EQ(runs.size(), 2u);
  // Run positions count characters from 1 after entities are resolved: "a" is 1, "&" is 2, so the
  // bold "b" starts at 3 and the coloured "cd" at 4.
  EXPECT_EQ(runs[0].FirstIndex, 3);
  EXPECT_TRUE(FBook.GetFont(runs[0].FontIndex)->Style.Contains(fssBold));
  EXPECT_EQ(runs[1].FirstIndex, 4);
  // Colours have red in the lowest byte, so the file's #FF0000 is 0x0000FF here.
  EXPECT_EQ(FBook.GetFont(runs[1].FontIndex)->Color, 0x0000FFu);
  EXPECT_EQ(s.ReadComment(cell), "note here");
}

TEST_F(XmlTest, DeclaredAndUnicodeEncodingsAreConverted) {
  // XmlDoc begins with its own XML declaration and a line break, 22 characters together. They are
  // cut off so that the declaration with the encoding stands alone at the start. The byte E9 is
  // "é" in Latin-1 and takes two bytes in UTF-8.
  const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
                             XmlSheet("<Row>" + Cell("", "String", "caf\xE9") + "</Row>").substr(22);
  Read(latin1);
  EXPECT_EQ(Sheet().FindCell(0, 0)->Text().Str(), "caf\xC3\xA9");

  const std::u16string wide = UTF8ToUTF16(XmlSheet("<Row>" + Cell("", "String", "\xCE\xBA") + "</Row>"));
  // The byte order mark for little-endian UTF-16. The declaration inside names no encoding, so the
  // mark is what tells the reader. Each unit is then added with its low byte first.
  std::string utf16 = "\xFF\xFE";
  for (const char16_t c : wide) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  TsWorkbook book;
  Read(book, utf16);
  EXPECT_EQ(book.GetFirstWorksheet()->FindCell(0, 0)->Text().Str(), "\xCE\xBA");
}

// An entity the document declares is no more than text: neither the one with
// a value nor the one naming a file is read in.
TEST_F(XmlTest, DeclaredEntitiesAreNotExpanded) {
  // The declaration is cut from XmlSheet's text again, because the document type has to stand
  // between the declaration and the root element. The entities are used in an attribute, a cell
  // text and a comment, so that each of these paths is covered.
  Read(
      "<?xml version=\"1.0\"?>\n<!DOCTYPE Workbook [<!ENTITY x \"boom\"><!ENTITY ext SYSTEM "
      "\"file:///etc/hostname\">]>" +
      XmlSheet("<Row>" + Cell(" ss:HRef=\"&x;\"", "String", "a&x;b") +
               "<Cell><Data ss:Type=\"String\">c</Data><Comment><Data>&ext;</Data></Comment></Cell></Row>")
          .substr(22));
  TsWorksheet& s = Sheet();
  EXPECT_EQ(s.FindCell(0, 0)->Text().Str(), "a&x;b");
  EXPECT_EQ(s.FindHyperlink(s.FindCell(0, 0))->Target, "&x;");
  EXPECT_EQ(s.ReadComment(s.FindCell(0, 1)), "&ext;");
}

// Each document must raise an exception whose message names the trouble, and where a cell is at
// fault, its address.
TEST_F(XmlTest, BrokenDocumentsGiveClearMessages) {
  struct Case {
    std::string Text;
    std::string Message;
  };
  // Cut off inside a Data text and between the cells of a row.
  const std::string table = XmlSheet("<Row>" + Cell("", "Number", "1") + Cell("", "String", "ab") + "</Row>");
  // Ends the document after the "a" of "ab", inside the text. The next cut ends it just before the
  // row's closing tag.
  const std::string cutInText = table.substr(0, table.find(">ab<") + 2);
  const std::string cutInRow = table.substr(0, table.rfind("</Row>"));
  // The text with a zero byte is given with its length of 8, as it would otherwise end at that
  // byte. The cut at 200 characters falls inside an attribute of the root element's start tag. The
  // last case nests 5000 rows in each other and must end in a message, not in an exhausted stack.
  const std::vector<Case> cases = {
      {XmlSheet("<Row>" + Cell("", "Number", "1,5") + "</Row>"), "Cell S!A1: \"1,5\" is no number."},
      // The control characters of the text are shown, and none cuts the message.
      {XmlSheet("<Row>" + Cell("", "Number", std::string("0.nan\0\x01x", 8)) + "</Row>"),
       "Cell S!A1: \"0.nan\\x00\\x01x\" is no number."},
      {cutInText, "<Data> is not closed"},
      {cutInRow, "<Row> is not closed"},
      {XmlSheet("<Row><Cell><Data ss:Type=\"Number\">1</Data></Cell>").substr(0, 200),
       "Malformed XML document"},
      {XmlSheet("<Row>" + Cell("", "Number", "1") + "</Cell></Row>"), "where </Row> was expected"},
      {"<?xml version=\"1.0\"?><html><body/></html>",
       "This is no Excel 2003 XML workbook: its root element is <html>."},
      {"", "no root element"},
      {XmlSheet("<Row ss:Index=\"x\"/>"), "\"x\" is an invalid integer"},
      {XmlSheet("<Row><Cell ss:Index=\"0\"/></Row>"), "Invalid column index \"0\"."},
      {XmlSheet("<Row>" + Cell("", "DateTime", "yesterday") + "</Row>"), "is not a valid date"},
      {XmlSheet(Repeat("<Row>", 5000)), "nested too deeply"},
  };
  for (const Case& c : cases) {
    // The text is shortened because the nested case alone is more than 25000 characters long.
    SCOPED_TRACE(c.Text.substr(0, 300));
    // A new workbook for each case, so that nothing left by a failed read reaches the next one.
    TsWorkbook book;
    const std::string message = RaisedMessage([&] { Read(book, c.Text); });
    EXPECT_NE(message.find(c.Message), std::string::npos) << message;
  }
}

// The row inside the unknown element must not be read as a row of the table. The merge counts are
// the largest 32-bit integer, so adding the cell's own position would overflow unless the range is
// limited first.
TEST_F(XmlTest, UnknownElementsAreIgnoredAndHugeIndexesCutOff) {
  Read(XmlSheet("<Unknown a=\"1\"><Row><Cell/></Row></Unknown><Row>" + Cell("", "Number", "1") +
                    "<Cell ss:Index=\"99999999\"><Data ss:Type=\"Number\">2</Data></Cell></Row>"
                    "<Row>" +
                    Cell(" ss:MergeAcross=\"2147483647\" ss:MergeDown=\"2147483647\"", "Number", "3") +
                    "</Row><Row ss:Index=\"2000000000\">" + Cell("", "Number", "4") + "</Row>",
                "<Unknown/>"));
  TsWorksheet& s = Sheet();
  // The cells at column 99999999 and row 2000000000 are left out, so just A1 and A2 remain, and a
  // message says so.
  EXPECT_EQ(s.GetCellCount(), 2u);
  EXPECT_EQ(NumberAt(s, 0, 0), 1);
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(s.FindMergedRange(s.FindCell(1, 0), r1, c1, r2, c2));
  // The merged range is cut to the last row and column of the format instead of being refused.
  EXPECT_EQ(r2, kExcelXMLMaxRowCount - 1);
  EXPECT_EQ(c2, kExcelXMLMaxColCount - 1);
  EXPECT_NE(Errors().find("were not read"), std::string::npos);
}

// Reads a document with the habits of another writer. The expected values describe the test data
// file, so the two have to be changed together.
TEST_F(XmlTest, ReadsWhatLibreOfficeWrites) {
  TsWorkbook& book = FBook;
  book.ReadFromFile(celvane::testing::TestDataDir() + "/xlsxml/lo_written.xml", ExcelXMLFormatID());
  ASSERT_EQ(book.GetWorksheetCount(), 2);
  TsWorksheet& s = Sheet();
  EXPECT_EQ(s.Name(), "Data");
  EXPECT_EQ(NumberAt(s, 0, 0), 1.5);
  EXPECT_EQ(s.ReadFormula(s.FindCell(0, 1)), "A1*2");
  EXPECT_EQ(NumberAt(s, 0, 1), 3);
  EXPECT_EQ(s.FindCell(0, 2)->Text().Str(), "text & <more>");
  EXPECT_TRUE(s.FindCell(0, 3)->BoolValue);
  EXPECT_NEAR(s.FindCell(0, 4)->DateTimeValue, EncodeDateTime(2024, 3, 1, 13, 5, 0, 0), 1e-9);
  const TsFont* bold = s.ReadCellFont(s.FindCell(1, 0));
  EXPECT_TRUE(bold->Style.Contains(fssBold));
  // Red lies in the lowest byte, so this is red and the background 0x00FFFF below is yellow.
  EXPECT_EQ(bold->Color, 0x0000FFu);
  EXPECT_EQ(bold->FontName, "Arial");
  EXPECT_EQ(s.ReadBackgroundColor(s.FindCell(1, 1)), 0x00FFFFu);
  EXPECT_EQ(s.ReadCellBorders(s.FindCell(1, 2)), (TsCellBorders{cbNorth, cbSouth}));
  EXPECT_EQ(s.ReadCellBorderStyle(s.FindCell(1, 2), cbNorth).LineStyle, lsMedium);
  EXPECT_EQ(s.ReadHorAlignment(s.FindCell(1, 3)), haCenter);
  EXPECT_TRUE(s.ReadWordwrap(s.FindCell(1, 3)));
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(s.FindMergedRange(s.FindCell(2, 0), r1, c1, r2, c2));
  // First row, first column, last row, last column: rows 2 to 3 over columns 0 to 2.
  EXPECT_EQ(std::vector<uint32_t>({r1, c1, r2, c2}), std::vector<uint32_t>({2, 0, 3, 2}));
  EXPECT_EQ(s.FindHyperlink(s.FindCell(2, 4))->Target, "https://example.com/?a=1&b=2");
  EXPECT_EQ(NumberAt(s, 4, 1), 1e20);
  EXPECT_EQ(s.ReadFormula(s.FindCell(4, 3)), "SUM(A5:C5)");
  EXPECT_EQ(s.ReadAsText(s.FindCell(5, 1)), "25.00%");
  // Given in points with a tolerance, as the width is converted on the way into the model and
  // back.
  EXPECT_NEAR(s.GetColWidth(2, suPoints), 64.008, 0.01);
  TsWorksheet& second = Sheet(1);
  EXPECT_EQ(second.ReadFormula(second.FindCell(0, 0)), "Data!A1+1");
  EXPECT_EQ(second.FindCell(2, 1)->Text().Str(), "x");
  // No message at all may be left, so each part of this file has to be understood and not only the
  // cells checked above.
  EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace celvane::testing
