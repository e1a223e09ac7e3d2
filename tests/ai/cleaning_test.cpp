#include <gtest/gtest.h>

#include <string>

#include "ai/AICleaning.h"

namespace celvane {
namespace {

struct TTextCase {
  const char* Text;
  const char* Expected;
};

TEST(AICleaning, RegexPassRemovesCompleteSectionsAndJoinsBlankLines) {
  const TTextCase cases[] = {
      {"<think>a\nb</think>{\"result\": \"42\"}", "{\"result\": \"42\"}"},
      {"<THINK>x</THINK>rest", "rest"},
      {"<think>one</think>mid<think>two</think>end", "midend"},
      {"a</think>b", "ab"},
      {"a\n\n\nb", "a\r\nb"},
      {"a\r\n\r\nb", "a\r\nb"},
      {"a\nb", "a\nb"},
      {"<think>open only", "<think>open only"},
      {"  \r\n x \n ", "x"},
  };
  for (const TTextCase& c : cases) EXPECT_EQ(c.Expected, RemoveAllThinkingTags(c.Text)) << c.Text;
}

TEST(AICleaning, PlainPassRemovesOpenTagsClosingTagsAndLineBreakRuns) {
  const TTextCase cases[] = {
      {"<think>open only", "open only"},
      {"a<think>b</think>c", "ac"},
      // The closing tag comes first: only the opening tag goes, then the stray closing one.
      {"</think>a<think>b", "ab"},
      // Removing one closing tag joins the pieces of another.
      {"</th</think>ink>x", "x"},
      {"a\r\n\r\n\nb\rc", "a\r\nb\r\nc"},
      // Opening tags are matched in lower case only; closing tags in any case.
      {"<Think>x</Think>", "<Think>x"},
  };
  for (const TTextCase& c : cases) EXPECT_EQ(c.Expected, RemoveThinkingTagsIterative(c.Text)) << c.Text;
}

TEST(AICleaning, PlainPassGivesUpAfterTenOpeningTags) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "<think>";
  EXPECT_EQ("<think><think>", RemoveThinkingTagsIterative(text + "x").substr(0, 14));
}

TEST(AICleaning, FinalAnswerTakesResultOrSaysWhatWentWrong) {
  struct TCase {
    std::string Composite;
    bool StripQuotes;
    std::string Content;
    std::string Error;
  };
  const std::string empty =
      "FinalJSONString is empty, likely no answer from model or invalid JSON. Raw cleaned text: ";
  const TCase cases[] = {
      {"<THINK>x</THINK>{\"result\": \"42\"}", true, "42", ""},
      {"{\"a\": 1}", true, "", "Parsed JSON does not contain \"result\": {\"a\": 1}"},
      {"[{\"b\": 2}]", false, "", "Parsed JSON does not contain \"result\": {\"b\": 2}"},
      {"Sure! {\"result\": 7} Hope it helps.", false, "7", ""},
      {"\"{\"result\": \"q\"}\"", true, "q", ""},
      {"\"{\"result\": \"q\"}\"", false, "q", ""},
      {"\"hello\"", true, "hello", ""},
      {"\"hello\"", false, "\"hello\"", ""},
      {"42", false, "42", ""},
      {"} then {", false, "} then {", ""},
      {"", true, "", empty},
      {"<think>only thinking</think>", true, "", empty},
  };
  for (const TCase& c : cases) {
    TPerplexityResponse response;
    ExtractFinalAnswer(c.Composite, c.StripQuotes, response);
    EXPECT_EQ(c.Content, response.Content) << c.Composite;
    EXPECT_EQ(c.Error, response.Error) << c.Composite;
  }
}

// A cell of an XML format cannot hold them, and other programs show them as garbage: NUL, an escape
// sequence's ESC, a form feed go; tab, line feed and carriage return stay.
TEST(AICleaning, FinalAnswerHoldsNoControlCharactersButTabAndLineBreaks) {
  const TTextCase cases[] = {
      {"{\"result\": \"a\\u0000b\\u001b[31mred\\u000c\"}", "ab[31mred"},
      {"one\ttwo\x01\x1f\x7f three", "one\ttwo\x7f three"},
      {"{\"result\": \"line\\r\\nnext\\tcell\"}", "line\r\nnext\tcell"},
  };
  for (const TTextCase& c : cases) {
    TPerplexityResponse response;
    ExtractFinalAnswer(c.Text, false, response);
    EXPECT_EQ(c.Expected, response.Content) << c.Text;
  }
  TPerplexityResponse broken;
  ExtractFinalAnswer(std::string("{\"x\": \"\x07\"}"), false, broken);
  // The message quotes the text it could not read, without the control character.
  EXPECT_TRUE(broken.Error.ends_with("Raw JSON: {\"x\": \"\"}")) << broken.Error;
  EXPECT_EQ(std::string::npos, broken.Error.find('\x07'));
}

TEST(AICleaning, UnreadableJsonNamesTheParserMessageAndTheText) {
  const std::string deep = "{\"result\": " + std::string(2000, '[') + std::string(2000, ']') + "}";
  for (const std::string& json : {std::string("{not json}"), deep}) {
    TPerplexityResponse response;
    ExtractFinalAnswer(json, false, response);
    EXPECT_TRUE(response.Content.empty());
    EXPECT_TRUE(response.Error.starts_with("Error parsing final JSON: ")) << response.Error.substr(0, 80);
    EXPECT_TRUE(response.Error.ends_with(" | Raw JSON: " + json)) << response.Error.substr(0, 80);
  }
}

}  // namespace
}  // namespace celvane
