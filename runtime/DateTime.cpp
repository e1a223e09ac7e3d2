/*
 * Turns calendar dates and clock times into day serials and back, and reads the local clock.
 * Encoding checks the parts, counts days from 1970 and shifts them by UnixDateSerial to the
 * serial's own origin. Decoding, the day of week included, goes through ToStamp, which rounds to a
 * whole millisecond before it splits day from time, so the date, time and weekday of one value
 * agree. No state is kept between calls.
 */
#include "runtime/DateTime.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "runtime/Exceptions.h"

namespace celvane {

namespace {

// Serial of 1970-01-01, the origin of the civil-day arithmetic below.
constexpr int64_t UnixDateSerial = 25569;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t AYear, int32_t AMonth, int32_t ADay) {
  // The counted year starts in March, so January and February belong to the year before and a leap
  // day is the last day of its year.
  AYear -= AMonth <= 2 ? 1 : 0;
  // Division truncates toward zero; taking off 399 first makes it round down, so year -1 falls in
  // era -1 and YearOfEra stays within 0..399.
  const int64_t Era = (AYear >= 0 ? AYear : AYear - 399) / 400;
  const int64_t YearOfEra = AYear - Era * 400;
  // Days before the month, counted from March: 1 March gives 2 / 5 = 0 and 1 April gives 155 / 5 =
  // 31.
  const int64_t DayOfYear = (153 * (AMonth > 2 ? AMonth - 3 : AMonth + 9) + 2) / 5 + ADay - 1;
  const int64_t DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
  // An era of 400 years has 146097 days. For 1970-01-01 the sum is 4 * 146097 + 135080 = 719468,
  // so the result is 0.
  return Era * 146097 + DayOfEra - 719468;
}

// The inverse of DaysFromCivil, through the same eras and March-based years.
void CivilFromDays(int64_t ADays, int32_t& AYear, int32_t& AMonth, int32_t& ADay) {
  ADays += 719468;
  const int64_t Era = (ADays >= 0 ? ADays : ADays - 146096) / 146097;
  const int64_t DayOfEra = ADays - Era * 146097;
  // Takes the leap days out before dividing by 365. The last day of an era, 146096, becomes 146096
  // - 100 + 4 - 1 = 145999 and so year 399, not 400.
  const int64_t YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  const int64_t DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  // Month 0 is March. Day 306 of the year gives 1532 / 153 = 10, which is January, and its day
  // comes out as 306 - 306 + 1 = 1.
  const int64_t MonthIndex = (5 * DayOfYear + 2) / 153;
  ADay = static_cast<int32_t>(DayOfYear - (153 * MonthIndex + 2) / 5 + 1);
  AMonth = static_cast<int32_t>(MonthIndex < 10 ? MonthIndex + 3 : MonthIndex - 9);
  AYear = static_cast<int32_t>(YearOfEra + Era * 400 + (AMonth <= 2 ? 1 : 0));
}

// A serial split as the spreadsheets count it: rounded to the nearest
// millisecond, the day is the whole day at or before the value and the time of
// day what lies beyond it, so -1.2 is 1899-12-28 19:12 and -1.25 is 18:00 there.
struct TStamp {
  int64_t Day;
  int64_t MSecOfDay;
};

TStamp ToStamp(TDateTime AValue) {
  // Beyond about 270 million years there is no calendar to show; the bound
  // keeps the millisecond count inside 64 bits.
  constexpr double MaxDays = 1e11;
  // NaN has no defined rounding to an integer and would pass through the clamp, so it is read as
  // serial 0.
  if (std::isnan(AValue)) AValue = 0;
  AValue = std::clamp(AValue, -MaxDays, MaxDays);
  const int64_t Total = std::llround(AValue * static_cast<double>(MSecsPerDay));
  const int64_t Rest = Total % MSecsPerDay;
  // The remainder has the sign of the value, so a negative one borrows a day: -0.25 has day 0 and
  // rest -21600000, which becomes day -1 at 64800000, or 18:00.
  if (Rest < 0) return {Total / MSecsPerDay - 1, Rest + MSecsPerDay};
  return {Total / MSecsPerDay, Rest};
}

// Takes the seconds and the milliseconds from one clock reading, so that they belong to the same
// instant.
bool LocalTimeNow(std::tm& ATime, int32_t& AMSec) {
  timespec Now{};
  clock_gettime(CLOCK_REALTIME, &Now);
  AMSec = static_cast<int32_t>(Now.tv_nsec / 1'000'000);
  return localtime_r(&Now.tv_sec, &ATime) != nullptr;
}

}  // namespace

bool IsLeapYear(int32_t AYear) {
  return AYear % 4 == 0 && (AYear % 100 != 0 || AYear % 400 == 0);
}

int32_t DaysInAMonth(int32_t AYear, int32_t AMonth) {
  static constexpr int32_t Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month out of range has 0 days, so no day number can pass a check against it; the table is
  // not indexed then.
  if (AMonth < 1 || AMonth > 12) return 0;
  return AMonth == 2 && IsLeapYear(AYear) ? 29 : Days[AMonth - 1];
}

// On false AResult is left as it was. The month is tested before DaysInAMonth is asked.
bool TryEncodeDate(int32_t AYear, int32_t AMonth, int32_t ADay, TDateTime& AResult) {
  if (AYear < 1 || AYear > 9999 || AMonth < 1 || AMonth > 12 || ADay < 1 ||
      ADay > DaysInAMonth(AYear, AMonth))
    return false;
  AResult = static_cast<TDateTime>(DaysFromCivil(AYear, AMonth, ADay) + UnixDateSerial);
  return true;
}

