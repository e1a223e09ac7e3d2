// The common BIFF reader: set-up, the reading order of the substreams, the
// XF, font and palette lookups, and the cell records.
#include "formats/biff/xlscommon_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "formats/biff/dozOLEBasic.h"
#include "formats/biff/xlscommon_docprops.h"
#include "formats/biff/xlsstrings.h"
#include "formula/dozExprErrors.h"
#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozClasses.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "model/strings/dozstrings_io.h"
#include "runtime/CounterScope.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/MappedFile.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// All of a memory stream; empty for any other stream.
std::string_view MemoryStreamBytes(TStream& AStream) {
  // The view borrows the stream's own buffer and copies nothing, so it holds only as long as the
  // stream lives and its content is left alone. An empty result also stands for a stream of
  // another class.
  auto* memory = dynamic_cast<TMemoryStream*>(&AStream);
  if (!memory) return {};
  return {reinterpret_cast<const char*>(memory->Memory()), static_cast<size_t>(memory->Size())};
}

// The slot of a label among the recent ones: its length and eight of its
// 8-byte words, spread over it from the first to the last. Hashing every byte
// of each long label cost more than the sharing saved; labels that differ only
// between the words meet in one slot, where the full comparison tells them apart.
uint64_t LabelHash(std::string_view ALabel) {
  constexpr int kWords = 8;
  // A label shorter than 8 bytes would make this subtraction wrap round; RecentLabelSlot keeps
  // such labels out through kSharedLabelSize. For a label of 50 bytes the span is 42 and the words
  // start at 0, 6, 12 and so on to 42, so the last one ends with the label.
  const size_t span = ALabel.size() - sizeof(uint64_t);
  uint64_t h = ALabel.size() * 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < kWords; ++i) {
    uint64_t word;
    // Copied with memcpy since the offsets need not be multiples of 8, and a direct 64-bit read
    // there would not be allowed everywhere. Words of a short label overlap, which does no harm.
    std::memcpy(&word, ALabel.data() + span * static_cast<size_t>(i) / (kWords - 1), sizeof word);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    // A multiplication carries only upwards, so the low bits would depend on the low bits of the
    // words alone. Folding the upper half down lets the slot number, a remainder of the hash,
    // depend on whole words.
    h ^= h >> 32;
  }
  return h;
}

}  // namespace

// ---------------------------------------------------------------- names and links

const TsFormulaElement* TsBIFFDefinedName::SingleReference() const {
  // Null for a formula of more than one element, for one of another kind and for a reference whose
  // sheet is negative. The pointer leads into Formula and ends with it.
  if (Formula.size() != 1) return nullptr;
  const TsFormulaElement& e = Formula[0];
  if (e.Kind != fekCellRef3d && e.Kind != fekCell3d && e.Kind != fekCellRange3d) return nullptr;
  return e.Sheet >= 0 ? &e : nullptr;
}

bool TsBIFFDefinedName::IsRefError() const {
  return Formula.size() == 1 && Formula[0].Kind == fekErr && Formula[0].IntData == errIllegalRef;
}

// Collects the areas in the order of the formula's elements and passes over the others, so a print
// area made of two areas gives two entries, whatever joins them.
std::vector<TsCellRange3d> TsBIFFDefinedName::GetRanges() const {
  std::vector<TsCellRange3d> result;
  for (const TsFormulaElement& e : Formula) {
    TsCellRange3d r;
    if (e.Kind == fekCellRef3d) {
      // A single cell has no second corner: UINT32_MAX in Row2 and Col2 marks that.
      // ApplyPrintRanges puts the first corner in its place, ApplyPrintTitles leaves such an entry
      // out.
      r.Row1 = static_cast<uint32_t>(e.Row);
      r.Col1 = static_cast<uint32_t>(e.Col);
      r.Row2 = UINT32_MAX;
      r.Col2 = UINT32_MAX;
      r.Sheet1 = e.Sheet;
      r.Sheet2 = -1;
    } else if (e.Kind == fekCellRange3d) {
      r.Row1 = static_cast<uint32_t>(e.Row);
      r.Col1 = static_cast<uint32_t>(e.Col);
      r.Row2 = static_cast<uint32_t>(e.Row2);
      r.Col2 = static_cast<uint32_t>(e.Col2);
      r.Sheet1 = e.Sheet;
      r.Sheet2 = e.Sheet2;
    } else {
      continue;
    }
    result.push_back(r);
  }
  return result;
}

// A name that is in the list already keeps its index and the kind it was first added with; AKind
// counts only for a new name.
int32_t TsBIFFExternSheetList::AddSheet(const std::string& AName, int32_t AKind) {
  const int32_t index = IndexOfName(AName);
  if (index >= 0) return index;
  FItems.push_back({AName, AKind});
  return Count() - 1;
}

int32_t TsBIFFExternSheetList::IndexOfName(const std::string& AName) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].SheetName == AName) return static_cast<int32_t>(i);
  return -1;
}

// An index from the file may be out of range, which gives null. The pointer leads into the list
// itself, so ask for it again after AddSheet instead of keeping it.
const TsBIFFExternSheet* TsBIFFExternSheetList::Item(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? &FItems[static_cast<size_t>(AIndex)] : nullptr;
}

// Null until Add has made an entry for the sheet. Sheets are compared by address, not by name.
TsBIFFExternSheetList* TsBIFFLinkLists::GetLocalLinks(const TsWorksheet* AWorksheet) {
  for (const auto& item : FItems)
    if (item->Worksheet == AWorksheet) return &item->Sheets;
  return nullptr;
}

// Each entry is allocated on its own, so the reference returned stays good when the list grows.
// Nothing checks for a second entry of the same sheet; GetLocalLinks would go on giving the first.
TsBIFFLinkListItem& TsBIFFLinkLists::Add(TsWorksheet* AWorksheet) {
  FItems.push_back(std::make_unique<TsBIFFLinkListItem>());
  FItems.back()->Worksheet = AWorksheet;
  return *FItems.back();
}

// ---------------------------------------------------------------- set-up

TsSpreadBIFFReader::TsSpreadBIFFReader(TsWorkbook* AWorkbook)
    : TsCustomSpreadReader(AWorkbook), FXFList(std::make_unique<TsCellFormatList>(true)) {
  // The version's palette comes with its own PopulatePalette, which a
  // constructor cannot reach; the version's constructor calls it.
  FLimitations = BIFFLimitations();
}

TsSpreadBIFFReader::~TsSpreadBIFFReader() = default;

// Looks at the start of the stream wherever the caller stands and puts the position back, so the
// check can come before any reading. A stream of fewer than 8 bytes is no compound file.
bool TsSpreadBIFFReader::HasCompoundFileSignature(TStream& AStream) {
  static constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  const int64_t pos = AStream.Position();
  uint8_t bytes[8] = {};
  AStream.SetPosition(0);
  const bool ok = AStream.Read(bytes, 8) == 8 && std::equal(bytes, bytes + 8, kSignature);
  AStream.SetPosition(pos);
  return ok;
}

// Answers false for a damaged compound file too: an Exception from its structures ends the search
// without reaching the caller, and the position is put back either way.
bool TsSpreadBIFFReader::CompoundFileHasStream(TStream& AStream, const std::string& AName) {
  const int64_t pos = AStream.Position();
  bool found = false;
  try {
    AStream.SetPosition(0);
    TVirtualLayer_OLE layer(&AStream);
    if (layer.Initialize()) {
      // Entry 0 of a compound file's directory is the root storage, so a stream has to lie above
      // it. The type check keeps out a storage that has the name asked for.
      const int32_t entry = layer.FindEntry("/" + AName);
      found = entry > 0 && layer.Directory()[static_cast<size_t>(entry)].ObjectType == OLE_TYPE_STREAM;
    }
  } catch (const Exception&) {
    found = false;
  }
  AStream.SetPosition(pos);
  return found;
}

