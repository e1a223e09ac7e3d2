// The axes, chart title, legend, rich texts and fonts of a chart part.
#include <optional>
#include <stdexcept>

#include "formats/ooxml/xlsxooxml_chartwriter.h"
#include "model/chart/dozChartUtils.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"

namespace celvane {

namespace {

// By TsChartAxisAlignment. Rotated axes turn a quarter clockwise: the
// bottom axis stands on the left, the top one on the right.
constexpr const char* kAxisPositions[4] = {"l", "t", "r", "b"};
// Indexed by the same alignment as the table above. Entry for entry, "l" changes places with "b"
// and "t" with "r".
constexpr const char* kRotatedAxisPositions[4] = {"b", "r", "t", "l"};

// By TsChartLegendPosition.
constexpr const char* kLegendPositions[4] = {"r", "t", "b", "l"};

}  // namespace

// The two flags are independent: both together give "cross", and neither gives "none", which hides
// the marks.
std::string TsSpreadOOXMLChartWriter::GetChartAxisTickMarks(TsChartAxisTicks ATicks) {
  const bool inside = ATicks.Contains(catInside), outside = ATicks.Contains(catOutside);
  if (inside && outside) return "cross";
  if (inside) return "in";
  if (outside) return "out";
  return "none";
}

// Writes one axis element. The schema fixes the order of the children, so a new setting has to go
// in at its schema position and not at the end. AChart.RotatedAxes is read as WriteChart left it,
// which is false for anything but a bar chart, so the axis positions follow the rotation really
// written.
void TsSpreadOOXMLChartWriter::WriteChartAxis(TsChartXMLWriter& AOut, TsChart& AChart, TsChartAxis& AAxis,
                                              std::string_view AElementName) {
  const TsChartAxis* cross = AAxis.GetCrossAxis();
  // The secondary x axis only carries the secondary y axis. A hidden axis is
  // written deleted, with its settings; not the secondary y axis, though:
  // readers move the series of a deleted secondary axis to the primary one.
  const bool deleted = &AAxis == &AChart.X2Axis || (!AAxis.GetVisible() && &AAxis != &AChart.Y2Axis);
  // Keeps the index inside the four entries of the position tables.
  const size_t alignment = AAxis.Alignment % 4;
  AOut.Start(AElementName);
  AOut.ValInt("c:axId", AxisID(AChart, AAxis));
  WriteChartAxisScaling(AOut, AAxis);
  AOut.ValInt("c:delete", deleted);
  AOut.Val("c:axPos", AChart.RotatedAxes ? kRotatedAxisPositions[alignment] : kAxisPositions[alignment]);
  if (&AAxis != &AChart.Y2Axis) {
    WriteChartGridLines(AOut, AChart, "c:majorGridlines", AAxis.MajorGridLines);
    WriteChartGridLines(AOut, AChart, "c:minorGridlines", AAxis.MinorGridLines);
  }
  WriteChartAxisTitle(AOut, AAxis);
  // Without a format of its own the axis shows its cells' format.
  const std::string& format = AAxis.DateTimeAxis && !AAxis.DateTimeLabelFormat.empty()
                                  ? AAxis.DateTimeLabelFormat
                                  : AAxis.LabelFormat;
  AOut.Start("c:numFmt");
  // With no format the axis is linked to its source: "General" and sourceLinked 1. A format such
  // as "0.00" is written as it is with sourceLinked 0, since a linked axis would take the cells'
  // format instead.
  AOut.Attribute("formatCode", format.empty() ? "General" : format);
  AOut.Attribute("sourceLinked", format.empty() ? "1" : "0");
  AOut.End();
  AOut.Val("c:majorTickMark", GetChartAxisTickMarks(AAxis.MajorTicks));
  AOut.Val("c:minorTickMark", GetChartAxisTickMarks(AAxis.MinorTicks));
  AOut.Val("c:tickLblPos", AAxis.ShowLabels ? "nextTo" : "none");
  WriteChartShapeProps(AOut, AChart, nullptr, &AAxis.AxisLine);
  WriteChartLabelTextProps(AOut, AAxis.LabelFont, AAxis.LabelRotation);
  // The element has to name an axis id, so an axis without a crossing axis names itself.
  AOut.ValInt("c:crossAx", AxisID(AChart, cross ? *cross : AAxis));
  if (&AAxis != &AChart.X2Axis) {
    switch (AAxis.Position) {
      case capStart:
        AOut.Val("c:crosses", "min");
        break;
      case capEnd:
        AOut.Val("c:crosses", "max");
        break;
      case capValue:
        ValFloat(AOut, "c:crossesAt", AAxis.PositionValue);
        break;
      default:
        // The exception ends in WriteCharts, which leaves out the whole chart and logs the text,
        // so one unknown position costs the chart but not the workbook.
        throw std::runtime_error("Unsupported value of Axis.Position");
    }
  }
  // Category axes have no units in the schema.
  if (AElementName != "c:catAx") {
    // An automatic interval is expressed by leaving the element out; the reader then picks the
    // unit itself. The major unit stands before the minor one in the schema.
    if (!AAxis.AutomaticMajorInterval) ValFloat(AOut, "c:majorUnit", AAxis.MajorInterval);
    if (!AAxis.AutomaticMinorInterval) ValFloat(AOut, "c:minorUnit", AAxis.MinorInterval);
  }
  AOut.End();
}

// Limits are written only when they are fixed, as a missing c:max or c:min means automatic
// scaling. The schema wants the order logBase, orientation, max, min.
void TsSpreadOOXMLChartWriter::WriteChartAxisScaling(TsChartXMLWriter& AOut, const TsChartAxis& AAxis) {
  AOut.Start("c:scaling");
  if (AAxis.Logarithmic) ValFloat(AOut, "c:logBase", AAxis.LogBase);
  AOut.Val("c:orientation", AAxis.Inverted ? "maxMin" : "minMax");
  if (!AAxis.AutomaticMax) ValFloat(AOut, "c:max", AAxis.Max);
  if (!AAxis.AutomaticMin) ValFloat(AOut, "c:min", AAxis.Min);
  AOut.End();
}

void TsSpreadOOXMLChartWriter::WriteChartGridLines(TsChartXMLWriter& AOut, const TsChart& AChart,
                                                   std::string_view AElementName, const TsChartLine& ALine) {
  // Grid lines are shown by the presence of their element, so a chart without them must not get an
  // empty one.
  if (ALine.IsNoLine()) return;
  AOut.Start(AElementName);
  AOut.Start("c:spPr");
  WriteChartLine(AOut, AChart, &ALine, false);
  AOut.End();
  AOut.End();
}

void TsSpreadOOXMLChartWriter::WriteChartAxisTitle(TsChartXMLWriter& AOut, const TsChartAxis& AAxis) {
  // A title turned the axis' own way has no rotation: readers turn it along the axis.
  if (AAxis.Title.GetVisible() && !AAxis.Title.Caption.empty())
    WriteChartTitle(
        AOut, AAxis.Title,
        AAxis.DefaultTitleRotation ? std::nullopt : std::optional<double>(AAxis.GetTitleRotationAngle()));
}

void TsSpreadOOXMLChartWriter::WriteChartTitle(TsChartXMLWriter& AOut, const TsChartText& ATitle,
                                               std::optional<double> ARotationAngle) {
  // WriteChart and WriteChartAxisTitle test the same condition before they call. WriteChart needs
  // its own test in order to write c:autoTitleDeleted in the other case.
  if (!ATitle.GetVisible() || ATitle.Caption.empty()) return;
  AOut.Start("c:title");
  WriteChartRichText(AOut, ATitle, ARotationAngle);
  AOut.ValInt("c:overlay", 0);
  WriteChartShapeProps(AOut, *ATitle.Chart(), ATitle.Background.get(), ATitle.Border.get());
  AOut.End();
}

// Builds one paragraph with a single run. The font is written twice: as the paragraph's default in
// a:defRPr and on the run itself in a:rPr, which is the one that applies to the caption.
void TsSpreadOOXMLChartWriter::WriteChartRichText(TsChartXMLWriter& AOut, const TsChartText& AText,
                                                  std::optional<double> ARotationAngle) {
  if (!AText.GetVisible()) return;
  AOut.Start("c:tx");
  AOut.Start("c:rich");
  WriteChartBodyProps(AOut, ARotationAngle);
  AOut.Start("a:p");
  AOut.Start("a:pPr");
  WriteChartFont(AOut, AText.Font, "a:defRPr");
  AOut.End();
  AOut.Start("a:r");
  WriteChartFont(AOut, AText.Font, "a:rPr");
  AOut.TextElement("a:t", AText.Caption);
  AOut.End();
  AOut.End();
  AOut.End();
  AOut.End();
}

void TsSpreadOOXMLChartWriter::WriteChartBodyProps(TsChartXMLWriter& AOut,
                                                   std::optional<double> ARotationAngle) {
  AOut.Start("a:bodyPr");
  // The model counts degrees counter-clockwise and DrawingML clockwise in 60000ths of a degree,
  // hence the minus sign: 90 becomes -5400000. An angle of 0 that is passed in is still written as
  // rot 0; only a missing one leaves the attribute out.
  if (ARotationAngle) AOut.AttributeInt("rot", RoundToInt(-*ARotationAngle * kDrawingMLDegree));
  AOut.End();
}

void TsSpreadOOXMLChartWriter::WriteChartLabelTextProps(TsChartXMLWriter& AOut, const TsFont& AFont,
                                                        double ARotationAngle) {
  AOut.Start("c:txPr");
  // Here 0 means no rotation of its own, so the attribute is left out and the reader may turn the
  // labels as it sees fit. A title passes its angle on even when it is 0.
  WriteChartBodyProps(AOut, ARotationAngle != 0 ? std::optional<double>(ARotationAngle) : std::nullopt);
  AOut.Start("a:lstStyle");
  AOut.End();
  AOut.Start("a:p");
  AOut.Start("a:pPr");
  WriteChartFont(AOut, AFont, "a:defRPr");
  AOut.End();
  AOut.End();
  AOut.End();
}

void TsSpreadOOXMLChartWriter::WriteChartManualLayout(TsChartXMLWriter& AOut, const TsChart& AChart,
                                                      double ALeft, double ATop) {
  const double width = Book().ConvertUnits(AChart.Width, Book().Units(), suMillimeters);
  const double height = Book().ConvertUnits(AChart.Height, Book().Units(), suMillimeters);
  // Guards the divisions below. Written as a negated comparison, the test also catches a size that
  // is not a number. Without a layout the reader places the element itself.
  if (!(width > 0) || !(height > 0)) return;
  AOut.Start("c:layout");
  AOut.Start("c:manualLayout");
  AOut.Val("c:xMode", "edge");
  AOut.Val("c:yMode", "edge");
  // In "edge" mode the values are fractions of the chart's size measured from its edge: 30 mm in a
  // chart 120 mm wide gives 0.25.
  ValFloat(AOut, "c:x", ALeft / width);
  ValFloat(AOut, "c:y", ATop / height);
  AOut.End();
  AOut.End();
}

void TsSpreadOOXMLChartWriter::WriteChartLegend(TsChartXMLWriter& AOut, const TsChartLegend& ALegend) {
  // A missing c:legend is how the format says that there is no legend.
  if (!ALegend.GetVisible()) return;
  AOut.Start("c:legend");
  AOut.Val("c:legendPos", kLegendPositions[ALegend.Position % 4]);
  AOut.ValInt("c:overlay", ALegend.CanOverlapPlotArea);
  WriteChartShapeProps(AOut, *ALegend.Chart(), ALegend.Background.get(), ALegend.Border.get());
  WriteChartLabelTextProps(AOut, ALegend.Font);
  AOut.End();
}

// Serves both a:defRPr and a:rPr, which take the same attributes and children. All attributes come
// before the first child, because starting a child closes the start tag. The fill has to stand
// before a:latin in the schema.
void TsSpreadOOXMLChartWriter::WriteChartFont(TsChartXMLWriter& AOut, const TsFont& AFont,
                                              std::string_view AElementName) {
  AOut.Start(AElementName);
  // The schema takes sizes from 1 pt on; a font without size leaves it to the reader.
  if (AFont.Size >= 1) AOut.AttributeInt("sz", RoundToInt(AFont.Size * 100.0));
  AOut.Attribute("spc", "-1");
  AOut.Attribute("b", AFont.Style.Contains(fssBold) ? "1" : "0");
  if (AFont.Style.Contains(fssItalic)) AOut.Attribute("i", "1");
  AOut.Attribute("strike", AFont.Style.Contains(fssStrikeOut) ? "sngStrike" : "noStrike");
  if (AFont.Style.Contains(fssUnderline)) AOut.Attribute("u", "sng");
  AOut.Start("a:solidFill");
  AOut.Val("a:srgbClr", ColorToHexStr(AFont.Color));
  AOut.End();
  // A font without a name leaves the typeface to the reader.
  if (!AFont.FontName.empty()) {
    AOut.Start("a:latin");
    AOut.Attribute("typeface", AFont.FontName);
    AOut.End();
  }
  AOut.End();
}

}  // namespace celvane
