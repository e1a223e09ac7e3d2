// Drawings of worksheets (pictures and chart frames), the VML drawings of
// header and footer images, and the image parts they name.
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <type_traits>

#include "formats/ooxml/xlsxooxml.h"
#include "formats/ooxml/xlsxooxml_dom.h"
#include "formats/ooxml/xlsxooxml_reader.h"
#include "formats/ooxml/xlsxooxml_reader_features.h"
#include "formats/ooxml/xlsxstrings.h"
#include "model/chart/dozChartCopy.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "model/strings/dozstrings_structure.h"
#include "runtime/Exceptions.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// An inch has 72 points and 25.4 millimetres, so a point is about 0.353 mm.
constexpr double kMillimetresPerPoint = 25.4 / 72;

// Elements are found by their name without prefix, whatever prefix the file gives the drawing
// namespaces. An empty node comes back when there is no match, and searching an empty node finds
// nothing, so calls can be nested without tests in between.
TDOMNode Child(TDOMNode AParent, std::string_view ALocalName) {
  for (TDOMNode child = AParent.first_child(); child; child = child.next_sibling())
    if (IsNamed(child, ALocalName)) return child;
  return {};
}

// The value of the first attribute whose name without prefix is ALocalName.
std::string Attr(TDOMNode ANode, std::string_view ALocalName) {
  for (pugi::xml_attribute attr = ANode.first_attribute(); attr; attr = attr.next_attribute())
    if (LocalName(attr.name()) == ALocalName) return attr.value();
  return {};
}

int64_t IntOr(const std::string& AText, int64_t ADefault) {
  int64_t value = 0;
  return TryStrToInt64(AText, value) ? value : ADefault;
}

// There are 36000 EMU to a millimetre, so 360000 gives 10. Text that is no integer counts as 0.
double EMUToMillimetres(const std::string& AText) {
  return static_cast<double>(IntOr(AText, 0)) / kEMUPerMillimetre;
}

// A row or column of a marker: -1 when missing or negative, the sheet's last
// one for an index beyond it (AClamped set).
int32_t MarkerIndex(TDOMNode ANode, uint32_t ALast, bool& AClamped) {
  // The default of -1 makes a missing index look like a negative one. ReadDrawing drops objects
  // whose markers are still negative.
  const int64_t value = IntOr(GetNodeTextContent(ANode), -1);
  if (value < 0) return -1;
  if (value > ALast) {
    // The flag is set here but not cleared, so one variable can serve the column and the row of a
    // marker.
    AClamped = true;
    return static_cast<int32_t>(ALast);
  }
  return static_cast<int32_t>(value);
}

// xdr:from or xdr:to. True when the marker lay beyond the sheet and was held to its edge.
bool ReadMarker(TDOMNode ANode, int32_t& ACol, int32_t& ARow, double& AColOffset, double& ARowOffset) {
  bool clamped = false;
  ACol = MarkerIndex(Child(ANode, "col"), MaxSheetCol, clamped);
  ARow = MarkerIndex(Child(ANode, "row"), MaxSheetRow, clamped);
  // The offsets are taken as they are, also when the cell was held to the edge.
  AColOffset = EMUToMillimetres(GetNodeTextContent(Child(ANode, "colOff")));
  ARowOffset = EMUToMillimetres(GetNodeTextContent(Child(ANode, "rowOff")));
  return clamped;
}

std::string ExtensionOf(const std::string& APath) {
  // The result includes the dot, as in .png, so it can be appended to a name directly.
  return std::filesystem::path(APath).extension().string();
}

}  // namespace

double SnapImageScale(double AScale) {
  // 1.00005 becomes 1 and 2.006 becomes 2, while 1.02 stays because it is too far off. 0.995 stays
  // too, as below 1 only the tight limit applies. The test for whole > 0 keeps a tiny scale such
  // as 0.00005 from turning into 0.
  const double whole = std::round(AScale);
  const double distance = std::fabs(AScale - whole);
  // A whole scale comes back through the column widths with a tiny error; a
  // larger one above 1 is the rounding of the lengths a file was made with.
  return whole > 0 && (distance < 1e-4 || (AScale >= 1 && distance < 0.01)) ? whole : AScale;
}

