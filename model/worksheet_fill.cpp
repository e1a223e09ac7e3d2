// Filling from seed cells. A line of the seed (a column for up and down, a row for left and right)
// is read as one series: numbers by their step, dates by days or by whole months, the names of
// months and weekdays of the workbook's locale, or texts that end in a number; anything else, a
// formula or an empty seed cell makes the line repeat its seed cells, formulas moved with them.
#include "model/worksheet_fill.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/strings/dozstrings_edit.h"
#include "model/worksheet_edit.h"
#include "runtime/DateTime.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

bool IsVertical(TsFillDirection ADirection) {
  return ADirection == fdDown || ADirection == fdUp;
}
bool IsBackward(TsFillDirection ADirection) {
  return ADirection == fdUp || ADirection == fdLeft;
}

// Position AIndex of line ALine: index 0 is the seed's first row (column), negative indexes lie
// before it.
struct TFillLines {
  TsCellRange Seed;
  bool Vertical;
  uint32_t SeedLength() const { return Vertical ? Seed.Row2 - Seed.Row1 + 1 : Seed.Col2 - Seed.Col1 + 1; }
  // AIndex is signed and added in 64 bits, so cells before the seed work: with Seed.Row1 = 5,
  // index -2 gives row 3. No bounds are checked here; the caller must keep the index within the
  // sheet.
  uint32_t Row(uint32_t ALine, int64_t AIndex) const {
    return Vertical ? uint32_t(int64_t(Seed.Row1) + AIndex) : Seed.Row1 + ALine;
  }
  uint32_t Col(uint32_t ALine, int64_t AIndex) const {
    return Vertical ? Seed.Col1 + ALine : uint32_t(int64_t(Seed.Col1) + AIndex);
  }
};

// fkRepeat stands for a line without a readable series; its cells stay plain copies of the seed
// cells.
enum TFillKind : uint8_t { fkRepeat, fkNumber, fkDays, fkMonths, fkNames, fkNumbered };

// How one line continues. The value at index i is derived from the first seed and i * Step, not
// from its neighbour, so index 0 is the first seed and negative indexes run backward. The unit of
// Step depends on Kind: a numeric difference, days, whole months, places in Names, or the
// difference of the trailing numbers.
struct TLineSeries {
  TFillKind Kind = fkRepeat;
  double First = 0;
  double Step = 0;
  // fkMonths: the first seed's date and time of day.
  int32_t Year = 0, Month = 0, Day = 0;
  double TimeOfDay = 0;
  // fkNames: the list and the first seed's place in it; fkNumbered: the text before the number and
  // the number's least width.
  std::vector<std::string> Names;
  int64_t FirstIndex = 0;
  std::string Prefix;
  size_t Width = 0;
};

int64_t MonthsOf(int32_t AYear, int32_t AMonth) {
  // Months on one running scale with January at remainder 0, so differences cross year ends: March
  // 2024 is 2024 * 12 + 2 = 24290.
  return int64_t(AYear) * 12 + AMonth - 1;
}

// ADate moved by AMonths whole months, the day kept within its month.
double AddMonths(int32_t AYear, int32_t AMonth, int32_t ADay, double ATime, int64_t AMonths) {
  const int64_t months = MonthsOf(AYear, AMonth) + AMonths;
  // Division in C++ truncates toward zero, so a negative count is shifted by 11 to round down: -1
  // becomes year -1, month 12.
  const auto year = int32_t(months >= 0 ? months / 12 : (months - 11) / 12);
  const auto month = int32_t(months - int64_t(year) * 12 + 1);
  TDateTime date = 0;
  // The day is cut to the target month's length, so 31 January plus one month is the last day of
  // February. Callers pass the original day each time, which brings 31 back in March. A date that
  // cannot be encoded gives 0.
  if (!TryEncodeDate(year, month, std::min(ADay, DaysInAMonth(year, month)), date)) return 0;
  return date + ATime;
}

// The step of numbers that rise evenly; the mean step otherwise.
double StepOf(const std::vector<double>& AValues) {
  // Just the first and last values count: 1, 2, 6 gives (6 - 1) / 2 = 2.5. A single value has no
  // step and gives 0, so callers choose their own default for it.
  return AValues.size() < 2 ? 0 : (AValues.back() - AValues.front()) / double(AValues.size() - 1);
}

