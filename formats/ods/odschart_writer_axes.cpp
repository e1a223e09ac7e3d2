// The chart element, its titles, legend, plot area with wall and floor, and
// the four axes, each with its automatic style.
#include <string>

#include "formats/ods/ods_writer.h"
#include "formats/ods/odschart_kinds.h"
#include "formats/ods/odschart_words.h"
#include "formats/ods/odschart_writer.h"
#include "formats/ods/odsstrings.h"
#include "model/chart/dozChartRefs.h"
#include "model/dozColors.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// Indexed by the Interpolation value of a line series, so the order has to follow that enumeration
// up to ciStepCenterY. Entry 0 is empty because WritePlotAreaStyle writes no attribute for a
// straight line.
constexpr std::string_view kInterpolationWords[] = {"",         "cubic-spline",  "b-spline",     "step-start",
                                                    "step-end", "step-center-x", "step-center-y"};

// Stops at the first series on the secondary axis; a chart without series gives false. WriteAxis
// uses the answer to show the second y axis even when the model hides it.
bool HasSecondarySeries(const TsChart& AChart) {
  for (int32_t i = 0; i < AChart.Series.Count(); ++i)
    if (AChart.Series.GetItem(i)->YAxis == calSecondary) return true;
  return false;
}

}  // namespace

// Starts chart:chart and leaves it open, so whatever goes to FBody next lands inside it and the
// element must be ended elsewhere. Its style can be written at once, since styles go to FStyles, a
// separate writer that does not disturb the open element.
void TOdsChartBuilder::WriteChartElement() {
  const int32_t id = TakeStyleID();
  FBody.StartElement("chart:chart");
  FBody.AttributeRaw("chart:style-name", TsWriterText(StyleName(id)));
  // A chart kind without a class word gets no chart:class at all; otherwise the word takes the
  // namespace prefix, so "bar" would be written as "chart:bar".
  const std::string_view word = OdsChartKindOf(FChart.GetChartType()).ClassWord;
  if (!word.empty()) FBody.AttributeRaw("chart:class", TsWriterText("chart:" + std::string(word)));
  FBody.AttributeRaw("svg:width", TsWriterText(Length(FChart.Width)));
  FBody.AttributeRaw("svg:height", TsWriterText(Length(FChart.Height)));
  FBody.AttributeRaw("xlink:type", "simple");
  // The chart lives in a folder of its own inside the package; ".." leads from there to the
  // spreadsheet that holds its data.
  FBody.AttributeRaw("xlink:href", "..");
  WriteFillElementStyle(id, FChart);
}

// A hidden title or an empty caption returns before TakeStyleID, so no style number is used up and
// no empty element appears.
void TOdsChartBuilder::WriteTitle(bool ASubtitle) {
  const TsChartText& text = ASubtitle ? FChart.SubTitle : FChart.Title;
  if (!text.GetVisible() || text.Caption.empty()) return;
  const int32_t id = TakeStyleID();
  FBody.StartElement(ASubtitle ? "chart:subtitle" : "chart:title");
  FBody.AttributeRaw("chart:style-name", TsWriterText(StyleName(id)));
  FBody.TextElement("text:p", text.Caption);
  FBody.EndElement();
  // The style carries the same number as the element above. With false and a null axis, a chart
  // title gets no rotation attribute.
  WriteCaptionStyle(id, text, false, nullptr);
}

// Serves both chart titles and axis titles. AAxis may be null: it is read only when AAxisTitle is
// set, and then only to learn whether the rotation is the default one.
void TOdsChartBuilder::WriteCaptionStyle(int32_t AStyleID, const TsChartText& AText, bool AAxisTitle,
                                         const TsChartAxis* AAxis) {
  StartStyle(AStyleID);
  FStyles.StartElement("style:chart-properties");
  FStyles.AttributeRaw("chart:auto-position", "true");
  // A default rotation is left out so that the reader picks the angle; writing the stored angle
  // would fix it.
  if (AAxisTitle && AAxis && !AAxis->DefaultTitleRotation) {
    double angle = AText.RotationAngle;
    // Axis titles turn with the axes of a chart drawn on its side.
    if (FChart.RotatedAxes) {
      // Only the two exact right-angle cases change places: 0 becomes 90 and 90 becomes 0, while
      // 45 stays 45. The else matters, as two separate tests would turn 0 into 90 and straight
      // back.
      if (angle == 0)
        angle = 90;
      else if (angle == 90)
        angle = 0;
    }
    FStyles.AttributeRaw("style:rotation-angle", TsWriterText(Number(angle)));
  }
  FStyles.EndElement();
  FStyles.StartElement("style:text-properties");
  WriteFontAttributes(FStyles, AText.Font);
  FStyles.EndElement();
  FStyles.EndElement();
}

