#pragma once
// The common base of the BIFF2, BIFF5 and BIFF8 readers: the reading order of
// the substreams, one handler per record whose layout the versions share, the
// token-formula reader with its virtual operand readers, and the lookups that
// turn XF, font and palette indexes of the file into the workbook's.
//
// Handlers read the current record of a TsBIFFRecordReader: the whole
// workbook stream sits in memory, and a field beyond a record's body raises
// instead of reading the next record's bytes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/biff/xlscommon_records.h"
#include "formula/dozRPN.h"
#include "model/dozReaderWriter.h"
#include "model/dozUnreadParts.h"
#include "model/excel/dozPalette.h"
#include "model/excel/xlscommon.h"
#include "model/roDadovedirad.h"
#include "runtime/TextEncoding.h"

namespace celvane {

class TsCellFormatList;

// The name of a NAME record, kept in the file's order (formulas name them by
// their place there). A built-in name is one character, 6 the print area, 7
// the print titles; ValidOnSheet is the 0-based sheet it belongs to. Formula
// stays empty where its tokens make no formula.
struct TsBIFFDefinedName {
  std::string Name;
  TsRPNFormula Formula;
  int32_t ValidOnSheet = -1;
  bool BuiltIn = true;
  bool Hidden = false;
  // For a formula of one tRefErr3d or tAreaErr3d (Sheet1!#REF!): the sheet it names, else -1.
  int32_t RefErrorSheet = -1;
  // Tokens that make no formula (a function this program does not know).
  bool Unread = false;

  // The one 3-D reference or range the formula is; null for any other formula.
  const TsFormulaElement* SingleReference() const;
  // Whether the formula is #REF! alone: the name's cells or sheet were deleted.
  bool IsRefError() const;

  // The 3-D references and areas of the formula; a single cell has -1 as
  // second row and column.
  std::vector<TsCellRange3d> GetRanges() const;
};

// One sheet name of an EXTERNSHEET table (BIFF5); Kind 1 is a sheet of this workbook.
struct TsBIFFExternSheet {
  std::string SheetName;
  int32_t Kind = 0;
};

class TsBIFFExternSheetList {
 public:
  // The index of an entry with exactly that name, appended when there is none.
  int32_t AddSheet(const std::string& AName, int32_t AKind);
  int32_t IndexOfName(const std::string& AName) const;
  // Null outside the list.
  const TsBIFFExternSheet* Item(int32_t AIndex) const;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }

 private:
  std::vector<TsBIFFExternSheet> FItems;
};

// The external-sheet tables of a workbook: one global (Worksheet nil) and one
// per sheet that has its own.
struct TsBIFFLinkListItem {
  TsWorksheet* Worksheet = nullptr;
  TsBIFFExternSheetList Sheets;
};

class TsBIFFLinkLists {
 public:
  TsBIFFExternSheetList* GetGlobalLinks() { return GetLocalLinks(nullptr); }
  // Null when the sheet has no list.
  TsBIFFExternSheetList* GetLocalLinks(const TsWorksheet* AWorksheet);
  TsBIFFLinkListItem& Add(TsWorksheet* AWorksheet);

 private:
  std::vector<std::unique_ptr<TsBIFFLinkListItem>> FItems;
};

// Where a token of a shared formula's base cell finds its anchor.
struct TsBIFFFormulaBase {
  uint32_t Row = 0;
  uint32_t Col = 0;
};

class TsSpreadBIFFReader : public TsCustomSpreadReader {
 public:
  explicit TsSpreadBIFFReader(TsWorkbook* AWorkbook);
  ~TsSpreadBIFFReader() override;

