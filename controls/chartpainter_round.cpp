// The round charts: pies (slices pulled out as their points ask), rings of
// one or more series around a hole, and radars with their web, filled or as
// lines.
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "controls/chartpainter_drawing.h"

namespace celvane {

namespace {

// std::cos and std::sin take radians, while the angles here stay in degrees, the unit Qt's arc
// calls expect.
constexpr double kDegree = std::numbers::pi / 180;

// The point at ARadius from ACentre in the direction ADegrees, counter-clockwise from 3 o'clock.
QPointF RoundChartPoint(const QPointF& ACentre, double ARadius, double ADegrees) {
  // Screen y grows downwards, so the sine is subtracted to make positive angles turn
  // counter-clockwise, as QPainterPath arcs do. At 90 degrees the point lies straight above the
  // centre.
  return {ACentre.x() + ARadius * std::cos(ADegrees * kDegree),
          ACentre.y() - ARadius * std::sin(ADegrees * kDegree)};
}

bool LabelsOutside(const TsChartSeries& ASeries) {
  return !ASeries.DataLabels.Empty() && ASeries.LabelPosition == lpOutside;
}

}  // namespace

void TsChartDrawing::PaintPie(const QRectF& ARest) {
  // Collects the pie series only, so a position in this list is not a position in the chart's
  // series list.
  std::vector<const TsPieSeries*> rings;
  for (int32_t i = 0; i < FChart.Series.Count(); ++i)
    if (const auto* pie = dynamic_cast<const TsPieSeries*>(FChart.Series.GetItem(i))) rings.push_back(pie);
  if (rings.empty()) return;
  // A pie shows its first series; a ring shows each series as a ring of its own, the first inside.
  const bool ring = rings.front()->GetChartType() == ctRing;
  if (!ring) rings.resize(1);
  // The margin is the widest room any ring needs for outside labels, measured on a sample text,
  // and at least 1 mm.
  double reserve = Px(1), pulled = 0;
  for (const TsPieSeries* series : rings) {
    if (LabelsOutside(*series)) reserve = std::max(reserve, TextSize("Mg 100%", series->LabelFont).width());
    for (int32_t s = 0; s < series->DataPointStyles.Count(); ++s)
      pulled = std::max(pulled, std::clamp(series->DataPointStyles.GetItem(s)->PieOffset, 0, 400) / 100.0);
  }
  // Dividing by 1 + pulled keeps the farthest slice inside the rest area. With a side of 100, a
  // reserve of 4 and a pull of 15 percent the radius is 46 / 1.15 = 40, and a slice moved out by 6
  // ends at 46.
  const double radius = (std::min(ARest.width(), ARest.height()) / 2 - reserve) / (1 + pulled);
  if (radius < 2) return;
  const QPointF centre = ARest.center();
  FReport.PlotArea = QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
  // The first series decides the hole for all rings; the limit of 95 percent leaves some thickness
  // to share out. With radius 100, a hole of 50 percent and two series, the rings run from 50 to
  // 75 and from 75 to 100.
  const double hole = ring ? radius * std::clamp(rings.front()->InnerRadiusPercent, 0, 95) / 100.0 : 0;
  const double thickness = (radius - hole) / double(rings.size());
  // The series' own Index is passed, not k, because PaintRing uses it to look up FValues and the
  // plotted point counts.
  for (size_t k = 0; k < rings.size(); ++k)
    PaintRing(*rings[k], rings[k]->Index, FReport.PlotArea, hole + thickness * double(k),
              hole + thickness * double(k + 1));
}

void TsChartDrawing::PaintRing(const TsPieSeries& ASeries, int32_t AIndex, const QRectF& ABox, double AInner,
                               double AOuter) {
  const TsChartSeriesValues& values = FValues[size_t(AIndex)];
  // Only finite values above 0 take part in the whole; the loop below skips the same points, so
  // the slices drawn add up to a full turn.
  double total = 0;
  for (const double v : values.Y)
    if (std::isfinite(v) && v > 0) total += v;
  if (total <= 0) return;
  const QPointF centre = ABox.center();
  double angle = ASeries.StartAngle;
  for (int32_t p = 0; p < values.Count(); ++p) {
    const double v = values.Y[size_t(p)];
    if (!std::isfinite(v) || v <= 0) continue;
    // Slices go clockwise from the start angle.
    const double sweep = -v / total * 360;
    // The sweep is negative, so adding half of it moves clockwise to the slice's middle. Values 1
    // and 3 give sweeps of -90 and -270 degrees.
    const double middle = angle + sweep / 2;
    const TsChartDataPointStyle* style = PointStyle(ASeries, p);
    // The pull is a share of this ring's own outer radius, limited as in PaintPie, which made room
    // for it.
    const double pull = style ? std::clamp(style->PieOffset, 0, 400) / 100.0 * AOuter : 0;
    const QPointF c = RoundChartPoint(centre, pull, middle);
    QPainterPath slice;
    // Both arcs are built around the moved centre c, so a pulled slice keeps its shape.
    const QRectF outer(c - QPointF(AOuter, AOuter), QSizeF(2 * AOuter, 2 * AOuter));
    if (AInner > 0) {
      const QRectF inner(c - QPointF(AInner, AInner), QSizeF(2 * AInner, 2 * AInner));
      // The path starts on the outer arc, since arcTo would otherwise draw a line from the path's
      // origin. The second arcTo joins the outer end to the inner arc and runs back along it, and
      // closing the path draws the remaining side.
      slice.arcMoveTo(outer, angle);
      slice.arcTo(outer, angle, sweep);
      slice.arcTo(inner, angle + sweep, -sweep);
      slice.closeSubpath();
    } else {
      // Without a hole the slice is a wedge: centre, rim, arc, and back to the centre.
      slice.moveTo(c);
      slice.arcTo(outer, angle, sweep);
      slice.closeSubpath();
    }
    FPainter.setPen(PointPen(ASeries, p));
    // The brush gets the bounds of the whole circle around c, not those of the slice alone.
    FPainter.setBrush(PointBrush(ASeries, p, outer));
    FPainter.drawPath(slice);
    ++FReport.PlottedPoints[size_t(AIndex)];
    if (!ASeries.DataLabels.Empty()) {
      const std::string text = DataLabelText(ASeries, p, v, v / total);
      if (LabelsOutside(ASeries)) {
        // The label starts 1.5 mm beyond the rim. The side of the text turned to the pie is put on
        // that point, so the text grows away from it; near the top and bottom, where the cosine is
        // within 0.3, it is centred sideways.
        const QPointF at = RoundChartPoint(c, AOuter + Px(1.5), middle);
        const double cosine = std::cos(middle * kDegree);
        DrawDataLabel(ASeries, text, at,
                      (cosine > 0.3    ? Qt::AlignLeft
                       : cosine < -0.3 ? Qt::AlignRight
                                       : Qt::AlignHCenter) |
                          (std::sin(middle * kDegree) > 0 ? Qt::AlignBottom : Qt::AlignTop));
      } else {
        // Inside labels stand midway through a ring's band, or at 62 percent of a pie's radius,
        // where the wedge is wider than near its tip.
        DrawDataLabel(ASeries, text,
                      RoundChartPoint(c, AInner > 0 ? (AInner + AOuter) / 2 : AOuter * 0.62, middle),
                      Qt::AlignCenter);
      }
    }
    angle += sweep;
  }
}

// ---------------------------------------------------------------- radar

void TsChartDrawing::PaintRadar(const QRectF& ARest) {
  StackValues();
  double lo = 0, hi = 0;
  bool withZero = false;
  ValueExtent(false, lo, hi, withZero);
  TsChartAxisScale scale = ScaleChartAxis(FChart.YAxis, std::min(lo, 0.0), hi, true);
  // At least one spoke, because the angles are divided by this count.
  const int32_t count = std::max(FCategories, 1);
  const TsChartAxis& categories = FChart.XAxis;
  double labelWidth = 0, labelHeight = 0;
  // The first series names the spokes; one without a label of its own shows its number, counted
  // from 1.
  const TsChartSeriesValues* labelled = FValues.empty() ? nullptr : &FValues.front();
  const auto label = [&](int32_t AIndex) {
    return labelled && size_t(AIndex) < labelled->Labels.size() ? labelled->Labels[size_t(AIndex)]
                                                                : std::to_string(AIndex + 1);
  };
  if (categories.GetVisible() && categories.ShowLabels)
    for (int32_t i = 0; i < count; ++i) {
      const QSizeF size = TextSize(label(i), categories.LabelFont);
      labelWidth = std::max(labelWidth, size.width());
      labelHeight = std::max(labelHeight, size.height());
    }
  // Half the width gives up the widest label and half the height the tallest, plus 2 mm each; the
  // smaller remainder is the radius, so labels fit on every side.
  const double radius =
      std::min(ARest.width() / 2 - labelWidth - Px(2), ARest.height() / 2 - labelHeight - Px(2));
  if (radius < 2) return;
  const QPointF centre = ARest.center();
  FReport.PlotArea = QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
  // PaintRadarWeb reads its scale from FY, so this must be set before the call.
  FY.Axis = &FChart.YAxis;
  FY.Scale = scale;
  FY.Used = true;
  PaintRadarWeb(centre, radius, count);
  // The spokes go clockwise from 12 o'clock.
  const auto spoke = [count](double AIndex) { return 90 - 360.0 * AIndex / count; };
  if (categories.GetVisible() && categories.ShowLabels)
    for (int32_t i = 0; i < count; ++i) {
      const double a = spoke(i), cosine = std::cos(a * kDegree), sine = std::sin(a * kDegree);
      DrawText(label(i), categories.LabelFont, RoundChartPoint(centre, radius + Px(1.5), a),
               (cosine > 0.3    ? Qt::AlignLeft
                : cosine < -0.3 ? Qt::AlignRight
                                : Qt::AlignHCenter) |
                   (sine > 0.3    ? Qt::AlignBottom
                    : sine < -0.3 ? Qt::AlignTop
                                  : Qt::AlignVCenter));
    }
  for (int32_t i = 0; i < FChart.Series.Count(); ++i) {
    // Series of other kinds are passed over, but i still counts them and so matches FValues.
    const auto* series = dynamic_cast<const TsCustomLineSeries*>(FChart.Series.GetItem(i));
    if (!series) continue;
    const TsChartSeriesValues& values = FValues[size_t(i)];
    std::vector<QPointF> points;
    std::vector<bool> gaps;
    QPolygonF area;
    for (int32_t p = 0; p < values.Count(); ++p) {
      const double f = scale.Fraction(values.Y[size_t(p)]);
      gaps.push_back(!std::isfinite(f));
      // Values below the axis gather at the centre and those above it end at most 5 percent past
      // the rim. A point without a place also goes to the centre, which keeps one point per spoke
      // and draws a filled outline in to the middle there.
      points.push_back(
          RoundChartPoint(centre, std::isfinite(f) ? std::clamp(f, 0.0, 1.05) * radius : 0, spoke(p)));
      area << points.back();
      FReport.PlottedPoints[size_t(i)] += !gaps.back();
    }
    if (points.empty()) continue;
    if (!series->DrawnAsLine()) {
      FPainter.setPen(Pen(series->Line));
      FPainter.setBrush(Brush(series->Fill, area.boundingRect()));
      FPainter.drawPolygon(area);
    } else if (series->ShowLines) {
      // The first point is repeated to close the line, together with its gap flag, so a missing
      // first point leaves the line open on both sides of it. It is taken off again afterwards so
      // that its symbol is not drawn twice.
      points.push_back(points.front());
      gaps.push_back(gaps.front());
      PaintPolyline(*series, points, gaps);
      points.pop_back();
    }
    if (series->ShowSymbols)
      for (size_t p = 0; p < points.size(); ++p)
        if (!gaps[p]) DrawSymbol(*series, points[p]);
  }
}

void TsChartDrawing::PaintRadarWeb(const QPointF& ACentre, double ARadius, int32_t ACount) {
  const TsChartAxis& values = FChart.YAxis;
  const TsChartAxisScale& scale = FY.Scale;
  // The same angles as in PaintRadar, so that the points fall on these spokes.
  const auto spoke = [ACount](double AIndex) { return 90 - 360.0 * AIndex / ACount; };
  // The spokes use the category axis' grid line, or the value axis' one when the former has no
  // line.
  const TsChartLine& spokeLine =
      FChart.XAxis.MajorGridLines.IsNoLine() ? values.MajorGridLines : FChart.XAxis.MajorGridLines;
  FPainter.setBrush(Qt::NoBrush);
  FPainter.setPen(Pen(spokeLine));
  for (int32_t i = 0; i < ACount; ++i)
    FPainter.drawLine(ACentre, RoundChartPoint(ACentre, ARadius, spoke(i)));
  const std::vector<double> marks = scale.MajorValues();
  FPainter.setPen(Pen(values.MajorGridLines));
  for (const double mark : marks) {
    const double f = scale.Fraction(mark);
    // Written as a negation so that NaN is skipped too, along with marks at the centre, whose ring
    // would have no size.
    if (!(f > 1e-6)) continue;
    QPolygonF ring;
    // Each ring is a polygon with its corners on the spokes, not a circle.
    for (int32_t i = 0; i < ACount; ++i) ring << RoundChartPoint(ACentre, f * ARadius, spoke(i));
    FPainter.drawPolygon(ring);
  }
  if (!values.GetVisible()) return;
  // The value axis is reported and drawn only when visible: one line from the centre up to 12
  // o'clock.
  FReport.Y = {true, scale.Min, scale.Max, QLineF(ACentre, RoundChartPoint(ACentre, ARadius, 90))};
  FPainter.setPen(Pen(values.AxisLine));
  FPainter.drawLine(FReport.Y.Line);
  if (!values.ShowLabels) return;
  for (const double mark : marks) {
    // Unlike the rings, a mark at the centre still gets its text.
    const double f = scale.Fraction(mark);
    if (!std::isfinite(f)) continue;
    DrawText(NumberText(mark, values.LabelFormat), values.LabelFont,
             RoundChartPoint(ACentre, f * ARadius, 90) - QPointF(Px(1), 0),
             Qt::AlignRight | Qt::AlignVCenter);
  }
}

}  // namespace celvane