// Gives 8 or 5 with the stream's name in AName, or 0 with an empty name when the file has neither
// stream or is no compound file. The first name found decides, even if its records cannot be read.
int32_t TsSpreadBIFFReader::WorkbookStreamVersion(TStream& AStream, std::string& AName) {
  const int64_t pos = AStream.Position();
  int32_t version = 0;
  AName.clear();
  try {
    AStream.SetPosition(0);
    TVirtualLayer_OLE layer(&AStream);
    if (layer.Initialize()) {
      // Files of both versions at once hold the BIFF8 stream as "Workbook".
      for (const char* name : {"Workbook", "Book"}) {
        const int32_t entry = layer.FindEntry(std::string("/") + name);
        if (entry <= 0 || layer.Directory()[static_cast<size_t>(entry)].ObjectType != OLE_TYPE_STREAM)
          continue;
        // Set before the stream is opened: the handler below takes an empty AName as a sign that
        // the compound file itself failed, and a filled one as a sign that only this stream did.
        AName = name;
        version = AName == "Book" ? 5 : 8;
        // The name is only a hint: writers put BIFF8 records into a stream named "Book" too.
        uint8_t bof[6] = {};
        std::unique_ptr<TVirtualLayer_Stream> stream = layer.OpenStream("/" + AName, fmOpenRead);
        // The first record must be a BOF: id in bytes 0 and 1, size in 2 and 3, version in 4 and
        // 5, low byte first. The bytes 09 08 10 00 00 06 thus give 0x0600 and version 8. With any
        // other start or version the guess from the name stands.
        if (stream->Read(bof, 6) == 6 && LoadWordLE(bof) == 0x0809) {
          const uint16_t biff = LoadWordLE(bof + 4);
          if (biff == 0x0600) version = 8;
          if (biff == 0x0500) version = 5;
        }
        break;
      }
    }
  } catch (const Exception& e) {
    // A stream the check cannot open is left to the reader its name suggests, which names the damage;
    // a compound file whose own structures are damaged is refused with what is wrong with them.
    if (AName.empty()) {
      // The throw passes by the line at the end that puts the position back, so it is done here as
      // well.
      AStream.SetPosition(pos);
      throw ERoDadovediradReader(Format(rsCompoundFileDamaged, e.what()));
    }
  }
  AStream.SetPosition(pos);
  return version;
}

// The result is a list of views, not of copies. AStream, ACopy and the mapped file must all stay
// as they are until the last record has been read from the pieces.
std::vector<std::string_view> TsSpreadBIFFReader::ReadCompoundFileStream(TStream& AStream,
                                                                         TMemoryStream& ACopy,
                                                                         const std::string& AName) {
  if (!CompoundFileHasStream(AStream, AName)) {
    // An .xlsx or .ods renamed .xls is common enough to be named as such.
    if (HasZipSignature(AStream)) throw ERoDadovediradReader(rsZipNotExcel97);
    throw ERoDadovediradReader(Format(rsNoWorkbookStream, AName));
  }
  try {
    // With the file mapped the pieces can be taken from there, otherwise from a memory stream's
    // buffer. For any other stream the view is empty and ACopy is there to hold the bytes.
    const std::string_view file = FMappedFile.empty() ? MemoryStreamBytes(AStream) : FMappedFile;
    std::vector<std::string> problems;
    return TOLEStorage::OLEStreamPieces(AStream, file, ACopy, AName, problems);
  } catch (const ERoDadovediradReader&) {
    // The reader's own errors already say what is wrong and pass unchanged; without this the next
    // handler could wrap them into a second message.
    throw;
  } catch (const Exception& e) {
    throw ERoDadovediradReader(Format(rsCompoundFileDamaged, e.what()));
  }
}

// Takes the bytes from where they already lie, the mapping first and then a memory stream, and
// fills ACopy only for other streams. The view ends with its source, so the caller must keep ACopy
// alive even if it stayed empty.
std::string_view TsSpreadBIFFReader::WholeStreamBytes(TStream& AStream, TMemoryStream& ACopy) {
  if (!FMappedFile.empty()) return FMappedFile;
  if (dynamic_cast<TMemoryStream*>(&AStream)) return MemoryStreamBytes(AStream);
  ACopy.CopyFrom(AStream, 0);
  return MemoryStreamBytes(ACopy);
}

void TsSpreadBIFFReader::ReadFromFile(const std::string& AFileName, const std::string& APassword,
                                      TsStreamParams AParams) {
  TFileStream stream(AFileName, fmOpenRead | fmShareDenyNone);
  // The records are read where the file is mapped; the stream serves the
  // content checks and the compound file's own structures.
  std::optional<TMappedFile> mapped;
  // A file that cannot be mapped is no error: mapped stays empty, FMappedFile becomes an empty
  // view and the bytes come through the stream opened above.
  try {
    mapped.emplace(AFileName);
  } catch (const EFOpenError&) {
  }
  // Declared after mapped and so destroyed before it. In the other order FMappedFile could still
  // point at the file's bytes when the mapping is already gone.
  const TValueScope<std::string_view> scope(FMappedFile, mapped ? mapped->Text() : std::string_view{});
  ReadFromStream(stream, APassword, AParams);
}

void TsSpreadBIFFReader::ReadWorkbookStream(TStream& AStream, const std::string& AName) {
  TMemoryStream copy;
  InternalReadFromPieces(ReadCompoundFileStream(AStream, copy, AName));
  // The pieces may lie in copy, so it can be emptied only now that the records are read. This
  // frees its memory before the property streams are loaded.
  copy.Clear();
  ReadDocumentPropertyStreams(AStream);
}

