#pragma once
// The .ods package reader: the manifest, then styles.xml, content.xml,
// meta.xml and settings.xml, each part extracted, parsed into a DOM, read and
// freed before the next one.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/ods/dozOpenDocument.h"
#include "formats/ods/dozOpenDocumentChart.h"
#include "model/dozUnreadParts.h"
#include "model/roDadovedirad.h"

namespace celvane {

struct TTableStyleData {
  std::string Name;
  TsBiDiMode BiDiMode = bdLTR;
  bool Hidden = false;
  TsColor TabColor = scNotDefined;
  std::string MasterPageName;  // its print settings
};

// A column that needs a record: a default cell style, hidden or a page break.
struct TColumnData {
  int32_t Col = 0;
  int32_t ColStyleIndex = -1;
  int32_t DefaultCellStyleIndex = -1;
  bool Hidden = false;
  bool PageBreak = false;
};

class TsOpenDocManifestFileEntry {
 public:
  std::string FullPath;
  bool Encrypted = false;
  bool IsChart = false;
  std::string Checksum;
  std::string ChecksumType;
  std::string AlgorithmName;
  std::string InitialisationVector;
  int32_t IterationCount = 0;
  std::string StartKeyGenerationName;
  int32_t StartKeySize = 0;
  std::string KeyDerivationName;
  int32_t KeySize = 0;
  std::string Salt;
};

// The folder of a chart object, ending in "/" so that Object 1 does not take
// the files of Object 10.
std::string ChartFolder(std::string_view APath);

class TsSpreadOpenDocReader : public TsSpreadXMLReader {
 public:
  explicit TsSpreadOpenDocReader(TsWorkbook* AWorkbook);
  ~TsSpreadOpenDocReader() override;

  // A ZIP package.
  static constexpr bool kContentIdentifies = true;
  static bool CheckFileFormat(TStream& AStream);
  void ReadFromStream(TStream& AStream, const std::string& APassword, TsStreamParams AParams) override;
  bool IsEncrypted(TStream& AStream) override;
  void AddBuiltinNumFormats() override;

  // The hook for decrypting one encrypted entry (AStream holds its still
  // encrypted bytes); this reader decrypts nothing and answers False.
  virtual bool DecryptEntry(TStream& AStream, const TsOpenDocManifestFileEntry& AManifestEntry,
                            const std::string& APassword, TStream& ADestStream, std::string& AErrorMsg);
  virtual bool UnzipEntry(TStream& AStream, const std::string& AEntryName, TStream& ADestStream);
  bool ReadPackageEntry(TStream& AStream, const std::string& AEntryName, const std::string& APassword,
                        TStream& ADestStream, std::string& AErrorMsg);

  // Text properties over the values passed in; each attribute changes only its own value.
  void ReadFont(TDOMNode ANode, std::string& AFontName, float& ASize, TsFontStyles& AStyle, TsColor& AColor,
                TsFontPosition& APosition) const;
  void ReadFont(TDOMNode ANode, TsFont& AFont) const;
  // Every number style among the children of AStylesNode, as "name:format" entries of ANumFormatList.
  void ReadNumFormats(TDOMNode AStylesNode, TStringList& ANumFormatList) const;
  int32_t FindNumFormatByName(const std::string& AName) const;

  const TFormatSettings& PointSettings() const { return FPointSettings; }
  const std::vector<std::unique_ptr<TsOpenDocManifestFileEntry>>& ManifestEntries() const {
    return FManifestEntries;
  }
  const std::string& ActiveSheetName() const { return FActiveSheetName; }
  int32_t DateMode() const { return FDateMode; }

  // The framework's record readers of the binary formats; a package is read as a whole.
  void ReadBlank(TStream&) override {}
  void ReadBool(TStream&) override {}
  void ReadFormula(TStream&) override {}
  void ReadLabel(TStream&) override {}
  void ReadNumber(TStream&) override {}

 private:
  struct TCellAttrs;
  struct TRowAttrs;
  class TContentReader;
  static constexpr std::string_view rsPartNotFound =
      "[TsSpreadOpenDocReader.ReadFromStream] Package part \"%s\" not found.";

