/*
 * Checks the functions that compose format texts and the way a parsed format is written back. The
 * builders take a kind, the settings and digit counts, and return text in the syntax the parser
 * reads. Numbers, currencies and dates have separate builders, and the number builder passes
 * currency kinds on but refuses date kinds. The last tests parse a text and write it again,
 * comparing either the text or the sections.
 */
#include <gtest/gtest.h>

#include "model/numformat/dozNumFormat.h"

namespace celvane {
namespace {

// The last number is the minimum of integer digits: 4 with grouping gives "0,000", and 0 gives
// "#,###" with no required digit. For fractions the decimals set the digits of numerator and
// denominator, with 0 giving two of each.
TEST(NumFormatText, BuildNumberFormatString) {
  const TFormatSettings fs;
  const struct {
    TsNumberFormat kind;
    int32_t decimals;
    int32_t minInt;
    const char* expected;
  } cases[] = {
      {nfFixed, 2, 1, "0.00"},
      {nfFixedTh, 2, 1, "#,##0.00"},
      {nfFixedTh, 0, 4, "0,000"},
      {nfFixedTh, 1, 0, "#,###.0"},
      {nfExp, 2, 1, "0.00E+00"},
      {nfPercentage, 0, 1, "0%"},
      {nfFraction, 0, 1, "# ?\?/??"},
      {nfFraction, 3, 1, "# ??\?/???"},
      {nfText, 2, 1, "@"},
      {nfGeneral, 2, 1, ""},
      {nfCustom, 2, 1, ""},
      {nfFixed, -1, 2, "00.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BuildNumberFormatString(c.kind, fs, c.decimals, c.minInt), c.expected) << int(c.kind);
}

TEST(NumFormatText, BuildNumberFormatStringRejectsDateKinds) {
  for (TsNumberFormat k : {nfShortDateTime, nfShortDate, nfLongTimeAM, nfTimeInterval}) {
    try {
      BuildNumberFormatString(k, TFormatSettings{});
      // Reached just when the call above did not throw, so a missing exception fails the test
      // instead of passing unnoticed. The message is compared in full, so a change of wording must
      // be made here too.
      ADD_FAILURE() << "no exception for kind " << int(k);
    } catch (const ERoDadovedirad& e) {
      EXPECT_STREQ(
          e.what(),
          "BuildNumberFormatString: Use BuildDateTimeFormatSstring to create a format string for date/time "
          "values.");
    }
  }
}

TEST(NumFormatText, CurrencyFormats) {
  TFormatSettings fs;
  fs.CurrencyString = "€";
  fs.CurrencyFormat = 3;
  fs.NegCurrFormat = 8;
  fs.CurrencyDecimals = 2;
  // The three sections are for positive, negative and zero values. Format 3 puts the symbol behind
  // the number after a space, and negative format 8 does the same with a leading minus. The zero
  // section has no grouping.
  EXPECT_EQ(BuildNumberFormatString(nfCurrency, fs, 2), "#,##0.00 [$€];-#,##0.00 [$€];0.00 [$€]");
  EXPECT_EQ(BuildNumberFormatString(nfCurrencyRed, fs, 2), "#,##0.00 [$€];[red]-#,##0.00 [$€];0.00 [$€]");

  EXPECT_EQ(BuildCurrencyFormatString(nfCurrency, fs, 2, -1, 0, ""), "#,##0.00;(#,##0.00);0.00");
  EXPECT_EQ(BuildCurrencyFormatString(nfCurrencyRed, fs, 0, -1, 5, ""), "#,##0;[red]-#,##0;0");
  EXPECT_EQ(BuildCurrencyFormatString(nfCurrency, fs, 1, -1, 13, ""), "#,##0.0;#,##0.0-;0.0");
  // The symbol "?" is replaced by the one from the settings. The final argument adds "_)" or "_("
  // to the positive and zero sections, which leaves room for the width of a bracket so that they
  // line up with bracketed negatives.
  EXPECT_EQ(BuildCurrencyFormatString(nfCurrency, fs, 2, 2, 14, "?", true),
            "[$€] #,##0.00_);([$€] #,##0.00);[$€] 0.00_)");
  EXPECT_EQ(BuildCurrencyFormatString(nfCurrency, fs, 0, 0, 4, "$", true), "_([$$]#,##0;(#,##0[$$]);_([$$]0");
}

TEST(NumFormatText, CurrencyFormatList) {
  TStringList list;
  BuildCurrencyFormatList(list, true, 1234, "€");
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list[0], "€1,234");
  EXPECT_EQ(list[3], "1,234 €");
  BuildCurrencyFormatList(list, false, 5, "$");
  // The list is refilled, not extended: 16 entries, not 20. An entry's position is the format
  // code, so item 0 shows negative format 0, the one with brackets.
  ASSERT_EQ(list.Count(), 16);
  EXPECT_EQ(list[0], "($5)");
  EXPECT_EQ(list[15], "(5 $)");
}

// Kinds without AM/PM remove the marker from the settings' pattern but leave the blank before it,
// hence "hh:nn:ss ". A format passed in is used in place of the settings, as the interval case
// "h:nn:ss" shows. Kinds that are no dates give no text.
TEST(NumFormatText, DateTimeFormats) {
  TFormatSettings fs;
  fs.ShortDateFormat = "dd/mm/yyyy";
  fs.LongDateFormat = "dddd, d mmmm yyyy";
  fs.ShortTimeFormat = "hh:nn";
  fs.LongTimeFormat = "hh:nn:ss AM/PM";
  const struct {
    TsNumberFormat kind;
    const char* given;
    const char* expected;
  } cases[] = {
      {nfShortDateTime, "", "dd/mm/yyyy hh:nn"},
      {nfShortDate, "", "dd/mm/yyyy"},
      {nfLongDate, "", "dddd, d mmmm yyyy"},
      {nfShortTime, "", "hh:nn"},
      {nfLongTime, "", "hh:nn:ss "},
      {nfShortTimeAM, "", "hh:nn AM/PM"},
      {nfLongTimeAM, "", "hh:nn:ss AM/PM"},
      {nfDayMonth, "", "dd/mmm"},
      {nfMonthYear, "", "mmm/yyyy"},
      {nfTimeInterval, "", "[h]:nn:ss"},
      {nfTimeInterval, "h:nn:ss", "[h]:nn:ss"},
      {nfFixed, "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BuildDateTimeFormatString(c.kind, fs, c.given), c.expected) << int(c.kind);

  // Day and month, or month and year, keep the order and separator they have in the short date
  // pattern, and the month is always widened to "mmm".
  fs.ShortDateFormat = "yyyy-m-d";
  EXPECT_EQ(BuildDateTimeFormatString(nfDayMonth, fs), "mmm-d");
  EXPECT_EQ(BuildDateTimeFormatString(nfMonthYear, fs), "yyyy-mmm");
}

TEST(NumFormatText, SmallBuilders) {
  EXPECT_EQ(BuildFractionFormatString(true, 1, 1), "# ?/?");
  EXPECT_EQ(BuildFractionFormatString(false, 2, -16), "?\?/16");
  EXPECT_EQ(DeleteAMPMMarkers("AM/PM hh:nn"), "hh:nn");
  EXPECT_EQ(DeleteAMPMMarkers("hh:nn AM/PM"), "hh:nn ");
  EXPECT_EQ(DeleteAMPMMarkers("h:nn a/p"), "h:nn ");
  // An existing marker is removed first and " AM/PM" is then appended. The blank left by the
  // removal accounts for the two spaces.
  EXPECT_EQ(AddAMPM("hh:nn AM/PM", TFormatSettings{}), "hh:nn  AM/PM");
  // Brackets go round the first unit, and one that already has them is left alone, so applying
  // this twice does no harm.
  EXPECT_EQ(AddIntervalBrackets("[h]:nn:ss"), "[h]:nn:ss");
  EXPECT_EQ(AddIntervalBrackets("mm:ss"), "[mm]:ss");
  EXPECT_EQ(AddIntervalBrackets("hh"), "[hh]");
}

// Most texts come back unchanged, but some are normalised: the escaped letter in "\\x0" is written
// in quotes, and the country code in "[$€-407]" is dropped.
TEST(NumFormatText, SectionTextsWrittenBack) {
  const struct {
    const char* format;
    const char* written;
  } cases[] = {
      {"[red]#,##0.00", "[red]#,##0.00"},
      {"\"Total: \"@", "\"Total: \"@"},
      {"[$€-407]#,##0", "[$€]#,##0"},
      {"#,##0_);(#,##0)", "#,##0_);(#,##0)"},
      {"[<100]0;0.0", "[<100]0;0.0"},
      {"[>=-1.5]0.0;[<>0.25]0", "[>=-1.5]0.0;[<>0.25]0"},
      {"[h]:mm:ss", "[h]:mm:ss"},
      {"hh:mm:ss.000", "hh:mm:ss.000"},
      {"h:mm AM/PM", "h:mm AM/PM"},
      {"[Color12]0;[magenta]0", "[Color12]0;[magenta]0"},
      {"# ?/16", "# ?/16"},
      {"0.00E+00", "0.00E+00"},
      {"#,##0.00,,", "#,##0.00,,"},
      {"\\x0", "\"x\"0"},
      {"*-0", "*-0"},
      {"yyyy\\-mm", "yyyy\\-mm"},
      {"General", "General"},
      {"#,0000", "#,0000"},
      {"#,###", "#,###"},
  };
  for (const auto& c : cases) {
    const TsNumFormatParser p(c.format, TFormatSettings{});
    EXPECT_EQ(p.Status(), psOK) << c.format;
    EXPECT_EQ(p.GetFormatString(), c.written) << c.format;
  }
}

// The format holds a literal quote on each side of the digit, which cannot simply be put between
// quotes when written. The sections are compared instead of the texts, so the writer is free to
// choose the notation as long as it reads back the same.
TEST(NumFormatText, EscapedQuoteSurvivesWritingAndReading) {
  const TsNumFormatParser first("\\\"0\\\"", TFormatSettings{});
  const std::string text = first.GetFormatString();
  const TsNumFormatParser second(text, TFormatSettings{});
  EXPECT_EQ(second.Status(), psOK) << text;
  EXPECT_TRUE(SameNumFormatSections(first.Sections(), second.Sections())) << text;
}

}  // namespace
}  // namespace celvane
