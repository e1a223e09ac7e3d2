#include "model/html/dozHTMLTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace celvane {
namespace {

// "T:" upper-case tag "|" tag as written, "X:" text.
std::vector<std::string> Events(const std::string& AHTML) {
  std::vector<std::string> events;
  THTMLTokenizer tokenizer(AHTML);
  tokenizer.OnFoundTag = [&](std::string_view ANoCase, std::string_view AActual) {
    events.push_back("T:" + std::string(ANoCase) + "|" + std::string(AActual));
  };
  tokenizer.OnFoundText = [&](std::string_view AText) { events.push_back("X:" + std::string(AText)); };
  tokenizer.Exec();
  return events;
}

using Ev = std::vector<std::string>;

TEST(HTMLTokenizer, TagsAndTextsInDocumentOrder) {
  const struct {
    const char* html;
    Ev events;
  } cases[] = {
      {"a<b>c</b>d", {"X:a", "T:<B>|<b>", "X:c", "T:</B>|</b>", "X:d"}},
      {"<td class=\"x\"><BR/></td>",
       {"T:<TD CLASS=\"X\">|<td class=\"x\">", "T:<BR/>|<BR/>", "T:</TD>|</td>"}},
      // Only ASCII letters change case; references stay for the caller to decode.
      {"<font face=\"\xC3\xA9t\xC3\xA9\">&amp;&#954;",
       {"T:<FONT FACE=\"\xC3\xA9T\xC3\xA9\">|<font face=\"\xC3\xA9t\xC3\xA9\">", "X:&amp;&#954;"}},
      {" <b> </b> ", {"X: ", "T:<B>|<b>", "X: ", "T:</B>|</b>", "X: "}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Events(c.html), c.events) << c.html;
}

TEST(HTMLTokenizer, LessThanThatStartsNoTagIsText) {
  const struct {
    const char* html;
    Ev events;
  } cases[] = {
      {"1 < 2 and 3<4 <= 5", {"X:1 < 2 and 3<4 <= 5"}},
      {"a</ b></>c", {"X:a</ b></>c"}},
      // A tag that never ends is text, also when a real tag follows none.
      {"x<b", {"X:x<b"}},
      {"<i>a</i>x<b", {"T:<I>|<i>", "X:a", "T:</I>|</i>", "X:x<b"}},
      {"<", {"X:<"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Events(c.html), c.events) << c.html;
}

TEST(HTMLTokenizer, QuotedValuesMayHoldGreaterThan) {
  const struct {
    const char* html;
    Ev events;
  } cases[] = {
      {"<a title=\"x>y\" alt='p>q'>t</a>",
       {"T:<A TITLE=\"X>Y\" ALT='P>Q'>|<a title=\"x>y\" alt='p>q'>", "X:t", "T:</A>|</a>"}},
      {"<a title = \"x>y\">t", {"T:<A TITLE = \"X>Y\">|<a title = \"x>y\">", "X:t"}},
      // A quote that is never closed is an ordinary character.
      {"<font face=\"Arial>t", {"T:<FONT FACE=\"ARIAL>|<font face=\"Arial>", "X:t"}},
      // Nor is one after whose closing quote no ">" follows.
      {"<b x=\">y\"", {"T:<B X=\">|<b x=\">", "X:y\""}},
      // A quote not after "=" has no meaning.
      {"<p \"a>b\">", {"T:<P \"A>|<p \"a>", "X:b\">"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Events(c.html), c.events) << c.html;
}

TEST(HTMLTokenizer, CommentsDeclarationsAndRawText) {
  const struct {
    const char* html;
    Ev events;
  } cases[] = {
      {"a<!-- <b> x>y -->c", {"X:a", "T:<!-- <B> X>Y -->|<!-- <b> x>y -->", "X:c"}},
      {"<!---->x", {"T:<!---->|<!---->", "X:x"}},
      {"a<!-- open", {"X:a", "T:<!-- OPEN|<!-- open"}},
      {"<!DOCTYPE html><?xml version=\"1.0\"?>",
       {"T:<!DOCTYPE HTML>|<!DOCTYPE html>", "T:<?XML VERSION=\"1.0\"?>|<?xml version=\"1.0\"?>"}},
      {"<script>if (a<b && c>d) x(\"</b>\");</script>e",
       {"T:<SCRIPT>|<script>", "X:if (a<b && c>d) x(\"</b>\");", "T:</SCRIPT>|</script>", "X:e"}},
      {"<Style type=\"text/css\">p>b{}</styles></STYLE >z",
       {"T:<STYLE TYPE=\"TEXT/CSS\">|<Style type=\"text/css\">", "X:p>b{}</styles>", "T:</STYLE >|</STYLE >",
        "X:z"}},
      {"<script>never closed <b>", {"T:<SCRIPT>|<script>", "X:never closed <b>"}},
      {"<script src=\"a.js\"/><b>", {"T:<SCRIPT SRC=\"A.JS\"/>|<script src=\"a.js\"/>", "T:<B>|<b>"}},
      // The fragment markers of a Windows clipboard text are comments like any other.
      {"Version:0.9\r\n<html><!--StartFragment--><table>",
       {"X:Version:0.9\r\n", "T:<HTML>|<html>", "T:<!--STARTFRAGMENT-->|<!--StartFragment-->",
        "T:<TABLE>|<table>"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Events(c.html), c.events) << c.html;
}

// Texts built so that a tokenizer that searches again from every "<" or every
// quote needs time quadratic in their length; each must still be read whole.
TEST(HTMLTokenizer, HostileTextsAreReadInOnePass) {
  const size_t kRepeat = 400000;
  const std::string pieces[] = {"<a", "<a=\"", "<a='>", "<a=\">", "<!x", "<a b=\"\"", "</"};
  for (const std::string& piece : pieces) {
    std::string html;
    for (size_t i = 0; i < kRepeat; ++i) html += piece;
    size_t delivered = 0;
    THTMLTokenizer tokenizer(html);
    tokenizer.OnFoundTag = [&](std::string_view, std::string_view AActual) { delivered += AActual.size(); };
    tokenizer.OnFoundText = [&](std::string_view AText) { delivered += AText.size(); };
    tokenizer.Exec();
    EXPECT_EQ(delivered, html.size()) << piece;
  }
}

TEST(HTMLTokenizer, RunsAgainWithTheSameEvents) {
  int tags = 0;
  THTMLTokenizer tokenizer("<b>x</b>");
  tokenizer.OnFoundTag = [&](std::string_view, std::string_view) { ++tags; };
  tokenizer.Exec();
  tokenizer.Exec();
  EXPECT_EQ(tags, 4);
}

}  // namespace
}  // namespace celvane