  // ------------------------------------------------------------ package
  TTempStream CreateXMLStream();
  // Unpacks and parses one part. A required part that is missing or does not
  // parse ends the read with a message naming it; any other is nil then, and
  // one that does not parse is left out with a line in the log.
  std::unique_ptr<TXMLDocument> ReadPart(TStream& AStream, const std::string& AName,
                                         const std::string& APassword, bool ARequired);
  void ReadManifest(TDOMNode AFirstEntry);
  void ReadPictures(TStream& AStream);
  bool PrepareChartFiles();
  void ReadNullDate(TDOMNode ASpreadsheetNode);
  // content.xml, read piece by piece while it unpacks (ods_reader_content.cpp).
  void ReadContent(TStream& AStream, const std::string& APassword);
  void ReadPendingFormulas();

  // ------------------------------------------------------------ columns and rows
  void BeginColumns();
  // A column, a group of columns or the header columns, in document order.
  void ReadColumnElement(TDOMNode AElement);
  void ReadColumn(TDOMNode AColumnNode, int64_t& ACol);
  void BeginRows();
  // A row's cells in document order (ods_reader_content.cpp gathers them).
  void ReadRow(const TRowAttrs& ARow, const std::vector<TCellAttrs>& ACells, bool AIsBodyRow);
  // The steps of ReadRow: a run of repeated cells copied across its row, a repeated row copied
  // down, and the column formats that the body's rows agree on.
  void RepeatCellAcross(const TCellAttrs& AAttrs, uint32_t ARow, int64_t ACol, int64_t ARepeat,
                        int64_t AFirstRow);
  void RepeatRowDown(uint32_t ARow, int64_t AFirstRow, int64_t ARows, int64_t ALastRow);
  void NoteBodyRowFormats(uint32_t ARow, int64_t ACols, int32_t ALastStyle);
  void EndRows();
  // Row heights are kept as runs while a table is read and given to the rows at its end.
  void AddRowHeights(int64_t AFirst, int64_t ALast, double AHeight, TsRowHeightType AType);
  void ApplyRowHeights();
  void ApplyColWidths();
  // A copy of a cell at another place, for repeated rows and cells.
  PCell CopyRepeatedCell(const TCell& AFrom, uint32_t ARow, uint32_t ACol);
  int32_t FindColumnByCol(int32_t ACol) const;
  int32_t FindColStyleByName(std::string_view AName) const;
  int32_t FindRowStyleByName(std::string_view AName) const;

  // ------------------------------------------------------------ cells
  static bool CellsHaveValue(const std::vector<TCellAttrs>& ACells);
  void ReadCell(const TCellAttrs& AAttrs, uint32_t ARow, uint32_t ACol, int32_t AStyleIndex);
  int32_t FindCellStyleIndex(std::string_view AStyleName, int64_t ACol) const;
  void ApplyStyleToCell(PCell ACell, int32_t AStyleIndex);
  // The workbook format a plain cell of style AStyleIndex gets.
  int32_t FormatIndexOfStyle(int32_t AStyleIndex);
  PCell NewCell(uint32_t ARow, uint32_t ACol);
  void CellDone(PCell ACell);
  void ReadNumber(uint32_t ARow, uint32_t ACol, int32_t AStyleIndex, const TCellAttrs& AAttrs);
  void ReadLabel(uint32_t ARow, uint32_t ACol, int32_t AStyleIndex, const TCellAttrs& AAttrs);
  void ReadDateTime(uint32_t ARow, uint32_t ACol, int32_t AStyleIndex, const TCellAttrs& AAttrs);
  void ReadBoolean(uint32_t ARow, uint32_t ACol, int32_t AStyleIndex, const TCellAttrs& AAttrs);
  void ReadBlank(uint32_t ARow, uint32_t ACol, int32_t AStyleIndex);
  void ReadFormula(uint32_t ARow, uint32_t ACol, int32_t AStyleIndex, const TCellAttrs& AAttrs);
  void ReadErrorConstant(uint32_t ARow, uint32_t ACol, int32_t AStyleIndex, const TCellAttrs& AAttrs);
  void ReadComment(uint32_t ARow, uint32_t ACol, TDOMNode ACellNode);
  // Links to a name of a sheet ("#Sheet1.Name") in the model's notation, once
  // every sheet is known.
  void ReadSheetNameLinks();
  double ReadNumberText(const char* AText, uint32_t ARow, uint32_t ACol) const;
  TDateTime ExtractDateTimeFromNode(const TCellAttrs& AAttrs, const TsNumFormatParams* ANumFormat) const;
  bool ExtractErrorFromNode(const TCellAttrs& AAttrs, TsErrorValue& AValue) const;
  // The date mode's offset for a value of ANumFormat that has whole days.
  double DateOffset(const TsNumFormatParams* ANumFormat) const;

