/*
 * Checks the first stage of parsing, in which a format text is cut into sections and typed
 * elements. Expected elements are written as El values, and ElementsOf turns a parsed section into
 * the same form so that both can be compared and printed by gtest. Other tests cover the status
 * codes, conditions, and malformed or huge input that must still give a usable parser. The
 * currency test depends on a registry shared by the process, so its fixture saves and restores it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "model/dozCurrency.h"
#include "model/numformat/dozNumFormat.h"

namespace celvane {

// What a test expects of one element: kind, integer value, text value.
struct El {
  // Not explicit and with defaults, so that the tables can write an element as {nekGeneral} or
  // {nekIntZero, 1}.
  El(TsNumFormatElementKind AKind, int32_t AInt = 0, std::string AText = {})
      : Kind(AKind), Int(AInt), Text(std::move(AText)) {}
  TsNumFormatElementKind Kind;
  int32_t Int;
  std::string Text;
  // Compares kind, integer and text. The floating value of a condition is not part of it and has a
  // test of its own.
  bool operator==(const El&) const = default;
};

// It stands in the same namespace as El, outside the unnamed one, so that argument-dependent
// lookup from within gtest finds it when a comparison fails.
inline std::ostream& operator<<(std::ostream& os, const El& e) {
  return os << "{" << static_cast<int>(e.Kind) << ", " << e.Int << ", \"" << e.Text << "\"}";
}

namespace {

std::vector<El> ElementsOf(const TsNumFormatSection& ASection) {
  std::vector<El> r;
  for (const auto& e : ASection.Elements) r.push_back({e.Token, e.IntValue, e.TextValue});
  return r;
}

struct ElementCase {
  const char* format;
  std::vector<El> elements;
};

// The integer holds a count or a value depending on the kind. "#,#00" gives 2 for its required
// digits, two trailing commas give a factor of 2, and a fixed denominator gives its number. An
// hour in brackets is negative, so "[h]" is -1. Named colours give an RGB value, while "[Color 3]"
// gives the index 3. An unquoted character outside ASCII, such as "°", is one text element
// although it takes several bytes.
TEST(NumFormatParser, ElementsOfTheFirstSection) {
  const ElementCase cases[] = {
      {"", {{nekGeneral}}},
      {"General", {{nekGeneral}}},
      {"gENERAL", {{nekGeneral}}},
      {"#,##0.00", {{nekIntGrouped, 1, ","}, {nekDecimalSep, 0, "."}, {nekDecZero, 2}}},
      {"#,##0.00,,",
       {{nekIntGrouped, 1, ","}, {nekDecimalSep, 0, "."}, {nekDecZero, 2}, {nekFactor, 2, ","}}},
      {"#,#00", {{nekIntGrouped, 2, ","}}},
      {"#,000,", {{nekIntGrouped, 3, ","}, {nekFactor, 1, ","}}},
      {"0.00E+00",
       {{nekIntZero, 1},
        {nekDecimalSep, 0, "."},
        {nekDecZero, 2},
        {nekExpChar, 0, "E"},
        {nekExpSign, 0, "+"},
        {nekExpDigits, 2}}},
      {"# ?/?",
       {{nekIntOptional, 1},
        {nekSpace, 0, " "},
        {nekNumSpace, 1},
        {nekFractionSlash, 0, "/"},
        {nekDenSpace, 1}}},
      {"# ?/16",
       {{nekIntOptional, 1},
        {nekSpace, 0, " "},
        {nekNumSpace, 1},
        {nekFractionSlash, 0, "/"},
        {nekDenFixed, 16}}},
      {"[h]:mm:ss",
       {{nekHour, -1},
        {nekDateTimeSep, 0, ":"},
        {nekMinute, 2, "m"},
        {nekDateTimeSep, 0, ":"},
        {nekSecond, 2}}},
      {"hh:mm:ss.000",
       {{nekHour, 2},
        {nekDateTimeSep, 0, ":"},
        {nekMinute, 2, "m"},
        {nekDateTimeSep, 0, ":"},
        {nekSecond, 2},
        {nekDecimalSep, 0, "."},
        {nekSecondFraction, 3}}},
      {"hh.mm", {{nekHour, 2}, {nekDateTimeSep, 0, "."}, {nekMinute, 2, "m"}}},
      {"h:mm AM/PM",
       {{nekHour, 1, "AM"},
        {nekDateTimeSep, 0, ":"},
        {nekMinute, 2, "m"},
        {nekSpace, 0, " "},
        {nekAMPM, 0, "AM/PM"}}},
      {"[red]", {{nekColor, 0x0000FF}}},
      {"[RED]0", {{nekColor, 0x0000FF}, {nekIntZero, 1}}},
      {"[magenta]", {{nekColor, 0xFF00FF}}},
      {"[Color 3]", {{nekColor, 3}}},
      {"[Color12]", {{nekColor, 12}}},
      {"[$€-407]#,##0", {{nekCurrency, 0, "€"}, {nekCountry, 0, "407"}, {nekIntGrouped, 1, ","}}},
      {"[$-409]0", {{nekCountry, 0, "409"}, {nekIntZero, 1}}},
      {"[h", {{nekHour, -1}}},
      {"0 °C", {{nekIntZero, 1}, {nekSpace, 0, " "}, {nekText, 0, "°"}, {nekText, 0, "C"}}},
      {"€0", {{nekText, 0, "€"}, {nekIntZero, 1}}},
      {"0_)", {{nekIntZero, 1}, {nekCharWidth, 0, ")"}}},
      {"0_€", {{nekIntZero, 1}, {nekCharWidth, 0, "€"}}},
      {"*€0", {{nekRepeat, 0, "€"}, {nekIntZero, 1}}},
      {"\\€0", {{nekText, 0, "€"}, {nekIntZero, 1}}},
      {"\"abc\"@", {{nekText, 0, "abc"}, {nekTextPlaceholder, 0, "@"}}},
      {"(0)", {{nekSignBracket, 0, "("}, {nekIntZero, 1}, {nekSignBracket, 0, ")"}}},
      {"[<100]0", {{nekCondition, 0, "<"}, {nekIntZero, 1}}},
  };
  for (const auto& c : cases) {
    const TsNumFormatParser p(c.format, TFormatSettings{});
    EXPECT_EQ(p.Status(), psOK) << c.format;
    // An assertion that stops the test, because GetSection(0) below needs a section to exist.
    ASSERT_GE(p.SectionCount(), 1) << c.format;
    EXPECT_EQ(ElementsOf(p.GetSection(0)), c.elements) << c.format;
  }
}

// An error in a later section is reported for the whole format, as in "0.00;\"x". Brackets are
// strict about their content: "[hh:mm]" fails because it mixes units, and "[=<5]" because that is
// no operator.
TEST(NumFormatParser, StatusCodes) {
  const struct {
    const char* format;
    int32_t status;
  } cases[] = {
      {"0.00", psOK},
      {"Gen", psErrGeneralExpected},
      {"0 kg", psErrGeneralExpected},  // an unquoted g
      {"\"abc", psErrQuoteExpected},
      {"0.00;\"x", psErrQuoteExpected},
      {"[ColorX]", psErrNoValidColorIndex},
      {"[purple]", psErrNoValidBracketContent},
      {"[hh:mm]", psErrNoValidBracketContent},
      {"[$€0", psErrNoValidBracketContent},
      {"[<abc]0", psErrNoValidBracketContent},
      {"[=<5]0", psErrNoValidBracketContent},
      {"[red", psOK},  // ends inside the bracket: nothing, no status
  };
  for (const auto& c : cases) {
    const TsNumFormatParser p(c.format, TFormatSettings{});
    EXPECT_EQ(p.Status(), c.status) << c.format;
  }
}

TEST(NumFormatParser, SectionsSplitAtSemicolons) {
  const TsNumFormatParser three("0.00;-0.00;0", TFormatSettings{});
  EXPECT_EQ(three.SectionCount(), 3);
  EXPECT_EQ(ElementsOf(three.GetSection(1)),
            (std::vector<El>{{nekSign, 0, "-"}, {nekIntZero, 1}, {nekDecimalSep, 0, "."}, {nekDecZero, 2}}));

  const TsNumFormatParser trailing("0;", TFormatSettings{});
  // A semicolon at the end opens another section with no elements. The count is asserted first
  // since section 1 is accessed next.
  ASSERT_EQ(trailing.SectionCount(), 2);
  EXPECT_TRUE(trailing.GetSection(1).Elements.empty());
}

TEST(NumFormatParser, ConditionKeepsNumberAndOperator) {
  const TsNumFormatParser p("[>=-1.5]0;0.0", TFormatSettings{});
  ASSERT_EQ(p.Status(), psOK);
  const auto& e = p.Sections().at(0).Elements.at(0);
  EXPECT_EQ(e.Token, nekCondition);
  // Exact comparison is fine here, as -1.5 has an exact binary representation.
  EXPECT_EQ(e.FloatValue, -1.5);
  EXPECT_EQ(e.TextValue, ">=");
}

// Registered currencies are global to the process. SetUp copies them and TearDown puts them back,
// even after a failed test, so that a symbol registered here cannot change how later tests read
// quoted text.
class NumFormatParserCurrency : public ::testing::Test {
 protected:
  void SetUp() override { GetRegisteredCurrencies(FSaved); }
  void TearDown() override { RegisterCurrencies(&FSaved, true); }
  TStringList FSaved;
};

TEST_F(NumFormatParserCurrency, QuotedSymbolIsCurrencyOnlyWhenRegisteredAndSettingsHaveOne) {
  TFormatSettings euro;
  euro.CurrencyString = "€";
  TFormatSettings none;
  none.CurrencyString = "";

  EXPECT_EQ(TsNumFormatParser("\"€\"0", euro).GetSection(0).Elements[0].Token, nekText);
  // Text and settings are the same before and after this call, so the change from text to currency
  // element comes from the registration alone. The order matters: the first check must run while
  // "€" is not registered.
  RegisterCurrency("€");
  const TsNumFormatParser registered("\"€\"0", euro);
  EXPECT_EQ(registered.GetSection(0).Elements[0].Token, nekCurrency);
  EXPECT_EQ(registered.GetCurrencySymbol(), "€");
  EXPECT_EQ(TsNumFormatParser("\"€\"0", none).GetSection(0).Elements[0].Token, nekText);
}

// The inputs break off in the middle of an escape, a bracket, an exponent, a fraction or a UTF-8
// character, or hold numbers too large for 32 bits. Just the presence of a section is checked,
// since the status differs from text to text.
TEST(NumFormatParser, HostileTextsEndWithoutCrash) {
  // A count of 20000 cut to eight bits would come out as 32, so a wrapped value is easy to tell
  // from the saturated one.
  std::string manyZeros = "0." + std::string(20000, '0');
  const char* texts[] = {"\\",       "_",
                         "*",        "[",
                         "[$",       "E",
                         "0E",       "0E+",
                         "?/",       "?/999999999999999999",
                         "#,",       "[Color99999999999]",
                         "\xE2\x82", "\"",
                         "[<",       ";;;;",
                         ".",        "..",
                         "y\\",      "a"};
  for (const char* t : texts) {
    const TsNumFormatParser p(t, TFormatSettings{});
    EXPECT_GE(p.SectionCount(), 1) << t;
  }
  const TsNumFormatParser big(manyZeros, TFormatSettings{});
  EXPECT_EQ(big.GetDecimals(), 255);  // the byte field saturates
}

}  // namespace
}  // namespace celvane
