// Rich-text keys, quoting, splitting, UTF-8 repair, font descriptions and
// ISO 8601 dates.
#include <cmath>

#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "model/strings/dozstrings_values.h"
#include "runtime/DateTimeISO.h"
#include "runtime/Exceptions.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"
#include "runtime/Wildcard.h"

namespace celvane {

namespace {

// Stands between the text and its run list in a key; KeyStrToRichText cuts at its first
// occurrence.
constexpr std::string_view kRichTextKeySeparator = "|@|";

// UTF-8 continuation bytes have the bit form 10xxxxxx, so only the top two bits matter: 0xA9 &
// 0xC0 gives 0x80.
bool IsContinuationByte(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// Bytes a sequence with lead byte ALead occupies; 0 for no valid lead byte.
size_t SequenceLength(unsigned char ALead) {
  if (ALead < 0x80) return 1;
  // 0x80 to 0xBF are continuation bytes, which cannot start a character.
  if (ALead < 0xC0) return 0;
  if (ALead < 0xE0) return 2;
  if (ALead < 0xF0) return 3;
  if (ALead < 0xF8) return 4;
  return 0;
}

// Cuts the first field off AText, which then holds what follows the separator: "1,2,3" returns "1"
// and leaves "2,3". Without a separator the whole text is the field and AText becomes empty.
std::string_view NextField(std::string_view& AText, char ASep) {
  size_t p = AText.find(ASep);
  std::string_view field = AText.substr(0, p);
  AText = p == std::string_view::npos ? std::string_view() : AText.substr(p + 1);
  return field;
}

}  // namespace

// A text without runs is its own key. Otherwise the runs follow as comma triples joined by
// semicolons: "abc" with runs (1,0,0) and (3,2,0) gives "abc|@|1,0,0;3,2,0".
std::string RichTextToKeyStr(std::string_view AText, const TsRichTextParams& ARichTextParams) {
  std::string key(AText);
  if (ARichTextParams.empty()) return key;
  key += kRichTextKeySeparator;
  for (size_t i = 0; i < ARichTextParams.size(); ++i) {
    const TsRichTextParam& p = ARichTextParams[i];
    if (i > 0) key += ';';
    key +=
        std::to_string(p.FirstIndex) + ',' + std::to_string(p.FontIndex) + ',' + std::to_string(p.ExtraIndex);
  }
  return key;
}

void KeyStrToRichText(std::string_view AKey, std::string& AText, TsRichTextParams& ARichTextParams) {
  ARichTextParams.clear();
  const size_t p = AKey.find(kRichTextKeySeparator);
  if (p == std::string_view::npos) {
    AText.assign(AKey);
    return;
  }
  AText.assign(AKey.substr(0, p));
  std::string_view rest = AKey.substr(p + kRichTextKeySeparator.size());
  while (true) {
    const size_t end = rest.find(';');
    std::string_view piece = rest.substr(0, end);
    TsRichTextParam param;
    param.FirstIndex = StrToInt(NextField(piece, ','));
    param.FontIndex = StrToInt(NextField(piece, ','));
    param.ExtraIndex = StrToInt(piece);
    ARichTextParams.push_back(param);
    // The last run has no semicolon after it, so the loop ends only once that piece has been
    // stored.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

// Turns CR LF into LF and moves the runs along with the text. A CR inside the text that no LF
// follows stays.
void RemoveCRFromLineBreaks(std::string& AText, TsRichTextParams& ARichTextParams) {
  if (AText.empty()) return;
  // The loop drops a CR only when an LF follows it, so one at the very end is taken off here.
  if (AText.back() == '\r') AText.pop_back();
  std::string s;
  s.reserve(AText.size());
  int32_t chars = 0;  // characters written to s so far
  for (size_t i = 0; i < AText.size(); ++i) {
    const char c = AText[i];
    if (c == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') {
      // FirstIndex counts characters from 1, and this is the position of the CR on that scale. In
      // "a\r\nb" a run on the b starts at 4; the CR is at 2, so the run moves to 3. Runs were
      // already shifted for earlier CRs, which is why the count of written characters is the right
      // base.
      const int32_t crPos = chars + 1;
      for (TsRichTextParam& p : ARichTextParams)
        if (p.FirstIndex > crPos) --p.FirstIndex;
      continue;
    }
    s += c;
    // Counts characters, not bytes: a multi-byte sequence counts once, at its lead byte.
    if (!IsContinuationByte(static_cast<unsigned char>(c))) ++chars;
  }
  AText = std::move(s);
}

// An empty text gives no pieces at all, but empty fields are kept: "a,,b," gives "a", "", "b" and
// "".
std::vector<std::string> SplitStr(std::string_view AText, char ADelimiter) {
  std::vector<std::string> pieces;
  if (AText.empty()) return pieces;
  while (true) {
    const size_t p = AText.find(ADelimiter);
    pieces.emplace_back(AText.substr(0, p));
    if (p == std::string_view::npos) break;
    AText.remove_prefix(p + 1);
  }
  return pieces;
}

std::string EnsureQuoted(std::string_view AText, char AQuote) {
  // A lone quote would pass as both the opening and the closing one, so texts of up to one
  // character are wrapped without looking.
  if (AText.size() <= 1) return AQuote + std::string(AText) + AQuote;
  std::string s;
  if (AText.front() != AQuote) s += AQuote;
  s += AText;
  if (AText.back() != AQuote) s += AQuote;
  return s;
}

std::string UnquoteStr(std::string_view AText) {
  if (!AText.empty() && (AText.front() == '\'' || AText.front() == '"') && AText.back() == AText.front()) {
    AText.remove_prefix(1);
    // A text of a single quote character matches itself at both ends and is already empty here;
    // removing a suffix from an empty view is undefined.
    if (!AText.empty()) AText.remove_suffix(1);
  }
  return std::string(AText);
}

bool MatchesWildcard(std::string_view AText, std::string_view AMask) {
  return MatchesMask(AText, AMask);
}

// Only the first '#' divides, so later ones stay in the bookmark; a value starting with '#' gives
// an empty target.
void SplitHyperlink(std::string_view AValue, std::string& ATarget, std::string& ABookmark) {
  const size_t p = AValue.find('#');
  if (p == std::string_view::npos) {
    ATarget.assign(AValue);
    ABookmark.clear();
  } else {
    ATarget.assign(AValue.substr(0, p));
    ABookmark.assign(AValue.substr(p + 1));
  }
}

void FixHyperlinkPathDelims(std::string& ATarget) {
  for (char& c : ATarget)
    if (c == '\\') c = '/';
}

bool SplitUTF8Chars(std::string_view AText, std::vector<std::string>& AChars) {
  AChars.clear();
  bool ok = true;
  size_t i = 0;
  while (i < AText.size()) {
    size_t len = SequenceLength(static_cast<unsigned char>(AText[i]));
    for (size_t j = 1; j < len; ++j) {
      if (i + j >= AText.size() || !IsContinuationByte(static_cast<unsigned char>(AText[i + j]))) {
        len = 0;
        break;
      }
    }
    if (len == 0) {
      AChars.emplace_back("?");
      ok = false;
      // Moves on by one byte only, so a character right after a broken sequence survives: "a\xC3b"
      // gives "a", "?", "b" and the result false.
      ++i;
    } else {
      AChars.emplace_back(AText.substr(i, len));
      i += len;
    }
  }
  return ok;
}

std::string GetFontAsString(const TsFont* AFont) {
  if (!AFont) return {};
  std::string s = Format("%s; size %.1f; %s", AFont->FontName, static_cast<double>(AFont->Size),
                         GetColorName(AFont->Color));
  if (AFont->Style.Contains(fssBold)) s += "; bold";
  if (AFont->Style.Contains(fssItalic)) s += "; italic";
  if (AFont->Style.Contains(fssUnderline)) s += "; underline";
  if (AFont->Style.Contains(fssStrikeOut)) s += "; strikeout";
  if (AFont->Position == fpSubscript) s += "; subscript";
  if (AFont->Position == fpSuperscript) s += "; superscript";
  return s;
}

TDateTime ISO8601StrToDateTime(std::string_view AText) {
  if (AText.empty()) return 0;
  const bool utc = AText.back() == 'Z';
  if (utc) AText.remove_suffix(1);
  TDateTime result;
  if (AText.starts_with("PT")) {
    if (!TryISO8601ToDuration(AText, result)) throw EConvertError(Format(rsInvalidDuration, AText));
  } else {
    TsISODateTime read;
    if (!TryISO8601ToDateTime(AText, read) || read.Zone == itzUTC)
      throw EConvertError(Format(rsInvalidDateTime, AText));
    result = read.Value;
  }
  // A TDateTime counts days, so the offset in minutes is divided by the 1440 minutes of a day: an
  // offset of 60 takes off 1/24.
  if (utc) result -= GetLocalTimeOffset() / 1440.0;
  return result;
}

}  // namespace celvane
