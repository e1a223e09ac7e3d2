/*
 * Supplies the texts for opening, checking and saving workbooks, as inline constants shared by the
 * sources that include them. Some are complete sentences, others are templates whose %s and %d
 * must be filled with arguments of the matching type, in the order in which the placeholders
 * stand. A change to a template's placeholders therefore has to be made together with the calls
 * that format it.
 */
#pragma once
// Messages of the format registry, the reader and writer bases, and workbook reading and writing.

namespace celvane {

inline constexpr const char* rsUnsupportedReadFormat =
    "Tried to read a spreadsheet using an unsupported format";
inline constexpr const char* rsUnsupportedWriteFormat =
    "Tried to write a spreadsheet using an unsupported format";
inline constexpr const char* rsFileNotFound = "File \"%s\" not found.";
inline constexpr const char* rsFileIsEmpty = "The file \"%s\" is empty.";
// Both arguments are strings, so a swap would go unnoticed by type: the refused name comes first,
// the name given instead second.
inline constexpr const char* rsSheetRenamedOnRead =
    "The sheet name \"%s\" cannot be used here; the sheet is named \"%s\".";
inline constexpr const char* rsFileAlreadyExists = "File \"%s\" already exists.";
inline constexpr const char* rsReaderNotFound = "Reader not found for file \"%s\"";
inline constexpr const char* rsInvalidSpreadsheetFile = "\"%s\" is not a valid spreadsheet file";
// This text and the next two tell apart what an unopened file looks like: a ZIP package, a
// compound document or other binary data. The first two say "seems" because both containers also
// hold files that are not spreadsheets.
inline constexpr const char* rsUnreadableZipPackage =
    "\"%s\" seems to be a ZIP package (as .xlsx and .ods files are), but no reader could open it.";
inline constexpr const char* rsUnreadableCompoundFile =
    "\"%s\" seems to be a compound document (as .xls files are), but no reader could open it.";
inline constexpr const char* rsUnreadableBinaryFile =
    "\"%s\" holds binary data, not text, and no reader could open it.";
inline constexpr const char* rsInvalidExtension =
    "Attempting to save a spreadsheet by extension, but the extension %s is not valid.";
inline constexpr const char* rsPasswordRequired = "Password required to open this workbook.";
inline constexpr const char* rsFileEncrypted = "File is encrypted.";
// The workbook's own count comes first and the format's limit second: 70000 and 65536 read as
// 70000 rows present, 65536 supported. The column text below keeps the same order.
inline constexpr const char* rsMaxRowsExceeded =
    "This workbook contains %d rows, but the selected file format does not support more than %d rows.";
inline constexpr const char* rsMaxColsExceeded =
    "This workbook contains %d columns, but the selected file format does not support more than %d columns.";
// Unlike the other templates here, this one numbers its arguments: %0:s takes the first, the sheet
// name, and %1:d the second, the length limit. The formatter must understand that indexed form.
inline constexpr const char* rsWriteError_WorksheetNameTooLong =
    "File cannot be written because the name of worksheet \"%0:s\" is too long (max %1:d characters).";
// Takes three arguments in this order: the long name, the limit in characters, the shortened name.
inline constexpr const char* rsSheetNameFromFileShortened =
    "The sheet named after the file, \"%s\", is longer than the %d characters this format allows; "
    "it is now named \"%s\".";
inline constexpr const char* rsUserFormatReadFromFile =
    "[TsWorkbook.ReadFromFile] Don't call this method for user-provided file formats.";
inline constexpr const char* rsUserFormatWriteToFile =
    "[TsWorkbook.WriteToFile] Don't call this method for user-provided file formats.";
inline constexpr const char* rsVirtualModeNoReadHandler =
    "[TsWorkbook.PrepareBeforeReading] Event handler \"OnReadCellData\" required for virtual mode.";
inline constexpr const char* rsVirtualModeNoWriteHandler =
    "[TsWorkbook.PrepareBeforeWriting] At least one sheet must have an event handler \"OnWriteCellData\" for "
    "virtual mode.";
inline constexpr const char* rsFormatAlreadyRegistered =
    "[RegisterSpreadFormat] Spreadsheet format is already registered.";
inline constexpr const char* rsFormatExtensionsNeeded =
    "[RegisterSpreadFormat] File extensions needed for registering a file format.";
inline constexpr const char* rsFormatNameMissing =
    "[RegisterSpreadFormat] File format name is not specified.";
inline constexpr const char* rsAllSpreadsheetFiles = "All spreadsheet files";
inline constexpr const char* rsAllExcelFiles = "All Excel files";
inline constexpr const char* rsFiles = "files";
inline constexpr const char* rsCannotCreateFile = "Unable to create file \"%s\"";
// The second argument is the reason. The template adds the closing full stop itself, so a reason
// that ends in one would show two.
inline constexpr const char* rsSaveFailed = "The file \"%s\" could not be saved: %s.";
inline constexpr const char* rsReadOnlyFile = "The file \"%s\" is read-only; it is not replaced.";
inline constexpr const char* rsBufStreamSizeNotAllowed = "Setting the TBufStream.Size is not allowed.";

// Names of constants or formulas that a format cannot hold, or a reader cannot take.
inline constexpr const char* rsNameOverWhatIsNotKept =
    "The name \"%s\" refers to tables or other files, which this program does not keep; it was left out.";
inline constexpr const char* rsNameNotRead =
    "The name \"%s\" stands for a formula that this program cannot read; it was left out.";
inline constexpr const char* rsNameNotWritten =
    "The name \"%s\" stands for a formula that this file format cannot hold; it was left out.";
// The count precedes the list of names: 2 and "Rate, Tax" end the text with "(2 names: Rate,
// Tax)".
inline constexpr const char* rsFormulaNamesNotWritten =
    "Names that stand for a constant or a formula are not saved in this file format (%d names: %s)";

// The lines FlushCellProblems logs: a problem and its cells.
inline constexpr const char* rsCellProblemInCell = "%s (cell %s)";
// For several cells with all of them listed: a problem, 3 and "A1, B2, C3" give "(3 cells: A1, B2,
// C3)" after the problem.
inline constexpr const char* rsCellProblemInCells = "%s (%d cells: %s)";
// For a shortened list: the first number is the total and the last one the cells left unlisted, as
// in "(12 cells: A1, A2 and 10 more)".
inline constexpr const char* rsCellProblemInMoreCells = "%s (%d cells: %s and %d more)";

}  // namespace celvane
