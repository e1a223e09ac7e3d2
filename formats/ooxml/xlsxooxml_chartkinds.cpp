/*
 * Ties each chart kind to its group elements, series factory, and reader and writer methods in one
 * constant table, and looks rows up in it by kind or by XML element. Both searches run from the
 * top and stop at the first match, so row order matters where kinds share an element. The lookups
 * return pointers into the table, which stay valid for the whole run and are not to be freed.
 * Reader and writer methods take the row as an argument, which lets one method serve two kinds, as
 * for pie and ring.
 */
#include "formats/ooxml/xlsxooxml_chartkinds.h"

#include <algorithm>

#include "formats/ooxml/xlsxooxml_chartreader.h"
#include "formats/ooxml/xlsxooxml_chartreader_values.h"
#include "formats/ooxml/xlsxooxml_chartwriter.h"

namespace celvane {

namespace {

using R = TsSpreadOOXMLChartReader;
using W = TsSpreadOOXMLChartWriter;

// Radar and filled radar series share c:radarChart: a reader finds the
// radar's row, whose group reader makes either from the group's c:radarStyle.
// Pie and ring series are both TsPieSeries: a ring is one with a hole.
constexpr TsOOXMLChartKind kKinds[] = {
    {ctBar,
     "c:barChart",
     "c:bar3DChart",
     CreateChartSeries<TsBarSeries>,
     &R::ReadChartBarSeries,
     &W::WriteChartBarSeries,
     {ckpTrendline, ckpErrorBars}},
    {ctLine,
     "c:lineChart",
     "c:line3DChart",
     CreateChartSeries<TsLineSeries>,
     &R::ReadChartLineSeries,
     &W::WriteChartLineSeries,
     {ckpMarker, ckpTrendline, ckpErrorBars, ckpSmooth}},
    {ctArea,
     "c:areaChart",
     "c:area3DChart",
     CreateChartSeries<TsAreaSeries>,
     &R::ReadChartAreaSeries,
     &W::WriteChartAreaSeries,
     {ckpTrendline, ckpErrorBars}},
    {ctScatter,
     "c:scatterChart",
     "",
     CreateChartSeries<TsScatterSeries>,
     &R::ReadChartScatterSeries,
     &W::WriteChartScatterSeries,
     {ckpXYValues, ckpMarker, ckpTrendline, ckpErrorBars, ckpSmooth}},
    {ctBubble,
     "c:bubbleChart",
     "",
     CreateChartSeries<TsBubbleSeries>,
     &R::ReadChartBubbleSeries,
     &W::WriteChartBubbleSeries,
     {ckpXYValues, ckpTrendline}},
    {ctRadar,
     "c:radarChart",
     "",
     CreateChartSeries<TsRadarSeries>,
     &R::ReadChartRadarSeries,
     &W::WriteChartRadarSeries,
     {ckpOwnGroup, ckpMarker}},
    {ctFilledRadar,
     "c:radarChart",
     "",
     CreateChartSeries<TsFilledRadarSeries>,
     &R::ReadChartRadarSeries,
     &W::WriteChartRadarSeries,
     {ckpOwnGroup, ckpMarker}},
    {ctPie,
     "c:pieChart",
     "c:pie3DChart",
     CreateChartSeries<TsPieSeries>,
     &R::ReadChartPieSeries,
     &W::WriteChartPieSeries,
     {ckpOwnGroup, ckpNoAxes}},
    {ctRing,
     "c:doughnutChart",
     "",
     CreateChartSeries<TsPieSeries>,
     &R::ReadChartPieSeries,
     &W::WriteChartPieSeries,
     {ckpOwnGroup, ckpNoAxes}},
    {ctStock,
     "c:stockChart",
     "",
     CreateChartSeries<TsStockSeries>,
     &R::ReadChartStockSeries,
     &W::WriteChartStockSeries,
     {ckpOwnGroup}},
};

}  // namespace

std::span<const TsOOXMLChartKind> OOXMLChartKinds() {
  return kKinds;
}

const TsOOXMLChartKind* OOXMLChartKindOf(TsChartType AKind) {
  // The end position is turned into nil below, so that a caller never gets a pointer past the last
  // row.
  const auto* row = std::find_if(std::begin(kKinds), std::end(kKinds),
                                 [AKind](const auto& ARow) { return ARow.Kind == AKind; });
  return row == std::end(kKinds) ? nullptr : row;
}

const TsOOXMLChartKind* OOXMLChartKindOfGroup(TDOMNode ANode) {
  // The loop variable must stay a reference, since its address is returned. A c:bar3DChart node
  // yields the ctBar row, and c:radarChart yields ctRadar, never ctFilledRadar. Rows with an empty
  // 3-D name skip the second comparison.
  for (const TsOOXMLChartKind& row : kKinds)
    if (chartxml::Is(ANode, row.GroupElement) ||
        (!row.Flat3DElement.empty() && chartxml::Is(ANode, row.Flat3DElement)))
      return &row;
  return nullptr;
}

}  // namespace celvane
