// Error-value texts, number texts and criteria operators.
#include <cmath>

#include "model/dozUtils.h"
#include "model/strings/dozstrings_values.h"
#include "runtime/AsciiChars.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// Texts of errEmptyIntersection .. errFormulaNotSupported.
constexpr std::string_view kErrorTexts[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                            "#NAME?", "#NUM!",   "#N/A",    "<FMLA?>"};

// Callers pass only '.' or ','; every character but '.' would give '.'.
char OtherSeparator(char c) {
  return c == '.' ? ',' : '.';
}

}  // namespace

// The enum value less errEmptyIntersection is the index into kErrorTexts, so the table must follow
// the order of the enum without gaps.
std::string GetErrorValueStr(TsErrorValue AErrorValue) {
  if (AErrorValue == errOK) return {};
  if (AErrorValue >= errEmptyIntersection && AErrorValue <= errFormulaNotSupported)
    return std::string(kErrorTexts[AErrorValue - errEmptyIntersection]);
  return "#UNKNOWN!";
}

// The inverse of GetErrorValueStr: an empty text reads as errOK. AErr stays untouched when no text
// matches.
bool TryStrToErrorValue(std::string_view AErrorStr, TsErrorValue& AErr) {
  if (AErrorStr.empty()) {
    AErr = errOK;
    return true;
  }
  for (int e = errEmptyIntersection; e <= errFormulaNotSupported; ++e) {
    if (SameText(AErrorStr, kErrorTexts[e - errEmptyIntersection])) {
      AErr = static_cast<TsErrorValue>(e);
      return true;
    }
  }
  return false;
}

// APrefix is set even when the rest is no error text and the result is false. With nothing after
// the separator, the rest reads as errOK.
bool TryPrefixedStrToErrorValue(std::string_view AText, char ASeparator, std::string& APrefix,
                                TsErrorValue& AErr) {
  size_t p = AText.find(ASeparator);
  if (p == std::string_view::npos) {
    APrefix.clear();
    return TryStrToErrorValue(AText, AErr);
  }
  APrefix.assign(AText.substr(0, p));
  return TryStrToErrorValue(AText.substr(p + 1), AErr);
}

bool TryStrToFloatAuto(std::string_view AText, double& ANumber, char& ADecimalSeparator,
                       char& AThousandSeparator, std::string& AWarning) {
  ANumber = 0;
  ADecimalSeparator = '\0';
  AThousandSeparator = '\0';
  AWarning.clear();
  if (AText.empty()) return false;

  // Scanned from the right: the rightmost separator decides, and the first
  // separator to its left tells which of the two it is.
  bool isPercent = false;
  // Position of the rightmost digit, used below to count the places after a single separator.
  ptrdiff_t lastDigit = -1;
  ptrdiff_t sepPos = -1;
  bool secondSep = false;
  char decSep = '\0';
  char thouSep = '\0';
  ptrdiff_t i = static_cast<ptrdiff_t>(AText.size()) - 1;
  while (i >= 0 && sepPos < 0) {
    const char c = AText[i];
    if (c == '%') {
      isPercent = true;
      --i;
      while (i >= 0 && AText[i] == ' ') --i;
    } else if (c == '+' || c == '-' || c == 'E' || c == 'e') {
      --i;
    } else if (IsAsciiDigit(c)) {
      if (lastDigit < 0) lastDigit = i;
      --i;
    } else if (c == ',' || c == '.') {
      sepPos = i;
      for (ptrdiff_t j = i - 1; j >= 0; --j) {
        const char d = AText[j];
        if (IsAsciiDigit(d) || d == '+' || d == '-') continue;
        if (d != ',' && d != '.') return false;
        // Exactly three characters must stand between the two separators: in "1,234.5" they are at
        // 5 and 1, a distance of 4, while "1,23.4" is refused.
        if (sepPos - j != 4) return false;
        secondSep = true;
        // The same separator twice can only group thousands, as in "1.234.567". The other one is
        // then used for parsing, but ADecimalSeparator stays '\0' because the text shows none.
        if (d == c) {
          AThousandSeparator = c;
          thouSep = c;
          decSep = OtherSeparator(c);
        } else {
          ADecimalSeparator = c;
          AThousandSeparator = d;
          decSep = c;
          thouSep = d;
        }
        break;
      }
    } else {
      return false;
    }
  }

  // A single separator is taken as the decimal one. "1,234" could also mean a thousand, so three
  // places after it set the warning, though the number is still read as 1.234; a percentage gets
  // no warning.
  if (sepPos >= 0 && !secondSep) {
    decSep = AText[sepPos];
    ADecimalSeparator = decSep;
    thouSep = OtherSeparator(decSep);
    if (lastDigit - sepPos == 3 && !isPercent) AWarning = Format(rsAmbiguousDecThouSeparator, AText);
  } else if (sepPos < 0) {
    // Without a separator in the text the default settings serve for parsing only; both separator
    // results stay '\0'.
    decSep = DefaultFormatSettings().DecimalSeparator;
    thouSep = DefaultFormatSettings().ThousandSeparator;
  }

  std::string s;
  s.reserve(AText.size());
  for (char c : AText)
    if (c != thouSep) s += c;
  if (isPercent) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '%')) s.pop_back();
  }
  // The scan lets signs and exponent letters through wherever they stand, so this conversion
  // decides whether they form a number.
  if (!TryStrToFloat(s, ANumber, decSep)) return false;
  if (isPercent) ANumber *= 0.01;
  return true;
}

