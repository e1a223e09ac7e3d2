// The values a chart reads from its cells, and the scales of its value axes.
#include <gtest/gtest.h>

#include <cmath>

#include "model/chart/dozChartData.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

// One row of the scale table: data extremes and axis settings go in, and the trailing Min, Max and
// Step must come out. NaN as DataMin and DataMax stands for data without a single value. The rows
// fill the fields by position, so a new field has to be added at the same place in each row.
struct TScaleCase {
  const char* Name;
  double DataMin, DataMax;
  bool WithZero;
  double FixedMin, FixedMax, Interval;  // NaN: automatic
  bool Logarithmic;
  double Min, Max, Step;
};

// The axis setters take NaN as the way back to automatic, so the test can call all of them for
// each row without asking which settings are fixed.
constexpr double kAuto = std::numeric_limits<double>::quiet_NaN();

// Expected limits as a user reads them off the peers' axes for the same values.
const TScaleCase kScaleCases[] = {
    {"bars start at zero", 12, 31, true, kAuto, kAuto, kAuto, false, 0, 35, 5},
    {"values far from zero keep their range", 1010, 1040, false, kAuto, kAuto, kAuto, false, 1010, 1040, 5},
    {"negative values reach below zero", -10, 60, true, kAuto, kAuto, kAuto, false, -10, 60, 10},
    {"fixed limits and interval stand", 3, 9, true, 0, 70, 10, false, 0, 70, 10},
    {"a fixed minimum keeps a round maximum", 2, 97, false, 20, kAuto, kAuto, false, 20, 100, 10},
    {"one value gets a range around it", 5, 5, true, kAuto, kAuto, kAuto, false, 0, 5, 1},
    {"no values", kAuto, kAuto, true, kAuto, kAuto, kAuto, false, 0, 1, 0.2},
    {"logarithmic in whole decades", 1200, 15000, false, kAuto, kAuto, kAuto, true, 1000, 100000, 10},
    {"logarithmic with fixed limits", 1200, 15000, false, 10, 100000, kAuto, true, 10, 100000, 10},
    {"an interval too fine for the range is replaced", 0, 1e9, true, kAuto, kAuto, 1e-3, false, 0, 1e9, 2e8},
};

class ChartAxisScale : public ::testing::TestWithParam<TScaleCase> {};

// Sets up the value axis of a bare chart, computes the scale and then checks that the marks agree
// with its limits, since labels and grid lines need both to end at the same place.
TEST_P(ChartAxisScale, TakesTheLimitsUsersExpect) {
  const TScaleCase& c = GetParam();
  TsChart chart;
  TsChartAxis& axis = chart.YAxis;
  axis.SetMin(c.FixedMin);
  axis.SetMax(c.FixedMax);
  axis.SetMajorInterval(c.Interval);
  axis.Logarithmic = c.Logarithmic;
  const TsChartAxisScale scale = ScaleChartAxis(axis, c.DataMin, c.DataMax, c.WithZero);
  EXPECT_DOUBLE_EQ(scale.Min, c.Min);
  EXPECT_DOUBLE_EQ(scale.Max, c.Max);
  EXPECT_DOUBLE_EQ(scale.Step, c.Step);
  const std::vector<double> marks = scale.MajorValues();
  // Stops here on an empty list, because front() and back() below are undefined on one.
  ASSERT_FALSE(marks.empty());
  EXPECT_DOUBLE_EQ(marks.front(), c.Min);
  // The tolerance grows with the maximum: 35 allows 3.5e-8 and 1e9 allows 1. It needs a maximum of
  // 0 or more, as a negative tolerance would fail for an exact match too.
  EXPECT_NEAR(marks.back(), c.Max, c.Max * 1e-9);
  // Guards the row with an interval of 0.001 over 0 to 1e9, which would ask for about 1e12 marks.
  // The replaced step of 2e8 gives 6.
  EXPECT_LE(marks.size(), 1000u);
}

