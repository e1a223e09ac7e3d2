// The BIFF8 reader: content check, the two record loops, UTF-16 strings across
// CONTINUE records, the shared-string table, text cells, sheets, headers and
// footers, merged cells and tab colours.
#include <algorithm>

#include "formats/biff/dozOLEBasic.h"
#include "formats/biff/xlsbiff8.h"
#include "formats/biff/xlsstrings.h"
#include "model/dozUtils.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// ACount counts characters, so the caller must have 2 * ACount bytes at AData for wide text and
// ACount for narrow text; no bound is checked here. A narrow byte becomes the code unit of the
// same value: 0xE9 turns into U+00E9.
void AppendChars(std::u16string& AText, const uint8_t* AData, uint32_t ACount, bool AWide) {
  if (AWide)
    for (uint32_t i = 0; i < ACount; ++i) AText.push_back(static_cast<char16_t>(LoadWordLE(AData + 2 * i)));
  else
    for (uint32_t i = 0; i < ACount; ++i) AText.push_back(static_cast<char16_t>(AData[i]));
}

// The option byte and the characters of a string without runs that the
// record holds whole, as most strings are, in ARaw; for any other string
// nothing is read and the answer is false.
bool PlainStringBytes(TsBIFFRecordReader& R, uint32_t ALength, std::string_view& ARaw) {
  if (R.BytesLeft() < 1) return false;
  const uint8_t* options = R.Bytes(1);
  const size_t size = (*options & 0x01) ? 2 * size_t{ALength} : ALength;
  // Any option bit besides 0x01 announces more than bare characters, and a size above BytesLeft
  // means the text runs on into a CONTINUE. Five wide characters need 10 bytes here. Both cases
  // are left to ReadWideStringWithRuns.
  if ((*options & ~0x01) != 0 || R.BytesLeft() < static_cast<int64_t>(size)) {
    // Steps back over the option byte, because the caller's next read, ReadWideStringWithRuns,
    // starts with that byte. SeekInBody takes an offset from the start of the body, hence the
    // subtraction of BodyStart.
    R.SeekInBody(R.Position() - 1 - R.BodyStart());
    return false;
  }
  R.Skip(size);
  // The view starts at the option byte, so PlainStringToUTF8 can still see the character width. It
  // points into the reader's own bytes and must be used while this record is the current one.
  ARaw = std::string_view(reinterpret_cast<const char*>(options), size + 1);
  return true;
}

// The characters of PlainStringBytes in UTF-8, in AText. Texts of ASCII alone,
// stored in 8 or 16 bits, are copied over without a 16-bit text between.
void PlainStringToUTF8(std::string_view ARaw, uint32_t ALength, std::string& AText) {
  const bool wide = ARaw[0] & 0x01;
  const auto* data = reinterpret_cast<const uint8_t*>(ARaw.data() + 1);
  // One output byte for each character is right only for ASCII. The loops below stop at the first
  // other character, and the whole text is then converted again from its start, replacing what was
  // copied.
  AText.resize(ALength);
  uint32_t i = 0;
  if (wide)
    for (; i < ALength && data[2 * i] < 0x80 && data[2 * i + 1] == 0; ++i)
      AText[i] = static_cast<char>(data[2 * i]);
  else
    for (; i < ALength && data[i] < 0x80; ++i) AText[i] = static_cast<char>(data[i]);
  // Also the way out for an empty string, where neither loop runs.
  if (i == ALength) return;
  std::u16string text;
  AppendChars(text, data, ALength, wide);
  AText = UTF16ToUTF8(text);
}

// A run's first position counts UTF-16 units; the model counts code points.
void RunsToCodePoints(const std::u16string& AText, TsRichTextParams& ARuns) {
  // Without surrogates a unit is a code point, so the positions already fit and the counting below
  // is spared.
  if (std::none_of(AText.begin(), AText.end(), [](char16_t c) { return c >= 0xD800 && c <= 0xDFFF; })) return;
  for (TsRichTextParam& run : ARuns) {
    int32_t points = 0;
    // FirstIndex counts from 1, so FirstIndex - 1 is the number of units before the run. It is
    // held between 0 and the text length, which keeps a run that starts behind the text from
    // indexing past its end.
    const size_t units = std::min<size_t>(static_cast<size_t>(std::max(run.FirstIndex - 1, 0)), AText.size());
    // Counting all units but the low surrogates counts a pair once. In a text of one pair followed
    // by "ab", a run on "a" has FirstIndex 3: two units lie before it, one is counted, and
    // FirstIndex becomes 2.
    for (size_t i = 0; i < units; ++i)
      if (!(AText[i] >= 0xDC00 && AText[i] <= 0xDFFF)) ++points;
    run.FirstIndex = points + 1;
  }
}

}  // namespace

