/*
 * Checks how number formats are classified and how typed text becomes a value. Format strings are
 * parsed into params, which are then asked which kinds they belong to. The recognisers for
 * booleans, numbers and dates return success and hand the value, and for numbers and dates the
 * format, back through reference arguments. Format settings follow a two-step path: members are
 * first marked as unset, then only those still unset are filled from a set of defaults.
 */
#include <gtest/gtest.h>

#include "model/numformat/dozNumFormat.h"
#include "runtime/DateTime.h"

namespace celvane {
namespace {

// The kinds overlap. "[h]:mm" is date/time, time and interval at once, while "yyyy-mm-dd hh:mm" is
// date/time but not time, because its date part rules that out. "General" and "0" belong to none
// of the four.
TEST(NumFormatKinds, KindTestsOnKindsTextsAndParams) {
  EXPECT_TRUE(IsCurrencyFormat(nfCurrencyRed));
  EXPECT_FALSE(IsCurrencyFormat(nfFixed));
  EXPECT_TRUE(IsDateTimeFormat(nfShortDateTime));
  EXPECT_TRUE(IsDateTimeFormat(nfTimeInterval));
  EXPECT_FALSE(IsDateTimeFormat(nfText));
  EXPECT_TRUE(IsDateTimeFormatString("hh:mm"));
  EXPECT_FALSE(IsDateTimeFormatString("0.00"));

  const TFormatSettings fs;
  const struct {
    const char* format;
    bool dateTime, time, interval, text;
  } cases[] = {
      {"@", false, false, false, true},
      {"\"Name: \"@", false, false, false, true},
      {"General", false, false, false, false},
      {"0", false, false, false, false},
      {"yyyy-mm-dd hh:mm", true, false, false, false},
      {"hh:mm", true, true, false, false},
      {"[h]:mm", true, true, true, false},
  };
  for (const auto& c : cases) {
    const auto p = CreateNumFormatParams(c.format, fs);
    EXPECT_EQ(IsDateTimeParams(p.get()), c.dateTime) << c.format;
    EXPECT_EQ(IsTimeParams(p.get()), c.time) << c.format;
    EXPECT_EQ(IsTimeIntervalParams(p.get()), c.interval) << c.format;
    EXPECT_EQ(IsTextParams(p.get()), c.text) << c.format;
  }
  EXPECT_FALSE(IsDateTimeParams(nullptr));
  EXPECT_FALSE(IsTextParams(nullptr));
}

// The "@" stands for the text and quoted parts are copied without their quotes; null params leave
// the text as it is.
TEST(NumFormatKinds, TextFormatDisplay) {
  const auto p = CreateNumFormatParams("\"Name: \"@\"!\"", TFormatSettings{});
  EXPECT_EQ(ApplyTextFormat("Bob", p.get()), "Name: Bob!");
  EXPECT_EQ(ApplyTextFormat("Bob", nullptr), "Bob");
}

TEST(NumFormatValues, BoolValues) {
  bool v = false;
  EXPECT_TRUE(IsBoolValue("true", "TRUE", "FALSE", v));
  EXPECT_TRUE(v);
  // The words come from the caller and case is ignored, so "Falsch" matches "falsch". v is still
  // true from the call before, so the next check proves that it was written.
  EXPECT_TRUE(IsBoolValue("Falsch", "wahr", "falsch", v));
  EXPECT_FALSE(v);
  EXPECT_FALSE(IsBoolValue("yes", "TRUE", "FALSE", v));
}

TEST(NumFormatValues, NumberValuesWithCurrency) {
  TFormatSettings fs;
  fs.CurrencyString = "€";
  fs.DecimalSeparator = ',';
  fs.ThousandSeparator = '.';
  const struct {
    const char* text;
    bool ok;
    double number;
    TsNumberFormat format;
    int32_t decimals;
    const char* symbol;
  } cases[] = {
      {"12,5 €", true, 12.5, nfFixed, 1, "€"},  {"(5 €)", true, -5, nfGeneral, 0, "€"},
      {"-3,25€", true, -3.25, nfFixed, 2, "€"}, {"12,5", true, 12.5, nfFixed, 1, ""},
      {"abc", false, 0, nfGeneral, 0, ""},      {"(€)", false, 0, nfGeneral, 0, ""},
  };
  for (const auto& c : cases) {
    double number = 0;
    // The format and decimals start at values no case expects, so an output that a successful call
    // leaves untouched fails the comparison.
    TsNumberFormat format = nfCustom;
    int32_t decimals = -1;
    std::string symbol, warning;
    EXPECT_EQ(IsNumberValue(c.text, false, fs, number, format, decimals, symbol, warning), c.ok) << c.text;
    // Checked before failed cases are skipped: "(€)" has a symbol but no number, and must still
    // report an empty symbol.
    EXPECT_EQ(symbol, c.symbol) << c.text;
    if (!c.ok) continue;
    EXPECT_DOUBLE_EQ(number, c.number) << c.text;
    EXPECT_EQ(format, c.format) << c.text;
    EXPECT_EQ(decimals, c.decimals) << c.text;
  }
}

// With true as second argument the separators are worked out from the text, so "1,234.56" and
// "1.234,56" both give 1234.56. Decimals are counted as typed: "12.5%" is 0.125 but has 1 decimal.
TEST(NumFormatValues, NumberValuesDetectingTheFormat) {
  const TFormatSettings fs;
  const struct {
    const char* text;
    double number;
    TsNumberFormat format;
    int32_t decimals;
  } cases[] = {
      {"1,234.56", 1234.56, nfFixedTh, 2},
      {"1.234,56", 1234.56, nfFixedTh, 2},
      {"12.5%", 0.125, nfPercentage, 1},
      {"50%", 0.5, nfPercentage, 0},
      {"42", 42, nfGeneral, 0},
      {"1.5E3", 1500, nfExp, 1},
  };
  for (const auto& c : cases) {
    double number = 0;
    TsNumberFormat format = nfCustom;
    int32_t decimals = -1;
    std::string symbol, warning;
    ASSERT_TRUE(IsNumberValue(c.text, true, fs, number, format, decimals, symbol, warning)) << c.text;
    EXPECT_DOUBLE_EQ(number, c.number) << c.text;
    EXPECT_EQ(format, c.format) << c.text;
    EXPECT_EQ(decimals, c.decimals) << c.text;
  }
}

// Values are day serials: 45000 is 15 March 2023, and 12:30 adds 0.5 + 30/1440 of a day.
// "3/15/2023" gives the same day, but without the leading zero it doesn't match the short date
// format and comes back as nfCustom.
TEST(NumFormatValues, DateTimeValues) {
  const TFormatSettings fs;  // mm/dd/yyyy, hh:nn, hh:nn:ss
  const struct {
    const char* text;
    double value;
    TsNumberFormat format;
  } cases[] = {
      {"03/15/2023", 45000, nfShortDate},
      {"12:30", 0.5 + 30.0 / 1440, nfShortTime},
      {"12:30:15", 0.5 + 30.0 / 1440 + 15.0 / 86400, nfLongTime},
      {"03/15/2023 12:30", 45000.5 + 30.0 / 1440, nfShortDateTime},
      {"3/15/2023", 45000, nfCustom},
  };
  for (const auto& c : cases) {
    double value = 0;
    TsNumberFormat format = nfGeneral;
    ASSERT_TRUE(IsDateTimeValue(c.text, fs, value, format)) << c.text;
    EXPECT_NEAR(value, c.value, 1e-9) << c.text;
    EXPECT_EQ(format, c.format) << c.text;
  }
  double value = 0;
  TsNumberFormat format = nfGeneral;
  EXPECT_FALSE(IsDateTimeValue("not a date", fs, value, format));
}

TEST(NumFormatValues, HasCharTwice) {
  // Exactly two occurrences count, so three separators fail just as one does.
  EXPECT_TRUE(HasCharTwice("a/b/c", '/'));
  EXPECT_FALSE(HasCharTwice("a/b", '/'));
  EXPECT_FALSE(HasCharTwice("a/b/c/d", '/'));
}

TEST(NumFormatSettings, UnsetMembersTakeTheDefaults) {
  TFormatSettings fs;
  InitUnsetFormatSettings(fs);
  // 255, the null character and the empty string are the marks of an unset member.
  EXPECT_EQ(fs.CurrencyFormat, 255);
  EXPECT_EQ(fs.DecimalSeparator, '\0');
  EXPECT_TRUE(fs.LongMonthNames[0].empty());
  EXPECT_TRUE(fs.TimeAMString.empty());

  fs.DecimalSeparator = ',';
  fs.ShortDateFormat = "dd.mm.yyyy";
  fs.LongDayNames[1] = "Montag";
  TFormatSettings defaults;
  defaults.TimeAMString = "a.m.";
  // Arrays are filled entry by entry: "Montag" stays at index 1 while index 0 becomes "Sunday".
  // The changed "a.m." shows that the values come from the argument.
  ReplaceUnsetFormatSettings(fs, defaults);
  EXPECT_EQ(fs.DecimalSeparator, ',');
  EXPECT_EQ(fs.ShortDateFormat, "dd.mm.yyyy");
  EXPECT_EQ(fs.LongDayNames[1], "Montag");
  EXPECT_EQ(fs.LongDayNames[0], "Sunday");
  EXPECT_EQ(fs.ThousandSeparator, defaults.ThousandSeparator);
  EXPECT_EQ(fs.CurrencyString, defaults.CurrencyString);
  EXPECT_EQ(fs.TimeAMString, "a.m.");
  EXPECT_EQ(fs.NegCurrFormat, defaults.NegCurrFormat);
  EXPECT_EQ(fs.TwoDigitYearCenturyWindow, defaults.TwoDigitYearCenturyWindow);
}

}  // namespace
}  // namespace celvane
