/*
 * Checks how parsed format texts are sorted into kinds, both for a single section and for the
 * format as a whole. Each table row is fed to a TsNumFormatParser, which reads and classifies
 * during construction, so the tests then just query status, kind, flags and counts. Date and time
 * kinds depend on the settings passed in, which is why most cases share one fixed set. Further
 * tests cover changing the decimals afterwards, very long inputs, the limit of four sections, and
 * a derived parser whose own text decides the kind.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "model/numformat/dozNumFormat.h"
#include "tests/support/ProcessorTime.h"

namespace celvane {
namespace {

// The short and long patterns are what date and time formats are matched against. They write
// minutes as "nn", yet "hh:mm" still has to come out as nfShortTime and "hh:mm:ss" as nfLongTime.
// Changing a pattern here changes the expected kinds in the tables below.
TFormatSettings EuropeanSettings() {
  TFormatSettings fs;
  fs.ShortDateFormat = "dd/mm/yyyy";
  fs.ShortTimeFormat = "hh:nn";
  fs.LongTimeFormat = "hh:nn:ss";
  fs.DateSeparator = '/';
  fs.TimeSeparator = ':';
  return fs;
}

TEST(NumFormatClassify, BuiltinKindsOfOneSection) {
  const struct {
    const char* format;
    TsNumberFormat kind;
  } cases[] = {
      {"0.00", nfFixed},
      {"0", nfFixed},
      {"#,##0.00", nfFixedTh},
      {"0.00E+00", nfExp},
      {"0%", nfPercentage},
      {"0.00%", nfPercentage},
      {"# ?/?", nfFraction},
      {"# ?\?/??", nfFraction},
      {"?\?/16", nfFraction},
      {"@", nfText},
      {"0.0#", nfCustom},
      {"General", nfGeneral},
      {"", nfGeneral},
      {"dd/mm/yyyy", nfShortDate},
      {"hh:nn:ss", nfLongTime},
      {"hh:mm:ss", nfLongTime},
      {"hh:mm", nfShortTime},
      {"dd/mm/yyyy hh:mm", nfShortDateTime},
      {"hh:mm AM/PM", nfShortTimeAM},
      {"dd/mmm", nfDayMonth},
      {"mmm/yyyy", nfMonthYear},
      {"[h]:mm:ss", nfTimeInterval},
      {"yyyy-mm-dd", nfCustom},
  };
  // With these one-section formats the section and the whole format have the same kind. That does
  // not hold for currency, which KindOfTheWholeFormat covers.
  for (const auto& c : cases) {
    const TsNumFormatParser p(c.format, EuropeanSettings());
    EXPECT_EQ(p.Status(), psOK) << c.format;
    EXPECT_EQ(p.GetSection(0).NumFormat, c.kind) << c.format;
    EXPECT_EQ(p.GetNumFormat(), c.kind) << c.format;
  }
}

// The "/" in ShortDateFormat stands for the date separator of the settings. With '.' as separator,
// "dd.mm.yyyy" is therefore the same format as the pattern "dd/mm/yyyy".
TEST(NumFormatClassify, DateSeparatorOfTheSettingsIsRecognised) {
  TFormatSettings fs = EuropeanSettings();
  fs.DateSeparator = '.';
  EXPECT_EQ(TsNumFormatParser("dd.mm.yyyy", fs).GetNumFormat(), nfShortDate);
}

TEST(NumFormatClassify, SectionFlagsAndDigitCounts) {
  const TsNumFormatParser fraction("# ?\?/16", EuropeanSettings());
  const auto f = fraction.GetSection(0);
  EXPECT_TRUE(f.Kind.Contains(nsfFraction));
  EXPECT_EQ(f.FracInt, 1);
  EXPECT_EQ(f.FracNumerator, 2);
  EXPECT_EQ(f.FracDenominator, -16);

  // One comma after the digits divides by a thousand, so Factor is 0.001. The percent sign is kept
  // as a flag and is not multiplied in, which would have given 0.1. The colour has blue in the
  // high byte and red in the low one.
  const TsNumFormatParser scaled("[blue]#,##0.0,%", EuropeanSettings());
  const auto s = scaled.GetSection(0);
  EXPECT_EQ(s.Kind, (TsNumSectionFlags{nsfColor, nsfThousands, nsfFactor, nsfPercent}));
  EXPECT_EQ(s.Color, 0xFF0000u);
  EXPECT_EQ(s.Decimals, 1);
  EXPECT_DOUBLE_EQ(s.Factor, 0.001);

  const TsNumFormatParser seconds("hh:mm:ss.00", EuropeanSettings());
  // For a time format the decimals are the digits of the second's fraction, here the two zeros
  // after "ss".
  EXPECT_EQ(seconds.GetDecimals(), 2);
  EXPECT_TRUE(seconds.IsTimeFormat());
  EXPECT_TRUE(seconds.IsDateTimeFormat());
  EXPECT_FALSE(TsNumFormatParser("0.00", EuropeanSettings()).IsDateTimeFormat());
}

// An "m" is ambiguous until its neighbours are known: an hour before it or a second after it makes
// it a minute, otherwise it is a month. The index counts elements, separators and spaces included,
// so in "m/d h:m" the last "m" is element 6.
TEST(NumFormatClassify, MonthOrMinuteByNeighbours) {
  const struct {
    const char* format;
    int index;
    TsNumFormatElementKind kind;
  } cases[] = {
      {"mm:ss", 0, nekMinute},  {"hh:mm", 2, nekMinute}, {"d/m/y", 2, nekMonth},
      {"yyyy-mm", 2, nekMonth}, {"mmm", 0, nekMonth},    {"m/d h:m", 6, nekMinute},
  };
  for (const auto& c : cases) {
    const TsNumFormatParser p(c.format, EuropeanSettings());
    EXPECT_EQ(p.GetSection(0).Elements.at(c.index).Token, c.kind) << c.format;
  }
  EXPECT_TRUE(TsNumFormatParser("mmm", EuropeanSettings()).GetSection(0).Kind.Contains(nsfDate));
}

// Each text can be split into elements, but the elements contradict one another: a digit with a
// date part, two exponents, two currency symbols or two fractions.
TEST(NumFormatClassify, ErrorsOfClassification) {
  const struct {
    const char* format;
    int32_t status;
  } cases[] = {
      {"0%dd", psErrNoValidDateTimeFormat},
      {"0.0E+0E+0", psErrMultipleExpChars},
      {"[$€]0[$$]", psErrMultipleCurrSymbols},
      {"?/? ?/?", psErrMultipleFracSymbols},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TsNumFormatParser(c.format, EuropeanSettings()).Status(), c.status) << c.format;

  // Sections after an erroneous one stay unclassified.
  const TsNumFormatParser p("0.0E+0E+0;0.00", EuropeanSettings());
  // The second section has been read and can be accessed, but it keeps its defaults. Had it been
  // classified, "0.00" would be nfFixed.
  EXPECT_TRUE(p.GetSection(1).Kind.Empty());
  EXPECT_EQ(p.GetSection(1).NumFormat, nfGeneral);
}

// A currency kind for the whole format needs a matching negative section with the same symbol. One
// currency section alone, or "€" followed by "$", leaves the whole at nfCustom although the first
// section is nfCurrency. Having several sections also alters the section's own kind: "0.00" is
// nfFixed alone but nfCustom in "0.00;-0.00".
TEST(NumFormatClassify, KindOfTheWholeFormat) {
  const struct {
    const char* format;
    TsNumberFormat section0;
    TsNumberFormat whole;
  } cases[] = {
      {"General;General", nfCustom, nfCustom},
      {"[$€]#,##0.00", nfCurrency, nfCustom},
      {"[$€]#,##0.00;[red]-[$€]#,##0.00", nfCurrencyRed, nfCurrencyRed},
      {"[$€]#,##0.00;-[$€]#,##0.00;[$€]0.00", nfCurrency, nfCurrency},
      {"[$€]#,##0.00;-[$$]#,##0.00", nfCurrency, nfCustom},
      {"0.00;-0.00", nfCustom, nfCustom},
  };
  for (const auto& c : cases) {
    const TsNumFormatParser p(c.format, EuropeanSettings());
    EXPECT_EQ(p.GetSection(0).NumFormat, c.section0) << c.format;
    EXPECT_EQ(p.GetNumFormat(), c.whole) << c.format;
  }
}

// The new count applies to both sections of "0.00;0.", and optional digits become zeros, so "0.##"
// with 1 gives "0.0". Zero decimals drop the separator too, unlike SetDecimals of the params,
// which leaves "0.". General and time formats stay as they are.
TEST(NumFormatClassify, ApplyDecimals) {
  const struct {
    const char* format;
    uint8_t decimals;
    const char* expected;
  } cases[] = {
      {"0.00", 3, "0.000"},         {"#,##0", 3, "#,##0.000"}, {"0%", 3, "0.000%"},
      {"0.00E+00", 3, "0.000E+00"}, {"0.00", 0, "0"},          {"0.00;0.", 3, "0.000;0.000"},
      {"0.##", 1, "0.0"},           {"General", 2, "General"}, {"hh:mm:ss.0", 3, "hh:mm:ss.0"},
  };
  for (const auto& c : cases) {
    TsNumFormatParser p(c.format, EuropeanSettings());
    p.ApplyDecimals(c.decimals);
    EXPECT_EQ(p.GetFormatString(), c.expected) << c.format << " with " << int(c.decimals);
  }
}

// A format the user types or a file holds may be as long as it likes: reading and classifying it
// walk it a bounded number of times (rebuilding the whole text per section, or looking back or
// ahead through every element for each "m", "/" or AM/PM, took minutes at these sizes).
TEST(NumFormatClassify, LongFormatsAreReadAndClassifiedInLinearTime) {
  const auto repeated = [](std::string AText, const char* APiece) {
    for (int i = 0; i < 50000; ++i) AText += APiece;
    return AText;
  };
  // Created before the five parsers and read after the last, so the limit covers building the
  // texts and parsing them together.
  const testing::TProcessorTime took;
  const TsNumFormatParser many(repeated("", "0;"), EuropeanSettings());
  const TsNumFormatParser hours(repeated("h", " m") + " s", EuropeanSettings());
  const TsNumFormatParser days(repeated("d", " m"), EuropeanSettings());
  const TsNumFormatParser slashes(repeated("0", "/"), EuropeanSettings());
  const TsNumFormatParser markers(repeated("h", " a"), EuropeanSettings());
  EXPECT_LT(took.Elapsed(), std::chrono::seconds(2));

  EXPECT_EQ(many.Status(), psOK);
  // The text holds 50000 sections, but reading stops at the maximum and reports the rest as
  // ignored.
  EXPECT_EQ(many.SectionCount(), MaxNumFormatSections);
  EXPECT_TRUE(many.SectionsIgnored());
  EXPECT_EQ(many.GetFormatString(), "0;0;0;0");
  // A second after them makes every "m" a minute; a day before them, a month.
  for (const TsNumFormatElement& e : hours.GetSection(0).Elements) EXPECT_NE(e.Token, nekMonth);
  // The hour is element 0 and each piece adds a space and an "m", so the n-th "m" is element 2n.
  // Index 100000 is the last of the 50000, the one farthest from the hour.
  EXPECT_EQ(hours.GetSection(0).Elements.at(2).Token, nekMinute);
  EXPECT_EQ(hours.GetSection(0).Elements.at(100000).Token, nekMinute);
  EXPECT_EQ(days.GetSection(0).Elements.at(100000).Token, nekMonth);
  // The first slash takes the zeros before it; the hour is read on a 12-hour clock.
  EXPECT_EQ(slashes.GetSection(0).Elements.at(0).Token, nekNumZero);
  // An hour on a 12-hour clock carries "AM" as its text value, whichever marker follows it.
  EXPECT_EQ(markers.GetSection(0).Elements.at(0).TextValue, "AM");
}

// The formats define four sections; what follows the fourth is not read, not even a quote left open.
TEST(NumFormatClassify, SectionsAfterTheFourthAreIgnored) {
  // A semicolon after the fourth section is enough to count as ignored text, even with nothing
  // behind it, as in "0;0;0;0;".
  const struct {
    const char* format;
    bool ignored;
    const char* read;
  } cases[] = {
      {"0.00;-0.00;\"zero\";@", false, "0.00;-0.00;\"zero\";@"},
      {"0.00;-0.00;\"zero\";@;0", true, "0.00;-0.00;\"zero\";@"},
      {"0;0;0;0;", true, "0;0;0;0"},
      {"0;[red]0;0;@;\"open", true, "0;[red]0;0;@"},
  };
  for (const auto& c : cases) {
    const TsNumFormatParser p(c.format, EuropeanSettings());
    EXPECT_EQ(p.Status(), psOK) << c.format;
    EXPECT_EQ(p.SectionsIgnored(), c.ignored) << c.format;
    EXPECT_EQ(p.GetFormatString(), c.read) << c.format;
  }
}

// A file format's parser writes its own text; classification must see it.
class TFixedTextParser : public TsNumFormatParser {
 public:
  // Parse is called here and not by the base constructor, because virtual calls made while the
  // base is being constructed do not reach this class. The deferring tag holds the base back until
  // BuildFormatString below can take effect.
  explicit TFixedTextParser(std::string_view AText)
      : TsNumFormatParser(AText, TFormatSettings{}, TDeferParse{}) {
    Parse();
  }

 protected:
  std::string BuildFormatString() const override { return "0.0"; }
};

// The base parser sees "0.0#" as custom. The derived one reads the same input, but its text "0.0"
// makes the kind nfFixed, so the kind follows the built text and not the input.
TEST(NumFormatClassify, DerivedParserTextIsUsedByClassification) {
  EXPECT_EQ(TsNumFormatParser("0.0#", TFormatSettings{}).GetNumFormat(), nfCustom);
  const TFixedTextParser p("0.0#");
  EXPECT_EQ(p.GetNumFormat(), nfFixed);
  EXPECT_EQ(p.GetFormatString(), "0.0");
}

}  // namespace
}  // namespace celvane
