#include "runtime/FloatText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/AsciiChars.h"
#include "runtime/Exceptions.h"
#include "runtime/FloatDecimal.h"

namespace celvane {

namespace floatdecimal {

TDecimal ToDecimal(double AValue, int ASignificant) {
  TDecimal Result;
  Result.Negative = std::signbit(AValue);
  if (AValue == 0) return Result;
  ASignificant = std::clamp(ASignificant, 1, 17);
  // "d.ddde+XX": up to 15 digits from the shortest text that reads back
  // (what was typed, in most cases), beyond that the correctly rounded digits.
  char Buf[40];
  const auto Conv = ASignificant <= 15 ? std::to_chars(Buf, Buf + sizeof(Buf), std::fabs(AValue),
                                                       std::chars_format::scientific)
                                       : std::to_chars(Buf, Buf + sizeof(Buf), std::fabs(AValue),
                                                       std::chars_format::scientific, ASignificant - 1);
  const char* P = Buf;
  for (; *P != 'e'; ++P)
    if (*P != '.') Result.Digits[Result.Count++] = *P;
  const bool NegExp = *++P == '-';
  int Exp = 0;
  for (++P; P < Conv.ptr; ++P) Exp = Exp * 10 + (*P - '0');
  Result.Exponent = NegExp ? -Exp : Exp;
  while (Result.Count > 0 && Result.Digits[Result.Count - 1] == '0') --Result.Count;
  RoundSignificant(Result, ASignificant);
  return Result;
}

void RoundSignificant(TDecimal& ADecimal, int ADigits) {
  if (ADigits >= ADecimal.Count) return;
  if (ADigits < 0) {
    ADecimal.Count = 0;
    ADecimal.Exponent = 0;
    return;
  }
  const bool Up = ADecimal.Digits[ADigits] >= '5';
  ADecimal.Count = ADigits;
  if (Up) {
    int I = ADigits - 1;
    while (I >= 0 && ADecimal.Digits[I] == '9') --I;
    if (I < 0) {
      ADecimal.Digits[0] = '1';
      ADecimal.Count = 1;
      ++ADecimal.Exponent;
    } else {
      ++ADecimal.Digits[I];
      ADecimal.Count = I + 1;
    }
    return;
  }
  while (ADecimal.Count > 0 && ADecimal.Digits[ADecimal.Count - 1] == '0') --ADecimal.Count;
  if (ADecimal.Count == 0) ADecimal.Exponent = 0;
}

void RoundDecimals(TDecimal& ADecimal, int ADecimals) {
  if (ADecimal.IsZero()) return;
  // Beyond 400 decimals there is no digit of a double left to round.
  RoundSignificant(ADecimal, ADecimal.Exponent + 1 + std::min(ADecimals, 400));
}

std::string SpecialFloatText(double AValue) {
  if (std::isnan(AValue)) return "Nan";
  return AValue < 0 ? "-Inf" : "+Inf";
}

int WriteExponentDigits(char* AOut, int AExponent, int AMinDigits) {
  char Buf[8];
  const auto Conv = std::to_chars(Buf, Buf + sizeof(Buf), AExponent < 0 ? -AExponent : AExponent);
  const int Len = static_cast<int>(Conv.ptr - Buf);
  const int Pad = std::max(0, std::min(AMinDigits, 4) - Len);
  std::memset(AOut, '0', Pad);
  std::memcpy(AOut + Pad, Buf, Len);
  return Pad + Len;
}

}  // namespace floatdecimal

using floatdecimal::TDecimal;

namespace {

// The short texts (general and exponent form) are built on the stack: they are
// made for every number cell a writer or a grid shows.
class TShortText {
 public:
  void Add(char AChar) { FData[FLen++] = AChar; }
  void Add(const char* AChars, int ACount) {
    std::memcpy(FData + FLen, AChars, ACount);
    FLen += ACount;
  }
  void AddZeros(int ACount) {
    std::memset(FData + FLen, '0', ACount);
    FLen += ACount;
  }
  void AddExponent(int AExponent, int AMinDigits) {
    FLen += floatdecimal::WriteExponentDigits(FData + FLen, AExponent, AMinDigits);
  }
  std::string Str() const { return std::string(FData, FLen); }
  // The whole buffer in one fixed-size copy: cheaper than a copy of the length.
  size_t CopyTo(char (&ABuffer)[kFloatTextBufferSize]) const {
    std::memcpy(ABuffer, FData, sizeof(FData));
    return static_cast<size_t>(FLen);
  }

