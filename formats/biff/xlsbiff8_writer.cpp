// The BIFF8 writer: record order of the workbook stream, the records only
// BIFF8 writes here, text cells, the shared-string table with its CONTINUE
// splitting, and the STRING record of a formula's text result.
#include <algorithm>

#include "formats/biff/xlsbiff8.h"
#include "formats/biff/xlsstrings.h"
#include "model/dozAddress.h"
#include "model/dozClasses.h"
#include "model/dozLeftOut.h"
#include "model/dozUtils.h"
#include "model/strings/dozstrings_writers.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Measured in UTF-16 units, not UTF-8 bytes or code points: WriteLabel and WriteSST compare it
// with the length a text has in the file.
constexpr uint32_t kMaxChars = 32000;

// A run as the file stores it: the first UTF-16 unit and the file's font index.
struct TFileRun {
  uint16_t First;
  uint16_t Font;
};

// The model counts runs in code points from 1; the file in UTF-16 units from 0.
std::vector<TFileRun> FileRuns(const TsRichTextParams& ARuns, std::u16string_view AText) {
  std::vector<TFileRun> runs;
  for (const TsRichTextParam& run : ARuns) {
    // Each run counts again from the start of the text. In a text of "a", a character outside the
    // BMP and "b", a run with FirstIndex 3 steps over one unit, then over a surrogate pair, and
    // starts at unit 3, the "b". FirstIndex 1 gives unit 0.
    size_t unit = 0;
    for (int32_t point = 1; point < run.FirstIndex && unit < AText.size(); ++point)
      unit += (AText[unit] >= 0xD800 && AText[unit] <= 0xDBFF && unit + 1 < AText.size()) ? 2 : 1;
    // A run that starts behind the text has nothing to format.
    if (unit >= AText.size() || unit > 0xFFFF) break;
    // A negative font index falls back to font 0. BIFF files have no font number 4, so indexes
    // from 4 on move up by one: 3 stays 3, 4 becomes 5.
    const int32_t font = std::max(run.FontIndex, 0);
    runs.push_back({static_cast<uint16_t>(unit), static_cast<uint16_t>(font >= 4 ? font + 1 : font)});
  }
  return runs;
}

// Writes records into a byte buffer, splitting a long body into CONTINUE records.
class TContinuedRecords {
 public:
  // The methods that append do not split by themselves: callers must ask Room() first and call
  // Continue() where the format allows a break.
  explicit TContinuedRecords(uint16_t AId) { Start(AId); }
  // Counts the body of the current record only, without its four header bytes. FUsed must not pass
  // MaxBIFFRecordBody, or this unsigned difference wraps to a huge value.
  size_t Room() const { return MaxBIFFRecordBody - FUsed; }
  void Byte(uint8_t AValue) {
    FBytes.push_back(AValue);
    ++FUsed;
  }
  void Word(uint16_t AValue) {
    Byte(static_cast<uint8_t>(AValue));
    Byte(static_cast<uint8_t>(AValue >> 8));
  }
  void DWord(uint32_t AValue) {
    Word(static_cast<uint16_t>(AValue));
    Word(static_cast<uint16_t>(AValue >> 16));
  }
  void Bytes(const uint8_t* AData, size_t ACount) {
    FBytes.insert(FBytes.end(), AData, AData + ACount);
    FUsed += ACount;
  }
  // Closes the current record and opens an empty CONTINUE, so Room() is back at its full size.
  // When the break falls among the characters of a string, the caller must write the option byte
  // again as the first byte of the new body.
  void Continue() {
    Finish();
    Start(ridContinue);
  }
  void WriteTo(TStream& AStream) {
    Finish();
    AStream.WriteBuffer(FBytes.data(), static_cast<int64_t>(FBytes.size()));
  }