  // ------------------------------------------------------------ styles
  void ReadFontFaces(TDOMNode ANode);
  void ReadStyles(TDOMNode ANode);
  void ReadCellStyle(TDOMNode AStyleNode);
  void ReadTextStyle(TDOMNode AStyleNode);
  void ReadCellStyleFont(TDOMNode ANode, const std::string& AStyleName, TsCellFormat& AFormat);
  void ReadCellProperties(TDOMNode ANode, TsCellFormat& AFormat);
  void ReadParagraphProperties(TDOMNode ANode, TsCellFormat& AFormat) const;
  void ReadBorderStyle(TsCellFormat& AFormat, TsCellBorder ABorder, std::string_view AText) const;
  void ReadTableStyle(TDOMNode AStyleNode);
  void ReadColumnStyle(TDOMNode AStyleNode);
  void ReadRowStyle(TDOMNode AStyleNode);
  int32_t FindTableStyleByName(std::string_view AName) const;
  bool ApplyTableStyle(TsWorksheet* ASheet, std::string_view AStyleName);
  void AddCellStyle(const TsCellFormat& AFormat);
  int32_t CellStyleIndexOfName(std::string_view AName) const;
  double LengthToUnits(std::string_view AText) const;

  // ------------------------------------------------------------ number styles
  void ReadNumberNumFormat(TDOMNode AStyleNode, TStringList& ANumFormatList, const std::string& AName) const;
  void ReadDateTimeNumFormat(TDOMNode AStyleNode, TStringList& ANumFormatList,
                             const std::string& AName) const;
  void ReadTextNumFormat(TDOMNode AStyleNode, TStringList& ANumFormatList, const std::string& AName) const;
  std::string ReadStyleMap(TDOMNode AMapNode, const TStringList& ANumFormatList,
                           const std::string& AOwn) const;

  // ------------------------------------------------------------ settings, metadata, names, protection
  void ReadDefinedNames(TDOMNode ANode, TsWorksheet* ASheet);
  void ReadDocumentProtection(TDOMNode ASpreadsheetNode);
  void ReadSheetProtection(TDOMNode ATableNode, TsWorksheet* ASheet);
  void ReadSettings(TDOMNode ASettingsNode);
  void ReadMetaData(TDOMNode AMetaNode);

