#pragma once
// The building blocks of the chart model: colours, lines, fills, gradients,
// the named resource lists of a chart, cell references, and the element
// classes (texts, legend, axes) a chart is made of. The model only holds
// settings; the chart parts of the file formats fill and walk it.
//
// Settings without rules of their own are public members; links to the owner
// and values with rules (visibility, automatic axis limits) go through
// functions. Lengths are millimetres.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/chart/dozPatterns.h"
#include "model/dozTypes.h"
#include "runtime/TsSet.h"

namespace celvane {

class TsChart;

// ---------------------------------------------------------------- value types

struct TsChartColor {
  float Transparency = 0;  // 0 opaque .. 1 fully transparent
  TsColor Color = 0;
  bool operator==(const TsChartColor&) const = default;
};

TsChartColor ChartColor(TsColor AColor, float ATransparency = 0);
inline constexpr TsChartColor ChartBlack{0, 0x000000};
inline constexpr TsChartColor ChartWhite{0, 0xFFFFFF};

enum TsChartFillStyle : uint8_t { cfsNoFill, cfsSolid, cfsGradient, cfsPattern, cfsImage };

enum TsChartGradientStyle : uint8_t {
  cgsLinear,
  cgsAxial,
  cgsRadial,
  cgsElliptic,
  cgsSquare,
  cgsRectangular,
  cgsShape
};

enum TsChartAxisAlignment : uint8_t { caaLeft, caaTop, caaRight, caaBottom };

// Where an axis crosses the other one.
enum TsChartAxisPosition : uint8_t { capStart, capEnd, capValue };

enum TsChartAxisTick : uint8_t { catInside, catOutside };
using TsChartAxisTicks = TsSet<TsChartAxisTick>;  // both: crossing tick marks

enum TsChartLegendPosition : uint8_t { legRight, legTop, legBottom, legLeft };

enum TsChartStackMode : uint8_t { csmNone, csmStacked, csmPercentStacked };

enum TsChartInterpolation : uint8_t {
  ciStraight,
  ciCubicSpline,
  ciBSpline,
  ciStepStart,
  ciStepEnd,
  ciStepCenterX,
  ciStepCenterY
};

enum TsChartType : uint8_t {
  ctEmpty,
  ctBar,
  ctLine,
  ctArea,
  ctBarLine,
  ctScatter,
  ctBubble,
  ctRadar,
  ctFilledRadar,
  ctPie,
  ctRing,
  ctStock
};

// 0.75 pt.
inline constexpr float DefaultChartLineWidth = static_cast<float>(0.75 * 25.4 / 72);

// ---------------------------------------------------------------- lines and fills

class TsChartLine {
 public:
  TsChartLine() = default;
  TsChartLine(TsChartColor AColor, float AWidth) : Width(AWidth), Color(AColor) {}
  static TsChartLine CreateSolid(TsChartColor AColor, float AWidth) { return TsChartLine(AColor, AWidth); }

  // Style, width and colour; nothing for a nil source.
  void CopyFrom(const TsChartLine* ASource);
  // The stored style when it is a built-in one, else clsCustom.
  TsChartLinePatternStyle GetStyle() const;
  bool IsNoLine() const { return Style == clsNoLine; }
  void SetNoLine() { Style = clsNoLine; }
  void SetStyle(int32_t AValue) { Style = AValue; }
  // A negative width means the default width.
  void SetProps(int32_t AStyle, TsChartColor AColor, float AWidth);
  void SetSolid(TsChartColor AColor, float AWidth) { SetProps(clsSolid, AColor, AWidth); }

  // A TsChartLinePatternStyle, or the index of a custom pattern in the raw line pattern list.
  int32_t Style = clsSolid;
  float Width = DefaultChartLineWidth;
  TsChartColor Color;
};

class TsChartFill {
 public:
  TsChartFill() = default;
  explicit TsChartFill(TsChartColor AColor) : Color(AColor) {}
  static TsChartFill CreateSolid(TsChartColor AColor) { return TsChartFill(AColor); }

  // Style, colour and the three indexes; nothing for a nil source.
  void CopyFrom(const TsChartFill* ASource);
  // The colour stays.
  void SetNoFill() { Style = cfsNoFill; }
  void SetSolid(TsChartColor AColor) {
    Color = AColor;
    Style = cfsSolid;
  }

  TsChartFillStyle Style = cfsSolid;
  // Into the chart's gradient, pattern-fill and image-fill lists; -1 none.
  int32_t Gradient = -1;
  int32_t Hatch = -1;
  int32_t Image = -1;
  TsChartColor Color;
};

// ---------------------------------------------------------------- named resources

struct TsChartGradientStep {
  float Value = 0;  // 0..1
  TsChartColor Color;
};

class TsChartGradient {
 public:
  // Two steps: 0 black and 1 white.
  TsChartGradient();

