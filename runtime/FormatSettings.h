#pragma once
// Number, date and list settings. Nothing in the system reads the process
// locale: every conversion takes a TFormatSettings, and DefaultFormatSettings()
// is a fixed process default (documented in docs/ARCHITECTURE.md) that tests and
// the application may replace.
#include <array>
#include <cstdint>
#include <string>

namespace celvane {

struct TFormatSettings {
  uint8_t CurrencyFormat = 0;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  uint8_t NegCurrFormat = 0;   // 0 "($1)" ... 15, the Windows codes
  char ThousandSeparator = ',';
  char DecimalSeparator = '.';
  uint8_t CurrencyDecimals = 2;
  char DateSeparator = '/';
  char TimeSeparator = ':';
  char ListSeparator = ',';
  std::string CurrencyString = "$";
  std::string ShortDateFormat = "mm/dd/yyyy";
  std::string LongDateFormat = "dddd, mmmm dd, yyyy";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::string ShortTimeFormat = "hh:nn";
  std::string LongTimeFormat = "hh:nn:ss";
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames{"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
  // Index 0 is Sunday, as in the run-time's DayOfWeek - 1.
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  uint16_t TwoDigitYearCenturyWindow = 50;
};

// The process default. Changing it affects every later conversion that uses it.
const TFormatSettings& DefaultFormatSettings();
void SetDefaultFormatSettings(const TFormatSettings& ASettings);

// Replaces the process default for one scope (tests).
class TDefaultFormatSettingsScope {
 public:
  explicit TDefaultFormatSettingsScope(const TFormatSettings& ASettings);
  ~TDefaultFormatSettingsScope();
  TDefaultFormatSettingsScope(const TDefaultFormatSettingsScope&) = delete;
  TDefaultFormatSettingsScope& operator=(const TDefaultFormatSettingsScope&) = delete;

 private:
  TFormatSettings FSaved;
};

}  // namespace celvane
