/*
 * Holds the charts of a list and the series of each chart, both owned through unique pointers and
 * addressed by position. Whatever adds a series, frame or chart first charges the read budget, so
 * the containers are still unchanged if that raises. The series list keeps a map from pointer to
 * position beside its items, and the chart list rewrites each chart's Index after a removal,
 * because positions shift.
 */
#include "model/chart/dozChart.h"
#include "model/chart/dozChartListIndex.h"
#include "model/chart/dozstrings_chart.h"
#include "runtime/ReadBudget.h"

namespace celvane {

// ---------------------------------------------------------------- series list

TsChartSeries* TsChartSeriesList::GetItem(int32_t AIndex) const {
  return CheckedListItem(FItems, AIndex);
}

// Compares addresses only and never reads the series, so a pointer the list does not hold simply
// gives -1.
int32_t TsChartSeriesList::IndexOf(const TsChartSeries* ASeries) const {
  const auto hit = FIndexOf.find(ASeries);
  return hit == FIndexOf.end() ? -1 : hit->second;
}

int32_t TsChartSeriesList::Add(TsChartSeries* ASeries) {
  // Before the list owns it: a series over the read's limit is not kept.
  ChargeAndCheckReadMemory(sizeof(TsChartSeries));
  FItems.emplace_back(ASeries);
  // Count() already includes the new item, so the first series is recorded at 0. The map must
  // agree with the order of FItems, or IndexOf gives wrong positions.
  FIndexOf.emplace(ASeries, Count() - 1);
  return Count() - 1;
}

// ---------------------------------------------------------------- chart

TsChart::TsChart()
    : TsChartFillElement(nullptr),
      PlotArea(this),
      Floor(this),
      XAxis(this),
      X2Axis(this),
      YAxis(this),
      Y2Axis(this),
      Title(this),
      SubTitle(this),
      Legend(this) {
  Floor.Background->SetNoFill();
  XAxis.Alignment = caaBottom;
  XAxis.Position = capStart;
  X2Axis.Alignment = caaTop;
  X2Axis.Position = capEnd;
  // The secondary axes get their side and position here but stay hidden until something shows
  // them.
  X2Axis.SetVisible(false);
  YAxis.Alignment = caaLeft;
  YAxis.Position = capStart;
  YAxis.Title.RotationAngle = 90;
  Y2Axis.Alignment = caaRight;
  Y2Axis.Position = capEnd;
  Y2Axis.Title.RotationAngle = 90;
  Y2Axis.SetVisible(false);
  Title.Font.Size = 14;
  SubTitle.Font.Size = 12;
}

// A series enters the list in its own constructor, so adding it again has to return the existing
// index; a second entry would make two unique pointers free the same object.
int32_t TsChart::AddSeries(TsChartSeries* ASeries) {
  const int32_t index = Series.IndexOf(ASeries);
  return index >= 0 ? index : Series.Add(ASeries);
}

// One stock series at any position makes the whole chart ctStock, even behind a bar series.
// Otherwise the first series decides through its virtual GetChartType, which lets a pie with an
// inner radius report ctRing.
TsChartType TsChart::GetChartType() const {
  if (Series.Count() == 0) return ctEmpty;
  for (int32_t i = 0; i < Series.Count(); ++i)
    if (dynamic_cast<const TsStockSeries*>(Series.GetItem(i))) return ctStock;
  return Series.GetItem(0)->GetChartType();
}

TsChartFrame TsChart::Frame(int32_t AIndex) const {
  // Frame 0 is assembled from the chart's own fields and the others come from MoreFrames, shifted
  // by one: Frame(2) is MoreFrames[1]. The result is a copy, so changing it does not move the
  // chart.
  if (AIndex == 0) return {Row, Col, OffsetX, OffsetY, Width, Height};
  if (AIndex < 0 || AIndex >= FrameCount()) RaiseListIndexError(AIndex);
  return MoreFrames[static_cast<size_t>(AIndex - 1)];
}

void TsChart::AddFrame(const TsChartFrame& AFrame) {
  ChargeAndCheckReadMemory(sizeof(TsChartFrame));
  MoreFrames.push_back(AFrame);
}

// ---------------------------------------------------------------- chart list

TsChart* TsChartList::AddChart(TsWorkbook* AWorkbook, TsWorksheet* ASheet, double AWidth, double AHeight,
                               uint32_t ARow, uint32_t ACol, double AOffsetX, double AOffsetY) {
  if (!ASheet) throw Exception(rsInsertChartAsChartSheet);
  ChargeAndCheckReadMemory(sizeof(TsChart));
  auto chart = std::make_unique<TsChart>();
  chart->Workbook = AWorkbook;
  chart->Worksheet = ASheet;
  chart->Row = ARow;
  chart->Col = ACol;
  chart->OffsetX = AOffsetX;
  chart->OffsetY = AOffsetY;
  chart->Width = AWidth;
  chart->Height = AHeight;
  // Read before the chart is appended, so the count equals its coming position: with three charts
  // present the new one gets 3.
  chart->Index = GetChartCount();
  FItems.push_back(std::move(chart));
  return FItems.back().get();
}

TsChart* TsChartList::GetItem(int32_t AIndex) const {
  return CheckedListItem(FItems, AIndex);
}

TsChart* TsChartList::GetChartByIndex(int32_t AIndex) const {
  // Gives nullptr for an index outside the list, where GetItem raises.
  return ListItemOrNull(FItems, AIndex);
}

int32_t TsChartList::GetChartCount(const TsWorksheet* ASheet) const {
  int32_t n = 0;
  for (const auto& chart : FItems)
    if (chart->Worksheet == ASheet) ++n;
  return n;
}

int64_t TsChartList::GetFrameCount() const {
  int64_t n = 0;
  for (const auto& chart : FItems) n += chart->FrameCount();
  return n;
}

void TsChartList::RemoveChart(const TsChart* AChart) {
  // Destroys the chart, so AChart and other pointers to it must not be used afterwards. A pointer
  // that is not in the list removes nothing.
  std::erase_if(FItems, [&](const std::unique_ptr<TsChart>& AItem) { return AItem.get() == AChart; });
  Renumber();
}

void TsChartList::RemoveCharts(const TsWorksheet* ASheet) {
  std::erase_if(FItems, [&](const std::unique_ptr<TsChart>& AItem) { return AItem->Worksheet == ASheet; });
  Renumber();
}

void TsChartList::RemoveCharts(const std::unordered_set<const TsChart*>& AGone) {
  if (AGone.empty()) return;
  // A single pass with set lookups, so the remaining charts move up once however many go. The set
  // is searched by address; its pointers to removed charts dangle after this.
  std::erase_if(FItems, [&](const std::unique_ptr<TsChart>& AItem) { return AGone.contains(AItem.get()); });
  Renumber();
}

void TsChartList::Renumber() {
  // Index is the position in this list, which the formats write and look up by.
  for (size_t i = 0; i < FItems.size(); ++i) FItems[i]->Index = static_cast<int32_t>(i);
}

}  // namespace celvane
