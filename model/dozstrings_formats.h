#pragma once
// Messages of the cell-format attribute writers.

namespace celvane {

inline constexpr const char* rsInvalidCellFormatIndex =
    "[Worksheet.WriteCellFormat] Invalid cell format index.";
inline constexpr const char* rsWriteDateTimeFormatNoDate =
    "WriteDateTimeFormat can only be called with date/time formats.";

}  // namespace celvane