// Accepts dates that share a day of the month and lie an equal, non-zero number of months apart:
// 15 January, 15 March, 15 May gives step 2. On false, Kind is untouched though the date fields
// may be filled, and the caller falls back to days.
bool DatesByMonths(const std::vector<double>& AValues, TLineSeries& ASeries) {
  if (AValues.size() < 2) return false;
  std::vector<int64_t> months;
  for (const double value : AValues) {
    int32_t y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    if (months.empty()) {
      ASeries.Year = y, ASeries.Month = m, ASeries.Day = d;
      ASeries.TimeOfDay = value - std::floor(value);
    } else if (d != ASeries.Day) {
      return false;
    }
    months.push_back(MonthsOf(y, m));
  }
  const int64_t step = months[1] - months[0];
  // Dates within one month, or the same date repeated, are left to the day series.
  if (step == 0) return false;
  for (size_t i = 1; i < months.size(); ++i)
    if (months[i] - months[0] != step * int64_t(i)) return false;
  ASeries.Kind = fkMonths;
  ASeries.Step = double(step);
  return true;
}

// The lists a text seed may belong to: months and weekdays, long and short.
std::vector<std::vector<std::string>> NameLists(const TFormatSettings& ASettings) {
  // The order matters for a name found in more than one list, as the first list holding all the
  // texts wins. In English, "May" alone is taken from the long names and leads to "June", while
  // "May", "Jun" fails there and matches the short names.
  return {{ASettings.LongMonthNames.begin(), ASettings.LongMonthNames.end()},
          {ASettings.ShortMonthNames.begin(), ASettings.ShortMonthNames.end()},
          {ASettings.LongDayNames.begin(), ASettings.LongDayNames.end()},
          {ASettings.ShortDayNames.begin(), ASettings.ShortDayNames.end()}};
}

int64_t IndexIn(const std::vector<std::string>& AList, std::string_view AText) {
  for (size_t i = 0; i < AList.size(); ++i)
    if (SameText(AList[i], AText)) return int64_t(i);
  return -1;
}

bool NamedSeries(const std::vector<std::string>& ATexts, const TFormatSettings& ASettings,
                 TLineSeries& ASeries) {
  for (std::vector<std::string>& list : NameLists(ASettings)) {
    std::vector<int64_t> places;
    for (const std::string& text : ATexts)
      if (const int64_t at = IndexIn(list, text); at >= 0) places.push_back(at);
    if (places.size() != ATexts.size()) continue;
    const auto n = int64_t(list.size());
    // The step is taken modulo the list length, so December to January (places 11 and 0) is (-11 %
    // 12 + 12) % 12 = 1. A downward run becomes its wrapped equivalent: one weekday back is step 6
    // of 7. A single name advances by 1.
    const int64_t step = places.size() < 2 ? 1 : ((places[1] - places[0]) % n + n) % n;
    for (size_t i = 1; i < places.size(); ++i)
      if (((places[i] - places[0] - step * int64_t(i)) % n + n) % n != 0) return false;
    ASeries.Kind = fkNames;
    ASeries.Names = std::move(list);
    ASeries.FirstIndex = places[0];
    ASeries.Step = double(step);
    return true;
  }
  return false;
}

// "Item 7" as "Item " and 7; false for a text without digits at its end.
bool SplitNumbered(const std::string& AText, std::string& APrefix, int64_t& ANumber, size_t& AWidth) {
  size_t start = AText.size();
  while (start > 0 && AText[start - 1] >= '0' && AText[start - 1] <= '9') --start;
  AWidth = AText.size() - start;
  // At most 15 digits, so the number fits int64_t for stoll and stays exact when the callers hold
  // it as a double.
  if (AWidth == 0 || AWidth > 15) return false;
  APrefix = AText.substr(0, start);
  ANumber = std::stoll(AText.substr(start));
  return true;
}

// The texts must agree in the part before the number; the first one sets the padding width. Kind
// is set at the end, so a failed attempt leaves the line repeating.
bool NumberedSeries(const std::vector<std::string>& ATexts, TLineSeries& ASeries) {
  std::vector<double> numbers;
  for (const std::string& text : ATexts) {
    std::string prefix;
    int64_t number = 0;
    size_t width = 0;
    if (!SplitNumbered(text, prefix, number, width)) return false;
    if (numbers.empty()) {
      ASeries.Prefix = prefix;
      ASeries.Width = width;
    } else if (prefix != ASeries.Prefix) {
      return false;
    }
    numbers.push_back(double(number));
  }
  ASeries.Kind = fkNumbered;
  ASeries.First = numbers[0];
  // Rounded because the numbering stays whole: 1, 2, 4 has a mean step of 1.5 and continues by 2.
  ASeries.Step = numbers.size() < 2 ? 1 : std::round(StepOf(numbers));
  return true;
}

