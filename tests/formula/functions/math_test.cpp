// Mathematics functions beside their cases: result types and random numbers.
#include <gtest/gtest.h>

#include <vector>

#include "formula/dozEvalContext.h"
#include "model/roDadovedirad.h"
#include "tests/formula/functions/builtin_scope.h"

namespace celvane::functest {

namespace {

class MathResultTypes : public ::testing::Test {
 protected:
  MathResultTypes() : FSheet(FBook.AddWorksheet("Sheet1")) {}
  TsExpressionResult Evaluate(const std::string& AFormula) { return EvaluateFormula(FSheet, AFormula); }

  TBuiltInRegistryScope FRegistry;
  TsWorkbook FBook;
  // Declared after FBook because members are initialized in declaration order, and the constructor
  // calls AddWorksheet on FBook.
  TsWorksheet* FSheet;
};

// The table compares shown values; these tell a float from an integer.
TEST_F(MathResultTypes, IntIsAFloatWhileEvenOddAndModAreIntegers) {
  // INT rounds down, so -2.5 gives -3 where cutting off the fraction would give -2.
  const TsExpressionResult i = Evaluate("INT(-2.5)");
  ASSERT_EQ(i.ResultType, rtFloat);
  EXPECT_EQ(i.FloatValue, -3);
  // 3000000000 does not fit a signed 32-bit integer; the remainder is 3000000000 - 7*428571428 =
  // 4.
  const TsExpressionResult m = Evaluate("MOD(3000000000,7)");
  ASSERT_EQ(m.ResultType, rtInteger);
  EXPECT_EQ(m.IntegerValue, 4);
  const TsExpressionResult e = Evaluate("EVEN(5000000001)");
  ASSERT_EQ(e.ResultType, rtInteger);
  EXPECT_EQ(e.IntegerValue, 5000000002);
}

TEST_F(MathResultTypes, RandGivesAFreshValueInTheUnitInterval) {
  // Lies outside the interval, so the first draw cannot count as a repeat.
  double previous = -1;
  int repeats = 0;
  for (int i = 0; i < 200; ++i) {
    const TsExpressionResult r = Evaluate("RAND()");
    ASSERT_EQ(r.ResultType, rtFloat);
    EXPECT_GE(r.FloatValue, 0);
    EXPECT_LT(r.FloatValue, 1);
    // Compares neighbours only; a generator stuck on one value would reach 199 repeats.
    if (r.FloatValue == previous) ++repeats;
    previous = r.FloatValue;
  }
  EXPECT_EQ(repeats, 0);
}

TEST_F(MathResultTypes, RandDrawsFromItsWorkbookWhichATestCanSeed) {
  const auto draws = [&] {
    std::vector<double> values;
    for (int i = 0; i < 3; ++i) values.push_back(Evaluate("RAND()").FloatValue);
    return values;
  };
  // The same seed must restart the sequence, so both sets of three draws are equal to the last
  // bit.
  FBook.RandomSource().Seed(42);
  const std::vector<double> first = draws();
  FBook.RandomSource().Seed(42);
  EXPECT_EQ(draws(), first);
  // Another workbook's calculations leave this sequence alone.
  TsWorkbook other;
  TsWorksheet* sheet = other.AddWorksheet("S");
  FBook.RandomSource().Seed(42);
  sheet->WriteFormulaAt(0, 0, "=RAND()");
  EXPECT_EQ(draws(), first);
}

}  // namespace

}  // namespace celvane::functest