  // True when the stream starts with the compound-file signature; the
  // position is restored. The versions' content checks start with it.
  static bool HasCompoundFileSignature(TStream& AStream);
  // Whether the compound file in AStream holds a stream of that name (letter
  // case aside); false for anything that is no readable compound file.
  static bool CompoundFileHasStream(TStream& AStream, const std::string& AName);
  // The BIFF version (8 or 5) of the workbook stream of the compound file in
  // AStream, as its first BOF record gives it, and in AName that stream's
  // name ("Workbook" before "Book", letter case aside); a BOF that names
  // neither version leaves the stream's name to decide. 0 and an empty name
  // for a file without either stream; the position is restored. A compound
  // file whose own structures are damaged raises ERoDadovediradReader.
  static int32_t WorkbookStreamVersion(TStream& AStream, std::string& AName);

  void AddBuiltinNumFormats() override;
  // The file is mapped: the records are read where they lie when the
  // workbook stream's sectors follow each other (as writers lay them out), and
  // the compound-file layer reads its own structures through a file stream.
  void ReadFromFile(const std::string& AFileName, const std::string& APassword,
                    TsStreamParams AParams) override;
  // The model's per-record interface: AStream is positioned at the body of a
  // record of RecordSize() bytes.
  void ReadBlank(TStream& AStream) override;
  void ReadBool(TStream& AStream) override;
  void ReadFormula(TStream& AStream) override;
  void ReadLabel(TStream& AStream) override;
  void ReadNumber(TStream& AStream) override;

  int32_t DateMode() const { return FDateMode; }
  const std::string& CodePage() const { return FCodePage; }
  TsPalette& Palette() { return FPalette; }
  const std::vector<std::unique_ptr<TsBIFFDefinedName>>& DefinedNames() const { return FDefinedNames; }
  TsBIFFLinkLists& LinkLists() { return FLinkLists; }

 protected:
  // ------------------------------------------------------------ version hooks
  virtual void ApplyCellFormatting(PCell ACell, uint32_t AXFIndex);
  virtual void ExtractNumberFormat(uint32_t AXFIndex, TsNumberFormat& ANumFormat, std::string& ANumFormatStr);
  virtual void PopulatePalette();
  virtual void ReadFORMAT(TsBIFFRecordReader& R);
  virtual void ReadHeaderFooter(TsBIFFRecordReader& R, bool AIsHeader);
  virtual void ReadRowColXF(TsBIFFRecordReader& R, uint32_t& ARow, uint32_t& ACol, uint32_t& AXFIndex);
  virtual void ReadROW(TsBIFFRecordReader& R);

  // Token operands (the BIFF5 layouts here).
  virtual void ReadRPNAttr(TsBIFFRecordReader& R, uint8_t AAttribute);
  // The data of a tAttr token: a word (BIFF2: a byte) for most attributes, a jump table for "choose".
  void SkipRPNAttrData(TsBIFFRecordReader& R, uint8_t AAttribute, bool AWords);
  virtual void ReadRPNCellAddress(TsBIFFRecordReader& R, uint32_t& ARow, uint32_t& ACol, TsRelFlags& AFlags);
  virtual void ReadRPNCellAddressOffset(TsBIFFRecordReader& R, int32_t& ARowOffset, int32_t& AColOffset,
                                        TsRelFlags& AFlags);
  virtual void ReadRPNCellRangeAddress(TsBIFFRecordReader& R, uint32_t& ARow1, uint32_t& ACol1,
                                       uint32_t& ARow2, uint32_t& ACol2, TsRelFlags& AFlags);
  virtual void ReadRPNCellRangeOffset(TsBIFFRecordReader& R, int32_t& ARow1Offset, int32_t& ACol1Offset,
                                      int32_t& ARow2Offset, int32_t& ACol2Offset, TsRelFlags& AFlags);
  virtual void ReadRPNCellRangeOffsetUnsigned(TsBIFFRecordReader& R, int32_t& ARow1, int32_t& ACol1,
                                              int32_t& ARow2, int32_t& ACol2, TsRelFlags& AFlags);
  virtual uint16_t ReadRPNFunc(TsBIFFRecordReader& R);
  virtual void ReadRPNSharedFormulaBase(TsBIFFRecordReader& R, uint32_t& ARow, uint32_t& ACol);
  // ADocument names another workbook (not supported); sheets -1 when none.
  virtual void ReadRPNSheetIndex(TsBIFFRecordReader& R, std::string& ADocument, int32_t& ASheet1,
                                 int32_t& ASheet2);
  virtual uint32_t ReadRPNTokenArraySize(TsBIFFRecordReader& R);
  // The 1-based index into the NAME records of a tName token.
  virtual uint32_t ReadRPNNameIndex(TsBIFFRecordReader& R);
  // The last row a token can name (BIFF5 and BIFF2 keep 14 bits of it).
  virtual uint32_t RPNLastRow() const { return 0x3FFF; }
  // An area over every row the tokens can name is a whole column (over every
  // column a whole row): it spans the model's sheet, so that SUM(A:A) stays
  // A:A in a format of more rows.
  void WidenWholeLines(uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2, uint32_t& ACol2) const;
  virtual std::string ReadRPNString(TsBIFFRecordReader& R);

