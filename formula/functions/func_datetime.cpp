// Date and time functions.
#include <cmath>
#include <cstdint>
#include <limits>

#include "formula/dozEvalContext.h"
#include "formula/dozExprParser.h"
#include "formula/dozFunc.h"
#include "formula/functions/func_args.h"
#include "model/roDadovedirad.h"
#include "runtime/DateTime.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

// Serial of 0001-01-01: at or before it there are no date fields to show.
constexpr double FirstDaySerial = 1.0 - DateDelta;

// A referenced cell gives its number as a serial too, and its text read as a
// date: the general date value would read 0 for anything but a date cell, so
// YEAR of a cell holding 45000 would be 1899.
TDateTime DateValue(const TsExpressionResult& AArg, const TFormatSettings& ASettings) {
  // Values that are not references are converted by ArgToDateTime with the same settings; the
  // cases below read the referenced cell itself.
  if (AArg.ResultType != rtCell) return ArgToDateTime(AArg, ASettings);
  const PCell cell = ArgToCell(AArg);
  // A reference to no cell counts as serial 0, the same as an empty cell in the default branch.
  if (!cell) return 0;
  switch (cell->ContentType) {
    case cctNumber:
      return cell->NumberValue;
    case cctDateTime:
      return cell->DateTimeValue;
    case cctUTF8String: {
      TDateTime value;
      // Text that cannot be read as a date becomes QuietNaN. CalendarField, FuncDATEDIF and
      // FuncWEEKDAY test for it with isfinite and return errWrongType, so a new caller needs that
      // test too.
      return TryStrToDateTime(cell->Text(), value, ASettings) ? value : QuietNaN;
    }
    case cctBool:
      return cell->BoolValue ? 1 : 0;
    default:
      return 0;
  }
}

// The date value of the kinds the calendar-field functions read; QuietNaN for the others.
TDateTime FieldSource(const TsExpressionResult& AArg, const TFormatSettings& ASettings) {
  // A Boolean given directly ends as QuietNaN and so as errWrongType, while a reference to a
  // Boolean cell goes through DateValue and reads as serial 1 or 0.
  switch (AArg.ResultType) {
    case rtInteger:
    case rtFloat:
    case rtDateTime:
    case rtString:
    case rtCell:
      return DateValue(AArg, ASettings);
    default:
      return QuietNaN;
  }
}

// The values index the fields array in CalendarField, so the order here and the order there must
// change together.
enum TCalendarField : uint8_t { cfYear, cfMonth, cfDay, cfHour, cfMinute, cfSecond };

// Shared body of YEAR, MONTH, DAY, HOUR, MINUTE and SECOND: it decodes the serial into all the
// fields and returns the one asked for.
void CalendarField(TsExpressionResult& AResult, const TsExprParameterArray& AArgs, TCalendarField AField) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const TDateTime value = AArgs.empty() ? QuietNaN : FieldSource(AArgs[0], DateTimeSettings(AArgs));
  if (!std::isfinite(value)) {
    AResult = ErrorResult(errWrongType);
    return;
  }
  // The date fields keep these zeros when DecodeDate is skipped below, so YEAR, MONTH and DAY then
  // return 0 while the time fields are still decoded: 0.75 has hour 18 whatever its day.
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(value, hour, minute, second, msec);
  if (value > FirstDaySerial) DecodeDate(value, year, month, day);
  const int32_t fields[] = {year, month, day, hour, minute, second};
  AResult = IntegerResult(fields[AField]);
}

// Month and year moved together; a negative month borrows from the years.
void NormalizeMonth(int64_t& AYear, int64_t& AMonth) {
  // Counting months from 0 makes the division fall on year borders: month 14 gives 13, so carry 1
  // and rest 1, which is February of the next year.
  const int64_t zeroBased = AMonth - 1;
  int64_t carry = zeroBased / 12;
  int64_t rest = zeroBased % 12;
  // C++ division truncates toward zero, so a negative month leaves a negative rest. Month 0 of
  // 2024 gives -1, carry 0 and rest -1, corrected to rest 11 and carry -1: December 2023.
  if (rest < 0) {
    rest += 12;
    --carry;
  }
  AYear += carry;
  AMonth = rest + 1;
}

struct TDateParts {
  int32_t Year = 0, Month = 0, Day = 0;
};

TDateParts DateParts(TDateTime AValue) {
  TDateParts parts;
  DecodeDate(AValue, parts.Year, parts.Month, parts.Day);
  return parts;
}

}  // namespace

void FuncDATE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  int64_t year = ArgToInt(AArgs[0]);
  int64_t month = ArgToInt(AArgs[1]);
  const int64_t day = ArgToInt(AArgs[2]);
  // The year is checked before the months are carried, so DATE(10000,0,1) is refused although its
  // month would lead back to 9999.
  if (year < 0 || year > 9999) {
    AResult = ErrorResult(errOverflow);
    return;
  }
  // Years 0 to 1899 count from 1900, so 124 means 2024. This must come before the month carry:
  // DATE(1900,0,1) then stays in December 1899 instead of being moved by another 1900 years.
  if (year < 1900) year += 1900;
  NormalizeMonth(year, month);
  TDateTime first;
  // The carry of a large month count can leave the calendar (DATE(9999,13,1)).
  if (year > 9999 || !TryEncodeDate(static_cast<int32_t>(year), static_cast<int32_t>(month), 1, first)) {
    AResult = ErrorResult(errOverflow);
    return;
  }
  // The day is an offset from the first of the month and may leave that month: DATE(2024,3,0) is
  // 29 February 2024, and day 31 of April is 1 May.
  AResult = DateTimeResult(first + static_cast<double>(day - 1));
}

