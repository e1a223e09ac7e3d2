#pragma once
// Tests and case changes of single ASCII characters, for the parsers of file
// texts, formulas and formats: a byte of UTF-8 past 0x7F is none of these.
#include <cstddef>
#include <string_view>

namespace celvane {

constexpr bool IsAsciiDigit(char AChar) {
  return AChar >= '0' && AChar <= '9';
}

constexpr bool IsAsciiLetter(char AChar) {
  return (AChar >= 'A' && AChar <= 'Z') || (AChar >= 'a' && AChar <= 'z');
}

// A space or a control character: what the trimming functions remove.
constexpr bool IsAsciiBlank(char AChar) {
  return static_cast<unsigned char>(AChar) <= ' ';
}

constexpr char AsciiUpper(char AChar) {
  return AChar >= 'a' && AChar <= 'z' ? static_cast<char>(AChar - 'a' + 'A') : AChar;
}

constexpr char AsciiLower(char AChar) {
  return AChar >= 'A' && AChar <= 'Z' ? static_cast<char>(AChar - 'A' + 'a') : AChar;
}

// 0 to 15 for a hexadecimal digit of either case, else -1.
constexpr int AsciiHexValue(char AChar) {
  if (IsAsciiDigit(AChar)) return AChar - '0';
  if (AChar >= 'A' && AChar <= 'F') return AChar - 'A' + 10;
  if (AChar >= 'a' && AChar <= 'f') return AChar - 'a' + 10;
  return -1;
}

// AText without the blanks at its ends.
constexpr std::string_view TrimAsciiBlanks(std::string_view AText) {
  while (!AText.empty() && IsAsciiBlank(AText.front())) AText.remove_prefix(1);
  while (!AText.empty() && IsAsciiBlank(AText.back())) AText.remove_suffix(1);
  return AText;
}

// The position behind the quote that closes the one at AText[AStart], or the
// text's end when none does: a quoted piece of a format string.
constexpr size_t SkipQuoted(std::string_view AText, size_t AStart) {
  const size_t close = AText.find(AText[AStart], AStart + 1);
  return close == std::string_view::npos ? AText.size() : close + 1;
}

}  // namespace celvane
