#pragma once
// Messages of the value conversions: numbers, lengths and the HTML helpers.

namespace celvane {

inline constexpr const char* rsAmbiguousDecThouSeparator = "Assuming usage of decimal separator in \"%s\".";
inline constexpr const char* rsRangeError = "Range error";
inline constexpr const char* rsNoValidNumberOrUnits = "No valid number or units (%s)";
inline constexpr const char* rsUnknownLengthUnits = "Unknown length units";
inline constexpr const char* rsHTMLTagsExpected = "[THTMLAttrList.Parse] HTML tags expected.";
inline constexpr const char* rsHTMLAnalyzerNoWorkbook = "[TsHTMLAnalyzer.Create] Workbook required.";
inline constexpr const char* rsHTMLAnalyzerNoFont = "[TsHTMLAnalyzer.Create] Font required.";

}  // namespace celvane
