// The BIFF2 writer: one worksheet as a plain record stream, with the cell
// attributes, fonts, formats and XF records of Excel 2.1.
#include <algorithm>
#include <cmath>

#include "formats/biff/xlsbiff2.h"
#include "formats/biff/xlsbiff2_records.h"
#include "formats/biff/xlsstrings.h"
#include "model/dozAddress.h"
#include "model/dozClasses.h"
#include "model/dozLeftOut.h"
#include "model/dozUtils.h"
#include "model/numformat/dozNumFormat.h"
#include "model/strings/dozstrings_writers.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// Packs the byte that FormatOfAttributes unpacks. Only fields marked as used count, so borders
// that are set without uffBorder are not written. A west and a south border with alignment code 1
// give 0x08 | 0x40 | 1 = 0x49.
uint8_t AlignmentByte(const TsCellFormat& AFormat) {
  const TsUsedFormattingFields used = AFormat.UsedFormattingFields;
  uint8_t b = used.Contains(uffHorAlign) ? HorAlignmentCode(AFormat.HorAlignment, 2) : 0;
  if (used.Contains(uffBorder)) {
    if (AFormat.Border.Contains(cbWest)) b |= 0x08;
    if (AFormat.Border.Contains(cbEast)) b |= 0x10;
    if (AFormat.Border.Contains(cbNorth)) b |= 0x20;
    if (AFormat.Border.Contains(cbSouth)) b |= 0x40;
  }
  // Any background becomes the one shading bit; its pattern and colours have no place in this
  // byte.
  if (used.Contains(uffBackground)) b |= 0x80;
  return b;
}

}  // namespace

// The settings are copied, so later changes to Excel2Settings do not reach this writer.
// FSheetIndex decides which sheet WriteToStream takes.
TsSpreadBIFF2Writer::TsSpreadBIFF2Writer(TsWorkbook* AWorkbook) : TsSpreadBIFFWriter(AWorkbook) {
  FLimitations.MaxPaletteSize = 8;
  FDateMode = Excel2Settings().DateMode;
  FCodePage = Excel2Settings().CodePage;
  FSheetIndex = Excel2Settings().SheetIndex;
  FFirstCustomNumFormat = 0;
  PopulatePalette(AWorkbook);
}

// The position in the list is the format's index in the file, so neither order nor count may
// change freely. There are 5 plain formats, 4 currency, 3 percent and scientific, and 9 date and
// time formats, which makes the 21 that WriteToStream puts into its count record. Currency and
// date texts follow the workbook's format settings.
void TsSpreadBIFF2Writer::AddBuiltinNumFormats() {
  const TFormatSettings& fs = FWorkbook->FormatSettings();
  FNumFormatList.Clear();
  for (const char* text : {"", "0", "0.00", "#,##0", "#,##0.00"}) FNumFormatList.Add(text);
  for (const auto& [kind, decimals] :
       {std::pair{nfCurrency, 0}, {nfCurrencyRed, 0}, {nfCurrency, 2}, {nfCurrencyRed, 2}})
    FNumFormatList.Add(BuildCurrencyFormatString(kind, fs, decimals, -1, -1, "?"));
  for (const char* text : {"0%", "0.00%", "0.00E+00"}) FNumFormatList.Add(text);
  for (TsNumberFormat kind : {nfShortDate, nfLongDate, nfDayMonth, nfMonthYear, nfShortTimeAM, nfLongTimeAM,
                              nfShortTime, nfLongTime, nfShortDateTime})
    FNumFormatList.Add(BuildDateTimeFormatString(kind, fs));
}

// The limit of 200 also keeps every accepted code within the single byte that WriteRPNFunc writes.
bool TsSpreadBIFF2Writer::FunctionSupported(int32_t AExcelCode, const std::string& AFuncName) {
  return TsSpreadBIFFWriter::FunctionSupported(AExcelCode, AFuncName) && AExcelCode < 200;
}

void TsSpreadBIFF2Writer::PopulatePalette(TsWorkbook* AWorkbook) {
  // Clearing first makes the call repeatable, and adding the builtin colours before the workbook's
  // own puts them at the front of the palette.
  FPalette.Clear();
  FPalette.AddBuiltinColors(false);
  FPalette.CollectFromWorkbook(AWorkbook);
}

uint16_t TsSpreadBIFF2Writer::CodePageRecordValue(const std::string& AName, uint16_t AValue) {
  // Excel 2 and 3 name Windows Latin 1 by this value.
  return AName == "cp1252" ? 0x8001 : AValue;
}

