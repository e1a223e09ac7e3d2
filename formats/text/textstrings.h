/*
 * Holds message texts as inline constants, so that all sources including them share one object for
 * each. Texts with %s or %d are patterns whose arguments are matched by position, as when the wiki
 * table reader passes its two limits to AddErrorMsgFmt. A change to the number, order or kind of
 * the placeholders therefore has to be made together with the calls that fill them.
 */
#pragma once
// Messages of the text format readers and writers (CSV, HTML, SYLK, wiki
// tables, Excel 2003 XML).

namespace celvane {

// The argument is the plural noun itself: with "rows" it reads "The file has more rows than a
// sheet can take".
inline constexpr const char* rsMoreThanASheetTakes =
    "The file has more %s than a sheet can take; the rest was not read.";
inline constexpr const char* rsCSVOneSheetWritten =
    "A CSV file holds one sheet: only the sheet \"%s\" was saved, the other %d were not.";
// The singular has its own text, because the one above would give "the other 1 were not". It takes
// the sheet name only, without a count.
inline constexpr const char* rsCSVOneOfTwoSheetsWritten =
    "A CSV file holds one sheet: only the sheet \"%s\" was saved, the other one was not.";
inline constexpr const char* rsHTMLTableNotFound = "Requested table not found, or no tables in html file";
// The wiki table reader fills in its row limit first and its column limit second.
inline constexpr const char* rsCellsBeyondRowOrColumn = "Cells beyond row %d or column %d were not read.";
inline constexpr const char* rsHTMLSpanNotWhole = "The %s \"%s\" is no whole number; 1 is taken.";
inline constexpr const char* rsHTMLCellProblem = "Cell %s: %s";
// Takes three arguments, the last one the row, whereas the next text has no place for the row and
// takes two.
inline constexpr const char* rsSYLKFormatRowOutside = "line %d, %s\": row %d  is outside range.";
inline constexpr const char* rsSYLKRowOutside = "line%d, \"%s\": row is outside range.";
inline constexpr const char* rsSYLKFormatColOutside = "line%d, \"%s\": column %d is outside range.";
inline constexpr const char* rsSYLKColOutside = "line %d, %s\": column is outside range.";
inline constexpr const char* rsSYLKReferencePastSheet =
    "Formulas whose references lie past the sheet's last row or column read them as #REF!";
// Three arguments: the line number and two texts, the second being the number format.
inline constexpr const char* rsSYLKUnknownNumFormat =
    "line %d, \"%s\": number format %s does not exist; the general format is used.";
inline constexpr const char* rsXMLPropertyNoDate = "Document property %s \"%s\" is no date.";
inline constexpr const char* rsXMLCFRangeUnreadable = "Conditional format range %s not readable";
inline constexpr const char* rsXMLCFNoRange = "Missing cell range for conditional formatting.";
inline constexpr const char* rsXMLCFNoCondition = "No condition given in conditional format.";
inline constexpr const char* rsInvalidPrintRange = "Invalid print range.";
// Five arguments: the sheet name, the two limits, then the position of the cell, with the row
// before the column both times.
inline constexpr const char* rsXMLCellsBeyondSheet =
    "Sheet \"%s\": cells beyond row %d or column %d were not read (cell in row %d, column %d).";
// Sheet and cell are separate arguments joined by the exclamation mark, as in Sheet1!B3.
inline constexpr const char* rsXMLRichTextUnreadable =
    "Cell %s!%s: the rich-text formatting could not be read.";
inline constexpr const char* rsXMLCFExpressionError = "Error in CF Expression %s";
inline constexpr const char* rsXMLCFRuleNotSupported =
    "Conditional formatting rule %s not supported by Excel 2003 XML.";
inline constexpr const char* rsXMLCFConditionNotSupported =
    "Conditional formatting rule \"%s\" not supported by Excel 2003 XML.";
inline constexpr const char* rsCSVNotUTF8 = "The text is not UTF-8: it is read again in another encoding.";
inline constexpr const char* rsConvertedTextReadFromStart =
    "A converted text can only be read from its start";
inline constexpr const char* rsConvertedTextWrittenInOrder = "A converted text can only be written in order";
inline constexpr const char* rsCSVFieldTooLong = "A field of the file is too long for a cell.";
// Three arguments; the last is the text that could not be read as a number.
inline constexpr const char* rsSYLKInvalidNumber = "line %d, \"%s\": \"%s\" is an invalid float";
inline constexpr const char* rsSYLKNoWorksheet = "[TsSYLKWriter.WriteToStream] Non-existing worksheet.";
// Thrown as it stands by TokenizeString when something other than a blank comes before the first
// pipe of a line.
inline constexpr const char* rsWikiTableWrongChar = "[TWikiTableTokenizer.TokenizeString] Wrong char!";

// Excel 2003 XML workbooks.
inline constexpr const char* rsExcelXMLName = "Excel XML";
inline constexpr const char* rsXMLUnknownEncoding =
    "The XML document is in an unknown text encoding (\"%s\").";
inline constexpr const char* rsXMLNoWorkbookRoot =
    "This is no Excel 2003 XML workbook: its root element is <%s>.";
inline constexpr const char* rsXMLInvalidIndex = "Invalid %s index \"%s\".";
// Sheet, cell and the offending text, in this order.
inline constexpr const char* rsXMLCellNoNumber = "Cell %s!%s: \"%s\" is no number.";
inline constexpr const char* rsXMLFormulaKeptAsValue =
    "Formulas that could not be read keep the values stored in the file: %s";
inline constexpr const char* rsXMLContentTypeError = "Content type error in cell %s";
inline constexpr const char* rsXMLWriteFormulaCalculated = "WriteFormula called for calculated cell.";
// This text and the next have no placeholders and need no formatting.
inline constexpr const char* rsXMLHorAlignmentUnknown =
    "[TsSpreadXMLWriter.WriteStyle] Horizontal alignment cannot be handled.";
inline constexpr const char* rsXMLVertAlignmentUnknown =
    "[TsSpreadXMLWriter.WriteStyle] Vertical alignment cannot be handled.";

}  // namespace celvane
