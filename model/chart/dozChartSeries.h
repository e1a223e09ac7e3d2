#pragma once
// The series of a chart: where the data comes from, how each kind is drawn,
// per-point style overrides, error bars and a trendline.
//
// A series belongs to its chart from its construction on: the constructor
// appends it to the chart's series list, which owns and frees it. Create
// series with new (or through a TsChartSeriesClass) and never delete them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/chart/dozChartBase.h"

namespace celvane {

class TsChartSeries;

enum TsChartLabelPosition : uint8_t {
  lpDefault,
  lpAbove,
  lpBelow,
  lpCenter,
  lpOutside,
  lpInside,
  lpNearOrigin,
  lpLeft,
  lpRight,
  lpAvoidOverlap
};

// The outline of a series' data labels; read from files, not written.
enum TsChartLabelCalloutShape : uint8_t {
  lcsRectangle,
  lcsRoundRect,
  lcsEllipse,
  lcsLeftArrow,
  lcsUpArrow,
  lcsRightArrow,
  lcsDownArrow,
  lcsRectangleWedge,
  lcsRoundRectWedge,
  lcsEllipseWedge
};

// calPrimary: the chart's XAxis or YAxis; calSecondary: X2Axis or Y2Axis.
enum TsChartAxisLink : uint8_t { calPrimary, calSecondary };

enum TsChartDataLabel : uint8_t {
  cdlValue,
  cdlPercentage,
  cdlCategory,
  cdlSeriesName,
  cdlSymbol,  // the legend key
  cdlLeaderLines
};
using TsChartDataLabels = TsSet<TsChartDataLabel>;

enum TsChartSeriesSymbol : uint8_t {
  cssRect,
  cssDiamond,
  cssTriangle,
  cssTriangleDown,
  cssTriangleLeft,
  cssTriangleRight,
  cssCircle,
  cssStar,
  cssX,
  cssPlus,
  cssAsterisk,
  cssDash,
  cssDot
};

enum TsTrendlineType : uint8_t {
  tltNone,
  tltLinear,
  tltLogarithmic,
  tltExponential,
  tltPower,
  tltPolynomial
};

enum TsChartErrorBarKind : uint8_t { cebkNone, cebkConstant, cebkPercentage, cebkCellRange };

// ---------------------------------------------------------------- data points

// Background and Border replace the series' Fill and Line for a run of
// points (DataPointCount points from DataPointIndex on); nil keeps the series'
// own. A file may give a style to a million points at once: the style is kept
// once for the run.
class TsChartDataPointStyle : public TsChartFillElement {
 public:
  using TsChartFillElement::TsChartFillElement;

  int32_t DataPointIndex = 0;
  int32_t DataPointCount = 1;
  int32_t PieOffset = 0;  // percent of the radius
  // One past the last point of the run.
  int64_t EndPoint() const { return int64_t{DataPointIndex} + DataPointCount; }
};

class TsChartDataPointStyleList {
 public:
  explicit TsChartDataPointStyleList(TsChart* AChart) : FChart(AChart) {}

  TsChart* Chart() const { return FChart; }
  // Copies AFill and ALine; nil gives the style no background or border. The
  // style covers ACount points from ADataPointIndex on (at least one).
  int32_t AddStyle(int32_t ADataPointIndex, const TsChartFill* AFill, const TsChartLine* ALine,
                   int32_t APieOffset, int32_t ACount = 1);
  // Nil outside the list.
  TsChartDataPointStyle* GetItem(int32_t AIndex) const;
  // The first style for that point; -1 when none.
  int32_t IndexOfDataPoint(int32_t ADataPointIndex) const;
  // The indexes of the styles ordered by their first point (the earlier style
  // first where two start together): what writers walk instead of every point.
  std::vector<int32_t> InPointOrder() const;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Copies of the styles of ASource in place of these, each counted against
  // the read in progress like AddStyle; they belong to this list's chart.
  void CopyFrom(const TsChartDataPointStyleList& ASource);

