// The series drawn over axes: bars, areas, lines with their symbols, points
// and bubbles, and the candles of stock charts, with their data labels.
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "controls/chartpainter_drawing.h"

namespace celvane {

namespace {

// A fraction of an axis held to a little beyond the plot area, so that a value far
// outside the limits draws to the edge and no further; NaN (no place) is AOr.
double HeldFraction(double AFraction, double AOr) {
  // Infinite fractions take AOr as well. A fraction of 3 becomes 1.02 and one of -5 becomes -0.02.
  return std::isfinite(AFraction) ? std::clamp(AFraction, -0.02, 1.02) : AOr;
}

// Excel and the OpenDocument charts have no bubble size beyond a quarter of the plot area.
constexpr double kLargestBubble = 0.25;

}  // namespace

void TsChartDrawing::PaintBars() {
  // The bars are collected first because the column width depends on how many there are and on
  // whether one uses the secondary axis.
  std::vector<int32_t> bars;
  bool secondary = false;
  for (int32_t i = 0; i < FChart.Series.Count(); ++i) {
    const TsChartSeries& series = *FChart.Series.GetItem(i);
    if (series.GetChartType() != ctBar || ChartSeriesIsXY(series)) continue;
    bars.push_back(i);
    secondary |= series.YAxis == calSecondary;
  }
  if (bars.empty()) return;
  // Stacked bars of one axis share a column; clustered ones stand side by side.
  const bool stacked = FChart.StackMode != csmNone;
  // When stacked, bars of the secondary axis get a second column beside those of the primary one.
  const int32_t columns = stacked ? (secondary ? 2 : 1) : int32_t(bars.size());
  const double gap = std::clamp(FChart.BarGapWidthPercent, 0, 500) / 100.0;
  const double overlap = stacked ? 0 : std::clamp(FChart.BarOverlapPercent, -100, 100) / 100.0;
  // Widths are fractions of a category's slot, with the gap and overlap as fractions of a bar. The
  // overlap is at most 1, so the divisor is at least 1. Two bars with a gap of 100 percent and an
  // overlap of 50 percent are 1 / (2 - 0.5 + 1) = 0.4 wide.
  const double width = 1 / (columns - (columns - 1) * overlap + gap);
  // Centres the group in its slot. In the same example the group takes 0.6, so it starts at 0.2;
  // the second bar starts at 0.4 and ends at 0.8.
  const double first = (1 - width * (columns - (columns - 1) * overlap)) / 2;
  for (size_t k = 0; k < bars.size(); ++k) {
    const int32_t i = bars[k];
    const TsChartSeries& series = *FChart.Series.GetItem(i);
    const int32_t column = stacked ? (secondary && series.YAxis == calSecondary ? 1 : 0) : int32_t(k);
    const double left = first + column * width * (1 - overlap);
    const double zero = AxisOf(series).Scale.Inverted ? 1 : 0;
    for (int32_t p = 0; p < FValues[size_t(i)].Count(); ++p) {
      const double top = StackedValue(i, p, false);
      // A point without a value gets no bar, error bar or label, and is not counted.
      if (!std::isfinite(top)) continue;
      const double f0 = HeldFraction(ValueFraction(series, StackedValue(i, p, true)), zero);
      const double f1 = HeldFraction(ValueFraction(series, top), zero);
      const QPointF a = FMap.At(CategoryFraction(p + left), f0);
      const QPointF b = FMap.At(CategoryFraction(p + left + width), f1);
      // Negative values, inverted axes and rotated charts swap the corners, so the rectangle is
      // put in order before drawing.
      const QRectF bar = QRectF(a, b).normalized();
      FPainter.setPen(PointPen(series, p));
      FPainter.setBrush(PointBrush(series, p, bar));
      FPainter.drawRect(bar);
      ++FReport.PlottedPoints[size_t(i)];
      // Drawn after the bar, so that its fill does not cover the error bars. The value is passed
      // as it is, since DrawErrorBar holds the ends itself.
      PaintPointErrors(i, p, CategoryFraction(p + left + width / 2), top);
      if (series.DataLabels.Empty()) continue;
      // The label shows the point's own value, not the top of its stack.
      const double value = FValues[size_t(i)].Y[size_t(p)];
      const std::string text = DataLabelText(series, p, value, kChartNoShare);
      const bool inside = series.LabelPosition == lpCenter || series.LabelPosition == lpInside;
      // Compared as fractions, not values, so the label stands beyond the bar's end for negative
      // values and inverted axes too.
      const bool up = f1 >= f0;
      const QPointF end = FMap.At(CategoryFraction(p + left + width / 2), f1);
      if (inside)
        DrawDataLabel(series, text, (a + b) / 2, Qt::AlignCenter);
      else if (FMap.Rotated)
        DrawDataLabel(series, text, end + QPointF(up ? Px(0.5) : -Px(0.5), 0),
                      (up ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
      else
        DrawDataLabel(series, text, end - QPointF(0, up ? Px(0.5) : -Px(0.5)),
                      (up ? Qt::AlignBottom : Qt::AlignTop) | Qt::AlignHCenter);
    }
  }
}

// Areas take a blank cell as 0, as the peers do.
void TsChartDrawing::PaintAreas() {
  for (int32_t i = 0; i < FChart.Series.Count(); ++i) {
    const TsChartSeries& series = *FChart.Series.GetItem(i);
    if (series.GetChartType() != ctArea || ChartSeriesIsXY(series)) continue;
    const int32_t count = FValues[size_t(i)].Count();
    if (count == 0) continue;
    const double zero = AxisOf(series).Scale.Inverted ? 1 : 0;
    QPolygonF shape;
    std::vector<QPointF> bases;
    for (int32_t p = 0; p < count; ++p) {
      const double top = StackedValue(i, p, false), base = StackedValue(i, p, true);
      const double c = CategoryFraction(p + 0.5);
      // A blank point falls back to its base, so the area shrinks to no height there instead of
      // breaking up; without a base either it falls to 0.
      shape << FMap.At(c, HeldFraction(ValueFraction(series, std::isfinite(top) ? top : base), zero));
      bases.push_back(FMap.At(c, HeldFraction(ValueFraction(series, std::isfinite(base) ? base : 0), zero)));
      // Blank points shape the area but are not counted as plotted.
      FReport.PlottedPoints[size_t(i)] += std::isfinite(top);
    }
    // The outline runs along the tops and back along the bases in reverse. With three points the
    // order is top 0, 1, 2, then base 2, 1, 0; without the reversal the edges would cross.
    for (auto it = bases.rbegin(); it != bases.rend(); ++it) shape << *it;
    FPainter.setPen(Pen(series.Line));
    FPainter.setBrush(Brush(series.Fill, shape.boundingRect()));
    FPainter.drawPolygon(shape);
    // A second pass after the polygon, so that the fill does not cover the error bars. Blank
    // points pass NaN, for which PaintPointErrors draws nothing.
    for (int32_t p = 0; p < count; ++p)
      PaintPointErrors(i, p, CategoryFraction(p + 0.5), StackedValue(i, p, false));
  }
}

void TsChartDrawing::PaintLines() {
  for (int32_t i = 0; i < FChart.Series.Count(); ++i) {
    const TsChartSeries& series = *FChart.Series.GetItem(i);
    if (const auto* stock = dynamic_cast<const TsStockSeries*>(&series)) {
      PaintStock(*stock, i);
      // A stock series is finished here and must not be drawn as a line as well.
      continue;
    }
    const auto* line = dynamic_cast<const TsCustomLineSeries*>(&series);
    if (line && (line->GetChartType() == ctLine || ChartSeriesIsXY(*line))) PaintPoints(*line, i);
  }
}

void TsChartDrawing::PaintPoints(const TsCustomLineSeries& ASeries, int32_t AIndex) {
  const TsChartSeriesValues& values = FValues[size_t(AIndex)];
  const auto* bubbles = dynamic_cast<const TsBubbleSeries*>(&ASeries);
  // These three lists run in step with the point numbers; a gap keeps its entry in each, so one
  // index serves them all and the values too.
  std::vector<QPointF> points;
  std::vector<bool> gaps;
  std::vector<std::pair<double, double>> places;  // along the category or x axis, and the value
  for (int32_t p = 0; p < values.Count(); ++p) {
    // Series with x values use the plain value, the others the stacked one.
    const double y = ChartSeriesIsXY(ASeries) ? values.Y[size_t(p)] : StackedValue(AIndex, p, false);
    double c = CategoryFraction(p + 0.5);
    // Without x values the points stand at x = 1, 2, 3 and so on, as PaintPointErrors also
    // assumes.
    if (ChartSeriesIsXY(ASeries)) c = FXScale.Fraction(values.X.empty() ? p + 1 : values.X[size_t(p)]);
    const double v = ValueFraction(ASeries, y);
    gaps.push_back(!std::isfinite(c) || !std::isfinite(v));
    points.push_back(gaps.back() ? QPointF() : FMap.At(c, v));
    places.emplace_back(c, y);
    FReport.PlottedPoints[size_t(AIndex)] += !gaps.back();
  }
  if (bubbles) {
    // Negative sizes count by their magnitude towards the largest, though they get no bubble
    // below.
    double largest = 0;
    for (const double size : values.Sizes)
      if (std::isfinite(size)) largest = std::max(largest, std::abs(size));
    // The radius of the largest bubble: its diameter is a quarter of the plot area's shorter side,
    // times the scale. A plot area of 400 by 300 at scale 1 gives 0.25 * 300 / 2 = 37.5.
    const double rim = kLargestBubble * std::min(FMap.Area.width(), FMap.Area.height()) / 2 *
                       std::clamp(bubbles->BubbleScale, 0.0, 3.0);
    const bool byArea = bubbles->BubbleSizeMode != 0;
    for (size_t p = 0; p < points.size(); ++p) {
      const double size = p < values.Sizes.size() ? values.Sizes[p] : 0;
      // The negated test drops NaN sizes as well as those at or below 0.
      if (gaps[p] || !(size > 0) || largest <= 0) continue;
      // By area the radius follows the square root: a size of 25 against a largest of 100 gets
      // half the full radius, and a quarter of it otherwise.
      const double r = rim * (byArea ? std::sqrt(size / largest) : size / largest);
      const QRectF box(points[p] - QPointF(r, r), QSizeF(2 * r, 2 * r));
      FPainter.setPen(PointPen(ASeries, int32_t(p)));
      FPainter.setBrush(PointBrush(ASeries, int32_t(p), box));
      FPainter.drawEllipse(box);
    }
    // Error bars come after all bubbles, so none is hidden by a later bubble. A point whose size
    // gave no bubble still gets them.
    for (size_t p = 0; p < places.size(); ++p)
      if (!gaps[p]) PaintPointErrors(AIndex, int32_t(p), places[p].first, places[p].second);
    return;
  }
  // A series without lines shows symbols even when they are switched off, since its points would
  // otherwise leave no mark.
  const bool symbols = ASeries.ShowSymbols || !ASeries.ShowLines;
  // The line goes first, then for each point its error bars, symbol and label, so that the symbols
  // lie on top of the line.
  if (ASeries.DrawnAsLine() && ASeries.ShowLines) PaintPolyline(ASeries, points, gaps);
  for (size_t p = 0; p < points.size(); ++p) {
    if (gaps[p]) continue;
    PaintPointErrors(AIndex, int32_t(p), places[p].first, places[p].second);
    if (symbols) DrawSymbol(ASeries, points[p]);
    if (!ASeries.DataLabels.Empty())
      DrawDataLabel(ASeries, DataLabelText(ASeries, int32_t(p), values.Y[p], kChartNoShare),
                    points[p] - QPointF(0, Px(1.5)), Qt::AlignBottom | Qt::AlignHCenter);
  }
}

void TsChartDrawing::PaintPolyline(const TsCustomLineSeries& ASeries, const std::vector<QPointF>& APoints,
                                   const std::vector<bool>& AGaps) {
  // The series' own interpolation wins; a straight one leaves the choice to the chart.
  const TsChartInterpolation kind =
      ASeries.Interpolation != ciStraight ? ASeries.Interpolation : FChart.Interpolation;
  QPainterPath path;
  size_t runStart = 0;
  // Runs one step past the last point, so that the end of the list closes the final run as a gap
  // would. With a gap at point 2 of four, the runs are points 0 to 1 and point 3 alone.
  for (size_t p = 0; p <= APoints.size(); ++p) {
    if (p < APoints.size() && !AGaps[p]) continue;
    // Points runStart .. p - 1 form one run between gaps.
    for (size_t q = runStart; q < p; ++q) {
      const QPointF& at = APoints[q];
      if (q == runStart) {
        path.moveTo(at);
        continue;
      }
      const QPointF& before = APoints[q - 1];
      switch (kind) {
        case ciCubicSpline:
        case ciBSpline: {
          // Neighbours are taken only from the same run; at its ends the segment's own end point
          // stands in, so a curve never bends towards a point beyond a gap.
          const QPointF& b2 = q >= runStart + 2 ? APoints[q - 2] : before;
          const QPointF& a2 = q + 1 < p ? APoints[q + 1] : at;
          // Each control point lies a sixth of the distance between the neighbours on either side
          // away from its end, which makes the curve pass through every point smoothly. For points
          // at x = 0, 6, 12 and 18 the middle segment has its controls at 8 and 10.
          path.cubicTo(before + (at - b2) / 6, at - (a2 - before) / 6, at);
          break;
        }
        case ciStepStart:
          // The step happens at the earlier point's x, then the line runs level to the new point.
          path.lineTo(before.x(), at.y());
          path.lineTo(at);
          break;
        case ciStepEnd:
          // The line stays level until the new point's x and steps there.
          path.lineTo(at.x(), before.y());
          path.lineTo(at);
          break;
        case ciStepCenterX:
          // The step happens halfway between the two points along x.
          path.lineTo((before.x() + at.x()) / 2, before.y());
          path.lineTo((before.x() + at.x()) / 2, at.y());
          path.lineTo(at);
          break;
        case ciStepCenterY:
          // Two half steps, one at each point, joined by a level stretch at the middle height.
          path.lineTo(before.x(), (before.y() + at.y()) / 2);
          path.lineTo(at.x(), (before.y() + at.y()) / 2);
          path.lineTo(at);
          break;
        default:
          path.lineTo(at);
          break;
      }
    }
    runStart = p + 1;
  }
  FPainter.setPen(Pen(ASeries.Line));
  // Without this the path would be filled with whatever brush was set last.
  FPainter.setBrush(Qt::NoBrush);
  FPainter.drawPath(path);
}

// A line from low to high; a candle from open to close (filled as the price rose or fell), or a
// tick to the left at the open and one to the right at the close.
void TsChartDrawing::PaintStock(const TsStockSeries& ASeries, int32_t AIndex) {
  const TsChartSeriesValues& values = FValues[size_t(AIndex)];
  const double half = std::clamp(ASeries.TickWidthPercent, 1, 100) / 200.0;
  const auto at = [&](double ASlot, double AValue) {
    return FMap.At(CategoryFraction(ASlot), HeldFraction(ValueFraction(ASeries, AValue), 0));
  };
  const auto value = [](const std::vector<double>& AList, int32_t APoint) {
    // The open, high and low lists may be shorter than the closes; a missing entry reads as NaN
    // and so counts as absent.
    return size_t(APoint) < AList.size() ? AList[size_t(APoint)] : std::nan("");
  };
  for (int32_t p = 0; p < values.Count(); ++p) {
    const double close = values.Y[size_t(p)], open = value(values.Open, p);
    const double high = value(values.High, p), low = value(values.Low, p);
    // A point needs a close, or both a high and a low, to be taken up.
    if (!std::isfinite(close) && !(std::isfinite(high) && std::isfinite(low))) continue;
    ++FReport.PlottedPoints[size_t(AIndex)];
    FPainter.setPen(Pen(ASeries.RangeLine));
    if (std::isfinite(high) && std::isfinite(low)) FPainter.drawLine(at(p + 0.5, low), at(p + 0.5, high));
    // Without both open and close the range line stands alone.
    if (!std::isfinite(close) || !std::isfinite(open)) continue;
    if (ASeries.CandleStick) {
      // An unchanged price counts as risen.
      const bool rose = close >= open;
      // Drawn after the range line, so a filled candle covers its middle part. The corners are put
      // in order because the close may lie on either side of the open.
      const QRectF candle = QRectF(at(p + 0.5 - half / 2, open), at(p + 0.5 + half / 2, close)).normalized();
      FPainter.setPen(Pen(rose ? ASeries.CandleStickUpBorder : ASeries.CandleStickDownBorder));
      FPainter.setBrush(Brush(rose ? ASeries.CandleStickUpFill : ASeries.CandleStickDownFill, candle));
      FPainter.drawRect(candle);
    } else {
      FPainter.drawLine(at(p + 0.5 - half / 2, open), at(p + 0.5, open));
      FPainter.drawLine(at(p + 0.5, close), at(p + 0.5 + half / 2, close));
    }
  }
}

}  // namespace celvane
