/*
 * Checks how HTML becomes a workbook: tables turn into sheets, spans into merged ranges, markup
 * into formats, fonts and links, and text into typed values. The tests feed short documents
 * through the fixture's Read, or a stored file through ReadFromFile, and then look cells up by
 * zero-based row and column. HTMLParams() is global state that steers the reader, so a test that
 * changes it does so before the next read, which goes into a new workbook.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html_fixture.h"
#include "runtime/DateTime.h"
#include "tests/support/TestData.h"

namespace celvane::testing {
namespace {

std::string Table(const std::string& ARows) {
  return "<html><body><table>" + ARows + "</table></body></html>";
}

TEST_F(HtmlTest, EveryTableIsASheetUnlessOneIsAskedFor) {
  const std::string doc =
      "<table><tr><td>a</td></tr></table><p>between</p><table><tr><td>b</td></tr></table>";
  Read(doc);
  ASSERT_EQ(FBook.GetWorksheetCount(), 2);
  EXPECT_EQ(Sheet(0).Name(), "Table #1");
  EXPECT_EQ(Sheet(1).Name(), "Table #2");
  EXPECT_EQ(Text(0, 0, 1), "b");

  // TableIndex counts from 0, while the sheet name counts from 1: index 1 picks the table with
  // "b", and its sheet is still called "Table #2", after its place in the document.
  HTMLParams().TableIndex = 1;
  TsWorkbook second;
  Read(second, doc);
  ASSERT_EQ(second.GetWorksheetCount(), 1);
  EXPECT_EQ(second.GetFirstWorksheet()->Name(), "Table #2");
  EXPECT_EQ(second.GetFirstWorksheet()->ReadAsTextAt(0, 0), "b");

  // Two tables give the indexes 0 and 1, so 5 finds none. The workbook must still end up with one
  // sheet, and the miss shows in the error log, not as an exception.
  HTMLParams().TableIndex = 5;
  TsWorkbook none;
  Read(none, doc);
  ASSERT_EQ(none.GetWorksheetCount(), 1);
  EXPECT_EQ(none.GetFirstWorksheet()->Name(), "Dummy");
  EXPECT_TRUE(Has(none.GetErrorMsg(), "Requested table not found, or no tables in html file"));
}

TEST_F(HtmlTest, SpansMergeAndMoveTheCellsAfterThem) {
  // The first row adds up its spans: "wide" takes columns 0 and 1, "c" column 2, the empty cell 3
  // to 5, and "after empty" lands in 6.
  Read(
      Table("<tr><td colspan=\"2\">wide</td><td>c</td><td colspan=\"3\"></td><td>after empty</td></tr>"
            "<tr><td rowspan=\"2\">tall</td><td>x</td></tr><tr><td>y</td></tr>"));
  TsWorksheet& s = Sheet();
  uint32_t r1, c1, r2, c2;
  // An ASSERT, because the four bounds hold no value until a merged range is found.
  ASSERT_TRUE(s.FindMergedRange(s.FindCell(0, 0), r1, c1, r2, c2));
  EXPECT_EQ(c2, 1u);
  EXPECT_EQ(Text(0, 2), "c");
  // An empty cell still takes its three columns.
  EXPECT_EQ(Text(0, 6), "after empty");
  EXPECT_EQ(Text(1, 1), "x");
  // "tall" covers column 0 of rows 1 and 2, so the first cell written in the third row moves on to
  // column 1.
  EXPECT_EQ(Text(2, 1), "y");
  ASSERT_TRUE(s.FindMergedRange(s.FindCell(1, 0), r1, c1, r2, c2));
  EXPECT_EQ(r2, 2u);
}

TEST_F(HtmlTest, CellsWithoutEndTagsAndNestedTablesKeepTheirText) {
  // Neither "a" nor "b" has an end tag: the next cell closes the first, the end of the row the
  // second.
  Read(
      Table("<tr><td>a<td>b</tr><tr><td>c<table><tr><td>in</td><td>ner</td></tr></table>d</td><td>e</td></tr>"
            "<tr><td>f</td></tr>"));
  EXPECT_EQ(Text(0, 0), "a");
  EXPECT_EQ(Text(0, 1), "b");
  // The inner table stays text of its outer cell: its cells are joined by a space, and line breaks
  // set it off from the "c" before and the "d" after. It opens no sheet, as the count below shows.
  EXPECT_EQ(Text(1, 0), "c\nin ner\nd");
  EXPECT_EQ(Text(1, 1), "e");
  EXPECT_EQ(Text(2, 0), "f");
  EXPECT_EQ(FBook.GetWorksheetCount(), 1);
}

TEST_F(HtmlTest, CellFormatsFontsAndRuns) {
  Read(
      Table("<tr><th>head</th><td>plain</td><td>a<b>b</b>c</td><td><b>all bold</b></td>"
            "<td bgcolor=\"#FF0000\" align=\"right\" valign=\"top\" style=\"border-bottom:thin dashed "
            "#0000FF\">f</td>"
            "<td><a href=\"https://example.com/?a=1&amp;b=2\">link</a></td><td><abbr>ab</abbr></td></tr>"));
  TsWorksheet& s = Sheet();
  TsCellFormat th, td, styled;
  s.ReadCellFormat(s.FindCell(0, 0), th);
  EXPECT_TRUE(s.ReadCellFont(s.FindCell(0, 0))->Style.Contains(fssBold));
  EXPECT_EQ(th.HorAlignment, haCenter);
  s.ReadCellFormat(s.FindCell(0, 1), td);
  EXPECT_TRUE(td.UsedFormattingFields.Contains(uffWordWrap));
  EXPECT_EQ(td.VertAlignment, vaCenter);

  // FirstIndex counts characters from 1. In "abc" the "a" has the cell's own font, the bold run
  // starts at 2, and a second run at 3 is needed to end the bold before "c".
  const PCell runs = s.FindCell(0, 2);
  EXPECT_EQ(runs->Text().Str(), "abc");
  ASSERT_EQ(s.Cells().RichTextParams(runs).size(), 2u);
  EXPECT_EQ(s.Cells().RichTextParams(runs)[0].FirstIndex, 2);
  EXPECT_TRUE(FBook.GetFont(s.Cells().RichTextParams(runs)[0].FontIndex)->Style.Contains(fssBold));
  EXPECT_EQ(s.Cells().RichTextParams(runs)[1].FirstIndex, 3);
  EXPECT_FALSE(FBook.GetFont(s.Cells().RichTextParams(runs)[1].FontIndex)->Style.Contains(fssBold));
  // Markup around the whole text becomes the cell's font and leaves no runs.
  EXPECT_TRUE(s.Cells().RichTextParams(0, 3).empty());
  EXPECT_TRUE(s.ReadCellFont(s.FindCell(0, 3))->Style.Contains(fssBold));

  s.ReadCellFormat(s.FindCell(0, 4), styled);
  // Colours are held with red in the lowest byte, so #FF0000 in the markup is 0x0000FF here, and
  // the border's #0000FF is 0xFF0000.
  EXPECT_EQ(styled.Background.FgColor, 0x0000FFu);
  EXPECT_EQ(styled.HorAlignment, haRight);
  EXPECT_EQ(styled.VertAlignment, vaTop);
  // The style names one side, so the other three must stay without a border.
  EXPECT_EQ(styled.Border, TsCellBorders{cbSouth});
  EXPECT_EQ(styled.BorderStyles[cbSouth].LineStyle, lsDashed);
  EXPECT_EQ(styled.BorderStyles[cbSouth].Color, 0xFF0000u);

  EXPECT_EQ(s.FindHyperlink(s.FindCell(0, 5))->Target, "https://example.com/?a=1&b=2");
  // The element's name starts with "a" as a link's does, yet it must not be taken for one.
  EXPECT_EQ(s.FindHyperlink(s.FindCell(0, 6)), nullptr);
}

TEST_F(HtmlTest, ValuesAreRecognisedFromTheText) {
  Read(Table("<tr><td>1.5</td><td>TRUE</td><td>12%</td><td>x 1</td></tr>"));
  EXPECT_EQ(Sheet().FindCell(0, 0)->ContentType, cctNumber);
  EXPECT_EQ(Sheet().FindCell(0, 0)->NumberValue, 1.5);
  EXPECT_EQ(Sheet().FindCell(0, 1)->ContentType, cctBool);
  // The percent sign divides by 100, so the value is 0.12 and is compared with a tolerance for
  // rounding.
  EXPECT_DOUBLE_EQ(Sheet().FindCell(0, 2)->NumberValue, 0.12);
  EXPECT_EQ(Sheet().FindCell(0, 3)->ContentType, cctUTF8String);

  // With detection off, the same "1.5" that was a number above stays text.
  HTMLParams().DetectContentType = false;
  TsWorkbook texts;
  Read(texts, Table("<tr><td>1.5</td></tr>"));
  EXPECT_EQ(texts.GetFirstWorksheet()->FindCell(0, 0)->ContentType, cctUTF8String);
}

TEST_F(HtmlTest, CharsetAndClipboardHeader) {
  Read(
      "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=windows-1252\"></head>"
      "<body><table><tr><td>caf\xE9</td></tr></table></body></html>");
  // The single byte E9 is an e with acute accent in windows-1252; cell text is UTF-8, where it
  // takes the two bytes C3 A9.
  EXPECT_EQ(Text(0, 0), "caf\xC3\xA9");

  TsWorkbook clip;
  // The header lines take 13 + 22 + 20 + 26 + 24 = 105 bytes, which is the StartHTML value: the
  // markup begins right after them.
  Read(clip,
       "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000200\r\nStartFragment:0000000150\r\n"
       "EndFragment:0000000190\r\n<html><body><!--StartFragment--><table><tr><td>7</td></tr></table>"
       "<!--EndFragment--></body></html>");
  EXPECT_EQ(clip.GetFirstWorksheet()->ReadAsTextAt(0, 0), "7");
}

TEST_F(HtmlTest, HostileDocumentsEndCleanly) {
  // An empty Error means that the document must be read without any message; otherwise Error is a
  // part of the message expected.
  struct Case {
    std::string Text;
    std::string Error;
  };
  // 100,000 elements are opened and never closed, so a reader that went one call deeper for each
  // would use up the stack.
  std::string deep = "<table><tr><td>";
  for (int i = 0; i < 100000; ++i) deep += "<b>";
  deep += "x";
  // The span 2147483648 is 2^31, one more than a signed 32-bit integer holds.
  const std::vector<Case> cases = {
      {Table("<tr><td>" + std::string(10000000, 'x') + "</td></tr>"), ""},
      {"<table><tr><td colspan=\"2147483648\">a</td><td>b</td></tr></table>", "were not read"},
      {"<table><tr><td colspan=\"two\">a</td><td>b</td></tr></table>", "is no whole number"},
      {"<table><tr><td>a<td><b>b<i>c<td></table><td>x", ""},
      {"<table<tr<td>a</td", "Requested table not found"},
      {deep, ""},
      {"<table><tr><td style=\"font-size:12parsec\">a</td></tr></table>",
       "No valid number or units (12parsec)"},
  };
  for (const Case& c : cases) {
    // Shows the first 80 characters on a failure, since one of the texts has ten million.
    SCOPED_TRACE(c.Text.substr(0, 80));
    TsWorkbook book;
    std::string message;
    // A message may come through the log or through an exception; the test accepts either way and
    // compares the text alone.
    try {
      Read(book, c.Text);
      message = book.GetErrorMsg();
    } catch (const Exception& e) {
      message = e.what();
    }
    if (c.Error.empty())
      EXPECT_EQ(message, "");
    else
      EXPECT_TRUE(Has(message, c.Error)) << message;
  }
  // The oversized span again, now for what it leaves in the sheet: one of the two cells.
  TsWorkbook wide;
  Read(wide, "<table><tr><td colspan=\"2147483648\">a</td><td>b</td></tr></table>");
  EXPECT_EQ(wide.GetFirstWorksheet()->GetCellCount(), 1u);
}

TEST_F(HtmlTest, ReadsWhatLibreOfficeWrites) {
  FBook.ReadFromFile(celvane::testing::TestDataDir() + "/html/lo_written.html", HTMLFormatID());
  ASSERT_EQ(FBook.GetWorksheetCount(), 2);
  TsWorksheet& s = Sheet();
  EXPECT_EQ(s.FindCell(0, 0)->NumberValue, 1.5);
  EXPECT_EQ(s.FindCell(0, 2)->Text().Str(), "text & <more>");
  EXPECT_TRUE(s.FindCell(0, 3)->BoolValue);
  ASSERT_EQ(s.FindCell(0, 4)->ContentType, cctDateTime);
  // Times are fractions of a day, so 1e-6 allows a difference of about 0.09 seconds.
  EXPECT_NEAR(s.FindCell(0, 4)->DateTimeValue, EncodeDateTime(2024, 3, 1, 13, 5, 0, 0), 1e-6);
  EXPECT_TRUE(s.ReadCellFont(s.FindCell(1, 0))->Style.Contains(fssBold));
  // An empty cell of the table leaves no cell in the sheet, hence null and not a blank cell.
  EXPECT_EQ(s.FindCell(1, 4), nullptr);
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(s.FindMergedRange(s.FindCell(2, 0), r1, c1, r2, c2));
  // The zero-based last row 3 and last column 2 make the range A3:C4, which is why the next cell
  // of that row is found in column 3.
  EXPECT_EQ(std::vector<uint32_t>({r2, c2}), std::vector<uint32_t>({3, 2}));
  EXPECT_EQ(s.FindCell(2, 3)->Text().Str(), "commented");
  EXPECT_EQ(s.ReadComment(s.FindCell(2, 3)), "a note");
  EXPECT_EQ(s.FindHyperlink(s.FindCell(2, 4))->Target, "https://example.com/?a=1&b=2");
  EXPECT_EQ(s.FindCell(4, 1)->NumberValue, 1e20);
  EXPECT_EQ(s.FindCell(5, 0)->NumberValue, 1234.5678);
  EXPECT_EQ(s.ReadAsText(s.FindCell(5, 1)), "25.00%");
  EXPECT_EQ(Text(2, 1, 1), "x");
}

}  // namespace
}  // namespace celvane::testing
