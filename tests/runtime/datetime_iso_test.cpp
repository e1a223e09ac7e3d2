/*
 * Checks the conversions between day-number serials and ISO 8601 text, for date-times as well as
 * durations. The tests walk local tables and stream the input into the failure message, so a
 * broken row names itself. Writing is compared with fixed strings, reading with serials within a
 * small tolerance, and round trips tie both directions together. Where local time matters, a
 * TTimeZoneScope object sets the zone before the conversion is called.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/DateTimeISO.h"
#include "tests/support/TimeZoneScope.h"

namespace celvane {
namespace {

// One millisecond as a fraction of a day, so 45352 + 123 * kMSec is 0.123 seconds past midnight.
// Half of it is the most that rounding to milliseconds can move a value, hence the tolerance kMSec
// / 2 below.
constexpr double kMSec = 1.0 / 86400000;

// Serials counted with a calendar independent of ours: 2024-03-01 is 45352,
// 1904-01-01 (the origin of the other date system) 1462, 0001-01-01 -693593;
// year 0 is a leap year, so -0001-12-31 is 366 days before 0000-12-31.
TEST(DateTimeISO, WritesEveryForm) {
  // The first form leaves out a midnight time, and zero milliseconds are left out unless the form
  // demands them. The seconds form cuts: 999 ms past noon stays 12:00:00. Rounding to milliseconds
  // comes before the split into date and time: 0.9999999999 is about 9 microseconds short of
  // midnight and must come out as the next day, 1899-12-31.
  struct {
    double Value;
    TsISODateTimeForm Form;
    const char* Text;
  } const Cases[] = {
      {45352, idfDateOrDateTime, "2024-03-01"},
      {45352.75, idfDateOrDateTime, "2024-03-01T18:00:00"},
      {45352 + 123 * kMSec, idfDateOrDateTime, "2024-03-01T00:00:00.123"},
      {45352, idfDateTime, "2024-03-01T00:00:00"},
      {45352.5 + 5 * kMSec, idfDateTime, "2024-03-01T12:00:00.005"},
      {45352.5 + 999 * kMSec, idfDateTimeSeconds, "2024-03-01T12:00:00"},
      {45352.5, idfDateTimeMSec, "2024-03-01T12:00:00.000"},
      {0.9999999999, idfDateTime, "1899-12-31T00:00:00"},
      {0, idfDateOrDateTime, "1899-12-30"},
      {1462, idfDateOrDateTime, "1904-01-01"},
      {-1, idfDateOrDateTime, "1899-12-29"},
      // The serials run on through the epoch: -1.2 is 4:48 before 1899-12-29.
      {-1.25, idfDateOrDateTime, "1899-12-28T18:00:00"},
      {-1.2, idfDateTime, "1899-12-28T19:12:00"},
      {-0.75, idfDateTime, "1899-12-29T06:00:00"},
      {-12344.6789, idfDateTimeMSec, "1866-03-13T07:42:23.040"},
      {-693593, idfDateOrDateTime, "0001-01-01"},
      {-693594, idfDateOrDateTime, "0000-12-31"},
      {-693960, idfDateOrDateTime, "-0001-12-31"},
      {2958465, idfDateOrDateTime, "9999-12-31"},
      {2958466, idfDateOrDateTime, "10000-01-01"},
  };
  for (const auto& C : Cases) EXPECT_EQ(DateTimeToISO8601(C.Value, C.Form), C.Text) << C.Value;
}

// With true as the last argument the serial is taken as local time and written in UTC. Zone
// strings in this notation count hours west of Greenwich as positive, so EST5 turns 12:30 into
// 17:30Z and CET-1 turns it into 11:30Z.
TEST(DateTimeISO, WritesLocalTimeAsUTC) {
  struct {
    const char* Zone;
    const char* Text;
  } const Cases[] = {{"UTC0", "2024-03-01T12:30:00Z"},
                     {"CET-1", "2024-03-01T11:30:00Z"},
                     {"EST5", "2024-03-01T17:30:00Z"},
                     {"IST-5:30", "2024-03-01T07:00:00Z"}};
  for (const auto& C : Cases) {
    TTimeZoneScope zone(C.Zone);
    EXPECT_EQ(DateTimeToISO8601(45352 + 12.5 / 24, idfDateTimeSeconds, true), C.Text) << C.Zone;
  }
  TTimeZoneScope zone("EST5");
  // 45352.9 is 21:36 local time; five hours more pass midnight, so the date has to move on
  // together with the time.
  EXPECT_EQ(DateTimeToISO8601(45352.9, idfDateTimeSeconds, true), "2024-03-02T02:36:00Z");
}

// The value is the clock reading as it stands in the text; a zone is reported beside it and not
// applied. So 12:00:00+02:00 gives 45352.5 with offset 120, the same serial as with Z. 24:00:00
// means the start of the next day, which takes 1899-12-29T24:00:00 to 0.
TEST(DateTimeISO, ReadsDatesTimesAndZones) {
  struct {
    const char* Text;
    double Value;
    TsISOTimeZone Zone;
    // Minutes ahead of UTC, negative when behind: -0530 is -(5 * 60 + 30) = -330.
    int32_t Offset;
  } const Cases[] = {
      {"2024-03-01", 45352, itzNone, 0},
      {"2024-3-1", 45352, itzNone, 0},
      {"2024-03-01T18:00", 45352.75, itzNone, 0},
      {"2024-03-01T18:00:00", 45352.75, itzNone, 0},
      {"2024-03-01t18:00:00", 45352.75, itzNone, 0},
      {"2024-03-01 18:00:00", 45352.75, itzNone, 0},
      {"2024-03-01T00:00:00.123", 45352 + 123 * kMSec, itzNone, 0},
      {"2024-03-01T00:00:00,5", 45352 + 500 * kMSec, itzNone, 0},
      {"2024-03-01T00:00:00.0005", 45352 + 0.5 * kMSec, itzNone, 0},
      {"2024-03-01T24:00:00", 45353, itzNone, 0},
      {"2024-03-01T12:00:00Z", 45352.5, itzUTC, 0},
      {"2024-03-01T12:00:00+02:00", 45352.5, itzOffset, 120},
      {"2024-03-01T12:00:00-0530", 45352.5, itzOffset, -330},
      {"2024-03-01T12:00:00+01", 45352.5, itzOffset, 60},
      {"1904-01-01", 1462, itzNone, 0},
      {"1899-12-29T06:00:00", -0.75, itzNone, 0},
      {"1899-12-28T19:12:00", -1.2, itzNone, 0},
      {"1866-03-13T07:42:23.040", -12344.6789, itzNone, 0},
      {"1899-12-29T24:00:00", 0, itzNone, 0},
      {"0000-12-31", -693594, itzNone, 0},
      {"-0001-12-31", -693960, itzNone, 0},
      {"10000-01-01", 2958466, itzNone, 0},
  };
  for (const auto& C : Cases) {
    TsISODateTime read;
    ASSERT_TRUE(TryISO8601ToDateTime(C.Text, read)) << C.Text;
    // 1e-9 days are about 0.09 ms, tight enough that a reader dropping the digits after the
    // milliseconds would fail the .0005 row.
    EXPECT_NEAR(read.Value, C.Value, 1e-9) << C.Text;
    EXPECT_EQ(read.Zone, C.Zone) << C.Text;
    EXPECT_EQ(read.OffsetMinutes, C.Offset) << C.Text;
  }
}

TEST(DateTimeISO, RefusesMalformedTexts) {
  // Near misses of accepted texts: a month may have one digit but the year needs four, 24:00
  // allows no seconds beyond it, and a trailing blank is refused.
  const char* const Cases[] = {"",
                               "2024",
                               "24-03-01",
                               "2024-13-01",
                               "2023-02-29",
                               "2024-03-01T",
                               "2024-03-01T25:00",
                               "2024-03-01T12:60",
                               "2024-03-01T24:00:01",
                               "2024-03-01T12:00:00.",
                               "2024-03-01T12:00:00+2",
                               "2024-03-01T12:00:00+02:",
                               "2024-03-01T12:00:00 ",
                               "2024-03-01x",
                               "PT12H"};
  for (const char* text : Cases) {
    TsISODateTime read;
    // A mark to show that a refused text leaves the caller's value as it was.
    read.Value = 7;
    EXPECT_FALSE(TryISO8601ToDateTime(text, read)) << text;
    EXPECT_EQ(read.Value, 7) << text;
  }
}

TEST(DateTimeISO, WhatIsWrittenReadsBack) {
  // The values cover both sides of the epoch, a year before 0000 and, with 1462.000011574074, one
  // second after a midnight.
  const double Values[] = {45352.5 + 123 * kMSec, -1.25, -1.2, -0.5, -693960.75, 1462.000011574074, 0.5};
  for (const double value : Values) {
    TsISODateTime read;
    ASSERT_TRUE(TryISO8601ToDateTime(DateTimeToISO8601(value, idfDateTimeMSec), read)) << value;
    EXPECT_NEAR(read.Value, value, kMSec / 2) << value;
  }
}

TEST(DateTimeISO, Durations) {
  // Hours run on past 24 instead of becoming days: 1.5208333 days are 36.5 hours, PT36H30M00S.
  // Zero decimals still show milliseconds that are there, while two decimals force .00.
  struct {
    double Days;
    int32_t Decimals;
    const char* Text;
  } const Written[] = {
      {0.5, 0, "PT12H00M00S"},
      {1.5208333333333333, 0, "PT36H30M00S"},
      {0.5 + 500 * kMSec, 0, "PT12H00M00.500S"},
      {0.25, 2, "PT06H00M00.00S"},
      {-1.0 / 86400, 0, "-PT00H00M01S"},
  };
  for (const auto& C : Written) EXPECT_EQ(DurationToISO8601(C.Days, C.Decimals), C.Text) << C.Days;

  // Days and a time part may be combined, but P1M is refused, a month having no fixed number of
  // days. An hour count far beyond 1e9 is read as 1e9 hours instead of being refused.
  struct {
    const char* Text;
    double Days;  // < -1e9: refused
  } const Read[] = {
      {"PT36H30M12.5S", 1.5 + 1812.5 / 86400},
      {"pt12h", 0.5},
      {"PT90M", 90 / 1440.0},
      {"PT1.5H", 1.5 / 24},
      {"PT5S", 5 / 86400.0},
      {"P1DT12H", 1.5},
      {"P2D", 2},
      {"-PT06H", -0.25},
      {"PT99999999999H", 1e9 / 24},
      {"PT", -2e9},
      {"P", -2e9},
      {"P1DT", -2e9},
      {"PT12X", -2e9},
      {"PT12H30", -2e9},
      {"P1M", -2e9},
      {"12:00", -2e9},
      {"", -2e9},
  };
  for (const auto& C : Read) {
    double days = -7;
    const bool read = TryISO8601ToDuration(C.Text, days);
    // The refused rows carry -2e9, far below any duration expected here, so one field serves both
    // outcomes.
    if (C.Days < -1e9) {
      EXPECT_FALSE(read) << C.Text;
      EXPECT_EQ(days, -7) << C.Text;
    } else {
      EXPECT_TRUE(read) << C.Text;
      EXPECT_NEAR(days, C.Days, kMSec / 2) << C.Text;
    }
  }
  for (const double value : {0.5 + 123 * kMSec, 2.75, -0.125}) {
    double days = 0;
    ASSERT_TRUE(TryISO8601ToDuration(DurationToISO8601(value), days)) << value;
    EXPECT_NEAR(days, value, kMSec / 2) << value;
  }
}

}  // namespace
}  // namespace celvane
