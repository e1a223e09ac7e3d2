/*
 * Reads dates and times typed in the form that the settings describe. A date is split into numbers
 * first and these are then given to day, month and year in the order found in ShortDateFormat; a
 * time loses its AM/PM marker first and is then read as numbers. TryStrToDateTime splits at the
 * first blank and uses both readers. The Try functions report failure by false, and the StrTo
 * functions turn that into EConvertError with the text quoted.
 */
#include <cmath>

#include "runtime/AsciiChars.h"
#include "runtime/DateTime.h"
#include "runtime/Exceptions.h"

namespace celvane {

namespace {

bool EndsWithText(std::string_view AText, std::string_view ASuffix) {
  // An empty suffix would match every text, so a settings' AM text that is empty must not count as
  // found.
  if (ASuffix.empty() || AText.size() < ASuffix.size()) return false;
  const std::string_view Tail = AText.substr(AText.size() - ASuffix.size());
  for (size_t I = 0; I < Tail.size(); ++I)
    if (AsciiUpper(Tail[I]) != AsciiUpper(ASuffix[I])) return false;
  return true;
}

// Up to nine digits at APos (more would not fit the checks that follow).
bool ReadNumber(std::string_view AText, size_t& APos, int32_t& AValue, int32_t& ADigits) {
  const size_t Start = APos;
  AValue = 0;
  while (APos < AText.size() && IsAsciiDigit(AText[APos])) {
    // A tenth digit fails the whole number. Nine digits reach at most 999999999, which fits 32
    // bits.
    if (APos - Start == 9) return false;
    AValue = AValue * 10 + (AText[APos++] - '0');
  }
  // The digits as typed, leading zeros included: this is how "0024" is told from "24" when a year
  // is expanded.
  ADigits = static_cast<int32_t>(APos - Start);
  return ADigits > 0;
}

int32_t CurrentYear() {
  int32_t Year, Month, Day;
  DecodeDate(Date(), Year, Month, Day);
  return Year;
}

// A two-digit year lands in the hundred years that start
// TwoDigitYearCenturyWindow years before the current one (with window 0: the
// current century).
int32_t ExpandTwoDigitYear(int32_t AYear, int32_t AWindow) {
  // In 2024 with a window of 50 the pivot is 1974. 74 becomes 1974 and stays, while 73 becomes
  // 1973, lies before the pivot and moves to 2073.
  const int32_t Pivot = CurrentYear() - AWindow;
  AYear += Pivot / 100 * 100;
  if (AWindow > 0 && AYear < Pivot) AYear += 100;
  return AYear;
}

// The order of day, month and year in ShortDateFormat; parts it lacks follow
// in the order month, day, year.
void DatePartOrder(std::string_view AFormat, char (&AOrder)[3]) {
  int Count = 0;
  auto Add = [&](char APart) {
    for (int I = 0; I < Count; ++I)
      if (AOrder[I] == APart) return;
    // Repeated letters are ignored, so "dd/mm/yyyy" gives D, M, Y. With three different letters at
    // most, Count cannot pass the end of AOrder.
    AOrder[Count++] = APart;
  };
  for (size_t I = 0; I < AFormat.size() && Count < 3; ++I) {
    const char C = AFormat[I];
    if (C == '"' || C == '\'') {
      const size_t Close = AFormat.find(C, I + 1);
      // A quote that is not closed ends the search; the parts not found by then are added below.
      if (Close == std::string_view::npos) break;
      I = Close;
      continue;
    }
    const char U = AsciiUpper(C);
    if (U == 'D' || U == 'M' || U == 'Y') Add(U);
  }
  // Add skips what is already there, so these three calls leave AOrder complete: a format of just
  // "yyyy" gives Y, M, D.
  Add('M');
  Add('D');
  Add('Y');
}

[[noreturn]] void RaiseNotValid(std::string_view AText, const char* AWhat) {
  throw EConvertError("\"" + std::string(AText) + "\" is not a valid " + AWhat);
}

}  // namespace

bool TryStrToDate(std::string_view AText, TDateTime& AValue, const TFormatSettings& ASettings) {
  const std::string_view T = TrimAsciiBlanks(AText);
  if (ASettings.DateSeparator == 0) return false;
  int32_t Values[3], Digits[3];
  int Count = 0;
  size_t Pos = 0;
  while (true) {
    // Each turn needs a number, so a separator at the end of the text fails here, and so does a
    // fourth part.
    if (Count == 3 || !ReadNumber(T, Pos, Values[Count], Digits[Count])) return false;
    ++Count;
    if (Pos == T.size()) break;
    if (T[Pos] != ASettings.DateSeparator) return false;
    ++Pos;
  }
  // A single number is not a date.
  if (Count < 2) return false;

  char Order[3];
  DatePartOrder(ASettings.ShortDateFormat, Order);
  int32_t Year = 0, Month = 0, Day = 0, YearDigits = 0;
  bool HasYear = false;
  for (int I = 0, Part = 0; I < 3 && Part < Count; ++I) {
    // Two numbers are day and month in the format's order, with the year passed over: under D, M,
    // Y "5/3" is 5 March.
    if (Count == 2 && Order[I] == 'Y') continue;
    if (Order[I] == 'Y') {
      Year = Values[Part];
      YearDigits = Digits[Part];
      HasYear = true;
    } else if (Order[I] == 'M') {
      Month = Values[Part];
    } else {
      Day = Values[Part];
    }
    ++Part;
  }
  // The typed length decides, not the value: "24" is expanded, while "0024" stays the year 24.
  if (!HasYear)
    Year = CurrentYear();
  else if (YearDigits <= 2)
    Year = ExpandTwoDigitYear(Year, ASettings.TwoDigitYearCenturyWindow);
  // Month, day and year ranges are checked here, and AValue is not changed when they fail.
  return TryEncodeDate(Year, Month, Day, AValue);
}

bool TryStrToTime(std::string_view AText, TDateTime& AValue, const TFormatSettings& ASettings) {
  std::string_view T = TrimAsciiBlanks(AText);
  // 0: none, 1: AM, 2: PM. The settings' texts first, then the English ones,
  // longer before shorter so that "pm" is not taken for "m" after a "p".
  int Half = 0;
  // AM and PM texts alternate, so an even index means morning. The comparison ignores the case of
  // ASCII letters.
  const std::string_view Markers[] = {ASettings.TimeAMString, ASettings.TimePMString, "am", "pm", "a", "p"};
  for (int I = 0; I < 6 && Half == 0; ++I) {
    if (EndsWithText(T, Markers[I])) {
      Half = I % 2 == 0 ? 1 : 2;
      // The blanks before the marker go too, so "3 pm" leaves "3" for the number loop.
      T = TrimAsciiBlanks(T.substr(0, T.size() - Markers[I].size()));
    }
  }

  // Parts that are not typed stay 0, so "8" is 8:00.
  int32_t Parts[3] = {0, 0, 0}, Digits;
  int Count = 0;
  size_t Pos = 0;
  int32_t MSec = 0;
  while (true) {
    if (!ReadNumber(T, Pos, Parts[Count], Digits)) return false;
    ++Count;
    if (Pos == T.size()) break;
    // Going on just while Count is below 3 keeps Parts[Count] inside the array.
    if (Count < 3 && ASettings.TimeSeparator != 0 && T[Pos] == ASettings.TimeSeparator) {
      ++Pos;
      continue;
    }
    // A fraction may follow the seconds but not the hours or minutes, and it must be the last
    // thing in the text.
    if (Count == 3 && (T[Pos] == '.' || T[Pos] == ASettings.DecimalSeparator)) {
      // A decimal fraction of the second, rounded to milliseconds.
      const size_t Start = ++Pos;
      double Fraction = 0, Scale = 0.1;
      while (Pos < T.size() && IsAsciiDigit(T[Pos])) {
        Fraction += (T[Pos++] - '0') * Scale;
        Scale /= 10;
      }
      if (Pos == Start || Pos != T.size()) return false;
      // May round up to 1000. The sum below carries it: 1:00:59.9996 becomes 1:01:00.
      MSec = static_cast<int32_t>(std::lround(Fraction * 1000));
      break;
    }
    return false;
  }

  int32_t Hour = Parts[0];
  if (Half != 0) {
    // With a marker the hour is at most 12. 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
    if (Hour > 12) return false;
    if (Half == 1 && Hour == 12) Hour = 0;
    if (Half == 2 && Hour < 12) Hour += 12;
  }
  if (Hour >= HoursPerDay || Parts[1] >= 60 || Parts[2] >= 60) return false;
  const int64_t MSecs = ((int64_t{Hour} * 60 + Parts[1]) * 60 + Parts[2]) * 1000 + MSec;
  AValue = static_cast<double>(MSecs) / static_cast<double>(MSecsPerDay);
  return true;
}

bool TryStrToDateTime(std::string_view AText, TDateTime& AValue, const TFormatSettings& ASettings) {
  const std::string_view T = TrimAsciiBlanks(AText);
  // The first blank parts date from time. The text is trimmed, so something always follows that
  // blank.
  size_t Blank = 0;
  while (Blank < T.size() && !IsAsciiBlank(T[Blank])) ++Blank;
  TDateTime Day, Time;
  if (Blank < T.size()) {
    if (TryStrToDate(T.substr(0, Blank), Day, ASettings) && TryStrToTime(T.substr(Blank), Time, ASettings)) {
      AValue = ComposeDateTime(Day, Time);
      return true;
    }
  } else if (TryStrToDate(T, Day, ASettings)) {
    AValue = Day;
    return true;
  }
  // Reached when the text is no date with or without a time. It catches times that contain a blank
  // themselves: "3:15 pm" is first tried as the date "3:15" and then read here as a whole.
  return TryStrToTime(T, AValue, ASettings);
}

TDateTime StrToDate(std::string_view AText, const TFormatSettings& ASettings) {
  TDateTime Value;
  // The message quotes the text as it was passed, blanks included.
  if (!TryStrToDate(AText, Value, ASettings)) RaiseNotValid(AText, "date");
  return Value;
}

TDateTime StrToTime(std::string_view AText, const TFormatSettings& ASettings) {
  TDateTime Value;
  if (!TryStrToTime(AText, Value, ASettings)) RaiseNotValid(AText, "time");
  return Value;
}

TDateTime StrToDateTime(std::string_view AText, const TFormatSettings& ASettings) {
  TDateTime Value;
  if (!TryStrToDateTime(AText, Value, ASettings)) RaiseNotValid(AText, "date and time");
  return Value;
}

}  // namespace celvane