 private:
  TsChart* FChart;
  std::vector<std::unique_ptr<TsChartDataPointStyle>> FItems;
};

// ---------------------------------------------------------------- error bars, trendline

class TsChartErrorBars : public TsChartElement {
 public:
  explicit TsChartErrorBars(TsChartSeries* ASeries);

  // Visible when either side is shown; SetVisible shows or hides both.
  bool GetVisible() const override { return ShowPos || ShowNeg; }
  void SetVisible(bool AValue) override { ShowPos = ShowNeg = AValue; }
  void CopyFrom(const TsChartElement* ASource) override;

  TsChartSeries* Series() const { return FSeries; }
  // AIndex 0 the positive side, 1 the negative; raise EListError otherwise.
  TsChartRange& GetRange(int32_t AIndex);
  bool GetShow(int32_t AIndex) const;
  double GetValue(int32_t AIndex) const;
  void SetShow(int32_t AIndex, bool AValue);
  void SetValue(int32_t AIndex, double AValue);
  void SetKind(TsChartErrorBarKind AValue) { Kind = AValue; }

  TsChartErrorBarKind Kind = cebkNone;
  TsChartLine Line;
  TsChartRange RangePos;
  TsChartRange RangeNeg;
  double ValuePos = 0;
  double ValueNeg = 0;
  bool ShowPos = false;
  bool ShowNeg = false;
  bool ShowEndCap = true;

 private:
  TsChartSeries* FSeries;
};

// The look of a trendline's equation label. The IsDefault tests let writers
// leave out what a format assumes anyway.
class TsTrendlineEquation {
 public:
  TsTrendlineEquation();

  bool IsDefaultBorder() const { return Border.Style == clsNoLine; }
  bool IsDefaultFill() const { return Fill.Style == cfsNoFill; }
  bool IsDefaultFont() const;
  bool IsDefaultNumFormat() const { return NumberFormat.empty(); }
  bool IsDefaultPosition() const { return Left == 0 && Top == 0; }
  bool IsDefaultXName() const { return XName == "x"; }
  bool IsDefaultYName() const { return YName == "f(x)"; }

  TsChartFill Fill;
  TsFont Font;
  TsChartLine Border;
  std::string NumberFormat;
  double Left = 0;
  double Top = 0;
  std::string XName = "x";
  std::string YName = "f(x)";
};

class TsChartTrendline {
 public:
  std::string Title;
  TsTrendlineType TrendlineType = tltNone;
  double ExtrapolateForward = 0;
  double ExtrapolateBackward = 0;
  bool ForceYIntercept = false;
  double YInterceptValue = 0;
  int32_t PolynomialDegree = 0;
  bool DisplayEquation = false;
  bool DisplayRSquare = false;
  TsTrendlineEquation Equation;
  TsChartLine Line;
};

// ---------------------------------------------------------------- series

class TsChartSeries : public TsChartElement {
 public:
  // Appends the series to AChart's series list (which takes it over) and
  // takes the default colour of its position there.
  explicit TsChartSeries(TsChart* AChart);

  virtual TsChartType GetChartType() const { return ChartType; }
  // The cells that give each point its size (a bubble's); nil for kinds whose points have none.
  virtual TsChartRange* SizeRange() { return nullptr; }
  virtual const TsChartRange* SizeRange() const { return nullptr; }
  // Opaque; cycles through eight colours with Index.
  TsChartColor GetDefaultColor() const;
  TsChartAxis* GetXAxis() const;
  TsChartAxis* GetYAxis() const;
  void SetTitleAddr(const std::string& ASheetName, int32_t ARow, int32_t ACol);
  // One column, more than one row.
  bool YValuesInCol() const;

