/*
 * Does the part of saving that formats have in common: it checks the workbook against
 * FLimitations, opens the target and sends each cell to the write method for its content.
 * WriteToFile picks the stream and calls WriteToStream, whose version here collects lines from
 * WriteToStrings. Cells take the path from WriteCellsToStream through WriteCellToStream to
 * WriteCellByContentType. FWorksheet is shared along that path: comments and kept formulas are
 * looked up in it, so it must be the sheet the cells belong to.
 */
#include "model/dozReaderWriter.h"

#include <algorithm>

#include "formula/dozKeptFormulas.h"
#include "model/dozAddress.h"
#include "model/dozSaveFile.h"
#include "model/dozStreams.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "model/strings/dozstrings_io.h"
#include "model/strings/dozstrings_writers.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

// ---------------------------------------------------------------- basic writer

void TsBasicSpreadWriter::CheckLimitations() {
  uint32_t lastRow = 0;
  uint32_t lastCol = 0;
  FWorkbook->GetLastRowColIndex(lastRow, lastCol);
  // The index counts from zero, so an index equal to the limit is already one row too many: with
  // 65536 rows allowed, index 65536 is reported as 65537 rows. The sum is made in 64 bits so that
  // it cannot wrap.
  if (lastRow >= static_cast<uint32_t>(FLimitations.MaxRowCount))
    FWorkbook->AddErrorMsgFmt(rsMaxRowsExceeded, static_cast<uint64_t>(lastRow) + 1,
                              FLimitations.MaxRowCount);
  if (lastCol >= static_cast<uint32_t>(FLimitations.MaxColCount)) {
    // Columns past the format's last that only have a format or a width
    // (a column format to the sheet's end) lose no cell.
    if (LastCellCol() >= static_cast<uint32_t>(FLimitations.MaxColCount))
      FWorkbook->AddErrorMsgFmt(rsMaxColsExceeded, static_cast<uint64_t>(lastCol) + 1,
                                FLimitations.MaxColCount);
    else
      FWorkbook->AddErrorMsgFmt(rsColFormatsPastLastCol, FLimitations.MaxColCount);
  }
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
    const std::string name = sheet->Name();
    // Counted in characters, not in bytes.
    if (UTF8Length(name) <= FLimitations.MaxSheetNameLength) continue;
    // The one sheet of a text file is named after the file, which the user never chose as a
    // sheet name: it is shortened rather than the save refused.
    if (!IsSheetNamedAfterFile(*FWorkbook, name))
      throw ERoDadovediradWriter(
          Format(rsWriteError_WorksheetNameTooLong, name, FLimitations.MaxSheetNameLength));
    // This case arises only with a single sheet in the workbook, so no other name can clash and
    // the test answers no.
    const std::string shortened =
        RepairedSheetName(name, i, FLimitations.MaxSheetNameLength, [](std::string_view) { return false; });
    // Renames the sheet in the workbook itself, not just in the saved file.
    sheet->SetName(shortened);
    FWorkbook->AddErrorMsgFmt(rsSheetNameFromFileShortened, name, FLimitations.MaxSheetNameLength, shortened);
  }
}

uint32_t TsBasicSpreadWriter::LastCellCol() const {
  uint32_t last = 0;
  // In virtual mode the cells come from a handler and are not in the sheets. The largest value
  // makes CheckLimitations report columns past the limit as lost cells, not as mere formats.
  if (FWorkbook->Options().Contains(boVirtualMode)) return UINT32_MAX;
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    const TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
    if (sheet->Cells().Count() > 0) last = std::max(last, sheet->GetLastOccupiedColIndex());
  }
  return last;
}

// ---------------------------------------------------------------- custom writer

TsCustomSpreadWriter::TsCustomSpreadWriter(TsWorkbook* AWorkbook) : TsBasicSpreadWriter(AWorkbook) {}

TsCustomSpreadWriter::~TsCustomSpreadWriter() = default;

// The writing runs inside Save, into the temporary file that target manages. Either the output
// goes straight to its stream, or through a buffered stream, or it is built whole in memory and
// copied over at the end.
void TsCustomSpreadWriter::WriteToFile(const std::string& AFileName, bool AOverwriteExisting,
                                       TsStreamParams AParams) {
  TsSaveFile target(AFileName, AOverwriteExisting);
  const TsWorkbookOptions options = FWorkbook->Options();
  target.Save([&] {
    if (options.Contains(boFileStream) || WritesInLargePieces()) {
      WriteToStream(target.Stream(), AParams);
    } else if (options.Contains(boBufStream)) {
      // The buffered stream opens the same temporary file by name, so the first stream has to let
      // go of it.
      target.CloseStream();
      auto stream = TBufStream::CreateFile(target.TempName(), fmCreate);
      WriteToStream(*stream, AParams);
    } else {
      TMemoryStream stream;
      WriteToStream(stream, AParams);
      stream.SaveToStream(target.Stream());
    }
  });
}

