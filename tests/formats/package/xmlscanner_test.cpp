/*
 * Exercises the pull scanner, which hands out one token per Next call together with its name,
 * attributes, text and depth. Some tests flatten the tokens into strings and compare whole lists;
 * others stop on a start tag and call ReadElementText, ElementText or SkipElement, which move on
 * to the end of that element. A caller therefore has to call Next once more to reach what follows.
 * Errors are raised at the token where they are met, so a malformed document may give good tokens
 * first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/package/dozXMLScanner.h"
#include "model/dozTypes.h"

namespace celvane::testing {
namespace {

// Every token as "kind:name" or "kind:text", depth after it.
std::vector<std::string> Tokens(const std::string& AText) {
  TsXMLScanner scanner(AText);
  std::vector<std::string> result;
  // The names are indexed by the token value, so their order has to follow that of the token
  // enumeration.
  static const char* kKinds[] = {"none", "start", "end", "text", "cdata", "comment", "pi", "doctype", "eof"};
  while (scanner.Next() != xtEnd) {
    std::string item = kKinds[scanner.Token()];
    item += ':';
    if (scanner.Token() == xtStartTag || scanner.Token() == xtEndTag || scanner.Token() == xtPI) {
      item += scanner.Name();
      if (scanner.IsEmptyElement()) item += '/';
    } else {
      // AppendText adds nothing for a comment or a document type, so the comment's text has to be
      // fetched with RawText.
      scanner.AppendText(item);
      if (scanner.Token() == xtComment) item += scanner.RawText();
    }
    item += "@" + std::to_string(scanner.Depth());
    result.push_back(item);
  }
  return result;
}

TEST(XMLScanner, TokensNamesAndDepths) {
  // A start tag and its end tag both report the depth of their element, counted from 1, while text
  // reports that of the element around it. The declared entity e stays unexpanded next to the
  // decoded ampersand and the character 3BA.
  EXPECT_EQ(Tokens("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"x\">]><r a='1'>t&amp;&#x3BA;&e;<!--c-->"
                   "<ss:b/><![CDATA[<raw>]]></r>"),
            (std::vector<std::string>{"pi:xml@0", "doctype:@0", "start:r@1", "text:t&\xCE\xBA&e;@1",
                                      "comment:c@1", "start:ss:b/@2", "cdata:<raw>@1", "end:r@1"}));
}

TEST(XMLScanner, AttributesAreDecodedAndNormalised) {
  TsXMLScanner scanner("<a x=\"1 &lt; 2\" y='q\"q' z=\"a\r\nb\tc\" ss:Index = \"5\"/>");
  ASSERT_EQ(scanner.Next(), xtStartTag);
  EXPECT_EQ(scanner.AttrCount(), 4u);
  EXPECT_EQ(scanner.GetAttr("x"), "1 < 2");
  EXPECT_EQ(scanner.GetAttr("y"), "q\"q");
  // A carriage return with its line feed gives one blank and not two, and the tab gives one as
  // well.
  EXPECT_EQ(scanner.GetAttr("z"), "a b c");
  EXPECT_EQ(scanner.GetAttr("ss:Index"), "5");
  std::string value = "left over";
  // A failed search clears the output, so a value left from an earlier attribute cannot pass for
  // this one.
  EXPECT_FALSE(scanner.FindAttr("missing", value));
  EXPECT_EQ(value, "");
}

TEST(XMLScanner, ElementTextAndSkipping) {
  TsXMLScanner scanner("<r><d>a<i>b</i>\r\nc</d><skip><x><y/></x></skip><e/></r>");
  scanner.Next();
  scanner.Next();
  std::string text;
  // The text of the nested element is joined in, and the line end comes out as a single line feed.
  scanner.ReadElementText(text);
  EXPECT_EQ(text, "ab\nc");
  EXPECT_EQ(scanner.Token(), xtEndTag);
  EXPECT_EQ(scanner.Name(), "d");
  scanner.Next();
  // Skipping passes over the nested elements and stops on the end tag of the element itself, which
  // is why the name is still "skip".
  scanner.SkipElement();
  EXPECT_EQ(scanner.Name(), "skip");
  scanner.Next();
  EXPECT_EQ(scanner.Name(), "e");
}

TEST(XMLScanner, BlanksBetweenTagsCanBePassedOver) {
  TsXMLScanner scanner("<r>\r\n          <a/> x <b>\t</b>                 </r>         x");
  std::vector<std::string> seen;
  do {
    // Only text made entirely of blanks is passed over, and SkippedBlanks then reports it for the
    // token that follows. The text " x " keeps its blanks and sets no mark, whereas the tab inside
    // b is skipped and marks the end tag of b.
    scanner.NextSkippingBlanks();
    std::string item = scanner.SkippedBlanks() ? "~" : "";
    item +=
        scanner.Token() == xtText ? "text:" + std::string(scanner.RawText()) : std::string(scanner.Name());
    seen.push_back(item);
  } while ((scanner.Token() != xtEndTag || scanner.Depth() != 1) && seen.size() < 10);
  EXPECT_EQ(seen, (std::vector<std::string>{"r", "~a", "text: x ", "b", "~b", "~r"}));
  // Text after the root, blanks before it or not, is refused.
  EXPECT_THROW(scanner.NextSkippingBlanks(), ERoDadovediradReader);
}

// The names differ in length, in a last letter, or by a prefix in an attribute, and some come back
// after others. A scanner that took a shared beginning for the whole name would give "ab" for
// "abc", or the tenth letter j for k.
TEST(XMLScanner, NamesThatRepeatOrShareAPrefixAtOneDepth) {
  // Each start tag as "name attr,attr".
  TsXMLScanner scanner(
      "<r><ab x='1'/><abc xy='2'/><ab x='3'/><a xyz='4' x='5'/><abcdefghij k='6'/><abcdefghik k='7'/>"
      "<ab x:y='8'/><ab x='9'/></r>");
  std::vector<std::string> seen;
  while (scanner.Next() != xtEnd) {
    // Depth 2 selects the children of the root; the root's own tags are at depth 1.
    if (scanner.Token() != xtStartTag || scanner.Depth() != 2) continue;
    std::string item(scanner.Name());
    for (size_t i = 0; i < scanner.AttrCount(); ++i)
      item += (i ? "," : " ") + std::string(scanner.AttrName(i)) + "=" + std::string(scanner.RawAttrValue(i));
    seen.push_back(item);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"ab x=1", "abc xy=2", "ab x=3", "a xyz=4,x=5", "abcdefghij k=6",
                                            "abcdefghik k=7", "ab x:y=8", "ab x=9"}));
}

TEST(XMLScanner, ElementTextAsAView) {
  // The element's text, whether it is a view of the document, and the name of
  // the element the scanner stands on afterwards.
  const struct {
    const char* Doc;
    const char* Text;
    bool InDocument;
    const char* Next;
  } cases[] = {
      {"<r><d a=\"1\">plain</d><e/></r>", "plain", true, "e"},
      {"<r><d a=\"1\"></d><e/></r>", "", true, "e"},
      {"<r><d a=\"1\">a&amp;b</d><e/></r>", "a&b", false, "e"},
      {"<r><d a=\"1\">a\r\nb</d><e/></r>", "a\nb", false, "e"},
      {"<r><d a=\"1\">a<i>b</i>c</d><e/></r>", "abc", false, "e"},
      {"<r><d a=\"1\">ab</d ><e/></r>", "ab", false, "e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Doc);
    // The string has to be a named one that outlives the scanner, because the view is compared
    // with its address range below.
    const std::string doc = c.Doc;
    TsXMLScanner scanner(doc);
    scanner.Next();
    scanner.Next();
    // What the buffer held before must not show up in the result, not even when the text is put
    // together there.
    std::string buffer = "left over";
    const std::string_view text = scanner.ElementText(buffer);
    EXPECT_EQ(text, c.Text);
    // Plain text with nothing to decode, even an empty one, has to point into the document and so
    // costs no copy. References, line ends to normalise and nested elements need a text that
    // differs from the source bytes.
    if (c.InDocument) {
      EXPECT_TRUE(text.data() >= doc.data() && text.data() <= doc.data() + doc.size());
    }
    // The attributes of the start tag are gone after this call, so they have to be read before the
    // text.
    EXPECT_EQ(scanner.AttrCount(), 0u);
    EXPECT_EQ(scanner.Depth(), 2u);
    EXPECT_EQ(scanner.Next(), xtStartTag);
    EXPECT_EQ(scanner.Name(), c.Next);
    EXPECT_EQ(scanner.Depth(), 2u);
  }
  // A wrong end tag after the text is still refused.
  const std::string broken = "<r><d>text</x></r>";
  TsXMLScanner scanner(broken);
  scanner.Next();
  scanner.Next();
  std::string buffer;
  EXPECT_THROW(scanner.ElementText(buffer), ERoDadovediradReader);
}

// Each text breaks one rule, such as a second root, text before the root, an attribute without
// quotes or two attributes with no blank between them. Tokens runs to the end of the document,
// since some of these errors show only there.
TEST(XMLScanner, MalformedDocumentsRaise) {
  const std::vector<std::string> broken = {"",
                                           "<a>",
                                           "<a></b>",
                                           "<a><b></a>",
                                           "</a>",
                                           "<a x=\"1/>",
                                           "<a/><b/>",
                                           "text<a/>",
                                           "<a><!--</a>",
                                           "<a>< b</a>",
                                           "<a><![CDATA[",
                                           "<a x=1/>",
                                           "<a x y=\"1\"/>",
                                           "<a x=\"1\"y=\"2\"/>"};
  for (const std::string& text : broken) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Tokens(text), ERoDadovediradReader);
  }
  std::string deep;
  // The loop runs kMaxXMLDepth + 1 times, so the last start tag is one level past the limit.
  for (size_t i = 0; i <= kMaxXMLDepth; ++i) deep += "<a>";
  EXPECT_THROW(Tokens(deep), ERoDadovediradReader);
}

}  // namespace
}  // namespace celvane::testing
