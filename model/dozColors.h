#pragma once
// Colour values and lengths: readable names, HTML/CSS colour and length texts,
// palette flags, the integer hue-lightness-saturation space the Office formats
// express tints and luminance with, and inch/millimetre/point conversions.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/dozTypes.h"

namespace celvane {

std::string GetColorName(TsColor AColor);
// "#rgb", "#rrggbb", "#aarrggbb" or a colour name; scNotDefined when unreadable.
TsColor HTMLColorStrToColor(std::string_view AValue);
// AText without "#": rgb, rrggbb or aarrggbb (alpha ignored).
bool TryHTMLHexColorToColor(std::string_view AText, TsColor& AColor);
// "#RRGGBB", or "00RRGGBB" in the Excel dialect.
std::string ColorToHTMLColorStr(TsColor AColor, bool AExcelDialect = false);

inline TsColor SetAsPaletteIndex(int32_t AIndex) {
  return (static_cast<uint32_t>(AIndex) & 0xFFFFFF) | 0x80000000u;
}
inline bool IsPaletteIndexColor(TsColor AColor) {
  return (AColor & 0x80000000u) != 0;
}

// Hue on a circle of 255 steps (red 0, green 85, blue 170); all bytes.
void ColorToHLS(uint8_t R, uint8_t G, uint8_t B, uint8_t& H, uint8_t& L, uint8_t& S);
void HLSToColor(uint8_t H, uint8_t L, uint8_t S, uint8_t& R, uint8_t& G, uint8_t& B);
// ATint from -1 (black) to +1 (white); special and palette colours stay.
TsColor TintedColor(TsColor AColor, double ATint);
TsColor LumModOffColor(TsColor AColor, double ALumMod, double ALumOff);
// RGB <-> BGR byte order; the top byte becomes 0.
TsColor FlipColorBytes(TsColor AColor);

inline double InToMM(double x) {
  return x * 25.4;
}
inline double MMToIn(double x) {
  return x / 25.4;
}
inline double PtsToIn(double x) {
  return x / 72;
}
inline double MMToPts(double x) {
  return x * 72 / 25.4;
}
inline double PtsToMM(double x) {
  return x * 0.35277777777777775;
}

// Screen resolution for pixel lengths; 96 until the controls set the real one.
int32_t& ScreenPixelsPerInch();

// "12pt", "1in", "2.54cm", "25.4mm", "96px", or a bare number in ADefaultUnits.
// Raises ERoDadovedirad for an unreadable number or unknown units.
double HTMLLengthStrToPts(std::string_view AValue, std::string_view ADefaultUnits = "pt");

}  // namespace celvane