// ---------------------------------------------------------------- the stream

void TsSpreadBIFF2Writer::WriteToStream(TStream& AStream, TsStreamParams) {
  // The sheet is checked before the first record goes out, so a wrong index throws without leaving
  // a partial stream.
  TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(FSheetIndex);
  if (!sheet) throw ERoDadovediradWriter(rsSheetToWriteNotFound);
  FWorksheet = sheet;
  // The file holds one sheet, so the others are named in a message. With sheets A, B and C and
  // index 1, the message lists "A, C".
  if (FWorkbook->GetWorksheetCount() > 1) {
    std::string others;
    for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i)
      if (i != FSheetIndex)
        others += (others.empty() ? "" : ", ") + FWorkbook->GetWorksheetByIndex(i)->Name();
    FWorkbook->AddErrorMsgFmt(rsBIFF2OneWorksheet, others);
  }
  LogLeftOut(*FWorkbook, {lokPictures, lokCharts, lokConditionalFormats, lokNames, lokMergedCells,
                          lokDocumentProperties});
  LogLoneCarriageReturns(*FWorkbook);
  // The two words are the four bytes of data that CheckFileFormat expects after the id, and 0x0010
  // marks the stream as a worksheet.
  TsBIFFRecordBuffer(rid2BOF).Word(0).Word(0x0010).WriteTo(AStream);
  WriteCODEPAGE(AStream, FCodePage);
  WritePRINTHEADERS(AStream);
  WritePRINTGRIDLINES(AStream);
  // Heights go out in twentieths of a point, so 12.75 pt becomes 255.
  WriteWordRecord(AStream, rid2DefaultRowHeight, RoundWord(sheet->ReadDefaultRowHeight(suPoints) * 20));
  WriteHorizontalPageBreaks(AStream, sheet);
  WriteVerticalPageBreaks(AStream, sheet);
  // Fonts and number formats come before the XF records, which refer to them by their position in
  // the file.
  WriteFonts(AStream);
  WriteHeaderFooter(AStream, true);
  WriteHeaderFooter(AStream, false);
  for (int32_t m = 0; m < 4; ++m) WriteMargin(AStream, m);
  // Has to agree with the number of entries made by AddBuiltinNumFormats.
  WriteWordRecord(AStream, rid2BuiltinFmtCount, 21);
  WriteNumFormats(AStream);
  // One record stands for both kinds of protection, so either of them is enough to write it.
  if (FWorkbook->Protection().Contains(bpLockStructure) || sheet->IsProtected()) WritePROTECT(AStream, true);
  WriteWINDOWPROTECT(AStream, FWorkbook->Protection().Contains(bpLockWindows));
  WriteOBJECTPROTECT(AStream, sheet);
  WritePASSWORD2(AStream, sheet);
  WriteXFRecords(AStream);
  WriteDefaultColWidth(AStream, sheet);
  WriteColWidths(AStream, sheet);
  uint32_t firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;
  // In virtual mode a cell count of zero does not prove the sheet empty, so the dimensions are
  // still asked for.
  const bool empty = sheet->GetCellCount() == 0 && !FWorkbook->Options().Contains(boVirtualMode);
  if (!empty) GetSheetDimensions(sheet, firstRow, lastRow, firstCol, lastCol);
  // The end values are exclusive: rows 0 to 9 and columns 0 to 3 are written as 0, 10, 0, 4. The
  // row end is capped at 0xFFFF, because 65536 would become 0 in a word. An empty sheet gives four
  // zeros.
  TsBIFFRecordBuffer(rid2Dimensions)
      .Word(static_cast<uint16_t>(firstRow))
      .Word(empty ? 0 : static_cast<uint16_t>(std::min<uint32_t>(lastRow + 1, 0xFFFF)))
      .Word(static_cast<uint16_t>(firstCol))
      .Word(empty ? 0 : static_cast<uint16_t>(lastCol + 1))
      .WriteTo(AStream);
  WriteColumnDefaults(AStream, sheet);
  WriteCells(AStream, sheet);
  WriteWINDOW1(AStream);
  WriteWINDOW2(AStream, sheet);
  WritePANE(AStream, sheet, false);
  WriteSELECTIONs(AStream, sheet);
  WriteBIFFHeader(AStream, ridEOF, 0);
  // The member points at the sheet only while the stream is being written.
  FWorksheet = nullptr;
}

// ---------------------------------------------------------------- fonts, formats, XF

