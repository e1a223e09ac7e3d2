/*
 * Declares the reader and the writer for this format as subclasses of the shared BIFF classes,
 * which they adapt by overriding the records whose layout or text encoding differs. Reading enters
 * through ReadFromStream and has separate methods for the workbook's globals and for a worksheet.
 * Writing enters through WriteToFile or WriteToStream, and has its own methods for fonts, external
 * sheets, defined names and sheet records. Writers take their defaults from one shared settings
 * object.
 */
#pragma once
// Excel 5.0/95 workbooks: the BIFF5 record stream "Book" of a compound file,
// with 8-bit texts in the workbook's code page.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/biff/xlscommon_reader.h"
#include "formats/biff/xlscommon_writer.h"

namespace celvane {

// The id the registry gave the format.
TsSpreadFormatID& sfidExcel5();
void RegisterBiff5Format();

// Defaults every new BIFF5 writer copies.
struct TExcel5Settings {
  int32_t DateMode = 0;
  std::string CodePage = "cp1252";
};
// Returns a reference, so assigning through it changes the defaults in place, while writers that
// already exist keep their copies.
TExcel5Settings& Excel5Settings();

class TsSpreadBIFF5Reader : public TsSpreadBIFFReader {
 public:
  explicit TsSpreadBIFF5Reader(TsWorkbook* AWorkbook);

  static constexpr bool kContentIdentifies = true;
  // Both checks are static, so a stream can be examined without a workbook or a reader object.
  static bool CheckFileFormat(TStream& AStream);
  static bool CheckFileContents(TStream& AStream);

  void ReadFromStream(TStream& AStream, const std::string& APassword, TsStreamParams AParams) override;
  using TsSpreadBIFFReader::ReadLabel;

 protected:
  void PopulatePalette() override;
  void ReadFORMAT(TsBIFFRecordReader& R) override;
  // This override alone would hide the other ReadLabel overloads of the base class; the
  // using-declaration above keeps them callable.
  void ReadLabel(TsBIFFRecordReader& R) override;
  void ReadRPNSheetIndex(TsBIFFRecordReader& R, std::string& ADocument, int32_t& ASheet1,
                         int32_t& ASheet2) override;
  void ReadSTRING(TsBIFFRecordReader& R) override;
  void ReadWorkbookGlobals(TsBIFFRecordReader& R) override;
  void ReadWorksheet(TsBIFFRecordReader& R) override;

  void ReadBOUNDSHEET(TsBIFFRecordReader& R);
  void ReadFONT(TsBIFFRecordReader& R);
  void ReadXF(TsBIFFRecordReader& R);
  void ReadNAME(TsBIFFRecordReader& R);
  void ReadRSTRING(TsBIFFRecordReader& R);
};

class TsSpreadBIFF5Writer : public TsSpreadBIFFWriter {
 public:
  explicit TsSpreadBIFF5Writer(TsWorkbook* AWorkbook);

  void WriteToFile(const std::string& AFileName, bool AOverwriteExisting, TsStreamParams AParams) override;
  void WriteToStream(TStream& AStream, TsStreamParams AParams) override;
  void WriteLabel(TStream& AStream, uint32_t ARow, uint32_t ACol, std::string_view AValue,
                  PCell ACell) override;

 protected:
  bool FunctionSupported(int32_t AExcelCode, const std::string& AFuncName) override;
  // Takes the workbook as a parameter, unlike the reader's version, so that the palette can depend
  // on the workbook being written.
  void PopulatePalette(TsWorkbook* AWorkbook) override;
  void WriteFORMAT(TStream& AStream, const std::string& AFormatText, int32_t AFormatIndex) override;
  int32_t WriteRPNSheetIndex(TsBIFFRecordBuffer& ABuffer, const std::string& ADocument, int32_t AFirstSheet,
                             int32_t ALastSheet) override;
  void WriteSTRINGRecord(TStream& AStream, std::string_view AText) override;
  void WriteXF(TStream& AStream, const TsCellFormat* AFormat, uint16_t AXFTypeProt) override;

  // The external sheets the formulas of ASheet name (or, for nil, the sheets
  // with print settings): the index of the new link list, -1 when it is empty.
  int32_t CollectExternSheets(TsWorksheet* ASheet);
  // As with CollectExternSheets, the sheet is passed as a pointer, which allows nil as a value of
  // its own.
  void WriteExternSheets(TStream& AStream, TsWorksheet* ASheet);
  void WriteDefinedNames5(TStream& AStream);
  void WriteDefinedName5(TStream& AStream, int32_t ASheetIndex, uint8_t ACode, uint16_t AExternIndex,
                         const std::vector<TsCellRange>& AAreas);
  void WriteBOF(TStream& AStream, bool AGlobals);
  int64_t WriteBOUNDSHEET(TStream& AStream, const TsWorksheet* ASheet);
  void WriteFonts(TStream& AStream);
  void WriteWINDOW2(TStream& AStream, TsWorksheet* ASheet);
  void WriteDimensions(TStream& AStream, TsWorksheet* ASheet);
  void WriteWorkbookStream(TStream& AStream) override;
};

}  // namespace celvane
