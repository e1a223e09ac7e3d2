/*
 * Holds the message texts of the OpenDocument code as compile-time constants, some complete and
 * some with printf-style places for the caller to fill. The places bind the callers: a change to
 * their number, order or type has to be made at each use as well.
 */
#pragma once
// Messages of the OpenDocument reader and writer.

namespace celvane {

// Takes two texts: what is affected, then what is wrong with it.
inline constexpr const char* rsPartLeftOut = "%s: %s; what it holds is left out.";
// The one place is for the fault found in the manifest.
inline constexpr const char* rsManifestPassedOver = "META-INF/manifest.xml: %s; the manifest is passed over.";
inline constexpr const char* rsCentredAcrossNotKept =
    "Cells centred across the selection are saved merged with the empty cells they are centred across, "
    "since this file format cannot centre across cells.";
inline constexpr const char* rsFirstLetterOfMonthNotKept =
    "Formats that show the first letter of the month (\"mmmmm\") are saved with its short name, since this "
    "file format cannot show the first letter alone.";
inline constexpr const char* rsDocumentDateDropped =
    "The document date \"%s\" is not a valid date and has been dropped.";
// Only the beginning of a sentence, as is the next text; the caller has to add the rest.
inline constexpr const char* rsOneNumFormatLeaves = "A number format leaves";
// The form for several formats, with the count as an integer.
inline constexpr const char* rsNumFormatsLeave = "%d number formats leave";
inline constexpr const char* rsRowStyleNotFound = "Row style not found.";
inline constexpr const char* rsNoSuchChart = "no such chart";
// A save of the workbook leaves the trendline out.
inline constexpr const char* rsTrendlineKindNotSupported =
    "Trendline kind \"%s\" not supported; the series is read without it.";
inline constexpr const char* rsUnknownChartAxis = "[WriteChartAxis] Unknown axis";
inline constexpr const char* rsUnsupportedGradientStyle = "Unsupported gradient style";

// Reading and writing the parts of the package.
inline constexpr const char* rsCFRuleSkipped =
    "Conditional format of %s: the rule \"%s\" cannot be read and is left out.";
inline constexpr const char* rsPictureNotInPackage =
    "The picture \"%s\" is not in the package and is left out.";
inline constexpr const char* rsObjectNotInPackage =
    "The chart object \"%s\" is not in the package and is left out.";
inline constexpr const char* rsChartAxisUnknown = "Unknown chart axis.";
inline constexpr const char* rsUnknownSeriesType = "Unknown/unsupported series type.";
// The chart's number comes first, as an integer, and the reason second, as text.
inline constexpr const char* rsChartNotWritten = "The chart %d could not be written and is left out: %s";

}  // namespace celvane
