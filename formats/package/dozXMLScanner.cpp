/*
 * Cuts an XML text held in memory into tokens and decodes their content on request. Next drops the
 * state of the token before, tells text from markup by the byte at FPos, and lets ScanStartTag,
 * ScanEndTag or ScanMarkup set the token, its views and the new FPos. FOpen holds the names of the
 * open elements; a closed element is popped only by the Next that follows, and SkipElement,
 * ReadElementText and ElementText rest on this to find the end of theirs. Attribute values and
 * texts stay raw until FindAttr, AppendText or one of those readers decodes them.
 */
#include "formats/package/dozXMLScanner.h"

#include <array>
#include <cstring>

#include "formats/package/packagestrings.h"
#include "model/dozTypes.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

bool IsXMLSpace(char C) {
  return C == ' ' || C == '\t' || C == '\n' || C == '\r';
}

// Builds the lookup table at compile time, so that a scanning loop tests one array element per
// byte. The index goes through unsigned char because a plain char may be negative from 0x80 on.
constexpr std::array<bool, 256> CharTable(std::string_view AChars) {
  std::array<bool, 256> table{};
  for (const char c : AChars) table[static_cast<unsigned char>(c)] = true;
  return table;
}

// Names are not checked beyond what ends them: the readers match them as written.
constexpr std::array<bool, 256> kEndsName = CharTable(" \t\n\r>/=<?\"'");
// Unlike kEndsName this leaves out "?" and the quotes, which therefore count as part of an
// attribute name.
constexpr std::array<bool, 256> kEndsAttrName = CharTable(" \t\n\r>/=<");

bool EndsName(char C) {
  return kEndsName[static_cast<unsigned char>(C)];
}

bool EndsAttrName(char C) {
  return kEndsAttrName[static_cast<unsigned char>(C)];
}

// The end of the name at AFrom, which ends at the first byte that AEnds
// holds: mostly ALast again, the name at that place in the tag before; else
// the name is scanned and becomes ALast.
const char* NameEnd(const char* AFrom, const char* AEnd, std::string_view& ALast,
                    const std::array<bool, 256>& AEnds) {
  const size_t n = ALast.size();
  // The rest of the text must be longer than ALast, so that AFrom[n] can be read. That byte has to
  // end a name, or "row" would match the front of "rows". ALast must stem from a scan with the
  // same AEnds, else this shortcut and the scan could disagree.
  if (n > 0 && static_cast<size_t>(AEnd - AFrom) > n && AEnds[static_cast<unsigned char>(AFrom[n])] &&
      SameXMLName(std::string_view(AFrom, n), ALast))
    return AFrom + n;
  const char* p = AFrom;
  while (p < AEnd && !AEnds[static_cast<unsigned char>(*p)]) ++p;
  ALast = std::string_view(AFrom, static_cast<size_t>(p - AFrom));
  return p;
}

// The first AChar in [AFrom, AEnd), else AEnd. The texts between the tags of a
// table and most attribute values are a few bytes long, shorter than what pays
// for a call of memchr.
inline const char* FindChar(const char* AFrom, const char* AEnd, char AChar) {
  const char* p = AFrom;
  const char* const stop = AEnd - AFrom > 24 ? AFrom + 24 : AEnd;
  while (p < stop) {
    if (*p == AChar) return p;
    ++p;
  }
  // A range of up to 24 bytes has been searched whole by now; in a longer one memchr goes on from
  // byte 24.
  if (p == AEnd) return AEnd;
  const void* found = std::memchr(p, AChar, static_cast<size_t>(AEnd - p));
  return found ? static_cast<const char*>(found) : AEnd;
}