  // Clamps AValue to 0..1; replaces the step at that value (within 1e-6) or
  // inserts a new one in order.
  void AddStep(float AValue, TsChartColor AColor);
  void Assign(const TsChartGradient* ASource);
  // AIndex 0 the first step, 1 the last; other indexes (or no steps) 0.
  float GetEndValue(int32_t AIndex) const;
  TsChartColor GetEndColor(int32_t AIndex) const;
  // The index is clamped to the steps; a zero step when there is none.
  TsChartGradientStep GetStep(int32_t AIndex) const;
  int32_t NumSteps() const { return static_cast<int32_t>(Steps.size()); }

  std::vector<TsChartGradientStep> Steps;  // increasing Value
  std::string Name;
  TsChartGradientStyle Style = cgsLinear;
  float CenterX = 0;
  float CenterY = 0;
  double Angle = 0;  // degrees
};

class TsChartFillPattern {
 public:
  bool IsTransparentBg() const { return BgColor.Transparency == 1; }

  std::string Name;
  int32_t PatternIndex = 0;  // into the raw fill pattern list
  TsChartColor Color;
  TsChartColor BgColor;
};

class TsChartImage {
 public:
  std::string Name;
  int32_t ImageIndex = -1;  // into the workbook's embedded objects
  float Width = 0;
  float Height = 0;
};

// Resources added without a name are called APrefix followed by count + 1,
// or the next number that no resource of the list uses yet.
class TsChartGradientList {
 public:
  // The list always takes AGradient: it is appended, or, when a gradient of
  // that name exists, copied into it and freed.
  int32_t AddGradientCopy(const std::string& AName, std::unique_ptr<TsChartGradient> AGradient);
  int32_t AddGradient(const std::string& AName, TsChartGradientStyle AStyle, TsChartColor AStartColor,
                      TsChartColor AEndColor, double AAngle, double ACenterX, double ACenterY,
                      double AStartStep, double AEndStep);
  // Raises EListError outside the list.
  TsChartGradient* GetItem(int32_t AIndex) const;
  // Without regard to case; -1 when none.
  int32_t IndexOfName(std::string_view AName) const;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Copies of the gradients of ASource, in their order, in place of these.
  void CopyFrom(const TsChartGradientList& ASource);

 private:
  std::vector<std::unique_ptr<TsChartGradient>> FItems;
};

class TsChartFillPatternList {
 public:
  // Raises Exception "Raw fill pattern not defined." for an index outside the
  // raw fill pattern list.
  int32_t AddRawFillPattern(const std::string& AName, int32_t ARawPatternIndex, TsChartColor AColor,
                            TsChartColor ABgColor);
  int32_t AddFillPatternBg(const std::string& AName, int32_t APatternIndex, TsChartColor AColor,
                           TsChartColor ABgColor);
  // A fully transparent white background.
  int32_t AddFillPattern(const std::string& AName, int32_t APatternIndex, TsChartColor AColor);
  TsChartFillPattern* GetItem(int32_t AIndex) const;
  int32_t IndexOfName(std::string_view AName) const;
  // Name without regard to case, background colour and transparency exactly equal.
  int32_t IndexOfPatternBg(std::string_view AName, TsChartColor ABgColor) const;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Copies of the patterns of ASource, in their order, in place of these.
  void CopyFrom(const TsChartFillPatternList& ASource);

 private:
  std::vector<std::unique_ptr<TsChartFillPattern>> FItems;
};

class TsChartImagelist {
 public:
  int32_t AddImage(const std::string& AName, int32_t AImageIndex, float AWidth, float AHeight);
  TsChartImage* GetItem(int32_t AIndex) const;
  int32_t IndexOfName(std::string_view AName) const;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Copies of the entries of ASource in place of these; they name the same embedded objects.
  void CopyFrom(const TsChartImagelist& ASource);

 private:
  std::vector<std::unique_ptr<TsChartImage>> FItems;
};

// ---------------------------------------------------------------- cell references

// An empty sheet name means the chart's own worksheet.
class TsChartCellAddr {
 public:
  explicit TsChartCellAddr(TsChart* AChart) : FChart(AChart) {}

  TsChart* Chart() const { return FChart; }
  // Quoted with apostrophes where the name needs it.
  std::string GetSheetName() const;
  bool IsUsed() const { return Row != -1 && Col != -1; }

  std::string SheetName;
  int32_t Row = -1;
  int32_t Col = -1;

