/*
 * Strict UTF-8 decoding and encoding, with character counting, case mapping, comparison,
 * validation and UTF-16 conversion built on them. DecodeAt judges the bytes at one position and
 * AppendUTF8 writes one code point; StepSize and FoldedAt wrap DecodeAt for the loops that walk a
 * text. An invalid byte counts as one character of its own, so a walk always moves on. What
 * becomes of that byte differs: case mapping keeps it, decoding gives U+FFFD, ReplaceInvalidUTF8
 * writes "?". The only shared state is the case-mapping locale, created at first use.
 */
#include "runtime/Utf8.h"

#include <cstring>

#include <locale.h>
#include <wctype.h>

namespace celvane {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Strict decoding of the sequence at AText[APos]: its length, or 0 when the
// bytes there start no valid sequence (overlong, surrogate, above U+10FFFF,
// truncated, stray continuation byte).
int DecodeAt(std::string_view AText, size_t APos, uint32_t& ACodePoint) {
  // APos must lie inside AText: the first byte is read unchecked, and this subtraction would wrap
  // beyond the end. ACodePoint is set only on success, so callers test the length first.
  const size_t avail = AText.size() - APos;
  const auto b0 = static_cast<unsigned char>(AText[APos]);
  if (b0 < 0x80) {
    ACodePoint = b0;
    return 1;
  }
  int len;
  uint32_t cp;
  uint32_t minimum;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
    minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
    minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  // Must come before the loop, which reads len - 1 further bytes without looking at the end.
  if (avail < static_cast<size_t>(len)) return 0;
  for (int i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(AText[APos + i]);
    if (!IsContinuation(b)) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Catches what the lead byte does not show: E0 80 80 gives 0, below the minimum 0x800, and ED A0
  // 80 gives 0xD800, a surrogate.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  ACodePoint = cp;
  return len;
}

// Surrogates and values above U+10FFFF are swapped for U+FFFD first, so the output stays valid
// UTF-8. U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUTF8(std::string& AOut, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    AOut += static_cast<char>(cp);
  } else if (cp < 0x800) {
    AOut += static_cast<char>(0xC0 | (cp >> 6));
    AOut += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    AOut += static_cast<char>(0xE0 | (cp >> 12));
    AOut += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    AOut += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    AOut += static_cast<char>(0xF0 | (cp >> 18));
    AOut += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    AOut += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    AOut += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Created once, never freed: the tables live as long as the process.
locale_t CaseLocale() {
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}

// One code point in gives one out, so a mapping that would need several letters is not made. ASCII
// is answered without the locale.
uint32_t MapCase(uint32_t cp, bool AUpper) {
  if (cp < 0x80) {
    if (AUpper && cp >= 'a' && cp <= 'z') return cp - 32;
    if (!AUpper && cp >= 'A' && cp <= 'Z') return cp + 32;
    return cp;
  }
  const locale_t loc = CaseLocale();
  // If the locale could not be created, only ASCII letters change case.
  if (!loc) return cp;
  const wint_t mapped =
      AUpper ? towupper_l(static_cast<wint_t>(cp), loc) : towlower_l(static_cast<wint_t>(cp), loc);
  return static_cast<uint32_t>(mapped);
}

std::string MapText(std::string_view AText, bool AUpper) {
  std::string result;
  result.reserve(AText.size());
  // Pure ASCII needs no decoding: each byte maps to one byte.
  if (IsASCII(AText)) {
    for (char c : AText) result += static_cast<char>(MapCase(static_cast<unsigned char>(c), AUpper));
    return result;
  }
  size_t i = 0;
  while (i < AText.size()) {
    uint32_t cp;
    const int len = DecodeAt(AText, i, cp);
    if (len == 0) {
      // An invalid byte is kept as it is rather than replaced.
      result += AText[i];
      ++i;
      continue;
    }
    // The mapped character may take more or fewer bytes than its source, so the result can differ
    // in length from AText.
    AppendUTF8(result, MapCase(cp, AUpper));
    i += len;
  }
  return result;
}

// The lower-cased code point at APos for comparing; an invalid byte compares as
// a value of its own in the surrogate range, which no valid text produces.
uint32_t FoldedAt(std::string_view AText, size_t& APos) {
  uint32_t cp;
  const int len = DecodeAt(AText, APos, cp);
  if (len == 0) {
    // Byte 0xFF becomes 0xDCFF. The range is free because DecodeAt rejects encoded surrogates.
    cp = 0xDC00 + static_cast<unsigned char>(AText[APos]);
    ++APos;
    return cp;
  }
  APos += len;
  return MapCase(cp, false);
}

// Never 0, also for an invalid byte: the loops that add it to their position rely on that to end.
size_t StepSize(std::string_view AText, size_t APos) {
  uint32_t cp;
  const int len = DecodeAt(AText, APos, cp);
  return len == 0 ? 1 : static_cast<size_t>(len);
}

}  // namespace

bool IsASCII(std::string_view AText) {
  for (char c : AText)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

int32_t UTF8CodepointSize(std::string_view AText) {
  if (AText.empty()) return 0;
  return static_cast<int32_t>(StepSize(AText, 0));
}

uint32_t UTF8CodepointAt(std::string_view AText, int32_t& ASize) {
  if (AText.empty()) {
    ASize = 0;
    return 0;
  }
  uint32_t cp;
  const int len = DecodeAt(AText, 0, cp);
  if (len == 0) {
    ASize = 1;
    return kReplacement;
  }
  ASize = len;
  return cp;
}

std::string UnicodeToUTF8(uint32_t ACodePoint) {
  std::string result;
  AppendUTF8(result, ACodePoint);
  return result;
}

int64_t UTF8Length(std::string_view AText) {
  int64_t count = 0;
  for (size_t i = 0; i < AText.size(); i += StepSize(AText, i)) ++count;
  return count;
}

// Walks from the start, so the cost grows with AIndex. An index of 1 or less gives 0; in "é1"
// character 2 is at byte 2.
size_t UTF8CharToByteIndex(std::string_view AText, int64_t AIndex) {
  size_t i = 0;
  for (int64_t n = 1; n < AIndex && i < AText.size(); ++n) i += StepSize(AText, i);
  return i;
}

std::string UTF8Copy(std::string_view AText, int64_t AStart, int64_t ACount) {
  if (ACount <= 0) return {};
  // A start before the text is moved to 1 without shortening ACount: start -1 with count 2 gives
  // the first two characters.
  if (AStart < 1) AStart = 1;
  const size_t from = UTF8CharToByteIndex(AText, AStart);
  size_t to = from;
  for (int64_t n = 0; n < ACount && to < AText.size(); ++n) to += StepSize(AText, to);
  return std::string(AText.substr(from, to - from));
}

int64_t UTF8Pos(std::string_view ASearch, std::string_view AText, int64_t AStartPos) {
  // An empty search text counts as not found, although the comparison below would match it at
  // once.
  if (ASearch.empty()) return 0;
  if (AStartPos < 1) AStartPos = 1;
  size_t i = UTF8CharToByteIndex(AText, AStartPos);
  // n counts characters while i counts bytes. Testing only where a character starts keeps a hit
  // from beginning inside a sequence.
  for (int64_t n = AStartPos; i < AText.size(); ++n) {
    if (AText.compare(i, ASearch.size(), ASearch) == 0) return n;
    i += StepSize(AText, i);
  }
  return 0;
}

std::string UTF8UpperCase(std::string_view AText) {
  return MapText(AText, true);
}

std::string UTF8LowerCase(std::string_view AText) {
  return MapText(AText, false);
}

int UTF8CompareText(std::string_view A, std::string_view B) {
  size_t i = 0;
  size_t j = 0;
  while (i < A.size() && j < B.size()) {
    // Each text has its own byte position, since two forms of a letter may differ in length. The
    // first unequal pair decides; otherwise the text with characters left over is the greater.
    const uint32_t a = FoldedAt(A, i);
    const uint32_t b = FoldedAt(B, j);
    if (a != b) return a < b ? -1 : 1;
  }
  if (i < A.size()) return 1;
  if (j < B.size()) return -1;
  return 0;
}

size_t TsUTF8CaseHash::operator()(std::string_view AText) const noexcept {
  // FNV-1a over the folded code points.
  uint64_t h = 14695981039346656037ull;
  // Uses the same folding as UTF8CompareText, so texts that compare equal hash equally. Changing
  // one without the other would break lookups by name.
  for (size_t i = 0; i < AText.size();) {
    h ^= FoldedAt(AText, i);
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

int UTF8CompareStr(std::string_view A, std::string_view B) {
  const int c = A.compare(B);  // char_traits<char> compares as unsigned char
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int64_t FindInvalidUTF8Codepoint(std::string_view AText) {
  size_t i = 0;
  while (i < AText.size()) {
    // ASCII runs go eight bytes at a time.
    uint64_t word;
    // A set top bit in one of the eight bytes ends the run. memcpy is used because the position
    // need not be aligned for a 64-bit read.
    while (i + sizeof word <= AText.size() &&
           (std::memcpy(&word, AText.data() + i, sizeof word), (word & 0x8080808080808080u) == 0))
      i += sizeof word;
    if (i >= AText.size()) break;
    // Takes single ASCII bytes: the last few of the text, or those sharing a word with a non-ASCII
    // byte, such as the seven letters in "abcdefgé".
    if (static_cast<unsigned char>(AText[i]) < 0x80) {
      ++i;
      continue;
    }
    uint32_t cp;
    const int len = DecodeAt(AText, i, cp);
    if (len == 0) return static_cast<int64_t>(i);
    i += len;
  }
  return -1;
}

bool IsValidUTF8(std::string_view AText) {
  return FindInvalidUTF8Codepoint(AText) < 0;
}

std::u16string UTF8ToUTF16(std::string_view AText) {
  std::u16string result;
  result.reserve(AText.size());
  size_t i = 0;
  while (i < AText.size()) {
    uint32_t cp;
    const int len = DecodeAt(AText, i, cp);
    if (len == 0) {
      cp = kReplacement;
      i += 1;
    } else {
      i += len;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
      cp -= 0x10000;
      result += static_cast<char16_t>(0xD800 + (cp >> 10));
      result += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      result += static_cast<char16_t>(cp);
    }
  }
  return result;
}

std::string UTF16ToUTF8(std::u16string_view AText) {
  std::string result;
  result.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    uint32_t cp = AText[i];
    // A pair is joined only when a low surrogate really follows; the index check comes first so
    // that the last unit reads nothing beyond the end.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < AText.size() && AText[i + 1] >= 0xDC00 &&
        AText[i + 1] <= 0xDFFF) {
      // The reverse of UTF8ToUTF16: D83D DE00 gives 0xF400 + 0x200 + 0x10000 = U+1F600. The extra
      // step of i skips the low surrogate.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (AText[i + 1] - 0xDC00);
      ++i;
    }
    AppendUTF8(result, cp);  // a lone surrogate becomes U+FFFD
  }
  return result;
}

bool IsValidUTF8Start(std::string_view AText) {
  size_t i = 0;
  while (i < AText.size()) {
    const auto b = static_cast<unsigned char>(AText[i]);
    size_t len = 1;
    if (b >= 0xC2 && b <= 0xDF)
      len = 2;
    else if (b >= 0xE0 && b <= 0xEF)
      len = 3;
    else if (b >= 0xF0 && b <= 0xF4)
      len = 4;
    else if (b >= 0x80)
      return false;
    if (i + len > AText.size()) {
      // Cut off by the end of the sample: what there is must still fit.
      for (size_t k = i + 1; k < AText.size(); ++k)
        if ((static_cast<unsigned char>(AText[k]) & 0xC0) != 0x80) return false;
      return true;
    }
    // The lead byte gave only the length; the full check also rejects bad continuation bytes,
    // overlong forms and surrogates.
    if (!IsValidUTF8(AText.substr(i, len))) return false;
    i += len;
  }
  return true;
}

bool ReplaceInvalidUTF8(std::string& AText) {
  bool ok = true;
  size_t from = 0;
  // Everything before an invalid byte is valid, so the search goes on behind it.
  while (from < AText.size()) {
    const int64_t p = FindInvalidUTF8Codepoint(std::string_view(AText).substr(from));
    if (p < 0) break;
    AText[from + static_cast<size_t>(p)] = '?';
    from += static_cast<size_t>(p) + 1;
    ok = false;
  }
  return ok;
}

}  // namespace celvane