// AMillimetres is written on vlrOK alone; with the other results the caller's value stays. The
// first item with the key decides, and later ones are not looked at.
TsVMLLengthResult VMLStyleLength(std::string_view AStyle, std::string_view AKey, double& AMillimetres) {
  for (const std::string& raw : SplitStr(AStyle, ';')) {
    const std::string item = Trim(raw);
    // The colon is part of the comparison, so that the key width does not match a longer property
    // name that begins with it.
    if (!StartsText(std::string(AKey) + ":", item)) continue;
    std::string number, unit;
    // Number and unit are split by character, not by position: width:72pt gives 72 and pt, thus
    // 25.4 mm, and blanks between them do no harm.
    for (const char c : item.substr(AKey.size() + 1)) {
      if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'))
        number += c;
      else if (c != ' ')
        unit += c;
    }
    double value = 0;
    if (!TryStrToFloat(number, value, '.')) return vlrNoLength;
    // Units compare in lower case. A number with no unit at all matches none of them and ends as
    // vlrUnknownUnit.
    unit = LowerCase(unit);
    if (unit == "pt")
      AMillimetres = value * kMillimetresPerPoint;
    else if (unit == "mm")
      AMillimetres = value;
    else if (unit == "cm")
      AMillimetres = value * 10;
    else if (unit == "in")
      AMillimetres = value * 25.4;
    else if (unit == "px")
      AMillimetres = value * 25.4 / 96;
    else
      return vlrUnknownUnit;
    return vlrOK;
  }
  return vlrNoLength;
}

void TsOOXMLFeatureReader::LogOnce(const std::string& AMessage) {
  // The insertion succeeds the first time a text is seen. Messages that differ in one word, such
  // as the sheet's name, count as different.
  if (FLogged.insert(AMessage).second) FReader.Workbook()->AddErrorMsg(AMessage);
}

// An empty result tells the caller to leave the object out; the reason is already in the log by
// then.
std::string TsOOXMLFeatureReader::InternalTarget(const std::string& ADrawingPart,
                                                 const TXlsxRelationshipList& ARels,
                                                 const std::string& ARelID) {
  const std::string target = ARels.FindTarget(ARelID);
  if (target.empty()) {
    LogOnce(
        Format("The drawing %s names the relationship %s, which it does not have; that object is left out.",
               ADrawingPart, ARelID));
    return {};
  }
  // A target with a scheme lies outside the package and must not be resolved as a part name.
  if (HasURIScheme(target)) {
    LogOnce("Pictures linked to files outside the package are not read: " + target);
    return {};
  }
  // Targets are relative to the part that names them: ../media/image1.png from
  // xl/drawings/drawing1.xml is xl/media/image1.png.
  return ResolvePartTarget(ADrawingPart, target);
}

// The work has three stages in a fixed order: collect the objects of the sheets, load their
// images, then place them. Placing measures anchors with column widths and row heights, so these
// have to be in the worksheets before this is called.
void TsOOXMLFeatureReader::ReadEmbeddedObjects() {
  for (const auto& sheet : FReader.SheetList()) {
    for (const bool headerFooter : {false, true}) {
      const std::string& part = headerFooter ? sheet->HFDrawingFile : sheet->DrawingFile;
      if (part.empty()) continue;
      std::unique_ptr<TXMLDocument> doc;
      try {
        doc = FReader.ReadPart(part);
      } catch (const ERoDadovediradPasswordError&) {
        // Passed on ahead of the general handler, which would turn a password failure into a
        // message about one drawing.
        throw;
      } catch (const ERoDadovediradReader& e) {
        // A drawing that does not parse costs its objects, never the cells.
        FReader.Workbook()->AddErrorMsgFmt(rsDrawingLeftOut, e.what());
        continue;
      }
      if (!doc) {
        FReader.Workbook()->AddErrorMsgFmt(rsNoDrawingPart, part, sheet->Worksheet->Name());
        continue;
      }
      if (headerFooter)
        ReadVMLHeaderFooterDrawing(doc->document_element(), *sheet);
      else
        ReadDrawing(doc->document_element(), *sheet);
    }
  }
  // Run once after the loop, so that an image part used on several sheets is loaded a single time.
  // PlaceObject needs the image indexes this sets.
  ReadMedia();
  for (const auto& obj : FEmbeddedObjList)
    if (obj->Worksheet) PlaceObject(*obj);
  // The map holds plain pointers to charts and serves the placing just done, so it is emptied
  // here.
  FChartOfPart.clear();
}