 private:
  TsChart* FChart;
};

class TsChartRange {
 public:
  explicit TsChartRange(TsChart* AChart) : FChart(AChart) {}

  TsChart* Chart() const { return FChart; }
  // Sheet names and corners; the chart stays.
  void CopyFrom(const TsChartRange* ASource);
  std::string GetSheet1Name() const;
  std::string GetSheet2Name() const;
  bool IsEmpty() const { return Row1 == -1 && Col1 == -1 && Row2 == -1 && Col2 == -1; }
  int64_t NumCells() const;

  std::string Sheet1;
  std::string Sheet2;
  int32_t Row1 = -1;
  int32_t Col1 = -1;
  int32_t Row2 = -1;
  int32_t Col2 = -1;

 private:
  TsChart* FChart;
};

// ---------------------------------------------------------------- elements

class TsChartElement {
 public:
  explicit TsChartElement(TsChart* AChart) : FChart(AChart) {}
  virtual ~TsChartElement() = default;
  TsChartElement(const TsChartElement&) = delete;
  TsChartElement& operator=(const TsChartElement&) = delete;

  // The owner; nil for a chart itself.
  TsChart* Chart() const { return FChart; }
  virtual bool GetVisible() const { return FVisible; }
  virtual void SetVisible(bool AValue) { FVisible = AValue; }
  // The visibility of ASource (through the virtual operations); nothing for nil.
  virtual void CopyFrom(const TsChartElement* ASource);

 protected:
  TsChart* FChart;
  bool FVisible = true;
};

class TsChartFillElement : public TsChartElement {
 public:
  // Solid white background, solid black border.
  explicit TsChartFillElement(TsChart* AChart);

  // A background or border missing in ASource is freed here too.
  void CopyFrom(const TsChartElement* ASource) override;

  // Either may be nil.
  std::unique_ptr<TsChartFill> Background;
  std::unique_ptr<TsChartLine> Border;
};

class TsChartText : public TsChartFillElement {
 public:
  // No border, no background fill, font size 10.
  explicit TsChartText(TsChart* AChart);

  void CopyFrom(const TsChartElement* ASource) override;

  std::string Caption;
  float RotationAngle = 0;  // degrees
  TsFont Font;
  double PosX = 0;  // manual position inside the chart, mm
  double PosY = 0;
};

class TsChartLegend : public TsChartFillElement {
 public:
  explicit TsChartLegend(TsChart* AChart);

  void CopyFrom(const TsChartElement* ASource) override;

  TsFont Font;
  bool CanOverlapPlotArea = false;
  TsChartLegendPosition Position = legRight;
  double PosX = 0;
  double PosY = 0;
};

class TsChartAxis : public TsChartFillElement {
 public:
  explicit TsChartAxis(TsChart* AChart);

  void CopyFrom(const TsChartElement* ASource) override;

  // NaN makes the limit automatic.
  void SetMax(double AValue);
  void SetMin(double AValue);
  // NaN or a value not above 0 makes it automatic.
  void SetMajorInterval(double AValue);
  // NaN or a negative value makes it automatic; 0 is stored.
  void SetMinorInterval(double AValue);
  // A negative value makes it automatic.
  void SetMinorCount(int32_t AValue);
  // XAxis and YAxis cross each other, X2Axis and Y2Axis too; nil otherwise.
  TsChartAxis* GetCrossAxis() const;
  double GetTitleRotationAngle() const;

  TsChartAxisAlignment Alignment = caaBottom;
  bool AutomaticMax = true;
  bool AutomaticMin = true;
  bool AutomaticMajorInterval = true;
  bool AutomaticMinorInterval = true;
  bool AutomaticMinorCount = true;
  TsChartLine AxisLine;
  TsChartRange CategoryRange;
  bool DefaultTitleRotation = true;
  TsChartLine MajorGridLines;
  TsChartLine MinorGridLines;
  bool Inverted = false;
  TsFont LabelFont;
  std::string LabelFormat;
  std::string DateTimeLabelFormat;
  std::string PercentLabelFormat = "0%";
  float LabelRotation = 0;
  bool Logarithmic = false;
  double LogBase = 10;
  double MajorInterval = 0;
  TsChartAxisTicks MajorTicks{catOutside};
  double Max = 0;
  double Min = 0;
  int32_t MinorCount = 0;
  double MinorInterval = 0;
  TsChartAxisTicks MinorTicks;
  TsChartAxisPosition Position = capStart;
  TsChartText Title;
  double PositionValue = 0;
  bool ShowLabels = true;
  bool DateTimeAxis = false;
};

}  // namespace celvane
