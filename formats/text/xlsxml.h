#pragma once
// Excel XP/2003 XML spreadsheets (SpreadsheetML 2003): one XML document that
// holds the whole workbook. The reader streams the worksheets' tables through
// TsXMLScanner and reads every other part (properties, styles, sheet options,
// names, page breaks, conditional formats) from a DOM of that element alone;
// the writer puts the document together as text.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/package/dozXMLCommon.h"
#include "formats/package/dozXMLScanner.h"
#include "model/dozConditionalFormat.h"
#include "model/roDadovedirad.h"

namespace celvane {

// ------------------------------------------------------------------ name tables

// "ss:Pattern" names by TsFillStyle; fsNoFill has none.
extern const std::array<std::string_view, 19> ExcelXMLFillPatternNames;
// "ss:Position" names by TsCellBorder.
extern const std::array<std::string_view, 6> ExcelXMLBorderPositionNames;
struct TsExcelXMLLineStyle {
  std::string_view LineStyle;
  std::string_view Weight;  // empty: no ss:Weight
};
// "ss:LineStyle" and "ss:Weight" by TsLineStyle.
extern const std::array<TsExcelXMLLineStyle, 13> ExcelXMLLineStyleNames;
struct TsExcelXMLPrintFlag {
  std::string_view Name;
  TsPrintOption Option;
};
// The empty elements of <Print> that each switch on one print option.
extern const std::array<TsExcelXMLPrintFlag, 5> ExcelXMLPrintFlags;

// By TsCFCondition: the eight Qualifier names, then expression templates marked
// by a leading "@" (XML text with "%0:s" operand 1, "%1:s" operand 2, "%2:s" the
// range in R1C1 notation); empty for the conditions the format cannot hold.
extern const std::array<std::string_view, 38> ExcelXMLConditionTemplates;
// "mso-pattern" names by TsFillStyle, and CSS border line styles by TsLineStyle.
extern const std::array<std::string_view, 19> CSSFillPatternNames;
extern const std::array<std::string_view, 13> CSSLineStyleNames;
// The first line style of that name; false when none.
bool FindCSSLineStyle(std::string_view AName, TsLineStyle& ALineStyle);
// "border-top" etc.; false for a name that is no border.
bool CSSBorderNameToCellBorder(std::string_view AName, TsCellBorder& ABorder);

// The condition of a rule written as an expression (the text as the DOM gives
// it, entities decoded) and the operand cut out of it, empty when it has none.
void CFExpressionToCondition(std::string_view AExpression, TsCFCondition& ACondition, std::string& AOperand);

// Whether AName is the element ALocal of one of the format's namespaces:
// written bare or with the prefix "ss:", "x:" or "o:", as programs differ
// ("ss:Worksheet", "x:WorksheetOptions").
bool IsExcelXMLElement(std::string_view AName, std::string_view ALocal);
// The first child element that IsExcelXMLElement calls ALocal; empty when none.
TDOMNode ExcelXMLChild(TDOMNode ANode, std::string_view ALocal);
// Whether the element has an attribute named exactly AName.
inline bool HasAttr(TDOMNode ANode, const char* AName) {
  return static_cast<bool>(ANode.attribute(AName));
}

// A sheet read from a file holds at most this many rows and columns; cells
// and merges beyond are cut off with a note in the error log.
constexpr uint32_t kExcelXMLMaxRowCount = 1048576;
constexpr uint32_t kExcelXMLMaxColCount = 16384;

// ----------------------------------------------------------------------- reader

class TsSpreadExcelXMLReader : public TsSpreadXMLReader {
 public:
  explicit TsSpreadExcelXMLReader(TsWorkbook* AWorkbook);
  ~TsSpreadExcelXMLReader() override;

  // An XML document that names the spreadsheet namespace or the Excel.Sheet
  // program near its start.
  static constexpr bool kContentIdentifies = true;
  static bool CheckFileFormat(TStream& AStream);

  // A file is read where it lies, mapped into memory.
  void ReadFromFile(const std::string& AFileName, const std::string& APassword,
                    TsStreamParams AParams) override;
  void ReadFromStream(TStream& AStream, const std::string& APassword, TsStreamParams AParams) override;
  void AddBuiltinNumFormats() override;

  void ReadBlank(TStream&) override {}
  void ReadBool(TStream&) override {}
  void ReadFormula(TStream&) override {}
  void ReadLabel(TStream&) override {}
  void ReadNumber(TStream&) override {}

