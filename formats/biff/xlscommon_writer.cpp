// The common BIFF writer: set-up, limits, code page, number formats and XF
// series, the cell records and the BIFF5 notes.
#include "formats/biff/xlscommon_writer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "formats/biff/dozOLEBasic.h"
#include "formats/biff/xlscommon_docprops.h"
#include "formats/biff/xlsstrings.h"
#include "model/dozAddress.h"
#include "model/dozClasses.h"
#include "model/dozUtils.h"
#include "model/numformat/dozNumFormat.h"
#include "model/strings/dozstrings_io.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Splits at CR, LF and CR LF and joins with LF.
std::string JoinLinesWithLF(std::string_view AText) {
  std::string result;
  result.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] == '\r') {
      // Steps over the LF of a CR LF pair, so "a\r\nb" gives one break and not two. The bound test
      // lets a CR at the very end of the text still count as a break.
      if (i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
      result += '\n';
    } else {
      result += AText[i];
    }
  }
  return result;
}

}  // namespace

TsSpreadBIFFWriter::TsSpreadBIFFWriter(TsWorkbook* AWorkbook) : TsCustomSpreadWriter(AWorkbook) {
  // The version's palette comes with its own PopulatePalette, which a
  // constructor cannot reach; the version's constructor calls it.
  FLimitations = BIFFLimitations();
}

TsSpreadBIFFWriter::~TsSpreadBIFFWriter() = default;

void TsSpreadBIFFWriter::AddBuiltinNumFormats() {
  // The built-in formats fill the indexes below FirstCustomBiffFormatIndex. WriteNumFormats starts
  // at FFirstCustomNumFormat, which by default is that same index, so the built-ins get no FORMAT
  // record.
  AddBuiltinBiffFormats(FNumFormatList, FWorkbook->FormatSettings(), FirstCustomBiffFormatIndex - 1);
  ForgetSystemDateBuiltinFormats(FNumFormatList);
}

void TsSpreadBIFFWriter::CheckLimitations() {
  TsCustomSpreadWriter::CheckLimitations();
  // Trimming here keeps the colour count within the palette limit before the records are written.
  // Colours that are cut off get the closest remaining entry through PaletteIndexOfColor.
  if (FPalette.Count() > FLimitations.MaxPaletteSize) {
    FWorkbook->AddErrorMsgFmt(rsTooManyPaletteColors, FPalette.Count(), FLimitations.MaxPaletteSize);
    FPalette.Trim(FLimitations.MaxPaletteSize);
  }
}

bool TsSpreadBIFFWriter::FunctionSupported(int32_t AExcelCode, const std::string&) {
  // Code 255 calls a function by a name kept in an add-in table, which we do
  // not write: the bare code would read back as a different function.
  return AExcelCode != -1 && AExcelCode != 255;
}

void TsSpreadBIFFWriter::PopulatePalette(TsWorkbook*) {
  FPalette.Clear();
}

uint16_t TsSpreadBIFFWriter::PaletteIndexOfColor(TsColor AColor) {
  // An exact match wins. Failing that, the closest colour within the size limit is taken, and 0 is
  // the last resort, so a negative search result never reaches the 16-bit field.
  int32_t index = FPalette.FindColor(AColor, FLimitations.MaxPaletteSize, 8);
  if (index < 0) index = FPalette.FindClosestColorIndex(AColor, FLimitations.MaxPaletteSize);
  return static_cast<uint16_t>(index < 0 ? 0 : index);
}

namespace {

// Returns a reference, either to the argument or to the static fallback, so the argument has to
// outlive the use of the result. The fallback serves conversions made while FCodePage is still
// empty.
const std::string& CodePageOrDefault(const std::string& ACodePage) {
  static const std::string fallback = "cp1252";
  return ACodePage.empty() ? fallback : ACodePage;
}

}  // namespace

std::string TsSpreadBIFFWriter::ConvertToCodePage(std::string_view AText) {
  return FConverter.Convert(AText, CodePageOrDefault(FCodePage));
}