void TsSpreadBIFF2Writer::WriteFonts(TStream& AStream) {
  for (int32_t i = 0; i < FWorkbook->GetFontCount(); ++i) {
    // Empty places in the font list produce no record.
    if (!FWorkbook->GetFont(i)) continue;
    const TsFont writable = WritableFont(*FWorkbook->GetFont(i));
    const TsFont* font = &writable;
    uint16_t options = 0;
    if (font->Style.Contains(fssBold)) options |= 0x0001;
    if (font->Style.Contains(fssItalic)) options |= 0x0002;
    if (font->Style.Contains(fssUnderline)) options |= 0x0004;
    if (font->Style.Contains(fssStrikeOut)) options |= 0x0008;
    std::string name = ConvertToCodePage(font->FontName);
    // The limit is applied after the conversion, because the length byte counts bytes of the code
    // page.
    if (name.size() > 255) name.resize(255);
    TsBIFFRecordBuffer(ridFont)
        .Word(RoundWord(font->Size * 20.0))
        .Word(options)
        .Byte(static_cast<uint8_t>(name.size()))
        .Bytes(name)
        .WriteTo(AStream);
    // Has to follow its font directly, since the record names no font and the reader applies it to
    // the last one read.
    WriteWordRecord(AStream, rid2FontColor, PaletteIndexOfColor(font->Color));
  }
}

// The index parameter is unnamed because the record has no field for it; a format is known by its
// place among the FORMAT records.
void TsSpreadBIFF2Writer::WriteFORMAT(TStream& AStream, const std::string& AFormatText, int32_t) {
  std::string text = ConvertToCodePage(AFormatText);
  if (text.size() > 255) text.resize(255);
  TsBIFFRecordBuffer(rid2Format).Byte(static_cast<uint8_t>(text.size())).Bytes(text).WriteTo(AStream);
}

// Index 4 is skipped in BIFF font numbering, so font 3 stays 3 while font 4 becomes 5. Negative
// indexes count as 0, and the result is capped at 255 to fit its byte.
uint8_t TsSpreadBIFF2Writer::FontIndexOf(const TsCellFormat& AFormat) {
  if (!AFormat.UsedFormattingFields.Contains(uffFont)) return 0;
  const int32_t font = std::max(AFormat.FontIndex, 0);
  return static_cast<uint8_t>(std::min(font > 3 ? font + 1 : font, 255));
}

// Both the XF and the attribute bytes have six bits for this index, so anything above 63 falls
// back to format 0. Since this runs for every cell, the flag limits the message to one per writer.
uint8_t TsSpreadBIFF2Writer::NumFormatIndexOf(const TsCellFormat& AFormat) {
  const uint16_t index = XFNumFormatIndex(AFormat);
  if (index <= 63) return static_cast<uint8_t>(index);
  if (!FClampLogged) {
    FClampLogged = true;
    FWorkbook->AddErrorMsg(rsBIFF2NumFormatLimit);
  }
  return 0;
}

void TsSpreadBIFF2Writer::WriteXF(TStream& AStream, const TsCellFormat* AFormat, uint16_t) {
  // Without a format the XF is locked, with font 0 and number format 0. Otherwise b[2] is rebuilt
  // from the format: number format 5, locked and with hidden formulas, gives 5 | 0x40 | 0x80 =
  // 0xC5.
  uint8_t b[4] = {0, 0, 0x40, 0};
  if (AFormat) {
    b[0] = FontIndexOf(*AFormat);
    b[2] = NumFormatIndexOf(*AFormat);
    if (AFormat->Protection.Contains(cpLockCell)) b[2] |= 0x40;
    if (AFormat->Protection.Contains(cpHideFormulas)) b[2] |= 0x80;
    b[3] = AlignmentByte(*AFormat);
  }
  TsBIFFRecordBuffer(rid2XF).Bytes(b, 4).WriteTo(AStream);
}

