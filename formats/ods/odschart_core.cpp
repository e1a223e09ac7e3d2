// The chart reader's entry points: the files of each chart object, read
// picture by picture, then styles.xml, then content.xml.
#include "formats/ods/dozOpenDocumentChart.h"
#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"
#include "model/chart/dozChartCopy.h"
#include "model/dozUtils.h"
#include "runtime/FloatText.h"
#include "runtime/ReadBudget.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

constexpr std::string_view rsNoChartFound = "No chart found in \"%s\".";
constexpr std::string_view rsStylesFileError = "ODS chart reader: error reading styles file \"%s\"";
constexpr std::string_view rsContentFileError = "ODS chart reader: error reading content file %s";
constexpr std::string_view rsChartLeftOut = "The chart \"%s\" is left out: %s";

}  // namespace

// ---------------------------------------------------------------- number formats

TsChartNumberFormatList::TsChartNumberFormatList() {
  SetNameValueSeparator(':');
  Add("");
}

std::string TsChartNumberFormatList::FindFormatOfStyle(std::string_view AStyleName) const {
  const int32_t index = IndexOfName(std::string(AStyleName));
  if (index < 0) return {};
  std::string format = ValueFromIndex(index);
  return SameText(format, "General") ? std::string() : format;
}

// ---------------------------------------------------------------- reader

TsSpreadOpenDocChartReader::TsSpreadOpenDocChartReader(TsSpreadOpenDocReader* AReader)
    : TsBasicSpreadChartReader(AReader),
      FODSReader(AReader),
      FPointSeparatorSettings(DefaultFormatSettings()) {
  FPointSeparatorSettings.DecimalSeparator = '.';
}

void TsSpreadOpenDocChartReader::AddChartFiles(const std::string& AFiles) {
  FChartFiles.push_back(AFiles);
}

void TsSpreadOpenDocChartReader::ReadCharts(TStream& AStream) {
  TsWorkbook& book = *FODSReader->Workbook();
  FChartsByName.clear();
  FCopiesByName.clear();
  for (int32_t i = 0; i < book.GetChartCount(); ++i) {
    TsChart* chart = book.GetChartByIndex(i);
    if (!FChartsByName.emplace(chart->Name, chart).second) FCopiesByName[chart->Name].push_back(chart);
  }
  FPictures.clear();
  FPicturesKnown = 0;
  FFailedCharts.clear();
  for (const std::string& files : FChartFiles) ReadChartFiles(AStream, files);
  // Left out in one pass: a package may hold thousands of broken objects.
  book.Charts().RemoveCharts(FFailedCharts);
  FFailedCharts.clear();
  FChartsByName.clear();
  FCopiesByName.clear();
  FPictures.clear();
}

bool TsSpreadOpenDocChartReader::ReadNumber(std::string_view AText, double& AValue) const {
  return !AText.empty() && TryStrToFloat(AText, AValue, FPointSeparatorSettings);
}

TDOMNode TsSpreadOpenDocChartReader::FindStyleNode(TDOMNode AStylesNode, std::string_view AName) const {
  if (!AStylesNode) return {};
  auto [styles, fresh] = FStyleNodes.try_emplace(AStylesNode.internal_object());
  if (fresh)
    for (TDOMNode node = AStylesNode.first_child(); node; node = node.next_sibling())
      if (IsNamed(node, "style:style") && GetAttrValue(node, "style:family") == "chart")
        styles->second.emplace(GetAttrValue(node, "style:name"), node);
  const auto hit = styles->second.find(std::string(AName));
  return hit == styles->second.end() ? TDOMNode() : hit->second;
}

std::unique_ptr<TXMLDocument> TsSpreadOpenDocChartReader::ReadChartPart(TStream& AStream,
                                                                        const std::string& APath) {
  TTempStream stream = CreateTempStream(*FODSReader->Workbook(), "dozODSChart");
  if (!FODSReader->UnzipEntry(AStream, APath, *stream)) return nullptr;
  stream->SetPosition(0);
  std::unique_ptr<TXMLDocument> doc;
  try {
    FODSReader->ReadXMLStream(doc, *stream);
  } catch (const ERoDadovediradReader& e) {
    throw ERoDadovediradReader(Format("%s: %s", APath, e.what()));
  }
  return doc;
}

namespace {

// The bytes of a memory stream, whatever its position.
std::string_view Bytes(TMemoryStream& AStream) {
  return {reinterpret_cast<const char*>(AStream.Memory()), static_cast<size_t>(AStream.GetSize())};
}

// Pictures are matched by file name and bytes; the key holds the name and a
// hash of the bytes, so that many pictures of one name are no search either.
std::string PictureKey(std::string_view AName, TMemoryStream& APicture) {
  std::string key(AName);
  key += '\0';
  key += std::to_string(std::hash<std::string_view>()(Bytes(APicture)));
  return key;
}

}  // namespace

