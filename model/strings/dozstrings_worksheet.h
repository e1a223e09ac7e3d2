#pragma once
// Messages of calculating, sorting and searching a worksheet.

namespace celvane {

// A read logs it once for all the cells it meets (TsBasicWorkbook::AddCellProblem).
inline constexpr const char* rsFormulaNotRead =
    "Formulas that could not be read keep the values stored in the file: %s";
inline constexpr const char* rsKeptFormulaNoTree =
    "The formula is kept as the text of the file it was read from and cannot be calculated.";
inline constexpr const char* rsNoFormula = "CalcFormula: no formula specified.";
inline constexpr const char* rsUnknownCalcFailure =
    "Unknown failure when calculating worksheet formula in cell %s";
inline constexpr const char* rsCannotSortMerged =
    "The cell range cannot be sorted because it contains merged cells.";
inline constexpr const char* rsInvalidRegularExpression = "Invalid regular expression at offset %d: %s";
inline constexpr const char* rsInvalidRegExReplacement = "Invalid replacement for a regular expression: %s";
inline constexpr const char* rsConfirmReplacementNeeded =
    "[TsSearchEngine.ExecReplace] OnConfirmReplacement handler needed.";

}  // namespace celvane
