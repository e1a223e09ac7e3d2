/*
 * Checks how XML text becomes a document tree and how values are read from it. Most tests go
 * through Parse, which wraps a string in a stream and hands it to ReadXMLStream; the nodes are
 * then read with GetNodeValue and GetAttrValue. White space, qualified names and
 * undeclared-looking references have to arrive as written, and the text comes out as UTF-8
 * whatever the input encoding. Input that is malformed or too large raises ERoDadovediradReader.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/package/dozXMLCommon.h"
#include "runtime/ReadBudget.h"
#include "tests/formats/package/DocumentBoundScope.h"

namespace celvane {
namespace {

// The stream is local and gone when this returns, so the tests also rely on the document not
// needing it any more.
std::unique_ptr<TXMLDocument> Parse(const std::string& AXml) {
  TMemoryStream stream(AXml);
  std::unique_ptr<TXMLDocument> doc;
  ReadXMLStream(doc, stream);
  return doc;
}

// The prefix is a plain part of the name: elements and attributes are looked up as "ss:Cell" and
// "ss:Type", without resolving the namespace. A text made only of blanks is still a text node,
// which the value of Row shows.
TEST(ReadXMLStream, KeepsWhiteSpaceAndQualifiedNames) {
  const auto doc = Parse(
      "<ss:Workbook xmlns:ss=\"urn:x\"><ss:Cell ss:Type=\"String\">  a \t</ss:Cell>"
      "<Row>\n  </Row></ss:Workbook>");
  const TDOMNode root = doc->document_element();
  EXPECT_STREQ(root.name(), "ss:Workbook");
  const TDOMNode cell = root.first_child();
  EXPECT_STREQ(cell.name(), "ss:Cell");
  EXPECT_EQ(GetAttrValue(cell, "ss:Type"), "String");
  EXPECT_EQ(GetNodeValue(cell), "  a \t");
  EXPECT_EQ(GetNodeValue(cell.next_sibling()), "\n  ");
}

TEST(ReadXMLStream, ParsesFromTheStreamPosition) {
  TMemoryStream stream(std::string_view("garbage<a>x</a>"));
  // The seven bytes of "garbage" lie before this position. Reading from the start would fail, as
  // they are text outside the root.
  stream.SetPosition(7);
  std::unique_ptr<TXMLDocument> doc;
  ReadXMLStream(doc, stream);
  EXPECT_EQ(GetNodeValue(doc->document_element()), "x");
}

TEST(ReadXMLStream, DeliversUTF8FromOtherEncodings) {
  const auto latin1 = Parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"\xE4\">\xFC</a>");
  EXPECT_EQ(GetAttrValue(latin1->document_element(), "v"), "\xC3\xA4");
  EXPECT_EQ(GetNodeValue(latin1->document_element()), "\xC3\xBC");

  // The text is handed over in the byte order of the machine, two bytes for each unit, and the
  // mark U+FEFF at its front tells the parser which order that is.
  const std::u16string text = u"\uFEFF<a>\u20AC</a>";
  const auto utf16 = Parse(std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
  EXPECT_EQ(GetNodeValue(utf16->document_element()), "\xE2\x82\xAC");
}

TEST(ReadXMLStream, ExpandsNoDeclaredEntities) {
  // Neither an internal entity nor an external one is expanded; a DTD is never read.
  const auto doc = Parse(
      "<!DOCTYPE a [<!ENTITY e \"boom\"><!ENTITY x SYSTEM \"file:///etc/passwd\">"
      "<!ENTITY l1 \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
      "<a><b>&e;</b><c>&x;</c><d>&l1;</d><f>&amp;&lt;&#65;&#x42;</f></a>");
  // The declared names stay in the text as they were written, so l1 cannot grow into ten copies of
  // e. The predefined references and the numeric ones are still decoded: 65 is A and hex 42 is B.
  const TDOMNode root = doc->document_element();
  EXPECT_EQ(GetNodeValue(root.child("b")), "&e;");
  EXPECT_EQ(GetNodeValue(root.child("c")), "&x;");
  EXPECT_EQ(GetNodeValue(root.child("d")), "&l1;");
  EXPECT_EQ(GetNodeValue(root.child("f")), "&<AB");
}

TEST(ReadXMLStream, MalformedDocumentRaisesReaderError) {
  for (const char* xml : {"<a><b></a>", "", "<a x=\"1/>", "no xml at all <"}) {
    TMemoryStream stream{std::string_view(xml)};
    std::unique_ptr<TXMLDocument> doc;
    EXPECT_THROW(ReadXMLStream(doc, stream), ERoDadovediradReader) << xml;
    // A failed read leaves the caller's pointer null, so no half-built tree can be used by
    // mistake.
    EXPECT_EQ(doc, nullptr);
  }
}

// A document past the bound is refused before it is parsed, whatever the
// read's memory limit, and so is a fragment; one within it parses.
TEST(ReadXMLStream, NothingPastTheDocumentBoundIsParsed) {
  // The bound is 1048576 bytes and applies to the estimated size of the parsed tree, not to the
  // text. The refused document has only 20000 * 4 + 7 = 80007 bytes of text.
  const testing::TDocumentBoundScope bound(uint64_t{1} << 20);
  const TsReadMemoryScope read;
  const std::string past = "<r>" + testing::EmptyElements(20000) + "</r>";  // about 1.2 MB parsed
  const std::string within = "<r>" + testing::EmptyElements(15000) + "</r>";
  try {
    Parse(past);
    ADD_FAILURE() << "parsed";
  } catch (const ERoDadovediradReader& e) {
    EXPECT_STREQ(
        e.what(),
        "An XML part of 80007 bytes would take about 1 MB once parsed, more than the 1 MB a part may take");
  }
  // The refused document has left nothing charged to the read's memory account.
  EXPECT_EQ(read.Used(), 0u);
  EXPECT_TRUE(Parse(within)->document_element().first_child());

  std::unique_ptr<TXMLDocument> doc;
  EXPECT_THROW(ReadXMLFragment(doc, past), ERoDadovediradReader);
  // ParseXMLFragment gets a copy of its own, which leaves the original text intact for the call
  // after it.
  std::string text = past;
  TXMLDocument reused;
  EXPECT_THROW(ParseXMLFragment(reused, text.data(), text.size()), ERoDadovediradReader);
  TXMLDocument parent;
  EXPECT_THROW(AppendXMLFragment(parent, past.data(), past.size()), ERoDadovediradReader);
  ReadXMLFragment(doc, within);
  EXPECT_TRUE(doc->document_element().first_child());
}

TEST(GetNodeValue, OnlyATextFirstChildCounts) {
  const auto doc =
      Parse("<r><empty/><c><!--note-->text</c><d><![CDATA[raw]]></d><e><b/>tail</e><t>ok<b/>x</t></r>");
  const TDOMNode root = doc->document_element();
  EXPECT_EQ(GetNodeValue(root.child("empty")), "");
  EXPECT_EQ(GetNodeValue(root.child("c")), "");
  // The node type is checked as well: if the parser dropped comments, the text behind this one
  // would be the first child and the value would not be empty.
  EXPECT_EQ(root.child("c").first_child().type(), pugi::node_comment);
  EXPECT_EQ(GetNodeValue(root.child("d")), "");
  EXPECT_EQ(root.child("d").first_child().type(), pugi::node_cdata);
  EXPECT_EQ(GetNodeValue(root.child("e")), "");
  // Only the first piece counts; the x after the child element is not joined to it.
  EXPECT_EQ(GetNodeValue(root.child("t")), "ok");
}

TEST(GetAttrValue, MatchesTheExactNameOnly) {
  const auto doc = Parse("<a Name=\"1\" name=\"2\" empty=\"\"/>");
  const TDOMNode a = doc->document_element();
  EXPECT_EQ(GetAttrValue(a, "name"), "2");
  EXPECT_EQ(GetAttrValue(a, "Name"), "1");
  EXPECT_EQ(GetAttrValue(a, "NAME"), "");
  EXPECT_EQ(GetAttrValue(a, "empty"), "");
  // The element has no children, so this is a null node. Null nodes, missing attributes and empty
  // ones all give an empty text, and a caller cannot tell them apart by the value.
  EXPECT_EQ(GetAttrValue(a.first_child(), "name"), "");
  EXPECT_EQ(GetAttrValue(TDOMNode(), "name"), "");
}

}  // namespace
}  // namespace celvane
