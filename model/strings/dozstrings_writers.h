#pragma once
// Messages of the cell writers.

namespace celvane {

inline constexpr const char* rsInvalidNumberFormat = "Trying to use an incompatible number format.";
inline constexpr const char* rsNoValidNumberFormatString = "No valid number format string (%s).";
inline constexpr const char* rsInvalidDateTimeFormat = "Trying to use an incompatible date/time format (%s).";
inline constexpr const char* rsInvalidCurrencyFormat =
    "[TsWorksheet.WriteCurrency] ANumFormat can only be nfCurrency or nfCurrencyRed";
// A save logs it once for all the cells it meets (TsBasicWorkbook::AddCellProblem).
inline constexpr const char* rsFormulaSavedAsValue =
    "Formulas saved as their values, since this file format cannot hold them: %s";
inline constexpr const char* rsKeptFormulaAsValue =
    "Formulas kept as the text of the file they were read from are saved as their values, since this "
    "file format cannot hold that text";
inline constexpr const char* rsKeptFormulaNeedsWhatIsNotKept =
    "Formulas that use tables, other files or array ranges are saved as their values, since this program "
    "does not keep what they refer to";

// An OpenDocument save, of number formats with "_)" or "?".
inline constexpr const char* rsBlankRoomsNotKept =
    "%s the room of a character (\"_)\") or of a digit (\"?\") blank, which this file format cannot "
    "hold: it saves a blank for the character and no room for the digit.";

// What the format writers say of a cell they cannot write as it is.
inline constexpr const char* rsTruncatedInCell =
    "Text value exceeds the %d character limit in cell %s and has been truncated.";
inline constexpr const char* rsInvalidCharactersInCell = "Invalid character(s) in cell %s.";

}  // namespace celvane
