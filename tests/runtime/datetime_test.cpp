/*
 * Checks the day-number date and time functions: encoding and decoding, formatting by pattern,
 * parsing under changeable settings, and the local clock. Day 0 is 1899-12-30 and the time is the
 * fraction counted forward from the start of the day, also for negative serials. Expected values
 * come from fixed tables, from the encoding functions that the first tests pin down, or from the C
 * library's clock. Small helpers turn the parsers' success flag and output parameter into one
 * optional value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "runtime/DateTime.h"
#include "runtime/Exceptions.h"
#include "tests/support/TimeZoneScope.h"

namespace celvane {
namespace {

// Serials below were counted with a calendar library independent of ours.
struct TDateCase {
  int32_t Year, Month, Day;
  double Serial;
  // Counted from Sunday = 1 to Saturday = 7; day 0 was a Saturday.
  int32_t DayOfWeek;
};

// The rows surround day 0 on both sides and include the first and last dates that TryEncodeDate
// accepts.
const TDateCase DateCases[] = {
    {1899, 12, 30, 0, 7},   {1899, 12, 29, -1, 6},      {1899, 12, 31, 1, 1},    {1900, 1, 1, 2, 2},
    {1970, 1, 1, 25569, 5}, {2000, 1, 1, 36526, 7},     {2024, 2, 29, 45351, 5}, {2024, 3, 5, 45356, 3},
    {1, 1, 1, -693593, 2},  {9999, 12, 31, 2958465, 6},
};

TEST(DateTime, EncodesAndDecodesDates) {
  for (const auto& C : DateCases) {
    // No row has this serial, so an encoder that reports success without storing a result is
    // noticed.
    TDateTime Serial = -12345;
    ASSERT_TRUE(TryEncodeDate(C.Year, C.Month, C.Day, Serial)) << C.Year << "-" << C.Month << "-" << C.Day;
    EXPECT_EQ(Serial, C.Serial);
    int32_t Y, M, D;
    EXPECT_EQ(DecodeDateFully(C.Serial, Y, M, D), C.DayOfWeek) << C.Serial;
    EXPECT_EQ(Y, C.Year);
    EXPECT_EQ(M, C.Month);
    EXPECT_EQ(D, C.Day);
    // The time must not change the weekday. For serial -1 the composed value is -0.25, which still
    // belongs to day -1; cutting toward zero would give day 0 instead.
    EXPECT_EQ(DayOfWeek(ComposeDateTime(C.Serial, 0.75)), C.DayOfWeek);
  }
}

TEST(DateTime, RejectsInvalidDateAndTimeParts) {
  // 1900 is divisible by 4 but not a leap year, whereas 2000, checked below, is one. Years outside
  // 1 to 9999 are refused.
  const int32_t BadDates[][3] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 4, 31}, {2024, 13, 1}, {2024, 0, 1},
                                 {2024, 1, 0},  {0, 1, 1},     {10000, 1, 1}, {-5, 1, 1}};
  TDateTime V;
  for (const auto& B : BadDates) EXPECT_FALSE(TryEncodeDate(B[0], B[1], B[2], V)) << B[0] << "-" << B[1];
  EXPECT_TRUE(TryEncodeDate(2000, 2, 29, V));
  const int32_t BadTimes[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const auto& B : BadTimes)
    EXPECT_FALSE(TryEncodeTime(B[0], B[1], B[2], B[3], V)) << B[0] << ":" << B[1];
  // The Encode functions raise for the same kind of input for which the Try functions return
  // false.
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(25, 0, 0, 0), EConvertError);
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  EXPECT_EQ(DaysInAMonth(2023, 2), 28);
  EXPECT_EQ(DaysInAMonth(2023, 11), 30);
}

TEST(DateTime, TimesAreFractionsOfADay) {
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  // The last millisecond of a day stays below 1, so a time can never spill into the next date. The
  // comparison is exact.
  EXPECT_EQ(EncodeTime(23, 59, 59, 999), 86399999.0 / 86400000.0);
  EXPECT_EQ(EncodeDateTime(2024, 2, 29, 12, 0, 0, 0), 45351.5);
  // Before 1899-12-30 the time still counts forward from the day's start.
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -0.75);
  // The fraction is added to the day number even when that is negative: -2 + 0.5 = -1.5, noon of
  // 1899-12-28.
  EXPECT_EQ(ComposeDateTime(-2, 0.5), -1.5);
}

struct TDecodeCase {
  double Serial;
  int32_t Year, Month, Day, Hour, Min, Sec, MSec;
};

// The day is the floor of the serial and the rest is the time: -1.2 is day -2 plus 0.8, and 0.8 *
// 24 h = 19:12. Rounding goes to the nearest millisecond, so 1234.4 ms gives 234 and 1234.6 ms
// gives 235. A value just short of midnight carries into the next day, as 0.9999999999 and
// -0.0000000001 show.
TEST(DateTime, DecodingRoundsToMilliseconds) {
  const TDecodeCase Cases[] = {
      {45351.5, 2024, 2, 29, 12, 0, 0, 0},
      {0.9999999999, 1899, 12, 31, 0, 0, 0, 0},
      {36526 + 1234.4 / 86400000.0, 2000, 1, 1, 0, 0, 1, 234},
      {36526 + 1234.6 / 86400000.0, 2000, 1, 1, 0, 0, 1, 235},
      {45356 + (14 * 3600 + 7 * 60 + 9.045) / 86400.0, 2024, 3, 5, 14, 7, 9, 45},
      {-1.25, 1899, 12, 28, 18, 0, 0, 0},
      {-1.2, 1899, 12, 28, 19, 12, 0, 0},
      {-0.75, 1899, 12, 29, 6, 0, 0, 0},
      {-2.5, 1899, 12, 27, 12, 0, 0, 0},
      {-0.0000000001, 1899, 12, 30, 0, 0, 0, 0},
  };
  for (const auto& C : Cases) {
    int32_t Y, M, D, H, N, S, Z;
    DecodeDateTime(C.Serial, Y, M, D, H, N, S, Z);
    EXPECT_EQ((std::vector<int32_t>{Y, M, D, H, N, S, Z}),
              (std::vector<int32_t>{C.Year, C.Month, C.Day, C.Hour, C.Min, C.Sec, C.MSec}))
        << C.Serial;
  }
}

// Converting a double that is not finite or too large to an integer is undefined in C++, so such
// serials have to be caught before any cast. 3e10 is an ordinary number but already too large for
// 32 bits. Only the ranges of the results are checked, not which date comes out.
TEST(DateTime, HostileSerialsDoNotCrash) {
  for (const double V : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), 1e300, -1e300, 3e10}) {
    int32_t Y, M, D, H, N, S, Z;
    DecodeDateTime(V, Y, M, D, H, N, S, Z);
    EXPECT_GE(M, 1);
    EXPECT_LE(M, 12);
    EXPECT_GE(DayOfWeek(V), 1);
    EXPECT_LE(DayOfWeek(V), 7);
    EXPECT_FALSE(FormatDateTime("c dddd mmmm yyyy zzz", V).empty());
  }
}

// Tuesday 2024-03-05 14:07:09.045
const TDateTime Moment = 45356 + (14 * 3600 + 7 * 60 + 9.045) / 86400.0;

struct TPatternCase {
  const char* Pattern;
  const char* Expected;
};

// mm means minutes after an hour code and the month otherwise; quoted text between them does not
// break the link, so "h 'x' mm" gives 14 x 07 while "mm hh:nn" starts with 03. An am/pm code
// switches an hour written before it to the 12-hour clock. Unknown letters and a lone a are
// copied, and an unclosed quote runs to the end.
TEST(FormatDateTime, RendersEachCode) {
  const TPatternCase Cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 14:07:09.045"},
      {"d/m/yy", "5/3/24"},
      {"dd.mm.yyyy", "05.03.2024"},
      {"YYYY-MM-DD", "2024-03-05"},
      {"ddd dddd", "Tue Tuesday"},
      {"mmm mmmm", "Mar March"},
      {"h:mm", "14:07"},
      {"hh:mm:ss", "14:07:09"},
      {"h:m", "14:7"},
      {"h 'x' mm", "14 x 07"},
      {"mm hh:nn", "03 14:07"},
      {"s z", "9 45"},
      {"h:nn am/pm", "2:07 pm"},
      {"h:nn AM/PM", "2:07 PM"},
      {"h a/p", "2 p"},
      {"hh ampm", "02 PM"},
      {"c", "03/05/2024 14:07:09"},
      {"ddddd", "03/05/2024"},
      {"dddddd", "Tuesday, March 05, 2024"},
      {"t", "14:07"},
      {"tt", "14:07:09"},
      {"'h' h \"yyyy\" x a", "h 14 yyyy x a"},
      {"'unclosed", "unclosed"},
      {"x: q", "x: q"},
  };
  for (const auto& C : Cases) EXPECT_EQ(FormatDateTime(C.Pattern, Moment), C.Expected) << C.Pattern;
}

// In a pattern / and : stand for the separators of the settings, while tt and TimeToStr use
// LongTimeFormat and are subject to the same replacement: 14:07:09 becomes 2-07-09 nachm.
TEST(FormatDateTime, FollowsTheSettings) {
  TFormatSettings S;
  S.DateSeparator = '.';
  S.TimeSeparator = '-';
  S.LongTimeFormat = "h:nn:ss ampm";
  S.TimeAMString = "vorm.";
  S.TimePMString = "nachm.";
  EXPECT_EQ(FormatDateTime("dd/mm hh:nn", Moment, S), "05.03 14-07");
  EXPECT_EQ(FormatDateTime("tt", Moment, S), "2-07-09 nachm.");
  // On the 12-hour clock hour 0 is written as 12.
  EXPECT_EQ(TimeToStr(EncodeTime(0, 5, 0, 0), S), "12-05-00 vorm.");

  const TDateTime Midnight = EncodeDate(2024, 3, 5);
  // A value at midnight is written without its time.
  EXPECT_EQ(DateTimeToStr(Midnight), "03/05/2024");
  EXPECT_EQ(DateToStr(Moment), "03/05/2024");
  EXPECT_EQ(TimeToStr(Moment), "14:07:09");
  // The am/pm code governs the hour codes on both sides of it, so the later hh gives 12 and not
  // 00.
  EXPECT_EQ(FormatDateTime("h:nn am/pm hh", EncodeTime(0, 5, 0, 0)), "12:05 am 12");
  EXPECT_EQ(FormatDateTime("hh:nn", EncodeTime(0, 5, 0, 0)), "00:05");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25), "1899-12-28 18:00");
}

// c and ddddd are expanded through ShortDateFormat, which here contains the very same code. The
// expansion has to stop at the inner one, or it would recurse without end; the year therefore
// appears just once.
TEST(FormatDateTime, SettingsThatNameEachOtherEnd) {
  TFormatSettings S;
  S.ShortDateFormat = "yyyy c";
  EXPECT_EQ(FormatDateTime("c", Moment, S), "2024   14:07:09");
  S.ShortDateFormat = "yyyy ddddd";
  EXPECT_EQ(FormatDateTime("ddddd", Moment, S), "2024 ");
}

// The current local year, taken from the C library so that the expectation does not rest on the
// functions under test. tm_year counts from 1900.
int32_t ThisYear() {
  const time_t Now = time(nullptr);
  std::tm Local{};
  localtime_r(&Now, &Local);
  return Local.tm_year + 1900;
}

// Gives nullopt for a refused text, so that success and value are checked in one comparison; V is
// not read after a failure.
std::optional<TDateTime> ReadDate(const std::string& AText,
                                  const TFormatSettings& ASettings = TFormatSettings()) {
  TDateTime V;
  if (!TryStrToDate(AText, V, ASettings)) return std::nullopt;
  return V;
}

TEST(TryStrToDate, ReadsPartsInTheShortDateOrder) {
  EXPECT_EQ(ReadDate("03/05/2024"), EncodeDate(2024, 3, 5));
  EXPECT_EQ(ReadDate(" 3/5/2024 "), EncodeDate(2024, 3, 5));
  EXPECT_EQ(ReadDate("12/31/1999"), EncodeDate(1999, 12, 31));
  // Four digits are taken literally as the year 24, while short years go through the century
  // window.
  EXPECT_EQ(ReadDate("3/5/0024"), EncodeDate(24, 3, 5));
  // A missing year is filled in with the current one.
  EXPECT_EQ(ReadDate("3/5"), EncodeDate(ThisYear(), 3, 5));
  for (const char* Bad : {"02/30/2024", "13/01/2024", "3-5-2024", "", "3/5/2024/1", "a/b/c", "3//2024",
                          "3/5/", "/3/5", "5", "3/5/10000", "3 /5/2024", "1234567890/1/1"})
    EXPECT_EQ(ReadDate(Bad), std::nullopt) << Bad;

  TFormatSettings German;
  German.ShortDateFormat = "dd.mm.yyyy";
  German.DateSeparator = '.';
  EXPECT_EQ(ReadDate("05.03.2024", German), EncodeDate(2024, 3, 5));
  EXPECT_EQ(ReadDate("5.3", German), EncodeDate(ThisYear(), 3, 5));
  EXPECT_EQ(ReadDate("05/03/2024", German), std::nullopt);
  TFormatSettings Iso;
  // The quoted y is literal text and must not count as a part of the date; the order is still
  // year, month, day.
  Iso.ShortDateFormat = "'y'yyyy-mm-dd";
  Iso.DateSeparator = '-';
  EXPECT_EQ(ReadDate("2024-03-05", Iso), EncodeDate(2024, 3, 5));
}

// Example for a current year of 2024 and window 50: the range is 1974 to 2073, so 74 is read as
// 1974 and 73 as 2073. The cases sit on both edges of that range and are computed from the current
// year, so they hold in any year.
TEST(TryStrToDate, TwoDigitYearsFollowTheWindow) {
  const int32_t Now = ThisYear();
  // Returns the full year for a short one, or -1 if the text is refused. Values below ten are
  // written with a single digit, so those follow the window too.
  auto Read = [](int32_t ATwoDigits, uint16_t AWindow) {
    TFormatSettings S;
    S.TwoDigitYearCenturyWindow = AWindow;
    int32_t Y, M, D;
    const auto V = ReadDate("1/1/" + std::to_string(ATwoDigits), S);
    if (!V) return -1;
    DecodeDate(*V, Y, M, D);
    return Y;
  };
  // Window 50: the hundred years from 50 years ago on.
  EXPECT_EQ(Read(Now % 100, 50), Now);
  EXPECT_EQ(Read((Now - 50) % 100, 50), Now - 50);
  EXPECT_EQ(Read((Now - 51) % 100, 50), Now + 49);
  EXPECT_EQ(Read((Now + 49) % 100, 50), Now + 49);
  // Window 0: the current century.
  EXPECT_EQ(Read(99, 0), Now / 100 * 100 + 99);
  EXPECT_EQ(Read(0, 0), Now / 100 * 100);
}

// Does for times what ReadDate does for dates.
std::optional<TDateTime> ReadTime(const std::string& AText,
                                  const TFormatSettings& ASettings = TFormatSettings()) {
  TDateTime V;
  if (!TryStrToTime(AText, V, ASettings)) return std::nullopt;
  return V;
}

TEST(TryStrToTime, ReadsHoursMinutesSecondsAndHalves) {
  // 12 am is hour 0 and 12 pm is noon; the marker may be a single letter and needs no blank before
  // it. Fractions are rounded to milliseconds, so 0.0004 seconds become 0.
  struct {
    const char* Text;
    double Expected;
  } const Cases[] = {
      {"14:07", EncodeTime(14, 7, 0, 0)},
      {" 14:07:09 ", EncodeTime(14, 7, 9, 0)},
      {"14:07:09.045", EncodeTime(14, 7, 9, 45)},
      {"14:07:09.5", EncodeTime(14, 7, 9, 500)},
      {"0:0:0.0004", 0},
      {"9", EncodeTime(9, 0, 0, 0)},
      {"2:07 PM", EncodeTime(14, 7, 0, 0)},
      {"2:07pm", EncodeTime(14, 7, 0, 0)},
      {"12:00 am", 0},
      {"12:30 AM", EncodeTime(0, 30, 0, 0)},
      {"12:00 PM", 0.5},
      {"12 pm", 0.5},
      {"7p", EncodeTime(19, 0, 0, 0)},
      {"7 a", EncodeTime(7, 0, 0, 0)},
  };
  for (const auto& C : Cases) EXPECT_EQ(ReadTime(C.Text), C.Expected) << C.Text;
  // A fraction is allowed only after seconds, an hour with a marker cannot be 13, and 24:00 is
  // refused here although the ISO reader accepts it.
  for (const char* Bad : {"13:00 pm", "24:00", "10:60", "10:30:60", "10:", ":30", "", "pm", "10:30:15:1",
                          "10.30", "10:30.5", "10:30:15.", "10:30:15.5x", "1234567890:00", "-1:00"})
    EXPECT_EQ(ReadTime(Bad), std::nullopt) << Bad;

  // The time separator also ends the marker texts, so "2.15 nachm." has to be split without taking
  // the last dot for another time part.
  TFormatSettings S;
  S.TimeSeparator = '.';
  S.DecimalSeparator = ',';
  S.TimeAMString = "vorm.";
  S.TimePMString = "nachm.";
  EXPECT_EQ(ReadTime("10.30.15,5", S), EncodeTime(10, 30, 15, 500));
  EXPECT_EQ(ReadTime("2.15 nachm.", S), EncodeTime(14, 15, 0, 0));
  EXPECT_EQ(ReadTime("10:30", S), std::nullopt);
}

// A date alone means midnight, and a time alone is a fraction on day 0. With both, the date comes
// first and several blanks may separate them.
TEST(TryStrToDateTime, ReadsDateTimeOrEither) {
  TDateTime V;
  ASSERT_TRUE(TryStrToDateTime("03/05/2024 14:07:09", V));
  EXPECT_EQ(V, EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
  ASSERT_TRUE(TryStrToDateTime(" 03/05/2024   2:07 PM ", V));
  EXPECT_EQ(V, EncodeDateTime(2024, 3, 5, 14, 7, 0, 0));
  ASSERT_TRUE(TryStrToDateTime("03/05/2024", V));
  EXPECT_EQ(V, EncodeDate(2024, 3, 5));
  ASSERT_TRUE(TryStrToDateTime("10:30 PM", V));
  EXPECT_EQ(V, EncodeTime(22, 30, 0, 0));
  ASSERT_TRUE(TryStrToDateTime("12/29/1899 06:00", V));
  // -1 for the date plus 0.25 for the time.
  EXPECT_EQ(V, -0.75);
  for (const char* Bad : {"03/05/2024 25:00", "garbage", "", "03/05/2024 x", "14:07 03/05/2024"})
    EXPECT_FALSE(TryStrToDateTime(Bad, V)) << Bad;
}

TEST(StrToDateTime, RaiseWithTheText) {
  const struct {
    // Default arguments do not apply in a call through a function pointer, so the settings are
    // passed explicitly below.
    TDateTime (*Convert)(std::string_view, const TFormatSettings&);
    const char* Message;
  } Cases[] = {
      {StrToDate, "\"x1\" is not a valid date"},
      {StrToTime, "\"x1\" is not a valid time"},
      {StrToDateTime, "\"x1\" is not a valid date and time"},
  };
  for (const auto& C : Cases) {
    try {
      C.Convert("x1", DefaultFormatSettings());
      // Reached only if the conversion returns instead of raising.
      ADD_FAILURE() << "no exception for " << C.Message;
    } catch (const EConvertError& E) {
      EXPECT_STREQ(E.what(), C.Message);
    }
  }
  EXPECT_EQ(StrToDate("1/2/2003"), EncodeDate(2003, 1, 2));
}

TEST(DateTime, NowIsTheLocalClock) {
  // Read before Now(), so the expectation may lag by the lost fraction of a second and the time
  // between the calls; the five seconds below allow for that.
  const time_t Before = time(nullptr);
  const TDateTime Value = Now();
  std::tm Local{};
  localtime_r(&Before, &Local);
  const double Expected = EncodeDate(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday) +
                          (Local.tm_hour * 3600 + Local.tm_min * 60 + Local.tm_sec) / 86400.0;
  EXPECT_NEAR(Value, Expected, 5.0 / 86400);
  // Whole-day tolerance, as midnight may pass between the two calls.
  EXPECT_NEAR(Date(), std::floor(Value), 1.0);
  EXPECT_EQ(Date(), std::floor(Date()));
}

// Minutes to add to local time to get UTC: EST5 gives 300. The sign is opposite to that of
// OffsetMinutes in the ISO reader, where +02:00 gives 120.
TEST(DateTime, LocalTimeOffsetIsUtcMinusLocal) {
  struct {
    const char* Zone;
    int32_t Minutes;
  } const Cases[] = {{"UTC0", 0}, {"EST5", 300}, {"CET-1", -60}, {"IST-5:30", -330}};
  for (const auto& C : Cases) {
    TTimeZoneScope Zone(C.Zone);
    EXPECT_EQ(GetLocalTimeOffset(), C.Minutes) << C.Zone;
  }
}

}  // namespace
}  // namespace celvane
