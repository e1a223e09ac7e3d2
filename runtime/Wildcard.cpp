#include "runtime/Wildcard.h"

#include <cstdint>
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

}  // namespace

bool MatchesMask(std::string_view AText, std::string_view AMask) {
  const std::vector<uint32_t> text = FoldedCodepoints(AText);
  const std::vector<uint32_t> mask = FoldedCodepoints(AMask);
  // Greedy matching that remembers only the last "*": when a later literal
  // fails, that star takes one more character and matching resumes behind it.
  // Earlier stars never need to be revisited, so the work is at most
  // text length x mask length and no recursion happens.
  size_t t = 0;
  size_t m = 0;
  size_t starMask = SIZE_MAX;
  size_t starText = 0;
  while (t < text.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starText = t;
    } else if (m < mask.size() && (mask[m] == '?' || mask[m] == text[t])) {
      ++m;
      ++t;
    } else if (starMask != SIZE_MAX) {
      m = starMask + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace celvane
