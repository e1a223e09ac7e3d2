/*
 * Keeps the list of spreadsheet formats that can be loaded or saved and finds them by id or by
 * file extension. RegisterSpreadFormat checks an entry and appends it to one process-wide
 * registry; the free functions at the end forward to that registry, and CreateSpreadReader and
 * CreateSpreadWriter turn an id into an object for a workbook. The order of the list is shared
 * state: it decides the order of the formats returned and of the lines in a file dialog filter,
 * and a priority list passed to GetFormatArray or GetFileFilter changes it for later calls too.
 */
#include <algorithm>
#include <utility>

#include "model/dozReaderWriter.h"
#include "model/strings/dozstrings_io.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// Hands out the owning pointer itself, so that the functions below can replace the registry. Being
// a local static, it is built on first use, which lets static initializers in other source files
// register formats in whatever order they run.
std::unique_ptr<TsSpreadFormatRegistry>& RegistryInstance() {
  static std::unique_ptr<TsSpreadFormatRegistry> instance;
  return instance;
}

// The extension with its dot, lower-cased; empty when the name has none.
std::string LowerFileExt(std::string_view AFileName) {
  // The directory is cut off first, so that a dot in it does not count: "v1.2/data" has no
  // extension, while "v1.2/data.XLS" gives ".xls".
  const size_t slash = AFileName.find_last_of('/');
  const std::string_view base = slash == std::string_view::npos ? AFileName : AFileName.substr(slash + 1);
  const size_t dot = base.find_last_of('.');
  return dot == std::string_view::npos ? std::string() : LowerCase(base.substr(dot));
}

// Puts only a star before each extension, so these must bring their own dot: ".xls" and ".xlsx"
// with ';' give "*.xls;*.xlsx". An empty list gives an empty mask, which GetFileFilter tests for.
std::string JoinMasks(const std::vector<std::string>& AExts, char ASeparator) {
  std::string mask;
  for (const std::string& ext : AExts) {
    if (!mask.empty()) mask += ASeparator;
    mask += "*" + ext;
  }
  return mask;
}

// The id of a user format appended at list index AIndex.
TsSpreadFormatID UserFormatID(int32_t AIndex) {
  return AIndex < 11 ? -(AIndex + 11) : -AIndex;
}

}  // namespace

// ---------------------------------------------------------------- format data

TsSpreadFormatData::TsSpreadFormatData(TsSpreadFormatID AFormatID, TsSpreadReaderClass AReaderClass,
                                       TsSpreadWriterClass AWriterClass, std::string AFormatName,
                                       std::string ATechnicalName, std::vector<std::string> AFileExtensions)
    : FFormatID(AFormatID),
      FReaderClass(AReaderClass),
      FWriterClass(AWriterClass),
      FFormatName(std::move(AFormatName)),
      FTechnicalName(std::move(ATechnicalName)),
      FFileExtensions(std::move(AFileExtensions)) {}

// A format may lack a reader or a writer; an empty class means that this direction is not
// supported. Every access other than faRead counts as writing.
bool TsSpreadFormatData::HasAccess(TsSpreadFileAccess AFileAccess) const {
  return AFileAccess == faRead ? static_cast<bool>(FReaderClass) : static_cast<bool>(FWriterClass);
}

std::string TsSpreadFormatData::GetFileExtension(int32_t AIndex) const {
  // An index out of range gives an empty string instead of an error, unlike Items of the registry.
  if (AIndex < 0 || AIndex >= GetFileExtensionCount()) return {};
  return FFileExtensions[static_cast<size_t>(AIndex)];
}

void TsSpreadFormatData::BuildFileFilterMask(std::string& AMask, char ASeparator) const {
  AMask = JoinMasks(FFileExtensions, ASeparator);
}

// ---------------------------------------------------------------- registry

int32_t TsSpreadFormatRegistry::Add(std::unique_ptr<TsSpreadFormatData> AData) {
  // The registry owns the entry from here on. Duplicate ids are not looked for at this level;
  // RegisterSpreadFormat does that beforehand.
  FFormatList.push_back(std::move(AData));
  return Count() - 1;
}

// The index found holds only until the list is next reordered, so it should be used at once and
// not kept.
int32_t TsSpreadFormatRegistry::IndexOfFormatID(TsSpreadFormatID AID) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FFormatList[static_cast<size_t>(i)]->FormatID() == AID) return i;
  return -1;
}

