#pragma once
// The common base of the BIFF2, BIFF5 and BIFF8 writers: the cell records,
// rows and columns, page setup, window, pane and selection records,
// protection, the palette, the FORMAT and XF series, the BIFF5 notes and the
// token-formula writer with its virtual operand writers. The versions choose
// the record order and write the records whose layout is their own.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/biff/xlscommon_reader.h"
#include "formats/biff/xlscommon_records.h"
#include "formula/dozRPN.h"
#include "model/dozReaderWriter.h"
#include "model/excel/dozPalette.h"
#include "model/excel/xlscommon.h"
#include "model/roDadovedirad.h"
#include "runtime/TextEncoding.h"

namespace celvane {

class TsBuiltInExprIdentifierDef;
class TsExpressionParser;

// A size or count as the 16-bit word of a record: rounded, 0 for nothing positive (NaN
// included, which a size of a broken file's font can make), 65535 at most.
uint16_t RoundWord(double AValue);

// What WriteRPNSheetIndex answers when it wrote nothing.
inline constexpr int32_t RPNSheetIndexNotSupported = -1;  // the version has no 3-D references
inline constexpr int32_t RPNSheetIndexNotFound = -2;      // no external-sheet entry for the sheets
// Why a formula with an address that its tokens cannot hold is written as its value.

class TsSpreadBIFFWriter : public TsCustomSpreadWriter {
 public:
  explicit TsSpreadBIFFWriter(TsWorkbook* AWorkbook);
  ~TsSpreadBIFFWriter() override;

  void CheckLimitations() override;
  void AddBuiltinNumFormats() override;
  void WriteBlank(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) override;
  void WriteBool(TStream& AStream, uint32_t ARow, uint32_t ACol, bool AValue, PCell ACell) override;
  void WriteComment(TStream& AStream, PCell ACell) override;
  void WriteDateTime(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) override;
  void WriteError(TStream& AStream, uint32_t ARow, uint32_t ACol, TsErrorValue AValue, PCell ACell) override;
  void WriteFormula(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) override;
  void WriteNumber(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) override;

  int32_t DateMode() const { return FDateMode; }
  const std::string& CodePage() const { return FCodePage; }
  TsPalette& Palette() { return FPalette; }

  // The line ends of a cell text: a lone CR becomes LF, CR LF stays.
  static void FixLineEnding(std::string& AResult, std::string_view AText);
  // ASCII without CR: a text the cell writers take as it stands.
  static bool IsPlainASCII(std::string_view AText) {
    for (const char c : AText)
      if (static_cast<unsigned char>(c) >= 0x80 || c == '\r') return false;
    return true;
  }