// Suits text formats: all lines are held in memory before the first is written. A format must
// supply its own version of this or of WriteToStrings, as the latter throws.
void TsCustomSpreadWriter::WriteToStream(TStream& AStream, TsStreamParams AParams) {
  TStringList lines;
  WriteToStrings(lines, AParams);
  lines.SaveToStream(AStream);
}

void TsCustomSpreadWriter::WriteToStrings(TStringList&, TsStreamParams) {
  throw ERoDadovediradWriter(rsUnsupportedWriteFormat);
}

// Gives the first and last row and column to write, counted from zero and including both ends, cut
// to what the format can hold.
void TsCustomSpreadWriter::GetSheetDimensions(TsWorksheet* AWorksheet, uint32_t& AFirstRow,
                                              uint32_t& ALastRow, uint32_t& AFirstCol, uint32_t& ALastCol) {
  const TsWorkbook* book = AWorksheet->Workbook();
  if (book && book->Options().Contains(boVirtualMode)) {
    AFirstRow = 0;
    AFirstCol = 0;
    ALastRow = AWorksheet->VirtualRowCount() - 1;
    ALastCol = AWorksheet->VirtualColCount() - 1;
  } else {
    // A write through the workbook has brought the caches up to date before
    // the writer started; a writer used on its own brings them up to date here.
    if (FWorkbook->IOState() != iosWriting) FWorkbook->UpdateCaches();
    AFirstRow = AWorksheet->GetFirstRowIndex();
    AFirstCol = AWorksheet->GetFirstColIndex();
    // NoRowCol marks a sheet without a first row or column; writing then starts at 0.
    if (AFirstRow == NoRowCol) AFirstRow = 0;
    if (AFirstCol == NoRowCol) AFirstCol = 0;
    ALastRow = AWorksheet->GetLastRowIndex();
    ALastCol = AWorksheet->GetLastColIndex();
  }
  const auto clamp = [](uint32_t& AValue, int32_t ALimit) {
    const uint32_t limit = static_cast<uint32_t>(ALimit);
    // A limit of zero or less means no limit, and testing for it first keeps limit - 1 from
    // wrapping. With 256 columns allowed, 300 becomes 255.
    if (ALimit > 0 && AValue >= limit) AValue = limit - 1;
  };
  clamp(AFirstCol, FLimitations.MaxColCount);
  clamp(ALastCol, FLimitations.MaxColCount);
  clamp(AFirstRow, FLimitations.MaxRowCount);
  clamp(ALastRow, FLimitations.MaxRowCount);
}

void TsCustomSpreadWriter::ListAllNumFormats() {
  for (int32_t i = 0; i < FWorkbook->GetNumberFormatCount(); ++i) {
    const TsNumFormatParams* params = FWorkbook->GetNumberFormat(i);
    if (!params) continue;
    const std::string text = params->GetNumFormatStr();
    // Formats already in the list keep their index, and a second call adds nothing new.
    if (FindNumFormatInList(text) < 0) FNumFormatList.Add(text);
  }
}

// Compares without regard to case, so two format strings that differ only in case share one entry.
int32_t TsCustomSpreadWriter::FindNumFormatInList(std::string_view AFormatStr) const {
  for (int32_t i = 0; i < FNumFormatList.Count(); ++i)
    if (SameText(FNumFormatList[i], AFormatStr)) return i;
  return -1;
}

void TsCustomSpreadWriter::WriteCellsToStream(TStream& AStream, const TsCells& ACells) {
  // The cells' sheet is the one being written while they are.
  TsWorksheet* const outer = FWorksheet;
  if (ACells.Worksheet()) FWorksheet = ACells.Worksheet();
  for (PCell cell : ACells.GetEnumerator()) WriteCellToStream(AStream, cell);
  FWorksheet = outer;
}

void TsCustomSpreadWriter::WriteCellToStream(TStream& AStream, PCell ACell) {
  if (!ACell) return;
  // The flag is tested before the content type, because the type of a formula cell may describe
  // its result, and the formula would then be lost.
  if (ACell->Flags.Contains(cfHasFormula))
    WriteFormula(AStream, ACell->Row, ACell->Col, ACell);
  else
    WriteCellByContentType(AStream, ACell);
  // The flag first: a cell without a comment costs no text copy.
  if (const TsWorksheet* sheet = FWorksheet;
      sheet && sheet->HasComment(ACell) && !sheet->ReadComment(ACell).empty())
    WriteComment(AStream, ACell);
}