// Decides how a line continues; ASeeds must hold at least one entry. The seeds must all exist,
// share one content type and carry no formula, otherwise the default fkRepeat is returned. A lone
// number repeats unless the mode is fmSeriesCounting, whereas a lone date or numbered text steps
// by 1.
TLineSeries SeriesOf(const TsWorksheet& ASheet, const std::vector<const TCell*>& ASeeds, TsFillMode AMode) {
  TLineSeries series;
  if (AMode == fmCopy) return series;
  const TCellContentType type = ASeeds[0] ? ASeeds[0]->ContentType : cctEmpty;
  std::vector<double> values;
  std::vector<std::string> texts;
  for (const TCell* seed : ASeeds) {
    if (!seed || seed->ContentType != type || HasFormula(seed)) return series;
    if (type == cctNumber) values.push_back(seed->NumberValue);
    if (type == cctDateTime) values.push_back(seed->DateTimeValue);
    if (type == cctUTF8String) texts.emplace_back(seed->Text().View());
  }
  if (type == cctNumber && (values.size() > 1 || AMode == fmSeriesCounting)) {
    series.Kind = fkNumber;
    series.First = values[0];
    series.Step = values.size() > 1 ? StepOf(values) : 1;
  } else if (type == cctDateTime && !DatesByMonths(values, series)) {
    series.Kind = fkDays;
    series.First = values[0];
    series.Step = values.size() > 1 ? StepOf(values) : 1;
  } else if (type == cctUTF8String && !NamedSeries(texts, ASheet.GetFormatSettings(), series)) {
    NumberedSeries(texts, series);
  }
  return series;
}

std::string NumberedText(const TLineSeries& ASeries, int64_t AIndex) {
  // The sign is dropped, so numbering that runs below zero counts up again: "Item 1" filled
  // backward gives "Item 0", then "Item 1".
  const auto number = std::llabs(int64_t(ASeries.First) + int64_t(ASeries.Step) * AIndex);
  std::string digits = std::to_string(number);
  // Pads to the first seed's width and never cuts: after "A08" come "A09" and "A10", and "A99" is
  // followed by "A100".
  if (digits.size() < ASeries.Width) digits.insert(0, ASeries.Width - digits.size(), '0');
  return ASeries.Prefix + digits;
}

// The value of the series at AIndex written over the copy of its seed cell.
void WriteSeriesValue(TsWorksheet& ASheet, PCell ACell, const TLineSeries& ASeries, int64_t AIndex) {
  const auto index = double(AIndex);
  switch (ASeries.Kind) {
    case fkNumber:
      ASheet.WriteNumber(ACell, ASeries.First + ASeries.Step * index);
      break;
    case fkDays:
      ASheet.WriteDateTime(ACell, ASeries.First + ASeries.Step * index);
      break;
    case fkMonths:
      ASheet.WriteDateTime(ACell, AddMonths(ASeries.Year, ASeries.Month, ASeries.Day, ASeries.TimeOfDay,
                                            int64_t(ASeries.Step) * AIndex));
      break;
    case fkNames: {
      const auto n = int64_t(ASeries.Names.size());
      // The double modulo keeps the place within 0..n-1 for negative indexes too: from January,
      // index -1 gives (-1 % 12 + 12) % 12 = 11, December.
      ASheet.WriteText(
          ACell, ASeries.Names[size_t(((ASeries.FirstIndex + int64_t(ASeries.Step) * AIndex) % n + n) % n)]);
      break;
    }
    case fkNumbered:
      ASheet.WriteText(ACell, NumberedText(ASeries, AIndex));
      break;
    case fkRepeat:
      break;
  }
}