 private:
  // The length is not known yet, so two zero bytes hold its place until Finish. The header is
  // remembered as an offset and not as a pointer, because the vector may move its bytes while it
  // grows.
  void Start(uint16_t AId) {
    FHeader = FBytes.size();
    FBytes.push_back(static_cast<uint8_t>(AId));
    FBytes.push_back(static_cast<uint8_t>(AId >> 8));
    FBytes.push_back(0);
    FBytes.push_back(0);
    FUsed = 0;
  }
  void Finish() { StoreWordLE(FBytes.data() + FHeader + 2, static_cast<uint16_t>(FUsed)); }

  std::vector<uint8_t> FBytes;
  size_t FHeader = 0;
  size_t FUsed = 0;
};

}  // namespace

TsSpreadBIFF8Writer::TsSpreadBIFF8Writer(TsWorkbook* AWorkbook) : TsSpreadBIFFWriter(AWorkbook) {
  FDateMode = 0;
  PopulatePalette(AWorkbook);
}

TsSpreadBIFF8Writer::~TsSpreadBIFF8Writer() = default;

// The order decides who gets the slots: the built-in colors come first, then the colors used in
// the workbook, and the default colors from index 16 on only fill up what is left below 64
// entries. If the workbook already brings the count to 64, no default color is added.
void TsSpreadBIFF8Writer::PopulatePalette(TsWorkbook* AWorkbook) {
  FPalette.Clear();
  FPalette.AddBuiltinColors(true);
  FPalette.CollectFromWorkbook(AWorkbook);
  TsPalette defaults;
  defaults.AddBuiltinColors(false);
  defaults.AddExcelColors();
  for (int32_t i = 16; FPalette.Count() < 64 && i < defaults.Count(); ++i)
    FPalette.AddColor(defaults.GetColor(i));
}

// Works on FWorksheet, so it may only be called while WriteWorkbookStream has a sheet selected.
uint16_t TsSpreadBIFF8Writer::GetPrintOptions() {
  uint16_t options = TsSpreadBIFFWriter::GetPrintOptions();
  if (FWorksheet->PageLayout().Options().Contains(poCommentsAtEnd)) options |= 0x0200;
  return options;
}

// The limit applies to UTF-16 units after conversion: 255 letters of two UTF-8 bytes each are 510
// bytes here and still fit.
bool TsSpreadBIFF8Writer::RPNStringFits(std::string_view AText) {
  return UTF8ToUTF16(AText).size() <= 255;
}

// ---------------------------------------------------------------- streams

void TsSpreadBIFF8Writer::WriteToFile(const std::string& AFileName, bool AOverwriteExisting, TsStreamParams) {
  WriteCompoundFile(AFileName, AOverwriteExisting, "Workbook");
}

void TsSpreadBIFF8Writer::WriteToStream(TStream& AStream, TsStreamParams) {
  WriteCompoundStream(AStream, "Workbook");
}

