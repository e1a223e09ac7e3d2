// Every kind of chart the model holds, drawn by the painter the grid uses:
// what each drawing shows (series, points, axis limits, legend entries), a
// few of its pixels, and the values read anew from the cells at each drawing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "controls/dozCanvas.h"
#include "controls/dozChartPainter.h"
#include "tests/support/ChartCases.h"

namespace celvane {
namespace {

using testing::ChartCases;
using testing::TChartCase;

constexpr double kScreenPixelsPerMillimetre = 96 / 25.4;
constexpr TsColor kPlotBackground = 0xFAFAFA;  // every case's plot area

struct TDrawn {
  QImage Image;
  TsChartPaintReport Report;
};

TDrawn Draw(const TsChart& AChart, int AWidth = 640, int AHeight = 480) {
  TDrawn drawn{QImage(AWidth, AHeight, QImage::Format_RGB32), {}};
  drawn.Image.fill(Qt::white);
  QPainter painter(&drawn.Image);
  drawn.Report = PaintChart(painter, AChart, QRectF(0, 0, AWidth, AHeight), kScreenPixelsPerMillimetre);
  return drawn;
}

// AOver seen through AColor of the opacity AAlpha.
TsColor Blend(TsColor AColor, TsColor AOver, double AAlpha) {
  TsColor result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double c = ((AColor >> shift) & 0xFF) * AAlpha + ((AOver >> shift) & 0xFF) * (1 - AAlpha);
    result |= TsColor(std::lround(c)) << shift;
  }
  return result;
}

bool Near(QRgb APixel, TsColor AColor, int ATolerance = 12) {
  const QColor want = ToQColor(AColor);
  return std::abs(qRed(APixel) - want.red()) <= ATolerance &&
         std::abs(qGreen(APixel) - want.green()) <= ATolerance &&
         std::abs(qBlue(APixel) - want.blue()) <= ATolerance;
}

int PixelsNear(const QImage& AImage, const QRectF& AArea, TsColor AColor) {
  int count = 0;
  const QRect area = AArea.toAlignedRect().intersected(AImage.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) count += Near(AImage.pixel(x, y), AColor);
  return count;
}

// What each case's data and settings make the drawing show, worked out from the case by hand.
struct TExpectedChart {
  const char* Case;
  std::vector<int32_t> Points;
  std::vector<std::string> Legend;
  // The value axis reaches at least from Low to High; where the case fixes its limits, exactly.
  double Low, High;
  bool Fixed;
  TsColor Probe;  // a colour of the first series, as drawn over the plot area
};

const TExpectedChart kExpected[] = {
    {"Area", {4, 4}, {"North", "South"}, 0, 1, true, Blend(0x3060C0, kPlotBackground, 0.75)},
    {"Bar", {4, 4}, {"Plan", "Actual"}, 0, 70, true, 0x206020},
    {"BarLineSecondaryAxis", {4, 4}, {"Revenue", "Margin"}, 0, 160, true, 0x4080C0},
    {"ColumnStacked", {4, 4}, {"Gas", "Power"}, -10, 60, false, 0x2080E0},
    {"Line", {5, 5}, {"Visits", "Orders"}, 10, 100000, true, 0x2050A0},
    {"Scatter", {6}, {"y"}, 0, 40, true, 0x208040},
    {"ScatterLines", {5, 5}, {"Up", "Down"}, 1, 9, false, 0x2050C0},
    {"Bubble", {4}, {"size"}, 0, 40, true, Blend(0xC06020, kPlotBackground, 0.5)},
    {"Pie", {4}, {"Apples", "Pears", "Plums", "Cherries"}, 0, 0, true, 0xC02020},
    {"Doughnut", {3}, {"Shop", "Web", "Phone"}, 0, 0, true, 0x208080},
    {"Radar", {5, 5}, {"Anna", "Ben"}, 0, 5, true, 0x2060C0},
    {"FilledRadar", {4, 4}, {"2023", "2024"}, 0, 10, true, 0x806000},
    {"Stock", {5}, {"Close"}, 8, 16, true, 0xC04040},
};

const TExpectedChart& ExpectedFor(const std::string& AName) {
  for (const TExpectedChart& e : kExpected)
    if (AName == e.Case) return e;
  ADD_FAILURE() << "no expectation for the chart case " << AName;
  return kExpected[0];
}

class ChartPainting : public ::testing::TestWithParam<TChartCase> {};

TEST_P(ChartPainting, ShowsItsSeriesAxisAndLegend) {
  TsWorkbook book;
  GetParam().Fill(book);
  const TExpectedChart& want = ExpectedFor(GetParam().Name);
  const TDrawn drawn = Draw(*book.GetChartByIndex(0));
  const TsChartPaintReport& report = drawn.Report;
  EXPECT_EQ(report.PlottedPoints, want.Points);
  EXPECT_EQ(report.LegendEntries, want.Legend);
  EXPECT_FALSE(report.Legend.isEmpty());
  const bool round = want.High == 0;
  EXPECT_EQ(report.Y.Shown, !round);
  if (!round && want.Fixed) {
    EXPECT_DOUBLE_EQ(report.Y.Min, want.Low);
    EXPECT_DOUBLE_EQ(report.Y.Max, want.High);
  } else if (!round) {
    EXPECT_LE(report.Y.Min, want.Low);
    EXPECT_GE(report.Y.Max, want.High);
    EXPECT_LT(report.Y.Max - report.Y.Min, 2 * (want.High - want.Low));
  }
  ASSERT_FALSE(report.PlotArea.isEmpty());
  EXPECT_TRUE(drawn.Image.rect().contains(report.PlotArea.toAlignedRect()));
  EXPECT_GT(PixelsNear(drawn.Image, report.PlotArea, want.Probe), 20) << "probe colour missing";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ChartPainting, ::testing::ValuesIn(ChartCases()),
                         [](const ::testing::TestParamInfo<TChartCase>& AInfo) { return AInfo.param.Name; });

TEST(ChartPainting, EveryCaseHasAnExpectation) {
  for (const TChartCase& c : ChartCases()) ExpectedFor(c.Name);
}

// The sides the axes stand on: turned bars have their categories up the left, a secondary
// value axis stands on the right, scatter charts have a value axis for x with its own limits.
TEST(ChartPainting, AxesStandWhereTheChartPutsThem) {
  const auto drawCase = [](const char* AName) {
    TsWorkbook book;
    for (const TChartCase& c : ChartCases())
      if (std::string(c.Name) == AName) c.Fill(book);
    return Draw(*book.GetChartByIndex(0)).Report;
  };
  const TsChartPaintReport bars = drawCase("Bar");
  EXPECT_DOUBLE_EQ(bars.X.Line.dx(), 0);
  EXPECT_DOUBLE_EQ(bars.Y.Line.dy(), 0);
  const TsChartPaintReport twoAxes = drawCase("BarLineSecondaryAxis");
  ASSERT_TRUE(twoAxes.Y2.Shown);
  EXPECT_DOUBLE_EQ(twoAxes.Y2.Min, 0);
  EXPECT_DOUBLE_EQ(twoAxes.Y2.Max, 0.3);
  EXPECT_NEAR(twoAxes.Y2.Line.x1(), twoAxes.PlotArea.right(), 0.5);
  EXPECT_NEAR(twoAxes.Y.Line.x1(), twoAxes.PlotArea.left(), 0.5);
  const TsChartPaintReport scatter = drawCase("Scatter");
  EXPECT_DOUBLE_EQ(scatter.X.Min, 0);
  EXPECT_DOUBLE_EQ(scatter.X.Max, 7);
  EXPECT_FALSE(drawCase("Pie").X.Shown);
}

// Stacked columns: each segment from the top of the one below, a negative value below 0; the
// chart reads its cells at each drawing, so a changed cell shows at once.
TEST(ChartPainting, StackedColumnsFollowTheirCells) {
  TsWorkbook book;
  testing::chartcases::ColumnStackedChart(book);
  const TsChart& chart = *book.GetChartByIndex(0);
  TsWorksheet* data = book.GetWorksheetByName("Data");
  const auto at = [](const TsChartPaintReport& AReport, int32_t ACategory, double AValue) {
    const QRectF& a = AReport.PlotArea;
    // Off the middle of the column, where its value label stands.
    const double x = a.left() + a.width() * (ACategory + 0.7) / 4;
    const double y = a.bottom() - a.height() * (AValue - AReport.Y.Min) / (AReport.Y.Max - AReport.Y.Min);
    return QPoint(int(x), int(y));
  };
  constexpr TsColor gas = 0x2080E0, power = 0xE0A020;
  TDrawn drawn = Draw(chart);
  // Q2: gas 30, power 15 on it.
  EXPECT_TRUE(Near(drawn.Image.pixel(at(drawn.Report, 1, 20)), gas));
  EXPECT_TRUE(Near(drawn.Image.pixel(at(drawn.Report, 1, 40)), power));
  EXPECT_TRUE(Near(drawn.Image.pixel(at(drawn.Report, 1, 52)), kPlotBackground, 3));
  // Q3: gas -10 below the axis, power 25 from 0.
  EXPECT_TRUE(Near(drawn.Image.pixel(at(drawn.Report, 2, -5)), gas));
  EXPECT_TRUE(Near(drawn.Image.pixel(at(drawn.Report, 2, 15)), power));

  data->WriteNumber(2, 2, 25);  // Q2's power from 15 to 25: the column reaches 55
  drawn = Draw(chart);
  EXPECT_TRUE(Near(drawn.Image.pixel(at(drawn.Report, 1, 52)), power));
  data->WriteText(2, 1, "none");  // a text is no value: the gas segment goes, power stands on 0
  drawn = Draw(chart);
  EXPECT_EQ(drawn.Report.PlottedPoints, (std::vector<int32_t>{3, 4}));
  EXPECT_TRUE(Near(drawn.Image.pixel(at(drawn.Report, 1, 20)), power));
}

// An exploded slice leaves the pie's centre: the centre shows the slices that stay.
TEST(ChartPainting, APulledSliceLeavesTheCentre) {
  TsWorkbook book;
  testing::chartcases::PieChart(book);
  const TDrawn drawn = Draw(*book.GetChartByIndex(0));
  const QPointF centre = drawn.Report.PlotArea.center();
  EXPECT_EQ(drawn.Report.PlottedPoints, std::vector<int32_t>{4});
  EXPECT_FALSE(Near(drawn.Image.pixel(centre.toPoint()), 0xC02020));
  EXPECT_GT(PixelsNear(drawn.Image, drawn.Report.PlotArea, 0xC02020), 200);
}

// A range over a whole column reads the cells it holds, not a million positions.
TEST(ChartPainting, AWholeColumnRangeReadsItsCells) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  for (uint32_t r = 0; r < 3; ++r) sheet->WriteNumber(r, 0, r + 1);
  TsChart* chart = sheet->WriteChart(100, 60, 0, 2, 0, 0);
  auto* series = new TsLineSeries(chart);
  series->YRange.Row1 = 0;
  series->YRange.Col1 = series->YRange.Col2 = 0;
  series->YRange.Row2 = 1048575;
  const TDrawn drawn = Draw(*chart);
  EXPECT_EQ(drawn.Report.PlottedPoints, std::vector<int32_t>{3});
  EXPECT_EQ(drawn.Report.LegendEntries, std::vector<std::string>{"Series 1"});
}