  virtual void ReadSTRING(TsBIFFRecordReader& R);
  // What follows the result of a FORMULA record up to its tokens (BIFF2: one flag byte).
  virtual void ReadFormulaOptions(TsBIFFRecordReader& R);
  virtual void ReadWINDOW2(TsBIFFRecordReader& R);
  virtual void ReadWorkbookGlobals(TsBIFFRecordReader& R);
  virtual void ReadWorksheet(TsBIFFRecordReader& R);

  // Cell records of the versions' loops.
  virtual void ReadLabel(TsBIFFRecordReader& R);
  void ReadBlank(TsBIFFRecordReader& R);
  void ReadBool(TsBIFFRecordReader& R);
  void ReadFormula(TsBIFFRecordReader& R);
  void ReadNumber(TsBIFFRecordReader& R);
  void ReadRK(TsBIFFRecordReader& R);
  void ReadMULRK(TsBIFFRecordReader& R);
  void ReadMULBLANK(TsBIFFRecordReader& R);
  void ReadSHRFMLA(TsBIFFRecordReader& R);

  // ------------------------------------------------------------ shared records
  void ReadCODEPAGE(TsBIFFRecordReader& R);
  void ReadCOLINFO(TsBIFFRecordReader& R);
  void ReadDATEMODE(TsBIFFRecordReader& R);
  void ReadDEFCOLWIDTH(TsBIFFRecordReader& R);
  void ReadSTANDARDWIDTH(TsBIFFRecordReader& R);
  void ReadEXTERNCOUNT(TsBIFFRecordReader& R);
  void ReadEXTERNSHEET(TsBIFFRecordReader& R);
  void ReadHCENTER(TsBIFFRecordReader& R);
  void ReadVCENTER(TsBIFFRecordReader& R);
  void ReadHORIZONTALPAGEBREAKS(TsBIFFRecordReader& R);
  void ReadVERTICALPAGEBREAKS(TsBIFFRecordReader& R);
  void ReadMargin(TsBIFFRecordReader& R, int32_t AMargin);
  void ReadNOTE(TsBIFFRecordReader& R);
  void ReadOBJECTPROTECT(TsBIFFRecordReader& R);
  void ReadPAGESETUP(TsBIFFRecordReader& R);
  void ReadPALETTE(TsBIFFRecordReader& R);
  void ReadPANE(TsBIFFRecordReader& R);
  void ReadPASSWORD(TsBIFFRecordReader& R);
  void ReadPRINTGRIDLINES(TsBIFFRecordReader& R);
  void ReadPRINTHEADERS(TsBIFFRecordReader& R);
  void ReadPROTECT(TsBIFFRecordReader& R);
  void ReadSCL(TsBIFFRecordReader& R);
  void ReadSELECTION(TsBIFFRecordReader& R);
  void ReadWINDOWPROTECT(TsBIFFRecordReader& R);
  void ReadWSBOOL(TsBIFFRecordReader& R);

