#pragma once
// The .ods package writer: every part is written as text into a temporary
// stream of its own and the streams are zipped in a fixed order.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/ods/dozOpenDocument.h"
#include "formats/ods/dozOpenDocumentChart.h"
#include "model/roDadovedirad.h"

namespace celvane {

class TsSpreadOpenDocWriter : public TsCustomSpreadWriter {
 public:
  explicit TsSpreadOpenDocWriter(TsWorkbook* AWorkbook);
  ~TsSpreadOpenDocWriter() override;

  void AddBuiltinNumFormats() override;
  void ListAllNumFormats() override;
  void WriteToStream(TStream& AStream, TsStreamParams AParams) override;
  // The zipper hands the file each entry's deflated data whole.
  bool WritesInLargePieces() const override { return true; }

  // The settings every number of the package is written with: "." and ";".
  const TFormatSettings& PointSettings() const { return FPointSettings; }
  // The text-properties attributes of a font, each ending with a blank; a
  // missing font counts as the default font.
  std::string GetFontProperties(const TsFont* AFont) const;
  // The same as attributes of the element AOut has started.
  void WriteFontAttributes(TXMLTextWriter& AOut, const TsFont* AFont) const;
  // The room reserved in the part's text for a cell's text, which goes there in one piece.
  static constexpr size_t kCellTextRoom = 480;

 protected:
  // The cell writers append to the text of content.xml, the part whose stream
  // they are handed.
  void WriteBlank(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) override;
  void WriteBool(TStream& AStream, uint32_t ARow, uint32_t ACol, bool AValue, PCell ACell) override;
  void WriteDateTime(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) override;
  void WriteError(TStream& AStream, uint32_t ARow, uint32_t ACol, TsErrorValue AValue, PCell ACell) override;
  void WriteFormula(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) override;
  // The formula's text in the OpenDocument dialect; false, with a line in the log, when it has none.
  bool OpenDocumentFormulaText(TsFormula& AFormula, std::string& AText);
  void WriteLabel(TStream& AStream, uint32_t ARow, uint32_t ACol, std::string_view AValue,
                  PCell ACell) override;
  void WriteNumber(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) override;

 private:
  // ------------------------------------------------------------ package
  void WritePackage(TStream& AStream);
  void CreateStreams();
  void DestroyStreams();
  void ResetStreams();
  void WriteMimetype();
  void WriteMetaInfManifest();
  void WriteMetaInfo();
  void WriteSettings();
  void WriteTableSettings(TXMLTextWriter& AOut);
  void WriteStyles();
  void WriteContent();
  void ZipPictures(TStreamZipper& AZipper);

  // ------------------------------------------------------------ tables, columns, rows
  void ListAllColumnStyles();
  void ListAllRowStyles();
  void WriteColStyles();
  void WriteRowStyles();
  void WriteTableStyles();
  void WriteWorksheet(int32_t ASheetIndex);
  void WriteColumns();
  void WriteRowsAndCells();
  // Returns the number of rows it covered; ANextCellRow is the first row below
  // ARow that has cells (-1 for none).
  uint32_t WriteEmptyRows(uint32_t ARow, uint32_t AFirstCol, uint32_t ALastCol, int64_t ALastRow,
                          int64_t ANextCellRow);
  // Writes the cells of ARow, which begin at the enumerator's current cell, as
  // ARows equal rows, and leaves it at the first cell after them.
  void WriteCellRow(uint32_t ARow, uint32_t ALastCol, TsCellEnumerator& ACells, int64_t ARows = 1);
  // Equal neighbours are written once, repeated, as the reader reads them back:
  // cells of one value, format and look without anything of their own (formula,
  // comment, hyperlink, merge, rich text), and rows of such cells.
  bool RepeatableCell(const TCell& ACell) const;
  bool SameCells(const TCell& A, const TCell& B);
  // How many cells from ACell on, in its row, equal it.
  uint32_t EqualCellsFrom(const TCell& ACell);
  // How many rows from ARow on (up to ALimit) equal it, cell for cell and in their records.
  int64_t EqualRowsFrom(uint32_t ARow, int64_t ALimit);
  void WriteVirtualCells();
  int32_t GetRowStyleIndex(uint32_t ARow) const;
  const std::string& RowStyleName(int32_t AIndex) const;
  // Empty cells from AFrom to ATo of a row: styled by the row's format, else by
  // the columns' default cell styles.
  void WriteEmptyCells(uint32_t AFrom, uint32_t ATo, int32_t ARowFormat);

