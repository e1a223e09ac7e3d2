// The pictures and the chart objects of a sheet as frames of its
// table:shapes, placed by position, with the graphic and paragraph styles
// they name.
#include <cmath>
#include <string>
#include <vector>

#include "formats/ods/ods_writer.h"
#include "model/chart/dozChartRefs.h"
#include "model/images/dozImages.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

// An image counts only when its Index leads to an embedded object whose type is not -1.
// WriteShapes skips pictures by the same test, so the two have to change together: otherwise a
// sheet could get an empty table:shapes, or frames whose styles were not written.
bool HasPictures(const TsWorksheet& ASheet, const TsWorkbook& ABook) {
  for (int32_t j = 0; j < ASheet.GetImageCount(); ++j) {
    const TsEmbeddedObj* obj = ABook.GetEmbeddedObj(ASheet.GetPointerToImage(j)->Index);
    if (obj && obj->ImageType() != -1) return true;
  }
  return false;
}

// The frame styles of the chart objects; the pictures' frames have gr1 and P1.
constexpr std::string_view kChartFrameStyle = "gr2";
constexpr std::string_view kChartParagraphStyle = "P2";

}  // namespace

// Only the unit is appended here, so the caller converts to millimetres first.
std::string TsSpreadOpenDocWriter::Length(double AMillimetres) const {
  // Every digit that the number needs, so that a frame keeps its place and
  // size, and the rows and columns it is placed over keep theirs.
  return FloatToStr(AMillimetres, FPointSettings) + "mm";
}

// Returns an empty string for an unturned picture and for an angle that is NaN or infinite;
// WriteShapes then leaves draw:transform out. The position and size passed in are those of the
// unturned frame, in millimetres.
std::string TsSpreadOpenDocWriter::DrawTransform(double ADegrees, double AX, double AY, double AWidth,
                                                 double AHeight) const {
  if (ADegrees == 0 || !std::isfinite(ADegrees)) return {};
  // Readers place the frame at svg:x, svg:y, turn it about the page's origin and then
  // shift it: the shift takes it to where it turns about its own centre.
  const double radians = ADegrees / kDegreesPerRadian;
  const double c = std::cos(radians), s = std::sin(radians);
  // A positive angle turns counter-clockwise on a page whose y grows downwards: at 90 degrees the
  // point (1, 0) goes to (0, -1), which is up.
  const auto turnedX = [&](double APx, double APy) { return APx * c + APy * s; };
  const auto turnedY = [&](double APx, double APy) { return APy * c - APx * s; };
  const double a = AWidth / 2, b = AHeight / 2;
  // The shift is the frame's centre less the turned centre. Turning is linear, so the half size
  // and the corner can be turned one by one and subtracted. A frame of 40 by 20 at (10, 20) has
  // its centre at (30, 30); 90 degrees take that to (30, -30), so the shift is (0, 60).
  const double dx = AX + a - turnedX(a, b) - turnedX(AX, AY);
  const double dy = AY + b - turnedY(a, b) - turnedY(AX, AY);
  return "rotate (" + FloatToStr(radians, FPointSettings) + ") translate (" + Length(dx) + " " + Length(dy) +
         ")";
}

bool TsSpreadOpenDocWriter::HasSheetPictures() const {
  for (int32_t i = 0; i < FWorkbook->GetWorksheetCount(); ++i)
    if (HasPictures(*FWorkbook->GetWorksheetByIndex(i), *FWorkbook)) return true;
  return false;
}

// The picture frames of WriteShapes name gr1 and P1. Both methods go by HasPictures, so the pair
// exists whenever a frame refers to it.
void TsSpreadOpenDocWriter::WriteFrameStyles() {
  // One pair for the whole package, whatever number of sheets shows pictures.
  if (!HasSheetPictures()) return;
  *FOut << "<style:style style:name=\"gr1\" style:family=\"graphic\"><style:graphic-properties "
           "draw:stroke=\"none\" "
           "draw:fill=\"none\" draw:textarea-horizontal-align=\"center\" "
           "draw:textarea-vertical-align=\"middle\" "
           "draw:color-mode=\"standard\" draw:luminance=\"0%\" draw:contrast=\"0%\" "
           "draw:image-opacity=\"100%\" "
           "draw:gamma=\"100%\" draw:red=\"0%\" draw:green=\"0%\" draw:blue=\"0%\" fo:clip=\"rect(0mm, 0mm, "
           "0mm, "
           "0mm)\" style:mirror=\"none\"/></style:style>"
           "<style:style style:name=\"P1\" style:family=\"paragraph\"><loext:graphic-properties "
           "draw:fill=\"none\" "
           "/><style:paragraph-properties fo:text-align=\"center\" /></style:style>";
}

