/*
 * Writes date-time serials as ISO 8601 text and reads them back. The writer decodes the serial
 * into parts and puts them straight into the caller's buffer, each helper returning the new end.
 * The reader moves one position through the text: the helpers advance it past what they accept,
 * and any refusal ends the reading with false. The zone is reported beside the clock time and is
 * not applied to it.
 */
#include "runtime/DateTimeISO.h"

#include <charconv>
#include <cstdlib>

namespace celvane {

namespace {

// Fills the field from its right end, so 7 in two places gives "07". AValue must not be negative,
// and digits that do not fit the field are lost.
char* PutDigits(char* AOut, int32_t AValue, int ACount) {
  for (int i = ACount - 1; i >= 0; --i, AValue /= 10) AOut[i] = static_cast<char>('0' + AValue % 10);
  return AOut + ACount;
}

char* PutYear(char* AOut, int32_t AYear) {
  if (AYear < 0) *AOut++ = '-';
  const int32_t year = std::abs(AYear);
  // Four places at least: -44 gives "-0044", while 12345 is written in full.
  if (year <= 9999) return PutDigits(AOut, year, 4);
  return std::to_chars(AOut, AOut + 12, year).ptr;
}

// Reads the digits at APos, at least AMin and at most AMax of them.
bool ReadNumber(std::string_view AText, size_t& APos, size_t AMin, size_t AMax, int32_t& AValue) {
  // Digits past AMax stay unread and make the caller's next step fail: in "2024-123-01" the month
  // is read as 12, and the "3" stands where "-" is expected.
  size_t end = APos;
  while (end < AText.size() && end - APos < AMax && AText[end] >= '0' && AText[end] <= '9') ++end;
  if (end - APos < AMin) return false;
  // Fails on a number too large for 32 bits. APos moves on only after success.
  const auto [ptr, ec] = std::from_chars(AText.data() + APos, AText.data() + end, AValue);
  if (ec != std::errc() || ptr != AText.data() + end) return false;
  APos = end;
  return true;
}

bool Expect(std::string_view AText, size_t& APos, char AChar) {
  if (APos >= AText.size() || AText[APos] != AChar) return false;
  ++APos;
  return true;
}

// The time of day after the "T"; ATime as a fraction of a day.
bool ReadTime(std::string_view AText, size_t& APos, double& ATime) {
  int32_t h = 0, n = 0, s = 0;
  if (!ReadNumber(AText, APos, 1, 2, h) || !Expect(AText, APos, ':') || !ReadNumber(AText, APos, 1, 2, n))
    return false;
  // The seconds may be missing, but a second colon must have digits after it.
  if (APos < AText.size() && AText[APos] == ':' && !(++APos, ReadNumber(AText, APos, 1, 2, s))) return false;
  int64_t msec = 0;
  double rest = 0;  // beyond the milliseconds, in seconds
  if (APos < AText.size() && (AText[APos] == '.' || AText[APos] == ',')) {
    const size_t start = ++APos;
    while (APos < AText.size() && AText[APos] >= '0' && AText[APos] <= '9') ++APos;
    if (APos == start) return false;
    std::string_view digits = AText.substr(start, APos - start);
    // The first three digits are taken as whole milliseconds, with zeros for missing ones, so ".5"
    // gives 500 without a floating-point step.
    for (size_t i = 0; i < 3; ++i) msec = msec * 10 + (i < digits.size() ? digits[i] - '0' : 0);
    if (digits.size() > 3) {
      // Digits from the fourth on are a fraction of a millisecond: ".1234567" gives 123 and
      // 0.4567, which is 0.0004567 seconds. At most 15 of them are used.
      const std::string more = "0." + std::string(digits.substr(3, 15));
      double value = 0;
      std::from_chars(more.data(), more.data() + more.size(), value);
      rest = value / 1000;
    }
  }
  // Second 60 lets a leap second through, and hour 24 is accepted just for 24:00 itself. Both
  // 24:00 and 23:59:60 give an ATime of 1, which the caller turns into the next day.
  if (h > 24 || n > 59 || s > 60 || (h == 24 && (n != 0 || s != 0 || msec != 0 || rest != 0))) return false;
  msec += ((int64_t{h} * 60 + n) * 60 + s) * 1000;
  ATime = static_cast<double>(msec) / static_cast<double>(MSecsPerDay) + rest / SecsPerDay;
  return true;
}

bool ReadZone(std::string_view AText, size_t& APos, TsISODateTime& AResult) {
  // No text left means no zone, and Zone keeps its itzNone.
  if (APos == AText.size()) return true;
  if (AText[APos] == 'Z' || AText[APos] == 'z') {
    ++APos;
    AResult.Zone = itzUTC;
    return true;
  }
  if (AText[APos] != '+' && AText[APos] != '-') return false;
  const int32_t sign = AText[APos++] == '-' ? -1 : 1;
  int32_t h = 0, n = 0;
  if (!ReadNumber(AText, APos, 2, 2, h)) return false;
  const bool colon = Expect(AText, APos, ':');
  // After the hours there is either the end of the text or two digits of minutes, with or without
  // a colon. "+05:30" gives 330, "-0330" gives -210 and "+02" gives 120.
  if ((colon || APos < AText.size()) && !ReadNumber(AText, APos, 2, 2, n)) return false;
  if (h > 23 || n > 59) return false;
  AResult.Zone = itzOffset;
  AResult.OffsetMinutes = sign * (h * 60 + n);
  return true;
}

}  // namespace

// AOut needs room for kISODateTimeChars characters. No terminating zero is written; the returned
// end gives the length.
char* DateTimeToISO8601Chars(char* AOut, TDateTime AValue, TsISODateTimeForm AForm, bool AUTC) {
  // The offset is in minutes and the serial in days. Two hours east of UTC the offset is -120,
  // which moves the value back by a twelfth of a day.
  if (AUTC) AValue += GetLocalTimeOffset() / static_cast<double>(MinsPerDay);
  int32_t y, m, d, h, n, s, ms;
  DecodeDateTime(AValue, y, m, d, h, n, s, ms);
  char* p = PutYear(AOut, y);
  *p++ = '-';
  p = PutDigits(p, m, 2);
  *p++ = '-';
  p = PutDigits(p, d, 2);
  const bool withTime = AForm != idfDateOrDateTime || h != 0 || n != 0 || s != 0 || ms != 0;
  if (withTime) {
    *p++ = 'T';
    p = PutDigits(p, h, 2);
    *p++ = ':';
    p = PutDigits(p, n, 2);
    *p++ = ':';
    p = PutDigits(p, s, 2);
    // With idfDateTimeSeconds the milliseconds are cut off, not rounded into the seconds:
    // 10:00:00.900 shows as 10:00:00.
    if (AForm == idfDateTimeMSec || (AForm != idfDateTimeSeconds && ms != 0)) {
      *p++ = '.';
      p = PutDigits(p, ms, 3);
    }
  }
  if (AUTC) *p++ = 'Z';
  return p;
}

std::string DateTimeToISO8601(TDateTime AValue, TsISODateTimeForm AForm, bool AUTC) {
  char text[kISODateTimeChars];
  return std::string(text, DateTimeToISO8601Chars(text, AValue, AForm, AUTC));
}

bool TryISO8601ToDateTime(std::string_view AText, TsISODateTime& AResult) {
  size_t p = 0;
  // The sign is taken here because ReadNumber accepts digits alone.
  const bool negative = Expect(AText, p, '-');
  int32_t y = 0, m = 0, d = 0;
  // Nine digits are the most that fit 32 bits whatever their values.
  if (!ReadNumber(AText, p, 4, 9, y) || !Expect(AText, p, '-') || !ReadNumber(AText, p, 1, 2, m) ||
      !Expect(AText, p, '-') || !ReadNumber(AText, p, 1, 2, d))
    return false;
  TDateTime date;
  if (!TryEncodeDateAnyYear(negative ? -y : y, m, d, date)) return false;
  // Filled apart from AResult, which is assigned after the last check so that a refused text
  // leaves it untouched.
  TsISODateTime result;
  double time = 0;
  if (p < AText.size() && (AText[p] == 'T' || AText[p] == 't' || AText[p] == ' ')) {
    ++p;
    if (!ReadTime(AText, p, time)) return false;
  }
  // A zone may follow the date directly, as in "2024-05-01Z". Anything left after it makes the
  // text invalid.
  if (!ReadZone(AText, p, result) || p != AText.size()) return false;
  if (time >= 1) {  // 24:00 is the start of the next day
    date += 1;
    time = 0;
  }
  result.Value = ComposeDateTime(date, time);
  AResult = result;
  return true;
}

}  // namespace celvane