// Returns a reference so that RegisterBiff8Format can store the id through it. Until that has run,
// callers get -1.
TsSpreadFormatID& sfidExcel8() {
  static TsSpreadFormatID id = -1;
  return id;
}

void RegisterBiff8Format() {
  sfidExcel8() =
      RegisterSpreadFormat(sfExcel8, SpreadReaderClass<TsSpreadBIFF8Reader>(),
                           SpreadWriterClass<TsSpreadBIFF8Writer>(), "Excel 97-2003", "BIFF8", {".xls"});
}

// ---------------------------------------------------------------- set-up and content check

TsSpreadBIFF8Reader::TsSpreadBIFF8Reader(TsWorkbook* AWorkbook) : TsSpreadBIFFReader(AWorkbook) {
  PopulatePalette();
}

TsSpreadBIFF8Reader::~TsSpreadBIFF8Reader() = default;

bool TsSpreadBIFF8Reader::CheckFileFormat(TStream& AStream) {
  // The signature is tested first; the search for a workbook stream runs only on a compound file.
  return HasCompoundFileSignature(AStream) && CheckFileContents(AStream);
}

bool TsSpreadBIFF8Reader::CheckFileContents(TStream& AStream) {
  std::string name;
  return WorkbookStreamVersion(AStream, name) == 8;
}

void TsSpreadBIFF8Reader::ReadFromStream(TStream& AStream, const std::string&, TsStreamParams) {
  std::string name;
  // A stream of either name holds the records of the version its BOF gives.
  if (WorkbookStreamVersion(AStream, name) != 8) name = "Workbook";
  ReadWorkbookStream(AStream, name);
}

void TsSpreadBIFF8Reader::PopulatePalette() {
  FPalette.Clear();
  FPalette.AddBuiltinColors(false);
  FPalette.AddExcelColors();
}

// ---------------------------------------------------------------- record loops

void TsSpreadBIFF8Reader::ReadWorkbookGlobals(TsBIFFRecordReader& R) {
  // The string table and its runs belong to one workbook. Clearing FSSTRead along with them lets
  // ReadSST fill the table again when the reader is used for another read.
  FSST.clear();
  FSSTRuns.clear();
  FSSTRead = false;
  ReadRecords(R, [&](TsBIFFRecordReader& R) {
    switch (R.RecordId()) {
      case ridExternSheet:
        ReadEXTERNSHEET8(R);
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
      case ridSST:
        ReadSST(R);
        break;
      case ridSupBook:
        ReadSUPBOOK(R);
        break;
      case ridFormat:
        ReadFORMAT(R);
        break;
      default:
        ReadSharedGlobalsRecord(R);
        break;
    }
  });
  FixPaletteColors();
}

void TsSpreadBIFF8Reader::ReadWorksheet(TsBIFFRecordReader& R) {
  // Object ids of comments start again on every sheet.
  FComments.clear();
  // Reset together with FComments, so that nothing pending from the sheet before carries over into
  // this one.
  FCommentPending = false;
  ReadRecords(R, [&](TsBIFFRecordReader& R) {
    switch (R.RecordId()) {
      case ridName:
        ReadNAME(R);
        break;
      case ridNote:
        ReadNOTE8(R);
        break;
      // The string readers step into their CONTINUE records with EnterContinue while their own
      // record is being handled; this case takes those left to the loop.
      case ridContinue:
        ReadCONTINUE(R);
        break;
      case ridObj:
        ReadOBJ(R);
        break;
      case ridRString:
        ReadRSTRING(R);
        break;
      case ridMergedCells:
        ReadMERGEDCELLS(R);
        break;
      case ridLabelSST:
        ReadLABELSST(R);
        break;
      case ridTxo:
        ReadTXO(R);
        break;
      case ridHLink:
        ReadHLINK(R);
        break;
      case ridHLinkTooltip:
        ReadHLINKTOOLTIP(R);
        break;
      case ridSheetExt:
        ReadSHEETEXT(R);
        break;
      case ridCondFmt:
        // The rules are not read, only counted as content the reader leaves out.
        FUnread.Count(ukConditionalFormat);
        break;
      default:
        ReadSharedSheetRecord(R);
        break;
    }
  });
  // Both calls stand behind the loop because they work on the sheet as a whole, after its records
  // have been read.
  UnifyColWidths(FWorksheet);
  UnifyRowHeights(FWorksheet);
}

