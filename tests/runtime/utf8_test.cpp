#include "runtime/Utf8.h"

#include <gtest/gtest.h>

namespace celvane {
namespace {

// a (1 byte), e acute (2), euro sign (3), grinning face (4): 10 bytes, 4 characters.
const std::string kMixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";

TEST(Utf8Positions, LengthCopyAndByteIndexCountCodePoints) {
  EXPECT_EQ(UTF8Length(kMixed), 4);
  EXPECT_EQ(UTF8Length(""), 0);
  EXPECT_EQ(UTF8Copy(kMixed, 2, 2), "\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(UTF8Copy(kMixed, 0, 2), "a\xC3\xA9");  // a start before 1 counts from 1
  EXPECT_EQ(UTF8Copy(kMixed, 3, 100), "\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(UTF8Copy(kMixed, 5, 1), "");
  EXPECT_EQ(UTF8Copy(kMixed, 1, 0), "");
  EXPECT_EQ(UTF8CharToByteIndex(kMixed, 1), 0u);
  EXPECT_EQ(UTF8CharToByteIndex(kMixed, 3), 3u);
  EXPECT_EQ(UTF8CharToByteIndex(kMixed, 4), 6u);
  EXPECT_EQ(UTF8CharToByteIndex(kMixed, 9), 10u);
}

TEST(Utf8Positions, PosReturnsCharacterPositionFromStart) {
  const std::string text = kMixed + "\xE2\x82\xAC";  // euro at characters 3 and 5
  EXPECT_EQ(UTF8Pos("\xE2\x82\xAC", text), 3);
  EXPECT_EQ(UTF8Pos("\xE2\x82\xAC", text, 4), 5);
  EXPECT_EQ(UTF8Pos("\xE2\x82\xAC", text, 6), 0);
  EXPECT_EQ(UTF8Pos("x", text), 0);
  EXPECT_EQ(UTF8Pos("", text), 0);
}

TEST(Utf8Codepoints, DecodeAndEncode) {
  int32_t size = -1;
  EXPECT_EQ(UTF8CodepointAt("\xE2\x82\xAC!", size), 0x20ACu);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(UTF8CodepointAt("\xE2\x82", size), 0xFFFDu);  // truncated
  EXPECT_EQ(size, 1);
  EXPECT_EQ(UTF8CodepointSize("\xF0\x9F\x98\x80"), 4);
  EXPECT_EQ(UTF8CodepointSize("\xC0\xAF"), 1);  // overlong
  EXPECT_EQ(UTF8CodepointSize(""), 0);
  EXPECT_EQ(UnicodeToUTF8(0x41), "A");
  EXPECT_EQ(UnicodeToUTF8(0xE9), "\xC3\xA9");
  EXPECT_EQ(UnicodeToUTF8(0x20AC), "\xE2\x82\xAC");
  EXPECT_EQ(UnicodeToUTF8(0x1F600), "\xF0\x9F\x98\x80");
  EXPECT_EQ(UnicodeToUTF8(0x110000), "\xEF\xBF\xBD");
  EXPECT_EQ(UnicodeToUTF8(0xD800), "\xEF\xBF\xBD");
}

struct InvalidCase {
  const char* name;
  std::string text;
  int64_t index;
};

TEST(Utf8Validation, FindsFirstInvalidByte) {
  const InvalidCase cases[] = {
      {"ascii", "abc", -1},
      {"all widths", kMixed, -1},
      {"largest code point", "\xF4\x8F\xBF\xBF", -1},
      {"overlong two bytes", "\xC0\x80", 0},
      {"overlong three bytes", "a\xE0\x80\x80", 1},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0},
      {"surrogate", "ab\xED\xA0\x80", 2},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
      {"truncated at end", "ab\xE2\x82", 2},
      {"truncated before ascii", "\xF0\x9F\x98x", 0},
      {"stray continuation", "a\x80", 1},
      {"byte FF after valid", "\xC3\xA9\xFF", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindInvalidUTF8Codepoint(c.text), c.index) << c.name;
    EXPECT_EQ(IsValidUTF8(c.text), c.index < 0) << c.name;
  }
}

// ASCII is checked a word at a time: a bad byte or a character must be found at
// every place inside, across and after those words.
TEST(Utf8Validation, FindsBytesAtEveryPlaceOfLongAsciiRuns) {
  for (size_t length = 1; length <= 24; ++length) {
    for (size_t at = 0; at < length; ++at) {
      std::string text(length, 'a');
      text[at] = '\xFF';
      EXPECT_EQ(FindInvalidUTF8Codepoint(text), static_cast<int64_t>(at)) << length << " " << at;
      text[at] = 'b';
      text.insert(at, "\xC3\xA9");
      EXPECT_EQ(FindInvalidUTF8Codepoint(text), -1) << length << " " << at;
      text.erase(at + 1, 1);  // the lead byte alone
      EXPECT_EQ(FindInvalidUTF8Codepoint(text), static_cast<int64_t>(at)) << length << " " << at;
    }
  }
}

TEST(Utf8Case, SimpleUnicodeMapping) {
  // Latin-1, Latin Extended (y diaeresis maps outside Latin-1), Greek, Cyrillic.
  EXPECT_EQ(UTF8UpperCase("abc \xC3\xA4\xC3\xB6\xC3\xBC \xC3\xBF"), "ABC \xC3\x84\xC3\x96\xC3\x9C \xC5\xB8");
  EXPECT_EQ(UTF8UpperCase("\xCF\x83\xCE\xB1"), "\xCE\xA3\xCE\x91");
  EXPECT_EQ(UTF8LowerCase("\xD0\x9F\xD0\xA0\xD0\x98"), "\xD0\xBF\xD1\x80\xD0\xB8");
  EXPECT_EQ(UTF8LowerCase("MiXeD \xC3\x80\xC3\x89"), "mixed \xC3\xA0\xC3\xA9");
  // Sharp s has no simple upper-case form and stays.
  EXPECT_EQ(UTF8UpperCase("stra\xC3\x9F"
                          "e"),
            "STRA\xC3\x9F"
            "E");
  // Invalid bytes are kept, the rest is still mapped.
  EXPECT_EQ(UTF8UpperCase("a\xFF\xC3\xA9"), "A\xFF\xC3\x89");
}

TEST(Utf8Compare, TextIgnoresCaseStrComparesBytes) {
  EXPECT_EQ(UTF8CompareText("\xC3\x84"
                            "BC",
                            "\xC3\xA4"
                            "bc"),
            0);
  EXPECT_TRUE(UTF8SameText("\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8"));
  EXPECT_LT(UTF8CompareText("a", "B"), 0);
  EXPECT_GT(UTF8CompareStr("a", "B"), 0);
  EXPECT_GT(UTF8CompareText("abc", "AB"), 0);
  EXPECT_LT(UTF8CompareText("ab", "ABC"), 0);
  // Compared by code point: e acute (U+00E9) after f, though its lead byte is not ASCII.
  EXPECT_GT(UTF8CompareText("\xC3\x89", "f"), 0);
  EXPECT_LT(UTF8CompareStr("z", "\xC3\xA9"), 0);  // bytes compare unsigned
  EXPECT_EQ(UTF8CompareStr("abc", "abc"), 0);
  EXPECT_NE(UTF8CompareText("a\xFF", "a\xFE"), 0);
}

TEST(Utf8Utf16, SurrogatePairsAndReplacement) {
  const std::u16string wide = UTF8ToUTF16(kMixed);
  EXPECT_EQ(wide, (std::u16string{u'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00}));
  EXPECT_EQ(UTF16ToUTF8(wide), kMixed);
  EXPECT_EQ(UTF16ToUTF8(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx");
  EXPECT_EQ(UTF16ToUTF8(std::u16string{0xDE00}), "\xEF\xBF\xBD");
  EXPECT_EQ(UTF8ToUTF16("a\xFF"), (std::u16string{u'a', 0xFFFD}));
}

}  // namespace
}  // namespace celvane
