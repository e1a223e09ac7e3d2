#pragma once
// The .xlsx / .xlsm reader: fills an empty workbook from an Office Open XML
// package. The workbook, styles and settings parts are read as documents; a
// worksheet's cells are read in one pass while the part is unpacked, so that
// the part is never held as text or as a document.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/ooxml/xlsxooxml.h"
#include "formats/package/dozXMLCommon.h"
#include "model/dozUnreadParts.h"
#include "model/excel/dozPalette.h"
#include "model/roDadovedirad.h"

namespace celvane {

class TsOOXMLFeatureReader;
class TsOOXMLSheetDataReader;

// One sheet element of the workbook part and what the reader learns of it.
class TSheetData {
 public:
  std::string Name;
  std::string SheetID;
  std::string RelID;
  std::string Target;
  bool Hidden = false;
  TXlsxRelationshipList SheetRels;
  std::string SheetRelsFile;
  std::string DrawingFile;
  TXlsxRelationshipList DrawingRels;
  std::string HFDrawingFile;
  TXlsxRelationshipList HFDrawingRels;
  TXlsxRelationshipList HyperlinkRels;
  std::string CommentsFile;
  // The sheet made for this element; names made unique would not find it again.
  TsWorksheet* Worksheet = nullptr;
  // The package path of the worksheet part; empty for a part that is no worksheet.
  std::string PartName;
  // The package path of a chart sheet's part: the sheet gets no cells, only its chart.
  std::string ChartSheetPart;
};

struct TSharedFormulaData {
  TsWorksheet* Worksheet = nullptr;
  uint32_t Row = 0;
  uint32_t Col = 0;
  std::string Formula;
};

struct THyperlinkListData {
  std::string ID;
  std::string CellRef;
  std::string Target;
  std::string TextMark;
  std::string Display;
  std::string Tooltip;
  TsWorksheet* Worksheet = nullptr;
};

struct TThemeColor {
  std::string Name;
  TsColor Color = 0;
};

struct TFillListData {
  std::string PatternName;
  TsColor FgColor = 0;
  TsColor BgColor = 0;
};

struct TBorderListData {
  TsCellBorders Borders;
  TsCellBorderStyles BorderStyles{};
};

struct TDifferentialFormatData {
  int32_t CellFormatIndex = 0;
  TsUsedFormattingFields UsedFormatting;
  TsCellBorders Borders;
  TsCellBorderStyles BorderStyles{};
  TsFillStyle FillPatternType = fsNoFill;
  TsColor FillFgColor = 0;
  TsColor FillBgColor = 0;
  TsColor FontColor = scNotDefined;
  TsFontStyles FontStyle;
};

// The shared strings in one block of text; the few with runs keep them beside.
class TsSharedStringTable {
 public:
  void Add(std::string_view AText, TsRichTextParams ARuns = {});
  int32_t Count() const { return static_cast<int32_t>(FEnds.size()); }
  std::string_view Text(int32_t AIndex) const;
  // Nil for a string without runs.
  const TsRichTextParams* Runs(int32_t AIndex) const;
  // The string as one cell text that every cell holding it shares, made when
  // a cell first asks for it.
  const TsCellText& SharedText(int32_t AIndex);
  void Clear();

 private:
  std::string FText;
  std::vector<uint64_t> FEnds;
  std::unordered_map<int32_t, TsRichTextParams> FRuns;
  std::vector<TsCellText> FShared;
  std::vector<bool> FHasShared;
};

// What one cellXfs entry means for the cells that use it, worked out once per
// entry instead of once per cell.
struct TsXfUse {
  int32_t FormatIndex = -1;  // the workbook's format; -1 until a cell asks
  bool IsDate = false;
  bool IsTimeInterval = false;
};

class TsSpreadOOXMLReader : public TsSpreadXMLReader {
 public:
  explicit TsSpreadOOXMLReader(TsWorkbook* AWorkbook);
  ~TsSpreadOOXMLReader() override;