// Runs after the cells are in the workbook. Damage to the properties therefore ends in a message
// on the workbook and does not cost the user the sheets.
void TsSpreadBIFFReader::ReadDocumentPropertyStreams(TStream& AStream) {
  std::string damage;
  // A stream that is missing or cannot be read comes back empty, which ReadDocumentProperties
  // accepts, so one damaged stream does not keep the other from being read.
  const auto streamBytes = [&](const char* AName) {
    std::string bytes;
    if (!CompoundFileHasStream(AStream, AName)) return bytes;
    try {
      TMemoryStream stream;
      TOLEStorage::ReadOLEStream(AStream, stream, AName);
      bytes.assign(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    } catch (const Exception& e) {
      // Only the first problem is kept, since a single message is written at the end. For the same
      // reason what ReadDocumentProperties found counts only if both streams could be loaded.
      if (damage.empty()) damage = e.what();
    }
    return bytes;
  };
  const std::string summary = streamBytes(kSummaryInformationStream);
  const std::string documentSummary = streamBytes(kDocumentSummaryInformationStream);
  const std::string found = ReadDocumentProperties(summary, documentSummary, FWorkbook->MetaData());
  if (damage.empty()) damage = found;
  if (!damage.empty()) FWorkbook->AddErrorMsgFmt(rsDocPropertiesDamaged, damage);
}

void TsSpreadBIFFReader::SkipSubstream(TsBIFFRecordReader& R) {
  // The caller has already read the substream's BOF, hence the start at 1. An embedded substream
  // goes 1, 2, 1 and the outer EOF gives 0; without counting, the inner EOF would end the skip too
  // early. Running out of records ends it as well.
  for (int32_t depth = 1; depth > 0 && R.NextRecord();) {
    if (IsBOFRecord(R.RecordId()))
      ++depth;
    else if (R.RecordId() == ridEOF)
      --depth;
  }
}

TsWorksheet* TsSpreadBIFFReader::AddSheetOfFile(const std::string& AName, uint8_t ASheetType, bool AHidden) {
  TsWorksheet* sheet = AddWorksheetFromFile(AName);
  if (AHidden) sheet->SetOptions(sheet->Options() + TsSheetOptions{soHidden});
  // Maps a sheet's place in the file to its index in the workbook, which differs when the workbook
  // had sheets before. FFileChartSheets must get an entry along with it, as InternalReadFromPieces
  // reads both lists by the same index.
  FFileSheets.push_back(FWorkbook->GetWorksheetIndex(sheet));
  // A chart sheet's substream holds the chart's data, no cells: the sheet stays
  // empty in its place, so that the indexes of the sheets after it hold; its
  // chart is not read.
  FFileChartSheets.push_back(ASheetType == 0x02);
  if (ASheetType == 0x02) FUnread.Count(ukChart);
  return sheet;
}

// An index outside the file's sheets is given back unchanged, so a negative marker such as -1
// stays what it was.
int32_t TsSpreadBIFFReader::WorkbookSheetIndex(int32_t AFileIndex) const {
  if (AFileIndex < 0 || static_cast<size_t>(AFileIndex) >= FFileSheets.size()) return AFileIndex;
  return FFileSheets[static_cast<size_t>(AFileIndex)];
}

TsWorksheet* TsSpreadBIFFReader::AddWorksheetFromFile(const std::string& AName) {
  std::string name = AName;
  // Done on a copy and before the sheet is added, so that the workbook is handed the repaired
  // spelling.
  ReplaceInvalidUTF8(name);
  return AddWorksheetOfFile(name);
}

// FNumFormatList is indexed by the file's own format numbers. The built-in formats have to take
// the places below FirstCustomBiffFormatIndex before FORMAT records are stored by index.
void TsSpreadBIFFReader::AddBuiltinNumFormats() {
  FFirstNumFormatIndexInFile = FirstCustomBiffFormatIndex;
  AddBuiltinBiffFormats(FNumFormatList, FWorkbook->FormatSettings(), FirstCustomBiffFormatIndex - 1);
}

void TsSpreadBIFFReader::PopulatePalette() {
  FPalette.Clear();
  FPalette.AddBuiltinColors(false);
}

// ---------------------------------------------------------------- the model's record interface

template <typename F>
void TsSpreadBIFFReader::WithRecordOf(TStream& AStream, uint16_t AId, F AHandler) {
  // The stream stands behind the record's header, so id and size are put in front of the body
  // again: a body of 14 bytes makes a buffer of 18. The buffer ends with this call, and a handler
  // must not keep pointers into it.
  std::vector<uint8_t> bytes(4 + FRecordSize);
  StoreWordLE(bytes.data(), AId);
  StoreWordLE(bytes.data() + 2, FRecordSize);
  AStream.ReadBuffer(bytes.data() + 4, FRecordSize);
  TsBIFFRecordReader R(bytes.data(), bytes.size());
  R.NextRecord();
  AHandler(R);
}

// The stream forms only rebuild the record and pass it to the form of the same name that takes a
// record reader, so a cell is stored in one way whichever interface is used.
void TsSpreadBIFFReader::ReadBlank(TStream& AStream) {
  WithRecordOf(AStream, ridBlank, [&](TsBIFFRecordReader& R) { ReadBlank(R); });
}
void TsSpreadBIFFReader::ReadBool(TStream& AStream) {
  WithRecordOf(AStream, ridBoolErr, [&](TsBIFFRecordReader& R) { ReadBool(R); });
}
void TsSpreadBIFFReader::ReadFormula(TStream& AStream) {
  WithRecordOf(AStream, ridFormula, [&](TsBIFFRecordReader& R) { ReadFormula(R); });
}
void TsSpreadBIFFReader::ReadLabel(TStream& AStream) {
  WithRecordOf(AStream, ridLabel, [&](TsBIFFRecordReader& R) { ReadLabel(R); });
}
void TsSpreadBIFFReader::ReadNumber(TStream& AStream) {
  WithRecordOf(AStream, ridNumber, [&](TsBIFFRecordReader& R) { ReadNumber(R); });
}

// ---------------------------------------------------------------- reading order

void TsSpreadBIFFReader::InternalReadFromPieces(const std::vector<std::string_view>& AStream) {
  if (AStream.empty()) throw ERoDadovediradReader(rsReadingOLEFailed);
  // The labels remembered point into the stream, which goes with this call.
  FRecentLabels.assign(kRecentLabelSlots, {});
  FFormulaShapes.assign(kFormulaShapeSlots, {});
  // A destructor does the clearing so that it also happens when a damaged record throws. Otherwise
  // slots would keep views into bytes that the caller is about to release.
  struct TForget {
    std::vector<TRecentLabel>& Labels;
    std::vector<TFormulaShape>& Shapes;
    ~TForget() {
      Labels.clear();
      Shapes.clear();
    }
  } forget{FRecentLabels, FFormulaShapes};
  TsBIFFRecordReader R(AStream);
  FCurrentWorksheet = 0;
  // Null while the globals are read. SeesDefinedName then answers false, since no sheet is there
  // to look from.
  FWorksheet = nullptr;
  FFileSheets.clear();
  FFileChartSheets.clear();
  FUnread = {};
  ReadWorkbookGlobals(R);
  // Needs the sheets of the globals, as names belong to them, and has to come before the cells:
  // SeesDefinedName searches the workbook's lists, which are filled here.
  AddUserNamesToWorkbook();
  // The substreams follow in the order of the sheets in the globals.
  for (size_t i = 0; !R.AtEnd() && i < FFileSheets.size(); ++i) {
    if (FFileChartSheets[i]) {
      // Finds the chart's BOF and skips to the EOF that closes it. If its records were left in
      // place, the next sheet would be read from the chart's data.
      while (R.NextRecord())
        if (IsBOFRecord(R.RecordId())) {
          SkipSubstream(R);
          break;
        }
      continue;
    }
    FCurrentWorksheet = FFileSheets[i];
    FWorksheet = FWorkbook->GetWorksheetByIndex(FCurrentWorksheet);
    ReadWorksheet(R);
    // A formula whose text never came would otherwise leave a cell of this sheet waiting, and a
    // STRING record of the next sheet would be written into it.
    FPendingCell = nullptr;
    // The keys hold row and column but no sheet. Left in place, a shared formula based at B2 here
    // would be applied to cells of the next sheet that name B2 as their base.
    FSharedFormulas.clear();
    FSharedFormulaMembers.clear();
  }
  FWorksheet = nullptr;
  FSharedFormulas.clear();
  FSharedFormulaMembers.clear();
  // Goes over all sheets of the workbook, not only those of the file; a sheet without a fitting
  // print name is left as it is.
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i) {
    TsWorksheet* sheet = FWorkbook->GetWorksheetByIndex(i);
    ApplyPrintRanges(sheet);
    ApplyPrintTitles(sheet);
  }
  FUnread.Log(*FWorkbook);
}

