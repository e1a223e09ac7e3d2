#pragma once
// The chart kinds of an OpenDocument chart object, one row each in the order
// of TsChartType: the chart:class word of a chart:chart of that kind, the
// chart:class word of its series, and what makes a series of that word. The
// chart reader finds a chart's kind and a series' row by their words, the
// chart writer the words by the kind (TsChart::GetChartType,
// TsChartSeries::GetChartType). The writer puts "chart:" in front of a word.
#include <span>
#include <string_view>

#include "model/chart/dozChart.h"

namespace celvane {

struct TsOdsChartKind {
  TsChartType Kind;
  std::string_view ClassWord;  // "" writes no chart:class
  // The class of the kind's series, and of a series without chart:class in a
  // chart of this kind.
  std::string_view SeriesWord;
  // Nil for a kind whose series no chart:class makes: a series of that word is
  // refused. AChartClass is the kind of the chart being read.
  TsChartSeries* (*CreateSeries)(TsChart& AChart, TsChartType AChartClass);
};

std::span<const TsOdsChartKind> OdsChartKinds();
const TsOdsChartKind& OdsChartKindOf(TsChartType AKind);
// The first row of that class word; nil for an unknown word.
const TsOdsChartKind* OdsChartKindOfClass(std::string_view AWord);
// The row that makes series of that class word; nil when none does.
const TsOdsChartKind* OdsChartKindOfSeries(std::string_view AWord);

}  // namespace celvane
