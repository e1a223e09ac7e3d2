// The error bars of the series drawn over axes: a line along the value axis
// (or the x axis of scatter charts) from a point's value less its minus part
// to its value plus its plus part, with a cap across each end.
#include <algorithm>
#include <cmath>

#include "controls/chartpainter_drawing.h"

namespace celvane {

namespace {

constexpr double kNoErrorValue = std::numeric_limits<double>::quiet_NaN();
// Half the length of a cap, in millimetres.
constexpr double kHalfCap = 1.0;

// An end far outside the plot area is drawn a little past it (where the clip cuts it off);
// one without a place on the axis (at or below 0 on a logarithmic axis) lies before its start.
double HeldEnd(const TsChartAxisScale& AScale, double AValue) {
  const double f = AScale.Fraction(AValue);
  if (!std::isfinite(f)) return AScale.Inverted ? 1.5 : -0.5;
  return std::clamp(f, -0.5, 1.5);
}

}  // namespace

void TsChartDrawing::ReadErrorCells() {
  FErrorCells.assign(size_t(FChart.Series.Count()), {});
  for (int32_t i = 0; i < FChart.Series.Count(); ++i) {
    const TsChartSeries& series = *FChart.Series.GetItem(i);
    size_t slot = 0;
    for (const TsChartErrorBars* bars : {&series.XErrorBars, &series.YErrorBars}) {
      const bool cells = bars->Kind == cebkCellRange && bars->GetVisible();
      for (const TsChartRange* range : {&bars->RangePos, &bars->RangeNeg}) {
        if (cells) FErrorCells[size_t(i)][slot] = ReadChartRangeNumbers(FChart, *range);
        ++slot;
      }
    }
  }
}

void TsChartDrawing::ErrorSizes(int32_t ASeries, bool AX, int32_t APoint, double AValue, double& AMinus,
                                double& APlus) const {
  const TsChartSeries& series = *FChart.Series.GetItem(ASeries);
  const TsChartErrorBars& bars = AX ? series.XErrorBars : series.YErrorBars;
  AMinus = APlus = kNoErrorValue;
  // A percent stacked chart draws shares, which error bars in the cells' units do not fit.
  if (!AX && FChart.StackMode == csmPercentStacked && !ChartSeriesIsXY(series)) return;
  for (int32_t side = 0; side < 2; ++side) {
    if (!bars.GetShow(side)) continue;
    double size = kNoErrorValue;
    if (bars.Kind == cebkConstant) size = bars.GetValue(side);
    if (bars.Kind == cebkPercentage) size = std::abs(AValue) * bars.GetValue(side) / 100;
    if (bars.Kind == cebkCellRange) {
      const std::vector<double>& cells = FErrorCells[size_t(ASeries)][size_t((AX ? 0 : 2) + side)];
      if (APoint >= 0 && size_t(APoint) < cells.size()) size = cells[size_t(APoint)];
    }
    (side == 0 ? APlus : AMinus) = size;
  }
}

void TsChartDrawing::TakeErrorExtremes(int32_t ASeries, bool AX, int32_t APoint, double AValue, double AAt,
                                       double& AMin, double& AMax) const {
  if (!std::isfinite(AAt)) return;
  double minus = 0, plus = 0;
  ErrorSizes(ASeries, AX, APoint, AValue, minus, plus);
  for (const double end : {AAt - minus, AAt + plus}) {
    if (!std::isfinite(end)) continue;
    AMin = std::isfinite(AMin) ? std::min(AMin, end) : end;
    AMax = std::isfinite(AMax) ? std::max(AMax, end) : end;
  }
}

void TsChartDrawing::PaintPointErrors(int32_t ASeries, int32_t APoint, double AXFraction, double AY) {
  const TsChartSeries& series = *FChart.Series.GetItem(ASeries);
  const TsChartSeriesValues& values = FValues[size_t(ASeries)];
  if (!std::isfinite(AXFraction) || !std::isfinite(AY)) return;
  double minus = 0, plus = 0;
  if (series.YErrorBars.GetVisible()) {
    ErrorSizes(ASeries, false, APoint, values.Y[size_t(APoint)], minus, plus);
    DrawErrorBar(series.YErrorBars, AxisOf(series).Scale, false, AXFraction, AY, minus, plus);
  }
  if (!ChartSeriesIsXY(series) || !series.XErrorBars.GetVisible()) return;
  const double x = values.X.empty() ? APoint + 1 : values.X[size_t(APoint)];
  ErrorSizes(ASeries, true, APoint, x, minus, plus);
  DrawErrorBar(series.XErrorBars, FXScale, true, ValueFraction(series, AY), x, minus, plus);
}

void TsChartDrawing::DrawErrorBar(const TsChartErrorBars& ABars, const TsChartAxisScale& AScale, bool AAlongX,
                                  double AOther, double AValue, double AMinus, double APlus) {
  const bool low = std::isfinite(AMinus), high = std::isfinite(APlus);
  if (!std::isfinite(AOther) || !std::isfinite(AValue) || (!low && !high) || ABars.Line.IsNoLine()) return;
  const auto at = [&](double AEnd) {
    const double f = HeldEnd(AScale, AEnd);
    return AAlongX ? FMap.At(f, AOther) : FMap.At(AOther, f);
  };
  const QPointF from = low ? at(AValue - AMinus) : at(AValue);
  const QPointF to = high ? at(AValue + APlus) : at(AValue);
  FPainter.setPen(Pen(ABars.Line));
  FPainter.setBrush(Qt::NoBrush);
  FPainter.drawLine(from, to);
  if (!ABars.ShowEndCap) return;
  // Across the bar: along x on the screen for a bar that runs up it.
  const bool upright = AAlongX == FMap.Rotated;
  const QPointF across = upright ? QPointF(Px(kHalfCap), 0) : QPointF(0, Px(kHalfCap));
  if (low) FPainter.drawLine(from - across, from + across);
  if (high) FPainter.drawLine(to - across, to + across);
}

}  // namespace celvane
