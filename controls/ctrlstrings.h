/*
 * Holds the user-visible texts of the spreadsheet controls as compile-time constants, so that
 * painting, action and printing code share one wording. Being inline, each is one object across
 * the program however many sources include the header. Some are shown as they stand; others are
 * formats with printf-style placeholders, whose arguments must match in number, order and type.
 * Changing a placeholder here therefore means changing the code that fills it.
 */
#pragma once
// Messages of the spreadsheet controls.
#include "model/strings/dozstrings_edit.h"

namespace celvane {

// Before the R² of a chart's trendline.
inline constexpr const char* rsTrendlineRSquare = "R² = ";
inline constexpr const char* rsIllegalFormatID = "Illegal ID for built-in format ID";
inline constexpr const char* rsNotPreparedToBeListener =
    "[TsWorkbookSource.NotifyListeners] Class %s is not prepared to be a spreadsheet listener.";
inline constexpr const char* rsNotPreparedForListening = "Class %s not prepared for listening.";
inline constexpr const char* rsSourceDestOverlapping =
    "Source and destination selections are overlapping. Operation aborted.";
inline constexpr const char* rsNoSpreadsheetDataInClipboard = "No appropriate spreadsheet data in clipboard";
inline constexpr const char* rsPasswordRequiredCaption = "Password required to open workbook";
inline constexpr const char* rsPasswordPrompt = "Password";
inline constexpr const char* rsSavedWithoutPassword =
    "This workbook was opened from a password-protected file; it is saved without a password.";
// The sheet's number replaces %d, so 3 gives "Sheet3"; without the placeholder different numbers
// would give the same name.
inline constexpr const char* rsDefaultSheetName = "Sheet%d";
// The index goes first, then the row count: 12 and 10 read "index 12 exceeds ... rows (10)". Both
// are integers, so swapped arguments would go unnoticed by the compiler.
inline constexpr const char* rsOperationExceedsRowCount =
    "This operation at index %d exceeds the range of defined grid rows (%d).";
inline constexpr const char* rsOperationExceedsColCount =
    "This operation at index %d exceeds the range of defined grid columns (%d).";
inline constexpr const char* rsIncorrectParamsForGetBorderStyle =
    "[TsCustomWorksheetGrid] Incorrect col/row for GetBorderStyle.";
inline constexpr const char* rsNoValidHyperlinkInternal = "The hyperlink \"%s\" is not a valid cell address.";
inline constexpr const char* rsWorksheetNotFound = "Worksheet \"%s\" not found.";
inline constexpr const char* rsStdHyperlinkTooltip =
    "Hold the left mouse button down for a short time to activate the hyperlink.";
// The closing line break puts whatever is appended to the hint on a line of its own.
inline constexpr const char* rsHyperlinkHint = "Hyperlink: %s\r\n";
inline constexpr const char* rsOpenOtherTarget = "Open \"%s\"?";
// Takes two strings: the paragraph that opens the question, then the corrected formula, which
// stands on its own line.
inline constexpr const char* rsOfferCorrectedFormula =
    "%s\n\nThe formula would read with a closing character added:\n%s\n\nTake this correction?";
inline constexpr const char* rsFormulaHidden = "(Formula hidden)";
inline constexpr const char* rsCellEditProtected =
    "This cell is protected from editing. Unlock worksheet protection before continuing.";

// The spreadsheet actions.
inline constexpr const char* rsWorksheetNameMaskNoPlaceholder =
    "Worksheet name mask must contain a %d place-holder.";
inline constexpr const char* rsZoomFactorZero = "Zoomfactor cannot be 0.";
inline constexpr const char* rsOneWorksheetAtLeast = "The workbook must contain at least 1 worksheet";
inline constexpr const char* rsDeleteWorksheetQuery = "Do you really want to delete worksheet \"%s\"?";
inline constexpr const char* rsRenameWorksheet = "Rename worksheet";
inline constexpr const char* rsNewWorksheetName = "New worksheet name";
inline constexpr const char* rsNewCommentFor = "New comment for cell %s";
inline constexpr const char* rsEditCommentFor = "Edit comment for cell %s";
inline constexpr const char* rsNewHyperlinkFor = "New hyperlink for cell %s";
inline constexpr const char* rsEditHyperlinkFor = "Edit hyperlink for cell %s";
inline constexpr const char* rsHyperlinkTarget = "Target";
inline constexpr const char* rsLineStyleNotSupported = "[TsActionBorders] Linetype not supported.";

// Printed pages.
inline constexpr const char* rsPrintedCommentCell = "Cell: %s";
// The comment belongs in the argument, not in the format itself, where a % typed by the user would
// be read as a placeholder.
inline constexpr const char* rsPrintedCommentText = "Comment: %s";
inline constexpr const char* rsPdfNotWritten = "The PDF file \"%s\" could not be written.";

// Takes the typed text as a string, then the lower and upper limits as doubles; %g drops trailing
// zeros, so 1.0 shows as 1 and 10.5 stays 10.5.
inline constexpr const char* rsFontSizeRefused =
    "\"%s\" is no font size: type a number from %g to %g points.";

// The inspector's mark of a line that opens a list of its own.
inline constexpr const char* rsMore = "(dblclick for more...)";

}  // namespace celvane
