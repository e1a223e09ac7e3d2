// The BIFF2 reader: one worksheet from a plain record stream, cells with
// attribute bytes, and the records whose BIFF2 layout is its own.
#include <algorithm>
#include <cmath>

#include "formats/biff/xlsbiff2.h"
#include "formats/biff/xlsbiff2_records.h"
#include "formats/biff/xlsstrings.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "runtime/Format.h"

namespace celvane {

// Holds the id in a function-local static, created on first use, so callers during start-up need
// no particular order of initialisation. It is -1 until RegisterBiff2Format assigns the registry's
// id through the returned reference.
TsSpreadFormatID& sfidExcel2() {
  static TsSpreadFormatID id = -1;
  return id;
}

TExcel2Settings& Excel2Settings() {
  static TExcel2Settings settings;
  return settings;
}

// The settings take the system's code page here, and each BIFF2 writer copies them when it is
// constructed, so a writer built before this call keeps the older value.
void RegisterBiff2Format() {
  Excel2Settings().CodePage = SystemCodePage();
  sfidExcel2() =
      RegisterSpreadFormat(sfExcel2, SpreadReaderClass<TsSpreadBIFF2Reader>(),
                           SpreadWriterClass<TsSpreadBIFF2Writer>(), "Excel 2.1", "BIFF2", {".xls"});
}

TsSpreadBIFF2Reader::TsSpreadBIFF2Reader(TsWorkbook* AWorkbook) : TsSpreadBIFFReader(AWorkbook) {
  FLimitations.MaxPaletteSize = 8;
  PopulatePalette();
}

// Looks at the first four bytes wherever the stream stands and then puts the position back. It
// accepts 09 00 04 00, a BIFF2 BOF with four bytes of data, and any start with 09 08. A stream
// shorter than four bytes is refused.
bool TsSpreadBIFF2Reader::CheckFileFormat(TStream& AStream) {
  const int64_t pos = AStream.Position();
  uint8_t b[4] = {};
  AStream.SetPosition(0);
  const bool full = AStream.Read(b, 4) == 4;
  AStream.SetPosition(pos);
  return full &&
         ((b[0] == 0x09 && b[1] == 0x00 && b[2] == 0x04 && b[3] == 0x00) || (b[0] == 0x09 && b[1] == 0x08));
}

// Leaves the list empty, so the texts that ReadFORMAT appends take the positions 0, 1, 2 and so on
// in file order.
void TsSpreadBIFF2Reader::AddBuiltinNumFormats() {
  FFirstNumFormatIndexInFile = 0;
  FNumFormatList.Clear();
}

void TsSpreadBIFF2Reader::ReadFromStream(TStream& AStream, const std::string&, TsStreamParams) {
  // WholeStreamBytes receives this as storage that the returned view may rest on, so it has to
  // live as long as data and R.
  TMemoryStream copy;
  const std::string_view data = WholeStreamBytes(AStream, copy);
  FWorksheet = FWorkbook->AddWorksheet("Sheet", true);
  TsBIFFRecordReader R(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  bool first = true;
  while (R.NextRecord()) {
    const uint16_t id = R.RecordId();
    // The first record has to be a BOF. A ridBOF8 start is only logged and reading goes on, while
    // any other id except rid2BOF throws.
    if (first) {
      first = false;
      if (id == ridBOF8)
        FWorkbook->AddErrorMsg(rsIncorrectFileHeader);
      else if (id != rid2BOF)
        throw ERoDadovediradReader(rsBOFNotFound);
      continue;
    }
    if (id == ridEOF) break;
    // The three dispatchers are tried in turn, and the first that knows the id consumes the
    // record. The result of the last one is ignored, so a record unknown to all three is skipped.
    if (!ReadCellRecord(R, id) && !ReadSheetRecord(R, id)) ReadWorkbookRecord(R, id);
  }
  // Still true only when the stream held no record at all, which counts as a missing BOF.
  if (first) throw ERoDadovediradReader(rsBOFNotFound);
  // Comes after the loop, because widths, heights and their defaults may arrive in any record
  // before EOF.
  UnifyColWidths(FWorksheet);
  UnifyRowHeights(FWorksheet);
}

// The cells, rows and columns.
bool TsSpreadBIFF2Reader::ReadCellRecord(TsBIFFRecordReader& R, uint16_t AId) {
  switch (AId) {
    case rid2Blank:
      ReadBlank(R);
      return true;
    case rid2Integer:
      ReadINTEGER(R);
      return true;
    case rid2Number:
      ReadNumber(R);
      return true;
    case rid2Label:
      ReadLabel(R);
      return true;
    case rid2BoolErr:
      ReadBool(R);
      return true;
    case ridFormula:
      ReadFormula(R);
      return true;
    case rid2Row:
      ReadROW(R);
      return true;
    case ridNote:
      ReadNOTE(R);
      return true;
    case rid2ColumnDefault:
      ReadCOLUMNDEFAULT(R);
      return true;
    case rid2ColWidth:
      ReadCOLWIDTH(R);
      return true;
    case rid2DefaultRowHeight:
      ReadDEFAULTROWHEIGHT(R);
      return true;
    case ridDefColWidth:
      ReadDEFCOLWIDTH(R);
      return true;
    case rid2String:
    case ridString:  // the id of the later versions, which older saves of ours carry
      ReadSTRING(R);
      return true;
    default:
      return false;
  }
}

// The sheet's protection, page layout and view.
bool TsSpreadBIFF2Reader::ReadSheetRecord(TsBIFFRecordReader& R, uint16_t AId) {
  switch (AId) {
    case ridProtect:
      ReadPROTECT2(R);
      return true;
    case ridPassword:
      ReadPASSWORD2(R);
      return true;
    case ridHeader:
      ReadHeaderFooter(R, true);
      return true;
    case ridFooter:
      ReadHeaderFooter(R, false);
      return true;
    case ridWindowProtect:
      ReadWINDOWPROTECT(R);
      return true;
    case ridVerticalPageBreaks:
      ReadVERTICALPAGEBREAKS(R);
      return true;
    case ridHorizontalPageBreaks:
      ReadHORIZONTALPAGEBREAKS(R);
      return true;
    case ridSelection:
      ReadSELECTION(R);
      return true;
    // The subtraction turns the id into a side number starting at 0 for the left margin, so it
    // relies on the four ids being consecutive in this order.
    case ridLeftMargin:
    case ridRightMargin:
    case ridTopMargin:
    case ridBottomMargin:
      ReadMargin(R, AId - ridLeftMargin);
      return true;
    case ridPrintHeaders:
      ReadPRINTHEADERS(R);
      return true;
    case ridPrintGridLines:
      ReadPRINTGRIDLINES(R);
      return true;
    case rid2Window2:
      ReadWINDOW2(R);
      return true;
    case ridPane:
      ReadPANE(R);
      return true;
    case ridObjectProtect:
      ReadOBJECTPROTECT(R);
      return true;
    default:
      return false;
  }
}

// Fonts, formats, the code page, the date system and the password.
bool TsSpreadBIFF2Reader::ReadWorkbookRecord(TsBIFFRecordReader& R, uint16_t AId) {
  switch (AId) {
    case rid2Format:
      ReadFORMAT(R);
      return true;
    case ridDateMode:
      ReadDATEMODE(R);
      return true;
    case ridFont:
      ReadFONT(R);
      return true;
    case ridCodePage:
      ReadCODEPAGE(R);
      return true;
    case rid2XF:
      ReadXF(R);
      return true;
    // The index is kept in the reader, because it belongs to a later cell record: ReadRowColXF
    // fetches it when that cell's own index is 63.
    case rid2IXFE:
      FLastIXFE = R.Word();
      return true;
    case rid2FontColor:
      ReadFONTCOLOR(R);
      return true;
    // Throwing here ends the whole import.
    case ridFilePass:
      throw ERoDadovediradReader(rsBIFF2Encrypted);
    default:
      return false;
  }
}

// ---------------------------------------------------------------- cells

void TsSpreadBIFF2Reader::ReadRowColXF(TsBIFFRecordReader& R, uint32_t& ARow, uint32_t& ACol,
                                       uint32_t& AXFIndex) {
  // Every cell record starts with row, column and three attribute bytes. All three bytes are
  // consumed so that R stands at the cell's value afterwards, but only the low six bits of the
  // first are used. 0x45 gives XF 5, the 0x40 bit being the lock flag. 0x7F gives 63, which means
  // that the index is the one from the last IXFE record.
  ARow = R.Word();
  ACol = R.Word();
  const uint8_t* attributes = R.Bytes(3);
  AXFIndex = attributes[0] & 0x3F;
  if (AXFIndex == 63) AXFIndex = FLastIXFE;
}

void TsSpreadBIFF2Reader::ReadINTEGER(TsBIFFRecordReader& R) {
  uint32_t row, col, xf;
  ReadRowColXF(R, row, col, xf);
  // The value is an unsigned 16-bit word, so this record covers 0 to 65535 and is stored as an
  // ordinary number.
  const double value = R.Word();
  StoreCell(row, col, xf, [&](PCell ACell) { FWorksheet->WriteNumber(ACell, value); });
}

void TsSpreadBIFF2Reader::ReadLabel(TsBIFFRecordReader& R) {
  uint32_t row, col, xf;
  ReadRowColXF(R, row, col, xf);
  // The length counts bytes in the file's code page, 255 at most, and not characters of the
  // converted text.
  const uint8_t length = R.Byte();
  const std::string_view raw(reinterpret_cast<const char*>(R.Bytes(length)), length);
  StoreCell(row, col, xf,
            [&](PCell ACell) { WriteLabelText(ACell, raw, [&] { return CodePageTextView(raw); }); });
}

// The options take one byte in BIFF2. It has to be consumed although its value is unused, or the
// reading that follows would start one byte early.
void TsSpreadBIFF2Reader::ReadFormulaOptions(TsBIFFRecordReader& R) {
  R.Byte();
}

void TsSpreadBIFF2Reader::ReadSTRING(TsBIFFRecordReader& R) {
  // The length byte is read while the arguments are evaluated, so R already stands at the first
  // character when ReadCodePageText runs.
  StorePendingText(ReadCodePageText(R, R.Byte()));
}

// ---------------------------------------------------------------- tokens

void TsSpreadBIFF2Reader::ReadRPNAttr(TsBIFFRecordReader& R, uint8_t AAttribute) {
  SkipRPNAttrData(R, AAttribute, false);
}

// Function numbers take one byte here, matching what the writer's WriteRPNFunc emits.
uint16_t TsSpreadBIFF2Reader::ReadRPNFunc(TsBIFFRecordReader& R) {
  return R.Byte();
}

void TsSpreadBIFF2Reader::ReadRPNSharedFormulaBase(TsBIFFRecordReader& R, uint32_t& ARow, uint32_t& ACol) {
  ARow = R.Word();
  ACol = R.Byte();
}

uint32_t TsSpreadBIFF2Reader::ReadRPNTokenArraySize(TsBIFFRecordReader& R) {
  return R.Byte();
}

// ---------------------------------------------------------------- formats, fonts, rows, columns

TsCellFormat TsSpreadBIFF2Reader::FormatOfAttributes(uint32_t AFontIndex, uint32_t AFormatIndex,
                                                     uint8_t AAlignment) {
  TsCellFormat fmt;
  InitFormatRecord(fmt);
  // The index from the file is mapped to the workbook's font list. An unknown font falls back to
  // font 0, and font 0 leaves uffFont unset because it is the default.
  const int32_t font = FindWorkbookFontIndex(AFontIndex);
  fmt.FontIndex = font < 0 ? 0 : font;
  if (font > 0) fmt.UsedFormattingFields.Include(uffFont);
  ApplyXFNumberFormat(fmt, AFormatIndex);
  if (HorAlignmentOfCode(AAlignment & 0x07, 2, fmt.HorAlignment))
    fmt.UsedFormattingFields.Include(uffHorAlign);
  // Bits 3 to 6 each switch on one border, and the three bits below them hold the alignment code.
  // 0x1A, for example, is alignment code 2 with a west and an east border.
  const std::pair<uint8_t, TsCellBorder> borders[] = {
      {0x08, cbWest}, {0x10, cbEast}, {0x20, cbNorth}, {0x40, cbSouth}};
  for (const auto& [bit, border] : borders) {
    if (!(AAlignment & bit)) continue;
    fmt.Border.Include(border);
    fmt.UsedFormattingFields.Include(uffBorder);
  }
  // The format has a single shading bit without colours, so it becomes a fixed black 50% gray
  // pattern on a transparent ground.
  if (AAlignment & 0x80) fmt.SetBackground(fsGray50, 0x000000, scTransparent);
  return fmt;
}

void TsSpreadBIFF2Reader::ReadXF(TsBIFFRecordReader& R) {
  const uint8_t* b = R.Bytes(4);
  // Formats of XF records go to the workbook when a cell uses them; the fonts
  // of BIFF2 have their colours already, so they are looked up here.
  TsCellFormat fmt = FormatOfAttributes(b[0], b[2] & 0x3F, b[3]);
  // Clears what InitFormatRecord may have set, so that the two bits of the file alone decide. For
  // b[2] = 0x45 the number format is 5 and the cell is locked, with its formulas visible.
  fmt.Protection = {};
  if (b[2] & 0x40) fmt.Protection.Include(cpLockCell);
  if (b[2] & 0x80) fmt.Protection.Include(cpHideFormulas);
  // Locked and nothing else is the normal state of a cell, so only a different combination is
  // marked as used formatting.
  if (!(fmt.Protection == TsCellProtections{cpLockCell})) fmt.UsedFormattingFields.Include(uffProtection);
  AddResolvedXF(fmt);
}

void TsSpreadBIFF2Reader::ReadFONT(TsBIFFRecordReader& R) {
  auto font = std::make_unique<TsFont>();
  // Sizes are stored in twentieths of a point: 200 means 10 pt.
  font->Size = static_cast<float>(R.Word() / 20.0);
  const uint16_t options = R.Word();
  if (options & 0x0001) font->Style.Include(fssBold);
  if (options & 0x0002) font->Style.Include(fssItalic);
  if (options & 0x0004) font->Style.Include(fssUnderline);
  if (options & 0x0008) font->Style.Include(fssStrikeOut);
  font->FontName = ReadCodePageText(R, R.Byte());
  // The plain pointer is taken before the font is moved away, because a following FONTCOLOR record
  // still has to reach it. Moving the unique_ptr does not change the address.
  FLastFont = font.get();
  AddFileFont(std::move(font));
}

void TsSpreadBIFF2Reader::ReadFONTCOLOR(TsBIFFRecordReader& R) {
  const uint16_t index = R.Word();
  // 0x7FFF stands for the automatic colour and becomes black. A colour record without a font
  // before it has no effect.
  if (FLastFont) FLastFont->Color = index == 0x7FFF ? 0 : FPalette.GetColor(index);
}

void TsSpreadBIFF2Reader::ReadFORMAT(TsBIFFRecordReader& R) {
  FNumFormatList.Add(ReadCodePageText(R, R.Byte()));
}

void TsSpreadBIFF2Reader::ReadWINDOW2(TsBIFFRecordReader& R) {
  R.Byte();  // show formulas
  // Starts from the sheet's present options, so that those this record does not carry are kept.
  TsSheetOptions options = FWorksheet->Options();
  IncludeIf(options, soShowGridLines, R.Byte() != 0);
  IncludeIf(options, soShowHeaders, R.Byte() != 0);
  IncludeIf(options, soHasFrozenPanes, R.Byte() != 0);
  FWorksheet->SetOptions(options);
}

// The height word holds twentieths of a point in its low 15 bits, and its top bit marks an
// automatic height. 0x80FF is 255 / 20 = 12.75 pt, set automatically.
void TsSpreadBIFF2Reader::ReadROW(TsBIFFRecordReader& R) {
  const uint32_t rowIndex = R.Word();
  R.Skip(4);  // first and last column
  const uint16_t heightWord = R.Word();
  R.Word();
  const bool attributes = R.Byte() != 0;
  const TsSizeUnits units = FWorkbook->Units();
  const float height =
      static_cast<float>(FWorkbook->ConvertUnits((heightWord & 0x7FFF) / 20.0, suPoints, units));
  // A row of default height without attributes needs no row entry, so GetRow is not reached for
  // it.
  if (std::fabs(height - FWorksheet->ReadDefaultRowHeight(units)) <= 0.01 && !attributes) return;
  TRow* row = FWorksheet->GetRow(rowIndex);
  row->Height = height;
  row->RowHeightType = (heightWord & 0x8000) ? rhtAuto : rhtCustom;
  row->FormatIndex = 0;
  // Seven bytes are the offset (2), the attributes (3) and the XF index (2). A shorter record
  // leaves the row with format 0.
  if (attributes && R.BytesLeft() >= 7) {
    R.Skip(2 + 3);  // offset of the cells, attributes
    row->FormatIndex = FindFormatIndexOfXF(R.Word());
  }
}

void TsSpreadBIFF2Reader::ReadCOLWIDTH(TsBIFFRecordReader& R) {
  const uint32_t first = R.Byte();
  const uint32_t last = R.Byte();
  // Widths are in 1/256 of a character: 2560 means 10 characters.
  const double millimetres = ExcelColWidthToMillimetres(*FWorkbook, R.Word() / 256.0);
  if (first > last) return;
  if (std::fabs(millimetres - FWorksheet->ReadDefaultColWidth(suMillimeters)) <= 0.001) return;
  // The counter is wider than a byte, so the loop also ends when last is 255.
  for (uint32_t c = first; c <= last; ++c)
    FWorksheet->WriteColWidth(c, static_cast<float>(millimetres), suMillimeters, cwtCustom);
}

void TsSpreadBIFF2Reader::ReadCOLUMNDEFAULT(TsBIFFRecordReader& R) {
  const uint32_t first = R.Word();
  // The end column is exclusive and is limited to the column after BIFFMaxCol, which bounds the
  // loop for any value in the file.
  const uint32_t end = std::min<uint32_t>(R.Word(), BIFFMaxCol + 1);
  if (first >= end) return;
  // Files of Excel carry one set of attributes per column; a single set stands for all.
  const bool perColumn = R.BytesLeft() >= 3 * int64_t{end - first};
  const uint8_t* attributes = R.Bytes(3);
  for (uint32_t c = first; c < end; ++c) {
    // The set of the first column was read before the loop, so reading it again would shift all
    // the others by one column.
    if (perColumn && c > first) attributes = R.Bytes(3);
    const TsCellFormat fmt = FormatOfAttributes(attributes[1] >> 6, attributes[1] & 0x3F, attributes[2]);
    FWorksheet->WriteColFormatIndex(c, FWorkbook->AddCellFormat(fmt));
  }
}

void TsSpreadBIFF2Reader::ReadDEFAULTROWHEIGHT(TsBIFFRecordReader& R) {
  // The top bit of the word is a flag and not part of the height.
  FWorksheet->WriteDefaultRowHeight(static_cast<float>((R.Word() & 0x7FFF) / 20.0), suPoints);
}

void TsSpreadBIFF2Reader::ReadPROTECT2(TsBIFFRecordReader& R) {
  TsWorksheet* sheet = FWorksheet;
  FWorksheet = nullptr;  // the record is the workbook's
  ReadPROTECT(R);
  // The sheet has to be back in place before the next line uses it. One record then sets the
  // protection of both the workbook and its only sheet.
  FWorksheet = sheet;
  FWorksheet->Protect(FWorkbook->IsProtected());
}

// The 16-bit verifier is kept as hexadecimal text, padded to four digits, and zero means no
// password. Workbook and sheet get the same value, so WritePASSWORD2 finds them matching when the
// file is saved again.
void TsSpreadBIFF2Reader::ReadPASSWORD2(TsBIFFRecordReader& R) {
  const uint16_t verifier = R.Word();
  if (verifier == 0) return;
  for (TsCryptoInfo* info : {&FWorkbook->CryptoInfo(), &FWorksheet->CryptoInfo()}) {
    InitCryptoInfo(*info);
    info->PasswordHash = Format("%.4x", verifier);
    info->Algorithm = caExcel;
  }
}

}  // namespace celvane
