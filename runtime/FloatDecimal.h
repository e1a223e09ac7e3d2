#pragma once
// The decimal digits of a double as the text conversions of FloatText.cpp and
// FormatFloat.cpp see them. Not part of the run-time's interface.
#include <string>

namespace celvane::floatdecimal {

// |value| = Digits[0].Digits[1]Digits[2]... * 10^Exponent, without trailing
// zeros; Count is 0 for zero.
struct TDecimal {
  char Digits[20];
  int Count = 0;
  int Exponent = 0;
  bool Negative = false;

  bool IsZero() const { return Count == 0; }
  // The digit standing for 10^APower, '0' where there is none.
  char DigitAt(int APower) const {
    const int Index = Exponent - APower;
    return Index >= 0 && Index < Count ? Digits[Index] : '0';
  }
  // Number of digits before the decimal point (0 below 1).
  int IntegerDigits() const { return Count == 0 || Exponent < 0 ? 0 : Exponent + 1; }
  bool ShowsMinus() const { return Negative && Count != 0; }
};

// Decimal digits of a finite double, rounded half away from zero to
// ASignificant (1..17) digits. Up to 15 digits they are rounded from the
// shortest text that reads back to the double, not from its binary value: so
// 1.005 rounds to 1.01 at two decimals, as whoever typed 1.005 expects, and
// 0.1 + 0.2 shows as 0.3.
TDecimal ToDecimal(double AValue, int ASignificant);
// Rounding half away from zero to ADigits significant digits / ADecimals decimals.
void RoundSignificant(TDecimal& ADecimal, int ADigits);
void RoundDecimals(TDecimal& ADecimal, int ADecimals);

// "Nan", "+Inf" or "-Inf", the run-time's texts for the special values.
std::string SpecialFloatText(double AValue);

// Writes the decimal digits of |AExponent|, at least AMinDigits (at most 4) of
// them, and returns how many were written (at most 4).
int WriteExponentDigits(char* AOut, int AExponent, int AMinDigits);

}  // namespace celvane::floatdecimal
