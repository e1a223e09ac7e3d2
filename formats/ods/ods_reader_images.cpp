// Pictures of the package and the frames that show them: in a cell (anchored
// to that cell) or in the table's table:shapes (placed by position); and the
// frames of chart objects, which become charts placed by position.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"
#include "formats/ods/odsstrings.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"
#include "runtime/Streams.h"

namespace celvane {

namespace {

bool InPicturesFolder(std::string_view APath) {
  const size_t slash = APath.find_last_of('/');
  return slash != std::string_view::npos && APath.substr(0, slash) == "Pictures";
}

}  // namespace

void TsSpreadOpenDocReader::ReadPictures(TStream& AStream) {
  // The manifest lists every part of the package; pictures of chart objects lie in their own folders.
  // A picture listed more than once is read once.
  std::unordered_set<std::string_view> read;
  for (const auto& entry : FManifestEntries) {
    if (!InPicturesFolder(entry->FullPath) || !read.insert(entry->FullPath).second) continue;
    TMemoryStream picture;
    if (!UnzipEntry(AStream, entry->FullPath, picture)) continue;
    picture.SetPosition(0);
    FWorkbook->AddEmbeddedObj(picture, FileNamePart(entry->FullPath));
  }
}

double TsSpreadOpenDocReader::ReadDrawTransform(std::string_view AText) const {
  // "rotate (1.5708) translate (10mm 20mm)": only the rotation is kept.
  std::string words;
  for (const char ch : AText) words += (ch == '(' || ch == ')') ? ' ' : ch;
  const std::vector<std::string> parts = SplitStr(words, ' ');
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i] != "rotate") continue;
    size_t next = i + 1;
    while (next < parts.size() && parts[next].empty()) ++next;
    double radians = 0;
    if (next < parts.size() && TryStrToFloat(parts[next], radians, FPointSettings))
      return radians * kDegreesPerRadian;
    return 0;
  }
  return 0;
}

void TsSpreadOpenDocReader::ReadFrame(TDOMNode AFrameNode, const std::string& AHyperlink, int64_t ARow,
                                      int64_t ACol, const TsDrawingGrid* AGrid) {
  const double x = LengthMmOr(AFrameNode, "svg:x", 0);
  const double y = LengthMmOr(AFrameNode, "svg:y", 0);
  const double width = LengthMmOr(AFrameNode, "svg:width", 0);
  const double height = LengthMmOr(AFrameNode, "svg:height", 0);
  const double angle = ReadDrawTransform(GetAttrValue(AFrameNode, "draw:transform"));
  // A chart frame also holds a picture of the chart for programs that cannot draw it: that one is left.
  for (TDOMNode child = AFrameNode.first_child(); child; child = child.next_sibling()) {
    if (!IsNamed(child, "draw:object")) continue;
    const std::string href = GetAttrValue(child, "xlink:href");
    const TsOpenDocManifestFileEntry* object = FindChartObject(href);
    if (!object) {
      FWorkbook->AddErrorMsgFmt(rsObjectNotInPackage, href);
      return;
    }
    // Every frame gets a chart; the chart reader reads the object once and copies it to the others.
    const TChartFrame frame{x, y, width, height, object->FullPath};
    if (ARow >= 0 || ACol >= 0 || !AGrid)
      FCellChartFrames.push_back(frame);
    else
      PlaceChart(frame, *AGrid);
    return;
  }
  for (TDOMNode child = AFrameNode.first_child(); child; child = child.next_sibling()) {
    if (!IsNamed(child, "draw:image")) continue;
    // A link outside the package is never followed: only the package's own pictures count.
    const std::string href = GetAttrValue(child, "xlink:href");
    if (href.empty()) continue;
    const int32_t object = FWorkbook->FindEmbeddedObj(FileNamePart(href));
    if (object < 0) {
      FWorkbook->AddErrorMsgFmt(rsPictureNotInPackage, href);
      continue;
    }
    uint32_t row = 0, col = 0;
    double rowOffset = 0, colOffset = 0, scaleX = 1, scaleY = 1;
    CalcImageScale(FWorkbook->EmbeddedObjList(), object, width, height, scaleX, scaleY);
    // A frame in a cell is anchored to that cell; its position is its offset there.
    if ((ARow < 0 || ACol < 0) && AGrid) AGrid->CalcImageCell(x, y, row, col, rowOffset, colOffset);
    if (ARow >= 0) {
      row = static_cast<uint32_t>(ARow);
      rowOffset = y;
    }
    if (ACol >= 0) {
      col = static_cast<uint32_t>(ACol);
      colOffset = x;
    }
    const int32_t index =
        FWorksheet->WriteImage(row, col, object, colOffset, rowOffset, scaleX, scaleY, angle);
    if (TsImage* image = FWorksheet->GetPointerToImage(index); image && !AHyperlink.empty())
      image->HyperlinkTarget = AHyperlink;
  }
}

