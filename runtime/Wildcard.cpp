#include "runtime/Wildcard.h"

#include <cstdint>
#include <type_traits>
#include <vector>

#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Code points of the lower-cased text. A byte that starts no valid sequence
// becomes a value above U+10FFFF of its own, so that two different invalid
// bytes never match each other (the decoder reports both as U+FFFD).
std::vector<uint32_t> FoldedCodepoints(std::string_view AText) {
  const std::string lower = UTF8LowerCase(AText);
  std::vector<uint32_t> result;
  result.reserve(lower.size());
  std::string_view rest = lower;
  while (!rest.empty()) {
    int32_t size = 1;
    uint32_t cp = UTF8CodepointAt(rest, size);
    if (size <= 1) {
      const auto byte = static_cast<unsigned char>(rest[0]);
      size = 1;
      if (byte >= 0x80) cp = 0x110000u + byte;
    }
    result.push_back(cp);
    rest.remove_prefix(static_cast<size_t>(size));
  }
  return result;
}

// Greedy matching that remembers only the last "*": when a later literal
// fails, that star takes one more character and matching resumes behind it.
// Earlier stars never need to be revisited, so the work is at most
// text length x mask length and no recursion happens. AFold maps a text
// element to the form the mask is written in.
template <typename TText, typename TMask, typename TFold>
bool GreedyMatch(const TText& AText, const TMask& AMask, TFold AFold) {
  using TChar = std::decay_t<decltype(AMask[0])>;
  const TChar star = '*';
  const TChar any = '?';
  size_t t = 0;
  size_t m = 0;
  size_t starMask = SIZE_MAX;
  size_t starText = 0;
  while (t < AText.size()) {
    if (m < AMask.size() && AMask[m] == star) {
      starMask = m++;
      starText = t;
    } else if (m < AMask.size() && (AMask[m] == any || AMask[m] == AFold(AText[t]))) {
      ++m;
      ++t;
    } else if (starMask != SIZE_MAX) {
      m = starMask + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (m < AMask.size() && AMask[m] == star) ++m;
  return m == AMask.size();
}

}  // namespace

bool MatchesMask(std::string_view AText, std::string_view AMask) {
  return GreedyMatch(FoldedCodepoints(AText), FoldedCodepoints(AMask), [](uint32_t c) { return c; });
}

bool MatchesLowerAsciiMask(std::string_view AText, std::string_view ALowerMask) {
  return GreedyMatch(AText, ALowerMask,
                     [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
}

}  // namespace celvane
