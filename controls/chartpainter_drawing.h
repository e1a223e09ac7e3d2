#pragma once
// The drawing of one chart by PaintChart (controls/dozChartPainter.h), shared
// by its files: the frame, titles and legend with the pens, brushes and texts
// of the model (chartpainter.cpp); axes, bars, lines, areas, points and
// candles (chartpainter_axes.cpp, chartpainter_series.cpp); pies, rings and
// radars (chartpainter_round.cpp); error bars and trendlines
// (chartpainter_errorbars.cpp, chartpainter_trendline.cpp).
#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "controls/dozChartPainter.h"
#include "model/chart/dozChartData.h"
#include "model/chart/dozChartTrend.h"

namespace celvane {

// A data label without a share of a whole.
inline constexpr double kChartNoShare = std::numeric_limits<double>::quiet_NaN();

class TsChartDrawing {
 public:
  TsChartDrawing(QPainter& APainter, const TsChart& AChart, double APixelsPerMillimetre);
  TsChartPaintReport Paint(const QRectF& ARect);

 private:
  // One value axis and the series drawn against it.
  struct TValueAxis {
    const TsChartAxis* Axis = nullptr;
    TsChartAxisScale Scale;
    bool Used = false;
  };
  // Where a category or an x value and a value of an axis lie in the plot area.
  struct TPlotMap {
    QRectF Area;
    bool Rotated = false;  // categories up the side, values along the bottom
    QPointF At(double ACategoryFraction, double AValueFraction) const;
  };

  // ---- model to Qt (chartpainter.cpp)
  double Px(double AMillimetres) const { return AMillimetres * FPx; }
  QColor Color(const TsChartColor& AColor) const;
  QPen Pen(const TsChartLine& ALine) const;
  QBrush Brush(const TsChartFill& AFill, const QRectF& ABounds) const;
  QBrush PatternBrush(const TsChartFill& AFill) const;
  QBrush ImageBrush(const TsChartFill& AFill) const;
  QFont Font(const TsFont& AFont) const;
  QSizeF TextSize(const std::string& AText, const TsFont& AFont) const;
  // The text's box centred on APoint, or with the side AAlign names on it, turned by ADegrees.
  void DrawText(const std::string& AText, const TsFont& AFont, const QPointF& APoint,
                Qt::Alignment AAlign = Qt::AlignCenter, double ADegrees = 0);
  void FillRect(const TsChartFillElement& AElement, const QRectF& ARect);
  void PaintTitles(QRectF& ARest);
  void PaintLegend(QRectF& ARest);
  void DrawLegendKey(int32_t AEntry, const QRectF& AKey);
  std::string NumberText(double AValue, const std::string& AFormat) const;
  // The style a point takes in place of its series' fill and line.
  const TsChartDataPointStyle* PointStyle(const TsChartSeries& ASeries, int32_t APoint) const;
  QBrush PointBrush(const TsChartSeries& ASeries, int32_t APoint, const QRectF& ABounds) const;
  QPen PointPen(const TsChartSeries& ASeries, int32_t APoint) const;
  std::string DataLabelText(const TsChartSeries& ASeries, int32_t APoint, double AValue, double AShare) const;
  void DrawDataLabel(const TsChartSeries& ASeries, const std::string& AText, const QPointF& APoint,
                     Qt::Alignment AAlign);
  void DrawSymbol(const TsCustomLineSeries& ASeries, const QPointF& ACentre);

  // ---- axes (chartpainter_axes.cpp)
  // What an axis shows along one side of the plot area: 0 left, 1 bottom, 2 right, 3 top.
  struct TAxisBand {
    const TsChartAxis* Axis = nullptr;
    int32_t Side = 1;
    std::vector<double> Ticks;   // fractions along the side
    std::vector<double> TextAt;  // where each text stands
    std::vector<std::string> Texts;
    std::vector<double> Minor;
    TsChartPaintReport::TAxis* Report = nullptr;
    double Min = 0;
    double Max = 0;
    // Where the axis crosses the one across it, as a fraction of the plot area from its side:
    // 0 on that side's edge; the line, ticks and texts stand there.
    double Inset = 0;
  };
  void PaintCartesian(const QRectF& ARest);
  void ScaleValueAxes();
  void StackValues();
  void ValueExtent(bool ASecondary, double& AMin, double& AMax, bool& AWithZero) const;
  TAxisBand ValueBand(const TsChartAxis& AAxis, const TsChartAxisScale& AScale, int32_t ASide,
                      TsChartPaintReport::TAxis& AReport, bool APercent) const;
  TAxisBand CategoryBand();
  double BandThickness(const TAxisBand& ABand) const;
  QPointF OnSide(int32_t ASide, double AFraction) const;
  // Where AAxis crosses the axis across it, as a fraction of the plot area along that axis (from
  // the left or the bottom): the x or category axis for a value axis (AAlongX), else the primary
  // value axis.
  double CrossingFraction(const TsChartAxis& AAxis, bool AAlongX) const;
  // The band's side and inset for the crossing fraction ACross, between ANearSide (crossing at 0)
  // and the side across from it.
  static void PlaceBand(TAxisBand& ABand, int32_t ANearSide, double ACross);
  void PaintGridLines(const TAxisBand& ABand);
  void PaintBand(const TAxisBand& ABand);
  double CategoryFraction(double ASlot) const;
  double ValueFraction(const TsChartSeries& ASeries, double AValue) const;
  const TValueAxis& AxisOf(const TsChartSeries& ASeries) const;