// ---------------------------------------------------------------- strings

std::u16string TsSpreadBIFF8Reader::ReadWideStringWithRuns(TsBIFFRecordReader& R, uint32_t ALength,
                                                           TsRichTextParams& ARuns) {
  // The fields come in a fixed order: option byte, run count if bit 0x08 is set, size of the extra
  // data if bit 0x04 is set, characters, runs, extra data. Both counts must be taken before the
  // first character.
  ARuns.clear();
  const uint8_t options = R.Byte();
  const uint32_t runCount = (options & 0x08) ? R.Word() : 0;
  const uint32_t extSize = (options & 0x04) ? R.DWord() : 0;
  std::u16string text;
  // The length comes from the file, so the reservation is capped by the size of the stream.
  text.reserve(std::min<uint32_t>(ALength, static_cast<uint32_t>(R.StreamSize())));
  bool wide = options & 0x01;
  for (uint32_t left = ALength;;) {
    const size_t room = static_cast<size_t>(std::max<int64_t>(R.BytesLeft(), 0));
    // Only whole characters are taken from a record. With 8 wide characters to read and 10 bytes
    // left, 5 are read here and 3 remain for the CONTINUE; if its option byte says narrow, those
    // take 3 bytes.
    const uint32_t count = std::min<uint32_t>(left, static_cast<uint32_t>(wide ? room / 2 : room));
    AppendChars(text, R.Bytes(wide ? 2 * size_t{count} : count), count, wide);
    left -= count;
    if (left == 0) break;
    // The characters go on in a CONTINUE record, which starts with its own option byte.
    R.EnterContinue(rsContinueExpected);
    wide = R.Byte() & 0x01;
  }
  for (uint32_t i = 0; i < runCount; ++i) {
    // Unlike characters, runs go on in a CONTINUE without an option byte, so none is read here.
    // The check stands before each run, as a record may end exactly behind the previous one.
    if (R.BytesLeft() <= 0) R.EnterContinue(rsContinueExpected);
    const uint16_t first = R.Word();
    const uint16_t font = R.Word();
    // The file counts positions from 0 and the model from 1. The font is still the file's index;
    // ApplyRuns translates it later.
    ARuns.push_back({first + 1, font, -1});
  }
  // The extra data is not used but must be passed over, through further CONTINUE records if need
  // be, or the next string of the SST would be read from the middle of it. With 30 bytes to skip
  // and 12 left, 12 go here and 18 in the next record.
  for (uint32_t left = extSize; left > 0;) {
    if (R.BytesLeft() <= 0) R.EnterContinue(rsContinueExpected);
    const uint32_t count = std::min<uint32_t>(left, static_cast<uint32_t>(R.BytesLeft()));
    R.Skip(count);
    left -= count;
  }
  return text;
}

std::u16string TsSpreadBIFF8Reader::ReadWideString(TsBIFFRecordReader& R, uint32_t ALength) {
  const bool wide = R.Byte() & 0x01;
  std::u16string text;
  if (wide) {
    // 16-bit text is cut where the record ends.
    const uint32_t count =
        std::min<uint32_t>(ALength, static_cast<uint32_t>(std::max<int64_t>(R.BytesLeft(), 0) / 2));
    AppendChars(text, R.Bytes(2 * size_t{count}), count, true);
    return text;
  }
  for (uint32_t left = ALength;;) {
    const uint32_t count =
        std::min<uint32_t>(left, static_cast<uint32_t>(std::max<int64_t>(R.BytesLeft(), 0)));
    AppendChars(text, R.Bytes(count), count, false);
    left -= count;
    if (left == 0) break;
    R.EnterContinue(rsContinueNotFound);
    // The CONTINUE opens with an option byte of its own, which must not end up in the text.
    R.Byte();
  }
  return text;
}