  // ------------------------------------------------------------ cells
  // What the cells of one cell format write alike, worked out at its first cell.
  struct TFormatInfo {
    bool Known = false;
    // ` table:style-name="ceN"`, empty for a format without formatting fields.
    std::string StyleAttribute;
    // Numbers show as FloatToStr writes them.
    bool PlainNumbers = false;
    // The office:value-type of a positive, a negative and a zero number.
    std::string_view NumberType[3];
    bool TimeInterval = false;
    bool TimeOnly = false;
    int32_t TimeDecimals = 0;
  };
  const TFormatInfo& FormatInfo(int32_t AFormatIndex);
  void FillFormatInfo(int32_t AFormatIndex, TFormatInfo& AInfo) const;
  std::string GetCellStyleName(const TCell* ACell) const;
  // The same for a cell under the conditional formats AFormats.
  std::string CellStyleName(const TCell* ACell, const std::vector<int32_t>& AFormats) const;
  // A hyperlink target as the package writes it (not yet escaped).
  static std::string LinkTarget(const std::string& ATarget);
  // Whether column ACol of the sheet being written has a record with a format.
  bool InFormattedCol(uint32_t ACol) const;
  // The style attribute of a cell, with its leading blank; valid until the next call.
  std::string_view StyleAttribute(const TCell* ACell);
  void AppendStyle(const TCell* ACell);
  // ALeadingBlanks: each attribute begins with a blank (the Boolean cells join them with one).
  std::string SpanAttributes(const TCell* ACell, bool ALeadingBlanks) const;
  std::string GetCommentXML(const TCell* ACell) const;
  void LogHyperlinkOnNonText(const TCell* ACell);
  void WriteTextStyles();
  void AppendParagraphs(std::string_view AText, const TCell* ACell);

  // ------------------------------------------------------------ styles
  void WriteFontNames(TXMLTextWriter& AOut);
  void WriteOfficeStyles();
  void WriteNumFormats();
  void WriteCellStyles();
  void WriteCellStyle(const std::string& AName, const TsCellFormat& AFormat, int32_t ACFIndex);
  void WriteTableCellProperties(const TsCellFormat& AFormat, int32_t ACFIndex);
  void WriteParagraphProperties(const TsCellFormat& AFormat);
  std::string FindDataStyleName(const TsCellFormat& AFormat) const;

  // ------------------------------------------------------------ names and protection
  void WriteNamedExpressions(int32_t ASheetIndex);
  // A name of a constant or a formula; one whose text cannot be rendered is left out with a line in the log.
  void WriteFormulaName(const TsDefinedName& AName, const TsWorksheet* ASheet);
  // The protection attributes of the open table or spreadsheet start tag.
  void WriteSheetProtection(const TsWorksheet* ASheet);
  void WriteWorkbookProtection();
  void WriteProtectionKey(const TsCryptoInfo& AInfo);
  // The element of the selection rules, first inside a protected table.
  void WriteSheetProtectionExt(const TsWorksheet* ASheet);

  // ------------------------------------------------------------ drawings, page layout, conditional formats
  void WriteShapes(const TsWorksheet* ASheet);
  // One draw:frame per frame of AChart, each naming its one object; AGrid is
  // the sheet's, taken once for all its frames.
  void WriteChartFrames(const TsDrawingGrid& AGrid, const TsChart& AChart);
  bool HasChartFrames() const;
  bool HasSheetPictures() const;
  // The graphic and paragraph styles of picture frames, once per package.
  void WriteFrameStyles();
  // A length in millimetres as an attribute value ("12.5mm").
  std::string Length(double AMillimetres) const;
  // The draw:transform value of a frame turned by ADegrees about its centre; empty for no turn.
  std::string DrawTransform(double ADegrees, double AX, double AY, double AWidth, double AHeight) const;
  // The frames of a sheet take z-indexes 1, 2, ... in the order they are written.
  int32_t NextZIndex() { return ++FZIndex; }
  // The calcext:conditional-formats of a table and the elements in them, in schema order.
  void WriteConditionalFormats(const TsWorksheet* ASheet);
  void WriteConditionalFormat(const TsConditionalFormat& AFormat);
  void WriteCFCellRule(const TsConditionalFormat& AFormat, const TsCFCellRule& ARule);
  void WriteCFDataBar(const TsCFDatabarRule& ARule);
  void WriteCFColorScale(const TsCFColorRangeRule& ARule);
  void WriteCFIconSet(const TsCFIconSetRule& ARule);
  void WriteCFFormattingEntry(double AValue, TsCFValueKind AKind);
  // The print area as a named expression of the sheet's list of names.
  void WritePrintAreaExpression(const TsWorksheet* ASheet);
  // The value of the table's table:print-ranges (not escaped), empty for none.
  std::string PrintRanges(const TsWorksheet* ASheet) const;
  void ListAllHeaderFooterFonts();
  TsHeaderFooterFont DefaultHeaderFooterFont() const;

 protected:
  // The elements of styles.xml's page layouts and master pages, in schema order.
  void WritePageLayout(const TsPageLayout& ALayout, std::string_view AName);
  void WritePageLayoutProperties(const TsPageLayout& ALayout);
  void WriteHeaderFooterStyle(const TsPageLayout& ALayout, bool AHeader);

