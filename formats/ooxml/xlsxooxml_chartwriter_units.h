#pragma once
// DrawingML's units and colour texts as the chart writer writes them: lengths
// in EMU, fractions in 1/100000, angles in 1/60000 degree.
#include <cmath>
#include <cstdint>
#include <string>

#include "model/dozTypes.h"
#include "model/dozUtils.h"

namespace celvane::chartwriter {

inline constexpr double kEMUPerMillimetre = 36000;
inline constexpr double kFraction = 100000;
inline constexpr double kDegree = 60000;

// Six lower-case hex digits rrggbb.
inline std::string ColorToHexStr(TsColor AColor) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(6, '0');
  for (int i = 0; i < 3; ++i) {
    const uint32_t byte = (AColor >> (8 * i)) & 0xFF;
    text[2 * i] = kDigits[byte >> 4];
    text[2 * i + 1] = kDigits[byte & 0xF];
  }
  return text;
}

inline int32_t TransparencyToAlpha(double ATransparency) {
  return static_cast<int32_t>(RoundToInt((1 - ATransparency) * kFraction));
}

// An angle in [0, 360); 0 for what is not finite.
inline double AngleInCircle(double AAngle) {
  if (!std::isfinite(AAngle)) return 0;
  const double angle = std::fmod(AAngle, 360.0);
  return angle < 0 ? angle + 360.0 : angle;
}

inline int64_t MillimetresToEMU(double AValue) {
  return RoundToInt(AValue * kEMUPerMillimetre);
}

}  // namespace celvane::chartwriter
