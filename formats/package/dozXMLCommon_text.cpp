/*
 * Converts text between its plain form and the forms stored in package XML: entities, line breaks,
 * "_xHHHH_" escapes and lengths with units. ValidXMLText repairs the text first and escapes it
 * afterwards. Escaping and decoding of "_xHHHH_" share one recogniser, so they agree on what
 * counts as an escape.
 */
#include <algorithm>
#include <array>

#include "formats/package/dozXMLCommon.h"
#include "model/dozUtils.h"
#include "runtime/FloatText.h"

namespace celvane {

std::string LineEndingToBR(std::string_view AText) {
  std::string result;
  result.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    const char c = AText[i];
    if (c == '\n') {
      result += "<br />";
    } else if (c == '\r') {
      result += "<br />";
      // A "\r\n" pair is one break: "a\r\nb" gives "a<br />b", while "\n\r" gives two.
      if (i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
    } else {
      result += c;
    }
  }
  return result;
}

std::string UTF8TextToXMLText(std::string_view AText, bool AProcessLineEndings) {
  std::string result;
  result.reserve(AText.size() + AText.size() / 8);
  // Going byte by byte is enough, as the escaped characters are ASCII and never occur inside a
  // multibyte UTF-8 sequence. Text already escaped is escaped again: "&lt;" becomes "&amp;lt;".
  for (const char c : AText) {
    switch (c) {
      case '&':
        result += "&amp;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      case '"':
        result += "&quot;";
        break;
      case '\'':
        result += "&apos;";
        break;
      case '%':
        result += "&#37;";
        break;
      case '\n':
        if (AProcessLineEndings)
          result += "&#10;";
        else
          result += c;
        break;
      case '\r':
        if (AProcessLineEndings)
          result += "&#13;";
        else
          result += c;
        break;
      default:
        result += c;
    }
  }
  return result;
}

// Finds U+FFFE and U+FFFF, the bytes EF BF BE and EF BF BF, which XML does not allow; U+FFFD (EF
// BF BD) is passed over. Returns the byte offset of the first one from AFrom on, or npos.
size_t FindNonXMLCharacter(std::string_view AText, size_t AFrom) {
  for (size_t at = AText.find("\xEF\xBF", AFrom); at != std::string_view::npos;
       at = AText.find("\xEF\xBF", at + 1))
    if (at + 2 < AText.size() && (AText[at + 2] == '\xBE' || AText[at + 2] == '\xBF')) return at;
  return std::string_view::npos;
}

// False means that something had to be replaced; AText is still changed in place and ready to be
// written.
bool ValidXMLText(std::string& AText, bool AReplaceSpecialChars, bool AProcessLineEndings) {
  // Most texts are printable ASCII without a character to escape: nothing to do.
  const bool plain = std::all_of(AText.begin(), AText.end(), [&](char C) {
    const auto b = static_cast<unsigned char>(C);
    // Tabs and line breaks are valid but take the long way too, since they may need escaping.
    if (b < 32 || b >= 0x80) return false;
    return !AReplaceSpecialChars || !IsXMLEscapedChar(C);
  });
  if (plain) return true;
  bool result = ReplaceInvalidUTF8(AText);
  for (char& c : AText) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 && b != 9 && b != 10 && b != 13) {
      c = '?';
      result = false;
    }
  }
  for (size_t at = FindNonXMLCharacter(AText); at != std::string::npos;
       at = FindNonXMLCharacter(AText, at + 1)) {
    // Three bytes shrink to one '?', so the search goes on at the byte right after it.
    AText.replace(at, 3, 1, '?');
    result = false;
  }
  if (AReplaceSpecialChars) AText = UTF8TextToXMLText(AText, AProcessLineEndings);
  return result;
}

std::string EscapeXMLQuotes(std::string_view AText) {
  std::string result;
  result.reserve(AText.size());
  for (const char c : AText) {
    if (c == '"')
      result += "&quot;";
    else
      result += c;
  }
  return result;
}