  // ------------------------------------------------------------ drawings, page layout, conditional formats
  void ReadShapes(TDOMNode ATableNode);
  // A frame, or a frame inside draw:a; ARow and ACol are the cell's, -1 for a
  // frame of table:shapes, which AGrid (the sheet's, taken once) places.
  void ReadShape(TDOMNode ANode, int64_t ARow, int64_t ACol, const TsDrawingGrid* AGrid);
  void ReadFrame(TDOMNode AFrameNode, const std::string& AHyperlink, int64_t ARow, int64_t ACol,
                 const TsDrawingGrid* AGrid);
  // The rotation in degrees of a draw:transform, 0 without one.
  double ReadDrawTransform(std::string_view AText) const;
  void ReadCellImages(TDOMNode ACellNode, uint32_t ARow, uint32_t ACol);
  // A chart frame: x, y, width and height in millimetres and the chart object's folder.
  struct TChartFrame {
    double X;
    double Y;
    double Width;
    double Height;
    std::string Folder;
  };
  // The manifest's chart object that a draw:object links to; nil when there is none.
  const TsOpenDocManifestFileEntry* FindChartObject(std::string_view AHref) const;
  // A chart is placed by its position on the sheet, once the table has its column widths and row heights.
  void PlaceChart(const TChartFrame& AFrame, const TsDrawingGrid& AGrid);
  void PlaceCellCharts();
  void ReadConditionalFormats(TDOMNode ATableNode);
  void ReadConditionalFormatRules(TDOMNode AFormat, const TsCFRanges& ARanges, const std::string& AAddress);
  void ReadCFCellFormat(TDOMNode ANode, const TsCFRanges& ARanges, const std::string& AAddress);
  // A condition counts its relative references from its base cell (FCFOrigin);
  // the format counts them from the first cell of its first range.
  TVariant RebasedCFOperand(const TVariant& AOperand, const TsCFRanges& ARanges, bool AExpression) const;
  // A cell rule from its condition text ("between(3,6)", "<30", "formula-is(...)").
  void ReadCFCondition(std::string_view AText, int32_t AFormat, const TsCFRanges& ARanges,
                       const std::string& AAddress);
  // The style:map conditions of the cell styles, over the cells of the table
  // that use them; read only where the table has no calcext:conditional-formats.
  void ReadStyleMapConditions();
  void NoteStyleMapCells(int32_t AStyleIndex, int64_t ARow, int64_t ARows, int64_t ACol, int64_t ACols);
  void ReadCFDateFormat(TDOMNode ANode, const TsCFRanges& ARanges);
  void ReadCFColorScale(TDOMNode ANode, const TsCFRanges& ARanges);
  void ReadCFDataBars(TDOMNode ANode, const TsCFRanges& ARanges);
  void ReadCFIconSet(TDOMNode ANode, const TsCFRanges& ARanges);
  void ReadCFEntries(TDOMNode ANode, std::vector<TsCFValueKind>& AKinds, std::vector<double>& AValues) const;
  // The workbook format of the cell style a rule names (attribute AStyleAttr); 0 without one.
  int32_t CFFormatIndex(TDOMNode ANode, const char* AStyleAttr);
  TVariant CFOperandValue(const std::string& AOperand) const;
  // Page layouts and the text styles of headers and footers, from the automatic styles of styles.xml.
  void ReadPageLayouts(TDOMNode AAutomaticStyles);
  void ReadHeaderFooterFont(TDOMNode ANode, std::string& AFontName, double& ASize,
                            TsHeaderFooterFontStyles& AStyle, TsColor& AColor) const;
  // The code text ("&L...&C...&R...") of a style:header, style:footer or their -left forms.
  std::string ReadHeaderFooterText(TDOMNode ANode);
  void ReadMasterStyles(TDOMNode AMasterStyles);
  void ReadTablePageLayout(const std::string& ATableStyleName);
  void ReadPrintRanges(TDOMNode ATableNode);

  std::vector<TTableStyleData> FTableStyles;
  std::vector<TColumnStyleData> FColumnStyles;
  std::vector<TColumnData> FColumnList;
  std::vector<TRowStyleData> FRowStyles;
  std::vector<std::unique_ptr<TPageLayoutData>> FPageLayouts;
  std::vector<std::unique_ptr<TMasterPageData>> FMasterPages;
  TsHeaderFooterFontList FHeaderFooterFonts;
  std::string FActiveSheetName;
  int32_t FDateMode = 0;
  TStringList FFontFaces;
  std::vector<std::unique_ptr<TsFont>> FTextFonts;
  int64_t FRepeatedRows[2] = {-1, -1};
  int64_t FRepeatedCols[2] = {-1, -1};
  std::vector<std::unique_ptr<TsOpenDocManifestFileEntry>> FManifestEntries;
  // The first manifest entry of each path, and of each chart folder (its path
  // ending in "/"): a package may list tens of thousands of objects.
  std::unordered_map<std::string, const TsOpenDocManifestFileEntry*> FManifestByPath;
  std::unordered_map<std::string, const TsOpenDocManifestFileEntry*> FChartByFolder;
  bool FRepeatContent = false;
  std::unique_ptr<TsSpreadOpenDocChartReader> FChartReader;
  // The chart frames of the cells of the table being read.
  std::vector<TChartFrame> FCellChartFrames;
  // The chart of each object folder on the table read last: a further frame of
  // that object there is one more frame of that chart.
  std::unordered_map<std::string, TsChart*> FChartOfFolder;
  // What the read passes over, logged once at its end.
  TsUnreadParts FUnread;
  TFormatSettings FPointSettings;
  uint32_t FCFOriginRow = 0;
  uint32_t FCFOriginCol = 0;
  bool FCFRebasing = false;

