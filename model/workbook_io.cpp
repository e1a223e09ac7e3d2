#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "formula/dozExprErrors.h"
#include "model/dozReaderWriter.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "model/strings/dozstrings_io.h"
#include "runtime/CounterScope.h"
#include "runtime/ReadBudget.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

bool FileExists(const std::string& AFileName) {
  std::error_code ec;
  return std::filesystem::is_regular_file(AFileName, ec);
}

// The extension with its dot as written; empty when the name has none.
std::string FileExt(const std::string& AFileName) {
  const std::string base = std::filesystem::path(AFileName).filename().string();
  const size_t dot = base.find_last_of('.');
  return dot == std::string::npos ? std::string() : base.substr(dot);
}

// The message for a file that is no text, when no reader took it; nullptr for text.
const char* UnreadableKindMessage(TsFileContentKind AKind) {
  switch (AKind) {
    case fckZipPackage:
      return rsUnreadableZipPackage;
    case fckCompoundFile:
      return rsUnreadableCompoundFile;
    case fckBinary:
      return rsUnreadableBinaryFile;
    default:
      return nullptr;
  }
}

// The readable formats whose content check accepts a stream: those whose check
// identifies the format, those that take any text, and the first error a check
// raised (a damaged compound file may not even show its streams).
struct TContentMatch {
  TsSpreadFormatIDArray Identified;
  TsSpreadFormatIDArray Generic;
  std::exception_ptr CheckError;
};

TContentMatch MatchContent(TStream& AStream) {
  TContentMatch match;
  for (const TsSpreadFormatID id : GetSpreadFormats(faRead, {sfExcel8})) {
    const TsSpreadReaderClass cls = GetSpreadReaderClass(id);
    if (!cls.CheckFileFormat) continue;
    bool accepted = false;
    try {
      accepted = cls.CheckFileFormat(AStream);
    } catch (const ERoDadovediradReader&) {
      if (!match.CheckError) match.CheckError = std::current_exception();
    } catch (const EReadError&) {
      if (!match.CheckError) match.CheckError = std::current_exception();
    }
    if (accepted) (cls.ContentIdentifies ? match.Identified : match.Generic).push_back(id);
  }
  return match;
}

// Whether AExt (lower case, with its dot) is one of the format's extensions.
bool FormatClaimsExtension(TsSpreadFormatID AID, const std::string& AExt) {
  if (AExt.empty()) return false;
  const TsSpreadFormatIDArray byName = GetSpreadFormatsFromFileName(faRead, "x" + AExt, -1);
  return std::find(byName.begin(), byName.end(), AID) != byName.end();
}

// Runs a reader in the reading state under the notification lock, then
// recalculates; the state is restored whatever happens, and OnOpenWorkbook
// fires once the reader has succeeded.
template <typename TRead>
void RunReader(TsWorkbook& ABook, TRead ARead, bool AGuardRecalc) {
  const TsReadMemoryScope budget;
  bool ok = false;
  try {
    const TsIOStateScope reading(ABook, iosReading);
    const TsNotificationLockScope quiet(&ABook);
    ARead();
    ABook.ShowKeptFormulasWithoutValue();
    ABook.FlushCellProblems();
    ok = true;
    ABook.UpdateCaches();
    if (ABook.Options().Contains(boAutoCalc)) {
      if (AGuardRecalc) {
        try {
          ABook.CalcFormulas();
        } catch (const EExprParser& e) {
          ABook.AddErrorMsg(e.what());
        } catch (const ECalcEngine& e) {
          ABook.AddErrorMsg(e.what());
        }
      } else {
        ABook.CalcFormulas();
      }
    }
  } catch (...) {
    if (ok && ABook.OnOpenWorkbook) ABook.OnOpenWorkbook(&ABook);
    throw;
  }
  if (ABook.OnOpenWorkbook) ABook.OnOpenWorkbook(&ABook);
}

}  // namespace

// ---------------------------------------------------------------- reading