// Element and style are written one after the other under one number. The element can be ended
// before its style starts because the two go to different writers.
void TOdsChartBuilder::WriteLegend() {
  const TsChartLegend& legend = FChart.Legend;
  if (!legend.GetVisible()) return;
  const int32_t id = TakeStyleID();
  FBody.StartElement("chart:legend");
  FBody.AttributeRaw("chart:style-name", TsWriterText(StyleName(id)));
  FBody.AttributeRaw("chart:legend-position", TsWriterText(ODSLegendPositionWords[legend.Position]));
  FBody.AttributeRaw("style:legend-expansion", "wide");
  if (legend.CanOverlapPlotArea) FBody.AttributeRaw("loext:overlay", "true");
  FBody.EndElement();

  StartStyle(id);
  FStyles.StartElement("style:chart-properties");
  FStyles.EndElement();
  FStyles.StartElement("style:graphic-properties");
  // A legend without a border still gets draw:stroke "none", as a null line counts as no line. One
  // without a background writes no fill attribute, which leaves the fill to the reader's default.
  WriteStrokeAttributes(FStyles, legend.Border.get());
  if (legend.Background) WriteFillAttributes(FStyles, *legend.Background);
  FStyles.EndElement();
  FStyles.StartElement("style:text-properties");
  WriteFontAttributes(FStyles, legend.Font);
  FStyles.EndElement();
  FStyles.EndElement();
}

// Holds the element open while wall, floor, axes and series are written into it. The one variable
// id is reused for part after part, so each style must be written before the next number is taken.
void TOdsChartBuilder::WritePlotArea() {
  int32_t id = TakeStyleID();
  FBody.StartElement("chart:plot-area");
  FBody.AttributeRaw("chart:style-name", TsWriterText(StyleName(id)));
  FBody.AttributeRaw("chart:data-source-has-labels", "both");
  WritePlotAreaStyle(id);

  id = TakeStyleID();
  FBody.StartElement("chart:wall");
  FBody.AttributeRaw("chart:style-name", TsWriterText(StyleName(id)));
  FBody.EndTightElement();
  WriteFillElementStyle(id, FChart.PlotArea);
  id = TakeStyleID();
  FBody.StartElement("chart:floor");
  FBody.AttributeRaw("chart:style-name", TsWriterText(StyleName(id)));
  FBody.EndTightElement();
  WriteFillElementStyle(id, FChart.Floor);

  // The second argument must match the axis passed: 0 is x, 1 is y, 2 the second x and 3 the
  // second y. WriteAxis uses it as an index for the dimension and name words, and WriteAxisStyle
  // to tell y axes from x axes.
  WriteAxis(FChart.XAxis, 0);
  WriteAxis(FChart.YAxis, 1);
  WriteAxis(FChart.X2Axis, 2);
  WriteAxis(FChart.Y2Axis, 3);

  for (int32_t i = 0; i < FChart.Series.Count(); ++i) {
    const TsChartSeries* series = FChart.Series.GetItem(i);
    // A stock series is also a TsChartSeries, so its type has to be tested before falling back to
    // WriteSeries.
    if (const auto* stock = dynamic_cast<const TsStockSeries*>(series))
      WriteStockSeries(*stock);
    else
      WriteSeries(*series);
  }
  FBody.EndElement();
}

// Gathers settings that the model keeps on single series but the file states once for the whole
// plot area: interpolation, pie start angle and candlesticks. The first series that qualifies
// decides, as an XML element may carry an attribute only once.
void TOdsChartBuilder::WritePlotAreaStyle(int32_t AStyleID) {
  StartStyle(AStyleID);
  FStyles.StartElement("style:chart-properties");
  for (int32_t i = 0; i < FChart.Series.Count(); ++i) {
    const auto* line = dynamic_cast<const TsCustomLineSeries*>(FChart.Series.GetItem(i));
    // Straight lines are passed over, so with a straight, a cubic and a b-spline series in that
    // order the chart gets "cubic-spline". The upper bound keeps the index inside
    // kInterpolationWords.
    if (!line || line->Interpolation == ciStraight || line->Interpolation > ciStepCenterY) continue;
    FStyles.AttributeRaw("chart:interpolation", TsWriterText(kInterpolationWords[line->Interpolation]));
    break;
  }
  if (FChart.RotatedAxes) FStyles.AttributeRaw("chart:vertical", "true");
  if (FChart.StackMode == csmStacked) FStyles.AttributeRaw("chart:stacked", "true");
  // Percent stacking is stated by this attribute alone; chart:stacked is not written beside it.
  if (FChart.StackMode == csmPercentStacked) FStyles.AttributeRaw("chart:percentage", "true");
  // Only the first series is asked for the start angle; a chart that begins with another kind of
  // series gets no angle offset.
  if (FChart.Series.Count() > 0)
    if (const auto* pie = dynamic_cast<const TsPieSeries*>(FChart.Series.GetItem(0)))
      FStyles.AttributeInt("chart:angle-offset", pie->StartAngle);
  for (int32_t i = 0; i < FChart.Series.Count(); ++i) {
    const auto* stock = dynamic_cast<const TsStockSeries*>(FChart.Series.GetItem(i));
    if (stock && stock->CandleStick) {
      FStyles.AttributeRaw("chart:japanese-candle-stick", "true");
      break;
    }
  }
  FStyles.AttributeRaw("chart:symbol-type", "automatic");
  FStyles.AttributeRaw("chart:include-hidden-cells", "false");
  FStyles.AttributeRaw("chart:auto-position", "true");
  FStyles.AttributeRaw("chart:auto-size", "true");
  FStyles.AttributeRaw("chart:treat-empty-cells", "leave-gap");
  const TsChartType type = FChart.GetChartType();
  if (type != ctRadar && type != ctFilledRadar && type != ctPie && type != ctRing)
    FStyles.AttributeRaw("chart:right-angled-axes", "true");
  FStyles.EndElement();
  FStyles.EndElement();
}