// The attribute bytes of a format: the XF index (63 after an IXFE), the number
// format and font in byte 1, and alignment, borders and shading in byte 2.
void TsSpreadBIFF2Writer::WriteAttributes(TStream& AStream, TsBIFFRecordBuffer& ABuffer, int32_t AFormatIndex,
                                          bool AWithIXFE) {
  const TsCellFormat& fmt = *FWorkbook->GetPointerToCellFormat(AFormatIndex);
  const uint32_t xf = FormatIndexToXFIndex(AFormatIndex);
  uint8_t b0 = static_cast<uint8_t>(std::min<uint32_t>(xf, 63));
  // 63 is the mark for "see the IXFE record", so XF 63 itself has to take this way too. For XF 70
  // an IXFE with 70 is written and b0 becomes 63, or 0x7F once the lock bit is added.
  if (xf > 62) {
    // Goes straight to the stream while the cell's record is still being built in ABuffer, and so
    // lands in front of that cell, where the reader needs it.
    if (AWithIXFE) WriteWordRecord(AStream, rid2IXFE, static_cast<uint16_t>(xf));
    b0 = 63;
  }
  if (fmt.Protection.Contains(cpLockCell)) b0 |= 0x40;
  if (fmt.Protection.Contains(cpHideFormulas)) b0 |= 0x80;
  // Byte 1 holds fonts 0 to 3 only; the XF names the cell's real font.
  const uint8_t font = FontIndexOf(fmt);
  // The font takes the top two bits and the number format the lower six: font 2 with format 5
  // gives 0x85. Fonts above 3 are written as 0.
  const uint8_t b1 = static_cast<uint8_t>(NumFormatIndexOf(fmt) | ((font <= 3 ? font : 0) << 6));
  ABuffer.Byte(b0).Byte(b1).Byte(AlignmentByte(fmt));
}

void TsSpreadBIFF2Writer::AppendCellHead(TStream& AStream, TsBIFFRecordBuffer& ABuffer, uint32_t ARow,
                                         uint32_t ACol, PCell ACell) {
  // The casts drop high bits, so the cell methods check InsideLimits before they come here.
  ABuffer.Word(static_cast<uint16_t>(ARow)).Word(static_cast<uint16_t>(ACol));
  // A missing cell is written with format 0. The IXFE is allowed here because a cell record has no
  // other field for a large XF index.
  WriteAttributes(AStream, ABuffer, ACell ? ACell->FormatIndex : 0, true);
}

// ---------------------------------------------------------------- cells

void TsSpreadBIFF2Writer::WriteBlank(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) {
  // Cells outside the limits are left out, since their row or column would otherwise wrap to
  // another address.
  if (!InsideLimits(ARow, ACol)) return;
  TsBIFFRecordBuffer rec(rid2Blank);
  AppendCellHead(AStream, rec, ARow, ACol, ACell);
  rec.WriteTo(AStream);
}

void TsSpreadBIFF2Writer::WriteNumber(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue,
                                      PCell ACell) {
  if (!InsideLimits(ARow, ACol)) return;
  TsBIFFRecordBuffer rec(rid2Number);
  AppendCellHead(AStream, rec, ARow, ACol, ACell);
  rec.Double(AValue).WriteTo(AStream);
}

void TsSpreadBIFF2Writer::WriteBool(TStream& AStream, uint32_t ARow, uint32_t ACol, bool AValue,
                                    PCell ACell) {
  if (!InsideLimits(ARow, ACol)) return;
  TsBIFFRecordBuffer rec(rid2BoolErr);
  AppendCellHead(AStream, rec, ARow, ACol, ACell);
  // Booleans and errors share this record. The second byte tells them apart: 0 here, 1 in
  // WriteError.
  rec.Byte(AValue ? 1 : 0).Byte(0).WriteTo(AStream);
}

void TsSpreadBIFF2Writer::WriteError(TStream& AStream, uint32_t ARow, uint32_t ACol, TsErrorValue AValue,
                                     PCell ACell) {
  if (!InsideLimits(ARow, ACol)) return;
  TsBIFFRecordBuffer rec(rid2BoolErr);
  AppendCellHead(AStream, rec, ARow, ACol, ACell);
  rec.Byte(ConvertToExcelError(AValue)).Byte(1).WriteTo(AStream);
}

void TsSpreadBIFF2Writer::WriteLabel(TStream& AStream, uint32_t ARow, uint32_t ACol, std::string_view AValue,
                                     PCell ACell) {
  if (!InsideLimits(ARow, ACol)) return;
  std::string fixed;
  // Line endings are fixed before the conversion and the length is measured after it, so that the
  // limit applies to the bytes really written.
  FixLineEnding(fixed, AValue);
  std::string text = ConvertToCodePage(fixed);
  // An empty text produces no record at all.
  if (text.empty()) return;
  if (text.size() > 255) {
    text.resize(255);
    FWorkbook->AddErrorMsgFmt(rsTruncatedInCell, 255, GetCellString(ARow, ACol, rfAllRel));
  }
  TsBIFFRecordBuffer rec(rid2Label);
  AppendCellHead(AStream, rec, ARow, ACol, ACell);
  rec.Byte(static_cast<uint8_t>(text.size())).Bytes(text).WriteTo(AStream);
}

