// One small workbook per feature, saved to every format that holds a workbook
// and read back: it comes back equal, or the save's log says what the format
// leaves out. With CELVANE_ROUNDTRIP_OUT set the saved files, what they must
// show and the values they must hold are written there, for the checks in
// tests/data/roundtrip/ (libreoffice_check.py, peer_readers_check.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formats/biff/xlsbiff2.h"
#include "formats/biff/xlsbiff5.h"
#include "formats/biff/xlsbiff8.h"
#include "formats/ods/dozOpenDocument.h"
#include "formats/ooxml/xlsxooxml.h"
#include "formats/text/xlsxml.h"
#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozConditionalFormat.h"
#include "model/dozUtils.h"
#include "model/numformat/dozNumFormat.h"
#include "model/roDadovedirad.h"
#include "runtime/FormatSettings.h"
#include "runtime/StrUtils.h"
#include "runtime/Streams.h"

namespace celvane::testing {
namespace {

struct TFormat {
  const char* Name;
  const char* Extension;
  TsSpreadFormatID (*Id)();
  bool NamesSheets = true;
  // In mm, what a column of the default width may differ by: a default width
  // of whole characters is off by up to half of one.
  double DefaultWidthSlack = 0;
};

struct TFeature {
  const char* Name;
  void (*Build)(TsWorkbook&);
  // By format name: the line of the save's log that says the format leaves the
  // feature out; a format not named keeps it.
  std::vector<std::pair<std::string, std::string>> LeftOut;
  // A line that every save's log holds while the workbook still reads back
  // equal (a formula saved as its value keeps its value, format and merge).
  std::string Said = {};
};

void Widths(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Widths");
  for (uint32_t c = 0; c <= 5; ++c) sheet->WriteNumber(0, c, c + 1);
  sheet->WriteDefaultColWidth(20, suMillimeters);
  sheet->WriteColWidth(1, 35, suMillimeters);
  sheet->WriteColWidth(3, 9.5, suMillimeters);
  sheet->WriteColWidth(4, 60, suMillimeters);
}

void CarriageReturns(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Texts");
  sheet->WriteText(0, 0, "one\r\ntwo");
  sheet->WriteText(0, 1, "_x000D_ as text");
}

void Comments(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Notes");
  sheet->WriteNumber(0, 0, 1);
  sheet->WriteCommentAt(0, 0, "typed\nlines");
  sheet->WriteCommentAt(1, 1, "plain", "Ann");
}

void DateFormats(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Dates");
  sheet->WriteDateTimeWithFormat(0, 0, EncodeDate(2007, 4, 9), nfCustom, "mm/dd/yyyy");
  sheet->WriteDateTimeWithFormat(1, 0, EncodeDate(2007, 4, 9) + 0.75, nfCustom, "mm/dd/yyyy h:mm");
  sheet->WriteDateTimeWithFormat(2, 0, EncodeDate(2024, 12, 31), nfShortDate);
}

// Date-times before the epoch, with a time of day, and the epoch itself.
void NegativeDates(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Before");
  const double values[] = {-1.2, -12344.6789, -0.25, 0, -36521.75};
  for (uint32_t row = 0; row < std::size(values); ++row)
    sheet->WriteDateTimeWithFormat(row, 0, values[row], nfCustom, "mm/dd/yyyy h:mm");
}

void DocumentProperties(TsWorkbook& ABook) {
  ABook.AddWorksheet("Props")->WriteText(0, 0, "x");
  ABook.MetaData().SetTitle("Plans");
}

// Names over a sheet whose name has blanks, over a block of sheets, names in
// other scripts and a sheet's own name, each used by a formula.
void RangeNames(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Named Ranges");
  TsWorksheet* other = ABook.AddWorksheet("Other Sheet");
  for (uint32_t row = 1; row <= 5; ++row) sheet->WriteNumber(row, 0, row * 10.0);
  other->WriteNumber(0, 0, 7);
  TsDefinedNames& names = ABook.DefinedNames();
  names.Add("Prices", 0, 0, 1, 0, 5, 0);
  names.Add("日本語", 0, 0, 1, 0, 2, 0);
  names.Add("État_Pilote", 1, 1, 0, 0);
  names.Add("Both_Sheets", 0, 1, 0, 0, 1, 1);
  sheet->DefinedNames().Add("Local_Top", 0, 0, 1, 0);
  sheet->WriteFormulaAt(0, 1, "SUM(Prices)");
  sheet->WriteFormulaAt(1, 1, "SUM(日本語)+État_Pilote");
  sheet->WriteFormulaAt(2, 1, "Local_Top*2");
  ABook.CalcFormulas();
}

// Names that stand for a constant or a formula, one in another script.
void FormulaNames(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Rates and Sums");
  sheet->WriteNumber(0, 0, 4);
  ABook.DefinedNames().Add("Base", 0, 0, 0, 0);
  ABook.DefinedNames().AddFormula("Rate", "0.05");
  ABook.DefinedNames().AddFormula("Überschuss", "'Rates and Sums'!$A$1*2");
  sheet->DefinedNames().AddFormula("Label", "\"net\"");
}

// Formats whose text holds literals, engineering notation and sections chosen
// by explicit conditions.
void LiteralFormats(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Literals");
  sheet->WriteDateTimeWithFormat(0, 0, EncodeDate(2013, 8, 20), nfCustom, "mmm\\ d\\,\\ yyyy");
  sheet->WriteDateTimeWithFormat(1, 0, 0.6, nfCustom, "h:mm:ss\\ AM/PM");
  sheet->WriteNumberWithFormatString(2, 0, 12300, nfCustom, "##0.0E+0");
  sheet->WriteNumberWithFormatString(3, 0, -0.000123, nfCustom, "##0.0E+0");
  const char* conditions = "[=0]\"none\";[<4.16666666666667][hh]:mm:ss;[hh]:mm";
  const double durations[] = {0, 0.5, 2.25, 10};
  for (uint32_t i = 0; i < std::size(durations); ++i)
    sheet->WriteNumberFormat(sheet->WriteNumber(4 + i, 0, durations[i]), nfCustom, conditions);
}

// Formats that leave the room of a character or of a digit blank.
void BlankRoomFormats(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Padding");
  sheet->WriteNumberWithFormatString(0, 0, 1234, nfCustom, "#,##0_);(#,##0)");
  sheet->WriteNumberWithFormatString(1, 0, -1234, nfCustom, "#,##0_);(#,##0)");
  const char* conditions = "[=0]?;[<4.16666666666667][hh]:mm:ss;[hh]:mm";
  for (uint32_t i = 0; i < 2; ++i)
    sheet->WriteNumberFormat(sheet->WriteNumber(2 + i, 0, i * 0.5), nfCustom, conditions);
}

// Merged cells whose formula no format can hold: each is saved as its value
// and keeps its span.
void MergedValueFormulas(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Merged");
  sheet->KeepFormula(sheet->WriteNumber(0, 0, 10), "SUM(Table1[#All])", fdExcelA1);
  sheet->MergeCells(0, 0, 1, 1);
  sheet->KeepFormula(sheet->WriteText(3, 0, "from afar"), "['file:///x.ods'#$Sheet1.A1]", fdOpenDocument);
  sheet->MergeCells(3, 0, 3, 2);
  sheet->WriteNumber(5, 0, 3);
  sheet->MergeCells(5, 0, 6, 0);
}

// Two columns of one width with the default width between them.
void EqualWidths(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Equal Widths");
  for (uint32_t c = 0; c <= 4; ++c) sheet->WriteNumber(0, c, c + 1);
  sheet->WriteDefaultColWidth(20, suMillimeters);
  sheet->WriteColWidth(1, 35, suMillimeters);
  sheet->WriteColWidth(3, 35, suMillimeters);
}

// Numbers and a formula's numeric result under the text format, and a sum of them.
void TextFormatNumbers(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Text Format");
  // The format first, as a reader gives it: the number stays a number.
  sheet->WriteNumberFormat(sheet->GetCell(0, 0), nfText);
  sheet->WriteNumber(sheet->GetCell(0, 0), 10);
  sheet->WriteNumberFormat(sheet->WriteFormulaAt(1, 0, "A1*2"), nfText);
  sheet->WriteFormulaAt(2, 0, "SUM(A1:A2)");
  ABook.CalcFormulas();
}

// Formulas whose result is the empty text.
void EmptyTextResults(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Empty Texts");
  sheet->WriteNumber(0, 0, 1);
  sheet->WriteFormulaAt(0, 1, "IF(A1>0,\"\",\"x\")");
  sheet->WriteFormulaAt(0, 2, "LEN(B1)");
  ABook.CalcFormulas();
}

// Times of day and the first days of the 1900 system, which counts a 29
// February 1900.
void EarlyDates(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Early Dates");
  const double values[] = {0.52, 1, 59, 60, 61, 61.75};
  for (uint32_t row = 0; row < std::size(values); ++row)
    sheet->WriteDateTimeWithFormat(row, 0, values[row], nfCustom, "yyyy-mm-dd hh:mm");
  sheet->WriteDateTimeWithFormat(std::size(values), 0, 0.52, nfCustom, "hh:mm");
}

// Sheets named in a script outside the code page of BIFF5.
void ScriptSheetNames(TsWorkbook& ABook) {
  ABook.AddWorksheet("表1")->WriteNumber(0, 0, 1);
  ABook.AddWorksheet("表2")->WriteNumber(0, 0, 2);
}

// Columns of a cell format with values in them and beside them.
void ColumnFormats(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Column Formats");
  PCell bold = sheet->WriteText(0, 0, "bold");
  sheet->WriteFont(bold, "Arial", 10, {fssBold}, 0);
  for (uint32_t c = 1; c <= 3; ++c) {
    sheet->WriteColFormatIndex(c, bold->FormatIndex);
    sheet->WriteNumber(1, c, c);
  }
  sheet->WriteNumber(1, 4, 4);
}

// Links to the web and to mail, one with a tooltip, and a tooltip without a
// target, which only formats with a place for it keep.
void Links(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Links");
  sheet->WriteText(0, 0, "web");
  sheet->WriteHyperlink(sheet->FindCell(0, 0), "https://example.org/a%20b", "a tip");
  sheet->WriteText(1, 0, "mail");
  sheet->WriteHyperlink(sheet->FindCell(1, 0), "mailto:someone@example.org");
  sheet->WriteText(2, 0, "tip");
  sheet->WriteHyperlink(sheet->FindCell(2, 0), "#", "only a tip");
}

// Names as a workbook gathers them in use: broken by a deleted sheet and by
// deleted rows, print titles whose rows were deleted, the print titles of a
// custom view, and a name with a dot that a formula uses.
void KeptNames(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Kept Names");
  for (uint32_t row = 0; row < 3; ++row) sheet->WriteNumber(row, 0, row + 1.0);
  TsDefinedNames& names = ABook.DefinedNames();
  names.Add("Gone", -1, -1, UINT32_MAX, UINT32_MAX);
  names.Add("Gone_Rows", 0, 0, UINT32_MAX, UINT32_MAX);
  names.Add("My.Name", 0, 0, 2, 0);
  sheet->DefinedNames().Add("_xlnm.Print_Titles", 0, 0, UINT32_MAX, UINT32_MAX);
  sheet->DefinedNames().Add("Z_1A2B3C4D_5E6F_4A1B_9C2D_0E1F2A3B4C5D_.wvu.PrintTitles", 0, 0, 0, 0, 0,
                            MaxSheetCol);
  sheet->PageLayout().AddPrintRange(0, 0, 2, 1);
  sheet->WriteFormulaAt(0, 1, "My.Name*2");
  ABook.CalcFormulas();
}

// A name that the lists of names do not show.
void HiddenNames(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Hidden Names");
  sheet->WriteNumber(0, 0, 5);
  const int32_t i = ABook.DefinedNames().Add("Secret", 0, 0, 0, 0);
  ABook.DefinedNames().GetItem(i)->Hidden = true;
  sheet->WriteFormulaAt(0, 1, "Secret+1");
  ABook.CalcFormulas();
}

// Whole columns and rows, in formulas and in names.
void WholeLines(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Whole Lines");
  for (uint32_t row = 0; row < 3; ++row) sheet->WriteNumber(row, 0, row + 1.0);
  ABook.DefinedNames().Add("Column_A", 0, 0, 0, 0, MaxSheetRow, 0);
  ABook.DefinedNames().Add("Rows_5_6", 0, 0, 4, 0, 5, MaxSheetCol);
  sheet->WriteFormulaAt(0, 2, "SUM(A:A)");
  sheet->WriteFormulaAt(1, 2, "SUM(Column_A)*2");
  sheet->WriteFormulaAt(2, 2, "COLUMN(1:2)+SUM(Rows_5_6)");
  ABook.CalcFormulas();
}

// Formulas of functions that the engine does not have, kept as the text they
// were read in with the values their file stored; the text formats carry them.
void KeptFunctionFormulas(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Lookups");
  for (uint32_t row = 0; row < 3; ++row) {
    sheet->WriteNumber(row, 0, row + 1.0);
    sheet->WriteNumber(row, 1, (row + 1) * 10.0);
  }
  sheet->KeepFormula(sheet->WriteNumber(0, 2, 20), "VLOOKUP(2,A1:B3,2,FALSE)", fdExcelA1);
  sheet->KeepFormula(sheet->WriteNumber(1, 2, 140), "SUMPRODUCT(A1:A3,B1:B3)", fdExcelA1);
  sheet->KeepFormula(sheet->WriteErrorValue(2, 2, errArgError), "NA()", fdExcelA1);
  sheet->KeepFormula(sheet->WriteNumber(3, 2, 2), "HLOOKUP(2,R1C1:R3C2,2)", fdExcelR1C1);
  sheet->KeepFormula(sheet->WriteNumber(4, 2, 45292), "EDATE([.C6];-1)", fdOpenDocument);
  sheet->WriteNumber(5, 2, 45323);
}

// The formats that Excel 2003 XML names ("Currency", "Medium Date", "Yes/No")
// as they are read: codes that every format holds.
void NamedFormats(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Named Formats");
  sheet->WriteNumberWithFormatString(0, 0, 1234.5678, nfCurrencyRed,
                                     "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)");
  sheet->WriteNumberWithFormatString(1, 0, -2.5, nfCustom,
                                     "[$\u20ac-2]\\ #,##0.00_);[Red]\\([$\u20ac-2]\\ #,##0.00\\)");
  sheet->WriteDateTimeWithFormat(2, 0, EncodeDate(2024, 3, 5), nfCustom, "dd-mmm-yy");
  sheet->WriteNumberWithFormatString(3, 0, 0, nfCustom, "\"Yes\";\"Yes\";\"No\"");
  sheet->WriteNumberWithFormatString(4, 0, 1234.5678, nfExp, "0.00E+00");
}

// A sheet name longer than the 31 characters that Excel's formats hold.
void LongSheetNames(TsWorkbook& ABook) {
  ABook.AddWorksheet("Quarterly figures of the northern region")->WriteNumber(0, 0, 1);
}

// A column format from a column to the last one of the binary formats.
void TrailingColumnFormat(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Trailing Columns");
  PCell bold = sheet->WriteText(0, 0, "bold");
  sheet->WriteFont(bold, "Arial", 10, {fssBold}, 0);
  for (uint32_t c = 4; c <= 255; ++c) sheet->WriteColFormatIndex(c, bold->FormatIndex);
  sheet->WriteColWidth(255, 30, suMillimeters);
}

// Conditional formats over a range of a sheet whose name needs quotes.
void QuotedSheetRules(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("A B");
  for (uint32_t row = 9; row <= 11; ++row) sheet->WriteNumber(row, 3, row);
  TsCellFormat red;
  red.Background.Style = fsSolidFill;
  red.Background.FgColor = 0x0000FF;
  red.UsedFormattingFields.Include(uffBackground);
  sheet->WriteConditionalCellFormatOperand({9, 3, 25, 5}, cfcGreaterThan, TVariant(10.0),
                                           ABook.AddCellFormat(red));
}

// Header and footer sections, each of its own fonts.
void HeaderSections(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Header");
  sheet->WriteNumber(0, 0, 1);
  sheet->PageLayout().SetHeaders(1, "&C&U&K0070C0Title&R&8&P/&N");
}

// The first letter of the month.
void FirstLetterMonths(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Month Letters");
  sheet->WriteDateTimeWithFormat(0, 0, EncodeDate(2024, 3, 5), nfCustom, "mmmmm");
  sheet->WriteDateTimeWithFormat(1, 0, EncodeDate(2024, 10, 5), nfCustom, "mmmmm yyyy");
}

// A title centred across the empty cells to its right.
void CentredAcross(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Across");
  sheet->WriteHorAlignment(sheet->WriteText(0, 0, "Title across"), haCenterAcross);
  for (uint32_t c = 1; c <= 2; ++c) sheet->WriteHorAlignment(sheet->GetCell(0, c), haCenterAcross);
  sheet->WriteNumber(1, 0, 1);
}

// COLUMN() and ROW() without an argument.
void ColumnRowCalls(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Positions");
  sheet->WriteFormulaAt(1, 2, "COLUMN()");
  sheet->WriteFormulaAt(2, 3, "ROW()*10+COLUMN()");
  ABook.CalcFormulas();
}

// A link on a position that holds no value: the cell stays empty.
void LinkOnEmptyCell(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Empty Link");
  sheet->WriteText(0, 0, "web");
  sheet->WriteHyperlink(sheet->FindCell(0, 0), "https://example.org/a");
  sheet->WriteFileHyperlinkAt(0, 4, "https://example.org/empty");
}

// Formula results of every kind, each shown as the cell shows it.
void ShownFormulaResults(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Results");
  sheet->WriteNumber(0, 0, 0.125);
  sheet->WriteNumberFormat(sheet->WriteFormulaAt(0, 1, "A1*2"), nfCustom, "0.0%");
  sheet->WriteDateTimeWithFormat(0, 2, EncodeDate(2024, 3, 5), nfCustom, "yyyy-mm-dd");
  sheet->WriteNumberFormat(sheet->WriteFormulaAt(0, 3, "C1+1"), nfCustom, "yyyy-mm-dd");
  sheet->WriteFormulaAt(0, 4, "A1>0");
  ABook.CalcFormulas();
}

// Names that a file holds and the model cannot evaluate: over a sheet that was
// deleted, and the marker of a newer function, which stands for #NAME?.
void UnevaluatedNames(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("Unevaluated");
  sheet->WriteNumber(0, 0, 1);
  ABook.DefinedNames().AddFormula("Deleted", "'internal; deleted sheet'!$A$1:$B$2");
  const int32_t marker = ABook.DefinedNames().AddFormula("_xlfn.IFERROR", "#NAME?");
  ABook.DefinedNames().GetItem(marker)->Hidden = true;
}

// The first days of Excel's 1900 system as the calendar shows them.
void FirstDaysOf1900(TsWorkbook& ABook) {
  TsWorksheet* sheet = ABook.AddWorksheet("First Days");
  const double values[] = {2, 3, 32.5, 60};
  for (uint32_t row = 0; row < std::size(values); ++row)
    sheet->WriteDateTimeWithFormat(row, 0, values[row], nfCustom, "yyyy-mm-dd hh:mm");
}

// Rows of the features of other changes ("#" links, multi-range rules) join
// this table as they land.
const TFeature kFeatures[] = {
    {"widths", Widths, {}},
    {"carriage_returns",
     CarriageReturns,
     {{"ods",
       "A cell text holds a line break of a carriage return and a line feed (in Texts!A1); this file format "
       "keeps it as a line feed."}}},
    {"comments", Comments, {}},
    {"date_formats", DateFormats, {}},
    {"negative_dates", NegativeDates, {}},
    {"document_properties", DocumentProperties, {}},
    {"range_names",
     RangeNames,
     {{"BIFF5", "This file format cannot hold 5 defined names; the save leaves them out."}}},
    {"formula_names",
     FormulaNames,
     {{"BIFF8", "Names that stand for a constant or a formula are not saved in this file format (3 names"},
      {"BIFF5", "This file format cannot hold 4 defined names; the save leaves them out."}}},
    {"literal_formats", LiteralFormats, {}},
    {"blank_room_formats",
     BlankRoomFormats,
     {{"ods", "2 number formats leave the room of a character (\"_)\") or of a digit (\"?\") blank"}}},
    {"merged_value_formulas",
     MergedValueFormulas,
     {{"BIFF5", "This file format cannot hold 3 merged cell ranges; the save leaves them out."}},
     "Formulas that use tables, other files or array ranges are saved as their values"},
    {"equal_widths", EqualWidths, {}},
    {"text_format_numbers", TextFormatNumbers, {}},
    {"empty_text_results", EmptyTextResults, {}},
    {"early_dates", EarlyDates, {}},
    {"script_sheet_names",
     ScriptSheetNames,
     {{"BIFF5", "This file format cannot hold the sheet name \"表1\"; the sheet is saved as \"_1\"."}}},
    {"column_formats", ColumnFormats, {}},
    {"links", Links, {}},
    {"kept_names",
     KeptNames,
     {{"BIFF5", "This file format cannot hold 5 defined names; the save leaves them out."}}},
    {"hidden_names",
     HiddenNames,
     {{"ods",
       "The hidden name Secret is saved as a name that shows, since this file format cannot hide a name."},
      {"BIFF5", "This file format cannot hold a defined name; the save leaves it out."}}},
    {"whole_lines",
     WholeLines,
     {{"BIFF5", "This file format cannot hold 2 defined names; the save leaves them out."}}},
    {"kept_function_formulas", KeptFunctionFormulas, {}},
    {"named_formats",
     NamedFormats,
     {{"ods", "2 number formats leave the room of a character (\"_)\") or of a digit (\"?\") blank"}}},
    {"long_sheet_names",
     LongSheetNames,
     {{"xlsx",
       "This file format cannot hold the sheet name \"Quarterly figures of the northern region\"; "
       "the sheet is saved as \"Quarterly figures of the northe\"."},
      {"BIFF8", "This file format cannot hold the sheet name \"Quarterly figures of the northern region\""},
      {"BIFF5", "This file format cannot hold the sheet name \"Quarterly figures of the northern region\""}}},
    {"trailing_column_format", TrailingColumnFormat, {}},
    {"quoted_sheet_rules",
     QuotedSheetRules,
     {{"BIFF8", "conditional format"}, {"BIFF5", "conditional format"}}},
    {"header_sections", HeaderSections, {}},
    {"first_letter_months",
     FirstLetterMonths,
     {{"ods", "Formats that show the first letter of the month (\"mmmmm\") are saved with its short name"}}},
    {"centred_across",
     CentredAcross,
     {{"ods",
       "Cells centred across the selection are saved merged with the empty cells they are centred across"}}},
    {"column_row_calls", ColumnRowCalls, {}},
    {"link_on_empty_cell",
     LinkOnEmptyCell,
     {{"ods", "OpenDocument supports hyperlinks for text cells only."}}},
    {"shown_formula_results", ShownFormulaResults, {}},
    {"unevaluated_names",
     UnevaluatedNames,
     {{"ods",
       "The name \"Deleted\" stands for a formula that this file format cannot hold; it was left out."},
      {"BIFF8", "Names that stand for a constant or a formula are not saved in this file format (2 names"},
      {"BIFF5", "This file format cannot hold 2 defined names; the save leaves them out."},
      {"Excel 2003 XML",
       "The name \"Deleted\" stands for a formula that this file format cannot hold; it was left out."}}},
    {"first_days_of_1900", FirstDaysOf1900, {}},
};

// The rows that BIFF2, of one sheet and no names, holds as well.
const TFeature kBiff2Features[] = {
    {"widths", Widths, {}},
    {"date_formats", DateFormats, {}},
    {"literal_formats", LiteralFormats, {}},
    {"equal_widths", EqualWidths, {}},
    {"text_format_numbers", TextFormatNumbers, {}},
    {"empty_text_results", EmptyTextResults, {}},
    {"column_formats", ColumnFormats, {}},
};

const TFormat kFormats[] = {
    {"xlsx", ".xlsx", OOXMLFormatID},
    {"ods", ".ods", OpenDocumentFormatID},
    {"BIFF8", ".xls", [] { return sfidExcel8(); }},
    {"BIFF5", ".xls", [] { return sfidExcel5(); }},
    {"Excel 2003 XML", ".xml", ExcelXMLFormatID},
};

const TFormat kBiff2Format[] = {{"BIFF2", ".xls", [] { return sfidExcel2(); }, false, 1.2}};

// The names of a list, "name<TAB>definition" in Excel A1 text, one a line.
std::string NamesText(const TsDefinedNames& ANames, const TsWorkbook& ABook) {
  std::string result, text;
  for (int32_t i = 0; i < ANames.Count(); ++i) {
    ANames.GetItem(i)->RangeAsString(text, &ABook);
    result += ANames.GetItem(i)->Name + "\t" + text + "\n";
  }
  return result;
}

// "first cell<TAB>last cell" of each merged range, ordered by the first cell.
std::string MergesText(const TsWorksheet& ASheet) {
  std::vector<std::pair<std::pair<uint32_t, uint32_t>, std::string>> merges;
  for (const TsCellRange* r : ASheet.MergedCells().GetEnumerator())
    merges.push_back(
        {{r->Row1, r->Col1}, GetCellString(r->Row1, r->Col1) + "\t" + GetCellString(r->Row2, r->Col2)});
  std::sort(merges.begin(), merges.end());
  std::string result;
  for (const auto& m : merges) result += m.second + "\n";
  return result;
}

// The ranges of the sheet's conditional formats, one format a line.
std::string RulesText(const TsWorkbook& ABook, const TsWorksheet& ASheet) {
  std::string result;
  for (int32_t i = 0; i < ABook.GetNumConditionalFormats(); ++i) {
    const TsConditionalFormat* format = ABook.GetConditionalFormat(i);
    if (format->Worksheet() != &ASheet) continue;
    for (const TsCellRange& r : format->CellRanges())
      result += GetCellRangeString(r.Row1, r.Col1, r.Row2, r.Col2, rfAllRel, true) + " ";
    result += "\n";
  }
  return result;
}

// What a reader must see: one line per filled cell, "address<TAB>text" with
// each line break as "\n", one per comment, "note:address<TAB>comment", then
// one per column up to the last, "column<TAB>width in mm", one per name of the
// workbook and of the sheet, "name:Name<TAB>definition" in Excel A1 text, and
// one per merged range, "merge:first cell<TAB>last cell".
std::string Shown(TsWorksheet& ASheet) {
  std::string result;
  for (const TCell* cell : ASheet.Cells().GetEnumerator()) {
    if (cell->ContentType == cctEmpty) continue;
    std::string text = StringReplaceAll(ASheet.ReadAsText(cell), "\r\n", "\n");
    text = StringReplaceAll(StringReplaceAll(text, "\r", "\n"), "\n", "\\n");
    result += GetCellString(cell->Row, cell->Col) + "\t" + text + "\n";
  }
  for (const TCell* cell : ASheet.Cells().GetEnumerator())
    if (const std::string note = ASheet.ReadComment(cell); !note.empty())
      result +=
          "note:" + GetCellString(cell->Row, cell->Col) + "\t" + StringReplaceAll(note, "\n", "\\n") + "\n";
  for (uint32_t c = 0; c <= ASheet.GetLastColIndex(); ++c) {
    char width[32];
    std::snprintf(width, sizeof(width), "%.2f", ASheet.GetColWidth(c, suMillimeters));
    result += GetColString(c) + "\t" + width + "\n";
  }
  const TsWorkbook& book = *ASheet.Workbook();
  for (const TsDefinedNames* names : {&book.DefinedNames(), &std::as_const(ASheet).DefinedNames()})
    for (const std::string& line : SplitStr(NamesText(*names, book), '\n'))
      if (!line.empty()) result += "name:" + line + "\n";
  for (const std::string& line : SplitStr(MergesText(ASheet), '\n'))
    if (!line.empty()) result += "merge:" + line + "\n";
  return result;
}

// AText with each line break and carriage return as "\n" and "\r".
std::string Escaped(const std::string& AText) {
  return StringReplaceAll(StringReplaceAll(AText, "\n", "\\n"), "\r", "\\r");
}

// What a reader must hold: one line per filled cell, "address<TAB>kind<TAB>value"
// with kind n, s, b or e (a formula's by its result; a text escaped as by Escaped), then one per link with a
// target, "link:address<TAB>target", and one per comment, "note:address<TAB>text" (escaped).
std::string Values(const TsWorksheet& ASheet) {
  std::string result;
  for (const TCell* cell : ASheet.Cells().GetEnumerator()) {
    const std::string at = GetCellString(cell->Row, cell->Col);
    switch (cell->ContentType) {
      case cctNumber:
      case cctDateTime: {
        char number[32];
        std::snprintf(number, sizeof(number), "%.17g", cell->NumberValue);
        result += at + "\tn\t" + number + "\n";
        break;
      }
      case cctUTF8String:
        result += at + "\ts\t" + Escaped(std::string(cell->Text())) + "\n";
        break;
      case cctBool:
        result += at + "\tb\t" + (cell->BoolValue ? "TRUE" : "FALSE") + "\n";
        break;
      case cctError:
        result += at + "\te\t" + GetErrorValueStr(cell->ErrorValue) + "\n";
        break;
      default:
        break;
    }
  }
  for (const TCell* cell : ASheet.Cells().GetEnumerator()) {
    const TsHyperlink link = ASheet.ReadHyperlink(cell);
    if (!link.Target.empty() && link.Target != "#")
      result += "link:" + GetCellString(cell->Row, cell->Col) + "\t" + link.Target + "\n";
  }
  for (const TsComment* comment : ASheet.Comments().GetEnumerator())
    result += "note:" + GetCellString(comment->Row, comment->Col) + "\t" + Escaped(comment->Text) + "\n";
  return result;
}

// A cell's format text with each run of literal characters quoted, as the
// format means it: "\ d\," and " d\",\"" are the same.
std::string FormatText(const TsWorksheet& ASheet, const TCell* ACell) {
  TsNumberFormat kind = nfGeneral;
  std::string text;
  ASheet.ReadNumFormat(ACell, kind, text);
  const TsNumFormatParser parser(text, DefaultFormatSettings());
  std::string result;
  for (TsNumFormatSection section : parser.Sections()) {
    TsNumFormatElements merged;
    for (TsNumFormatElement& e : section.Elements) {
      const bool literal = e.Token == nekText || e.Token == nekEscaped || e.Token == nekSpace;
      if (literal && !merged.empty() && merged.back().Token == nekText)
        merged.back().TextValue += e.TextValue;
      else
        merged.push_back(std::move(e));
      if (literal) merged.back().Token = nekText;
    }
    section.Elements = std::move(merged);
    result += (result.empty() ? "" : ";") + GetSectionFormatString(section);
  }
  return result;
}

void ExpectEqual(TsWorkbook& AOriginal, TsWorkbook& ABack, const std::string& AWhere,
                 const TFormat& AFormat) {
  ASSERT_EQ(ABack.GetWorksheetCount(), AOriginal.GetWorksheetCount()) << AWhere;
  for (int32_t i = 0; i < AOriginal.GetWorksheetCount(); ++i) {
    TsWorksheet& a = *AOriginal.GetWorksheetByIndex(i);
    TsWorksheet& b = *ABack.GetWorksheetByIndex(i);
    if (AFormat.NamesSheets) EXPECT_EQ(b.Name(), a.Name()) << AWhere;
    // A cell the original does not fill stays empty.
    for (const TCell* cell : b.Cells().GetEnumerator()) {
      const TCell* own = a.FindCell(cell->Row, cell->Col);
      if (cell->ContentType != cctEmpty)
        EXPECT_TRUE(own && own->ContentType != cctEmpty)
            << AWhere << " " << GetCellString(cell->Row, cell->Col);
    }
    for (const TCell* cell : a.Cells().GetEnumerator()) {
      const TCell* other = b.FindCell(cell->Row, cell->Col);
      const std::string at = AWhere + " " + GetCellString(cell->Row, cell->Col);
      if (cell->ContentType != cctEmpty) {
        ASSERT_NE(other, nullptr) << at;
        EXPECT_EQ(b.ReadAsText(other), a.ReadAsText(cell)) << at;
        EXPECT_EQ(FormatText(b, other), FormatText(a, cell)) << at;
      }
      if (other) EXPECT_EQ(b.ReadHorAlignment(other), a.ReadHorAlignment(cell)) << at;
      EXPECT_EQ(b.ReadComment(other), a.ReadComment(cell)) << at;
    }
    EXPECT_EQ(NamesText(b.DefinedNames(), ABack), NamesText(a.DefinedNames(), AOriginal)) << AWhere;
    EXPECT_EQ(MergesText(b), MergesText(a)) << AWhere;
    EXPECT_EQ(RulesText(ABack, b), RulesText(AOriginal, a)) << AWhere;
    EXPECT_EQ(b.PageLayout().GetHeaders(1), a.PageLayout().GetHeaders(1)) << AWhere;
    for (uint32_t c = 0; c <= a.GetLastColIndex(); ++c) {
      const double width = a.GetColWidth(c, suMillimeters);
      const double slack = a.FindCol(c) ? 0 : AFormat.DefaultWidthSlack;
      EXPECT_NEAR(b.GetColWidth(c, suMillimeters), width, width * 0.01 + slack) << AWhere << " column " << c;
    }
  }
  EXPECT_EQ(NamesText(ABack.DefinedNames(), ABack), NamesText(AOriginal.DefinedNames(), AOriginal)) << AWhere;
  EXPECT_EQ(ABack.MetaData().Title(), AOriginal.MetaData().Title()) << AWhere;
}

// Saves each feature's workbook to each format and reads it back; with
// CELVANE_ROUNDTRIP_OUT set, writes the files and what they must show there.
void RunTable(std::span<const TFeature> AFeatures, std::span<const TFormat> AFormats) {
  TsFormatRegistryScope registry;
  TDefaultFormatSettingsScope settings(DefaultFormatSettings());
  RegisterBiff2Format();
  RegisterBiff5Format();
  RegisterBiff8Format();
  RegisterOOXMLFormat();
  RegisterOpenDocumentFormat();
  RegisterExcelXMLFormat();
  const char* out = std::getenv("CELVANE_ROUNDTRIP_OUT");
  for (const TFeature& feature : AFeatures) {
    TsWorkbook book;
    feature.Build(book);
    for (const TFormat& format : AFormats) {
      const std::string where = std::string(feature.Name) + " as " + format.Name;
      TMemoryStream stream;
      book.WriteToStream(stream, format.Id());
      const std::string log = book.GetErrorMsg();
      std::string leftOut;
      for (const auto& [name, line] : feature.LeftOut)
        if (name == format.Name) leftOut = line;
      TsWorkbook back;
      stream.SetPosition(0);
      back.ReadFromStream(stream, format.Id());
      if (!leftOut.empty()) {
        EXPECT_NE(log.find(leftOut), std::string::npos) << where << ": " << log;
      } else {
        ExpectEqual(book, back, where, format);
        if (!feature.Said.empty()) {
          EXPECT_NE(log.find(feature.Said), std::string::npos) << where << ": " << log;
        }
      }
      if (!out || !leftOut.empty()) continue;
      const std::string kind = format.Id() == sfidExcel5()   ? "biff5"
                               : format.Id() == sfidExcel2() ? "biff2"
                                                             : "";
      const std::string stem = std::string(out) + "/" + feature.Name + "_" + kind + format.Extension;
      std::ofstream(stem, std::ios::binary) << stream.DataString();
      std::ofstream(stem + ".expected") << Shown(*book.GetFirstWorksheet());
      std::ofstream(stem + ".values") << Values(*book.GetFirstWorksheet());
    }
  }
}

TEST(RoundTripTable, EveryFeatureComesBackOrTheSaveSaysItIsLeftOut) {
  RunTable(kFeatures, kFormats);
}

TEST(RoundTripTable, Biff2KeepsTheFeaturesItHolds) {
  RunTable(kBiff2Features, kBiff2Format);
}

}  // namespace
}  // namespace celvane::testing
