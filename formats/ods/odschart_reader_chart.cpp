// The body of a chart object's content.xml: the chart with its class and
// frame, titles and legend, the plot area with its settings, wall and floor,
// and the axes with their grids, categories, titles and scales.
#include <cmath>

#include "formats/ods/dozOpenDocumentChart.h"
#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"
#include "formats/ods/odschart_kinds.h"
#include "formats/ods/odschart_reader_util.h"
#include "formats/ods/odsstrings.h"
#include "model/chart/dozstrings_chart.h"
#include "model/numformat/dozNumFormat.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

// The colour a grid line starts with in ReadChartAxisGrid, before its own style is read. The three
// channels are equal, so it is the same grey in either byte order.
constexpr TsColor kGridColor = 0xC0C0C0;

// Compares the word with a small table. An empty or unknown word matches no row and gives
// ciStraight, so a style without the attribute means straight lines.
TsChartInterpolation InterpolationOf(std::string_view AWord) {
  static constexpr std::pair<std::string_view, TsChartInterpolation> kWords[] = {
      {"cubic-spline", ciCubicSpline}, {"b-spline", ciBSpline},          {"step-start", ciStepStart},
      {"step-end", ciStepEnd},         {"step-center-x", ciStepCenterX}, {"step-center-y", ciStepCenterY}};
  for (const auto& [word, value] : kWords)
    if (AWord == word) return value;
  return ciStraight;
}

}  // namespace

// Walks from the body over office:chart to chart:chart and hands each child to its own reader. A
// null ABodyNode has no children, so the loops do nothing and the chart keeps what it had, apart
// from the hidden legend.
void TsSpreadOpenDocChartReader::ReadChart(TDOMNode ABodyNode, TDOMNode AStylesNode, TsChart& AChart) {
  // Hidden until proven otherwise: ReadChartLegend turns the legend on again when the file has one
  // with a known position.
  AChart.Legend.SetVisible(false);
  // Must come before the body is read, because ReadChartAxisStyle looks up its number formats in
  // FNumberFormats by style name.
  FODSReader->ReadNumFormats(AStylesNode, FNumberFormats);
  for (TDOMNode office = ABodyNode.first_child(); office; office = office.next_sibling()) {
    if (!IsNamed(office, "office:chart")) continue;
    for (TDOMNode chart = office.first_child(); chart; chart = chart.next_sibling()) {
      if (!IsNamed(chart, "chart:chart")) continue;
      // Comes before the children: it sets FChartClass and makes the stock series, which the plot
      // area then needs.
      ReadChartProps(chart, AStylesNode, AChart);
      for (TDOMNode child = chart.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, "chart:plot-area"))
          ReadChartPlotArea(child, AStylesNode, AChart);
        else if (IsNamed(child, "chart:legend"))
          ReadChartLegend(child, AStylesNode, AChart);
        else if (IsNamed(child, "chart:title"))
          ReadChartTitle(child, AStylesNode, AChart, AChart.Title);
        else if (IsNamed(child, "chart:subtitle"))
          ReadChartTitle(child, AStylesNode, AChart, AChart.SubTitle);
      }
    }
  }
}

// Finds the chart's kind and applies the frame style. Without chart:class, or with a word that has
// no row in the kinds table, FChartClass stays at the ctEmpty set by ReadChartFiles.
void TsSpreadOpenDocChartReader::ReadChartProps(TDOMNode AChartNode, TDOMNode AStylesNode, TsChart& AChart) {
  if (const pugi::xml_attribute classAttr = AChartNode.attribute("chart:class")) {
    std::string_view word = classAttr.value();
    // Drops the namespace prefix, since the table holds bare words: "chart:bar" is looked up as
    // "bar". A word without a colon is taken as it is.
    if (const size_t colon = word.find(':'); colon != std::string_view::npos) word.remove_prefix(colon + 1);
    const TsOdsChartKind* kind = OdsChartKindOfClass(word);
    if (kind) FChartClass = kind->Kind;
    if (kind && FChartClass == ctStock) {
      // A stock chart has one series for everything. It is made here, ahead of the plot area, so
      // that the candle-stick setting and the gain, loss and range-line styles find it. In charts
      // of other kinds FStockSeries stays nil, and the code that uses it tests for that.
      FStockSeries = new TsStockSeries(&AChart);
      // Starting look of the candles: white fill, black lines and black falling candles. Marker
      // styles are read later, with the plot area, so they are applied on top of this.
      FStockSeries->Fill.SetSolid(ChartColor(0xFFFFFF));
      FStockSeries->Line.SetSolid(ChartColor(0), -1);
      FStockSeries->RangeLine.SetSolid(ChartColor(0), -1);
      FStockSeries->CandleStickDownFill.SetSolid(ChartColor(0));
    }
  }
  if (const TDOMNode style = FindStyleNode(AStylesNode, GetAttrValue(AChartNode, "chart:style-name")))
    ReadChartFillElementStyle(style, AChart, AChart);
}