// Error bars run along the value axis from value - minus to value + plus over the point, capped at
// their ends unless told not to; their sizes from cells follow the cells, and they widen the scale.
TEST(ChartPainting, ErrorBarsReachTheirSizes) {
  using testing::chartcases::Cells;
  using testing::chartcases::Line;
  TsWorkbook book;
  TsWorksheet* data = testing::chartcases::DataSheet(book, "Data", {"Label", "v", "plus", "minus"},
                                                     {"a", "b"}, {{10, 5, 3}, {20, 4, 2}});
  TsChart& chart = *data->WriteChart(120, 90, 1, 5, 2, 2);
  chart.YAxis.SetMin(0);
  chart.YAxis.SetMax(40);
  auto* series = testing::chartcases::AddSeries<TsBarSeries>(chart, "Data", 1, 2);
  series->Fill.SetSolid(ChartColor(0x4080C0));
  TsChartErrorBars& bars = series->YErrorBars;
  bars.Kind = cebkCellRange;
  bars.ShowPos = bars.ShowNeg = true;
  Cells(bars.RangePos, "Data", 1, 2, 2, 2);
  Cells(bars.RangeNeg, "Data", 1, 3, 2, 3);
  constexpr TsColor red = 0xC02020;
  bars.Line = Line(red, 0.6f);
  // Whether the error bars' colour shows around the value AValue of the second point, ADx
  // millimetres off the middle of its column.
  const auto redAt = [&](const TDrawn& ADrawn, double AValue, double ADx = 0) {
    const QRectF& a = ADrawn.Report.PlotArea;
    const double x = a.left() + a.width() * 0.75 + ADx * kScreenPixelsPerMillimetre;
    const double y = a.bottom() - a.height() * (AValue - ADrawn.Report.Y.Min) /
                                      (ADrawn.Report.Y.Max - ADrawn.Report.Y.Min);
    return PixelsNear(ADrawn.Image, QRectF(x - 1.5, y - 1.5, 3, 3), red) > 0;
  };
  TDrawn drawn = Draw(chart);
  EXPECT_TRUE(redAt(drawn, 23));       // past the column's end, up to 20 + 4
  EXPECT_FALSE(redAt(drawn, 26));      // beyond the plus end
  EXPECT_TRUE(redAt(drawn, 19));       // over the column, down to 20 - 2
  EXPECT_TRUE(redAt(drawn, 24, 0.8));  // the cap across the plus end
  EXPECT_FALSE(redAt(drawn, 22, 0.8));

  data->WriteNumber(2, 2, 12);  // the plus size in its cell: the bar reaches 32
  drawn = Draw(chart);
  EXPECT_TRUE(redAt(drawn, 30));
  bars.ShowEndCap = false;
  drawn = Draw(chart);
  EXPECT_TRUE(redAt(drawn, 30));
  EXPECT_FALSE(redAt(drawn, 32, 0.8));

  bars.Kind = cebkConstant;  // the same sizes at every point, 20 + 6 and 20 - 1
  bars.ValuePos = 6;
  bars.ValueNeg = 1;
  drawn = Draw(chart);
  EXPECT_TRUE(redAt(drawn, 25));
  EXPECT_FALSE(redAt(drawn, 28));
  bars.Kind = cebkPercentage;  // 50 % of 20 above, 10 % below
  bars.ValuePos = 50;
  bars.ValueNeg = 10;
  drawn = Draw(chart);
  EXPECT_TRUE(redAt(drawn, 29));
  EXPECT_FALSE(redAt(drawn, 32));
  chart.YAxis.SetMax(std::nan(""));  // the scale takes in the bar's end at 30
  EXPECT_GE(Draw(chart).Report.Y.Max, 30);

  bars.SetVisible(false);
  EXPECT_FALSE(redAt(Draw(chart), 22));
}

