#pragma once
// Names and values of chart elements as the chart reader's files read them:
// an element's name as written, its "val" attribute, numbers with "." as the
// decimal separator.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "formats/ooxml/xlsxooxml_dom.h"
#include "formats/package/dozXMLCommon.h"
#include "runtime/FloatText.h"

namespace celvane::chartxml {

inline bool Is(TDOMNode ANode, std::string_view AName) {
  return ANode.type() == pugi::node_element && AName == ANode.name();
}

inline std::string Val(TDOMNode ANode) {
  return GetAttrValue(ANode, "val");
}

inline bool TryInt(const std::string& AText, int32_t& AValue) {
  return TryStrToInt(AText, AValue);
}

inline bool TryInt64(const std::string& AText, int64_t& AValue) {
  return TryStrToInt64(AText, AValue);
}

// Finite numbers only: an "INF" in a file must not reach the model.
inline bool TryFloat(const std::string& AText, double& AValue) {
  double value = 0;
  if (!TryStrToFloat(AText, value, '.') || !std::isfinite(value)) return false;
  AValue = value;
  return true;
}

// Rounded half away from zero; False beyond the 32-bit range.
inline bool TryRoundedInt(const std::string& AText, int32_t& AValue) {
  double value = 0;
  if (!TryFloat(AText, value)) return false;
  value = std::round(value);
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return false;
  AValue = static_cast<int32_t>(value);
  return true;
}

}  // namespace celvane::chartxml
