// Text functions beside their cases: the printf-like pattern on its own. Lengths and positions
// count characters, not UTF-8 bytes.
#include <gtest/gtest.h>

#include "formula/dozFunc.h"
#include "formula/functions/func_textformat.h"

namespace celvane::functest {

namespace {

// The printf-like form on its own, where the flags and conversions meet.
TEST(TextPrintfPattern, RendersOneFloatingConversion) {
  struct TCase {
    double Value;
    const char* Pattern;
    const char* Expected;
  };
  // A sign counts within the width, so %08.3f leaves one zero fewer for -3.14159. %g turns to
  // exponent form below 1e-4 or when the exponent reaches the precision of 6: 0.0001234 stays
  // plain, 1234567 with exponent 6 does not. The # flag keeps trailing zeros or a bare point.
  const TCase cases[] = {
      {3.14159, "%08.3f", "0003.142"},
      {-3.14159, "%08.3f", "-003.142"},
      {3.14159, "%+.1e", "+3.1e+00"},
      {-31415.9, "%.3e", "-3.142e+04"},
      {2.5, "%-6.1f|", "2.5   |"},
      {2.5, "%6.1f", "   2.5"},
      {2.5, "% .1f", " 2.5"},
      {0.0001234, "%g", "0.0001234"},
      {0.00001234, "%g", "1.234e-05"},
      {1234567, "%g", "1.23457e+06"},
      {100, "%g", "100"},
      {100, "%#g", "100.000"},
      {1.5, "%.0e", "2e+00"},
      {3, "%#.0f", "3."},
      {1e300, "%.3g", "1e+300"},
      {12.5, "100%% of %f", "100% of 12.500000"},
  };
  for (const TCase& c : cases) {
    std::string text;
    ASSERT_TRUE(FormatPrintfPattern(c.Value, c.Pattern, DefaultFormatSettings(), text)) << c.Pattern;
    EXPECT_EQ(text, c.Expected) << c.Pattern;
  }
}

TEST(TextPrintfPattern, RejectsWhatIsNotExactlyOneFloatingConversion) {
  // %*f would take its width from a further argument, %% converts no value, %5 ends before its
  // conversion and %.1234f has a four-digit precision.
  for (const char* pattern : {"%d", "%x", "%s", "%p", "%*f", "%", "abc%", "%%", "%f%f", "%.1234f", "%5"}) {
    // Preset to show that a refused pattern leaves the output as it was.
    std::string text = "unchanged";
    EXPECT_FALSE(FormatPrintfPattern(1.5, pattern, DefaultFormatSettings(), text)) << pattern;
    EXPECT_EQ(text, "unchanged") << pattern;
  }
}

TEST(TextPrintfPattern, TheLargestAllowedFieldsFitTheirBuffers) {
  std::string text;
  ASSERT_TRUE(FormatPrintfPattern(-1.7e308, "%.999f", DefaultFormatSettings(), text));
  // Minus sign, 309 digits before the point, the point and 999 decimals: 1310 characters.
  EXPECT_EQ(text.size(), 1u + 309u + 1u + 999u);
  // %g drops trailing zeros and this value has fewer than 999 significant digits, so the width
  // decides the length.
  ASSERT_TRUE(FormatPrintfPattern(1e-300, "%999.999g", DefaultFormatSettings(), text));
  EXPECT_EQ(text.size(), 999u);
}

TEST(TextPrintfPattern, UsesTheSettingsDecimalSeparator) {
  TFormatSettings settings;
  settings.DecimalSeparator = ',';
  std::string text;
  ASSERT_TRUE(FormatPrintfPattern(1234.5, "%.2f", settings, text));
  EXPECT_EQ(text, "1234,50");
}

// A table row cannot pass an empty value itself.
TEST(TextFunctions, CharOfAnEmptyValueIsEmpty) {
  for (TsResultType type : {rtEmpty, rtMissingArg}) {
    TsExpressionResult arg;
    arg.ResultType = type;
    // Preset so that a function which left its result alone would fail here.
    TsExpressionResult result = StringResult("preset");
    FuncCHAR(result, {arg});
    EXPECT_EQ(result.ResultType, rtEmpty);
  }
}

}  // namespace

}  // namespace celvane::functest