// Each name makes a round trip through the code page, is repaired in UTF-8 and is then converted
// again for the file. It uses FCodePage, so the code page has to be chosen before this runs.
void TsSpreadBIFFWriter::ListFileSheetNames() {
  FFileSheetNames.clear();
  std::vector<std::string> names;
  const auto taken = [&](std::string_view AName) {
    // Compares with the repaired UTF-8 names of the earlier sheets, not with the converted ones.
    // When two names collide, the earlier sheet keeps its name and the later one is repaired.
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& A) { return UTF8SameText(A, AName); });
  };
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    const std::string& name = FWorkbook->GetWorksheetByIndex(i)->Name();
    // What the file will hold, read back: a letter the code page lacks is a "?".
    const std::string held = FBackConverter.Convert(ConvertToCodePage(name), CodePageOrDefault(FCodePage));
    std::string repaired = RepairedSheetName(held, i, FLimitations.MaxSheetNameLength, taken);
    // Compared with the model's name, not with the held one, so a name that lost letters in the
    // code page is logged even when it needed no further repair.
    if (repaired != name) FWorkbook->AddErrorMsgFmt(rsSheetNameReplaced, name, repaired);
    // The conversion must come before the move below, which empties the string. One entry is added
    // per sheet in workbook order, so the position in the list is the sheet index.
    FFileSheetNames.push_back(ConvertToCodePage(repaired));
    names.push_back(std::move(repaired));
  }
}

bool TsSpreadBIFFWriter::CodePageKeepsASCII() {
  return FConverter.KeepsASCII(CodePageOrDefault(FCodePage));
}

// Works in place, since one character replaces another and the length stays the same: "a\rb\r\n"
// becomes "a\nb\r\n". A CR at the end of the text counts as a lone one.
void TsSpreadBIFFWriter::FixLineEnding(std::string& AResult, std::string_view AText) {
  AResult.assign(AText);
  for (size_t i = 0; i < AResult.size(); ++i)
    if (AResult[i] == '\r' && (i + 1 == AResult.size() || AResult[i + 1] != '\n')) AResult[i] = '\n';
}

// ---------------------------------------------------------------- workbook records

void TsSpreadBIFFWriter::WriteCODEPAGE(TStream& AStream, const std::string& ACodePage) {
  std::string name = LowerCase(ACodePage);
  uint16_t value = 0;
  if (!CodePageValueOfName(name, value)) {
    FWorkbook->AddErrorMsgFmt(rsCodePageNotSupported, name);
    name = "cp1252";
    value = 1252;
  }
  // Keeps the name that was really used, after any fall back to cp1252, because ConvertToCodePage
  // reads it. Texts converted before this call could be in another code page than the one the
  // record announces.
  FCodePage = name;
  WriteWordRecord(AStream, ridCodePage, CodePageRecordValue(name, value));
}

uint16_t TsSpreadBIFFWriter::CodePageRecordValue(const std::string&, uint16_t AValue) {
  return AValue;
}

void TsSpreadBIFFWriter::WriteDATEMODE(TStream& AStream) {
  WriteWordRecord(AStream, ridDateMode, static_cast<uint16_t>(FDateMode));
}

void TsSpreadBIFFWriter::WriteWINDOW1(TStream& AStream) {
  const TsWorksheet* active = FWorkbook->ActiveWorksheet();
  // Without an active sheet the index is 0, which agrees with Window2Options, where the first
  // sheet is then marked as the active one. A sheet that is not found is clamped to 0 below.
  const int32_t activeIndex = active ? FWorkbook->GetWorksheetIndex(active) : 0;
  TsBIFFRecordBuffer rec(ridWindow1);
  rec.Word(0).Word(105).Word(13215).Word(7005).Word(0x0038);
  rec.Word(static_cast<uint16_t>(activeIndex < 0 ? 0 : activeIndex)).Word(0).Word(1).Word(600);
  rec.WriteTo(AStream);
}

void TsSpreadBIFFWriter::WritePROTECT(TStream& AStream, bool AEnable) {
  WriteWordRecord(AStream, ridProtect, AEnable ? 1 : 0);
}

void TsSpreadBIFFWriter::WriteWINDOWPROTECT(TStream& AStream, bool AEnable) {
  WriteWordRecord(AStream, ridWindowProtect, AEnable ? 1 : 0);
}

void TsSpreadBIFFWriter::WriteOBJECTPROTECT(TStream& AStream, TsWorksheet* ASheet) {
  // An unprotected sheet gets no record at all. A protected one gets the record even when its
  // objects are left free, then with the value 0.
  if (!ASheet->IsProtected()) return;
  WriteWordRecord(AStream, ridObjectProtect, ASheet->Protection().Contains(spObjects) ? 1 : 0);
}

