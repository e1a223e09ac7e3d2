#include "formats/text/dozSYLK.h"

#include <charconv>
#include <cmath>

#include "formats/text/dozSYLKReferences.h"
#include "formats/text/textstrings.h"
#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozLeftOut.h"
#include "model/dozUtils.h"
#include "model/excel/xlscommon.h"
#include "model/numformat/dozNumFormat.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"
#include "runtime/TextEncoding.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

TsSpreadFormatID GSYLKFormatID = -1;

constexpr std::string_view kLineEnd = "\r\n";

// A text as a field value: ";" doubled, line breaks as blanks, so that no
// text can end its field or its record.
std::string FieldText(std::string_view AText) {
  std::string result;
  result.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    const char c = AText[i];
    if (c == ';') {
      result += ";;";
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
      result += ' ';
    } else {
      result += c;
    }
  }
  return result;
}

// A text of the file as UTF-8: files of older programs are Windows-1252.
// ESC " :" (as LibreOffice writes it; ESC ":" too) is a line break; the ESC
// byte of any other sequence is no character of the text.
std::string DecodeEscapes(std::string_view AText) {
  std::string result;
  result.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] != '\x1B') {
      result += AText[i];
    } else if (AText.substr(i + 1, 2) == " :") {
      result += '\n';
      i += 2;
    } else if (AText.substr(i + 1, 1) == ":") {
      result += '\n';
      i += 1;
    }
  }
  return result;
}

std::string FileText(std::string_view AText) {
  if (AText.find('\x1B') != std::string_view::npos) return FileText(DecodeEscapes(AText));
  if (IsValidUTF8(AText)) return std::string(AText);
  std::string result;
  TsTextConverter("WINDOWS-1252", "utf8").Convert(AText, result);
  return result;
}

// The F field of a format record: its first letter the kind of number, its last the alignment, the
// digits between them the decimals.
void ReadFormatLetters(const std::string& AValue, TsNumberFormat& AKind, int32_t& ADecimals,
                       TsHorAlignment& AAlign) {
  switch (AValue.front()) {
    case '%':
      AKind = nfPercentage;
      break;
    case 'C':
      AKind = nfCurrency;
      break;
    case 'E':
      AKind = nfExp;
      break;
    case 'F':
      AKind = nfFixed;
      break;
    default:
      AKind = nfGeneral;
  }
  switch (AValue.back()) {
    case 'C':
      AAlign = haCenter;
      break;
    case 'L':
      AAlign = haLeft;
      break;
    case 'R':
      AAlign = haRight;
      break;
    default:
      AAlign = haDefault;
  }
  if (AValue.size() > 2) {
    int32_t d;
    if (TryStrToInt(AValue.substr(1, AValue.size() - 2), d)) ADecimals = std::clamp(d, 0, 30);
  }
}

// The S field of a format record: the sides that have a border, and S for a grey shade.
void ReadStyleLetters(const std::string& AValue, TsCellBorders& ABorders, bool& AShaded) {
  for (const char c : AValue) {
    if (c == 'B') ABorders.Include(cbSouth);
    if (c == 'L') ABorders.Include(cbWest);
    if (c == 'R') ABorders.Include(cbEast);
    if (c == 'T') ABorders.Include(cbNorth);
    if (c == 'S') AShaded = true;
  }
}

}  // namespace

TsSYLKSettings& SYLKSettings() {
  static TsSYLKSettings settings;
  return settings;
}

// ------------------------------------------------------------------ reader

TsSYLKReader::TsSYLKReader(TsWorkbook* AWorkbook) : TsCustomSpreadReader(AWorkbook) {
  FPointSettings = DefaultFormatSettings();
  FPointSettings.DecimalSeparator = '.';
}

bool TsSYLKReader::CheckFileFormat(TStream& AStream) {
  return SkipTextLead(ReadStreamHead(AStream, 64)).starts_with("ID;");
}

