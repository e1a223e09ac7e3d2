#pragma once
// ASCII text helpers of the run-time (case folding of A-Z only, as the design's
// "ASCII case" rules ask; Unicode rules are in Utf8.h).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace celvane {

std::string UpperCase(std::string_view AText);
std::string LowerCase(std::string_view AText);
int CompareText(std::string_view A, std::string_view B);
bool SameText(std::string_view A, std::string_view B);
bool StartsText(std::string_view APrefix, std::string_view AText);
bool EndsText(std::string_view ASuffix, std::string_view AText);

// Removes characters <= ' ' at the ends.
std::string Trim(std::string_view AText);
std::string TrimLeft(std::string_view AText);
std::string TrimRight(std::string_view AText);

// 1-based byte position of ASub in AText from AFrom on, 0 when absent.
size_t Pos(std::string_view ASub, std::string_view AText, size_t AFrom = 1);
std::string StringReplaceAll(std::string_view AText, std::string_view AOld, std::string_view ANew,
                             bool AIgnoreCase = false);
std::string DupeString(std::string_view AText, size_t ACount);
// AText with its control characters (but tab, line feed and carriage return)
// written as \xNN, so that a message quoting a file's bytes shows them all.
std::string EscapeControlChars(std::string_view AText);

// Hash and equality of texts without regard to ASCII case, for hashed lookups
// by name (any std::string_view finds a std::string key).
struct TsAsciiCaseHash {
  using is_transparent = void;
  size_t operator()(std::string_view AText) const noexcept;
};
struct TsAsciiCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view A, std::string_view B) const noexcept { return SameText(A, B); }
};

}  // namespace celvane
