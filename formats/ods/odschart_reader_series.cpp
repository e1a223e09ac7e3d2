// The series of a chart object: the model series of the right class, its
// cell ranges, data points, trend line and error bars, its style with data
// labels and symbols, and the markers of a stock chart.
#include <algorithm>
#include <cmath>

#include "formats/ods/dozOpenDocumentChart.h"
#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"
#include "formats/ods/odschart_kinds.h"
#include "formats/ods/odschart_reader_util.h"
#include "formats/ods/odsstrings.h"
#include "model/chart/dozChartRefs.h"
#include "model/dozColors.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

// Data points beyond the rows of a sheet get no style of their own.
constexpr int64_t kMaxDataPoints = 1048576;

// A range that is set; an empty attribute gives an empty range.
bool ReadRange(TDOMNode ANode, const char* AAttr, TsChartRange& ARange) {
  // The result tells whether a range was read. ReadChartSeries needs it to choose a target for the
  // values; the other callers ignore it and work with ARange as it is left.
  return ChartRangeFromODS(FirstReference(GetAttrValue(ANode, AAttr)), ARange);
}

}  // namespace

// Reads in a fixed order: the series object, title and values, axis, child elements, then the
// fallbacks for ranges that are still empty, and the series style at the end. The fallbacks must
// follow the child loop, because a chart:domain child may still set XRange.
void TsSpreadOpenDocChartReader::ReadChartSeries(TDOMNode ANode, TDOMNode AStylesNode, TsChart& AChart) {
  const pugi::xml_attribute classAttr = ANode.attribute("chart:class");
  TsChartSeries* series = nullptr;
  // A series with a class of its own inside a stock chart does not join the stock series; it goes
  // through the else branch and becomes a separate series.
  if (FChartClass == ctStock && !classAttr) {
    // All series of a stock chart feed its one stock series.
    if (!FStockSeries) FStockSeries = new TsStockSeries(&AChart);
    // FStockSeries outlives this call: the first series element creates it and later ones add
    // their values to the same object. Creating one per element would spread low, high and close
    // over several series.
    series = FStockSeries;
  } else {
    // A series without a class of its own takes its chart's.
    std::string_view word =
        classAttr ? std::string_view(classAttr.value()) : OdsChartKindOf(FChartClass).SeriesWord;
    // Drops the namespace prefix, so "chart:bar" is looked up as "bar"; a word without a colon is
    // looked up unchanged.
    if (const size_t colon = word.find(':'); colon != std::string_view::npos) word.remove_prefix(colon + 1);
    const TsOdsChartKind* kind = OdsChartKindOfSeries(word);
    // An unknown class throws before a series has been created for this element, so none is left
    // half filled.
    if (!kind) throw Exception(rsUnknownSeriesType);
    series = kind->CreateSeries(AChart, FChartClass);
  }

  ReadChartCellAddr(ANode, "chart:label-cell-address", series->TitleAddr);
  // The values go into a local range first, because the kind of series decides which of its ranges
  // they belong to.
  TsChartRange values(&AChart);
  if (ReadRange(ANode, "chart:values-cell-range-address", values)) {
    if (auto* stock = dynamic_cast<TsStockSeries*>(series)) {
      // Open (candle sticks only), low, high and close, in the order of the series.
      for (TsChartRange* range : {stock->CandleStick ? &stock->OpenRange : nullptr, &stock->LowRange,
                                  &stock->HighRange, &stock->YRange})
        if (range && range->IsEmpty()) {
          // Each call fills the first range that is still empty. With candle sticks four series
          // give open, low, high and close in turn; without them the null entry is skipped and
          // three series give low, high and close. The break keeps one series from filling all of
          // them, and once no range is empty a further series adds no values.
          range->CopyFrom(&values);
          break;
        }
    } else if (TsChartRange* sizes = series->SizeRange()) {
      // Where a series has a size range, the values attribute holds the sizes. Its x and y values
      // then come from the chart:domain children below.
      sizes->CopyFrom(&values);
    } else {
      series->YRange.CopyFrom(&values);
    }
  }
  const std::string axis = GetAttrValue(ANode, "chart:attached-axis");
  // A missing or different axis name leaves the axis that the series was created with.
  if (axis == "primary-y") series->YAxis = calPrimary;
  if (axis == "secondary-y") series->YAxis = calSecondary;
  // The categories are the starting x values; a chart:domain child replaces them.
  if (series->XRange.IsEmpty()) series->XRange.CopyFrom(&AChart.XAxis.CategoryRange);

  // Counts the domains already read, while point is the zero-based index of the next data point;
  // both depend on the children being visited in document order.
  int32_t domains = 0;
  int64_t point = 0;
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling()) {
    if (IsNamed(child, "chart:domain")) {
      TsChartRange domain(&AChart);
      ReadRange(child, "table:cell-range-address", domain);
      // A second domain holds the x values; the first then gives the y values (bubble charts).
      if (domains++ > 0) series->YRange.CopyFrom(&series->XRange);
      // With domains A and B, A first lands in XRange. When B arrives, A moves on to YRange and B
      // takes XRange. The copy to YRange has to come before this line, or A would be lost.
      series->XRange.CopyFrom(&domain);
    } else if (IsNamed(child, "loext:property-mapping")) {
      const std::string property = GetAttrValue(child, "loext:property");
      if (property == "FillColor") ReadRange(child, "loext:cell-range-address", series->FillColorRange);
      if (property == "BorderColor") ReadRange(child, "loext:cell-range-address", series->LineColorRange);
    } else if (IsNamed(child, "chart:regression-curve")) {
      ReadChartRegression(child, AStylesNode, AChart, *series);
    } else if (IsNamed(child, "chart:data-point")) {
      int32_t repeated = 1;
      // A missing, unreadable, zero or negative count stands for one point.
      if (!TryStrToInt(GetAttrValue(child, "chart:repeated"), repeated) || repeated < 1) repeated = 1;
      // Cuts a repeat off at the row limit: with point at 1048570 and a repeat of 10, six points
      // are covered. At the limit covered is 0, so point never passes 1048576 and the casts to
      // int32_t below cannot overflow.
      const int64_t covered = std::min<int64_t>(repeated, std::max<int64_t>(kMaxDataPoints - point, 0));
      if (const TDOMNode style = FindStyleNode(AStylesNode, GetAttrValue(child, "chart:style-name"))) {
        // Both objects belong to this block and are destroyed at its end. A null pointer passed to
        // AddStyle means the point's style had nothing to say about that part.
        std::unique_ptr<TsChartFill> fill;
        std::unique_ptr<TsChartLine> line;
        int32_t pieOffset = 0;
        ReadChartDataPointStyle(style, AChart, *series, fill, line, pieOffset);
        if (covered > 0)
          series->DataPointStyles.AddStyle(static_cast<int32_t>(point), fill.get(), line.get(), pieOffset,
                                           static_cast<int32_t>(covered));
      }
      // Points without a style must be counted too. If an unstyled element repeated three times
      // comes first, the styled one after it starts at index 3.
      point += covered;
    } else if (IsNamed(child, "chart:error-indicator")) {
      ReadChartErrorBars(child, AStylesNode, AChart, *series);
    }
  }
  // A series that has found neither categories nor a domain shares the x values of the chart's
  // first series.
  if (series->XRange.IsEmpty() && AChart.Series.Count() > 0)
    series->XRange.CopyFrom(&AChart.Series.GetItem(0)->XRange);
  // Labels come from the categories unless the series already has a label range.
  if (series->LabelRange.IsEmpty()) series->LabelRange.CopyFrom(&AChart.XAxis.CategoryRange);
  if (const TDOMNode style = FindStyleNode(AStylesNode, GetAttrValue(ANode, "chart:style-name")))
    ReadChartSeriesStyle(style, AChart, *series);
  // The value 999 leaves the series with its own start angle; any other value overrides it.
  if (auto* pie = dynamic_cast<TsPieSeries*>(series); pie && FPieStartAngle != 999)
    pie->StartAngle = FPieStartAngle;
}

