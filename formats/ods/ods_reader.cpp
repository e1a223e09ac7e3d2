/*
 * Turns an OpenDocument spreadsheet package into the contents of a workbook. ReadFromStream drives
 * the work: the manifest is indexed first, because ReadPackageEntry looks up each part there to
 * choose between plain unpacking and the DecryptEntry hook. ReadPart builds on that and yields a
 * parsed document, which is handed to the readers of styles, metadata and settings, while the
 * content goes through ReadContent. Chart objects are gathered from the same manifest entries and
 * read after the sheets. Trouble in a required part ends the read with an exception, whereas an
 * optional part that does not parse costs a line in the workbook's log.
 */
#include <algorithm>
#include <cstring>

#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"
#include "formats/ods/ods_reader_cellattrs.h"
#include "formats/ods/odsstrings.h"
#include "model/dozStreams.h"
#include "model/dozUtils.h"
#include "model/strings/dozstrings_io.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

constexpr std::string_view rsNullDate = "Spreadsheet file corrupt: cannot handle null-date format %s";

// Cuts at the first '#', so "x#sha1" gives "sha1" and "a#b#c" gives "b#c". Text without a '#'
// comes back whole, which lets short names and full identifiers pass through the same call.
std::string AfterHash(const std::string& AText) {
  const size_t p = AText.find('#');
  return p == std::string::npos ? AText : AText.substr(p + 1);
}

// Text that is not an integer counts as 0, so a caller cannot tell it from a written 0.
int32_t IntAttr(TDOMNode ANode, const char* AName) {
  return StrToIntDef(GetAttrValue(ANode, AName), 0);
}

}  // namespace

