#pragma once
// Small conversions the files of the chart reader share.
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "formats/package/dozXMLCommon.h"
#include "model/chart/dozChartRefs.h"
#include "runtime/FloatText.h"

namespace celvane {

// An attribute that says "true".
inline bool IsTrue(TDOMNode ANode, const char* AAttr) {
  return GetAttrValue(ANode, AAttr) == "true";
}

// The first of several references separated by blanks ("Data.A1:Data.A3 Data.C1:Data.C3").
inline std::string_view FirstReference(std::string_view AText) {
  bool quoted = false;
  size_t start = AText.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  for (size_t i = start; i < AText.size(); ++i) {
    if (AText[i] == '\'') quoted = !quoted;
    if (AText[i] == ' ' && !quoted) return AText.substr(start, i - start);
  }
  return AText.substr(start);
}

// An opacity ("40%") as the transparency of a colour (0.6); False, with ATransparency unchanged,
// for a text that is no percentage.
inline bool ReadOpacity(std::string_view AText, float& ATransparency) {
  if (!AText.empty() && AText.back() == '%') AText.remove_suffix(1);
  double percent = 0;
  if (AText.empty() || !TryStrToFloat(AText, percent, '.') || !std::isfinite(percent)) return false;
  ATransparency = ChartTransparencyOfOpacity(percent);
  return true;
}

// A length in millimetres; False, with AValue unchanged, for a percentage, a text that is no length
// and one that is not finite.
inline bool LengthMm(std::string_view AText, double& AValue) {
  double value = 0;
  bool percent = false;
  if (!EvalLengthStr(AText, value, percent) || percent || !std::isfinite(value)) return false;
  AValue = value;
  return true;
}

// The index of the first word equal to AWord; ADefault when none is.
template <typename T, size_t N>
int32_t ChartWordIndex(const std::array<T, N>& AWords, std::string_view AWord, int32_t ADefault) {
  for (size_t i = 0; i < N; ++i)
    if (AWord == std::string_view(AWords[i])) return static_cast<int32_t>(i);
  return ADefault;
}

// Rounded half away from zero and kept within the range of int32_t (a file may say anything).
inline int32_t RoundedInt(double AValue) {
  if (!(AValue > -2147483648.0)) return INT32_MIN;
  if (!(AValue < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(std::lround(AValue));
}

}  // namespace celvane
