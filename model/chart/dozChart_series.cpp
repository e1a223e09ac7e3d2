/*
 * Builds the series of a chart with their default look, and manages the styles of single data
 * points and the error bars. Constructing a series with a chart registers it there, and the
 * position it receives picks its default colour. Constructors of derived series run afterwards and
 * adjust type, fill and grouping, so the last one to set a field decides. A list of point styles
 * owns its entries, which may cover runs of points and need not be in point order.
 */
#include <algorithm>
#include <array>

#include "model/chart/dozChart.h"
#include "model/chart/dozChartListIndex.h"
#include "runtime/ReadBudget.h"

namespace celvane {

namespace {

constexpr std::array<TsColor, 8> kSeriesColors = {0x0000FF, 0xFF0000, 0x00FF00, 0xFF00FF,
                                                  0x800080, 0x808000, 0x000000, 0x808080};

}  // namespace

// ---------------------------------------------------------------- data points

int32_t TsChartDataPointStyleList::AddStyle(int32_t ADataPointIndex, const TsChartFill* AFill,
                                            const TsChartLine* ALine, int32_t APieOffset, int32_t ACount) {
  // The memory is charged before anything is allocated, so a refused request leaves the list as it
  // was. The charge covers a fill and a line even when none is passed.
  ChargeAndCheckReadMemory(sizeof(TsChartDataPointStyle) + sizeof(TsChartFill) + sizeof(TsChartLine));
  auto style = std::make_unique<TsChartDataPointStyle>(FChart);
  style->DataPointIndex = ADataPointIndex;
  // A style covers at least one point, so a count of 0 or less becomes 1.
  style->DataPointCount = std::max(ACount, 1);
  style->PieOffset = APieOffset;
  // The style gets its own copies of fill and line. A null argument leaves the member null, so
  // readers have to test it.
  style->Background = AFill ? std::make_unique<TsChartFill>(*AFill) : nullptr;
  style->Border = ALine ? std::make_unique<TsChartLine>(*ALine) : nullptr;
  FItems.push_back(std::move(style));
  return Count() - 1;
}

TsChartDataPointStyle* TsChartDataPointStyleList::GetItem(int32_t AIndex) const {
  return ListItemOrNull(FItems, AIndex);
}

int32_t TsChartDataPointStyleList::IndexOfDataPoint(int32_t ADataPointIndex) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->DataPointIndex <= ADataPointIndex && ADataPointIndex < FItems[i]->EndPoint())
      return static_cast<int32_t>(i);
  return -1;
}

void TsChartDataPointStyleList::CopyFrom(const TsChartDataPointStyleList& ASource) {
  // Clearing the list would destroy the source when both are the same.
  if (&ASource == this) return;
  FItems.clear();
  FItems.reserve(ASource.FItems.size());
  for (const auto& source : ASource.FItems) {
    // Going through AddStyle ties the copies to this list's chart and charges their memory as for
    // new styles. Visibility is not among its arguments and is set afterwards.
    AddStyle(source->DataPointIndex, source->Background.get(), source->Border.get(), source->PieOffset,
             source->DataPointCount);
    FItems.back()->SetVisible(source->GetVisible());
  }
}

// Returns list indexes sorted by first point and leaves the list itself unchanged. Styles starting
// at points 5, 2 and 5 give 1, 0, 2, because the stable sort keeps equal starts in list order.
std::vector<int32_t> TsChartDataPointStyleList::InPointOrder() const {
  std::vector<int32_t> order(FItems.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](int32_t A, int32_t B) {
    return FItems[A]->DataPointIndex < FItems[B]->DataPointIndex;
  });
  return order;
}

// ---------------------------------------------------------------- error bars

TsChartErrorBars::TsChartErrorBars(TsChartSeries* ASeries)
    : TsChartElement(ASeries->Chart()),
      RangePos(ASeries->Chart()),
      RangeNeg(ASeries->Chart()),
      FSeries(ASeries) {}

void TsChartErrorBars::CopyFrom(const TsChartElement* ASource) {
  TsChartElement::CopyFrom(ASource);
  const auto* source = dynamic_cast<const TsChartErrorBars*>(ASource);
  // FSeries is not copied, so the bars stay with the series they were built for.
  if (!source || source == this) return;
  Kind = source->Kind;
  RangePos.CopyFrom(&source->RangePos);
  RangeNeg.CopyFrom(&source->RangeNeg);
  ShowPos = source->ShowPos;
  ShowNeg = source->ShowNeg;
  ShowEndCap = source->ShowEndCap;
  ValuePos = source->ValuePos;
  ValueNeg = source->ValueNeg;
  Line.CopyFrom(&source->Line);
}

// Index 0 is the positive side and 1 the negative one, here and in the accessors below; any other
// index ends in RaiseListIndexError.
TsChartRange& TsChartErrorBars::GetRange(int32_t AIndex) {
  if (AIndex == 0) return RangePos;
  if (AIndex == 1) return RangeNeg;
  RaiseListIndexError(AIndex);
}

bool TsChartErrorBars::GetShow(int32_t AIndex) const {
  if (AIndex == 0) return ShowPos;
  if (AIndex == 1) return ShowNeg;
  RaiseListIndexError(AIndex);
}

double TsChartErrorBars::GetValue(int32_t AIndex) const {
  if (AIndex == 0) return ValuePos;
  if (AIndex == 1) return ValueNeg;
  RaiseListIndexError(AIndex);
}