void TsSYLKReader::ReadFromFile(const std::string& AFileName, const std::string& APassword,
                                TsStreamParams AParams) {
  FWorksheetName = SheetNameFromFileName(AFileName);
  TsCustomSpreadReader::ReadFromFile(AFileName, APassword, AParams);
}

void TsSYLKReader::ReadFromStrings(TStringList& AStrings, TsStreamParams) {
  FNumFormatList.Clear();
  FWorksheet = FWorkbook->AddWorksheet(FWorksheetName, true);
  for (int32_t i = 0; i < AStrings.Count(); ++i) {
    FLine = AStrings[i];
    FLineIndex = i;
    ParseLine(FLine);
  }
}

void TsSYLKReader::ParseLine(std::string_view ALine) {
  const size_t semi = ALine.find(';');
  const std::string_view type = ALine.substr(0, semi);
  TsSYLKFields fields;
  if (semi != std::string_view::npos) {
    size_t i = semi + 1;
    while (i < ALine.size()) {
      TsSYLKField field;
      field.Letter = ALine[i++];
      while (i < ALine.size()) {
        if (ALine[i] == ';') {
          if (i + 1 < ALine.size() && ALine[i + 1] == ';') {
            field.Value += ';';
            i += 2;
            continue;
          }
          break;
        }
        field.Value += ALine[i++];
      }
      ++i;
      fields.push_back(std::move(field));
    }
    if (!fields.empty() && fields.back().Value.empty()) fields.pop_back();
  }
  ProcessRecord(type, fields);
}

void TsSYLKReader::ProcessRecord(std::string_view AType, const TsSYLKFields& AFields) {
  if (AType == "B")
    ProcessBounds(AFields);
  else if (AType == "C")
    ProcessCell(AFields);
  else if (AType == "F")
    ProcessFormat(AFields);
  else if (AType == "P")
    ProcessNumberFormat(AFields);
}

bool TsSYLKReader::GetFieldValue(const TsSYLKFields& AFields, char ALetter, std::string& AValue) {
  for (const TsSYLKField& f : AFields) {
    if (f.Letter != ALetter) continue;
    AValue = f.Value;
    return true;
  }
  AValue.clear();
  return false;
}

void TsSYLKReader::ProcessBounds(const TsSYLKFields& AFields) {
  std::string y, x;
  if (GetFieldValue(AFields, 'Y', y) && GetFieldValue(AFields, 'X', x)) {
    FNumRows = StrToInt(y);
    FNumCols = StrToInt(x);
  }
}

bool TsSYLKReader::ReadPosition(const TsSYLKFields& AFields, bool AFormatRecord) {
  std::string value;
  int64_t n;
  if (GetFieldValue(AFields, 'X', value) && TryStrToInt64(value, n)) FCurrCol = n - 1;
  if (GetFieldValue(AFields, 'Y', value) && TryStrToInt64(value, n)) FCurrRow = n - 1;
  const auto outside = [](int64_t AIndex, int64_t ABound, int64_t AMax) {
    return AIndex < 0 || AIndex >= AMax || (ABound > 0 && AIndex >= ABound);
  };
  if (outside(FCurrRow, FNumRows, kSYLKMaxRowCount)) {
    if (AFormatRecord)
      FWorkbook->AddErrorMsgFmt(rsSYLKFormatRowOutside, FLineIndex, FLine, FCurrRow);
    else
      FWorkbook->AddErrorMsgFmt(rsSYLKRowOutside, FLineIndex, FLine);
    return false;
  }
  if (outside(FCurrCol, FNumCols, kSYLKMaxColCount)) {
    if (AFormatRecord)
      FWorkbook->AddErrorMsgFmt(rsSYLKFormatColOutside, FLineIndex, FLine, FCurrCol);
    else
      FWorkbook->AddErrorMsgFmt(rsSYLKColOutside, FLineIndex, FLine);
    return false;
  }
  return true;
}