  // ------------------------------------------------------------ the read
  // The named stream of the compound file in AStream, in pieces: where they
  // lie when the file is in memory, else copied into ACopy. A file without it
  // or a damaged one raises ERoDadovediradReader.
  std::vector<std::string_view> ReadCompoundFileStream(TStream& AStream, TMemoryStream& ACopy,
                                                       const std::string& AName);
  // All of AStream in memory: the mapped file of ReadFromFile, the memory of a
  // memory stream, else a copy in ACopy.
  std::string_view WholeStreamBytes(TStream& AStream, TMemoryStream& ACopy);
  // Reads the globals and then the worksheet substreams of a workbook stream
  // given as pieces that follow each other.
  void InternalReadFromPieces(const std::vector<std::string_view>& AStream);
  // InternalReadFromStream on the stream AName of the compound file in AStream,
  // then the document properties of the file.
  void ReadWorkbookStream(TStream& AStream, const std::string& AName);
  // The summary streams of the compound file in AStream into the workbook's
  // document properties. Missing streams give none; damage gives those read
  // before it, with a line in the error log.
  void ReadDocumentPropertyStreams(TStream& AStream);
  // Drives one substream from its BOF to its EOF: every record in between goes
  // to AHandler(R). Substreams nested in it (the charts of a sheet) are skipped.
  template <typename F>
  void ReadRecords(TsBIFFRecordReader& R, F AHandler) {
    bool started = false;
    while (R.NextRecord()) {
      const uint16_t id = R.RecordId();
      if (IsBOFRecord(id)) {
        if (started) SkipSubstream(R);
        started = true;
        continue;
      }
      started = true;
      if (id == ridEOF) return;
      AHandler(R);
    }
  }
  // The records BIFF5 and BIFF8 dispatch alike; false for any other id.
  bool ReadSharedGlobalsRecord(TsBIFFRecordReader& R);
  bool ReadSharedSheetRecord(TsBIFFRecordReader& R);
  // Its two halves: the cells and rows, and the sheet's protection, page layout and view.
  bool ReadSharedCellRecord(TsBIFFRecordReader& R);
  bool ReadSharedLayoutRecord(TsBIFFRecordReader& R);
  // A text of ALength code-page bytes, in UTF-8.
  std::string ReadCodePageText(TsBIFFRecordReader& R, size_t ALength);
  static bool IsBOFRecord(uint16_t AId) {
    return AId == 0x0009 || AId == 0x0209 || AId == 0x0409 || AId == 0x0809;
  }
  static void SkipSubstream(TsBIFFRecordReader& R);
  // A sheet of the file under a name the workbook accepts.
  TsWorksheet* AddWorksheetFromFile(const std::string& AName);
  // The sheet of a BOUNDSHEET record of type ASheetType; a chart sheet's stays empty.
  TsWorksheet* AddSheetOfFile(const std::string& AName, uint8_t ASheetType, bool AHidden);
  // The workbook's index of the file's sheet AFileIndex; a negative index stays as it is.
  int32_t WorkbookSheetIndex(int32_t AFileIndex) const;