void TsChartErrorBars::SetShow(int32_t AIndex, bool AValue) {
  // The check has to come first, since the choice below would treat every index other than 0 as
  // the negative side.
  if (AIndex != 0 && AIndex != 1) RaiseListIndexError(AIndex);
  (AIndex == 0 ? ShowPos : ShowNeg) = AValue;
}

void TsChartErrorBars::SetValue(int32_t AIndex, double AValue) {
  if (AIndex != 0 && AIndex != 1) RaiseListIndexError(AIndex);
  (AIndex == 0 ? ValuePos : ValueNeg) = AValue;
}

// ---------------------------------------------------------------- trendline

TsTrendlineEquation::TsTrendlineEquation() : Fill(ChartWhite) {
  Font.Size = 9;
  Border.SetNoLine();
}

bool TsTrendlineEquation::IsDefaultFont() const {
  // The size must agree with the one set in the constructor, or a new equation would no longer
  // count as having the default font.
  return Font.FontName.empty() && Font.Size == 9 && Font.Style.Empty() && Font.Color == 0;
}

// ---------------------------------------------------------------- series

TsChartSeries::TsChartSeries(TsChart* AChart)
    : TsChartElement(AChart),
      XRange(AChart),
      YRange(AChart),
      FillColorRange(AChart),
      LineColorRange(AChart),
      LabelRange(AChart),
      TitleAddr(AChart),
      DataPointStyles(AChart),
      XErrorBars(this),
      YErrorBars(this) {
  // The default colour depends on the position in the chart's list.
  if (AChart) Index = AChart->AddSeries(this);
  // Index must be set by now, as the default colour is computed from it.
  Fill.SetSolid(GetDefaultColor());
  Line.SetSolid(GetDefaultColor(), DefaultChartLineWidth);
  LabelFont.Size = 9;
  LabelBorder.SetNoLine();
  LabelBackground.Color = ChartWhite;
  LabelBackground.SetNoFill();
}

TsChartColor TsChartSeries::GetDefaultColor() const {
  const int32_t n = static_cast<int32_t>(kSeriesColors.size());
  // Colours repeat after eight series, so Index 9 takes entry 1. Adding n before the second
  // remainder keeps a negative Index inside the table: -1 takes entry 7.
  return ChartColor(kSeriesColors[static_cast<size_t>((Index % n + n) % n)]);
}

TsChartAxis* TsChartSeries::GetXAxis() const {
  if (!Chart()) return nullptr;
  // Only calSecondary selects the second axis. The pointer leads to the chart's own member, so
  // changes through it affect the other series on that axis.
  return XAxis == calSecondary ? &Chart()->X2Axis : &Chart()->XAxis;
}

TsChartAxis* TsChartSeries::GetYAxis() const {
  if (!Chart()) return nullptr;
  return YAxis == calSecondary ? &Chart()->Y2Axis : &Chart()->YAxis;
}

void TsChartSeries::SetTitleAddr(const std::string& ASheetName, int32_t ARow, int32_t ACol) {
  TitleAddr.SheetName = ASheetName;
  TitleAddr.Row = ARow;
  TitleAddr.Col = ACol;
}

bool TsChartSeries::YValuesInCol() const {
  // One column with several rows is required; a single cell gives false.
  return YRange.Col1 == YRange.Col2 && YRange.Row1 != YRange.Row2;
}

TsBarSeries::TsBarSeries(TsChart* AChart) : TsChartSeries(AChart) {
  ChartType = ctBar;
  TrendlineAllowed = true;
  GroupIndex = 0;
}

TsAreaSeries::TsAreaSeries(TsChart* AChart) : TsChartSeries(AChart) {
  ChartType = ctArea;
  TrendlineAllowed = true;
  GroupIndex = 0;
}

// GroupIndex is left alone here because scatter and bubble series also build on this class;
// TsLineSeries sets it for itself and the radar types.
TsCustomLineSeries::TsCustomLineSeries(TsChart* AChart) : TsChartSeries(AChart) {
  ChartType = ctLine;
  TrendlineAllowed = true;
  SymbolFill.SetNoFill();
}

TsLineSeries::TsLineSeries(TsChart* AChart) : TsCustomLineSeries(AChart) {
  GroupIndex = 0;
}

TsRadarSeries::TsRadarSeries(TsChart* AChart) : TsLineSeries(AChart) {
  ChartType = ctRadar;
  Fill.SetNoFill();
}

TsFilledRadarSeries::TsFilledRadarSeries(TsChart* AChart) : TsRadarSeries(AChart) {
  ChartType = ctFilledRadar;
  // The radar base has just removed the fill, so the style is set back to solid.
  Fill.Style = cfsSolid;
}

TsCustomScatterSeries::TsCustomScatterSeries(TsChart* AChart) : TsCustomLineSeries(AChart) {
  ChartType = ctScatter;
}

TsBubbleSeries::TsBubbleSeries(TsChart* AChart) : TsCustomScatterSeries(AChart), BubbleRange(AChart) {
  ChartType = ctBubble;
}

TsPieSeries::TsPieSeries(TsChart* AChart) : TsChartSeries(AChart) {
  ChartType = ctPie;
  // Replaces the palette colour that the base constructor gave the line.
  Line.Color = ChartBlack;
}

TsStockSeries::TsStockSeries(TsChart* AChart)
    : TsChartSeries(AChart),
      OpenRange(AChart),
      HighRange(AChart),
      LowRange(AChart),
      CandleStickDownFill(ChartBlack),
      CandleStickUpFill(ChartWhite) {
  ChartType = ctStock;
}

}  // namespace celvane
