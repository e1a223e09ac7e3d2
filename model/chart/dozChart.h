#pragma once
// A chart anchored on a worksheet: plot area, floor, four axes, titles,
// legend, series and its named resources; and the workbook's chart list.
//
// The workbook holds one TsChartList and forwards AddChart, GetChartByIndex
// and GetChartCount to it; a worksheet asks the list for its own charts.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/chart/dozChartBase.h"
#include "model/chart/dozChartSeries.h"
#include "model/chart/dozPatterns.h"

namespace celvane {

class TsChartSeriesList {
 public:
  TsChartSeriesList() = default;
  TsChartSeriesList(const TsChartSeriesList&) = delete;
  TsChartSeriesList& operator=(const TsChartSeriesList&) = delete;

  // Raises EListError outside the list.
  TsChartSeries* GetItem(int32_t AIndex) const;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // -1 when ASeries is not in the list.
  int32_t IndexOf(const TsChartSeries* ASeries) const;
  // Takes ASeries over; its index.
  int32_t Add(TsChartSeries* ASeries);
  void Clear() {
    FItems.clear();
    FIndexOf.clear();
  }

 private:
  std::vector<std::unique_ptr<TsChartSeries>> FItems;
  // Every series asks for its index while it is constructed: a chart of many
  // series must not search the list each time.
  std::unordered_map<const TsChartSeries*, int32_t> FIndexOf;
};

// One place where a chart shows on its sheet: the anchor cell, the offset
// from that cell's corner and the size, in workbook units.
struct TsChartFrame {
  uint32_t Row = 0;
  uint32_t Col = 0;
  double OffsetX = 0;
  double OffsetY = 0;
  double Width = 12.0;
  double Height = 9.0;
};

class TsChart : public TsChartFillElement {
  // First, so that the references are taken before and released after everything else.
  TsRawPatternsRef FPatternRefs;

 public:
  // Holds one reference on each raw pattern list while it lives.
  TsChart();

  // The index of ASeries in Series, appending (and taking over) it when it is
  // not there. Every series calls this while it is constructed.
  virtual int32_t AddSeries(TsChartSeries* ASeries);
  // ctEmpty without series, ctStock when any series is a stock series, else
  // the type of the first series.
  TsChartType GetChartType() const;
  bool IsScatterChart() const { return GetChartType() == ctScatter; }
  TsChartRange& GetCategoryLabelRange() { return XAxis.CategoryRange; }

  // The main anchor and each of MoreFrames: frame 0 is Row, Col, the offsets and the size.
  int32_t FrameCount() const { return 1 + static_cast<int32_t>(MoreFrames.size()); }
  // Raises EListError outside 0 .. FrameCount() - 1.
  TsChartFrame Frame(int32_t AIndex) const;
  // A further place on the chart's sheet that shows it; counts against the read in progress.
  void AddFrame(const TsChartFrame& AFrame);

  int32_t Index = 0;  // position in the workbook's chart list
  // Where a file format keeps the chart (the OpenDocument object folder, "Object 1/").
  std::string Name;
  TsWorkbook* Workbook = nullptr;
  TsWorksheet* Worksheet = nullptr;
  uint32_t Row = 0;
  uint32_t Col = 0;
  double OffsetX = 0;  // from the anchor cell's corner, workbook units
  double OffsetY = 0;
  double Width = 12.0;
  double Height = 9.0;
  // The further frames on the same sheet that show this chart, as many anchors
  // of one chart part do: the chart is held once however often it shows.
  std::vector<TsChartFrame> MoreFrames;
  // A chart sheet's chart: its sheet shows nothing else, so the chart fills the view, not its anchor.
  bool ChartSheet = false;
  TsChartFillElement PlotArea;
  TsChartFillElement Floor;
  TsChartAxis XAxis;
  TsChartAxis X2Axis;
  TsChartAxis YAxis;
  TsChartAxis Y2Axis;
  bool RotatedAxes = false;  // x axis drawn vertically, as in horizontal bar charts
  TsChartStackMode StackMode = csmNone;
  TsChartInterpolation Interpolation = ciStraight;
  int32_t BarGapWidthPercent = 50;
  int32_t BarOverlapPercent = 0;
  TsChartText Title;
  TsChartText SubTitle;
  TsChartLegend Legend;
  TsChartGradientList Gradients;
  TsChartFillPatternList FillPatterns;
  TsChartImagelist Images;
  // Last, so that the series go first when the chart is freed.
  TsChartSeriesList Series;
};

class TsChartList {
 public:
  // Raises Exception "To do: Insert chart as new ChartSheet" without a sheet.
  TsChart* AddChart(TsWorkbook* AWorkbook, TsWorksheet* ASheet, double AWidth, double AHeight, uint32_t ARow,
                    uint32_t ACol, double AOffsetX, double AOffsetY);
  // Raises EListError outside the list.
  TsChart* GetItem(int32_t AIndex) const;
  // Nil outside the list.
  TsChart* GetChartByIndex(int32_t AIndex) const;
  int32_t GetChartCount() const { return static_cast<int32_t>(FItems.size()); }
  // The charts anchored on ASheet.
  int32_t GetChartCount(const TsWorksheet* ASheet) const;
  // The frames of every chart: what a format without charts leaves out.
  int64_t GetFrameCount() const;
  // Frees AChart (nothing when it is not in the list); the others are renumbered.
  void RemoveChart(const TsChart* AChart);
  // Frees the charts of ASheet; the others are renumbered.
  // Removes every chart of AGone in one pass.
  void RemoveCharts(const std::unordered_set<const TsChart*>& AGone);
  void RemoveCharts(const TsWorksheet* ASheet);
  void RemoveAllCharts() { FItems.clear(); }

 private:
  void Renumber();

  std::vector<std::unique_ptr<TsChart>> FItems;
};

}  // namespace celvane