std::string TsSpreadBIFF8Reader::ReadWideStringWithLength(TsBIFFRecordReader& R, bool AByteLength) {
  const uint32_t length = AByteLength ? R.Byte() : R.Word();
  TsRichTextParams runs;
  // The runs are read to satisfy the shared method and then dropped: callers get plain text.
  return UTF16ToUTF8(ReadWideStringWithRuns(R, length, runs));
}

void TsSpreadBIFF8Reader::ReadSST(TsBIFFRecordReader& R) {
  // The first SST record of the globals wins; a further one would append its strings and shift no
  // index, but is ignored.
  if (FSSTRead) return;
  FSSTRead = true;
  R.DWord();  // total count of the cells that use the table
  const uint32_t unique = R.DWord();
  TsRichTextParams runs;
  for (uint32_t i = 0; i < unique; ++i) {
    // A string that ended with its record makes the next one start behind the CONTINUE header.
    if (R.BytesLeft() <= 0) {
      // A table that ends early keeps the strings read so far instead of raising an error.
      // ReadLABELSST deals with the indices that then have no string.
      if (R.PeekNextId() != ridContinue) break;
      R.EnterContinue("[TsSpreadBIFF8Reader.ReadSST] Expected CONTINUE record not found.");
    }
    const uint32_t length = R.Word();
    if (std::string_view raw; PlainStringBytes(R, length, raw)) {
      PlainStringToUTF8(raw, length, FLabelText);
      FSST.push_back(TsCellText::Shared(FLabelText));
      continue;
    }
    const std::u16string text = ReadWideStringWithRuns(R, length, runs);
    if (!runs.empty()) {
      RunsToCodePoints(text, runs);
      // The key is the index this string is about to get, so this must come before the push_back.
      // Strings without runs have no entry.
      FSSTRuns[static_cast<uint32_t>(FSST.size())] = runs;
    }
    FSST.push_back(TsCellText::Shared(UTF16ToUTF8(text)));
  }
}

// ---------------------------------------------------------------- text cells

int32_t TsSpreadBIFF8Reader::RunFontIndex(int32_t AFileFontIndex) {
  const int32_t index = FindWorkbookFontIndex(static_cast<uint32_t>(std::max(AFileFontIndex, 0)));
  // A font the workbook does not have falls back to font 0, so the run itself is kept.
  return index < 0 ? 0 : index;
}

void TsSpreadBIFF8Reader::ApplyRuns(PCell ACell, const TsRichTextParams& ARuns) {
  if (ARuns.empty() || ACell->ContentType != cctUTF8String) return;
  // A copy is changed, since the runs in FSSTRuns serve all cells with the same string.
  // Translating them in place would translate their font indices again for the next cell.
  TsRichTextParams runs = ARuns;
  for (TsRichTextParam& run : runs) {
    run.FontIndex = RunFontIndex(run.FontIndex);
    run.ExtraIndex = -1;
  }
  FWorksheet->Cells().SetRichTextParams(*ACell, std::move(runs));
}

void TsSpreadBIFF8Reader::ReadLabel(TsBIFFRecordReader& R) {
  uint32_t row, col, xf;
  ReadRowColXF(R, row, col, xf);
  const uint32_t length = R.Word();
  if (std::string_view raw; PlainStringBytes(R, length, raw)) {
    StoreCell(row, col, xf, [&](PCell ACell) {
      // WriteLabelText receives the raw bytes, option byte included, and a function that makes the
      // UTF-8 text when called, so the conversion is done on demand.
      WriteLabelText(ACell, raw, [&] {
        PlainStringToUTF8(raw, length, FLabelText);
        return std::string_view(FLabelText);
      });
    });
    return;
  }
  TsRichTextParams runs;
  const std::u16string text = ReadWideStringWithRuns(R, length, runs);
  RunsToCodePoints(text, runs);
  StoreCell(row, col, xf, [&](PCell ACell) {
    FWorksheet->WriteText(ACell, UTF16ToUTF8(text));
    // Must follow WriteText, because ApplyRuns does nothing unless the cell already holds text.
    ApplyRuns(ACell, runs);
  });
}