// AText starts just after "&"; the decoded text and the length up to and
// including ";", or false for a reference that is not one.
bool DecodeReference(std::string_view AText, std::string& ADest, size_t& ALength) {
  // Searching 12 bytes keeps a stray "&" in a long text cheap. The name can have up to 11
  // characters: "#x10FFFF" takes 8, but a number padded with many zeros is not taken as a
  // reference.
  const size_t semi = AText.substr(0, 12).find(';');
  if (semi == std::string_view::npos || semi == 0) return false;
  const std::string_view name = AText.substr(0, semi);
  ALength = semi + 1;
  static constexpr struct {
    std::string_view Name;
    char Char;
  } kPredefined[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& e : kPredefined) {
    if (name == e.Name) {
      ADest += e.Char;
      return true;
    }
  }
  if (name[0] != '#' || name.size() < 2) return false;
  uint32_t code = 0;
  const bool hex = name[1] == 'x';
  // For "#x41" the digits are "41": 4, then 4 * 16 + 1 = 65, the letter "A". Only a small "x"
  // marks hexadecimal; in "#X41" the "X" is refused as a decimal digit.
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return false;
  for (const char c : digits) {
    uint32_t d;
    if (c >= '0' && c <= '9')
      d = static_cast<uint32_t>(c - '0');
    else if (hex && c >= 'a' && c <= 'f')
      d = static_cast<uint32_t>(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F')
      d = static_cast<uint32_t>(c - 'A' + 10);
    else
      return false;
    code = code * (hex ? 16 : 10) + d;
    // Tested after each digit, so code cannot overflow: it is at most 0x10FFFF before a step, and
    // 16 times that plus 15 still fits in 32 bits.
    if (code > 0x10FFFF) return false;
  }
  // Zero and the surrogates D800 to DFFF are not characters in XML, so the caller leaves such a
  // reference as written.
  if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
  ADest += UnicodeToUTF8(code);
  return true;
}

}  // namespace

// A "&" counts even if its reference later proves broken and stays as it is. False is the answer
// that callers build on: the raw bytes can then be used as the decoded text.
bool NeedsXMLDecoding(std::string_view ARaw, bool AAttribute) {
  for (const char c : ARaw)
    if (c == '&' || c == '\r' || (AAttribute && (c == '\n' || c == '\t'))) return true;
  return false;
}

void AppendXMLDecoded(std::string_view ARaw, bool AAttribute, std::string& ADest) {
  size_t i = 0;
  const size_t n = ARaw.size();
  while (i < n) {
    size_t j = i;
    while (j < n && ARaw[j] != '&' && ARaw[j] != '\r' &&
           !(AAttribute && (ARaw[j] == '\n' || ARaw[j] == '\t')))
      ++j;
    // Copies the run of plain bytes up to the next special one in a single append.
    ADest.append(ARaw.data() + i, j - i);
    if (j >= n) break;
    const char c = ARaw[j];
    if (c == '&') {
      size_t length = 0;
      // DecodeReference appends only when it succeeds, so after a failure the "&" alone is added
      // and the bytes behind it are read as ordinary text. In "a&lt;b" j is 1 and length 3, so i
      // becomes 5, at "b". Decoded characters are not looked at again: "&amp;lt;" gives "&lt;",
      // and "&#10;" in an attribute stays a line feed.
      if (DecodeReference(ARaw.substr(j + 1), ADest, length)) {
        i = j + 1 + length;
        continue;
      }
      ADest += '&';
    } else if (c == '\r') {
      ADest += AAttribute ? ' ' : '\n';
      // Steps over the LF of a CR LF pair, which would otherwise give a second line feed or blank.
      if (j + 1 < n && ARaw[j + 1] == '\n') ++j;
    } else {
      ADest += ' ';
    }
    i = j + 1;
  }
}

TsXMLScanner::TsXMLScanner(std::string_view AText) : FDoc(AText) {}

void TsXMLScanner::Fail(size_t AOffset, std::string_view AWhat) const {
  throw ERoDadovediradReader(
      Format(rsMalformedXMLDocument, static_cast<int64_t>(AOffset), std::string(AWhat)));
}

// A failure is reported at FTokenStart, where the unterminated construct begins, and not at AFrom
// or the end of the text.
size_t TsXMLScanner::FindOrFail(size_t AFrom, std::string_view AWhat, std::string_view AError) const {
  const size_t at = FDoc.find(AWhat, AFrom);
  if (at == std::string_view::npos) Fail(FTokenStart, AError);
  return at;
}

size_t TsXMLScanner::ScanName(size_t AFrom) const {
  size_t i = AFrom;
  while (i < FDoc.size() && !EndsName(FDoc[i])) ++i;
  return i;
}