// Asks the sheet's handler for one cell and fills ACell with the answer, returning the raw value
// as well. OnWriteCellData is called without a test, so it must be set.
TVariant TsCustomSpreadWriter::FetchVirtualCell(TsWorksheet* AWorksheet, uint32_t ARow, uint32_t ACol,
                                                TCell& ACell, bool& AHasStyle) {
  InitCellAt(ARow, ACol, ACell);
  TVariant value = TVariant::Null();
  PCell styleCell = nullptr;
  AWorksheet->OnWriteCellData(AWorksheet, ARow, ACol, value, styleCell);
  AHasStyle = styleCell != nullptr;
  // Only the format index is taken from the style cell; its content plays no part.
  if (styleCell) ACell.FormatIndex = styleCell->FormatIndex;
  switch (value.VarType()) {
    case varInteger:
    case varDouble:
      ACell.ContentType = cctNumber;
      ACell.SetNumber(value.AsDouble());
      break;
    case varDate:
      ACell.ContentType = cctDateTime;
      ACell.SetDateTime(value.AsDouble());
      break;
    case varString:
      ACell.ContentType = cctUTF8String;
      ACell.SetText(value.AsString());
      break;
    case varBoolean:
      ACell.ContentType = cctBool;
      ACell.SetBool(value.AsBoolean());
      break;
    // A value the handler left at Null, or one of another type, becomes a blank cell.
    default:
      ACell.ContentType = cctEmpty;
      break;
  }
  return value;
}

// Does not look at cfHasFormula, which lets WriteKeptFormulaAsValue send a formula cell through
// here for its value.
void TsCustomSpreadWriter::WriteCellByContentType(TStream& AStream, PCell ACell) {
  switch (ACell->ContentType) {
    case cctEmpty:
      WriteBlank(AStream, ACell->Row, ACell->Col, ACell);
      break;
    case cctFormula:
      WriteFormula(AStream, ACell->Row, ACell->Col, ACell);
      break;
    case cctNumber:
      WriteNumber(AStream, ACell->Row, ACell->Col, ACell->NumberValue, ACell);
      break;
    case cctUTF8String:
      WriteLabel(AStream, ACell->Row, ACell->Col, ACell->Text().View(), ACell);
      break;
    case cctDateTime:
      WriteDateTime(AStream, ACell->Row, ACell->Col, ACell->DateTimeValue, ACell);
      break;
    case cctBool:
      WriteBool(AStream, ACell->Row, ACell->Col, ACell->BoolValue, ACell);
      break;
    case cctError:
      WriteError(AStream, ACell->Row, ACell->Col, ACell->ErrorValue, ACell);
      break;
  }
}

// Returns true when the cell has been written here as a plain value and the caller must not write
// it again. False leaves the formula to the caller, with its text in AText; without a kept formula
// AText stays untouched.
bool TsCustomSpreadWriter::WriteKeptFormulaAsValue(TStream& AStream, PCell ACell,
                                                   std::initializer_list<TsFormulaDialect> AWritten,
                                                   std::optional<TsFormulaDialect> ACarriedTo,
                                                   std::string* AText) {
  const TsWorksheet* sheet = ACell ? FWorksheet : nullptr;
  const TsFormula* kept = sheet ? sheet->KeptFormula(ACell) : nullptr;
  if (!kept) return false;
  const bool written = std::find(AWritten.begin(), AWritten.end(), kept->KeptDialect()) != AWritten.end();
  bool needsMore = KeptTextNeedsWhatIsNotKept(kept->Text(), kept->KeptDialect());
  std::string text;
  if (!needsMore && (written || ACarriedTo)) {
    bool undefinedName = false;
    // The formula's own dialect is preferred if the format writes it; otherwise the text is
    // carried over into ACarriedTo. With neither available the text stays empty and the value is
    // written.
    text = sheet->KeptFormulaInDialect(ACell, written ? kept->KeptDialect() : *ACarriedTo, &undefinedName);
    // A name that the save does not hold would show #NAME? where the value stood.
    needsMore = undefinedName;
  }
  if (!needsMore && !text.empty()) {
    if (AText) *AText = std::move(text);
    return false;
  }
  FWorkbook->AddCellProblem(needsMore ? rsKeptFormulaNeedsWhatIsNotKept : rsKeptFormulaAsValue,
                            sheet->Name() + "!" + GetCellString(ACell->Row, ACell->Col));
  // A copy is changed, so that the cell in the workbook keeps its formula.
  TCell value = *ACell;
  value.Flags.Exclude(cfHasFormula);
  // The error in such a cell only stands for a missing value, so a blank is written instead.
  if (HasNoStoredValue(ACell)) value.ContentType = cctEmpty;
  WriteCellByContentType(AStream, &value);
  return true;
}

// The error must still be in the cell: once another value has replaced it, that value counts as
// stored.
bool TsCustomSpreadWriter::HasNoStoredValue(const TCell* ACell) const {
  const TsFormula* kept = ACell && FWorksheet ? FWorksheet->KeptFormula(ACell) : nullptr;
  return kept && kept->WithoutStoredValue() && ACell->ContentType == cctError &&
         ACell->ErrorValue == errWrongName;
}

// Writes nothing, so comments are dropped without a message unless a format supplies its own
// version.
void TsCustomSpreadWriter::WriteComment(TStream&, PCell) {}

void TsCustomSpreadWriter::WriteFormula(TStream&, uint32_t, uint32_t, PCell) {}

}  // namespace celvane
