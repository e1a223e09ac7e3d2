/*
 * Tries a typed text against one form after another and writes the first match to the cell: a
 * boolean word, an ISO date, a two-part date, a long date, then a number with thousands
 * separators. WriteEverydayInput runs this chain through helpers that answer false on a mismatch,
 * so a text that fits nothing leaves the cell as it was. AAutoDetect does not decide whether a
 * text matches, only whether a date or number brings its format along. StartsWithDateWord uses the
 * same name lookup without writing.
 */
#include "model/worksheet_typedinput.h"

#include <cmath>

#include "model/numformat/dozNumFormat.h"
#include "model/worksheet_plaininput.h"
#include "runtime/AsciiChars.h"
#include "runtime/DateTime.h"
#include "runtime/DateTimeISO.h"
#include "runtime/FloatText.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Bytes from 0x80 up count as letters, so a UTF-8 month name such as "März" stays one word.
bool IsLetterByte(char AChar) {
  const char lower = AsciiLower(AChar);
  return (lower >= 'a' && lower <= 'z') || static_cast<unsigned char>(AChar) >= 0x80;
}

// Words and numbers of a long date; commas, dots and blanks only part them.
struct TsDateTokens {
  // Views into the text given to ReadDateTokens, valid only while that text lives.
  std::string_view Words[2];
  int32_t Numbers[2] = {0, 0};
  int32_t NumberDigits[2] = {0, 0};
  int WordCount = 0;
  int NumberCount = 0;
  bool DayFirst = false;  // a number came before the month's word
};

// "March 17, 2024" yields the word "March", the numbers 17 and 2024 and the digit counts 2 and 4.
// A third word or number, or a character such as '/' or '-', refuses the text; ATokens may then be
// partly filled.
bool ReadDateTokens(std::string_view AText, TsDateTokens& ATokens) {
  size_t pos = 0;
  while (pos < AText.size()) {
    const char c = AText[pos];
    if (c == ' ' || c == ',' || c == '.') {
      ++pos;
    } else if (IsAsciiDigit(c)) {
      if (ATokens.NumberCount == 2) return false;
      int32_t value = 0;
      const size_t start = pos;
      // Five digits at most keep the value within int32_t; a sixth is still unread after the loop
      // and refuses the text.
      while (pos < AText.size() && IsAsciiDigit(AText[pos]) && pos - start < 5)
        value = value * 10 + (AText[pos++] - '0');
      // "Jan1" and "17th" are no dates.
      if (pos < AText.size() && (IsAsciiDigit(AText[pos]) || IsLetterByte(AText[pos]))) return false;
      if (ATokens.NumberCount == 0 && ATokens.WordCount == 0) ATokens.DayFirst = true;
      ATokens.NumberDigits[ATokens.NumberCount] = static_cast<int32_t>(pos - start);
      ATokens.Numbers[ATokens.NumberCount++] = value;
    } else if (IsLetterByte(c)) {
      if (ATokens.WordCount == 2) return false;
      const size_t start = pos;
      while (pos < AText.size() && IsLetterByte(AText[pos])) ++pos;
      if (pos < AText.size() && IsAsciiDigit(AText[pos])) return false;
      ATokens.Words[ATokens.WordCount++] = AText.substr(start, pos - start);
    } else {
      return false;
    }
  }
  return ATokens.NumberCount > 0 && ATokens.WordCount > 0;
}

// 1-12 for a month's long or short name, else 0.
int32_t MonthOfName(std::string_view AWord, const TFormatSettings& ASettings) {
  for (int32_t m = 0; m < 12; ++m)
    if (UTF8SameText(AWord, ASettings.LongMonthNames[m]) || UTF8SameText(AWord, ASettings.ShortMonthNames[m]))
      return m + 1;
  return 0;
}

bool IsDayName(std::string_view AWord, const TFormatSettings& ASettings) {
  for (int32_t d = 0; d < 7; ++d)
    if (UTF8SameText(AWord, ASettings.LongDayNames[d]) || UTF8SameText(AWord, ASettings.ShortDayNames[d]))
      return true;
  return false;
}

// The first number is the day on either side of the month, and a second one is the year.
// TryEncodeDate has the last word, so "February 30" fails there.
bool TryLongDate(std::string_view AText, TDateTime& AValue, const TFormatSettings& ASettings) {
  TsDateTokens tokens;
  if (!ReadDateTokens(AText, tokens)) return false;
  // A day name may lead ("Sunday, March 17, 2024"); it does not decide the day.
  int word = 0;
  if (tokens.WordCount == 2) {
    if (!IsDayName(tokens.Words[0], ASettings)) return false;
    word = 1;
  }
  const int32_t month = MonthOfName(tokens.Words[word], ASettings);
  if (month == 0) return false;
  int32_t year = 0, day = 0, month2 = 0;
  // Today's date supplies the year for a text such as "March 17"; the month and day it returns are
  // not used.
  DecodeDate(Date(), year, month2, day);
  day = tokens.Numbers[0];
  if (tokens.NumberCount == 2) {
    // "March 17, 24" is refused, so no century is filled in.
    if (tokens.NumberDigits[1] < 4) return false;
    year = tokens.Numbers[1];
  }
  return TryEncodeDate(year, month, day, AValue);
}

// "yyyy-mm-dd" and the same with a time; *AWithTime and *ASeconds tell what was typed.
bool TryTypedISO(std::string_view AText, TDateTime& AValue, bool& AWithTime, bool& ASeconds) {
  if (AText.size() < 10 || !IsAsciiDigit(AText[0]) || AText[4] != '-' || AText[7] != '-') return false;
  TsISODateTime read;
  if (!TryISO8601ToDateTime(AText, read) || read.Zone != itzNone) return false;
  AValue = read.Value;
  // A date alone has 10 characters and one with hours and minutes 16, so "2024-03-16 14:30:05"
  // with 19 has seconds.
  AWithTime = AText.size() > 10;
  ASeconds = AText.size() > 16;
  return true;
}

