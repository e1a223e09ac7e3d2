#pragma once
// The .xlsx / .xlsm writer: every part of the package is written as text into
// a stream of its own, and the streams go into the ZIP archive in a fixed
// order when all of them are complete. The worksheets and the shared strings,
// the large parts, are deflated while they are written; the others wait in
// temporary streams. No document tree is built.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ooxml/xlsxooxml.h"
#include "formats/package/dozXMLCommon.h"
#include "model/roDadovedirad.h"

namespace celvane {

class TsOOXMLFeatureWriter;

// The relationship numbers a sheet's parts share; -1 where the sheet has no such part.
struct TsSheetRelIDs {
  int32_t LegacyDrawing = -1;
  int32_t Drawing = -1;
  int32_t HFDrawing = -1;
  int32_t FirstHyperlink = -1;
};

// The parts a sheet may have besides its worksheet part and its relationships.
enum class TsSheetPartKind : uint8_t { Comments, Drawing, DrawingRels };

class TsSpreadOOXMLWriter : public TsCustomSpreadWriter {
 public:
  explicit TsSpreadOOXMLWriter(TsWorkbook* AWorkbook);
  ~TsSpreadOOXMLWriter() override;

  void AddBuiltinNumFormats() override;
  // Remembers whether the file is an .xlsm, whose workbook keeps the macro-enabled type.
  void WriteToFile(const std::string& AFileName, bool AOverwriteExisting, TsStreamParams AParams) override;
  void WriteToStream(TStream& AStream, TsStreamParams AParams) override;
  // The zipper hands the file each entry's deflated data whole.
  bool WritesInLargePieces() const override { return true; }

  // One c element each, into the current sheet's part; AStream is that part's stream.
  void WriteBlank(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) override;
  void WriteBool(TStream& AStream, uint32_t ARow, uint32_t ACol, bool AValue, PCell ACell) override;
  void WriteDateTime(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) override;
  void WriteError(TStream& AStream, uint32_t ARow, uint32_t ACol, TsErrorValue AValue, PCell ACell) override;
  void WriteFormula(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) override;
  void WriteLabel(TStream& AStream, uint32_t ARow, uint32_t ACol, std::string_view AValue,
                  PCell ACell) override;
  void WriteNumber(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) override;

  // For the parts of the features (comments, drawings, charts, properties).
  int32_t CurrentSheetNumber() const { return FCurSheetNum; }
  const TFormatSettings& PointSeparatorSettings() const { return FPointSeparatorSettings; }
  TsSheetRelIDs GetSheetRelIDs(TsWorksheet* AWorksheet) const;
  // The cell formats of the conditional formats' cell rules; a rule's dxfId is the position of its format.
  const std::vector<int32_t>& DifferentialFormatIndexList() const { return FDifferentialFormatIndexList; }
  // The stream of a part of the current sheet, made on first use.
  TStream& SheetPartStream(TsSheetPartKind AKind);
  // A new VML drawing part (and its relationships part); its number is its position + 1.
  TStream& AddVmlDrawingStream();
  TStream& VmlDrawingRelsStream(int32_t AIndex);
  int32_t TakeVmlDrawingNumber() { return FNextVmlDrawingNumber++; }
  // A font as the rPr element of a rich-text run, or as a font of the fonts list.
  void WriteFont(TXMLTextWriter& AOut, const TsFont* AFont, bool AUseInFontNode);

 protected:
  // ---------------------------------------------------------------- package
  void CreateStreams();
  void WriteGlobalFiles();
  void WriteContent();
  void WriteContentTypes();
  void WritePackageRels();
  void WriteWorkbook();
  void WriteSheets(TXMLTextWriter& AOut);
  void WriteDefinedNames(TXMLTextWriter& AOut);
  void WriteWorkbookRels();
  void WriteSharedStrings();
  void ResetStreams();
  void ZipStreams(TStream& AStream);
  void WriteMedia(TStreamZipper& AZipper);
  void DestroyStreams();
  int32_t GetActiveTab() const;

  // ---------------------------------------------------------------- styles
  void ListAllFills();
  void ListAllBorders();
  void ListAllDifferentialFormats();
  int32_t FindFillInList(const TsCellFormat* AFormat) const;
  int32_t FindBorderInList(const TsCellFormat* AFormat) const;
  void WriteStyles();
  void WriteNumFormatList(TXMLTextWriter& AOut);
  void WriteFontList(TXMLTextWriter& AOut);
  void WriteFillList(TXMLTextWriter& AOut);
  void WriteBorderList(TXMLTextWriter& AOut);
  void WriteBorder(TXMLTextWriter& AOut, const TsCellFormat* AFormat);
  void WriteBorderStyle(TXMLTextWriter& AOut, const TsCellFormat* AFormat, TsCellBorder ABorder,
                        std::string_view ANodeName);
  void WriteStyleList(TXMLTextWriter& AOut, std::string_view ANodeName);
  void WriteStyle(TXMLTextWriter& AOut, const TsCellFormat& AFormat, std::string_view ANodeName);
  static bool HasStyleAlignment(const TsCellFormat& AFormat);
  void WriteStyleAlignment(TXMLTextWriter& AOut, const TsCellFormat& AFormat);
  void WriteDifferentialFormats(TXMLTextWriter& AOut);
  void WriteDifferentialFormat(TXMLTextWriter& AOut, const TsCellFormat& AFormat);
  void WritePalette(TXMLTextWriter&) {}
  int32_t GetStyleIndex(const TCell* ACell) const { return ACell->FormatIndex; }