void TsSpreadBIFF8Writer::WriteWorkbookStream(TStream& AStream) {
  LogLeftOut(*FWorkbook, {lokPictures, lokCharts, lokConditionalFormats});
  LogLoneCarriageReturns(*FWorkbook);
  CollectDrawings();
  CollectExternData();
  // Has to run before any cell is written: WriteSST writes the table collected here, and
  // WriteLabel later looks up the index of each long text in the same maps.
  CollectSharedStrings();

  WriteBOF(AStream, 0x0005);
  WriteCODEPAGE(AStream, "ucs2le");
  WriteWINDOWPROTECT(AStream, FWorkbook->Protection().Contains(bpLockWindows));
  WritePROTECT(AStream, FWorkbook->Protection().Contains(bpLockStructure));
  WritePASSWORD(AStream, FWorkbook->CryptoInfo());
  WriteWINDOW1(AStream);
  WriteDATEMODE(AStream);
  WriteFonts(AStream);
  WriteNumFormats(AStream);
  WritePALETTE(AStream);
  WriteXFRecords(AStream);
  WriteStyle(AStream);
  // BOUNDSHEET records stand in front of the sheets, whose positions are not known yet. Each call
  // returns where its position field lies, and the loop over the sheets fills the fields in the
  // same order.
  std::vector<int64_t> offsetFields;
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i)
    offsetFields.push_back(WriteBOUNDSHEET(AStream, FWorkbook->GetWorksheetByIndex(i)));
  WriteEXTERNBOOK(AStream);
  WriteEXTERNSHEET8(AStream);
  WriteDefinedNames8(AStream);
  WriteMsoDrawingGroup(AStream);
  WriteSST(AStream);
  WriteEOF(AStream);

  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
    // Record methods such as WriteLabel and WriteHeaderFooter read the current sheet from this
    // field, so it must be set before the first record of the sheet. It is cleared again after the
    // last sheet.
    FWorksheet = sheet;
    // Must come before the sheet's BOF: the stream still stands at the start of the substream,
    // which is the position a BOUNDSHEET record points to.
    PatchStreamPosition(AStream, offsetFields[static_cast<size_t>(i)]);

    WriteBOF(AStream, 0x0010);
    WriteIndex(AStream);
    WritePageSettings(AStream, sheet);
    WriteSHEETEXT(AStream, sheet);
    WriteSheetProtection(AStream, sheet);
    WriteDefaultColWidth(AStream, sheet);
    WriteStandardWidth(AStream, sheet);
    WriteColInfos(AStream, sheet);
    WriteDimensions(AStream, sheet);
    WriteCells(AStream, sheet);
    WriteNotes(AStream, sheet);
    WriteWINDOW2(AStream, sheet);
    WriteSCL(AStream, sheet);
    // WritePANE is evaluated as an argument, so its record lands in front of SELECTION, and its
    // result tells WriteSELECTION about the panes.
    WriteSELECTION(AStream, sheet, WritePANE(AStream, sheet, true));
    WriteHyperlinks(AStream, sheet);
    WriteMergedCells(AStream, sheet);
    WriteEOF(AStream);
  }
  FWorksheet = nullptr;
}

// ---------------------------------------------------------------- records of BIFF8

void TsSpreadBIFF8Writer::WriteBOF(TStream& AStream, uint16_t ASubstreamType) {
  TsBIFFRecordBuffer(ridBOF8)
      .Word(0x0600)
      .Word(ASubstreamType)
      .Word(0x1FD2)
      .Word(0x07CD)
      .DWord(0)
      .DWord(0)
      .WriteTo(AStream);
}

void TsSpreadBIFF8Writer::WriteEOF(TStream& AStream) {
  WriteBIFFHeader(AStream, ridEOF, 0);
}

// The returned position is that of the first DWORD of the body, behind the four header bytes: a
// record that starts at 1000 gives 1004. It must be taken before WriteTo moves the stream. The
// name is cut to 255 units because its length is stored in one byte.
int64_t TsSpreadBIFF8Writer::WriteBOUNDSHEET(TStream& AStream, const TsWorksheet* ASheet) {
  const std::u16string name = UTF8ToUTF16(ASheet->Name());
  const std::u16string_view written = std::u16string_view(name).substr(0, 255);
  const int64_t offsetField = AStream.Position() + 4;
  TsBIFFRecordBuffer rec(ridBoundSheet);
  rec.DWord(0).Byte(ASheet->Options().Contains(soHidden) ? 1 : 0).Byte(0);
  rec.Byte(static_cast<uint8_t>(written.size())).Byte(1).UTF16(written).WriteTo(AStream);
  return offsetField;
}

void TsSpreadBIFF8Writer::WriteIndex(TStream& AStream) {
  TsBIFFRecordBuffer(ridIndex).Zeros(16).WriteTo(AStream);
}

void TsSpreadBIFF8Writer::WriteStyle(TStream& AStream) {
  TsBIFFRecordBuffer(ridStyle).Word(0x8000).Byte(0).Byte(0xFF).WriteTo(AStream);
}