void TsSpreadBIFF8Reader::ReadLABELSST(TsBIFFRecordReader& R) {
  uint32_t row, col, xf;
  ReadRowColXF(R, row, col, xf);
  const uint32_t index = R.DWord();
  StoreCell(row, col, xf, [&](PCell ACell) {
    if (index >= FSST.size()) {
      // The message names the last valid index, 2 for a table of 3 strings. The signed cast makes
      // this -1 for an empty table instead of a huge number.
      FWorkbook->AddErrorMsgFmt(rsSSTIndexOutOfRange, index, static_cast<int64_t>(FSST.size()) - 1);
      FWorksheet->WriteBlank(ACell);
      return;
    }
    FWorksheet->WriteText(ACell, FSST[index]);
    if (!FSSTRuns.empty())
      if (const auto it = FSSTRuns.find(index); it != FSSTRuns.end()) ApplyRuns(ACell, it->second);
  });
}

void TsSpreadBIFF8Reader::ReadRSTRING(TsBIFFRecordReader& R) {
  uint32_t row, col, xf;
  ReadRowColXF(R, row, col, xf);
  const uint32_t length = R.Word();
  const std::u16string text = ReadWideString(R, length);
  const uint32_t count = std::min<uint32_t>(R.Word(), static_cast<uint32_t>(R.BytesLeft() / 4));
  TsRichTextParams runs;
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t first = R.Word();
    const uint16_t font = R.Word();
    runs.push_back({first + 1, font, -1});
  }
  RunsToCodePoints(text, runs);
  StoreCell(row, col, xf, [&](PCell ACell) {
    FWorksheet->WriteText(ACell, UTF16ToUTF8(text));
    ApplyRuns(ACell, runs);
  });
}

void TsSpreadBIFF8Reader::ReadSTRING(TsBIFFRecordReader& R) {
  // The record holds a text but no row or column, so the cell has to be known from an earlier
  // record.
  StorePendingText(ReadWideStringWithLength(R, false));
}

// ---------------------------------------------------------------- sheets

void TsSpreadBIFF8Reader::ReadBOUNDSHEET(TsBIFFRecordReader& R) {
  R.DWord();  // stream offset: the sheets are matched by their order
  const uint8_t visibility = R.Byte();
  const uint8_t type = R.Byte();
  const uint32_t length = R.Byte();
  TsRichTextParams runs;
  // Any visibility but 0 is passed on as one flag, so the values 1 and 2 are not told apart.
  AddSheetOfFile(UTF16ToUTF8(ReadWideStringWithRuns(R, length, runs)), type, visibility != 0);
}

void TsSpreadBIFF8Reader::ReadHeaderFooter(TsBIFFRecordReader& R, bool AIsHeader) {
  // An empty body has not even a length word to read. Here, as with length 0 below, the page
  // layout stays as it is.
  if (R.RecordSize() == 0) return;
  const uint32_t length = R.Word();
  if (length == 0) return;
  TsRichTextParams runs;
  const std::string text = UTF16ToUTF8(ReadWideStringWithRuns(R, length, runs));
  if (AIsHeader)
    FWorksheet->PageLayout().SetHeaders(1, text);
  else
    FWorksheet->PageLayout().SetFooters(1, text);
}

void TsSpreadBIFF8Reader::ReadMERGEDCELLS(TsBIFFRecordReader& R) {
  const uint32_t count = std::min<uint32_t>(R.Word(), static_cast<uint32_t>(R.BytesLeft() / 8));
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t row1 = R.Word();
    const uint32_t row2 = R.Word();
    const uint32_t col1 = R.Word();
    const uint32_t col2 = std::min<uint32_t>(R.Word(), BIFFMaxCol);
    // Because col2 is cut to BIFFMaxCol, this also drops a range that begins beyond the last
    // column, besides one whose ends are reversed.
    if (row1 > row2 || col1 > col2) continue;
    FWorksheet->MergeCells(row1, col1, row2, col2);
  }
}

void TsSpreadBIFF8Reader::ReadSHEETEXT(TsBIFFRecordReader& R) {
  // The body repeats the record id in its first word; a record where it differs is ignored.
  if (R.Word() != ridSheetExt) return;
  // Together with the id word this leads to offset 16 of the body, where the colour's index into
  // FPalette stands.
  R.Skip(14);
  FWorksheet->SetTabColor(FPalette.GetColor(R.Word()));
}

}  // namespace celvane