// ---------------------------------------------------------------- plot area

void TsSpreadOpenDocChartReader::ReadChartPlotArea(TDOMNode ANode, TDOMNode AStylesNode, TsChart& AChart) {
  // The plot area's own style goes first because the children depend on it: ReadChartAxisStyle
  // chooses the label format by StackMode, and a line series copies the chart's Interpolation when
  // it is made.
  if (const TDOMNode style = FindStyleNode(AStylesNode, GetAttrValue(ANode, "chart:style-name")))
    ReadChartPlotAreaStyle(style, AChart);
  // An axis exists in the file as a chart:axis node, so the four start hidden and ReadChartAxis
  // shows those it meets. A chart without secondary axes thus keeps X2 and Y2 hidden.
  for (TsChartAxis* axis : {&AChart.XAxis, &AChart.YAxis, &AChart.X2Axis, &AChart.Y2Axis}) {
    axis->SetVisible(false);
    axis->DefaultTitleRotation = true;
  }
  // Plot area and floor start without a border; a chart:wall or chart:floor node read below may
  // set one. Border can be null, so it is created before use.
  for (TsChartFillElement* element : {&AChart.PlotArea, &AChart.Floor}) {
    if (!element->Border) element->Border = std::make_unique<TsChartLine>();
    element->Border->SetNoLine();
  }
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling()) {
    if (IsNamed(child, "chart:axis")) {
      ReadChartAxis(child, AStylesNode, AChart);
    } else if (IsNamed(child, "chart:series")) {
      ReadChartSeries(child, AStylesNode, AChart);
    } else if (IsNamed(child, "chart:wall")) {
      ReadChartBackgroundStyle(child, AStylesNode, AChart, AChart.PlotArea);
    } else if (IsNamed(child, "chart:floor")) {
      ReadChartBackgroundStyle(child, AStylesNode, AChart, AChart.Floor);
    } else if (IsNamed(child, "chart:stock-gain-marker") || IsNamed(child, "chart:stock-loss-marker") ||
               IsNamed(child, "chart:stock-range-line")) {
      // The three stock nodes share one reader, which is told them apart by the node name. Outside
      // a stock chart there is no FStockSeries, and the node is skipped.
      const TDOMNode style = FindStyleNode(AStylesNode, GetAttrValue(child, "chart:style-name"));
      if (style && FStockSeries) ReadChartStockSeriesStyle(style, AChart, *FStockSeries, child.name());
    }
  }
}

// Copies the plot area's settings to the chart. They hold for the chart as a whole, and must be in
// place before its axes and series are read.
void TsSpreadOpenDocChartReader::ReadChartPlotAreaStyle(TDOMNode AStyleNode, TsChart& AChart) {
  for (TDOMNode props = AStyleNode.first_child(); props; props = props.next_sibling()) {
    if (!IsNamed(props, "style:chart-properties")) continue;
    if (IsTrue(props, "chart:stacked")) AChart.StackMode = csmStacked;
    // Tested after chart:stacked so that percentage wins when both are true: stacked="true" with
    // percentage="true" ends as csmPercentStacked.
    if (IsTrue(props, "chart:percentage")) AChart.StackMode = csmPercentStacked;
    AChart.Interpolation = InterpolationOf(GetAttrValue(props, "chart:interpolation"));
    if (IsTrue(props, "chart:vertical")) AChart.RotatedAxes = true;
    // The flag outlives the single chart, as ReadChartFiles does not reset it, so a workbook with
    // many 3-D charts does not repeat the message for each.
    if (IsTrue(props, "chart:three-dimensional") && !FReported3D) {
      FReported3D = true;
      FODSReader->Workbook()->AddErrorMsg(rs3DChartsReadFlat);
    }
    // Without the attribute FPieStartAngle keeps the 999 that ReadChartFiles put there for this
    // object.
    if (const pugi::xml_attribute angle = props.attribute("chart:angle-offset"))
      FPieStartAngle = StrToInt(angle.value());
    // "false" is written by charts that are no candle-stick charts.
    if (const pugi::xml_attribute candle = props.attribute("chart:japanese-candle-stick");
        candle && FStockSeries && std::string_view(candle.value()) != "false")
      FStockSeries->CandleStick = true;
  }
}