TsXMLToken TsXMLScanner::Next() {
  // The element of the last end tag or "<a/>" leaves FOpen only now. Depth is therefore the same
  // on a start tag and on its end tag: in "<a><b></b></a>" the four tags report 1, 2, 2, 1.
  if (FPopPending) {
    FOpen.pop_back();
    FPopPending = false;
  }
  FAttrs.clear();
  FEmpty = false;
  FName = {};
  FText = {};
  FTokenStart = FPos;
  const char* const doc = FDoc.data();
  const size_t size = FDoc.size();
  // FPos stays at the end, so further calls return xtEnd again.
  if (FPos >= size) {
    if (!FOpen.empty()) Fail(FPos, Format("unexpected end, <%s> is not closed", std::string(FOpen.back())));
    if (!FRootSeen) Fail(FPos, "no root element");
    FToken = xtEnd;
    return FToken;
  }
  if (doc[FPos] != '<') {
    const char* const p = doc + FPos;
    const char* const end = FindChar(p, doc + size, '<');
    FText = std::string_view(p, static_cast<size_t>(end - p));
    FPos = static_cast<size_t>(end - doc);
    FToken = xtText;
    // Blanks around the root element are still handed out as xtText; other bytes fail, a UTF-8
    // byte order mark among them.
    if (FOpen.empty()) {
      for (const char c : FText)
        if (!IsXMLSpace(c)) Fail(FTokenStart, "text outside the root element");
    }
    return FToken;
  }
  // Tags first: they are nearly every token of a table.
  if (FPos + 1 < size) {
    const char c = doc[FPos + 1];
    if (c == '/') {
      ScanEndTag();
      return FToken;
    }
    // "?" is among the bytes that end a name, so "<?" falls through to ScanMarkup and only "!"
    // needs a test of its own.
    if (!EndsName(c) && c != '!') {
      ScanStartTag();
      return FToken;
    }
  }
  ScanMarkup();
  return FToken;
}

TsXMLToken TsXMLScanner::NextSkippingBlanks() {
  const char* const doc = FDoc.data();
  const size_t size = FDoc.size();
  // The search runs on a copy, because FPos may move only once it is known that nothing but blanks
  // stands before the next "<" or the end.
  size_t pos = FPos;
  while (pos < size && IsXMLSpace(doc[pos])) {
    // Indentation: eight blanks at a time.
    if (doc[pos] == ' ' && size - pos >= 8) {
      uint64_t word;
      std::memcpy(&word, doc + pos, sizeof(word));
      // All eight bytes are 0x20, so the comparison holds in either byte order.
      if (word == 0x2020202020202020) {
        pos += 8;
        continue;
      }
    }
    ++pos;
  }
  // Blanks before a text that is more than blanks stay part of it.
  FSkippedBlanks = pos != FPos && (pos >= size || doc[pos] == '<');
  if (FSkippedBlanks) FPos = pos;
  return Next();
}

void TsXMLScanner::ScanMarkup() {
  const std::string_view rest = FDoc.substr(FPos);
  if (rest.starts_with("<?")) {
    const size_t end = FindOrFail(FPos + 2, "?>", "unterminated processing instruction");
    const size_t nameEnd = ScanName(FPos + 2);
    FName = FDoc.substr(FPos + 2, std::min(nameEnd, end) - FPos - 2);
    // The content includes the target: for "<?a b?>" FName is "a" and FText is "a b".
    FText = FDoc.substr(FPos + 2, end - FPos - 2);
    FPos = end + 2;
    FToken = xtPI;
  } else if (rest.starts_with("<!--")) {
    const size_t end = FindOrFail(FPos + 4, "-->", "unterminated comment");
    FText = FDoc.substr(FPos + 4, end - FPos - 4);
    FPos = end + 3;
    FToken = xtComment;
  } else if (rest.starts_with("<![CDATA[")) {
    if (FOpen.empty()) Fail(FPos, "CDATA section outside the root element");
    const size_t end = FindOrFail(FPos + 9, "]]>", "unterminated CDATA section");
    FText = FDoc.substr(FPos + 9, end - FPos - 9);
    FPos = end + 3;
    FToken = xtCData;
  } else if (rest.starts_with("<!DOCTYPE")) {
    if (FRootSeen) Fail(FPos, "DOCTYPE after the root element");
    // The internal subset is skipped, not read: nothing it declares is used.
    size_t i = FPos + 9;
    char quote = 0;
    int32_t brackets = 0;
    for (; i < FDoc.size(); ++i) {
      const char c = FDoc[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++brackets;
      } else if (c == ']') {
        --brackets;
      } else if (c == '>' && brackets <= 0) {
        break;
      }
    }
    if (i >= FDoc.size()) Fail(FPos, "unterminated DOCTYPE");
    FPos = i + 1;
    FToken = xtDoctype;
  } else if (rest.starts_with("</")) {
    ScanEndTag();
  } else if (rest.size() > 1 && !EndsName(rest[1]) && rest[1] != '!') {
    ScanStartTag();
  } else {
    Fail(FPos, "\"<\" that starts no tag");
  }
}

