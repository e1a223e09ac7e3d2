#pragma once
// The stream a worksheet part is unpacked into. It reads the part while it
// arrives: the elements before sheetData are collected and read as a small
// document when the cells begin, rows and cells go straight into the sheet,
// and the elements after sheetData are collected and read as a second small
// document at the end.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/package/dozXMLChunkScan.h"
#include "formats/package/dozXMLCommon.h"
#include "runtime/Streams.h"

namespace celvane {

class TSheetData;
class TsSpreadOOXMLReader;
class TsWorksheet;
struct TCell;

class TsOOXMLSheetDataReader : public TStream {
 public:
  TsOOXMLSheetDataReader(TsSpreadOOXMLReader& AReader, TSheetData& ASheet, TsWorksheet* AWorksheet);
  ~TsOOXMLSheetDataReader() override;

  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  // Only the count of bytes taken has a position; nothing can be read back.
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t GetSize() override { return FPart.Total; }

  // After the last byte: the rest of the part and the elements after sheetData.
  void Finish();

 private:
  enum class TPhase : uint8_t { Head, Rows, Tail };
  enum class TCellType : uint8_t {
    None,
    SharedString,
    String,
    InlineString,
    Bool,
    Error,
    Number,
    Date,
    Other
  };
  enum class TFormulaKind : uint8_t { None, Normal, SharedBase, SharedFollower, Array };

  void Process(bool AFinal);
  void HeadToken(const TsXMLChunkToken& AToken);
  void RowsToken(const TsXMLChunkToken& AToken);
  void BeginRows(bool AEmpty);
  void EndRows();
  void BeginRow();
  void BeginCell();
  bool ReadPlainCell(std::string_view AData, size_t& APos);
  void StartCell(std::string_view ARef, bool AHasStyle, std::string_view AStyle, bool AHasType,
                 std::string_view AType);
  void BeginFormula();
  void StoreCell();
  void StoreFormula(TCell* ACell);
  void StoreValue(TCell* ACell);
  void ReportOnce(bool& AReported, const std::string& AMessage);
  std::string CellRef() const;

  TsSpreadOOXMLReader& FReader;
  TSheetData& FSheet;
  TsWorksheet* FWorksheet;
  TsXMLChunkScanner FScanner;
  TsStreamedPartText FPart;
  TPhase FPhase = TPhase::Head;

  // Head and tail: the text of the elements around sheetData.
  int32_t FHeadDepth = 0;
  std::string FHead;
  std::string FTail;
  std::string FRootTag;
  std::string FRootName;
  // The prefix the root binds to SpreadsheetML, for the elements of sheetData.
  std::string FPrefix = "x";
  std::unique_ptr<TXMLDocument> FHeadDoc;

  // Rows: the open elements inside sheetData.
  std::vector<uint8_t> FOpenCodes;
  std::vector<std::string> FOpen;
  size_t FDepth = 0;
  size_t FCollectDepth = 0;
  std::string* FCollect = nullptr;
  bool FInInline = false;
  uint32_t FRunningRow = 0;
  uint32_t FRunningCol = 0;
  uint32_t FRowIndex = 0;
  // Where the plain path last left a cell to the tokenizer, counted from the part's start.
  int64_t FPlainLeftAt = -1;
  // The row's number as its cells' references write it; empty for a row beyond the sheet.
  char FRowDigits[10] = {};
  uint8_t FRowDigitsSize = 0;

  // The cell being read.
  bool FInCell = false;
  bool FSkipCell = false;
  uint32_t FCellRow = 0;
  uint32_t FCellCol = 0;
  bool FHasStyle = false;
  int32_t FStyle = 0;
  TCellType FType = TCellType::None;
  std::string FTypeText;
  std::string FValue;
  TFormulaKind FFormulaKind = TFormulaKind::None;
  bool FHasFormula = false;
  std::string FFormula;
  int32_t FSharedIndex = -1;
  std::string FScratch;

  bool FReportedLimits = false;
  bool FReportedType = false;
  bool FReportedShared = false;
};

}  // namespace celvane
