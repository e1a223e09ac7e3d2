/*
 * Loads a workbook from a file or stream and tidies the sheets that come out of it. ReadFromFile
 * opens the file in the way the workbook's options ask for and passes it to ReadFromStream, whose
 * version here splits it into lines for ReadFromStrings, which only throws until a format supplies
 * its own. Sheets found in the file get usable, unique names through AddWorksheetOfFile.
 * UnifyColWidths and UnifyRowHeights need the sheet's cells and records in place, since they fold
 * equal sizes into the sheet's default.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "model/dozReaderWriter.h"
#include "model/dozStreams.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "model/strings/dozstrings_io.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

constexpr double kSizeTolerance = 0.001;

// A record with a format, a hidden flag or a page break carries more than its size and must
// outlive the move of that size into the default.
bool IsPlainRecord(int32_t AFormatIndex, TsColRowOptions AOptions) {
  return AFormatIndex == 0 && !AOptions.Contains(croHidden) && !AOptions.Contains(croPageBreak);
}

}  // namespace

TsBasicSpreadReaderWriter::TsBasicSpreadReaderWriter(TsWorkbook* AWorkbook) : FWorkbook(AWorkbook) {}

// Drops the directory and the last extension, then replaces the characters a sheet name may not
// hold: "in/q[1].csv" gives "q_1_". The length is not limited here.
std::string SheetNameFromFileName(const std::string& AFileName) {
  std::string name = std::filesystem::path(AFileName).stem().string();
  for (char& c : name)
    if (std::string_view("*/:?[\\]").find(c) != std::string_view::npos) c = '_';
  return name.empty() ? "Sheet1" : name;
}

// Recomputes the name from the current file name and compares, so a sheet that was renamed no
// longer matches.
bool IsSheetNamedAfterFile(const TsWorkbook& AWorkbook, const std::string& AName) {
  return AWorkbook.GetWorksheetCount() == 1 && !AWorkbook.FileName().empty() &&
         AName == SheetNameFromFileName(AWorkbook.FileName());
}

// The order matters: characters are replaced, an empty name is filled, the result is cut to
// length, and only then is it tested against ATaken, so the name tested is the one returned.
std::string RepairedSheetName(std::string_view AName, int32_t AIndex, int32_t AMaxLength,
                              const std::function<bool(std::string_view)>& ATaken) {
  std::string name(AName);
  for (char& c : name)
    if (std::string_view("*/:?[\\]").find(c) != std::string_view::npos) c = '_';
  if (name.empty()) name = Format("Sheet%d", int64_t{AIndex} + 1);
  // A limit of zero or less would otherwise cut the name down to nothing.
  const int64_t limit = std::max<int64_t>(AMaxLength, 1);
  if (UTF8Length(name) > limit) name = UTF8Copy(name, 1, limit);
  if (!ATaken(name)) return name;
  for (uint64_t n = 1;; ++n) {
    const std::string number = std::to_string(n);
    // The number takes the place of the last characters when the name is at the limit: with a
    // limit of 31, a 31-character name keeps 30 before "1" and 29 before "10". The shorter "Data"
    // simply becomes "Data1".
    std::string candidate =
        UTF8Copy(name, 1, std::max<int64_t>(limit - static_cast<int64_t>(number.size()), 0));
    candidate += number;
    if (!ATaken(candidate)) return candidate;
  }
}

// ---------------------------------------------------------------- basic reader

void TsBasicSpreadReader::CheckPassword(TStream& AStream, std::string& APassword) {
  if (!IsEncrypted(AStream)) return;
  // Tested before the password is asked for, so that nobody is prompted for one that cannot be
  // used.
  if (!SupportsDecryption()) throw ERoDadovediradReader(rsFileEncrypted);
  // The answer goes into the caller's string, which then holds the password for the decryption;
  // one passed in is never asked for again.
  if (APassword.empty() && FWorkbook && FWorkbook->OnQueryPassword) APassword = FWorkbook->OnQueryPassword();
  if (APassword.empty()) throw ERoDadovediradPasswordError(rsPasswordRequired);
}