TsSpreadFormatData* TsSpreadFormatRegistry::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FFormatList[static_cast<size_t>(AIndex)].get();
}

TsSpreadFormatData* TsSpreadFormatRegistry::GetFormatData(TsSpreadFormatID AID) {
  // Remembers the last hit, since callers tend to ask several things about one format in a row.
  // Reordering the list leaves the pointer good, because only the owning pointers move and not the
  // entries. The pointer is tested too, as -1 is also the id of an empty cache.
  if (AID == FCachedFormatID && FCachedFormatData) return FCachedFormatData;
  const int32_t index = IndexOfFormatID(AID);
  if (index < 0) {
    // A miss is not remembered, so a format registered later under this id will be found.
    FCachedFormatID = -1;
    FCachedFormatData = nullptr;
    return nullptr;
  }
  FCachedFormatID = AID;
  FCachedFormatData = FFormatList[static_cast<size_t>(index)].get();
  return FCachedFormatData;
}

// An unknown id and a format without a reader both give an empty class, so callers need a single
// test.
TsSpreadReaderClass TsSpreadFormatRegistry::GetReaderClass(TsSpreadFormatID AID) {
  const TsSpreadFormatData* data = GetFormatData(AID);
  return data ? data->ReaderClass() : TsSpreadReaderClass{};
}

TsSpreadWriterClass TsSpreadFormatRegistry::GetWriterClass(TsSpreadFormatID AID) {
  const TsSpreadFormatData* data = GetFormatData(AID);
  return data ? data->WriterClass() : TsSpreadWriterClass{};
}

std::string TsSpreadFormatRegistry::GetTechnicalName(TsSpreadFormatID AID) {
  const TsSpreadFormatData* data = GetFormatData(AID);
  return data ? data->TechnicalName() : std::string();
}

std::string TsSpreadFormatRegistry::GetDefaultExtension(TsSpreadFormatID AID) {
  const TsSpreadFormatData* data = GetFormatData(AID);
  // The extension listed first at registration is the default one.
  return data ? data->GetFileExtension(0) : std::string();
}

void TsSpreadFormatRegistry::MoveToFront(const TsSpreadFormatIDArray& APriorityFormats, bool ASkipUnknown) {
  // Goes through the priorities from last to first, because each one is put at the very front.
  // With the list A B C D and the priorities C, A, first A and then C moves, which gives C A B D.
  for (auto it = APriorityFormats.rbegin(); it != APriorityFormats.rend(); ++it) {
    const int32_t index = IndexOfFormatID(*it);
    if (index < 0) {
      if (ASkipUnknown) continue;
      // Entries handled before the unknown id have already been moved when this raises.
      RaiseListIndexError(index);
    }
    // The entry is moved out before the erase, which would otherwise destroy it.
    auto entry = std::move(FFormatList[static_cast<size_t>(index)]);
    FFormatList.erase(FFormatList.begin() + index);
    FFormatList.insert(FFormatList.begin(), std::move(entry));
  }
}

TsSpreadFormatIDArray TsSpreadFormatRegistry::GetFormatArray(TsSpreadFileAccess AFileAccess,
                                                             const TsSpreadFormatIDArray& APriorityFormats) {
  // Unknown ids are passed over here, whereas GetFileFilter raises an error for them.
  MoveToFront(APriorityFormats, true);
  TsSpreadFormatIDArray result;
  for (const auto& data : FFormatList)
    if (data->HasAccess(AFileAccess)) result.push_back(data->FormatID());
  return result;
}

// Returns the formats that list the file's extension, the preferred one first if it is among them.
// A preferred format that does not match the extension or the access is left out like any other.
TsSpreadFormatIDArray TsSpreadFormatRegistry::GetFormatArrayFromFileName(TsSpreadFileAccess AFileAccess,
                                                                         std::string_view AFileName,
                                                                         TsSpreadFormatID APreferredFormat) {
  const std::string ext = LowerFileExt(AFileName);
  TsSpreadFormatIDArray result;
  if (ext.empty()) return result;
  const int32_t preferred = APreferredFormat == -1 ? -1 : IndexOfFormatID(APreferredFormat);
  // Swaps the preferred entry with the first, and a second call undoes the swap, so that unlike
  // MoveToFront this lookup leaves the list order as it was. Nothing happens at index 0, where the
  // entry is already first, or at -1, where there is none.
  const auto exchange = [&] {
    if (preferred > 0) std::swap(FFormatList[0], FFormatList[static_cast<size_t>(preferred)]);
  };
  exchange();
  for (const auto& data : FFormatList) {
    if (!data->HasAccess(AFileAccess)) continue;
    for (int32_t i = 0; i < data->GetFileExtensionCount(); ++i)
      if (LowerCase(data->GetFileExtension(i)) == ext) result.push_back(data->FormatID());
  }
  exchange();
  return result;
}