 protected:
  // ------------------------------------------------------------ version hooks
  virtual uint32_t FormatIndexToXFIndex(int32_t AFormatIndex) {
    return static_cast<uint32_t>(AFormatIndex) + 15;
  }
  virtual bool FunctionSupported(int32_t AExcelCode, const std::string& AFuncName);
  virtual uint16_t GetPrintOptions();
  virtual void PopulatePalette(TsWorkbook* AWorkbook);
  // The string operand of a tStr token; the bytes written.
  virtual size_t WriteRPNString(TsBIFFRecordBuffer& ABuffer, std::string_view AText);
  virtual void WriteCODEPAGE(TStream& AStream, const std::string& ACodePage);
  virtual void WriteFORMAT(TStream& AStream, const std::string& AFormatText, int32_t AFormatIndex);
  virtual void WriteHeaderFooter(TStream& AStream, bool AIsHeader);
  virtual void WriteROW(TStream& AStream, TsWorksheet* ASheet, uint32_t ARowIndex, uint32_t AFirstColIndex,
                        uint32_t ALastColIndex, const TRow* ARow);
  virtual size_t WriteRPNCellAddress(TsBIFFRecordBuffer& ABuffer, uint32_t ARow, uint32_t ACol,
                                     TsRelFlags AFlags);
  virtual size_t WriteRPNCellOffset(TsBIFFRecordBuffer& ABuffer, int32_t ARowOffset, int32_t AColOffset,
                                    TsRelFlags AFlags);
  virtual size_t WriteRPNCellRangeAddress(TsBIFFRecordBuffer& ABuffer, uint32_t ARow1, uint32_t ACol1,
                                          uint32_t ARow2, uint32_t ACol2, TsRelFlags AFlags);
  virtual void WriteRPNFormula(TStream& AStream, uint32_t ARow, uint32_t ACol, const TsRPNFormula& AFormula,
                               PCell ACell);
  virtual size_t WriteRPNFunc(TsBIFFRecordBuffer& ABuffer, uint16_t AIdentifier);
  // Bytes written, or RPNSheetIndexNotSupported / RPNSheetIndexNotFound.
  virtual int32_t WriteRPNSheetIndex(TsBIFFRecordBuffer& ABuffer, const std::string& ADocument,
                                     int32_t AFirstSheet, int32_t ALastSheet);
  // The width of the token array's size field: 2 bytes, 1 in BIFF2.
  virtual size_t RPNTokenArraySizeBytes() const { return 2; }
  // The rows a token's address can name: 14 bits of its row word, 16 in BIFF8.
  virtual uint32_t RPNRowCount() const { return 0x4000; }
  // Whether a formula's result of the empty text has a result code of its own
  // (BIFF8); the older versions write a text result and an empty STRING record.
  virtual bool HasEmptyTextResultCode() const { return false; }
  // Whether a cell format may name a built-in format by its index without a
  // FORMAT record (the short date as 14); BIFF2 writes every format it uses.
  virtual bool HasBuiltinFormatIndexes() const { return true; }
  // A formula's text result; the empty text is written too.
  virtual void WriteSTRINGRecord(TStream& AStream, std::string_view AText);
  virtual void WriteWINDOW1(TStream& AStream);
  virtual void WriteXF(TStream& AStream, const TsCellFormat* AFormat, uint16_t AXFTypeProt);
  // A FORMULA record up to its result: row, column and XF (BIFF2: attributes,
  // with an IXFE record written ahead when needed).
  virtual void WriteFormulaHead(TStream& AStream, TsBIFFRecordBuffer& ABuffer, uint32_t ARow, uint32_t ACol,
                                PCell ACell);
  // What follows the result up to the tokens.
  virtual void WriteFormulaOptions(TsBIFFRecordBuffer& ABuffer);
  // The value a CODEPAGE record holds for a code page of the table.
  virtual uint16_t CodePageRecordValue(const std::string& AName, uint16_t AValue);
  // The largest text a tStr token holds, in the units the version counts.
  virtual bool RPNStringFits(std::string_view AText);
  // The 1-based index of the NAME record that stands for the name AName as
  // formulas of ASheet see it; 0 where the version writes names as the ranges
  // they stand for.
  virtual uint16_t DefinedNameIndex(std::string_view, const TsWorksheet*) const { return 0; }

  // The record stream of a version kept in a compound file.
  virtual void WriteWorkbookStream(TStream&) {}
  // That stream as the stream AName of a compound file, with the document
  // properties in their streams beside it.
  void WriteCompoundFile(const std::string& AFileName, bool AOverwriteExisting, const std::string& AName);
  void WriteCompoundStream(TStream& AStream, const std::string& AName);

  // ------------------------------------------------------------ shared records
  void WriteColInfos(TStream& AStream, TsWorksheet* ASheet);
  void WriteColInfo(TStream& AStream, TsWorksheet* ASheet, const TCol& ACol);
  void WriteDefaultColWidth(TStream& AStream, TsWorksheet* ASheet);
  // STANDARDWIDTH: the default width to 1/256 of a digit, where DEFCOLWIDTH has whole digits.
  void WriteStandardWidth(TStream& AStream, TsWorksheet* ASheet);
  // A column's width as the file counts it; the sheet's default for nullptr.
  double ColWidthInFile(const TsWorksheet* ASheet, const TCol* ACol) const;
  void WriteDefaultRowHeight(TStream& AStream, TsWorksheet* ASheet);
  void WriteEXTERNCOUNT(TStream& AStream, uint16_t ACount);
  // AFileSheetName as FFileSheetNames holds it; empty for the sheet itself.
  void WriteEXTERNSHEET(TStream& AStream, const std::string& AFileSheetName);
  void WriteHCENTER(TStream& AStream);
  void WriteVCENTER(TStream& AStream);
  void WriteHorizontalPageBreaks(TStream& AStream, TsWorksheet* ASheet);
  void WriteVerticalPageBreaks(TStream& AStream, TsWorksheet* ASheet);
  void WriteMargin(TStream& AStream, int32_t AMargin);
  void WriteNumFormats(TStream& AStream);
  void WriteOBJECTPROTECT(TStream& AStream, TsWorksheet* ASheet);
  void WritePAGESETUP(TStream& AStream);
  void WritePALETTE(TStream& AStream);
  // The active pane: 3 unless a PANE record is written.
  uint8_t WritePANE(TStream& AStream, TsWorksheet* ASheet, bool AIsBiff58);
  void WritePASSWORD(TStream& AStream, const TsCryptoInfo& ACryptoInfo);
  void WritePRINTGRIDLINES(TStream& AStream);
  void WritePRINTHEADERS(TStream& AStream);
  void WritePROTECT(TStream& AStream, bool AEnable);
  void WriteRows(TStream& AStream, TsWorksheet* ASheet);
  void WriteSCL(TStream& AStream, TsWorksheet* ASheet);
  void WriteSELECTION(TStream& AStream, TsWorksheet* ASheet, uint8_t APane);
  void WriteSELECTIONs(TStream& AStream, TsWorksheet* ASheet);
  void WriteWINDOWPROTECT(TStream& AStream, bool AEnable);
  void WriteWSBOOL(TStream& AStream);
  void WriteXFRecords(TStream& AStream);
  void WriteVirtualCells(TStream& AStream, TsWorksheet* ASheet);
  void WriteDATEMODE(TStream& AStream);
  // PRINTHEADERS to PAGESETUP, in the order BIFF5 and BIFF8 write them.
  void WritePageSettings(TStream& AStream, TsWorksheet* ASheet);
  // PROTECT, OBJECTPROTECT and PASSWORD of a protected sheet.
  void WriteSheetProtection(TStream& AStream, TsWorksheet* ASheet);
  // Puts the current stream position into the 32-bit field at AField (a BOUNDSHEET's).
  static void PatchStreamPosition(TStream& AStream, int64_t AField);
  // The cells of a sheet (virtual or stored), then its comments.
  void WriteCells(TStream& AStream, TsWorksheet* ASheet);