// Fills the look of a whole series from one style. An absent attribute has one of two effects,
// depending on the property: some settings are reset, such as label position and symbols, while
// others keep what the model had, such as the percentage format and the label separator.
void TsSpreadOpenDocChartReader::ReadChartSeriesStyle(TDOMNode AStyleNode, TsChart& AChart,
                                                      TsChartSeries& ASeries) const {
  // Border and background of the labels are cleared first, so a style that does not mention a
  // label stroke gives labels without a frame.
  ASeries.LabelBorder.SetNoLine();
  ASeries.LabelBackground.SetNoFill();
  // LabelFormat is replaced by whatever the lookup returns, whereas an empty percentage format
  // leaves PercentLabelFormat untouched.
  ASeries.LabelFormat = FNumberFormats.FindFormatOfStyle(GetAttrValue(AStyleNode, "style:data-style-name"));
  const std::string percentFormat =
      FNumberFormats.FindFormatOfStyle(GetAttrValue(AStyleNode, "style:percentage-data-style-name"));
  if (!percentFormat.empty()) ASeries.PercentLabelFormat = percentFormat;

  // Null for series that are not line based; the symbol settings below all depend on this check.
  auto* lineSeries = dynamic_cast<TsCustomLineSeries*>(&ASeries);
  for (TDOMNode props = AStyleNode.first_child(); props; props = props.next_sibling()) {
    if (IsNamed(props, "style:graphic-properties")) {
      // ReadChartLineProps leaves the line style alone when draw:stroke is absent, so bars need
      // their solid default before the call. A stroke of "none" in the style can still remove it
      // afterwards.
      if (ASeries.GetChartType() == ctBar) ASeries.Line.Style = clsSolid;
      // Must run before the radar case below, which copies the line colour just read into the
      // symbols.
      ReadChartLineProps(props, AChart, ASeries.Line);
      if (lineSeries && ASeries.GetChartType() == ctRadar) {
        // An unfilled radar series shows its points in the colour of its line.
        lineSeries->SymbolFill.SetSolid(ASeries.Line.Color);
        lineSeries->SymbolBorder.SetNoLine();
      } else if (lineSeries && lineSeries->DrawnAsLine()) {
        // A series drawn as a line has no area to fill, so the fill properties colour its symbols
        // instead.
        ReadChartFillProps(props, AChart, lineSeries->SymbolFill);
      } else {
        ReadChartFillProps(props, AChart, ASeries.Fill);
      }
    } else if (IsNamed(props, "style:text-properties")) {
      ReadChartFontProps(props, ASeries.LabelFont);
    } else if (IsNamed(props, "style:chart-properties")) {
      if (const pugi::xml_attribute position = props.attribute("chart:label-position")) {
        // An unknown position gives -1. Neither that nor index 0 is assigned, so the position
        // stays as it was; a missing attribute resets it to the default.
        const int32_t index = ChartWordIndex(ODSLabelPositionWords, position.value(), -1);
        if (index > 0) ASeries.LabelPosition = static_cast<TsChartLabelPosition>(index);
      } else {
        ASeries.LabelPosition = lpDefault;
      }
      if (const pugi::xml_attribute color = props.attribute("loext:label-stroke-color"))
        ASeries.LabelBorder.Color = ChartColor(HTMLColorStrToColor(color.value()));
      // Has to follow the colour, since assigning a new colour replaces its transparency as well.
      ReadOpacity(GetAttrValue(props, "loext:label-stroke-opacity"), ASeries.LabelBorder.Color.Transparency);
      // A stroke colour alone does not bring the border back: Style becomes solid here, for a
      // label-stroke other than "none".
      if (const pugi::xml_attribute stroke = props.attribute("loext:label-stroke")) {
        if (std::string_view(stroke.value()) == "none")
          ASeries.LabelBorder.SetNoLine();
        else
          ASeries.LabelBorder.Style = clsSolid;
      }
      // The set is built from empty and assigned as a whole, so a label part the style does not
      // name is switched off. "value-and-percentage" includes both numbers.
      TsChartDataLabels labels;
      const std::string number = GetAttrValue(props, "chart:data-label-number");
      if (number == "value" || number == "value-and-percentage") labels.Include(cdlValue);
      if (number == "percentage" || number == "value-and-percentage") labels.Include(cdlPercentage);
      if (IsTrue(props, "chart:data-label-text")) labels.Include(cdlCategory);
      if (IsTrue(props, "chart:data-label-series")) labels.Include(cdlSeriesName);
      if (IsTrue(props, "chart:data-label-symbol")) labels.Include(cdlSymbol);
      ASeries.DataLabels = labels;
      if (const TDOMNode separator = ChildNamed(props, "chart:label-separator")) {
        const TDOMNode para = ChildNamed(separator, "text:p");
        std::string text = GetNodeTextContent(para);
        // A line break is an element without text of its own, so it would read as an empty
        // separator; it is stored as "\r\n".
        if (text.empty() && ChildNamed(para, "text:line-break")) text = "\r\n";
        ASeries.LabelSeparator = text;
      }
      if (lineSeries) {
        if (const pugi::xml_attribute symbol = props.attribute("chart:symbol-name")) {
          // The presence of the attribute turns symbols on. An empty or unknown name still shows
          // them but keeps the shape the series already had.
          lineSeries->ShowSymbols = true;
          const int32_t index = ChartWordIndex(ODSSymbolWords, symbol.value(), -1);
          if (index >= 0 && symbol.value()[0]) lineSeries->Symbol = static_cast<TsChartSeriesSymbol>(index);
          LengthMm(GetAttrValue(props, "chart:symbol-width"), lineSeries->SymbolWidth);
          LengthMm(GetAttrValue(props, "chart:symbol-height"), lineSeries->SymbolHeight);
        } else {
          // Chart properties without a symbol name mean a line without symbols, so the default of
          // the model must not survive.
          lineSeries->ShowSymbols = false;
        }
      }
    }
  }
}