  // ---------------------------------------------------------------- worksheet settings
  void WriteSheetPr(TXMLTextWriter& AOut, TsWorksheet* AWorksheet);
  void WriteDimension(TXMLTextWriter& AOut, TsWorksheet* AWorksheet);
  void WriteSheetViews(TXMLTextWriter& AOut, TsWorksheet* AWorksheet);
  void WriteSheetFormatPr(TXMLTextWriter& AOut, TsWorksheet* AWorksheet);
  void WriteCols(TXMLTextWriter& AOut, TsWorksheet* AWorksheet);
  // The sheet's default column width as the file counts it.
  double DefaultColWidthInFile(const TsWorksheet* AWorksheet) const;
  void WriteSheetProtection(TXMLTextWriter& AOut, TsWorksheet* AWorksheet);
  void WriteMergedCells(TXMLTextWriter& AOut, TsWorksheet* AWorksheet);
  void WriteHyperlinks(TXMLTextWriter& AOut, TsWorksheet* AWorksheet, int32_t AFirstRelID);
  void WritePrintOptions(TXMLTextWriter& AOut, TsWorksheet* AWorksheet);
  void WritePageMargins(TXMLTextWriter& AOut, TsWorksheet* AWorksheet);
  void WritePageSetup(TXMLTextWriter& AOut, TsWorksheet* AWorksheet);
  void WriteHeaderFooter(TXMLTextWriter& AOut, TsWorksheet* AWorksheet);
  void WriteRowBreaks(TXMLTextWriter& AOut, TsWorksheet* AWorksheet);
  void WriteColBreaks(TXMLTextWriter& AOut, TsWorksheet* AWorksheet);
  void WriteWorkbookProtection(TXMLTextWriter& AOut);

  // ---------------------------------------------------------------- worksheet parts
  void WriteWorksheet(TsWorksheet* AWorksheet);
  void WriteWorksheetRels(TsWorksheet* AWorksheet);
  void WriteSheetData(TXMLTextWriter& AOut, TsWorksheet* AWorksheet);
  void WriteRowAttributes(TXMLTextWriter& AOut, TsWorksheet* AWorksheet, uint32_t ARow);
  void WriteVirtualCells(TsWorksheet* AWorksheet, uint32_t ALastRow, uint32_t ALastCol);
  // <c r="A1" s="0", the start of every c element, written at AOut (room the
  // caller reserved in the part's text); returns the end of what it wrote.
  char* BeginCell(char* AOut, uint32_t ARow, uint32_t ACol, const TCell* ACell);
  // Whether the number format of the cell format is an elapsed time; asked once per format.
  bool IsTimeIntervalStyle(int32_t AFormatIndex);

  int32_t FFirstNumFormatIndexInFile = 164;
  int32_t FNextVmlDrawingNumber = 1;
  int32_t FDateMode = 0;
  TFormatSettings FPointSeparatorSettings;
  int32_t FSharedStringsCount = 0;
  bool FMacroEnabled = false;
  std::vector<const TsCellFormat*> FFillList;
  std::vector<const TsCellFormat*> FBorderList;
  std::vector<int32_t> FDifferentialFormatIndexList;
  // Per cell format: -1 not asked yet, else whether its number format is an elapsed time.
  std::vector<int8_t> FTimeIntervalStyles;

  TTempStream FSContentTypes;
  TTempStream FSRelsRels;
  TTempStream FSWorkbookRels;
  TTempStream FSWorkbook;
  TTempStream FSStyles;
  // The shared strings and the worksheets are deflated as they are written.
  std::unique_ptr<TsDeflatingStream> FSSharedStrings;
  TTempStream FSMetaData;
  TTempStream FSCustomMetaData;
  std::vector<std::unique_ptr<TsDeflatingStream>> FSSheets;
  std::vector<TTempStream> FSSheetRels;
  std::vector<TTempStream> FSComments;
  std::vector<TTempStream> FSDrawings;
  std::vector<TTempStream> FSDrawingsRels;
  std::vector<TTempStream> FSVmlDrawings;
  std::vector<TTempStream> FSVmlDrawingsRels;
  int32_t FCurSheetNum = 0;
  // The digits of the row whose cells are being written.
  uint32_t FRowDigitsRow = UINT32_MAX;
  char FRowDigits[12] = {};
  uint8_t FRowDigitsLength = 0;

  // The text writers of the current sheet's part and of the shared-string entries.
  std::unique_ptr<TXMLTextWriter> FOut;
  std::unique_ptr<TXMLTextWriter> FSharedOut;
  // Behind a pointer so that this header need not bring in the chart model.
  std::unique_ptr<TsOOXMLFeatureWriter> FFeatures;
};

// The elements of the package's relationship parts and of [Content_Types].xml,
// each line's indent and end left to the caller.
void WriteRelationship(TXMLTextWriter& AOut, std::string_view AId, std::string_view ATarget,
                       std::string_view AType);
void WriteContentTypeDefault(TXMLTextWriter& AOut, std::string_view AExtension,
                             std::string_view AContentType);
void WriteContentTypeOverride(TXMLTextWriter& AOut, std::string_view APartName,
                              std::string_view AContentType);

}  // namespace celvane
