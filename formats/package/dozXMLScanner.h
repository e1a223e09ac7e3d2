#pragma once
// A forward-only XML tokenizer over a UTF-8 text held in memory, for documents
// too large to be turned into a DOM: it hands out one tag, text, comment,
// CDATA section or processing instruction at a time, checks that end tags
// match their start tags, and keeps no more than the names of the open
// elements. Nothing is resolved: names stay as written, prefix included, and
// no DTD or declared entity is read; only the predefined entities and
// character references are decoded.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace celvane {

enum TsXMLToken : uint8_t {
  xtNone,
  xtStartTag,  // also "<a/>": see IsEmptyElement
  xtEndTag,
  xtText,
  xtCData,
  xtComment,
  xtPI,
  xtDoctype,
  xtEnd  // the end of the text; every element was closed
};

// Elements nested deeper than this are refused, so that whatever walks a
// document of ours never meets an unbounded depth.
constexpr size_t kMaxXMLDepth = 4096;

// Appends the decoded form of a raw text or attribute value: the five
// predefined entities and numeric character references are replaced, CR LF
// and a lone CR become LF, and in attribute values TAB, CR and LF become
// blanks (as XML normalises them). An unknown or broken reference stays as
// written.
void AppendXMLDecoded(std::string_view ARaw, bool AAttribute, std::string& ADest);
// Whether AppendXMLDecoded would change ARaw.
bool NeedsXMLDecoding(std::string_view ARaw, bool AAttribute);

// Whether two names are the same bytes. Names are short, so they are compared
// in line, length first, without a call of memcmp: from four bytes on as
// words, the last word overlapping the one before where the length is no
// multiple of it.
inline bool SameXMLName(std::string_view A, std::string_view B) {
  const size_t n = A.size();
  if (n != B.size()) return false;
  const auto word32 = [](const char* P) {
    uint32_t w;
    std::memcpy(&w, P, sizeof(w));
    return w;
  };
  const auto word64 = [](const char* P) {
    uint64_t w;
    std::memcpy(&w, P, sizeof(w));
    return w;
  };
  if (n < 4) {
    for (size_t i = 0; i < n; ++i)
      if (A[i] != B[i]) return false;
    return true;
  }
  if (n <= 8)
    return word32(A.data()) == word32(B.data()) && word32(A.data() + n - 4) == word32(B.data() + n - 4);
  for (size_t i = 0; i + 8 < n; i += 8)
    if (word64(A.data() + i) != word64(B.data() + i)) return false;
  return word64(A.data() + n - 8) == word64(B.data() + n - 8);
}

class TsXMLScanner {
 public:
  // AText must outlive the scanner; every view it hands out points into it.
  explicit TsXMLScanner(std::string_view AText);

  // Moves to the next token. A malformed document raises ERoDadovediradReader
  // "Malformed XML document at byte %d: %s".
  TsXMLToken Next();
  TsXMLToken Token() const { return FToken; }
  // Next, passing over a text of blanks alone (what tables hold between their
  // tags) instead of handing it out; SkippedBlanks tells whether it did.
  TsXMLToken NextSkippingBlanks();
  bool SkippedBlanks() const { return FSkippedBlanks; }

  // Start and end tags: the element name; processing instructions: the target.
  std::string_view Name() const { return FName; }
  // A start tag written "<a/>": no end tag follows.
  bool IsEmptyElement() const { return FEmpty; }
  // Open elements around the current token; a start tag counts itself.
  size_t Depth() const { return FOpen.size(); }
  // Byte offsets of the current token in the text.
  size_t TokenStart() const { return FTokenStart; }
  size_t TokenEnd() const { return FPos; }

  // Attributes of the current start tag, as written.
  size_t AttrCount() const { return FAttrs.size(); }
  std::string_view AttrName(size_t AIndex) const { return FAttrs[AIndex].Name; }
  std::string_view RawAttrValue(size_t AIndex) const { return FAttrs[AIndex].Value; }
  // The value of the first attribute named exactly AName, decoded or as
  // written; false, with AValue empty, when there is none.
  bool FindAttr(std::string_view AName, std::string& AValue) const;
  bool FindRawAttr(std::string_view AName, std::string_view& AValue) const {
    for (const TAttr& a : FAttrs) {
      if (!SameXMLName(a.Name, AName)) continue;
      AValue = a.Value;
      return true;
    }
    AValue = {};
    return false;
  }
  std::string GetAttr(std::string_view AName) const {
    std::string value;
    FindAttr(AName, value);
    return value;
  }

  // Text tokens: as written; CDATA, comments and processing instructions: their content.
  std::string_view RawText() const { return FText; }
  // Text decoded, CDATA as it is.
  void AppendText(std::string& ADest) const;

  // On a start tag: moves past the element's end (at once for "<a/>"); the
  // current token is then that end tag.
  void SkipElement();
  // Appends the text content of the element whose start tag is current (all
  // descendant texts and CDATA sections) and moves past its end.
  void ReadElementText(std::string& ADest);
  // The same text as a view: of the document itself when the element holds a
  // single text with nothing to decode, else of ABuffer, which it fills.
  std::string_view ElementText(std::string& ABuffer);

  [[noreturn]] void Fail(size_t AOffset, std::string_view AWhat) const;

 private:
  void ScanMarkup();
  void ScanStartTag();
  void ScanEndTag();
  size_t ScanName(size_t AFrom) const;
  size_t FindOrFail(size_t AFrom, std::string_view AWhat, std::string_view AError) const;

  struct TAttr {
    std::string_view Name;
    std::string_view Value;
  };

  std::string_view FDoc;
  size_t FPos = 0;
  size_t FTokenStart = 0;
  TsXMLToken FToken = xtNone;
  std::string_view FName;
  std::string_view FText;
  bool FEmpty = false;
  bool FPopPending = false;  // the current token is an end tag or "<a/>"
  bool FRootSeen = false;
  bool FSkippedBlanks = false;
  std::vector<TAttr> FAttrs;
  std::vector<std::string_view> FOpen;
  // The element name and first attribute name of the last start tag at each
  // depth (modulo 8): a table repeats them, so the next start tag there is
  // compared with them whole before it is scanned byte by byte.
  struct TTagNames {
    std::string_view Element;
    std::string_view FirstAttr;
  };
  std::array<TTagNames, 8> FLastNames{};
};

}  // namespace celvane