// "Object 1" and "Object 1/" both give "Object 1/", so either spelling finds the same key in
// FChartByFolder. An empty path gives "/".
std::string ChartFolder(std::string_view APath) {
  std::string folder(APath);
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Members are built in the order of their declaration, and FChartReader comes before
// FPointSettings. The chart reader's constructor therefore receives a reader whose point settings
// do not exist yet and must not read them.
TsSpreadOpenDocReader::TsSpreadOpenDocReader(TsWorkbook* AWorkbook)
    : TsSpreadXMLReader(AWorkbook),
      FChartReader(std::make_unique<TsSpreadOpenDocChartReader>(this)),
      FPointSettings(DefaultFormatSettings()) {
  InitODSLimitations(FLimitations);
  FPointSettings.DecimalSeparator = '.';
  FPointSettings.ListSeparator = ';';
  FCellFormatList = std::make_unique<TsCellFormatList>(true);
  FRepeatedCellBudget = kODSRepeatedCellBudget;
}

TsSpreadOpenDocReader::~TsSpreadOpenDocReader() = default;

bool TsSpreadOpenDocReader::CheckFileFormat(TStream& AStream) {
  return HasZipSignature(AStream);
}

// Clears first, so the list holds this one entry afterwards however often it is called. The entry
// is named N0 and has an empty format after the colon.
void TsSpreadOpenDocReader::AddBuiltinNumFormats() {
  FNumFormatList.Clear();
  FNumFormatList.Add("N0:");
}

// Answers from the manifest entries gathered so far and ignores the stream, so it is False until
// ReadManifest has run. One encrypted entry is enough for True.
bool TsSpreadOpenDocReader::IsEncrypted(TStream&) {
  return std::any_of(FManifestEntries.begin(), FManifestEntries.end(),
                     [](const auto& AEntry) { return AEntry->Encrypted; });
}

bool TsSpreadOpenDocReader::UnzipEntry(TStream& AStream, const std::string& AEntryName,
                                       TStream& ADestStream) {
  return UnzipPart(AStream, AEntryName, ADestStream);
}

bool TsSpreadOpenDocReader::DecryptEntry(TStream&, const TsOpenDocManifestFileEntry&, const std::string&,
                                         TStream&, std::string& AErrorMsg) {
  AErrorMsg.clear();
  return false;
}

bool TsSpreadOpenDocReader::ReadPackageEntry(TStream& AStream, const std::string& AEntryName,
                                             const std::string& APassword, TStream& ADestStream,
                                             std::string& AErrorMsg) {
  AErrorMsg.clear();
  const auto it = FManifestByPath.find(AEntryName);
  // A path that the manifest does not list is unpacked as plain, which also lets a package without
  // a usable manifest be read.
  if (it != FManifestByPath.end() && it->second->Encrypted) {
    TMemoryStream encrypted;
    if (!UnzipEntry(AStream, AEntryName, encrypted)) return false;
    return DecryptEntry(encrypted, *it->second, APassword, ADestStream, AErrorMsg);
  }
  return UnzipEntry(AStream, AEntryName, ADestStream);
}

TTempStream TsSpreadOpenDocReader::CreateXMLStream() {
  return CreateTempStream(*FWorkbook, "dozODS");
}

std::unique_ptr<TXMLDocument> TsSpreadOpenDocReader::ReadPart(TStream& AStream, const std::string& AName,
                                                              const std::string& APassword, bool ARequired) {
  TTempStream stream = CreateXMLStream();
  std::string error;
  if (!ReadPackageEntry(AStream, AName, APassword, *stream, error)) {
    // A message from decryption is raised even for an optional part; only a failure without a
    // message lets such a part be skipped.
    if (!error.empty()) throw ERoDadovediradReader(error);
    if (ARequired) throw ERoDadovediradReader(Format(rsPartNotFound, AName));
    return nullptr;
  }
  // Unpacking leaves the position behind the bytes written, and the parser has to start at the
  // first one.
  stream->SetPosition(0);
  std::unique_ptr<TXMLDocument> doc;
  try {
    ReadXMLStream(doc, *stream);
  } catch (const ERoDadovediradReader& e) {
    if (ARequired) throw ERoDadovediradReader(Format("%s: %s", AName, e.what()));
    // A part the workbook can do without costs only what it holds.
    FWorkbook->AddErrorMsgFmt(rsPartLeftOut, AName, e.what());
  }
  return doc;
}

void TsSpreadOpenDocReader::ReadManifest(TDOMNode AFirstEntry) {
  for (TDOMNode node = AFirstEntry; node; node = node.next_sibling()) {
    if (!IsNamed(node, "manifest:file-entry")) continue;
    auto entry = std::make_unique<TsOpenDocManifestFileEntry>();
    entry->FullPath = GetAttrValue(node, "manifest:full-path");
    entry->IsChart = GetAttrValue(node, "manifest:media-type") == kChartMediaType;
    if (TDOMNode data = ChildNamed(node, "manifest:encryption-data")) {
      // The presence of the element alone marks the entry as encrypted. Details missing below it
      // keep their defaults, and its children may come in any order.
      entry->Encrypted = true;
      entry->ChecksumType = AfterHash(GetAttrValue(data, "manifest:checksum-type"));
      entry->Checksum = GetAttrValue(data, "manifest:checksum");
      for (TDOMNode child = data.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "manifest:algorithm")) {
          entry->AlgorithmName = AfterHash(GetAttrValue(child, "manifest:algorithm-name"));
          entry->InitialisationVector = GetAttrValue(child, "manifest:initialisation-vector");
        } else if (IsNamed(child, "manifest:start-key-generation")) {
          entry->StartKeyGenerationName =
              AfterHash(GetAttrValue(child, "manifest:start-key-generation-name"));
          entry->StartKeySize = IntAttr(child, "manifest:key-size");
        } else if (IsNamed(child, "manifest:key-derivation")) {
          entry->KeyDerivationName = GetAttrValue(child, "manifest:key-derivation-name");
          entry->KeySize = IntAttr(child, "manifest:key-size");
          entry->IterationCount = IntAttr(child, "manifest:iteration-count");
          entry->Salt = GetAttrValue(child, "manifest:salt");
        }
      }
    }
    // emplace keeps the first entry when a path occurs twice. The maps hold plain pointers owned
    // by FManifestEntries; they stay valid as that vector grows, since only the unique_ptrs move.
    // Both must be filled before the entry is moved from below.
    FManifestByPath.emplace(entry->FullPath, entry.get());
    if (entry->IsChart) FChartByFolder.emplace(ChartFolder(entry->FullPath), entry.get());
    FManifestEntries.push_back(std::move(entry));
  }
}

