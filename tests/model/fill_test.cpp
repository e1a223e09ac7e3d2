#include "model/worksheet_fill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/strings/dozstrings_edit.h"
#include "model/worksheet_edit.h"
#include "runtime/DateTime.h"

namespace celvane {
namespace {

// A seed as typed: "=..." a formula, "d:YYYY-MM-DD" a date in the short date format, "" no cell, a
// number, else a text. A target reads as its formula ("=...") when it has one, else as its text.
void WriteSeed(TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol, const std::string& ASeed) {
  if (ASeed.empty()) return;
  PCell cell = ASheet.GetCell(ARow, ACol);
  if (ASeed[0] == '=') {
    ASheet.WriteFormula(cell, ASeed.substr(1));
  } else if (ASeed.rfind("d:", 0) == 0) {
    const TDateTime date = EncodeDate(std::stoi(ASeed.substr(2, 4)), std::stoi(ASeed.substr(7, 2)),
                                      std::stoi(ASeed.substr(10, 2)));
    ASheet.WriteDateTimeWithFormat(cell, date, nfShortDate);
  } else if (ASeed.find_first_not_of("-.0123456789") == std::string::npos) {
    ASheet.WriteNumber(cell, std::stod(ASeed));
  } else {
    ASheet.WriteText(cell, ASeed);
  }
}

std::string Read(const TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol) {
  const TCell* cell = ASheet.FindCell(ARow, ACol);
  if (!cell) return "(none)";
  return HasFormula(cell) ? "=" + ASheet.ReadFormula(cell) : ASheet.ReadAsText(cell);
}

struct TFillCase {
  std::vector<std::string> Seeds;
  TsFillDirection Direction;
  uint32_t Count;
  // The filled cells from the nearest to the seed on.
  std::vector<std::string> Expected;
  TsFillMode Mode = fmSeries;
};

void PrintTo(const TFillCase& ACase, std::ostream* AOut) {
  *AOut << "seeds";
  for (const std::string& seed : ACase.Seeds) *AOut << " [" << seed << "]";
  *AOut << " direction " << int(ACase.Direction) << " mode " << int(ACase.Mode);
}

class FillSeriesTable : public ::testing::TestWithParam<TFillCase> {};

// The seed stands in a column from C11 down (up and down) or in a row from K3 on (left and right),
// far enough from the sheet's edges for every case.
TEST_P(FillSeriesTable, FillsTheCellsBeyondTheSeed) {
  const TFillCase& c = GetParam();
  TsWorkbook book;
  TsWorksheet& sheet = *book.AddWorksheet("S");
  book.SetOptions(book.Options() + TsWorkbookOptions{boAutoCalc});
  const bool vertical = c.Direction == fdDown || c.Direction == fdUp;
  const uint32_t row = 10, col = 10;
  const auto n = uint32_t(c.Seeds.size());
  for (uint32_t i = 0; i < n; ++i)
    WriteSeed(sheet, vertical ? row + i : 2, vertical ? 2 : col + i, c.Seeds[i]);
  const TsCellRange seed =
      vertical ? TsCellRange{row, 2, row + n - 1, 2} : TsCellRange{2, col, 2, col + n - 1};
  ASSERT_EQ(nullptr, FillCells(sheet, seed, c.Direction, c.Count, c.Mode));

  std::vector<std::string> filled;
  for (uint32_t k = 0; k < c.Count; ++k) {
    switch (c.Direction) {
      case fdDown:
        filled.push_back(Read(sheet, row + n + k, 2));
        break;
      case fdUp:
        filled.push_back(Read(sheet, row - 1 - k, 2));
        break;
      case fdRight:
        filled.push_back(Read(sheet, 2, col + n + k));
        break;
      case fdLeft:
        filled.push_back(Read(sheet, 2, col - 1 - k));
        break;
    }
  }
  EXPECT_EQ(c.Expected, filled);
}

const TFillCase kFillCases[] = {
    // A lone number is copied; counting (Ctrl while dragging) steps by 1; two numbers give the step.
    {{"5"}, fdDown, 3, {"5", "5", "5"}},
    {{"5"}, fdDown, 3, {"6", "7", "8"}, fmSeriesCounting},
    {{"1", "3"}, fdDown, 3, {"5", "7", "9"}},
    {{"1", "3"}, fdUp, 2, {"-1", "-3"}},
    {{"10", "7.5", "5"}, fdRight, 2, {"2.5", "0"}},
    {{"1", "3"}, fdLeft, 1, {"-1"}},
    // Dates by day, by the step of two days, by month (the day kept within the month) and by year.
    {{"d:2024-02-28"}, fdDown, 2, {"02/29/2024", "03/01/2024"}},
    {{"d:2024-01-01", "d:2024-01-08"}, fdDown, 1, {"01/15/2024"}},
    {{"d:2023-11-30", "d:2023-12-30"}, fdDown, 3, {"01/30/2024", "02/29/2024", "03/30/2024"}},
    {{"d:2022-03-15", "d:2023-03-15"}, fdUp, 1, {"03/15/2021"}},
    // Month and weekday names, long and short, in any case, round the year and the week.
    {{"November"}, fdDown, 3, {"December", "January", "February"}},
    {{"jan", "Mar"}, fdRight, 2, {"May", "Jul"}},
    {{"Sat"}, fdDown, 2, {"Sun", "Mon"}},
    {{"Monday"}, fdUp, 1, {"Sunday"}},
    // Texts ending in a number, their width kept.
    {{"Item 1"}, fdDown, 2, {"Item 2", "Item 3"}},
    {{"Q1", "Q3"}, fdRight, 1, {"Q5"}},
    {{"Lot 009"}, fdDown, 2, {"Lot 010", "Lot 011"}},
    {{"Item 2"}, fdUp, 3, {"Item 1", "Item 0", "Item 1"}},
    // Other texts, mixed seeds and a gap repeat the seed; formulas move their relative references.
    {{"abc"}, fdDown, 2, {"abc", "abc"}},
    {{"a", "1"}, fdDown, 3, {"a", "1", "a"}},
    {{"1", "", "3"}, fdDown, 2, {"1", "(none)"}},
    {{"=B11*2"}, fdDown, 2, {"=B12*2", "=B13*2"}},
    {{"=$B$11+J3"}, fdRight, 1, {"=$B$11+K3"}},
    {{"=B11*2"}, fdUp, 1, {"=B10*2"}},
    // Copying repeats even what would make a series.
    {{"1", "2"}, fdDown, 3, {"1", "2", "1"}, fmCopy},
};
INSTANTIATE_TEST_SUITE_P(Cases, FillSeriesTable, ::testing::ValuesIn(kFillCases));

// A fill carries the seed's format, replaces what stood in its way, stops at the sheet's edge and is
// one undo step named Fill that gives the old cells back.
TEST(FillCells, CarriesFormatsIsOneUndoStepAndStopsAtTheEdge) {
  TsWorkbook book;
  TsWorksheet& sheet = *book.AddWorksheet("S");
  sheet.WriteNumberWithFormat(sheet.GetCell(0, 0), 0.25, nfPercentage, 1);
  sheet.WriteText(sheet.GetCell(2, 0), "old");
  book.SetOptions(book.Options() + TsWorkbookOptions{boAutoCalc});
  sheet.WriteFormulaAt(3, 0, "A2*2");
  ASSERT_EQ(nullptr, FillCells(sheet, {0, 0, 0, 0}, fdDown, 3, fmSeriesCounting));
  EXPECT_EQ("125.0%", sheet.ReadAsTextAt(1, 0));
  EXPECT_EQ("225.0%", sheet.ReadAsTextAt(2, 0));
  // The formula that stood in the way is gone with its cell.
  EXPECT_FALSE(HasFormula(sheet.FindCell(3, 0)));
  EXPECT_EQ("325.0%", sheet.ReadAsTextAt(3, 0));
  ASSERT_TRUE(book.UndoStack().CanUndo());
  EXPECT_EQ(rsStepFill, book.UndoStack().UndoName());
  ASSERT_TRUE(book.Undo());
  EXPECT_EQ(nullptr, sheet.FindCell(1, 0));
  EXPECT_EQ("old", sheet.ReadAsTextAt(2, 0));
  EXPECT_EQ("A2*2", sheet.ReadFormula(sheet.FindCell(3, 0)));

  // Up from the first row and left from the first column there is nothing to fill.
  ASSERT_EQ(nullptr, FillCells(sheet, {0, 0, 0, 0}, fdUp, 5, fmSeries));
  ASSERT_EQ(nullptr, FillCells(sheet, {0, 0, 0, 0}, fdLeft, 5, fmSeries));
  EXPECT_FALSE(book.UndoStack().CanUndo());
  const TsCellRange edge = FillTarget({0, MaxSheetCol - 1, 0, MaxSheetCol - 1}, fdRight, 9);
  EXPECT_EQ(MaxSheetCol, edge.Col1);
  EXPECT_EQ(MaxSheetCol, edge.Col2);
}

TEST(FillCells, ALockedTargetIsRefusedAndLeftAlone) {
  TsWorkbook book;
  TsWorksheet& sheet = *book.AddWorksheet("S");
  sheet.WriteNumber(0, 0, 1);
  sheet.WriteCellProtection(sheet.GetCell(0, 0), {});
  sheet.SetProtection({spCells});
  sheet.Protect(true);
  EXPECT_NE(nullptr, FillCells(sheet, {0, 0, 0, 0}, fdDown, 2, fmSeriesCounting));
  EXPECT_EQ(nullptr, sheet.FindCell(1, 0));
}

struct TSeriesCase {
  std::string Start;
  TsSeriesParams Params;
  TsFillDirection Direction;
  std::vector<std::string> Expected;  // the range's cells after the start, away from it
};

class FillSeriesDialogTable : public ::testing::TestWithParam<TSeriesCase> {};

// The range is B2:B6 (up and down) or B2:F2; the start is its first cell in the direction.
TEST_P(FillSeriesDialogTable, FillsTheRangeFromItsStart) {
  const TSeriesCase& c = GetParam();
  TsWorkbook book;
  TsWorksheet& sheet = *book.AddWorksheet("S");
  const bool vertical = c.Direction == fdDown || c.Direction == fdUp;
  const bool backward = c.Direction == fdUp || c.Direction == fdLeft;
  const uint32_t first = backward ? 5 : 1;
  WriteSeed(sheet, vertical ? first : 1, vertical ? 1 : first, c.Start);
  const TsCellRange range = vertical ? TsCellRange{1, 1, 5, 1} : TsCellRange{1, 1, 1, 5};
  ASSERT_EQ(nullptr, FillSeries(sheet, range, c.Direction, c.Params));
  std::vector<std::string> filled;
  for (uint32_t k = 1; k < 5; ++k) {
    const uint32_t at = backward ? first - k : first + k;
    filled.push_back(Read(sheet, vertical ? at : 1, vertical ? 1 : at));
  }
  EXPECT_EQ(c.Expected, filled);
}

const TSeriesCase kSeriesCases[] = {
    {"1", {skLinear, duDay, 2, {}}, fdDown, {"3", "5", "7", "9"}},
    {"1", {skLinear, duDay, 2, 6.0}, fdDown, {"3", "5", "(none)", "(none)"}},
    {"3", {skGrowth, duDay, 2, {}}, fdRight, {"6", "12", "24", "48"}},
    {"10", {skLinear, duDay, -3, 2.0}, fdUp, {"7", "4", "(none)", "(none)"}},
    {"d:2024-01-31",
     {skDate, duMonth, 1, {}},
     fdDown,
     {"02/29/2024", "03/31/2024", "04/30/2024", "05/31/2024"}},
    // 2024-03-08 is a Friday: the weekdays skip the weekend.
    {"d:2024-03-08",
     {skDate, duWeekday, 1, {}},
     fdDown,
     {"03/11/2024", "03/12/2024", "03/13/2024", "03/14/2024"}},
    {"d:2024-02-29",
     {skDate, duYear, 1, {}},
     fdLeft,
     {"02/28/2025", "02/28/2026", "02/28/2027", "02/29/2028"}},
    {"abc", {skLinear, duDay, 1, {}}, fdDown, {"(none)", "(none)", "(none)", "(none)"}},
};
INSTANTIATE_TEST_SUITE_P(Cases, FillSeriesDialogTable, ::testing::ValuesIn(kSeriesCases));

}  // namespace
}  // namespace celvane