void TsWorkbook::ReadFromFile(const std::string& AFileName, TsSpreadFormatID AFormatID,
                              const std::string& APassword, TsStreamParams AParams) {
  if (!FileExists(AFileName)) throw ERoDadovediradFileNotFound(Format(rsFileNotFound, AFileName));
  if (AFormatID == -1)
    ReadFoundFileAutoDetect(AFileName, APassword, AParams);
  else
    ReadFoundFile(AFileName, AFormatID, APassword, AParams);
}

void TsWorkbook::ReadFromFileAutoDetect(const std::string& AFileName, const std::string& APassword,
                                        TsStreamParams AParams) {
  if (!FileExists(AFileName)) throw ERoDadovediradFileNotFound(Format(rsFileNotFound, AFileName));
  ReadFoundFileAutoDetect(AFileName, APassword, AParams);
}

void TsWorkbook::ReadFoundFile(const std::string& AFileName, TsSpreadFormatID AFormatID,
                               const std::string& APassword, TsStreamParams AParams) {
  auto reader = CreateSpreadReader(this, AFormatID);
  FFileName = AFileName;
  PrepareBeforeReading();
  RunReader(
      *this, [&] { reader->ReadFromFile(AFileName, APassword, AParams); }, true);
  FFileFormatID = AFormatID;
}

void TsWorkbook::ReadFoundFileAutoDetect(const std::string& AFileName, const std::string& APassword,
                                         TsStreamParams AParams) {
  TsFileContentKind kind;
  TContentMatch match;
  bool empty = false;
  {
    TFileStream stream(AFileName, fmOpenRead | fmShareDenyNone);
    empty = stream.Size() == 0;
    kind = GetFileContentKind(stream);
    match = MatchContent(stream);
  }
  const char* unreadable = UnreadableKindMessage(kind);
  const std::string ext = LowerCase(FileExt(AFileName));
  TsSpreadFormatIDArray candidates;
  // The failure worth reporting is that of the format the content or the
  // extension names.
  bool firstIsRelevant = false;
  if (!match.Identified.empty()) {
    // The file's bytes say what it is: no other reader may take it, so that a
    // damaged file is reported as damaged instead of opening as text.
    candidates = match.Identified;
    std::stable_partition(candidates.begin(), candidates.end(),
                          [&](TsSpreadFormatID AID) { return FormatClaimsExtension(AID, ext); });
    firstIsRelevant = true;
  } else if (kind == fckCompoundFile || kind == fckZipPackage) {
    // A package or compound document that no reader recognised would only
    // open as garbage in a text format.
    if (match.CheckError) std::rethrow_exception(match.CheckError);
    throw ERoDadovediradReader(Format(unreadable, AFileName));
  } else if (unreadable) {
    // Binary data goes only to a reader that takes it (text in UTF-16, say).
    candidates = match.Generic;
    if (candidates.empty()) throw ERoDadovediradReader(Format(unreadable, AFileName));
    std::stable_partition(candidates.begin(), candidates.end(),
                          [&](TsSpreadFormatID AID) { return FormatClaimsExtension(AID, ext); });
    firstIsRelevant = FormatClaimsExtension(candidates[0], ext);
  } else {
    // Text that no format identifies: the extension's formats first, then those that take any text.
    candidates = GetSpreadFormatsFromFileName(faRead, AFileName, -1);
    firstIsRelevant = !candidates.empty();
    // An empty file is an empty workbook of a format whose files may be empty
    // (a .csv), never one of some text format its name does not name.
    if (empty && candidates.empty()) throw ERoDadovediradReader(Format(rsFileIsEmpty, AFileName));
    if (!empty) {
      for (const TsSpreadFormatID id : match.Generic)
        if (std::find(candidates.begin(), candidates.end(), id) == candidates.end()) candidates.push_back(id);
      if (candidates.empty()) candidates = GetSpreadFormats(faRead, {sfExcel8});
    }
  }
  if (candidates.empty()) throw ERoDadovediradReader(Format(rsReaderNotFound, AFileName));

  std::exception_ptr relevant;
  for (size_t i = 0; i < candidates.size(); ++i) {
    try {
      ReadFoundFile(AFileName, candidates[i], APassword, AParams);
      return;
    } catch (const ERoDadovediradPasswordError&) {
      RemoveAllData();
      throw;
    } catch (const ERoDadovediradReader&) {
      if (i == 0 && firstIsRelevant) relevant = std::current_exception();
    } catch (const EReadError&) {
      if (i == 0 && firstIsRelevant) relevant = std::current_exception();
    } catch (const EConvertError&) {
      if (i == 0 && firstIsRelevant) relevant = std::current_exception();
    }
  }
  RemoveAllData();
  if (empty) throw ERoDadovediradReader(Format(rsFileIsEmpty, AFileName));
  if (relevant) std::rethrow_exception(relevant);
  throw ERoDadovediradReader(Format(unreadable ? unreadable : rsInvalidSpreadsheetFile, AFileName));
}