// The file stores the first row and column and the ones after the last. Cells in A1:C10 give rows
// 0 and 10 and columns 0 and 3; an empty sheet gives zeros throughout. In virtual mode a cell
// count of 0 does not mean an empty sheet, so the dimensions are asked for all the same.
void TsSpreadBIFF8Writer::WriteDimensions(TStream& AStream, TsWorksheet* ASheet) {
  uint32_t firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;
  const bool empty = ASheet->GetCellCount() == 0 && !FWorkbook->Options().Contains(boVirtualMode);
  if (!empty) GetSheetDimensions(ASheet, firstRow, lastRow, firstCol, lastCol);
  TsBIFFRecordBuffer rec(ridDimensions);
  rec.DWord(firstRow).DWord(empty ? 0 : lastRow + 1);
  rec.Word(static_cast<uint16_t>(firstCol)).Word(static_cast<uint16_t>(empty ? 0 : lastCol + 1)).Word(0);
  rec.WriteTo(AStream);
}

void TsSpreadBIFF8Writer::WriteWINDOW2(TStream& AStream, TsWorksheet* ASheet) {
  TsBIFFRecordBuffer(ridWindow2).Word(Window2Options(ASheet)).Zeros(12).DWord(0).WriteTo(AStream);
}

void TsSpreadBIFF8Writer::WriteSHEETEXT(TStream& AStream, TsWorksheet* ASheet) {
  if (ASheet->TabColor() == scNotDefined) return;
  TsBIFFRecordBuffer rec(ridSheetExt);
  // The body repeats the record id at its start. The DWORD 20 is the size of the whole body: 2 +
  // 10 + 4 + 2 + 2 bytes, so it must change with any field added here.
  rec.Word(ridSheetExt).Zeros(10).DWord(20).Word(PaletteIndexOfColor(ASheet->TabColor())).Word(0);
  rec.WriteTo(AStream);
}

void TsSpreadBIFF8Writer::WriteMergedCells(TStream& AStream, TsWorksheet* ASheet) {
  std::vector<TsCellRange> ranges;
  for (const TsCellRange* r : ASheet->MergedCells().GetEnumerator()) {
    // A range whose top left cell lies outside the limits is dropped; one that only reaches beyond
    // them is cut at the last row and column.
    if (!InsideLimits(r->Row1, r->Col1)) continue;
    ranges.push_back(
        {r->Row1, r->Col1, std::min<uint32_t>(r->Row2, BIFFMaxRow), std::min<uint32_t>(r->Col2, BIFFMaxCol)});
  }
  // 1026 ranges of 8 bytes and the count word make 8210 bytes, which stays below the 8224 bytes a
  // BIFF8 record body may have. 2000 ranges become one record with 1026 and one with 974.
  constexpr size_t kPerRecord = 1026;
  for (size_t start = 0; start < ranges.size(); start += kPerRecord) {
    const size_t count = std::min(kPerRecord, ranges.size() - start);
    TsBIFFRecordBuffer rec(ridMergedCells);
    rec.Word(static_cast<uint16_t>(count));
    for (size_t i = start; i < start + count; ++i) {
      const TsCellRange& r = ranges[i];
      rec.Word(static_cast<uint16_t>(r.Row1)).Word(static_cast<uint16_t>(r.Row2));
      rec.Word(static_cast<uint16_t>(r.Col1)).Word(static_cast<uint16_t>(r.Col2));
    }
    rec.WriteTo(AStream);
  }
}

void TsSpreadBIFF8Writer::WriteHeaderFooter(TStream& AStream, bool AIsHeader) {
  const TsPageLayout& layout = FWorksheet->PageLayout();
  const std::string& text = AIsHeader ? layout.GetHeaders(1) : layout.GetFooters(1);
  // An empty text writes no record at all. A longer one is cut to 255 UTF-16 units without a
  // message.
  if (text.empty()) return;
  const std::u16string wide = UTF8ToUTF16(text);
  const std::u16string_view written = std::u16string_view(wide).substr(0, 255);
  TsBIFFRecordBuffer rec(AIsHeader ? ridHeader : ridFooter);
  rec.Word(static_cast<uint16_t>(written.size())).Byte(1).UTF16(written).WriteTo(AStream);
}