// Hands back a fill and a line for one data point, or null for a part its style does not set. The
// caller passes these on to DataPointStyles.
void TsSpreadOpenDocChartReader::ReadChartDataPointStyle(TDOMNode AStyleNode, TsChart& AChart,
                                                         TsChartSeries& ASeries,
                                                         std::unique_ptr<TsChartFill>& AFill,
                                                         std::unique_ptr<TsChartLine>& ALine,
                                                         int32_t& APieOffset) const {
  // Results are cleared first, so a style without matching properties gives null pointers and
  // offset 0.
  AFill.reset();
  ALine.reset();
  APieOffset = 0;
  for (TDOMNode props = AStyleNode.first_child(); props; props = props.next_sibling()) {
    if (IsNamed(props, "style:graphic-properties")) {
      // What the point's style does not say stays as the series has it.
      auto fill = std::make_unique<TsChartFill>(ASeries.Fill);
      auto line = std::make_unique<TsChartLine>(ASeries.Line);
      // The copy is handed over when the reader reports a relevant attribute. Otherwise it is
      // dropped and the point gets no fill of its own; the line follows the same rule.
      if (ReadChartFillProps(props, AChart, *fill)) AFill = std::move(fill);
      if (ReadChartLineProps(props, AChart, *line)) ALine = std::move(line);
    } else if (IsNamed(props, "style:chart-properties") && dynamic_cast<TsPieSeries*>(&ASeries)) {
      double offset = 0;
      // The offset is rounded to a whole number, and an unreadable one stays 0. Series other than
      // pies do not get this far.
      if (ReadNumber(GetAttrValue(props, "chart:pie-offset"), offset)) APieOffset = RoundedInt(offset);
    }
  }
}