void FillLine(TsWorksheet& ASheet, const TFillLines& ALines, uint32_t ALine, TsFillDirection ADirection,
              uint32_t ACount, TsFillMode AMode) {
  const auto length = int64_t(ALines.SeedLength());
  // These pointers are used for the whole line while target cells are deleted and created. The
  // targets lie outside the seed, so no seed cell is deleted under them.
  std::vector<const TCell*> seeds;
  for (int64_t i = 0; i < length; ++i)
    seeds.push_back(ASheet.FindCell(ALines.Row(ALine, i), ALines.Col(ALine, i)));
  const TLineSeries series = SeriesOf(ASheet, seeds, AMode);
  for (uint32_t n = 0; n < ACount; ++n) {
    // Backward filling starts next to the seed and moves away: -1, -2, and so on. Forward filling
    // starts at the seed's length.
    const int64_t index = IsBackward(ADirection) ? -1 - int64_t(n) : length + n;
    // Maps an index onto the repeating seed: with three seeds, index 3 takes seed 0 and index -1
    // takes seed 2, so the pattern also joins up when filled backward.
    const auto seed = const_cast<PCell>(seeds[size_t((index % length + length) % length)]);
    const uint32_t row = ALines.Row(ALine, index);
    const uint32_t col = ALines.Col(ALine, index);
    // What stood there goes whole, its formula with it.
    if (PCell old = ASheet.FindCell(row, col)) ASheet.DeleteCell(old);
    // An empty seed cell leaves its target empty, which is why the old cell is deleted before this
    // test.
    if (!seed) continue;
    const PCell target = ASheet.GetCell(row, col);
    ASheet.CopyCell(seed, target, &ASheet);
    if (series.Kind != fkRepeat) WriteSeriesValue(ASheet, target, series, index);
  }
}

}  // namespace

// Returns the cells to be filled without the seed, as wide across the direction as the seed
// itself. The extent is cut at the sheet's edge: a seed starting at row 3 filled up by 5 gives
// rows 0 to 2. Filling down from MaxSheetRow gives Row1 > Row2, which FillCells reads as nothing
// to do.
TsCellRange FillTarget(const TsCellRange& ASeed, TsFillDirection ADirection, uint32_t ACount) {
  TsCellRange r = ASeed;
  switch (ADirection) {
    case fdDown:
      r.Row1 = ASeed.Row2 + 1;
      r.Row2 = std::min(MaxSheetRow, ASeed.Row2 + ACount);
      break;
    case fdUp:
      r.Row2 = ASeed.Row1 - 1;
      r.Row1 = ASeed.Row1 - std::min(ACount, ASeed.Row1);
      break;
    case fdRight:
      r.Col1 = ASeed.Col2 + 1;
      r.Col2 = std::min(MaxSheetCol, ASeed.Col2 + ACount);
      break;
    case fdLeft:
      r.Col2 = ASeed.Col1 - 1;
      r.Col1 = ASeed.Col1 - std::min(ACount, ASeed.Col1);
      break;
  }
  return r;
}

// Returns nullptr when the fill is done or there is nothing to fill, otherwise the reason for the
// refusal, with no cell written.
const char* FillCells(TsWorksheet& ASheet, const TsCellRange& ASeed, TsFillDirection ADirection,
                      uint32_t ACount, TsFillMode AMode) {
  const TsCellRange target = FillTarget(ASeed, ADirection, ACount);
  const bool vertical = IsVertical(ADirection);
  // Taken from the clamped target rather than ACount, so FillLine does not run past the sheet's
  // edge.
  const uint32_t count = vertical ? target.Row2 - target.Row1 + 1 : target.Col2 - target.Col1 + 1;
  if (ACount == 0 || (vertical ? target.Row1 > target.Row2 : target.Col1 > target.Col2)) return nullptr;
  // Opened once around all lines and ended on return, so the whole fill is a single undo step and
  // recalculation.
  TsSheetEdit edit(ASheet, {target}, ekCells, rsStepFill);
  if (!edit.Allowed()) return edit.Refusal();
  const TFillLines lines{ASeed, vertical};
  const uint32_t lineCount = vertical ? ASeed.Col2 - ASeed.Col1 + 1 : ASeed.Row2 - ASeed.Row1 + 1;
  for (uint32_t line = 0; line < lineCount; ++line) FillLine(ASheet, lines, line, ADirection, count, AMode);
  return nullptr;
}