bool TryEncodeDateAnyYear(int32_t AYear, int32_t AMonth, int32_t ADay, TDateTime& AResult) {
  if (AMonth < 1 || AMonth > 12 || ADay < 1 || ADay > DaysInAMonth(AYear, AMonth)) return false;
  AResult = static_cast<TDateTime>(DaysFromCivil(AYear, AMonth, ADay) + UnixDateSerial);
  return true;
}

// Hour 24 and second 60 are refused, so the result stays below 1. 6:00 gives 21600000 / 86400000 =
// 0.25.
bool TryEncodeTime(int32_t AHour, int32_t AMin, int32_t ASec, int32_t AMSec, TDateTime& AResult) {
  if (AHour < 0 || AHour >= HoursPerDay || AMin < 0 || AMin >= 60 || ASec < 0 || ASec >= 60 || AMSec < 0 ||
      AMSec >= 1000)
    return false;
  const int64_t MSecs = ((int64_t{AHour} * 60 + AMin) * 60 + ASec) * 1000 + AMSec;
  AResult = static_cast<double>(MSecs) / static_cast<double>(MSecsPerDay);
  return true;
}

TDateTime EncodeDate(int32_t AYear, int32_t AMonth, int32_t ADay) {
  TDateTime Result;
  if (!TryEncodeDate(AYear, AMonth, ADay, Result)) throw EConvertError("Invalid argument to date encode");
  return Result;
}

TDateTime EncodeTime(int32_t AHour, int32_t AMin, int32_t ASec, int32_t AMSec) {
  TDateTime Result;
  if (!TryEncodeTime(AHour, AMin, ASec, AMSec, Result))
    throw EConvertError("Invalid argument to time encode");
  return Result;
}

TDateTime ComposeDateTime(TDateTime ADate, TDateTime ATime) {
  return ADate + ATime;
}

TDateTime EncodeDateTime(int32_t AYear, int32_t AMonth, int32_t ADay, int32_t AHour, int32_t AMin,
                         int32_t ASec, int32_t AMSec) {
  // Either part may raise EConvertError; nothing is composed then.
  return ComposeDateTime(EncodeDate(AYear, AMonth, ADay), EncodeTime(AHour, AMin, ASec, AMSec));
}

void DecodeDate(TDateTime ADate, int32_t& AYear, int32_t& AMonth, int32_t& ADay) {
  // Moves the day from the serial's origin to 1970: serial 25569 becomes day 0.
  CivilFromDays(ToStamp(ADate).Day - UnixDateSerial, AYear, AMonth, ADay);
}

int32_t DecodeDateFully(TDateTime ADate, int32_t& AYear, int32_t& AMonth, int32_t& ADay) {
  DecodeDate(ADate, AYear, AMonth, ADay);
  return DayOfWeek(ADate);
}

void DecodeTime(TDateTime ATime, int32_t& AHour, int32_t& AMin, int32_t& ASec, int32_t& AMSec) {
  // Whole days drop out, so any date-time serial can be passed.
  const int64_t MSecs = ToStamp(ATime).MSecOfDay;
  AHour = static_cast<int32_t>(MSecs / 3'600'000);
  AMin = static_cast<int32_t>(MSecs / 60'000 % 60);
  ASec = static_cast<int32_t>(MSecs / 1000 % 60);
  AMSec = static_cast<int32_t>(MSecs % 1000);
}

void DecodeDateTime(TDateTime AValue, int32_t& AYear, int32_t& AMonth, int32_t& ADay, int32_t& AHour,
                    int32_t& AMin, int32_t& ASec, int32_t& AMSec) {
  // Both calls round the same value in the same way, so a time that rounds up to midnight also
  // moves the date on.
  DecodeDate(AValue, AYear, AMonth, ADay);
  DecodeTime(AValue, AHour, AMin, ASec, AMSec);
}

int32_t DayOfWeek(TDateTime ADate) {
  // Day 1 of the run-time's time stamps, 0001-01-01, was a Monday.
  const int64_t StampDay = ToStamp(ADate).Day + DateDelta;
  // Serial 0 gives 693594 % 7 = 6 and so 7, a Saturday. Days before the stamp's origin leave a
  // negative rest, which is lifted by 7.
  const int64_t Rest = StampDay % 7;
  return static_cast<int32_t>((Rest < 0 ? Rest + 7 : Rest) + 1);
}

// Gives 0 when the local time can't be had or its year is outside 1..9999.
TDateTime Now() {
  std::tm Local{};
  int32_t MSec = 0;
  if (!LocalTimeNow(Local, MSec)) return 0;
  TDateTime Day, Time;
  if (!TryEncodeDate(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Day)) return 0;
  // A leap second shows as :59.
  if (!TryEncodeTime(Local.tm_hour, Local.tm_min, std::min(Local.tm_sec, 59), MSec, Time)) Time = 0;
  return Day + Time;
}

TDateTime Date() {
  std::tm Local{};
  int32_t MSec = 0;
  TDateTime Day;
  if (!LocalTimeNow(Local, MSec) ||
      !TryEncodeDate(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Day))
    return 0;
  return Day;
}

int32_t GetLocalTimeOffset() {
  const time_t Now = time(nullptr);
  std::tm Local{};
  if (localtime_r(&Now, &Local) == nullptr) return 0;
  // tm_gmtoff is seconds east of UTC, hence the sign: two hours east is 7200 and gives -120.
  return static_cast<int32_t>(-Local.tm_gmtoff / 60);
}

}  // namespace celvane
