/*
 * Checks matching of a whole text against a mask in which a star stands for a run of characters,
 * possibly none, and a question mark for exactly one. A table covers the results, and a second
 * test covers the running time.
 */
#include "runtime/Wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace celvane {
namespace {

TEST(Wildcard, WholeTextMatchWithoutRegardToCase) {
  // In "m*iss*ppi" against "mississippi" the first star takes nothing and the second takes "issi".
  const struct {
    std::string text;
    std::string mask;
    bool match;
  } cases[] = {
      {"abc", "a*c", true},
      {"ac", "a*c", true},
      {"ab", "a*c", false},
      {"abcx", "a*c", false},
      {"ABC", "a?c", true},
      {"abc", "??", false},
      {"abc", "???", true},
      {"", "*", true},
      {"", "", true},
      {"a", "", false},
      {"", "?", false},
      {"abc", "*b*", true},
      {"abc", "**c", true},
      {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*ppx", false},
      {"mississippi", "*sip*", true},
      {"a*b", "a*b", true},
      {"Report.TXT", "*.txt", true},
      {"x.txt.bak", "*.txt", false},
      {"\xC3\xA9t\xC3\xA9", "?t?", true},  // one "?" per character, not per byte
      {"\xC3\xA9t\xC3\xA9", "??t??", false},
      {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", true},  // Unicode case folding
      {"\xE2\x82\xAC 5", "\xE2\x82\xAC*", true},
      {"\xFF", "\xFE", false},  // distinct invalid bytes stay distinct
      {"\xFF", "?", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.text, c.mask), c.match) << c.text << " / " << c.mask;
}

// Backtracking over every star would take exponential time here.
TEST(Wildcard, ManyStarsStayFast) {
  const std::string text(5000, 'a');
  // The text has no "b", so the match fails only at the end of the mask, after many ways to share
  // out the letters among the stars.
  EXPECT_FALSE(MatchesMask(text, "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
  EXPECT_TRUE(MatchesMask(text + "b", "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
}

}  // namespace
}  // namespace celvane