// Each anchor fills one object, which joins FEmbeddedObjList only at the end of the loop body. A
// continue before that discards it. Lengths stay in millimetres until the object is placed.
void TsOOXMLFeatureReader::ReadDrawing(TDOMNode ARoot, TSheetData& ASheet) {
  // Built at the first absolute anchor and reused for the others of the sheet; a drawing without
  // one does not pay for it.
  std::optional<TsDrawingGrid> grid;
  for (TDOMNode anchor = ARoot.first_child(); anchor; anchor = anchor.next_sibling()) {
    const bool absolute = IsNamed(anchor, "absoluteAnchor");
    const bool oneCell = IsNamed(anchor, "oneCellAnchor");
    if (!absolute && !oneCell && !IsNamed(anchor, "twoCellAnchor")) continue;
    auto obj = std::make_unique<TEmbeddedObjData>();
    obj->Worksheet = ASheet.Worksheet;
    obj->InChartSheet = !ASheet.ChartSheetPart.empty();
    std::string descr;
    // -1 marks an extent that was not given, as 0 is a possible length.
    double extWidth = -1, extHeight = -1;
    bool clamped = false;
    for (TDOMNode node = anchor.first_child(); node; node = node.next_sibling()) {
      if (IsNamed(node, "from")) {
        clamped |= ReadMarker(node, obj->FromCol, obj->FromRow, obj->FromColOffset, obj->FromRowOffset);
      } else if (IsNamed(node, "to") && !absolute && !oneCell) {
        // An end marker is read for two-cell anchors alone. For the other two kinds the end is
        // worked out from the size further down.
        clamped |= ReadMarker(node, obj->ToCol, obj->ToRow, obj->ToColOffset, obj->ToRowOffset);
      } else if (IsNamed(node, "pos")) {
        obj->X = EMUToMillimetres(Attr(node, "x"));
        obj->Y = EMUToMillimetres(Attr(node, "y"));
      } else if (IsNamed(node, "ext")) {
        extWidth = EMUToMillimetres(Attr(node, "cx"));
        extHeight = EMUToMillimetres(Attr(node, "cy"));
      } else if (IsNamed(node, "pic")) {
        const TDOMNode blip = Child(Child(node, "blipFill"), "blip");
        obj->RelID = GetAttrValue(blip, "r:embed");
        // A picture that has a link and no embedded part leaves RelID empty and is dropped after
        // the loop.
        if (obj->RelID.empty() && !GetAttrValue(blip, "r:link").empty())
          LogOnce("Pictures linked to files outside the package are not read.");
        const TDOMNode props = Child(Child(node, "nvPicPr"), "cNvPr");
        descr = GetAttrValue(props, "descr");
        if (const TDOMNode click = Child(props, "hlinkClick")) {
          // The link's target is kept as the relationship gives it and is not resolved to a part
          // of the package.
          std::string target = ASheet.DrawingRels.FindTarget(GetAttrValue(click, "r:id"));
          // The writer puts a file name without scheme one folder up, beside the package.
          if (target.starts_with("../") && !HasURIScheme(target)) target.erase(0, 3);
          obj->HyperlinkTarget = target;
          obj->HyperlinkToolTip = GetAttrValue(click, "tooltip");
        }
        const TDOMNode xfrm = Child(Child(node, "spPr"), "xfrm");
        // Angles come in 60000ths of a degree, so 5400000 is 90.
        obj->Rotation = static_cast<double>(IntOr(GetAttrValue(xfrm, "rot"), 0)) / 60000.0;
        if (const TDOMNode ext = Child(xfrm, "ext")) {
          obj->Width = EMUToMillimetres(GetAttrValue(ext, "cx"));
          obj->Height = EMUToMillimetres(GetAttrValue(ext, "cy"));
        }
      } else if (IsNamed(node, "sp") || IsNamed(node, "grpSp") || IsNamed(node, "cxnSp")) {
        // Shapes are counted as unread. They set no RelID, so their anchor is dropped below.
        FReader.Unread().Count(ukShape);
      } else if (IsNamed(node, "graphicFrame")) {
        descr = GetAttrValue(Child(Child(node, "nvGraphicFramePr"), "cNvPr"), "name");
        const TDOMNode chart = Child(Child(Child(node, "graphic"), "graphicData"), "chart");
        obj->RelID = GetAttrValue(chart, "r:id");
        // A frame without a chart relationship holds something else and is dropped for its empty
        // RelID.
        obj->IsChart = !obj->RelID.empty();
      }
    }
    // The anchor's own extent stands for a picture without one.
    if ((absolute || oneCell) && (obj->Width < 0 || obj->Height < 0 || obj->IsChart)) {
      // Charts take this branch regardless of their size fields, since a graphic frame's size is
      // not read above.
      obj->Width = extWidth;
      obj->Height = extHeight;
    }
    if (obj->RelID.empty()) continue;
    if (absolute && obj->Width >= 0 && obj->Height >= 0) {
      if (!grid) grid.emplace(ASheet.Worksheet->GetDrawingGrid());
      // An absolute anchor has a position but no cell. The start cell must be known before the end
      // is derived from it below.
      AnchorAbsolute(*obj, *grid);
    }
    if ((absolute || oneCell) && obj->Width >= 0 && obj->Height >= 0) {
      // The end is put in the start cell with the whole size in the offset. A start offset of 2
      // and a width of 30 give an end offset of 32, and AnchorExtent gets 30 back because no
      // columns lie between.
      obj->ToCol = obj->FromCol;
      obj->ToRow = obj->FromRow;
      obj->ToColOffset = obj->FromColOffset + obj->Width;
      obj->ToRowOffset = obj->FromRowOffset + obj->Height;
    }
    // Catches missing markers and also one-cell or absolute anchors without a size, whose end was
    // not set.
    if (obj->FromRow < 0 || obj->FromCol < 0 || obj->ToRow < 0 || obj->ToCol < 0) continue;
    if (clamped)
      LogOnce(
          Format("The drawing %s places objects beyond the sheet's last row or column; they are held to "
                 "the sheet's edge.",
                 ASheet.DrawingFile));
    // Resolved last, so that an object already dropped for its anchor does not log a missing
    // relationship as well.
    obj->FileName = InternalTarget(ASheet.DrawingFile, ASheet.DrawingRels, obj->RelID);
    if (obj->FileName.empty()) continue;
    // The description, or for a chart the frame's name, is preferred; the part's file name fills
    // in for it.
    obj->Name = descr.empty() ? FileNameOf(obj->FileName) : descr;
    FEmbeddedObjList.push_back(std::move(obj));
  }
}