  // The serial of "yyyy-mm-dd", one separator, "hh:nn:ss.zzz" (the fraction
  // may be missing) in the 1900 system of Excel, which counts 29 February 1900
  // (TryISO8601ToExcelDateTime); raises EConvertError for anything else.
  static TDateTime ExtractDateTime(std::string_view AText);

 protected:
  // Document parts, each from the DOM of its element.
  void ReadDocumentProperties(TDOMNode ANode);
  void ReadCustomDocumentProperties(TDOMNode ANode);
  void ReadExcelWorkbook(TDOMNode ANode);
  // Styles (xlsxml_reader_styles.cpp).
  void ReadStyles(TDOMNode ANode);
  void ReadStyle(TDOMNode ANode);
  void ReadAlignment(TDOMNode ANode, TsCellFormat& AFormat);
  void ReadBorders(TDOMNode ANode, TsCellFormat& AFormat);
  void ReadBorder(TDOMNode ANode, TsCellFormat& AFormat);
  void ReadInterior(TDOMNode ANode, TsCellFormat& AFormat);
  void ReadFont(TDOMNode ANode, TsCellFormat& AFormat);
  void ReadNumFormat(TDOMNode ANode, TsCellFormat& AFormat);
  void ReadCellProtection(TDOMNode ANode, TsCellFormat& AFormat);
  // Worksheets (xlsxml_reader_table.cpp); the scanner stands on the start tag.
  void ReadWorksheet(TsXMLScanner& AScanner, TsWorksheet* AWorksheet);
  void ReadTable(TsXMLScanner& AScanner, TsWorksheet* AWorksheet);
  void ReadColumn(TsXMLScanner& AScanner, TsWorksheet* AWorksheet, uint32_t& ACol);
  void ReadRow(TsXMLScanner& AScanner, TsWorksheet* AWorksheet, uint32_t& ARow);
  void ReadCells(TsXMLScanner& AScanner, TsWorksheet* AWorksheet, uint32_t ARow);
  // ACol is the running column: set by ss:Index, moved past the cell and its merged columns.
  void ReadCell(TsXMLScanner& AScanner, TsWorksheet* AWorksheet, uint32_t ARow, uint32_t& ACol);
  // The value of a Data element of that type; a Number that is none raises. A
  // formula's result (AOfFormula) keeps an empty text as its value.
  void WriteDataValue(TsWorksheet* AWorksheet, PCell ACell, std::string_view AType, std::string_view AValue,
                      bool AOfFormula);
  // The children of a cell that holds rich text, a comment or anything besides Data.
  void ReadCellChildren(TDOMNode ACellNode, TsWorksheet* AWorksheet, PCell ACell, bool AHasFormula);
  void ReadComment(TDOMNode ANode, TsWorksheet* AWorksheet, PCell ACell);
  // Worksheet options, print names and page breaks (xlsxml_reader_options.cpp);
  // each gets the first child of its element.
  void ReadWorksheetOptions(TDOMNode ANode, TsWorksheet* AWorksheet);
  void ReadPageSetup(TDOMNode ANode, TsWorksheet* AWorksheet);
  void ReadPrint(TDOMNode ANode, TsWorksheet* AWorksheet);
  void ReadNames(TDOMNode ANode, TsWorksheet* AWorksheet);
  // False, and the layout as it was, for a text that names no rows or columns.
  bool ReadPrintTitles(std::string_view AText, TsWorksheet* AWorksheet);
  bool ReadPrintTitleRef(std::string_view AText, uint32_t& AIndex, bool& AIsRow);
  // The user's names (xlsxml_names.cpp): noted where they stand, added once
  // every sheet exists and before the formulas that use them.
  void ReadWorkbookNames(TDOMNode ANode);
  void NoteUserName(TDOMNode ANode, TsWorksheet* AWorksheet);
  void ReadPageBreaks(TDOMNode ANode, TsWorksheet* AWorksheet);
  void ReadPageBreak(TDOMNode ANode, TsWorksheet* AWorksheet);
  // Conditional formats (xlsxml_reader_cf.cpp).
  void ReadConditionalFormatting(TDOMNode ANode, TsWorksheet* AWorksheet);
  void ReadCFCondition(TDOMNode ANode, TsWorksheet* AWorksheet, const TsCFRanges& ARanges);

  // The workbook format of the style with that id, added on first use; -1
  // for an id that names no style.
  int32_t StyleFormatIndex(std::string_view AStyleID);
  // A date of a cell whose style has no number format is shown as one: it
  // gets the short date, with a time of day the short date and time, a time
  // alone the long time.
  void GiveDateFormat(PCell ACell);

  TFormatSettings FPointSeparatorSettings;
  int32_t FFirstCustomNumFormatID = 164;

