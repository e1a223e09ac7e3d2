// Date and time functions beside their cases: the clock and omitted arguments.
#include <gtest/gtest.h>

#include <cmath>

#include "formula/dozFunc.h"

namespace celvane::functest {

namespace {

// Calls the date and time callbacks directly, without a parser or workbook, through a helper that
// passes the arguments and returns the result by value. One test brackets the clock between two
// calls of FuncTODAY; the other hands over an omitted argument.
TsExpressionResult Call(TsExprFunctionCallBack AFunc, const TsExprParameterArray& AArgs = {}) {
  TsExpressionResult result;
  AFunc(result, AArgs);
  return result;
}

TEST(DateTimeFunctions, TodayIsWholeAndNowLiesWithinIt) {
  const TsExpressionResult before = Call(&FuncTODAY);
  const TsExpressionResult now = Call(&FuncNOW);
  const TsExpressionResult after = Call(&FuncTODAY);
  ASSERT_EQ(before.ResultType, rtDateTime);
  ASSERT_EQ(now.ResultType, rtDateTime);
  EXPECT_EQ(before.DateTimeValue, std::floor(before.DateTimeValue));
  // Today after 2020 and before 2100.
  EXPECT_GT(before.DateTimeValue, 43831);
  EXPECT_LT(before.DateTimeValue, 73051);
  EXPECT_GE(now.DateTimeValue, before.DateTimeValue);
  // The bound uses the later date because midnight may pass between the calls: with 100 before,
  // 101.0001 now and 101 after, the check against 102 still holds.
  EXPECT_LT(now.DateTimeValue, after.DateTimeValue + 1);
}

TEST(DateTimeFunctions, CalendarFieldsOfAnOmittedArgumentAreWrongType) {
  TsExpressionResult missing;
  missing.ResultType = rtMissingArg;
  for (TsExprFunctionCallBack func : {&FuncDAY, &FuncMONTH, &FuncYEAR, &FuncHOUR, &FuncWEEKDAY}) {
    const TsExpressionResult result = Call(func, {missing});
    ASSERT_EQ(result.ResultType, rtError);
    EXPECT_EQ(result.ErrorValue, errWrongType);
  }
}

}  // namespace

}  // namespace celvane::functest
