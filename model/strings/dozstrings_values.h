/*
 * Constant texts for failed or doubtful conversions and for what the HTML helpers require. The
 * patterns with %s take the offending text, those with %d the date mode as a number.
 */
#pragma once
// Messages of the value conversions: numbers, lengths and the HTML helpers.

namespace celvane {

// Worded as an assumption, not a failure: a text such as "1,234" can be read with the comma as
// decimal or as thousands separator.
inline constexpr const char* rsAmbiguousDecThouSeparator = "Assuming usage of decimal separator in \"%s\".";
inline constexpr const char* rsRangeError = "Range error";
inline constexpr const char* rsNoValidNumberOrUnits = "No valid number or units (%s)";
inline constexpr const char* rsUnknownLengthUnits = "Unknown length units";
inline constexpr const char* rsHTMLTagsExpected = "[THTMLAttrList.Parse] HTML tags expected.";
inline constexpr const char* rsHTMLAnalyzerNoWorkbook = "[TsHTMLAnalyzer.Create] Workbook required.";
inline constexpr const char* rsHTMLAnalyzerNoFont = "[TsHTMLAnalyzer.Create] Font required.";
inline constexpr const char* rsInvalidDuration = "\"%s\" is not a valid duration";
inline constexpr const char* rsInvalidDateTime = "\"%s\" is not a valid date and time";
inline constexpr const char* rsUnknownDateModeFromExcel =
    "[ConvertExcelDateTimeToDateTime] Unknown datemode %d. Please correct rodadovedirad source code. ";
inline constexpr const char* rsUnknownDateModeToExcel =
    "ConvertDateTimeToExcelDateTime: unknown datemode %d. Please correct rodadovedirad source code. ";

}  // namespace celvane