void FuncDATEDIF(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const TDateTime start = DateValue(AArgs[0], DateTimeSettings(AArgs));
  const TDateTime end = DateValue(AArgs[1], DateTimeSettings(AArgs));
  if (!std::isfinite(start) || !std::isfinite(end)) {
    AResult = ErrorResult(errWrongType);
    return;
  }
  // Past this point start is not after end, which the period counts below rely on. Equal dates
  // pass and count 0.
  if (start > end) {
    AResult = ErrorResult(errOverflow);
    return;
  }
  const std::string unit = ArgToString(AArgs[2]);
  // Units are compared exactly, so a lower-case "d" ends as errFormulaNotSupported.
  if (unit == "D") {
    // Half a millisecond, expressed in days, is added before rounding down, so that a difference
    // just short of a whole day through floating-point error, such as 2.9999999999, still counts
    // as 3.
    AResult = FloatResult(std::floor(end - start + 0.5 / static_cast<double>(MSecsPerDay)));
    return;
  }
  if (unit != "Y" && unit != "M") {
    AResult = ErrorResult(errFormulaNotSupported);
    return;
  }
  // Complete calendar periods: a period counts once the end reaches the
  // start's day of month (and month, for years).
  const TDateParts s = DateParts(start), e = DateParts(end);
  // From 2020-03-15 to 2024-03-14, "Y" starts at 4 and "M" at 48; day 14 is before day 15, so the
  // last period is incomplete and the results are 3 and 47. Times of day play no part, as
  // DateParts drops them.
  int64_t count;
  if (unit == "Y") {
    count = int64_t{e.Year} - s.Year;
    if (e.Month < s.Month || (e.Month == s.Month && e.Day < s.Day)) --count;
  } else {
    count = (int64_t{e.Year} - s.Year) * 12 + e.Month - s.Month;
    if (e.Day < s.Day) --count;
  }
  AResult = FloatResult(static_cast<double>(count < 0 ? 0 : count));
}

void FuncDATEVALUE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  TDateTime value;
  // The text is read with DefaultFormatSettings, as in FuncTIMEVALUE, and not with the
  // DateTimeSettings of the arguments.
  if (TryStrToDate(ArgToString(AArgs[0]), value, DefaultFormatSettings()))
    AResult = DateTimeResult(value);
  else
    AResult = ErrorResult(errWrongType);
}

void FuncDAY(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  CalendarField(AResult, AArgs, cfDay);
}

void FuncHOUR(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  CalendarField(AResult, AArgs, cfHour);
}

void FuncMINUTE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  CalendarField(AResult, AArgs, cfMinute);
}

void FuncMONTH(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  CalendarField(AResult, AArgs, cfMonth);
}

void FuncNOW(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = DateTimeResult(Now());
}

void FuncSECOND(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  CalendarField(AResult, AArgs, cfSecond);
}

void FuncTIME(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const double hours = ArgToInt(AArgs[0]);
  const double minutes = ArgToInt(AArgs[1]);
  const double seconds = ArgToInt(AArgs[2]);
  // The parts need not lie in their usual ranges, since they are summed as fractions of a day:
  // TIME(1,90,0) is 2.5 hours and TIME(1,-30,0) half an hour. Nothing wraps at 24 hours, so
  // TIME(25,0,0) exceeds 1; a negative total is refused.
  const double value = (seconds / 3600 + (minutes / 60 + hours)) / 24;
  if (value < 0)
    AResult = ErrorResult(errOverflow);
  else
    AResult = DateTimeResult(value);
}

void FuncTIMEVALUE(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  TDateTime value;
  if (TryStrToTime(ArgToString(AArgs[0]), value, DefaultFormatSettings()))
    AResult = DateTimeResult(value);
  else
    AResult = ErrorResult(errWrongType);
}

void FuncTODAY(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = DateTimeResult(Date());
}

void FuncWEEKDAY(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const int32_t type = AArgs.size() > 1 ? ArgToInt(AArgs[1]) : 1;
  const TDateTime value = FieldSource(AArgs[0], DateTimeSettings(AArgs));
  if (!std::isfinite(value)) {
    AResult = ErrorResult(errWrongType);
    return;
  }
  // fmod keeps serials beyond the integer range exact.
  double rest = std::fmod(std::floor(value) - 1, 7.0);
  // fmod keeps the sign of its dividend, so serials below 1 need the shift: serial 0 gives -1,
  // then 6, a Saturday.
  if (rest < 0) rest += 7;
  // Here w runs from 1 for Sunday to 7 for Saturday. Serial 45000 leaves 3, so w is 4, a
  // Wednesday; type 2 (Monday is 1) turns it into 3 and type 3 (Monday is 0) into 2.
  const int32_t w = static_cast<int32_t>(rest) + 1;
  switch (type) {
    case 2:
      AResult = IntegerResult(w == 1 ? 7 : w - 1);
      break;
    case 3:
      AResult = IntegerResult(w == 1 ? 6 : w - 2);
      break;
    // Any other type gets the numbering of type 1 rather than an error.
    default:
      AResult = IntegerResult(w);
  }
}

void FuncYEAR(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  CalendarField(AResult, AArgs, cfYear);
}

}  // namespace celvane
