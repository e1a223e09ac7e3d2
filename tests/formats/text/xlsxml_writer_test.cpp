/*
 * Checks the text the Excel 2003 XML writer produces for cells, rows, dates, attributes and
 * document properties, and what reading it back yields. Most tests fill the fixture's FBook, write
 * it to a string, search that string for exact markup and then read it into a second workbook to
 * compare values. One test instead compares BuildPeerWorkbook's cells with a data file that
 * LibreOffice saved, and another takes its cells from a callback. The expected markup includes
 * indentation and CRLF line ends, so a change in the writer's layout breaks these tests too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/CellValues.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "runtime/DateTime.h"
#include "runtime/Utf8.h"
#include "tests/support/TestData.h"
#include "xlsxml_fixture.h"

namespace celvane::testing {
namespace {

// Each search starts one character after the last match, so overlapping matches count as well.
// APart must not be empty, or the count would also include every position in the text.
size_t Count(const std::string& AText, const std::string& APart) {
  size_t n = 0;
  for (size_t at = AText.find(APart); at != std::string::npos; at = AText.find(APart, at + 1)) ++n;
  return n;
}

TEST_F(XmlTest, SingleTextCellGivesOneRowAndOneCell) {
  FBook.AddWorksheet("S")->WriteText(0, 0, "a");
  const std::string xml = Write(FBook);
  EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\"?>\r\n<?mso-application progid=\"Excel.Sheet\"?>\r\n"));
  EXPECT_TRUE(xml.ends_with("</Workbook>"));
  EXPECT_TRUE(
      Contains(xml,
               "    <Table ss:ExpandedColumnCount=\"1\" ss:ExpandedRowCount=\"1\" x:FullColumns=\"1\" "
               "x:FullRows=\"1\" ss:DefaultColumnWidth=\""));
  EXPECT_TRUE(Contains(xml,
                       "      <Row ss:AutoFitHeight=\"1\">\r\n        <Cell>\r\n          <Data "
                       "ss:Type=\"String\">a</Data>\r\n        </Cell>\r\n      </Row>\r\n"));
  EXPECT_EQ(Count(xml, "<Worksheet "), 1u);
  // The space after the name keeps the enclosing Styles element from being counted as a style.
  EXPECT_EQ(Count(xml, "<Style "), 1u);
  EXPECT_TRUE(Contains(xml, "<Style ss:ID=\"Default\" ss:Name=\"Normal\">"));
}

TEST_F(XmlTest, CellAndRowAttributes) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  PutNumber(s, 0, 0, 1);
  PutNumber(s, 0, 3, 0.1);
  PutNumber(s, 2, 0, 1.0 / 3);
  s->WriteText(3, 0, "line1\nline2 & <b>");
  // The range covers rows 3 to 4 and columns 0 to 2. The attributes count the cells beyond the
  // first, which gives MergeAcross 2 and MergeDown 1.
  s->MergeCells(3, 0, 4, 2);
  // The number goes in before the formula and serves as its stored result. B6 holds the text x, so
  // the 3 expected in the markup and after reading is this value and not a calculated one.
  s->WriteNumber(5, 0, 3);
  s->WriteFormula(s->FindCell(5, 0), "B6+1");
  s->WriteHyperlink(s->WriteText(5, 1, "x"), "https://example.com/?a=1&b=2", "tip \"q\"");
  PutError(s, 5, 2, errDivideByZero);
  s->WriteDateTime(5, 3, EncodeDateTime(2024, 3, 1, 13, 5, 0, 0));
  s->WriteCommentAt(5, 4, "note <1>");
  s->WriteBoolValue(5, 5, true);
  s->WriteFontStyleAt(6, 0, {fssBold});
  const std::string xml = Write(FBook);
  // ss:Index counts from 1 and is needed after a gap: column 3 follows column 0 directly, so it
  // has to say 4.
  EXPECT_TRUE(Contains(xml, "<Cell ss:Index=\"4\">\r\n          <Data ss:Type=\"Number\">0.1</Data>"));
  EXPECT_TRUE(Contains(xml, "<Data ss:Type=\"Number\">0.3333333333333333</Data>"));
  // Row 1 has no cells but still gets an empty element, which keeps the rows after it in their
  // places.
  EXPECT_TRUE(Contains(xml, "      <Row ss:AutoFitHeight=\"1\"/>\r\n"));
  // Only the merge's base cell is written; the text's line break wraps it.
  EXPECT_TRUE(Contains(xml,
                       "ss:MergeAcross=\"2\" ss:MergeDown=\"1\">\r\n          <Data "
                       "ss:Type=\"String\">line1&#10;line2 &amp; &lt;b&gt;</Data>"));
  // Row 0 gives 2 cells, row 2 gives 1, the merge in row 3 gives 1, row 5 gives 6 and row 6 gives
  // 1, together 11.
  EXPECT_EQ(Count(xml, "<Cell"), 11u);
  // References are written relative to the formula's cell: seen from A6, B6 is in the same row and
  // one column to the right, so RC[1].
  EXPECT_TRUE(Contains(xml, "<Cell ss:Formula=\"=RC[1]+1\">\r\n          <Data ss:Type=\"Number\">3</Data>"));
  EXPECT_TRUE(
      Contains(xml, "ss:HRef=\"https://example.com/?a=1&amp;b=2\" x:HRefScreenTip=\"tip &quot;q&quot;\""));
  EXPECT_TRUE(Contains(xml, "<Data ss:Type=\"Error\">#DIV/0!</Data>"));
  EXPECT_TRUE(Contains(xml, "<Data ss:Type=\"DateTime\">2024-03-01T13:05:00.000</Data>"));
  EXPECT_TRUE(Contains(xml, "<Comment><Data>note &lt;1&gt;</Data></Comment>"));
  EXPECT_TRUE(Contains(xml, "<Data ss:Type=\"Boolean\">1</Data></Cell>"));
  const int32_t styled = s->FindCell(6, 0)->FormatIndex;
  EXPECT_TRUE(Contains(xml, "<Cell ss:StyleID=\"s" + std::to_string(styled + 61) + "\">"));

  TsWorkbook back;
  // Set before reading, since the formula text of A6 is compared below.
  back.SetOptions({boReadFormulas});
  Read(back, xml);
  TsWorksheet& b = *back.GetFirstWorksheet();
  // Compared exactly and without tolerance: the digits written must be enough to give back the
  // same double, also for 1/3 with its 16 digits.
  EXPECT_EQ(b.FindCell(0, 3)->NumberValue, 0.1);
  EXPECT_EQ(b.FindCell(2, 0)->NumberValue, 1.0 / 3);
  EXPECT_EQ(b.FindCell(3, 0)->Text().Str(), "line1\nline2 & <b>");
  uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  ASSERT_TRUE(b.FindMergedRange(b.FindCell(3, 0), r1, c1, r2, c2));
  EXPECT_EQ(std::vector<uint32_t>({r1, c1, r2, c2}), std::vector<uint32_t>({3, 0, 4, 2}));
  EXPECT_EQ(b.ReadFormula(b.FindCell(5, 0)), "B6+1");
  EXPECT_EQ(b.FindCell(5, 0)->NumberValue, 3);
  ASSERT_NE(b.FindHyperlink(b.FindCell(5, 1)), nullptr);
  EXPECT_EQ(b.FindHyperlink(b.FindCell(5, 1))->Target, "https://example.com/?a=1&b=2");
  EXPECT_EQ(b.FindHyperlink(b.FindCell(5, 1))->Tooltip, "tip \"q\"");
  EXPECT_EQ(b.FindCell(5, 2)->ErrorValue, errDivideByZero);
  EXPECT_EQ(b.FindCell(5, 3)->DateTimeValue, EncodeDateTime(2024, 3, 1, 13, 5, 0, 0));
  EXPECT_EQ(b.ReadComment(b.FindCell(5, 4)), "note <1>");
  EXPECT_TRUE(b.FindCell(5, 5)->BoolValue);
  EXPECT_TRUE(b.ReadCellFont(b.FindCell(6, 0))->Style.Contains(fssBold));
}

TEST_F(XmlTest, RowsWithoutCellsAndCellsBeyondTheLimitsAreWrittenAsRowsAlone) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  s->WriteText(1, 0, "a");
  s->WriteText(1, 300, "beyond the last column");
  s->WriteText(3, 300, "only cell of its row");
  s->HideRow(2);
  s->WriteRowHeight(5, 30, suPoints, rhtCustom);
  // Index 70000 lies past the last of 65536 rows. This cell is not written, yet it stretches the
  // table to its full height.
  s->WriteText(70000, 0, "beyond the last row");
  const std::string xml = Write(FBook);
  const size_t start = xml.find("<Table");
  // Cutting out the table keeps the counts below free of matches elsewhere in the text.
  const std::string table = xml.substr(start, xml.find("</Table>") - start);
  EXPECT_TRUE(Contains(table, "ss:ExpandedColumnCount=\"256\" ss:ExpandedRowCount=\"65536\""));
  // These are rows 0 to 5 in order: empty, the one written cell, hidden, two plain ones and the
  // row of 30 points. Row 3 is plain because its single cell sits in column 300, past the limit of
  // 256 columns.
  EXPECT_TRUE(Contains(table,
                       "      <Row ss:AutoFitHeight=\"1\"/>\r\n"
                       "      <Row ss:AutoFitHeight=\"1\">\r\n        <Cell>\r\n          <Data "
                       "ss:Type=\"String\">a</Data>\r\n        </Cell>\r\n      </Row>\r\n"
                       "      <Row ss:AutoFitHeight=\"1\" ss:Hidden=\"1\"/>\r\n"
                       "      <Row ss:AutoFitHeight=\"1\"/>\r\n      <Row ss:AutoFitHeight=\"1\"/>\r\n"
                       "      <Row ss:Height=\"30.00\" ss:AutoFitHeight=\"0\"/>\r\n"));
  EXPECT_EQ(Count(table, "<Row"), 65536u);
  EXPECT_EQ(Count(table, "<Cell"), 1u);
}

// A date is written as the calendar's day the cell shows; a time of day alone
// belongs to day 0 of Excel's 1900 system, 1899-12-31, and the day of serial 1,
// which that system lacks, is written as its serial.
TEST_F(XmlTest, DatesAreWrittenToTheMillisecond) {
  // From 61 on the date is that of the serial itself; from 2 to 60 it is chosen to match what the
  // cell shows, so 60 gives February 28. Negative values count straight back: -1.25 is day -2 plus
  // 0.75, hence 18:00 on December 28. In the last case year 0 has 366 days, so going back 367 days
  // from 0001-01-01 reaches December 31 of year -1, and the half day leads to noon on the 30th.
  const struct {
    TDateTime Value;
    std::string Text;  // empty: a number
  } cases[] = {
      {EncodeDateTime(2024, 3, 1, 13, 5, 0, 0), "2024-03-01T13:05:00.000"},
      {EncodeDateTime(1999, 12, 31, 23, 59, 59, 7), "1999-12-31T23:59:59.007"},
      {0.5, "1899-12-31T12:00:00.000"},
      {0.52, "1899-12-31T12:28:48.000"},
      {1, ""},
      {1.75, ""},
      {2, "1900-01-01T00:00:00.000"},
      {59, "1900-02-27T00:00:00.000"},
      {60, "1900-02-28T00:00:00.000"},
      {60.75, "1900-02-28T18:00:00.000"},
      {61, "1900-03-01T00:00:00.000"},
      // Within half a millisecond of the next day: that day.
      {59.9999999999, "1900-02-28T00:00:00.000"},
      {0.9999999999, ""},
      // Within half a millisecond of midnight: the next day.
      {EncodeDateTime(2000, 2, 28, 0, 0, 0, 0) + 0.9999999999, "2000-02-29T00:00:00.000"},
      {EncodeDateTime(812, 7, 4, 1, 2, 3, 450), "0812-07-04T01:02:03.450"},
      // Before 1899-12-30 the time of day still counts from the day's start.
      {-1.25, "1899-12-28T18:00:00.000"},
      {EncodeDate(1, 1, 1) - 367 - 0.5, "-0001-12-30T12:00:00.000"},
  };
  TsWorksheet* s = FBook.AddWorksheet("S");
  for (uint32_t i = 0; i < std::size(cases); ++i) s->WriteDateTime(i, 0, cases[i].Value);
  const std::string xml = Write(FBook);
  for (const auto& c : cases)
    if (!c.Text.empty())
      EXPECT_TRUE(Contains(xml, "<Data ss:Type=\"DateTime\">" + c.Text + "</Data>")) << c.Text;
  EXPECT_TRUE(Contains(xml, "<Data ss:Type=\"Number\">1.75</Data>"));
  TsWorkbook back;
  Read(back, xml);
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    const TCell* cell = back.GetFirstWorksheet()->FindCell(i, 0);
    ASSERT_NE(cell, nullptr) << cases[i].Value;
    // The tolerance is half a millisecond in days, the most that rounding to a whole millisecond
    // can change. The cases written as plain numbers must come back as dates within it too.
    EXPECT_NEAR(cell->DateTimeValue, cases[i].Value, 0.5 / 86400000) << cases[i].Value;
  }
}

TEST_F(XmlTest, AttributesKeepTabsAndLineEndsAndLoseWhatXMLCannotHold) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  s->WriteHyperlink(s->WriteText(0, 0, "link"), "https://example.com/", "one\ttwo\r\nthree\x01");
  const std::string xml = Write(FBook);
  // An XML parser turns raw tabs and line ends in an attribute into spaces, so they are written as
  // character references. The control character 1 is not allowed in XML 1.0 even as a reference
  // and is dropped.
  EXPECT_TRUE(Contains(xml, "x:HRefScreenTip=\"one&#9;two&#13;&#10;three\""));
  TsWorkbook back;
  Read(back, xml);
  const TsHyperlink* link = back.GetFirstWorksheet()->FindHyperlink(back.GetFirstWorksheet()->FindCell(0, 0));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Tooltip, "one\ttwo\r\nthree");
}

TEST_F(XmlTest, LongTextIsCutAtACharacterBoundary) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  std::string text;
  // Each character takes two bytes. The limit counts characters, so 32767 of them, or 65534 bytes,
  // must remain, and a cut made by bytes would show up in the length or as broken UTF-8.
  for (int i = 0; i < 40000; ++i) text += "\xCE\xBA";
  s->WriteText(0, 0, text);
  const std::string xml = Write(FBook);
  // 23 is the length of the opening tag searched for, so start is the first byte of the cell's
  // text.
  const size_t start = xml.find("<Data ss:Type=\"String\">") + 23;
  const std::string written = xml.substr(start, xml.find("</Data>", start) - start);
  EXPECT_EQ(UTF8Length(written), 32767);
  EXPECT_TRUE(IsValidUTF8(written));
  EXPECT_TRUE(Contains(Errors(), ""));
  EXPECT_TRUE(Contains(FBook.GetErrorMsg(), "exceeds the 32767 character limit in cell A1"));
}

TEST_F(XmlTest, EverythingWrittenStaysParseable) {
  TsWorksheet* s = FBook.AddWorksheet("S<1>");
  // Names of custom properties become element names, so characters not allowed there are written
  // as _xHHHH_: the space becomes _x0020_, and a leading digit 2 becomes _x0032_.
  FBook.MetaData().AddCustom("my prop", "a<b");
  // A typographic apostrophe and a multiplication sign are letters of no XML name.
  FBook.MetaData().AddCustom("d\xE2\x80\x99un \xC3\x97 2", "x");
  FBook.MetaData().AddCustom("2nd\xC3\xA9", "y");
  FBook.MetaData().SetTitle("x & \x01y");
  // A control character, a byte that is not UTF-8 and U+FFFF, none of which XML can hold. In cell
  // text each is replaced by one question mark and reported, unlike in attributes, where the
  // control character vanishes.
  s->WriteText(0, 0, "bad \x02 byte \xFF \xEF\xBF\xBF");
  s->WriteCommentAt(0, 1, "c\x03");
  const int32_t font = FBook.AddFont("F\"<&>", 11, {}, 0);
  s->WriteFontIndex(s->WriteText(0, 2, "f"), font);
  // FirstIndex counts characters from 1, so bold starts at the ampersand and the markup splits
  // after the a. The text contains a literal &lt;, whose ampersand needs escaping once more, or it
  // would be read back as a less-than sign.
  TsRichTextParams runs{{2, FBook.AddFont("Arial", 10, {fssBold}, 0), 0}};
  s->WriteText(s->GetCell(0, 3), "a&lt;b", runs);
  const std::string xml = Write(FBook);
  EXPECT_TRUE(Contains(xml, "<my_x0020_prop dt:dt=\"string\">a&lt;b</my_x0020_prop>"));
  EXPECT_TRUE(Contains(
      xml, "<d_x2019_un_x0020__x00D7__x0020_2 dt:dt=\"string\">x</d_x2019_un_x0020__x00D7__x0020_2>"));
  EXPECT_TRUE(Contains(xml, "<_x0032_nd\xC3\xA9 dt:dt"));
  EXPECT_TRUE(Contains(xml, "a<B>&amp;lt;b</B>"));
  EXPECT_TRUE(Contains(Errors(), "Invalid character(s) in cell A1."));
  TsWorkbook back;
  Read(back, xml);
  TsWorksheet& b = *back.GetFirstWorksheet();
  EXPECT_EQ(b.Name(), "S<1>");
  EXPECT_EQ(back.MetaData().Custom().Values("my prop"), "a<b");
  EXPECT_EQ(back.MetaData().Custom().Values("d\xE2\x80\x99un \xC3\x97 2"), "x");
  EXPECT_EQ(back.MetaData().Custom().Values("2nd\xC3\xA9"), "y");
  EXPECT_EQ(b.FindCell(0, 0)->Text().Str(), "bad ? byte ? ?");
  EXPECT_EQ(b.ReadCellFont(b.FindCell(0, 2))->FontName, "F\"<&>");
  EXPECT_EQ(b.FindCell(0, 3)->Text().Str(), "a&lt;b");
  ASSERT_EQ(b.Cells().RichTextParams(0, 3).size(), 1u);
  EXPECT_EQ(b.Cells().RichTextParams(0, 3)[0].FirstIndex, 2);
}

// The workbook behind tests/data/xlsxml/lo_resaved.xml: written here, opened
// and saved again as "MS Excel 2003 XML" by LibreOffice 7.4:
//   soffice --headless --infilter="MS Excel 2003 XML" --convert-to "xml:MS Excel 2003 XML" written.xml
// LibreOffice reads Boolean cells as empty, a date without its time of day
// (under the General format its time alone) and an error as its text; it
// writes comments and line breaks in texts not at all. So there are no such cells.
void BuildPeerWorkbook(TsWorkbook& ABook) {
  TsWorksheet* s = ABook.AddWorksheet("Data");
  PutNumber(s, 0, 0, 1.5);
  // The stored results fit the formulas: A1*2 is 3 for 1.5, and Data!A1+1 on the second sheet is
  // 2.5. They therefore still match if the other program recalculates.
  s->WriteFormula(PutNumber(s, 0, 1, 3), "A1*2");
  s->WriteText(0, 2, "a & <b> \xC3\xA9");
  s->WriteDateTimeWithFormat(0, 3, EncodeDate(2024, 3, 1), nfShortDate);
  PutNumber(s, 0, 4, 123456789.25);
  PutNumber(s, 1, 0, 0.1);
  PutNumber(s, 1, 1, -0.0025);
  PutNumber(s, 1, 2, 1e20);
  s->WriteText(2, 0, "merged");
  s->MergeCells(2, 0, 3, 2);
  s->WriteHyperlink(s->WriteText(2, 4, "link"), "https://example.com/?a=1&b=2");
  PutNumber(s, 4, 0, 7);
  s->WriteText(4, 1, "bold");
  s->WriteFontStyleAt(4, 1, {fssBold});
  TsWorksheet* t = ABook.AddWorksheet("Second");
  t->WriteFormula(PutNumber(t, 0, 0, 2.5), "Data!A1+1");
}

TEST_F(XmlTest, LibreOfficeReadsWhatIsWritten) {
  BuildPeerWorkbook(FBook);
  TsWorkbook peer;
  peer.SetOptions({boReadFormulas});
  peer.ReadFromFile(celvane::testing::TestDataDir() + "/xlsxml/lo_resaved.xml", ExcelXMLFormatID());
  // Stops the test on a mismatch, because the loop fetches sheets of both workbooks by the same
  // index.
  ASSERT_EQ(peer.GetWorksheetCount(), FBook.GetWorksheetCount());
  for (int32_t i = 0; i < FBook.GetWorksheetCount(); ++i) {
    TsWorksheet& ours = Sheet(i);
    TsWorksheet& theirs = *peer.GetWorksheetByIndex(i);
    EXPECT_EQ(theirs.Name(), ours.Name());
    for (const TCell* cell : ours.Cells().GetEnumerator()) {
      SCOPED_TRACE(ours.Name() + "!" + GetCellString(cell->Row, cell->Col));
      const PCell other = theirs.FindCell(cell->Row, cell->Col);
      ASSERT_NE(other, nullptr);
      EXPECT_EQ(other->ContentType, cell->ContentType);
      // Equal display texts show that the number format survived as well as the value, which the
      // comparisons below check on its own.
      EXPECT_EQ(theirs.ReadAsText(other), ours.ReadAsText(cell));
      if (cell->ContentType == cctNumber) {
        EXPECT_EQ(other->NumberValue, cell->NumberValue);
      } else if (cell->ContentType == cctDateTime) {
        // Dates pass through text and may differ in their last digits; 1e-9 of a day is about 0.09
        // milliseconds.
        EXPECT_NEAR(other->DateTimeValue, cell->DateTimeValue, 1e-9);
      }
      EXPECT_EQ(theirs.ReadFormula(other), ours.ReadFormula(cell));
    }
  }
  TsWorksheet& data = *peer.GetFirstWorksheet();
  uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  ASSERT_TRUE(data.FindMergedRange(data.FindCell(2, 0), r1, c1, r2, c2));
  EXPECT_EQ(std::vector<uint32_t>({r1, c1, r2, c2}), std::vector<uint32_t>({2, 0, 3, 2}));
  ASSERT_NE(data.FindHyperlink(data.FindCell(2, 4)), nullptr);
  EXPECT_EQ(data.FindHyperlink(data.FindCell(2, 4))->Target, "https://example.com/?a=1&b=2");
  EXPECT_TRUE(data.ReadCellFont(data.FindCell(4, 1))->Style.Contains(fssBold));
}

TEST_F(XmlTest, VirtualModeAsksForEveryCell) {
  FBook.SetOptions(FBook.Options() + boVirtualMode);
  TsWorksheet* s = FBook.AddWorksheet("S");
  s->SetVirtualRowCount(1);
  s->SetVirtualColCount(2);
  // The callback supplies the values while the book is written. It leaves column 0 without a
  // value, so no cell is written there and the cell in column 1 needs ss:Index 2.
  s->OnWriteCellData = [](TsWorksheet*, uint32_t, uint32_t ACol, TVariant& AValue, PCell&) {
    if (ACol == 1) AValue = TVariant(true);
  };
  const std::string xml = Write(FBook);
  EXPECT_TRUE(Contains(xml, "<Cell ss:Index=\"2\"><Data ss:Type=\"Boolean\">1</Data></Cell>"));
  EXPECT_EQ(Count(xml, "<Cell"), 1u);
}

}  // namespace
}  // namespace celvane::testing
