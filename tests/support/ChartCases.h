/*
 * Builds chart workbooks from a static table: ChartCases() hands out function pointers, and
 * calling one fills the workbook it is given. Each builder follows the same path: DataSheet writes
 * the cells, WriteChart places a chart on that sheet, Decorate sets the common look, and then
 * series are created whose ranges point back at the cells. Those links are plain zero-based row
 * and column numbers repeated by hand, so moving a column or adding a row means changing the
 * ranges too. The shared decorating helpers assign whole objects, so they have to run before a
 * builder's own settings for the same parts. The builders share no state that changes, and can run
 * in any order on separate workbooks.
 */
#pragma once
// One small workbook per kind of chart the model holds, each with settings a
// user changes (titles, legend, axis limits and titles, fills, lines,
// gradients, hatches, fonts, and the settings of the kind), for the round trips
// of the chart formats (a new kind adds its case; the tests of the formats'
// kind tables refuse a kind without one):
//   for (const TChartCase& c : ChartCases()) { TsWorkbook book; c.Fill(book); ... }
// Every builder adds the sheets with the data cells and one chart on the first
// sheet. Ranges name their sheet, as a reader gives them back. Charts lie
// inside their anchor cell, off its corner: a reader that finds a chart by its
// position puts a point on the edge between two cells into the first.
#include <ostream>
#include <string>
#include <vector>

#include "model/chart/dozChart.h"
#include "model/roDadovedirad.h"
#include "tests/support/TinyPNG.h"

