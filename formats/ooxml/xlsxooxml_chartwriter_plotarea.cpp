// The plot area of a chart part: the chart-type groups with their series,
// then the axes.
#include <algorithm>
#include <functional>

#include "formats/ooxml/xlsxooxml_chartwriter.h"
#include "formula/dozEvalContext.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"

namespace celvane {

namespace {

// Line and scatter charts are smoothed as a whole; DrawingML has no other interpolation.
bool IsSmoothed(const TsChart& AChart) {
  return AChart.Interpolation == ciCubicSpline || AChart.Interpolation == ciBSpline;
}

// Unstacked charts are where the flag counts: bars say "clustered", while area and line groups say
// "standard". A stack mode without a case of its own also ends up there.
const char* GroupingWord(TsChartStackMode AMode, bool ABar) {
  switch (AMode) {
    case csmStacked:
      return "stacked";
    case csmPercentStacked:
      return "percentStacked";
    default:
      return ABar ? "clustered" : "standard";
  }
}

}  // namespace

// The cast cuts off the fraction, so the product has to fit an int32_t. A factor of 1 gives
// 2147483647, the largest value that does.
int32_t TsSpreadOOXMLChartWriter::NewAxisID() {
  return static_cast<int32_t>(Book().RandomSource().Next() * 2147483647.0);
}

// Compares addresses, not contents, so the axis must be a member of the very chart passed in. A
// copy, or an axis of another chart, falls through to slot 0, the id of the primary X axis.
int32_t TsSpreadOOXMLChartWriter::AxisID(const TsChart& AChart, const TsChartAxis& AAxis) const {
  if (&AAxis == &AChart.YAxis) return FAxisIDs[1];
  if (&AAxis == &AChart.X2Axis) return FAxisIDs[2];
  if (&AAxis == &AChart.Y2Axis) return FAxisIDs[3];
  return FAxisIDs[0];
}

// The ids are drawn before anything is written, because the groups name their axes by id ahead of
// the axis elements themselves. Groups of the primary axes come first, then those of the secondary
// ones, and the axes follow once the groups have settled which X axis element each side needs.
void TsSpreadOOXMLChartWriter::WriteChartPlotArea(TsChartXMLWriter& AOut, TsChart& AChart) {
  // Drawn in the order bottom, left, right, top of the axes' usual places.
  for (const int axis : {0, 1, 3, 2}) FAxisIDs[static_cast<size_t>(axis)] = NewAxisID();
  // Restarts for each chart and then runs on through both passes below, so series on the secondary
  // axis continue the numbers of the primary ones instead of repeating them.
  FSeriesIndex = 0;
  AOut.Start("c:plotArea");
  std::string primaryX, secondaryX;
  const bool primary = WriteChartSeriesGroups(AOut, AChart, 0, primaryX);
  const bool secondary = WriteChartSeriesGroups(AOut, AChart, 1, secondaryX);
  // A plot area holds at least one group; a chart without series gets an empty one.
  if (!primary && !secondary) {
    // The empty group refers to the primary axes, so the X axis needs an element name that no
    // series has supplied. Without it WriteChartAxis would get an empty one.
    WriteEmptyGroup(AOut, AChart);
    primaryX = "c:catAx";
  }
  // The type of the chart as a whole decides whether axes are written, not the types of its
  // series. A chart type without a kind still gets axes.
  const TsOOXMLChartKind* kind = OOXMLChartKindOf(AChart.GetChartType());
  if (!kind || !kind->Parts.Contains(ckpNoAxes)) {
    // With series on the secondary axis alone, primaryX is still empty, so the primary X axis
    // borrows the element found for the secondary one.
    const std::string& xElement = primary || !secondary ? primaryX : secondaryX;
    WriteChartAxis(AOut, AChart, AChart.XAxis, xElement);
    WriteChartAxis(AOut, AChart, AChart.YAxis, "c:valAx");
    // The secondary pair is written only if some series uses it, and here the Y axis goes before
    // the X axis.
    if (secondary) {
      WriteChartAxis(AOut, AChart, AChart.Y2Axis, "c:valAx");
      WriteChartAxis(AOut, AChart, AChart.X2Axis, secondaryX);
    }
  }
  WriteChartShapeProps(AOut, AChart, AChart.PlotArea.Background.get(), AChart.PlotArea.Border.get());
  AOut.End();
}

// Picks the series of one Y axis and cuts them into runs of neighbours with the same kind, each
// run becoming one group. Series are not reordered: bar, bar, line, bar gives three groups. The
// result tells whether the axis has series at all, even if none of them has a kind that can be
// written.
bool TsSpreadOOXMLChartWriter::WriteChartSeriesGroups(TsChartXMLWriter& AOut, TsChart& AChart, int32_t AYAxis,
                                                      std::string& AXAxisElement) {
  std::vector<TsChartSeries*> series;
  for (int32_t i = 0; i < AChart.Series.Count(); ++i) {
    TsChartSeries* s = AChart.Series.GetItem(i);
    // Two truth values are compared: pass 1 takes the series on the secondary axis, pass 0 takes
    // all others, so no series is lost or written twice.
    if ((s->YAxis == calSecondary) == (AYAxis == 1)) series.push_back(s);
  }
  if (series.empty()) return false;
  const TsChartAxis& xAxis = AYAxis == 1 ? AChart.X2Axis : AChart.XAxis;
  // A starting value only. One group with XY values turns the axis into c:valAx below, and later
  // category groups do not turn it back.
  AXAxisElement = xAxis.DateTimeAxis ? "c:dateAx" : "c:catAx";
  for (size_t first = 0; first < series.size();) {
    const TsOOXMLChartKind* kind = OOXMLChartKindOf(series[first]->GetChartType());
    size_t last = first + 1;
    // A kind with ckpOwnGroup keeps its run at one series. Otherwise the run grows while the kind
    // pointer stays the same, and neighbours without a kind also form a run, since null equals
    // null.
    if (!kind || !kind->Parts.Contains(ckpOwnGroup))
      while (last < series.size() && OOXMLChartKindOf(series[last]->GetChartType()) == kind) ++last;
    // Skipped series still use up their numbers. With bar, unknown, bar, the two bars get 0 and 2.
    if (!kind) {
      // No group holds them.
      FSeriesIndex += static_cast<int32_t>(last - first);
    } else {
      if (kind->Parts.Contains(ckpXYValues)) AXAxisElement = "c:valAx";
      (this->*kind->WriteGroup)(AOut, AChart,
                                std::vector<TsChartSeries*>(series.begin() + static_cast<ptrdiff_t>(first),
                                                            series.begin() + static_cast<ptrdiff_t>(last)),
                                *kind);
    }
    first = last;
  }
  return true;
}

// The X id goes first, then the Y id. The series only serves to tell the primary pair from the
// secondary one, and it must belong to a chart, as Chart() is dereferenced unchecked.
void TsSpreadOOXMLChartWriter::WriteGroupAxisIDs(TsChartXMLWriter& AOut, const TsChartSeries& ASeries) {
  const TsChart& chart = *ASeries.Chart();
  const TsChartAxis& xAxis = ASeries.YAxis == calSecondary ? chart.X2Axis : chart.XAxis;
  AOut.ValInt("c:axId", AxisID(chart, xAxis));
  AOut.ValInt("c:axId", AxisID(chart, *ASeries.GetYAxis()));
}

void TsSpreadOOXMLChartWriter::WriteEmptyGroup(TsChartXMLWriter& AOut, TsChart& AChart) {
  AOut.Start("c:barChart");
  AOut.Val("c:barDir", AChart.RotatedAxes ? "bar" : "col");
  AOut.Val("c:grouping", "clustered");
  AOut.ValInt("c:varyColors", 0);
  AOut.ValInt("c:axId", AxisID(AChart, AChart.XAxis));
  AOut.ValInt("c:axId", AxisID(AChart, AChart.YAxis));
  AOut.End();
}

// The frame shared by all groups but the stock and the empty one: head, colour flag, series, tail,
// axis ids, in the order the schema wants. Either callback may be null. The run must not be empty
// because its last series is read for the axis ids; WriteChartSeriesGroups puts at least one
// series in each.
void TsSpreadOOXMLChartWriter::WriteChartGroup(TsChartXMLWriter& AOut, const TsOOXMLChartKind& AKind,
                                               const std::vector<TsChartSeries*>& ARun, bool AVaryColors,
                                               const std::function<void()>& AHead,
                                               const std::function<void()>& ATail, bool AAxisIDs) {
  AOut.Start(AKind.GroupElement);
  if (AHead) AHead();
  AOut.ValInt("c:varyColors", AVaryColors);
  for (TsChartSeries* series : ARun) {
    WriteChartSeriesProps(AOut, *series, AKind);
    // Moves on only after the series is written, since WriteChartSeriesProps reads the counter for
    // both c:idx and c:order.
    ++FSeriesIndex;
  }
  if (ATail) ATail();
  // Any series of the run would do: they were all picked for the same Y axis.
  if (AAxisIDs) WriteGroupAxisIDs(AOut, *ARun.back());
  AOut.End();
}

void TsSpreadOOXMLChartWriter::WriteChartGrouping(TsChartXMLWriter& AOut, const TsChart& AChart, bool ABar) {
  AOut.Val("c:grouping", GroupingWord(AChart.StackMode, ABar));
}

void TsSpreadOOXMLChartWriter::WriteChartAreaSeries(TsChartXMLWriter& AOut, TsChart& AChart,
                                                    const std::vector<TsChartSeries*>& ARun,
                                                    const TsOOXMLChartKind& AKind) {
  WriteChartGroup(
      AOut, AKind, ARun, false, [&] { WriteChartGrouping(AOut, AChart, false); }, nullptr, true);
}

void TsSpreadOOXMLChartWriter::WriteChartLineSeries(TsChartXMLWriter& AOut, TsChart& AChart,
                                                    const std::vector<TsChartSeries*>& ARun,
                                                    const TsOOXMLChartKind& AKind) {
  WriteChartGroup(
      AOut, AKind, ARun, false, [&] { WriteChartGrouping(AOut, AChart, false); },
      [&] {
        // This flag belongs to the group and follows the chart's interpolation. Each c:ser has its
        // own, taken from the series.
        if (IsSmoothed(AChart)) AOut.ValInt("c:smooth", 1);
      },
      true);
}

void TsSpreadOOXMLChartWriter::WriteChartBarSeries(TsChartXMLWriter& AOut, TsChart& AChart,
                                                   const std::vector<TsChartSeries*>& ARun,
                                                   const TsOOXMLChartKind& AKind) {
  const TsChartSeries& last = *ARun.back();
  WriteChartGroup(
      AOut, AKind, ARun, false,
      [&] {
        AOut.Val("c:barDir", AChart.RotatedAxes ? "bar" : "col");
        WriteChartGrouping(AOut, AChart, true);
      },
      [&] {
        AOut.ValInt("c:gapWidth", AChart.BarGapWidthPercent);
        // An overlap of 100 puts the bars of a stack exactly on top of each other; a smaller one
        // would shift them sideways. The chart's own percentage applies if nothing is stacked or
        // the last series of the run has a negative GroupIndex.
        AOut.ValInt("c:overlap",
                    AChart.StackMode != csmNone && last.GroupIndex >= 0 ? 100 : AChart.BarOverlapPercent);
      },
      true);
}

void TsSpreadOOXMLChartWriter::WriteChartScatterSeries(TsChartXMLWriter& AOut, TsChart& AChart,
                                                       const std::vector<TsChartSeries*>& ARun,
                                                       const TsOOXMLChartKind& AKind) {
  WriteChartGroup(
      AOut, AKind, ARun, false,
      [&] { AOut.Val("c:scatterStyle", IsSmoothed(AChart) ? "smoothMarker" : "lineMarker"); }, nullptr, true);
}

void TsSpreadOOXMLChartWriter::WriteChartBubbleSeries(TsChartXMLWriter& AOut, TsChart& /*AChart*/,
                                                      const std::vector<TsChartSeries*>& ARun,
                                                      const TsOOXMLChartKind& AKind) {
  // The bubble row is the kind of TsBubbleSeries alone.
  const auto& bubble = static_cast<const TsBubbleSeries&>(*ARun.back());
  WriteChartGroup(
      AOut, AKind, ARun, false, nullptr,
      [&] {
        // The model holds a factor and the format a percentage: 0.5 becomes 50. A group has one
        // scale, so the last series of the run decides for all.
        AOut.ValInt("c:bubbleScale", RoundToInt(bubble.BubbleScale * 100));
        if (bubble.BubbleSizeMode == 0) AOut.Val("c:sizeRepresents", "w");
      },
      true);
}

void TsSpreadOOXMLChartWriter::WriteChartRadarSeries(TsChartXMLWriter& AOut, TsChart& /*AChart*/,
                                                     const std::vector<TsChartSeries*>& ARun,
                                                     const TsOOXMLChartKind& AKind) {
  WriteChartGroup(
      AOut, AKind, ARun, false,
      [&] { AOut.Val("c:radarStyle", AKind.Kind == ctFilledRadar ? "filled" : "marker"); }, nullptr, true);
}

void TsSpreadOOXMLChartWriter::WriteChartPieSeries(TsChartXMLWriter& AOut, TsChart& /*AChart*/,
                                                   const std::vector<TsChartSeries*>& ARun,
                                                   const TsOOXMLChartKind& AKind) {
  // The pie and ring rows are the kinds of TsPieSeries alone.
  const auto& pie = static_cast<const TsPieSeries&>(*ARun.front());
  WriteChartGroup(
      AOut, AKind, ARun, true, nullptr,
      [&] {
        // Turns an angle counted anticlockwise from the right into one counted clockwise from the
        // top: 90 gives 0, 0 gives 90, and 180 gives -90 and then 270. The second step is needed
        // because % keeps the sign of a negative number, and the 64-bit type keeps the subtraction
        // from overflowing.
        AOut.ValInt("c:firstSliceAng", ((90 - int64_t{pie.StartAngle}) % 360 + 360) % 360);
        if (AKind.Kind == ctRing) AOut.ValInt("c:holeSize", pie.InnerRadiusPercent);
      },
      false);
}

// Does not go through WriteChartGroup, because one stock series becomes several c:ser elements. It
// reads only the first series of the run.
void TsSpreadOOXMLChartWriter::WriteChartStockSeries(TsChartXMLWriter& AOut, TsChart& AChart,
                                                     const std::vector<TsChartSeries*>& ARun,
                                                     const TsOOXMLChartKind& AKind) {
  // The stock row is the kind of TsStockSeries alone.
  auto& stock = static_cast<TsStockSeries&>(*ARun.front());
  AOut.Start(AKind.GroupElement);
  // Parts 0 to 3 are open, high, low and close. Without candlesticks the open values are left out
  // and three parts remain.
  const int32_t firstPart = stock.CandleStick ? 0 : 1;
  for (int32_t part = firstPart; part <= 3; ++part)
    WriteChartStockSeriesPart(AOut, stock, FSeriesIndex + part - firstPart, part);
  // Catches up with the numbers handed out in the loop. Starting at 2 without candlesticks, the
  // parts get 2, 3 and 4, and the next series gets 5.
  FSeriesIndex += 4 - firstPart;
  AOut.Start("c:hiLowLines");
  AOut.Start("c:spPr");
  WriteChartLine(AOut, AChart, &stock.RangeLine, false);
  AOut.End();
  AOut.End();
  // Up and down bars span the first and the last series of the group, so the open part has to come
  // first and the close part last.
  if (stock.CandleStick) {
    AOut.Start("c:upDownBars");
    // The gap between candles in percent of a candle's width.
    const double width = std::clamp(stock.TickWidthPercent, 1, 100);
    AOut.ValInt("c:gapWidth", std::clamp<int64_t>(RoundToInt((100 / width - 1) * 100), 0, 500));
    AOut.Start("c:upBars");
    WriteChartShapeProps(AOut, AChart, &stock.CandleStickUpFill, &stock.CandleStickUpBorder);
    AOut.End();
    AOut.Start("c:downBars");
    WriteChartShapeProps(AOut, AChart, &stock.CandleStickDownFill, &stock.CandleStickDownBorder);
    AOut.End();
    AOut.End();
  }
  WriteGroupAxisIDs(AOut, stock);
  AOut.End();
}

}  // namespace celvane
