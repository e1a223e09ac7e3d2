#pragma once
// Messages of the binary Excel readers and writers.

namespace celvane {

inline constexpr const char* rsIncorrectFileHeader = "Incorrect file header.";
inline constexpr const char* rsRecordStructureError = "File structure error in %s record, position %d.";
inline constexpr const char* rsHyperlinkKindNotRead =
    "The hyperlink of %s uses a kind of link that is not read.";
inline constexpr const char* rsHyperlinkNoTarget =
    "The hyperlink of cell %s has no target and was not written.";
inline constexpr const char* rsHyperlinkTooLong =
    "The hyperlink of cell %s is too long for this file format and was not written.";
inline constexpr const char* rsSSTIndexOutOfRange = "Index %d in SST out of range (0-%d).";
inline constexpr const char* rsDocPropertiesDamaged =
    "The document properties of the file are damaged (%s); only those before the damage are read.";
inline constexpr const char* rsUndefinedRecordIndex =
    "The file refers to the %s %d, which it does not define; the default is used instead.";
inline constexpr const char* rsPasswordRemovedHashing =
    "Password removed (Hashing algorithm not compatible with Excel)";
inline constexpr const char* rsPasswordRemovedNotValid = "Password removed (Not valid).";
inline constexpr const char* rsBIFF2OneWorksheet =
    "An Excel 2.1 file holds one worksheet; these were not written: %s.";
inline constexpr const char* rsBIFF2NumFormatLimit =
    "Excel 2.1 files hold 64 number formats; cells with a later format show the general one.";
inline constexpr const char* rsPasswordRemovedNotMatching =
    "Password removed (BIFF2 requires matching workbook and worksheet passwords)";
inline constexpr const char* rsFormulaKeptAsValue =
    "Formulas that could not be read keep the values stored in the file";
inline constexpr const char* rsFormulaReadAborted = "The formula in cell %s!%s could not be read.";

}  // namespace celvane
