/*
 * Gives the parts of a chart their starting look, copies them, and resolves the sheet names of
 * chart references. Copying climbs the class chain: a CopyFrom first calls its base, then casts
 * the source to its own type and takes over its own fields, so a source of another kind still
 * passes on what the two share. References stay tied to their own chart, whose worksheet stands in
 * for an empty name. An axis keeps its limits and intervals together with flags that mark them as
 * automatic, and asks the chart for its partner axis and title direction.
 */
#include <cmath>

#include "formula/dozExprParser.h"
#include "model/chart/dozChart.h"
#include "model/dozAddress.h"
#include "model/roDadovedirad.h"

namespace celvane {

namespace {

// An empty name stands for the chart's worksheet.
std::string ChartSheetName(const TsChart* AChart, const std::string& AName) {
  std::string name = AName;
  // The name stays empty when there is no chart or the chart has no worksheet, and is then
  // returned without formatting.
  if (name.empty() && AChart && AChart->Worksheet) name = AChart->Worksheet->Name();
  return name.empty() ? name : FormulaSheetName(name, fdExcelA1);
}

template <typename T>
void CopyOwned(std::unique_ptr<T>& ATarget, const std::unique_ptr<T>& ASource) {
  // The target ends up with its own object or with none, as the source has. An existing target
  // object is filled in place, so pointers to it stay valid; a new one is made only where the
  // target was null.
  if (!ASource)
    ATarget.reset();
  else if (ATarget)
    ATarget->CopyFrom(ASource.get());
  else
    ATarget = std::make_unique<T>(*ASource);
}

}  // namespace

// ---------------------------------------------------------------- cell references

std::string TsChartCellAddr::GetSheetName() const {
  return ChartSheetName(FChart, SheetName);
}

// FChart is left alone, so a range copied from another chart with an empty sheet name now means
// the worksheet of the chart it belongs to.
void TsChartRange::CopyFrom(const TsChartRange* ASource) {
  if (!ASource) return;
  Sheet1 = ASource->Sheet1;
  Sheet2 = ASource->Sheet2;
  Row1 = ASource->Row1;
  Col1 = ASource->Col1;
  Row2 = ASource->Row2;
  Col2 = ASource->Col2;
}

std::string TsChartRange::GetSheet1Name() const {
  return ChartSheetName(FChart, Sheet1);
}

std::string TsChartRange::GetSheet2Name() const {
  return ChartSheetName(FChart, Sheet2);
}

int64_t TsChartRange::NumCells() const {
  if (IsEmpty()) return 0;
  // Both corners count, so rows 0 to 9 and columns 0 to 1 give 2 * 10 = 20. The corners must be in
  // order, and the 64-bit factors hold a product that would overflow 32 bits.
  return (int64_t{Col2} - Col1 + 1) * (int64_t{Row2} - Row1 + 1);
}

// ---------------------------------------------------------------- elements

void TsChartElement::CopyFrom(const TsChartElement* ASource) {
  if (ASource) SetVisible(ASource->GetVisible());
}

// Background and Border exist from here on, which lets derived constructors change them without a
// null test.
TsChartFillElement::TsChartFillElement(TsChart* AChart)
    : TsChartElement(AChart),
      Background(std::make_unique<TsChartFill>(ChartWhite)),
      Border(std::make_unique<TsChartLine>(ChartBlack, DefaultChartLineWidth)) {}

void TsChartFillElement::CopyFrom(const TsChartElement* ASource) {
  TsChartElement::CopyFrom(ASource);
  const auto* source = dynamic_cast<const TsChartFillElement*>(ASource);
  // The cast gives null for a null source or one of another kind; in both cases only the base part
  // has been copied.
  if (!source || source == this) return;
  CopyOwned(Background, source->Background);
  CopyOwned(Border, source->Border);
}

TsChartText::TsChartText(TsChart* AChart) : TsChartFillElement(AChart) {
  Font.Size = 10;
  // Text starts without frame and fill, unlike the white box with a black border that the base
  // sets up.
  Border->SetNoLine();
  Background->SetNoFill();
}

void TsChartText::CopyFrom(const TsChartElement* ASource) {
  TsChartFillElement::CopyFrom(ASource);
  const auto* source = dynamic_cast<const TsChartText*>(ASource);
  if (!source || source == this) return;
  Caption = source->Caption;
  RotationAngle = source->RotationAngle;
  Font = source->Font;
  PosX = source->PosX;
  PosY = source->PosY;
}

TsChartLegend::TsChartLegend(TsChart* AChart) : TsChartFillElement(AChart) {
  Font.Size = 9;
}

// Font and position are copied here as well as in TsChartText, since the two classes share only
// the fill element as a base.
void TsChartLegend::CopyFrom(const TsChartElement* ASource) {
  TsChartFillElement::CopyFrom(ASource);
  const auto* source = dynamic_cast<const TsChartLegend*>(ASource);
  if (!source || source == this) return;
  Font = source->Font;
  CanOverlapPlotArea = source->CanOverlapPlotArea;
  Position = source->Position;
  PosX = source->PosX;
  PosY = source->PosY;
}

// ---------------------------------------------------------------- axes

TsChartAxis::TsChartAxis(TsChart* AChart)
    : TsChartFillElement(AChart),
      CategoryRange(AChart),
      MajorGridLines(ChartColor(0xB3B3B3), DefaultChartLineWidth),
      MinorGridLines(ChartColor(0xDDDDDD), DefaultChartLineWidth),
      Title(AChart) {
  LabelFont.Size = 9;
  // Title has its own constructor, which has run by now, so this only adds bold to the text
  // defaults.
  Title.Font.Style = {fssBold};
}

void TsChartAxis::CopyFrom(const TsChartElement* ASource) {
  TsChartFillElement::CopyFrom(ASource);
  const auto* source = dynamic_cast<const TsChartAxis*>(ASource);
  if (!source || source == this) return;
  Alignment = source->Alignment;
  // Flags and values are copied as fields, not through the setters: SetMax with the stored number
  // would clear AutomaticMax on an axis whose maximum is automatic.
  AutomaticMax = source->AutomaticMax;
  AutomaticMin = source->AutomaticMin;
  AutomaticMajorInterval = source->AutomaticMajorInterval;
  AutomaticMinorInterval = source->AutomaticMinorInterval;
  AutomaticMinorCount = source->AutomaticMinorCount;
  AxisLine.CopyFrom(&source->AxisLine);
  CategoryRange.CopyFrom(&source->CategoryRange);
  DefaultTitleRotation = source->DefaultTitleRotation;
  MajorGridLines.CopyFrom(&source->MajorGridLines);
  MinorGridLines.CopyFrom(&source->MinorGridLines);
  Inverted = source->Inverted;
  LabelFont = source->LabelFont;
  LabelFormat = source->LabelFormat;
  DateTimeLabelFormat = source->DateTimeLabelFormat;
  PercentLabelFormat = source->PercentLabelFormat;
  LabelRotation = source->LabelRotation;
  Logarithmic = source->Logarithmic;
  LogBase = source->LogBase;
  MajorInterval = source->MajorInterval;
  MajorTicks = source->MajorTicks;
  Max = source->Max;
  Min = source->Min;
  MinorCount = source->MinorCount;
  MinorInterval = source->MinorInterval;
  MinorTicks = source->MinorTicks;
  Position = source->Position;
  Title.CopyFrom(&source->Title);
  PositionValue = source->PositionValue;
  ShowLabels = source->ShowLabels;
  DateTimeAxis = source->DateTimeAxis;
}

// NaN asks for an automatic maximum. The stored Max then keeps its old number, so readers must
// look at AutomaticMax first. SetMin works the same way.
void TsChartAxis::SetMax(double AValue) {
  AutomaticMax = std::isnan(AValue);
  if (!AutomaticMax) Max = AValue;
}

void TsChartAxis::SetMin(double AValue) {
  AutomaticMin = std::isnan(AValue);
  if (!AutomaticMin) Min = AValue;
}

void TsChartAxis::SetMajorInterval(double AValue) {
  // Zero also means automatic, because marks cannot advance by a step of zero.
  AutomaticMajorInterval = std::isnan(AValue) || AValue <= 0;
  if (!AutomaticMajorInterval) MajorInterval = AValue;
}

void TsChartAxis::SetMinorInterval(double AValue) {
  // Only NaN and negative values mean automatic; zero is stored as a given interval.
  AutomaticMinorInterval = std::isnan(AValue) || AValue < 0;
  if (!AutomaticMinorInterval) MinorInterval = AValue;
}

void TsChartAxis::SetMinorCount(int32_t AValue) {
  // An integer has no NaN, so a negative count is the request for automatic.
  AutomaticMinorCount = AValue < 0;
  if (!AutomaticMinorCount) MinorCount = AValue;
}

// Axes are recognised by address, not by content. An axis object that is not one of the chart's
// four members, such as a separate copy, has no partner and gets null.
TsChartAxis* TsChartAxis::GetCrossAxis() const {
  TsChart* chart = Chart();
  if (!chart) return nullptr;
  if (this == &chart->XAxis) return &chart->YAxis;
  if (this == &chart->YAxis) return &chart->XAxis;
  if (this == &chart->X2Axis) return &chart->Y2Axis;
  if (this == &chart->Y2Axis) return &chart->X2Axis;
  return nullptr;
}

double TsChartAxis::GetTitleRotationAngle() const {
  if (!DefaultTitleRotation) return Title.RotationAngle;
  const bool vertical = Alignment == caaLeft || Alignment == caaRight;
  const bool rotated = Chart() && Chart()->RotatedAxes;
  // Swapped axes turn the default round: a left axis has its title at 90 degrees, or at 0 when
  // RotatedAxes is set, and a bottom axis the other way about.
  return vertical != rotated ? 90 : 0;
}

}  // namespace celvane
