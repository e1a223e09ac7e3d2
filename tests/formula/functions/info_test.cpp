// Information functions beside their cases: an error no formula yields.
#include <gtest/gtest.h>

#include "formula/dozFunc.h"

namespace celvane::functest {

namespace {

// No formula yields this error as a value, so the callback is called directly.
TEST(BuiltInInfoFunctions, UnsupportedFormulaErrorCountsAsErrorOnlyAsValue) {
  TsExpressionResult result;
  FuncISERROR(result, {ErrorResult(errFormulaNotSupported)});
  EXPECT_EQ(result.ResultType, rtBoolean);
  EXPECT_TRUE(result.BooleanValue);
  FuncIFERROR(result, {ErrorResult(errFormulaNotSupported), IntegerResult(2)});
  EXPECT_EQ(result.ResultType, rtInteger);
  EXPECT_EQ(result.IntegerValue, 2);
}

}  // namespace

}  // namespace celvane::functest