namespace {

// Walks day by day and counts down only on days other than 1 and 7, Sunday and Saturday: Friday
// plus 1 passes both and ends on Monday. Zero days returns the date as it is, even on a weekend.
double AddWeekdays(double ADate, int64_t ADays) {
  const int64_t sign = ADays < 0 ? -1 : 1;
  for (int64_t left = std::llabs(ADays); left > 0;) {
    ADate += double(sign);
    const int32_t day = DayOfWeek(ADate);
    if (day != 1 && day != 7) --left;
  }
  return ADate;
}

// Each value comes straight from the start, so rounding does not build up from cell to cell:
// growth from 2 by step 3 gives 2 * 3^2 = 18 at index 2.
double SeriesValue(double AStart, const TsSeriesParams& AParams, int64_t AIndex) {
  const auto index = double(AIndex);
  if (AParams.Kind == skLinear) return AStart + AParams.Step * index;
  if (AParams.Kind == skGrowth) return AStart * std::pow(AParams.Step, index);
  // Date units move in whole steps, rounded after multiplying: a step of 0.5 gives 1, 1, 2 for
  // indexes 1, 2, 3.
  const auto steps = int64_t(std::llround(AParams.Step * index));
  int32_t y = 0, m = 0, d = 0;
  DecodeDate(AStart, y, m, d);
  const double time = AStart - std::floor(AStart);
  switch (AParams.Unit) {
    case duDay:
      return AStart + double(steps);
    case duWeekday:
      return AddWeekdays(AStart, steps);
    case duMonth:
      return AddMonths(y, m, d, time, steps);
    case duYear:
      // Years go through months so the day is still cut to fit: 29 February 2024 plus one year is
      // 28 February 2025.
      return AddMonths(y, m, d, time, steps * 12);
  }
  return AStart;
}

}  // namespace

// Unlike FillCells, the range includes its start cell, which supplies the value and is not
// rewritten. For up and left that is the last cell of the line.
const char* FillSeries(TsWorksheet& ASheet, const TsCellRange& ARange, TsFillDirection ADirection,
                       const TsSeriesParams& AParams) {
  TsSheetEdit edit(ASheet, {ARange}, ekCells, rsStepFill);
  if (!edit.Allowed()) return edit.Refusal();
  const bool vertical = IsVertical(ADirection);
  const uint32_t lineCount = vertical ? ARange.Col2 - ARange.Col1 + 1 : ARange.Row2 - ARange.Row1 + 1;
  const uint32_t length = vertical ? ARange.Row2 - ARange.Row1 + 1 : ARange.Col2 - ARange.Col1 + 1;
  const TFillLines lines{ARange, vertical};
  const int64_t first = IsBackward(ADirection) ? int64_t(length) - 1 : 0;
  const int64_t toward = IsBackward(ADirection) ? -1 : 1;
  // Tells on which side of the stop value the series ends. Growth falls when its factor is below
  // 1: 8 by 0.5 gives 4, 2, 1.
  const bool rising = AParams.Kind == skGrowth ? AParams.Step >= 1 : AParams.Step >= 0;
  for (uint32_t line = 0; line < lineCount; ++line) {
    const PCell start = ASheet.FindCell(lines.Row(line, first), lines.Col(line, first));
    double value = 0;
    // A line whose start is empty, a formula or not readable as a number is skipped and keeps its
    // cells; the other lines still fill.
    if (!start || HasFormula(start) || !ASheet.ReadNumericValue(start, value)) continue;
    const bool isDate = start->ContentType == cctDateTime || AParams.Kind == skDate;
    for (int64_t n = 1; n < int64_t(length); ++n) {
      const double next = SeriesValue(value, AParams, n);
      // The stop value itself may be written: from 1 by 2 with stop 6, the line gets 3 and 5 and
      // ends before 7. The test comes before the deletion, so cells beyond the stop keep their
      // content.
      if (AParams.Stop && (rising ? next > *AParams.Stop : next < *AParams.Stop)) break;
      const int64_t index = first + toward * n;
      if (PCell old = ASheet.FindCell(lines.Row(line, index), lines.Col(line, index))) ASheet.DeleteCell(old);
      const PCell target = ASheet.GetCell(lines.Row(line, index), lines.Col(line, index));
      // The start cell is copied first and the computed value is then written over the copy. As n
      // begins at 1, the start cell is never the one deleted.
      ASheet.CopyCell(start, target, &ASheet);
      if (isDate)
        ASheet.WriteDateTime(target, next);
      else
        ASheet.WriteNumber(target, next);
    }
  }
  return nullptr;
}

}  // namespace celvane