// ---------------------------------------------------------------- axes

void TsSpreadOpenDocChartReader::ReadChartAxis(TDOMNode ANode, TDOMNode AStylesNode, TsChart& AChart) {
  const std::string name = GetAttrValue(ANode, "chart:name");
  TsChartAxis* axis = nullptr;
  // Entry i of both word arrays names axes[i], so the order of these pointers must follow the
  // order of ODSAxisNamePrefixes and ODSAxisDimensionWords. The name looked for is prefix, hyphen,
  // dimension word.
  TsChartAxis* const axes[] = {&AChart.XAxis, &AChart.YAxis, &AChart.X2Axis, &AChart.Y2Axis};
  for (size_t i = 0; i < 4 && !axis; ++i)
    if (name == std::string(ODSAxisNamePrefixes[i]) + "-" + std::string(ODSAxisDimensionWords[i]))
      axis = axes[i];
  // The depth axis of a 3-D chart: the chart is read flat, without it.
  if (!axis && GetAttrValue(ANode, "chart:dimension") == "z") return;
  // Gives up the whole chart, not just the axis: the exception reaches ReadChartFiles, which
  // reports it and puts the chart among the failed ones.
  if (!axis) throw Exception(rsChartAxisUnknown);

  // Sets the state of an axis whose node says nothing more: visible, no title, no grid, major
  // ticks outside and no minor ticks. The style and the child nodes below change it, so this has
  // to stay in front of them.
  axis->SetVisible(true);
  axis->Title.Caption.clear();
  axis->MajorGridLines.SetNoLine();
  axis->MinorGridLines.SetNoLine();
  axis->MajorTicks = {catOutside};
  axis->MinorTicks = {};
  if (const TDOMNode style = FindStyleNode(AStylesNode, GetAttrValue(ANode, "chart:style-name")))
    ReadChartAxisStyle(style, AChart, *axis);
  // Grids and titles are child nodes, not style properties. A date-scale child marks a date axis
  // even if the number format read with the style is no date format.
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling()) {
    if (IsNamed(child, "chart:title"))
      ReadChartTitle(child, AStylesNode, AChart, axis->Title);
    else if (IsNamed(child, "chart:categories"))
      ReadChartCellRange(child, "table:cell-range-address", axis->CategoryRange);
    else if (IsNamed(child, "chart:grid"))
      ReadChartAxisGrid(child, AStylesNode, AChart, *axis);
    else if (IsNamed(child, "chartooo:date-scale"))
      axis->DateTimeAxis = true;
  }
}

// Turns on the major or minor grid by the node's class; another or a missing class is ignored. The
// style's line properties are laid over a solid grey line, so a grid without a style is still
// drawn.
void TsSpreadOpenDocChartReader::ReadChartAxisGrid(TDOMNode ANode, TDOMNode AStylesNode, TsChart& AChart,
                                                   TsChartAxis& AAxis) const {
  const std::string kind = GetAttrValue(ANode, "chart:class");
  TsChartLine* grid = kind == "major"   ? &AAxis.MajorGridLines
                      : kind == "minor" ? &AAxis.MinorGridLines
                                        : nullptr;
  if (!grid) return;
  grid->SetSolid(ChartColor(kGridColor), -1);
  if (const TDOMNode style = FindStyleNode(AStylesNode, GetAttrValue(ANode, "chart:style-name")))
    for (TDOMNode props = style.first_child(); props; props = props.next_sibling())
      if (IsNamed(props, "style:graphic-properties")) ReadChartLineProps(props, AChart, *grid);
}

