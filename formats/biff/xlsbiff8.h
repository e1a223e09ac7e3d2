#pragma once
// Excel 97-2003 workbooks: the BIFF8 record stream "Workbook" of a compound
// file. UTF-16 strings that run on into CONTINUE records, the shared-string
// table, fonts, number formats and XF records, external sheets and defined
// names, cell comments (read only) and hyperlinks.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/biff/xlscommon_reader.h"
#include "formats/biff/xlscommon_writer.h"

namespace celvane {

// The id the registry gave the format.
TsSpreadFormatID& sfidExcel8();
void RegisterBiff8Format();

// ---------------------------------------------------------------- external references

// One SUPBOOK entry: 0 another workbook, 1 this workbook, 2 add-in functions, 3 other links.
struct TsBIFF8ExternBook {
  int32_t Kind = 0;
  std::string DocumentName;
  // The sheet names joined with character code 1.
  std::string SheetNames;
};

class TsBIFF8ExternBookList {
 public:
  int32_t IndexOf(const std::string& ADocument) const;
  int32_t AddBook(const std::string& ADocument, const TStringList& ASheetNames);
  int32_t Add(TsBIFF8ExternBook ABook);
  // Null outside the list.
  const TsBIFF8ExternBook* Item(int32_t AIndex) const;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }

 private:
  std::vector<TsBIFF8ExternBook> FItems;
};

struct TsBIFF8ExternSheet {
  uint16_t BookIndex = 0;
  uint16_t FirstSheet = 0;
  uint16_t LastSheet = 0;
};

class TsBIFF8ExternSheetList {
 public:
  explicit TsBIFF8ExternSheetList(TsBIFF8ExternBookList* ABooks) : FBooks(ABooks) {}
  // ALastSheet -1 means AFirstSheet; the sheets are compared in ascending order.
  int32_t IndexOf(const std::string& ADocument, int32_t AFirstSheet, int32_t ALastSheet) const;
  int32_t AddSheetRef(const std::string& ADocument, const TStringList& ASheetNames, int32_t AFirstSheet,
                      int32_t ALastSheet);
  int32_t AddSheets(int32_t AFirstSheet, int32_t ALastSheet);
  const TsBIFF8ExternSheet* Item(int32_t AIndex) const;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  void Clear() { FItems.clear(); }

 private:
  TsBIFF8ExternBookList* FBooks;
  std::vector<TsBIFF8ExternSheet> FItems;
};

// ---------------------------------------------------------------- reader

class TsSpreadBIFF8Reader : public TsSpreadBIFFReader {
 public:
  explicit TsSpreadBIFF8Reader(TsWorkbook* AWorkbook);
  ~TsSpreadBIFF8Reader() override;

  static constexpr bool kContentIdentifies = true;
  static bool CheckFileFormat(TStream& AStream);
  static bool CheckFileContents(TStream& AStream);

  void ReadFromStream(TStream& AStream, const std::string& APassword, TsStreamParams AParams) override;
  using TsSpreadBIFFReader::ReadLabel;

 protected:
  void PopulatePalette() override;
  void ReadFORMAT(TsBIFFRecordReader& R) override;
  void ReadHeaderFooter(TsBIFFRecordReader& R, bool AIsHeader) override;
  void ReadLabel(TsBIFFRecordReader& R) override;
  void ReadRPNCellAddress(TsBIFFRecordReader& R, uint32_t& ARow, uint32_t& ACol, TsRelFlags& AFlags) override;
  void ReadRPNCellAddressOffset(TsBIFFRecordReader& R, int32_t& ARowOffset, int32_t& AColOffset,
                                TsRelFlags& AFlags) override;
  void ReadRPNCellRangeAddress(TsBIFFRecordReader& R, uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2,
                               uint32_t& ACol2, TsRelFlags& AFlags) override;
  void ReadRPNCellRangeOffset(TsBIFFRecordReader& R, int32_t& ARow1Offset, int32_t& ACol1Offset,
                              int32_t& ARow2Offset, int32_t& ACol2Offset, TsRelFlags& AFlags) override;
  void ReadRPNCellRangeOffsetUnsigned(TsBIFFRecordReader& R, int32_t& ARow1, int32_t& ACol1, int32_t& ARow2,
                                      int32_t& ACol2, TsRelFlags& AFlags) override;
  void ReadRPNSheetIndex(TsBIFFRecordReader& R, std::string& ADocument, int32_t& ASheet1,
                         int32_t& ASheet2) override;
  std::string ReadRPNString(TsBIFFRecordReader& R) override;
  uint32_t ReadRPNNameIndex(TsBIFFRecordReader& R) override;
  uint32_t RPNLastRow() const override { return BIFFMaxRow; }
  void ReadSTRING(TsBIFFRecordReader& R) override;
  void ReadWorkbookGlobals(TsBIFFRecordReader& R) override;
  void ReadWorksheet(TsBIFFRecordReader& R) override;