// The object keeps millimetres while the grid counts in the workbook's units, so the position is
// converted on the way in and the offsets on the way back.
void TsOOXMLFeatureReader::AnchorAbsolute(TEmbeddedObjData& AObj, const TsDrawingGrid& AGrid) {
  const TsWorkbook& book = *FReader.Workbook();
  const auto units = [&](double AMillimetres) {
    return book.ConvertUnits(AMillimetres, suMillimeters, book.Units());
  };
  uint32_t row = 0, col = 0;
  double rowOffset = 0, colOffset = 0;
  AGrid.CalcImageCell(units(AObj.X), units(AObj.Y), row, col, rowOffset, colOffset);
  AObj.FromRow = static_cast<int32_t>(row);
  AObj.FromCol = static_cast<int32_t>(col);
  AObj.FromRowOffset = book.ConvertUnits(rowOffset, book.Units(), suMillimeters);
  AObj.FromColOffset = book.ConvertUnits(colOffset, book.Units(), suMillimeters);
}

void TsOOXMLFeatureReader::ReadVMLHeaderFooterDrawing(TDOMNode ARoot, TSheetData& ASheet) {
  // Only shapes directly under the root are taken; other elements there, such as shape types, are
  // passed over.
  for (TDOMNode shape = ARoot.first_child(); shape; shape = shape.next_sibling()) {
    if (!IsNamed(shape, "shape")) continue;
    std::string relID, title;
    for (TDOMNode data = shape.first_child(); data; data = data.next_sibling())
      if (IsNamed(data, "imagedata")) {
        // Read without regard to the prefix, as VML puts relid and title in a namespace of their
        // own.
        relID = Attr(data, "relid");
        title = Attr(data, "title");
      }
    if (relID.empty()) continue;
    const std::string id = GetAttrValue(shape, "id");
    const std::string style = GetAttrValue(shape, "style");
    auto obj = std::make_unique<TEmbeddedObjData>();
    obj->Worksheet = ASheet.Worksheet;
    obj->IsHeaderFooter = true;
    obj->RelID = relID;
    obj->Name = title;
    // The id says where the image belongs, for instance LH for the left part of the header.
    // PlaceHeaderFooterImage takes it apart.
    obj->HFPosition = id;
    // Both lengths are read before either is judged, so the message can blame the unit if one of
    // the two has an unknown unit.
    const TsVMLLengthResult width = VMLStyleLength(style, "width", obj->HFWidth);
    const TsVMLLengthResult height = VMLStyleLength(style, "height", obj->HFHeight);
    if (width != vlrOK || height != vlrOK) {
      FReader.Workbook()->AddErrorMsgFmt(
          rsHeaderFooterImageLeftOut, id, ASheet.Worksheet->Name(),
          width == vlrUnknownUnit || height == vlrUnknownUnit ? rsUnitNotSupported : rsImageHasNoSize);
      continue;
    }
    // Header and footer drawings have a relationship list of their own; the same id in the sheet's
    // drawing may name another part.
    obj->FileName = InternalTarget(ASheet.HFDrawingFile, ASheet.HFDrawingRels, relID);
    if (obj->FileName.empty()) continue;
    FEmbeddedObjList.push_back(std::move(obj));
  }
}

