/*
 * Checks the one-line notice about workbook contents that are not read. TsUnreadParts adds up
 * counts by kind, Message puts them into a sentence, and FindUnreadPartsMessage finds that
 * sentence again in a longer log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/text/dozUnreadParts.h"

namespace celvane::testing {
namespace {

TEST(UnreadParts, OneLineNamesEveryKindWithItsCount) {
  // Counts of one kind add up (2 + 1 = 3 charts), zero counts are left out, and charts come before
  // pictures in whatever order they were counted.
  const struct {
    std::vector<std::pair<TsUnreadKind, int64_t>> Counts;
    const char* Message;
  } cases[] = {
      {{}, ""},
      {{{ukPicture, 0}}, ""},
      {{{ukPicture, 12}, {ukChart, 2}, {ukChart, 1}},
       "This workbook holds 3 charts and 12 pictures that are not read; saving will not keep them."},
      {{{ukPicture, 1}}, "This workbook holds 1 picture that is not read; saving will not keep it."},
      {{{ukConditionalFormat, 1}, {ukPicture, 4}, {ukChart, 1}},
       "This workbook holds 1 chart, 4 pictures and 1 conditional format that are not read; saving will not "
       "keep them."},
  };
  for (const auto& c : cases) {
    TsUnreadParts parts;
    for (const auto& [kind, count] : c.Counts) parts.Count(kind, count);
    EXPECT_EQ(parts.Message(), c.Message);
    // With nothing counted, the middle line is empty and the search must find nothing.
    const std::string log = "first\n" + parts.Message() + "\nlast";
    EXPECT_EQ(FindUnreadPartsMessage(log), c.Message);
  }
}

}  // namespace
}  // namespace celvane::testing