void TsSYLKReader::ProcessCell(const TsSYLKFields& AFields) {
  if (!ReadPosition(AFields, false)) return;
  const uint32_t row = static_cast<uint32_t>(FCurrRow);
  const uint32_t col = static_cast<uint32_t>(FCurrCol);
  PCell cell = FWorksheet->GetCell(row, col);
  std::string value;
  if (GetFieldValue(AFields, 'E', value)) {
    bool far = false;
    value = FarReferencesAsRefErrors(value, row, col, far);
    if (far)
      FWorkbook->AddCellProblem(rsSYLKReferencePastSheet, FWorksheet->Name() + "!" + GetCellString(row, col));
    // SYLK formulas are R1C1; some programs write A1 references instead.
    // A text that reads in neither stays R1C1, the format's own, for its kept text.
    bool r1c1 = true;
    try {
      TsSpreadsheetParser parser(FWorksheet, static_cast<int32_t>(row), static_cast<int32_t>(col));
      parser.SetR1C1Expression(cell, value);
    } catch (const std::exception&) {
      try {
        TsSpreadsheetParser parser(FWorksheet, static_cast<int32_t>(row), static_cast<int32_t>(col));
        parser.SetExpression(fdExcelA1, value);
        r1c1 = false;
      } catch (const std::exception&) {
      }
    }
    FWorksheet->WriteFormula(cell, value, false, r1c1);
  }
  // The comment of the cell, as the writer puts it.
  if (GetFieldValue(AFields, 'A', value)) FWorksheet->WriteComment(cell, FileText(value));
  if (!GetFieldValue(AFields, 'K', value)) return;
  const TsFormulaLockScope lock(FWorkbook);
  if (value.starts_with('"')) {
    value = UnquoteStr(value);
    if (value == "TRUE" || value == "FALSE") {
      FWorksheet->WriteBoolValue(cell, value == "TRUE");
    } else {
      FWorksheet->WriteText(cell, FileText(UnquoteStr(value)));
    }
    return;
  }
  // A boolean may stand as the formula that gives it, as Quattro Pro writes
  // "TRUE()"; an empty value leaves the cell to its formula.
  if (value.empty()) return;
  if (SameText(value, "TRUE") || SameText(value, "FALSE") || SameText(value, "TRUE()") ||
      SameText(value, "FALSE()")) {
    FWorksheet->WriteBoolValue(cell, StartsText("TRUE", value));
    return;
  }
  TsErrorValue error;
  if (value.starts_with('#') && TryStrToErrorValue(value, error)) {
    FWorksheet->WriteErrorValue(cell, error);
    return;
  }
  double number;
  if (!TryStrToFloat(value, number, FPointSettings))
    throw EConvertError(Format(rsSYLKInvalidNumber, FLineIndex, FLine, value));
  FWorksheet->WriteNumber(cell, number);
}

void TsSYLKReader::ProcessNumberFormat(const TsSYLKFields& AFields) {
  std::string value;
  if (GetFieldValue(AFields, 'P', value)) FNumFormatList.Add(FileText(value));
}

std::string TsSYLKReader::ListedNumberFormat(const TsSYLKFields& AFields) {
  std::string value;
  if (!GetFieldValue(AFields, 'P', value) || LowerCase(value) == "general") return {};
  int32_t index = -1;
  if (TryStrToInt(value, index) && index >= 0 && index < FNumFormatList.Count()) return FNumFormatList[index];
  if (!FReportedNumFormat) {
    // The cell keeps the general format, as every other cell of such an index.
    FReportedNumFormat = true;
    FWorkbook->AddErrorMsgFmt(rsSYLKUnknownNumFormat, FLineIndex, FLine, value);
  }
  return {};
}

