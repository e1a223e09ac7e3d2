#include "model/html/dozHTMLTokenizer.h"
#include "runtime/AsciiChars.h"

#include <utility>

namespace celvane {

namespace {

bool IsHTMLSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool SameAsciiText(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (AsciiLower(A[i]) != AsciiLower(B[i])) return false;
  return true;
}

// The element name of a start tag ("<script type=...>" gives "script").
std::string_view StartTagName(std::string_view ATag) {
  size_t e = 1;
  while (e < ATag.size() && !IsHTMLSpace(ATag[e]) && ATag[e] != '/' && ATag[e] != '>') ++e;
  return ATag.substr(1, e - 1);
}

}  // namespace

THTMLTokenizer::THTMLTokenizer(std::string AText) : FText(std::move(AText)) {
  FLastGt = FText.rfind('>');
  FLastDQuote = FText.rfind('"');
  FLastSQuote = FText.rfind('\'');
}

// One past the end of the tag that starts at the "<" at AStart; std::string::npos when no
// tag starts there.
size_t THTMLTokenizer::TagEnd(size_t AStart) const {
  const size_t n = FText.size();
  if (AStart + 1 >= n) return std::string::npos;
  const char c1 = FText[AStart + 1];
  if (c1 == '!' && FText.compare(AStart + 2, 2, "--") == 0) {
    const size_t close = FText.find("-->", AStart + 2);
    return close == std::string::npos ? n : close + 3;
  }
  const bool markup = c1 == '!' || c1 == '?';
  const bool element = IsAsciiLetter(c1) || (c1 == '/' && AStart + 2 < n && IsAsciiLetter(FText[AStart + 2]));
  if ((!markup && !element) || FLastGt == std::string::npos || FLastGt < AStart) return std::string::npos;
  if (markup) return FText.find('>', AStart + 2) + 1;

  size_t p = AStart + 1;
  while (p <= FLastGt) {
    const char c = FText[p++];
    if (c == '>') return p;
    if (c != '=') continue;
    while (p < n && IsHTMLSpace(FText[p])) ++p;
    if (p >= FLastGt) continue;
    const char q = FText[p];
    if (q != '"' && q != '\'') continue;
    const size_t last = q == '"' ? FLastDQuote : FLastSQuote;
    if (last <= p) continue;  // never closed: an ordinary character
    const size_t close = FText.find(q, p + 1);
    if (close > FLastGt) continue;  // no ">" after it: an ordinary character
    p = close + 1;
  }
  // Not reached while a ">" follows (a quote is ordinary when none follows its
  // closing one), kept so that the tag still ends somewhere.
  return FText.find('>', AStart + 1) + 1;
}

// Start of the end tag "</AName" that closes a raw-text element, or the end.
size_t THTMLTokenizer::RawTextEnd(size_t AFrom, std::string_view AName) const {
  const size_t n = FText.size();
  for (size_t p = FText.find("</", AFrom); p != std::string::npos; p = FText.find("</", p + 2)) {
    const size_t after = p + 2 + AName.size();
    if (after > n || !SameAsciiText(std::string_view(FText).substr(p + 2, AName.size()), AName)) continue;
    if (after == n || IsHTMLSpace(FText[after]) || FText[after] == '/' || FText[after] == '>') return p;
  }
  return n;
}

void THTMLTokenizer::FoundTag(size_t AStart, size_t AEnd) {
  if (!OnFoundTag) return;
  const std::string_view tag = std::string_view(FText).substr(AStart, AEnd - AStart);
  FUpperTag.assign(tag);
  for (char& c : FUpperTag)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  OnFoundTag(FUpperTag, tag);
}

void THTMLTokenizer::FoundText(size_t AStart, size_t AEnd) {
  if (AEnd > AStart && OnFoundText) OnFoundText(std::string_view(FText).substr(AStart, AEnd - AStart));
}

void THTMLTokenizer::Exec() {
  size_t textStart = 0;
  size_t from = 0;
  for (size_t lt = FText.find('<'); lt != std::string::npos; lt = FText.find('<', from)) {
    const size_t end = TagEnd(lt);
    if (end == std::string::npos) {
      from = lt + 1;
      continue;
    }
    FoundText(textStart, lt);
    FoundTag(lt, end);
    textStart = from = end;
    const std::string_view tag = std::string_view(FText).substr(lt, end - lt);
    if (IsAsciiLetter(tag[1]) && !tag.ends_with("/>")) {
      const std::string_view name = StartTagName(tag);
      if (SameAsciiText(name, "script") || SameAsciiText(name, "style")) {
        const size_t close = RawTextEnd(end, name);
        FoundText(end, close);
        textStart = from = close;
      }
    }
  }
  FoundText(textStart, FText.size());
}

}  // namespace celvane
