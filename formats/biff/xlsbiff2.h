/*
 * Declares the reader and the writer for BIFF2, the record format of Excel 2.1, as specialisations
 * of the shared BIFF classes. The reader overrides the records whose layout differs in BIFF2 and
 * sorts others into cell, sheet and workbook groups. The writer emits one chosen worksheet with
 * fonts, formats and attributes as BIFF2 stores them. Both have to handle cell attributes that
 * hold a short XF index, with an IXFE record ahead of the cell for larger ones.
 */
#pragma once
// Excel 2.1 worksheets: a plain record stream (no compound file) holding one
// sheet, with cell attributes in every cell record and 8-bit texts.
#include <cstdint>
#include <string>

#include "formats/biff/xlscommon_reader.h"
#include "formats/biff/xlscommon_writer.h"

namespace celvane {

// The id the registry gave the format.
TsSpreadFormatID& sfidExcel2();
void RegisterBiff2Format();

// Defaults every new BIFF2 writer copies.
struct TExcel2Settings {
  int32_t DateMode = 0;
  std::string CodePage = "cp1252";
  int32_t SheetIndex = 0;  // the worksheet that is written
};
// A mutable reference: a change affects writers created afterwards, while existing ones keep their
// copies.
TExcel2Settings& Excel2Settings();

class TsSpreadBIFF2Reader : public TsSpreadBIFFReader {
 public:
  explicit TsSpreadBIFF2Reader(TsWorkbook* AWorkbook);

  static constexpr bool kContentIdentifies = true;
  static bool CheckFileFormat(TStream& AStream);

  void AddBuiltinNumFormats() override;
  void ReadFromStream(TStream& AStream, const std::string& APassword, TsStreamParams AParams) override;
  using TsSpreadBIFFReader::ReadLabel;

 protected:
  void ReadFORMAT(TsBIFFRecordReader& R) override;
  // An override hides the base class's other ReadLabel overloads; the using declaration above
  // keeps them callable.
  void ReadLabel(TsBIFFRecordReader& R) override;
  void ReadRowColXF(TsBIFFRecordReader& R, uint32_t& ARow, uint32_t& ACol, uint32_t& AXFIndex) override;
  void ReadROW(TsBIFFRecordReader& R) override;
  void ReadRPNAttr(TsBIFFRecordReader& R, uint8_t AAttribute) override;
  uint16_t ReadRPNFunc(TsBIFFRecordReader& R) override;
  void ReadRPNSharedFormulaBase(TsBIFFRecordReader& R, uint32_t& ARow, uint32_t& ACol) override;
  uint32_t ReadRPNTokenArraySize(TsBIFFRecordReader& R) override;
  void ReadFormulaOptions(TsBIFFRecordReader& R) override;
  // A STRING record holds the text result of the formula cell before it, so it has meaning just
  // after that cell.
  void ReadSTRING(TsBIFFRecordReader& R) override;
  void ReadWINDOW2(TsBIFFRecordReader& R) override;

  // Each reads the record AId when it is of its group, and says whether it was.
  bool ReadCellRecord(TsBIFFRecordReader& R, uint16_t AId);
  bool ReadSheetRecord(TsBIFFRecordReader& R, uint16_t AId);
  bool ReadWorkbookRecord(TsBIFFRecordReader& R, uint16_t AId);
  void ReadCOLUMNDEFAULT(TsBIFFRecordReader& R);
  void ReadCOLWIDTH(TsBIFFRecordReader& R);
  void ReadDEFAULTROWHEIGHT(TsBIFFRecordReader& R);
  void ReadFONT(TsBIFFRecordReader& R);
  // BIFF2 keeps a font's colour in a record of its own that follows the FONT record, so the font
  // last read has to be remembered.
  void ReadFONTCOLOR(TsBIFFRecordReader& R);
  void ReadINTEGER(TsBIFFRecordReader& R);
  void ReadPASSWORD2(TsBIFFRecordReader& R);
  void ReadPROTECT2(TsBIFFRecordReader& R);
  void ReadXF(TsBIFFRecordReader& R);
  // A cell format from the font, number-format and alignment bytes of an XF or attribute.
  TsCellFormat FormatOfAttributes(uint32_t AFontIndex, uint32_t AFormatIndex, uint8_t AAlignment);