bool TsSpreadOpenDocReader::PrepareChartFiles() {
  std::vector<std::string> charts;
  std::vector<std::string> others;
  for (const auto& entry : FManifestEntries)
    if (entry->IsChart)
      charts.push_back(ChartFolder(entry->FullPath));
    else
      others.push_back(entry->FullPath);
  if (charts.empty()) return false;
  std::sort(charts.begin(), charts.end());
  std::sort(others.begin(), others.end());
  for (const std::string& chart : charts) {
    // The folder first: it names the chart that the files fill. The files
    // below it follow it in sorted order.
    std::string files = chart;
    // Both the order and the trailing slash matter here. For "Object 1/" the search lands on
    // "Object 1/content.xml", goes on through "Object 1/styles.xml" and stops at "Object
    // 10/content.xml", whose first nine characters differ. Unsorted paths would end the run too
    // early.
    for (auto path = std::upper_bound(others.begin(), others.end(), chart);
         path != others.end() && path->compare(0, chart.size(), chart) == 0; ++path)
      files += "," + *path;
    FChartReader->AddChartFiles(files);
  }
  return true;
}

// The mode records which day counts as zero: day 0 in mode 2 lies 1462 days after day 0 in mode 0.
// No settings, no null-date element or an empty value mean mode 0; a date other than the three
// known ones ends the read.
void TsSpreadOpenDocReader::ReadNullDate(TDOMNode ASpreadsheetNode) {
  FDateMode = 0;
  const TDOMNode settings = ChildNamed(ASpreadsheetNode, "table:calculation-settings");
  const TDOMNode nullDate = settings ? ChildNamed(settings, "table:null-date") : TDOMNode();
  if (!nullDate) return;
  const std::string value = GetAttrValue(nullDate, "table:date-value");
  if (value.empty() || value == "1899-12-30")
    FDateMode = 0;
  else if (value == "1900-01-01")
    FDateMode = 1;
  else if (value == "1904-01-01")
    FDateMode = 2;
  else
    throw ERoDadovediradReader(Format(rsNullDate, value));
}

void TsSpreadOpenDocReader::ReadFromStream(TStream& AStream, const std::string& APassword, TsStreamParams) {
  std::string password = APassword;
  {
    TMemoryStream manifest;
    if (UnzipEntry(AStream, "META-INF/manifest.xml", manifest)) {
      // A manifest that does not parse is passed over like a missing one.
      std::unique_ptr<TXMLDocument> doc;
      try {
        ReadXMLStream(doc, manifest);
      } catch (const ERoDadovediradReader& e) {
        FWorkbook->AddErrorMsgFmt(rsManifestPassedOver, e.what());
      }
      // Entries have to be in place before the password is checked, and both steps are skipped
      // when nothing was parsed.
      if (doc) {
        ReadManifest(ChildNamed(doc->document_element(), "manifest:file-entry"));
        CheckPassword(manifest, password);
      }
    }
  }
  ReadPictures(AStream);

  if (auto doc = ReadPart(AStream, "styles.xml", password, true)) {
    const TDOMNode root = doc->document_element();
    ReadFontFaces(ChildNamed(root, "office:font-face-decls"));
    const TDOMNode styles = ChildNamed(root, "office:styles");
    ReadNumFormats(styles, FNumFormatList);
    ReadStyles(styles);
    ReadPageLayouts(ChildNamed(root, "office:automatic-styles"));
    ReadMasterStyles(ChildNamed(root, "office:master-styles"));
  }

  ReadContent(AStream, password);
  // The charts are placed; the reader of their objects may leave some out.
  FChartOfFolder.clear();

  if (auto doc = ReadPart(AStream, "meta.xml", password, false))
    ReadMetaData(ChildNamed(doc->document_element(), "office:meta"));
  if (auto doc = ReadPart(AStream, "settings.xml", password, false))
    ReadSettings(ChildNamed(doc->document_element(), "office:settings"));
  if (PrepareChartFiles()) FChartReader->ReadCharts(AStream);
  FUnread.Log(*FWorkbook);

  // The name comes from the document and may match no sheet, in which case the first sheet is
  // selected, as it is when no name was given.
  TsWorksheet* active = FActiveSheetName.empty() ? nullptr : FWorkbook->GetWorksheetByName(FActiveSheetName);
  FWorkbook->SelectSheet(active ? active : FWorkbook->GetWorksheetByIndex(0));
}

}  // namespace celvane
