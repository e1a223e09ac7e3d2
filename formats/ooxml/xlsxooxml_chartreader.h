#pragma once
// The reader of the chart parts of an .xlsx package (xl/charts/chartN.xml,
// root c:chartSpace, with the pictures of image fills in its relationships):
// fills the TsChart that the drawing reader made at a chart frame's anchor.
//
// Elements are matched by the names the package reader gives them: "c:" for
// charts, "a:" for DrawingML. Each method
// takes the element it is named after and walks its children in document
// order; a later element of a name wins over an earlier one, values that do
// not convert leave their target as it was.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

#include "formats/ooxml/xlsxooxml.h"
#include "formats/ooxml/xlsxooxml_chartkinds.h"
#include "formats/package/dozXMLCommon.h"
#include "model/chart/dozChart.h"
#include "model/dozReaderWriter.h"

namespace celvane {

class TsSpreadOOXMLReader;

class TsSpreadOOXMLChartReader : public TsBasicSpreadChartReader {
 public:
  explicit TsSpreadOOXMLChartReader(TsSpreadOOXMLReader& AReader);

  // Makes the chart with AMakeChart only once the chart part APartName of the
  // package turned out to be readable, and fills it. A part that is missing or
  // is no XML logs one line and gives False before AMakeChart is asked for the
  // chart, so that the chart is left out.
  bool ReadChartPart(TStream& APackage, const std::function<TsChart*()>& AMakeChart,
                     const std::string& APartName);

  // ---------------------------------------------------------------- chart and plot area
  void ReadChartElement(TDOMNode ANode, TsChart* AChart);
  void ReadChartPlotArea(TDOMNode ANode, TsChart* AChart);
  // The group readers of the kinds' rows (xlsxooxml_chartkinds.h): each makes
  // the series of a group element with its row's CreateSeries.
  void ReadChartAreaSeries(TDOMNode ANode, TsChart* AChart, const TsOOXMLChartKind& AKind);
  void ReadChartBarSeries(TDOMNode ANode, TsChart* AChart, const TsOOXMLChartKind& AKind);
  void ReadChartBubbleSeries(TDOMNode ANode, TsChart* AChart, const TsOOXMLChartKind& AKind);
  void ReadChartLineSeries(TDOMNode ANode, TsChart* AChart, const TsOOXMLChartKind& AKind);
  // Pie and doughnut (ctRing) groups.
  void ReadChartPieSeries(TDOMNode ANode, TsChart* AChart, const TsOOXMLChartKind& AKind);
  // Radar or filled radar series, as the group's c:radarStyle says.
  void ReadChartRadarSeries(TDOMNode ANode, TsChart* AChart, const TsOOXMLChartKind& AKind);
  void ReadChartScatterSeries(TDOMNode ANode, TsChart* AChart, const TsOOXMLChartKind& AKind);
  // One stock series for the whole group: with four c:ser the first gives the
  // open values, and the series is a candlestick.
  void ReadChartStockSeries(TDOMNode ANode, TsChart* AChart, const TsOOXMLChartKind& AKind);
  void ReadChartStockUpDownBars(TDOMNode ANode, TsStockSeries* ASeries);
  // A c:axId: links ASeries to the axis of that id and shows the axis.
  void ReadChartSeriesAxis(TDOMNode ANode, TsChartSeries* ASeries);
  void SetAxisDefaults(TsChartAxis& AAxis);
  void SetSeriesDefaults(TsChartSeries* ASeries);

  // ---------------------------------------------------------------- series
  void ReadChartSeriesProps(TDOMNode ANode, TsChartSeries* ASeries);
  // The c:strRef or c:numRef among the children of ANode (c:val, c:cat, ...);
  // AFormatCode gets the format code of its number cache, "" without one.
  void ReadChartSeriesRange(TDOMNode ANode, TsChartRange& ARange, std::string& AFormatCode);
  void ReadChartSeriesTitle(TDOMNode ANode, TsChartSeries* ASeries);
  void ReadChartSeriesMarker(TDOMNode ANode, TsCustomLineSeries* ASeries);
  void ReadChartSeriesLabels(TDOMNode ANode, TsChartSeries* ASeries);
  void ReadChartDataPointStyle(TDOMNode ANode, TsChartSeries* ASeries);
  void ReadChartSeriesTrendline(TDOMNode ANode, TsChartSeries* ASeries);
  void ReadChartSeriesErrorBars(TDOMNode ANode, TsChartSeries* ASeries);

