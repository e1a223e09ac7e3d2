#pragma once
// UTF-8 text routines. Character positions are code points, 1-based where the
// callers count like the design does (UTF8Copy, UTF8Pos).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace celvane {

// Length in bytes of the sequence starting at AText[0] (1 for an invalid or
// truncated sequence, 0 for an empty view).
int32_t UTF8CodepointSize(std::string_view AText);
// Decodes the code point at AText[0]; invalid bytes give U+FFFD with size 1.
uint32_t UTF8CodepointAt(std::string_view AText, int32_t& ASize);
std::string UnicodeToUTF8(uint32_t ACodePoint);

int64_t UTF8Length(std::string_view AText);
// Copy of ACount characters starting at character AStart (1-based); out-of-range parts are clipped.
std::string UTF8Copy(std::string_view AText, int64_t AStart, int64_t ACount);
// Byte offset of character AIndex (1-based); the byte length when beyond the end.
size_t UTF8CharToByteIndex(std::string_view AText, int64_t AIndex);
// 1-based character position of the first ASearch in AText at or after character
// AStartPos; 0 when not found.
int64_t UTF8Pos(std::string_view ASearch, std::string_view AText, int64_t AStartPos = 1);

// Unicode simple case mapping.
std::string UTF8UpperCase(std::string_view AText);
std::string UTF8LowerCase(std::string_view AText);
// Unicode case-insensitive comparison: <0, 0, >0.
int UTF8CompareText(std::string_view A, std::string_view B);
inline bool UTF8SameText(std::string_view A, std::string_view B) {
  return UTF8CompareText(A, B) == 0;
}
// Hash and equality that agree with UTF8SameText, for hashed lookups by name.
struct TsUTF8CaseHash {
  using is_transparent = void;
  size_t operator()(std::string_view AText) const noexcept;
};
struct TsUTF8CaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view A, std::string_view B) const noexcept { return UTF8SameText(A, B); }
};
// Byte-wise comparison: <0, 0, >0.
int UTF8CompareStr(std::string_view A, std::string_view B);

// Byte index of the first byte that starts no valid UTF-8 sequence (overlong
// forms, surrogates and values above U+10FFFF are invalid); -1 when all is valid.
int64_t FindInvalidUTF8Codepoint(std::string_view AText);
bool IsValidUTF8(std::string_view AText);
// Valid UTF-8, except that a sequence cut off by the end of the text counts as
// whole: the text may be the start of a longer one.
bool IsValidUTF8Start(std::string_view AText);
// Every byte that starts no valid sequence becomes "?"; True when none did.
bool ReplaceInvalidUTF8(std::string& AText);
// No byte of the text is 0x80 or above.
bool IsASCII(std::string_view AText);

// UTF-16 (native order) for the formats that store it.
std::u16string UTF8ToUTF16(std::string_view AText);
std::string UTF16ToUTF8(std::u16string_view AText);

}  // namespace celvane
