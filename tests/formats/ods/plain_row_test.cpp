/*
 * Checks the plain row reader against the XML document parser, which serves as the reference. Rows
 * of simple markup are read by both, each result is written down as one string in a shared
 * notation, and the two strings must be equal, so no expected text is spelled out here. Rows with
 * other markup must be refused and their buffer left byte for byte as it came, so that the parser
 * can still read it. A new kind of row belongs in one of the two lists, depending on whether the
 * reader takes it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_plain_row.h"

namespace celvane {
namespace {

using namespace std::string_literals;

// What a row gives, written down the same way from the plain reader and from
// the document parser: "row[attrs]" then "cell[attrs]=paragraph" per cell.
std::string Attrs(const TsOdsPlainRow& ARow, uint32_t AFirst, uint32_t ACount) {
  // The attributes of the row and of its cells share one array, so an element's own ones run from
  // AFirst up to but not including AFirst + ACount. A count of 0 gives an empty string.
  std::string out;
  for (uint32_t i = AFirst; i < AFirst + ACount; ++i)
    out += std::string(ARow.Attrs[i].Name) + "=" + ARow.Attrs[i].Value + ";";
  return out;
}

// The row's own attributes come first in the shared array, which is why they start at 0. A row
// with s="a" and one cell with v="1" holding the paragraph x gives "row[s=a;] cell[v=1;]=x|".
std::string Describe(const TsOdsPlainRow& ARow) {
  std::string out = "row[" + Attrs(ARow, 0, ARow.RowAttrCount) + "]";
  for (const TsOdsPlainCell& cell : ARow.Cells) {
    out += cell.Covered ? " covered[" : " cell[";
    out += Attrs(ARow, cell.FirstAttr, cell.AttrCount) + "]";
    // A null Paragraph means the cell has none, while an empty paragraph still writes "=|", so the
    // two cases do not compare equal. The text of a covered cell is left out, as DescribeParsed
    // leaves it out.
    if (cell.Paragraph && !cell.Covered) out += "=" + std::string(cell.Paragraph) + "|";
  }
  return out;
}

// The notation must stay the same as in Attrs, or rows that are read alike would compare as
// different.
std::string AttrsOf(TDOMNode ANode) {
  std::string out;
  for (pugi::xml_attribute attr = ANode.first_attribute(); attr; attr = attr.next_attribute())
    out += std::string(attr.name()) + "=" + attr.value() + ";";
  return out;
}

// AText is taken by value, so the parser gets a writable buffer of its own and the caller's row
// stays as it was.
std::string DescribeParsed(std::string AText) {
  TXMLDocument doc;
  ParseXMLFragment(doc, AText.data(), AText.size());
  const TDOMNode row = doc.document_element();
  std::string out = "row[" + AttrsOf(row) + "]";
  for (TDOMNode cell = row.first_child(); cell; cell = cell.next_sibling()) {
    if (IsNamed(cell, "table:covered-table-cell")) out += " covered[" + AttrsOf(cell) + "]";
    // A covered cell, already written above, stops here too, so its paragraph does not appear.
    // White space between cells is passed over in the same way.
    if (!IsNamed(cell, "table:table-cell")) continue;
    out += " cell[" + AttrsOf(cell) + "]";
    if (const TDOMNode p = ChildNamed(cell, "text:p")) out += "=" + GetNodeValue(p) + "|";
  }
  return out;
}

TEST(OdsPlainRow, ReadsPlainRowsAsTheDocumentParserDoes) {
  const std::vector<std::string> rows = {
      "<table:table-row/>",
      "<table:table-row table:style-name=\"ro1\" table:number-rows-repeated='3'/>",
      "<table:table-row table:style-name=\"ro1\"><table:table-cell office:value-type=\"float\" "
      "office:value=\"1.5\" calcext:value-type=\"float\"><text:p>1.5</text:p></table:table-cell>"
      "<table:table-cell table:number-columns-repeated=\"16383\"/></table:table-row>",
      // Entities, line ends and tabs are decoded as the parser decodes them.
      "<table:table-row><table:table-cell office:value-type=\"string\" "
      "table:formula=\"of:=&quot;a&amp;b&quot;\">"
      "<text:p>a &lt;&amp;&gt; &#x41;&#66; &bogus; &amp\r\nline\rx\ty</text:p></table:table-cell>"
      "<table:table-cell office:string-value='tab\there\r\nand&#10;more'/></table:table-row>",
      // White space between cells and inside tags, empty paragraphs, covered cells with content,
      // paragraphs with attributes.
      "<table:table-row >\n  <table:table-cell\n  office:value-type = 'string' "
      "><text:p/></table:table-cell>\n"
      "<table:table-cell><text:p></text:p></table:table-cell><table:table-cell></table:table-cell>"
      "<table:covered-table-cell table:number-columns-repeated=\"2\"><text:p>hidden</text:p>"
      "</table:covered-table-cell><table:table-cell office:value-type=\"string\"><text:p "
      "text:style-name=\"P1\">styled &gt; plain</text:p></table:table-cell>\r\n</table:table-row>",
      // Values and texts longer than a word, with the bytes to decode past the first one.
      "<table:table-row><table:table-cell table:formula=\"of:=IF([.A1]&gt;0;&quot;positive&quot;)\" "
      "table:style-name=\"12345678\"><text:p>a rather long text &amp; more</text:p></table:table-cell>"
      "</table:table-row>",
      // A value holding a ">" and the other quote.
      "<table:table-row><table:table-cell table:formula=\"of:=[.A1]>'x'\" office:value=\"1\"/>"
      "</table:table-row>",
  };
  for (const std::string& text : rows) {
    SCOPED_TRACE(text);
    // Read takes a writable buffer, so it gets a copy; text must keep its undecoded form for
    // DescribeParsed.
    std::string copy = text;
    TsOdsPlainRowReader reader;
    TsOdsPlainRow row;
    ASSERT_TRUE(reader.Read(copy.data(), copy.size(), row));
    EXPECT_EQ(Describe(row), DescribeParsed(text));
  }
}

TEST(OdsPlainRow, LeavesEveryOtherRowUnchangedToTheParser) {
  // The last two entries need the s suffix: it keeps the zero byte and what follows it. Built from
  // a plain literal, the string would end at the zero, and the row would be refused for being cut
  // short instead of for the zero.
  const std::vector<std::string> rows = {
      // Markup inside a paragraph, several paragraphs, notes, pictures.
      "<table:table-row><table:table-cell><text:p>a<text:s/>b</text:p></table:table-cell></table:table-row>",
      "<table:table-row><table:table-cell><text:p>a</text:p><text:p>b</text:p></table:table-cell>"
      "</table:table-row>",
      "<table:table-row><table:table-cell><text:p><text:span text:style-name=\"T1\">a</text:span></text:p>"
      "</table:table-cell></table:table-row>",
      "<table:table-row><table:table-cell><office:annotation><text:p>n</text:p></office:annotation>"
      "<text:p>a</text:p></table:table-cell></table:table-row>",
      "<table:table-row><table:table-cell><draw:frame/></table:table-cell></table:table-row>",
      // Text nodes of their own in a cell, a CDATA section, a comment.
      "<table:table-row><table:table-cell> <text:p>a</text:p></table:table-cell></table:table-row>",
      "<table:table-row><table:table-cell><text:p>a</text:p> </table:table-cell></table:table-row>",
      "<table:table-row><table:table-cell><text:p><![CDATA[a]]></text:p></table:table-cell></"
      "table:table-row>",
      "<table:table-row><!-- x --><table:table-cell/></table:table-row>",
      // Other elements and text between cells, names that only begin like a cell's.
      "<table:table-row><table:table-cellx/></table:table-row>",
      "<table:table-row><text:p>a</text:p></table:table-row>",
      "<table:table-row>x<table:table-cell/></table:table-row>",
      "<table:table-rowx/>",
      // Malformed or unusual markup.
      "<table:table-row><table:table-cell a=\"1\"b=\"2\"/></table:table-row>",
      "<table:table-row><table:table-cell a=1/></table:table-row>",
      "<table:table-row><table:table-cell a=\"<\"/></table:table-row>",
      "<table:table-row><table:table-cell a=\"1\"></table:table-row>",
      "<table:table-row><table:table-cell/ ></table:table-row>",
      "<table:table-row><table:table-cell/></table:table-row >",
      "<table:table-row><table:table-cell/></table:table-row>x",
      "<table:table-row><table:table-cell><text:p>a</text:p></table:covered-table-cell></table:table-row>",
      "<table:table-row><table:table-cell \xC3\xA9=\"1\"/></table:table-row>",
      "<table:table-row><table:table-cell a=\"1\0\"/></table:table-row>"s,
      "<table:table-row><table:table-cell><text:p>a\0b</text:p></table:table-cell></table:table-row>"s,
  };
  for (const std::string& text : rows) {
    SCOPED_TRACE(text);
    std::string copy = text;
    TsOdsPlainRowReader reader;
    TsOdsPlainRow row;
    EXPECT_FALSE(reader.Read(copy.data(), copy.size(), row));
    // Some rows turn out not to be plain only at their very end, such as the one with an x after
    // the closing tag. Whatever the reader does before that point must not show in the buffer. The
    // comparison goes by length, so bytes after a zero count as well.
    EXPECT_EQ(copy, text);
  }
}

}  // namespace
}  // namespace celvane
