#pragma once
// ISO 8601 texts of date-time serials: the one writer and the one reader of
// calendar dates and times that every file format uses.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/DateTime.h"

namespace celvane {

// How much of a serial the text shows. Milliseconds are rounded as the
// decoding rounds them; a year before 1 has a sign and at least four digits.
enum TsISODateTimeForm : uint8_t {
  idfDateOrDateTime,   // "yyyy-mm-dd", with "Thh:nn:ss" when there is a time of day
  idfDateTime,         // always "yyyy-mm-ddThh:nn:ss"
  idfDateTimeSeconds,  // always "yyyy-mm-ddThh:nn:ss", never milliseconds
  idfDateTimeMSec      // always "yyyy-mm-ddThh:nn:ss.zzz"
};
// The first two add ".zzz" when there are milliseconds, so that no part of the value is lost.

// Room that DateTimeToISO8601Chars needs at its output.
inline constexpr size_t kISODateTimeChars = 40;

// Writes the text of AValue at AOut and returns its end. With AUTC the serial
// is local time: it is moved to UTC and "Z" follows.
char* DateTimeToISO8601Chars(char* AOut, TDateTime AValue, TsISODateTimeForm AForm, bool AUTC = false);
std::string DateTimeToISO8601(TDateTime AValue, TsISODateTimeForm AForm, bool AUTC = false);

enum TsISOTimeZone : uint8_t { itzNone, itzUTC, itzOffset };

// A date-time text as read: the serial of the clock time written, and the
// zone that followed it.
struct TsISODateTime {
  TDateTime Value = 0;
  TsISOTimeZone Zone = itzNone;
  int32_t OffsetMinutes = 0;  // east of UTC, for itzOffset
};

// "[-]yyyy-mm-dd" with an optional time "Thh:nn[:ss[.f...]]" ("t" or a blank
// may stand for "T", "," for ".") and an optional zone "Z", "+hh:mm", "-hhmm"
// or "+hh". Years may have more than four digits and come before year 1; a
// time of day counts forward from the day's start, before 1899-12-30 too.
// False for anything else, AResult then untouched.
bool TryISO8601ToDateTime(std::string_view AText, TsISODateTime& AResult);

// Durations, in days: "PT36H30M12S", "-PT00H00M01.500S". The seconds get ADecimals
// zeros (at most 3) where there are no milliseconds; milliseconds are always written.
std::string DurationToISO8601(double ADays, int32_t ADecimals = 0);

// "[-]P[nD][T[nH][nM][nS]]" (any of the numbers with a fraction, the letters in
// either case), at least one part. False for anything else, ADays then untouched.
bool TryISO8601ToDuration(std::string_view AText, double& ADays);

}  // namespace celvane