  // ------------------------------------------------------------ lookups
  int32_t FindFormatIndexOfXF(uint32_t AXFIndex);
  // Appends an XF to the XF list. Its font is the file's font index: it
  // becomes a workbook font when a cell first uses the XF, after the palette
  // of the globals is known.
  void AddXF(TsCellFormat& AFormat, uint32_t AFileFontIndex);
  // An XF whose font is a workbook font already.
  void AddResolvedXF(TsCellFormat& AFormat);
  // The number format AFormatIndex of the file (none for 0, "General" and
  // indexes the file did not define) into AFormat.
  void ApplyXFNumberFormat(TsCellFormat& AFormat, uint32_t AFormatIndex);
  // The lock and hide bits of a cell XF's type-and-protection word (BIFF5, BIFF8).
  static void ApplyXFProtection(TsCellFormat& AFormat, uint16_t ATypeProt);
  // The number format of a FORMAT record at AIndex of the reader's list.
  void SetFileNumFormat(uint32_t AIndex, const std::string& AText);
  // The fields a FONT record of BIFF5 and BIFF8 starts with, up to the name.
  void ReadFontFields(TsBIFFRecordReader& R, TsFont& AFont);
  // Appends a font of the file: index 4 stays empty, the first becomes the
  // workbook's default font.
  void AddFileFont(std::unique_ptr<TsFont> AFont);
  // A NAME record with its option word: its formula of AFormulaSize token bytes follows in R.
  void AddDefinedName(TsBIFFRecordReader& R, const std::string& AName, uint32_t AFormulaSize,
                      uint16_t ASheetWord, uint16_t AOptions);
  // The names of the file become the workbook's and the sheets' defined names,
  // the built-in ones under the model's spelling (_xlnm._FilterDatabase); the
  // print area and titles go to the page layouts instead where they can.
  void AddUserNamesToWorkbook();
  // A name of a constant or a formula into ANames under ASpelling, as Excel A1
  // text; its index there, -1 when it was not added.
  int32_t AddFormulaName(TsDefinedNames& ANames, const std::string& ASpelling, const TsBIFFDefinedName& AName,
                         TsWorksheet* AOwner);
  // The text of a STRING record for the formula cell that waits for it.
  void StorePendingText(const std::string& AText);
  // 0 for an empty font list, -1 for an empty slot, else a workbook font (added when new).
  int32_t FindWorkbookFontIndex(uint32_t AFileFontIndex);
  // An index beyond what the file defines falls back to the default; each
  // kind is reported once per read, however many records name one.
  enum TUndefinedIndex : uint8_t { uiCellFormat, uiFont, uiNumberFormat };
  void ReportUndefinedIndex(TUndefinedIndex AKind, uint32_t AIndex);
  bool IsDateTimeNumber(double AValue, TsNumberFormat ANumFormat, const std::string& ANumFormatStr,
                        double& ADateTime);
  void FixPaletteColors();
  void ApplyPrintRanges(TsWorksheet* AWorksheet);
  void ApplyPrintTitles(TsWorksheet* AWorksheet);

  // The cell a record fills: the virtual cell or the sheet's cell, created when
  // missing; a sheet's cell takes the format of the record's XF.
  PCell CellForRecord(uint32_t ARow, uint32_t ACol, uint32_t AXFIndex);
  // The virtual-mode event for a finished cell.
  void CellDone(PCell ACell);
  // A cell record: AWrite(cell) stores the value, then the XF's format and,
  // in virtual mode, the event follow.
  template <typename F>
  void StoreCell(uint32_t ARow, uint32_t ACol, uint32_t AXFIndex, F AWrite) {
    PCell cell = CellForRecord(ARow, ACol, AXFIndex);
    AWrite(cell);
    ApplyCellFormatting(cell, AXFIndex);
    CellDone(cell);
  }
  // A number cell with the XF's number format: date or number.
  void StoreNumber(uint32_t ARow, uint32_t ACol, uint32_t AXFIndex, double AValue);
  // A number as the XF shows it: a date, a duration or the number (the text
  // format changes only what is typed later, never a stored number).
  void WriteNumberValue(PCell ACell, uint32_t AXFIndex, double AValue);

  // ------------------------------------------------------------ token formulas
  // Reads the size and the tokens and attaches the formula to ACell; false for
  // a size of 0 and for tokens that make no formula. Relative references of
  // shared formulas count from ACell.
  bool ReadRPNTokenArray(TsBIFFRecordReader& R, PCell ACell);
  bool ReadRPNTokens(TsBIFFRecordReader& R, uint32_t ASize, TsRPNFormula& AFormula, const TCell* ACell);
  // Reads the tokens of one array, a reader for each kind of token (xlscommon_rpnread.cpp).
  friend class TsRPNTokenReader;
  void AttachRPNFormula(PCell ACell, const TsRPNFormula& AFormula);

