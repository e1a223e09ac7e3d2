#pragma once
// Messages of the embedded images, the chart model and the pattern catalogues.

namespace celvane {

inline constexpr const char* rsImageFormatNotSupported = "Image format not supported.";
inline constexpr const char* rsRawFillPatternNotDefined = "Raw fill pattern not defined.";
inline constexpr const char* rsInsertChartAsChartSheet = "To do: Insert chart as new ChartSheet";
inline constexpr const char* rsSeriesKindNotCopied = "A series of this kind cannot be copied.";

}  // namespace celvane
