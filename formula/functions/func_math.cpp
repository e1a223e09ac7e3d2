// Mathematics functions.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "formula/dozEvalContext.h"
#include "formula/dozFunc.h"
#include "formula/functions/func_args.h"
#include "model/dozUtils.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

const TsExpressionResult& Arg(const TsExprParameterArray& AArgs, size_t AIndex) {
  static const TsExpressionResult missing = [] {
    TsExpressionResult r;
    r.ResultType = rtMissingArg;
    return r;
  }();
  return AIndex < AArgs.size() ? AArgs[AIndex] : missing;
}

// Overflowed and undefined values end as #NUM!; without floating-point traps
// they would otherwise leave the formula as an infinity or a NaN.
TsExpressionResult NumberResult(double AValue) {
  return std::isfinite(AValue) ? FloatResult(AValue) : ErrorResult(errOverflow);
}

// The common shape of the one-argument functions: pass an error on, take the
// number value, give #VALUE! for no number, otherwise AFunc's result.
template <typename F>
void UnaryFunc(TsExpressionResult& AResult, const TsExprParameterArray& AArgs, F AFunc) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const double x = ArgToFloat(Arg(AArgs, 0));
  AResult = std::isnan(x) ? ErrorResult(errWrongType) : AFunc(x);
}

template <typename F>
void UnaryFloat(TsExpressionResult& AResult, const TsExprParameterArray& AArgs, F AFunc) {
  UnaryFunc(AResult, AArgs, [&](double x) { return NumberResult(AFunc(x)); });
}

// EVEN, ODD and FACT refuse booleans, texts, ranges and omitted arguments;
// a cell is taken for its number.
bool IsPlainNumberKind(const TsExpressionResult& AArg) {
  switch (AArg.ResultType) {
    case rtEmpty:
    case rtInteger:
    case rtFloat:
    case rtDateTime:
    case rtCell:
      return true;
    default:
      return false;
  }
}

// A whole double as an integer result where 64 bits hold it exactly; beyond
// that every double is whole already and stays the floating value.
TsExpressionResult WholeResult(double AValue) {
  int64_t n;
  return FloatToInt64(AValue, n) ? Int64Result(n) : NumberResult(AValue);
}

// x = q * AStep with q rounded by ARound, done in 64 bits where they hold q,
// so that large values keep their digits; a larger q is whole as it stands.
template <typename R>
TsExpressionResult StepMultiple(double x, double AStep, R ARound) {
  const double rounded = ARound(x / AStep);
  int64_t q;
  if (!FloatToInt64(rounded, q)) return NumberResult(rounded * AStep);
  return NumberResult(static_cast<double>(q) * AStep);
}

// Integral x^n by repeated squaring; the base is not squared after its last
// use, so an overflow there cannot fail a result that fits.
double IntegralPower(double x, uint32_t n) {
  double result = 1;
  while (true) {
    if (n & 1) result *= x;
    n >>= 1;
    if (n == 0) return result;
    x *= x;
  }
}

// NaN for every arithmetic fault (overflow, 0 to a negative power, a negative
// base with a fractional exponent); the caller turns it into #NUM!.
double Power(double x, double y) {
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  if (y == 0) return 1;
  if (x == 0) return y > 0 ? 0 : NaN;
  double r;
  if (std::trunc(y) == y && std::fabs(y) <= 2147483647.0) {
    const auto n = static_cast<uint32_t>(std::fabs(y));
    r = IntegralPower(y < 0 ? 1 / x : x, n);
  } else {
    if (x < 0) return NaN;
    r = std::exp(y * std::log(x));
  }
  return std::isfinite(r) ? r : NaN;
}

// ROUND, ROUNDDOWN and ROUNDUP: the value rounded at the digit count (beyond
// +-127 #NUM!: no double has that many digits to round) as the number display
// reads it, so that ROUND(1.005,2) is 1.01 as the cell shows 1.005.
void RoundFunc(TsExpressionResult& AResult, const TsExprParameterArray& AArgs, TDecimalRounding AMode) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const double d = ArgToFloat(Arg(AArgs, 1));
  const double x = ArgToFloat(Arg(AArgs, 0));
  if (std::isnan(d) || std::isnan(x)) {
    AResult = ErrorResult(errWrongType);
  } else if (!(d > -127.5 && d < 127.5)) {
    AResult = ErrorResult(errOverflow);
  } else {
    AResult = NumberResult(RoundDecimal(x, static_cast<int>(RoundToInt(d)), AMode));
  }
}

}  // namespace