TsSpreadBIFFReader::TRecentLabel* TsSpreadBIFFReader::RecentLabelSlot(std::string_view ARaw, bool& AMet) {
  // Null tells the caller to give the cell a text of its own. The test for an empty list also
  // guards the index below, since the slots exist only while InternalReadFromPieces runs.
  AMet = false;
  // A short text costs less memory than looking it up: each cell gets its own.
  if (FRecentLabels.empty() || ARaw.size() < kSharedLabelSize) return nullptr;
  static_assert(kSharedLabelSize >= sizeof(uint64_t));
  const uint64_t hash = LabelHash(ARaw);
  // Each hash has just one slot, so a new label pushes out whatever lay there. That bounds the
  // memory and the cost of a lookup; a label pushed out is simply met as new next time.
  TRecentLabel& slot = FRecentLabels[hash % kRecentLabelSlots];
  // The hash first: the bytes of the label that left the slot lie far back in the stream.
  AMet = slot.Hash == hash && slot.Raw.data() != nullptr && slot.Raw == ARaw;
  // Until RememberLabel stores the new bytes, the slot has the new hash beside the old Raw. A
  // lookup in between still compares the bytes in full and cannot take one label for the other.
  if (!AMet) slot.Hash = hash;
  return &slot;
}

void TsSpreadBIFFReader::RememberLabel(TRecentLabel& ASlot, std::string_view ARaw, PCell ACell) {
  // A view into the stream's bytes, not a copy. It stays usable because InternalReadFromPieces
  // clears the slots before the stream goes.
  ASlot.Raw = ARaw;
  ASlot.Repeated = false;
  // In virtual mode there is no stored cell to come back to, as each record uses the same
  // FVirtualCell. The null sheet makes ShareRecentLabel leave out the first cell.
  ASlot.Sheet = FIsVirtualMode ? nullptr : FWorksheet;
  ASlot.Row = ACell->Row;
  ASlot.Col = ACell->Col;
  ASlot.Text.clear();
}

// For a label met again: makes one shared text and marks the slot so that Text can be told from an
// empty one. The first cell was stored with its own text, so it is changed over here; its position
// is looked up afresh, as it may have been removed.
void TsSpreadBIFFReader::ShareRecentLabel(TRecentLabel& ASlot, std::string_view AText) {
  ASlot.Text = TsCellText::Shared(AText);
  ASlot.Repeated = true;
  if (!ASlot.Sheet) return;
  // The first cell takes the shared text too, unless a later record changed it.
  if (PCell first = ASlot.Sheet->FindCell(ASlot.Row, ASlot.Col); first && first->Text() == AText)
    first->SetText(ASlot.Text);
}

// These do nothing here. Without a version's own ReadWorkbookGlobals the list of the file's sheets
// stays empty, and InternalReadFromPieces reads no cells.
void TsSpreadBIFFReader::ReadWorkbookGlobals(TsBIFFRecordReader&) {}
void TsSpreadBIFFReader::ReadWorksheet(TsBIFFRecordReader&) {}
void TsSpreadBIFFReader::ReadFORMAT(TsBIFFRecordReader&) {}
void TsSpreadBIFFReader::ReadSTRING(TsBIFFRecordReader&) {}

// Passes over the 6 bytes between a formula's result and its tokens. ReadFormula relies on R
// standing at the tokens afterwards, so another layout needs another length here.
void TsSpreadBIFFReader::ReadFormulaOptions(TsBIFFRecordReader& R) {
  R.Word();
  R.Skip(4);
}
void TsSpreadBIFFReader::ReadLabel(TsBIFFRecordReader&) {}

// ---------------------------------------------------------------- lookups

const TsSpreadBIFFReader::TXFCache& TsSpreadBIFFReader::WorkOutXF(uint32_t AXFIndex) {
  // Static because a reference to it is returned.
  static const TXFCache kUnknown{};
  // An XF that is not (yet) in the list gives the default format and is not remembered.
  if (AXFIndex >= static_cast<uint32_t>(FXFList->Count())) {
    // A file of no XF records at all (BIFF2 may be one) has nothing to refer to.
    if (FXFList->Count() > 0) ReportUndefinedIndex(uiCellFormat, AXFIndex);
    return kUnknown;
  }
  // The list may have grown since the last call, so the cache grows with it. Growing can move the
  // entries: use the reference returned at once and do not keep it across another lookup.
  if (FXFCache.size() <= AXFIndex) FXFCache.resize(static_cast<size_t>(FXFList->Count()));
  TXFCache& c = FXFCache[AXFIndex];
  if (c.Known) return c;
  c.FormatIndex = FindFormatIndexOfXF(AXFIndex);
  TsNumberFormat kind = nfGeneral;
  std::string text;
  ExtractNumberFormat(AXFIndex, kind, text);
  c.DateKind = DateKindOf(kind, text);
  // Set last, because FindFormatIndexOfXF returns the cached index as soon as Known is true. Set
  // any earlier, it would give back the entry's unfilled index.
  c.Known = true;
  return c;
}

TsSpreadBIFFReader::TDateKind TsSpreadBIFFReader::DateKindOf(TsNumberFormat ANumFormat,
                                                             const std::string& ANumFormatStr) {
  // Relies on the order of the enumeration: the kinds from nfShortDateTime to nfLongTimeAM must
  // stay together, with nothing in between that is no date or time.
  if (ANumFormat >= nfShortDateTime && ANumFormat <= nfLongTimeAM) return dkSerial;
  if (ANumFormat == nfTimeInterval) return dkInterval;
  // A custom format shows only in its text whether it means a date, so the text is parsed. One
  // that does not parse leaves the value a plain number.
  if (!ANumFormatStr.empty()) {
    const TsNumFormatParser parser(ANumFormatStr, FWorkbook->FormatSettings());
    if (parser.Status() == psOK && parser.IsDateTimeFormat()) return dkSerial;
  }
  return dkNone;
}

int32_t TsSpreadBIFFReader::FindFormatIndexOfXF(uint32_t AXFIndex) {
  if (AXFIndex < FXFCache.size() && FXFCache[AXFIndex].Known) return FXFCache[AXFIndex].FormatIndex;
  const int32_t index = FXFList->FindIndexOfID(static_cast<int32_t>(AXFIndex));
  if (index < 0) return 0;
  // A copy, as the font found below is an index of the workbook's and must not get into the list
  // of the file's XFs.
  TsCellFormat fmt = *FXFList->GetItem(index);
  if (static_cast<size_t>(index) < FXFFileFonts.size() &&
      FXFFileFonts[static_cast<size_t>(index)] != kResolvedFont) {
    // The file's font number is turned into the workbook's only now. The unused place 4 gives -1
    // and falls back to font 0. Fonts 0 and 1 do not set uffFont, so the format does not claim a
    // font of its own.
    const int32_t font = FindWorkbookFontIndex(FXFFileFonts[static_cast<size_t>(index)]);
    fmt.FontIndex = font < 0 ? 0 : font;
    if (font > 1) fmt.UsedFormattingFields.Include(uffFont);
  }
  return FWorkbook->AddCellFormat(fmt);
}

void TsSpreadBIFFReader::AddResolvedXF(TsCellFormat& AFormat) {
  AddXF(AFormat, kResolvedFont);
}

void TsSpreadBIFFReader::ApplyXFProtection(TsCellFormat& AFormat, uint16_t ATypeProt) {
  // With bit 0x0004 set the format keeps the protection it came with. Otherwise 0x0001 gives
  // locked alone, 0x0003 locked with hidden formulas and 0x0000 an empty set.
  if (!(ATypeProt & 0x0004)) {
    AFormat.Protection = {};
    if (ATypeProt & 0x0001) AFormat.Protection.Include(cpLockCell);
    if (ATypeProt & 0x0002) AFormat.Protection.Include(cpHideFormulas);
  }
  // Locked alone is what a cell has by default, so it is not marked as used. The empty set is
  // marked, since an unlocked cell differs from the default.
  if (!(AFormat.Protection == TsCellProtections{cpLockCell}))
    AFormat.UsedFormattingFields.Include(uffProtection);
}