void TsSpreadFormatRegistry::GetAllFileMasks(std::string& AMask, char ASeparator,
                                             TsSpreadFileAccess AFileAccess) const {
  std::vector<std::string> exts;
  for (const auto& data : FFormatList) {
    if (!data->HasAccess(AFileAccess)) continue;
    for (int32_t i = 0; i < data->GetFileExtensionCount(); ++i) {
      const std::string ext = data->GetFileExtension(i);
      // Formats may share an extension, which should appear once in the mask. Case is ignored and
      // the spelling met first is kept.
      const bool known =
          std::any_of(exts.begin(), exts.end(), [&](const std::string& e) { return SameText(e, ext); });
      if (!known) exts.push_back(ext);
    }
  }
  AMask = JoinMasks(exts, ASeparator);
}

void TsSpreadFormatRegistry::GetAllExcelFileMasks(std::string& AMask, char ASeparator) {
  std::vector<std::string> exts;
  // The three formats share one extension, so it is added once however many of them are
  // registered.
  if (IndexOfFormatID(sfExcel8) >= 0 || IndexOfFormatID(sfExcel5) >= 0 || IndexOfFormatID(sfExcel2) >= 0)
    exts.push_back(".xls");
  if (const TsSpreadFormatData* ooxml = GetFormatData(sfOOXML))
    for (int32_t i = 0; i < ooxml->GetFileExtensionCount(); ++i) exts.push_back(ooxml->GetFileExtension(i));
  AMask = JoinMasks(exts, ASeparator);
}

// Builds the filter as pairs of a display text and its mask, all joined by AListSeparator. With
// '|' and ';' a format contributes a piece such as "Name files (*.a;*.b)|*.a;*.b".
void TsSpreadFormatRegistry::GetFileFilter(std::string& AFilter, char AListSeparator, char AExtSeparator,
                                           TsSpreadFileAccess AFileAccess,
                                           const TsSpreadFormatIDArray& APriorityFormats,
                                           bool AllSpreadsheets, bool AllExcel) {
  MoveToFront(APriorityFormats, false);
  std::vector<std::string> texts;
  std::string mask;
  if (AllSpreadsheets) {
    GetAllFileMasks(mask, AExtSeparator, AFileAccess);
    // Text and mask are left out together, so that the pairs stay in step.
    if (!mask.empty()) {
      texts.push_back(rsAllSpreadsheetFiles);
      texts.push_back(mask);
    }
  }
  if (AllExcel) {
    GetAllExcelFileMasks(mask, AExtSeparator);
    if (!mask.empty()) {
      texts.push_back(Format("%s (%s)", rsAllExcelFiles, mask));
      texts.push_back(mask);
    }
  }
  for (const auto& data : FFormatList) {
    if (!data->HasAccess(AFileAccess)) continue;
    data->BuildFileFilterMask(mask, AExtSeparator);
    texts.push_back(Format("%s %s (%s)", data->FormatName(), rsFiles, mask));
    texts.push_back(mask);
  }
  // The caller's string is emptied only here, so an unknown priority id, which raises at the
  // start, leaves it untouched.
  AFilter.clear();
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) AFilter += AListSeparator;
    AFilter += texts[i];
  }
}

// ---------------------------------------------------------------- process-wide instance

TsSpreadFormatRegistry& FormatRegistry() {
  auto& instance = RegistryInstance();
  // Also creates a new, empty registry after FinalizeFormatRegistry. A reference from here must
  // not be kept across the calls that replace or reset the instance.
  if (!instance) instance = std::make_unique<TsSpreadFormatRegistry>();
  return *instance;
}

void InitializeFormatRegistry() {
  // Destroys the previous registry with its entries, so pointers to format data obtained earlier
  // end here.
  RegistryInstance() = std::make_unique<TsSpreadFormatRegistry>();
}

void FinalizeFormatRegistry() {
  RegistryInstance().reset();
}

