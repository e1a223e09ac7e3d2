/*
 * Constant message texts for worksheet names, sheet selection, units, cell formats and fonts; the
 * two about names each take one string, the rest are complete as they stand.
 */
#pragma once
// Messages of the workbook and worksheet structure.

namespace celvane {

inline constexpr const char* rsDuplicateWorksheetName = "Duplicate worksheet \"%s\".";
inline constexpr const char* rsInvalidWorksheetName = "\"%s\" is not a valid worksheet name.";
inline constexpr const char* rsWorksheetNotInWorkbook =
    "[TsWorkbook.SelectSheet] Worksheet does not belong to the workbook";
inline constexpr const char* rsUnitNotSupported = "Unit not supported.";
inline constexpr const char* rsNoFormatItems = "[TsWorkbook.GetPointerToCellFormat]: No format items.";
inline constexpr const char* rsInvalidFontIndex = "Invalid font index";

}  // namespace celvane