  // 8-bit text of the file in UTF-8.
  std::string ConvertCodePageText(std::string_view AText);
  // The same as a view: of AText itself when it is ASCII and the code page
  // reads ASCII unchanged, else of a buffer that the next call reuses.
  std::string_view CodePageTextView(std::string_view AText);
  // Stores a label's text in ACell. ARaw is the label's bytes in the stream
  // that decide its text (equal bytes, equal text), AConvert() gives its
  // UTF-8 text. A label met once is stored as a plain text; when a recent
  // label repeats, the first cell and every later one share one text block,
  // so a column of equal texts holds it once. Labels are remembered only
  // while a workbook stream is read, whose bytes stay in place.
  template <typename F>
  void WriteLabelText(PCell ACell, std::string_view ARaw, F AConvert) {
    bool met = false;
    TRecentLabel* slot = RecentLabelSlot(ARaw, met);
    if (met) {
      if (!slot->Repeated) ShareRecentLabel(*slot, AConvert());
      FWorksheet->WriteText(ACell, slot->Text);
      return;
    }
    FWorksheet->WriteText(ACell, std::string_view(AConvert()));
    if (slot) RememberLabel(*slot, ARaw, ACell);
  }

  std::unique_ptr<TsCellFormatList> FXFList;
  uint32_t FFirstNumFormatIndexInFile = FirstCustomBiffFormatIndex;
  std::string FCodePage;
  // Whether a CODEPAGE record set FCodePage.
  bool FCodePageRecord = false;
  // The kinds of TUndefinedIndex reported, one bit each.
  uint8_t FUndefinedReported = 0;
  int32_t FDateMode = 0;
  PCell FPendingCell = nullptr;
  // A BIFF5 comment whose text goes on in later NOTE records.
  std::string FCommentText;
  uint32_t FCommentLen = 0;
  TsPalette FPalette;
  std::vector<std::unique_ptr<TsBIFFDefinedName>> FDefinedNames;
  int32_t FCurrentWorksheet = 0;
  // Per sheet of the globals, in their order: its workbook index, and whether it is a chart sheet.
  std::vector<int32_t> FFileSheets;
  std::vector<bool> FFileChartSheets;
  int32_t FActivePane = 3;
  TsBIFFLinkLists FLinkLists;
  // The record a TStream handler reads, for RecordSize().
  uint16_t FRecordSize = 0;
  // Why the token reader gave up on the formula last read, when it knows.
  std::string FFormulaProblem;
  // The sheet of the last tRefErr3d or tAreaErr3d that ReadRPNTokens met, -1 for none.
  int32_t FRefErrorSheet = -1;
  // Set by a tExp token: the base cell of the shared formula the cell uses.
  std::optional<TsBIFFFormulaBase> FSharedFormulaRef;

 private:
  // What a cell record needs of its XF, worked out once per XF.
  enum TDateKind : uint8_t { dkNone, dkSerial, dkInterval };
  struct TXFCache {
    bool Known = false;
    int32_t FormatIndex = 0;
    TDateKind DateKind = dkNone;
  };
  const TXFCache& XFCache(uint32_t AXFIndex) {
    if (AXFIndex < FXFCache.size() && FXFCache[AXFIndex].Known) return FXFCache[AXFIndex];
    return WorkOutXF(AXFIndex);
  }
  const TXFCache& WorkOutXF(uint32_t AXFIndex);
  TDateKind DateKindOf(TsNumberFormat ANumFormat, const std::string& ANumFormatStr);
  void ReadFormulaResult(PCell ACell, uint32_t AXFIndex, const uint8_t* AResult);
  // Whether a formula of the sheet being read finds the file's name AName
  // among the defined names (AddUserNamesToWorkbook made them).
  bool SeesDefinedName(const TsBIFFDefinedName& AName) const;
  // Reads the formula of a FORMULA record, or of a member of a shared formula
  // (ASharedTokens: the SHRFMLA's token array); false when it makes no formula.
  bool ReadCellFormula(TsBIFFRecordReader& R, PCell ACell);
  bool ApplySharedFormula(const std::vector<uint8_t>& ATokens, PCell ACell);
  void FormulaNotSupported(PCell ACell);
  template <typename F>
  void WithRecordOf(TStream& AStream, uint16_t AId, F AHandler);

