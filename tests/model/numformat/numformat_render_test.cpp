/*
 * Checks the text that a number gives under a format. Render parses the format into params and
 * passes them with the same settings to ConvertFloatToStr; CheckAll does this for rows of value,
 * format and expected text. The groups cover rounding, signs, literals, exponents, fractions,
 * dates, durations and the choice of section by sign or condition. The last tests cover other
 * separators, missing params, and extreme values or formats, where the output must stay bounded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/numformat/dozNumFormat.h"

namespace celvane {
namespace {

// The settings serve both steps, parsing and conversion. The params belong to the local smart
// pointer, and the conversion just borrows them for the call.
std::string Render(double AValue, const char* AFormat,
                   const TFormatSettings& AFormatSettings = TFormatSettings{}) {
  const auto params = CreateNumFormatParams(AFormat, AFormatSettings);
  return ConvertFloatToStr(AValue, params.get(), AFormatSettings);
}

struct RenderCase {
  double value;
  const char* format;
  const char* expected;
};

void CheckAll(std::initializer_list<RenderCase> ACases) {
  for (const auto& c : ACases)
    EXPECT_EQ(Render(c.value, c.format), c.expected) << c.value << " with " << c.format;
}

// Halves round away from zero as seen in decimal: 1.005 gives "1.01" although the nearest double
// lies slightly below it. A negative value that rounds to zero loses its sign. A "?" without a
// digit leaves a blank, a "#" leaves nothing.
TEST(NumFormatRender, FixedPointAndGrouping) {
  CheckAll({
      {1234.567, "#,##0.00", "1,234.57"},
      {-1234.5, "#,##0.00", "-1,234.50"},
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {999.5, "#,##0", "1,000"},
      {-0.001, "0.00", "0.00"},
      {0.125, "0.00", "0.13"},
      {1.005, "0.00", "1.01"},
      {2.5, "0", "3"},
      {0.05, "0.0", "0.1"},
      {1.5, "0.0#", "1.5"},
      {1, "0.0#", "1.0"},
      {0.5, "#.##", ".5"},
      {42, "00000", "00042"},
      {1.5, "???.??", "  1.5 "},
      {1234567, "#,##0,", "1,235"},
      {1e20, "0", "100000000000000000000"},
      {0.5, "0%", "50%"},
      {0.1234, "0.00%", "12.34%"},
  });
}

// With no "0" among the integer positions, a zero before the separator is not shown, so 0 under
// ".00" is ".00". Nonzero integer digits still appear, however few positions there are.
TEST(NumFormatRender, RunsWithoutAZeroShowNoDigitForZero) {
  CheckAll({
      {0, ".00", ".00"},
      {1.5, ".00", "1.50"},
      {-12.5, ".00", "-12.50"},
      {2.336654, ".0", "2.3"},
      {0, "#,###", ""},
      {5551234, "#,###", "5,551,234"},
      {0, "#,##0", "0"},
  });
}

// Digits are dealt out from the right: 5551234 puts 1234 into the last run and 555 into the one
// before the dash. Literals stay when their run is empty, so 1.5 rounds to 2 and shows as "-2". In
// "--13" the first dash is the sign and the second the literal.
TEST(NumFormatRender, LiteralsSplitTheIntegerDigitsFromTheRight) {
  const char* phone = "[<=9999999]###\"-\"####;\"(\"###\")\"\" \"###\"-\"####";
  CheckAll({
      {5551234, phone, "555-1234"},
      {0, phone, "-"},
      {1.5, phone, "-2"},
      {-12.5, phone, "--13"},
      {2125551234, phone, "(212) 555-1234"},
      {123, "00-00", "01-23"},
      {1234567.25, "(###) ###-####.00", "() 123-4567.25"},
  });
}

// The sign goes before a literal or currency symbol. Whether there is a sign is settled after
// rounding, so -0.001 with two decimals shows "$0.00".
TEST(NumFormatRender, TheMinusSignLeadsLiteralsBeforeTheNumber) {
  CheckAll({
      {-12.5, "\"$\"#,##0.00", "-$12.50"},
      {-12.5, "[$$]#,##0.00", "-$12.50"},
      {-0.001, "\"$\"0.00", "$0.00"},
      {-3.5, "\"x\"General", "-x3.5"},
  });
}

// A section for negatives gets the value without its sign, and has to write a minus or brackets
// itself. An empty negative section shows nothing. "_)" gives one blank, and "*x" adds no fill
// characters.
TEST(NumFormatRender, SectionsAndSigns) {
  CheckAll({
      {-5, "0.00;(0.00)", "(5.00)"},
      {0, "0.00;-0.00;\"zero\"", "zero"},
      {-3.5, "General", "-3.5"},
      {-3.5, "General;(General)", "(3.5)"},
      {-1.5, "# ?/?", "-1 1/2"},
      {5, "0_)", "5 "},
      {5, "*x0", "5"},
      {5, "[red]0", "5"},
      {5, "[<100]0;0.0", "5"},
      {-2, "0;", ""},
  });
}

TEST(NumFormatRender, NumbersUnderTheTextFormatShowAsInGeneral) {
  CheckAll({
      {10, "@", "10"},
      {-1.25, "@", "-1.25"},
      {0.1, "\"n: \"@", "0.1"},
  });
}

// "E+" writes the sign of the exponent in either case, "E-" just for negative ones. In "##0.0E+0"
// three integer positions give exponents in steps of three, so 12345 is 12.3E+3. Rounding can push
// the value into the next step: 999999 would be 1000.0E+3 and becomes 1.0E+6. With two positions,
// 12345 becomes 1.2E+4.
TEST(NumFormatRender, Exponents) {
  CheckAll({
      {12345, "0.00E+00", "1.23E+04"},
      {12345, "0.00E-00", "1.23E04"},
      {0.00012345, "0.00E+00", "1.23E-04"},
      {0.00012345, "0.00E-00", "1.23E-04"},
      {12345, "0E+00", "1E+04"},
      {12345, "0E-0", "1E4"},
      {-12345, "0.0E+00", "-1.2E+04"},
      // Engineering notation: a "#" among the integer positions makes the exponent a multiple of their count.
      {12345, "##0.0E+0", "12.3E+3"},
      {-12345, "##0.0E+0", "-12.3E+3"},
      {0.00012346, "##0.0E+0", "123.5E-6"},
      {999999, "##0.0E+0", "1.0E+6"},
      {1234, "##0.00E+00", "1.23E+03"},
      {12345, "#0.0E+0", "1.2E+4"},
  });
}

// A fixed denominator is not reduced, so 1.25 in eighths is "1 2/8". For whole numbers the
// fraction is left out: "?" positions keep its width as blanks, "#" positions do not. The
// numerator 5000000000 no longer fits into 32 bits.
TEST(NumFormatRender, Fractions) {
  CheckAll({
      {1.5, "# ?/?", "1 1/2"},
      {0.75, "?/?", "3/4"},
      {2, "# ?/?", "2     "},
      {0, "?/?", "0    "},
      {1.25, "# ?/8", "1 2/8"},
      {1.5, "# ?/? \"kg\"", "1 1/2 kg"},
      {2, "# #/#", "2"},
      {5e9, "?/?", "5000000000/1"},
  });
}

TEST(NumFormatRender, DatesAndTimes) {
  CheckAll({
      {45000.5, "yyyy-mm-dd hh:mm", "2023-03-15 12:00"},
      {45000.999999, "yyyy-mm-dd hh:mm:ss", "2023-03-15 23:59:59"},
      {45000, "dddd", "Wednesday"},
      {45000, "ddd d mmmm yy", "Wed 15 March 23"},
      {45000, "mmm d, yyyy", "Mar 15, 2023"},
      {45000, "mmmmm", "M"},
      {45000, "mmmmm-yy", "M-23"},
      {45000, "mmmmmm", "March"},
      {45000, "dd/mm/yy", "15/03/23"},
      {45000, "m/d", "3/15"},
      {45000.75, "h:mm AM/PM", "6:00 PM"},
      {45000.25, "hh:mm a/p", "06:00 a"},
      {1.5, "[h]:mm:ss", "36:00:00"},
      {0.0625, "[mm]:ss", "90:00"},
      {0.0625, "[ss]", "5400"},
      {0.5 + 1.234 / 86400, "h:mm:ss.00", "12:00:01.23"},
      {0.5 + 1.234 / 86400, "h:mm:ss.000", "12:00:01.234"},
      // Before the epoch a date is the calendar's day at or before the value, as LibreOffice shows it.
      {-45000.5, "yyyy-mm-dd", "1776-10-14"},
      {-1.2, "yyyy-mm-dd hh:mm", "1899-12-28 19:12"},
      {-0.25, "dddd hh:mm", "Friday 18:00"},
      {-12344.6789, "mm/dd/yyyy hh:mm:ss.000", "03/13/1866 07:42:23.040"},
  });
}

// Explicit conditions choose the section, as LibreOffice shows these formats.
TEST(NumFormatRender, ConditionsChooseTheSection) {
  // The limit of 4.1666 days is 100 hours: below it seconds are shown, above it hours and minutes.
  // One day gives "24:00:00" and five days give "120:00". The value -1 also meets the second
  // condition and appears there without a sign.
  const char* kDuration = "[=0]?;[<4.16666666666667][hh]:mm:ss;[hh]:mm";
  CheckAll({
      {0, kDuration, " "},
      {1, kDuration, "24:00:00"},
      {5, kDuration, "120:00"},
      {-1, kDuration, "24:00:00"},
      {500, "[>100]0;0.00", "500"},
      {5, "[>100]0;0.00", "5.00"},
      {-5, "[>100]0;0.00", "5.00"},
      {-5, "[<1]0.00;0", "-5.00"},
      {5, "[<1]0.00;0", "5"},
      {-5, "[<0]\"neg\"0;0", "neg5"},
      {500, "[>=100]\"big\"0;[<0]\"n\"0;0.0", "big500"},
      {-3, "[>=100]\"big\"0;[<0]\"n\"0;0.0", "n3"},
      {5, "[>=100]\"big\"0;[<0]\"n\"0;0.0", "5.0"},
      {-5, "#,##0_);(#,##0)", "(5)"},
  });
}

TEST(NumFormatRender, ClockTimesAreCutAndDurationsRoundedAtTheSmallestUnitShown) {
  // As LibreOffice shows them: 12345.6789 is 16:17:36.96, and 0.5 + 59.6 s is 12:00:59.6.
  const double noon = 0.5 + 59.6 / 86400;
  // At 12:00:59.6 the clock format "h:mm" cuts to 12:00, while the duration "[h]:mm" rounds to
  // 12:01. For "[mm]:ss" the seconds round up to 60 and carry, turning 720 minutes into 721.
  CheckAll({
      {12345.6789, "mm:ss.0", "17:36.9"},
      {12345.6789, "h:mm:ss", "16:17:36"},
      {12345.6789, "[h]:mm:ss", "296296:17:37"},
      {0.96 / 86400, "ss.0", "00.9"},
      {noon, "[h]:mm:ss", "12:01:00"},
      {noon, "h:mm", "12:00"},
      {noon, "[h]:mm", "12:01"},
      {noon, "[mm]:ss", "721:00"},
  });
}

TEST(NumFormatRender, RoundingCarriesAcrossTimeUnits) {
  // A millisecond short of midnight rounds to the next whole day everywhere.
  EXPECT_EQ(Render(1 - 0.0004 / 86400, "[h]:mm:ss"), "24:00:00");
  // Clock times are otherwise cut, but 0.4 milliseconds before midnight already counts as midnight
  // and moves the date on as well. The value 45000.999999 above is 86 milliseconds short and stays
  // on its own day.
  EXPECT_EQ(Render(45000 - 0.0004 / 86400, "yyyy-mm-dd hh:mm:ss"), "2023-03-15 00:00:00");
}

TEST(NumFormatRender, SettingsSeparatorsAndNames) {
  // The format text keeps its fixed characters ".", ",", "/" and ":" whatever the settings say;
  // the separators from the settings replace them in the output. That is why "dd/mm/yyyy" gives
  // "15.03.2023".
  TFormatSettings fs;
  fs.DecimalSeparator = ',';
  fs.ThousandSeparator = '.';
  fs.DateSeparator = '.';
  fs.TimeSeparator = '-';
  fs.TimeAMString = "vorm.";
  fs.TimePMString = "nachm.";
  EXPECT_EQ(Render(1234.5, "#,##0.00", fs), "1.234,50");
  EXPECT_EQ(Render(45000.75, "dd/mm/yyyy hh:mm", fs), "15.03.2023 18-00");
  EXPECT_EQ(Render(45000.75, "h AMPM", fs), "6 nachm.");
  EXPECT_EQ(Render(12345, "0.00E+00", fs), "1,23E+04");
}

TEST(NumFormatRender, WithoutParamsAndSpecialValues) {
  const TFormatSettings fs;
  EXPECT_EQ(ConvertFloatToStr(std::nan(""), nullptr, fs), "");
  // Without params the value is written with 15 significant digits. Params without sections, as
  // below, also give the plain number.
  EXPECT_EQ(ConvertFloatToStr(1.0 / 3, nullptr, fs), "0.333333333333333");
  EXPECT_EQ(Render(std::nan(""), "0.00"), "");
  const TsNumFormatParams empty;
  EXPECT_EQ(ConvertFloatToStr(2.5, &empty, fs), "2.5");
}

TEST(NumFormatRender, HostileFormatsAndValuesDoNotCrash) {
  const double big = std::numeric_limits<double>::max();
  const std::string manyDecimals = "0." + std::string(2000, '0');
  // The result is "1." and 2000 digits. The section's decimals count is one byte and stops at 255,
  // so the length cannot be taken from that field.
  EXPECT_EQ(Render(1.5, manyDecimals.c_str()).size(), 2002u);
  const char* formats[] = {"?/?",
                           "# ?/?",
                           "?/?????????????????????????",
                           "0.0E+00",
                           "[h]:mm",
                           "yyyy-mm-dd",
                           "0%",
                           "#,##0,,,,,,,,",
                           "?/2147483647",
                           "0.00E+0000000000"};
  for (const char* f : formats) {
    // The values include the largest double, which overflows when multiplied by 100 for a
    // percentage, a subnormal one and infinity. The largest has 309 integer digits, so even with
    // group separators it stays well under the limit of 1000.
    for (double v : {big, -big, 1e300, 4e-320, std::numeric_limits<double>::infinity(), 0.3}) {
      const std::string s = Render(v, f);
      EXPECT_LT(s.size(), 1000u) << f;
    }
  }
}

}  // namespace
}  // namespace celvane
