// Rendering of the TEXT function's patterns.
#include "formula/functions/func_textformat.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "model/numformat/dozNumFormat.h"
#include "runtime/DateTime.h"

namespace celvane {

namespace {

// One parsed conversion. Width 0 means no padding. Precision -1 means none was given and later
// becomes 6, which differs from a bare point ("%.f"), read as 0.
struct TFloatConversion {
  bool LeftAlign = false;
  bool PlusSign = false;
  bool SpaceSign = false;
  bool ZeroPad = false;
  bool Alternate = false;
  int Width = 0;
  int Precision = -1;
  char Kind = 0;
};

// Up to three digits; more would let a pattern ask for huge texts.
bool ReadSmallNumber(std::string_view APattern, size_t& APos, int& AValue) {
  AValue = 0;
  int digits = 0;
  while (APos < APattern.size() && APattern[APos] >= '0' && APattern[APos] <= '9') {
    // No digits at all is a success with the value 0, a fourth digit a failure, so the result lies
    // between 0 and 999. DigitBufferSize relies on that bound.
    if (++digits > 3) return false;
    AValue = AValue * 10 + (APattern[APos++] - '0');
  }
  return true;
}

// APos is just after the "%"; on success it is just after the conversion letter.
bool ReadConversion(std::string_view APattern, size_t& APos, TFloatConversion& AConv) {
  // Flags may come in any order and repeat. A leading zero is taken here and never starts the
  // width: "%08.2f" gives ZeroPad, width 8 and precision 2.
  for (; APos < APattern.size(); ++APos) {
    const char c = APattern[APos];
    if (c == '-')
      AConv.LeftAlign = true;
    else if (c == '+')
      AConv.PlusSign = true;
    else if (c == ' ')
      AConv.SpaceSign = true;
    else if (c == '0')
      AConv.ZeroPad = true;
    else if (c == '#')
      AConv.Alternate = true;
    else
      break;
  }
  if (!ReadSmallNumber(APattern, APos, AConv.Width)) return false;
  if (APos < APattern.size() && APattern[APos] == '.') {
    ++APos;
    if (!ReadSmallNumber(APattern, APos, AConv.Precision)) return false;
  }
  if (APos >= APattern.size()) return false;
  const char kind = APattern[APos++];
  // Other letters, "%d" and capitals included, make the whole pattern fail, since AValue is a
  // double and only these three forms are rendered.
  if (kind != 'f' && kind != 'e' && kind != 'g') return false;
  AConv.Kind = kind;
  return true;
}

// Enough for 1.8e308 in fixed form with 999 decimals.
constexpr size_t DigitBufferSize = 1400;

// std::to_chars ignores the locale and writes a point, which the callers search for. In fixed form
// the largest double takes 309 digits, a point and up to 999 decimals, 1309 characters in all.
std::string ToChars(double AMagnitude, std::chars_format AFormat, int APrecision) {
  char buffer[DigitBufferSize];
  const auto res = std::to_chars(buffer, buffer + sizeof buffer, AMagnitude, AFormat, APrecision);
  return res.ec == std::errc() ? std::string(buffer, res.ptr) : std::string();
}

// Drops trailing fraction zeros and a bare point in front of the exponent.
std::string StripFractionZeros(const std::string& ADigits) {
  const size_t point = ADigits.find('.');
  // Without a point the zeros belong to the whole part and must stay, as in "100". Otherwise
  // "1.500e+10" becomes "1.5e+10" and "2.000" becomes "2".
  if (point == std::string::npos) return ADigits;
  const size_t exponent = ADigits.find('e');
  const size_t fractionEnd = exponent == std::string::npos ? ADigits.size() : exponent;
  size_t keep = fractionEnd;
  while (keep > point + 1 && ADigits[keep - 1] == '0') --keep;
  if (keep == point + 1) keep = point;
  return ADigits.substr(0, keep) + ADigits.substr(fractionEnd);
}

// The digits of a non-negative value as printf's %g writes them.
std::string GeneralDigits(double AMagnitude, int APrecision, bool AAlternate) {
  const int precision = APrecision < 0 ? 6 : (APrecision == 0 ? 1 : APrecision);
  // For %g the precision counts significant digits, hence one less after the point. The exponent
  // is read from the rounded text because rounding can raise it: 999999.7 with six digits becomes
  // 1.00000e+06, so the exponent is 6, not 5.
  const std::string scientific = ToChars(AMagnitude, std::chars_format::scientific, precision - 1);
  const size_t e = scientific.find('e');
  int exponent = 0;
  if (e != std::string::npos) {
    // from_chars takes no "+" sign.
    const size_t digits = scientific[e + 1] == '+' ? e + 2 : e + 1;
    std::from_chars(scientific.data() + digits, scientific.data() + scientific.size(), exponent);
  }
  // 1234.5 with precision 6 has exponent 3, so it is written in fixed form with 6 - 1 - 3 = 2
  // decimals, "1234.50", and stripped to "1234.5". An exponent of 6 or more, or below -4, keeps
  // the scientific form.
  std::string digits = precision > exponent && exponent >= -4
                           ? ToChars(AMagnitude, std::chars_format::fixed, precision - 1 - exponent)
                           : scientific;
  // The "#" flag keeps the trailing zeros and forces a point, placed before the exponent if there
  // is one: 100000 becomes "100000.".
  if (AAlternate) {
    if (digits.find('.') == std::string::npos) {
      const size_t at = digits.find('e');
      digits.insert(at == std::string::npos ? digits.size() : at, 1, '.');
    }
    return digits;
  }
  return StripFractionZeros(digits);
}

std::string ConversionText(double AValue, const TFloatConversion& AConv, char ADecimalSeparator) {
  // Negative zero gets no minus sign. The sign comes from the value before rounding, so -0.001
  // with "%.2f" still gives "-0.00".
  const bool negative = std::signbit(AValue) && AValue != 0;
  const double magnitude = std::fabs(AValue);
  std::string digits;
  if (AConv.Kind == 'g') {
    digits = GeneralDigits(magnitude, AConv.Precision, AConv.Alternate);
  } else {
    const int precision = AConv.Precision < 0 ? 6 : AConv.Precision;
    const auto format = AConv.Kind == 'f' ? std::chars_format::fixed : std::chars_format::scientific;
    digits = ToChars(magnitude, format, precision);
    if (AConv.Alternate && precision == 0) {
      const size_t at = digits.find('e');
      digits.insert(at == std::string::npos ? digits.size() : at, 1, '.');
    }
  }
  // This must come after the digits are complete, because the steps above look for '.' to find the
  // fraction.
  if (ADecimalSeparator != '.')
    for (char& c : digits)
      if (c == '.') c = ADecimalSeparator;

  std::string sign;
  if (negative)
    sign = "-";
  else if (AConv.PlusSign)
    sign = "+";
  else if (AConv.SpaceSign)
    sign = " ";
  const size_t length = sign.size() + digits.size();
  const size_t width = static_cast<size_t>(AConv.Width);
  if (length >= width) return sign + digits;
  // The width is a minimum and never cuts digits off. Zeros go between sign and digits: -3.14159
  // with "%08.2f" gives "-0003.14". Left alignment overrides zero padding, as zeros behind the
  // digits would change the number.
  const std::string padding(width - length, AConv.ZeroPad && !AConv.LeftAlign ? '0' : ' ');
  if (AConv.LeftAlign) return sign + digits + padding;
  if (AConv.ZeroPad) return sign + padding + digits;
  return padding + sign + digits;
}

// A "%" that opens a conversion: flags, digits and a point may follow, then a
// letter. A percent sign of a number format ("0%", "0% off") opens none, so
// after a blank only a floating conversion letter counts.
bool HasConversion(std::string_view APattern) {
  for (size_t pos = APattern.find('%'); pos != std::string_view::npos; pos = APattern.find('%', pos)) {
    ++pos;
    if (pos < APattern.size() && APattern[pos] == '%') {
      ++pos;
      continue;
    }
    size_t at = pos;
    while (at < APattern.size() &&
           std::string_view("-+ #.0123456789").find(APattern[at]) != std::string_view::npos)
      ++at;
    if (at >= APattern.size() || !std::isalpha(static_cast<unsigned char>(APattern[at]))) continue;
    const bool blank = APattern.substr(pos, at - pos).find(' ') != std::string_view::npos;
    // In "0% off" the blank is followed by "o", so the pattern is left to the number formats. "%d"
    // has no blank and counts as a conversion, although ReadConversion then refuses it.
    if (!blank || std::string_view("feg").find(APattern[at]) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

bool FormatPrintfPattern(double AValue, std::string_view APattern, const TFormatSettings& ASettings,
                         std::string& AText) {
  // Checked here as well as in FormatTextPattern, because this function can be called directly and
  // to_chars would write "inf" or "nan" as digits.
  if (!std::isfinite(AValue)) return false;
  std::string text;
  bool converted = false;
  size_t pos = 0;
  while (pos < APattern.size()) {
    const size_t percent = APattern.find('%', pos);
    if (percent == std::string_view::npos) {
      text.append(APattern.substr(pos));
      break;
    }
    text.append(APattern.substr(pos, percent - pos));
    pos = percent + 1;
    if (pos < APattern.size() && APattern[pos] == '%') {
      text += '%';
      ++pos;
      continue;
    }
    TFloatConversion conv;
    // A second conversion fails the pattern, just like an unreadable one. The output is collected
    // in a local text, so AText keeps its old content on every failure.
    if (converted || !ReadConversion(APattern, pos, conv)) return false;
    text += ConversionText(AValue, conv, ASettings.DecimalSeparator);
    converted = true;
  }
  // A template of literal text and "%%" alone is refused, since it would not show the value.
  if (!converted) return false;
  AText = std::move(text);
  return true;
}

bool FormatTextPattern(double AValue, std::string_view APattern, const TFormatSettings& ASettings,
                       std::string& AText) {
  if (!std::isfinite(AValue)) return false;
  if (APattern.empty()) {
    AText.clear();
    return true;
  }
  // The answer of the printf-like form is final: if it refuses the pattern, no date or number
  // format is tried. An empty pattern never gets here; it succeeds with an empty text.
  if (HasConversion(APattern)) return FormatPrintfPattern(AValue, APattern, ASettings, AText);
  if (IsDateTimeFormatString(APattern)) {
    AText = FormatDateTime(APattern, AValue, ASettings);
    return true;
  }
  TsNumFormatParams params;
  if (ParamsOfNumFormatStr(APattern, ASettings, params) != psOK) return false;
  AText = ConvertFloatToStr(AValue, &params, ASettings);
  return true;
}

}  // namespace celvane