  uint16_t PaletteIndexOfColor(TsColor AColor);
  // The FONT fields of BIFF5 and BIFF8 before the name; raises for a font without name or size.
  void AppendFontFields(TsBIFFRecordBuffer& ABuffer, const TsFont& AFont);
  // AFont as a FONT record can hold it: a font without a
  // name or size (as the differential formats of conditional formats have
  // them) takes those of the default font.
  TsFont WritableFont(const TsFont& AFont) const;
  // The font index of an XF (the file skips index 4) and its number-format index.
  uint16_t XFFontIndex(const TsCellFormat& AFormat) const;
  uint16_t XFNumFormatIndex(const TsCellFormat& AFormat) const;
  // The type-and-protection word of a BIFF5 or BIFF8 XF: the style flags of
  // AXFTypeProt for a style XF (AFormat nil), the lock and hide bits of a cell XF.
  static uint16_t XFTypeProtection(const TsCellFormat* AFormat, uint16_t AXFTypeProt);
  // The WINDOW2 option word of BIFF5 and BIFF8.
  uint16_t Window2Options(const TsWorksheet* ASheet) const;
  // The areas of the built-in names: the print ranges, and the print titles
  // (repeated columns over all rows, then repeated rows over all columns).
  static std::vector<TsCellRange> PrintAreas(const TsPageLayout& ALayout);
  static std::vector<TsCellRange> PrintTitleAreas(const TsPageLayout& ALayout);
  // Whether the row and column of a cell record lie inside the limits.
  bool InsideLimits(uint32_t ARow, uint32_t ACol) const {
    return ARow < static_cast<uint32_t>(FLimitations.MaxRowCount) &&
           ACol < static_cast<uint32_t>(FLimitations.MaxColCount);
  }
  uint16_t XFOfCell(const TCell* ACell) {
    return static_cast<uint16_t>(FormatIndexToXFIndex(ACell ? ACell->FormatIndex : 0));
  }
  // UTF-8 to the writer's code page.
  std::string ConvertToCodePage(std::string_view AText);
  // Whether that conversion leaves ASCII texts as they are.
  bool CodePageKeepsASCII();
  // FFileSheetNames: each sheet's name in the writer's code page, where a
  // letter the code page lacks stands as "?". A name that so becomes one that
  // a sheet cannot have, or another sheet's, is repaired by the rule of the
  // readers (RepairedSheetName), and the log says how the sheet is named then.
  void ListFileSheetNames();