 private:
  // A formula is stored once every sheet exists, so that it may name sheets
  // that come later in the file.
  struct TPendingFormula {
    TsWorksheet* Worksheet;
    uint32_t Row;
    uint32_t Col;
    std::string Text;
  };
  // A NamedRange of the user's, of the workbook (null sheet) or of a sheet.
  struct TPendingName {
    TsWorksheet* Worksheet;
    // The model's spelling: the names Excel keeps for itself take their prefix (_xlnm._FilterDatabase).
    std::string Name;
    std::string RefersTo;
    bool Hidden;
  };
  // Ranges first, so that a formula may use any of them.
  void AddPendingNames();
  void AddUserName(const TPendingName& AName, bool AFormulas);
  // Conditional formats are read once their sheet's cells exist.
  struct TPendingPart {
    TsWorksheet* Worksheet;
    size_t Start;
    size_t End;
  };
  // The text as it comes, converted to UTF-8 first where it is no UTF-8.
  void ReadText(std::string_view AText);
  void ReadDocument(std::string_view AText);
  void WritePendingFormulas();
  void WriteFormula(TsWorksheet* AWorksheet, PCell ACell, const std::string& AFormula);
  void WriteFormulaNow(TsWorksheet* AWorksheet, PCell ACell, const std::string& AFormula);
  void NoteCutOff(uint32_t ARow, uint32_t ACol);

  std::string_view FText;                                // the document as UTF-8
  std::unordered_map<std::string, int32_t> FStyleIndex;  // ss:ID -> index in the style list
  std::vector<int32_t> FStyleFormats;                    // style list index -> workbook format, -1 unknown
  std::string FLastStyleID;                              // the id asked for last, and its answer
  int32_t FLastStyleFormat = -1;
  std::vector<TPendingFormula> FPendingFormulas;
  // Checks the OpenDocument formulas of one sheet after the other.
  TsFormulaParserPtr FOfParser;
  std::vector<TPendingPart> FPendingCF;
  std::vector<TPendingName> FPendingNames;
  // By the workbook format of a date cell and the kind it gets: the format with it.
  std::unordered_map<uint64_t, int32_t> FDateFormats;
  bool FCutOffNoted = false;
  std::string FValue;  // reused for attribute values and cell texts
};

// ----------------------------------------------------------------------- writer

class TsSpreadExcelXMLWriter : public TsCustomSpreadWriter {
 public:
  explicit TsSpreadExcelXMLWriter(TsWorkbook* AWorkbook);

  void WriteToStream(TStream& AStream, TsStreamParams AParams) override;
  bool WritesInLargePieces() const override { return true; }
  void WriteCellToStream(TStream& AStream, PCell ACell) override;

 protected:
  void WriteBlank(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) override;
  void WriteBool(TStream& AStream, uint32_t ARow, uint32_t ACol, bool AValue, PCell ACell) override;
  void WriteDateTime(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) override;
  void WriteError(TStream& AStream, uint32_t ARow, uint32_t ACol, TsErrorValue AValue, PCell ACell) override;
  void WriteFormula(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) override;
  void WriteLabel(TStream& AStream, uint32_t ARow, uint32_t ACol, std::string_view AValue,
                  PCell ACell) override;
  void WriteNumber(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) override;