  // A ZIP package; the format detection tries it for every file that starts with "PK".
  static constexpr bool kContentIdentifies = true;
  static bool CheckFileFormat(TStream& AStream);
  bool IsEncrypted(TStream& AStream) override;
  void AddBuiltinNumFormats() override;
  // The package is read from the file itself: each part is unzipped as it is
  // read, so a copy of the whole file in memory would only add to the peak.
  void ReadFromFile(const std::string& AFileName, const std::string& APassword,
                    TsStreamParams AParams) override;
  void ReadFromStream(TStream& AStream, const std::string& APassword, TsStreamParams AParams) override;

  void ReadBlank(TStream&) override {}
  void ReadBool(TStream&) override {}
  void ReadFormula(TStream&) override {}
  void ReadLabel(TStream&) override {}
  void ReadNumber(TStream&) override {}

  // The stream one unpacked part goes into, by the workbook's stream options
  // (a memory stream while FPartsInMemory); a temporary file goes with the stream.
  TTempStream CreateXMLStream();
  // Unpacks and parses one part; nil when the package has no such entry. A part
  // that is not XML raises ERoDadovediradReader naming the part.
  std::unique_ptr<TXMLDocument> ReadPart(const std::string& APartName);
  // Fills an empty list from a .rels part; a missing part leaves it empty.
  void ReadRels(const std::string& ARelsPath, TXlsxRelationshipList& ARelsList);
  TsColor FindThemeColor(std::string_view AName) const;

  // Colour elements: color, fgColor, bgColor, tabColor.
  TsColor ReadColor(TDOMNode ANode) const;
  // A font or rPr element; its index in the reader's font list.
  int32_t ReadFont(TDOMNode ANode);

  TStream* Package() const { return FPackage; }
  const std::vector<std::unique_ptr<TSheetData>>& SheetList() const { return FSheetList; }
  // What the read passes over, logged once at its end.
  TsUnreadParts& Unread() { return FUnread; }
  int32_t DateMode() const { return FDateMode; }
  const TFormatSettings& PointSeparatorSettings() const { return FPointSeparatorSettings; }
  const std::vector<TDifferentialFormatData>& DifferentialFormatList() const {
    return FDifferentialFormatList;
  }

 protected:
  friend class TsOOXMLSheetDataReader;

  // ---------------------------------------------------------------- workbook part
  // The workbook part as the package relationships name it (else
  // xl/workbook.xml) and its relationships.
  void FindWorkbookPart();
  // The part of the first workbook relationship of type AType, else AFallback.
  std::string WorkbookPartOfType(std::string_view AType, std::string_view AFallback) const;
  void ReadWorkbook();
  void ReadDateMode(TDOMNode ANode);
  void ReadSheetList(TDOMNode ANode);
  void ReadSheetRels();
  void ReadDefinedNames(TDOMNode ANode);
  void ReadActiveSheet(TDOMNode ANode, int32_t& AActiveSheetIndex);
  void ReadWorkbookProtection(TDOMNode ANode);
  // Streamed: the part may hold millions of texts.
  void ReadSharedStrings();

  // ---------------------------------------------------------------- styles
  void ReadThemeElements(TDOMNode ANode);
  void ReadThemeColors(TDOMNode ANode);
  void ReadStyles();
  void ReadPalette(TDOMNode ANode);
  void ReadFonts(TDOMNode ANode);
  void ReadFills(TDOMNode ANode);
  void ReadBorders(TDOMNode ANode);
  bool ReadBorderStyle(TDOMNode ANode, TsCellBorderStyle& AStyle) const;
  void ReadNumFormats(TDOMNode ANode);
  // The format text of a numFmtId: the file's own, else the built-in one, else "".
  std::string NumFormatText(int32_t AID) const;
  void ReadCellXfs(TDOMNode ANode);
  // A font, fill, border or number-format index of a style: one of too many
  // digits counts as beyond every list.
  int32_t StyleIndexAttr(TDOMNode ANode, std::string_view AName);
  enum TsStyleIndexKind : uint8_t { sikFont, sikFill, sikBorder, sikNumberFormat };
  // True when AIndex lies within a list of ACount; otherwise the default is
  // used, with one line in the error log per kind and read.
  bool StyleIndexFits(int32_t AIndex, size_t ACount, TsStyleIndexKind AKind);
  void ReadDifferentialFormats(TDOMNode ANode);

