/*
 * Checks the conversion of decimal text to double against the correctly rounded value, down to the
 * last bit. Chosen edge cases and a long run of generated numbers go through one helper that
 * compares with the C library. The stricter plain-decimal reader is then compared with
 * TryStrToFloat, which the earlier tests have checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "runtime/FloatText.h"

namespace celvane::testing {
namespace {

// The C library's conversion is correctly rounded, so it is the reference for
// every text that both accept.
double Reference(const std::string& AText) {
  return std::strtod(AText.c_str(), nullptr);
}

// The sign bit is compared separately because -0.0 == 0.0 holds, so EXPECT_EQ alone would miss a
// lost minus in "-0".
void ExpectSameAsReference(const std::string& AText) {
  double value = 12345;
  ASSERT_TRUE(TryStrToFloat(AText, value, '.')) << AText;
  const double expected = Reference(AText);
  EXPECT_EQ(value, expected) << AText;
  EXPECT_EQ(std::signbit(value), std::signbit(expected)) << AText;
}

TEST(FloatParse, MatchesTheCorrectlyRoundedValue) {
  // 9007199254740993 is 2^53 + 1, exactly halfway between two doubles, and must round to the even
  // one, ...992. 1e22 is the largest power of ten a double holds exactly, so 1e23 needs real
  // rounding. The two longest exponents mark the smallest and largest positive doubles.
  for (const char* text : {"0",
                           "-0",
                           "0.0001",
                           "-12.5",
                           "1.0038",
                           "0.1",
                           "0.3",
                           "123456789012345",
                           "999999999999999",
                           "1234567890123456",
                           "9007199254740993",
                           "0.000000000000000000001",
                           "1e22",
                           "1e23",
                           "12e-22",
                           "1.5e-7",
                           "123456789012345e7",
                           "4.9406564584124654e-324",
                           "1.7976931348623157e308",
                           "007",
                           "5.",
                           ".5"}) {
    ExpectSameAsReference(text);
  }
}

TEST(FloatParse, RandomDecimalsMatchTheCorrectlyRoundedValue) {
  // The fixed seed yields the same texts on each run, so a failure can be repeated.
  std::mt19937_64 random(20261215);
  for (int i = 0; i < 20000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 19);
    std::string mantissa;
    for (int d = 0; d < digits; ++d) mantissa += static_cast<char>('0' + random() % 10);
    // The point may fall before the first digit or after the last: with "123", 0 gives ".123" and
    // 3 gives "123" or "123.".
    const size_t point = random() % (mantissa.size() + 1);
    std::string text = (random() % 2 ? "-" : "") + mantissa.substr(0, point);
    if (point < mantissa.size() || random() % 2) text += "." + mantissa.substr(point);
    // Exponents from -30 to 30, on about a third of the texts.
    if (random() % 3 == 0) text += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
    if (text == "-." || text == "." || text.find_first_of("0123456789") == std::string::npos) continue;
    // Puts a zero before a leading point, behind the minus if there is one: "-.5" becomes "-0.5".
    if (text.front() == '.' || text.substr(0, 2) == "-.") text.insert(text.front() == '-' ? 1 : 0, "0");
    ExpectSameAsReference(text);
    // A failed ASSERT in the helper leaves only the helper, so the loop has to stop itself after
    // the first bad text.
    if (HasFailure()) return;
  }
}

TEST(FloatParse, PlainDecimalsOnly) {
  struct Case {
    const char* Text;
    char Separator;
    bool Plain;
    // Always written with a point, whatever Separator is: "2,5" is compared with "2.5". Empty for
    // refused texts, where the loop moves on before using it.
    const char* Same;  // the text TryStrToFloat gives the same value for
  } cases[] = {
      {"42", '.', true, "42"},
      {"-0.0001", '.', true, "-0.0001"},
      {"2,5", ',', true, "2.5"},
      {"5.", '.', true, "5"},
      {".5", '.', true, "0.5"},
      {"1234567890123456789012.5", '.', true, "1234567890123456789012.5"},  // past the exact digits
      {"0.30000000000000004441", '.', true, "0.30000000000000004441"},
      {"2.5", ',', false, ""},
      {"+1", '.', false, ""},
      {" 1", '.', false, ""},
      {"1e5", '.', false, ""},
      {"-", '.', false, ""},
      {".", '.', false, ""},
      {"", '.', false, ""},
      {"1.2.3", '.', false, ""},
      {"--1", '.', false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    double value = 0;
    ASSERT_EQ(TryPlainDecimalToFloat(c.Text, value, c.Separator), c.Plain);
    if (!c.Plain) continue;
    double expected = 0;
    ASSERT_TRUE(TryStrToFloat(c.Same, expected, '.'));
    EXPECT_EQ(value, expected);
    EXPECT_EQ(std::signbit(value), std::signbit(expected));
  }
}

}  // namespace
}  // namespace celvane::testing
