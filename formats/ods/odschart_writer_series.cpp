// The series of a chart: one chart:series element each with its data
// references, error indicators, trend line and data points; stock series as
// their value series and the three stock markers.
#include <algorithm>
#include <string>

#include "formats/ods/ods_writer.h"
#include "formats/ods/odschart_kinds.h"
#include "formats/ods/odschart_words.h"
#include "formats/ods/odschart_writer.h"
#include "model/chart/dozChartRefs.h"
#include "model/dozColors.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// A range may reach the sheet's last row: count in 64 bits.
int64_t PointCount(const TsChartSeries& ASeries) {
  // Row2 and Col2 are inclusive, hence the + 1: rows 4 to 9 give 9 - 4 + 1 = 6 points. Widening
  // the first operand makes the whole sum 64-bit, and a range with its ends reversed is raised to
  // 0 instead of going out as a negative count.
  const TsChartRange& y = ASeries.YRange;
  if (y.IsEmpty()) return 0;
  const int64_t count = ASeries.YValuesInCol() ? int64_t{y.Row2} - y.Row1 + 1 : int64_t{y.Col2} - y.Col1 + 1;
  return std::max<int64_t>(count, 0);
}

// Every axis other than calSecondary counts as primary.
const char* AxisText(const TsChartSeries& ASeries) {
  return ASeries.YAxis == calSecondary ? "secondary-y" : "primary-y";
}

// One element stands for ACount neighbouring points without a style. Callers pass the gap between
// two styles as it comes, and a gap of zero writes nothing.
void DataPointRun(TXMLTextWriter& AOut, int64_t ACount) {
  if (ACount <= 0) return;
  AOut.StartElement("chart:data-point");
  AOut.AttributeInt("chart:repeated", ACount);
  AOut.EndTightElement();
}

// The separator's line breaks, of the one kind it holds: "\n" written as two
// characters, CR LF, a lone LF or a lone CR.
void WriteLabelSeparator(TXMLTextWriter& AOut, const std::string& ASeparator) {
  std::string_view lineBreak;
  // The first kind found is the only one split on, so the order matters: CR LF must be tried
  // before LF, or "a", CR, LF, "b" would be split at the LF and leave the CR in the text.
  for (const std::string_view kind : {"\\n", "\r\n", "\n", "\r"})
    if (ASeparator.find(kind) != std::string::npos) {
      lineBreak = kind;
      break;
    }
  AOut.StartElement("chart:label-separator");
  AOut.StartElement("text:p");
  std::string_view rest = ASeparator;
  while (!rest.empty()) {
    // Searching for an empty lineBreak would match at 0 each time and never shorten rest, so a
    // separator without breaks takes npos and goes out in one piece. For "a", LF, "b" the passes
    // write "a", a line break, then "b".
    const size_t at = lineBreak.empty() ? std::string_view::npos : rest.find(lineBreak);
    AOut.Text(rest.substr(0, at));
    if (at == std::string_view::npos) break;
    AOut.StartElement("text:line-break");
    AOut.EndTightElement();
    rest.remove_prefix(at + lineBreak.size());
  }
  AOut.EndElement();
  AOut.EndElement();
}

}  // namespace

// A hidden Y2Axis still counts as visible once a single series is attached to it. WriteSeries
// names the axis of a series only when FSecondaryYVisible is set.
bool TOdsChartBuilder::SecondaryYVisible(const TsChart& AChart) {
  if (AChart.Y2Axis.GetVisible()) return true;
  for (int32_t i = 0; i < AChart.Series.Count(); ++i)
    if (AChart.Series.GetItem(i)->YAxis == calSecondary) return true;
  return false;
}