  void WriteDocumentProperties(TStream& AStream);
  void WriteCustomDocumentProperties(TStream& AStream);
  void WriteOfficeDocumentSettings(TStream& AStream);
  void WriteExcelWorkbook(TStream& AStream);
  void WriteWorksheets(TStream& AStream);
  void WriteWorksheet(TStream& AStream, TsWorksheet* AWorksheet);
  // A sheet's print names and its own names.
  void WriteNames(TStream& AStream, TsWorksheet* AWorksheet);
  // The user's names (xlsxml_names.cpp): the workbook's in a Names element
  // before the sheets; one whose formula this notation cannot hold is left out
  // with a line in the log.
  void WriteWorkbookNames(TStream& AStream);
  void WriteUserNames(const TsDefinedNames& ANames, const TsWorksheet* ASheet, std::string_view AIndent);
  bool NameRefersTo(const TsDefinedName& AName, const TsWorksheet* ASheet, std::string& AText);
  // Whether a list holds a name to write beside the print names of ASheet (null for the workbook's).
  static bool HasUserNames(const TsDefinedNames& ANames, const TsWorksheet* ASheet);
  void WriteTable(TStream& AStream, TsWorksheet* AWorksheet);
  void WriteColumns(TStream& AStream, TsWorksheet* AWorksheet);
  void WriteRows(TStream& AStream, TsWorksheet* AWorksheet);
  // A Row start tag with its attributes, "/>" ending it when it holds no cells.
  void StartRow(TsWorksheet* AWorksheet, uint32_t ARow, bool AHasCells);
  void WriteCellsOfRow(TStream& AStream, TsWorksheet* AWorksheet, uint32_t ARow);
  // Styles (xlsxml_writer_styles.cpp).
  void WriteStyles(TStream& AStream);
  void WriteStyle(TStream& AStream, int32_t AIndex);
  void WriteDefaultStyle();
  void WriteStyleAlignment(const TsCellFormat& AFormat);
  void WriteStyleBorders(const TsCellFormat& AFormat);
  void WriteStyleFont(const TsCellFormat& AFormat);
  void WriteStyleInterior(const TsCellFormat& AFormat);
  void WriteStyleNumberFormat(const TsCellFormat& AFormat);
  void WriteStyleProtection(const TsCellFormat& AFormat);
  // Worksheet options, conditional formats, page breaks (xlsxml_writer_options.cpp).
  void WriteWorksheetOptions(TStream& AStream, TsWorksheet* AWorksheet);
  void WriteConditionalFormatting(TStream& AStream, TsWorksheet* AWorksheet);
  void WriteConditionalFormat(TStream& AStream, TsWorksheet* AWorksheet, const TsConditionalFormat& AFormat);
  // One ConditionalFormatting element of AFormat's rules over ARange (R1C1, one or more ranges).
  void WriteConditionalFormatElement(TsWorksheet* AWorksheet, const TsConditionalFormat& AFormat,
                                     const std::string& ARange);
  void WritePageBreaks(TStream& AStream, TsWorksheet* AWorksheet);
  void WritePageSetup(TsWorksheet* AWorksheet);
  void WriteLayout(TsWorksheet* AWorksheet);
  // A Header or Footer element with its margin and the text of odd pages.
  void WriteHeaderFooter(std::string_view AElement, double AMargin, const std::string& AText);
  void WritePageMargins(TsWorksheet* AWorksheet);
  void WritePrint(TsWorksheet* AWorksheet);
  void WritePrintFlags(TsPrintOptions AOptions);
  void WriteFrozenPanes(TsWorksheet* AWorksheet);
  std::string GetCFBackgroundStyle(const TsCellFormat& AFormat) const;
  std::string GetCFBorderStyle(const TsCellFormat& AFormat) const;
  std::string GetCFFontStyle(const TsCellFormat& AFormat) const;

  // A text from the model as XML text: broken UTF-8 and control characters
  // become "?", then it is escaped, so the document always parses.
  static std::string XMLText(std::string_view AText, bool AProcessLineEndings = false);
  // Attributes of a Cell (Row, Column) start tag, none when they do not apply.
  void AppendIndexStr(uint32_t AIndex, int64_t APrevIndex);
  void AppendStyleStr(int32_t AFormatIndex);
  // A style's id ("s" and a number) as the attribute AName.
  void WriteStyleID(std::string_view AName, int32_t AFormatIndex);
  void AppendFormulaStr(PCell ACell);
  // The formula with an empty Data element, for a formula that has no value yet.
  void WriteFormulaWithoutValue(PCell ACell);
  void AppendHyperlinkStr(PCell ACell);
  void AppendMergeStr(PCell ACell);
  std::string GetCommentStr(PCell ACell);
  // Index, style, formula, hyperlink and merge attributes: "<Cell" and them.
  void StartCell(PCell ACell, bool AWithFormula);
  // The rest of the start tag with the Data start tag (AOpening), the value,
  // the Data end tag, the comment and the end tag.
  void FinishCell(PCell ACell, std::string_view AOpening, std::string_view AValue);
  // The comment and the end tag.
  void EndCell(PCell ACell);

  TFormatSettings FPointSeparatorSettings;
  uint32_t FFirstRow = 0;
  uint32_t FLastRow = 0;
  uint32_t FFirstCol = 0;
  uint32_t FLastCol = 0;
  int64_t FPrevRow = -1;
  int64_t FPrevCol = -1;
  // The text of the kept formula of the cell being written (see TsFormula::Kept).
  std::string FKeptText;

 private:
  // The document being written, for the time WriteToStream runs.
  TXMLTextWriter* FOut = nullptr;
};

// The content type's word for a Data element; raises ERoDadovedirad "Content
// type error in cell ..." for an empty or formula cell.
std::string GetCellTypeName(const TCell* ACell);

TsSpreadFormatID RegisterExcelXMLFormat();
TsSpreadFormatID ExcelXMLFormatID();

}  // namespace celvane
