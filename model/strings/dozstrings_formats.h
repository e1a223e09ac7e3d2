/*
 * Holds the fixed texts for cell formats and number formats, of which one is a template.
 */
#pragma once
// Messages of the cell-format attribute writers and the number-format builders.

namespace celvane {

inline constexpr const char* rsInvalidCellFormatIndex =
    "[Worksheet.WriteCellFormat] Invalid cell format index.";
inline constexpr const char* rsWriteDateTimeFormatNoDate =
    "WriteDateTimeFormat can only be called with date/time formats.";
inline constexpr const char* rsBuildNumberFormatForDateTime =
    "BuildNumberFormatString: Use BuildDateTimeFormatSstring to create a format string for date/time "
    "values.";
// Takes the format string as its one argument; in "a;b;c;d;e" the part reported as ignored is "e".
inline constexpr const char* rsNumFormatSectionsIgnored =
    "The number format \"%s\" has more than four sections; the sections after the fourth are ignored.";

}  // namespace celvane