// Sets the current registry aside and starts with an empty one, so that formats registered during
// the scope vanish with it. Scopes may be nested if they end in reverse order. If there was no
// registry yet, an empty pointer is saved and put back, and FormatRegistry creates one when next
// asked.
TsFormatRegistryScope::TsFormatRegistryScope()
    : FSaved(std::exchange(RegistryInstance(), std::make_unique<TsSpreadFormatRegistry>())) {}

TsFormatRegistryScope::~TsFormatRegistryScope() {
  RegistryInstance() = std::move(FSaved);
}

TsSpreadFormatID RegisterSpreadFormat(TsSpreadsheetFormat AFormat, TsSpreadReaderClass AReaderClass,
                                      TsSpreadWriterClass AWriterClass, const std::string& AFormatName,
                                      const std::string& ATechnicalName,
                                      const std::vector<std::string>& AFileExtensions) {
  TsSpreadFormatRegistry& registry = FormatRegistry();
  // All checks come before Add, so a rejected format leaves the list unchanged. User formats skip
  // this one, because sfUser only stands in until they get an id of their own.
  if (AFormat != sfUser && registry.IndexOfFormatID(AFormat) >= 0) throw Exception(rsFormatAlreadyRegistered);
  if (AFileExtensions.empty()) throw Exception(rsFormatExtensionsNeeded);
  if (AFormatName.empty() || ATechnicalName.empty()) throw Exception(rsFormatNameMissing);
  const int32_t index = registry.Add(
      std::make_unique<TsSpreadFormatData>(static_cast<TsSpreadFormatID>(AFormat), AReaderClass, AWriterClass,
                                           AFormatName, ATechnicalName, AFileExtensions));
  TsSpreadFormatData* data = registry.Items(index);
  // The id is derived from the place in the list, which is known only after Add.
  if (AFormat == sfUser) data->SetFormatID(UserFormatID(index));
  return data->FormatID();
}

std::string GetFileFormatFilter(char AListSeparator, char AExtSeparator, TsSpreadFileAccess AFileAccess,
                                const TsSpreadFormatIDArray& APriorityFormats, bool AllSpreadsheets,
                                bool AllExcel) {
  std::string filter;
  FormatRegistry().GetFileFilter(filter, AListSeparator, AExtSeparator, AFileAccess, APriorityFormats,
                                 AllSpreadsheets, AllExcel);
  return filter;
}

TsSpreadFormatIDArray GetSpreadFormats(TsSpreadFileAccess AFileAccess,
                                       const TsSpreadFormatIDArray& APriorityFormats) {
  return FormatRegistry().GetFormatArray(AFileAccess, APriorityFormats);
}

TsSpreadFormatIDArray GetSpreadFormatsFromFileName(TsSpreadFileAccess AFileAccess, std::string_view AFileName,
                                                   TsSpreadFormatID APreferredFormat) {
  return FormatRegistry().GetFormatArrayFromFileName(AFileAccess, AFileName, APreferredFormat);
}

std::string GetSpreadFormatExt(TsSpreadFormatID AID) {
  return FormatRegistry().GetDefaultExtension(AID);
}

std::string GetSpreadTechnicalName(TsSpreadFormatID AID) {
  return FormatRegistry().GetTechnicalName(AID);
}

TsSpreadReaderClass GetSpreadReaderClass(TsSpreadFormatID AID) {
  return FormatRegistry().GetReaderClass(AID);
}

TsSpreadWriterClass GetSpreadWriterClass(TsSpreadFormatID AID) {
  return FormatRegistry().GetWriterClass(AID);
}

std::unique_ptr<TsCustomSpreadReader> CreateSpreadReader(TsWorkbook* AWorkbook, TsSpreadFormatID AFormatID) {
  const TsSpreadReaderClass cls = GetSpreadReaderClass(AFormatID);
  // Raised both for an id that nobody registered and for a format that can only be written.
  if (!cls) throw ERoDadovediradReader(rsUnsupportedReadFormat);
  return cls.Create(AWorkbook);
}

std::unique_ptr<TsCustomSpreadWriter> CreateSpreadWriter(TsWorkbook* AWorkbook, TsSpreadFormatID AFormatID) {
  const TsSpreadWriterClass cls = GetSpreadWriterClass(AFormatID);
  if (!cls) throw ERoDadovediradWriter(rsUnsupportedWriteFormat);
  return cls.Create(AWorkbook);
}

}  // namespace celvane