  // ---------------------------------------------------------------- axes, legend, titles, text
  // AAxisID stays as it was when the element has no usable c:axId.
  void ReadChartAxis(TDOMNode ANode, TsChart* AChart, TsChartAxis& AAxis, int64_t& AAxisID, bool& ADelete);
  void ReadChartAxisScaling(TDOMNode ANode, TsChartAxis& AAxis);
  TsChartAxisTicks ReadChartAxisTickMarks(TDOMNode ANode);
  void ReadChartLegend(TDOMNode ANode, TsChartLegend& ALegend);
  void ReadChartTitle(TDOMNode ANode, TsChart* AChart, TsChartText& AText);
  // A c:txPr: the font of its first paragraph; AAngle the rotation of its
  // a:bodyPr in degrees counter-clockwise, 0 without one.
  void ReadChartTextProps(TDOMNode ANode, TsFont& AFont, float& AAngle);
  // An a:defRPr or a:rPr.
  void ReadChartFont(TDOMNode ANode, TsFont& AFont);
  // A c:layout: the top left corner of an element in millimetres from the
  // chart's corner; ALeft and ATop stay as they were where it gives none.
  void ReadChartManualLayout(TDOMNode ANode, TsChart* AChart, double& ALeft, double& ATop);

  // ---------------------------------------------------------------- fills, lines, colours
  // The children of a c:spPr; AFill and ALine may be nil.
  void ReadChartFillAndLine(TDOMNode ANode, TsChart* AChart, TsChartFill* AFill, TsChartLine* ALine);
  // A colour element and its siblings (a:schemeClr, a:srgbClr) into AColor;
  // a transparency the elements do not give stays.
  void ReadChartColor(TDOMNode ANode, TsChartColor& AColor);
  TsChartColor ReadChartColorOver(TDOMNode ANode, TsChartColor ADefault);
  void ReadChartGradientFill(TDOMNode ANode, TsChart* AChart, TsChartFill* AFill);
  void ReadChartHatchFill(TDOMNode ANode, TsChart* AChart, TsChartFill* AFill);
  void ReadChartImageFill(TDOMNode ANode, TsChart* AChart, TsChartFill* AFill);
  // The a:ln children of ANode (a c:spPr).
  void ReadChartLine(TDOMNode ANode, TsChart* AChart, TsChartLine* ALine);
  // The pictures of the chart's relationships become embedded objects of the workbook.
  void ReadChartImages(TStream& APackage, TsChart* AChart);

  const TXlsxRelationshipList& ChartRels() const { return FChartRels; }

 protected:
  // One a:ln; AHide is set by its a:noFill.
  void ReadChartLineElement(TDOMNode ANode, TsChartLine* ALine, bool& AHide);
  // The c:ser children of a group into series made by ACreate; c:axId applies
  // to the last of them. Returns that series, nil without any.
  TsChartSeries* ReadChartGroupSeries(TDOMNode ANode, TsChart* AChart, TsChartSeriesClass ACreate,
                                      bool ADefaults);
  void ReadChartGrouping(TDOMNode ANode, TsChart* AChart);
  void ResetAxisIDs();

  TsSpreadOOXMLReader& FOOXMLReader;
  std::string FChartPartName;
  TXlsxRelationshipList FChartRels;
  // The chart pictures read so far: each is loaded once, however many charts
  // and relationships name it.
  std::unordered_set<std::string> FLoadedImages;
  // The c:axId of the axis elements read into each axis of the current chart; -1 none.
  int64_t FXAxisID = -1;
  int64_t FYAxisID = -1;
  int64_t FX2AxisID = -1;
  int64_t FY2AxisID = -1;
  bool FXAxisDelete = false;
  bool FYAxisDelete = false;
  bool FX2AxisDelete = false;
  bool FY2AxisDelete = false;
  // Whether the file's log says already that 3-D charts are read flat.
  bool FReported3D = false;
};

}  // namespace celvane