  // ---------------------------------------------------------------- worksheet part
  void ReadWorksheet(TSheetData& ASheet, int32_t AIndex);
  // The drawing of a chart sheet, whose chart then stands over the empty sheet.
  void ReadChartSheet(TSheetData& ASheet);
  // The parts before sheetData, read when the cells begin.
  void ReadSheetHead(TDOMNode ARoot, TsWorksheet* AWorksheet);
  // The parts after sheetData; an element out of order is looked for in AHead too.
  void ReadSheetTail(TDOMNode ATail, TDOMNode AHead, TSheetData& ASheet, TsWorksheet* AWorksheet);
  void ReadSheetLinks(TDOMNode ARoot, TSheetData& ASheet);
  // What a sheet's relationships hold that the reader passes over.
  void CountUnreadSheetParts(const TXlsxRelationshipList& ARels);
  void ReadSheetPr(TDOMNode ANode, TsWorksheet* AWorksheet);
  void ReadDimension(TDOMNode ANode, TsWorksheet* AWorksheet);
  void ReadSheetViews(TDOMNode ANode, TsWorksheet* AWorksheet);
  void ReadSheetFormatPr(TDOMNode ANode, TsWorksheet* AWorksheet);
  void ReadCols(TDOMNode ANode, TsWorksheet* AWorksheet);
  void ReadSheetProtection(TDOMNode ANode, TsWorksheet* AWorksheet);
  void ReadMergedCells(TDOMNode ANode, TsWorksheet* AWorksheet);
  void ReadHyperlinks(TDOMNode ANode, TSheetData& ASheet, TsWorksheet* AWorksheet);
  void ApplyHyperlinks(TsWorksheet* AWorksheet);
  void ReadPrintOptions(TDOMNode ANode, TsWorksheet* AWorksheet);
  void ReadPageMargins(TDOMNode ANode, TsWorksheet* AWorksheet);
  void ReadPageSetup(TDOMNode ANode, TsWorksheet* AWorksheet);
  void ReadPageBreaks(TDOMNode ANode, TsWorksheet* AWorksheet);
  void ReadHeaderFooter(TDOMNode ANode, TsWorksheet* AWorksheet);

  // ---------------------------------------------------------------- cells
  // The cellXfs entry AXfIndex as the workbook's format, made once per entry.
  const TsXfUse& XfUse(int32_t AXfIndex);
  // The workbook format of a row's, column's or cell's style attribute.
  int32_t FormatIndexOfStyle(std::string_view AStyle);

  TStream* FPackage = nullptr;
  // The parts of a decrypted package never go to a temporary file.
  bool FPartsInMemory = false;
  int32_t FDateMode = 0;
  TFormatSettings FPointSeparatorSettings;
  TsSharedStringTable FSharedStrings;
  std::vector<std::unique_ptr<TSheetData>> FSheetList;
  std::string FWorkbookPart;
  TXlsxRelationshipList FWorkbookRels;
  std::vector<TFillListData> FFillList;
  std::vector<TBorderListData> FBorderList;
  std::vector<TDifferentialFormatData> FDifferentialFormatList;
  std::vector<TThemeColor> FThemeColors;
  TsPalette FPalette;
  std::vector<TSharedFormulaData> FSharedFormulaBaseList;
  std::vector<THyperlinkListData> FHyperlinkList;
  std::vector<TsXfUse> FXfUses;
  // numFmt elements by id: a file may redefine a built-in id or use any number.
  std::unordered_map<int32_t, std::string> FNumFormatsById;
  uint32_t FLastCol = 0x7FFFFFFF;
  // The sheet's properties ask to fit its print to pages.
  bool FFitToPage = false;
  // Column records a sheet's col elements may still write; a file cannot make
  // the reader expand huge column ranges again and again.
  int64_t FColRecordBudget = 0;
  int32_t FFirstNumFormatIndexInFile = 164;
  bool FAddedFont = false;
  // An index beyond its list is reported once per kind and part, then replaced.
  bool FReportedBadStyle = false;
  uint8_t FReportedStyleIndexes = 0;
  // Behind a pointer so that this header need not bring in the chart model.
  std::unique_ptr<TsOOXMLFeatureReader> FFeatures;
  TsUnreadParts FUnread;
};

}  // namespace celvane