void TsSpreadBIFFWriter::WritePASSWORD(TStream& AStream, const TsCryptoInfo& ACryptoInfo) {
  if (ACryptoInfo.PasswordHash.empty()) return;
  // A hash of another algorithm cannot be turned into the 16-bit Excel hash, so the password is
  // dropped with a log entry and the rest of the file is still written.
  if (ACryptoInfo.Algorithm != caExcel) {
    FWorkbook->AddErrorMsg(rsPasswordRemovedHashing);
    return;
  }
  int64_t value = 0;
  // The "$" prefix makes the text a hexadecimal number in Pascal notation, so "CC1A" is read as
  // 0xCC1A. A text that is no such number is logged and no record is written.
  if (!TryStrToInt64("$" + ACryptoInfo.PasswordHash, value)) {
    FWorkbook->AddErrorMsg(rsPasswordRemovedNotValid);
    return;
  }
  WriteWordRecord(AStream, ridPassword, static_cast<uint16_t>(value & 0xFFFF));
}

void TsSpreadBIFFWriter::WritePALETTE(TStream& AStream) {
  TsBIFFRecordBuffer rec(ridPalette);
  rec.Word(56);
  // The record holds the 56 entries with the indexes 8 to 63, and the count above must match this
  // loop. Places beyond the palette are filled with white. The mask clears the top byte, leaving
  // the three colour bytes.
  for (int32_t i = 8; i < 64; ++i)
    rec.DWord(i < FPalette.Count() ? FPalette.GetColor(i) & 0xFFFFFF : 0xFFFFFF);
  rec.WriteTo(AStream);
}

void TsSpreadBIFFWriter::WriteEXTERNCOUNT(TStream& AStream, uint16_t ACount) {
  if (ACount != 0) WriteWordRecord(AStream, ridExternCount, ACount);
}

void TsSpreadBIFFWriter::WriteEXTERNSHEET(TStream& AStream, const std::string& AFileSheetName) {
  TsBIFFRecordBuffer rec(ridExternSheet);
  // The sheet's own reference is a text of length 1 holding just the code 2. For another sheet the
  // length byte counts the name alone, without the code 3 that stands between them.
  if (AFileSheetName.empty()) {
    rec.Byte(1).Byte(2);
  } else {
    std::string name = AFileSheetName;
    // The length field is one byte, so a longer name is cut first. Otherwise the stored length
    // would wrap and disagree with the bytes that follow.
    if (name.size() > 255) name.resize(255);
    rec.Byte(static_cast<uint8_t>(name.size())).Byte(3).Bytes(name);
  }
  rec.WriteTo(AStream);
}

// ---------------------------------------------------------------- formats

void TsSpreadBIFFWriter::WriteFORMAT(TStream&, const std::string&, int32_t) {}
// These two hooks write nothing here. WriteNumFormats and WriteXFRecords supply the order and the
// indexes, and a version overrides the hooks to give its own record layout.
void TsSpreadBIFFWriter::WriteXF(TStream&, const TsCellFormat*, uint16_t) {}

void TsSpreadBIFFWriter::WriteNumFormats(TStream& AStream) {
  // The list has to be complete before the loop, and its order has to stay fixed afterwards: the
  // position i goes into the FORMAT record, and XFNumFormatIndex looks up the same position for
  // the XF records.
  ListAllNumFormats();
  const TFormatSettings& settings = FWorkbook->FormatSettings();
  for (int32_t i = FFirstCustomNumFormat; i < FNumFormatList.Count(); ++i) {
    const TsExcelNumFormatParser parser(FNumFormatList[i], settings);
    WriteFORMAT(AStream, parser.GetFormatString(), i);
  }
}

// Fills the gaps in a copy, first from the default font and then with Arial and 10 points. The
// result always passes the two checks at the start of AppendFontFields.
TsFont TsSpreadBIFFWriter::WritableFont(const TsFont& AFont) const {
  TsFont font = AFont;
  const TsFont* fallback = FWorkbook->GetDefaultFont();
  if (font.FontName.empty())
    font.FontName = fallback && !fallback->FontName.empty() ? fallback->FontName : "Arial";
  // Written as a negated comparison so that NaN, for which every comparison is false, also gets
  // the fallback size.
  if (!(font.Size > 0)) font.Size = fallback && fallback->Size > 0 ? fallback->Size : 10;
  return font;
}