void TsSYLKReader::ProcessFormat(const TsSYLKFields& AFields) {
  TsCellFormat fmt;
  InitFormatRecord(fmt);
  std::string value;
  std::string formatText = ListedNumberFormat(AFields);
  TsNumberFormat kind = nfGeneral;
  int32_t decimals = 0;
  TsHorAlignment align = haDefault;
  if (GetFieldValue(AFields, 'F', value) && !value.empty()) ReadFormatLetters(value, kind, decimals, align);
  TsCellBorders borders;
  bool shaded = false;
  if (GetFieldValue(AFields, 'S', value)) ReadStyleLetters(value, borders, shaded);
  if (!ReadPosition(AFields, true)) return;

  if (align != haDefault) {
    fmt.HorAlignment = align;
    fmt.UsedFormattingFields.Include(uffHorAlign);
  }
  if (shaded) fmt.SetBackground(fsGray25, 0, scTransparent);
  if (!borders.Empty()) {
    fmt.Border = borders;
    fmt.UsedFormattingFields.Include(uffBorder);
  }
  if (formatText.empty()) {
    const TFormatSettings& fs = FWorkbook->FormatSettings();
    formatText = kind == nfCurrency ? BuildCurrencyFormatString(kind, fs, decimals, -1, -1, "?")
                                    : BuildNumberFormatString(kind, fs, decimals);
  }
  if (!formatText.empty() && formatText != "General") {
    fmt.NumberFormatIndex = FWorkbook->AddNumberFormat(formatText);
    fmt.NumberFormatStr = formatText;
    fmt.NumberFormat = kind;
    fmt.UsedFormattingFields.Include(uffNumberFormat);
  }
  // A record that only sets column widths formats no cell.
  std::string unused;
  if (GetFieldValue(AFields, 'P', unused) || GetFieldValue(AFields, 'F', unused) ||
      GetFieldValue(AFields, 'S', unused))
    ApplyFormatIndex(AFields, FWorkbook->AddCellFormat(fmt));
  ReadColumnWidths(AFields);
}

void TsSYLKReader::ApplyFormatIndex(const TsSYLKFields& AFields, int32_t AIndex) {
  std::string value;
  int64_t target;
  if (GetFieldValue(AFields, 'R', value) && TryStrToInt64(value, target) && target >= 1 &&
      target <= kSYLKMaxRowCount)
    FWorksheet->WriteRowFormatIndex(static_cast<uint32_t>(target - 1), AIndex);
  else if (GetFieldValue(AFields, 'C', value) && TryStrToInt64(value, target) && target >= 1 &&
           target <= kSYLKMaxColCount)
    FWorksheet->WriteColFormatIndex(static_cast<uint32_t>(target - 1), AIndex);
  else
    FWorksheet->WriteCellFormat(
        FWorksheet->GetCell(static_cast<uint32_t>(FCurrRow), static_cast<uint32_t>(FCurrCol)), AIndex);
}

void TsSYLKReader::ReadColumnWidths(const TsSYLKFields& AFields) {
  std::string value;
  if (!GetFieldValue(AFields, 'W', value)) return;
  const std::vector<std::string> parts = SplitStr(value, ' ');
  int64_t first, last;
  double width;
  if (parts.size() == 3 && TryStrToInt64(parts[0], first) && TryStrToInt64(parts[1], last) &&
      TryStrToFloat(parts[2], width, FPointSettings) && width >= 0 && width < 1e4) {
    if (FNumCols > 0) last = std::min(last, FNumCols);
    last = std::min<int64_t>(last, kSYLKMaxColCount);
    for (int64_t c = std::max<int64_t>(first, 1); c <= last; ++c)
      FWorksheet->WriteColWidth(static_cast<uint32_t>(c - 1), static_cast<float>(width), suChars, cwtCustom);
  }
}

// ------------------------------------------------------------------ writer

TsSYLKWriter::TsSYLKWriter(TsWorkbook* AWorkbook) : TsCustomSpreadWriter(AWorkbook) {
  // The places a SYLK read takes back are those of a sheet: a save leaves no cell out.
  FLimitations.MaxRowCount = static_cast<int32_t>(kSYLKMaxRowCount);
  FLimitations.MaxColCount = static_cast<int32_t>(kSYLKMaxColCount);
  FDateMode = SYLKSettings().DateMode;
  FSheetIndex = SYLKSettings().SheetIndex;
  FPointSettings = DefaultFormatSettings();
  FPointSettings.DecimalSeparator = '.';
}