void TsOOXMLFeatureReader::ReadMedia() {
  // One embedded object per image part, however many pictures show it.
  std::map<std::string, int32_t> loaded;
  for (const auto& obj : FEmbeddedObjList) {
    if (obj->FileName.empty() || obj->IsChart) continue;
    if (const auto it = loaded.find(obj->FileName); it != loaded.end()) {
      obj->ImageIndex = it->second;
      continue;
    }
    std::string name = obj->Name.empty() ? FileNameOf(obj->FileName) : obj->Name;
    // A title such as Logo has no extension, so the part's is added: Logo.png. A name that already
    // has one is kept.
    if (ExtensionOf(name).empty()) name += ExtensionOf(obj->FileName);
    TMemoryStream stream;
    int32_t index = -1;
    // An empty part is treated like a missing one: it is reported and the index stays -1, which
    // the placing methods take as nothing to show.
    if (!FReader.UnzipPart(*FReader.Package(), obj->FileName, stream) || stream.GetSize() == 0) {
      FReader.Workbook()->AddErrorMsgFmt(rsNoImagePart, obj->FileName);
    } else {
      index = FReader.Workbook()->AddEmbeddedObj(stream, name);
    }
    obj->Name = name;
    obj->ImageIndex = index;
    // Failures are recorded too, so further pictures of a missing part get -1 without a second
    // message.
    loaded.emplace(obj->FileName, index);
  }
}

void TsOOXMLFeatureReader::PlaceObject(TEmbeddedObjData& AObj) {
  if (AObj.IsChart)
    PlaceChart(AObj);
  else if (AObj.IsHeaderFooter)
    PlaceHeaderFooterImage(AObj);
  else
    PlacePicture(AObj);
}