const TsOpenDocManifestFileEntry* TsSpreadOpenDocReader::FindChartObject(std::string_view AHref) const {
  if (AHref.empty()) return nullptr;
  const std::string link = ChartFolder(AHref);
  auto hit = FChartByFolder.find(link);
  if (hit == FChartByFolder.end() && link.starts_with("./")) hit = FChartByFolder.find(link.substr(2));
  return hit == FChartByFolder.end() ? nullptr : hit->second;
}

void TsSpreadOpenDocReader::PlaceChart(const TChartFrame& AFrame, const TsDrawingGrid& AGrid) {
  const auto units = [&](double AMillimetres) {
    return FWorkbook->ConvertUnits(AMillimetres, suMillimeters, FWorkbook->Units());
  };
  uint32_t row = 0, col = 0;
  double rowOffset = 0, colOffset = 0;
  AGrid.CalcImageCell(units(AFrame.X), units(AFrame.Y), row, col, rowOffset, colOffset);
  const TsChartFrame frame{row, col, colOffset, rowOffset, units(AFrame.Width), units(AFrame.Height)};
  std::string folder = AFrame.Folder;
  if (folder.empty() || folder.back() != '/') folder += '/';
  // An object shown by many frames of one table is one chart with that many
  // frames; the chart reader gives a frame on another table a copy of it.
  TsChart*& known = FChartOfFolder[folder];
  if (known && known->Worksheet == FWorksheet) {
    known->AddFrame(frame);
    return;
  }
  TsChart* chart =
      FWorksheet->WriteChart(frame.Width, frame.Height, frame.Row, frame.Col, frame.OffsetX, frame.OffsetY);
  if (!chart) return;
  chart->Name = std::move(folder);
  known = chart;
}

void TsSpreadOpenDocReader::PlaceCellCharts() {
  if (FWorksheet && !FCellChartFrames.empty()) {
    const TsDrawingGrid grid = FWorksheet->GetDrawingGrid();
    for (const TChartFrame& frame : FCellChartFrames) PlaceChart(frame, grid);
  }
  FCellChartFrames.clear();
}

void TsSpreadOpenDocReader::ReadShape(TDOMNode ANode, int64_t ARow, int64_t ACol,
                                      const TsDrawingGrid* AGrid) {
  if (IsNamed(ANode, "draw:frame")) {
    ReadFrame(ANode, {}, ARow, ACol, AGrid);
    return;
  }
  if (!IsNamed(ANode, "draw:a") || LowerCase(GetAttrValue(ANode, "xlink:type")) != "simple") return;
  // The link target is kept as text; nothing is opened while reading. A relative path
  // counts from the package, one folder below the document, as for links in cells.
  std::string link = GetAttrValue(ANode, "xlink:href");
  if (link.rfind("../", 0) == 0) link.erase(0, 3);
  for (TDOMNode frame = ANode.first_child(); frame; frame = frame.next_sibling())
    if (IsNamed(frame, "draw:frame")) ReadFrame(frame, link, ARow, ACol, AGrid);
}

void TsSpreadOpenDocReader::ReadShapes(TDOMNode ATableNode) {
  if (!FWorksheet) return;
  std::optional<TsDrawingGrid> grid;
  for (TDOMNode shapes = ATableNode.first_child(); shapes; shapes = shapes.next_sibling()) {
    if (!IsNamed(shapes, "table:shapes")) continue;
    for (TDOMNode shape = shapes.first_child(); shape; shape = shape.next_sibling()) {
      if (!grid) grid.emplace(FWorksheet->GetDrawingGrid());
      ReadShape(shape, -1, -1, &*grid);
    }
  }
}

void TsSpreadOpenDocReader::ReadCellImages(TDOMNode ACellNode, uint32_t ARow, uint32_t ACol) {
  if (!FWorksheet) return;
  for (TDOMNode child = ACellNode.first_child(); child; child = child.next_sibling())
    if (IsNamed(child, "draw:frame") || IsNamed(child, "draw:a")) ReadShape(child, ARow, ACol, nullptr);
}

}  // namespace celvane