void TsSYLKWriter::WriteToStream(TStream& AStream, TsStreamParams) {
  if (FSheetIndex < 0 || FSheetIndex >= FWorkbook->GetWorksheetCount())
    throw ERoDadovediradWriter(rsSYLKNoWorksheet);
  FWorksheet = FWorkbook->GetWorksheetByIndex(FSheetIndex);
  LogLeftOut(*FWorkbook, {lokPictures, lokCharts, lokConditionalFormats});
  const auto put = [&](const std::string& ALine) { AStream.WriteString(ALine + std::string(kLineEnd)); };
  put("ID;PDOZ");
  WriteNumberFormatList(AStream);
  FWorksheet->UpdateCaches();
  const auto orZero = [](uint32_t AIndex) { return AIndex == NoRowCol ? int64_t(0) : int64_t(AIndex); };
  const int64_t lastRow =
      FWorksheet->GetLastRowIndex() == NoRowCol ? -1 : orZero(FWorksheet->GetLastRowIndex());
  const int64_t lastCol =
      FWorksheet->GetLastColIndex() == NoRowCol ? -1 : orZero(FWorksheet->GetLastColIndex());
  put(Format("B;Y%d;X%d;D%d %d %d %d", lastRow + 1, lastCol + 1, orZero(FWorksheet->GetFirstRowIndex()),
             orZero(FWorksheet->GetFirstColIndex()), std::max<int64_t>(lastRow, 0),
             std::max<int64_t>(lastCol, 0)));
  put(FDateMode == 1 ? "O;L;V4" : "O;L;V0");
  WriteCellsToStream(AStream, FWorksheet->Cells());
  put("E");
}

void TsSYLKWriter::WriteNumberFormatList(TStream& AStream) {
  AStream.WriteString("P;PGeneral" + std::string(kLineEnd));
  for (int32_t i = 0; i < FWorkbook->GetNumberFormatCount(); ++i) {
    const TsNumFormatParams* params = FWorkbook->GetNumberFormat(i);
    std::string text;
    for (size_t s = 0; params && s < params->Sections.size(); ++s) {
      if (s > 0) text += ";;";
      text += FieldText(GetSectionFormatString(params->Sections[s], true));
    }
    AStream.WriteString("P;P" + text + std::string(kLineEnd));
  }
}

void TsSYLKWriter::WriteCellToStream(TStream& AStream, PCell ACell) {
  if (!ACell) return;
  if (!WriteKeptFormulaAsValue(AStream, ACell, {fdExcelR1C1})) WriteCellByContentType(AStream, ACell);
  if (FWorksheet->HasComment(ACell) && !FWorksheet->ReadComment(ACell).empty()) WriteComment(AStream, ACell);
}

std::string TsSYLKWriter::GetFormatRecord(PCell ACell) const {
  const TsCellFormat* fmt = FWorkbook->GetPointerToCellFormat(ACell->FormatIndex);
  const TsUsedFormattingFields used = fmt->UsedFormattingFields;
  std::string result = "F;P";
  const TsNumFormatParams* params =
      used.Contains(uffNumberFormat) ? FWorkbook->GetNumberFormat(fmt->NumberFormatIndex) : nullptr;
  result += params ? std::to_string(fmt->NumberFormatIndex + 1) : "0";
  char kind = 'G';
  int32_t decimals = 0;
  if (params && !params->Sections.empty()) {
    const TsNumFormatSection& section = params->Sections[0];
    switch (section.NumFormat) {
      case nfFixed:
        kind = 'F';
        break;
      case nfExp:
        kind = 'E';
        break;
      case nfPercentage:
        kind = '%';
        break;
      case nfCurrency:
        kind = 'C';
        break;
      default:
        kind = 'G';
    }
    decimals = section.Decimals;
  }
  char align = 'D';
  if (used.Contains(uffHorAlign)) {
    if (fmt->HorAlignment == haLeft) align = 'L';
    if (fmt->HorAlignment == haCenter) align = 'C';
    if (fmt->HorAlignment == haRight) align = 'R';
  }
  result += Format(";F%s%d%s", std::string(1, kind), decimals, std::string(1, align));
  std::string style;
  if (used.Contains(uffFont)) {
    if (const TsFont* font = FWorkbook->GetFont(fmt->FontIndex)) {
      if (font->Style.Contains(fssBold)) style += 'D';
      if (font->Style.Contains(fssItalic)) style += 'I';
    }
  }
  if (used.Contains(uffBorder)) {
    if (fmt->Border.Contains(cbWest)) style += 'L';
    if (fmt->Border.Contains(cbEast)) style += 'R';
    if (fmt->Border.Contains(cbNorth)) style += 'T';
    if (fmt->Border.Contains(cbSouth)) style += 'B';
  }
  if (used.Contains(uffBackground)) style += 'S';
  if (!style.empty()) result += ";S" + style;
  return result + Format(";Y%d;X%d", uint64_t(ACell->Row) + 1, uint64_t(ACell->Col) + 1);
}