namespace {

// The size of lines AFirst up to (not including) AEnd: the default size for
// each, corrected for the lines that have a record, so that an anchor over a
// million rows costs the rows that have records.
template <typename Records, typename SizeOf>
double LinesSize(const Records& ARecords, int32_t AFirst, int32_t AEnd, SizeOf ASizeOf) {
  // Markers in the same line, or in reversed order, have no lines between them.
  if (AEnd <= AFirst) return 0;
  const double standard = ASizeOf(NoRowCol);
  double size = static_cast<double>(AEnd - AFirst) * standard;
  // Records have to come in ascending order: the walk starts at the first one not before AFirst
  // and ends at the first one at or past AEnd.
  for (auto it = ARecords.From(static_cast<uint32_t>(AFirst)); it != ARecords.end(); ++it) {
    const uint32_t index = TsColRowIndex<std::remove_pointer_t<decltype(*it)>>::Of(**it);
    if (index >= static_cast<uint32_t>(AEnd)) break;
    size += ASizeOf(index) - standard;
  }
  return size;
}

// Width and height in millimetres from the anchor cells and the offsets inside them.
void AnchorExtent(const TEmbeddedObjData& AObj, double& AWidth, double& AHeight) {
  const TsWorksheet& sheet = *AObj.Worksheet;
  // The lines from the start cell up to the end cell are added whole, then the start offset is
  // taken off and the end offset added. Columns of 40 mm in all with offsets of 3 and 5 give 42.
  AWidth = AObj.ToColOffset - AObj.FromColOffset +
           LinesSize(sheet.Cols(), AObj.FromCol, AObj.ToCol, [&](uint32_t ACol) {
             return static_cast<double>(sheet.GetColWidth(ACol, suMillimeters));
           });
  AHeight = AObj.ToRowOffset - AObj.FromRowOffset +
            LinesSize(sheet.Rows(), AObj.FromRow, AObj.ToRow, [&](uint32_t ARow) {
              return static_cast<double>(sheet.GetRowHeight(ARow, suMillimeters));
            });
}

}  // namespace

// The first frame of a chart part causes the part to be read; later frames reuse that chart
// through FChartOfPart.
void TsOOXMLFeatureReader::PlaceChart(TEmbeddedObjData& AObj) {
  const TsWorkbook& book = *FReader.Workbook();
  const auto units = [&](double AMillimetres) {
    return book.ConvertUnits(AMillimetres, suMillimeters, book.Units());
  };
  double width = 0, height = 0;
  AnchorExtent(AObj, width, height);
  const TsChartFrame frame{static_cast<uint32_t>(AObj.FromRow),
                           static_cast<uint32_t>(AObj.FromCol),
                           units(AObj.FromColOffset),
                           units(AObj.FromRowOffset),
                           units(width),
                           units(height)};
  const auto makeChart = [&] {
    TsChart* chart = AObj.Worksheet->WriteChart(frame.Width, frame.Height, frame.Row, frame.Col,
                                                frame.OffsetX, frame.OffsetY);
    // WriteChart may give no chart, and the callers of makeChart pass that on or skip the frame.
    if (chart) chart->ChartSheet = AObj.InChartSheet;
    return chart;
  };
  // Frames that show one part share its reading: the part and its pictures
  // are read for the first frame; a further frame on the same sheet is one
  // more frame of that chart, and one on another sheet shows a copy of it.
  const auto [known, first] = FChartOfPart.try_emplace(AObj.FileName, nullptr);
  // A reference to the map's entry, so that assigning to it below also records the chart for later
  // frames.
  TsChart*& read = known->second;
  if (!first) {
    // The first reading made no chart, so the further frames of that part have nothing to show.
    if (!read) return;
    if (read->Worksheet == AObj.Worksheet) {
      read->AddFrame(frame);
    } else if (TsChart* chart = makeChart()) {
      CopyChartContent(*read, *chart);
      // The entry moves on to the copy. Objects are listed sheet by sheet, so the next frames on
      // this sheet find it and become further frames of it instead of more copies.
      read = chart;
    }
    return;
  }
  // A chart part that cannot be read costs its chart, not the workbook.
  FCharts->ReadChartPart(
      *FReader.Package(),
      [&] {
        // The chart is created when the part reader calls back, so until then the sheet holds no
        // chart for this frame.
        read = makeChart();
        return read;
      },
      AObj.FileName);
}