// The notes go after the cells, with their drawing (WriteNotes).
void TsSpreadBIFF8Writer::WriteComment(TStream&, PCell) {}

// ---------------------------------------------------------------- text cells

void TsSpreadBIFF8Writer::WriteLabel(TStream& AStream, uint32_t ARow, uint32_t ACol, std::string_view AValue,
                                     PCell ACell) {
  // A text takes one of three ways: over 255 bytes it becomes a reference into the shared-string
  // table, a short plain ASCII text is written directly, and the rest is converted and written as
  // LABEL, or as RSTRING when it has runs. Cells outside the limits are skipped silently.
  if (!InsideLimits(ARow, ACol)) return;
  const uint16_t xf = XFOfCell(ACell);
  const TsRichTextParams& params = ACell ? FWorksheet->Cells().RichTextParams(ACell) : TsRichTextParams();
  // Counts UTF-8 bytes, exactly as CollectSharedStrings does: 255 bytes are not collected, 256
  // are. The two tests must be changed together, or texts are collected without being referenced.
  if (AValue.size() > 255) {
    uint32_t index = UINT32_MAX;
    // The address of a shared text block finds the index without building or comparing the long
    // key. SharedBlockOf has to agree first, since AValue may lie in other memory than the cell's
    // own text.
    const auto block = SharedBlockOf(FWorksheet->Cells(), ACell, AValue)
                           ? FSSTIndexOfBlock.find(AValue.data())
                           : FSSTIndexOfBlock.end();
    if (block != FSSTIndexOfBlock.end()) {
      index = block->second;
    } else {
      // CollectSharedStrings builds its keys with RichTextToKeyStr even for texts without runs, so
      // the lookup by the bare text relies on that function returning the text unchanged when
      // there are no runs. A text that is not found goes on to the unshared path below.
      const auto it =
          params.empty() ? FSSTIndex.find(AValue) : FSSTIndex.find(RichTextToKeyStr(AValue, params));
      if (it != FSSTIndex.end()) index = it->second;
    }
    if (index != UINT32_MAX) {
      // Four header bytes and a body of 10: row, column, XF and the four-byte index.
      uint8_t rec[14];
      StoreWordLE(rec, ridLabelSST);
      StoreWordLE(rec + 2, 10);
      StoreWordLE(rec + 4, static_cast<uint16_t>(ARow));
      StoreWordLE(rec + 6, static_cast<uint16_t>(ACol));
      StoreWordLE(rec + 8, xf);
      StoreDWordLE(rec + 10, index);
      AStream.WriteBuffer(rec, sizeof(rec));
      return;
    }
  }
  if (params.empty() && AValue.size() <= 255 && IsPlainASCII(AValue)) {
    // Each byte is one UTF-16 unit and no line end needs fixing.
    if (AValue.empty()) return;
    TsBIFFRecordBuffer rec(ridLabel);
    rec.Word(static_cast<uint16_t>(ARow)).Word(static_cast<uint16_t>(ACol)).Word(xf);
    rec.Word(static_cast<uint16_t>(AValue.size())).Byte(1).ASCIIAsUTF16(AValue);
    rec.WriteTo(AStream);
    return;
  }
  std::string text;
  FixLineEnding(text, AValue);
  std::u16string wide = UTF8ToUTF16(text);
  // Nothing left of a text that was not empty counts as invalid UTF-8 and raises an error with the
  // cell's address. A text that was empty from the start just writes no record.
  if (wide.empty()) {
    if (!AValue.empty())
      throw ERoDadovediradWriter(Format(rsTextNotUTF8, GetCellString(ARow, ACol, rfAllRel)));
    return;
  }
  std::vector<TFileRun> runs = FileRuns(params, wide);
  // A text that was not shared must fit into one record.
  const size_t limit = std::min<size_t>(kMaxChars, (MaxBIFFRecordBody - 11 - 4 * runs.size()) / 2);
  // The 11 bytes in the limit are row, column, XF, length, option byte and run count; each run
  // takes 4 more. With a body of 8224 bytes, two runs leave (8224 - 11 - 8) / 2 = 4102 units.
  if (wide.size() > limit) {
    wide.resize(limit);
    FWorkbook->AddErrorMsgFmt(rsTruncatedInCell, static_cast<int32_t>(limit),
                              GetCellString(ARow, ACol, rfAllRel));
    // Runs that start behind the cut must go, so they are computed again from the shortened text.
    // There can only be fewer of them, so the record still fits.
    runs = FileRuns(params, wide);
  }
  TsBIFFRecordBuffer rec(runs.empty() ? ridLabel : ridRString);
  rec.Word(static_cast<uint16_t>(ARow)).Word(static_cast<uint16_t>(ACol)).Word(xf);
  rec.Word(static_cast<uint16_t>(wide.size())).Byte(1).UTF16(wide);
  if (!runs.empty()) {
    rec.Word(static_cast<uint16_t>(runs.size()));
    for (const TFileRun& run : runs) rec.Word(run.First).Word(run.Font);
  }
  rec.WriteTo(AStream);
}

