/*
 * Compares, searches and rewrites byte strings. SameTextAt does the caseless matching for
 * equality, prefix, suffix and search, and relies on its callers to check the lengths first.
 * Folding goes byte by byte, so it never changes a length, and bytes other than ASCII letters
 * compare as they are.
 */
#include "runtime/StrUtils.h"
#include "runtime/AsciiChars.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace celvane {

namespace {

bool SameTextAt(std::string_view AText, size_t AOffset, std::string_view APattern) {
  for (size_t i = 0; i < APattern.size(); ++i)
    if (AsciiLower(AText[AOffset + i]) != AsciiLower(APattern[i])) return false;
  return true;
}

// Byte offset of the first match at or after AFrom, or npos.
size_t FindFrom(std::string_view AText, std::string_view ASub, size_t AFrom, bool AIgnoreCase) {
  if (!AIgnoreCase) return AText.find(ASub, AFrom);
  if (ASub.size() > AText.size()) return std::string_view::npos;
  for (size_t i = AFrom; i + ASub.size() <= AText.size(); ++i)
    if (SameTextAt(AText, i, ASub)) return i;
  return std::string_view::npos;
}

}  // namespace

std::string UpperCase(std::string_view AText) {
  std::string result(AText);
  for (char& c : result) c = AsciiUpper(c);
  return result;
}

std::string LowerCase(std::string_view AText) {
  std::string result(AText);
  for (char& c : result) c = AsciiLower(c);
  return result;
}

// Bytes compare as unsigned after folding to lower case, so non-ASCII bytes sort after ASCII ones
// and "_" sorts before the letters. When one text is the start of the other, the shorter comes
// first.
int CompareText(std::string_view A, std::string_view B) {
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(AsciiLower(A[i]));
    const auto b = static_cast<unsigned char>(AsciiLower(B[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  if (A.size() == B.size()) return 0;
  return A.size() < B.size() ? -1 : 1;
}

bool SameText(std::string_view A, std::string_view B) {
  return A.size() == B.size() && SameTextAt(A, 0, B);
}

size_t TsAsciiCaseHash::operator()(std::string_view AText) const noexcept {
  // FNV-1a over the folded bytes.
  uint64_t h = 14695981039346656037ull;
  for (const char c : AText) {
    // Folding before hashing gives equal hashes to texts that TsAsciiCaseEqual calls equal, as a
    // hashed container requires.
    h ^= static_cast<unsigned char>(AsciiLower(c));
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

bool StartsText(std::string_view APrefix, std::string_view AText) {
  return APrefix.size() <= AText.size() && SameTextAt(AText, 0, APrefix);
}

bool EndsText(std::string_view ASuffix, std::string_view AText) {
  return ASuffix.size() <= AText.size() && SameTextAt(AText, AText.size() - ASuffix.size(), ASuffix);
}

std::string Trim(std::string_view AText) {
  return TrimLeft(TrimRight(AText));
}

std::string TrimLeft(std::string_view AText) {
  size_t i = 0;
  while (i < AText.size() && IsAsciiBlank(AText[i])) ++i;
  return std::string(AText.substr(i));
}

std::string TrimRight(std::string_view AText) {
  size_t n = AText.size();
  while (n > 0 && IsAsciiBlank(AText[n - 1])) --n;
  return std::string(AText.substr(0, n));
}

size_t Pos(std::string_view ASub, std::string_view AText, size_t AFrom) {
  if (ASub.empty() || AFrom < 1 || AFrom > AText.size()) return 0;
  // Positions turn 0-based here and 1-based again on return: looking for "b" in "abcb" from 3
  // searches from offset 2, finds offset 3 and returns 4.
  const size_t at = AText.find(ASub, AFrom - 1);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::string StringReplaceAll(std::string_view AText, std::string_view AOld, std::string_view ANew,
                             bool AIgnoreCase) {
  // An empty AOld would match without moving start, so the loop would never end.
  if (AOld.empty()) return std::string(AText);
  std::string result;
  result.reserve(AText.size());
  size_t start = 0;
  for (;;) {
    const size_t at = FindFrom(AText, AOld, start, AIgnoreCase);
    if (at == std::string_view::npos) break;
    result.append(AText.substr(start, at - start));
    result.append(ANew);
    // The search goes on in AText behind the match, so inserted text is not searched again:
    // replacing "aa" with "a" in "aaa" gives "aa".
    start = at + AOld.size();
  }
  result.append(AText.substr(start));
  return result;
}

std::string EscapeControlChars(std::string_view AText) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(AText.size());
  for (const char c : AText) {
    const auto byte = static_cast<unsigned char>(c);
    // Tested on the unsigned byte, so bytes from 0x80 up, as in UTF-8 text, pass through; as a
    // signed char they would be below 0x20.
    if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F) {
      result += "\\x";
      result += kHex[byte >> 4];
      result += kHex[byte & 0x0F];
    } else {
      result += c;
    }
  }
  return result;
}

std::string DupeString(std::string_view AText, size_t ACount) {
  std::string result;
  // Divides instead of multiplying, as the product could wrap round and pass the test.
  if (!AText.empty() && ACount > result.max_size() / AText.size()) throw std::length_error("DupeString");
  result.reserve(AText.size() * ACount);
  for (size_t i = 0; i < ACount; ++i) result.append(AText);
  return result;
}

}  // namespace celvane