void TsSpreadBIFFWriter::AppendFontFields(TsBIFFRecordBuffer& ABuffer, const TsFont& AFont) {
  if (AFont.FontName.empty()) throw ERoDadovediradWriter(rsFontNameMissing);
  if (!(AFont.Size > 0)) throw ERoDadovediradWriter(rsFontSizeMissing);
  uint16_t options = 0;
  if (AFont.Style.Contains(fssBold)) options |= 0x0001;
  if (AFont.Style.Contains(fssItalic)) options |= 0x0002;
  if (AFont.Style.Contains(fssUnderline)) options |= 0x0004;
  if (AFont.Style.Contains(fssStrikeOut)) options |= 0x0008;
  // The height is stored in twentieths of a point: 10.5 points give 210. It is capped before the
  // cast, because a larger value would not fit the 16-bit field.
  const double height = std::round(AFont.Size * 20.0);
  ABuffer.Word(static_cast<uint16_t>(std::min(height, 65535.0))).Word(options);
  ABuffer.Word(PaletteIndexOfColor(AFont.Color));
  // Bold and underline are stored twice, as option bits above and here as the weight (700 or 400)
  // and the underline byte. Both places have to change together.
  ABuffer.Word(AFont.Style.Contains(fssBold) ? 700 : 400).Word(AFont.Position);
  ABuffer.Byte(AFont.Style.Contains(fssUnderline) ? 1 : 0).Zeros(3);
}

uint16_t TsSpreadBIFFWriter::XFFontIndex(const TsCellFormat& AFormat) const {
  if (!AFormat.UsedFormattingFields.Contains(uffFont)) return 0;
  const int32_t font = std::max(AFormat.FontIndex, 0);
  // From 4 on, the index moves up by one to step over the index the file leaves out: font 3 stays
  // 3, 4 becomes 5 and 5 becomes 6. Negative indexes were raised to 0 above.
  return static_cast<uint16_t>(std::min(font >= 4 ? font + 1 : font, 0xFFFF));
}

uint16_t TsSpreadBIFFWriter::XFNumFormatIndex(const TsCellFormat& AFormat) const {
  if (!AFormat.UsedFormattingFields.Contains(uffNumberFormat)) return 0;
  const TsNumFormatParams* params = FWorkbook->GetNumberFormat(AFormat.NumberFormatIndex);
  // Tested before the list lookup, so that a short date gets the built-in index instead of the
  // position of its format text. Versions without built-in indexes skip this case.
  if (HasBuiltinFormatIndexes() && IsBuiltinShortDate(AFormat, params, FWorkbook->FormatSettings()))
    return BuiltinShortDateFormatIndex;
  // A format that is missing from the list gives a negative position, which is raised to 0, the
  // same index as for a cell without a number format.
  return params ? static_cast<uint16_t>(std::max(FindNumFormatInList(params->GetNumFormatStr()), 0)) : 0;
}

// Starts from fixed bits and adds one group per property. The active sheet with grid lines and
// headers, and nothing else set, gives 0x00B0 + 0x0002 + 0x0004 + 0x0600 = 0x06B6.
uint16_t TsSpreadBIFFWriter::Window2Options(const TsWorksheet* ASheet) const {
  uint16_t options = 0x00B0;
  const TsSheetOptions sheetOptions = ASheet->Options();
  if (sheetOptions.Contains(soShowGridLines)) options |= 0x0002;
  if (sheetOptions.Contains(soShowHeaders)) options |= 0x0004;
  // The option alone is not enough: with no frozen column or row there is no pane to freeze, so
  // the bit stays clear.
  if (sheetOptions.Contains(soHasFrozenPanes) && (ASheet->FrozenCols() > 0 || ASheet->FrozenRows() > 0))
    options |= 0x0008;
  const TsWorksheet* active =
      FWorkbook->ActiveWorksheet() ? FWorkbook->ActiveWorksheet() : FWorkbook->GetFirstWorksheet();
  // Marks the sheet as both selected and displayed. The fallback to the first sheet above makes
  // sure that one sheet carries these bits even when the workbook names no active sheet.
  if (active == ASheet) options |= 0x0600;
  if (ASheet->BiDiMode() == bdRTL) options |= 0x0040;
  return options;
}

std::vector<TsCellRange> TsSpreadBIFFWriter::PrintAreas(const TsPageLayout& ALayout) {
  std::vector<TsCellRange> areas;
  for (int32_t k = 0; k < ALayout.NumPrintRanges(); ++k) areas.push_back(ALayout.GetPrintRange(k));
  return areas;
}