// A scatter chart's x error bars run along the x axis, here 20 % of x = 10 to each side.
TEST(ChartPainting, ScatterErrorBarsRunAlongX) {
  TsWorkbook book;
  TsWorksheet* data = testing::chartcases::DataSheet(book, "Data", {"x", "y"}, {}, {{10, 10}});
  TsChart& chart = *data->WriteChart(120, 90, 1, 5, 2, 2);
  for (TsChartAxis* axis : {&chart.XAxis, &chart.YAxis}) {
    axis->SetMin(0);
    axis->SetMax(20);
  }
  auto* series = new TsScatterSeries(&chart);
  testing::chartcases::Cells(series->XRange, "Data", 1, 1, 1, 1);
  testing::chartcases::Cells(series->YRange, "Data", 1, 2, 1, 2);
  series->ShowSymbols = false;
  TsChartErrorBars& bars = series->XErrorBars;
  bars.Kind = cebkPercentage;
  bars.ShowPos = bars.ShowNeg = true;
  bars.ValuePos = bars.ValueNeg = 20;
  constexpr TsColor red = 0xC02020;
  bars.Line = testing::chartcases::Line(red, 0.6f);
  const TDrawn drawn = Draw(chart);
  const QRectF& a = drawn.Report.PlotArea;
  // ADy millimetres above the place of AX, AY.
  const auto redAt = [&](double AX, double AY, double ADy = 0) {
    const QPointF at(a.left() + a.width() * AX / 20,
                     a.bottom() - a.height() * AY / 20 - ADy * kScreenPixelsPerMillimetre);
    return PixelsNear(drawn.Image, QRectF(at - QPointF(1.5, 1.5), QSizeF(3, 3)), red) > 0;
  };
  EXPECT_TRUE(redAt(8.5, 10));
  EXPECT_TRUE(redAt(11.5, 10));
  EXPECT_FALSE(redAt(13, 10));
  EXPECT_FALSE(redAt(10, 10, 2));   // no y error bars
  EXPECT_TRUE(redAt(12, 10, 0.8));  // the cap across the plus end
  EXPECT_FALSE(redAt(11, 10, 0.8));
}

