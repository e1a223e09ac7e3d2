/*
 * Turns the registered spreadsheet formats into file dialog filters, and settles the format and
 * name a workbook is saved or exported under. One priority list orders both the filter texts and
 * the format IDs, so a dialog's entry index can be turned into a format and back. Nothing is
 * cached: each call asks the registry again, so formats must be registered before the first dialog
 * is built. A format ID of -1 means "none" throughout.
 */
#include "app/mainlogic.h"

#include <algorithm>
#include <filesystem>

#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

bool Registered(TsSpreadFormatID AID) {
  return FormatRegistry().IndexOfFormatID(AID) >= 0;
}

// Both calls get the same access and priority, because entry and ID are matched by position alone.
// The surplus of texts over IDs is the number of leading group entries: 12 texts and 10 IDs give
// DetectEntries = 2.
TFileDialogFilter BuildFilter(TsSpreadFileAccess AAccess, bool ADetectEntries) {
  const TsSpreadFormatIDArray priority = FormatPriorityList();
  TFileDialogFilter filter;
  filter.NameFilters =
      QtNameFilters(GetFileFormatFilter('|', ';', AAccess, priority, ADetectEntries, ADetectEntries));
  filter.FormatIDs = GetSpreadFormats(AAccess, priority);
  filter.DetectEntries = static_cast<int32_t>(filter.NameFilters.size() - filter.FormatIDs.size());
  return filter;
}

}  // namespace

TsSpreadFormatID FindFormatByTechnicalName(std::string_view AName) {
  TsSpreadFormatRegistry& registry = FormatRegistry();
  for (int32_t i = 0; i < registry.Count(); ++i)
    if (SameText(registry.Items(i)->TechnicalName(), AName)) return registry.Items(i)->FormatID();
  return -1;
}

TsSpreadFormatID DecryptingOOXMLFormatID() {
  TsSpreadFormatRegistry& registry = FormatRegistry();
  for (int32_t i = 0; i < registry.Count(); ++i) {
    const TsSpreadFormatData* data = registry.Items(i);
    // User formats are told from built-in ones by their negative IDs. Of these, the first that
    // reads but does not write and lists .xlsx, in any case, is taken.
    if (data->FormatID() >= 0 || !data->HasAccess(faRead) || data->HasAccess(faWrite)) continue;
    for (int32_t e = 0; e < data->GetFileExtensionCount(); ++e)
      if (SameText(data->GetFileExtension(e), ".xlsx")) return data->FormatID();
  }
  return -1;
}

TsSpreadFormatIDArray FormatPriorityList() {
  TsSpreadFormatIDArray list;
  for (TsSpreadFormatID id : {sfOOXML, sfExcel8, sfExcel5, sfExcel2, sfExcelXML, sfOpenDocument, sfCSV})
    if (Registered(id)) list.push_back(id);
  // SYLK is looked up by name rather than by a constant, and is added here to keep its place
  // between CSV and HTML.
  if (const TsSpreadFormatID sylk = FindFormatByTechnicalName("SYLK"); sylk != -1) list.push_back(sylk);
  if (Registered(sfHTML)) list.push_back(sfHTML);
  return list;
}

// Splits at each bar and joins the pieces in pairs: "Text (*.a)|*.a;*.b" becomes "Text (*.a *.b)".
// A last name without a mask is dropped, so empty input gives no filters.
std::vector<std::string> QtNameFilters(std::string_view ARegistryFilter) {
  std::vector<std::string> pieces;
  for (size_t start = 0; start <= ARegistryFilter.size();) {
    const size_t bar = ARegistryFilter.find('|', start);
    pieces.emplace_back(
        ARegistryFilter.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  std::vector<std::string> filters;
  for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
    // Qt reads the patterns from the last brackets, separated by blanks.
    std::string name = pieces[i];
    // Brackets already ending the name go, otherwise the masks would show twice.
    if (const size_t open = name.rfind(" ("); open != std::string::npos && name.ends_with(')'))
      name.resize(open);
    filters.push_back(name + " (" + StringReplaceAll(pieces[i + 1], ";", " ") + ")");
  }
  return filters;
}

TsSpreadFormatID TFileDialogFilter::FormatOfEntry(int32_t AIndex) const {
  // With two detecting entries, index 3 is FormatIDs[1], while index 0 gives -2 and so no format.
  const int32_t k = AIndex - DetectEntries;
  return k >= 0 && k < static_cast<int32_t>(FormatIDs.size()) ? FormatIDs[static_cast<size_t>(k)] : -1;
}

int32_t TFileDialogFilter::EntryOfFormat(TsSpreadFormatID AFormat) const {
  for (size_t k = 0; k < FormatIDs.size(); ++k)
    if (FormatIDs[k] == AFormat) return DetectEntries + static_cast<int32_t>(k);
  return -1;
}

TFileDialogFilter BuildOpenFilter() {
  TFileDialogFilter filter = BuildFilter(faRead, true);
  // Only the ID behind the entry changes; its text stays. Afterwards EntryOfFormat(sfOOXML) finds
  // nothing in this filter, so look for the decrypting ID instead.
  if (const TsSpreadFormatID decrypting = DecryptingOOXMLFormatID(); decrypting != -1)
    for (TsSpreadFormatID& id : filter.FormatIDs)
      if (id == sfOOXML) id = decrypting;
  return filter;
}

TFileDialogFilter BuildSaveFilter() {
  return BuildFilter(faWrite, false);
}

std::string MainCaption(const std::string& AFileName, int32_t AUntitledNumber) {
  if (AFileName.empty()) return Format("Untitled %d - Quorvel Celvane", AUntitledNumber);
  return Format("%s - Quorvel Celvane", std::filesystem::path(AFileName).filename().string());
}

std::string ExportFileName(const std::string& ASourceFileName) {
  if (ASourceFileName.empty()) return ".csv";
  // Only the last extension is replaced and the folder is kept: "data/a.b.xls" becomes
  // "data/a.b.csv".
  return std::filesystem::path(ASourceFileName).replace_extension(".csv").string();
}

TSaveTarget SaveTargetFor(const std::string& AFileName, TsSpreadFormatID AChosen,
                          const TsSpreadFormatIDArray& AOrder) {
  const TsSpreadFormatIDArray byName = GetSpreadFormatsFromFileName(faWrite, AFileName, AChosen);
  const auto named = [&](TsSpreadFormatID AID) {
    return std::find(byName.begin(), byName.end(), AID) != byName.end();
  };
  if (AChosen != -1 && named(AChosen)) return {AFileName, AChosen};
  for (const TsSpreadFormatID id : AOrder)
    if (named(id)) return {AFileName, id};
  if (!byName.empty()) return {AFileName, byName.front()};
  if (AChosen == -1) return {AFileName, -1};
  // Reached only when no writable format claims the extension. The format's extension is appended,
  // not swapped in, so a dot inside the typed name survives.
  return {AFileName + GetSpreadFormatExt(AChosen), AChosen};
}

TsSpreadFormatID SaveFormatFor(const std::string& AFileName, TsSpreadFormatID AWorkbookFormat) {
  // A workbook whose format was only readable has no writer class and falls through to the file
  // name's extension.
  if (AWorkbookFormat != -1 && Registered(AWorkbookFormat) && GetSpreadWriterClass(AWorkbookFormat))
    return AWorkbookFormat;
  const TsSpreadFormatIDArray byName = GetSpreadFormatsFromFileName(faWrite, AFileName);
  return byName.empty() ? -1 : byName.front();
}

}  // namespace celvane
