#include "formats/text/dozcsv.h"
#include "model/dozNumFormat.h"
#include "model/dozUtils.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// The builder lives for one WriteSheet only, also when a field raises.
struct TsBuilderScope {
  std::unique_ptr<TCSVBuilder>& Builder;
  ~TsBuilderScope() { Builder.reset(); }
};

}  // namespace

TsCSVWriter::TsCSVWriter(TsWorkbook* AWorkbook) : TsCustomSpreadWriter(AWorkbook) {
  FEncoding = CSVParams().Encoding.empty() ? std::string("utf8") : CSVParams().Encoding;
  FFormatSettings = CSVParams().FormatSettings;
  if (AWorkbook) ReplaceUnsetFormatSettings(FFormatSettings, AWorkbook->FormatSettings());
}

TsCSVWriter::~TsCSVWriter() = default;

void TsCSVWriter::WriteToStream(TStream& AStream, TsStreamParams AParams) {
  FClipboardMode = AParams.Contains(spClipboard);
  const int32_t index = CSVParams().SheetIndex;
  TsWorksheet* sheet =
      FWorkbook->GetWorksheetByIndex(index >= 0 && index < FWorkbook->GetWorksheetCount() ? index : 0);
  if (sheet) WriteSheet(AStream, sheet);
}

void TsCSVWriter::WriteToStrings(TStringList& AStrings, TsStreamParams AParams) {
  TMemoryStream stream;
  WriteToStream(stream, AParams);
  stream.SetPosition(0);
  AStrings.LoadFromStream(stream);
}

void TsCSVWriter::WriteSheet(TStream& AStream, TsWorksheet* AWorksheet) {
  const TsCSVParams& params = CSVParams();
  FWorksheet = AWorksheet;
  FConverter = std::make_unique<TsTextConverter>("utf8", FEncoding);
  FCSVBuilder = std::make_unique<TCSVBuilder>();
  TsBuilderScope scope{FCSVBuilder};
  FCSVBuilder->SetDelimiter(params.Delimiter);
  FCSVBuilder->SetLineEnding(LineEndingAsString(params.LineEnding));
  FCSVBuilder->SetQuoteChar(params.QuoteChar);
  FCSVBuilder->SetQuoteOuterWhitespace(params.QuoteOuterWhitespace);
  FCSVBuilder->SetOutput(&AStream);
  if (IsUTF8BOMEncodingName(FEncoding)) AStream.WriteString("\xEF\xBB\xBF");

  TsCells& cells = AWorksheet->Cells();
  if (FClipboardMode && cells.Count() == 1) {
    WriteCellToStream(AStream, cells.GetFirstCell());
    return;
  }

  AWorksheet->UpdateCaches();
  uint32_t firstRow = 0;
  uint32_t firstCol = 0;
  if (FClipboardMode) {
    firstRow = AWorksheet->GetFirstRowIndex();
    firstCol = AWorksheet->GetFirstColIndex();
    if (firstRow == NoRowCol) firstRow = 0;
    if (firstCol == NoRowCol) firstCol = 0;
  }
  uint32_t lastRow = AWorksheet->GetLastRowIndex();
  uint32_t lastCol = AWorksheet->GetLastColIndex();
  if (lastRow == NoRowCol || lastRow < firstRow) lastRow = firstRow;
  if (lastCol == NoRowCol || lastCol < firstCol) lastCol = firstCol;

  // One walk over the cells in row order; the gaps between them are empty fields.
  auto range = cells.GetRangeEnumerator(firstRow, firstCol, lastRow, lastCol);
  auto it = range.begin();
  const auto end = range.end();
  for (uint64_t row = firstRow; row <= lastRow; ++row) {
    for (uint64_t col = firstCol; col <= lastCol; ++col) {
      if (it != end && (*it)->Row == row && (*it)->Col == col) {
        WriteCellToStream(AStream, *it);
        ++it;
      } else {
        FCSVBuilder->AppendCell("");
      }
    }
    FCSVBuilder->AppendRow();
  }
}

void TsCSVWriter::AppendConverted(std::string_view AText) {
  if (FConverter->IsIdentity()) {
    FCSVBuilder->AppendCell(AText);
    return;
  }
  FConverter->Convert(AText, FConverted);
  FCSVBuilder->AppendCell(FConverted);
}

void TsCSVWriter::WriteBlank(TStream&, uint32_t, uint32_t, PCell) {
  FCSVBuilder->AppendCell("");
}

void TsCSVWriter::WriteBool(TStream&, uint32_t, uint32_t, bool AValue, PCell) {
  AppendConverted(AValue ? CSVParams().TrueText : CSVParams().FalseText);
}

void TsCSVWriter::WriteDateTime(TStream&, uint32_t, uint32_t, double, PCell ACell) {
  AppendConverted(FWorksheet->ReadAsText(ACell));
}

void TsCSVWriter::WriteError(TStream&, uint32_t, uint32_t, TsErrorValue AValue, PCell) {
  AppendConverted(GetErrorValueStr(AValue));
}

void TsCSVWriter::WriteFormula(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) {
  if (!ACell) return;
  switch (ACell->ContentType) {
    case cctNumber:
      WriteNumber(AStream, ARow, ACol, ACell->NumberValue, ACell);
      break;
    case cctUTF8String:
      WriteLabel(AStream, ARow, ACol, ACell->UTF8StringValue.Str(), ACell);
      break;
    case cctDateTime:
      WriteDateTime(AStream, ARow, ACol, ACell->DateTimeValue, ACell);
      break;
    case cctBool:
      WriteBool(AStream, ARow, ACol, ACell->BoolValue, ACell);
      break;
    case cctError:
      WriteError(AStream, ARow, ACol, ACell->ErrorValue, ACell);
      break;
    default:
      FCSVBuilder->AppendCell("");
      break;
  }
}

void TsCSVWriter::WriteLabel(TStream&, uint32_t, uint32_t, const std::string& AValue, PCell) {
  AppendConverted(AValue);
}

void TsCSVWriter::WriteNumber(TStream&, uint32_t, uint32_t, double AValue, PCell ACell) {
  const std::string& format = CSVParams().NumberFormat;
  if (!format.empty())
    AppendConverted(FormatWith(FFormatSettings, format, AValue));
  else
    AppendConverted(FWorksheet->ReadAsTextWithSettings(ACell, FFormatSettings));
}

}  // namespace celvane