void TsXMLScanner::ScanStartTag() {
  const char* const doc = FDoc.data();
  const char* const end = doc + FDoc.size();
  // Taken before the push, so that siblings share a slot. Depths eight apart share one too, which
  // costs no more than a scan when the names differ.
  TTagNames& last = FLastNames[FOpen.size() % FLastNames.size()];
  const char* p = NameEnd(doc + FPos + 1, end, last.Element, kEndsName);
  // Kept in a local too: pushed from FName, the name would be read back from
  // memory just after it was stored there in two halves.
  const std::string_view elementName(doc + FPos + 1, static_cast<size_t>(p - doc - FPos - 1));
  FName = elementName;
  // Attributes are taken as the tag is scanned: the tag ends at the first ">"
  // outside a quoted value.
  const auto fail = [&](std::string_view AWhat) {
    // Fail throws, so the code after each check may rely on what was checked, such as p being
    // before end.
    Fail(FTokenStart, Format("%s <%s>", std::string(AWhat), std::string(FName)));
  };
  while (true) {
    while (p < end && IsXMLSpace(*p)) ++p;
    if (p >= end) fail("unterminated tag");
    if (*p == '>') break;
    // Both ways out of the loop leave p on the ">", which the update of FPos below counts on.
    if (*p == '/') {
      if (p + 1 >= end || p[1] != '>') fail("broken end of tag");
      FEmpty = true;
      ++p;
      break;
    }
    if (*p == '<') fail("\"<\" inside the tag");
    const char* nameStart = p;
    if (FAttrs.empty()) {
      p = NameEnd(p, end, last.FirstAttr, kEndsAttrName);
    } else {
      while (p < end && !EndsAttrName(*p)) ++p;
    }
    const std::string_view name(nameStart, static_cast<size_t>(p - nameStart));
    while (p < end && IsXMLSpace(*p)) ++p;
    if (p >= end || *p != '=' || name.empty()) fail("broken attribute in");
    ++p;
    while (p < end && IsXMLSpace(*p)) ++p;
    if (p >= end || (*p != '"' && *p != '\'')) fail("unquoted attribute value in");
    // The value runs to the same quote that opened it, so the other quote, "<" and ">" may stand
    // inside.
    const char* valueEnd = FindChar(p + 1, end, *p);
    if (valueEnd == end) fail("unterminated attribute value in");
    // A repeated name is not refused here; lookups by name take the first one.
    FAttrs.push_back({name, std::string_view(p + 1, static_cast<size_t>(valueEnd - p - 1))});
    p = valueEnd + 1;
    if (p < end && !IsXMLSpace(*p) && *p != '>' && *p != '/') fail("no blank between attributes in");
  }
  FPos = static_cast<size_t>(p - doc) + 1;
  if (FOpen.empty()) {
    if (FRootSeen) Fail(FTokenStart, "a second root element");
    FRootSeen = true;
  }
  // Checked before the push, so FOpen never holds more than kMaxXMLDepth names.
  if (FOpen.size() >= kMaxXMLDepth) Fail(FTokenStart, "elements nested too deeply");
  FOpen.push_back(elementName);
  // "<a/>" is pushed like any other start tag, so that Depth counts it, and the following Next
  // pops it.
  FPopPending = FEmpty;
  FToken = xtStartTag;
}

