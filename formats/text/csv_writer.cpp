#include <cmath>

#include "formats/text/dozcsv.h"
#include "formats/text/textstrings.h"
#include "model/dozUtils.h"
#include "model/numformat/dozNumFormat.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// What FloatToStrChars writes besides the decimal separator: digits, signs,
// the exponent and the texts of infinities and of not-a-number.
constexpr const char* kGeneralNumberChars = "0123456789+-EInfNa";

// The builder lives for one WriteSheet only, also when a field raises.
struct TsBuilderScope {
  std::unique_ptr<TCSVBuilder>& Builder;
  ~TsBuilderScope() { Builder.reset(); }
};

}  // namespace

TsCSVWriter::TsCSVWriter(TsWorkbook* AWorkbook) : TsCustomSpreadWriter(AWorkbook) {
  // A CSV file holds every cell of a sheet: a save leaves none out, and its log says none.
  FLimitations.MaxRowCount = static_cast<int32_t>(kCSVMaxRowCount);
  FLimitations.MaxColCount = static_cast<int32_t>(kCSVMaxColCount);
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
  if (!sheet) return;
  if (!FClipboardMode && FWorkbook->GetWorksheetCount() == 2)
    FWorkbook->AddErrorMsgFmt(rsCSVOneOfTwoSheetsWritten, sheet->Name());
  else if (!FClipboardMode && FWorkbook->GetWorksheetCount() > 2)
    FWorkbook->AddErrorMsgFmt(rsCSVOneSheetWritten, sheet->Name(), FWorkbook->GetWorksheetCount() - 1);
  WriteSheet(AStream, sheet);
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
  // The whole text is converted, delimiters and line ends too: in UTF-16 they
  // take two bytes each. The builder goes first, so it never writes to a freed stream.
  std::unique_ptr<TsEncodingWriteStream> encoded;
  if (!IsUTF8EncodingName(FEncoding) || IsUTF8BOMEncodingName(FEncoding))
    encoded = std::make_unique<TsEncodingWriteStream>(AStream, FEncoding);
  FCSVBuilder = std::make_unique<TCSVBuilder>();
  TsBuilderScope scope{FCSVBuilder};
  FGeneralNumbers = params.NumberFormat.empty();
  FPlainFormatIndex = -1;
  FPlainFormat = false;
  FCSVBuilder->SetDelimiter(params.Delimiter);
  FCSVBuilder->SetLineEnding(LineEndingAsString(params.LineEnding));
  FCSVBuilder->SetQuoteChar(params.QuoteChar);
  FCSVBuilder->SetQuoteOuterWhitespace(params.QuoteOuterWhitespace);
  FCSVBuilder->SetOutput(encoded ? static_cast<TStream*>(encoded.get()) : &AStream);
  // A copy keeps the rectangle of its selection; a file ends each row at its last value.
  FCSVBuilder->SetTrimEmptyEnds(!FClipboardMode);
  FPlainNumberTexts = true;
  for (const char c : std::string_view(kGeneralNumberChars))
    if (FCSVBuilder->AsksForQuotes(c)) FPlainNumberTexts = false;
  if (FCSVBuilder->AsksForQuotes(FFormatSettings.DecimalSeparator)) FPlainNumberTexts = false;
  WriteCells(AStream, AWorksheet);
  FCSVBuilder->Flush();
  if (encoded) encoded->Finish();
}

void TsCSVWriter::WriteCells(TStream& AStream, TsWorksheet* AWorksheet) {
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

  // One walk over the cells in row order; the gaps between them are empty
  // fields, which a save leaves out at the ends of rows (the builder holds
  // them back), so a gap costs one step, not one per position. The position
  // to fill next is kept wide: the last column may be the sheet's last.
  uint64_t row = firstRow;
  uint64_t col = firstCol;
  const auto fillTo = [&](uint64_t ARow, uint64_t ACol) {
    for (; row < ARow; ++row, col = firstCol) {
      FCSVBuilder->AppendEmptyCells(uint64_t(lastCol) + 1 - col);
      FCSVBuilder->AppendRow();
    }
    // Most cells follow the one before: no gap to fill.
    if (ACol != col) FCSVBuilder->AppendEmptyCells(ACol - col);
    col = ACol;
  };
  cells.VisitRect(firstRow, firstCol, lastRow, lastCol, [&](const TCell* ACell) {
    fillTo(ACell->Row, ACell->Col);
    // The walk hands out the sheet's own cells, which this writer may use as such.
    WriteField(AStream, const_cast<PCell>(ACell));
    ++col;
    return true;
  });
  fillTo(uint64_t(lastRow) + 1, firstCol);
}