void TsSpreadOpenDocChartReader::ReadChartAxisStyle(TDOMNode AStyleNode, TsChart& AChart,
                                                    TsChartAxis& AAxis) const {
  // Empty when the axis names no number style, when the name is unknown, or when the format is
  // "General".
  const std::string format =
      FNumberFormats.FindFormatOfStyle(GetAttrValue(AStyleNode, "style:data-style-name"));
  // The format goes to one of three places, and a date format is tested first. In a
  // percent-stacked chart "0%" on the Y axis becomes PercentLabelFormat, while the same format on
  // the X axis becomes LabelFormat.
  if (!format.empty() && IsDateTimeFormatString(format)) {
    AAxis.DateTimeAxis = true;
    AAxis.DateTimeLabelFormat = format;
  } else if (AChart.StackMode == csmPercentStacked && (&AAxis == &AChart.YAxis || &AAxis == &AChart.Y2Axis)) {
    // Without a number style the axis keeps its percent format.
    if (!format.empty()) AAxis.PercentLabelFormat = format;
  } else {
    AAxis.LabelFormat = format;
  }
  for (TDOMNode props = AStyleNode.first_child(); props; props = props.next_sibling()) {
    if (IsNamed(props, "style:text-properties")) {
      ReadChartFontProps(props, AAxis.LabelFont);
    } else if (IsNamed(props, "style:graphic-properties")) {
      ReadChartLineProps(props, AChart, AAxis.AxisLine);
    } else if (IsNamed(props, "style:chart-properties")) {
      if (IsTrue(props, "chart:display-label")) AAxis.ShowLabels = true;
      if (IsTrue(props, "chart:logarithmic")) AAxis.Logarithmic = true;
      double value = 0;
      // A missing, empty or unreadable limit makes that end of the scale automatic: minimum "0.5"
      // calls SetMin(0.5), minimum "" sets AutomaticMin. Both ends are decided separately. Numbers
      // are read with a decimal point whatever the user's locale.
      if (ReadNumber(GetAttrValue(props, "chart:minimum"), value))
        AAxis.SetMin(value);
      else
        AAxis.AutomaticMin = true;
      if (ReadNumber(GetAttrValue(props, "chart:maximum"), value))
        AAxis.SetMax(value);
      else
        AAxis.AutomaticMax = true;
      if (ReadNumber(GetAttrValue(props, "chart:interval-major"), value)) AAxis.SetMajorInterval(value);
      int32_t divisor = 0;
      if (TryStrToInt(GetAttrValue(props, "chart:interval-minor-divisor"), divisor))
        AAxis.SetMinorCount(divisor);
      const std::string position = GetAttrValue(props, "chart:axis-position");
      // The word "0" is caught here before the numeric test, so it means the start of the axis and
      // not the value 0. A position of "2.5" falls through to capValue with PositionValue 2.5; an
      // unknown word leaves the position as it was.
      if (position == "start" || position == "0") {
        AAxis.Position = capStart;
      } else if (position == "end") {
        AAxis.Position = capEnd;
      } else if (ReadNumber(position, value)) {
        AAxis.Position = capValue;
        AAxis.PositionValue = value;
      }
      const auto ticks = [&](const char* AInner, const char* AOuter, TsChartAxisTicks& ATicks) {
        // Without either attribute the axis keeps the tick marks it has.
        if (!props.attribute(AInner) && !props.attribute(AOuter)) return;
        // Emptied first, so that the attributes replace the default marks: inner="true" with
        // outer="false" turns {catOutside} into {catInside}, and both "false" leave no marks.
        ATicks = {};
        if (IsTrue(props, AInner)) ATicks.Include(catInside);
        if (IsTrue(props, AOuter)) ATicks.Include(catOutside);
      };
      ticks("chart:tick-marks-major-inner", "chart:tick-marks-major-outer", AAxis.MajorTicks);
      ticks("chart:tick-marks-minor-inner", "chart:tick-marks-minor-outer", AAxis.MinorTicks);
      if (IsTrue(props, "chart:reverse-direction")) AAxis.Inverted = true;
      if (ReadNumber(GetAttrValue(props, "style:rotation-angle"), value))
        AAxis.LabelRotation = static_cast<float>(RoundedInt(value));
      // Gap width and overlap stand in the axis style but belong to the chart's bars, so they are
      // stored in the chart. If several axes carry them, the axis read last decides.
      if (ReadNumber(GetAttrValue(props, "chart:gap-width"), value))
        AChart.BarGapWidthPercent = RoundedInt(value);
      if (ReadNumber(GetAttrValue(props, "chart:overlap"), value))
        AChart.BarOverlapPercent = RoundedInt(value);
    }
  }
}

// ---------------------------------------------------------------- legend and titles