void TsOOXMLFeatureReader::PlacePicture(TEmbeddedObjData& AObj) {
  // ReadMedia has already reported the image part that could not be loaded.
  if (AObj.ImageIndex < 0) return;
  const TsWorkbook& book = *FReader.Workbook();
  const TsEmbeddedObj* image = book.GetEmbeddedObj(AObj.ImageIndex);
  const auto units = [&](double AMillimetres) {
    return book.ConvertUnits(AMillimetres, suMillimeters, book.Units());
  };
  double width = 0, height = 0;
  AnchorExtent(AObj, width, height);
  const double imageWidth = image->ImageWidth(), imageHeight = image->ImageHeight();
  // Anchor and image are compared in the workbook's units. An anchor of 100.3 over an image of 50
  // gives 2.006, which snaps to 2. An image that reports no size gets scale 1, which avoids a
  // division by zero.
  const double scaleX = imageWidth > 0 ? SnapImageScale(units(width) / imageWidth) : 1;
  const double scaleY = imageHeight > 0 ? SnapImageScale(units(height) / imageHeight) : 1;
  const int32_t index = AObj.Worksheet->WriteImage(
      static_cast<uint32_t>(AObj.FromRow), static_cast<uint32_t>(AObj.FromCol), AObj.ImageIndex,
      units(AObj.FromColOffset), units(AObj.FromRowOffset), scaleX, scaleY, AObj.Rotation);
  if (!AObj.HyperlinkTarget.empty()) {
    // WriteImage takes no link, so it is set afterwards on the picture it has just added.
    TsImage* picture = AObj.Worksheet->GetPointerToImage(index);
    picture->HyperlinkTarget = AObj.HyperlinkTarget;
    picture->HyperlinkToolTip = AObj.HyperlinkToolTip;
  }
}

void TsOOXMLFeatureReader::PlaceHeaderFooterImage(TEmbeddedObjData& AObj) {
  // Two letters are needed, the section and then header or footer; the tests below index both.
  if (AObj.ImageIndex < 0 || AObj.HFPosition.size() < 2) return;
  const TsWorkbook& book = *FReader.Workbook();
  const TsEmbeddedObj* image = book.GetEmbeddedObj(AObj.ImageIndex);
  // The size from the VML style is in millimetres, so here the image is converted to millimetres,
  // where PlacePicture converts the anchor to the workbook's units.
  const double imageWidth = book.ConvertUnits(image->ImageWidth(), book.Units(), suMillimeters);
  const double imageHeight = book.ConvertUnits(image->ImageHeight(), book.Units(), suMillimeters);
  const double scaleX = imageWidth > 0 ? SnapImageScale(AObj.HFWidth / imageWidth) : 1;
  const double scaleY = imageHeight > 0 ? SnapImageScale(AObj.HFHeight / imageHeight) : 1;
  TsHeaderFooterSectionIndex section;
  // The first letter picks the section and the second the header or footer: CF is the centre of
  // the footer. Letters other than these add no image.
  switch (AObj.HFPosition[0]) {
    case 'L':
      section = hfsLeft;
      break;
    case 'C':
      section = hfsCenter;
      break;
    case 'R':
      section = hfsRight;
      break;
    default:
      return;
  }
  TsPageLayout& layout = AObj.Worksheet->PageLayout();
  if (AObj.HFPosition[1] == 'H')
    layout.AddHeaderImage(1, section, AObj.ImageIndex, scaleX, scaleY);
  else if (AObj.HFPosition[1] == 'F')
    layout.AddFooterImage(1, section, AObj.ImageIndex, scaleX, scaleY);
}

}  // namespace celvane