// Reads "3/4" or "1 3/4"; the latter gives 1.75, AIsMixed true and ADenomDigits 1. Signs are
// refused because only digits, blanks and one slash pass. The results are written only after all
// checks have succeeded.
bool TryFractionStrToFloat(std::string_view AText, double& ANumber, bool& AIsMixed, int32_t& ADenomDigits) {
  std::string_view intPart, numPart;
  bool haveSlash = false;
  size_t pieceStart = 0;
  for (size_t i = 0; i < AText.size(); ++i) {
    const char c = AText[i];
    if (c == ' ') {
      intPart = AText.substr(pieceStart, i - pieceStart);
      pieceStart = i + 1;
    } else if (c == '/') {
      if (haveSlash) return false;
      haveSlash = true;
      numPart = AText.substr(pieceStart, i - pieceStart);
      pieceStart = i + 1;
    } else if (!IsAsciiDigit(c)) {
      return false;
    }
  }
  const std::string_view denomPart = AText.substr(pieceStart);
  int32_t intValue = 0, num = 0, denom = 0;
  if (!intPart.empty() && !TryStrToInt(intPart, intValue)) return false;
  // A text without a slash never sets numPart and fails here.
  if (numPart.empty() || !TryStrToInt(numPart, num)) return false;
  if (denomPart.empty() || !TryStrToInt(denomPart, denom) || denom == 0) return false;
  ANumber = static_cast<double>(num) / denom;
  AIsMixed = !intPart.empty();
  if (AIsMixed) ANumber += intValue;
  ADenomDigits = static_cast<int32_t>(denomPart.size());
  return true;
}

// The percent sign is optional, and the value is divided by 100 either way: "12.5%" and "12.5"
// both give 0.125.
bool TryPercentStrToFloat(std::string_view AText, double& ANumber) {
  if (!AText.empty() && AText.back() == '%') AText.remove_suffix(1);
  if (!TryStrToFloat(AText, ANumber, '.')) return false;
  ANumber /= 100;
  return true;
}

