/*
 * Checks the conversions between numbers and text in both directions, for doubles and integers, by
 * comparing exact strings and values. Most tests walk a table: a row's input goes through the
 * conversion, the result is compared with the expected one, and the input is streamed into the
 * failure message to name the row. The general form has three entry points, so two helpers turn
 * the buffer-writing ones into strings and the same expectations serve all three. Where a table
 * would be too thin, the standard library's shortest digits act as an independent reference. Tests
 * that need other separators pass settings explicitly, so no shared state changes here.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Exceptions.h"
#include "runtime/FloatText.h"

namespace celvane {
namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Both separators are swapped together: with the decimal one alone changed, it would equal the
// default thousand separator and a mix-up between the two could pass unseen.
TFormatSettings CommaDecimalSettings() {
  TFormatSettings S;
  S.DecimalSeparator = ',';
  S.ThousandSeparator = '.';
  return S;
}

struct TFloatCase {
  double Value;
  const char* Expected;
};

// The string is bounded by what the call returns, so the test does not rely on a terminating zero
// in the buffer.
std::string ViaBuffer(double AValue, const TFormatSettings& ASettings = DefaultFormatSettings()) {
  char Text[kFloatTextBufferSize];
  return std::string(Text, FloatToStrBuffer(AValue, Text, ASettings));
}

// FloatToStrChars writes the same text in the writer's room, the bytes after it untouched.
std::string ViaChars(double AValue, const TFormatSettings& ASettings = DefaultFormatSettings()) {
  // One byte more than the writer may use; this last byte is the guard checked after the call.
  char Room[kFloatTextBufferSize + 1];
  std::memset(Room, '#', sizeof(Room));
  const char* End = FloatToStrChars(Room, AValue, ASettings.DecimalSeparator);
  EXPECT_EQ(Room[kFloatTextBufferSize], '#');
  // The cast gives both ends the same pointer type, which the iterator-range constructor of
  // std::string requires.
  return std::string(static_cast<const char*>(Room), End);
}

// The rows fix the rule: 15 significant digits with trailing zeros dropped, fixed-point from
// 0.00001 up to below 1E15, and an exponent outside that range. Rounding goes on the decimal
// digits, so 4503599627370497 becomes 4.50359962737050 and then 4.5035996273705E15, and
// 9999999999999998 carries over to 1E16. Negative zero loses its sign.
TEST(FloatToStr, GeneralFormWithFifteenDigits) {
  const TFloatCase Cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {100, "100"},
      {0.1, "0.1"},
      {-0.1, "-0.1"},
      {0.1 + 0.2, "0.3"},
      {1234.5, "1234.5"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {0.1234567890123456, "0.123456789012346"},
      {1e14, "100000000000000"},
      {123456789012345, "123456789012345"},
      {999999999999999, "999999999999999"},
      {1e15, "1E15"},
      {9999999999999998, "1E16"},
      {1e20, "1E20"},
      {-2.5e21, "-2.5E21"},
      {0.00001, "0.00001"},
      {0.0000123, "0.0000123"},
      {0.000001, "1E-6"},
      {1.5e-10, "1.5E-10"},
      {-1e-300, "-1E-300"},
      {1.7976931348623157e308, "1.79769313486232E308"},
      {2.2250738585072014e-308, "2.2250738585072E-308"},
      {12345.037, "12345.037"},
      {-12345.6789, "-12345.6789"},
      {0.05, "0.05"},
      {0.000015, "0.000015"},
      {1e-7, "1E-7"},
      {1.000001, "1.000001"},
      {99999.000001, "99999.000001"},
      {9999999999.99999, "9999999999.99999"},
      {10000000000.5, "10000000000.5"},
      {12345678901234.5, "12345678901234.5"},
      {4503599627370497.0, "4.5035996273705E15"},
      {9007199254740993.0, "9.00719925474099E15"},
      {1e21, "1E21"},
      {-7, "-7"},
      {1e10, "10000000000"},
      {-999999999999999, "-999999999999999"},
      {4503599627370496.0, "4.5035996273705E15"},
      {-1.23456789012345e-5, "-0.0000123456789012345"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(FloatToStr(C.Value), C.Expected) << C.Value;
    EXPECT_EQ(ViaBuffer(C.Value), C.Expected) << C.Value;
    EXPECT_EQ(ViaChars(C.Value), C.Expected) << C.Value;
  }
}

// The general text by its rule, from the shortest round-trip digits of the
// standard library: rounded half up to 15 digits, fixed-point for the values
// the test draws.
std::string GeneralByRule(double AValue) {
  char Buf[64];
  // The sign is left out here and put back when the text is assembled. Scientific form without a
  // precision gives the shortest round-trip digits, so 1234.5 arrives as 1.2345e+03.
  const auto Conv = std::to_chars(Buf, Buf + sizeof(Buf), std::fabs(AValue), std::chars_format::scientific);
  const std::string Sci(Buf, Conv.ptr);
  const size_t E = Sci.find('e');
  // stoi accepts the leading sign, so "+03" reads as 3 and "-05" as -5.
  int Exp = std::stoi(Sci.substr(E + 1));
  // The 'e' sits at index 1 when there is a single digit, as in 5e+00, and at 3 or later when a
  // point follows the first digit. Index 2 is that point, which must not get among the digits.
  std::string Digits = Sci.substr(0, 1) + (E > 2 ? Sci.substr(2, E - 2) : "");
  if (Digits.size() > 15) {
    // The sixteenth digit alone decides, since half up needs nothing behind it.
    const bool Up = Digits[15] >= '5';
    Digits.resize(15);
    int I = 14;
    for (; Up && I >= 0 && Digits[I] == '9'; --I) Digits[I] = '0';
    if (Up && I < 0) {
      // All nines: 9.999999999999996e2 has become fifteen zeros, so a 1 goes in front, one zero
      // drops off to keep fifteen digits, and the exponent rises to 3, giving 1000.
      Digits = "1" + Digits.substr(0, 14);
      ++Exp;
    } else if (Up) {
      ++Digits[I];
    }
  }
  while (Digits.size() > 1 && Digits.back() == '0') Digits.pop_back();
  std::string Text = AValue < 0 ? "-" : "";
  // An exponent of -1 puts the first digit right after the point, and each step further down adds
  // a zero: digits 123 with exponent -3 give 0.00123.
  if (Exp < 0) return Text + "0." + std::string(-Exp - 1, '0') + Digits;
  const size_t Int = static_cast<size_t>(Exp) + 1;
  // Whole numbers get back the zeros stripped above: digits 12 with exponent 3 need four places
  // and give 1200.
  if (Digits.size() <= Int) return Text + Digits + std::string(Int - Digits.size(), '0');
  return Text + Digits.substr(0, Int) + "." + Digits.substr(Int);
}

// Integers and short decimals, as files hold them, and their neighbours one
// unit in the last place away, which have no short text.
TEST(FloatToStr, ShortDecimalsAndTheirNeighboursFollowTheRule) {
  // The fixed seed makes each run draw the same values, so a failure can be repeated.
  std::mt19937_64 Random(11);
  const double Pow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
  for (int N = 0; N < 20000; ++N) {
    uint64_t Limit = 1;
    // The number of digits is drawn first, from 1 to 15, so short integers come up as often as
    // long ones. A uniform draw below 1e15 would hardly ever give a short one.
    for (int Digits = static_cast<int>(Random() % 15) + 1; Digits > 0; --Digits) Limit *= 10;
    const uint64_t Int = Random() % Limit;
    // An integer of at most 15 digits and a power of ten up to 1e7 are both exact doubles, so the
    // division rounds once and Value is the double nearest to the short decimal.
    const double Value = static_cast<double>(Int) / Pow10[Random() % 8] * (Random() % 2 ? -1 : 1);
    for (const double V : {Value, std::nextafter(Value, Inf), std::nextafter(Value, -Inf)}) {
      // Outside this range the general form switches to an exponent, which GeneralByRule does not
      // write. Zero and its tiny neighbours are skipped here too.
      if (std::fabs(V) < 1e-5 || std::fabs(V) >= 1e15) continue;
      // Hexfloat shows the exact bits, because neighbours one unit apart can look alike in
      // decimal. ASSERT stops at the first mismatch instead of reporting thousands.
      ASSERT_EQ(FloatToStr(V), GeneralByRule(V)) << std::hexfloat << V;
      ASSERT_EQ(ViaBuffer(V), GeneralByRule(V)) << std::hexfloat << V;
      ASSERT_EQ(ViaChars(V), GeneralByRule(V)) << std::hexfloat << V;
    }
  }
}

TEST(FloatToStr, UsesTheSettingsDecimalSeparatorAndNamesSpecials) {
  const TFormatSettings S = CommaDecimalSettings();
  EXPECT_EQ(FloatToStr(1.5, S), "1,5");
  EXPECT_EQ(FloatToStr(1.5e-10, S), "1,5E-10");
  EXPECT_EQ(FloatToStr(1234567.5, S), "1234567,5");
  EXPECT_EQ(FloatToStr(NaN), "Nan");
  EXPECT_EQ(FloatToStr(Inf), "+Inf");
  EXPECT_EQ(FloatToStr(-Inf), "-Inf");
  EXPECT_EQ(ViaBuffer(1.5e-10, S), "1,5E-10");
  EXPECT_EQ(ViaBuffer(1234567.5, S), "1234567,5");
  EXPECT_EQ(ViaBuffer(NaN), "Nan");
  EXPECT_EQ(ViaBuffer(-Inf), "-Inf");
  EXPECT_EQ(ViaChars(-1234567.25, S), "-1234567,25");
  EXPECT_EQ(ViaChars(0.00005, S), "0,00005");
  EXPECT_EQ(ViaChars(1.5e-10, S), "1,5E-10");
  EXPECT_EQ(ViaChars(NaN), "Nan");
}

struct TFloatFCase {
  double Value;
  TFloatFormat Format;
  // Significant digits kept before the layout is applied: 0.123456 with precision 2 and four
  // decimals is first cut to 0.12 and then padded to 0.1200.
  int Precision;
  // Decimals for the fixed, number and currency formats, but the least number of exponent digits
  // for the exponent and general ones: 1E20 with 3 gives 1E020.
  int Digits;
  const char* Expected;
};

// Halves round away from zero on the decimal digits, so 1.005 gives 1.01 although the stored
// double lies slightly below it. A value that rounds to zero loses its minus sign and its currency
// parentheses. A digit count of -1 falls back to two decimals. Fixed form turns to an exponent
// when the integer part outgrows the precision, as for 1E15 with 15; a precision of 9999 keeps it
// fixed, yet still with 15 significant digits and zeros after them.
TEST(FloatToStrF, FormatsPrecisionAndDigits) {
  const TFloatFCase Cases[] = {
      {1234.56789, ffExponent, 15, 3, "1.23456789000000E+003"},
      {1234.56789, ffExponent, 4, 2, "1.235E+03"},
      {-0.000123, ffExponent, 3, 0, "-1.23E-4"},
      {0, ffExponent, 3, 2, "0.00E+00"},
      {1.5, ffExponent, 1, 0, "2E+0"},
      {2.5, ffGeneral, 1, 0, "3"},
      {1234, ffGeneral, 3, 0, "1.23E3"},
      {123, ffGeneral, 3, 0, "123"},
      {0.0001234, ffGeneral, 3, 0, "0.000123"},
      {1e20, ffGeneral, 15, 3, "1E020"},
      {0.1, ffGeneral, 17, 0, "0.10000000000000001"},
      {0.1, ffGeneral, 0, 0, "0.1"},
      {1234.5678, ffFixed, 15, 2, "1234.57"},
      {0.125, ffFixed, 15, 2, "0.13"},
      {1.005, ffFixed, 15, 2, "1.01"},
      {2.5, ffFixed, 15, 0, "3"},
      {-2.5, ffFixed, 15, 0, "-3"},
      {0.5, ffFixed, 15, 0, "1"},
      {-0.001, ffFixed, 15, 2, "0.00"},
      {0.1, ffFixed, 15, 20, "0.10000000000000000000"},
      {0.123456, ffFixed, 2, 4, "0.1200"},
      {1.5, ffFixed, 15, -1, "1.50"},
      {1e15, ffFixed, 15, 2, "1E15"},
      {1e20, ffFixed, 9999, 2, "100000000000000000000.00"},
      {123456789012345678.0, ffFixed, 9999, 0, "123456789012346000"},
      {1234567.891, ffNumber, 15, 2, "1,234,567.89"},
      {-1234567.891, ffNumber, 15, 2, "-1,234,567.89"},
      {999.999, ffNumber, 15, 2, "1,000.00"},
      {123456, ffNumber, 15, 0, "123,456"},
      {100, ffNumber, 15, 0, "100"},
      {0.5, ffNumber, 15, 1, "0.5"},
      {1234.5, ffCurrency, 15, 2, "$1,234.50"},
      {-1234.5, ffCurrency, 15, 2, "($1,234.50)"},
      {-0.001, ffCurrency, 15, 2, "$0.00"},
      {7, ffCurrency, 15, -1, "$7.00"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(FloatToStrF(C.Value, C.Format, C.Precision, C.Digits), C.Expected)
        << C.Value << " format " << int(C.Format) << " " << C.Precision << "," << C.Digits;
}

// The same value is grouped by ffNumber and left ungrouped by ffFixed; infinity is named whatever
// the format, precision and digits.
TEST(FloatToStrF, NumberUsesTheSettingsSeparators) {
  const TFormatSettings S = CommaDecimalSettings();
  EXPECT_EQ(FloatToStrF(1234567.891, ffNumber, 15, 2, S), "1.234.567,89");
  EXPECT_EQ(FloatToStrF(1234567.891, ffFixed, 15, 2, S), "1234567,89");
  EXPECT_EQ(FloatToStrF(-Inf, ffFixed, 15, 2, S), "-Inf");
}

TEST(FloatToStrF, CurrencyLayoutsFollowTheWindowsCodes) {
  TFormatSettings S;
  S.CurrencyString = "EUR";
  // The position in each array is the code itself, so the order of the entries must not change.
  const char* Positive[] = {"EUR1.50", "1.50EUR", "EUR 1.50", "1.50 EUR"};
  for (uint8_t F = 0; F < 4; ++F) {
    S.CurrencyFormat = F;
    EXPECT_EQ(FloatToStrF(1.5, ffCurrency, 15, 2, S), Positive[F]) << int(F);
  }
  const char* Negative[] = {"(EUR1.50)", "-EUR1.50",  "EUR-1.50",   "EUR1.50-",  "(1.50EUR)", "-1.50EUR",
                            "1.50-EUR",  "1.50EUR-",  "-1.50 EUR",  "-EUR 1.50", "1.50 EUR-", "EUR 1.50-",
                            "EUR -1.50", "1.50- EUR", "(EUR 1.50)", "(1.50 EUR)"};
  // CurrencyFormat still holds 3 from the loop above, and the expected texts show that it has no
  // part in negative amounts: code 0 gives (EUR1.50), without the blank of code 3.
  for (uint8_t F = 0; F < 16; ++F) {
    S.NegCurrFormat = F;
    EXPECT_EQ(FloatToStrF(-1.5, ffCurrency, 15, 2, S), Negative[F]) << int(F);
  }
}

TEST(FloatToShortestStr, ReadsBackToTheSameDouble) {
  EXPECT_EQ(FloatToShortestStr(0.1), "0.1");
  EXPECT_EQ(FloatToShortestStr(1.0 / 3), "0.3333333333333333");
  EXPECT_EQ(FloatToShortestStr(1e20), "1e+20");
  EXPECT_EQ(FloatToShortestStr(123.456, ','), "123,456");
  EXPECT_EQ(FloatToShortestStr(Inf), "Inf");
  EXPECT_EQ(FloatToShortestStr(-Inf), "-Inf");
  EXPECT_EQ(FloatToShortestStr(NaN), "Nan");
  // These are hard cases: a sum that needs 17 digits, the smallest subnormal, the largest finite
  // double, and a literal halfway between two doubles that is stored as 9007199254740992.
  for (const double V : {0.1 + 0.2, 5e-324, 1.7976931348623157e308, -123456.789e-7, 9007199254740993.0}) {
    const std::string Text = FloatToShortestStr(V);
    // from_chars leaves its target alone on failure, and none of the values is zero, so text it
    // cannot read fails the comparison.
    double Back = 0;
    std::from_chars(Text.data(), Text.data() + Text.size(), Back);
    EXPECT_EQ(Back, V) << Text;
  }
}

TEST(FloatToShortestChars, WritesWhatToCharsWrites) {
  // Whole numbers and short decimals take paths of their own; the standard
  // library's shortest form is the reference.
  std::vector<double> values = {1,
                                -7,
                                10,
                                12340,
                                -99990,
                                100000,
                                1e6,
                                -3e7,
                                123456789012345.0,
                                9007199254740991.0,
                                9007199254740992.0,
                                1e16,
                                1e300,
                                0.5,
                                -1.35,
                                0.05,
                                0.001,
                                -0.0015,
                                0.0001,
                                1e-7,
                                0.1 + 0.2,
                                1.0 / 3,
                                99999999999.9999,
                                123456789.1234,
                                5e10 + 0.5,
                                1e11 + 0.25,
                                2.5e-300,
                                0.2857142857142857};
  // Adds two-decimal quotients, products such as i * 0.37 that may land beside the short decimal,
  // exact eighths above a million, and ten-thousandths, so both short texts and near misses are
  // covered.
  for (int i = 1; i < 3000; ++i) {
    values.push_back(i / 100.0);
    values.push_back(-i * 0.37);
    values.push_back(i / 8.0 + 1e6);
    values.push_back(i * 1e-4);
  }
  for (const double v : values) {
    char expected[32];
    const char* expectedEnd = std::to_chars(expected, expected + sizeof(expected), v).ptr;
    // Sized by the constant callers are meant to use. The text is compared through the returned
    // end pointer, so no terminating zero is assumed.
    char text[kShortestFloatChars];
    const char* end = FloatToShortestChars(text, v);
    EXPECT_EQ(std::string_view(text, static_cast<size_t>(end - text)),
              std::string_view(expected, static_cast<size_t>(expectedEnd - expected)))
        << v;
  }
  char text[kShortestFloatChars];
  // Negative zero is checked apart from the reference, because to_chars writes "-0" while this
  // function drops the sign.
  EXPECT_EQ(std::string_view(text, static_cast<size_t>(FloatToShortestChars(text, -0.0) - text)), "0");
}

struct TFormatFloatCase {
  const char* Pattern;
  double Value;
  const char* Expected;
};

// The first rows are the run-time's documented examples.
TEST(FormatFloat, RendersPatterns) {
  // A 0 forces a digit and a # shows one only if it is there, so 0.5 under #.## gives .5 and 0
  // gives nothing. Semicolons part the positive, negative and zero sections, and a missing or
  // empty section falls back: under ;(0) the value 5 takes the general text. Digits beyond the
  // placeholders go before the first one, so 12345 under 0-0 gives 1234-5. With an exponent, the
  // integer placeholders set the scale: 1234 under 00.0E+0 gives 12.3E+2. Quoted text is copied,
  // semicolons included.
  const TFormatFloatCase Cases[] = {
      {"", 1234, "1234"},
      {"", -1234, "-1234"},
      {"", 0.5, "0.5"},
      {"0", 1234, "1234"},
      {"0", -1234, "-1234"},
      {"0", 0.5, "1"},
      {"0", 0, "0"},
      {"0.00", 1234, "1234.00"},
      {"0.00", 0.5, "0.50"},
      {"#.##", 1234, "1234"},
      {"#.##", -1234, "-1234"},
      {"#.##", 0.5, ".5"},
      {"#.##", 0, ""},
      {"#,##0.00", 1234, "1,234.00"},
      {"#,##0.00", -1234, "-1,234.00"},
      {"#,##0.00", 0, "0.00"},
      {"#,##0.00;(#,##0.00)", -1234, "(1,234.00)"},
      {"#,##0.00;(#,##0.00)", 0.5, "0.50"},
      {"#,##0.00;;Zero", 1234, "1,234.00"},
      {"#,##0.00;;Zero", -1234, "-1,234.00"},
      {"#,##0.00;;Zero", 0, "Zero"},
      {"0.000E+00", 1234, "1.234E+03"},
      {"0.000E+00", -1234, "-1.234E+03"},
      {"0.000E+00", 0.5, "5.000E-01"},
      {"0.000E+00", 0, "0.000E+00"},
      {"#.###E-0", 1234, "1.234E3"},
      {"#.###E-0", 0.5, "5E-1"},
      {"#.###E-0", 0, "0E0"},

      {"0.00", 1.005, "1.01"},
      {"0.00", 0.125, "0.13"},
      {"0", -0.4, "0"},
      {"0", -0.5, "-1"},
      {"#,##0", 1234567, "1,234,567"},
      {"#,##0", 999.5, "1,000"},
      {"000000", 123, "000123"},
      {"0.0##", 1.5, "1.5"},
      {"0.0##", 1.23456, "1.235"},
      {"0.0##", 1, "1.0"},
      {"0.#0", 1.5, "1.50"},
      {"00-00", 1234, "12-34"},
      {"0-0", 12345, "1234-5"},
      {".00", 0.5, ".50"},
      {".00", 12.5, "12.50"},
      {"#", 12, "12"},
      {"0", 1e20, "100000000000000000000"},
      {"0.00", 123456789012345678.0, "123456789012346000.00"},
      {"\"Total: \"0.0", 5, "Total: 5.0"},
      {"0' kg'", 3, "3 kg"},
      {"\"a;b\"0", 5, "a;b5"},
      {"'x'0;'neg'0", -5, "neg5"},
      {"0;-0;\"zero\"", 0, "zero"},
      {"0;-0;\"zero\"", -0.0, "zero"},
      {"0;-0", 0, "0"},
      {";(0)", 5, "5"},
      {";(0)", -5, "(5)"},
      {"0;(0);z;ignored", 0, "z"},
      {"0.00E+00", 123456, "1.23E+05"},
      {"0.00e-00", 0.000123, "1.23e-04"},
      {"0.00E-00", 123456, "1.23E05"},
      {"00.0E+0", 1234, "12.3E+2"},
      {"0E+0", 0, "0E+0"},
      {"0.0E+000", 1e100, "1.0E+100"},
      {"0.0E+0 \"units\"", 25, "2.5E+1 units"},
      {"\"unclosed", 1, "unclosed"},
      {"abc", 5, "abc"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(FormatFloat(C.Pattern, C.Value), C.Expected) << C.Pattern << " / " << C.Value;
}

TEST(FormatFloat, UsesSettingsAndNamesSpecials) {
  const TFormatSettings S = CommaDecimalSettings();
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, S), "1.234,50");
  EXPECT_EQ(FormatFloat("0.0E+00", 1234.5, S), "1,2E+03");
  // Infinities and NaN skip the pattern and come out under their names.
  EXPECT_EQ(FormatFloat("0.00", Inf), "+Inf");
  EXPECT_EQ(FormatFloat("0.00", NaN), "Nan");
}

TEST(FormatFloat, LongPatternsStayBounded) {
  const std::string Zeros = "0." + std::string(5000, '0');
  const std::string Text = FormatFloat(Zeros, 1.0 / 3);
  ASSERT_EQ(Text.size(), 5002u);
  // Fifteen digits are real, and the places after them are filled with zeros rather than with
  // further digits of the double.
  EXPECT_EQ(Text.substr(0, 18), "0.3333333333333330");
  // The value 1 takes the first section, which is empty, so the answer is the general text; the 0
  // after 3000 semicolons plays no part.
  EXPECT_EQ(FormatFloat(std::string(3000, ';') + "0", 1), "1");
}

struct TParseFloatCase {
  const char* Text;
  bool Ok;
  double Value;
};

// Blanks around the number are ignored, blanks inside it are not. Underflow is accepted as zero
// while overflow is refused, and a zero mantissa gives zero whatever its exponent, even one too
// long for an integer type.
TEST(TryStrToFloat, AcceptsOnlyPlainNumbers) {
  const TParseFloatCase Cases[] = {
      {"1.5", true, 1.5},
      {" 1.5 ", true, 1.5},
      {"\t7\n", true, 7},
      {"-1.5", true, -1.5},
      {"+2", true, 2},
      {"1.", true, 1},
      {".5", true, 0.5},
      {"1e3", true, 1000},
      {"1.5E-3", true, 0.0015},
      {"-.5e+2", true, -50},
      {"007", true, 7},
      {"1e-400", true, 0},
      {"0.000e-99999999999999", true, 0},
      {"0e999999999999", true, 0},
      {"", false, 0},
      {"   ", false, 0},
      {".", false, 0},
      {"-", false, 0},
      {"e5", false, 0},
      {"1e", false, 0},
      {"1e+", false, 0},
      {"1,5", false, 0},
      {"1,000.5", false, 0},
      {"1.2.3", false, 0},
      {"1 5", false, 0},
      {"0x10", false, 0},
      {"inf", false, 0},
      {"nan", false, 0},
      {"1e400", false, 0},
      {"-1e400", false, 0},
      {"--1", false, 0},
      {"+-1", false, 0},
      {"1.5x", false, 0},
  };
  for (const auto& C : Cases) {
    // No row expects -99, so an accepted text whose value was never stored shows up in the
    // comparison.
    double V = -99;
    EXPECT_EQ(TryStrToFloat(C.Text, V), C.Ok) << '"' << C.Text << '"';
    if (C.Ok) {
      EXPECT_EQ(V, C.Value) << '"' << C.Text << '"';
    }
  }
  // The 1 stands at the 401st decimal place, so the value is 1e-401 times 1e400, or 0.1. The
  // exponent alone is out of range for a double, so range has to be judged on the whole number.
  const std::string Long = "0." + std::string(400, '0') + "1e400";
  double V = 0;
  ASSERT_TRUE(TryStrToFloat(Long, V));
  EXPECT_DOUBLE_EQ(V, 0.1);
}

TEST(TryStrToFloat, TakesTheSettingsDecimalSeparatorOnly) {
  double V = 0;
  EXPECT_TRUE(TryStrToFloat("1,5", V, CommaDecimalSettings()));
  EXPECT_EQ(V, 1.5);
  // The point is the thousand separator in these settings, and it is refused all the same: input
  // may not be grouped.
  EXPECT_FALSE(TryStrToFloat("1.5", V, CommaDecimalSettings()));
  EXPECT_TRUE(TryStrToFloat("-2,25e1", V, ','));
  EXPECT_EQ(V, -22.5);
  EXPECT_EQ(StrToFloatDef("x", 7), 7);
  EXPECT_EQ(StrToFloat(" 2.5"), 2.5);
  try {
    StrToFloat("abc");
    // Reached when nothing was thrown; without it a call that quietly succeeds would pass the
    // test.
    FAIL() << "no exception";
  } catch (const EConvertError& E) {
    EXPECT_STREQ(E.what(), "\"abc\" is an invalid float");
  }
}

struct TParseIntCase {
  const char* Text;
  bool Ok;
  // Wide enough for both the 32-bit and the 64-bit tables.
  int64_t Value;
};

// Hexadecimal input is taken as a bit pattern, so $FFFFFFFF reads as -1 while decimal 2147483648
// is out of range; $100000000 needs a 33rd bit and is refused. A sign goes before the prefix: -$10
// is -16.
TEST(TryStrToInt, ReadsDecimalAndHexWithinRange) {
  const TParseIntCase Cases[] = {
      {"0", true, 0},
      {" 42 ", true, 42},
      {"+7", true, 7},
      {"-2147483648", true, INT32_MIN},
      {"2147483647", true, INT32_MAX},
      {"$FF", true, 255},
      {"0x1f", true, 31},
      {"0XFF", true, 255},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$100000000", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"1 2", false, 0},
      {"12a", false, 0},
      {"1.0", false, 0},
      {"$FG", false, 0},
      {"99999999999999999999999", false, 0},
  };
  for (const auto& C : Cases) {
    int32_t V = -99;
    EXPECT_EQ(TryStrToInt(C.Text, V), C.Ok) << '"' << C.Text << '"';
    if (C.Ok) {
      EXPECT_EQ(V, C.Value) << '"' << C.Text << '"';
    }
  }
}

TEST(TryStrToInt, SixtyFourBitVariants) {
  const TParseIntCase Cases[] = {
      {"9223372036854775807", true, INT64_MAX}, {"-9223372036854775808", true, INT64_MIN},
      {"$FFFFFFFFFFFFFFFF", true, -1},          {"4294967296", true, 4294967296LL},
      {"9223372036854775808", false, 0},        {"18446744073709551616", false, 0},
  };
  for (const auto& C : Cases) {
    int64_t V = -99;
    EXPECT_EQ(TryStrToInt64(C.Text, V), C.Ok) << C.Text;
    if (C.Ok) {
      EXPECT_EQ(V, C.Value) << C.Text;
    }
  }
  uint64_t Q = 0;
  EXPECT_TRUE(TryStrToQWord("18446744073709551615", Q));
  EXPECT_EQ(Q, UINT64_MAX);
  EXPECT_TRUE(TryStrToQWord("$FF", Q));
  EXPECT_EQ(Q, 255u);
  EXPECT_FALSE(TryStrToQWord("18446744073709551616", Q));
  // The unsigned reader refuses a minus sign instead of wrapping to a large value.
  EXPECT_FALSE(TryStrToQWord("-1", Q));
}

TEST(StrToInt, RaisesAndDefaults) {
  EXPECT_EQ(StrToInt(" -12"), -12);
  EXPECT_EQ(StrToInt64("$7FFFFFFFFFFFFFFF"), INT64_MAX);
  EXPECT_EQ(StrToIntDef("x", 5), 5);
  EXPECT_EQ(StrToInt64Def("", -5), -5);
  try {
    StrToInt("1x");
    FAIL() << "no exception";
  } catch (const EConvertError& E) {
    EXPECT_STREQ(E.what(), "\"1x\" is an invalid integer");
  }
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
}

TEST(IntToStr, DecimalAndHex) {
  // The magnitude of INT64_MIN does not fit in int64_t, so a conversion that simply negates its
  // argument would overflow here.
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(UIntToStr(UINT64_MAX), "18446744073709551615");
  // The second argument is a least width: 255 is padded to 00FF, ABCDE is not cut to two digits,
  // and a width of zero or below still gives one digit.
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(0xABCDE, 2), "ABCDE");
  EXPECT_EQ(IntToHex(0, 0), "0");
  EXPECT_EQ(IntToHex(UINT64_MAX, 1), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(1, -3), "1");
}

}  // namespace
}  // namespace celvane
