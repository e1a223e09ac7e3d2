#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/roDadovedirad.h"
#include "runtime/DateTime.h"

namespace celvane {
namespace {

constexpr TsColor kRed = 0x0000FF;
constexpr TsColor kBlue = 0xFF0000;
constexpr TsColor kYellow = 0x00FFFF;

struct CFLookFixture : ::testing::Test {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");

  // A format whose font is the given colour and styles, with a fill when AFill is defined.
  int32_t RuleFormat(TsColor AFontColor, TsFontStyles AStyles = {}, TsColor AFill = scNotDefined) {
    TsCellFormat fmt;
    fmt.SetFont(book.AddFont("", -1, AStyles, AFontColor, fpNormal));
    if (AFill != scNotDefined) fmt.SetBackgroundColor(AFill);
    return book.AddCellFormat(fmt);
  }
  // "X" where the look of the cell in column A has the red font, "." where not.
  std::string Marks(uint32_t ARows) {
    std::string marks;
    for (uint32_t r = 0; r < ARows; ++r)
      marks += sheet->ReadConditionalLook(r, 0).FontColor == kRed ? 'X' : '.';
    return marks;
  }
};

// A1:A7 hold 1, 5, 10, "apple", "Banana", TRUE and #DIV/0!; A8 is empty.
struct CellRuleCase {
  TsCFCondition Condition;
  TVariant Operand1;
  TVariant Operand2;
  const char* Expected;
};

class CellRules : public CFLookFixture, public ::testing::WithParamInterface<CellRuleCase> {};

TEST_P(CellRules, HoldForTheCellsTheyDescribe) {
  sheet->WriteNumber(0, 0, 1);
  sheet->WriteNumber(1, 0, 5);
  sheet->WriteNumber(2, 0, 10);
  sheet->WriteText(3, 0, "apple");
  sheet->WriteText(4, 0, "Banana");
  sheet->WriteBoolValue(5, 0, true);
  sheet->WriteErrorValue(6, 0, errDivideByZero);
  sheet->WriteNumber(0, 1, 10);
  const CellRuleCase& c = GetParam();
  sheet->WriteConditionalCellFormatOperands({0, 0, 7, 0}, c.Condition, c.Operand1, c.Operand2,
                                            RuleFormat(kRed));
  EXPECT_EQ(Marks(8), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    CFLook, CellRules,
    ::testing::Values(
        CellRuleCase{cfcEqual, 5, {}, ".X......"},
        // A number and a text never compare equal or in order.
        CellRuleCase{cfcNotEqual, 5, {}, "X.XXXX.."}, CellRuleCase{cfcGreaterThan, 4, {}, ".XX....."},
        CellRuleCase{cfcLessEqual, 5.0, {}, "XX......"}, CellRuleCase{cfcBetween, 10, 2, ".XX....."},
        CellRuleCase{cfcNotBetween, 2, 10, "X..XXX.."}, CellRuleCase{cfcEqual, "\"APPLE\"", {}, "...X...."},
        // A cell address reads that cell; an absolute one the same for every cell.
        CellRuleCase{cfcEqual, "=$B$1", {}, "..X....."}, CellRuleCase{cfcLessThan, "B1", {}, "X......."},
        CellRuleCase{cfcBeginsWith, "ba", {}, "....X..."},
        CellRuleCase{cfcContainsText, "PL", {}, "...X...."},
        CellRuleCase{cfcNotContainsText, "an", {}, "XXXX.X.."},
        CellRuleCase{cfcEndsWith, "e", {}, "...X.X.."}, CellRuleCase{cfcTop, 2, {}, ".XX....."},
        CellRuleCase{cfcBottom, 1, {}, "X......."}, CellRuleCase{cfcTopPercent, 50, {}, "..X....."},
        CellRuleCase{cfcAboveAverage, {}, {}, "..X....."},
        CellRuleCase{cfcBelowEqualAverage, {}, {}, "XX......"},
        // One standard deviation (4.51) below the average (5.33) leaves nothing.
        CellRuleCase{cfcBelowAverage, 1, {}, "........"}, CellRuleCase{cfcContainsErrors, {}, {}, "......X."},
        CellRuleCase{cfcNotContainsErrors, {}, {}, "XXXXXX.X"},
        // Relative references move with the cell; an expression is read for empty cells too.
        CellRuleCase{cfcExpression, "A1=5", {}, ".X......"},
        CellRuleCase{cfcExpression, "ISBLANK(A1)", {}, ".......X"},
        CellRuleCase{cfcExpression, "MOD(ROW(),2)=0", {}, ".X.X.X.X"}));

TEST_F(CFLookFixture, DuplicatesAndUniquesCountTextsInAnyCase) {
  sheet->WriteText(0, 0, "Pear");
  sheet->WriteNumber(1, 0, 3);
  sheet->WriteText(2, 0, "pear");
  sheet->WriteNumber(3, 0, 4);
  sheet->WriteNumber(4, 0, 3);
  sheet->WriteConditionalCellFormat({0, 0, 5, 0}, cfcDuplicate, RuleFormat(kRed));
  EXPECT_EQ(Marks(6), "XXX.X.");
  TsWorksheet* other = book.AddWorksheet("Sheet2");
  other->WriteNumber(0, 0, 3);
  other->WriteNumber(1, 0, 4);
  other->WriteNumber(2, 0, 4);
  other->WriteConditionalCellFormat({0, 0, 2, 0}, cfcUnique, RuleFormat(kRed));
  EXPECT_EQ(other->ReadConditionalLook(0, 0).FontColor, kRed);
  EXPECT_EQ(other->ReadConditionalLook(1, 0).FontColor, scNotDefined);
}

TEST_F(CFLookFixture, DateRulesCountFromToday) {
  const double today = Date();
  const int32_t weekday = DayOfWeek(today);  // 1 = Sunday
  // The last is the Wednesday of next week.
  const double days[] = {today, today - 1, today + 1, today - 6, today - 7, today - (weekday - 1) + 10};
  for (uint32_t r = 0; r < 6; ++r) sheet->WriteDateTime(r, 0, days[r] + 0.5);
  struct Case {
    TsCFCondition Condition;
    const char* Expected;
  };
  const Case cases[] = {{cfcToday, "X....."},     {cfcYesterday, ".X...."}, {cfcTomorrow, "..X..."},
                        {cfcLast7Days, "XX.X.."}, {cfcNextWeek, ".....X"},  {cfcThisYear, nullptr}};
  for (const Case& c : cases) {
    book.ConditionalFormats().Clear();
    sheet->WriteConditionalCellFormat({0, 0, 5, 0}, c.Condition, RuleFormat(kRed));
    if (!c.Expected) {
      int32_t year = 0, month = 0, day = 0;
      DecodeDate(today, year, month, day);
      std::string expected;
      for (double d : days) {
        int32_t y = 0;
        DecodeDate(d, y, month, day);
        expected += y == year ? 'X' : '.';
      }
      EXPECT_EQ(Marks(6), expected);
    } else {
      EXPECT_EQ(Marks(6), c.Expected) << int(c.Condition);
    }
  }
}

TEST_F(CFLookFixture, ScalesBarsAndIconsFollowTheRangesNumbers) {
  for (uint32_t r = 0; r < 3; ++r) sheet->WriteNumber(r, 0, 50.0 * r);  // 0, 50, 100
  sheet->WriteText(3, 0, "no number");
  sheet->WriteTwoColorRange({0, 0, 3, 0}, kRed, vkMin, 0, kBlue, vkMax, 0);
  sheet->WriteDataBars({0, 0, 3, 0}, kYellow, vkValue, 0, vkValue, 200);
  sheet->WriteDataBars({0, 1, 3, 1}, kYellow, vkValue, 0, vkValue, 200, true);
  for (uint32_t r = 0; r < 3; ++r) sheet->WriteNumber(r, 1, 1);
  sheet->WriteIconSetTwoThresholds({0, 0, 3, 0}, is3Arrows, vkPercent, 33, vkPercent, 67, true, true);
  const TsCFLook low = sheet->ReadConditionalLook(0, 0);
  const TsCFLook middle = sheet->ReadConditionalLook(1, 0);
  const TsCFLook high = sheet->ReadConditionalLook(2, 0);
  EXPECT_EQ(low.Fill.FgColor, kRed);
  EXPECT_EQ(middle.Fill.FgColor, TsColor(0x800080));
  EXPECT_EQ(high.Fill.FgColor, kBlue);
  // A quarter of the way from 0 to 200, between a bar of a tenth and one of nine tenths.
  EXPECT_DOUBLE_EQ(middle.BarTo, 0.3);
  EXPECT_DOUBLE_EQ(low.BarTo, 0.1);
  EXPECT_EQ(middle.BarAxis, -1);
  EXPECT_EQ(middle.BarColor, kYellow);
  // Reversed: the highest value has the lowest icon; the values are hidden.
  EXPECT_EQ(low.Icon, 2);
  EXPECT_EQ(middle.Icon, 1);
  EXPECT_EQ(high.Icon, 0);
  EXPECT_TRUE(high.HideValue);
  // A data bar that hides the value: the bar alone.
  EXPECT_TRUE(sheet->ReadConditionalLook(0, 1).HideValue);
  EXPECT_TRUE(sheet->ReadConditionalLook(0, 1).HasBar);
  EXPECT_TRUE(sheet->ReadConditionalLook(3, 0).Empty());

  // A three-colour scale around the median; the percentile stop lies between the numbers.
  book.ConditionalFormats().Clear();
  sheet->WriteNumber(3, 0, 1000);
  sheet->WriteThreeColorRange({0, 0, 3, 0}, kRed, vkMin, 0, kYellow, vkPercentile, 50, kBlue, vkMax, 0);
  // 50 lies two thirds of the way from 0 to the median 75: red to yellow.
  EXPECT_EQ(sheet->ReadConditionalLook(1, 0).Fill.FgColor, TsColor(0x00AAFF));
}

// A2:A12 hold 0, 10, ..., 100; the colour of 30 on a scale from red at the start stop to blue at the
// end stop, as its blue part: where 30 lies between the stops.
struct ScaleStopCase {
  TsCFValueKind StartKind;
  double Start;
  TsCFValueKind EndKind;
  double End;
  int Blue;
};

class ScaleStops : public CFLookFixture, public ::testing::WithParamInterface<ScaleStopCase> {};

TEST_P(ScaleStops, PlaceEachValueBetweenThem) {
  for (uint32_t r = 0; r < 11; ++r) sheet->WriteNumber(r, 0, 10.0 * r);
  const ScaleStopCase& c = GetParam();
  sheet->WriteTwoColorRange({0, 0, 10, 0}, kRed, c.StartKind, c.Start, kBlue, c.EndKind, c.End);
  EXPECT_EQ(int(sheet->ReadConditionalLook(3, 0).Fill.FgColor >> 16), c.Blue);
}

INSTANTIATE_TEST_SUITE_P(
    CFLook, ScaleStops,
    ::testing::Values(ScaleStopCase{vkMin, 0, vkMax, 0, 77},  // 30 of 0 to 100
                      ScaleStopCase{vkValue, 20, vkValue, 40, 128},
                      ScaleStopCase{vkPercent, 10, vkPercent, 50, 128},
                      // The 25th percentile of the eleven numbers is 25.
                      ScaleStopCase{vkPercentile, 25, vkMax, 0, 17},
                      // Below the start stop the start colour, beyond the end the end colour.
                      ScaleStopCase{vkValue, 40, vkMax, 0, 0}, ScaleStopCase{vkMin, 0, vkValue, 20, 255}));

TEST_F(CFLookFixture, BarsOfARangeBelowZeroStandOnAnAxis) {
  const double numbers[] = {-50, 0, 25, 150};
  for (uint32_t r = 0; r < 4; ++r) sheet->WriteNumber(r, 0, numbers[r]);
  sheet->WriteDataBars({0, 0, 3, 0}, kBlue, vkMin, 0, vkMax, 0);
  // Zero lies a quarter of the way from -50 to 150.
  const TsCFLook negative = sheet->ReadConditionalLook(0, 0);
  EXPECT_DOUBLE_EQ(negative.BarAxis, 0.25);
  EXPECT_TRUE(negative.BarNegative);
  EXPECT_DOUBLE_EQ(negative.BarFrom, 0);
  EXPECT_DOUBLE_EQ(negative.BarTo, 0.25);
  const TsCFLook zero = sheet->ReadConditionalLook(1, 0);
  EXPECT_FALSE(zero.BarNegative);
  EXPECT_DOUBLE_EQ(zero.BarTo - zero.BarFrom, 0);
  const TsCFLook positive = sheet->ReadConditionalLook(2, 0);
  EXPECT_DOUBLE_EQ(positive.BarFrom, 0.25);
  EXPECT_DOUBLE_EQ(positive.BarTo, 0.375);
  // A range all below zero has its axis at the trailing side: the lowest number the longest bar.
  book.ConditionalFormats().Clear();
  sheet->WriteNumber(1, 0, -10);
  sheet->WriteNumber(2, 0, -30);
  sheet->WriteNumber(3, 0, -20);
  sheet->WriteDataBars({0, 0, 3, 0}, kBlue, vkMin, 0, vkValue, -10);
  const TsCFLook lowest = sheet->ReadConditionalLook(0, 0);
  EXPECT_DOUBLE_EQ(lowest.BarAxis, 1);
  EXPECT_DOUBLE_EQ(lowest.BarFrom, 0);
  EXPECT_DOUBLE_EQ(lowest.BarTo, 1);
  EXPECT_DOUBLE_EQ(sheet->ReadConditionalLook(2, 0).BarFrom, 0.5);
}

TEST_F(CFLookFixture, TheFirstRuleThatGivesAPartDecidesIt) {
  sheet->WriteNumber(0, 0, 7);
  sheet->WriteConditionalCellFormatOperand({0, 0, 0, 0}, cfcGreaterThan, 1, RuleFormat(kRed, {}, kYellow));
  sheet->WriteConditionalCellFormatOperand({0, 0, 0, 0}, cfcGreaterThan, 2, RuleFormat(kBlue, {fssBold}));
  sheet->WriteConditionalCellFormatOperand({0, 0, 0, 0}, cfcLessThan, 2, RuleFormat(kBlue, {fssItalic}));
  sheet->WriteTwoColorRange({0, 0, 0, 0}, kBlue, vkMin, 0, kBlue, vkMax, 0);
  const TsCFLook look = sheet->ReadConditionalLook(0, 0);
  EXPECT_EQ(look.FontColor, kRed);
  EXPECT_TRUE(look.FontStyles.Contains(fssBold));
  EXPECT_FALSE(look.FontStyles.Contains(fssItalic));
  EXPECT_EQ(look.Fill.FgColor, kYellow);
  const std::vector<TsCFRuleAt> rules = sheet->ConditionalRulesAt(0, 0);
  ASSERT_EQ(rules.size(), 4u);
  EXPECT_TRUE(rules[0].Holds && rules[1].Holds && rules[3].Holds);
  EXPECT_FALSE(rules[2].Holds);
}

TEST_F(CFLookFixture, EditsDropWhatTheyReachAndNothingElse) {
  for (uint32_t r = 0; r < 1000; ++r) sheet->WriteNumber(r, 0, r);
  sheet->WriteNumber(0, 1, 500);
  sheet->WriteConditionalCellFormat({0, 0, 999, 0}, cfcTop, RuleFormat(kRed));
  book.ConditionalFormats().GetItem(0);
  sheet->WriteConditionalCellFormatOperand({0, 2, 999, 2}, cfcExpression, "$B$1>100", RuleFormat(kRed));
  TsCFLookCache& cache = sheet->ConditionalLooks();
  for (uint32_t r = 0; r < 1000; ++r) sheet->ReadConditionalLook(r, 0);
  // One look per cell and one summary of the range: the rank is not worked out per cell.
  EXPECT_EQ(cache.Evaluations(), 1001u);
  EXPECT_EQ(Marks(1000).find('X'), 990u);
  const uint64_t kept = cache.Evaluations();
  sheet->WriteNumber(5, 5, 1);
  EXPECT_EQ(Marks(1000).find('X'), 990u);
  EXPECT_EQ(cache.Evaluations(), kept);
  // A value written into the range counts at once.
  sheet->WriteNumber(3, 0, 5000);
  EXPECT_EQ(Marks(4), "...X");
  // A formula rule follows the cell it reads, and a row inserted above moves the looks along.
  EXPECT_EQ(sheet->ReadConditionalLook(0, 2).FontColor, kRed);
  sheet->WriteNumber(0, 1, 50);
  EXPECT_EQ(sheet->ReadConditionalLook(0, 2).FontColor, scNotDefined);
  sheet->InsertRow(0);
  EXPECT_EQ(Marks(5), "....X");
}

TEST_F(CFLookFixture, RulesThatReadAnotherSheetFollowIt) {
  TsWorksheet* data = book.AddWorksheet("Data");
  data->WriteNumber(0, 0, 1);
  sheet->WriteConditionalCellFormatOperand({0, 0, 0, 0}, cfcExpression, "Data!A1=2", RuleFormat(kRed));
  EXPECT_EQ(Marks(1), ".");
  data->WriteNumber(0, 0, 2);
  EXPECT_EQ(Marks(1), "X");
}

}  // namespace
}  // namespace celvane