void TsSpreadBIFF2Writer::WriteFormulaHead(TStream& AStream, TsBIFFRecordBuffer& ABuffer, uint32_t ARow,
                                           uint32_t ACol, PCell ACell) {
  AppendCellHead(AStream, ABuffer, ARow, ACol, ACell);
}

void TsSpreadBIFF2Writer::WriteFormulaOptions(TsBIFFRecordBuffer& ABuffer) {
  // Exactly one byte, as the reader's ReadFormulaOptions consumes one.
  ABuffer.Byte(1);
}

size_t TsSpreadBIFF2Writer::WriteRPNFunc(TsBIFFRecordBuffer& ABuffer, uint16_t AIdentifier) {
  ABuffer.Byte(static_cast<uint8_t>(AIdentifier));
  // Returns the number of bytes written, which is one for the short function numbers of this
  // format.
  return 1;
}

void TsSpreadBIFF2Writer::WriteSTRINGRecord(TStream& AStream, std::string_view AText) {
  std::string text = ConvertToCodePage(AText);
  // The text is cut at 255 bytes without a message, as no cell address is at hand here.
  if (text.size() > 255) text.resize(255);
  TsBIFFRecordBuffer(rid2String).Byte(static_cast<uint8_t>(text.size())).Bytes(text).WriteTo(AStream);
}

// ---------------------------------------------------------------- rows, columns, window

void TsSpreadBIFF2Writer::WriteROW(TStream& AStream, TsWorksheet* ASheet, uint32_t ARowIndex,
                                   uint32_t AFirstColIndex, uint32_t ALastColIndex, const TRow* ARow) {
  // Both ends of the row's span have to fit, or the row is not written.
  if (!InsideLimits(ARowIndex, AFirstColIndex) || !InsideLimits(ARowIndex, ALastColIndex)) return;
  uint16_t height;
  // A custom height of 15 pt is written as 300, or 0x012C. Any other type also sets the top bit,
  // giving 0x812C, which ReadROW takes as automatic. Rows without a height of their own get the
  // sheet's default.
  if (ARow && ARow->RowHeightType != rhtDefault) {
    height = RoundWord(FWorkbook->ConvertUnits(ARow->Height, FWorkbook->Units(), suPoints) * 20) & 0x7FFF;
    if (ARow->RowHeightType != rhtCustom) height |= 0x8000;
  } else {
    height = (RoundWord(ASheet->ReadDefaultRowHeight(suPoints) * 20) & 0x7FFF) | 0x8000;
  }
  const bool attributes = ARow && ARow->FormatIndex > 0;
  TsBIFFRecordBuffer rec(rid2Row);
  rec.Word(static_cast<uint16_t>(ARowIndex)).Word(static_cast<uint16_t>(AFirstColIndex));
  // The column end is exclusive. The byte tells whether attributes follow, and the last word fills
  // the offset that ReadROW skips.
  rec.Word(static_cast<uint16_t>(ALastColIndex + 1)).Word(height).Word(0).Byte(attributes ? 1 : 0).Word(0);
  if (attributes) {
    // No IXFE is written for a row, because the full XF index follows the attributes in a word of
    // its own.
    WriteAttributes(AStream, rec, ARow->FormatIndex, false);
    rec.Word(static_cast<uint16_t>(FormatIndexToXFIndex(ARow->FormatIndex)));
  }
  rec.WriteTo(AStream);
}

void TsSpreadBIFF2Writer::WriteColWidths(TStream& AStream, TsWorksheet* ASheet) {
  for (int32_t i = 0; i < ASheet->Cols().Count(); ++i) {
    const TCol* col = ASheet->Cols().Items(i);
    // Also keeps the column number within the single byte used for it below.
    if (!InsideLimits(0, col->Col)) continue;
    TsBIFFRecordBuffer rec(rid2ColWidth);
    // First and last column are the same, so each column gets a record of its own.
    rec.Byte(static_cast<uint8_t>(col->Col))
        .Byte(static_cast<uint8_t>(col->Col))
        .Word(RoundWord(ColWidthInFile(ASheet, col) * 256));
    rec.WriteTo(AStream);
  }
}