  // XLUnicodeString bodies: the caller has read the character count.
  std::u16string ReadWideStringWithRuns(TsBIFFRecordReader& R, uint32_t ALength, TsRichTextParams& ARuns);
  std::u16string ReadWideString(TsBIFFRecordReader& R, uint32_t ALength);
  // Reads the count (a byte or a word) and the string; UTF-8, runs dropped.
  std::string ReadWideStringWithLength(TsBIFFRecordReader& R, bool AByteLength);

  void ReadBOUNDSHEET(TsBIFFRecordReader& R);
  void ReadSST(TsBIFFRecordReader& R);
  void ReadLABELSST(TsBIFFRecordReader& R);
  void ReadRSTRING(TsBIFFRecordReader& R);
  void ReadMERGEDCELLS(TsBIFFRecordReader& R);
  void ReadSHEETEXT(TsBIFFRecordReader& R);
  // Fonts, number formats and XF records.
  void ReadFONT(TsBIFFRecordReader& R);
  void ReadXF(TsBIFFRecordReader& R);
  // External books and sheets, defined names.
  void ReadSUPBOOK(TsBIFFRecordReader& R);
  void ReadEXTERNSHEET8(TsBIFFRecordReader& R);
  void ReadNAME(TsBIFFRecordReader& R);
  // Comments and hyperlinks.
  void ReadOBJ(TsBIFFRecordReader& R);
  // Charts, pictures and shapes are drawn objects the reader passes over.
  void CountUnreadObject(uint16_t AObjectType);
  void ReadTXO(TsBIFFRecordReader& R);
  void ReadCONTINUE(TsBIFFRecordReader& R);
  void ReadNOTE8(TsBIFFRecordReader& R);
  void ReadHLINK(TsBIFFRecordReader& R);
  void ReadHLINKTOOLTIP(TsBIFFRecordReader& R);

  // A file font index of a rich-text run as a workbook font.
  int32_t RunFontIndex(int32_t AFileFontIndex);
  void ApplyRuns(PCell ACell, const TsRichTextParams& ARuns);

 private:
  // The shared strings in UTF-8 (cells share them, TsCellText::Shared), and
  // the runs of those that have any.
  std::vector<TsCellText> FSST;
  std::unordered_map<uint32_t, TsRichTextParams> FSSTRuns;
  // The text of the LABEL record or the shared string being read.
  std::string FLabelText;
  bool FSSTRead = false;
  // Comment texts of the sheet being read, by object id.
  std::unordered_map<uint32_t, std::string> FComments;
  bool FCommentPending = false;
  uint32_t FCommentObjId = 0;
  uint32_t FCommentTextLen = 0;
  std::unique_ptr<TsBIFF8ExternBookList> FExternBooks;
  std::vector<TsBIFF8ExternSheet> FExternSheets;
};

// ---------------------------------------------------------------- writer

class TsSpreadBIFF8Writer : public TsSpreadBIFFWriter {
 public:
  explicit TsSpreadBIFF8Writer(TsWorkbook* AWorkbook);
  ~TsSpreadBIFF8Writer() override;

  void WriteToFile(const std::string& AFileName, bool AOverwriteExisting, TsStreamParams AParams) override;
  void WriteToStream(TStream& AStream, TsStreamParams AParams) override;
  void WriteComment(TStream& AStream, PCell ACell) override;
  void WriteLabel(TStream& AStream, uint32_t ARow, uint32_t ACol, std::string_view AValue,
                  PCell ACell) override;

