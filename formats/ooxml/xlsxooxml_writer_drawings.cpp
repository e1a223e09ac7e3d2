// The drawing part of a worksheet with its pictures and chart frames, and its relationships.
#include <cmath>

#include "formats/ooxml/xlsxooxml.h"
#include "formats/ooxml/xlsxooxml_writer.h"
#include "formats/ooxml/xlsxooxml_writer_features.h"
#include "formula/dozEvalContext.h"
#include "model/dozUtils.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// A length in the workbook's units as English Metric Units.
int64_t ToEMU(const TsWorkbook& ABook, double AUnits) {
  // Goes through millimetres and rounds to a whole unit, as the file takes integers only: 25.4 mm
  // comes to 914400.
  return std::llround(ABook.ConvertUnits(AUnits, ABook.Units(), suMillimeters) * kEMUPerMillimetre);
}

// The a:off and a:ext of a transform, in EMU.
void WriteOffsetAndExtent(TXMLTextWriter& AOut, int64_t AX, int64_t AY, int64_t AWidth, int64_t AHeight) {
  AOut.StartElement("a:off");
  AOut.AttributeInt("x", AX);
  AOut.AttributeInt("y", AY);
  AOut.EndElement();
  AOut.StartElement("a:ext");
  AOut.AttributeInt("cx", AWidth);
  AOut.AttributeInt("cy", AHeight);
  AOut.EndElement();
}

// One corner of an anchor: a cell counted from 0 and the distance from its top left corner in EMU.
// The schema fixes the order of the four elements, column before row.
void WriteMarker(TXMLTextWriter& AOut, const char* AName, uint32_t ACol, int64_t AColOffset, uint32_t ARow,
                 int64_t ARowOffset) {
  AOut.StartElement(AName);
  AOut.TextElement("xdr:col", std::to_string(ACol));
  AOut.TextElement("xdr:colOff", std::to_string(AColOffset));
  AOut.TextElement("xdr:row", std::to_string(ARow));
  AOut.TextElement("xdr:rowOff", std::to_string(ARowOffset));
  AOut.EndElement();
}

// A hyperlink target of a picture as the drawing's relationship names it: a
// file name without scheme lies beside the package, one folder above the drawing.
std::string PictureLinkTarget(const std::string& ATarget) {
  // The prefix goes on the file part alone. A file "report.pdf" with the location "page2" gives
  // "../report.pdf#page2"; a target with a location only keeps an empty file part and starts with
  // "#".
  std::string file, location;
  SplitHyperlink(ATarget, file, location);
  if (!file.empty() && LowerCase(file).find("file:") == std::string::npos && !HasURIScheme(file))
    file.insert(0, "../");
  return location.empty() ? file : file + "#" + location;
}

// From the workbook's random source, which a test can seed for a reproducible package.
std::string NewGUID(TsRandomSource& ARandom) {
  // Scales a fraction from 0 to below 1 to 53 bits, the precision of a double, and keeps the lower
  // 48.
  const auto bits = [&ARandom] {
    return static_cast<uint64_t>(ARandom.Next() * 0x1.0p53) & 0xFFFFFFFFFFFFull;
  };
  // Three separate declarations fix the order of the draws. As arguments of one call their order
  // would be open, and a seeded source could give different packages.
  const uint64_t a = bits(), b = bits(), c = bits();
  // The masks set the marks of a random GUID: the third group starts with 4, the fourth with 8, 9,
  // A or B. The values 0ABC and 1234 become 4ABC and 9234.
  return Format("{%.8X-%.4X-%.4X-%.4X-%.12X}", static_cast<int64_t>(a >> 16),
                static_cast<int64_t>(a & 0xFFFF), static_cast<int64_t>((b & 0x0FFF) | 0x4000),
                static_cast<int64_t>(((b >> 16) & 0x3FFF) | 0x8000), static_cast<int64_t>(c));
}

