/*
 * Converts colours between packed values, readable names, HTML hex text and
 * hue-lightness-saturation bytes, and turns HTML lengths into points. A packed colour keeps red in
 * its lowest byte, then green, then blue, while the hex text puts red first, so the reading loop
 * takes the pairs backwards. Tint and luminance changes share one path: split into bytes, go to
 * HLS, change the lightness, come back and pack. Unreadable colour text ends as scNotDefined,
 * whereas an unreadable length raises ERoDadovedirad.
 */
#include "model/dozColors.h"

#include <algorithm>

#include "model/dozUtils.h"
#include "model/strings/dozstrings_values.h"
#include "runtime/AsciiChars.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

struct TColorName {
  TsColor Color;
  const char* Name;
};

const TColorName kColorNames[] = {
    {0x000000, "black"},
    {0x000080, "dark red"},
    {0x0000FF, "red"},
    {0x008000, "dark green"},
    {0x008080, "olive"},
    {0x00FF00, "green"},
    {0x00FFFF, "yellow"},
    {0x800000, "dark blue"},
    {0x800080, "purple"},
    {0x808000, "teal"},
    {0x808080, "gray"},
    {0xC0C0C0, "silver"},
    {0xFF0000, "blue"},
    {0xFF00FF, "magenta"},
    {0xFFFF00, "cyan"},
    {0xFFFFFF, "white"},
    {scTransparent, "transparent"},
    {scNotDefined, "not defined"},
};

const TColorName kHTMLColors[] = {
    {0x0000FF, "red"},    {0xFFFF00, "cyan"},  {0xFF0000, "blue"},   {0x800080, "purple"},
    {0x00FFFF, "yellow"}, {0x00FF00, "lime"},  {0xFFFFFF, "white"},  {0x000000, "black"},
    {0x808080, "gray"},   {0x808080, "grey"},  {0xC0C0C0, "silver"}, {0x000080, "maroon"},
    {0x008000, "green"},  {0x008080, "olive"},
};

uint8_t ClampByte(int64_t AValue) {
  return static_cast<uint8_t>(std::clamp<int64_t>(AValue, 0, 255));
}

void SplitRGB(TsColor AColor, uint8_t& R, uint8_t& G, uint8_t& B) {
  R = AColor & 0xFF;
  G = (AColor >> 8) & 0xFF;
  B = (AColor >> 16) & 0xFF;
}

TsColor JoinRGB(uint8_t R, uint8_t G, uint8_t B) {
  return static_cast<TsColor>(R) | (static_cast<TsColor>(G) << 8) | (static_cast<TsColor>(B) << 16);
}

}  // namespace

// The table is searched first, so the special colours get their names before the top byte is
// tested. A plain colour outside the table is spelled out, 0x0000FE as "R254 G0 B0". An unlisted
// value whose top byte is neither 0 nor 0x80 gives an empty string.
std::string GetColorName(TsColor AColor) {
  for (const auto& entry : kColorNames)
    if (entry.Color == AColor) return entry.Name;
  if ((AColor >> 24) == 0)
    return Format("R%d G%d B%d", static_cast<int32_t>(AColor & 0xFF),
                  static_cast<int32_t>((AColor >> 8) & 0xFF), static_cast<int32_t>((AColor >> 16) & 0xFF));
  if ((AColor >> 24) == 0x80) return Format("Palette index %d", static_cast<int32_t>(AColor & 0xFFFFFF));
  return {};
}

TsColor HTMLColorStrToColor(std::string_view AValue) {
  TsColor color = scNotDefined;
  if (AValue.empty()) return scNotDefined;
  if (AValue[0] == '#') {
    TryHTMLHexColorToColor(AValue.substr(1), color);
    return color;
  }
  const std::string name = LowerCase(AValue);
  for (const auto& entry : kHTMLColors)
    if (name == entry.Name) return entry.Color;
  // The result can go unchecked: on failure the parser has already set color to scNotDefined.
  TryHTMLHexColorToColor(AValue, color);
  return color;
}

bool TryHTMLHexColorToColor(std::string_view AText, TsColor& AColor) {
  AColor = scNotDefined;
  std::string rrggbb;
  switch (AText.size()) {
    case 3:
      for (char c : AText) rrggbb.append(2, c);
      break;
    case 6:
      rrggbb = AText;
      break;
    case 8:
      rrggbb = AText.substr(2);
      break;
    default:
      return false;
  }
  TsColor value = 0;
  // Byte pairs in reverse: the text is rrggbb, the colour $00BBGGRR.
  for (int pair = 2; pair >= 0; --pair) {
    // "F00" was doubled to "FF0000"; its pairs are read as 00, 00, FF and give 0x0000FF, which is
    // red.
    const int hi = AsciiHexValue(rrggbb[pair * 2]);
    const int lo = AsciiHexValue(rrggbb[pair * 2 + 1]);
    if (hi < 0 || lo < 0) return false;
    value = (value << 8) | static_cast<TsColor>(hi * 16 + lo);
  }
  AColor = value;
  return true;
}

std::string ColorToHTMLColorStr(TsColor AColor, bool AExcelDialect) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string result = AExcelDialect ? "00" : "#";
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned byte = (AColor >> shift) & 0xFF;
    result += kHex[byte >> 4];
    result += kHex[byte & 0xF];
  }
  return result;
}