 private:
  // Longest text: sign, 17 digits, separator, "E-", 4 exponent digits, or
  // "0." with 4 zeros before 17 digits.
  char FData[kFloatTextBufferSize];
  int FLen = 0;
};

// A precision outside 1..17 means the 15 digits a double reliably holds.
int EffectivePrecision(int APrecision) {
  return APrecision >= 1 && APrecision <= 17 ? APrecision : 15;
}

// Most numbers in files are integers or have a few decimals. When m / 10^5
// (m an integer below 10^15) gives the value back, at most one such m lies
// within the value's rounding interval and the multiplication errs by far less
// than half a unit, so m with its trailing zeros dropped is the shortest
// round-trip text, and it is fixed-point. Writes it at AOut (room for 24 bytes)
// and returns its end; nullptr where the value needs the general search.
char* ShortDecimalChars(char* AOut, double AValue, char ADecimalSep) {
  const double a = std::fabs(AValue);
  uint64_t whole;
  uint64_t frac = 0;
  int decimals = 0;
  // Whole numbers, the most common case, need no test by division.
  if (a >= 1 && a < 1e15 && static_cast<double>(static_cast<uint64_t>(a)) == a) {
    whole = static_cast<uint64_t>(a);
  } else if (a >= 1e-5 && a < 1e10) {
    const uint64_t digits = static_cast<uint64_t>(a * 1e5 + 0.5);
    if (static_cast<double>(digits) / 1e5 != a) return nullptr;
    whole = digits / 100000;
    frac = digits % 100000;
    if (frac != 0) {
      decimals = 5;
      for (; frac % 10 == 0; frac /= 10) --decimals;
    }
  } else if (a == 0) {
    // -0 too: its general text has no sign.
    *AOut = '0';
    return AOut + 1;
  } else {
    return nullptr;
  }
  char* p = AOut;
  if (AValue < 0) *p++ = '-';
  p = std::to_chars(p, p + 16, whole).ptr;
  if (decimals > 0) {
    *p++ = ADecimalSep;
    for (int i = decimals - 1; i >= 0; --i, frac /= 10) p[i] = static_cast<char>('0' + frac % 10);
    p += decimals;
  }
  return p;
}

bool AppendShortDecimal(TShortText& AText, double AValue, char ADecimalSep) {
  char text[24];
  const char* end = ShortDecimalChars(text, AValue, ADecimalSep);
  if (!end) return false;
  AText.Add(text, static_cast<int>(end - text));
  return true;
}

// General form: fixed-point while the decimal exponent is in [-5, APrecision),
// i.e. for values from 0.00001 up to those with APrecision integer digits;
// otherwise "d.dddE-X" without a plus sign and with at least AExpDigits
// exponent digits. Trailing zeros are dropped. So 1e20 is "1E20", 1e15 "1E15",
// 123456789012345 stays digits and 1.5e-10 is "1.5E-10".
void GeneralTextTo(TShortText& T, double AValue, int APrecision, int AExpDigits, char ADecimalSep) {
  // Fewer digits could round the short decimal; more would show the binary expansion.
  if (APrecision == 15 && AppendShortDecimal(T, AValue, ADecimalSep)) return;
  const TDecimal D = floatdecimal::ToDecimal(AValue, APrecision);
  if (D.IsZero()) {
    T.Add('0');
    return;
  }
  if (D.Negative) T.Add('-');
  if (D.Exponent >= -5 && D.Exponent < APrecision) {
    if (D.Exponent < 0) {
      T.Add('0');
      T.Add(ADecimalSep);
      T.AddZeros(-D.Exponent - 1);
      T.Add(D.Digits, D.Count);
    } else {
      const int IntDigits = D.Exponent + 1;
      T.Add(D.Digits, std::min(IntDigits, D.Count));
      if (IntDigits > D.Count) T.AddZeros(IntDigits - D.Count);
      if (D.Count > IntDigits) {
        T.Add(ADecimalSep);
        T.Add(D.Digits + IntDigits, D.Count - IntDigits);
      }
    }
  } else {
    T.Add(D.Digits[0]);
    if (D.Count > 1) {
      T.Add(ADecimalSep);
      T.Add(D.Digits + 1, D.Count - 1);
    }
    T.Add('E');
    if (D.Exponent < 0) T.Add('-');
    T.AddExponent(D.Exponent, AExpDigits);
  }
}

std::string GeneralText(double AValue, int APrecision, int AExpDigits, char ADecimalSep) {
  TShortText T;
  GeneralTextTo(T, AValue, APrecision, AExpDigits, ADecimalSep);
  return T.Str();
}

std::string ExponentText(double AValue, int APrecision, int AExpDigits, char ADecimalSep) {
  const TDecimal D = floatdecimal::ToDecimal(AValue, APrecision);
  TShortText T;
  if (D.ShowsMinus()) T.Add('-');
  T.Add(D.IsZero() ? '0' : D.Digits[0]);
  if (APrecision > 1) {
    T.Add(ADecimalSep);
    const int Have = std::max(D.Count - 1, 0);
    T.Add(D.Digits + 1, Have);
    T.AddZeros(APrecision - 1 - Have);
  }
  T.Add('E');
  T.Add(D.Exponent < 0 ? '-' : '+');
  T.AddExponent(D.Exponent, AExpDigits);
  return T.Str();
}

void AppendFixed(std::string& AText, const TDecimal& ADecimal, int ADecimals, char AThousandSep,
                 char ADecimalSep) {
  const int IntDigits = ADecimal.IntegerDigits();
  if (IntDigits == 0) AText += '0';
  for (int P = IntDigits - 1; P >= 0; --P) {
    AText += ADecimal.DigitAt(P);
    if (AThousandSep != 0 && P > 0 && P % 3 == 0) AText += AThousandSep;
  }
  if (ADecimals <= 0) return;
  AText += ADecimalSep;
  for (int P = -1; P >= -ADecimals; --P) AText += ADecimal.DigitAt(P);
}

std::string CurrencyText(const std::string& ANumber, bool ANegative, const TFormatSettings& ASettings) {
  const std::string& C = ASettings.CurrencyString;
  if (!ANegative) {
    switch (ASettings.CurrencyFormat) {
      case 1:
        return ANumber + C;
      case 2:
        return C + ' ' + ANumber;
      case 3:
        return ANumber + ' ' + C;
      default:
        return C + ANumber;
    }
  }
  switch (ASettings.NegCurrFormat) {
    case 1:
      return '-' + C + ANumber;
    case 2:
      return C + '-' + ANumber;
    case 3:
      return C + ANumber + '-';
    case 4:
      return '(' + ANumber + C + ')';
    case 5:
      return '-' + ANumber + C;
    case 6:
      return ANumber + '-' + C;
    case 7:
      return ANumber + C + '-';
    case 8:
      return '-' + ANumber + ' ' + C;
    case 9:
      return '-' + C + ' ' + ANumber;
    case 10:
      return ANumber + ' ' + C + '-';
    case 11:
      return C + ' ' + ANumber + '-';
    case 12:
      return C + ' ' + '-' + ANumber;
    case 13:
      return ANumber + '-' + ' ' + C;
    case 14:
      return '(' + C + ' ' + ANumber + ')';
    case 15:
      return '(' + ANumber + ' ' + C + ')';
    default:
      return '(' + C + ANumber + ')';
  }
}

struct TIntText {
  uint64_t Magnitude = 0;
  bool Negative = false;
  bool Hex = false;
};

// Sign, then decimal digits, "$hex" or "0xhex"; blanks around. False on
// anything else or when the magnitude exceeds 64 bits.
bool ReadIntText(std::string_view AText, TIntText& AResult) {
  AText = TrimAsciiBlanks(AText);
  size_t I = 0;
  if (I < AText.size() && (AText[I] == '+' || AText[I] == '-')) {
    AResult.Negative = AText[I] == '-';
    ++I;
  }
  if (I < AText.size() && AText[I] == '$') {
    AResult.Hex = true;
    ++I;
  } else if (I + 1 < AText.size() && AText[I] == '0' && (AText[I + 1] == 'x' || AText[I + 1] == 'X')) {
    AResult.Hex = true;
    I += 2;
  }
  if (I >= AText.size()) return false;
  const uint64_t Base = AResult.Hex ? 16 : 10;
  constexpr uint64_t Max = std::numeric_limits<uint64_t>::max();
  for (; I < AText.size(); ++I) {
    const int Digit = AResult.Hex ? AsciiHexValue(AText[I]) : (IsAsciiDigit(AText[I]) ? AText[I] - '0' : -1);
    if (Digit < 0) return false;
    if (AResult.Magnitude > (Max - Digit) / Base) return false;
    AResult.Magnitude = AResult.Magnitude * Base + Digit;
  }
  return true;
}

// Hexadecimal texts cover the whole unsigned range of the type and are read
// as its bit pattern ("$FFFFFFFF" is -1 as a 32-bit integer), as the run-time did.
template <typename TInt>
bool TryReadSigned(std::string_view AText, TInt& AValue) {
  using TUInt = std::make_unsigned_t<TInt>;
  TIntText T;
  if (!ReadIntText(AText, T)) return false;
  TUInt Bits;
  if (T.Hex) {
    if (T.Magnitude > std::numeric_limits<TUInt>::max()) return false;
    Bits = static_cast<TUInt>(T.Magnitude);
  } else {
    const uint64_t Limit = static_cast<uint64_t>(std::numeric_limits<TInt>::max()) + (T.Negative ? 1 : 0);
    if (T.Magnitude > Limit) return false;
    Bits = static_cast<TUInt>(T.Magnitude);
  }
  if (T.Negative) Bits = static_cast<TUInt>(TUInt{0} - Bits);
  AValue = static_cast<TInt>(Bits);
  return true;
}

[[noreturn]] void RaiseInvalid(std::string_view AText, const char* AWhat) {
  throw EConvertError("\"" + std::string(AText) + "\" is an invalid " + AWhat);
}

}  // namespace

std::string FloatToStr(double AValue, const TFormatSettings& ASettings) {
  if (!std::isfinite(AValue)) return floatdecimal::SpecialFloatText(AValue);
  return GeneralText(AValue, 15, 0, ASettings.DecimalSeparator);
}

namespace {

size_t GeneralTextBuffer(double AValue, char (&ABuffer)[kFloatTextBufferSize], char ADecimalSeparator) {
  TShortText T;
  if (std::isfinite(AValue)) {
    GeneralTextTo(T, AValue, 15, 0, ADecimalSeparator);
  } else {
    const std::string special = floatdecimal::SpecialFloatText(AValue);
    T.Add(special.data(), static_cast<int>(special.size()));
  }
  return T.CopyTo(ABuffer);
}

}  // namespace

size_t FloatToStrBuffer(double AValue, char (&ABuffer)[kFloatTextBufferSize],
                        const TFormatSettings& ASettings) {
  return GeneralTextBuffer(AValue, ABuffer, ASettings.DecimalSeparator);
}

char* FloatToStrChars(char* AOut, double AValue, char ADecimalSeparator) {
  if (char* end = ShortDecimalChars(AOut, AValue, ADecimalSeparator)) return end;
  char text[kFloatTextBufferSize];
  const size_t n = GeneralTextBuffer(AValue, text, ADecimalSeparator);
  std::memcpy(AOut, text, n);
  return AOut + n;
}

std::string FloatToShortestStr(double AValue, char ADecimalSeparator) {
  if (std::isnan(AValue)) return "Nan";
  if (std::isinf(AValue)) return AValue < 0 ? "-Inf" : "Inf";
  char Buf[32];
  const auto Conv = std::to_chars(Buf, Buf + sizeof(Buf), AValue);
  if (ADecimalSeparator != '.') std::replace(Buf, Conv.ptr, '.', ADecimalSeparator);
  return std::string(Buf, Conv.ptr);
}

namespace {

char* PutText(char* AOut, std::string_view AText) {
  std::memcpy(AOut, AText.data(), AText.size());
  return AOut + AText.size();
}

}  // namespace

// Whole numbers below 2^53 are the digits of the integer unless an exponent
// is shorter (trailing zeros). A value of at most 15 digits with up to
// 4 decimals is the integer m = value * 10^k for the smallest k whose m / 10^k
// gives the value back: m and 10^k are exact and IEEE division rounds as
// reading the decimal text does, and decimals of 15 digits lie farther apart
// than doubles, so no other text of that length reads back to the value.
char* FloatToShortestChars(char* AOut, double AValue) {
  if (AValue == 0) return PutText(AOut, "0");
  const double magnitude = std::fabs(AValue);
  if (magnitude < 9007199254740992.0 && AValue == std::trunc(AValue)) {
    const auto whole = static_cast<int64_t>(AValue);
    if (whole % 10 != 0 || (whole > -100000 && whole < 100000))
      return std::to_chars(AOut, AOut + kShortestFloatChars, whole).ptr;
  } else if (magnitude >= 1e-3 && magnitude < 1e11) {
    static constexpr double kScales[] = {10, 100, 1000, 10000};
    for (size_t k = 0; k < std::size(kScales); ++k) {
      const double m = std::nearbyint(AValue * kScales[k]);
      if (m / kScales[k] != AValue) continue;
      // The digits of m with the point k + 1 digits from the right.
      const size_t decimals = k + 1;
      char digits[24];
      char* end = std::to_chars(digits, digits + sizeof(digits), static_cast<int64_t>(std::fabs(m))).ptr;
      const auto count = static_cast<size_t>(end - digits);
      char* p = AOut;
      if (m < 0) *p++ = '-';
      if (count <= decimals) {
        p = PutText(p, "0.");
        for (size_t i = count; i < decimals; ++i) *p++ = '0';
        return PutText(p, std::string_view(digits, count));
      }
      p = PutText(p, std::string_view(digits, count - decimals));
      *p++ = '.';
      return PutText(p, std::string_view(end - decimals, decimals));
    }
  }
  return std::to_chars(AOut, AOut + kShortestFloatChars, AValue).ptr;
}

// ffFixed, ffNumber and ffCurrency keep APrecision significant digits (zeros
// after them); ffFixed turns to the general exponent form when the value has
// more integer digits than APrecision. A negative ADigits means 2 decimals,
// for ffCurrency the settings' CurrencyDecimals. Minus signs are dropped when
// the rounded text is zero.
std::string FloatToStrF(double AValue, TFloatFormat AFormat, int APrecision, int ADigits,
                        const TFormatSettings& ASettings) {
  if (!std::isfinite(AValue)) return floatdecimal::SpecialFloatText(AValue);
  const int Precision = EffectivePrecision(APrecision);
  const char Sep = ASettings.DecimalSeparator;
  switch (AFormat) {
    case ffGeneral:
      return GeneralText(AValue, Precision, std::clamp(ADigits, 0, 4), Sep);
    case ffExponent:
      return ExponentText(AValue, Precision, std::clamp(ADigits, 0, 4), Sep);
    case ffFixed:
    case ffNumber:
    case ffCurrency:
      break;
  }
  int Decimals = ADigits;
  if (Decimals < 0) Decimals = AFormat == ffCurrency ? ASettings.CurrencyDecimals : 2;
  TDecimal D = floatdecimal::ToDecimal(AValue, Precision);
  floatdecimal::RoundDecimals(D, Decimals);
  if (AFormat == ffFixed && APrecision >= 1 && D.IntegerDigits() > APrecision)
    return GeneralText(AValue, Precision, 0, Sep);
  std::string Text;
  Text.reserve(32);
  if (AFormat != ffCurrency && D.ShowsMinus()) Text += '-';
  AppendFixed(Text, D, Decimals, AFormat == ffFixed ? '\0' : ASettings.ThousandSeparator, Sep);
  if (AFormat == ffCurrency) return CurrencyText(Text, D.ShowsMinus(), ASettings);
  return Text;
}

namespace {

double DecimalToDouble(const TDecimal& ADecimal) {
  if (ADecimal.IsZero()) return 0;
  char text[40];
  char* p = text;
  if (ADecimal.Negative) *p++ = '-';
  *p++ = ADecimal.Digits[0];
  *p++ = '.';
  for (int i = 1; i < ADecimal.Count; ++i) *p++ = ADecimal.Digits[i];
  *p++ = '0';
  *p++ = 'e';
  p = std::to_chars(p, text + sizeof(text), ADecimal.Exponent).ptr;
  double value = 0;
  std::from_chars(text, p, value);
  return value;
}

}  // namespace

double RoundDecimal(double AValue, int ADecimals, TDecimalRounding AMode) {
  constexpr int kDisplayDigits = 15;
  if (!std::isfinite(AValue) || AValue == 0) return AValue == 0 ? 0 : AValue;
  TDecimal D = floatdecimal::ToDecimal(AValue, kDisplayDigits);
  // How many of the digits stay.
  const int64_t kept = int64_t{D.Exponent} + 1 + ADecimals;
  if (kept >= kDisplayDigits) return AValue;
  const int cut = static_cast<int>(std::max<int64_t>(kept, -1));
  if (cut < D.Count) {
    switch (AMode) {
      case drHalfAwayFromZero:
        floatdecimal::RoundSignificant(D, cut);
        break;
      case drTowardZero:
        if (cut >= 0) D.Digits[cut] = '0';
        floatdecimal::RoundSignificant(D, cut);
        break;
      case drAwayFromZero:
        if (cut >= 0) {
          D.Digits[cut] = '9';
          floatdecimal::RoundSignificant(D, cut);
        } else {
          // Every digit lies behind the position: one unit of it.
          D.Digits[0] = '1';
          D.Count = 1;
          D.Exponent = -ADecimals;
        }
        break;
    }
  }
  return DecimalToDouble(D);
}

namespace {

// Up to 15 digits and a power of ten up to 22 are both exact in a double, so
// one multiplication or division rounds correctly: most texts need no more.
constexpr size_t kExactDigits = 15;

bool ExactDecimal(uint64_t AMantissa, int64_t APower, bool ANegative, double& AValue) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (APower < -22 || APower > 22) return false;
  const double value = APower < 0 ? static_cast<double>(AMantissa) / kPow10[-APower]
                                  : static_cast<double>(AMantissa) * kPow10[APower];
  AValue = ANegative ? -value : value;
  return true;
}

}  // namespace