// A value axis stands where it crosses the category axis: at its start, which is the right (the
// top of turned bars) when the categories run in reverse, at its end, or at a category; the
// category axis likewise on the value axis, at the top when the values run in reverse.
TEST(ChartPainting, AxesStandWhereTheyCross) {
  struct TCase {
    const char* Name;
    bool Rotated, Reversed, ValuesReversed;
    TsChartAxisPosition Crossing;
    double At;
    double ValueAxisAt;     // across the plot area from the left, or from the bottom for turned bars
    double CategoryAxisAt;  // from the bottom, or from the left for turned bars
  };
  const TCase cases[] = {
      {"Columns", false, false, false, capStart, 0, 0, 0},
      {"ColumnsReversed", false, true, false, capStart, 0, 1, 0},
      {"BarsReversed", true, true, false, capStart, 0, 1, 0},
      {"ReversedCrossingAtTheEnd", false, true, false, capEnd, 0, 0, 0},
      {"CrossingAtTheThirdCategory", false, false, false, capValue, 3, 0.5, 0},
      {"ValuesReversed", false, false, true, capStart, 0, 0, 1},
      {"BarsWithValuesReversed", true, false, true, capStart, 0, 0, 1},
  };
  for (const TCase& c : cases) {
    TsWorkbook book;
    TsWorksheet* data = testing::chartcases::DataSheet(
        book, "Data", {"Quarter", "v"}, testing::chartcases::kQuarters, {{10}, {20}, {30}, {40}});
    TsChart& chart = *data->WriteChart(120, 90, 1, 5, 2, 2);
    testing::chartcases::AddSeries<TsBarSeries>(chart, "Data", 1, 4);
    chart.RotatedAxes = c.Rotated;
    chart.XAxis.Inverted = c.Reversed;
    chart.YAxis.Inverted = c.ValuesReversed;
    chart.YAxis.Position = c.Crossing;
    chart.YAxis.PositionValue = c.At;
    const TsChartPaintReport report = Draw(chart).Report;
    const QRectF& a = report.PlotArea;
    ASSERT_FALSE(a.isEmpty()) << c.Name;
    // The axes' lines run across the plot area along the other axis.
    const auto across = [&](const QLineF& ALine, bool AFromLeft) {
      return AFromLeft ? (ALine.x1() - a.left()) / a.width() : (a.bottom() - ALine.y1()) / a.height();
    };
    EXPECT_NEAR(across(report.Y.Line, !c.Rotated), c.ValueAxisAt, 0.01) << c.Name;
    EXPECT_NEAR(across(report.X.Line, c.Rotated), c.CategoryAxisAt, 0.01) << c.Name;
    EXPECT_EQ(c.Rotated ? report.Y.Line.dy() : report.Y.Line.dx(), 0) << c.Name;
  }
}