std::vector<TsCellRange> TsSpreadBIFFWriter::PrintTitleAreas(const TsPageLayout& ALayout) {
  auto last = [](const TsRowColRange& ARange) {
    // A last index of UINT32_MAX means that none was given, and the area is then the first column
    // or row alone.
    return ARange.LastIndex == UINT32_MAX ? ARange.FirstIndex : ARange.LastIndex;
  };
  std::vector<TsCellRange> areas;
  if (ALayout.HasRepeatedCols())
    areas.push_back({0, ALayout.RepeatedCols().FirstIndex, 0xFFFF, last(ALayout.RepeatedCols())});
  if (ALayout.HasRepeatedRows())
    areas.push_back({ALayout.RepeatedRows().FirstIndex, 0, last(ALayout.RepeatedRows()), 0xFF});
  return areas;
}

namespace {

TOLEStorage::TOLEMoreStreams PropertyStreams(const TsMetaData& AMeta) {
  TOLEStorage::TOLEMoreStreams streams;
  // A property set without content yields an empty string, and its stream is then left out of the
  // compound file instead of being stored empty.
  std::string summary = SummaryInformationBytes(AMeta);
  if (!summary.empty()) streams.emplace_back(kSummaryInformationStream, std::move(summary));
  std::string documentSummary = DocumentSummaryInformationBytes(AMeta);
  if (!documentSummary.empty())
    streams.emplace_back(kDocumentSummaryInformationStream, std::move(documentSummary));
  return streams;
}

}  // namespace

void TsSpreadBIFFWriter::WriteCompoundFile(const std::string& AFileName, bool AOverwriteExisting,
                                           const std::string& AName) {
  // Straight into the compound file's sectors: a large workbook stream is
  // neither held in memory nor copied (boBufStream asks no more than that).
  TOLEStorage::WriteOLEFile(
      AFileName, AOverwriteExisting, AName, [&](TStream& AStream) { WriteWorkbookStream(AStream); },
      PropertyStreams(FWorkbook->MetaData()));
}

void TsSpreadBIFFWriter::WriteCompoundStream(TStream& AStream, const std::string& AName) {
  // Here the complete workbook stream is built in memory before the compound file is laid around
  // it, unlike in WriteCompoundFile, so a large workbook needs that much memory.
  TMemoryStream stream;
  WriteWorkbookStream(stream);
  TOLEStorage::WriteOLEStream(AStream, stream, AName, PropertyStreams(FWorkbook->MetaData()));
}

uint16_t TsSpreadBIFFWriter::XFTypeProtection(const TsCellFormat* AFormat, uint16_t AXFTypeProt) {
  if (!AFormat) {
    uint16_t typeProt = AXFTypeProt & 7;
    // A style XF has no parent, which the upper twelve bits say by being all ones: type 5 gives
    // 0xFFF5 and type 1 gives 0xFFF1.
    if (AXFTypeProt & 0x05) typeProt |= 0xFFF0;
    return typeProt;
  }
  // A cell XF ignores AXFTypeProt. Its upper bits stay 0, which makes the first XF record its
  // parent.
  uint16_t typeProt = 0;
  if (AFormat->Protection.Contains(cpLockCell)) typeProt |= 0x0001;
  if (AFormat->Protection.Contains(cpHideFormulas)) typeProt |= 0x0002;
  return typeProt;
}

void TsSpreadBIFFWriter::WriteXFRecords(TStream& AStream) {
  // Fifteen style XFs take the indexes 0 to 14, and the next record, index 15, stands for cell
  // format 0. This order must match FormatIndexToXFIndex, which adds 15.
  for (int i = 0; i < 15; ++i) WriteXF(AStream, nullptr, 5);
  WriteXF(AStream, nullptr, 1);
  // Starts at 1 because format 0 already has its record above. Format 1 so lands at index 16, as
  // FormatIndexToXFIndex computes it.
  for (int32_t i = 1; i < FWorkbook->GetNumCellFormats(); ++i)
    WriteXF(AStream, FWorkbook->GetPointerToCellFormat(i), 0);
}

// ---------------------------------------------------------------- cells