void TsSpreadBIFF2Writer::WriteColumnDefaults(TStream& AStream, TsWorksheet* ASheet) {
  // One record per run of adjacent columns of one format, with the attributes
  // of each of its columns.
  const TsColRecords& cols = ASheet->Cols();
  for (int32_t i = 0; i < cols.Count();) {
    const TCol* first = cols.Items(i);
    int32_t j = i;
    // Only neighbours in the list are compared, so a gap in the column numbers ends the run.
    // Columns 2, 3, 4 and 6 of one format give two records, 2 to 5 and 6 to 7 with exclusive ends.
    while (j + 1 < cols.Count() && cols.Items(j + 1)->FormatIndex == first->FormatIndex &&
           cols.Items(j + 1)->Col == cols.Items(j)->Col + 1)
      ++j;
    const uint32_t last = std::min<uint32_t>(cols.Items(j)->Col, BIFFMaxCol);
    // Advances before the check below, or the continue would repeat the same run forever.
    i = j + 1;
    if (!InsideLimits(0, first->Col)) continue;
    TsBIFFRecordBuffer rec(rid2ColumnDefault);
    rec.Word(static_cast<uint16_t>(first->Col)).Word(static_cast<uint16_t>(last + 1));
    // Writes three bytes for every column of the run, which is the length ReadCOLUMNDEFAULT tests
    // for when it looks for separate sets.
    for (uint32_t c = first->Col; c <= last; ++c) WriteAttributes(AStream, rec, first->FormatIndex, false);
    rec.WriteTo(AStream);
  }
}

void TsSpreadBIFF2Writer::WriteWINDOW1(TStream& AStream) {
  TsBIFFRecordBuffer(ridWindow1).Word(0).Word(105).Word(13215).Word(7005).Byte(0).WriteTo(AStream);
}

void TsSpreadBIFF2Writer::WriteWINDOW2(TStream& AStream, TsWorksheet* ASheet) {
  const TsSheetOptions o = ASheet->Options();
  // The option alone is not enough: at least one column or row has to be frozen for the flag to be
  // set.
  const bool frozen =
      o.Contains(soHasFrozenPanes) && (ASheet->FrozenCols() >= 1 || ASheet->FrozenRows() >= 1);
  TsBIFFRecordBuffer rec(rid2Window2);
  rec.Byte(0).Byte(o.Contains(soShowGridLines) ? 1 : 0).Byte(o.Contains(soShowHeaders) ? 1 : 0);
  rec.Byte(frozen ? 1 : 0).Byte(1).Word(0).Word(0).Byte(1).DWord(0);
  rec.WriteTo(AStream);
}

// The file has room for one 16-bit verifier, so the hashes of workbook and sheet must come down to
// one value. Whenever that fails, a message is logged and no password record is written.
void TsSpreadBIFF2Writer::WritePASSWORD2(TStream& AStream, TsWorksheet* ASheet) {
  const TsCryptoInfo& book = FWorkbook->CryptoInfo();
  const TsCryptoInfo& sheet = ASheet->CryptoInfo();
  int64_t bookValue = 0, sheetValue = 0;
  // The "$" prefix makes the conversion read the text as hexadecimal. An empty hash is not an
  // error and leaves its value at 0.
  if ((!book.PasswordHash.empty() && !TryStrToInt64("$" + book.PasswordHash, bookValue)) ||
      (!sheet.PasswordHash.empty() && !TryStrToInt64("$" + sheet.PasswordHash, sheetValue))) {
    FWorkbook->AddErrorMsg(rsPasswordRemovedNotValid);
    return;
  }
  // Zero stands for no password, as in ReadPASSWORD2.
  if (bookValue == 0 && sheetValue == 0) return;
  if (bookValue != 0 && sheetValue != 0 && bookValue != sheetValue) {
    FWorkbook->AddErrorMsg(rsPasswordRemovedNotMatching);
    return;
  }
  // Only a caExcel hash is a verifier of this kind. The algorithm of a side without a password
  // does not matter.
  const bool excel =
      (bookValue == 0 || book.Algorithm == caExcel) && (sheetValue == 0 || sheet.Algorithm == caExcel);
  if (!excel) {
    FWorkbook->AddErrorMsg(rsPasswordRemovedHashing);
    return;
  }
  // If both values are set they are equal by now, so the choice matters only when one is zero:
  // workbook 0 and sheet 0x1234 write 0x1234.
  WriteWordRecord(AStream, ridPassword,
                  static_cast<uint16_t>((bookValue != 0 ? bookValue : sheetValue) & 0xFFFF));
}

}  // namespace celvane