// Trendlines: the fitted curve over the points' x range widened by the forecasts, in the line
// the file gives or else in the series' colour; the label shows the equation and R² asked for.
TEST(ChartPainting, ScatterTrendlineRunsOverItsForecasts) {
  TsWorkbook book;
  TsWorksheet* data =
      testing::chartcases::DataSheet(book, "Data", {"x", "y"}, {}, {{1, 3}, {2, 5}, {3, 7}, {4, 9}});
  TsChart& chart = *data->WriteChart(120, 90, 1, 5, 2, 2);
  chart.XAxis.SetMin(0);
  chart.XAxis.SetMax(10);
  chart.YAxis.SetMin(0);
  chart.YAxis.SetMax(20);
  auto* series = new TsScatterSeries(&chart);
  testing::chartcases::Cells(series->XRange, "Data", 1, 1, 4, 1);
  testing::chartcases::Cells(series->YRange, "Data", 1, 2, 4, 2);
  series->Line = testing::chartcases::Line(0x2040C0, 0.8f);
  TsChartTrendline& trend = series->Trendline;
  trend.TrendlineType = tltLinear;
  trend.ExtrapolateBackward = 0.5;
  trend.ExtrapolateForward = 2;
  constexpr TsColor red = 0xC02020;
  trend.Line = testing::chartcases::Line(red, 0.6f);
  // Whether AColor shows at the place of AX, AY.
  const auto shows = [](const TDrawn& ADrawn, double AX, double AY, TsColor AColor) {
    const QRectF& a = ADrawn.Report.PlotArea;
    const QPointF at(a.left() + a.width() * AX / 10, a.bottom() - a.height() * AY / 20);
    return PixelsNear(ADrawn.Image, QRectF(at - QPointF(1.5, 1.5), QSizeF(3, 3)), AColor) > 0;
  };
  TDrawn drawn = Draw(chart);
  EXPECT_TRUE(shows(drawn, 0.7, 2.4, red));  // back to x = 0.5
  EXPECT_TRUE(shows(drawn, 5.5, 12, red));   // forward to x = 6
  EXPECT_FALSE(shows(drawn, 0.2, 1.4, red));
  EXPECT_FALSE(shows(drawn, 7, 15, red));
  EXPECT_FALSE(shows(drawn, 5.5, 10, red));  // off the line
  EXPECT_TRUE(drawn.Report.TrendLabels.empty());

  trend.Line = TsChartLine();  // none in the file: the series' colour
  drawn = Draw(chart);
  EXPECT_TRUE(shows(drawn, 5.5, 12, 0x2040C0));
  EXPECT_FALSE(shows(drawn, 5.5, 12, red));

  trend.DisplayEquation = trend.DisplayRSquare = true;
  EXPECT_EQ(Draw(chart).Report.TrendLabels, std::vector<std::string>{"f(x) = 2 x + 1\nR² = 1"});
  trend.Equation.NumberFormat = "0.00";
  trend.DisplayEquation = false;
  EXPECT_EQ(Draw(chart).Report.TrendLabels, std::vector<std::string>{"R² = 1.00"});
  chart.XAxis.SetMax(std::nan(""));  // the x axis reaches the forecast's end at 6
  EXPECT_GE(Draw(chart).Report.X.Max, 6);
  trend.TrendlineType = tltNone;
  drawn = Draw(chart);
  EXPECT_FALSE(shows(drawn, 5.5, 12, 0x2040C0));
  EXPECT_TRUE(drawn.Report.TrendLabels.empty());
}