void TsWorkbook::ReadFromStream(TStream& AStream, TsSpreadFormatID AFormatID, const std::string& APassword,
                                TsStreamParams AParams) {
  auto reader = CreateSpreadReader(this, AFormatID);
  PrepareBeforeReading();
  AStream.SetPosition(0);
  RunReader(
      *this, [&] { reader->ReadFromStream(AStream, APassword, AParams); }, false);
  FFileFormatID = AFormatID;
}

void TsWorkbook::ReadFromStreamByFormat(TStream& AStream, TsSpreadsheetFormat AFormat,
                                        TsStreamParams AParams) {
  if (AFormat == sfUser) throw ERoDadovediradReader(rsUserFormatReadFromFile);
  ReadFromStream(AStream, static_cast<TsSpreadFormatID>(AFormat), "", AParams);
}

TsSpreadFormatIDArray TsWorkbook::GetReadableFormatsOfFile(const std::string& AFileName) {
  TFileStream stream(AFileName, fmOpenRead | fmShareDenyNone);
  return GetReadableFormatsOfStream(&stream);
}

TsSpreadFormatIDArray TsWorkbook::GetReadableFormatsOfStream(TStream* AStream) {
  if (!AStream) return {};
  TContentMatch match = MatchContent(*AStream);
  TsSpreadFormatIDArray result = std::move(match.Identified);
  result.insert(result.end(), match.Generic.begin(), match.Generic.end());
  return result;
}

void TsWorkbook::PrepareBeforeReading() {
  RemoveAllData();
  if (FOptions.Contains(boVirtualMode) && !OnReadCellData) throw ERoDadovedirad(rsVirtualModeNoReadHandler);
}

// ---------------------------------------------------------------- writing

namespace {

// A name of thousands of characters is shown by its start.
std::string ShownSheetName(const std::string& AName) {
  constexpr int64_t kShown = 64;
  return UTF8Length(AName) > kShown ? UTF8Copy(AName, 1, kShown) + "..." : AName;
}

// For the time of a save into a format that limits the length of sheet names,
// a longer name is the one the shared repair rule gives it (a line in the
// log says so), so that formulas and names refer to the name the file holds;
// then the workbook has its own names again.
class TShortSheetNamesScope {
 public:
  TShortSheetNamesScope(TsWorkbook& ABook, int32_t AMaxLength) : FBook(ABook) {
    for (int32_t i = 0; i < ABook.GetWorksheetCount(); ++i) {
      TsWorksheet* sheet = ABook.GetWorksheetByIndex(i);
      // The sheet named after a text file is shortened for good by the writer's check.
      if (UTF8Length(sheet->Name()) <= AMaxLength || IsSheetNamedAfterFile(ABook, sheet->Name())) continue;
      const std::string shorter = RepairedSheetName(
          sheet->Name(), i, AMaxLength,
          [&](std::string_view AName) { return ABook.GetWorksheetByName(AName) != nullptr; });
      ABook.AddErrorMsgFmt(rsSheetNameReplaced, ShownSheetName(sheet->Name()), shorter);
      FRenamed.emplace_back(sheet, sheet->Name());
      const TsNotificationLockScope quiet(&ABook);
      sheet->SetName(shorter);
    }
  }
  ~TShortSheetNamesScope() {
    const TsNotificationLockScope quiet(&FBook);
    for (auto it = FRenamed.rbegin(); it != FRenamed.rend(); ++it) it->first->SetName(it->second);
  }
  TShortSheetNamesScope(const TShortSheetNamesScope&) = delete;
  TShortSheetNamesScope& operator=(const TShortSheetNamesScope&) = delete;