void TsSpreadOpenDocChartReader::ReadChartLegend(TDOMNode ANode, TDOMNode AStylesNode,
                                                 TsChart& AChart) const {
  if (const TDOMNode style = FindStyleNode(AStylesNode, GetAttrValue(ANode, "chart:style-name")))
    ReadChartLegendStyle(style, AChart);
  // The index of the word is cast to TsChartLegendPosition, so ODSLegendPositionWords must be in
  // the order of that enum. A missing or unknown word gives -1, and the legend stays hidden as
  // ReadChart left it.
  const int32_t position =
      ChartWordIndex(ODSLegendPositionWords, GetAttrValue(ANode, "chart:legend-position"), -1);
  if (position >= 0) {
    AChart.Legend.Position = static_cast<TsChartLegendPosition>(position);
    AChart.Legend.SetVisible(true);
  }
  LengthMm(GetAttrValue(ANode, "svg:x"), AChart.Legend.PosX);
  LengthMm(GetAttrValue(ANode, "svg:y"), AChart.Legend.PosY);
  AChart.Legend.CanOverlapPlotArea = IsTrue(ANode, "loext:overlay");
}

void TsSpreadOpenDocChartReader::ReadChartLegendStyle(TDOMNode AStyleNode, TsChart& AChart) const {
  TsChartLegend& legend = AChart.Legend;
  for (TDOMNode props = AStyleNode.first_child(); props; props = props.next_sibling()) {
    if (IsNamed(props, "style:graphic-properties")) {
      // Border and Background may be null, and the readers below take references, so both are
      // created first. Existing ones are kept and changed in place.
      if (!legend.Border) legend.Border = std::make_unique<TsChartLine>();
      if (!legend.Background) legend.Background = std::make_unique<TsChartFill>();
      ReadChartLineProps(props, AChart, *legend.Border);
      ReadChartFillProps(props, AChart, *legend.Background);
    } else if (IsNamed(props, "style:text-properties")) {
      ReadChartFontProps(props, legend.Font);
    }
  }
}

// Serves the chart's title and subtitle as well as the axis titles. The caption is put together
// from the paragraphs; position and style follow.
void TsSpreadOpenDocChartReader::ReadChartTitle(TDOMNode ANode, TDOMNode AStylesNode, TsChart& AChart,
                                                TsChartText& ATitle) const {
  std::string caption;
  for (TDOMNode para = ANode.first_child(); para; para = para.next_sibling()) {
    if (!IsNamed(para, "text:p")) continue;
    // The break goes between paragraphs, once there is text before it: "A" and "B" give "A\r\nB",
    // and an empty first paragraph adds no blank line.
    if (!caption.empty()) caption += "\r\n";
    for (TDOMNode part = para.first_child(); part; part = part.next_sibling()) {
      // Text can stand directly in the paragraph or inside a span, and spaces and line breaks can
      // be elements of their own, so the parts are joined in document order.
      if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata)
        caption += part.value();
      else if (IsNamed(part, "text:span"))
        caption += GetNodeTextContent(part);
      else if (IsNamed(part, "text:s"))
        caption += ' ';
      else if (IsNamed(part, "text:line-break"))
        caption += "\r\n";
    }
  }
  // Assigned even when empty, so a title node without text clears an earlier caption.
  ATitle.Caption = caption;
  LengthMm(GetAttrValue(ANode, "svg:x"), ATitle.PosX);
  LengthMm(GetAttrValue(ANode, "svg:y"), ATitle.PosY);
  if (const TDOMNode style = FindStyleNode(AStylesNode, GetAttrValue(ANode, "chart:style-name")))
    ReadChartTitleStyle(style, AChart, ATitle);
}

// Spreads the style over rotation, frame and font by the kind of property node. A kind that is
// absent leaves its part of the title unchanged, and so does a rotation angle that is missing or
// no number.
void TsSpreadOpenDocChartReader::ReadChartTitleStyle(TDOMNode AStyleNode, TsChart& AChart,
                                                     TsChartText& ATitle) const {
  for (TDOMNode props = AStyleNode.first_child(); props; props = props.next_sibling()) {
    if (IsNamed(props, "style:chart-properties")) {
      double angle = 0;
      if (ReadNumber(GetAttrValue(props, "style:rotation-angle"), angle))
        ATitle.RotationAngle = static_cast<float>(RoundedInt(angle));
    } else if (IsNamed(props, "style:graphic-properties")) {
      if (!ATitle.Border) ATitle.Border = std::make_unique<TsChartLine>();
      if (!ATitle.Background) ATitle.Background = std::make_unique<TsChartFill>();
      ReadChartLineProps(props, AChart, *ATitle.Border);
      ReadChartFillProps(props, AChart, *ATitle.Background);
    } else if (IsNamed(props, "style:text-properties")) {
      ReadChartFontProps(props, ATitle.Font);
    }
  }
}

}  // namespace celvane