// WriteCellToStream without its hops for the values most cells hold: no
// note is written to CSV, so what is left is a formula's result or the value.
void TsCSVWriter::WriteField(TStream& AStream, PCell ACell) {
  if (ACell->Flags.Contains(cfHasFormula)) {
    WriteFormula(AStream, ACell->Row, ACell->Col, ACell);
    return;
  }
  switch (ACell->ContentType) {
    case cctNumber:
      TsCSVWriter::WriteNumber(AStream, ACell->Row, ACell->Col, ACell->NumberValue, ACell);
      return;
    case cctUTF8String:
      FCSVBuilder->AppendCell(ACell->Text().View());
      return;
    default:
      WriteCellByContentType(AStream, ACell);
  }
}

void TsCSVWriter::WriteBlank(TStream&, uint32_t, uint32_t, PCell) {
  FCSVBuilder->AppendCell("");
}

void TsCSVWriter::WriteBool(TStream&, uint32_t, uint32_t, bool AValue, PCell) {
  FCSVBuilder->AppendCell(AValue ? CSVParams().TrueText : CSVParams().FalseText);
}

void TsCSVWriter::WriteDateTime(TStream&, uint32_t, uint32_t, double, PCell ACell) {
  FCSVBuilder->AppendCell(FWorksheet->ReadAsText(ACell));
}

void TsCSVWriter::WriteError(TStream&, uint32_t, uint32_t, TsErrorValue AValue, PCell) {
  FCSVBuilder->AppendCell(GetErrorValueStr(AValue));
}

void TsCSVWriter::WriteFormula(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) {
  if (!ACell) return;
  switch (ACell->ContentType) {
    case cctNumber:
      WriteNumber(AStream, ARow, ACol, ACell->NumberValue, ACell);
      break;
    case cctUTF8String:
      WriteLabel(AStream, ARow, ACol, ACell->Text().View(), ACell);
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

void TsCSVWriter::WriteLabel(TStream&, uint32_t, uint32_t, std::string_view AValue, PCell) {
  FCSVBuilder->AppendCell(AValue);
}

void TsCSVWriter::WriteNumber(TStream&, uint32_t, uint32_t, double AValue, PCell ACell) {
  if (!FGeneralNumbers) {
    FCSVBuilder->AppendCell(FormatWith(FFormatSettings, CSVParams().NumberFormat, AValue));
    return;
  }
  // The cells of a sheet share a few formats, mostly in runs: the answer for
  // the last one saves the format lookups of ReadAsText for every number.
  if (ACell && ACell->ContentType == cctNumber && !std::isnan(ACell->NumberValue)) {
    if (FPlainFormatIndex != ACell->FormatIndex) {
      FPlainFormatIndex = ACell->FormatIndex;
      FPlainFormat = FWorksheet->ShowsNumbersAsFloatToStr(FPlainFormatIndex);
    }
    if (FPlainFormat) {
      const char separator = FFormatSettings.DecimalSeparator;
      if (FPlainNumberTexts) {
        FCSVBuilder->AppendPlainCellWith(kFloatTextBufferSize, [&](char* AAt) {
          return FloatToStrChars(AAt, ACell->NumberValue, separator);
        });
        return;
      }
      char text[kFloatTextBufferSize];
      FCSVBuilder->AppendCell(
          std::string_view(text, FloatToStrChars(text, ACell->NumberValue, separator) - text));
      return;
    }
  }
  FCSVBuilder->AppendCell(FWorksheet->ReadAsTextWithSettings(ACell, FFormatSettings));
}

}  // namespace celvane
