/*
 * Pins the exact text the XML writer produces. Each table row is a small function of writer calls,
 * which Written runs on a fresh memory stream before the result is compared with the whole
 * expected string, so a changed blank, quote or escape shows up. The calls have to nest: a start
 * tag stays open for attributes until text, a child, CloseStartTag or the element's end closes it.
 * The last test drives one writer by hand to check how it keeps track of several open elements.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "formats/package/dozXMLCommon.h"

namespace celvane {
namespace {

// AttributeRaw writes its text unescaped, so it takes a literal, a word of a
// table of literals or a text wrapped as the writer's own; a text of the model
// (a std::string or a view of one) does not convert and goes through Attribute.
static_assert(std::is_convertible_v<const char*, TsWriterText>);
static_assert(!std::is_convertible_v<std::string, TsWriterText>);
static_assert(!std::is_convertible_v<std::string_view, TsWriterText>);

// The flush has to come before DataString, since the writer gathers text in a buffer of its own
// and the stream may not have it yet.
std::string Written(const std::function<void(TXMLTextWriter&)>& AWrite) {
  TMemoryStream stream;
  TXMLTextWriter out(stream);
  AWrite(out);
  out.Flush();
  return stream.DataString();
}

TEST(XMLElementWriter, WritesElementsAttributesAndTextByConstruction) {
  struct {
    const char* Name;
    std::function<void(TXMLTextWriter&)> Write;
    const char* Expected;
  } const Cases[] = {
      {"empty element",
       [](TXMLTextWriter& w) {
         w.StartElement("a");
         w.EndElement();
       },
       "<a />"},
      {"nested with text",
       [](TXMLTextWriter& w) {
         w.StartElement("a");
         w.Attribute("x", "1");
         w.StartElement("b");
         w.Text("t");
         w.EndElement();
         // An empty text gives the same single tag as an element that was started and ended with
         // nothing in between.
         w.TextElement("c", "");
         w.EndElement();
       },
       "<a x=\"1\"><b>t</b><c /></a>"},
      {"escaped once",
       [](TXMLTextWriter& w) {
         w.StartElement("a");
         // The last word already looks escaped. Its ampersand is escaped like the first one, so a
         // reader gets back the five characters that were passed in and not a lone ampersand.
         w.Attribute("v", "1 < 2 & \"3\" 'x' 50% &amp;");
         w.EndElement();
       },
       "<a v=\"1 &lt; 2 &amp; &quot;3&quot; &apos;x&apos; 50&#37; &amp;amp;\" />"},
      {"line ends and tabs in attributes as references, in text as they are",
       [](TXMLTextWriter& w) {
         w.StartElement("a");
         // An XML parser turns a literal tab or line end inside an attribute into a blank, so only
         // references bring the value back unchanged.
         w.Attribute("v", "1\t2\r\n3");
         w.Text("1\t2\r\n3");
         w.EndElement();
       },
       "<a v=\"1&#9;2&#13;&#10;3\">1\t2\r\n3</a>"},
      {"what XML cannot hold is left out",
       [](TXMLTextWriter& w) {
         w.StartElement("a");
         // The length 19 is given because the text holds a null byte, at which a plain literal
         // would end. The literal is split since a hex escape takes in the hex digits that follow
         // it: \x01b would be one number. Left out are two control bytes, U+FFFE, U+FFFF, a lead
         // byte without its follower, a byte UTF-8 never uses, and the null.
         w.Attribute("v", std::string("a\x01"
                                      "b\x1F"
                                      "c\xEF\xBF\xBE"
                                      "d\xEF\xBF\xBF"
                                      "e\xC3"
                                      "f\xFF"
                                      "g\0h",
                                      19));
         // U+FFFD stays although it lies directly below the two code points dropped above.
         w.Text("\x0B\xE2\x82\xAC\xEF\xBF\xBD");
         w.EndElement();
       },
       "<a v=\"abcdefgh\">\xE2\x82\xAC\xEF\xBF\xBD</a>"},
      {"integers, numbers, booleans",
       [](TXMLTextWriter& w) {
         w.StartElement("a");
         // This is -(2^53 + 1), which a double cannot hold, so the exact digits show that the
         // value does not pass through floating point.
         w.AttributeInt("i", -9007199254740993);
         w.AttributeNumber("n", 0.1);
         w.AttributeNumber("m", 1e-7);
         w.AttributeNumber("k", 1e20);
         w.AttributeNumber("z", -0.0);
         w.AttributeBool("t", true);
         w.AttributeBool("f", false);
         w.EndElement();
       },
       "<a i=\"-9007199254740993\" n=\"0.1\" m=\"1e-07\" k=\"1e+20\" z=\"0\" t=\"true\" "
       "f=\"false\" />"},
      {"dates",
       [](TXMLTextWriter& w) {
         w.StartElement("a");
         // The fraction is the part of the day: 0.75 * 24 gives 18:00. The next line has no
         // fraction, and its format then leaves the time out altogether.
         w.AttributeDateTime("d", 45352.75);
         w.AttributeDateTime("e", 45352, idfDateOrDateTime);
         w.AttributeDateTime("m", 45352.5, idfDateTimeMSec);
         w.EndElement();
       },
       "<a d=\"2024-03-01T18:00:00\" e=\"2024-03-01\" m=\"2024-03-01T12:00:00.000\" />"},
      {"raw values are not escaped again",
       [](TXMLTextWriter& w) {
         w.StartElement("a");
         w.AttributeRaw("f", "value()&gt;=0");
         w.CloseStartTag();
         // A second call must add nothing, as the tag is closed already. Because it was closed by
         // hand, EndElement writes a full end tag even though only a line end follows.
         w.CloseStartTag();
         w.Append("\r\n");
         w.EndElement();
       },
       "<a f=\"value()&gt;=0\">\r\n</a>"},
      {"optional elements only with something in them",
       [](TXMLTextWriter& w) {
         w.StartElement("a");
         w.StartOptionalElement("none");
         w.EndElement();
         w.StartOptionalElement("attr");
         w.AttributeInt("n", 1);
         w.EndElement();
         w.StartOptionalElement("outer");
         // The inner element is dropped for being empty, and that leaves the outer one empty too,
         // so neither appears. An attribute or a child that is really written is enough to keep an
         // optional element.
         w.StartOptionalElement("inner");
         w.EndElement();
         w.EndElement();
         w.StartOptionalElement("parent");
         w.TextElement("child", "t");
         w.EndElement();
         w.EndElement();
       },
       "<a><attr n=\"1\" /><parent><child>t</child></parent></a>"},
      {"tight empty elements",
       [](TXMLTextWriter& w) {
         w.StartElement("a");
         w.StartElement("b");
         w.EndTightElement();
         w.EndTightElement();
       },
       "<a><b/></a>"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Written(C.Write), C.Expected) << C.Name;
}

TEST(XMLElementWriter, NamesOfEndedElementsSurviveTheirCallersStrings) {
  TMemoryStream stream;
  TXMLTextWriter out(stream);
  for (int i = 0; i < 3; ++i) {
    // The string is overwritten and then destroyed while its element is still open. The end tags
    // are written much later, so the writer must not depend on the caller's characters.
    std::string name = "e" + std::to_string(i);
    out.StartElement(name);
    out.Text("x");
    name = "overwritten";
  }
  EXPECT_EQ(out.OpenElementCount(), 3u);
  while (out.OpenElementCount() > 0) out.EndElement();
  // With no element open, a further end writes nothing; the expected text has just the three end
  // tags.
  out.EndElement();
  out.Flush();
  EXPECT_EQ(stream.DataString(), "<e0>x<e1>x<e2>x</e2></e1></e0>");
}

}  // namespace
}  // namespace celvane
