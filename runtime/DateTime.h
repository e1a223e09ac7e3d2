#pragma once
// Date/time serials: days since 1899-12-30, the fraction is the time of day.
// Encoding, decoding, pattern formatting and text reading under explicit settings.
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/FormatSettings.h"

namespace celvane {

using TDateTime = double;

constexpr int32_t HoursPerDay = 24;
constexpr int32_t MinsPerDay = 24 * 60;
constexpr int32_t SecsPerDay = MinsPerDay * 60;
constexpr int64_t MSecsPerDay = int64_t{SecsPerDay} * 1000;
// Serial of 1899-12-30 counted from 0001-01-01 (the run-time's DateDelta).
constexpr int32_t DateDelta = 693594;

bool IsLeapYear(int32_t AYear);
int32_t DaysInAMonth(int32_t AYear, int32_t AMonth);

bool TryEncodeDate(int32_t AYear, int32_t AMonth, int32_t ADay, TDateTime& AResult);
// The same for any year of the proleptic calendar, 0 and before included (0 is 1 BC).
bool TryEncodeDateAnyYear(int32_t AYear, int32_t AMonth, int32_t ADay, TDateTime& AResult);
bool TryEncodeTime(int32_t AHour, int32_t AMin, int32_t ASec, int32_t AMSec, TDateTime& AResult);
// Raise EConvertError for invalid parts.
TDateTime EncodeDate(int32_t AYear, int32_t AMonth, int32_t ADay);
TDateTime EncodeTime(int32_t AHour, int32_t AMin, int32_t ASec, int32_t AMSec);
// A date plus a time of day. The serials run on through the epoch, so before
// 1899-12-30 the time still counts forward from the day's start (1899-12-29
// and 6:00 give -0.75), as the decoding reads it and as the other programs do.
TDateTime ComposeDateTime(TDateTime ADate, TDateTime ATime);
TDateTime EncodeDateTime(int32_t AYear, int32_t AMonth, int32_t ADay, int32_t AHour, int32_t AMin,
                         int32_t ASec, int32_t AMSec);

// Decoding rounds to the nearest millisecond first, so 0.9999999999 is the next day at 0:00.
void DecodeDate(TDateTime ADate, int32_t& AYear, int32_t& AMonth, int32_t& ADay);
// Returns the day of week as DayOfWeek does.
int32_t DecodeDateFully(TDateTime ADate, int32_t& AYear, int32_t& AMonth, int32_t& ADay);
void DecodeTime(TDateTime ATime, int32_t& AHour, int32_t& AMin, int32_t& ASec, int32_t& AMSec);
void DecodeDateTime(TDateTime AValue, int32_t& AYear, int32_t& AMonth, int32_t& ADay, int32_t& AHour,
                    int32_t& AMin, int32_t& ASec, int32_t& AMSec);
// 1 = Sunday ... 7 = Saturday.
int32_t DayOfWeek(TDateTime ADate);

TDateTime Now();
TDateTime Date();
// Minutes such that UTC = local time + offset (the run-time's GetLocalTimeOffset).
int32_t GetLocalTimeOffset();

// Pattern formatting with the run-time's codes: c d dd ddd dddd ddddd dddddd
// m mm mmm mmmm (minutes after h/hh), yy yyyy, h hh, n nn, s ss, z zzz, t tt,
// am/pm a/p ampm, "/" and ":" as the settings' separators, quoted texts literal.
std::string FormatDateTime(std::string_view AFormat, TDateTime AValue,
                           const TFormatSettings& ASettings = DefaultFormatSettings());
std::string DateToStr(TDateTime AValue, const TFormatSettings& ASettings = DefaultFormatSettings());
std::string TimeToStr(TDateTime AValue, const TFormatSettings& ASettings = DefaultFormatSettings());
std::string DateTimeToStr(TDateTime AValue, const TFormatSettings& ASettings = DefaultFormatSettings());

// Reading: the date parts come in the order of ShortDateFormat, separated by
// DateSeparator; a two-digit year uses TwoDigitYearCenturyWindow; a missing year
// is the current year. Times are h[:n[:s[.z]]] with TimeSeparator and an optional
// AM/PM (TimeAMString, TimePMString, "am", "pm", "a", "p").
bool TryStrToDate(std::string_view AText, TDateTime& AValue,
                  const TFormatSettings& ASettings = DefaultFormatSettings());
bool TryStrToTime(std::string_view AText, TDateTime& AValue,
                  const TFormatSettings& ASettings = DefaultFormatSettings());
bool TryStrToDateTime(std::string_view AText, TDateTime& AValue,
                      const TFormatSettings& ASettings = DefaultFormatSettings());
// Raise EConvertError "\"%s\" is not a valid date" / "... time" / "... date and time".
TDateTime StrToDate(std::string_view AText, const TFormatSettings& ASettings = DefaultFormatSettings());
TDateTime StrToTime(std::string_view AText, const TFormatSettings& ASettings = DefaultFormatSettings());
TDateTime StrToDateTime(std::string_view AText, const TFormatSettings& ASettings = DefaultFormatSettings());

}  // namespace celvane
