/*
 * Checks printf-like formatting with typed arguments, the errors it raises, and the default
 * settings it falls back on. The tables call FormatArgs with an argument list and explicit
 * settings, while the other tests go through the variadic Format and FormatWith. The last test
 * changes the shared defaults, first through nested scopes and then directly, and has to put them
 * back because later tests read the same ones.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/Exceptions.h"
#include "runtime/Format.h"

namespace celvane {
namespace {

// A plain enum with a byte underneath, used to show that an enumerator is formatted by its number:
// smThird gives 2.
enum TSample : uint8_t { smFirst, smSecond, smThird };

struct TFormatCase {
  const char* Format;
  std::vector<TFormatArg> Args;
  const char* Expected;
};

// Specifier letters work in either case. Width and precision of strings count characters, not
// bytes: the two-byte é padded to 3 gets two blanks. An index also moves the position for what
// follows, so "%1:s %s" takes the second and then the third argument. For %d a precision is a
// least number of digits, with the sign outside it: -12 at .5 gives -00012.
TEST(Format, ConvertsEachKind) {
  const TFormatCase Cases[] = {
      {"plain", {}, "plain"},
      {"%d", {42}, "42"},
      {"%D", {-7}, "-7"},
      {"%5d", {42}, "   42"},
      {"%-5d|", {42}, "42   |"},
      {"%.5d", {-12}, "-00012"},
      {"%.2d", {12345}, "12345"},
      {"%d", {UINT64_MAX}, "18446744073709551615"},
      {"%d %d", {true, smThird}, "1 2"},
      {"%u", {-1}, "18446744073709551615"},
      {"%u", {uint8_t{200}}, "200"},
      {"%x", {255}, "FF"},
      {"%.4x", {255}, "00FF"},
      {"%x", {int64_t{-1}}, "FFFFFFFFFFFFFFFF"},
      {"%p", {reinterpret_cast<const void*>(uintptr_t{0x1234})}, "0000000000001234"},
      {"%s", {"abc"}, "abc"},
      {"%s", {std::string("100%")}, "100%"},
      {"%s", {'x'}, "x"},
      {"%.2s", {"abc"}, "ab"},
      {"%5s", {"ab"}, "   ab"},
      {"%-5s|", {"ab"}, "ab   |"},
      {"%.1s", {"\xC3\xA9t\xC3\xA9"}, "\xC3\xA9"},
      {"%3s", {"\xC3\xA9"}, "  \xC3\xA9"},
      {"%g", {1234.5}, "1234.5"},
      {"%g", {0.1}, "0.1"},
      {"%g", {1e20}, "1E020"},
      {"%.3g", {1234.5}, "1.23E003"},
      {"%.2g", {8.5}, "8.5"},
      {"%.2g", {10.5}, "11"},
      {"%f", {1.5}, "1.50"},
      {"%.0f", {2.5}, "3"},
      {"%.0f", {12.0f}, "12"},
      {"%.3f", {-1.0005}, "-1.001"},
      {"%f", {1e20}, "100000000000000000000.00"},
      {"%8.2f", {3.14159}, "    3.14"},
      {"%-8.2f|", {3.14159}, "3.14    |"},
      {"%e", {1234.56789}, "1.23456789000000E+003"},
      {"%.3e", {1234.56789}, "1.23E+003"},
      {"%e", {-0.5}, "-5.00000000000000E-001"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {1234567.891}, "1,234,568"},
      {"%m", {1234.5}, "$1,234.50"},
      {"%m", {-5.0}, "($5.00)"},
      {"%.0m", {5.4}, "$5"},
      {"100%%", {}, "100%"},
      {"%0:s-%1:s-%0:s", {"a", "b"}, "a-b-a"},
      {"%1:s %s", {"a", "b", "c"}, "b c"},
      {"%1:5s|%-3d|", {"a", "bc", 7}, "   bc|7  |"},
      {"%s (%d R x %d C)", {"B3", 4, 2}, "B3 (4 R x 2 C)"},
      {"Sheet%d", {1}, "Sheet1"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(FormatArgs(C.Format, C.Args, DefaultFormatSettings()), C.Expected) << C.Format;
}

TEST(Format, TemplatesTakeTheirArguments) {
  EXPECT_EQ(Format("%s=%d", std::string_view("n"), 3), "n=3");
  EXPECT_EQ(Format("%.1f%%", 12.25), "12.3%");
  TFormatSettings S;
  S.DecimalSeparator = ',';
  S.ThousandSeparator = '.';
  S.CurrencyString = "EUR";
  S.CurrencyFormat = 3;
  EXPECT_EQ(FormatWith(S, "%.2f|%n|%m|%g", 1.5, 1234567.891, 2.0, 0.25), "1,50|1.234.567,89|2,00 EUR|0,25");
}

struct TFormatErrorCase {
  const char* Format;
  std::vector<TFormatArg> Args;
  const char* Message;
};

// Types are not converted for the caller: %d refuses 1.5 and %f refuses the integer 1. The message
// quotes the whole format string, not just the specifier at fault.
TEST(Format, RaisesForBadSpecifiersAndArguments) {
  const TFormatErrorCase Cases[] = {
      {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
      {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
      {"%s", {5}, "Format '%s' invalid or incompatible with argument"},
      {"%x", {"a"}, "Format '%x' invalid or incompatible with argument"},
      {"%p", {5}, "Format '%p' invalid or incompatible with argument"},
      {"a%", {}, "Format 'a%' invalid or incompatible with argument"},
      {"%5", {1}, "Format '%5' invalid or incompatible with argument"},
      {"%k", {1}, "Format '%k' invalid or incompatible with argument"},
      {"%*d", {1, 2}, "Format '%*d' invalid or incompatible with argument"},
      {"%d %d", {1}, "Invalid argument index in format \"%d %d\""},
      {"%2:s", {"a", "b"}, "Invalid argument index in format \"%2:s\""},
      {"%1:s %s", {"a", "b"}, "Invalid argument index in format \"%1:s %s\""},
  };
  for (const auto& C : Cases) {
    try {
      FormatArgs(C.Format, C.Args, DefaultFormatSettings());
      // ADD_FAILURE lets the loop go on to the remaining rows, where FAIL would leave the test.
      ADD_FAILURE() << "no exception for " << C.Format;
    } catch (const EConvertError& E) {
      EXPECT_STREQ(E.what(), C.Message);
    }
  }
  // The width is too large for a 32-bit integer, and it must end in an exception too.
  EXPECT_THROW(Format("%99999999999d", 1), EConvertError);
}

TEST(FormatSettings, DefaultsAreFixedAndScopesRestoreThem) {
  const TFormatSettings& D = DefaultFormatSettings();
  EXPECT_EQ(D.DecimalSeparator, '.');
  EXPECT_EQ(D.ThousandSeparator, ',');
  EXPECT_EQ(D.DateSeparator, '/');
  EXPECT_EQ(D.TimeSeparator, ':');
  EXPECT_EQ(D.ListSeparator, ',');
  EXPECT_EQ(D.CurrencyString, "$");
  EXPECT_EQ(D.ShortDateFormat, "mm/dd/yyyy");
  EXPECT_EQ(D.LongTimeFormat, "hh:nn:ss");
  EXPECT_EQ(D.LongMonthNames[11], "December");
  EXPECT_EQ(D.ShortDayNames[0], "Sun");
  EXPECT_EQ(D.TwoDigitYearCenturyWindow, 50);

  TFormatSettings Comma;
  Comma.DecimalSeparator = ',';
  {
    TDefaultFormatSettingsScope Outer(Comma);
    EXPECT_EQ(Format("%.1f", 1.5), "1,5");
    TFormatSettings Other;
    Other.DecimalSeparator = ';';
    {
      // Scopes nest: leaving this one brings back the outer scope's comma, not the original point.
      TDefaultFormatSettingsScope Inner(Other);
      EXPECT_EQ(Format("%.1f", 1.5), "1;5");
    }
    EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, ',');
  }
  EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, '.');

  // A copy, since DefaultFormatSettings returns a reference that may show the new values once the
  // defaults are replaced.
  const TFormatSettings Saved = DefaultFormatSettings();
  SetDefaultFormatSettings(Comma);
  EXPECT_EQ(Format("%.1f", 2.5), "2,5");
  // EXPECT does not leave the test on failure, so this line still runs when the check above fails.
  SetDefaultFormatSettings(Saved);
  EXPECT_EQ(Format("%.1f", 2.5), "2.5");
}

}  // namespace
}  // namespace celvane