void FuncABS(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFloat(AResult, AArgs, [](double x) { return std::fabs(x); });
}

void FuncACOS(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFunc(AResult, AArgs,
            [](double x) { return x < -1 || x > 1 ? ErrorResult(errOverflow) : NumberResult(std::acos(x)); });
}

void FuncACOSH(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFunc(AResult, AArgs,
            [](double x) { return x < 1 ? ErrorResult(errOverflow) : NumberResult(std::acosh(x)); });
}

void FuncASIN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFunc(AResult, AArgs,
            [](double x) { return x < -1 || x > 1 ? ErrorResult(errOverflow) : NumberResult(std::asin(x)); });
}

void FuncASINH(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFloat(AResult, AArgs, [](double x) { return std::asinh(x); });
}

void FuncATAN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFloat(AResult, AArgs, [](double x) { return std::atan(x); });
}

void FuncATANH(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFunc(AResult, AArgs, [](double x) {
    return x <= -1 || x >= 1 ? ErrorResult(errOverflow) : NumberResult(std::atanh(x));
  });
}

void FuncCEILING(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const double x = ArgToFloatOrNaN(Arg(AArgs, 0));
  const double s = ArgToFloatOrNaN(Arg(AArgs, 1));
  if (std::isnan(x) || std::isnan(s)) {
    AResult = ErrorResult(errWrongType);
  } else if (x * s < 0) {
    AResult = ErrorResult(errOverflow);
  } else if (s == 0) {
    AResult = FloatResult(0);
  } else {
    AResult = StepMultiple(x, std::fabs(s), [](double q) { return std::ceil(q); });
  }
}

void FuncCOS(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFloat(AResult, AArgs, [](double x) { return std::cos(x); });
}

void FuncCOSH(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFloat(AResult, AArgs, [](double x) { return std::cosh(x); });
}

void FuncDEGREES(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFloat(AResult, AArgs, [](double x) { return x * 57.29577951308232; });
}

void FuncEVEN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  if (!IsPlainNumberKind(Arg(AArgs, 0))) {
    AResult = ErrorResult(errWrongType);
    return;
  }
  UnaryFunc(AResult, AArgs,
            [](double x) { return WholeResult(x >= 0 ? std::ceil(x / 2) * 2 : std::floor(x / 2) * 2); });
}

void FuncEXP(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFunc(AResult, AArgs, [](double x) {
    if (x >= 709.782712893384) return FloatResult(HUGE_VAL);
    if (x <= -709.0895657128241) return FloatResult(0);
    return FloatResult(std::exp(x));
  });
}

void FuncFACT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const TsExpressionResult& arg = Arg(AArgs, 0);
  int64_t n;
  if (!IsPlainNumberKind(arg)) {
    AResult = ErrorResult(errWrongType);
  } else if (!ArgToInt64(arg, n) || n < 0 || n >= 171) {
    // 171! is beyond the double range.
    AResult = ErrorResult(errOverflow);
  } else {
    double product = 1;
    for (int64_t i = 2; i <= n; ++i) product *= static_cast<double>(i);
    AResult = FloatResult(product);
  }
}

void FuncFLOOR(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const double x = ArgToFloatOrNaN(Arg(AArgs, 0));
  const double s = ArgToFloatOrNaN(Arg(AArgs, 1));
  if (std::isnan(x) || std::isnan(s)) {
    AResult = ErrorResult(errWrongType);
  } else if (s == 0) {
    AResult = FloatResult(0);
  } else if (x > 0 && s < 0) {
    AResult = ErrorResult(errOverflow);
  } else {
    AResult = StepMultiple(x, s, [](double q) { return std::floor(q); });
  }
}

void FuncINT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  // Written as a floating-point value although the result letter is I.
  UnaryFunc(AResult, AArgs, [](double x) {
    int64_t n;
    return FloatToInt64(std::floor(x), n) ? FloatResult(static_cast<double>(n)) : NumberResult(std::floor(x));
  });
}

void FuncLN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFunc(AResult, AArgs,
            [](double x) { return x <= 0 ? ErrorResult(errOverflow) : NumberResult(std::log(x)); });
}

