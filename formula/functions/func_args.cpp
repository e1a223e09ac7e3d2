// Whole-number arguments and results in 64 bits.
#include "formula/functions/func_args.h"

#include <cmath>

#include "model/roDadovedirad.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

// A text that reads as no whole number counts 0, as for ArgToInt; a run of
// digits too long for 64 bits is out of range rather than 0.
bool TextToInt64(std::string_view AText, int64_t& AValue) {
  if (TryStrToInt64(AText, AValue)) return true;
  // Set once here so that each exit below reports 0, whatever the failed conversion left behind.
  AValue = 0;
  size_t b = 0, e = AText.size();
  while (b < e && AText[b] == ' ') ++b;
  while (e > b && AText[e - 1] == ' ') --e;
  if (b < e && (AText[b] == '+' || AText[b] == '-')) ++b;
  if (b == e) return true;
  for (size_t i = b; i < e; ++i)
    if (AText[i] < '0' || AText[i] > '9') return true;
  // Only digits remain and still the conversion failed, so the number is too long:
  // "99999999999999999999" ends here with false, while "12x" has left the loop with true and 0.
  return false;
}

}  // namespace

bool FloatToInt64(double AValue, int64_t& AResult) {
  const double t = std::trunc(AValue);
  // Written as a negated range test so that not-a-number, which fails both comparisons, is refused
  // too. The upper bound is exclusive because 2 to the power 63 does not fit in the result, while
  // its negative does.
  if (!(t < kTwoPow63 && t >= -kTwoPow63)) return false;
  AResult = static_cast<int64_t>(t);
  return true;
}

bool ArgToInt64(const TsExpressionResult& AArg, int64_t& AValue) {
  AValue = 0;
  switch (AArg.ResultType) {
    case rtBoolean:
      AValue = AArg.BooleanValue ? 1 : 0;
      return true;
    case rtInteger:
      AValue = AArg.IntegerValue;
      return true;
    case rtFloat:
      return FloatToInt64(AArg.FloatValue, AValue);
    case rtDateTime:
      return FloatToInt64(AArg.DateTimeValue, AValue);
    case rtString:
    case rtHyperlink:
      return TextToInt64(ArgToString(AArg), AValue);
    case rtCell: {
      const PCell cell = ArgToCell(AArg);
      // A reference to a cell that does not exist counts 0, like an empty cell.
      if (!cell) return true;
      switch (cell->ContentType) {
        case cctNumber:
          return FloatToInt64(cell->NumberValue, AValue);
        case cctDateTime:
          return FloatToInt64(cell->DateTimeValue, AValue);
        case cctUTF8String:
          return TextToInt64(cell->Text(), AValue);
        case cctBool:
          AValue = cell->BoolValue ? 1 : 0;
          return true;
        default:
          return true;
      }
    }
    default:
      // Other kinds, rtError among them, also count 0 with true, so a caller that has to pass
      // errors on must call ArgsHaveError as well.
      return true;
  }
}

bool ArgsHaveError(const TsExprParameterArray& AArgs, TsExpressionResult& AResult) {
  for (const TsExpressionResult& arg : AArgs)
    if (ArgIsError(arg, AResult)) return true;
  return false;
}

TsExpressionResult Int64Result(int64_t AValue) {
  TsExpressionResult result;
  result.ResultType = rtInteger;
  result.IntegerValue = AValue;
  return result;
}

}  // namespace celvane
