/*
 * Holds constant texts for formats a cell writer rejects and for content a file format can only
 * save changed or not at all. Several come as a pair, one text for a single case and one for many,
 * because the sentence itself changes and not just a number in it. Code that fills a pattern has
 * to pick the form first, since the two forms of a pair can differ in the number of their
 * arguments.
 */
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
// Without a placeholder, unlike the text above: the wording stands for all such cells and names
// none of them.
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
// Both forms take one string, the subject that cannot be held; they differ only in "it" and
// "them".
inline constexpr const char* rsLeftOutOne = "This file format cannot hold %s; the save leaves it out.";
inline constexpr const char* rsLeftOutMany = "This file format cannot hold %s; the save leaves them out.";
// Takes one string, the place of the text.
inline constexpr const char* rsCellLineBreakCRLFOne =
    "A cell text holds a line break of a carriage return and a line feed (in %s); this file format keeps it "
    "as a line feed.";
// Takes two strings in this order: the counted subject that opens the sentence, then the first
// place. With "3 cell texts" and "B2" it begins "3 cell texts hold a line break" and names B2 as
// the first.
inline constexpr const char* rsCellLineBreakCRLFMany =
    "%s hold a line break of a carriage return and a line feed (the first in %s); this file format keeps "
    "each as a line feed.";
inline constexpr const char* rsCommentCarriageReturnOne =
    "A comment holds a carriage return (in %s); this file format keeps its line breaks as line feeds.";
inline constexpr const char* rsCommentCarriageReturnMany =
    "%s hold carriage returns (the first in %s); this file format keeps their line breaks as line feeds.";
inline constexpr const char* rsLoneCarriageReturnOne =
    "A cell text holds a carriage return without a line feed (in %s); this file format keeps it as a line "
    "break.";
inline constexpr const char* rsLoneCarriageReturnMany =
    "%s hold a carriage return without a line feed (the first in %s); this file format keeps each as a line "
    "break.";
inline constexpr const char* rsHiddenNameShownOne =
    "The hidden name %s is saved as a name that shows, since this file format cannot hide a name.";
// The subject comes first and the first name second, as in the other plural forms.
inline constexpr const char* rsHiddenNameShownMany =
    "%s (the first %s) are saved as names that show, since this file format cannot hide a name.";

}  // namespace celvane