void TsSpreadOpenDocChartReader::ReadPictureFile(TStream& AStream, const std::string& APath,
                                                 const TsChart& AChart) {
  TMemoryStream picture;
  if (!FODSReader->UnzipEntry(AStream, APath, picture)) return;
  picture.SetPosition(0);
  TsWorkbook& book = *FODSReader->Workbook();
  // A package keeps a picture of the workbook that a chart fills with in Pictures/ and once more in
  // the chart object: the chart takes the workbook's own, so that reading adds no copy of it.
  for (; FPicturesKnown < book.GetEmbeddedObjCount(); ++FPicturesKnown) {
    const TsEmbeddedObj* obj = book.GetEmbeddedObj(FPicturesKnown);
    if (obj && obj->Stream())
      FPictures.emplace(PictureKey(FileNamePart(obj->FileName()), *obj->Stream()), FPicturesKnown);
  }
  int32_t index = -1;
  const std::string key = PictureKey(FileNamePart(APath), picture);
  for (auto [hit, end] = FPictures.equal_range(key); hit != end && index < 0; ++hit)
    if (Bytes(*book.GetEmbeddedObj(hit->second)->Stream()) == Bytes(picture)) index = hit->second;
  if (index < 0) {
    // Named by the full path, so that two objects' pictures of one name stay apart; marked as the
    // chart object's own, which it is stored with (and not in the package's Pictures/).
    index = book.AddEmbeddedObj(picture, APath);
    if (index >= 0) book.GetEmbeddedObj(index)->SetChartIndex(AChart.Index);
  }
  if (index >= 0) FObjectPictures.emplace_back(APath, index);
}

void TsSpreadOpenDocChartReader::ReadChartFiles(TStream& AStream, const std::string& AFileList) {
  std::string folder, contentPath, stylesPath;
  std::vector<std::string> pictures;
  for (const std::string& path : SplitStr(AFileList, ',')) {
    if (!path.empty() && path.back() == '/') {
      if (folder.empty()) folder = path;
      continue;
    }
    const std::string name = FileNamePart(path);
    if (name == "content.xml")
      contentPath = path;
    else if (name == "styles.xml")
      stylesPath = path;
    else if (path.find("/Pictures/") != std::string::npos)
      pictures.push_back(path);
  }
  if (folder.empty() && !contentPath.empty())
    folder = contentPath.substr(0, contentPath.size() - FileNamePart(contentPath).size());

  TsWorkbook& book = *FODSReader->Workbook();
  // The name ends in "/", so that "Object 1/" is not taken for "Object 10/".
  const auto found = folder.empty() ? FChartsByName.end() : FChartsByName.find(folder);
  TsChart* chart = found == FChartsByName.end() ? nullptr : found->second;
  if (!chart) {
    book.AddErrorMsgFmt(rsNoChartFound, contentPath.empty() ? folder + "content.xml" : contentPath);
    return;
  }

  FNumberFormats.Clear();
  FNumberFormats.Add("");
  FPieStartAngle = 999;
  FChartClass = ctEmpty;
  FStockSeries = nullptr;
  FObjectPictures.clear();
  // The nodes belong to this object's documents.
  FStyleNodes.clear();
  try {
    for (const std::string& picture : pictures) ReadPictureFile(AStream, picture, *chart);
    if (!stylesPath.empty()) {
      std::unique_ptr<TXMLDocument> doc = ReadChartPart(AStream, stylesPath);
      if (!doc) throw Exception(Format(rsStylesFileError, stylesPath));
      ReadObjectStyles(ChildNamed(doc->document_element(), "office:styles"), *chart);
    }
    std::unique_ptr<TXMLDocument> doc = contentPath.empty() ? nullptr : ReadChartPart(AStream, contentPath);
    if (!doc)
      throw Exception(Format(rsContentFileError, contentPath.empty() ? folder + "content.xml" : contentPath));
    const TDOMNode root = doc->document_element();
    ReadChart(ChildNamed(root, "office:body"), ChildNamed(root, "office:automatic-styles"), *chart);
    doc.reset();
    FStyleNodes.clear();
    if (const auto copies = FCopiesByName.find(folder); copies != FCopiesByName.end())
      for (TsChart* copy : copies->second) CopyChartContent(*chart, *copy);
  } catch (const EReadMemoryExceeded&) {
    // The read as a whole is over its limit.
    throw;
  } catch (const std::exception& E) {
    book.AddErrorMsgFmt(rsChartLeftOut, folder, std::string(E.what()));
    FFailedCharts.insert(chart);
    if (const auto copies = FCopiesByName.find(folder); copies != FCopiesByName.end())
      FFailedCharts.insert(copies->second.begin(), copies->second.end());
    FChartsByName.erase(folder);
  }
  FStyleNodes.clear();
  FStockSeries = nullptr;
}

}  // namespace celvane