// The series goes to FBody while its styles go to FStyles, so a style can be written in the middle
// of an open body element. An ID from TakeStyleID ties the two: StyleName(id) in the body and the
// same ID passed to the matching Write...Style method.
void TOdsChartBuilder::WriteSeries(const TsChartSeries& ASeries) {
  const int32_t seriesID = TakeStyleID();
  const auto* scatter = dynamic_cast<const TsCustomScatterSeries*>(&ASeries);
  // The values of a series with point sizes are the sizes; its y values are a domain.
  const TsChartRange* sizes = ASeries.SizeRange();
  const std::string values = ChartRangeToODS(sizes ? *sizes : ASeries.YRange);
  const std::string title = ChartCellToODS(ASeries.TitleAddr);
  const std::string_view word = OdsChartKindOf(ASeries.GetChartType()).SeriesWord;

  FBody.StartElement("chart:series");
  FBody.AttributeRaw("chart:style-name", TsWriterText(StyleName(seriesID)));
  FBody.AttributeRaw("chart:class", TsWriterText("chart:" + std::string(word)));
  // Without a visible secondary axis the attribute is left out altogether, not written as
  // primary-y.
  if (FSecondaryYVisible) FBody.AttributeRaw("chart:attached-axis", AxisText(ASeries));
  if (!values.empty()) FBody.Attribute("chart:values-cell-range-address", values);
  if (!title.empty()) FBody.Attribute("chart:label-cell-address", title);

  // A domain element carries nothing but its address, so the order tells them apart: y values
  // first when the series has sizes, then the x values of a scatter series.
  std::vector<std::string> domains;
  if (sizes) domains.push_back(ChartRangeToODS(ASeries.YRange));
  if (scatter) domains.push_back(ChartRangeToODS(ASeries.XRange));
  for (const std::string& domain : domains) {
    if (domain.empty()) continue;
    FBody.StartElement("chart:domain");
    FBody.Attribute("table:cell-range-address", domain);
    FBody.EndTightElement();
  }
  // A fill colour range counts only from two cells up; a single cell gives an empty text, which
  // the loop passes over. The line colour range has no such limit.
  const std::pair<const char*, std::string> mappings[] = {
      {"FillColor", ASeries.FillColorRange.NumCells() > 1 ? ChartRangeToODS(ASeries.FillColorRange) : ""},
      {"BorderColor", ChartRangeToODS(ASeries.LineColorRange)}};
  for (const auto& [property, range] : mappings) {
    if (range.empty()) continue;
    FBody.StartElement("loext:property-mapping");
    FBody.AttributeRaw("loext:property", property);
    FBody.Attribute("loext:cell-range-address", range);
    FBody.EndTightElement();
  }
  WriteSeriesStyle(seriesID, ASeries);

  const TsChartTrendline& trend = ASeries.Trendline;
  // This cast is to TsScatterSeries, not to the TsCustomScatterSeries tested for the domains, so
  // another class derived from the latter gets an x domain but no regression curve.
  if (dynamic_cast<const TsScatterSeries*>(&ASeries) && trend.TrendlineType != tltNone) {
    const int32_t trendID = TakeStyleID();
    FBody.StartElement("chart:regression-curve");
    FBody.AttributeRaw("chart:style-name", TsWriterText(StyleName(trendID)));
    WriteTrendlineStyle(trendID, trend);
    const TsTrendlineEquation& eq = trend.Equation;
    // The equation element is needed when either the formula or R² is shown, since both are
    // attributes of it.
    if (trend.DisplayEquation || trend.DisplayRSquare) {
      FBody.StartElement("chart:equation");
      // An equation with all its settings at their defaults takes no style ID and gets no style. A
      // moved position alone is enough to give it one.
      const bool plain = eq.IsDefaultXName() && eq.IsDefaultYName() && eq.IsDefaultBorder() &&
                         eq.IsDefaultFill() && eq.IsDefaultFont() && eq.IsDefaultNumFormat() &&
                         eq.IsDefaultPosition();
      if (!plain) {
        const int32_t eqID = TakeStyleID();
        FBody.AttributeRaw("chart:style-name", TsWriterText(StyleName(eqID)));
        // The chart:equation tag is still open for attributes at this point. Writing the style
        // here does not disturb it, because WriteEquationStyle writes to FStyles.
        WriteEquationStyle(eqID, eq);
      }
      if (trend.DisplayEquation) FBody.AttributeRaw("chart:display-equation", "true");
      if (trend.DisplayRSquare) FBody.AttributeRaw("chart:display-r-square", "true");
      // Left and Top are written only for a moved equation; otherwise the reading program places
      // it.
      if (!eq.IsDefaultPosition()) {
        FBody.AttributeRaw("svg:x", TsWriterText(Length(eq.Left)));
        FBody.AttributeRaw("svg:y", TsWriterText(Length(eq.Top)));
      }
      FBody.EndElement();
    }
    FBody.EndTightElement();
  }

  const std::pair<const TsChartErrorBars*, const char*> bars[] = {{&ASeries.XErrorBars, "x"},
                                                                  {&ASeries.YErrorBars, "y"}};
  // Each visible direction takes its own style ID, so x and y bars can differ in kind, values and
  // line.
  for (const auto& [errorBars, dimension] : bars) {
    if (!errorBars->GetVisible()) continue;
    const int32_t id = TakeStyleID();
    FBody.StartElement("chart:error-indicator");
    FBody.AttributeRaw("chart:style-name", TsWriterText(StyleName(id)));
    FBody.AttributeRaw("chart:dimension", dimension);
    FBody.EndElement();
    WriteErrorBarStyle(id, *errorBars);
  }

  // Points without a style of their own go in runs, and so do the points of
  // one style; only the styles are walked, never the points.
  const int64_t points = PointCount(ASeries);
  const TsChartDataPointStyleList& styles = ASeries.DataPointStyles;
  // next is the first point not yet written. With 10 points and styles over points 2 to 4 and 3 to
  // 6, the output is 2 plain points, 3 of the first style, 2 of the second (5 and 6) and 3 plain
  // ones, which add up to 10.
  int64_t next = 0;
  // The walk relies on ascending start points: next only moves forward, so a style that came after
  // one starting later would lose the points already passed.
  for (const int32_t index : styles.InPointOrder()) {
    const TsChartDataPointStyle* style = styles.GetItem(index);
    // Where two styles overlap, the one that comes first keeps the shared points and the later one
    // starts at next.
    const int64_t first = std::max<int64_t>(style->DataPointIndex, next);
    // EndPoint() is exclusive, and a style reaching past the series is cut at the point count.
    const int64_t end = std::min<int64_t>(style->EndPoint(), points);
    // A style with no points left, being wholly covered or beyond the last point, is dropped
    // before it takes a style ID or writes a gap.
    if (first >= end) continue;
    DataPointRun(FBody, first - next);
    const int32_t id = TakeStyleID();
    FBody.StartElement("chart:data-point");
    // A missing chart:repeated means one point, so the attribute is needed only from two points
    // up.
    if (end - first > 1) FBody.AttributeInt("chart:repeated", end - first);
    FBody.AttributeRaw("chart:style-name", TsWriterText(StyleName(id)));
    FBody.EndTightElement();
    WriteDataPointStyle(id, style);
    next = end;
  }
  // The points after the last style, or the whole series when it has no styles.
  DataPointRun(FBody, points - next);
  FBody.EndElement();
}