  // ---- series over axes (chartpainter_series.cpp)
  void PaintBars();
  void PaintAreas();
  void PaintLines();
  void PaintPoints(const TsCustomLineSeries& ASeries, int32_t AIndex);
  void PaintStock(const TsStockSeries& ASeries, int32_t AIndex);
  void PaintPolyline(const TsCustomLineSeries& ASeries, const std::vector<QPointF>& APoints,
                     const std::vector<bool>& AGaps);
  // The value of a point as drawn: its sum with the series before it when stacked, a
  // share of the category's sum in percent.
  double StackedValue(int32_t ASeries, int32_t APoint, bool ABase) const;
  std::vector<std::vector<double>> FStackBase;  // per series and point, where stacked
  std::vector<std::vector<double>> FStackTop;
  bool Stacks(const TsChartSeries& ASeries) const;

  // ---- error bars (chartpainter_errorbars.cpp)
  void ReadErrorCells();
  // How far the series' x or y error bars reach below and above a point of the value AValue;
  // NaN on a side they do not show.
  void ErrorSizes(int32_t ASeries, bool AX, int32_t APoint, double AValue, double& AMinus,
                  double& APlus) const;
  // Widens AMin .. AMax to the ends of a point's error bars drawn from AAt.
  void TakeErrorExtremes(int32_t ASeries, bool AX, int32_t APoint, double AValue, double AAt, double& AMin,
                         double& AMax) const;
  // The point's error bars from where it is drawn: AXFraction along the category or x axis, at
  // the value AY (the top of its stack when stacked).
  void PaintPointErrors(int32_t ASeries, int32_t APoint, double AXFraction, double AY);
  // A line along AScale's axis (the x axis when AAlongX) from AValue - AMinus to AValue + APlus
  // at AOther along the other axis, capped at each end shown.
  void DrawErrorBar(const TsChartErrorBars& ABars, const TsChartAxisScale& AScale, bool AAlongX,
                    double AOther, double AValue, double AMinus, double APlus);
  // Per series the cells of its error bars' ranges: x plus, x minus, y plus, y minus.
  std::vector<std::array<std::vector<double>, 4>> FErrorCells;

  // ---- trendlines (chartpainter_trendline.cpp)
  // The equation and R² of a trendline, drawn over the axes once every curve is drawn.
  struct TTrendLabel {
    const TsTrendlineEquation* Look = nullptr;
    std::vector<std::string> Lines;
    QPointF End;  // the curve's end
    bool Rising = true;
  };
  bool DrawsTrendline(const TsChartSeries& ASeries) const;
  void PaintTrendlines();
  void PaintTrendline(const TsChartSeries& ASeries, int32_t AIndex);
  QPen TrendPen(const TsChartSeries& ASeries) const;
  std::string TrendEquationText(const TsChartTrendline& ATrend, const TsTrendFit& AFit) const;
  void PaintTrendLabels();
  std::vector<TTrendLabel> FTrendLabels;

  // ---- round charts (chartpainter_round.cpp)
  void PaintPie(const QRectF& ARest);
  void PaintRing(const TsPieSeries& ASeries, int32_t AIndex, const QRectF& ABox, double AInner,
                 double AOuter);
  void PaintRadar(const QRectF& ARest);
  void PaintRadarWeb(const QPointF& ACentre, double ARadius, int32_t ACount);

  QPainter& FPainter;
  const TsChart& FChart;
  double FPx;
  QRectF FBounds;  // the whole chart
  std::vector<TsChartSeriesValues> FValues;
  int32_t FCategories = 0;
  TPlotMap FMap;
  TValueAxis FY;
  TValueAxis FY2;
  TsChartAxisScale FXScale;  // the x values of scatter and bubble charts
  bool FXY = false;
  std::vector<TAxisBand> FBands;
  TsChartPaintReport FReport;
};

// The series' kind as drawn over axes.
bool ChartSeriesIsXY(const TsChartSeries& ASeries);

}  // namespace celvane