// On columns and lines the categories count 1, 2, 3 ... as x: the line through 10, 20, 30, 40
// passes each column's middle at its top, and ends at the last one without a forecast.
TEST(ChartPainting, ColumnTrendlineCountsTheCategories) {
  TsWorkbook book;
  TsWorksheet* data = testing::chartcases::DataSheet(
      book, "Data", {"Quarter", "v"}, testing::chartcases::kQuarters, {{10}, {20}, {30}, {40}});
  TsChart& chart = *data->WriteChart(120, 90, 1, 5, 2, 2);
  chart.YAxis.SetMin(0);
  chart.YAxis.SetMax(50);
  auto* series = testing::chartcases::AddSeries<TsBarSeries>(chart, "Data", 1, 4);
  series->Fill.SetSolid(ChartColor(0x4080C0));
  series->Trendline.TrendlineType = tltLinear;
  constexpr TsColor green = 0x20A020;
  series->Trendline.Line = testing::chartcases::Line(green, 0.6f);
  const TDrawn drawn = Draw(chart);
  const QRectF& a = drawn.Report.PlotArea;
  const auto greenAt = [&](double ACategories, double AValue) {
    const QPointF at(a.left() + a.width() * ACategories / 4, a.bottom() - a.height() * AValue / 50);
    return PixelsNear(drawn.Image, QRectF(at - QPointF(1.5, 1.5), QSizeF(3, 3)), green) > 0;
  };
  EXPECT_TRUE(greenAt(0.5, 10));  // the middle of the first column
  EXPECT_TRUE(greenAt(2, 25));    // between the second and the third
  EXPECT_TRUE(greenAt(3.4, 39));
  EXPECT_FALSE(greenAt(2, 20));
  EXPECT_FALSE(greenAt(3.8, 43));  // past the last column's middle
}

