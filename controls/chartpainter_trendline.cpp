// The trendlines of the series drawn over axes: the curve fitted through the
// series' points over its x range widened by the forecasts (the categories
// count 1, 2, 3 ... as x), and a label with its equation and R² near the
// curve's end where the file asks for them.
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <limits>

#include "controls/chartpainter_drawing.h"
#include "controls/ctrlstrings.h"

namespace celvane {

namespace {

constexpr double kNoTrendPlace = std::numeric_limits<double>::quiet_NaN();
// Steps along the curve, enough for the bends of a polynomial of degree 6.
constexpr int32_t kTrendSteps = 240;
// A value far outside the plot area is drawn this far past it at most (where the clip cuts it off).
constexpr double kTrendReach = 4;
constexpr const char* kTrendMinus = "\u2212";
constexpr const char* kTrendSuperscripts[] = {"",       "",       "\u00B2", "\u00B3", "\u2074",
                                              "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};

// A line the file gave: anything but the model's default line.
bool TrendLineGiven(const TsChartLine& ALine) {
  const TsChartLine unset;
  return ALine.Style != unset.Style || ALine.Width != unset.Width || !(ALine.Color == unset.Color);
}

// A label's fill the file gave: anything but the model's default, which the peers draw as none.
bool TrendFillGiven(const TsChartFill& AFill) {
  const TsChartFill unset = TsTrendlineEquation().Fill;
  return AFill.Style != unset.Style || !(AFill.Color == unset.Color) || AFill.Gradient != unset.Gradient ||
         AFill.Hatch != unset.Hatch || AFill.Image != unset.Image;
}

}  // namespace

bool TsChartDrawing::DrawsTrendline(const TsChartSeries& ASeries) const {
  if (!ASeries.TrendlineAllowed || ASeries.Trendline.TrendlineType == tltNone || Stacks(ASeries))
    return false;
  if (dynamic_cast<const TsBubbleSeries*>(&ASeries)) return false;
  const TsChartType kind = ASeries.GetChartType();
  return ChartSeriesIsXY(ASeries) || kind == ctBar || kind == ctLine;
}

void TsChartDrawing::PaintTrendlines() {
  FTrendLabels.clear();
  for (int32_t i = 0; i < FChart.Series.Count(); ++i) {
    const TsChartSeries& series = *FChart.Series.GetItem(i);
    if (DrawsTrendline(series)) PaintTrendline(series, i);
  }
}

// The series' colour and half its line's width (a bar's default width) where the file gives no line.
QPen TsChartDrawing::TrendPen(const TsChartSeries& ASeries) const {
  const TsChartTrendline& trend = ASeries.Trendline;
  if (TrendLineGiven(trend.Line)) return Pen(trend.Line);
  const bool bars = ASeries.GetChartType() == ctBar && !ChartSeriesIsXY(ASeries);
  const TsChartColor color =
      bars && ASeries.Fill.Style != cfsNoFill ? ASeries.Fill.Color : ASeries.Line.Color;
  const float width = bars ? DefaultChartLineWidth : std::max(ASeries.Line.Width / 2, 0.1f);
  return Pen(TsChartLine(color, width));
}

void TsChartDrawing::PaintTrendline(const TsChartSeries& ASeries, int32_t AIndex) {
  const TsChartSeriesValues& values = FValues[size_t(AIndex)];
  const TsChartTrendline& trend = ASeries.Trendline;
  const bool xy = ChartSeriesIsXY(ASeries);
  std::vector<double> xs;
  double lo = kNoTrendPlace, hi = kNoTrendPlace;
  for (int32_t p = 0; p < values.Count(); ++p) {
    xs.push_back(xy && size_t(p) < values.X.size() ? values.X[size_t(p)] : p + 1);
    if (!std::isfinite(xs.back()) || !std::isfinite(values.Y[size_t(p)])) continue;
    lo = std::isfinite(lo) ? std::min(lo, xs.back()) : xs.back();
    hi = std::isfinite(hi) ? std::max(hi, xs.back()) : xs.back();
  }
  const TsTrendFit fit = FitTrendline(trend, xs, values.Y);
  if (!fit.Valid() || !std::isfinite(lo)) return;
  lo -= std::clamp(trend.ExtrapolateBackward, 0.0, 1e12);
  hi += std::clamp(trend.ExtrapolateForward, 0.0, 1e12);
  // Even steps along the x axis as drawn, which a logarithmic one takes in ratios.
  const bool ratios = xy && FXScale.Logarithmic && lo > 0;
  QPainterPath path;
  bool open = false;
  std::vector<QPointF> drawn;
  for (int32_t k = 0; k <= kTrendSteps; ++k) {
    const double t = double(k) / kTrendSteps;
    const double x = ratios ? lo * std::pow(hi / lo, t) : lo + (hi - lo) * t;
    const double along = xy ? FXScale.Fraction(x) : CategoryFraction(x - 0.5);
    const double up = ValueFraction(ASeries, fit.ValueAt(x));
    if (!std::isfinite(along) || !std::isfinite(up)) {
      open = false;
      continue;
    }
    const QPointF at = FMap.At(along, std::clamp(up, -kTrendReach, 1 + kTrendReach));
    if (open)
      path.lineTo(at);
    else
      path.moveTo(at);
    open = true;
    drawn.push_back(at);
  }
  if (drawn.empty()) return;
  FPainter.setPen(TrendPen(ASeries));
  FPainter.setBrush(Qt::NoBrush);
  FPainter.drawPath(path);
  TTrendLabel label;
  label.Look = &trend.Equation;
  if (trend.DisplayEquation) label.Lines.push_back(TrendEquationText(trend, fit));
  if (trend.DisplayRSquare)
    label.Lines.push_back(rsTrendlineRSquare + NumberText(fit.RSquare, trend.Equation.NumberFormat));
  if (label.Lines.empty()) return;
  label.End = drawn.back();
  label.Rising = drawn.size() < 2 || drawn.back().y() <= drawn[drawn.size() - 2].y();
  FTrendLabels.push_back(std::move(label));
}

// As the peers write it: "f(x) = 2 x² − 0.5 x + 1", "f(x) = 3 exp( 0.2 x )", "f(x) = 1.5 ln(x) + 2",
// "f(x) = 4 x^1.5", leaving out the terms of 0 and the factors of 1.
std::string TsChartDrawing::TrendEquationText(const TsChartTrendline& ATrend, const TsTrendFit& AFit) const {
  const TsTrendlineEquation& look = ATrend.Equation;
  const std::string& x = look.XName;
  const auto number = [&](double AValue) { return NumberText(AValue, look.NumberFormat); };
  // Each term's coefficient and what it multiplies ("" for a constant).
  std::vector<std::pair<double, std::string>> terms;
  switch (AFit.Type) {
    case tltLogarithmic:
      terms = {{AFit.C[1], "ln(" + x + ")"}, {AFit.C[0], ""}};
      break;
    case tltExponential: {
      const double rate = AFit.C[1];
      const std::string exponent = (rate < 0 ? std::string(kTrendMinus) + " " : "") + number(std::abs(rate));
      terms = {{AFit.C[0], "exp( " + exponent + " " + x + " )"}};
      break;
    }
    case tltPower:
      terms = {{AFit.C[0], x + "^" + number(AFit.C[1])}};
      break;
    default:
      for (size_t k = AFit.C.size(); k-- > 1;)
        terms.emplace_back(AFit.C[k], x + (k < std::size(kTrendSuperscripts) ? kTrendSuperscripts[k] : ""));
      terms.emplace_back(AFit.C[0], "");
      break;
  }
  std::string text;
  for (const auto& [coefficient, what] : terms) {
    if (coefficient == 0) continue;
    const std::string size = number(std::abs(coefficient));
    const std::string body = size == "1" && !what.empty() ? what : what.empty() ? size : size + " " + what;
    if (text.empty())
      text = (coefficient < 0 ? std::string(kTrendMinus) + " " : "") + body;
    else
      text += (coefficient < 0 ? std::string(" ") + kTrendMinus + " " : " + ") + body;
  }
  return look.YName + " = " + (text.empty() ? number(0) : text);
}

// At the place the file gives from the chart's corner, else beside the curve's end inside the plot
// area: above it where the curve rises there, below it where it falls. The lines start on the left.
void TsChartDrawing::PaintTrendLabels() {
  for (const TTrendLabel& label : FTrendLabels) {
    const TsTrendlineEquation& look = *label.Look;
    double width = 0, height = 0;
    for (const std::string& line : label.Lines) {
      const QSizeF size = TextSize(line, look.Font);
      width = std::max(width, size.width());
      height += size.height();
    }
    QRectF box(0, 0, width + Px(1.5), height + Px(0.5));
    if (!look.IsDefaultPosition()) {
      box.moveTopLeft(FBounds.topLeft() + QPointF(Px(look.Left), Px(look.Top)));
    } else {
      box.moveRight(label.End.x());
      if (label.Rising)
        box.moveBottom(label.End.y() - Px(1));
      else
        box.moveTop(label.End.y() + Px(1));
      const QRectF& area = FMap.Area;
      box.moveLeft(std::clamp(box.left(), area.left(), std::max(area.left(), area.right() - box.width())));
      box.moveTop(std::clamp(box.top(), area.top(), std::max(area.top(), area.bottom() - box.height())));
    }
    FPainter.setPen(Pen(look.Border));
    FPainter.setBrush(TrendFillGiven(look.Fill) ? Brush(look.Fill, box) : QBrush(Qt::NoBrush));
    FPainter.drawRect(box);
    double y = box.top() + Px(0.25);
    std::string joined;
    for (const std::string& line : label.Lines) {
      const double h = TextSize(line, look.Font).height();
      DrawText(line, look.Font, QPointF(box.left() + Px(0.75), y + h / 2), Qt::AlignLeft | Qt::AlignVCenter);
      y += h;
      joined += (joined.empty() ? "" : "\n") + line;
    }
    FReport.TrendLabels.push_back(joined);
  }
}

}  // namespace celvane