// AKind serves as a table index, so a value outside 0 to 3 throws before anything is written.
void TOdsChartBuilder::WriteAxis(const TsChartAxis& AAxis, int32_t AKind) {
  if (AKind < 0 || AKind > 3) throw Exception(rsUnknownChartAxis);
  // A series on the secondary y axis shows that axis, whatever the model says of it.
  const bool visible = AAxis.GetVisible() || (AKind == 3 && HasSecondarySeries(FChart));
  // Leaving here drops the whole axis element, its title and grid lines included, and takes no
  // style number.
  if (!visible) return;
  const std::string dimension(ODSAxisDimensionWords[static_cast<size_t>(AKind)]);
  int32_t id = TakeStyleID();
  FBody.StartElement("chart:axis");
  FBody.AttributeRaw("chart:style-name", TsWriterText(StyleName(id)));
  FBody.AttributeRaw("chart:dimension", TsWriterText(dimension));
  FBody.AttributeRaw("chart:name", TsWriterText(std::string(ODSAxisNamePrefixes[static_cast<size_t>(AKind)]) +
                                                "-" + dimension));
  FBody.AttributeRaw("chartooo:axis-type", "auto");
  if (AAxis.DateTimeAxis) {
    // Starting a child closes the start tag of chart:axis, so the attributes of the axis must all
    // be written before this point.
    FBody.StartElement("chartooo:date-scale");
    FBody.EndTightElement();
  }
  // Scatter and bubble charts take their x values from each series' domain: they have no categories.
  const TsChartType type = FChart.GetChartType();
  if (AKind == 0 && type != ctScatter && type != ctBubble && FChart.Series.Count() > 0) {
    const TsChartSeries& first = *FChart.Series.GetItem(0);
    // The first series speaks for the whole chart: its label range wins, then its x range, and the
    // category range of the x axis is the last resort. If the chosen range gives no address text,
    // no chart:categories is written.
    const TsChartRange& labels = !first.LabelRange.IsEmpty() ? first.LabelRange
                                 : !first.XRange.IsEmpty()   ? first.XRange
                                                             : FChart.XAxis.CategoryRange;
    const std::string range = ChartRangeToODS(labels);
    if (!range.empty()) {
      FBody.StartElement("chart:categories");
      FBody.Attribute("table:cell-range-address", range);
      FBody.EndTightElement();
    }
  }
  // Must come before the title and grids below, which overwrite id with numbers of their own.
  WriteAxisStyle(id, AAxis, AKind);
  if (AAxis.Title.GetVisible() && !AAxis.Title.Caption.empty()) {
    id = TakeStyleID();
    FBody.StartElement("chart:title");
    FBody.AttributeRaw("chart:style-name", TsWriterText(StyleName(id)));
    FBody.TextElement("text:p", AAxis.Title.Caption);
    FBody.EndElement();
    // Passing the axis lets the title's rotation be written, unless the axis says it is the
    // default.
    WriteCaptionStyle(id, AAxis.Title, true, &AAxis);
  }
  const std::pair<const TsChartLine*, const char*> grids[] = {{&AAxis.MajorGridLines, "major"},
                                                              {&AAxis.MinorGridLines, "minor"}};
  for (const auto& [line, cls] : grids) {
    // The presence of a chart:grid element is what switches a grid on, so a grid without a line is
    // left out rather than written with an invisible stroke.
    if (line->IsNoLine()) continue;
    id = TakeStyleID();
    FBody.StartElement("chart:grid");
    FBody.AttributeRaw("chart:style-name", TsWriterText(StyleName(id)));
    FBody.AttributeRaw("chart:class", cls);
    FBody.EndTightElement();
    WriteLineStyle(id, *line);
  }
  FBody.EndElement();
}