// Fills the style that WriteSeries named in the body. The chart, graphic and text properties are
// three sibling elements, and those for the labels are spread over the first and the last.
void TOdsChartBuilder::WriteSeriesStyle(int32_t AStyleID, const TsChartSeries& ASeries) {
  const std::string dataStyle = NumFormatStyleName(ASeries.LabelFormat);
  const auto* line = dynamic_cast<const TsCustomLineSeries*>(&ASeries);
  // line is null for a series of another class, so it may be dereferenced only where asLine is
  // true, as in both branches below.
  const bool asLine = line && line->DrawnAsLine();
  StartStyle(AStyleID, dataStyle);

  FStyles.StartElement("style:chart-properties");
  if (asLine && line->ShowSymbols) {
    // An empty word in the table marks a symbol without a name in the format; the reading program
    // then chooses one.
    const std::string_view symbol = ODSSymbolWords[line->Symbol];
    if (symbol.empty()) {
      FStyles.AttributeRaw("chart:symbol-type", "automatic");
    } else {
      FStyles.AttributeRaw("chart:symbol-type", "named-symbol");
      FStyles.AttributeRaw("chart:symbol-name", TsWriterText(symbol));
    }
    FStyles.AttributeRaw("chart:symbol-width", TsWriterText(Length(line->SymbolWidth)));
    FStyles.AttributeRaw("chart:symbol-height", TsWriterText(Length(line->SymbolHeight)));
  } else {
    FStyles.AttributeRaw("chart:symbol-type", "none");
  }
  // With the style name N0 the labels take the number format of the source cells; with another
  // name they use the data style given to StartStyle.
  FStyles.AttributeBool("chart:link-data-style-to-source", dataStyle == "N0");
  const TsChartDataLabels& labels = ASeries.DataLabels;
  // Value and percentage share one attribute, so the case with both has to be tested first;
  // testing the value alone before it would lose the percentage.
  if (labels.Contains(cdlValue) && labels.Contains(cdlPercentage))
    FStyles.AttributeRaw("chart:data-label-number", "value-and-percentage");
  else if (labels.Contains(cdlValue))
    FStyles.AttributeRaw("chart:data-label-number", "value");
  else if (labels.Contains(cdlPercentage))
    FStyles.AttributeRaw("chart:data-label-number", "percentage");
  if (labels.Contains(cdlCategory)) FStyles.AttributeRaw("chart:data-label-text", "true");
  if (labels.Contains(cdlSeriesName)) FStyles.AttributeRaw("chart:data-label-series", "true");
  if (labels.Contains(cdlSymbol)) FStyles.AttributeRaw("chart:data-label-symbol", "true");
  // The default position is left unwritten, and values beyond lpAvoidOverlap are kept away from
  // the word table.
  if (ASeries.LabelPosition != lpDefault && ASeries.LabelPosition <= lpAvoidOverlap)
    FStyles.AttributeRaw("chart:label-position", TsWriterText(ODSLabelPositionWords[ASeries.LabelPosition]));
  if (!ASeries.LabelBorder.IsNoLine()) {
    FStyles.AttributeRaw("loext:label-stroke", "solid");
    FStyles.AttributeRaw("loext:label-stroke-color",
                         TsWriterText(ColorToHTMLColorStr(ASeries.LabelBorder.Color.Color)));
    // A negative result means there is no opacity to state.
    const int32_t opacity = ChartOpacityPercent(ASeries.LabelBorder.Color);
    if (opacity >= 0)
      FStyles.AttributeRaw("loext:label-stroke-opacity", TsWriterText(IntToStr(opacity) + "%"));
  }
  // A single space is left unwritten. The separator is a child element, so it has to come after
  // the last attribute of style:chart-properties.
  if (ASeries.LabelSeparator != " ") WriteLabelSeparator(FStyles, ASeries.LabelSeparator);
  FStyles.EndElement();

  FStyles.StartElement("style:graphic-properties");
  // For a line the fill belongs to the symbols and is written only when they are shown, while the
  // last argument of the stroke call is true when the connecting line is off. Other series use
  // their own fill and line.
  if (asLine) {
    if (line->ShowSymbols) WriteFillAttributes(FStyles, line->SymbolFill, true);
    WriteStrokeAttributes(FStyles, &ASeries.Line, !line->ShowLines);
  } else {
    WriteFillAttributes(FStyles, ASeries.Fill);
    WriteStrokeAttributes(FStyles, &ASeries.Line);
  }
  FStyles.EndElement();
  FStyles.StartElement("style:text-properties");
  WriteFontAttributes(FStyles, ASeries.LabelFont);
  FStyles.EndElement();
  FStyles.EndElement();
}

