// The BIFF5 reader: content check, the two record loops and the records whose
// BIFF5 layout is its own (8-bit texts in the workbook's code page).
#include <algorithm>

#include "formats/biff/xlsbiff5.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// Entries 16 .. 63 of the BIFF5 default palette, $RRGGBB; 0 .. 15 are the
// built-in colours twice.
constexpr TsColor Biff5DefaultColors[48] = {
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,  //
    0x8080FF, 0x802060, 0xFFFFC0, 0xA0E0F0, 0x600080, 0xFF8080, 0x0080C0, 0xC0C0FF,  //
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,  //
    0x00CFFF, 0x69FFFF, 0xE0FFE0, 0xFFFF80, 0xA6CAF0, 0xDD9CB3, 0xB38FEE, 0xE3E3E3,  //
    0x2A6FF9, 0x3FB8CD, 0x488436, 0x958C41, 0x8E5E42, 0xA0627A, 0x624FAC, 0x969696,  //
    0x1D2FBE, 0x286676, 0x004500, 0x453E01, 0x6A2813, 0x85396A, 0x4A3285, 0x424242};

// An index below 64 stays a palette reference, so it needs no final palette while XF records are
// still being read. The 7-bit colour fields can also hold 64 to 127, which lie outside the palette
// and become plain 0, black.
TsColor PaletteFlagged(uint32_t AIndex) {
  return AIndex < 64 ? SetAsPaletteIndex(static_cast<int32_t>(AIndex)) : 0;
}

}  // namespace

// Holds -1 until RegisterBiff5Format stores the id from the registry.
TsSpreadFormatID& sfidExcel5() {
  static TsSpreadFormatID id = -1;
  return id;
}

// One settings object for the process. A writer copies the date mode and code page in its
// constructor, so a later change reaches only writers created after it.
TExcel5Settings& Excel5Settings() {
  static TExcel5Settings settings;
  return settings;
}

void RegisterBiff5Format() {
  Excel5Settings().CodePage = SystemCodePage();
  sfidExcel5() = RegisterSpreadFormat(sfExcel5, SpreadReaderClass<TsSpreadBIFF5Reader>(),
                                      SpreadWriterClass<TsSpreadBIFF5Writer>(), "Excel 5", "BIFF5", {".xls"});
}

// The default palette as BIFF5 files assume it.
void AddBiff5DefaultColors(TsPalette& APalette) {
  // Order is index here: the first table colour has to land at palette index 16. The table repeats
  // values, such as 0x800000 for 16 and again for 37, and each repeat needs its own slot or the
  // later indices would shift.
  APalette.AddBuiltinColors(true);
  for (TsColor color : Biff5DefaultColors) APalette.AddColor(color, true);
}

// ---------------------------------------------------------------- set-up and content check

TsSpreadBIFF5Reader::TsSpreadBIFF5Reader(TsWorkbook* AWorkbook) : TsSpreadBIFFReader(AWorkbook) {
  // Fills in the defaults at once, so colour indices have a meaning even in a file without a
  // palette record of its own.
  PopulatePalette();
}

// The signature is tested first, so the stream is searched for a workbook only when it is a
// compound file.
bool TsSpreadBIFF5Reader::CheckFileFormat(TStream& AStream) {
  return HasCompoundFileSignature(AStream) && CheckFileContents(AStream);
}

bool TsSpreadBIFF5Reader::CheckFileContents(TStream& AStream) {
  std::string name;
  return WorkbookStreamVersion(AStream, name) == 5;
}

void TsSpreadBIFF5Reader::ReadFromStream(TStream& AStream, const std::string&, TsStreamParams) {
  std::string name;
  // A stream of either name holds the records of the version its BOF gives.
  if (WorkbookStreamVersion(AStream, name) != 5) name = "Book";
  ReadWorkbookStream(AStream, name);
}

void TsSpreadBIFF5Reader::PopulatePalette() {
  FPalette.Clear();
  AddBiff5DefaultColors(FPalette);
}

// ---------------------------------------------------------------- record loops

void TsSpreadBIFF5Reader::ReadWorkbookGlobals(TsBIFFRecordReader& R) {
  // Only records with a BIFF5 layout of their own are picked out here; any other id goes to the
  // shared handler. A record type whose layout differs between versions must get a case here, or
  // it would be read with the shared layout.
  ReadRecords(R, [&](TsBIFFRecordReader& R) {
    switch (R.RecordId()) {
      case ridExternCount:
        ReadEXTERNCOUNT(R);
        break;
      case ridExternSheet:
        ReadEXTERNSHEET(R);
        break;
      case ridName:
        ReadNAME(R);
        break;
      case ridFont:
        ReadFONT(R);
        break;
      case ridBoundSheet:
        ReadBOUNDSHEET(R);
        break;
      case ridXF:
        ReadXF(R);
        break;
      case ridFormat:
        ReadFORMAT(R);
        break;
      default:
        ReadSharedGlobalsRecord(R);
        break;
    }
  });
  // Runs after the whole loop, because XF and font records hold palette indices and the palette
  // can be changed by any globals record before the end.
  FixPaletteColors();
}