// One frame of a chart, as the drawing object AObjectId named "Diagram ANumber"
// that shows the chart part of relationship ARelID.
void WriteChartAnchor(TXMLTextWriter& AOut, const TsWorkbook& ABook, const TsDrawingGrid& AGrid,
                      const TsChartFrame& AFrame, int32_t ARelID, int32_t ANumber, int32_t AObjectId) {
  uint32_t row = AFrame.Row, col = AFrame.Col, row2 = 0, col2 = 0;
  double rowOffset2 = 0, colOffset2 = 0, x = 0, y = 0;
  // Works out the cell and offset where the frame ends from its size and start. Vertical offsets
  // go before horizontal ones in this call, while WriteMarker takes the column first.
  AGrid.CalcDrawingExtent(AFrame.Width, AFrame.Height, row, col, row2, col2, AFrame.OffsetY, AFrame.OffsetX,
                          rowOffset2, colOffset2, x, y);
  const auto emu = [&ABook](double AUnits) { return ToEMU(ABook, AUnits); };
  AOut.StartElement("xdr:twoCellAnchor");
  WriteMarker(AOut, "xdr:from", col, emu(AFrame.OffsetX), row, emu(AFrame.OffsetY));
  WriteMarker(AOut, "xdr:to", col2, emu(colOffset2), row2, emu(rowOffset2));
  AOut.StartElement("xdr:graphicFrame");
  AOut.Attribute("macro", "");
  AOut.StartElement("xdr:nvGraphicFramePr");
  AOut.StartElement("xdr:cNvPr");
  AOut.AttributeInt("id", AObjectId);
  AOut.Attribute("name", "Diagram " + std::to_string(ANumber));
  AOut.StartElement("a:extLst");
  AOut.StartElement("a:ext");
  AOut.Attribute("uri", "{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}");
  AOut.StartElement("a16:creationId");
  AOut.Attribute("xmlns:a16", "http://schemas.microsoft.com/office/drawing/2014/main");
  AOut.Attribute("id", NewGUID(ABook.RandomSource()));
  AOut.EndElement();
  AOut.EndElement();
  AOut.EndElement();
  AOut.EndElement();
  AOut.TextElement("xdr:cNvGraphicFramePr", "");
  AOut.EndElement();
  AOut.StartElement("xdr:xfrm");
  // The transform is left at zero, as the two markers of the anchor already give place and size.
  WriteOffsetAndExtent(AOut, 0, 0, 0, 0);
  AOut.EndElement();
  AOut.StartElement("a:graphic");
  AOut.StartElement("a:graphicData");
  AOut.Attribute("uri", kNsChart);
  AOut.StartElement("c:chart");
  AOut.Attribute("xmlns:c", kNsChart);
  // Must be the number that WriteDrawingRels gives this chart; the r prefix is declared on the
  // drawing's root element.
  AOut.Attribute("r:id", "rId" + std::to_string(ARelID));
  AOut.EndElement();
  AOut.EndElement();
  AOut.EndElement();
  AOut.EndElement();
  AOut.TextElement("xdr:clientData", "");
  AOut.EndElement();
}

}  // namespace

// The one filter for the charts of a sheet. WritesDrawing, WriteDrawings and WriteDrawingRels all
// go through it, which keeps the relationship numbers of anchors and targets equal. The result
// holds workbook-wide indexes in rising order.
std::vector<int32_t> TsOOXMLFeatureWriter::WrittenCharts(const TsWorksheet* AWorksheet) const {
  std::vector<int32_t> charts;
  const TsWorkbook& book = *FWriter.Workbook();
  for (int32_t i = 0; i < book.GetChartCount(); ++i) {
    const TsChart* chart = book.GetChartByIndex(i);
    if (chart->Worksheet == AWorksheet && FCharts->WritesChart(i)) charts.push_back(i);
  }
  return charts;
}

// Counts each picture of the sheet, even one that WriteImageAnchor will leave out, so a drawing
// part may end up without anchors.
bool TsOOXMLFeatureWriter::WritesDrawing(const TsWorksheet* AWorksheet) const {
  return AWorksheet->GetImageCount() > 0 || !WrittenCharts(AWorksheet).empty();
}