  TsChartType ChartType = ctEmpty;
  TsChartRange XRange;
  TsChartRange YRange;
  TsChartRange FillColorRange;  // cells giving per-point fill colours
  TsChartRange LineColorRange;
  TsChartFill LabelBackground;
  TsChartLine LabelBorder;
  TsChartRange LabelRange;  // category labels, used when XRange is empty
  TsFont LabelFont;
  TsChartLabelPosition LabelPosition = lpDefault;
  std::string LabelSeparator = " ";
  TsChartLabelCalloutShape LabelCalloutShape = lcsRectangle;
  TsChartAxisLink XAxis = calPrimary;
  TsChartAxisLink YAxis = calPrimary;
  TsChartCellAddr TitleAddr;
  std::string LabelFormat;
  std::string PercentLabelFormat = "0%";
  TsChartDataLabels DataLabels;
  TsChartDataPointStyleList DataPointStyles;
  int32_t Index = 0;
  TsChartTrendline Trendline;
  bool TrendlineAllowed = false;
  TsChartErrorBars XErrorBars;
  TsChartErrorBars YErrorBars;
  int32_t GroupIndex = -1;
  TsChartLine Line;
  TsChartFill Fill;
};

// The class reference of the series kinds.
using TsChartSeriesClass = TsChartSeries* (*)(TsChart* AChart);
template <typename T>
TsChartSeries* CreateChartSeries(TsChart* AChart) {
  return new T(AChart);
}

class TsBarSeries : public TsChartSeries {
 public:
  explicit TsBarSeries(TsChart* AChart);
};

class TsAreaSeries : public TsChartSeries {
 public:
  explicit TsAreaSeries(TsChart* AChart);
};

class TsCustomLineSeries : public TsChartSeries {
 public:
  explicit TsCustomLineSeries(TsChart* AChart);

  // Drawn as a line through its points, which ShowLines may hide: line, radar
  // and scatter series. Filled radars and bubbles draw areas.
  virtual bool DrawnAsLine() const { return false; }

  TsChartInterpolation Interpolation = ciStraight;
  TsChartSeriesSymbol Symbol = cssRect;
  double SymbolHeight = 2.5;  // mm
  double SymbolWidth = 2.5;
  bool ShowLines = true;
  bool ShowSymbols = false;
  TsChartLine SymbolBorder;
  TsChartFill SymbolFill;
};

class TsLineSeries : public TsCustomLineSeries {
 public:
  explicit TsLineSeries(TsChart* AChart);

  bool DrawnAsLine() const override { return true; }
};

class TsRadarSeries : public TsLineSeries {
 public:
  explicit TsRadarSeries(TsChart* AChart);
};

class TsFilledRadarSeries : public TsRadarSeries {
 public:
  explicit TsFilledRadarSeries(TsChart* AChart);

  bool DrawnAsLine() const override { return false; }
};

class TsCustomScatterSeries : public TsCustomLineSeries {
 public:
  explicit TsCustomScatterSeries(TsChart* AChart);
};

class TsScatterSeries : public TsCustomScatterSeries {
 public:
  using TsCustomScatterSeries::TsCustomScatterSeries;

  bool DrawnAsLine() const override { return true; }
};

class TsBubbleSeries : public TsCustomScatterSeries {
 public:
  explicit TsBubbleSeries(TsChart* AChart);

  TsChartRange* SizeRange() override { return &BubbleRange; }
  const TsChartRange* SizeRange() const override { return &BubbleRange; }

  TsChartRange BubbleRange;    // the bubble sizes
  double BubbleScale = 1.0;    // 1.0 = 100 percent
  int32_t BubbleSizeMode = 1;  // 0 the value gives the bubble's width, 1 its area
};

class TsPieSeries : public TsChartSeries {
 public:
  explicit TsPieSeries(TsChart* AChart);

  // ctRing from an inner radius of 1 percent on.
  TsChartType GetChartType() const override { return InnerRadiusPercent < 1 ? ctPie : ctRing; }

  int32_t InnerRadiusPercent = 0;
  int32_t StartAngle = 90;  // degrees
};

class TsStockSeries : public TsChartSeries {
 public:
  explicit TsStockSeries(TsChart* AChart);

  bool CandleStick = false;
  // The close values are the YRange.
  TsChartRange OpenRange;
  TsChartRange HighRange;
  TsChartRange LowRange;
  TsChartFill CandleStickDownFill;
  TsChartLine CandleStickDownBorder;
  TsChartFill CandleStickUpFill;
  TsChartLine CandleStickUpBorder;
  TsChartLine RangeLine;  // the high-low line
  int32_t TickWidthPercent = 50;
};

}  // namespace celvane