// These cases run under the prefix Cases/, which keeps them apart from the plain test of the same
// suite name below.
INSTANTIATE_TEST_SUITE_P(Cases, ChartAxisScale, ::testing::ValuesIn(kScaleCases),
                         [](const ::testing::TestParamInfo<TScaleCase>& AInfo) {
                           // GoogleTest accepts only letters, digits and underscores here, so "no
                           // values" becomes "novalues". Two rows that differ only in spaces or
                           // punctuation would clash.
                           std::string name;
                           for (const char* p = AInfo.param.Name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// A fraction is the distance from Min over the whole range, 10 / 50 = 0.2, and an inverted axis
// takes it from the other end, 1 - 0.2 = 0.8.
TEST(ChartAxisScale, FractionsRunAlongTheAxisAndTurnWithIt) {
  TsChartAxisScale scale;
  scale.Min = 0;
  scale.Max = 50;
  EXPECT_DOUBLE_EQ(scale.Fraction(10), 0.2);
  scale.Inverted = true;
  EXPECT_DOUBLE_EQ(scale.Fraction(10), 0.8);
  // Assigning the whole struct also replaces the inverted flag set above. The fraction now runs
  // over the exponents: (3 - 1) / (5 - 1) = 0.5 for 1000 between 10 and 100000.
  scale = {10, 100000, 10, true, 10, false};
  EXPECT_DOUBLE_EQ(scale.Fraction(1000), 0.5);
  // Zero has no logarithm, so it has no place on the axis, just like a missing value.
  EXPECT_TRUE(std::isnan(scale.Fraction(0)));
  EXPECT_TRUE(std::isnan(scale.Fraction(std::nan(""))));
}

// Values, labels and titles come from the cells of the series' ranges, on their own sheet
// or another; texts and empty cells are gaps.
TEST(ChartSeriesValues, ComeFromTheCellsOfTheRanges) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Chart");
  TsWorksheet* data = book.AddWorksheet("My data");
  data->WriteText(0, 1, "Sales");
  const char* labels[] = {"Jan", "Feb", "Mar", "Apr"};
  for (uint32_t r = 1; r <= 4; ++r) data->WriteText(r, 0, labels[r - 1]);
  data->WriteNumber(1, 1, 10);
  data->WriteText(2, 1, "n/a");
  // Row 3 is left unwritten on purpose: it is the empty cell, while row 2 holds the text, and both
  // must read as gaps.
  data->WriteNumber(4, 1, 40);
  TsChart* chart = sheet->WriteChart(100, 60, 0, 0, 0, 0);
  auto* series = new TsBarSeries(chart);
  series->YRange.Sheet1 = series->YRange.Sheet2 = "My data";
  series->YRange.Row1 = 1;
  series->YRange.Row2 = 4;
  series->YRange.Col1 = series->YRange.Col2 = 1;
  // The copy has to come before the column change, as it takes over sheets, rows and columns
  // together. Only the column then differs, which gives A2:A5 beside B2:B5.
  series->LabelRange.CopyFrom(&series->YRange);
  series->LabelRange.Col1 = series->LabelRange.Col2 = 0;
  series->SetTitleAddr("My data", 0, 1);
  const TsChartSeriesValues values = ReadChartSeriesValues(*series);
  EXPECT_EQ(values.Title, "Sales");
  EXPECT_EQ(values.Labels, (std::vector<std::string>{"Jan", "Feb", "Mar", "Apr"}));
  // Gaps keep their place in the list, so each value still lines up with its label. The check
  // stops the test before Y is indexed.
  ASSERT_EQ(values.Count(), 4);
  EXPECT_EQ(values.Y[0], 10);
  EXPECT_TRUE(std::isnan(values.Y[1]));
  EXPECT_TRUE(std::isnan(values.Y[2]));
  EXPECT_EQ(values.Y[3], 40);
  // A sheet name that the workbook does not have gives no values instead of an exception.
  series->YRange.Sheet1 = series->YRange.Sheet2 = "Gone";
  EXPECT_EQ(ReadChartSeriesValues(*series).Count(), 0);
  // A negative row makes the title address unused, and the title falls back to a numbered name.
  series->TitleAddr.Row = -1;
  EXPECT_EQ(ChartSeriesTitle(*series), "Series 1");
}

}  // namespace
}  // namespace celvane