// Sorts the characters into number and unit before reading either: "2.5cm" splits into "2.5" and
// "cm" and gives 25, as lengths come out in millimetres. A percentage keeps its number and sets
// AIsPercent. A number without a known unit returns false, though AValue has been set by then.
bool EvalLengthStr(std::string_view AText, double& AValue, bool& AIsPercent) {
  if (AText.empty()) return false;
  constexpr std::string_view kUnitChars = "%cimnpt";
  std::string number;
  std::string units;
  for (const char c : AText) {
    if (kUnitChars.find(c) != std::string_view::npos)
      units += c;
    else
      number += c;
  }
  double value = 0;
  if (!TryStrToFloat(number, value, '.')) return false;
  AValue = value;
  AIsPercent = false;
  if (units == "%") {
    AIsPercent = true;
    return true;
  }
  if (units == "mm") return true;
  if (units == "cm") {
    AValue = value * 10;
    return true;
  }
  if (units == "pt") {
    // A point is 25.4 / 72 mm, so 72pt gives 25.4.
    AValue = value * 0.35277777777777775;
    return true;
  }
  if (units == "in") {
    AValue = value * 25.4;
    return true;
  }
  return false;
}

namespace {

// The UTF-16 unit of "_xHHHH_" at APos, or -1.
int32_t UnderscoreHexEscapeAt(std::string_view AText, size_t APos) {
  // The length test stands first because the indexes after it reach up to APos + 6.
  if (APos + 7 > AText.size() || AText[APos] != '_' || AText[APos + 1] != 'x' || AText[APos + 6] != '_')
    return -1;
  int32_t code = 0;
  for (size_t k = APos + 2; k < APos + 6; ++k) {
    const char c = AText[k];
    const int d = (c >= '0' && c <= '9')   ? c - '0'
                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                           : -1;
    if (d < 0) return -1;
    code = code * 16 + d;
  }
  return code;
}

}  // namespace

// A quick test that may say yes too often: "_xyz" passes it, and EscapeUnderscoreHex then returns
// the text unchanged.
bool NeedsUnderscoreHexEscape(std::string_view AText) {
  return AText.find("_x") != std::string_view::npos || AText.find('\r') != std::string_view::npos;
}

std::string EscapeUnderscoreHex(std::string_view AText) {
  if (!NeedsUnderscoreHexEscape(AText)) return std::string(AText);
  std::string result;
  for (size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] == '\r') {
      result += "_x000D_";
      continue;
    }
    // Text that already looks like an escape gets its underscore escaped, and that underscore then
    // closes the new escape: "_x0041_" becomes "_x005F_x0041_", which decodes to "_x0041_" again
    // and not to "A".
    if (UnderscoreHexEscapeAt(AText, i) >= 0) result += "_x005F";
    result += AText[i];
  }
  return result;
}

std::string DecodeUnderscoreHexEscapes(std::string_view AText) {
  if (AText.find("_x") == std::string_view::npos) return std::string(AText);
  std::string result;
  result.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    int32_t code = UnderscoreHexEscapeAt(AText, i);
    size_t length = 7;
    // Two escapes in a row can form a surrogate pair: "_xD83D__xDE00_" gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600, and 14 characters are used up.
    if (code >= 0xD800 && code <= 0xDBFF) {
      const int32_t low = UnderscoreHexEscapeAt(AText, i + 7);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        length = 14;
      }
    }
    // A zero code, a lone surrogate or no escape at all (-1) stays literal: just the one character
    // is copied and the scan goes on with the next.
    if (code > 0 && (code < 0xD800 || code > 0xDFFF)) {
      result += UnicodeToUTF8(static_cast<uint32_t>(code));
      // One less than the length, since the loop adds the last step.
      i += length - 1;
    } else {
      result += AText[i];
    }
  }
  return result;
}

}  // namespace celvane
