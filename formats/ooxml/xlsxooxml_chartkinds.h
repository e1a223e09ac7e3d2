#pragma once
// The chart kinds of an .xlsx chart part, one row each: the group element of
// the plot area that holds the kind's series, the series class it makes, the
// reader and the writer of that group, and what the kind's group and c:ser
// elements hold beyond what every kind has. The chart reader finds a group's
// row by its element, the chart writer a series' row by its kind
// (TsChartSeries::GetChartType). A kind without a row (ctEmpty, ctBarLine)
// has no group: its series are not written.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "formats/package/dozXMLCommon.h"
#include "model/chart/dozChart.h"
#include "runtime/TsSet.h"

namespace celvane {

class TsChartXMLWriter;
class TsSpreadOOXMLChartReader;
class TsSpreadOOXMLChartWriter;
struct TsOOXMLChartKind;

enum TsOOXMLChartKindPart : uint8_t {
  ckpOwnGroup,   // every series in a group element of its own, not one group for a run of them
  ckpXYValues,   // c:xVal and c:yVal instead of c:cat and c:val: the x axis is a c:valAx
  ckpNoAxes,     // the plot area has no axes
  ckpMarker,     // c:marker in c:ser
  ckpTrendline,  // c:trendline in c:ser
  ckpErrorBars,  // c:errBars in c:ser
  ckpSmooth      // c:smooth in c:ser
};
using TsOOXMLChartKindParts = TsSet<TsOOXMLChartKindPart>;

// A group element's children into series of the chart.
using TsOOXMLChartGroupReader = void (TsSpreadOOXMLChartReader::*)(TDOMNode ANode, TsChart* AChart,
                                                                   const TsOOXMLChartKind& AKind);
// The group element of a run of series of one kind (one series for a kind of ckpOwnGroup).
using TsOOXMLChartGroupWriter = void (TsSpreadOOXMLChartWriter::*)(TsChartXMLWriter& AOut, TsChart& AChart,
                                                                   const std::vector<TsChartSeries*>& ARun,
                                                                   const TsOOXMLChartKind& AKind);

struct TsOOXMLChartKind {
  TsChartType Kind;
  std::string_view GroupElement;
  // The 3-D group that is read as this kind ("" none): the model has no 3-D view.
  std::string_view Flat3DElement;
  TsChartSeriesClass CreateSeries;
  TsOOXMLChartGroupReader ReadGroup;
  TsOOXMLChartGroupWriter WriteGroup;
  TsOOXMLChartKindParts Parts;
};

// Every row, in the order of TsChartType.
std::span<const TsOOXMLChartKind> OOXMLChartKinds();
// Nil for a kind without a row.
const TsOOXMLChartKind* OOXMLChartKindOf(TsChartType AKind);
// The row of a child of c:plotArea that is a group or a 3-D group element; nil
// for every other child. Where kinds share an element the first row is found.
const TsOOXMLChartKind* OOXMLChartKindOfGroup(TDOMNode ANode);

}  // namespace celvane
