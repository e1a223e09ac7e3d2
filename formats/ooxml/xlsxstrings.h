/*
 * Holds the message texts for reading and writing xlsx packages, most of them saying what was
 * wrong and what happens to the affected content. Many are printf-style patterns, so the number,
 * order and type of their placeholders are an agreement with the code that fills them in;
 * rewording a text must keep all three. The constants are inline, so several source files can
 * include the header and share one definition.
 */
#pragma once
// Messages of the xlsx reader and writer.

namespace celvane {

// The placeholder takes the whole reason and a semicolon follows, so the reason reads best without
// a full stop of its own.
inline constexpr const char* rsChartPartLeftOut = "%s; that chart is left out.";
inline constexpr const char* rsNoChartPart = "The package has no chart part %s; that chart is left out.";
// Takes the part name, then the reason. Here the chart stays but is empty, whereas the two
// messages above drop it.
inline constexpr const char* rsChartPartUnreadable =
    "The chart part %s cannot be read: %s; that chart is left empty.";
// A save of the workbook leaves the trendline out.
inline constexpr const char* rsTrendlineMovingAverageNotSupported =
    "Trendline kind \"movingAvg\" not supported; the series is read without it.";
inline constexpr const char* rsErrorBarStdDevNotSupported = "Error bar kind \"stdDev\" not supported";
inline constexpr const char* rsErrorBarStdErrNotSupported = "Error bar kind \"stdErr\" not supported.";
inline constexpr const char* rsAxesRotatedOnlyInBarCharts = "Axes can be rotated only in bar charts.";
inline constexpr const char* rsChartSheetsReadAsWorksheets =
    "Chart sheets are read as empty worksheets with their charts over them; that they are chart sheets, and "
    "their own page setup and view, are not kept: %s.";
inline constexpr const char* rsDocPropertiesLeftOut = "%s; the document properties in it are left out.";
inline constexpr const char* rsInvalidLocalSheetID = "Invalid localSheetID in \"definedName\" node";
inline constexpr const char* rsPrintLayoutNameWithoutSheet = "No localSheetID found for defined name \"%s\"";
inline constexpr const char* rsNoSheetPart =
    "The package has no part %s for sheet \"%s\"; the sheet is empty.";
// Takes the reason first and the sheet name second; the next message has the part name in the
// first place.
inline constexpr const char* rsChartSheetLeftEmpty = "%s; chart sheet \"%s\" is left empty.";
inline constexpr const char* rsNoChartSheetPart =
    "The package has no part %s for chart sheet \"%s\"; the sheet is empty.";
inline constexpr const char* rsNoSSTIndex =
    "Error reading cell %s: Failure to extract SST index from value \"%s\"";
// The index is a %d and needs an integer argument, unlike the texts around it, which take only
// strings.
inline constexpr const char* rsNoSharedString = "Error reading cell %s: there is no shared string %d.";
// The value comes before the cell here, the reverse of the neighbouring messages. Both are
// strings, so swapped arguments would still compile and only the text would be wrong.
inline constexpr const char* rsUnknownErrorValue = "Unknown error value \"%s\" in cell %s was read as #N/A.";
inline constexpr const char* rsCellNoDate = "Error reading cell %s: Failure to convert \"%s\" to a date.";
inline constexpr const char* rsCellNoNumber = "Error reading cell %s: Failure to convert \"%s\" to number.";
// The first number is an index and the second a count. Indexes start at 0, so with 10 formats
// defined the last valid one is 9, and a reference to 10 correctly reads as format 10 against 10
// defined.
inline constexpr const char* rsUndefinedCellFormat =
    "The file refers to the cell format %d, but its styles define %d; the default format is used instead.";
inline constexpr const char* rsMergedRangeInvalid =
    "The merged range \"%s\" of sheet \"%s\" is not a cell range.";
inline constexpr const char* rsCommentsLeftOut = "%s; the comments of sheet \"%s\" are left out.";
inline constexpr const char* rsNoCommentsPart =
    "The package has no part %s for the comments of sheet \"%s\".";
inline constexpr const char* rsPropertyNoDate =
    "The document property %s \"%s\" is not a date and is not read.";
// The number of colours comes before the number of points; both are integers, so a swap would go
// unnoticed by the compiler.
inline constexpr const char* rsColorRangeLevelsMismatch =
    "The colour scale of %s has %d colours for %d points; it is left out.";
// Four strings in this order: the kind of rule, its range, the formula and the place used instead.
inline constexpr const char* rsCFFormulaPoint =
    "The %s of %s has a point given by the formula %s, which is not kept; it stands at %s instead.";
inline constexpr const char* rsDataBarsValueNeeded =
    "The data bar of %s has a %s of a number, percent or percentile without a value; it runs from the "
    "lowest number to the highest instead.";
inline constexpr const char* rsDrawingLeftOut = "%s; the objects of that drawing are left out.";
inline constexpr const char* rsNoDrawingPart =
    "The package has no part %s for the drawing of sheet \"%s\"; its objects are left out.";
// There is no full stop after the last placeholder because the reason brings its own: with
// rsImageHasNoSize the text ends in "is left out: it has no size."
inline constexpr const char* rsHeaderFooterImageLeftOut =
    "The header/footer image %s of sheet \"%s\" is left out: %s";
inline constexpr const char* rsNoImagePart = "The package has no image part %s; its picture is left out.";
inline constexpr const char* rsUnknownEncryptionAlgorithm =
    "Found unknown encryption algorithm \"%s\" for %s protection";
inline constexpr const char* rsUnsupportedPatternNode = "ReadFills: Unsupported pattern node %s";
// Takes the kind of item as a word and then its index, as in "the font 7".
inline constexpr const char* rsStylesUndefinedIndex =
    "The styles refer to the %s %d, which they do not define; the default is used instead.";

// The encrypted packages.
inline constexpr const char* rsSHA1NotAvailable = "SHA-1 is not available";
inline constexpr const char* rsSHA1Failed = "SHA-1 failed";
inline constexpr const char* rsEncryptionInfoTooShort = "EncryptionInfo stream is too short";
inline constexpr const char* rsEncryptionInfoNotFound = "EncryptionInfo stream not found.";
inline constexpr const char* rsCompoundFileUnreadable =
    "The file is a compound file, as a password-protected workbook is, but it cannot be read: %s";
// The parts of the package as they are read.
inline constexpr const char* rsDefectiveStructure = "Defective internal structure of %s file.";
// Takes attribute, value and element, in the same order as the next message. The two differ in
// strictness: 1.5 is a number but not a whole one.
inline constexpr const char* rsAttributeNotWholeNumber =
    "The attribute %s=\"%s\" of the element \"%s\" is not a whole number.";
inline constexpr const char* rsAttributeNotNumber =
    "The attribute %s=\"%s\" of the element \"%s\" is not a number.";
inline constexpr const char* rsPartHoldsNoElement = "The part holds no XML element.";
// An element is still open when the part ends; the next message is the opposite case, an end tag
// with nothing left to close.
inline constexpr const char* rsPartEndsInsideElement = "The part ends inside the element \"%s\".";
inline constexpr const char* rsEndTagClosesNothing = "The end tag \"%s\" closes no element that is open.";
inline constexpr const char* rsElementsTooDeep = "The elements are nested too deeply.";
inline constexpr const char* rsPartEndsInSheetData = "The part ends inside sheetData.";
inline constexpr const char* rsSheetDataTooDeep = "The elements in sheetData are nested too deeply.";
// For an end tag that meets no open element; the next message is for one that meets an open
// element of another name, such as a v element met by the end tag of c.
inline constexpr const char* rsSheetDataEndTagUnopened = "The end tag \"%s\" in sheetData has no start tag.";
inline constexpr const char* rsSheetDataElementClosedBy = "An element in sheetData is closed by \"%s\".";
inline constexpr const char* rsRowHeightNotNumber = "The row height \"%s\" is not a number.";
inline constexpr const char* rsCellStyleNotWholeNumber = "The style \"%s\" of cell %s is not a whole number.";
inline constexpr const char* rsSharedFormulaIndexNotWholeNumber =
    "The shared formula index \"%s\" of cell %s is not a whole number.";
inline constexpr const char* rsStyleNotWholeNumber = "The style \"%s\" is not a whole number.";
// Takes the margin's name, its value and the reason, which has to bring its own full stop.
inline constexpr const char* rsPageMarginUnreadable = "The page margin %s=\"%s\": %s";
// Why a header or footer image is left out (rsHeaderFooterImageLeftOut), besides rsUnitNotSupported.
inline constexpr const char* rsImageHasNoSize = "it has no size.";
// The charts as they are written.
inline constexpr const char* rsChartPartNotWritten = "Chart %d is not written: %s";
inline constexpr const char* rsUnsupportedErrorBarKind = "Unsupported %s error bar kind";

// Why an encrypted workbook cannot be opened; rsEncryptionInfoError comes before the reason
// when the EncryptionInfo stream cannot be used.
inline constexpr const char* rsEncryptionInfoError = "Error when initializing Encryption Info: ";
inline constexpr const char* rsAgileEncryption =
    "This workbook uses agile encryption, which is not supported.";
inline constexpr const char* rsWrongPassword = "Wrong password";

}  // namespace celvane