namespace {

// The strict number value of a LOG or LOG10 argument: positive, or for a base
// not negative; false with AResult set otherwise.
bool LogArgument(const TsExpressionResult& AArg, bool AForBase, TsExpressionResult& AResult, double& AValue) {
  if (ArgIsError(AArg, AResult)) return false;
  if (AArg.ResultType == rtMissingArg) {
    AResult = ErrorResult(errOverflow);
    return false;
  }
  AValue = ArgToFloatOrNaN(AArg);
  if (std::isnan(AValue)) {
    AResult = ErrorResult(errWrongType);
    return false;
  }
  if (AForBase ? AValue < 0 : AValue <= 0) {
    AResult = ErrorResult(errOverflow);
    return false;
  }
  return true;
}

}  // namespace

void FuncLOG(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  double x, base;
  if (!LogArgument(Arg(AArgs, 0), false, AResult, x)) return;
  if (AArgs.size() < 2) {
    AResult = NumberResult(std::log10(x));
    return;
  }
  if (!LogArgument(AArgs[1], true, AResult, base)) return;
  // Base 0 has a logarithm of minus infinity, base 1 one of 0: no quotient.
  if (base == 0)
    AResult = ErrorResult(errOverflow);
  else if (base == 1)
    AResult = ErrorResult(errDivideByZero);
  else
    AResult = NumberResult(std::log(x) / std::log(base));
}

void FuncLOG10(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  double x;
  if (LogArgument(Arg(AArgs, 0), false, AResult, x)) AResult = NumberResult(std::log10(x));
}

void FuncMOD(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  int64_t a, b;
  if (!ArgToInt64(Arg(AArgs, 0), a) || !ArgToInt64(Arg(AArgs, 1), b)) {
    AResult = ErrorResult(errOverflow);
  } else if (b == 0) {
    AResult = ErrorResult(errDivideByZero);
  } else {
    // C++'s % truncates, so the remainder has the dividend's sign; -1 is
    // taken apart because INT64_MIN % -1 overflows.
    AResult = Int64Result(b == -1 ? 0 : a % b);
  }
}

void FuncODD(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  if (!IsPlainNumberKind(Arg(AArgs, 0))) {
    AResult = ErrorResult(errWrongType);
    return;
  }
  UnaryFunc(AResult, AArgs, [](double x) {
    const double away = x >= 0 ? std::ceil(x) : std::floor(x);
    int64_t n;
    // Beyond 64 bits no double is odd, and the next odd number rounds back to it.
    if (!FloatToInt64(away, n) || (n % 2 == 0 && __builtin_add_overflow(n, x >= 0 ? 1 : -1, &n)))
      return NumberResult(away);
    return Int64Result(n);
  });
}

void FuncPI(TsExpressionResult& AResult, const TsExprParameterArray&) {
  AResult = FloatResult(3.141592653589793);
}

void FuncPOWER(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (ArgsHaveError(AArgs, AResult)) return;
  const double x = ArgToFloat(Arg(AArgs, 0));
  const double y = ArgToFloat(Arg(AArgs, 1));
  if (std::isnan(x) || std::isnan(y))
    AResult = ErrorResult(errWrongType);
  else if (x == 0 && y == 0)
    AResult = ErrorResult(errOverflow);
  else
    AResult = NumberResult(Power(x, y));
}

void FuncRADIANS(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFloat(AResult, AArgs, [](double x) { return x * 0.017453292519943295; });
}

void FuncRAND(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  if (AArgs.Context) {
    AResult = FloatResult(AArgs.Context->RandomSource().Next());
    return;
  }
  TsRandomSource own;
  AResult = FloatResult(own.Next());
}

void FuncROUND(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  RoundFunc(AResult, AArgs, drHalfAwayFromZero);
}

void FuncROUNDDOWN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  RoundFunc(AResult, AArgs, drTowardZero);
}

void FuncROUNDUP(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  RoundFunc(AResult, AArgs, drAwayFromZero);
}

void FuncSIGN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFloat(AResult, AArgs, [](double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; });
}

void FuncSIN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFloat(AResult, AArgs, [](double x) { return std::sin(x); });
}

void FuncSINH(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFloat(AResult, AArgs, [](double x) { return std::sinh(x); });
}

void FuncSQRT(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFunc(AResult, AArgs,
            [](double x) { return x < 0 ? ErrorResult(errOverflow) : NumberResult(std::sqrt(x)); });
}

void FuncTAN(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFunc(AResult, AArgs, [](double x) {
    // An odd multiple of pi/2 has no tangent.
    const double q = x / 1.5707963267948966;
    if (std::trunc(q) == q && std::fmod(q, 2) != 0) return ErrorResult(errOverflow);
    return NumberResult(std::tan(x));
  });
}

void FuncTANH(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  UnaryFloat(AResult, AArgs, [](double x) { return std::tanh(x); });
}

}  // namespace celvane
