// The chart reader's entry points: the files of each chart object, read
// picture by picture, then styles.xml, then content.xml.
#include "formats/ods/dozOpenDocumentChart.h"
#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"
#include "model/dozUtils.h"
#include "runtime/FloatText.h"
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
  for (const std::string& files : FChartFiles) ReadChartFiles(AStream, files);
}

bool TsSpreadOpenDocChartReader::ReadNumber(std::string_view AText, double& AValue) const {
  return !AText.empty() && TryStrToFloat(AText, AValue, FPointSeparatorSettings);
}

TDOMNode TsSpreadOpenDocChartReader::FindStyleNode(TDOMNode AStylesNode, std::string_view AName) {
  for (TDOMNode node = AStylesNode.first_child(); node; node = node.next_sibling())
    if (IsNamed(node, "style:style") && GetAttrValue(node, "style:name") == AName &&
        GetAttrValue(node, "style:family") == "chart")
      return node;
  return {};
}

std::unique_ptr<TXMLDocument> TsSpreadOpenDocChartReader::ReadChartPart(TStream& AStream,
                                                                        const std::string& APath) {
  TTempStream stream = CreateTempStream(*FODSReader->Workbook(), "dozODSChart");
  if (!FODSReader->UnzipEntry(AStream, APath, *stream)) return nullptr;
  stream->SetPosition(0);
  std::unique_ptr<TXMLDocument> doc;
  FODSReader->ReadXMLStream(doc, *stream);
  return doc;
}

namespace {

// The bytes of a memory stream, whatever its position.
std::string_view Bytes(TMemoryStream& AStream) {
  return {reinterpret_cast<const char*>(AStream.Memory()), static_cast<size_t>(AStream.GetSize())};
}

// An embedded object of the workbook named AName (a file name part) that holds the bytes of APicture.
int32_t IndexOfSamePicture(const TsWorkbook& ABook, std::string_view AName, TMemoryStream& APicture) {
  for (int32_t i = 0; i < ABook.GetEmbeddedObjCount(); ++i) {
    const TsEmbeddedObj* obj = ABook.GetEmbeddedObj(i);
    if (obj && obj->Stream() && FileNamePart(obj->FileName()) == AName &&
        Bytes(*obj->Stream()) == Bytes(APicture))
      return i;
  }
  return -1;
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
  int32_t index = IndexOfSamePicture(book, FileNamePart(APath), picture);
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
  TsChart* chart = nullptr;
  // The name ends in "/", so that "Object 1/" is not taken for "Object 10/".
  for (int32_t i = 0; i < book.GetChartCount() && !chart; ++i)
    if (TsChart* candidate = book.GetChartByIndex(i); !folder.empty() && candidate->Name == folder)
      chart = candidate;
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
  } catch (const std::exception& E) {
    book.AddErrorMsgFmt(rsChartLeftOut, folder, std::string(E.what()));
    book.Charts().RemoveChart(chart);
  }
  FStockSeries = nullptr;
}

}  // namespace celvane