 private:
  // The picture of a header or footer, nothing when it has none.
  void WriteHeaderFooterImage(const TsPageLayout& ALayout, bool AHeader);
  void WriteHeaderFooterTextProperties(const TsHeaderFooterFont& AFont);
  void WriteMasterPage(int32_t ASheetIndex);
  // A header or footer element of a master page; an empty text is not displayed.
  void WriteHeaderFooterRegion(std::string_view AElement, const std::string& AText);
  // "%.2fmm" in the point settings.
  std::string Millimetres(double AValue) const;
  void WriteStylesXMLAutomaticStyles();
  // The page layout "Mpm1" and the master page "Default" that every package has.
  void WriteDefaultPageLayout();
  void WriteMasterStyles();
  void WriteDefaultMasterPage();
  void WriteConditionalStyles();
  void WriteConditionalCellStyles();
  void WriteConditionalStyleMaps(int32_t ACFIndex);
  // Whether the cell styles of conditional formats are written, which cells then name.
  bool WritesConditionalCellStyles() const;
  // The number in the name "ce" + number of the style of the cells of format AFormatIndex
  // under conditional format ACFIndex.
  int64_t ConditionalCellStyleNumber(int32_t ACFIndex, int32_t AFormatIndex) const;
  // The column spans that the conditional formats of ASheet cover, for CellConditionalFormats.
  void CollectConditionalFormatCols(const TsWorksheet* ASheet);
  // TCell::ConditionalFormatIndex of a cell of the sheet being written; a cell
  // outside the covered columns is under none without a lookup.
  std::vector<int32_t> CellConditionalFormats(const TCell* ACell) const;
  // The sheet and first cell of a conditional format's range ("Sheet1.B2"), not escaped.
  std::string CFRangeStart(const TsConditionalFormat& AFormat) const;
  std::string CFOperandText(const TsConditionalFormat& AFormat, const TVariant& AValue) const;
  std::string CFExpressionText(const TsConditionalFormat& AFormat, const TsCFCellRule& ARule) const;
  void WriteGraphicStyles();
  void WriteParagraphStyles();

  std::vector<TColumnStyleData> FColumnStyleList;
  std::vector<TRowStyleData> FRowStyleList;
  // Per sheet, the index in FRowStyleList of the style of its default height;
  // FDefaultRowStyle is the one of the sheet being written.
  std::vector<int32_t> FDefaultRowStyles;
  int32_t FDefaultRowStyle = 0;
  // "T1", "T2", ...: the automatic text style of each rich-text run, with its font.
  std::vector<std::pair<std::string, const TsFont*>> FRichTextFontList;
  TsHeaderFooterFontList FHeaderFooterFontList;
  bool FHasColFormats = false;
  bool FHasRowFormats = false;
  std::unique_ptr<TsSpreadOpenDocChartWriter> FChartWriter;
  TFormatSettings FPointSettings;

  TTempStream FSMeta;
  TTempStream FSSettings;
  // The two parts that grow with the workbook are deflated as they are written.
  std::unique_ptr<TsDeflatingStream> FSStyles;
  std::unique_ptr<TsDeflatingStream> FSContent;
  TTempStream FSMimetype;
  TTempStream FSManifest;

 protected:
  // The text of the part being written; the element writers write there.
  std::unique_ptr<TXMLTextWriter> FOut;

 private:
  // Per sheet: the columns whose record carries a format above 0 (column, format), in order.
  std::vector<std::pair<uint32_t, int32_t>> FFormattedCols;
  // Per sheet: the rows that have a record, in order.
  std::vector<int64_t> FRowRecordRows;
  uint32_t FLastColRecord = 0;
  bool FHasColRecords = false;
  // Data-style name by lower-cased format text (first list entry wins).
  std::unordered_map<std::string, std::string> FDataStyleNames;
  // Turns the formulas of one sheet after the other that have no tree of their own.
  TsFormulaParserPtr FFormulaParser;
  // By cell format index; reset for every package.
  std::vector<TFormatInfo> FFormatInfo;
  // For a format index outside the workbook's list.
  TFormatInfo FOtherFormatInfo;
  int32_t FZIndex = 0;
  bool FHasCondFormats = false;
  // Per sheet: the columns (first, last) its conditional formats cover, merged and in order.
  std::vector<std::pair<uint32_t, uint32_t>> FCondFormatCols;
  std::string FCondStyleAttribute;
  // Set while a cell that stands for a run of equal cells is written: its
  // style attribute carries the repeat.
  uint32_t FRepeatColumns = 1;
  std::string FRepeatAttribute;
};

// One manifest:file-entry line of META-INF/manifest.xml.
void WriteManifestEntry(TXMLTextWriter& AOut, std::string_view AMediaType, std::string_view APath);

}  // namespace celvane