 private:
  TsWorkbook& FBook;
  std::vector<std::pair<TsWorksheet*, std::string>> FRenamed;
};

}  // namespace

void TsWorkbook::WriteToFile(const std::string& AFileName, TsSpreadFormatID AFormatID,
                             bool AOverwriteExisting, TsStreamParams AParams) {
  auto writer = CreateSpreadWriter(this, AFormatID);
  // Ends after the state, so that the names come back with the formulas over them.
  std::optional<TShortSheetNamesScope> names;
  {
    // The state is kept, not yet set: the preparation still changes the workbook.
    const TValueScope<TsWorkbookIOState> state(FIOState);
    PrepareBeforeWriting();
    names.emplace(*this, writer->Limitations().MaxSheetNameLength);
    writer->CheckLimitations();
    FIOState = iosWriting;
    writer->WriteToFile(AFileName, AOverwriteExisting, AParams);
    FlushCellProblems();
  }
  FFileName = AFileName;
  FFileFormatID = AFormatID;
}

void TsWorkbook::WriteToFileByExtension(const std::string& AFileName, bool AOverwriteExisting,
                                        TsStreamParams AParams) {
  const std::string ext = FileExt(AFileName);
  const TsSpreadFormatID preferred = LowerCase(ext) == ".xls" ? TsSpreadFormatID(sfExcel8) : -1;
  const TsSpreadFormatIDArray candidates = GetSpreadFormatsFromFileName(faWrite, AFileName, preferred);
  if (candidates.empty()) throw ERoDadovediradWriter(Format(rsInvalidExtension, ext));
  WriteToFile(AFileName, candidates[0], AOverwriteExisting, AParams);
}

void TsWorkbook::WriteToStream(TStream& AStream, TsSpreadFormatID AFormatID, TsStreamParams AParams) {
  auto writer = CreateSpreadWriter(this, AFormatID);
  // Ends after the state, so that the names come back with the formulas over them.
  std::optional<TShortSheetNamesScope> names;
  {
    // The state is kept, not yet set: the preparation still changes the workbook.
    const TValueScope<TsWorkbookIOState> state(FIOState);
    PrepareBeforeWriting();
    names.emplace(*this, writer->Limitations().MaxSheetNameLength);
    writer->CheckLimitations();
    FIOState = iosWriting;
    writer->WriteToStream(AStream, AParams);
    FlushCellProblems();
  }
  FFileFormatID = AFormatID;
}

void TsWorkbook::WriteToStreamByFormat(TStream& AStream, TsSpreadsheetFormat AFormat,
                                       TsStreamParams AParams) {
  if (AFormat == sfUser) throw ERoDadovedirad(rsUserFormatWriteToFile);
  WriteToStream(AStream, static_cast<TsSpreadFormatID>(AFormat), AParams);
}

void TsWorkbook::PrepareBeforeWriting() {
  FErrorMsgList.Clear();
  FCellProblems.clear();
  UpdateCaches();
  if (FOptions.Contains(boCalcBeforeSaving)) CalcFormulas();
  if (FOptions.Contains(boVirtualMode)) {
    bool handled = false;
    for (const auto& sheet : FWorksheets) handled = handled || static_cast<bool>(sheet->OnWriteCellData);
    if (!handled) throw ERoDadovedirad(rsVirtualModeNoWriteHandler);
  }
}

}  // namespace celvane