void TsSpreadBIFFReader::ReportUndefinedIndex(TUndefinedIndex AKind, uint32_t AIndex) {
  const auto bit = static_cast<uint8_t>(1u << AKind);
  // One message for each kind of index: a thousand cells naming a missing XF give one line, with
  // the first index met. The texts below are picked by AKind and must follow the order of its
  // enumeration.
  if (FUndefinedReported & bit) return;
  FUndefinedReported |= bit;
  static constexpr const char* kinds[] = {"cell format", "font", "number format"};
  FWorkbook->AddErrorMsgFmt(rsUndefinedRecordIndex, kinds[AKind], AIndex);
}

void TsSpreadBIFFReader::ApplyXFNumberFormat(TsCellFormat& AFormat, uint32_t AFormatIndex) {
  // Built-in ids without a code of their own (23 to 36) read as General, as elsewhere; a custom id
  // that no FORMAT record gave is undefined.
  const bool beyond = AFormatIndex >= static_cast<uint32_t>(FNumFormatList.Count());
  if (!FNumFormatList.Empty() && AFormatIndex >= static_cast<uint32_t>(FirstCustomBiffFormatIndex) &&
      (beyond || FNumFormatList[static_cast<int32_t>(AFormatIndex)].empty()))
    ReportUndefinedIndex(uiNumberFormat, AFormatIndex);
  // Has to come before the list is read by this index. The format then keeps the number format it
  // had.
  if (beyond) return;
  const std::string& text = FNumFormatList[static_cast<int32_t>(AFormatIndex)];
  if (text.empty() || SameText(text, "General")) return;
  // From here on the index is the workbook's, which need not equal the file's AFormatIndex.
  const int32_t index = FWorkbook->AddNumberFormat(text);
  const TsNumFormatParams* params = FWorkbook->GetNumberFormat(index);
  if (!params) return;
  AFormat.NumberFormatIndex = index;
  // The second argument is true only for the built-in short date when the file's own formats start
  // above its number, which means that the text came from the reader's list.
  AFormat.NumberFormat =
      FileNumFormatKind(params->GetNumFormat(), AFormatIndex == BuiltinShortDateFormatIndex &&
                                                    FFirstNumFormatIndexInFile > BuiltinShortDateFormatIndex);
  AFormat.NumberFormatStr = text;
  AFormat.UsedFormattingFields.Include(uffNumberFormat);
}

void TsSpreadBIFFReader::SetFileNumFormat(uint32_t AIndex, const std::string& AText) {
  // An index is a 16-bit number, so the list cannot grow past 65536 entries.
  while (FNumFormatList.Count() <= static_cast<int32_t>(AIndex)) FNumFormatList.Add("");
  // The loop has filled the gap with empty texts, so the index is there. With 164 entries and
  // AIndex 170 it adds seven, and 164 to 169 stay empty until their own FORMAT records come.
  FNumFormatList.SetStrings(static_cast<int32_t>(AIndex), AText);
}

void TsSpreadBIFFReader::ReadFontFields(TsBIFFRecordReader& R, TsFont& AFont) {
  // Sizes are stored in twentieths of a point: 200 is 10 points. The fields that follow must be
  // read in this order, those not needed included, as each read moves R on.
  AFont.Size = static_cast<float>(R.Word() / 20.0);
  const uint16_t options = R.Word();
  if (options & 0x0001) AFont.Style.Include(fssBold);
  if (options & 0x0002) AFont.Style.Include(fssItalic);
  if (options & 0x0004) AFont.Style.Include(fssUnderline);
  if (options & 0x0008) AFont.Style.Include(fssStrikeOut);
  // Colours below 8 are taken from the palette at once and 0x7FFF, the automatic colour, becomes
  // 0. Others are only marked as palette indexes, because the palette may still change;
  // FixPaletteColors or FindWorkbookFontIndex puts in the real colour.
  const uint16_t color = R.Word();
  if (color < 8)
    AFont.Color = FPalette.GetColor(color);
  else if (color == 0x7FFF)
    AFont.Color = 0;
  else
    AFont.Color = SetAsPaletteIndex(color);
  // Bold can come from the option bit or from the weight, where 400 is normal and 700 bold; either
  // is enough.
  if (R.Word() >= 700) AFont.Style.Include(fssBold);
  const uint16_t escapement = R.Word();
  AFont.Position = escapement == 1 ? fpSuperscript : escapement == 2 ? fpSubscript : fpNormal;
  if (R.Byte() != 0) AFont.Style.Include(fssUnderline);
  R.Byte();  // family
  const uint8_t charset = R.Byte();
  R.Byte();
  // A file without a CODEPAGE record tells its 8-bit code page by the first font's character set.
  if (!FCodePageRecord && FFontList.empty() && CodePageOfCharset(charset, FCodePage)) FASCIIKept = akUnknown;
}

void TsSpreadBIFFReader::AddFileFont(std::unique_ptr<TsFont> AFont) {
  // Asked before the font is added, when an empty list still tells the first one. Name and size
  // are copied for the same reason: the move below leaves AFont null.
  const bool first = FFontList.empty();
  const std::string name = AFont->FontName;
  const float size = AFont->Size;
  FFontList.push_back(std::move(AFont));
  // BIFF never uses font index 4: the fifth FONT record has index 5.
  if (FFontList.size() == 4) FFontList.push_back(nullptr);
  if (first) FWorkbook->SetDefaultFont(name, size);
}

void TsSpreadBIFFReader::AddDefinedName(TsBIFFRecordReader& R, const std::string& AName,
                                        uint32_t AFormulaSize, uint16_t ASheetWord, uint16_t AOptions) {
  TsRPNFormula formula;
  bool ok = false;
  // A formula that cannot be read must not end the reading of the file. The name is kept without a
  // formula, marked as unread, and AddUserNamesToWorkbook reports it.
  try {
    ok = ReadRPNTokens(R, AFormulaSize, formula, nullptr);
  } catch (const ERoDadovediradReader&) {
    ok = false;
  }
  // Every record keeps its place, so that the tName tokens find theirs.
  auto defined = std::make_unique<TsBIFFDefinedName>();
  defined->Name = AName;
  if (ok) defined->Formula = std::move(formula);
  if (ok && defined->Formula.size() == 1) defined->RefErrorSheet = FRefErrorSheet;
  // The word counts the file's sheets from 1, and 0 means the whole workbook. A word of 3 is the
  // file's third sheet, index 2, which is then turned into the workbook's index.
  defined->ValidOnSheet = ASheetWord == 0 ? -1 : WorkbookSheetIndex(ASheetWord - 1);
  defined->BuiltIn = AOptions & 0x0020;
  defined->Hidden = AOptions & 0x0001;
  // A name without any formula bytes is not counted as unread, so it causes no message.
  defined->Unread = !ok && AFormulaSize > 0;
  FDefinedNames.push_back(std::move(defined));
}

namespace {

// Whether the page layout takes a print area's or print titles' formula: areas
// and cells of the file's sheets, and no deleted ones.
bool FitsPageLayout(const TsBIFFDefinedName& AName) {
  for (const TsFormulaElement& e : AName.Formula)
    if (e.Kind == fekErr) return false;
  return !AName.GetRanges().empty();
}

}  // namespace