// ---------------------------------------------------------------- trend lines

void TsSpreadOpenDocChartReader::ReadChartRegression(TDOMNode ANode, TDOMNode AStylesNode, TsChart& AChart,
                                                     TsChartSeries& ASeries) const {
  // Trend lines are read for the scatter family; in other series the element is skipped.
  if (!dynamic_cast<TsCustomScatterSeries*>(&ASeries)) return;
  if (const TDOMNode style = FindStyleNode(AStylesNode, GetAttrValue(ANode, "chart:style-name")))
    ReadChartRegressionStyle(style, AChart, ASeries);
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling()) {
    if (!IsNamed(child, "chart:equation")) continue;
    ASeries.Trendline.DisplayEquation = IsTrue(child, "chart:display-equation");
    ASeries.Trendline.DisplayRSquare = IsTrue(child, "chart:display-r-square");
    // The place the equation was moved to, as the writer gives it.
    TsTrendlineEquation& equation = ASeries.Trendline.Equation;
    // The position and the two display flags are read without regard to a style, so an equation
    // without a style node still gets them.
    LengthMm(GetAttrValue(child, "svg:x"), equation.Left);
    LengthMm(GetAttrValue(child, "svg:y"), equation.Top);
    if (const TDOMNode style = FindStyleNode(AStylesNode, GetAttrValue(child, "chart:style-name")))
      ReadChartRegressionEquationStyle(style, AChart, ASeries);
  }
}