bool TryPlainDecimalToFloat(std::string_view AText, double& AValue, char ADecimalSeparator) {
  size_t i = 0;
  const size_t n = AText.size();
  const bool negative = n > 0 && AText[0] == '-';
  if (negative) ++i;
  uint64_t mantissa = 0;
  size_t digits = 0;
  for (; i < n && AText[i] >= '0' && AText[i] <= '9'; ++i, ++digits)
    mantissa = mantissa * 10 + static_cast<uint64_t>(AText[i] - '0');
  size_t fracDigits = 0;
  if (i < n && AText[i] == ADecimalSeparator)
    for (++i; i < n && AText[i] >= '0' && AText[i] <= '9'; ++i, ++fracDigits)
      mantissa = mantissa * 10 + static_cast<uint64_t>(AText[i] - '0');
  if (digits + fracDigits == 0 || i != n) return false;
  // Longer mantissas wrapped above; the general conversion rounds them.
  if (digits + fracDigits <= kExactDigits &&
      ExactDecimal(mantissa, -static_cast<int64_t>(fracDigits), negative, AValue))
    return true;
  return TryStrToFloat(AText, AValue, ADecimalSeparator);
}

bool TryStrToFloat(std::string_view AText, double& AValue, char ADecimalSeparator) {
  const std::string_view T = TrimAsciiBlanks(AText);
  size_t I = 0;
  const size_t N = T.size();
  bool Negative = false;
  if (I < N && (T[I] == '+' || T[I] == '-')) {
    Negative = T[I] == '-';
    ++I;
  }
  const size_t MantStart = I;
  size_t IntDigits = 0, FracDigits = 0, SepPos = std::string_view::npos;
  while (I < N && IsAsciiDigit(T[I])) ++I, ++IntDigits;
  if (I < N && T[I] == ADecimalSeparator) {
    SepPos = I++;
    while (I < N && IsAsciiDigit(T[I])) ++I, ++FracDigits;
  }
  if (IntDigits + FracDigits == 0) return false;
  const size_t MantEnd = I;
  int64_t Exp = 0;
  if (I < N && (T[I] == 'e' || T[I] == 'E')) {
    ++I;
    bool NegExp = false;
    if (I < N && (T[I] == '+' || T[I] == '-')) NegExp = T[I++] == '-';
    if (I >= N || !IsAsciiDigit(T[I])) return false;
    for (; I < N && IsAsciiDigit(T[I]); ++I) Exp = std::min<int64_t>(Exp * 10 + (T[I] - '0'), 1'000'000'000);
    if (NegExp) Exp = -Exp;
  }
  if (I != N) return false;

  if (IntDigits + FracDigits <= kExactDigits) {
    uint64_t Mantissa = 0;
    for (size_t K = MantStart; K < MantEnd; ++K)
      if (K != SepPos) Mantissa = Mantissa * 10 + static_cast<uint64_t>(T[K] - '0');
    if (ExactDecimal(Mantissa, Exp - static_cast<int64_t>(FracDigits), Negative, AValue)) return true;
  }

  // from_chars wants "." and no plus sign; long texts are rare enough for the heap.
  char Small[64];
  std::string Large;
  char* Buf = Small;
  if (N + 1 > sizeof(Small)) {
    Large.resize(N + 1);
    Buf = Large.data();
  }
  size_t Len = 0;
  if (Negative) Buf[Len++] = '-';
  for (size_t K = MantStart; K < N; ++K) Buf[Len++] = K == SepPos ? '.' : T[K];
  double Value = 0;
  const auto Conv = std::from_chars(Buf, Buf + Len, Value);
  if (Conv.ec == std::errc::result_out_of_range) {
    // Tell underflow (the value is 0) from overflow by the power of ten of the
    // first significant digit.
    int64_t Power = static_cast<int64_t>(IntDigits);
    size_t K = MantStart;
    for (; K < MantEnd; ++K) {
      if (K == SepPos) continue;
      if (T[K] != '0') break;
      --Power;
    }
    if (Power + Exp > 0) return false;
    AValue = Negative ? -0.0 : 0.0;
    return true;
  }
  if (Conv.ec != std::errc() || Conv.ptr != Buf + Len || !std::isfinite(Value)) return false;
  AValue = Value;
  return true;
}

bool TryStrToFloat(std::string_view AText, double& AValue, const TFormatSettings& ASettings) {
  return TryStrToFloat(AText, AValue, ASettings.DecimalSeparator);
}

double StrToFloat(std::string_view AText, const TFormatSettings& ASettings) {
  double Value;
  if (!TryStrToFloat(AText, Value, ASettings)) RaiseInvalid(AText, "float");
  return Value;
}

double StrToFloatDef(std::string_view AText, double ADefault, const TFormatSettings& ASettings) {
  double Value;
  return TryStrToFloat(AText, Value, ASettings) ? Value : ADefault;
}

bool TryStrToInt(std::string_view AText, int32_t& AValue) {
  return TryReadSigned(AText, AValue);
}

bool TryStrToInt64(std::string_view AText, int64_t& AValue) {
  return TryReadSigned(AText, AValue);
}

bool TryStrToQWord(std::string_view AText, uint64_t& AValue) {
  TIntText T;
  if (!ReadIntText(AText, T) || (T.Negative && T.Magnitude != 0)) return false;
  AValue = T.Magnitude;
  return true;
}

int32_t StrToInt(std::string_view AText) {
  int32_t Value;
  if (!TryStrToInt(AText, Value)) RaiseInvalid(AText, "integer");
  return Value;
}

int64_t StrToInt64(std::string_view AText) {
  int64_t Value;
  if (!TryStrToInt64(AText, Value)) RaiseInvalid(AText, "integer");
  return Value;
}

int32_t StrToIntDef(std::string_view AText, int32_t ADefault) {
  int32_t Value;
  return TryStrToInt(AText, Value) ? Value : ADefault;
}

int64_t StrToInt64Def(std::string_view AText, int64_t ADefault) {
  int64_t Value;
  return TryStrToInt64(AText, Value) ? Value : ADefault;
}

std::string IntToStr(int64_t AValue) {
  char Buf[24];
  return std::string(Buf, std::to_chars(Buf, Buf + sizeof(Buf), AValue).ptr);
}

std::string UIntToStr(uint64_t AValue) {
  char Buf[24];
  return std::string(Buf, std::to_chars(Buf, Buf + sizeof(Buf), AValue).ptr);
}

std::string IntToHex(uint64_t AValue, int ADigits) {
  char Buf[16];
  int Len = 0;
  do {
    Buf[sizeof(Buf) - 1 - Len++] = "0123456789ABCDEF"[AValue & 15];
    AValue >>= 4;
  } while (AValue != 0);
  std::string Text(static_cast<size_t>(std::max(ADigits - Len, 0)), '0');
  Text.append(Buf + sizeof(Buf) - Len, Len);
  return Text;
}

}  // namespace celvane