void TsSpreadBIFF8Writer::WriteSTRINGRecord(TStream& AStream, std::string_view AText) {
  std::string text;
  FixLineEnding(text, AText);
  const std::u16string wide = UTF8ToUTF16(text);
  TContinuedRecords rec(ridString);
  // The length field has 16 bits, so units beyond 65535 are dropped. An empty text still writes a
  // record, with length 0 and the option byte.
  const size_t count = std::min<size_t>(wide.size(), 0xFFFF);
  rec.Word(static_cast<uint16_t>(count));
  rec.Byte(1);
  for (size_t i = 0; i < count;) {
    if (rec.Room() < 2) {
      rec.Continue();
      rec.Byte(1);
    }
    // Only whole units go into a record. With a body of 8224 bytes the first record takes 3 bytes
    // and 4110 units and leaves one byte free; each CONTINUE takes its option byte and up to 4111
    // units.
    const size_t n = std::min(count - i, rec.Room() / 2);
    for (size_t k = 0; k < n; ++k) rec.Word(static_cast<uint16_t>(wide[i + k]));
    i += n;
  }
  rec.WriteTo(AStream);
}

// ---------------------------------------------------------------- shared strings

bool TsSpreadBIFF8Writer::SharedBlockOf(const TsCells& ACells, const TCell* ACell, std::string_view AText) {
  // Cells with runs are excluded because the same text with other runs needs its own table entry.
  // Comparing the addresses makes sure that AText is the cell's own block and not an equal copy
  // elsewhere.
  return ACell && ACell->Text().IsShared() && ACells.RichTextParams(ACell).empty() &&
         AText.data() == ACell->Text().data();
}