void TsXMLScanner::ScanEndTag() {
  const char* const doc = FDoc.data();
  const char* const end = doc + FDoc.size();
  const char* const name = doc + FPos + 2;
  // Mostly the name of the open element follows: compared at once, not scanned first.
  const char* nameEnd = name;
  bool matched = false;
  if (!FOpen.empty()) {
    const std::string_view open = FOpen.back();
    // The name must be followed by a byte that ends it, or "</ab>" would pass as the end of an
    // open "a". The length test comes first so that this byte can be read.
    matched = static_cast<size_t>(end - name) > open.size() && EndsName(name[open.size()]) &&
              SameXMLName(std::string_view(name, open.size()), open);
    if (matched) nameEnd = name + open.size();
  }
  if (!matched) {
    while (nameEnd < end && !EndsName(*nameEnd)) ++nameEnd;
  }
  FName = std::string_view(name, static_cast<size_t>(nameEnd - name));
  const char* p = nameEnd;
  while (p < end && IsXMLSpace(*p)) ++p;
  if (p >= end || *p != '>') Fail(FTokenStart, Format("broken end tag </%s>", std::string(FName)));
  if (!matched && (FOpen.empty() || FOpen.back() != FName))
    Fail(FTokenStart, FOpen.empty() ? Format("end tag </%s> without start tag", std::string(FName))
                                    : Format("end tag </%s> where </%s> was expected", std::string(FName),
                                             std::string(FOpen.back())));
  FPos = static_cast<size_t>(p - doc) + 1;
  // Reached only with an element open, since the checks above throw otherwise; the pop in Next
  // thus never meets an empty FOpen.
  FPopPending = true;
  FToken = xtEndTag;
}

bool TsXMLScanner::FindAttr(std::string_view AName, std::string& AValue) const {
  AValue.clear();
  for (const TAttr& a : FAttrs) {
    if (!SameXMLName(a.Name, AName)) continue;
    AppendXMLDecoded(a.Value, true, AValue);
    return true;
  }
  return false;
}

void TsXMLScanner::AppendText(std::string& ADest) const {
  if (FToken == xtCData)
    ADest.append(FText);
  else if (FToken == xtText)
    AppendXMLDecoded(FText, false, ADest);
}

void TsXMLScanner::SkipElement() {
  if (FToken != xtStartTag || FEmpty) return;
  const size_t depth = Depth();
  // End tags of inner elements report a greater depth and are passed over. A missing end tag
  // cannot make this run on, as Next throws at the end of the text.
  while (Next() != xtEndTag || Depth() != depth) {
  }
}

std::string_view TsXMLScanner::ElementText(std::string& ABuffer) {
  ABuffer.clear();
  if (FToken != xtStartTag || FEmpty) return {};
  // Mostly a plain text and the element's end tag follow: both are taken at once.
  const char* const doc = FDoc.data();
  const char* const end = doc + FDoc.size();
  const char* const text = doc + FPos;
  const char* const lt = FindChar(text, end, '<');
  const std::string_view open = FOpen.back();
  // The length test makes lt[open.size() + 2] readable and also fails when no "<" was found. For
  // "<a>12</a>" the open name has 1 byte, so "/" is expected at lt[1] and ">" at lt[3].
  if (static_cast<size_t>(end - lt) > open.size() + 2 && lt[1] == '/' && lt[open.size() + 2] == '>' &&
      SameXMLName(std::string_view(lt + 2, open.size()), open)) {
    const std::string_view raw(text, static_cast<size_t>(lt - text));
    if (!NeedsXMLDecoding(raw, false)) {
      // Sets the state that Next would leave on this end tag. FEmpty is false already, and the 3
      // added to FPos covers "</" and ">".
      FAttrs.clear();
      FText = {};
      FName = std::string_view(lt + 2, open.size());
      FTokenStart = static_cast<size_t>(lt - doc);
      FPos = FTokenStart + open.size() + 3;
      FPopPending = true;
      FToken = xtEndTag;
      return raw;
    }
  }
  const size_t depth = Depth();
  if (Next() == xtText) {
    const std::string_view raw = FText;
    // raw stays valid across this Next because it points into the document. If the element goes
    // on, say with a comment or a child, the text goes to ABuffer and the loop below adds the
    // rest.
    if (Next() == xtEndTag && Depth() == depth && !NeedsXMLDecoding(raw, false)) return raw;
    AppendXMLDecoded(raw, false, ABuffer);
  }
  // Tests the current token before moving on, since the calls above have already read one that is
  // not yet used.
  while (FToken != xtEndTag || Depth() != depth) {
    AppendText(ABuffer);
    Next();
  }
  return ABuffer;
}

void TsXMLScanner::ReadElementText(std::string& ADest) {
  if (FToken != xtStartTag || FEmpty) return;
  // ADest is not cleared, so the text is added behind what the caller already has there.
  const size_t depth = Depth();
  while (Next() != xtEndTag || Depth() != depth) AppendText(ADest);
}

}  // namespace celvane