// WriteSeries calls this only for a type other than tltNone. Degree and intercept value are
// written for every type; whether the intercept counts is told by the force-intercept flag beside
// it.
void TOdsChartBuilder::WriteTrendlineStyle(int32_t AStyleID, const TsChartTrendline& ATrendline) {
  StartStyle(AStyleID);
  FStyles.StartElement("style:chart-properties");
  FStyles.Attribute("chart:regression-name", ATrendline.Title);
  FStyles.AttributeRaw("chart:regression-type", TsWriterText(ODSRegressionWords[ATrendline.TrendlineType]));
  FStyles.AttributeNumber("chart:regression-extrapolate-forward", ATrendline.ExtrapolateForward);
  FStyles.AttributeNumber("chart:regression-extrapolate-backward", ATrendline.ExtrapolateBackward);
  FStyles.AttributeBool("chart:regression-force-intercept", ATrendline.ForceYIntercept);
  FStyles.AttributeNumber("chart:regression-intercept-value", ATrendline.YInterceptValue);
  FStyles.AttributeInt("chart:regression-max-degree", ATrendline.PolynomialDegree);
  FStyles.EndElement();
  FStyles.StartElement("style:graphic-properties");
  WriteStrokeAttributes(FStyles, &ATrendline.Line);
  FStyles.EndElement();
  FStyles.EndElement();
}

