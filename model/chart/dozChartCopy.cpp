/*
 * Fills one chart with what another shows, leaving the target's place on its sheet alone.
 * CopyChartContent copies the chart-wide elements and settings, then the resource lists, and
 * finally rebuilds the series one by one: NewSeriesLike creates an object of the same class inside
 * the target and CopySeriesFields fills it. Ranges and cell addresses keep the target as their
 * owner, while fill indexes are copied unchanged and rely on the resource lists keeping their
 * order.
 */
#include "model/chart/dozChartCopy.h"

#include <typeindex>
#include <unordered_map>

#include "model/chart/dozChart.h"
#include "model/chart/dozstrings_chart.h"
#include "runtime/Exceptions.h"

namespace celvane {

namespace {

// A new, empty series of the class of ASource, appended to AChart.
TsChartSeries* NewSeriesLike(const TsChartSeries& ASource, TsChart* AChart) {
  // Built once, on the first call. A new series class needs an entry here and, for fields of its
  // own, a block in CopySeriesFields.
  static const std::unordered_map<std::type_index, TsChartSeriesClass> kClasses = {
      {typeid(TsChartSeries), CreateChartSeries<TsChartSeries>},
      {typeid(TsBarSeries), CreateChartSeries<TsBarSeries>},
      {typeid(TsAreaSeries), CreateChartSeries<TsAreaSeries>},
      {typeid(TsCustomLineSeries), CreateChartSeries<TsCustomLineSeries>},
      {typeid(TsLineSeries), CreateChartSeries<TsLineSeries>},
      {typeid(TsRadarSeries), CreateChartSeries<TsRadarSeries>},
      {typeid(TsFilledRadarSeries), CreateChartSeries<TsFilledRadarSeries>},
      {typeid(TsCustomScatterSeries), CreateChartSeries<TsCustomScatterSeries>},
      {typeid(TsScatterSeries), CreateChartSeries<TsScatterSeries>},
      {typeid(TsBubbleSeries), CreateChartSeries<TsBubbleSeries>},
      {typeid(TsPieSeries), CreateChartSeries<TsPieSeries>},
      {typeid(TsStockSeries), CreateChartSeries<TsStockSeries>},
  };
  // Looks up the run-time class exactly, so a class derived from a listed one does not match its
  // base and raises the exception instead of losing its extra fields.
  const auto hit = kClasses.find(typeid(ASource));
  if (hit == kClasses.end()) throw Exception(rsSeriesKindNotCopied);
  // The series adds itself to AChart while it is constructed and the chart's list owns it, so
  // callers must not free the result.
  return hit->second(AChart);
}

// Copied field by field because plain assignment would also take over the source's chart link.
void CopyCellAddr(const TsChartCellAddr& ASource, TsChartCellAddr& ATarget) {
  ATarget.SheetName = ASource.SheetName;
  ATarget.Row = ASource.Row;
  ATarget.Col = ASource.Col;
}

// T must be of the class of S or a descendant; otherwise the reference casts below throw
// std::bad_cast.
void CopySeriesFields(const TsChartSeries& S, TsChartSeries& T) {
  T.SetVisible(S.GetVisible());
  T.ChartType = S.ChartType;
  T.XRange.CopyFrom(&S.XRange);
  T.YRange.CopyFrom(&S.YRange);
  T.FillColorRange.CopyFrom(&S.FillColorRange);
  T.LineColorRange.CopyFrom(&S.LineColorRange);
  T.LabelBackground = S.LabelBackground;
  T.LabelBorder = S.LabelBorder;
  T.LabelRange.CopyFrom(&S.LabelRange);
  T.LabelFont = S.LabelFont;
  T.LabelPosition = S.LabelPosition;
  T.LabelSeparator = S.LabelSeparator;
  T.LabelCalloutShape = S.LabelCalloutShape;
  T.XAxis = S.XAxis;
  T.YAxis = S.YAxis;
  CopyCellAddr(S.TitleAddr, T.TitleAddr);
  T.LabelFormat = S.LabelFormat;
  T.PercentLabelFormat = S.PercentLabelFormat;
  T.DataLabels = S.DataLabels;
  T.DataPointStyles.CopyFrom(S.DataPointStyles);
  T.Trendline = S.Trendline;
  T.TrendlineAllowed = S.TrendlineAllowed;
  T.XErrorBars.CopyFrom(&S.XErrorBars);
  T.YErrorBars.CopyFrom(&S.YErrorBars);
  T.GroupIndex = S.GroupIndex;
  T.Line = S.Line;
  T.Fill = S.Fill;

  // These tests also accept descendants, so one block serves a whole branch of classes.
  if (const auto* s = dynamic_cast<const TsCustomLineSeries*>(&S)) {
    auto& t = dynamic_cast<TsCustomLineSeries&>(T);
    t.Interpolation = s->Interpolation;
    t.Symbol = s->Symbol;
    t.SymbolHeight = s->SymbolHeight;
    t.SymbolWidth = s->SymbolWidth;
    t.ShowLines = s->ShowLines;
    t.ShowSymbols = s->ShowSymbols;
    t.SymbolBorder = s->SymbolBorder;
    t.SymbolFill = s->SymbolFill;
  }
  if (const auto* s = dynamic_cast<const TsBubbleSeries*>(&S)) {
    auto& t = dynamic_cast<TsBubbleSeries&>(T);
    t.BubbleRange.CopyFrom(&s->BubbleRange);
    t.BubbleScale = s->BubbleScale;
    t.BubbleSizeMode = s->BubbleSizeMode;
  }
  if (const auto* s = dynamic_cast<const TsPieSeries*>(&S)) {
    auto& t = dynamic_cast<TsPieSeries&>(T);
    t.InnerRadiusPercent = s->InnerRadiusPercent;
    t.StartAngle = s->StartAngle;
  }
  if (const auto* s = dynamic_cast<const TsStockSeries*>(&S)) {
    auto& t = dynamic_cast<TsStockSeries&>(T);
    t.CandleStick = s->CandleStick;
    t.OpenRange.CopyFrom(&s->OpenRange);
    t.HighRange.CopyFrom(&s->HighRange);
    t.LowRange.CopyFrom(&s->LowRange);
    t.CandleStickDownFill = s->CandleStickDownFill;
    t.CandleStickDownBorder = s->CandleStickDownBorder;
    t.CandleStickUpFill = s->CandleStickUpFill;
    t.CandleStickUpBorder = s->CandleStickUpBorder;
    t.RangeLine = s->RangeLine;
    t.TickWidthPercent = s->TickWidthPercent;
  }
}

}  // namespace

void CopyChartContent(const TsChart& ASource, TsChart& ATarget) {
  // Without this, clearing the target's series below would destroy the source's.
  if (&ASource == &ATarget) return;
  ATarget.TsChartFillElement::CopyFrom(&ASource);
  ATarget.Name = ASource.Name;
  ATarget.PlotArea.CopyFrom(&ASource.PlotArea);
  ATarget.Floor.CopyFrom(&ASource.Floor);
  ATarget.XAxis.CopyFrom(&ASource.XAxis);
  ATarget.X2Axis.CopyFrom(&ASource.X2Axis);
  ATarget.YAxis.CopyFrom(&ASource.YAxis);
  ATarget.Y2Axis.CopyFrom(&ASource.Y2Axis);
  ATarget.RotatedAxes = ASource.RotatedAxes;
  ATarget.StackMode = ASource.StackMode;
  ATarget.Interpolation = ASource.Interpolation;
  ATarget.BarGapWidthPercent = ASource.BarGapWidthPercent;
  ATarget.BarOverlapPercent = ASource.BarOverlapPercent;
  ATarget.Title.CopyFrom(&ASource.Title);
  ATarget.SubTitle.CopyFrom(&ASource.SubTitle);
  ATarget.Legend.CopyFrom(&ASource.Legend);
  // Each list is replaced, not extended, so copied indexes still fit: Gradient = 1 stays 1, where
  // appending after three existing gradients would have made it 4.
  ATarget.Gradients.CopyFrom(ASource.Gradients);
  ATarget.FillPatterns.CopyFrom(ASource.FillPatterns);
  ATarget.Images.CopyFrom(ASource.Images);
  // Frees the old series, so pointers to them become invalid; the copies are then numbered from 0
  // in the source's order.
  ATarget.Series.Clear();
  for (int32_t i = 0; i < ASource.Series.Count(); ++i) {
    const TsChartSeries& source = *ASource.Series.GetItem(i);
    CopySeriesFields(source, *NewSeriesLike(source, &ATarget));
  }
}

}  // namespace celvane