void TsSpreadBIFFReader::AddUserNamesToWorkbook() {
  for (const auto& name : FDefinedNames) {
    TsWorksheet* owner =
        name->ValidOnSheet >= 0 ? FWorkbook->GetWorksheetByIndex(name->ValidOnSheet) : nullptr;
    // A name whose sheet is not in the workbook is dropped. Without this the null owner would make
    // it a name of the whole workbook.
    if (name->ValidOnSheet >= 0 && !owner) continue;
    std::string spelling = name->Name;
    if (name->BuiltIn) {
      // A built-in name is stored as a single character that holds its code. The lookup puts the
      // full name into spelling; a code it does not know drops the name without a message.
      const bool known =
          name->Name.size() == 1 && BuiltInNameOfCode(static_cast<uint8_t>(name->Name[0]), spelling);
      if (!known) continue;
      // ApplyPrintRanges and ApplyPrintTitles put it into the sheet's layout.
      if (owner && IsPrintLayoutName(spelling) && FitsPageLayout(*name)) continue;
    }
    if (name->Unread) {
      FWorkbook->AddErrorMsgFmt(rsNameNotRead, spelling);
      continue;
    }
    TsDefinedNames& names = owner ? owner->DefinedNames() : FWorkbook->DefinedNames();
    int32_t added = -1;
    const TsFormulaElement* e = name->SingleReference();
    // Comes before the test of e: an error is no reference, so e is null here too, and the name
    // would otherwise go to AddFormulaName. It is stored with its sheet and UINT32_MAX as row and
    // column.
    if (name->IsRefError()) {
      const int32_t sheet = name->RefErrorSheet;
      added = names.Add(spelling, sheet, sheet, UINT32_MAX, UINT32_MAX);
    } else if (!e) {
      added = AddFormulaName(names, spelling, *name, owner);
    } else {
      // A cell gets UINT32_MAX for its second corner. An area with a negative second sheet lies on
      // one sheet only, so its first sheet is given twice.
      const bool range = e->Kind == fekCellRange3d;
      added = names.Add(spelling, e->Sheet, range && e->Sheet2 >= 0 ? e->Sheet2 : e->Sheet,
                        static_cast<uint32_t>(e->Row), static_cast<uint32_t>(e->Col),
                        range ? static_cast<uint32_t>(e->Row2) : UINT32_MAX,
                        range ? static_cast<uint32_t>(e->Col2) : UINT32_MAX);
    }
    if (added >= 0) names.GetItem(added)->Hidden = name->Hidden;
  }
}

int32_t TsSpreadBIFFReader::AddFormulaName(TsDefinedNames& ANames, const std::string& ASpelling,
                                           const TsBIFFDefinedName& AName, TsWorksheet* AOwner) {
  // The parser works on a sheet. A name of the whole workbook has none, so the first sheet stands
  // in.
  TsWorksheet* sheet = AOwner ? AOwner : FWorkbook->GetFirstWorksheet();
  if (AName.Formula.empty() || !sheet) return -1;
  try {
    // Names of constants and formulas are kept as text: the tokens are turned into an expression
    // in A1 notation. If that throws, the name is reported and left out, and the reading goes on.
    TsSpreadsheetParser parser(sheet);
    parser.SetRPNFormula(AName.Formula);
    return ANames.AddFormula(ASpelling, parser.GetExpression(fdExcelA1));
  } catch (const std::exception&) {
    FWorkbook->AddErrorMsgFmt(rsNameNotRead, ASpelling);
    return -1;
  }
}

// Searches the lists that AddUserNamesToWorkbook filled, so a name that was left out there is not
// seen. A name of one sheet is seen only while that sheet is being read.
bool TsSpreadBIFFReader::SeesDefinedName(const TsBIFFDefinedName& AName) const {
  if (AName.BuiltIn || !FWorksheet) return false;
  // The engine knows no names of constants or formulas.
  const auto range = [](const TsDefinedNames& ANames, const std::string& AText) {
    const int32_t i = ANames.IndexOfName(AText);
    return i >= 0 && !ANames.GetItem(i)->IsFormula();
  };
  if (AName.ValidOnSheet >= 0) {
    const TsWorksheet* owner = FWorkbook->GetWorksheetByIndex(AName.ValidOnSheet);
    return owner == FWorksheet && range(owner->DefinedNames(), AName.Name);
  }
  // A sheet's own name of the same spelling would hide the workbook's.
  return range(FWorkbook->DefinedNames(), AName.Name) && !FWorksheet->DefinedNames().Exists(AName.Name);
}

void TsSpreadBIFFReader::StorePendingText(const std::string& AText) {
  // Taken and cleared first, so that one STRING record serves one formula: a second record finds
  // no cell and changes nothing.
  PCell cell = FPendingCell;
  FPendingCell = nullptr;
  if (!cell || AText.empty()) return;
  cell->SetText(AText);
  cell->ContentType = cctUTF8String;
  // ReadFormula held this back while the text was missing; only now is the cell complete.
  CellDone(cell);
}

void TsSpreadBIFFReader::AddXF(TsCellFormat& AFormat, uint32_t AFileFontIndex) {
  // The number of entries before the addition is the place the XF will take, which makes its ID
  // the XF index that cell records use. Leaving out a record would shift every later one.
  AFormat.ID = FXFList->Count();
  if (AFileFontIndex != kResolvedFont) {
    AFormat.FontIndex = 0;
    AFormat.UsedFormattingFields.Exclude(uffFont);
  }
  FXFList->Add(AFormat);
  // FXFFileFonts runs parallel to the list. Places of entries that came into the list some other
  // way are filled with kResolvedFont, and the last place then gets this XF's font.
  FXFFileFonts.resize(static_cast<size_t>(FXFList->Count()), kResolvedFont);
  FXFFileFonts.back() = AFileFontIndex;
}

void TsSpreadBIFFReader::ApplyCellFormatting(PCell ACell, uint32_t AXFIndex) {
  if (ACell) ACell->FormatIndex = XFCache(AXFIndex).FormatIndex;
}

void TsSpreadBIFFReader::ExtractNumberFormat(uint32_t AXFIndex, TsNumberFormat& ANumFormat,
                                             std::string& ANumFormatStr) {
  // Both results are set first, so an unknown XF or one without a number format gives General with
  // an empty text, which DateKindOf takes for a plain number.
  ANumFormat = nfGeneral;
  ANumFormatStr.clear();
  const int32_t index = FXFList->FindIndexOfID(static_cast<int32_t>(AXFIndex));
  if (index < 0) return;
  const TsCellFormat* fmt = FXFList->GetItem(index);
  if (!fmt->UsedFormattingFields.Contains(uffNumberFormat)) return;
  ANumFormat = fmt->NumberFormat;
  ANumFormatStr = fmt->NumberFormatStr;
}

// ADateTime is written only when the answer is true. An interval is a length of time and is passed
// on as it is, while a serial date depends on the file's date mode.
bool TsSpreadBIFFReader::IsDateTimeNumber(double AValue, TsNumberFormat ANumFormat,
                                          const std::string& ANumFormatStr, double& ADateTime) {
  switch (DateKindOf(ANumFormat, ANumFormatStr)) {
    case dkSerial:
      ADateTime = ConvertExcelDateTimeToDateTime(AValue, FDateMode);
      return true;
    case dkInterval:
      ADateTime = AValue;
      return true;
    default:
      return false;
  }
}

int32_t TsSpreadBIFFReader::FindWorkbookFontIndex(uint32_t AFileFontIndex) {
  // A file without fonts is not reported: everything uses font 0. An index beyond a filled list is
  // reported and also gives 0, while the empty place 4 gives -1, which the caller turns into 0.
  if (FFontList.empty()) return 0;
  if (AFileFontIndex >= FFontList.size()) {
    ReportUndefinedIndex(uiFont, AFileFontIndex);
    return 0;
  }
  const TsFont* font = FFontList[AFileFontIndex].get();
  if (!font) return -1;
  // Fonts reach the workbook after the globals, so their palette colours are final.
  TsColor color = font->Color;
  // The low 24 bits of a marked colour hold the palette index.
  if (IsPaletteIndexColor(color)) color = FPalette.GetColor(static_cast<int32_t>(color & 0xFFFFFF));
  // Searched before adding, so that XFs with equal fonts share one entry of the workbook.
  const int32_t index = FWorkbook->FindFont(font->FontName, font->Size, font->Style, color, font->Position);
  if (index >= 0) return index;
  return FWorkbook->AddFont(font->FontName, font->Size, font->Style, color, font->Position);
}

