#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/dozTypes.h"

namespace celvane {
namespace {

// Lengths around the seven bytes that fit in the record, and texts with zero
// bytes, which must not be taken for the end or for an empty text.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = {"",
                                                 "a",
                                                 "abcdef",
                                                 "abcdefg",
                                                 "abcdefgh",
                                                 std::string(7, '\0'),
                                                 "ab\0cd",
                                                 "€uro",
                                                 "Customer 1234, region 12",
                                                 std::string(300, 'x'),
                                                 std::string("\0\0\0\0\0\0\0\0", 8)};
  return texts;
}

TEST(CellText, EveryLengthSurvivesAssignmentCopyAndMoveBetweenForms) {
  for (const std::string& a : Texts()) {
    for (const std::string& b : Texts()) {
      SCOPED_TRACE(::testing::Message() << a.size() << " then " << b.size());
      TsCellText t;
      t = a;
      EXPECT_EQ(t.View(), a);
      EXPECT_EQ(t.size(), a.size());
      EXPECT_EQ(t.empty(), a.empty());
      t = b;
      EXPECT_EQ(t.View(), b);
      EXPECT_EQ(t.c_str()[b.size()], '\0');
      EXPECT_EQ(t.Str(), b);

      TsCellText copy = t;
      t = a;
      EXPECT_EQ(copy.View(), b);
      TsCellText moved = std::move(copy);
      EXPECT_EQ(moved.View(), b);
      EXPECT_TRUE(copy.empty());
      moved = std::move(t);
      EXPECT_EQ(moved.View(), a);
      moved.clear();
      EXPECT_TRUE(moved.empty());
    }
  }
}

TEST(CellText, AssigningAPartOfItselfKeepsThatPart) {
  for (const std::string& a : Texts()) {
    for (size_t from : {size_t{0}, size_t{1}, a.size() / 2}) {
      if (from > a.size()) continue;
      TsCellText t;
      t = a;
      t = t.View().substr(from);
      EXPECT_EQ(t.View(), std::string_view(a).substr(from)) << a.size() << " from " << from;
    }
  }
}

}  // namespace
}  // namespace celvane
