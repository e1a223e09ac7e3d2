#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/dozUnreadParts.h"

namespace celvane::testing {
namespace {

TEST(UnreadParts, OneLineNamesEveryKindWithItsCount) {
  const struct {
    std::vector<std::pair<TsUnreadKind, int64_t>> Counts;
    const char* Message;
  } cases[] = {
      {{}, ""},
      {{{ukPicture, 0}}, ""},
      {{{ukPicture, 12}, {ukChart, 2}, {ukChart, 1}},
       "This workbook holds 3 charts and 12 pictures that are not read; saving will not keep them."},
      {{{ukPicture, 1}}, "This workbook holds a picture that is not read; saving will not keep it."},
      {{{ukVBAProject, 1}, {ukPivotTable, 2}},
       "This workbook holds 2 pivot tables and a VBA project that are not read; saving will not keep them."},
      {{{ukConditionalFormat, 1}, {ukEmbeddedObject, 1}, {ukChart, 3}, {ukTable, 4}},
       "This workbook holds 3 charts, an embedded object, 4 tables and a conditional format that are not "
       "read; saving will not keep them."},
  };
  for (const auto& c : cases) {
    TsUnreadParts parts;
    for (const auto& [kind, count] : c.Counts) parts.Count(kind, count);
    EXPECT_EQ(parts.Message(), c.Message);
    const std::string log = "first\n" + parts.Message() + "\nlast";
    EXPECT_EQ(FindUnreadPartsMessage(log), c.Message);
  }
}

}  // namespace
}  // namespace celvane::testing