void TsSpreadOpenDocChartReader::ReadChartRegressionStyle(TDOMNode AStyleNode, TsChart& AChart,
                                                          TsChartSeries& ASeries) const {
  TsChartTrendline& trend = ASeries.Trendline;
  for (TDOMNode props = AStyleNode.first_child(); props; props = props.next_sibling()) {
    if (IsNamed(props, "style:graphic-properties")) {
      ReadChartLineProps(props, AChart, trend.Line);
    } else if (IsNamed(props, "style:chart-properties")) {
      // The title is overwritten even when the name is missing, which then leaves it empty.
      trend.Title = GetAttrValue(props, "chart:regression-name");
      const std::string kind = GetAttrValue(props, "chart:regression-type");
      // An unsupported kind adds a message to the workbook and leaves the type as it was, and
      // reading goes on with the remaining properties. "none" is passed over without a message.
      const int32_t type = ChartWordIndex(ODSRegressionWords, kind, -1);
      if (type >= 0)
        trend.TrendlineType = static_cast<TsTrendlineType>(type);
      else if (kind != "none")
        FODSReader->Workbook()->AddErrorMsgFmt(rsTrendlineKindNotSupported, kind);
      int32_t degree = 0;
      if (TryStrToInt(GetAttrValue(props, "chart:regression-max-degree"), degree))
        trend.PolynomialDegree = degree;
      double value = 0;
      // Both extrapolations fall back to 0 when absent or unreadable, unlike the degree and the
      // intercept, which then keep the value in the model.
      trend.ExtrapolateForward =
          ReadNumber(GetAttrValue(props, "chart:regression-extrapolate-forward"), value) ? value : 0;
      trend.ExtrapolateBackward =
          ReadNumber(GetAttrValue(props, "chart:regression-extrapolate-backward"), value) ? value : 0;
      trend.ForceYIntercept = IsTrue(props, "chart:regression-force-intercept");
      if (ReadNumber(GetAttrValue(props, "chart:regression-intercept-value"), value))
        trend.YInterceptValue = value;
    }
  }
}

void TsSpreadOpenDocChartReader::ReadChartRegressionEquationStyle(TDOMNode AStyleNode, TsChart& AChart,
                                                                  TsChartSeries& ASeries) const {
  // Narrower than the check in ReadChartRegression: other series of the scatter family keep the
  // equation's flags and position but take no style for it.
  if (!dynamic_cast<TsScatterSeries*>(&ASeries)) return;
  TsTrendlineEquation& equation = ASeries.Trendline.Equation;
  equation.NumberFormat = FNumberFormats.FindFormatOfStyle(GetAttrValue(AStyleNode, "style:data-style-name"));
  for (TDOMNode props = AStyleNode.first_child(); props; props = props.next_sibling()) {
    if (IsNamed(props, "style:graphic-properties")) {
      ReadChartLineProps(props, AChart, equation.Border);
      ReadChartFillProps(props, AChart, equation.Fill);
    } else if (IsNamed(props, "style:text-properties")) {
      ReadChartFontProps(props, equation.Font);
    } else if (IsNamed(props, "style:chart-properties")) {
      // Tested by presence, so an attribute that is there but empty does clear the name, while a
      // missing one leaves it.
      if (const pugi::xml_attribute name = props.attribute("loext:regression-x-name"))
        equation.XName = name.value();
      if (const pugi::xml_attribute name = props.attribute("loext:regression-y-name"))
        equation.YName = name.value();
    }
  }
}

