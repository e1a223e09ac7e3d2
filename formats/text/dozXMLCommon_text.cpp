/*
 * Text helpers for XML: they escape markup characters, replace what XML cannot hold and turn
 * lengths with units into millimetres. ValidXMLText is the combined path, which first cleans the
 * bytes and then, if asked, escapes them through UTF8TextToXMLText.
 */
#include <algorithm>
#include <array>

#include "formats/text/dozXMLCommon.h"
#include "model/dozUtils.h"
#include "runtime/FloatText.h"

namespace celvane {

// "\r\n" gives one break, while "\n\r" gives two. Nothing else is escaped here, and escaping the
// result afterwards would turn the tags into plain text.
std::string LineEndingToBR(std::string_view AText) {
  std::string result;
  result.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    const char c = AText[i];
    if (c == '\n') {
      result += "<br />";
    } else if (c == '\r') {
      result += "<br />";
      if (i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
    } else {
      result += c;
    }
  }
  return result;
}

// Works byte by byte, which suits UTF-8 because multi-byte characters contain no ASCII bytes.
// Escaping twice is not harmless: "&amp;" becomes "&amp;amp;".
std::string UTF8TextToXMLText(std::string_view AText, bool AProcessLineEndings) {
  std::string result;
  result.reserve(AText.size() + AText.size() / 8);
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

// Looks for U+FFFE and U+FFFF, encoded as EF BF BE and EF BF BF. Returns the offset of the first
// byte, or npos.
size_t FindNonXMLCharacter(std::string_view AText, size_t AFrom) {
  for (size_t at = AText.find("\xEF\xBF", AFrom); at != std::string_view::npos;
       at = AText.find("\xEF\xBF", at + 1))
    if (at + 2 < AText.size() && (AText[at + 2] == '\xBE' || AText[at + 2] == '\xBF')) return at;
  return std::string_view::npos;
}

bool ValidXMLText(std::string& AText, bool AReplaceSpecialChars, bool AProcessLineEndings) {
  // Most texts are printable ASCII without a character to escape: nothing to do.
  const bool plain = std::all_of(AText.begin(), AText.end(), [&](char C) {
    const auto b = static_cast<unsigned char>(C);
    if (b < 32 || b >= 0x80) return false;
    // IsXMLEscapedChar has to cover each printable character that UTF8TextToXMLText escapes, or
    // the shortcut would leave it unescaped.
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
    // Three bytes shrink to one, so the search goes on right after the "?".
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

// "2.54cm" splits into "2.54" and "cm" and gives 25.4; "50%" gives 50 with AIsPercent set. A
// number with a missing or unknown unit returns false, though AValue has then already been
// overwritten.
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
    // A point is 1/72 inch, so 72pt gives 25.4 mm.
    AValue = value * 0.35277777777777775;
    return true;
  }
  if (units == "in") {
    AValue = value * 25.4;
    return true;
  }
  return false;
}

}  // namespace celvane