void ColorToHLS(uint8_t R, uint8_t G, uint8_t B, uint8_t& H, uint8_t& L, uint8_t& S) {
  const int r = R, g = G, b = B;
  const int cmax = std::max({r, g, b});
  const int cmin = std::min({r, g, b});
  L = static_cast<uint8_t>((cmax + cmin + 1) / 2);
  if (cmax == cmin) {
    H = 0;
    S = 0;
    return;
  }
  const int d = cmax - cmin;
  // Neither divisor can be zero: greys have already returned, so cmax is above 0 and cmin below
  // 255.
  if (L <= 128)
    S = static_cast<uint8_t>(d * 255 / (cmax + cmin));
  else
    S = static_cast<uint8_t>(d * 255 / (510 - cmax - cmin));
  const int dR = cmax - r, dG = cmax - g, dB = cmax - b;
  int h;
  if (r == cmax)
    h = (dB - dG) * 43 / d;
  else if (g == cmax)
    h = (dR - dB) * 43 / d + 85;
  else
    h = (dG - dR) * 43 / d + 170;
  // A colour led by red with more blue than green has a negative hue, which the mask wraps into a
  // byte: (255, 0, 128) gives -21, stored as 235.
  H = static_cast<uint8_t>(h & 0xFF);
}

void HLSToColor(uint8_t H, uint8_t L, uint8_t S, uint8_t& R, uint8_t& G, uint8_t& B) {
  if (S == 0) {
    R = G = B = L;
    return;
  }
  const int l = L, s = S;
  int m1, m2;
  if (l < 128) {
    m2 = l + l * s / 255;
    m1 = 2 * l - m2;
  } else {
    m2 = l + s - l * s / 255;
    // The - 1 makes up for ColorToHLS rounding lightness up. Pure red has L 128 and S 255, so m2
    // is 255 and m1 is 256 - 255 - 1 = 0, and red comes back exactly.
    m1 = 2 * l - m2 - 1;
  }
  // Gives one channel for its place on the hue circle: rising to 42, at m2 to 127, falling to 169,
  // then at m1. The arguments lie between -85 and 340, so one wrap is enough.
  auto f = [m1, m2](int h) {
    if (h > 255)
      h -= 255;
    else if (h < 0)
      h += 255;
    int v;
    if (h <= 42)
      v = m1 + (m2 - m1) * h / 43;
    else if (h <= 127)
      v = m2;
    else if (h <= 169)
      v = m1 + (m2 - m1) * (170 - h) / 43;
    else
      v = m1;
    return ClampByte(v);
  };
  R = f(H + 85);
  G = f(H);
  B = f(H - 85);
}

TsColor TintedColor(TsColor AColor, double ATint) {
  if (ATint == 0 || (AColor >> 24) != 0) return AColor;
  uint8_t r, g, b, h, l, s;
  SplitRGB(AColor, r, g, b);
  ColorToHLS(r, g, b, h, l, s);
  // A negative tint scales lightness towards 0, a positive one moves it towards 255: from 100,
  // -0.25 gives 75 and 0.2 gives 80 + 51 = 131.
  const double lum = ATint < 0 ? l * (1 + ATint) : l * (1 - ATint) + 255 * ATint;
  HLSToColor(h, ClampByte(RoundToInt(lum)), s, r, g, b);
  return JoinRGB(r, g, b);
}

TsColor LumModOffColor(TsColor AColor, double ALumMod, double ALumOff) {
  uint8_t r, g, b, h, l, s;
  SplitRGB(AColor, r, g, b);
  ColorToHLS(r, g, b, h, l, s);
  double hf = h / 255.0, lf = l / 255.0, sf = s / 255.0;
  lf = std::clamp(lf * ALumMod, 0.0, 1.0);
  // Black and white have no hue to keep. Red with ALumMod 0 and ALumOff 0.4 therefore becomes the
  // grey 102, not a dark red.
  if (lf == 0 || lf == 1) sf = 0;
  lf = std::clamp(lf + ALumOff, 0.0, 1.0);
  if (lf == 0 || lf == 1) sf = 0;
  HLSToColor(ClampByte(RoundToInt(hf * 255)), ClampByte(RoundToInt(lf * 255)),
             ClampByte(RoundToInt(sf * 255)), r, g, b);
  return (AColor & 0xFF000000u) | JoinRGB(r, g, b);
}

TsColor FlipColorBytes(TsColor AColor) {
  return ((AColor & 0xFF) << 16) | (AColor & 0xFF00) | ((AColor >> 16) & 0xFF);
}

int32_t& ScreenPixelsPerInch() {
  static int32_t value = 96;
  return value;
}

double HTMLLengthStrToPts(std::string_view AValue, std::string_view ADefaultUnits) {
  std::string_view number = AValue;
  std::string units;
  const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (AValue.size() >= 2 && isLetter(AValue.back())) {
    units = LowerCase(AValue.substr(AValue.size() - 2));
    number = AValue.substr(0, AValue.size() - 2);
  } else {
    units = ADefaultUnits;
  }
  double x;
  if (!TryStrToFloat(number, x, '.')) throw ERoDadovedirad(Format(rsNoValidNumberOrUnits, AValue));
  if (units == "pt" || units.empty()) return x;
  if (units == "in") return x * 72;
  if (units == "cm") return x * 72 / 2.54;
  if (units == "mm") return x * 72 / 25.4;
  // Pixels are rounded to whole ones first: at 96 per inch "10.4px" counts as 10 and gives 7.5
  // points.
  if (units == "px") return static_cast<double>(RoundToInt(x)) / ScreenPixelsPerInch() * 72;
  throw ERoDadovedirad(rsUnknownLengthUnits);
}

}  // namespace celvane