// A sheet without frames gets no table:shapes at all. Otherwise charts and pictures share one
// element and take their z-index from the same source, NextZIndex().
void TsSpreadOpenDocWriter::WriteShapes(const TsWorksheet* ASheet) {
  std::vector<const TsChart*> charts;
  for (int32_t i = 0; i < FWorkbook->GetChartCount(); ++i) {
    const TsChart* chart = FWorkbook->GetChartByIndex(i);
    // A chart that the chart writer has not written has no object to point at, so its frames are
    // left out as well.
    if (chart->Worksheet == ASheet && FChartWriter->ChartWritten(i)) charts.push_back(chart);
  }
  if (charts.empty() && !HasPictures(*ASheet, *FWorkbook)) return;
  TXMLTextWriter& out = *FOut;
  const TsDrawingGrid grid = ASheet->GetDrawingGrid();
  out << "<table:shapes>";
  // The stacking numbers start over with each sheet, so this comes before the first frame asks for
  // one.
  FZIndex = 0;
  // The charts first, then the pictures.
  for (const TsChart* chart : charts) WriteChartFrames(grid, *chart);
  for (int32_t j = 0; j < ASheet->GetImageCount(); ++j) {
    const TsImage* image = ASheet->GetPointerToImage(j);
    const TsEmbeddedObj* obj = FWorkbook->GetEmbeddedObj(image->Index);
    if (!obj || obj->ImageType() == -1) continue;
    uint32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    double rowOffs1 = 0, colOffs1 = 0, rowOffs2 = 0, colOffs2 = 0, x = 0, y = 0, width = 0, height = 0;
    // The cells and offsets of the two corners are results too, but the frame is placed by x, y,
    // width and height alone.
    ASheet->CalcImageExtent(grid, j, row1, col1, row2, col2, rowOffs1, colOffs1, rowOffs2, colOffs2, x, y,
                            width, height);
    const bool linked = !image->HyperlinkTarget.empty();
    // A linked picture sits inside draw:a, which makes the frame the inner element. The last
    // EndElement of the loop hangs on the same flag, so that the nesting stays balanced.
    if (linked) {
      out.StartElement("draw:a");
      out.AttributeRaw("xlink:type", "simple");
      out.Attribute("xlink:href", LinkTarget(image->HyperlinkTarget));
    }
    out.StartElement("draw:frame");
    out.AttributeInt("draw:z-index", NextZIndex());
    // The number counts skipped images too: if the second of three has no usable object, the
    // frames are "Image 1" and "Image 3".
    out.AttributeRaw("draw:name", TsWriterText("Image " + IntToStr(j + 1)));
    out.AttributeRaw("draw:style-name", "gr1");
    out.AttributeRaw("draw:text-style-name", "P1");
    out.AttributeRaw("svg:width", TsWriterText(Length(width)));
    out.AttributeRaw("svg:height", TsWriterText(Length(height)));
    out.AttributeRaw("svg:x", TsWriterText(Length(x)));
    out.AttributeRaw("svg:y", TsWriterText(Length(y)));
    if (const std::string turn = DrawTransform(image->Rotation, x, y, width, height); !turn.empty())
      out.AttributeRaw("draw:transform", TsWriterText(turn));
    out.StartElement("draw:image");
    out.Attribute("xlink:href", "Pictures/" + FileNamePart(obj->FileName()));
    out.AttributeRaw("xlink:type", "simple");
    out.AttributeRaw("xlink:show", "embed");
    out.AttributeRaw("xlink:actuate", "onLoad");
    // The start tag is closed by hand because the paragraph after it goes out as raw text.
    out.CloseStartTag();
    out << "<text:p />";
    out.EndElement();
    out.EndElement();
    if (linked) out.EndElement();
  }
  out << "</table:shapes>";
}