// Digits in groups of three after the first group of one to three, with the
// settings' separators; ADecimals counts the digits after the decimal separator.
bool TryGroupedNumber(std::string_view AText, double& ANumber, int32_t& ADecimals,
                      const TFormatSettings& ASettings) {
  const char thousands = ASettings.ThousandSeparator;
  if (thousands == 0 || thousands == ASettings.DecimalSeparator) return false;
  std::string_view body = AText;
  if (!body.empty() && body.front() == '-') body.remove_prefix(1);
  const size_t decimalPos = body.find(ASettings.DecimalSeparator);
  const std::string_view whole = body.substr(0, decimalPos);
  const size_t first = whole.find(thousands);
  if (first == std::string_view::npos || first == 0 || first > 3) return false;
  // The part cut from the front of body, a minus sign or nothing, goes back in front of the
  // digits.
  std::string plain(AText.substr(0, AText.size() - body.size()));
  for (size_t i = 0; i < whole.size(); ++i) {
    // For "1,234,567" first is 1, so separators belong at 1 and 5 and nowhere else; "1,23,456"
    // fails at 4.
    const bool atSeparator = i >= first && (i - first) % 4 == 0;
    if (atSeparator != (whole[i] == thousands)) return false;
    if (!atSeparator) plain += whole[i];
  }
  // Refuses an incomplete last group: "1,23" leaves (4 - 1) % 4 = 3.
  if ((whole.size() - first) % 4 != 0) return false;
  ADecimals = 0;
  if (decimalPos != std::string_view::npos) {
    const std::string_view fraction = body.substr(decimalPos);
    ADecimals = static_cast<int32_t>(fraction.size()) - 1;
    plain += fraction;
  }
  return TryPlainDecimalToFloat(plain, ANumber, ASettings.DecimalSeparator);
}

// Exactly two runs of digits around one date separator.
bool IsTwoPartDate(std::string_view AText, char ASeparator) {
  const size_t sep = AText.find(ASeparator);
  if (sep == 0 || sep == std::string_view::npos || sep + 1 == AText.size()) return false;
  for (size_t i = 0; i < AText.size(); ++i)
    if (i != sep && !IsAsciiDigit(AText[i])) return false;
  return true;
}

void WriteTypedDate(TsWorksheet& ASheet, PCell ACell, TDateTime AValue, bool AAutoDetect,
                    TsNumberFormat AKind, const std::string& AFormat = "") {
  if (AAutoDetect)
    ASheet.WriteDateTimeWithFormat(ACell, AValue, AKind, AFormat);
  else
    ASheet.WriteDateTime(ACell, AValue);
}

bool WriteTypedDateForm(TsWorksheet& ASheet, PCell ACell, std::string_view AValue, bool AAutoDetect,
                        const TFormatSettings& ASettings) {
  TDateTime value = 0;
  bool withTime = false, seconds = false;
  if (TryTypedISO(AValue, value, withTime, seconds)) {
    // The form follows what was typed and not the value, so a typed "00:00" stays visible.
    const char* form = !withTime ? "yyyy-mm-dd" : seconds ? "yyyy-mm-dd hh:mm:ss" : "yyyy-mm-dd hh:mm";
    WriteTypedDate(ASheet, ACell, value, AAutoDetect, nfCustom, form);
    return true;
  }
  if (IsTwoPartDate(AValue, ASettings.DateSeparator) && TryStrToDate(AValue, value, ASettings)) {
    WriteTypedDate(ASheet, ACell, value, AAutoDetect, nfShortDate);
    return true;
  }
  // front() needs a text that is not empty; WriteEverydayInput has seen to that.
  if (IsLetterByte(AValue.front()) || IsAsciiDigit(AValue.front())) {
    if (TryLongDate(AValue, value, ASettings)) {
      WriteTypedDate(ASheet, ACell, value, AAutoDetect, nfLongDate);
      return true;
    }
  }
  return false;
}

}  // namespace

bool WriteEverydayInput(TsWorksheet& ASheet, PCell ACell, std::string_view AValue, bool AAutoDetect,
                        const TFormatSettings& ASettings) {
  if (AValue.empty()) return false;
  if (IsBooleanWord(AValue)) {
    // Of the two words only "TRUE" has four letters.
    ASheet.WriteBoolValue(ACell, AValue.size() == 4);
    return true;
  }
  if (WriteTypedDateForm(ASheet, ACell, AValue, AAutoDetect, ASettings)) return true;
  double number = 0;
  int32_t decimals = 0;
  if (!TryGroupedNumber(AValue, number, decimals, ASettings)) return false;
  // Typed decimals are kept, so "1,234.50" gets two; the cap of 30 applies before the cast to
  // uint8_t.
  if (AAutoDetect)
    ASheet.WriteNumberWithFormat(ACell, number, nfFixedTh, static_cast<uint8_t>(std::min(decimals, 30)), 1);
  else
    ASheet.WriteNumber(ACell, number);
  return true;
}

bool StartsWithDateWord(std::string_view AText, const TFormatSettings& ASettings) {
  size_t end = 0;
  while (end < AText.size() && IsLetterByte(AText[end])) ++end;
  // Empty when the text starts with a digit or a blank, so "17 March" answers false.
  const std::string_view word = AText.substr(0, end);
  return !word.empty() && (MonthOfName(word, ASettings) != 0 || IsDayName(word, ASettings));
}

}  // namespace celvane