// Writes an anchor for each usable picture, then one for each chart frame. The relationship
// numbers are not passed on to WriteDrawingRels, which counts them afresh, so both methods must
// visit the same items in the same order and skip the same ones.
void TsOOXMLFeatureWriter::WriteDrawings(TsWorksheet* AWorksheet) {
  TXMLTextWriter out(FWriter.SheetPartStream(TsSheetPartKind::Drawing));
  out << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n";
  out.StartElement("xdr:wsDr");
  out.Attribute("xmlns:xdr", kNsSpreadsheetDrawing);
  out.Attribute("xmlns:a", kNsDrawingML);
  out.Attribute("xmlns:r", kNsOfficeRelationships);
  // The next relationship number, shared by pictures and charts. A picture with a link followed by
  // a chart gives rId1 for the link, rId2 for the image and rId3 for the chart.
  int32_t id = 1;
  const TsDrawingGrid grid = AWorksheet->GetDrawingGrid();
  for (int32_t i = 0; i < AWorksheet->GetImageCount(); ++i) WriteImageAnchor(out, AWorksheet, grid, i, id);
  const TsWorkbook& book = *FWriter.Workbook();
  // Counts frames, not charts, and starts again at 1 in each drawing. FNextDrawingObjectId is a
  // member and runs on from sheet to sheet.
  int32_t number = 1;
  for (const int32_t index : WrittenCharts(AWorksheet)) {
    const TsChart* chart = book.GetChartByIndex(index);
    // Taken before the test for series, because WriteDrawingRels writes a relationship for a chart
    // without series too; skipping the number would shift those of the charts behind it.
    const int32_t relID = id++;
    if (chart->Series.Count() == 0) continue;
    // Every frame of the chart names its one part.
    for (int32_t f = 0; f < chart->FrameCount(); ++f)
      WriteChartAnchor(out, book, grid, chart->Frame(f), relID, number++, FNextDrawingObjectId++);
  }
  out.EndElement();
  out.Flush();
}

// Advances AId by one for the image and by one more for a link. A picture left out returns before
// AId or the object id is touched.
void TsOOXMLFeatureWriter::WriteImageAnchor(TXMLTextWriter& AOut, const TsWorksheet* AWorksheet,
                                            const TsDrawingGrid& AGrid, int32_t AImageIndex, int32_t& AId) {
  const TsImage image = AWorksheet->GetImage(AImageIndex);
  const TsWorkbook& book = *FWriter.Workbook();
  if (image.Index < 0 || image.Index >= book.GetEmbeddedObjCount()) return;
  const TsEmbeddedObj* object = book.GetEmbeddedObj(image.Index);
  if (object->ImageType() < 0) {
    LogOnce("A picture whose image type is not known is not written.");
    return;
  }
  uint32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  double rowOffset1 = 0, colOffset1 = 0, rowOffset2 = 0, colOffset2 = 0, x = 0, y = 0, width = 0, height = 0;
  AWorksheet->CalcImageExtent(AGrid, AImageIndex, row1, col1, row2, col2, rowOffset1, colOffset1, rowOffset2,
                              colOffset2, x, y, width, height);
  const auto emu = [&book](double AUnits) { return ToEMU(book, AUnits); };
  std::string descr = object->FileName();
  // Keeps the file name behind the last slash of either kind, extension included; a path that ends
  // in a slash leaves nothing and becomes "image".
  if (const size_t slash = descr.find_last_of("/\\"); slash != std::string::npos) descr.erase(0, slash + 1);
  if (descr.empty()) descr = "image";

  AOut.StartElement("xdr:twoCellAnchor");
  // The picture moves with its first cell but keeps its size when rows or columns change.
  AOut.Attribute("editAs", "oneCell");
  WriteMarker(AOut, "xdr:from", col1, emu(colOffset1), row1, emu(rowOffset1));
  WriteMarker(AOut, "xdr:to", col2, emu(colOffset2), row2, emu(rowOffset2));
  AOut.StartElement("xdr:pic");
  AOut.StartElement("xdr:nvPicPr");
  AOut.StartElement("xdr:cNvPr");
  AOut.AttributeInt("id", FNextDrawingObjectId++);
  // Numbered by position among the sheet's pictures, so one that is left out leaves a gap in the
  // names.
  AOut.Attribute("name", "Graphic " + std::to_string(AImageIndex + 1));
  AOut.Attribute("descr", descr);
  if (!image.HyperlinkTarget.empty()) {
    AOut.StartElement("a:hlinkClick");
    // The link takes its number before the image does, the order in which WriteDrawingRels writes
    // the two.
    AOut.Attribute("r:id", "rId" + std::to_string(AId++));
    if (!image.HyperlinkToolTip.empty()) AOut.Attribute("tooltip", image.HyperlinkToolTip);
    AOut.EndElement();
  }
  AOut.EndElement();
  AOut.StartElement("xdr:cNvPicPr");
  AOut.StartElement("a:picLocks");
  AOut.Attribute("noChangeAspect", "1");
  AOut.EndElement();
  AOut.EndElement();
  AOut.EndElement();
  AOut.StartElement("xdr:blipFill");
  AOut.StartElement("a:blip");
  AOut.Attribute("r:embed", "rId" + std::to_string(AId++));
  AOut.Attribute("cstate", "print");
  AOut.EndElement();
  AOut.StartElement("a:stretch");
  AOut.TextElement("a:fillRect", "");
  AOut.EndElement();
  AOut.EndElement();
  AOut.StartElement("xdr:spPr");
  AOut.StartElement("a:xfrm");
  // The file counts angles in 60000ths of a degree: 45 degrees give 2700000. No rotation, no
  // attribute.
  if (image.Rotation != 0) AOut.AttributeInt("rot", std::llround(image.Rotation * 60000));
  // Position and size on the sheet as a whole, next to the cell markers above.
  WriteOffsetAndExtent(AOut, emu(x), emu(y), emu(width), emu(height));
  AOut.EndElement();
  AOut.StartElement("a:prstGeom");
  AOut.Attribute("prst", "rect");
  AOut.TextElement("a:avLst", "");
  AOut.EndElement();
  AOut.EndElement();
  AOut.EndElement();
  AOut.TextElement("xdr:clientData", "");
  AOut.EndElement();
}

