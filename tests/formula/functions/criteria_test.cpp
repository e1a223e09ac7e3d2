// The criteria pattern on its own; the conditional aggregates have their cases in tests/data/formula.
#include <gtest/gtest.h>

#include "formula/functions/func_criteria.h"

namespace celvane::functest {

namespace {

// Runs MatchesCriteriaPattern over pairs of pattern and text. A pattern must cover the whole text,
// letter case is ignored, and a tilde makes the following wildcard or tilde literal.
TEST(BuiltInCriteriaPattern, MatchesWholeTextWithWildcards) {
  struct TCase {
    const char* Pattern;
    const char* Text;
    bool Matches;
  };
  // For "a*b*c" against "abcbc" the second star has to take "cb", because stopping at the first c
  // leaves text over. The last row has many stars and no b, which is costly for a matcher that
  // retries every split.
  const TCase cases[] = {
      {"a*", "abc", true},
      {"a?c", "abc", true},
      {"ab", "abc", false},
      {"*rry", "cherry", true},
      {"*rry", "apple", false},
      {"*ab", "aab", true},
      {"a*b*c", "abcbc", true},
      {"a*b*c", "abcb", false},
      {"a~*c", "a*c", true},
      {"a~*c", "abc", false},
      {"~?", "?", true},
      {"~?", "a", false},
      {"~~", "~", true},
      {"ABC", "abc", true},
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
      {"?", "", false},
      {"ä?", "ÄB", true},
      {"?", "ß", true},
      {"a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(MatchesCriteriaPattern(c.Pattern, c.Text), c.Matches) << c.Pattern << " against " << c.Text;
}

}  // namespace

}  // namespace celvane::functest
