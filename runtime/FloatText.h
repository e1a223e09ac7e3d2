#pragma once
// Number <-> text under explicit format settings. Nothing here uses the
// process locale.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "runtime/FormatSettings.h"

namespace celvane {

// 2^63: a double below it and at least its negative fits an int64_t once truncated.
inline constexpr double kTwoPow63 = 9223372036854775808.0;
// The quiet NaN, the "no value" of the formula engine's numbers.
inline constexpr double QuietNaN = std::numeric_limits<double>::quiet_NaN();

enum TFloatFormat : uint8_t { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General format with 15 significant digits ("0.1", "1E20", "-1.5E-10"), as the
// run-time's FloatToStr.
std::string FloatToStr(double AValue, const TFormatSettings& ASettings = DefaultFormatSettings());

// FloatToStr's text written into a caller's buffer, for writers that put out a
// number per cell and would otherwise pay for a string each time. Returns its length.
inline constexpr size_t kFloatTextBufferSize = 48;
size_t FloatToStrBuffer(double AValue, char (&ABuffer)[kFloatTextBufferSize],
                        const TFormatSettings& ASettings = DefaultFormatSettings());
// The same text written at AOut, which has room for kFloatTextBufferSize bytes;
// returns its end. Whole numbers and decimals of up to five places, which
// spreadsheets mostly hold, are written straight from their digits, without the
// general conversion and without a copy: for writers that put out a number per cell.
char* FloatToStrChars(char* AOut, double AValue, char ADecimalSeparator);
// The shortest text that reads back to the same double, "." as decimal separator
// unless ASettings says otherwise; "Inf", "-Inf", "Nan" for the specials.
std::string FloatToShortestStr(double AValue, char ADecimalSeparator = '.');
// The same text for a finite value, "." as decimal separator and 0 for -0,
// written at AOut, which has room for kShortestFloatChars bytes; returns the
// end of the text. For writers that put out a number per cell: whole numbers
// and decimals of up to four places, which spreadsheets mostly hold, take a
// faster way than the general conversion.
inline constexpr size_t kShortestFloatChars = 24;
char* FloatToShortestChars(char* AOut, double AValue);
// ffGeneral: APrecision significant digits, fixed-point for decimal exponents
// in [-5, APrecision), else "d.dddE-X" with at least ADigits exponent digits;
// ffExponent: d.dddE+dddd with APrecision digits and at least ADigits exponent digits;
// ffFixed / ffNumber: ADigits decimals, ffNumber with thousands separators;
// ffCurrency: ADigits decimals with the currency string placed by CurrencyFormat/NegCurrFormat.
// A precision outside 1..17 means 15. Rounding is half away from zero; "Nan",
// "+Inf", "-Inf" for the specials.
std::string FloatToStrF(double AValue, TFloatFormat AFormat, int APrecision, int ADigits,
                        const TFormatSettings& ASettings = DefaultFormatSettings());
// Pascal FormatFloat patterns: sections separated by ";" (positive; negative; zero),
// "0" "#" "." "," "E+" "E-" "e+" "e-", quoted texts kept literally.
std::string FormatFloat(std::string_view APattern, double AValue,
                        const TFormatSettings& ASettings = DefaultFormatSettings());

enum TDecimalRounding : uint8_t { drHalfAwayFromZero, drAwayFromZero, drTowardZero };
// AValue rounded at ADecimals decimals (a negative count rounds to tens,
// hundreds, ...) as the number display reads it: from its shortest text at 15
// significant digits, so that 1.005 rounds to 1.01 and 0.1 + 0.2 to 0.3. A
// position beyond those digits leaves the value as it is; no -0 comes back.
double RoundDecimal(double AValue, int ADecimals, TDecimalRounding AMode);

// Strict conversions: optional blanks around, optional sign, digits with at most
// one decimal separator (ASettings.DecimalSeparator), optional exponent. No
// thousands separators. Nothing is read from the process locale.
bool TryStrToFloat(std::string_view AText, double& AValue,
                   const TFormatSettings& ASettings = DefaultFormatSettings());
bool TryStrToFloat(std::string_view AText, double& AValue, char ADecimalSeparator);
// A plain decimal: an optional "-" and digits with at most one decimal
// separator among them; no blanks, plus sign or exponent. The value is TryStrToFloat's.
bool TryPlainDecimalToFloat(std::string_view AText, double& AValue, char ADecimalSeparator);
// Raises EConvertError "\"%s\" is an invalid float".
double StrToFloat(std::string_view AText, const TFormatSettings& ASettings = DefaultFormatSettings());
double StrToFloatDef(std::string_view AText, double ADefault,
                     const TFormatSettings& ASettings = DefaultFormatSettings());

// Decimal integers with optional sign and surrounding blanks; "$FF" and "0xFF" are hexadecimal.
bool TryStrToInt(std::string_view AText, int32_t& AValue);
bool TryStrToInt64(std::string_view AText, int64_t& AValue);
bool TryStrToQWord(std::string_view AText, uint64_t& AValue);
// Raises EConvertError "\"%s\" is an invalid integer".
int32_t StrToInt(std::string_view AText);
int64_t StrToInt64(std::string_view AText);
int32_t StrToIntDef(std::string_view AText, int32_t ADefault);
int64_t StrToInt64Def(std::string_view AText, int64_t ADefault);

std::string IntToStr(int64_t AValue);
std::string UIntToStr(uint64_t AValue);
// Upper-case hex, at least ADigits digits.
std::string IntToHex(uint64_t AValue, int ADigits);

}  // namespace celvane
