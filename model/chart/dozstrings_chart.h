#pragma once
// Messages of the embedded images, the chart model and the pattern catalogues.

namespace celvane {

inline constexpr const char* rsImageFormatNotSupported = "Image format not supported.";
inline constexpr const char* rsRawFillPatternNotDefined = "Raw fill pattern not defined.";
// The legend's name of a series without a title cell, with its position from 1.
inline constexpr const char* rsDefaultSeriesTitle = "Series %d";
inline constexpr const char* rsInsertChartAsChartSheet = "To do: Insert chart as new ChartSheet";
inline constexpr const char* rsSeriesKindNotCopied = "A series of this kind cannot be copied.";

inline constexpr const char* rs3DChartsReadFlat =
    "3-D charts are read as flat charts of the same kind; their 3-D view is not kept.";

}  // namespace celvane