// Reached only when at least one setting differs from its default. The three property elements are
// written in any case, and each setting still at its default is left out of them. The position is
// not part of the style: WriteSeries puts it on the element itself.
void TOdsChartBuilder::WriteEquationStyle(int32_t AStyleID, const TsTrendlineEquation& AEquation) {
  StartStyle(AStyleID, NumFormatStyleName(AEquation.NumberFormat));
  FStyles.StartElement("style:chart-properties");
  if (!AEquation.IsDefaultXName()) FStyles.Attribute("loext:regression-x-name", AEquation.XName);
  if (!AEquation.IsDefaultYName()) FStyles.Attribute("loext:regression-y-name", AEquation.YName);
  FStyles.EndElement();
  FStyles.StartElement("style:graphic-properties");
  if (!AEquation.IsDefaultFill()) WriteFillAttributes(FStyles, AEquation.Fill);
  if (!AEquation.IsDefaultBorder()) WriteStrokeAttributes(FStyles, &AEquation.Border);
  FStyles.EndElement();
  FStyles.StartElement("style:text-properties");
  if (!AEquation.IsDefaultFont()) WriteFontAttributes(FStyles, AEquation.Font);
  FStyles.EndElement();
  FStyles.EndElement();
}

// The kind decides which values are written, while ShowPos and ShowNeg decide which sides are
// drawn.
void TOdsChartBuilder::WriteErrorBarStyle(int32_t AStyleID, const TsChartErrorBars& ABars) {
  StartStyle(AStyleID);
  FStyles.StartElement("style:chart-properties");
  switch (ABars.Kind) {
    case cebkConstant:
      FStyles.AttributeRaw("chart:error-category", "constant");
      if (ABars.ShowPos) FStyles.AttributeNumber("chart:error-upper-limit", ABars.ValuePos);
      if (ABars.ShowNeg) FStyles.AttributeNumber("chart:error-lower-limit", ABars.ValueNeg);
      break;
    // The format has one percentage for both sides, and it is taken from ValuePos; the sides are
    // then chosen by the indicators below.
    case cebkPercentage:
      FStyles.AttributeRaw("chart:error-category", "percentage");
      FStyles.AttributeNumber("chart:error-percentage", ABars.ValuePos);
      FStyles.AttributeRaw("loext:std-weight", "1");
      break;
    case cebkCellRange:
      FStyles.AttributeRaw("chart:error-category", "cell-range");
      if (ABars.ShowPos) FStyles.Attribute("chart:error-upper-range", ChartRangeToODS(ABars.RangePos));
      if (ABars.ShowNeg) FStyles.Attribute("chart:error-lower-range", ChartRangeToODS(ABars.RangeNeg));
      FStyles.AttributeRaw("loext:std-weight", "1");
      break;
    // Other kinds write no category, but the indicators and the line style still follow.
    default:
      break;
  }
  if (ABars.ShowPos) FStyles.AttributeRaw("chart:error-upper-indicator", "true");
  if (ABars.ShowNeg) FStyles.AttributeRaw("chart:error-lower-indicator", "true");
  FStyles.EndElement();
  FStyles.StartElement("style:graphic-properties");
  WriteStrokeAttributes(FStyles, &ABars.Line);
  FStyles.EndElement();
  FStyles.EndElement();
}