 private:
  // The XF index from the latest IXFE record, needed by a cell whose own six-bit field is too
  // small for it; 70, for instance, exceeds the largest value, 63.
  uint32_t FLastIXFE = 0;
  TsFont* FLastFont = nullptr;
};

class TsSpreadBIFF2Writer : public TsSpreadBIFFWriter {
 public:
  explicit TsSpreadBIFF2Writer(TsWorkbook* AWorkbook);

  void AddBuiltinNumFormats() override;
  void WriteToStream(TStream& AStream, TsStreamParams AParams) override;
  void WriteBlank(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) override;
  void WriteBool(TStream& AStream, uint32_t ARow, uint32_t ACol, bool AValue, PCell ACell) override;
  void WriteError(TStream& AStream, uint32_t ARow, uint32_t ACol, TsErrorValue AValue, PCell ACell) override;
  void WriteLabel(TStream& AStream, uint32_t ARow, uint32_t ACol, std::string_view AValue,
                  PCell ACell) override;
  void WriteNumber(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) override;

 protected:
  bool FunctionSupported(int32_t AExcelCode, const std::string& AFuncName) override;
  void PopulatePalette(TsWorkbook* AWorkbook) override;
  uint16_t CodePageRecordValue(const std::string& AName, uint16_t AValue) override;
  // FORMAT records in BIFF2 carry no index: cells refer to them by position, so the order of
  // writing has to agree with NumFormatIndexOf.
  void WriteFORMAT(TStream& AStream, const std::string& AFormatText, int32_t AFormatIndex) override;
  void WriteROW(TStream& AStream, TsWorksheet* ASheet, uint32_t ARowIndex, uint32_t AFirstColIndex,
                uint32_t ALastColIndex, const TRow* ARow) override;
  size_t WriteRPNFunc(TsBIFFRecordBuffer& ABuffer, uint16_t AIdentifier) override;
  // One byte for the size limits a formula to 255 bytes of tokens.
  size_t RPNTokenArraySizeBytes() const override { return 1; }
  bool HasBuiltinFormatIndexes() const override { return false; }
  void WriteFormulaHead(TStream& AStream, TsBIFFRecordBuffer& ABuffer, uint32_t ARow, uint32_t ACol,
                        PCell ACell) override;
  void WriteFormulaOptions(TsBIFFRecordBuffer& ABuffer) override;
  void WriteSTRINGRecord(TStream& AStream, std::string_view AText) override;
  void WriteWINDOW1(TStream& AStream) override;
  void WriteXF(TStream& AStream, const TsCellFormat* AFormat, uint16_t AXFTypeProt) override;

  // The attribute bytes of a cell of format AFormatIndex; an IXFE record goes
  // ahead when the XF index does not fit.
  void WriteAttributes(TStream& AStream, TsBIFFRecordBuffer& ABuffer, int32_t AFormatIndex, bool AWithIXFE);
  // Takes the stream as well as the buffer because an IXFE record has to reach the stream before
  // the cell record still being built in ABuffer.
  void AppendCellHead(TStream& AStream, TsBIFFRecordBuffer& ABuffer, uint32_t ARow, uint32_t ACol,
                      PCell ACell);
  // Font and number format share one attribute byte, two bits and six bits, which leaves fonts 0
  // to 3 and formats 0 to 63.
  uint8_t FontIndexOf(const TsCellFormat& AFormat);
  uint8_t NumFormatIndexOf(const TsCellFormat& AFormat);
  void WriteColumnDefaults(TStream& AStream, TsWorksheet* ASheet);
  void WriteColWidths(TStream& AStream, TsWorksheet* ASheet);
  void WriteFonts(TStream& AStream);
  void WritePASSWORD2(TStream& AStream, TsWorksheet* ASheet);
  void WriteWINDOW2(TStream& AStream, TsWorksheet* ASheet);

 private:
  int32_t FSheetIndex = 0;
  bool FClampLogged = false;
};

}  // namespace celvane