void TsSpreadBIFF5Reader::ReadWorksheet(TsBIFFRecordReader& R) {
  ReadRecords(R, [&](TsBIFFRecordReader& R) {
    // External sheet records occur here as well as in the globals, since each BIFF5 sheet keeps
    // its own list. ReadRPNSheetIndex looks references up in the list of the current sheet.
    switch (R.RecordId()) {
      case ridExternCount:
        ReadEXTERNCOUNT(R);
        break;
      case ridExternSheet:
        ReadEXTERNSHEET(R);
        break;
      case ridNote:
        ReadNOTE(R);
        break;
      case ridRString:
        ReadRSTRING(R);
        break;
      default:
        ReadSharedSheetRecord(R);
        break;
    }
  });
  // Column widths and row heights can be compared only once all records of the sheet are in.
  UnifyColWidths(FWorksheet);
  UnifyRowHeights(FWorksheet);
}

// ---------------------------------------------------------------- records

void TsSpreadBIFF5Reader::ReadBOUNDSHEET(TsBIFFRecordReader& R) {
  R.DWord();  // stream position: the sheets are matched by their order
  // Each field is read in its own statement, since every read moves the cursor and C++ leaves the
  // evaluation order of call arguments open. Any nonzero visibility counts as hidden.
  const uint8_t visibility = R.Byte();
  const uint8_t type = R.Byte();
  const uint8_t length = R.Byte();
  AddSheetOfFile(ReadCodePageText(R, length), type, visibility != 0);
}

void TsSpreadBIFF5Reader::ReadFONT(TsBIFFRecordReader& R) {
  auto font = std::make_unique<TsFont>();
  // The fixed fields come before the length byte of the name, so this call has to move the cursor
  // past them first.
  ReadFontFields(R, *font);
  font->FontName = ReadCodePageText(R, R.Byte());
  AddFileFont(std::move(font));
}

void TsSpreadBIFF5Reader::ReadFORMAT(TsBIFFRecordReader& R) {
  const uint32_t index = R.Word();
  const std::string text = ReadCodePageText(R, R.Byte());
  SetFileNumFormat(index, text);
}

void TsSpreadBIFF5Reader::ReadXF(TsBIFFRecordReader& R) {
  // The whole fixed body is fetched at once and decoded by offset, so the order of the decoding
  // steps below is free. WriteXF writes the same 16 bytes.
  const uint8_t* b = R.Bytes(16);
  const uint16_t fontIndex = LoadWordLE(b);
  const uint16_t formatIndex = LoadWordLE(b + 2);
  const uint16_t typeProt = LoadWordLE(b + 4);
  const uint8_t align = b[6];
  const uint8_t orientation = b[7];
  const uint32_t word1 = LoadDWordLE(b + 8);
  const uint32_t word2 = LoadDWordLE(b + 12);

  TsCellFormat fmt;
  InitFormatRecord(fmt);
  ApplyXFNumberFormat(fmt, formatIndex);

  // The byte packs horizontal alignment in bits 0 to 2, wrapping in bit 3 and vertical alignment
  // in bits 4 to 6. For example 0x2A gives horizontal code 2, wrapping on and vertical code 2. A
  // horizontal code that is not recognised leaves the field marked as unused.
  if (HorAlignmentOfCode(align & 0x07, 5, fmt.HorAlignment)) fmt.UsedFormattingFields.Include(uffHorAlign);
  fmt.VertAlignment = VertAlignmentOfCode((align >> 4) & 0x07);
  if (fmt.VertAlignment != vaDefault) fmt.UsedFormattingFields.Include(uffVertAlign);
  if (align & 0x08) fmt.UsedFormattingFields.Include(uffWordWrap);
  static constexpr TsTextRotation kRotation[] = {trHorizontal, rtStacked, rt90DegreeCounterClockwiseRotation,
                                                 rt90DegreeClockwiseRotation};
  // The mask keeps the index inside the four entries, whose order must match OrientationCode in
  // the writer.
  fmt.TextRotation = kRotation[orientation & 0x03];
  if (fmt.TextRotation != trHorizontal) fmt.UsedFormattingFields.Include(uffTextRotation);

  struct TLine {
    TsCellBorder Border;
    uint32_t Code;
    uint32_t Color;
  };
  // The bottom line sits in the first double word and the other three in the second. With word1 at
  // 0x10400000 the bottom line has code 1 and colour 8.
  const TLine lines[] = {{cbSouth, (word1 >> 22) & 0x07, (word1 >> 25) & 0x7F},
                         {cbNorth, word2 & 0x07, (word2 >> 9) & 0x7F},
                         {cbWest, (word2 >> 3) & 0x07, (word2 >> 16) & 0x7F},
                         {cbEast, (word2 >> 6) & 0x07, (word2 >> 23) & 0x7F}};
  for (const TLine& line : lines) {
    // The colour is kept even for a side without a line. Code 0 means no line, so codes 1 to 7
    // become line styles 0 to 6.
    fmt.BorderStyles[line.Border].Color = PaletteFlagged(line.Color);
    if (line.Code == 0) continue;
    fmt.Border.Include(line.Border);
    fmt.BorderStyles[line.Border].LineStyle = static_cast<TsLineStyle>(line.Code - 1);
    fmt.UsedFormattingFields.Include(uffBorder);
  }

  TsFillStyle style;
  if (FillStyleOfPatternCode(static_cast<uint8_t>((word1 >> 16) & 0x3F), style)) {
    const uint32_t pattern = word1 & 0x7F;
    const uint32_t background = (word1 >> 7) & 0x7F;
    fmt.Background.Style = style;
    // 64 and 65 are the system text and background colours, not palette entries. A word1 of
    // 0x120C0 has pattern code 1, foreground 64 and background 65, which gives black on
    // transparent.
    fmt.Background.FgColor = pattern == 64 ? 0 : PaletteFlagged(pattern);
    fmt.Background.BgColor = background == 65 ? scTransparent : PaletteFlagged(background);
    fmt.UsedFormattingFields.Include(uffBackground);
  }

  ApplyXFProtection(fmt, typeProt);
  // Every XF record is added, even one with nothing set, because cells name their XF by its
  // position in the file.
  AddXF(fmt, fontIndex);
}