// Writes one frame for each place the chart is shown at. The ranges to watch are taken from the
// first series; a chart without series gets an empty list.
void TsSpreadOpenDocWriter::WriteChartFrames(const TsDrawingGrid& AGrid, const TsChart& AChart) {
  // The ranges the object shows, so that the spreadsheet tells it when they change.
  std::string ranges;
  if (AChart.Series.Count() > 0) {
    const TsChartSeries& first = *AChart.Series.GetItem(0);
    // An X range that is empty or a single cell is passed over in favour of the label range.
    const bool xUsable = !first.XRange.IsEmpty() && first.XRange.NumCells() > 1;
    for (const std::string& part : {ChartRangeToODS(xUsable ? first.XRange : first.LabelRange),
                                    ChartCellToODS(first.TitleAddr), ChartRangeToODS(first.YRange)}) {
      // Empty parts are dropped before joining, so the list has neither a leading blank nor two in
      // a row.
      if (part.empty()) continue;
      if (!ranges.empty()) ranges += ' ';
      ranges += part;
    }
  }
  // Every frame of the chart shows its one object.
  const std::string object = "./Object " + IntToStr(AChart.Index + 1);
  TXMLTextWriter& out = *FOut;
  for (int32_t f = 0; f < AChart.FrameCount(); ++f) {
    const TsChartFrame frame = AChart.Frame(f);
    uint32_t row = frame.Row, col = frame.Col, row2 = 0, col2 = 0;
    double rowOffset2 = 0, colOffset2 = 0, x = 0, y = 0;
    // The vertical offset goes before the horizontal one. Both are plain numbers, so a swap would
    // compile and misplace the frame.
    AGrid.CalcDrawingExtent(frame.Width, frame.Height, row, col, row2, col2, frame.OffsetY, frame.OffsetX,
                            rowOffset2, colOffset2, x, y);
    out.StartElement("draw:frame");
    out.AttributeInt("draw:z-index", NextZIndex());
    out.AttributeRaw("draw:style-name", TsWriterText(kChartFrameStyle));
    out.AttributeRaw("draw:text-style-name", TsWriterText(kChartParagraphStyle));
    out.AttributeRaw("svg:width", TsWriterText(Length(frame.Width)));
    out.AttributeRaw("svg:height", TsWriterText(Length(frame.Height)));
    out.AttributeRaw("svg:x", TsWriterText(Length(x)));
    out.AttributeRaw("svg:y", TsWriterText(Length(y)));
    out.StartElement("draw:object");
    out.Attribute("draw:notify-on-update-of-ranges", ranges);
    out.Attribute("xlink:href", object);
    out.AttributeRaw("xlink:type", "simple");
    out.AttributeRaw("xlink:show", "embed");
    out.AttributeRaw("xlink:actuate", "onLoad");
    out.StartElement("loext:p");
    out.EndTightElement();
    out.EndElement();
    out.EndElement();
  }
}

// Asks about the whole workbook, not one sheet, since gr2 and P2 are shared by the chart frames of
// all sheets.
bool TsSpreadOpenDocWriter::HasChartFrames() const {
  for (int32_t i = 0; i < FWorkbook->GetChartCount(); ++i)
    if (FChartWriter->ChartWritten(i)) return true;
  return false;
}

// Writes gr2 under the same condition as WriteParagraphStyles writes P2; chart frames name both,
// so neither may go out without the other.
void TsSpreadOpenDocWriter::WriteGraphicStyles() {
  if (!HasChartFrames()) return;
  TXMLTextWriter& out = *FOut;
  out.StartElement("style:style");
  out.AttributeRaw("style:name", TsWriterText(kChartFrameStyle));
  out.AttributeRaw("style:family", "graphic");
  out.StartElement("style:graphic-properties");
  out.AttributeRaw("draw:stroke", "none");
  out.AttributeRaw("draw:fill", "none");
  out.AttributeRaw("draw:textarea-horizontal-align", "center");
  out.AttributeRaw("draw:textarea-vertical-align", "middle");
  out.AttributeRaw("draw:ole-draw-aspect", "1");
  out.EndTightElement();
  out.StartElement("style:paragraph-properties");
  out.AttributeRaw("fo:text-align", "center");
  out.EndTightElement();
  out.EndElement();
}

void TsSpreadOpenDocWriter::WriteParagraphStyles() {
  if (!HasChartFrames()) return;
  TXMLTextWriter& out = *FOut;
  out.StartElement("style:style");
  out.AttributeRaw("style:name", TsWriterText(kChartParagraphStyle));
  out.AttributeRaw("style:family", "paragraph");
  out.StartElement("loext:graphic-properties");
  out.AttributeRaw("draw:fill", "none");
  out.EndTightElement();
  out.StartElement("style:paragraph-properties");
  out.AttributeRaw("fo:text-align", "center");
  out.EndTightElement();
  out.EndElement();
}

}  // namespace celvane