// Call it when the palette is complete. Only colours marked as palette indexes change; those
// already given as real colours stay. The null at font place 4 is passed over.
void TsSpreadBIFFReader::FixPaletteColors() {
  auto fix = [&](TsColor& AColor) {
    if (IsPaletteIndexColor(AColor)) AColor = FPalette.GetColor(static_cast<int32_t>(AColor & 0xFFFFFF));
  };
  for (auto& font : FFontList)
    if (font) fix(font->Color);
  for (int32_t i = 0; i < FXFList->Count(); ++i) {
    TsCellFormat* fmt = FXFList->GetItem(i);
    fix(fmt->Background.BgColor);
    fix(fmt->Background.FgColor);
    for (TsCellBorderStyle& style : fmt->BorderStyles) fix(style.Color);
  }
}

void TsSpreadBIFFReader::ApplyPrintRanges(TsWorksheet* AWorksheet) {
  const int32_t index = FWorkbook->GetWorksheetIndex(AWorksheet);
  // A print area is the built-in name of code 6, stored as that one character. The first one that
  // fits this sheet is used, with all its areas, and the search ends.
  for (const auto& name : FDefinedNames) {
    if (name->ValidOnSheet != index || name->Name != std::string(1, '\x06') || !FitsPageLayout(*name))
      continue;
    for (const TsCellRange3d& r : name->GetRanges()) {
      // A single cell has no second corner.
      const uint32_t row2 = r.Row2 == UINT32_MAX ? r.Row1 : r.Row2;
      const uint32_t col2 = r.Col2 == UINT32_MAX ? r.Col1 : r.Col2;
      AWorksheet->PageLayout().AddPrintRange(r.Row1, r.Col1, row2, col2);
    }
    return;
  }
}

void TsSpreadBIFFReader::ApplyPrintTitles(TsWorksheet* AWorksheet) {
  const int32_t index = FWorkbook->GetWorksheetIndex(AWorksheet);
  for (const auto& name : FDefinedNames) {
    if (name->ValidOnSheet != index || name->Name != std::string(1, '\x07') || !FitsPageLayout(*name))
      continue;
    for (const TsCellRange3d& r : name->GetRanges()) {
      if (r.Row2 == UINT32_MAX) continue;
      // Full width means rows, full height means columns. Titles of $A:$B and $1:$2 thus take two
      // rounds: the first area has all rows and sets columns 0 to 1, the second has all columns
      // and sets rows 0 to 1.
      if (IsWholeRowRange(r.Col1, r.Col2))
        AWorksheet->PageLayout().SetRepeatedRows(r.Row1, r.Row2);
      else if (IsWholeColumnRange(r.Row1, r.Row2))
        AWorksheet->PageLayout().SetRepeatedCols(r.Col1, r.Col2);
    }
    return;
  }
}

std::string TsSpreadBIFFReader::ConvertCodePageText(std::string_view AText) {
  return FConverter.Convert(AText, FCodePage.empty() ? SystemCodePage() : FCodePage);
}