void TsSpreadBIFFWriter::WriteBlank(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) {
  // Has to come before the casts to 16 bits: a row of 65536 would otherwise be stored as row 0 and
  // overwrite another cell when read.
  if (!InsideLimits(ARow, ACol)) return;
  // Four bytes of header and six of data. The size word counts the data alone, so the array length
  // and that word have to change together.
  uint8_t rec[10];
  StoreWordLE(rec, ridBlank);
  StoreWordLE(rec + 2, 6);
  StoreWordLE(rec + 4, static_cast<uint16_t>(ARow));
  StoreWordLE(rec + 6, static_cast<uint16_t>(ACol));
  StoreWordLE(rec + 8, XFOfCell(ACell));
  AStream.WriteBuffer(rec, sizeof(rec));
}

void TsSpreadBIFFWriter::WriteNumber(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue,
                                     PCell ACell) {
  if (!InsideLimits(ARow, ACol)) return;
  // Four bytes of header and 14 of data: row, column and XF with two bytes each, then the eight
  // bytes of the double at offset 10.
  uint8_t rec[18];
  StoreWordLE(rec, ridNumber);
  StoreWordLE(rec + 2, 14);
  StoreWordLE(rec + 4, static_cast<uint16_t>(ARow));
  StoreWordLE(rec + 6, static_cast<uint16_t>(ACol));
  StoreWordLE(rec + 8, XFOfCell(ACell));
  StoreDoubleLE(rec + 10, AValue);
  AStream.WriteBuffer(rec, sizeof(rec));
}

namespace {

// Booleans and errors share this record, and AType tells them apart: 0 for a Boolean, 1 for an
// error code. The row and column are cast unchecked, so the callers test InsideLimits first.
void WriteBoolErr(TStream& AStream, uint32_t ARow, uint32_t ACol, uint16_t AXF, uint8_t AValue,
                  uint8_t AType) {
  uint8_t rec[12];
  StoreWordLE(rec, ridBoolErr);
  StoreWordLE(rec + 2, 8);
  StoreWordLE(rec + 4, static_cast<uint16_t>(ARow));
  StoreWordLE(rec + 6, static_cast<uint16_t>(ACol));
  StoreWordLE(rec + 8, AXF);
  rec[10] = AValue;
  rec[11] = AType;
  AStream.WriteBuffer(rec, sizeof(rec));
}

}  // namespace

void TsSpreadBIFFWriter::WriteBool(TStream& AStream, uint32_t ARow, uint32_t ACol, bool AValue, PCell ACell) {
  if (InsideLimits(ARow, ACol)) WriteBoolErr(AStream, ARow, ACol, XFOfCell(ACell), AValue ? 1 : 0, 0);
}

void TsSpreadBIFFWriter::WriteError(TStream& AStream, uint32_t ARow, uint32_t ACol, TsErrorValue AValue,
                                    PCell ACell) {
  if (InsideLimits(ARow, ACol))
    WriteBoolErr(AStream, ARow, ACol, XFOfCell(ACell), ConvertToExcelError(AValue), 1);
}

void TsSpreadBIFFWriter::WriteDateTime(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue,
                                       PCell ACell) {
  const TsCellFormat* fmt = FWorkbook->GetPointerToCellFormat(ACell ? ACell->FormatIndex : 0);
  // A time interval is a duration, not a point in time, so it is written unchanged. A date is
  // converted to the day count of FDateMode. A null cell is judged by format 0.
  const bool interval = fmt && IsTimeIntervalParams(FWorkbook->GetNumberFormat(fmt->NumberFormatIndex));
  WriteNumber(AStream, ARow, ACol, interval ? AValue : ConvertDateTimeToExcelDateTime(AValue, FDateMode),
              ACell);
}

void TsSpreadBIFFWriter::WriteCellValue(TStream& AStream, PCell ACell) {
  // A copy without the formula (and without the comment, which the cell's own
  // turn writes) goes the way of a plain cell.
  TCell value = *ACell;
  // The flags are cleared on the copy alone, so the cell in the sheet keeps its formula and
  // comment.
  value.Flags.Exclude(cfHasFormula);
  value.Flags.Exclude(cfHasComment);
  WriteCellToStream(AStream, &value);
}

