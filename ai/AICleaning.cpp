#include "ai/AICleaning.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

#include "ai/AIJson.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// Per search; a reply built to make the engine backtrack leaves the text as it was.
constexpr uint32_t RegexMatchLimit = 10'000'000;
constexpr uint32_t RegexDepthLimit = 10'000;

struct TPcreDeleter {
  void operator()(pcre2_code* ACode) const { pcre2_code_free(ACode); }
  void operator()(pcre2_match_context* AContext) const { pcre2_match_context_free(AContext); }
};

// Every match of APattern replaced by AReplacement (taken literally); AText
// unchanged when the pattern fails or a limit is hit.
std::string RegexReplaceAll(std::string_view AText, std::string_view APattern,
                            std::string_view AReplacement) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  const std::unique_ptr<pcre2_code, TPcreDeleter> code(pcre2_compile(
      reinterpret_cast<PCRE2_SPTR>(APattern.data()), APattern.size(), 0, &error, &offset, nullptr));
  const std::unique_ptr<pcre2_match_context, TPcreDeleter> context(pcre2_match_context_create(nullptr));
  if (!code || !context) return std::string(AText);
  pcre2_set_match_limit(context.get(), RegexMatchLimit);
  pcre2_set_depth_limit(context.get(), RegexDepthLimit);
  const uint32_t options =
      PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_LITERAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;
  std::string result(AText.size() + 1, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    PCRE2_SIZE length = result.size();
    const int rc =
        pcre2_substitute(code.get(), reinterpret_cast<PCRE2_SPTR>(AText.data()), AText.size(), 0, options,
                         nullptr, context.get(), reinterpret_cast<PCRE2_SPTR>(AReplacement.data()),
                         AReplacement.size(), reinterpret_cast<PCRE2_UCHAR*>(result.data()), &length);
    if (rc >= 0) {
      result.resize(length);
      return result;
    }
    if (rc != PCRE2_ERROR_NOMEMORY) break;
    result.assign(length, '\0');  // the length needed, terminator included
  }
  return std::string(AText);
}

// Deletes "</think>" in any letter case until none is left, also where a
// deletion joins the pieces of a new one. The tag has no prefix that is also
// its suffix, so removing each as it completes gives the same text as
// removing the leftmost again and again, in one pass.
std::string RemoveClosingTags(std::string_view AText) {
  static constexpr std::string_view Tag = "</think>";
  std::string out;
  out.reserve(AText.size());
  for (char c : AText) {
    out += c;
    if (out.size() >= Tag.size() && SameText(std::string_view(out).substr(out.size() - Tag.size()), Tag))
      out.resize(out.size() - Tag.size());
  }
  return out;
}

}  // namespace

std::string RemoveAllThinkingTags(std::string_view AText) {
  std::string text = RegexReplaceAll(AText, "(?is)<think>.*?</think>", "");
  text = StringReplaceAll(text, "</think>", "", true);
  text = RegexReplaceAll(text, "(\\r?\\n){2,}", "\r\n");
  return Trim(text);
}

std::string RemoveThinkingTagsIterative(std::string_view AText) {
  static constexpr std::string_view Open = "<think>", Close = "</think>";
  std::string text(AText);
  for (int pass = 0; pass < 10; ++pass) {
    const size_t open = text.find(Open);
    if (open == std::string::npos) break;
    const size_t close = text.find(Close);
    if (close != std::string::npos && close > open)
      text.erase(open, close + Close.size() - open);
    else
      text.erase(open, Open.size());
  }
  text = RemoveClosingTags(text);
  std::string rebuilt;
  rebuilt.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\r' || text[i] == '\n') {
      while (i < text.size() && (text[i] == '\r' || text[i] == '\n')) ++i;
      rebuilt += "\r\n";
    } else {
      rebuilt += text[i++];
    }
  }
  return Trim(rebuilt);
}

namespace {

// The answer of the cleaned text, or what went wrong.
void ExtractAnswerText(std::string_view AComposite, bool AStripQuotes, TPerplexityResponse& AResponse) {
  std::string cleaned = RemoveThinkingTagsIterative(RemoveAllThinkingTags(AComposite));
  if (AStripQuotes && cleaned.size() >= 2 && cleaned.front() == '"' && cleaned.back() == '"')
    cleaned = cleaned.substr(1, cleaned.size() - 2);
  const size_t first = cleaned.find('{'), last = cleaned.rfind('}');
  const std::string json = first != std::string::npos && last != std::string::npos && last > first
                               ? cleaned.substr(first, last - first + 1)
                               : std::string();
  if (json.empty()) {
    if (!Trim(cleaned).empty())
      AResponse.Content = cleaned;
    else
      AResponse.Error =
          "FinalJSONString is empty, likely no answer from model or invalid JSON. Raw cleaned text: " +
          cleaned;
    return;
  }
  try {
    const nlohmann::json value = ParseJson(json);
    if (value.is_object() && value.contains("result"))
      AResponse.Content = JsonToText(value.at("result"));
    else
      AResponse.Error = "Parsed JSON does not contain \"result\": " + json;
  } catch (const std::exception& e) {
    AResponse.Error = std::string("Error parsing final JSON: ") + e.what() + " | Raw JSON: " + json;
  }
}

}  // namespace

std::string RemoveControlCharacters(std::string_view AText) {
  std::string text;
  text.reserve(AText.size());
  for (const char c : AText)
    if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') text += c;
  return text;
}

void ExtractFinalAnswer(std::string_view AComposite, bool AStripQuotes, TPerplexityResponse& AResponse) {
  ExtractAnswerText(AComposite, AStripQuotes, AResponse);
  // The text goes into a cell: the XML formats hold no other control character, and other programs
  // show them as garbage.
  AResponse.Content = RemoveControlCharacters(AResponse.Content);
  AResponse.Error = RemoveControlCharacters(AResponse.Error);
}

}  // namespace celvane
