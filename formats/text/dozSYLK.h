#pragma once
// SYLK, the symbolic link format: one record per line, a record type and
// fields that start with one letter, separated by ";" (";;" inside a value
// stands for ";"). One worksheet is read and written, numbers with ".".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/dozReaderWriter.h"
#include "model/roDadovedirad.h"

namespace celvane {

struct TsSYLKSettings {
  int32_t SheetIndex = 0;
  int32_t DateMode = 0;  // 0: the 1900 date system, 1: 1904
};
TsSYLKSettings& SYLKSettings();

struct TsSYLKField {
  char Letter = 0;
  std::string Value;
};
using TsSYLKFields = std::vector<TsSYLKField>;

// Rows and columns of a sheet read from a file, and the widths a W field may set.
constexpr int64_t kSYLKMaxRowCount = 1048576;
constexpr int64_t kSYLKMaxColCount = 16384;

class TsSYLKReader : public TsCustomSpreadReader {
 public:
  explicit TsSYLKReader(TsWorkbook* AWorkbook);

  // A SYLK file starts with its ID record.
  static constexpr bool kContentIdentifies = true;
  static bool CheckFileFormat(TStream& AStream);

  void ReadFromFile(const std::string& AFileName, const std::string& APassword,
                    TsStreamParams AParams) override;
  void ReadFromStrings(TStringList& AStrings, TsStreamParams AParams) override;

  void ReadBlank(TStream&) override {}
  void ReadBool(TStream&) override {}
  void ReadFormula(TStream&) override {}
  void ReadLabel(TStream&) override {}
  void ReadNumber(TStream&) override {}

 protected:
  void ParseLine(std::string_view ALine);
  void ProcessRecord(std::string_view AType, const TsSYLKFields& AFields);
  void ProcessBounds(const TsSYLKFields& AFields);
  void ProcessCell(const TsSYLKFields& AFields);
  void ProcessFormat(const TsSYLKFields& AFields);
  // The number format text of the P field's index into the P records read before; empty for none.
  std::string ListedNumberFormat(const TsSYLKFields& AFields);
  // Gives the format AIndex to the row of the R field, the column of the C field or else the cell.
  void ApplyFormatIndex(const TsSYLKFields& AFields, int32_t AIndex);
  // The widths of the W field: first and last column and the width in characters.
  void ReadColumnWidths(const TsSYLKFields& AFields);
  void ProcessNumberFormat(const TsSYLKFields& AFields);
  // The first field with that letter; false when there is none.
  static bool GetFieldValue(const TsSYLKFields& AFields, char ALetter, std::string& AValue);
  // Row and column from the Y and X fields; false, with a line in the error
  // log, when they lie outside the sheet or the bounds of the B record.
  bool ReadPosition(const TsSYLKFields& AFields, bool AFormatRecord);

  std::string FWorksheetName = "Sheet1";
  int64_t FCurrCol = 0;
  int64_t FCurrRow = 0;
  int64_t FNumRows = 0;
  int64_t FNumCols = 0;
  std::string FLine;
  int32_t FLineIndex = 0;
  TFormatSettings FPointSettings;
  bool FReportedNumFormat = false;
};

class TsSYLKWriter : public TsCustomSpreadWriter {
 public:
  explicit TsSYLKWriter(TsWorkbook* AWorkbook);

  void WriteToStream(TStream& AStream, TsStreamParams AParams) override;
  void WriteCellToStream(TStream& AStream, PCell ACell) override;

 protected:
  void WriteBlank(TStream&, uint32_t, uint32_t, PCell) override {}
  void WriteBool(TStream& AStream, uint32_t ARow, uint32_t ACol, bool AValue, PCell ACell) override;
  void WriteComment(TStream& AStream, PCell ACell) override;
  void WriteDateTime(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) override;
  void WriteError(TStream& AStream, uint32_t ARow, uint32_t ACol, TsErrorValue AValue, PCell ACell) override;
  void WriteLabel(TStream& AStream, uint32_t ARow, uint32_t ACol, std::string_view AValue,
                  PCell ACell) override;
  void WriteNumber(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) override;

  void WriteNumberFormatList(TStream& AStream);
  std::string GetFormatRecord(PCell ACell) const;
  std::string GetFormulaStr(PCell ACell) const;
  // The F record, then the C record of the cell with its value field.
  void WriteValueRecords(TStream& AStream, PCell ACell, const std::string& AValue);

  int32_t FDateMode = 0;
  int32_t FSheetIndex = 0;
  TFormatSettings FPointSettings;
};

TsSpreadFormatID RegisterSYLKFormat();
TsSpreadFormatID SYLKFormatID();

}  // namespace celvane
