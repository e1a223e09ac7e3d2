#pragma once
// Draws a chart of the model onto any QPainter, into a given rectangle: the
// grid paints the charts over its cells with it, and a printed page can take
// it as it is. The values are read from the cells at each call.
#include <QPainter>
#include <QRectF>
#include <cstdint>
#include <string>
#include <vector>

#include "model/chart/dozChart.h"

namespace celvane {

// What one call drew, for a caller that places things beside it and for tests.
struct TsChartPaintReport {
  struct TAxis {
    bool Shown = false;
    double Min = 0;
    double Max = 0;
    QLineF Line;  // where the axis was drawn
  };
  // The points drawn of each series, in the chart's order (a gap is no point).
  std::vector<int32_t> PlottedPoints;
  std::vector<std::string> LegendEntries;
  // The label of each trendline that shows its equation or R², its lines joined by "\n".
  std::vector<std::string> TrendLabels;
  QRectF PlotArea;
  QRectF Legend;  // empty without a legend
  TAxis X;        // the category axis, or the x axis of scatter and bubble charts
  TAxis Y;        // the value axis (the radius of a radar chart)
  TAxis Y2;       // the secondary value axis

  int32_t SeriesCount() const { return static_cast<int32_t>(PlottedPoints.size()); }
};

// APixelsPerMillimetre gives fonts, lines and symbols their size on the device
// (the grid's pixels per millimetre at its zoom).
TsChartPaintReport PaintChart(QPainter& APainter, const TsChart& AChart, const QRectF& ARect,
                              double APixelsPerMillimetre);

}  // namespace celvane