namespace celvane::testing {

// Pairs a name with a plain function pointer, so a case can be copied freely and its workbook is
// built only when Fill is called. Give Fill a new workbook each time: most cases name their sheet
// "Data", and two in one book would ask for the same name twice.
struct TChartCase {
  const char* Name;  // letters and digits: a test name
  void (*Fill)(TsWorkbook& ABook);
};

// A failing parameterised test names its case.
inline void PrintTo(const TChartCase& ACase, std::ostream* AOut) {
  *AOut << ACase.Name;
}

namespace chartcases {

// Sets a range within one sheet, which is why both sheet names get the same value. Rows and
// columns count from 0 and both ends are included: 1, 2, 4, 2 is C2:C5.
inline void Cells(TsChartRange& ARange, const std::string& ASheet, int32_t ARow1, int32_t ACol1,
                  int32_t ARow2, int32_t ACol2) {
  ARange.Sheet1 = ARange.Sheet2 = ASheet;
  ARange.Row1 = ARow1;
  ARange.Col1 = ACol1;
  ARange.Row2 = ARow2;
  ARange.Col2 = ACol2;
}

// A header row and one row per label: column 0 the labels, the next columns AValues row by row.
inline TsWorksheet* DataSheet(TsWorkbook& ABook, const std::string& AName,
                              const std::vector<std::string>& AHeader,
                              const std::vector<std::string>& ALabels,
                              const std::vector<std::vector<double>>& AValues) {
  // The workbook is handed the new sheet by name; the pointer is returned only so that the builder
  // can put its chart on the same sheet.
  TsWorksheet* sheet = ABook.AddWorksheet(AName);
  for (size_t c = 0; c < AHeader.size(); ++c) sheet->WriteText(0, static_cast<uint32_t>(c), AHeader[c]);
  for (size_t r = 0; r < AValues.size(); ++r) {
    // Row 0 holds the header, so value row r lands in sheet row r + 1, and value column c in sheet
    // column c + 1 beside the labels. In BarChart the 51 at r = 1, c = 1 goes to row 2, column 2,
    // which is C3.
    const auto row = static_cast<uint32_t>(r + 1);
    // The number of value rows decides how many rows are written. Fewer labels leave cells in
    // column 0 unwritten, and surplus labels are dropped.
    if (r < ALabels.size()) sheet->WriteText(row, 0, ALabels[r]);
    for (size_t c = 0; c < AValues[r].size(); ++c)
      sheet->WriteNumber(row, static_cast<uint32_t>(c + 1), AValues[r][c]);
  }
  return sheet;
}

// Makes a line by value, solid and opaque unless told otherwise. Transparency is a fraction: 0 is
// opaque and 0.5 is half transparent.
inline TsChartLine Line(TsColor AColor, float AWidth, int32_t AStyle = clsSolid, float ATransparency = 0) {
  TsChartLine line(ChartColor(AColor, ATransparency), AWidth);
  // The constructor call passes only colour and width, so the style has to be set afterwards.
  line.Style = AStyle;
  return line;
}

// For chart parts that hold their fill through a unique_ptr: a new fill replaces the old one,
// which is freed, so no pointer to the earlier fill may be kept. Series hold their fill directly
// and use SetSolid instead.
inline void Solid(std::unique_ptr<TsChartFill>& AFill, TsColor AColor, float ATransparency = 0) {
  AFill = std::make_unique<TsChartFill>(ChartColor(AColor, ATransparency));
}

// The counterpart of Solid for borders held through a unique_ptr. It passes no transparency on to
// Line, so these borders are opaque.
inline void Border(std::unique_ptr<TsChartLine>& ABorder, TsColor AColor, float AWidth,
                   int32_t AStyle = clsSolid) {
  ABorder = std::make_unique<TsChartLine>(Line(AColor, AWidth, AStyle));
}

// Registers the gradient in the chart's own list and keeps what AddGradient returns in the fill.
// The fill therefore belongs with the chart passed as AChart and must not be given to a series of
// another chart.
inline TsChartFill GradientFill(TsChart& AChart, const std::string& AName, TsChartGradientStyle AStyle,
                                TsColor AStart, TsColor AEnd, double AAngle, double ACenterX = 0,
                                double ACenterY = 0) {
  TsChartFill fill;
  fill.Style = cfsGradient;
  // Style and Gradient go together: the style selects the kind of fill, and this reference says
  // which gradient of the chart is meant.
  fill.Gradient = AChart.Gradients.AddGradient(AName, AStyle, ChartColor(AStart), ChartColor(AEnd), AAngle,
                                               ACenterX, ACenterY, 0, 1);
  return fill;
}

// A hatch of the raw fill pattern list on an opaque background.
inline TsChartFill HatchFill(TsChart& AChart, const std::string& AName, TsChartFillPatternStyle APattern,
                             TsColor AColor, TsColor ABackground) {
  TsChartFill fill;
  fill.Style = cfsPattern;
  // As with a gradient, the fill only refers to an entry in this chart's pattern list, so it has
  // to be used in the same chart.
  fill.Hatch =
      AChart.FillPatterns.AddFillPatternBg(AName, APattern, ChartColor(AColor), ChartColor(ABackground));
  return fill;
}

// The look every case changes: the frame, title, legend and plot area.
inline void Decorate(TsChart& AChart, const std::string& ATitle, TsChartLegendPosition ALegend) {
  // Solid and Border replace whatever fill or line the chart came with, so a case that wants
  // another frame has to set it after calling Decorate.
  Solid(AChart.Background, 0xF4F0E8);
  Border(AChart.Border, 0x404040, 0.5f);
  Solid(AChart.PlotArea.Background, 0xFAFAFA);
  Border(AChart.PlotArea.Border, 0x808080, 0.25f);
  AChart.Title.Caption = ATitle;
  AChart.Title.Font = TsFont("DejaVu Serif", 16, {fssBold}, 0x202060);
  AChart.Legend.Position = ALegend;
  AChart.Legend.Font = TsFont("DejaVu Sans", 8, {fssItalic}, 0x303030);
  Solid(AChart.Legend.Background, 0xFFFFF0);
  Border(AChart.Legend.Border, 0x606060, 0.25f);
}

// The axis's labels, line and, with a caption, its title.
inline void DecorateAxis(TsChartAxis& AAxis, const std::string& ATitle) {
  AAxis.LabelFont = TsFont("DejaVu Sans", 8, {}, 0x404040);
  AAxis.AxisLine = Line(0x505050, 0.35f);
  // Without a caption the title keeps its defaults, font included. The radar cases rely on this by
  // passing empty strings for both axes.
  if (ATitle.empty()) return;
  AAxis.Title.Caption = ATitle;
  AAxis.Title.Font = TsFont("DejaVu Sans", 10, {fssBold}, 0x202020);
}

// Both axes, with dashed major grid lines across the value axis only.
inline void DecorateAxes(TsChart& AChart, const std::string& AXTitle, const std::string& AYTitle) {
  DecorateAxis(AChart.XAxis, AXTitle);
  DecorateAxis(AChart.YAxis, AYTitle);
  // These assignments overwrite all four grid lines, so a case that wants others sets them after
  // this call. LineChart turns the minor lines back on that way, and ScatterChart gives the x axis
  // major lines.
  AChart.YAxis.MajorGridLines = Line(0xC8C8C8, 0.2f, clsDash);
  AChart.YAxis.MinorGridLines.SetNoLine();
  AChart.XAxis.MajorGridLines.SetNoLine();
  AChart.XAxis.MinorGridLines.SetNoLine();
}

// Creates a series for the layout DataSheet writes: labels in column 0, values in AValueCol, title
// in the header cell above them. Since data starts in row 1, ARows is both the number of points
// and the last row index. With AValueCol 2 and ARows 4, the labels are A2:A5, the values C2:C5 and
// the title is C1. ARows has to match the rows written, as nothing checks it.
template <typename T>
T* AddSeries(TsChart& AChart, const std::string& ASheet, int32_t AValueCol, int32_t ARows) {
  // The chart passed to the constructor is the only link between the two: no code here adds the
  // series to a list or deletes it. The returned pointer serves just to change settings.
  auto* series = new T(&AChart);
  Cells(series->LabelRange, ASheet, 1, 0, ARows, 0);
  Cells(series->YRange, ASheet, 1, AValueCol, ARows, AValueCol);
  series->SetTitleAddr(ASheet, 0, AValueCol);
  return series;
}

// Four labels, so the cases that use them pass 4 as the row count to AddSeries. A fifth quarter
// would need a fifth row of values and longer ranges in each of those cases.
inline const std::vector<std::string> kQuarters = {"Q1", "Q2", "Q3", "Q4"};

// ------------------------------------------------------------------ cases

// Two series stacked in percent, one with a transparent fill, one with an image fill.
inline void AreaChart(TsWorkbook& ABook) {
  TsWorksheet* sheet = DataSheet(ABook, "Data", {"Quarter", "North", "South"}, kQuarters,
                                 {{12, 30}, {18, 26}, {25, 21}, {31, 17}});
  TMemoryStream png(TinyPNG());
  // The picture is stored in the workbook first, because the chart's image entry below refers to
  // it by this index.
  const int32_t picture = ABook.AddEmbeddedObj(png, "pattern.png");
  TsChart& chart = *sheet->WriteChart(140, 90, 1, 4, 2, 3);
  Decorate(chart, "Share by quarter", legBottom);
  DecorateAxes(chart, "Quarter", "Share");
  // Percent stacking scales each quarter to its own total. Q1 has 12 and 30, so North takes 12 /
  // 42, shown as 28.6% with the label format below, and South the other 71.4%.
  chart.StackMode = csmPercentStacked;
  chart.YAxis.PercentLabelFormat = "0.0%";
  auto* north = AddSeries<TsAreaSeries>(chart, "Data", 1, 4);
  north->Fill.SetSolid(ChartColor(0x3060C0, 0.25f));
  north->Line = Line(0x203080, 0.5f);
  auto* south = AddSeries<TsAreaSeries>(chart, "Data", 2, 4);
  south->Fill.Style = cfsImage;
  // An image fill goes through two lists: the series refers to an entry of the chart's image list,
  // and that entry refers to the picture embedded in the workbook.
  south->Fill.Image = chart.Images.AddImage("Paper", picture, 20, 10);
  south->Line = Line(0x806020, 0.5f);
}

// Horizontal bars with a gradient and a hatch, value labels and error bars from cells.
inline void BarChart(TsWorkbook& ABook) {
  TsWorksheet* sheet = DataSheet(ABook, "Data", {"Quarter", "Plan", "Actual", "Above", "Below"}, kQuarters,
                                 {{40, 38, 3, 2}, {45, 51, 4, 2}, {50, 47, 2, 3}, {55, 60, 5, 4}});
  TsChart& chart = *sheet->WriteChart(150, 95, 6, 0, 4, 2);
  Decorate(chart, "Plan and actual", legTop);
  DecorateAxes(chart, "Quarter", "Units");
  chart.SubTitle.Caption = "Units per quarter";
  chart.SubTitle.Font = TsFont("DejaVu Sans", 11, {fssItalic}, 0x505050);
  // Rotating the axes makes the bars horizontal, so the value axis settings below apply to the
  // horizontal direction. Inverting the category axis reverses the order of the quarters.
  chart.RotatedAxes = true;
  chart.XAxis.Inverted = true;
  chart.BarGapWidthPercent = 80;
  chart.BarOverlapPercent = 20;
  chart.YAxis.SetMin(0);
  // The highest point drawn is Q4 of Actual, 60 with an upper error bar of 5, so 65 still fits
  // below 70.
  chart.YAxis.SetMax(70);
  chart.YAxis.SetMajorInterval(10);
  chart.YAxis.MajorTicks = {catInside, catOutside};
  chart.YAxis.LabelFormat = "#,##0";
  auto* plan = AddSeries<TsBarSeries>(chart, "Data", 1, 4);
  plan->Fill = GradientFill(chart, "Dawn", cgsLinear, 0xFFC080, 0x8040C0, 30);
  plan->Line = Line(0x604080, 0.3f);
  plan->DataLabels = {cdlValue};
  plan->LabelPosition = lpOutside;
  plan->LabelFont = TsFont("DejaVu Sans", 7, {fssBold}, 0x402060);
  plan->LabelFormat = "0.0";
  auto* actual = AddSeries<TsBarSeries>(chart, "Data", 2, 4);
  actual->Fill = HatchFill(chart, "Rising lines", dozDiagUpThin, 0x206020, 0xE0F0E0);
  actual->Line = Line(0x206020, 0.3f);
  // A reference, so the settings below change the series itself; a copy would be lost at the end
  // of the function.
  TsChartErrorBars& bars = actual->YErrorBars;
  bars.Kind = cebkCellRange;
  bars.ShowPos = bars.ShowNeg = true;
  // The error amounts come from columns 3 and 4, which are not plotted as series. For Q4 they are
  // 5 and 4, so the bar around 60 runs from 56 to 65. Both ranges need one cell per point.
  Cells(bars.RangePos, "Data", 1, 3, 4, 3);
  Cells(bars.RangeNeg, "Data", 1, 4, 4, 4);
  bars.Line = Line(0x802020, 0.3f);
}

// Bars on the primary axis, a line with symbols on the secondary one.
inline void BarLineSecondaryAxis(TsWorkbook& ABook) {
  // The space in the sheet name matters: references to this sheet have to be quoted when they are
  // written as text, which the other cases do not exercise.
  TsWorksheet* sheet = DataSheet(ABook, "Sales data", {"Quarter", "Revenue", "Margin"}, kQuarters,
                                 {{120, 0.21}, {135, 0.24}, {128, 0.19}, {150, 0.26}});
  TsChart& chart = *sheet->WriteChart(150, 90, 1, 4, 3, 2);
  Decorate(chart, "Revenue and margin", legRight);
  DecorateAxes(chart, "Quarter", "Revenue");
  chart.YAxis.SetMin(0);
  chart.YAxis.SetMax(160);
  chart.Y2Axis.SetVisible(true);
  // DecorateAxes covers only the x axis and the first y axis, so this one is decorated separately.
  // The changes of font and colour have to follow, since DecorateAxis assigns the fonts and the
  // line whole; the line keeps its width of 0.35 and only changes colour.
  DecorateAxis(chart.Y2Axis, "Margin");
  chart.Y2Axis.Title.Font = TsFont("DejaVu Sans", 10, {fssItalic}, 0x802020);
  chart.Y2Axis.LabelFont.Color = 0x802020;
  chart.Y2Axis.SetMin(0);
  chart.Y2Axis.SetMax(0.3);
  chart.Y2Axis.LabelFormat = "0%";
  chart.Y2Axis.AxisLine.Color = ChartColor(0x802020);
  chart.Y2Axis.MajorGridLines.SetNoLine();
  chart.Y2Axis.MinorGridLines.SetNoLine();
  auto* revenue = AddSeries<TsBarSeries>(chart, "Sales data", 1, 4);
  revenue->Fill.SetSolid(ChartColor(0x4080C0));
  revenue->Line = Line(0x204060, 0.3f);
  auto* margin = AddSeries<TsLineSeries>(chart, "Sales data", 2, 4);
  // Ties the line to the second axis. Against the revenue axis up to 160, a margin of 0.21 would
  // lie flat on the bottom; on the axis from 0 to 0.3 it stands at 70% of the height.
  margin->YAxis = calSecondary;
  margin->Line = Line(0xC03030, 0.6f);
  margin->ShowSymbols = true;
  margin->Symbol = cssCircle;
  margin->SymbolWidth = margin->SymbolHeight = 3;
  margin->SymbolFill.SetSolid(ChartColor(0xC03030));
}

// Columns stacked on each other, one value below 0, with value labels inside.
inline void ColumnStackedChart(TsWorkbook& ABook) {
  // Q3 of Gas is -10, so that column has a part below the zero line while Power's 25 lies above
  // it. No axis limits are set here; a minimum of 0 would cut the negative part off.
  TsWorksheet* sheet = DataSheet(ABook, "Data", {"Quarter", "Gas", "Power"}, kQuarters,
                                 {{20, 10}, {30, 15}, {-10, 25}, {40, 20}});
  TsChart& chart = *sheet->WriteChart(130, 90, 1, 4, 2, 2);
  Decorate(chart, "Costs", legRight);
  DecorateAxes(chart, "Quarter", "Cost");
  chart.StackMode = csmStacked;
  chart.BarGapWidthPercent = 60;
  chart.BarOverlapPercent = 100;  // as stacked columns are written
  auto* gas = AddSeries<TsBarSeries>(chart, "Data", 1, 4);
  gas->Fill.SetSolid(ChartColor(0x2080E0));
  gas->Line = Line(0x104070, 0.3f);
  gas->DataLabels = {cdlValue};
  gas->LabelPosition = lpCenter;
  gas->LabelFont = TsFont("DejaVu Sans", 7, {}, 0xFFFFFF);
  auto* power = AddSeries<TsBarSeries>(chart, "Data", 2, 4);
  power->Fill.SetSolid(ChartColor(0xE0A020));
  power->Line = Line(0x705010, 0.3f);
}

// Dashed smooth lines with symbols, a logarithmic value axis and turned labels.
inline void LineChart(TsWorkbook& ABook) {
  TsWorksheet* sheet =
      DataSheet(ABook, "Data", {"Month", "Visits", "Orders"}, {"Jan", "Feb", "Mar", "Apr", "May"},
                {{1200, 40}, {2500, 95}, {4100, 160}, {8800, 310}, {15000, 620}});
  TsChart& chart = *sheet->WriteChart(130, 85, 0, 4, 1, 1);
  Decorate(chart, "Visits and orders", legLeft);
  DecorateAxes(chart, "Month", "Count");
  // Smoothing is set on the chart and again on both series, so the two levels agree. Change them
  // together.
  chart.Interpolation = ciCubicSpline;
  chart.XAxis.LabelRotation = 45;
  chart.YAxis.Logarithmic = true;
  // A logarithmic axis cannot start at 0, so the minimum is a positive power of ten. The range of
  // 10 to 100000 spans four decades and holds all values from 40 to 15000; 1200 lies about 52% of
  // the way up.
  chart.YAxis.SetMin(10);
  chart.YAxis.SetMax(100000);
  chart.YAxis.LabelFormat = "0.0";
  chart.YAxis.MinorGridLines = Line(0xE8E8E8, 0.1f);
  chart.YAxis.MinorTicks = {catOutside};
  chart.YAxis.SetMinorCount(5);
  auto* visits = AddSeries<TsLineSeries>(chart, "Data", 1, 5);
  visits->Interpolation = ciCubicSpline;
  visits->Line = Line(0x2050A0, 0.7f, clsDash);
  visits->ShowSymbols = true;
  visits->Symbol = cssDiamond;
  visits->SymbolWidth = visits->SymbolHeight = 3.5;
  visits->SymbolFill.SetSolid(ChartColor(0x2050A0));
  auto* orders = AddSeries<TsLineSeries>(chart, "Data", 2, 5);
  orders->Interpolation = ciCubicSpline;
  orders->Line = Line(0xA05020, 0.5f);
  orders->ShowSymbols = true;
  orders->Symbol = cssTriangle;
  orders->SymbolWidth = orders->SymbolHeight = 2.5;
  orders->SymbolFill.SetSolid(ChartColor(0xA05020));
}

// Points with a polynomial trend line showing its equation, and error bars in both directions.
inline void ScatterChart(TsWorkbook& ABook) {
  TsWorksheet* sheet = DataSheet(ABook, "Data", {"Label", "x", "y"}, {"a", "b", "c", "d", "e", "f"},
                                 {{1, 2.1}, {2, 3.9}, {3, 9.2}, {4, 15.8}, {5, 25.3}, {6, 35.9}});
  TsChart& chart = *sheet->WriteChart(120, 90, 1, 4, 5, 1);
  Decorate(chart, "Growth", legBottom);
  DecorateAxes(chart, "x", "y");
  chart.XAxis.SetMin(0);
  chart.XAxis.SetMax(7);
  chart.XAxis.MajorGridLines = Line(0xD0D0D0, 0.2f, clsDot);
  chart.YAxis.SetMin(0);
  chart.YAxis.SetMax(40);
  chart.YAxis.SetMajorInterval(5);
  chart.YAxis.Position = capValue;
  chart.YAxis.PositionValue = 1;
  // Built without AddSeries, because a scatter series takes its x values from a numeric column
  // through XRange rather than from the labels. The label column is written but not referred to.
  auto* points = new TsScatterSeries(&chart);
  Cells(points->XRange, "Data", 1, 1, 6, 1);
  Cells(points->YRange, "Data", 1, 2, 6, 2);
  points->SetTitleAddr("Data", 0, 2);
  points->ShowLines = false;
  points->ShowSymbols = true;
  points->Symbol = cssStar;
  points->SymbolWidth = points->SymbolHeight = 3;
  points->SymbolFill.SetSolid(ChartColor(0x208040));
  points->Line = Line(0x208040, 0.4f);
  TsChartTrendline& trend = points->Trendline;
  trend.TrendlineType = tltPolynomial;
  trend.PolynomialDegree = 2;
  trend.Title = "Quadratic fit";
  // The last x value is 6, so extending the curve by 1 takes it to 7, the end of the x axis.
  trend.ExtrapolateForward = 1;
  trend.DisplayEquation = true;
  trend.DisplayRSquare = true;
  trend.Line = Line(0x802080, 0.4f, clsDash);
  trend.Equation.Font = TsFont("DejaVu Sans", 8, {fssItalic}, 0x802080);
  trend.Equation.NumberFormat = "0.00";
  trend.Equation.Left = 20;
  trend.Equation.Top = 12;
  TsChartErrorBars& yBars = points->YErrorBars;
  // A constant error is in units of the axis: the point at y = 3.9 gets a bar from 2.4 to 5.9. The
  // two amounts differ, so a reader that swaps the directions shows up.
  yBars.Kind = cebkConstant;
  yBars.ShowPos = yBars.ShowNeg = true;
  yBars.ValuePos = 2;
  yBars.ValueNeg = 1.5;
  yBars.Line = Line(0x404040, 0.25f);
  TsChartErrorBars& xBars = points->XErrorBars;
  // A percentage error grows with the value: 5% at x = 4 reaches from 3.8 to 4.2, but at x = 1
  // only from 0.95 to 1.05.
  xBars.Kind = cebkPercentage;
  xBars.ShowPos = xBars.ShowNeg = true;
  xBars.ValuePos = xBars.ValueNeg = 5;
  xBars.Line = Line(0x808080, 0.25f);
}

// Two measured curves as straight lines through their points, with markers.
inline void ScatterLinesChart(TsWorkbook& ABook) {
  TsWorksheet* sheet = DataSheet(ABook, "Data", {"Label", "t", "Up", "Down"}, {"a", "b", "c", "d", "e"},
                                 {{0, 1, 9}, {1, 3, 7}, {2, 4, 6}, {3, 7, 4}, {4, 8, 1}});
  TsChart& chart = *sheet->WriteChart(120, 90, 1, 5, 2, 2);
  Decorate(chart, "Crossing", legTop);
  DecorateAxes(chart, "t", "Level");
  chart.XAxis.MajorGridLines = Line(0xD0D0D0, 0.2f);
  const TsColor colors[] = {0x2050C0, 0xC02050};
  // Columns 2 and 3 hold the curves, and both take x from column 1. The colour index is col - 2,
  // so another curve needs another colour as well as a higher loop limit. The curves cross between
  // t = 2, with 4 against 6, and t = 3, with 7 against 4.
  for (int32_t col = 2; col <= 3; ++col) {
    auto* curve = new TsScatterSeries(&chart);
    Cells(curve->XRange, "Data", 1, 1, 5, 1);
    Cells(curve->YRange, "Data", 1, col, 5, col);
    curve->SetTitleAddr("Data", 0, col);
    curve->Line = Line(colors[col - 2], 0.5f);
    curve->ShowSymbols = true;
    curve->Symbol = col == 2 ? cssCircle : cssRect;
    curve->SymbolFill.SetSolid(ChartColor(colors[col - 2]));
  }
}

// Bubbles whose sizes stand in a column of their own, half transparent.
inline void BubbleChart(TsWorkbook& ABook) {
  TsWorksheet* sheet = DataSheet(ABook, "Data", {"Label", "x", "y", "size"}, {"a", "b", "c", "d"},
                                 {{1, 10, 4}, {2, 25, 9}, {3, 15, 2}, {4, 30, 6}});
  TsChart& chart = *sheet->WriteChart(120, 90, 1, 5, 2, 2);
  Decorate(chart, "Markets", legRight);
  DecorateAxes(chart, "Age", "Reach");
  chart.XAxis.SetMin(0);
  chart.XAxis.SetMax(5);
  chart.YAxis.SetMin(0);
  chart.YAxis.SetMax(40);
  auto* bubbles = new TsBubbleSeries(&chart);
  Cells(bubbles->XRange, "Data", 1, 1, 4, 1);
  Cells(bubbles->YRange, "Data", 1, 2, 4, 2);
  // Each bubble combines one row from three columns, so the three ranges must cover the same rows.
  // The second bubble has x = 2, y = 25 and size 9.
  Cells(bubbles->BubbleRange, "Data", 1, 3, 4, 3);
  // The series takes its title from the header of the size column, not from the y column as in the
  // scatter cases.
  bubbles->SetTitleAddr("Data", 0, 3);
  bubbles->Fill.SetSolid(ChartColor(0xC06020, 0.5f));
  bubbles->Line = Line(0x803010, 0.3f);
}

// A turned pie with one slice pulled out and coloured, another with a border, and percentage labels.
inline void PieChart(TsWorkbook& ABook) {
  // The values add up to 100, so each percentage label equals its cell: 40 apples are 40%.
  TsWorksheet* sheet = DataSheet(ABook, "Data", {"Fruit", "Sold"}, {"Apples", "Pears", "Plums", "Cherries"},
                                 {{40}, {25}, {20}, {15}});
  TsChart& chart = *sheet->WriteChart(110, 90, 1, 3, 4, 1);
  Decorate(chart, "Fruit sold", legRight);
  chart.Legend.CanOverlapPlotArea = true;
  auto* pie = AddSeries<TsPieSeries>(chart, "Data", 1, 4);
  pie->StartAngle = 30;
  pie->Line = Line(0xFFFFFF, 0.5f);
  pie->DataLabels = {cdlPercentage, cdlCategory};
  pie->LabelSeparator = "; ";
  pie->LabelPosition = lpOutside;
  pie->LabelFont = TsFont("DejaVu Sans", 8, {}, 0x202020);
  pie->LabelBorder.SetSolid(ChartColor(0x808080, 0.2f), DefaultChartLineWidth);
  TsChartFill blue(ChartColor(0xC02020));
  // Point indexes count from 0 without the header, so 1 is Pears, pulled out by 15. A null pointer
  // means that this point gets no line of its own, or no fill in the call for point 3, Cherries.
  pie->DataPointStyles.AddStyle(1, &blue, nullptr, 15);
  TsChartLine border = Line(0x000000, 0.8f);
  pie->DataPointStyles.AddStyle(3, nullptr, &border, 0);
}

// A ring whose slices take a radial gradient and a colour of their own.
inline void DoughnutChart(TsWorkbook& ABook) {
  TsWorksheet* sheet =
      DataSheet(ABook, "Data", {"Channel", "Share"}, {"Shop", "Web", "Phone"}, {{50}, {35}, {15}});
  TsChart& chart = *sheet->WriteChart(110, 90, 2, 3, 4, 1);
  Decorate(chart, "Channels", legLeft);
  auto* ring = AddSeries<TsPieSeries>(chart, "Data", 1, 3);
  // There is no separate ring series here: a pie series with an inner radius above 0 becomes the
  // doughnut, and at 50 the hole takes half the radius.
  ring->InnerRadiusPercent = 50;
  ring->StartAngle = 0;
  ring->Line = Line(0xFFFFFF, 0.4f);
  ring->DataLabels = {cdlValue};
  ring->LabelFont = TsFont("DejaVu Sans", 8, {fssBold}, 0xFFFFFF);
  // The centre of 0.5, 0.5 puts the radial gradient in the middle. It has to be registered with
  // this chart, since the ring's point style refers to it.
  TsChartFill glow = GradientFill(chart, "Glow", cgsRadial, 0xFFE080, 0xC08000, 0, 0.5, 0.5);
  ring->DataPointStyles.AddStyle(0, &glow, nullptr, 0);
  TsChartFill olive(ChartColor(0x208080));
  // Points 0 and 2 get a fill of their own; point 1, Web, has no entry and so shows what a reader
  // does with a gap in the styles.
  ring->DataPointStyles.AddStyle(2, &olive, nullptr, 0);
}

// Two lines around the centre, with symbols.
inline void RadarChart(TsWorkbook& ABook) {
  TsWorksheet* sheet =
      DataSheet(ABook, "Data", {"Skill", "Anna", "Ben"}, {"Speed", "Power", "Skill", "Stamina", "Luck"},
                {{4, 3}, {2, 5}, {5, 3}, {3, 4}, {4, 2}});
  TsChart& chart = *sheet->WriteChart(110, 100, 1, 4, 2, 2);
  Decorate(chart, "Player profile", legBottom);
  DecorateAxes(chart, "", "");
  chart.YAxis.SetMin(0);
  chart.YAxis.SetMax(5);
  chart.YAxis.SetMajorInterval(1);
  // Replaces the dashed grid line from DecorateAxes with a solid one. With the interval of 1 and
  // the maximum of 5 the grid has a ring at each whole score.
  chart.YAxis.MajorGridLines = Line(0xB0B0B0, 0.2f);
  auto* anna = AddSeries<TsRadarSeries>(chart, "Data", 1, 5);
  anna->Line = Line(0x2060C0, 0.6f);
  anna->ShowSymbols = true;
  anna->Symbol = cssRect;
  anna->SymbolWidth = anna->SymbolHeight = 2;
  // Takes the colour from the line, so the line must be set first; otherwise the symbols would get
  // the default line colour.
  anna->SymbolFill.SetSolid(anna->Line.Color);
  anna->SymbolBorder.SetNoLine();
  auto* ben = AddSeries<TsRadarSeries>(chart, "Data", 2, 5);
  ben->Line = Line(0xC06020, 0.6f, clsDashDot);
}

// Filled areas around the centre, the second with a hatch.
inline void FilledRadarChart(TsWorkbook& ABook) {
  // The column headers look like numbers but are written through WriteText, so the series titles
  // refer to text cells.
  TsWorksheet* sheet = DataSheet(ABook, "Data", {"Month", "2023", "2024"}, {"Jan", "Apr", "Jul", "Oct"},
                                 {{3, 5}, {6, 4}, {8, 9}, {4, 6}});
  TsChart& chart = *sheet->WriteChart(110, 100, 1, 4, 3, 3);
  Decorate(chart, "Rainfall", legTop);
  DecorateAxes(chart, "", "");
  chart.YAxis.SetMin(0);
  chart.YAxis.SetMax(10);
  auto* first = AddSeries<TsFilledRadarSeries>(chart, "Data", 1, 4);
  first->Fill.SetSolid(ChartColor(0x4080C0, 0.4f));
  first->Line = Line(0x204060, 0.4f);
  auto* second = AddSeries<TsFilledRadarSeries>(chart, "Data", 2, 4);
  second->Fill = HatchFill(chart, "Cross", dozCrossThin, 0x806000, 0xFFF0D0);
  second->Line = Line(0x806000, 0.4f);
}

// Candle sticks of open, high, low and close prices.
inline void StockChart(TsWorkbook& ABook) {
  TsWorksheet* sheet =
      DataSheet(ABook, "Prices", {"Day", "Open", "High", "Low", "Close"}, {"Mon", "Tue", "Wed", "Thu", "Fri"},
                {{10, 12, 9, 11},
                 {11, 13, 10, 12.5},
                 {12.5, 12.8, 10.5, 11},
                 {11, 14, 10.8, 13.6},
                 {13.6, 15, 13, 14.2}});
  TsChart& chart = *sheet->WriteChart(140, 90, 6, 0, 2, 2);
  Decorate(chart, "Share price", legRight);
  DecorateAxes(chart, "Day", "Price");
  chart.YAxis.SetMin(8);
  chart.YAxis.SetMax(16);
  chart.YAxis.LabelFormat = "0.00";
  // A stock series needs four value ranges, so it is set up by hand. YRange holds the closing
  // prices, and the title comes from the header of that column.
  auto* stock = new TsStockSeries(&chart);
  Cells(stock->LabelRange, "Prices", 1, 0, 5, 0);
  Cells(stock->OpenRange, "Prices", 1, 1, 5, 1);
  Cells(stock->HighRange, "Prices", 1, 2, 5, 2);
  Cells(stock->LowRange, "Prices", 1, 3, 5, 3);
  Cells(stock->YRange, "Prices", 1, 4, 5, 4);
  stock->SetTitleAddr("Prices", 0, 4);
  stock->CandleStick = true;
  // Up and down looks are both used by the data: Wednesday opens at 12.5 and closes at 11, while
  // the other four days close above their opening price. Keep at least one day of each kind when
  // changing the prices.
  stock->CandleStickUpFill.SetSolid(ChartColor(0x40A040));
  stock->CandleStickUpBorder = Line(0x206020, 0.3f);
  stock->CandleStickDownFill.SetSolid(ChartColor(0xC04040));
  stock->CandleStickDownBorder = Line(0x602020, 0.3f);
  stock->RangeLine = Line(0x303030, 0.4f);
}

}  // namespace chartcases

// Gives the full list for parameterised tests. A new builder is reached only once it is entered
// here, under a name that is not yet taken.
inline const std::vector<TChartCase>& ChartCases() {
  using namespace chartcases;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. It holds only names and function pointers; no workbook is made until a caller uses
  // Fill.
  static const std::vector<TChartCase> cases = {{"Area", AreaChart},
                                                {"Bar", BarChart},
                                                {"BarLineSecondaryAxis", BarLineSecondaryAxis},
                                                {"ColumnStacked", ColumnStackedChart},
                                                {"Line", LineChart},
                                                {"Scatter", ScatterChart},
                                                {"ScatterLines", ScatterLinesChart},
                                                {"Bubble", BubbleChart},
                                                {"Pie", PieChart},
                                                {"Doughnut", DoughnutChart},
                                                {"Radar", RadarChart},
                                                {"FilledRadar", FilledRadarChart},
                                                {"Stock", StockChart}};
  return cases;
}

}  // namespace celvane::testing
