#pragma once
// Delimited text files and the "CSV" clipboard format: one worksheet per file,
// every setting taken from the process-wide CSVParams().
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/text/csv_fields.h"
#include "formats/text/dozCsvDocument.h"
#include "model/dozReaderWriter.h"
#include "model/roDadovedirad.h"
#include "runtime/TextEncoding.h"

namespace celvane {

enum TsCSVLineEnding : uint8_t { leSystem, leCRLF, leCR, leLF };

// leSystem is this platform's LF; an ordinal outside the enumeration counts as leSystem.
std::string LineEndingAsString(int32_t ALineEnding);

// A hostile file must not grow the sheet without bound: past these the reader
// stops taking cells and says so in the workbook's error log.
constexpr uint32_t kCSVMaxRowCount = 1048576;
constexpr uint32_t kCSVMaxColCount = 16384;
constexpr uint64_t kCSVMaxCellCount = uint64_t(1) << 25;

// ------------------------------------------------------------ text encodings

// The encoding of a file that starts with ASample: a byte-order mark, a
// "{%encoding name}" directive, valid UTF-8, else ISO-8859-1. Unless the
// sample is the whole file, a sequence cut off at its end counts as valid.
std::string GuessEncoding(std::string_view ASample, bool AWholeFile = true);

// ------------------------------------------------------------ reader and writer

class TsCSVReader : public TsCustomSpreadReader {
 public:
  explicit TsCSVReader(TsWorkbook* AWorkbook);

  void ReadFromFile(const std::string& AFileName, const std::string& APassword,
                    TsStreamParams AParams) override;
  void ReadFromStream(TStream& AStream, const std::string& APassword, TsStreamParams AParams) override;
  void ReadFromStrings(TStringList& AStrings, TsStreamParams AParams) override;

  void ReadBlank(TStream&) override {}
  void ReadBool(TStream&) override {}
  void ReadFormula(TStream&) override {}
  void ReadLabel(TStream&) override {}
  void ReadNumber(TStream&) override {}

 protected:
  // Stores one non-empty field, whose kind the field reading has found.
  void ReadCellValue(const TsCSVField& AField, std::string_view AText);

  std::string FWorksheetName = "Sheet1";
  TFormatSettings FFormatSettings;

 private:
  void ParseStream(TStream& AStream, const std::string& AEncoding);
};

class TsCSVWriter : public TsCustomSpreadWriter {
 public:
  explicit TsCSVWriter(TsWorkbook* AWorkbook);
  ~TsCSVWriter() override;

  void WriteToStream(TStream& AStream, TsStreamParams AParams) override;
  void WriteToStrings(TStringList& AStrings, TsStreamParams AParams) override;

 protected:
  void WriteBlank(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) override;
  void WriteBool(TStream& AStream, uint32_t ARow, uint32_t ACol, bool AValue, PCell ACell) override;
  void WriteDateTime(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) override;
  // A field of its own keeps the row's columns in place; it holds the error's name.
  void WriteError(TStream& AStream, uint32_t ARow, uint32_t ACol, TsErrorValue AValue, PCell ACell) override;
  void WriteFormula(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) override;
  void WriteLabel(TStream& AStream, uint32_t ARow, uint32_t ACol, std::string_view AValue,
                  PCell ACell) override;
  void WriteNumber(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) override;

  void WriteSheet(TStream& AStream, TsWorksheet* AWorksheet);

  std::unique_ptr<TCSVBuilder> FCSVBuilder;
  std::string FEncoding;
  TFormatSettings FFormatSettings;
  bool FClipboardMode = false;

 private:
  void WriteCells(TStream& AStream, TsWorksheet* AWorksheet);
  void AppendConverted(std::string_view AText);

  std::unique_ptr<TsTextConverter> FConverter;
  std::string FConverted;
  // Set for one WriteSheet: numbers without a NumberFormat, and the last cell
  // format asked whether its numbers read as FloatToStr's text.
  bool FGeneralNumbers = false;
  int32_t FPlainFormatIndex = -1;  // the format FPlainFormat is known for; -1 for none yet
  bool FPlainFormat = false;
};

// Resets CSVParams().FormatSettings to "every entry unset" and registers the
// format; the returned id is also kept for CSVFormatID().
TsSpreadFormatID RegisterCSVFormat();
TsSpreadFormatID CSVFormatID();

}  // namespace celvane