  // ------------------------------------------------------------ token formulas
  // The built-in function of that name (nullptr for none), looked up once per name.
  const TsBuiltInExprIdentifierDef* FunctionDef(const std::string& AName);
  // False with the unsupported parts (", "-joined) when the formula cannot be written.
  bool FormulaSupported(const TsRPNFormula& AFormula, std::string& AUnsupported);
  // Puts the range of each defined name that AFormula uses (an identifier
  // without arguments) and that has no NAME record in place of the name; true
  // when it replaced one.
  bool NamesAsRanges(TsRPNFormula& AFormula, const TsWorksheet* ASheet);
  // Whole columns and rows, which span the model's sheet, end at the last row
  // and column the format's tokens name, so that they read back whole.
  void NarrowWholeLines(TsRPNFormula& AFormula) const;
  void WriteFormulaResult(uint8_t* AResult, const TCell* ACell);
  // The size field and the tokens; false when an element cannot be written
  // (the buffer then holds an incomplete array, which the caller drops).
  // AAddressOffsets, when given, receives for each element where its cell or
  // range address starts, counted from the first token (npos for none).
  bool WriteRPNTokenArray(TsBIFFRecordBuffer& ABuffer, const TsRPNFormula& AFormula, std::string& AProblem,
                          std::vector<size_t>* AAddressOffsets = nullptr);
  // One element's token and its operands; AAddress receives where its cell or range address
  // starts in the buffer, if it has one.
  bool WriteRPNToken(TsBIFFRecordBuffer& ABuffer, const TsFormulaElement& AElement, std::string& AProblem,
                     size_t& AAddress);
  // The sheet index and the address of a cell or range of cells on a sheet named by its index.
  bool WriteRPNSheetOperands(TsBIFFRecordBuffer& ABuffer, const TsFormulaElement& AElement, bool ARange,
                             std::string& AProblem, size_t& AAddress);
  // The size field at AOffset; false when the tokens are more than it can count.
  bool PatchRPNTokenArraySize(TsBIFFRecordBuffer& ABuffer, size_t AOffset, size_t ASize,
                              std::string& AProblem);
  // A FORMULA record up to its token array, and what follows that array.
  void StartFormulaRecord(TStream& AStream, TsBIFFRecordBuffer& ABuffer, uint32_t ARow, uint32_t ACol,
                          PCell ACell);
  void FinishFormulaRecord(TStream& AStream, TsBIFFRecordBuffer& ABuffer, PCell ACell);
  // Calls AVisit for the parse trees that show which sheets the formulas of
  // ASheet name: each formula's own tree, and one tree for all formulas that
  // share a stored text differing in their own row alone. Other formulas kept
  // as text get their tree.
  void VisitFormulaTrees(TsWorksheet* ASheet, const std::function<void(TsExpressionParser&)>& AVisit);
  // A cell as its value only, for a formula that cannot be written.
  void WriteCellValue(TStream& AStream, PCell ACell);
  // That value, with a line in the error log that names AProblem.
  void WriteFormulaAsValue(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell,
                           const std::string& AProblem);

  int32_t FDateMode = 0;
  std::string FCodePage;
  // FORMAT records are written from this index of the number-format list on.
  int32_t FFirstCustomNumFormat = FirstCustomBiffFormatIndex;
  TsPalette FPalette;
  TsBIFFLinkLists FLinkLists;
  std::vector<std::string> FFileSheetNames;  // by sheet index, from ListFileSheetNames

 private:
  // The tokens of the formulas of one sheet that share a stored text (see
  // TsFormulaText): written once, at the row of the first such formula, with
  // the addresses whose rows are the formula's own rewritten for each formula.
  struct TsOwnRowAddress {
    size_t Offset;  // in Tokens
    bool Range;
    bool OwnRow1;
    bool OwnRow2;
    uint32_t Row1, Col1, Row2, Col2;
    TsRelFlags Flags;
  };
  struct TsSharedTokens {
    bool Usable = false;
    TsFormulaText Text;  // keeps the text, whose id is the key, alive
    std::string Tokens;
    std::vector<TsOwnRowAddress> Addresses;
  };
  // False when the formula of ACell is not one kept as text alone, or its
  // text's tokens cannot be shared; the caller then writes it on its own.
  bool WriteSharedTextFormula(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell);
  // The formula of ACell: the sheet's formulas are walked along with its cells,
  // which come in the same row-major order, instead of searched for each.
  const TsFormula* FormulaOfCell(const TCell* ACell);
  void PrepareSharedTokens(TsSharedTokens& AEntry, TsWorksheet* ASheet, const TsFormula& AFormula);

  TsCodePageConverter FConverter{false, ""};
  TsCodePageConverter FBackConverter{true, ""};
  std::unordered_map<std::string, const TsBuiltInExprIdentifierDef*> FFunctionDefs;
  const TsWorksheet* FSharedTokensSheet = nullptr;
  std::optional<TsFormulaEnumerator> FFormulaWalk;
  std::unordered_map<const void*, TsSharedTokens> FSharedTokens;
  TsBIFFRecordBuffer FAddressBuffer{0};
};

}  // namespace celvane
