/*
 * Covers the text helpers around the XML formats: escaping, repair of text that XML cannot hold,
 * line breaks, quotes and lengths with units. They are tested as plain functions with tables of
 * input and expected output. Escaping is also checked by a round trip through the parser, because
 * its purpose is that the raw text comes back unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "formats/package/dozXMLCommon.h"

namespace celvane {
namespace {

TEST(UTF8TextToXMLText, EscapesEverySpecialCharacterOnce) {
  struct Case {
    std::string In;
    // When set, carriage returns and line feeds go out as numeric references; otherwise they pass
    // through as they are.
    bool LineEndings;
    std::string Out;
  };
  const Case cases[] = {
      {"a&b", false, "a&amp;b"},
      {"50%", false, "50&#37;"},
      {"<a href=\"x\">'q'</a>", false, "&lt;a href=&quot;x&quot;&gt;&apos;q&apos;&lt;/a&gt;"},
      {"a\r\nb", true, "a&#13;&#10;b"},
      {"a\r\nb", false, "a\r\nb"},
      // A raw text that happens to look escaped must survive a write and a read.
      {"a&amp;b", false, "a&amp;amp;b"},
      {"&#37;&lt;", false, "&amp;#37;&amp;lt;"},
      {"\xC3\xA4\xE2\x82\xAC", false, "\xC3\xA4\xE2\x82\xAC"},
      {"", true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UTF8TextToXMLText(c.In, c.LineEndings), c.Out) << c.In;
}

TEST(UTF8TextToXMLText, EscapedTextReadsBackAsTheRawText) {
  const std::string raw = "R&D: 5% < 7 \"&amp;\" it's\r\n";
  // Line endings are escaped here because a parser turns a literal \r\n into a single \n, and the
  // text would not come back equal.
  const std::string xml = "<t>" + UTF8TextToXMLText(raw, true) + "</t>";
  TMemoryStream stream(xml);
  std::unique_ptr<TXMLDocument> doc;
  ReadXMLStream(doc, stream);
  EXPECT_EQ(GetNodeValue(doc->first_child()), raw);
}

// The text is changed in place and the result tells whether it was valid before. Each thing that
// cannot be kept becomes one question mark: a single control byte, but also the three bytes of
// U+FFFE together.
TEST(ValidXMLText, RepairsControlBytesAndInvalidUTF8) {
  struct Case {
    std::string In;
    // When set, special characters are escaped too. The question marks of the repair go in either
    // way.
    bool Replace;
    bool LineEndings;
    std::string Out;
    bool Valid;
  };
  const Case cases[] = {
      {std::string("a\x07") + "b", false, false, "a?b", false},
      {std::string("x\0y", 3), false, false, "x?y", false},
      {"a\xFF"
       "b",
       false, false, "a?b", false},
      {"\t\r\n", false, false, "\t\r\n", true},
      // Escaping alone does not count as a repair.
      {"\t&\r\n", true, true, "\t&amp;&#13;&#10;", true},
      {"1\x1F<", true, false, "1?&lt;", false},
      // The two non-characters at the end of the first plane; U+FFFD stays.
      {"\xEF\xBF\xBE\xEF\xBF\xBD\xEF\xBF\xBF", false, false, "?\xEF\xBF\xBD?", false},
  };
  for (const Case& c : cases) {
    std::string text = c.In;
    EXPECT_EQ(ValidXMLText(text, c.Replace, c.LineEndings), c.Valid) << c.Out;
    EXPECT_EQ(text, c.Out);
  }
}

// The pair \r\n is one line end, but \n\r is two, as a line feed does not join with what comes
// after it.
TEST(LineEndingToBR, EachLineEndBecomesOneBreak) {
  EXPECT_EQ(LineEndingToBR("a\r\nb"), "a<br />b");
  EXPECT_EQ(LineEndingToBR("a\n\rb"), "a<br /><br />b");
  EXPECT_EQ(LineEndingToBR("\ra\n"), "<br />a<br />");
  EXPECT_EQ(LineEndingToBR("plain"), "plain");
}

TEST(EscapeXMLQuotes, ReplacesOnlyDoubleQuotes) {
  EXPECT_EQ(EscapeXMLQuotes("say \"hi\" & 'bye'"), "say &quot;hi&quot; & 'bye'");
  EXPECT_EQ(EscapeXMLQuotes(""), "");
}

TEST(EvalLengthStr, ConvertsUnitsToMillimetres) {
  struct Case {
    std::string In;
    double Value;
    bool Percent;
  };
  // Values come out in millimetres: 2.54 * 10 for centimetres, 25.4 to the inch and 72 points to
  // the inch. A percentage keeps its number and only sets the flag. In "1e1mm" the e belongs to
  // the number, which gives 10.
  const Case cases[] = {
      {"2.54cm", 25.4, false}, {"1in", 25.4, false},  {"1pt", 25.4 / 72, false}, {"12.5mm", 12.5, false},
      {"1%", 1, true},         {"-0.5cm", -5, false}, {"1e1mm", 10, false},
  };
  for (const Case& c : cases) {
    double value = -1;
    // The flag starts as the opposite of what is expected, so the test fails if the function does
    // not set it.
    bool percent = !c.Percent;
    EXPECT_TRUE(EvalLengthStr(c.In, value, percent)) << c.In;
    EXPECT_DOUBLE_EQ(value, c.Value) << c.In;
    EXPECT_EQ(percent, c.Percent) << c.In;
  }
  double value = -1;
  bool percent = true;
  ASSERT_TRUE(EvalLengthStr("1pt", value, percent));
  // This compares exactly, where EXPECT_DOUBLE_EQ above allows a few units in the last place.
  EXPECT_EQ(value, 0.35277777777777775);
  EXPECT_FALSE(percent);
}

TEST(EvalLengthStr, RejectsOtherUnitsAndBareNumbers) {
  // Units are matched in lower case only, a number needs a unit and a unit needs a number.
  for (const char* text : {"1", "1px", "1CM", "1em", "cm", "1.2.3mm", "x1mm"}) {
    double value = 0;
    bool percent = false;
    EXPECT_FALSE(EvalLengthStr(text, value, percent)) << text;
  }
  double value = 42;
  bool percent = true;
  // An empty text is refused without touching either output, so a caller's defaults stay in place.
  EXPECT_FALSE(EvalLengthStr("", value, percent));
  EXPECT_EQ(value, 42);
  EXPECT_TRUE(percent);
}

}  // namespace
}  // namespace celvane
