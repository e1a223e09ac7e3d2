// Aggregates over long ranges, which the number collector hands on a run at a
// time: the results must be those of one walk from the top over one list,
// errors included.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "formula/dozExprParser.h"
#include "formula/dozExprResults.h"
#include "tests/support/CellValues.h"

namespace celvane {
namespace {

constexpr uint32_t kRows = 300000;

// Large and small numbers whose sum depends on the order of the additions.
double DValue(uint32_t ARow) {
  static const double pattern[] = {1e16, 1, 3, -1e16, 0.5, 7};
  return pattern[ARow % 6] * (1 + ARow % 7);
}

// Pairwise summation as the sheet functions define it: 12 and more numbers
// are halved (the first half has n / 2 of them), fewer added in order.
double ReferenceSum(const std::vector<double>& AValues, size_t ALow, size_t AHigh) {
  if (AHigh - ALow < 12) {
    double sum = 0;
    for (size_t i = ALow; i < AHigh; ++i) sum += AValues[i];
    return sum;
  }
  const size_t half = (AHigh - ALow) / 2;
  return ReferenceSum(AValues, ALow, ALow + half) + ReferenceSum(AValues, ALow + half, AHigh);
}

// A1:A300000 hold 1 to 300000; D1:D300000 the values of DValue. Column B holds 1 but for #DIV/0! in row
// 50,000 and #N/A in row 250,000; column C holds 1 but for #N/A in row 250,000.
class LongRangeAggregates : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FBook = new TsWorkbook;
    FSheet = FBook->AddWorksheet("Sheet1");
    for (uint32_t r = 0; r < kRows; ++r) {
      testing::PutNumber(FSheet, r, 0, r + 1.0);
      testing::PutNumber(FSheet, r, 1, 1);
      testing::PutNumber(FSheet, r, 2, 1);
      testing::PutNumber(FSheet, r, 3, DValue(r));
    }
    testing::PutError(FSheet, 49999, 1, errDivideByZero);
    testing::PutError(FSheet, 249999, 1, errArgError);
    testing::PutError(FSheet, 249999, 2, errArgError);
  }
  static void TearDownTestSuite() {
    delete FBook;
    FBook = nullptr;
  }

  static TsExpressionResult Evaluate(const std::string& AFormula) {
    TsSpreadsheetParser parser(FSheet, 0, 10);
    parser.SetExpression(fdExcelA1, AFormula);
    return parser.Evaluate();
  }

  static inline TsWorkbook* FBook = nullptr;
  static inline TsWorksheet* FSheet = nullptr;
};

TEST_F(LongRangeAggregates, NumbersOfEveryBandCountOnce) {
  const double n = kRows;
  const struct {
    const char* Formula;
    double Expected;
  } cases[] = {
      {"=SUM(A1:A300000)", n * (n + 1) / 2},
      {"=SUM(A1:A300000,A1,-1)", n * (n + 1) / 2},
      {"=SUM(A300000:A1)", n * (n + 1) / 2},
      {"=AVERAGE(A1:A300000)", (n + 1) / 2},
      {"=MAX(A1:A300000)", n},
      {"=MIN(A1:A300000)", 1},
      {"=MIN(A2:A300000,7)", 2},
      {"=COUNT(A1:C300000)", 3 * n - 3},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ArgToFloat(Evaluate(c.Formula)), c.Expected) << c.Formula;
  }
}

TEST_F(LongRangeAggregates, SumsPairwiseOverTheWholeRangeAsOneList) {
  std::vector<double> values;
  for (uint32_t r = 0; r < kRows; ++r) values.push_back(DValue(r));
  const double expected = ReferenceSum(values, 0, values.size());
  const TsExpressionResult sum = Evaluate("=SUM(D1:D300000)");
  ASSERT_EQ(sum.ResultType, rtFloat);
  EXPECT_EQ(sum.FloatValue, expected);
  values.insert(values.begin(), 5);
  EXPECT_EQ(Evaluate("=SUM(5,D1:D300000)").FloatValue, ReferenceSum(values, 0, values.size()));
}

TEST_F(LongRangeAggregates, TheFirstErrorFromTheTopWins) {
  const struct {
    const char* Formula;
    TsErrorValue Expected;
  } cases[] = {
      {"=SUM(B1:B300000)", errDivideByZero},
      {"=SUM(C1:C300000)", errArgError},
      {"=MAX(A1:A300000,C1:C300000)", errArgError},
      {"=AVERAGE(B1:C300000)", errDivideByZero},
  };
  for (const auto& c : cases) {
    const TsExpressionResult result = Evaluate(c.Formula);
    ASSERT_EQ(result.ResultType, rtError) << c.Formula;
    EXPECT_EQ(result.ErrorValue, c.Expected) << c.Formula;
  }
}

}  // namespace
}  // namespace celvane