void TsSpreadBIFFWriter::WriteFormula(TStream& AStream, uint32_t ARow, uint32_t ACol, PCell ACell) {
  if (!InsideLimits(ARow, ACol) || !ACell || !FWorksheet) return;
  // The steps run from the special case to the general one, and each of these two returns true
  // when it has dealt with the cell. Going on after that would write the cell twice.
  if (WriteKeptFormulaAsValue(AStream, ACell, {})) return;
  if (WriteSharedTextFormula(AStream, ARow, ACol, ACell)) return;
  TsRPNFormula formula;
  try {
    formula = FWorksheet->BuildRPNFormula(ACell);
  } catch (const Exception& e) {
    // A formula whose tokens cannot be built keeps its last value in the file, and the message
    // goes to the log. The call after the try block is left outside, so errors while writing the
    // record are passed on to the caller.
    WriteFormulaAsValue(AStream, ARow, ACol, ACell, e.what());
    return;
  }
  WriteRPNFormula(AStream, ARow, ACol, formula, ACell);
}

void TsSpreadBIFFWriter::WriteCells(TStream& AStream, TsWorksheet* ASheet) {
  // In virtual mode the cells come from the sheet's callback, so neither the row records nor the
  // stored cells below are written.
  if (FWorkbook->Options().Contains(boVirtualMode)) {
    WriteVirtualCells(AStream, ASheet);
    return;
  }
  WriteRows(AStream, ASheet);
  // Cells beyond the limits are not written, so the walk stops at the last
  // row of the limits and skips the columns behind them.
  const uint32_t lastRow = static_cast<uint32_t>(FLimitations.MaxRowCount) - 1;
  // VisitRect takes the last row and column as included, hence the count less one: 256 columns end
  // at index 255.
  const uint32_t lastCol = static_cast<uint32_t>(FLimitations.MaxColCount) - 1;
  ASheet->Cells().VisitRect(0, 0, lastRow, lastCol, [&](const TCell* ACell) {
    WriteCellToStream(AStream, const_cast<PCell>(ACell));
    return true;
  });
}

void TsSpreadBIFFWriter::WriteVirtualCells(TStream& AStream, TsWorksheet* ASheet) {
  const uint32_t rows = ASheet->VirtualRowCount();
  const uint32_t cols = ASheet->VirtualColCount();
  if (rows == 0 || cols == 0 || !ASheet->OnWriteCellData) return;
  // One cell object serves the whole sheet and is refilled by FetchVirtualCell at each position,
  // so nothing may keep a pointer to it beyond the current turn.
  TCell cell;
  for (uint32_t r = 0; r < rows && r < static_cast<uint32_t>(FLimitations.MaxRowCount); ++r) {
    for (uint32_t c = 0; c < cols && c < static_cast<uint32_t>(FLimitations.MaxColCount); ++c) {
      bool hasStyle = false;
      const TVariant value = FetchVirtualCell(ASheet, r, c, cell, hasStyle);
      // A cell with neither value nor style leaves no record. One with a style alone is still
      // written, so that its format is kept.
      if (value.IsNull() && !hasStyle) continue;
      WriteCellToStream(AStream, &cell);
    }
  }
}

// ---------------------------------------------------------------- BIFF5 notes

void TsSpreadBIFFWriter::WriteComment(TStream& AStream, PCell ACell) {
  if (!ACell || !FWorksheet) return;
  const std::string comment = FWorksheet->ReadComment(ACell);
  if (comment.empty() || !InsideLimits(ACell->Row, ACell->Col)) return;
  // Converted before it is measured, because the record counts bytes in the file's code page,
  // which can differ in number from those of the UTF-8 text.
  const std::string text = JoinLinesWithLF(ConvertToCodePage(comment));
  const size_t total = std::min<size_t>(text.size(), 0xFFFF);
  size_t pos = 0;
  bool first = true;
  // The first turn always runs, so a text that ends up empty still gives one record, with length
  // 0.
  while (first || pos < total) {
    // A note is cut into pieces of at most 2048 bytes. A text of 5000 bytes gives records of 2048,
    // 2048 and 904 bytes: the first names the cell and the total of 5000, the others carry 0xFFFF
    // in place of the row and the length of their own piece.
    const size_t chunk = std::min<size_t>(total - pos, 2048);
    TsBIFFRecordBuffer rec(ridNote);
    if (first)
      rec.Word(static_cast<uint16_t>(ACell->Row))
          .Word(static_cast<uint16_t>(ACell->Col))
          .Word(static_cast<uint16_t>(total));
    else
      rec.Word(0xFFFF).Word(0).Word(static_cast<uint16_t>(chunk));
    rec.Bytes(text.data() + pos, chunk).WriteTo(AStream);
    pos += chunk;
    first = false;
  }
}

}  // namespace celvane
