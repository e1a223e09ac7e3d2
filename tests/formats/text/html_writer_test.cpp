/*
 * Checks the markup that the HTML writer makes from a workbook, mostly by searching the result for
 * exact pieces, so spacing, line ends and attribute order all count. Each test fills a sheet, sets
 * HTMLParams() where needed, and calls the fixture's Write. Some feed the result back through
 * Read, to show that the reader takes the same places, texts and links from it. The options in
 * HTMLParams() hold from one Write to the next within a test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "../../support/CellValues.h"
#include "html_fixture.h"
#include "tests/support/ProcessorTime.h"

namespace celvane::testing {
namespace {

// Moves on by one character after each hit, so overlapping hits would count separately; the "<td"
// searched for here cannot overlap itself.
size_t Count(const std::string& AText, const std::string& APart) {
  size_t n = 0;
  for (size_t at = AText.find(APart); at != std::string::npos; at = AText.find(APart, at + 1)) ++n;
  return n;
}

TEST_F(HtmlTest, TextAndNumberCellsAndTheirStyles) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  s->WriteText(0, 0, "a");
  PutNumber(s, 0, 1, 1.5);
  const std::string html = Write(FBook);
  EXPECT_TRUE(
      html.starts_with("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>\r\n  td.style1 {"));
  EXPECT_TRUE(
      Has(html, "th {background-color:#EFEFEF;text-align:center;}</style>\r\n</head><body><div>\r\n<table"));
  EXPECT_TRUE(Has(html, "table-layout:auto; width:100%; "));
  EXPECT_TRUE(Has(
      html,
      "  <td height=\"15.0pt\" class=\"style1\" style=\"border:1px solid lightgrey;vertical-align:bottom;\">"
      "<div>a</div></td>\r\n"));
  // The number is aligned right in the markup although the cell has no alignment set; the text
  // cell above gets no text-align at all.
  EXPECT_TRUE(Has(
      html, "style=\"border:1px solid lightgrey;text-align:right;vertical-align:bottom;\"><div>1.5</div>"));
  EXPECT_TRUE(html.ends_with("</tr>\r\n</table>\r\n</div></body></html>"));
}

TEST_F(HtmlTest, MergesRichTextLinksAndEscaping) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  s->WriteText(0, 0, "m");
  // Merges A1:B2. A1 carries both spans, and the other three places must not be written, or the
  // cells after them would shift.
  s->MergeCells(0, 0, 1, 1);
  s->WriteText(0, 2, "1 < 2\nnext");
  // The run starts at the second character, counted from 1, so "a" stays outside the span element
  // and "bc" goes into it.
  TsRichTextParams runs{{2, FBook.AddFont("Arial", 10, {fssBold}, 0), 0}};
  s->WriteText(s->GetCell(1, 2), "abc", runs);
  s->WriteHyperlink(s->WriteText(2, 0, "site"), "https://example.com/?a=1&b=\"2\"");
  // A script target is dropped and the text kept, so the cell shows "bad" without a link.
  s->WriteHyperlink(s->WriteText(2, 1, "bad"), "javascript:alert(1)");
  // A link within the workbook needs an anchor to jump to: the div of the target cell A1 gets the
  // id "S!A1", seen in the first check below.
  s->WriteHyperlink(s->WriteText(2, 2, "jump"), "#S!A1");
  // The quote and the angle brackets would end the quoted name or the attribute around it; they
  // are left out of the font name, which gives "Fx".
  const int32_t font = FBook.AddFont("F'<x>", 10, {}, 0);
  s->WriteFontIndex(s->WriteText(3, 0, "f"), font);
  const std::string html = Write(FBook);
  EXPECT_TRUE(Has(html, " colspan=\"2\" rowspan=\"2\"><div id=\"S!A1\">m</div></td>"));
  // B1, A2 and B2 are covered: the second row holds only C2.
  const size_t row2 = html.find("<tr>", html.find("<tr>") + 1);
  // The first and the last "<td" of the row are at the same position, so the row has exactly one
  // cell.
  EXPECT_EQ(html.substr(row2, html.find("</tr>", row2) - row2).find("<td"),
            html.substr(row2, html.find("</tr>", row2) - row2).rfind("<td"));
  EXPECT_TRUE(Has(html, "<div>1 &lt; 2<br />next</div>"));
  EXPECT_TRUE(Has(html,
                  "<div>a<span style=\"font-family:'Arial';font-size:10.0pt;color:#000000;font-weight:700;\">"
                  "bc</span></div>"));
  EXPECT_TRUE(Has(html, "<a href=\"https://example.com/?a=1&amp;b=&quot;2&quot;\">site</a>"));
  EXPECT_TRUE(Has(html, "<div>bad</div>"));
  EXPECT_FALSE(Has(html, "javascript"));
  EXPECT_TRUE(Has(html, "<a href=\"#S!A1\">jump</a>"));
  EXPECT_TRUE(Has(html, "font-family:'Fx';"));

  TsWorkbook back;
  Read(back, html);
  TsWorksheet& b = *back.GetFirstWorksheet();
  EXPECT_EQ(b.ReadAsTextAt(0, 2), "1 < 2\nnext");
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(b.FindMergedRange(b.FindCell(0, 0), r1, c1, r2, c2));
  EXPECT_EQ(r2, 1u);
  EXPECT_EQ(c2, 1u);
  EXPECT_EQ(b.ReadAsTextAt(1, 2), "abc");
  // One run is enough, as the bold text reaches the end of the cell and no later run has to end
  // it.
  ASSERT_EQ(b.Cells().RichTextParams(1, 2).size(), 1u);
  EXPECT_EQ(b.Cells().RichTextParams(1, 2)[0].FirstIndex, 2);
  EXPECT_EQ(b.FindHyperlink(b.FindCell(2, 0))->Target, "https://example.com/?a=1&b=\"2\"");
}

// A relative file name is taken from the folder above the page; an absolute
// one, with a drive letter too, becomes a file URI.
TEST_F(HtmlTest, FileLinkTargets) {
  // Backslashes become slashes, and a server share keeps its server name as the host. The space in
  // "a b.xlsx" becomes %20, whose percent sign is then written as the entity &#37;.
  const struct {
    const char* Target;
    const char* Href;
  } cases[] = {
      {"C:\\docs\\a b.xlsx#Sheet1!A1", "file:///C:/docs/a&#37;20b.xlsx#Sheet1!A1"},
      {"/home/u/b.ods", "file:///home/u/b.ods"},
      {"\\\\server\\share\\c.xls", "file://server/share/c.xls"},
      {"docs\\d.xlsx", "../docs/d.xlsx"},
      {"file:///tmp/e.csv", "file:///tmp/e.csv"},
  };
  TsWorksheet* s = FBook.AddWorksheet("S");
  for (uint32_t r = 0; r < std::size(cases); ++r) s->WriteHyperlink(s->WriteText(r, 0, "x"), cases[r].Target);
  const std::string html = Write(FBook);
  for (const auto& c : cases)
    EXPECT_TRUE(Has(html, std::string("<a href=\"") + c.Href + "\">x</a>")) << c.Target;
}

TEST_F(HtmlTest, WindowsClipboardHeaderCountsBytes) {
  // Three characters but five bytes in UTF-8, so offsets counted in characters would come out too
  // small.
  FBook.AddWorksheet("S")->WriteText(0, 0, "\xC3\xA9t\xC3\xA9");
  const std::string html = Write(FBook, {spWindowsClipboardHTML});
  ASSERT_TRUE(html.starts_with("Version:0.9\r\nStartHTML:"));
  // Reads the number after a header name. It must be ten digits wide, so the header's length does
  // not depend on the values in it.
  const auto number = [&](const std::string& AName) {
    const size_t at = html.find(AName + ":") + AName.size() + 1;
    EXPECT_EQ(html.find("\r\n", at) - at, 10u);
    return std::stoul(html.substr(at, 10));
  };
  EXPECT_EQ(html.substr(number("StartHTML"), 6), "<html>");
  // The start offset points just behind its 20-character marker, so the marker is looked for in
  // the 20 bytes before it.
  EXPECT_EQ(html.substr(number("StartFragment") - 20, 20), "<!--StartFragment-->");
  // The end offset lies behind its marker of 18 characters, not in front of it.
  EXPECT_EQ(html.substr(number("EndFragment") - 18, 18), "<!--EndFragment-->");
  EXPECT_EQ(number("EndHTML"), html.size());
}

TEST_F(HtmlTest, HeadersAndSheetChoice) {
  TsWorksheet* one = FBook.AddWorksheet("One");
  one->WriteText(0, 0, "first");
  one->WriteText(1, 1, "x");
  FBook.AddWorksheet("Two")->WriteText(0, 0, "second");
  HTMLParams().ShowRowColHeaders = true;
  std::string html = Write(FBook);
  EXPECT_TRUE(Has(html, "<tr>\r\n  <th style=\"border:1px solid lightgrey;\" width="));
  EXPECT_TRUE(Has(html, ">A</th>\r\n  <th style=\"border:1px solid lightgrey;\">B</th>\r\n</tr>\r\n"));
  EXPECT_TRUE(Has(html, "<th style=\"border:1px solid lightgrey;\" height=\"15.0pt\">2</th>"));
  // With the sheet choice untouched, the first sheet alone is written.
  EXPECT_FALSE(Has(html, "second"));

  HTMLParams().ShowRowColHeaders = false;
  // The largest 32-bit integer stands for all sheets, not for an index.
  HTMLParams().SheetIndex = 2147483647;
  html = Write(FBook);
  EXPECT_TRUE(Has(html, "first"));
  EXPECT_TRUE(Has(html, "second"));
  // The workbook has no sheet with this index: the page is written without a table and without an
  // exception.
  HTMLParams().SheetIndex = 7;
  EXPECT_FALSE(Has(Write(FBook), "<table"));
}

// A1 and one far cell: each row is its cells plus one element per empty stretch, so the save costs
// the rows, not rows times columns; the stretch spans the columns it stands for.
TEST_F(HtmlTest, EmptyStretchesOfARowAreOneElement) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  s->WriteText(0, 0, "near");
  s->WriteText(4999, 999, "far");
  // Started after the cells are set and checked before the page is read back, so that the limit
  // applies to the save.
  const TProcessorTime time;
  const std::string html = Write(FBook);
  EXPECT_LT(time.Elapsed(), std::chrono::seconds(2));
  // 5000 rows at 120 bytes make 600,000 bytes; one element for each of the 5000 x 1000 places
  // would go far beyond that.
  EXPECT_LT(html.size(), 5000u * 120u);
  // Row 1 has A1 and then one element for the other 999 columns; a row without cells is a single
  // element of 1000.
  EXPECT_TRUE(Has(html,
                  "<div>near</div></td>\r\n  <td height=\"15.0pt\" style=\"border:1px solid lightgrey;\" "
                  "colspan=\"999\" />\r\n</tr>"));
  EXPECT_TRUE(Has(html, "colspan=\"1000\" />\r\n</tr>\r\n<tr>"));
  TsWorkbook back;
  Read(back, html);
  EXPECT_EQ(back.GetFirstWorksheet()->ReadAsTextAt(4999, 999), "far");
}

// Columns of one look (a record's format and width) share an element; a merged range in an empty
// stretch still takes its places.
TEST_F(HtmlTest, ColumnRecordsAndMergedRangesCutTheEmptyStretches) {
  TsWorksheet* s = FBook.AddWorksheet("S");
  s->WriteText(0, 0, "a");
  s->WriteText(0, 9, "j");
  for (uint32_t c = 2; c <= 4; ++c) s->WriteColWidth(c, 20, suChars);
  s->WriteText(1, 9, "j2");
  // F2:H2 is merged but has no cell, and the text in J2 makes the row reach past it.
  s->MergeCells(1, 5, 1, 7);
  const std::string html = Write(FBook);
  const size_t row2 = html.find("<tr>", html.find("<tr>") + 1);
  // All that comes before the second row, the page's head included. The style rules there say
  // "td." without an angle bracket, so they do not add to the count.
  const std::string first = html.substr(0, row2);
  const std::string second = html.substr(row2);
  // B, C:E (the records), F:I.
  EXPECT_EQ(Count(first, "<td"), 5u) << first;
  EXPECT_TRUE(Has(first, "colspan=\"3\" />")) << first;
  EXPECT_TRUE(Has(first, "colspan=\"4\" />")) << first;
  // A:B, C:E, F (the merged range's first place, which has no cell), I, J.
  EXPECT_EQ(Count(second.substr(0, second.find("</tr>")), "<td"), 5u) << second;
}

}  // namespace
}  // namespace celvane::testing
