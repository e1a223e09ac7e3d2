// The charts drawn over axes: the scales of the value axes (stacked and in
// percent where the chart stacks), the plot area that the axes' labels and
// titles leave, the grid lines and the axes themselves.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "controls/chartpainter_drawing.h"

namespace celvane {

namespace {

// Lays out and paints a chart that has axes. PaintCartesian drives it: values are stacked first,
// then the scales are fitted to the stacked extents, and from the scales come the axis bands,
// whose label sizes decide how much plot area is left. Later steps read what earlier ones stored
// in members (FStackBase and FStackTop, FY, FY2 and FXScale, FBands, FMap), so the order matters.
// Positions along an axis are held as fractions from 0 to 1 and become device points through FMap
// or OnSide. NaN stands for "no value" and drops out of extents and stacks.
constexpr double kNoChartValue = std::numeric_limits<double>::quiet_NaN();

// Sides are numbered 0 left, 1 bottom, 2 right, 3 top, and band.Side and the margins array rely on
// that order.
bool AxisSideVertical(int32_t ASide) {
  return ASide == 0 || ASide == 2;
}

// AMin and AMax may start as NaN, in which case the first finite value sets both. Non-finite
// values are ignored, so an extent that is still NaN afterwards means nothing was found.
void TakeExtreme(double AValue, double& AMin, double& AMax) {
  if (!std::isfinite(AValue)) return;
  AMin = std::isfinite(AMin) ? std::min(AMin, AValue) : AValue;
  AMax = std::isfinite(AMax) ? std::max(AMax, AValue) : AValue;
}

}  // namespace

// Device y grows downwards, so fractions going up are subtracted from the bottom. A rotated chart
// swaps the two directions: the value runs to the right and the category upwards.
QPointF TsChartDrawing::TPlotMap::At(double ACategoryFraction, double AValueFraction) const {
  if (Rotated)
    return {Area.left() + AValueFraction * Area.width(), Area.bottom() - ACategoryFraction * Area.height()};
  return {Area.left() + ACategoryFraction * Area.width(), Area.bottom() - AValueFraction * Area.height()};
}

void TsChartDrawing::PaintCartesian(const QRectF& ARest) {
  // FXY has to be known first: it rules out rotation on the next line and decides whether the
  // horizontal axis is scaled by values or split into categories.
  FXY = FChart.GetChartType() == ctScatter || FChart.GetChartType() == ctBubble;
  FMap.Rotated = FChart.RotatedAxes && !FXY;
  // Stacking comes before scaling because the axis extents are taken from the stacked tops and
  // bases, and both come before the bands, whose crossings are looked up on the finished scales.
  StackValues();
  ScaleValueAxes();
  // Categories (or x values) along the bottom, values up the left and the secondary ones up the
  // right; turned charts have their categories up the left and their values along the bottom.
  // Each axis stands where it crosses the one across it: a value axis at the start of the
  // category axis unless the file says otherwise, which is the right (the top) when the
  // categories run in reverse.
  const bool percent = FChart.StackMode == csmPercentStacked;
  FBands.clear();
  FBands.push_back(FXY ? ValueBand(FChart.XAxis, FXScale, 0, FReport.X, false) : CategoryBand());
  // The position setting read here belongs to the axis being placed, while the fraction is
  // measured along the axis it crosses. The side ValueBand was given is only provisional, as
  // PlaceBand overwrites it.
  PlaceBand(FBands.back(), FMap.Rotated ? 0 : 1, CrossingFraction(FChart.XAxis, false));
  FBands.push_back(ValueBand(FChart.YAxis, FY.Scale, 0, FReport.Y, percent));
  PlaceBand(FBands.back(), FMap.Rotated ? 1 : 0, CrossingFraction(FChart.YAxis, true));
  if (FY2.Used || FChart.Y2Axis.GetVisible()) {
    FBands.push_back(ValueBand(FChart.Y2Axis, FY2.Scale, 0, FReport.Y2, percent));
    PlaceBand(FBands.back(), FMap.Rotated ? 1 : 0, CrossingFraction(FChart.Y2Axis, true));
  }
  double margins[4] = {Px(1), Px(1), Px(2), Px(2)};
  // Bands sharing a side also share the margin: the thickest one decides and they are not added
  // up.
  for (const TAxisBand& band : FBands) margins[band.Side] = std::max(margins[band.Side], BandThickness(band));
  // The margins are indexed by side (left, bottom, right, top) while adjusted takes left, top,
  // right, bottom, hence the order 0, 3, 2, 1.
  FMap.Area = ARest.adjusted(margins[0], margins[3], -margins[2], -margins[1]);
  // Too little room is left for a plot, so nothing is drawn and the report's plot area is not set.
  if (FMap.Area.width() < 4 || FMap.Area.height() < 4) return;
  FReport.PlotArea = FMap.Area;
  FillRect(FChart.PlotArea, FMap.Area);
  for (const TAxisBand& band : FBands) PaintGridLines(band);
  FPainter.save();
  // The clip is a little wider than the plot area, so strokes lying on its edge are not cut in
  // half. It is lifted again before the bands, whose labels lie outside.
  FPainter.setClipRect(FMap.Area.adjusted(-Px(3), -Px(3), Px(3), Px(3)), Qt::IntersectClip);
  PaintAreas();
  PaintBars();
  PaintLines();
  PaintTrendlines();
  FPainter.restore();
  for (const TAxisBand& band : FBands) PaintBand(band);
  PaintTrendLabels();
}

// ---------------------------------------------------------------- scales

bool TsChartDrawing::Stacks(const TsChartSeries& ASeries) const {
  if (FChart.StackMode == csmNone || ChartSeriesIsXY(ASeries)) return false;
  const TsChartType kind = ASeries.GetChartType();
  return kind == ctBar || kind == ctArea || kind == ctLine;
}

// Series of one kind on one axis stack, positive values on the positive ones, negative below 0.
void TsChartDrawing::StackValues() {
  FStackBase.assign(FValues.size(), {});
  FStackTop.assign(FValues.size(), {});
  const int32_t count = FChart.Series.Count();
  for (int32_t i = 0; i < count; ++i)
    if (Stacks(*FChart.Series.GetItem(i))) {
      FStackBase[size_t(i)].assign(size_t(FValues[size_t(i)].Count()), kNoChartValue);
      FStackTop[size_t(i)].assign(size_t(FValues[size_t(i)].Count()), kNoChartValue);
    }
  const bool percent = FChart.StackMode == csmPercentStacked;
  for (int32_t p = 0; p < FCategories; ++p) {
    const auto groupOf = [&](int32_t AIndex) {
      const TsChartSeries& s = *FChart.Series.GetItem(AIndex);
      // One number for kind and axis together: doubling the kind leaves room for the axis in the
      // lowest place, so bars on the two value axes stack apart.
      return int32_t(s.GetChartType()) * 2 + int32_t(s.YAxis);
    };
    for (int32_t i = 0; i < count; ++i) {
      // Skips both series that do not stack, whose vector is empty, and series with fewer points
      // than this category.
      if (FStackTop[size_t(i)].size() <= size_t(p)) continue;
      double below = 0, above = 0, total = 0;
      for (int32_t j = 0; j < count; ++j) {
        if (FStackTop[size_t(j)].size() <= size_t(p) || groupOf(j) != groupOf(i)) continue;
        const double v = FValues[size_t(j)].Y[size_t(p)];
        if (!std::isfinite(v)) continue;
        total += std::abs(v);
        // Only earlier series move the base, but the total above counts the whole group, as
        // percentages need it.
        if (j < i) (v < 0 ? below : above) += v;
      }
      double v = FValues[size_t(i)].Y[size_t(p)];
      if (!std::isfinite(v)) continue;
      double base = v < 0 ? below : above;
      if (percent) {
        // A group of zeros has no shares; leaving the entry at NaN avoids dividing by zero.
        if (total == 0) continue;
        base /= total;
        v /= total;
      }
      FStackBase[size_t(i)][size_t(p)] = base;
      FStackTop[size_t(i)][size_t(p)] = base + v;
    }
  }
}

// Where a point is drawn from or to, stacked or not. An unstacked series has base 0 and its raw
// value as top; a point past the end gives NaN.
double TsChartDrawing::StackedValue(int32_t ASeries, int32_t APoint, bool ABase) const {
  const auto& stacked = ABase ? FStackBase[size_t(ASeries)] : FStackTop[size_t(ASeries)];
  if (!stacked.empty()) return size_t(APoint) < stacked.size() ? stacked[size_t(APoint)] : kNoChartValue;
  if (ABase) return 0;
  const std::vector<double>& y = FValues[size_t(ASeries)].Y;
  return size_t(APoint) < y.size() ? y[size_t(APoint)] : kNoChartValue;
}

// Needs StackValues to have run. AMin and AMax come back as NaN when the axis has no finite value.
// AWithZero asks the scale to take in zero, because bars, areas and stacks are measured from it.
void TsChartDrawing::ValueExtent(bool ASecondary, double& AMin, double& AMax, bool& AWithZero) const {
  AMin = AMax = kNoChartValue;
  AWithZero = false;
  for (int32_t i = 0; i < FChart.Series.Count(); ++i) {
    const TsChartSeries& series = *FChart.Series.GetItem(i);
    if ((series.YAxis == calSecondary) != ASecondary) continue;
    const TsChartType kind = series.GetChartType();
    AWithZero |= kind == ctBar || kind == ctArea || !FStackTop[size_t(i)].empty();
    const TsChartSeriesValues& values = FValues[size_t(i)];
    for (int32_t p = 0; p < values.Count(); ++p) {
      TakeExtreme(StackedValue(i, p, false), AMin, AMax);
      // The base counts too: a stack's lower end may be the extreme of the axis.
      if (!FStackTop[size_t(i)].empty()) TakeExtreme(StackedValue(i, p, true), AMin, AMax);
      for (const auto* more : {&values.High, &values.Low, &values.Open})
        if (size_t(p) < more->size()) TakeExtreme((*more)[size_t(p)], AMin, AMax);
      // Both the raw value and the drawn position are handed over, as they differ once the series
      // is stacked.
      if (series.YErrorBars.GetVisible())
        TakeErrorExtremes(i, false, p, values.Y[size_t(p)], StackedValue(i, p, false), AMin, AMax);
    }
  }
}

void TsChartDrawing::ScaleValueAxes() {
  double lo = 0, hi = 0;
  bool withZero = false;
  FY.Axis = &FChart.YAxis;
  FY2.Axis = &FChart.Y2Axis;
  ValueExtent(false, lo, hi, withZero);
  // A NaN extent marks the axis as unused; for the secondary axis this keeps its band away unless
  // the axis is set visible.
  FY.Used = std::isfinite(lo);
  FY.Scale = ScaleChartAxis(FChart.YAxis, lo, hi, withZero);
  ValueExtent(true, lo, hi, withZero);
  FY2.Used = std::isfinite(lo);
  FY2.Scale = ScaleChartAxis(FChart.Y2Axis, lo, hi, withZero);
  if (!FXY) return;
  double xlo = kNoChartValue, xhi = kNoChartValue;
  for (size_t i = 0; i < FValues.size(); ++i) {
    const TsChartSeries& series = *FChart.Series.GetItem(int32_t(i));
    // This series' own extent, apart from the axis extent in xlo and xhi, because the forecasts
    // below start from the series' own ends. Error bars go straight into the axis extent and so do
    // not push the forecasts out.
    double lo = kNoChartValue, hi = kNoChartValue;
    for (int32_t p = 0; p < FValues[i].Count(); ++p) {
      // Without x values the points count from 1.
      const double x = FValues[i].X.empty() ? p + 1 : FValues[i].X[size_t(p)];
      TakeExtreme(x, lo, hi);
      if (series.XErrorBars.GetVisible()) TakeErrorExtremes(int32_t(i), true, p, x, x, xlo, xhi);
    }
    TakeExtreme(lo, xlo, xhi);
    TakeExtreme(hi, xlo, xhi);
    // A trendline's forecasts widen the x axis as far as they reach.
    if (!DrawsTrendline(series) || !std::isfinite(lo)) continue;
    // Negative distances count as 0. With x from 2 to 8 and a forward forecast of 3, the axis has
    // to reach 11.
    TakeExtreme(lo - std::clamp(series.Trendline.ExtrapolateBackward, 0.0, 1e12), xlo, xhi);
    TakeExtreme(hi + std::clamp(series.Trendline.ExtrapolateForward, 0.0, 1e12), xlo, xhi);
  }
  FXScale = ScaleChartAxis(FChart.XAxis, xlo, xhi, false);
}

const TsChartDrawing::TValueAxis& TsChartDrawing::AxisOf(const TsChartSeries& ASeries) const {
  return ASeries.YAxis == calSecondary ? FY2 : FY;
}

double TsChartDrawing::ValueFraction(const TsChartSeries& ASeries, double AValue) const {
  return AxisOf(ASeries).Scale.Fraction(AValue);
}

// Tells where AAxis stands, as a fraction along the axis it crosses: the horizontal data axis if
// AAlongX, else the primary value axis. Inversion swaps start and end, so the start is at 1 on an
// inverted axis.
double TsChartDrawing::CrossingFraction(const TsChartAxis& AAxis, bool AAlongX) const {
  const bool inverted = AAlongX ? FChart.XAxis.Inverted : FY.Scale.Inverted;
  switch (AAxis.Position) {
    case capEnd:
      return inverted ? 0 : 1;
    case capValue: {
      // A category axis counts its categories from 1, a value axis its values.
      const double f = !AAlongX ? FY.Scale.Fraction(AAxis.PositionValue)
                       : FXY    ? FXScale.Fraction(AAxis.PositionValue)
                                : CategoryFraction(AAxis.PositionValue - 1);
      // Values outside the scale put the axis on the nearest edge. A position the scale cannot
      // place, such as a non-finite one, falls through to the default start.
      if (std::isfinite(f)) return std::clamp(f, 0.0, 1.0);
      [[fallthrough]];
    }
    default:
      return inverted ? 1 : 0;
  }
}

// Moves a band to the nearer of two opposite sides and keeps the rest as an inset. With near side
// 0, a crossing at 0.3 stays left with inset 0.3, while 0.8 goes right with inset 0.2.
void TsChartDrawing::PlaceBand(TAxisBand& ABand, int32_t ANearSide, double ACross) {
  const bool far = ACross > 0.5;
  // The sides across from each other: left and right, bottom and top.
  ABand.Side = far ? (ANearSide == 0 ? 2 : 3) : ANearSide;
  ABand.Inset = far ? 1 - ACross : ACross;
}

// ASlot counts slots from 0 and may be a half: with 4 categories, 1 gives 0.25, or 0.75 when
// inverted. The maximum guards against dividing by zero in a chart without categories.
double TsChartDrawing::CategoryFraction(double ASlot) const {
  const double f = ASlot / std::max(FCategories, 1);
  return FChart.XAxis.Inverted ? 1 - f : f;
}

// ---------------------------------------------------------------- bands

TsChartDrawing::TAxisBand TsChartDrawing::ValueBand(const TsChartAxis& AAxis, const TsChartAxisScale& AScale,
                                                    int32_t ASide, TsChartPaintReport::TAxis& AReport,
                                                    bool APercent) const {
  TAxisBand band;
  band.Axis = &AAxis;
  band.Side = ASide;
  band.Report = &AReport;
  band.Min = AScale.Min;
  band.Max = AScale.Max;
  const std::string& format = APercent ? AAxis.PercentLabelFormat : AAxis.LabelFormat;
  const std::vector<double> marks = AScale.MajorValues();
  for (size_t i = 0; i < marks.size(); ++i) {
    band.Ticks.push_back(AScale.Fraction(marks[i]));
    band.TextAt.push_back(band.Ticks.back());
    band.Texts.push_back(NumberText(marks[i], format));
    // The last major mark has no next one to divide the space towards.
    if (i + 1 == marks.size()) break;
    // Minor marks between this one and the next.
    const int32_t parts = AScale.Logarithmic          ? 9
                          : AAxis.AutomaticMinorCount ? 5
                                                      : std::clamp(AAxis.MinorCount, 1, 100);
    // Splitting into 5 parts gives 4 minor marks: between 0 and 10 they are 2, 4, 6 and 8. On a
    // logarithmic scale the multiples 2 to 9 of the mark are used instead, so 10 is followed by
    // 20, 30 and so on up to 90.
    for (int32_t k = 1; k < parts; ++k)
      band.Minor.push_back(AScale.Logarithmic
                               ? AScale.Fraction(marks[i] * (k + 1))
                               : AScale.Fraction(marks[i] + (marks[i + 1] - marks[i]) * k / parts));
  }
  return band;
}

TsChartDrawing::TAxisBand TsChartDrawing::CategoryBand() {
  TAxisBand band;
  band.Axis = &FChart.XAxis;
  band.Side = FMap.Rotated ? 0 : 1;
  band.Report = &FReport.X;
  band.Max = FCategories;
  const TsChartSeriesValues* labelled = nullptr;
  // The first series that has labels names the categories for the whole chart.
  for (const TsChartSeriesValues& values : FValues)
    if (!values.Labels.empty()) {
      labelled = &values;
      break;
    }
  // Ticks stand on the borders between slots, one more than there are categories, and texts in the
  // middle of the slots. Two categories give ticks at 0, 0.5 and 1 and texts at 0.25 and 0.75.
  for (int32_t i = 0; i <= FCategories; ++i) band.Ticks.push_back(CategoryFraction(i));
  for (int32_t i = 0; i < FCategories; ++i) {
    band.TextAt.push_back(CategoryFraction(i + 0.5));
    // Categories beyond the end of the labels show their number, counted from 1.
    band.Texts.push_back(labelled && size_t(i) < labelled->Labels.size() ? labelled->Labels[size_t(i)]
                                                                         : std::to_string(i + 1));
  }
  return band;
}

// The room a band takes outside the plot area: gap, labels, title. PaintCartesian uses it for the
// margins and PaintBand for placing the title, so a change here moves both. A hidden axis takes
// none.
double TsChartDrawing::BandThickness(const TAxisBand& ABand) const {
  const TsChartAxis& axis = *ABand.Axis;
  if (!axis.GetVisible()) return 0;
  double thickness = Px(2);
  if (axis.ShowLabels) {
    const double turn = std::abs(axis.LabelRotation) * std::numbers::pi / 180;
    double widest = 0, tallest = 0;
    for (const std::string& text : ABand.Texts) {
      const QSizeF size = TextSize(text, axis.LabelFont);
      // The box around a turned text: 40 by 10 turned by 90 degrees is 10 wide and 40 tall.
      widest = std::max(widest, size.width() * std::cos(turn) + size.height() * std::sin(turn));
      tallest = std::max(tallest, size.width() * std::sin(turn) + size.height() * std::cos(turn));
    }
    thickness += (AxisSideVertical(ABand.Side) ? widest : tallest) + Px(1);
  }
  if (axis.Title.GetVisible() && !axis.Title.Caption.empty())
    thickness += TextSize(axis.Title.Caption, axis.Title.Font).height() + Px(1);
  return thickness;
}

// Fractions run upwards on the left and right sides and rightwards on the top and bottom.
QPointF TsChartDrawing::OnSide(int32_t ASide, double AFraction) const {
  const QRectF& a = FMap.Area;
  switch (ASide) {
    case 0:
      return {a.left(), a.bottom() - AFraction * a.height()};
    case 2:
      return {a.right(), a.bottom() - AFraction * a.height()};
    case 3:
      return {a.left() + AFraction * a.width(), a.top()};
    default:
      return {a.left() + AFraction * a.width(), a.bottom()};
  }
}

void TsChartDrawing::PaintGridLines(const TAxisBand& ABand) {
  const TsChartAxis& axis = *ABand.Axis;
  const QPointF across =
      AxisSideVertical(ABand.Side) ? QPointF(FMap.Area.width(), 0) : QPointF(0, -FMap.Area.height());
  // The line vector points away from the left or bottom side, so it is reversed for bands on the
  // right or top.
  const int32_t from = ABand.Side >= 2 ? -1 : 1;
  // Minor lines go first so that the major ones are painted over them.
  for (const auto& [line, marks] :
       {std::pair(&axis.MinorGridLines, &ABand.Minor), std::pair(&axis.MajorGridLines, &ABand.Ticks)}) {
    if (line->IsNoLine()) continue;
    FPainter.setPen(Pen(*line));
    for (const double f : *marks) {
      // Lines on the very edges are left out, where the border of the plot area runs. Written as a
      // negation, the test also rejects NaN.
      if (!(f > 1e-6 && f < 1 - 1e-6)) continue;
      const QPointF start = OnSide(ABand.Side, f);
      FPainter.drawLine(start, start + across * from);
    }
  }
}

void TsChartDrawing::PaintBand(const TAxisBand& ABand) {
  const TsChartAxis& axis = *ABand.Axis;
  if (!axis.GetVisible()) return;
  const bool vertical = AxisSideVertical(ABand.Side);
  // Into the plot area by the inset, where the axis crosses the other one inside it.
  const QPointF inward = ABand.Side == 0   ? QPointF(FMap.Area.width(), 0)
                         : ABand.Side == 1 ? QPointF(0, -FMap.Area.height())
                         : ABand.Side == 2 ? QPointF(-FMap.Area.width(), 0)
                                           : QPointF(0, FMap.Area.height());
  const QPointF shift = inward * ABand.Inset;
  const QPointF start = OnSide(ABand.Side, 0) + shift, end = OnSide(ABand.Side, 1) + shift;
  ABand.Report->Shown = true;
  ABand.Report->Min = ABand.Min;
  ABand.Report->Max = ABand.Max;
  ABand.Report->Line = QLineF(start, end);
  // Outwards from the plot area.
  const QPointF out = ABand.Side == 0   ? QPointF(-1, 0)
                      : ABand.Side == 1 ? QPointF(0, 1)
                      : ABand.Side == 2 ? QPointF(1, 0)
                                        : QPointF(0, -1);
  FPainter.setPen(Pen(axis.AxisLine));
  FPainter.drawLine(start, end);
  const double tick = Px(1.2);
  for (const double f : ABand.Ticks) {
    // The tolerance keeps end ticks that rounding has pushed slightly past 0 or 1.
    if (!(f >= -1e-6 && f <= 1 + 1e-6)) continue;
    const QPointF at = OnSide(ABand.Side, f) + shift;
    FPainter.drawLine(at - out * (axis.MajorTicks.Contains(catInside) ? tick : 0),
                      at + out * (axis.MajorTicks.Contains(catOutside) ? tick : 0));
  }
  double reach = Px(2);
  if (axis.ShowLabels && !ABand.Texts.empty()) {
    // Every k-th text where they would run into each other.
    const double room = (vertical ? FMap.Area.height() : FMap.Area.width()) / double(ABand.Texts.size());
    // The space a label needs along the axis: its height on a vertical axis or when turned,
    // otherwise its width and a gap.
    double need = 0;
    for (const std::string& text : ABand.Texts) {
      const QSizeF size = TextSize(text, axis.LabelFont);
      need = std::max(need, vertical || axis.LabelRotation != 0 ? size.height() : size.width() + Px(1));
    }
    // With 20 of room per text and 45 needed, the quotient 2.25 rounds up to 3 and every third
    // text is drawn. The limits keep the step at 1 or more, without which the loop would not
    // advance.
    const size_t every = room > 0 ? size_t(std::clamp(std::ceil(need / room), 1.0, 1e6)) : 1;
    const Qt::Alignment align = ABand.Side == 0   ? Qt::AlignRight
                                : ABand.Side == 2 ? Qt::AlignLeft
                                : ABand.Side == 1 ? Qt::AlignTop
                                                  : Qt::AlignBottom;
    for (size_t i = 0; i < ABand.Texts.size(); i += every) {
      const QPointF at = OnSide(ABand.Side, ABand.TextAt[i]) + shift + out * reach;
      // A turned text is aligned by its right end, so that it ends at its tick.
      if (axis.LabelRotation != 0 && !vertical)
        DrawText(ABand.Texts[i], axis.LabelFont, at, Qt::AlignRight | Qt::AlignVCenter, axis.LabelRotation);
      else
        DrawText(ABand.Texts[i], axis.LabelFont, at,
                 align | (vertical ? Qt::AlignVCenter : Qt::AlignHCenter));
    }
    // The band's thickness less the title's part is where the labels end, and the title starts
    // there.
    reach = BandThickness(ABand) -
            (axis.Title.Caption.empty() ? 0 : TextSize(axis.Title.Caption, axis.Title.Font).height() + Px(1));
  }
  if (!axis.Title.GetVisible() || axis.Title.Caption.empty()) return;
  const double height = TextSize(axis.Title.Caption, axis.Title.Font).height();
  // The inset is not added here, so the title stays beside the plot area even when the axis itself
  // crosses inside it.
  const QPointF middle = OnSide(ABand.Side, 0.5) + out * (reach + height / 2);
  DrawText(axis.Title.Caption, axis.Title.Font, middle, Qt::AlignCenter,
           vertical ? (ABand.Side == 0 ? 90 : -90) : 0);
}

}  // namespace celvane
