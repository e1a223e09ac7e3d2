#pragma once
// Messages of the spreadsheet controls.

namespace celvane {

inline constexpr const char* rsIllegalFormatID = "Illegal ID for built-in format ID";
inline constexpr const char* rsNotPreparedToBeListener =
    "[TsWorkbookSource.NotifyListeners] Class %s is not prepared to be a spreadsheet listener.";
inline constexpr const char* rsNotPreparedForListening = "Class %s not prepared for listening.";
inline constexpr const char* rsSourceDestOverlapping =
    "Source and destination selections are overlapping. Operation aborted.";
inline constexpr const char* rsNoSpreadsheetDataInClipboard = "No appropriate spreadsheet data in clipboard";
inline constexpr const char* rsPasswordRequiredCaption = "Password required to open workbook";
inline constexpr const char* rsPasswordPrompt = "Password";
inline constexpr const char* rsDefaultSheetName = "Sheet%d";
inline constexpr const char* rsOperationExceedsRowCount =
    "This operation at index %d exceeds the range of defined grid rows (%d).";
inline constexpr const char* rsOperationExceedsColCount =
    "This operation at index %d exceeds the range of defined grid columns (%d).";
inline constexpr const char* rsIncorrectParamsForGetBorderStyle =
    "[TsCustomWorksheetGrid] Incorrect col/row for GetBorderStyle.";

}  // namespace celvane
