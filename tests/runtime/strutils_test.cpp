/*
 * Checks the string helpers for case, trimming, searching and replacing with direct calls and
 * small tables. Bytes above 127 appear among the inputs because these helpers work on bytes and
 * must leave such bytes unchanged.
 */
#include "runtime/StrUtils.h"

#include <gtest/gtest.h>

namespace celvane {
namespace {

TEST(StrUtilsCase, FoldsOnlyASCIILetters) {
  EXPECT_EQ(UpperCase("aZ\xC3\xA9-q"), "AZ\xC3\xA9-Q");
  // "@" and "[" are the neighbours of A and Z in ASCII, so a range that is one too wide would
  // change them.
  EXPECT_EQ(LowerCase("AbC\xC3\x89@["), "abc\xC3\x89@[");
  EXPECT_TRUE(SameText("Sheet1", "sHEET1"));
  EXPECT_FALSE(SameText("\xC3\xA9", "\xC3\x89"));
  EXPECT_FALSE(SameText("abc", "abcd"));
  EXPECT_TRUE(StartsText("SHE", "sheet"));
  EXPECT_FALSE(StartsText("sheets", "sheet"));
  EXPECT_TRUE(EndsText(".XLSX", "book.xlsx"));
  EXPECT_FALSE(EndsText("book.xlsx", ".xlsx"));
}

TEST(StrUtilsCase, CompareTextOrdersFoldedBytes) {
  const struct {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"abc", "ABC", 0}, {"a", "B", -1}, {"B", "a", 1},        {"ab", "abc", -1},
      {"", "", 0},       {"_", "a", -1}, {"\xC3\xA9", "z", 1},  // bytes compare unsigned
  };
  for (const auto& c : cases) {
    const int r = CompareText(c.a, c.b);
    // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before comparing.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
  }
}

TEST(StrUtilsTrim, RemovesControlsAndBlanksOnly) {
  EXPECT_EQ(Trim(" \t\r\n x y \x01"), "x y");
  EXPECT_EQ(TrimLeft("  x "), "x ");
  EXPECT_EQ(TrimRight("  x \n"), "  x");
  EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");  // bytes above 127 are text, not blanks
  EXPECT_EQ(Trim("   "), "");
}

TEST(StrUtilsSearch, PosCountsFromOne) {
  const struct {
    const char* sub;
    const char* text;
    size_t from;
    size_t pos;
  } cases[] = {
      {"b", "abcb", 1, 2}, {"b", "abcb", 3, 4},   {"b", "abcb", 5, 0},  {"", "abc", 1, 0},
      {"c", "abc", 0, 0},  {"abcd", "abc", 1, 0}, {"cb", "abcb", 1, 3},
  };
  // A result of 0 means not found, which is free for that use as positions start at 1.
  for (const auto& c : cases) EXPECT_EQ(Pos(c.sub, c.text, c.from), c.pos) << c.sub << " in " << c.text;
}

TEST(StrUtilsSearch, ReplaceAllLeftToRightWithoutRescanning) {
  EXPECT_EQ(StringReplaceAll("aAa", "a", "x"), "xAx");
  EXPECT_EQ(StringReplaceAll("aAa", "a", "x", true), "xxx");
  // The first two letters are replaced and the search goes on behind them, so one "a" is left
  // over.
  EXPECT_EQ(StringReplaceAll("aaa", "aa", "b"), "ba");
  // The replacement contains the pattern, so scanning it again would never end.
  EXPECT_EQ(StringReplaceAll("a-a", "a", "aa"), "aa-aa");
  EXPECT_EQ(StringReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(StringReplaceAll("SUM(a1)", "a1", "B2", true), "SUM(B2)");
  EXPECT_EQ(DupeString("ab", 3), "ababab");
  EXPECT_EQ(DupeString("ab", 0), "");
}

}  // namespace
}  // namespace celvane