 protected:
  uint16_t GetPrintOptions() override;
  void PopulatePalette(TsWorkbook* AWorkbook) override;
  size_t WriteRPNString(TsBIFFRecordBuffer& ABuffer, std::string_view AText) override;
  void WriteFORMAT(TStream& AStream, const std::string& AFormatText, int32_t AFormatIndex) override;
  void WriteHeaderFooter(TStream& AStream, bool AIsHeader) override;
  size_t WriteRPNCellAddress(TsBIFFRecordBuffer& ABuffer, uint32_t ARow, uint32_t ACol,
                             TsRelFlags AFlags) override;
  size_t WriteRPNCellOffset(TsBIFFRecordBuffer& ABuffer, int32_t ARowOffset, int32_t AColOffset,
                            TsRelFlags AFlags) override;
  size_t WriteRPNCellRangeAddress(TsBIFFRecordBuffer& ABuffer, uint32_t ARow1, uint32_t ACol1, uint32_t ARow2,
                                  uint32_t ACol2, TsRelFlags AFlags) override;
  int32_t WriteRPNSheetIndex(TsBIFFRecordBuffer& ABuffer, const std::string& ADocument, int32_t AFirstSheet,
                             int32_t ALastSheet) override;
  void WriteSTRINGRecord(TStream& AStream, std::string_view AText) override;
  void WriteXF(TStream& AStream, const TsCellFormat* AFormat, uint16_t AXFTypeProt) override;
  bool RPNStringFits(std::string_view AText) override;
  uint32_t RPNRowCount() const override { return 0x10000; }
  bool HasEmptyTextResultCode() const override { return true; }
  uint16_t DefinedNameIndex(std::string_view AName, const TsWorksheet* ASheet) const override;

  void CollectExternData();
  void CollectSharedStrings();
  // Whether AText is the text of ACell, without runs, in a block it shares with other cells.
  static bool SharedBlockOf(const TsCells& ACells, const TCell* ACell, std::string_view AText);
  void WriteBOF(TStream& AStream, uint16_t ASubstreamType);
  int64_t WriteBOUNDSHEET(TStream& AStream, const TsWorksheet* ASheet);
  void WriteDimensions(TStream& AStream, TsWorksheet* ASheet);
  void WriteEOF(TStream& AStream);
  void WriteEXTERNBOOK(TStream& AStream);
  void WriteEXTERNSHEET8(TStream& AStream);
  void WriteFonts(TStream& AStream);
  void WriteIndex(TStream& AStream);
  void WriteMergedCells(TStream& AStream, TsWorksheet* ASheet);
  void WriteDefinedNames8(TStream& AStream);
  void WriteDefinedName8(TStream& AStream, int32_t ASheetIndex, uint8_t ACode, uint16_t AExternIndex,
                         const std::vector<TsCellRange>& AAreas);
  // A name of the user's: ASheetIndex -1 for one of the workbook.
  void WriteUserName8(TStream& AStream, const TsDefinedName& AName, int32_t ASheetIndex);
  // Numbers the NAME records: the built-in ones first, then the user's names.
  void NumberDefinedNames();
  void WriteHyperlinks(TStream& AStream, TsWorksheet* ASheet);
  void WriteSHEETEXT(TStream& AStream, TsWorksheet* ASheet);
  void WriteSST(TStream& AStream);
  void WriteStyle(TStream& AStream);
  void WriteWINDOW2(TStream& AStream, TsWorksheet* ASheet);
  void WriteWorkbookStream(TStream& AStream) override;
  // Comments: the drawing of each sheet that has some, numbered before the
  // globals are written; the drawing group there; each sheet's notes.
  std::vector<const TsComment*> NotesOf(const TsWorksheet* ASheet) const;
  void CollectDrawings();
  void WriteMsoDrawingGroup(TStream& AStream);
  void WriteNotes(TStream& AStream, TsWorksheet* ASheet);

 private:
  struct TDrawing {
    int32_t Sheet = 0;
    uint32_t Id = 0;
    uint32_t FirstShapeId = 0;
    uint32_t Shapes = 0;
  };
  std::vector<TDrawing> FDrawings;
  // Looks a key up as a view, so a text without runs, whose key is the text, needs no copy.
  struct TKeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view AKey) const { return std::hash<std::string_view>{}(AKey); }
  };
  // Texts of 256 bytes or more, by key (text and runs): the shared-string index.
  std::unordered_map<std::string, uint32_t, TKeyHash, std::equal_to<>> FSSTIndex;
  std::vector<std::string> FSSTKeys;
  // The same for cell texts without runs that share one block (as read from
  // a file's table), by the block: such a text is hashed once, not per cell.
  std::unordered_map<const char*, uint32_t> FSSTIndexOfBlock;
  uint32_t FSSTTotal = 0;
  bool FExternCollected = false;
  std::unique_ptr<TsBIFF8ExternBookList> FExternBooks;
  std::unique_ptr<TsBIFF8ExternSheetList> FExternSheets;
  // Per list of names (the workbook's first, then each sheet's) and per name
  // in it: its NAME record's 1-based index, 0 for a name that gets none.
  std::vector<std::vector<uint16_t>> FNameRecords;
};

}  // namespace celvane