  // Lookups by name (the last style of a name wins, as later parts refine earlier ones).
  std::unordered_map<std::string, int32_t> FCellStyleByName;
  std::unordered_map<std::string, int32_t> FColStyleByName;
  std::unordered_map<std::string, int32_t> FRowStyleByName;
  std::unordered_map<std::string, int32_t> FTableStyleByName;
  // Text styles (of rich-text runs) by name: their font in FTextFonts.
  std::unordered_map<std::string, int32_t> FTextStyleFont;
  // Per cell style: the workbook format of a plain cell, -1 until known.
  std::vector<int32_t> FStyleFormatIndex;
  // Per workbook format: 0 unknown, else 1 + the kind of its number format (see ods_reader_cells.cpp).
  std::vector<uint8_t> FFormatKind;
  // Per column of the table: its record in FColumnList, -1 for none.
  std::vector<int32_t> FColumnRecordOf;
  // Per table: the column and row readers' state.
  int64_t FColumnCounter = 0;
  int64_t FRowCounter = 0;
  bool FHeaderRowsSeen = false;
  struct TRowHeightRun {
    int64_t First;
    int64_t Last;
    double Height;
    TsRowHeightType Type;
  };
  std::vector<TRowHeightRun> FRowHeights;
  std::vector<int32_t> FColumnFormats;
  bool FFirstRow = true;
  // Cells made by repeating rows and columns, bounded so that a small file cannot fill memory.
  int64_t FRepeatedCellBudget = 0;
  bool FRepeatBudgetLogged = false;
  // The style:map elements of cell styles, by cell style index, and the cells
  // of the current table that use those styles, as ranges.
  struct TStyleMapRule {
    std::string Condition;
    std::string ApplyStyleName;
  };
  std::unordered_map<int32_t, std::vector<TStyleMapRule>> FStyleMaps;
  std::unordered_map<int32_t, std::vector<TsCellRange>> FStyleMapCells;
  size_t FStyleMapRangeCount = 0;
  bool FDroppedCellsLogged = false;
  // Formulas are parsed once the whole part is read, when every sheet and
  // name they may refer to is known; repeated formula cells are copied then.
  // A formula's text is kept with its own row as a mark (TsFormulaText), so
  // that the formulas of consecutive rows of a column whose texts differ only
  // by their own row (a formula filled down, "[.A5]*2" in row 5) wait as one
  // run, and the runs of one text share its block. Each block is parsed once
  // (twice with marks: a parse of the text read one row lower shows that the
  // A1 text read at any row is the parse of the text read there), not each
  // formula.
  struct TPendingFormula {
    TsWorksheet* Sheet;
    uint32_t Row;
    uint32_t LastRow;
    uint32_t Col;
    TsFormulaText Text;
  };
  struct TPendingCopy {
    TsWorksheet* Sheet;
    uint32_t FromRow;
    uint32_t FromCol;
    uint32_t ToRow;
    uint32_t ToCol;
  };
  std::vector<TPendingFormula> FPendingFormulas;
  std::vector<TPendingCopy> FPendingCopies;
  // The last run of each column of the table being read, by index into
  // FPendingFormulas, and the text before it (TRUE() and FALSE() take turns).
  struct TColumnRuns {
    size_t Last;
    TsFormulaText Before;
  };
  std::unordered_map<uint32_t, TColumnRuns> FPendingRuns;
  // The copies of the table being read that wait for their formula.
  std::unordered_set<uint64_t> FPendingFormulaCells;
  std::string FEncodedFormula;
  bool PendingFormulaAt(uint32_t ARow, uint32_t ACol) const;
  // Parses one formula's text and stores it, or keeps it when it cannot be calculated here.
  void StorePendingFormula(TsSpreadsheetParser& AParser, TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol,
                           const std::string& AText);
  // The A1 text of a block's formulas, as a block read at their rows; empty
  // when they are to be parsed one by one.
  struct TConvertedText {
    TsFormulaText Excel;
    bool Is3D = false;
  };
  TConvertedText ConvertPendingText(TsSpreadsheetParser& AParser, const TPendingFormula& ARun);
  void StoreConvertedFormula(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, const TConvertedText& AText);
};

}  // namespace celvane
