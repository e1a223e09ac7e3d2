#pragma once
// The words of OpenDocument charts, by the model's enumerations (the kinds'
// words are in odschart_kinds.h), and the encoding of style names: shared by
// the chart reader and the chart writer.
#include <array>
#include <string>
#include <string_view>

#include "model/chart/dozChart.h"

namespace celvane {

// By TsChartSeriesSymbol (chart:symbol-name); cssDot has no word.
inline constexpr std::array<std::string_view, 13> ODSSymbolWords = {
    "square",      "diamond",        "arrow-up", "arrow-down", "arrow-left",
    "arrow-right", "circle",         "star",     "x",          "plus",
    "asterisk",    "horizontal-bar", ""};

// By TsChartGradientStyle (draw:style of draw:gradient); cgsShape is written as radial.
inline constexpr std::array<std::string_view, 7> ODSGradientStyleWords = {
    "linear", "axial", "radial", "ellipsoid", "square", "rectangular", "radial"};

// By TsLineFillPatternMultiplier (draw:style of draw:hatch).
inline constexpr std::array<std::string_view, 3> ODSHatchStyleWords = {"single", "double", "triple"};

// By TsChartLabelPosition (chart:label-position); lpDefault has no word.
inline constexpr std::array<std::string_view, 10> ODSLabelPositionWords = {
    "", "top", "bottom", "center", "outside", "inside", "near-origin", "left", "right", "avoid-overlap"};

// By TsChartLegendPosition (chart:legend-position).
inline constexpr std::array<std::string_view, 4> ODSLegendPositionWords = {"end", "top", "bottom", "start"};

// By axis: x, y, secondary x, secondary y (chart:dimension and the halves of chart:name).
inline constexpr std::array<std::string_view, 4> ODSAxisDimensionWords = {"x", "y", "x", "y"};
inline constexpr std::array<std::string_view, 4> ODSAxisNamePrefixes = {"primary", "primary", "secondary",
                                                                        "secondary"};

// By TsTrendlineType (chart:regression-type); tltNone has no word.
inline constexpr std::array<std::string_view, 6> ODSRegressionWords = {
    "", "linear", "logarithmic", "exponential", "power", "polynomial"};

// Letters and digits stay; every other byte (each byte of a multi-byte
// character alone, "_" too) becomes "_", two upper-case hex digits and "_":
// Gradient 1 is Gradient_20_1.
std::string EncodeStyleName(std::string_view AName);
// The inverse; an escape left open at the end is dropped, "__" adds nothing.
std::string DecodeStyleName(std::string_view AName);

}  // namespace celvane