void TsSpreadBIFF8Writer::CollectSharedStrings() {
  FSSTIndex.clear();
  FSSTKeys.clear();
  FSSTIndexOfBlock.clear();
  FSSTTotal = 0;
  // Only the cells inside the limits are written, so only their texts are shared.
  const uint32_t lastRow = static_cast<uint32_t>(FLimitations.MaxRowCount) - 1;
  const uint32_t lastCol = static_cast<uint32_t>(FLimitations.MaxColCount) - 1;
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    const TsCells& cells = FWorkbook->GetWorksheetByIndex(i)->Cells();
    cells.VisitRect(0, 0, lastRow, lastCol, [&](const TCell* ACell) {
      if (ACell->ContentType != cctUTF8String || ACell->Text().size() < 256) return true;
      // Counts cells, while FSSTKeys counts different texts: three cells with two texts between
      // them give 3 and 2. It must stay in front of the early return, or repeated blocks would be
      // missing from the total.
      ++FSSTTotal;
      const std::string_view text = ACell->Text().View();
      const bool shared = SharedBlockOf(cells, ACell, text);
      if (shared && FSSTIndexOfBlock.count(text.data())) return true;
      std::string key = RichTextToKeyStr(text, cells.RichTextParams(ACell));
      // The index is the number of keys before this one is added, so it equals the key's place in
      // FSSTKeys, the order in which WriteSST writes. For a known text the existing entry is
      // returned, and a second block with equal text maps to the same index.
      const auto [it, added] = FSSTIndex.emplace(key, static_cast<uint32_t>(FSSTKeys.size()));
      if (added) FSSTKeys.push_back(std::move(key));
      if (shared) FSSTIndexOfBlock.emplace(text.data(), it->second);
      return true;
    });
  }
}

void TsSpreadBIFF8Writer::WriteSST(TStream& AStream) {
  if (FSSTKeys.empty()) return;
  TContinuedRecords rec(ridSST);
  rec.DWord(FSSTTotal);
  rec.DWord(static_cast<uint32_t>(FSSTKeys.size()));
  for (const std::string& key : FSSTKeys) {
    std::string raw;
    TsRichTextParams params;
    KeyStrToRichText(key, raw, params);
    std::string text;
    FixLineEnding(text, raw);
    // ASCII texts are stored with one byte per character, others with two.
    const bool ascii = IsASCII(text);
    std::u16string wide = ascii ? std::u16string() : UTF8ToUTF16(text);
    const size_t length = ascii ? text.size() : wide.size();
    if (length > kMaxChars) {
      FWorkbook->AddErrorMsgFmt(rsTruncated, static_cast<int32_t>(kMaxChars));
      if (ascii)
        text.resize(kMaxChars);
      else
        wide.resize(kMaxChars);
    }
    // From here on both kinds use the same buffer, so FileRuns and the loop below need no second
    // version. The runs are computed after the cut, which leaves out those behind it.
    if (ascii) wide.assign(text.begin(), text.end());
    const std::vector<TFileRun> runs = FileRuns(params, wide);
    const size_t charCount = wide.size();
    // The header of a string never splits; characters and runs may.
    if (rec.Room() < (runs.empty() ? 3u : 5u) + 2u) rec.Continue();
    rec.Word(static_cast<uint16_t>(charCount));
    // Bit 0 marks 16-bit characters and bit 3 a text with runs: an ASCII text with runs gets 0x08,
    // another text with runs 0x09.
    rec.Byte(static_cast<uint8_t>((ascii ? 0x00 : 0x01) | (runs.empty() ? 0 : 0x08)));
    if (!runs.empty()) rec.Word(static_cast<uint16_t>(runs.size()));
    const size_t unit = ascii ? 1 : 2;
    for (size_t i = 0; i < charCount;) {
      if (rec.Room() < unit) {
        rec.Continue();
        // After a break among the characters only the width is repeated. The run bit belongs to
        // the string's header and must not appear here.
        rec.Byte(ascii ? 0x00 : 0x01);
      }
      const size_t n = std::min(charCount - i, rec.Room() / unit);
      for (size_t k = 0; k < n; ++k) {
        if (ascii)
          rec.Byte(static_cast<uint8_t>(wide[i + k]));
        else
          rec.Word(static_cast<uint16_t>(wide[i + k]));
      }
      i += n;
    }
    for (const TFileRun& run : runs) {
      // A run is kept whole within one record. Unlike characters, runs continue without an option
      // byte; an extra one would shift the runs that follow.
      if (rec.Room() < 4) rec.Continue();
      rec.Word(run.First);
      rec.Word(run.Font);
    }
  }
  rec.WriteTo(AStream);
}

}  // namespace celvane