std::string TsSYLKWriter::GetFormulaStr(PCell ACell) const {
  if (!HasFormula(ACell)) return {};
  const std::string text = FWorksheet->ReadFormulaInDialect(ACell, fdExcelR1C1);
  return text.empty() ? std::string() : ";E" + FieldText(text);
}

void TsSYLKWriter::WriteValueRecords(TStream& AStream, PCell ACell, const std::string& AValue) {
  AStream.WriteString(GetFormatRecord(ACell) + std::string(kLineEnd));
  AStream.WriteString(Format("C;Y%d;X%d;K", uint64_t(ACell->Row) + 1, uint64_t(ACell->Col) + 1) + AValue +
                      GetFormulaStr(ACell) + std::string(kLineEnd));
}

void TsSYLKWriter::WriteNumber(TStream& AStream, uint32_t, uint32_t, double AValue, PCell ACell) {
  if (!std::isfinite(AValue)) {
    WriteValueRecords(AStream, ACell, "#NUM!");
    return;
  }
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof(buf), AValue);
  WriteValueRecords(AStream, ACell, std::string(buf, r.ptr));
}

void TsSYLKWriter::WriteDateTime(TStream& AStream, uint32_t ARow, uint32_t ACol, double AValue, PCell ACell) {
  WriteNumber(AStream, ARow, ACol, ConvertDateTimeToExcelDateTime(AValue, FDateMode), ACell);
}

void TsSYLKWriter::WriteBool(TStream& AStream, uint32_t, uint32_t, bool AValue, PCell ACell) {
  WriteValueRecords(AStream, ACell, AValue ? "TRUE" : "FALSE");
}

void TsSYLKWriter::WriteError(TStream& AStream, uint32_t, uint32_t, TsErrorValue AValue, PCell ACell) {
  // Error constants stand unquoted, as the programs that write SYLK put them.
  if (AValue != errOK && AValue != errFormulaNotSupported)
    WriteValueRecords(AStream, ACell, GetErrorValueStr(AValue));
}

void TsSYLKWriter::WriteLabel(TStream& AStream, uint32_t, uint32_t, std::string_view AValue, PCell ACell) {
  WriteValueRecords(AStream, ACell, "\"" + FieldText(AValue) + "\"");
}

void TsSYLKWriter::WriteComment(TStream& AStream, PCell ACell) {
  AStream.WriteString(Format("C;Y%d;X%d;A", uint64_t(ACell->Row) + 1, uint64_t(ACell->Col) + 1) +
                      FieldText(FWorksheet->ReadComment(ACell)) + std::string(kLineEnd));
}

// ------------------------------------------------------------------ registration

TsSpreadFormatID RegisterSYLKFormat() {
  GSYLKFormatID = RegisterSpreadFormat(sfUser, SpreadReaderClass<TsSYLKReader>(),
                                       SpreadWriterClass<TsSYLKWriter>(), "SYLK", "SYLK", {".slk", ".sylk"});
  return GSYLKFormatID;
}

TsSpreadFormatID SYLKFormatID() {
  return GSYLKFormatID;
}

}  // namespace celvane