// The equation as the peers write it, in the label's number format.
TEST(ChartPainting, TrendlineEquationsReadAsThePeersWriteThem) {
  struct TCase {
    TsTrendlineType Type;
    std::vector<double> Y;  // at x = 1 .. 4
    const char* Want;
  };
  const TCase cases[] = {
      {tltLinear, {3, 5, 7, 9}, "f(x) = 2 x + 1"},
      {tltLinear, {1, -1, -3, -5}, "f(x) = \u2212 2 x + 3"},
      {tltPolynomial, {0, 0, 2, 6}, "f(x) = x\u00B2 \u2212 3 x + 2"},
      {tltLogarithmic,
       {1, 1 + 3 * std::log(2.0), 1 + 3 * std::log(3.0), 1 + 3 * std::log(4.0)},
       "f(x) = 3 ln(x) + 1"},
      {tltExponential,
       {2 * std::exp(-0.5), 2 * std::exp(-1.0), 2 * std::exp(-1.5), 2 * std::exp(-2.0)},
       "f(x) = 2 exp( \u2212 0.5 x )"},
      {tltPower, {2, 16, 54, 128}, "f(x) = 2 x^3"},
  };
  for (const TCase& c : cases) {
    TsWorkbook book;
    TsWorksheet* data = testing::chartcases::DataSheet(book, "Data", {"x", "y"}, {},
                                                       {{1, c.Y[0]}, {2, c.Y[1]}, {3, c.Y[2]}, {4, c.Y[3]}});
    TsChart& chart = *data->WriteChart(120, 90, 1, 5, 2, 2);
    auto* series = new TsScatterSeries(&chart);
    testing::chartcases::Cells(series->XRange, "Data", 1, 1, 4, 1);
    testing::chartcases::Cells(series->YRange, "Data", 1, 2, 4, 2);
    series->Trendline.TrendlineType = c.Type;
    series->Trendline.DisplayEquation = true;
    EXPECT_EQ(Draw(chart).Report.TrendLabels, std::vector<std::string>{c.Want}) << c.Want;
  }
}

}  // namespace
}  // namespace celvane