void TsSpreadBIFF5Reader::ReadNAME(TsBIFFRecordReader& R) {
  const uint16_t options = R.Word();
  R.Byte();  // keyboard shortcut
  const uint8_t nameLength = R.Byte();
  const uint32_t formulaSize = R.Word();
  R.Word();  // external-sheet index
  const uint16_t sheetWord = R.Word();
  R.Skip(4);
  // The fixed part ends after 14 bytes. Once the name is read, the cursor stands at the formula,
  // where AddDefinedName takes over.
  const std::string name = ReadCodePageText(R, nameLength);
  AddDefinedName(R, name, formulaSize, sheetWord, options);
}

void TsSpreadBIFF5Reader::ReadLabel(TsBIFFRecordReader& R) {
  uint32_t row, col, xf;
  ReadRowColXF(R, row, col, xf);
  const uint16_t length = R.Word();
  const char* bytes = reinterpret_cast<const char*>(R.Bytes(length));
  // The view points into the record and the lambdas capture locals by reference, so the cell has
  // to be filled before this method returns. Conversion is handed over as a callback and runs only
  // if WriteLabelText asks for it.
  StoreCell(row, col, xf, [&](PCell ACell) {
    const std::string_view raw(bytes, length);
    WriteLabelText(ACell, raw, [&] { return CodePageTextView(raw); });
  });
}

void TsSpreadBIFF5Reader::ReadRSTRING(TsBIFFRecordReader& R) {
  uint32_t row, col, xf;
  ReadRowColXF(R, row, col, xf);
  const std::string text = ReadCodePageText(R, R.Word());
  // A record that ends right after its text has no runs.
  const uint32_t count =
      R.BytesLeft() > 0 ? std::min<uint32_t>(R.Byte(), static_cast<uint32_t>(R.BytesLeft() / 2)) : 0;
  TsRichTextParams runs;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t first = R.Byte();
    const int32_t font = FindWorkbookFontIndex(R.Byte());
    // File positions start at 0 and run positions at 1, so a stored 3 becomes 4. A font that is
    // not found falls back to font 0.
    runs.push_back({first + 1, font < 0 ? 0 : font, -1});
  }
  StoreCell(row, col, xf, [&](PCell ACell) {
    // The text goes in first, and runs are attached only if the cell then really holds text.
    FWorksheet->WriteText(ACell, text);
    if (!runs.empty() && ACell->ContentType == cctUTF8String)
      FWorksheet->Cells().SetRichTextParams(*ACell, runs);
  });
}

void TsSpreadBIFF5Reader::ReadSTRING(TsBIFFRecordReader& R) {
  // The record carries no cell address: the text belongs to the formula read before it.
  const std::string text = ReadCodePageText(R, R.Word());
  StorePendingText(text);
}

void TsSpreadBIFF5Reader::ReadRPNSheetIndex(TsBIFFRecordReader& R, std::string& ADocument, int32_t& ASheet1,
                                            int32_t& ASheet2) {
  // A negative value means a sheet of this workbook, any other value a 1-based entry of the
  // external sheet list. Both branches consume 14 bytes in all, 2 + 8 + 2 + 2 or 2 + 12, so the
  // token after the reference is read from the right place.
  const int16_t extern_ = R.SmallInt();
  ADocument.clear();
  ASheet1 = -1;
  ASheet2 = -1;
  if (extern_ < 0) {
    R.Skip(8);
    ASheet1 = WorkbookSheetIndex(R.SmallInt());
    ASheet2 = WorkbookSheetIndex(R.SmallInt());
    return;
  }
  R.Skip(12);
  // Another workbook's sheet; without its name the reference is refused all the same.
  const TsBIFFExternSheetList* links = FLinkLists.GetLocalLinks(FWorksheet);
  const TsBIFFExternSheet* entry = links ? links->Item(extern_ - 1) : nullptr;
  ADocument = entry && !entry->SheetName.empty() ? entry->SheetName : std::string("?");
}

}  // namespace celvane