// Expands AValue as a continued fraction and keeps the last convergent that passes the checks. For
// 0.75 and a maximum of 10 it stores 0/1, 1/1 and 3/4, then stops as the next denominator is far
// too large. The range test is negated so that NaN throws as well.
void FloatToFraction(double AValue, int64_t AMaxDenominator, int64_t& ANumerator, int64_t& ADenominator) {
  // 2^63 itself has no 64-bit numerator either.
  if (!(AValue < kTwoPow63 && AValue >= -kTwoPow63)) throw ERoDadovedirad(rsRangeError);
  // Values closer to zero than half of the smallest step become zero; with a maximum of 100 that
  // is below 0.005.
  if (std::fabs(AValue) < 0.5f / static_cast<float>(AMaxDenominator)) {
    ANumerator = 0;
    ADenominator = AMaxDenominator;
    return;
  }

  int64_t h = 1, hPrev = 0, k = 0, kPrev = 1;
  double y = AValue;
  auto a = static_cast<int64_t>(std::floor(y));
  ANumerator = 1;
  ADenominator = 0;
  double lastError = 1e308;
  while (true) {
    int64_t hNew, kNew;
    // A partial quotient too large for the next convergent ends the expansion.
    if (__builtin_mul_overflow(a, h, &hNew) || __builtin_add_overflow(hNew, hPrev, &hNew) ||
        __builtin_mul_overflow(a, k, &kNew) || __builtin_add_overflow(kNew, kPrev, &kNew))
      return;
    hPrev = h;
    h = hNew;
    kPrev = k;
    k = kNew;
    const double error = static_cast<double>(h) / static_cast<double>(k) - AValue;
    // Returning before the assignments below leaves the previous convergent as the result, when
    // this denominator reaches the maximum or the error has grown.
    if (std::llabs(k) >= AMaxDenominator || std::fabs(error) > std::fabs(lastError)) return;
    const double d = y - static_cast<double>(a);
    // A remainder of practically zero means the value is reached; 1e30 avoids the division by zero
    // and sets last, which ends the loop.
    y = std::fabs(d) < 1e-30 ? 1e30 : 1 / d;
    // Estimates in floating point whether the next step would leave the 64-bit range, before
    // floor(y) is cast to an integer.
    const bool last = static_cast<double>(h) * y + static_cast<double>(hPrev) > kTwoPow63 ||
                      static_cast<double>(k) * y + static_cast<double>(kPrev) > kTwoPow63 || y >= kTwoPow63;
    ANumerator = h;
    ADenominator = k;
    lastError = error;
    if (last) return;
    a = static_cast<int64_t>(std::floor(y));
  }
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int64_t RoundToInt(double AValue) {
  const double r = AValue > 0 ? std::trunc(AValue + 0.5) : std::trunc(AValue - 0.5);
  // Casting NaN or a value outside the 64-bit range is undefined, so both must throw first; NaN
  // fails each comparison.
  if (!(r < kTwoPow63 && r >= -kTwoPow63)) throw ERoDadovedirad(rsRangeError);
  return static_cast<int64_t>(r);
}

// Splits a criterion into operator and operand: ">=10" gives cmpGreaterOrEqual and "10". A text
// without an operator comes back whole with cmpEqual.
std::string AnalyzeCompareStr(std::string_view AString, TsCompareOp& ACompareOp) {
  ACompareOp = cmpEqual;
  // A single character is an operand, so "<" means equal to the text "<"; only "=" stands for an
  // empty operand.
  if (AString.size() == 1) return AString == "=" ? std::string() : std::string(AString);
  struct TOp {
    std::string_view Text;
    TsCompareOp Op;
  };
  // Two-character operators first, so that "<=" is not read as "<".
  static constexpr TOp kOps[] = {{"<=", cmpLessOrEqual},    {"<>", cmpNotEqual}, {"<", cmpLess},
                                 {">=", cmpGreaterOrEqual}, {">", cmpGreater},   {"=", cmpEqual}};
  for (const TOp& op : kOps) {
    if (AString.starts_with(op.Text)) {
      ACompareOp = op.Op;
      return std::string(AString.substr(op.Text.size()));
    }
  }
  return std::string(AString);
}

}  // namespace celvane
