/*
 * Turns a name into one made of ASCII letters, digits and underscores, and back, working byte by
 * byte, so UTF-8 text passes through without being interpreted. Both directions use the underscore
 * as the escape mark.
 */
#include "formats/ods/odschart_words.h"

namespace celvane {

namespace {

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string EncodeStyleName(std::string_view AName) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(AName.size());
  for (const char c : AName) {
    if (IsAsciiAlnum(c)) {
      result += c;
      continue;
    }
    // A plain char may be signed; a byte such as 0xE9 taken as negative would index outside kHex.
    const auto b = static_cast<unsigned char>(c);
    result += '_';
    result += kHex[b >> 4];
    result += kHex[b & 15];
    result += '_';
  }
  return result;
}

std::string DecodeStyleName(std::string_view AName) {
  std::string result;
  std::string code;
  bool inEscape = false;
  for (const char c : AName) {
    if (c != '_') {
      (inEscape ? code : result) += c;
      continue;
    }
    if (inEscape && !code.empty()) {
      unsigned value = 0;
      // More than two digits would not fit a byte; such a code, like one with a non-hex character,
      // is dropped whole.
      bool valid = code.size() <= 2;
      for (const char h : code) {
        const int v = HexValue(h);
        if (v < 0) valid = false;
        value = value * 16 + static_cast<unsigned>(v < 0 ? 0 : v);
      }
      if (valid) result += static_cast<char>(value);
    }
    code.clear();
    inEscape = !inEscape;
  }
  return result;
}

}  // namespace celvane