bool TsBasicSpreadReader::IsEncrypted(TStream&) {
  return false;
}

bool TsBasicSpreadReader::SupportsDecryption() {
  return false;
}

// ---------------------------------------------------------------- custom reader

TsCustomSpreadReader::TsCustomSpreadReader(TsWorkbook* AWorkbook) : TsBasicSpreadReader(AWorkbook) {
  // Settled once at construction: an option or handler set on the workbook afterwards does not
  // change it.
  FIsVirtualMode = AWorkbook && AWorkbook->Options().Contains(boVirtualMode) && AWorkbook->OnReadCellData;
}

TsCustomSpreadReader::~TsCustomSpreadReader() {
  while (!FFontList.empty()) FFontList.pop_back();
}

bool TsCustomSpreadReader::CheckFileFormat(TStream& AStream) {
  return !HasZipSignature(AStream);
}

bool TsCustomSpreadReader::CheckFileContents(TStream&) {
  return true;
}

void TsCustomSpreadReader::ReadFromFile(const std::string& AFileName, const std::string& APassword,
                                        TsStreamParams AParams) {
  const TsWorkbookOptions options = FWorkbook->Options();
  // With both options set, boFileStream wins. With neither, the whole file is read into memory
  // first.
  if (options.Contains(boFileStream)) {
    TFileStream stream(AFileName, fmOpenRead | fmShareDenyNone);
    ReadFromStream(stream, APassword, AParams);
  } else if (options.Contains(boBufStream)) {
    auto stream = TBufStream::CreateFile(AFileName, fmOpenRead | fmShareDenyNone);
    ReadFromStream(*stream, APassword, AParams);
  } else {
    TMemoryStream stream;
    {
      // The inner block closes the file before the reading starts, so it is not held open during
      // the parse.
      TFileStream file(AFileName, fmOpenRead | fmShareDenyNone);
      stream.CopyFrom(file, 0);
    }
    // The copy leaves the position at the end, where a reader starting from the current position
    // would find nothing.
    stream.SetPosition(0);
    ReadFromStream(stream, APassword, AParams);
  }
}

// The password is not used on this path.
void TsCustomSpreadReader::ReadFromStream(TStream& AStream, const std::string&, TsStreamParams AParams) {
  TMemoryStream memory;
  memory.CopyFrom(AStream, 0);
  memory.SetPosition(0);
  TStringList lines;
  lines.LoadFromStream(memory);
  ReadFromStrings(lines, AParams);
}

void TsCustomSpreadReader::ReadFromStrings(TStringList&, TsStreamParams) {
  throw ERoDadovediradReader(rsUnsupportedReadFormat);
}

TsWorksheet* TsCustomSpreadReader::AddWorksheetOfFile(std::string_view AName) {
  // A name longer than the format's limit stays as the file holds it; only a
  // save into a format that limits names shortens it.
  const std::string name = RepairedSheetName(
      AName, FWorkbook->GetWorksheetCount(), std::numeric_limits<int32_t>::max(),
      [this](std::string_view ACandidate) { return FWorkbook->GetWorksheetByName(ACandidate) != nullptr; });
  if (name != AName) {
    // A name of thousands of characters is shown by its start.
    constexpr int64_t kShown = 64;
    const std::string shown =
        UTF8Length(AName) > kShown ? UTF8Copy(AName, 1, kShown) + "..." : std::string(AName);
    FWorkbook->AddErrorMsgFmt(rsSheetRenamedOnRead, shown, name);
  }
  return FWorkbook->AddWorksheet(name, false);
}