// Background and Border are optional: a null one leaves its attributes out of the point's style.
// An offset of zero or less is not written.
void TOdsChartBuilder::WriteDataPointStyle(int32_t AStyleID, const TsChartDataPointStyle* APoint) {
  StartStyle(AStyleID);
  FStyles.StartElement("style:chart-properties");
  FStyles.AttributeRaw("chart:solid-type", "cuboid");
  if (APoint->PieOffset > 0) FStyles.AttributeInt("chart:pie-offset", APoint->PieOffset);
  FStyles.EndTightElement();
  FStyles.StartElement("style:graphic-properties");
  if (APoint->Background) WriteFillAttributes(FStyles, *APoint->Background);
  if (APoint->Border) WriteStrokeAttributes(FStyles, APoint->Border.get());
  FStyles.EndTightElement();
  FStyles.EndElement();
}

// No series element says which price it holds, so the order open, low, high, y values has to stay.
// The open prices are written only for candlesticks.
void TOdsChartBuilder::WriteStockSeries(const TsStockSeries& ASeries) {
  const std::string title = ChartCellToODS(ASeries.TitleAddr);
  // The count comes from the y range and serves each of the series written below.
  const int64_t points = PointCount(ASeries);
  const std::pair<const TsChartRange*, bool> ranges[] = {{&ASeries.OpenRange, ASeries.CandleStick},
                                                         {&ASeries.LowRange, true},
                                                         {&ASeries.HighRange, true},
                                                         {&ASeries.YRange, true}};
  for (const auto& [range, used] : ranges) {
    if (!used || range->IsEmpty()) continue;
    FBody.StartElement("chart:series");
    FBody.Attribute("chart:values-cell-range-address", ChartRangeToODS(*range));
    // The addresses are compared, not the contents, so the title goes to the y series even if
    // another range covers the same cells.
    if (range == &ASeries.YRange && !title.empty()) FBody.Attribute("chart:label-cell-address", title);
    FBody.AttributeRaw("chart:attached-axis", AxisText(ASeries));
    DataPointRun(FBody, points);
    FBody.EndElement();
  }
  // kind is both the index into kMarkers and the case chosen in WriteStockMarkerStyle, so the two
  // must keep the same order: 0 gain, 1 loss, 2 range line. The three markers are written with or
  // without candlesticks.
  for (int32_t kind = 0; kind < 3; ++kind) {
    static constexpr const char* kMarkers[] = {"chart:stock-gain-marker", "chart:stock-loss-marker",
                                               "chart:stock-range-line"};
    const int32_t id = TakeStyleID();
    FBody.StartElement(kMarkers[kind]);
    FBody.AttributeRaw("chart:style-name", TsWriterText(StyleName(id)));
    FBody.EndElement();
    WriteStockMarkerStyle(id, ASeries, kind);
  }
}

// The range line is a mere stroke and gets no fill, unlike the gain and loss markers.
void TOdsChartBuilder::WriteStockMarkerStyle(int32_t AStyleID, const TsStockSeries& ASeries, int32_t AKind) {
  StartStyle(AStyleID);
  FStyles.StartElement("style:graphic-properties");
  if (AKind == 0) {
    WriteFillAttributes(FStyles, ASeries.CandleStickUpFill);
    WriteStrokeAttributes(FStyles, &ASeries.CandleStickUpBorder);
  } else if (AKind == 1) {
    WriteFillAttributes(FStyles, ASeries.CandleStickDownFill);
    WriteStrokeAttributes(FStyles, &ASeries.CandleStickDownBorder);
  } else {
    WriteStrokeAttributes(FStyles, &ASeries.RangeLine);
  }
  FStyles.EndElement();
  FStyles.EndElement();
}

}  // namespace celvane