// Returns either AText itself or a view of FCodePageText, which the next conversion overwrites.
// Use the result before calling again, and only while the record's bytes are there.
std::string_view TsSpreadBIFFReader::CodePageTextView(std::string_view AText) {
  // Asked once for each code page, since not every code page leaves bytes below 0x80 as they are.
  // Whatever changes FCodePage must set this back to akUnknown, as ReadFontFields does.
  if (FASCIIKept == akUnknown)
    FASCIIKept =
        FConverter.KeepsASCII(FCodePage.empty() ? SystemCodePage() : FCodePage) ? akKept : akConverted;
  if (FASCIIKept == akKept &&
      std::all_of(AText.begin(), AText.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return AText;
  FCodePageText = ConvertCodePageText(AText);
  return FCodePageText;
}

// ---------------------------------------------------------------- cells

PCell TsSpreadBIFFReader::CellForRecord(uint32_t ARow, uint32_t ACol, uint32_t AXFIndex) {
  // The one virtual cell is set up anew for each record, so its pointer and content last only
  // until the next cell.
  if (FIsVirtualMode) {
    InitCellAt(ARow, ACol, FVirtualCell);
    return &FVirtualCell;
  }
  // Records come in row order, where adding is cheaper than a search first;
  // a cell that exists already is given back as it is. The record's XF is the
  // cell's whole format, so the row's and column's formats are not looked up.
  return FWorksheet->AddCellWithFormat(ARow, ACol, XFCache(AXFIndex).FormatIndex);
}

// Hands a virtual cell to the workbook's handler, so it must come after value and format are
// written. For a stored cell it does nothing.
void TsSpreadBIFFReader::CellDone(PCell ACell) {
  if (FIsVirtualMode && ACell == &FVirtualCell)
    FWorkbook->OnReadCellData(FWorkbook, ACell->Row, ACell->Col, ACell);
}

void TsSpreadBIFFReader::StoreNumber(uint32_t ARow, uint32_t ACol, uint32_t AXFIndex, double AValue) {
  StoreCell(ARow, ACol, AXFIndex, [&](PCell ACell) { WriteNumberValue(ACell, AXFIndex, AValue); });
}

void TsSpreadBIFFReader::WriteNumberValue(PCell ACell, uint32_t AXFIndex, double AValue) {
  switch (XFCache(AXFIndex).DateKind) {
    case dkSerial:
      FWorksheet->WriteDateTime(ACell, ConvertExcelDateTimeToDateTime(AValue, FDateMode));
      break;
    case dkInterval:
      // An interval is a count of days and needs no date mode: 1.5 stays 1.5, which is 36 hours.
      FWorksheet->WriteDateTime(ACell, AValue);
      break;
    case dkNone:
      FWorksheet->WriteNumber(ACell, AValue);
      break;
  }
}

void TsSpreadBIFFReader::ReadRowColXF(TsBIFFRecordReader& R, uint32_t& ARow, uint32_t& ACol,
                                      uint32_t& AXFIndex) {
  ARow = R.Word();
  ACol = R.Word();
  AXFIndex = R.Word();
}

void TsSpreadBIFFReader::ReadBlank(TsBIFFRecordReader& R) {
  uint32_t row, col, xf;
  ReadRowColXF(R, row, col, xf);
  StoreCell(row, col, xf, [&](PCell ACell) { FWorksheet->WriteBlank(ACell); });
}

void TsSpreadBIFFReader::ReadNumber(TsBIFFRecordReader& R) {
  uint32_t row, col, xf;
  ReadRowColXF(R, row, col, xf);
  StoreNumber(row, col, xf, R.Double());
}

void TsSpreadBIFFReader::ReadRK(TsBIFFRecordReader& R) {
  uint32_t row, col, xf;
  ReadRowColXF(R, row, col, xf);
  StoreNumber(row, col, xf, DecodeRKValue(R.DWord()));
}

void TsSpreadBIFFReader::ReadMULRK(TsBIFFRecordReader& R) {
  const uint32_t row = R.Word();
  uint32_t col = R.Word();
  // Behind the 6-byte pairs of XF and value stands a 2-byte last column, so the loop stops when no
  // more than a pair is left. Three cells make 24 bytes: it runs at 20, 14 and 8 and ends at 2.
  // The limit on col stops an overlong record.
  for (int64_t remaining = R.RecordSize() - 4; remaining > 6 && col <= BIFFMaxCol; remaining -= 6, ++col) {
    const uint32_t xf = R.Word();
    StoreNumber(row, col, xf, DecodeRKValue(R.DWord()));
  }
}

void TsSpreadBIFFReader::ReadMULBLANK(TsBIFFRecordReader& R) {
  const uint32_t row = R.Word();
  uint32_t col = R.Word();
  // As in ReadMULRK, but with 2 bytes for each cell: three cells make 12 bytes, and the loop runs
  // at 8, 6 and 4 and ends at 2, the last column.
  for (int64_t remaining = R.RecordSize() - 4; remaining > 2 && col <= BIFFMaxCol; remaining -= 2, ++col) {
    StoreCell(row, col, R.Word(), [&](PCell ACell) { FWorksheet->WriteBlank(ACell); });
  }
}

void TsSpreadBIFFReader::ReadBool(TsBIFFRecordReader& R) {
  uint32_t row, col, xf;
  ReadRowColXF(R, row, col, xf);
  const uint8_t value = R.Byte();
  const uint8_t type = R.Byte();
  // Type 0 is a truth value and 1 an error code. With any other type nothing is written as the
  // cell's value.
  StoreCell(row, col, xf, [&](PCell ACell) {
    if (type == 0)
      FWorksheet->WriteBoolValue(ACell, value != 0);
    else if (type == 1)
      FWorksheet->WriteErrorValue(ACell, ConvertFromExcelError(value));
  });
}

void TsSpreadBIFFReader::ReadFormulaResult(PCell ACell, uint32_t AXFIndex, const uint8_t* AResult) {
  // With the two top bytes at 0xFF the 8 bytes are no ordinary number but hold a kind in byte 0
  // and a value in byte 2. For example 01 00 01 00 00 00 FF FF is TRUE.
  if (AResult[6] == 0xFF && AResult[7] == 0xFF) {
    switch (AResult[0]) {
      case 0:
        // A text does not fit into the 8 bytes and follows in a STRING record. The cell waits here
        // until StorePendingText brings it.
        FPendingCell = ACell;
        break;
      case 1:
        FWorksheet->WriteBoolValue(ACell, AResult[2] == 1);
        break;
      case 2:
        FWorksheet->WriteErrorValue(ACell, ConvertFromExcelError(AResult[2]));
        break;
      case 3:
        FWorksheet->WriteBlank(ACell, true);
        break;
      default:
        break;
    }
    return;
  }
  WriteNumberValue(ACell, AXFIndex, LoadDoubleLE(AResult));
}

void TsSpreadBIFFReader::ReadFormula(TsBIFFRecordReader& R) {
  uint32_t row, col, xf;
  ReadRowColXF(R, row, col, xf);
  const uint8_t* result = R.Bytes(8);
  ReadFormulaOptions(R);
  PCell cell = CellForRecord(row, col, xf);
  // Drops an earlier formula that still waits for its text, which would otherwise receive the text
  // of this one.
  FPendingCell = nullptr;
  {
    const TsFormulaLockScope lock(FWorkbook);
    ReadFormulaResult(cell, xf, result);
  }

  if (FWorkbook->Options().Contains(boReadFormulas)) {
    if (!ReadCellFormula(R, cell)) {
      FormulaNotSupported(cell);
    } else if (FSharedFormulaRef) {
      // The formula consists only of a pointer to the base cell of a shared one. If the tokens of
      // that base are known they are applied at once; otherwise the cell waits for the SHRFMLA
      // record.
      const uint64_t base = RowColKey(FSharedFormulaRef->Row, FSharedFormulaRef->Col);
      const auto shared = FSharedFormulas.find(base);
      if (shared != FSharedFormulas.end()) {
        if (!ApplySharedFormula(shared->second, cell)) FormulaNotSupported(cell);
      } else if (!FIsVirtualMode) {
        // ReadSHRFMLA finds the waiting cells by this entry. A virtual cell is gone by then, so
        // none is noted for it.
        FSharedFormulaMembers.emplace(base, RowColKey(row, col));
      }
    }
  }
  // Done after value and formula, so that the XF's format stands whatever the writing did to the
  // cell's format.
  ApplyCellFormatting(cell, xf);
  if (FPendingCell != cell) CellDone(cell);
}

// Turns the errors of a damaged or unsupported formula into false, so that the caller can keep the
// stored result. Other exceptions pass through.
bool TsSpreadBIFFReader::ReadCellFormula(TsBIFFRecordReader& R, PCell ACell) {
  try {
    return ReadRPNTokenArray(R, ACell);
  } catch (const ERoDadovediradReader&) {
    return false;
  } catch (const EExprParser&) {
    return false;
  }
}

bool TsSpreadBIFFReader::ApplySharedFormula(const std::vector<uint8_t>& ATokens, PCell ACell) {
  // The stored array is read as a record of its own, relative to the member cell.
  std::vector<uint8_t> record(4 + ATokens.size());
  StoreWordLE(record.data(), ridSharedFormula);
  StoreWordLE(record.data() + 2, static_cast<uint16_t>(ATokens.size()));
  std::copy(ATokens.begin(), ATokens.end(), record.begin() + 4);
  TsBIFFRecordReader R(record.data(), record.size());
  R.NextRecord();
  // If the stored array again points to a shared formula it counts as a failure. Following it
  // could go round in a circle.
  return ReadCellFormula(R, ACell) && !FSharedFormulaRef;
}

void TsSpreadBIFFReader::FormulaNotSupported(PCell ACell) {
  const std::string cell = GetCellString(ACell->Row, ACell->Col, rfAllRel);
  std::string problem = rsFormulaKeptAsValue;
  if (!FFormulaProblem.empty()) problem += ": " + FFormulaProblem;
  // Cleared before the exception below can leave the method, so that the reason is not added to
  // the message of another cell.
  FFormulaProblem.clear();
  if (FWorkbook->Options().Contains(boAbortReadOnFormulaError))
    throw Exception(Format(rsFormulaReadAborted, FWorksheet->Name(), cell));
  // The cell keeps the result the file stores (its STRING record may still follow).
  FWorkbook->AddCellProblem(problem, FWorksheet->Name() + "!" + cell);
}

void TsSpreadBIFFReader::ReadSHRFMLA(TsBIFFRecordReader& R) {
  const uint32_t row1 = R.Word();
  R.Word();  // last row
  const uint32_t col1 = R.Byte();
  R.Byte();  // last column
  // The 8 bytes before the tokens are two row words, two column bytes and these 2. What is left of
  // the record is the token array.
  R.Skip(2);
  const int64_t left = R.BytesLeft();
  const uint8_t* tokens = R.Bytes(static_cast<size_t>(left));
  const uint64_t base = RowColKey(row1, col1);
  // Filed under the first row and column, the key ReadFormula looks for. A second record with the
  // same base replaces the tokens. They are copied, as cells further down may still need them.
  std::vector<uint8_t>& stored = FSharedFormulas[base];
  stored.assign(tokens, tokens + left);
  if (!FWorkbook->Options().Contains(boReadFormulas)) return;
  // Only the cells whose formula names this base take the formula.
  const auto members = FSharedFormulaMembers.equal_range(base);
  for (auto it = members.first; it != members.second; ++it) {
    PCell cell = FWorksheet->FindCell(KeyRow(it->second), KeyCol(it->second));
    if (cell && !ApplySharedFormula(stored, cell)) FormulaNotSupported(cell);
  }
  // The waiting cells are served. Later ones find the tokens in FSharedFormulas and take them in
  // ReadFormula.
  FSharedFormulaMembers.erase(base);
}

}  // namespace celvane