// Takes the width of the last column as the new default and drops the trailing records that only
// repeat it. With 256 columns, the first three 20 wide, the others 10 and no cells, the records
// 255 down to 3 go and the default becomes 10.
void TsCustomSpreadReader::UnifyColWidths(TsWorksheet* AWorksheet) {
  // Only a record for every column hides the sheet's default width; otherwise
  // the columns between the records show it, so it stays as the file says.
  if (!AWorksheet) return;
  TsColRecords& cols = AWorksheet->Cols();
  const int32_t maxCols = FLimitations.MaxColCount;
  if (maxCols <= 0 || cols.Count() != maxCols) return;
  const TsSizeUnits units = FWorkbook->Units();
  // Read before anything changes, because records without a custom width stand for this value.
  const float oldDefault = AWorksheet->ReadDefaultColWidth(units);
  const auto effective = [&](const TCol* ACol) {
    return ACol->ColWidthType == cwtCustom ? ACol->Width : oldDefault;
  };
  // Columns right of every cell below the first row are empty there; only
  // the others need a look down the column.
  uint32_t lastUsedBelow = 0;
  // Column 0 is a valid answer, so lastUsedBelow alone could not say that there is no such cell.
  bool anyBelow = false;
  AWorksheet->Cells().VisitKeys([&](const auto& ARun) {
    for (int i = 0; i < ARun.Count; ++i) {
      const uint64_t key = ARun.KeyAt(i);
      if (KeyRow(key) >= 1) {
        lastUsedBelow = std::max(lastUsedBelow, KeyCol(key));
        anyBelow = true;
      }
    }
  });
  // The trailing run of equal, empty columns takes the default width over.
  const float width = effective(cols.Last());
  bool removed = false;
  while (const TCol* col = cols.Last()) {
    if (std::fabs(effective(col) - width) > kSizeTolerance || !col->Options.Empty()) break;
    if (anyBelow && col->Col <= lastUsedBelow) {
      // A column left of the last used one may still be empty, so it is searched from the second
      // row down.
      auto below = AWorksheet->Cells().GetColEnumerator(col->Col, 1);
      if (below.begin() != below.end()) break;
    }
    AWorksheet->RemoveCol(col->Col);
    removed = true;
  }
  if (!removed || std::fabs(width - oldDefault) <= kSizeTolerance) return;
  // Records without a custom width would follow the new default. Their column numbers are gathered
  // first, so that the list is not walked while widths are written, and each then gets the old
  // default as its own width.
  std::vector<uint32_t> keepOldDefault;
  for (int32_t i = 0; i < cols.Count(); ++i)
    if (cols.Items(i)->ColWidthType != cwtCustom) keepOldDefault.push_back(cols.Items(i)->Col);
  AWorksheet->WriteDefaultColWidth(width, units);
  for (const uint32_t col : keepOldDefault) AWorksheet->WriteColWidth(col, oldDefault, units);
}

void TsCustomSpreadReader::UnifyRowHeights(TsWorksheet* AWorksheet) {
  if (!AWorksheet) return;
  TsRowRecords& rows = AWorksheet->Rows();
  if (rows.Count() < 2) return;
  const float height = rows.First()->Height;
  for (int32_t i = 1; i < rows.Count(); ++i)
    if (std::fabs(rows.Items(i)->Height - height) > kSizeTolerance) return;
  const TsSizeUnits units = FWorkbook->Units();
  // Rows after the last record show the default height, so a different height may become the
  // default only if no such rows exist.
  if (rows.Last()->Row != AWorksheet->GetLastRowIndex() &&
      std::fabs(height - AWorksheet->ReadDefaultRowHeight(units)) > kSizeTolerance)
    return;
  AWorksheet->WriteDefaultRowHeight(height, units);
  // Runs backwards, since removing a record shifts the ones behind it.
  for (int32_t i = rows.Count() - 1; i >= 0; --i) {
    const TRow* row = rows.Items(i);
    if (IsPlainRecord(row->FormatIndex, row->Options)) AWorksheet->RemoveRow(row->Row);
  }
}

}  // namespace celvane