  // A label met shortly before: where its first cell is until it repeats,
  // then the text its cells share.
  struct TRecentLabel {
    uint64_t Hash = 0;
    std::string_view Raw;
    bool Repeated = false;
    TsWorksheet* Sheet = nullptr;  // none in virtual mode
    uint32_t Row = 0;
    uint32_t Col = 0;
    TsCellText Text;
  };
  // The slot of ARaw, AMet when it holds ARaw already; null for labels
  // shorter than kSharedLabelSize and outside a stream's read.
  TRecentLabel* RecentLabelSlot(std::string_view ARaw, bool& AMet);
  void RememberLabel(TRecentLabel& ASlot, std::string_view ARaw, PCell ACell);
  void ShareRecentLabel(TRecentLabel& ASlot, std::string_view AText);
  static constexpr size_t kRecentLabelSlots = 4096;
  static constexpr size_t kSharedLabelSize = 32;
  // By a hash of the label's bytes while a stream is read; forgotten when its code page changes.
  std::vector<TRecentLabel> FRecentLabels;
  // The formula read last in each of a few column slots, with its tokens and
  // kept text: a formula filled down a column reads as the one above it with
  // its own row, so it takes that text without a tree being built for it.
  // Only texts whose row marks stand for exactly the references to the
  // formula's own row are kept here.
  struct TFormulaShape {
    TsWorksheet* Sheet = nullptr;
    uint32_t Row = 0;
    TsRPNFormula Formula;
    TsFormulaText Text;
    bool Has3D = false;
  };
  static constexpr size_t kFormulaShapeSlots = 64;
  std::vector<TFormulaShape> FFormulaShapes;
  // Whether the text of the formula at ARow, kept in AShape, reads for the
  // formula AFormula at ARow once its marks are read there.
  static bool ReadsAsShape(const TFormulaShape& AShape, const TsRPNFormula& AFormula, uint32_t ARow);
  // Whether every row mark of AText stands for a reference of AFormula to its own row ARow.
  static bool MarksOwnRowReferences(const TsFormulaText& AText, const TsRPNFormula& AFormula, uint32_t ARow);
  // Whether the code page reads ASCII unchanged, worked out once per CODEPAGE record.
  enum TASCIIKept : uint8_t { akUnknown, akKept, akConverted };
  TASCIIKept FASCIIKept = akUnknown;
  std::string FCodePageText;
  std::vector<TXFCache> FXFCache;
  std::vector<uint32_t> FXFFileFonts;
  static constexpr uint32_t kResolvedFont = UINT32_MAX;
  // Per sheet, by base cell (RowColKey): the token arrays of the SHRFMLA records
  // read so far, and the cells whose tExp named a base not read yet.
  std::unordered_map<uint64_t, std::vector<uint8_t>> FSharedFormulas;
  std::unordered_multimap<uint64_t, uint64_t> FSharedFormulaMembers;
  TsCodePageConverter FConverter{true, "cp1252"};
  // The file ReadFromFile has mapped, while it reads.
  std::string_view FMappedFile;
  // The sheet whose default width a STANDARDWIDTH record has given.
  const TsWorksheet* FStandardWidthSheet = nullptr;

 protected:
  // What the read passes over, logged once at its end.
  TsUnreadParts FUnread;
};

}  // namespace celvane