// Fills one style with three property groups: chart properties for scale, ticks and labels,
// graphic properties for the axis line, and text properties for the label font. The last
// EndElement closes the style that StartStyle opened.
void TOdsChartBuilder::WriteAxisStyle(int32_t AStyleID, const TsChartAxis& AAxis, int32_t AKind) {
  const bool isY = AKind == 1 || AKind == 3;
  // The percent format applies to the primary y axis of a percent-stacked chart alone; a secondary
  // y axis keeps its LabelFormat even there.
  const std::string dataStyle = NumFormatStyleName(
      AKind == 1 && FChart.StackMode == csmPercentStacked ? AAxis.PercentLabelFormat : AAxis.LabelFormat);
  StartStyle(AStyleID, dataStyle);
  FStyles.StartElement("style:chart-properties");
  // "N0" stands for the empty format or one not in the list, and then the labels may follow the
  // source cells. A real format has to cut that link, or the cells' format could be used in its
  // place.
  if (dataStyle != "N0") FStyles.AttributeRaw("chart:link-data-style-to-source", "false");
  FStyles.AttributeBool("chart:display-label", AAxis.ShowLabels);
  if (AAxis.Logarithmic) FStyles.AttributeRaw("chart:logarithmic", "true");
  // Limits and intervals are written only when set by hand; leaving the attribute out is how the
  // file says automatic.
  if (!AAxis.AutomaticMin) FStyles.AttributeRaw("chart:minimum", TsWriterText(Number(AAxis.Min)));
  if (!AAxis.AutomaticMax) FStyles.AttributeRaw("chart:maximum", TsWriterText(Number(AAxis.Max)));
  if (!AAxis.AutomaticMajorInterval)
    FStyles.AttributeRaw("chart:interval-major", TsWriterText(Number(AAxis.MajorInterval)));
  if (!AAxis.AutomaticMinorCount) FStyles.AttributeInt("chart:interval-minor-divisor", AAxis.MinorCount);
  // A position other than these three writes no attribute. capValue gives the crossing point as a
  // number, so a PositionValue of 2.5 is written as "2.5".
  switch (AAxis.Position) {
    case capStart:
      FStyles.AttributeRaw("chart:axis-position", "start");
      break;
    case capEnd:
      FStyles.AttributeRaw("chart:axis-position", "end");
      break;
    case capValue:
      FStyles.AttributeRaw("chart:axis-position", TsWriterText(Number(AAxis.PositionValue)));
      break;
  }
  const TsChartType type = FChart.GetChartType();
  // On the y axes of radar charts all four tick settings are written, "false" included, so an axis
  // without ticks says so. Elsewhere only the ticks that are on are written, and the rest falls to
  // the reader's default.
  if (isY && (type == ctRadar || type == ctFilledRadar)) {
    FStyles.AttributeBool("chart:tick-marks-major-inner", AAxis.MajorTicks.Contains(catInside));
    FStyles.AttributeBool("chart:tick-marks-major-outer", AAxis.MajorTicks.Contains(catOutside));
    FStyles.AttributeBool("chart:tick-marks-minor-inner", AAxis.MinorTicks.Contains(catInside));
    FStyles.AttributeBool("chart:tick-marks-minor-outer", AAxis.MinorTicks.Contains(catOutside));
  } else {
    if (AAxis.MajorTicks.Contains(catInside)) FStyles.AttributeRaw("chart:tick-marks-major-inner", "true");
    if (AAxis.MajorTicks.Contains(catOutside)) FStyles.AttributeRaw("chart:tick-marks-major-outer", "true");
    if (AAxis.MinorTicks.Contains(catInside)) FStyles.AttributeRaw("chart:tick-marks-minor-inner", "true");
    if (AAxis.MinorTicks.Contains(catOutside)) FStyles.AttributeRaw("chart:tick-marks-minor-outer", "true");
  }
  if (AAxis.Inverted) FStyles.AttributeRaw("chart:reverse-direction", "true");
  FStyles.AttributeRaw("style:rotation-angle", TsWriterText(Number(AAxis.LabelRotation)));
  // Bar spacing belongs to the chart in the model but to the y axis style in the file, so a bar
  // chart with two y axes writes the same two values in both styles.
  if (isY && type == ctBar) {
    FStyles.AttributeInt("chart:gap-width", FChart.BarGapWidthPercent);
    FStyles.AttributeInt("chart:overlap", FChart.BarOverlapPercent);
  }
  FStyles.EndElement();
  FStyles.StartElement("style:graphic-properties");
  WriteStrokeAttributes(FStyles, &AAxis.AxisLine);
  FStyles.EndElement();
  FStyles.StartElement("style:text-properties");
  WriteFontAttributes(FStyles, AAxis.LabelFont);
  FStyles.EndElement();
  FStyles.EndElement();
}

}  // namespace celvane