// ---------------------------------------------------------------- error bars

void TsSpreadOpenDocChartReader::ReadChartErrorBars(TDOMNode ANode, TDOMNode AStylesNode, TsChart& AChart,
                                                    TsChartSeries& ASeries) const {
  // Each indicator element describes one direction. A dimension other than "x" or "y" has no place
  // in the model and is ignored.
  const std::string dimension = GetAttrValue(ANode, "chart:dimension");
  TsChartErrorBars* bars = dimension == "x"   ? &ASeries.XErrorBars
                           : dimension == "y" ? &ASeries.YErrorBars
                                              : nullptr;
  if (!bars) return;
  if (const TDOMNode style = FindStyleNode(AStylesNode, GetAttrValue(ANode, "chart:style-name")))
    ReadChartErrorBarStyle(style, AChart, *bars);
}

void TsSpreadOpenDocChartReader::ReadChartErrorBarStyle(TDOMNode AStyleNode, TsChart& AChart,
                                                        TsChartErrorBars& AErrorBars) const {
  for (TDOMNode props = AStyleNode.first_child(); props; props = props.next_sibling()) {
    if (IsNamed(props, "style:chart-properties")) {
      // The category decides the kind before any numbers are read. Any other word ends the method
      // at once, leaving the kind unchanged and the properties after this element unread.
      const std::string category = GetAttrValue(props, "chart:error-category");
      if (category == "constant")
        AErrorBars.SetKind(cebkConstant);
      else if (category == "percentage")
        AErrorBars.SetKind(cebkPercentage);
      else if (category == "cell-range")
        AErrorBars.SetKind(cebkCellRange);
      else
        return;
      double value = 0;
      if (ReadNumber(GetAttrValue(props, "chart:error-lower-limit"), value)) AErrorBars.ValueNeg = value;
      if (ReadNumber(GetAttrValue(props, "chart:error-upper-limit"), value)) AErrorBars.ValuePos = value;
      AErrorBars.ShowNeg = IsTrue(props, "chart:error-lower-indicator");
      AErrorBars.ShowPos = IsTrue(props, "chart:error-upper-indicator");
      // One percentage serves both directions: 5 sets ValuePos and ValueNeg to 5. It comes after
      // the two limits and so replaces them when present.
      if (ReadNumber(GetAttrValue(props, "chart:error-percentage"), value))
        AErrorBars.ValuePos = AErrorBars.ValueNeg = value;
      ReadRange(props, "chart:error-lower-range", AErrorBars.RangeNeg);
      ReadRange(props, "chart:error-upper-range", AErrorBars.RangePos);
    } else if (IsNamed(props, "style:graphic-properties")) {
      ReadChartLineProps(props, AChart, AErrorBars.Line);
    }
  }
}

// ---------------------------------------------------------------- stock charts

void TsSpreadOpenDocChartReader::ReadChartStockSeriesStyle(TDOMNode AStyleNode, TsChart& AChart,
                                                           TsStockSeries& ASeries,
                                                           std::string_view AElementName) const {
  // The caller's node may be something other than a style; then the series keeps its look.
  if (!IsNamed(AStyleNode, "style:style")) return;
  for (TDOMNode props = AStyleNode.first_child(); props; props = props.next_sibling()) {
    if (!IsNamed(props, "style:graphic-properties")) continue;
    // AElementName is the chart element the style belongs to and selects the target: gain markers
    // set the rising candle sticks, loss markers the falling ones. The range line takes a stroke
    // but no fill, and other names change nothing.
    if (AElementName == "chart:stock-gain-marker") {
      ReadChartFillProps(props, AChart, ASeries.CandleStickUpFill);
      ReadChartLineProps(props, AChart, ASeries.CandleStickUpBorder);
    } else if (AElementName == "chart:stock-loss-marker") {
      ReadChartFillProps(props, AChart, ASeries.CandleStickDownFill);
      ReadChartLineProps(props, AChart, ASeries.CandleStickDownBorder);
    } else if (AElementName == "chart:stock-range-line") {
      ReadChartLineProps(props, AChart, ASeries.RangeLine);
    }
  }
}

}  // namespace celvane