// Repeats the walk of WriteDrawings: pictures first, each with its link before its image, then the
// charts. A change to the order or the tests in one method has to be made in the other as well.
void TsOOXMLFeatureWriter::WriteDrawingRels(TsWorksheet* AWorksheet) {
  TXMLTextWriter out(FWriter.SheetPartStream(TsSheetPartKind::DrawingRels));
  out << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n";
  out.StartElement("Relationships");
  out.Attribute("xmlns", kNsPackageRelationships);
  const TsWorkbook& book = *FWriter.Workbook();
  int32_t id = 1;
  // Each call uses the next number, so the order of the calls alone decides which rId a target
  // gets.
  const auto relationship = [&](const std::string& AType, const std::string& ATarget, bool AExternal) {
    out.StartElement("Relationship");
    out.Attribute("Id", "rId" + std::to_string(id++));
    out.Attribute("Type", AType);
    out.AttributeURI("Target", ATarget);
    // A link points outside the package and must say so; images and charts are parts inside it.
    if (AExternal) out.Attribute("TargetMode", "External");
    out.EndElement();
  };
  for (int32_t i = 0; i < AWorksheet->GetImageCount(); ++i) {
    const TsImage image = AWorksheet->GetImage(i);
    // The same pictures as the anchors, so that the numbers match.
    if (image.Index < 0 || image.Index >= book.GetEmbeddedObjCount()) continue;
    const TsEmbeddedObj* object = book.GetEmbeddedObj(image.Index);
    if (object->ImageType() < 0) continue;
    if (!image.HyperlinkTarget.empty())
      relationship(kRelTypeHyperlink, PictureLinkTarget(image.HyperlinkTarget), true);
    relationship(kRelTypeImage,
                 Format("../media/image%d.%s", static_cast<int64_t>(image.Index) + 1,
                        GetImageTypeExt(object->ImageType())),
                 false);
  }
  // The part's number comes from the chart's place in the workbook and not from its rId: the chart
  // at index 4 is chart5.xml, even if it is the first on this sheet.
  for (const int32_t index : WrittenCharts(AWorksheet))
    relationship(kRelTypeChart, Format("../charts/chart%d.xml", static_cast<int64_t>(index) + 1), false);
  out.EndElement();
  out.Flush();
}

}  // namespace celvane
