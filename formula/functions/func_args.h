#pragma once
// Whole-number arguments and results in 64 bits, for the functions whose
// values must not wrap at 32 bits (INT(5000000000), MOD(3000000000,7)).
#include <cstdint>

#include "formula/dozExprResults.h"

namespace celvane {

// The whole-number value of ArgToInt, truncated toward zero, without its
// 32-bit wrap. False when the value lies outside the 64-bit range (also for an
// infinite or not-a-number value); the caller reports that as #NUM!.
bool ArgToInt64(const TsExpressionResult& AArg, int64_t& AValue);

// AValue truncated toward zero into AResult; false outside the 64-bit range.
bool FloatToInt64(double AValue, int64_t& AResult);

// The first argument, in order, that is an error or refers to an error cell:
// AResult becomes that error.
bool ArgsHaveError(const TsExprParameterArray& AArgs, TsExpressionResult& AResult);

// rtInteger with the full 64-bit value.
TsExpressionResult Int64Result(int64_t AValue);

}  // namespace celvane
