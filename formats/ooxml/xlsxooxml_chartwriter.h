#pragma once
// The chart parts of an .xlsx package: one DrawingML chart part per chart of
// the workbook ("xl/charts/chartN.xml", N its position in the chart list + 1)
// and, for charts with picture fills, its relationships. The parts are written
// before the sheets, so that a chart that cannot be written is left out of the
// drawings too: it gets no part, no relationship, no frame and no content type,
// and one line in the error log.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ooxml/xlsxooxml_chartkinds.h"
#include "formats/package/dozXMLCommon.h"
#include "model/chart/dozChart.h"
#include "model/dozReaderWriter.h"
#include "runtime/FormatSettings.h"

namespace celvane {

class TsSpreadOOXMLWriter;

// The elements of one chart part, one per line and indented by their depth,
// built through the element calls of the text writer.
class TsChartXMLWriter {
 public:
  explicit TsChartXMLWriter(TXMLTextWriter& AOut) : FOut(AOut) {}

  void Start(std::string_view AName);
  void Attribute(std::string_view AName, std::string_view AText) { FOut.Attribute(AName, AText); }
  void AttributeInt(std::string_view AName, int64_t AValue) { FOut.AttributeInt(AName, AValue); }
  void End();
  // <name val="..."/>
  void Val(std::string_view AName, std::string_view AText);
  void ValInt(std::string_view AName, int64_t AValue);
  // <name>text</name> on one line.
  void TextElement(std::string_view AName, std::string_view AText);

 private:
  void NewLine();
  TXMLTextWriter& FOut;
  // Per open element: whether an element was started inside it.
  std::vector<bool> FHasChildren;
};

class TsSpreadOOXMLChartWriter : public TsBasicSpreadChartWriter {
 public:
  explicit TsSpreadOOXMLChartWriter(TsSpreadOOXMLWriter& AWriter);

  // ---------------------------------------------------------------- core
  void CreateStreams() override;
  void DestroyStreams() override;
  void ResetStreams() override;
  // Every chart part; a chart whose writing fails is left out with a line in the error log.
  void WriteCharts() override;
  // Whether the workbook's chart AChartIndex got a chart part, and so a relationship and a frame in its
  // sheet's drawing.
  bool WritesChart(int32_t AChartIndex) const;
  // The Override lines of the chart parts that were written.
  void WriteChartContentTypes(TXMLTextWriter& AOut);
  void AddChartsToZip(TStreamZipper& AZipper);

  // ---------------------------------------------------------------- chart-type groups
  // The group writers of the kinds' rows (xlsxooxml_chartkinds.h): ARun is a
  // run of series of AKind on one y axis.
  void WriteChartAreaSeries(TsChartXMLWriter& AOut, TsChart& AChart, const std::vector<TsChartSeries*>& ARun,
                            const TsOOXMLChartKind& AKind);
  void WriteChartBarSeries(TsChartXMLWriter& AOut, TsChart& AChart, const std::vector<TsChartSeries*>& ARun,
                           const TsOOXMLChartKind& AKind);
  void WriteChartLineSeries(TsChartXMLWriter& AOut, TsChart& AChart, const std::vector<TsChartSeries*>& ARun,
                            const TsOOXMLChartKind& AKind);
  void WriteChartScatterSeries(TsChartXMLWriter& AOut, TsChart& AChart,
                               const std::vector<TsChartSeries*>& ARun, const TsOOXMLChartKind& AKind);
  void WriteChartBubbleSeries(TsChartXMLWriter& AOut, TsChart& AChart,
                              const std::vector<TsChartSeries*>& ARun, const TsOOXMLChartKind& AKind);
  void WriteChartRadarSeries(TsChartXMLWriter& AOut, TsChart& AChart, const std::vector<TsChartSeries*>& ARun,
                             const TsOOXMLChartKind& AKind);
  void WriteChartPieSeries(TsChartXMLWriter& AOut, TsChart& AChart, const std::vector<TsChartSeries*>& ARun,
                           const TsOOXMLChartKind& AKind);
  void WriteChartStockSeries(TsChartXMLWriter& AOut, TsChart& AChart, const std::vector<TsChartSeries*>& ARun,
                             const TsOOXMLChartKind& AKind);

 protected:
  TsWorkbook& Book() const;
  void WriteChartRels(TStream& AStream, int32_t AChartIndex);
  void WriteChartSpace(TStream& AStream, int32_t AChartIndex);
  void WriteChart(TsChartXMLWriter& AOut, TsChart& AChart);
  // The general float text with "." whatever the user's locale.
  std::string FloatText(double AValue) const;
  // <name val="%g"/>
  void ValFloat(TsChartXMLWriter& AOut, std::string_view AName, double AValue) const;

  // ---------------------------------------------------------------- plot area and groups
  void WriteChartPlotArea(TsChartXMLWriter& AOut, TsChart& AChart);
  // The series on the primary (0) or secondary (1) y axis, each run of series
  // of one kind in a group element of its own (each series, for a kind of
  // ckpOwnGroup), written by its kind's row (xlsxooxml_chartkinds.h);
  // AXAxisElement is the element their x axis is written as. False when the
  // axis has no series.
  bool WriteChartSeriesGroups(TsChartXMLWriter& AOut, TsChart& AChart, int32_t AYAxis,
                              std::string& AXAxisElement);
  // AKind's group element around the series of ARun: AHead writes what stands
  // before c:varyColors, ATail what follows the series; either may be empty.
  void WriteChartGroup(TsChartXMLWriter& AOut, const TsOOXMLChartKind& AKind,
                       const std::vector<TsChartSeries*>& ARun, bool AVaryColors,
                       const std::function<void()>& AHead, const std::function<void()>& ATail, bool AAxisIDs);
  // c:grouping from the chart's stack mode; ABar: of a bar group.
  void WriteChartGrouping(TsChartXMLWriter& AOut, const TsChart& AChart, bool ABar);
  // The two c:axId of a group, from its last series.
  void WriteGroupAxisIDs(TsChartXMLWriter& AOut, const TsChartSeries& ASeries);
  void WriteEmptyGroup(TsChartXMLWriter& AOut, TsChart& AChart);
  int32_t NewAxisID();
  // The c:axId of one of AChart's four axes.
  int32_t AxisID(const TsChart& AChart, const TsChartAxis& AAxis) const;

  // ---------------------------------------------------------------- series
  // One c:ser with what its kind's series hold (AKind.Parts).
  void WriteChartSeriesProps(TsChartXMLWriter& AOut, TsChartSeries& ASeries, const TsOOXMLChartKind& AKind);
  // APart: 0 open, 1 high, 2 low, 3 close.
  void WriteChartStockSeriesPart(TsChartXMLWriter& AOut, TsStockSeries& ASeries, int32_t ANumber,
                                 int32_t APart);
  void WriteChartSeriesTitle(TsChartXMLWriter& AOut, const TsChartSeries& ASeries);
  void WriteChartDataPointStyles(TsChartXMLWriter& AOut, const TsChartSeries& ASeries);
  void WriteChartMarker(TsChartXMLWriter& AOut, const TsChart& AChart, bool AShowSymbols,
                        TsChartSeriesSymbol ASymbol, double AWidth, double AHeight, const TsChartFill* AFill,
                        const TsChartLine* ALine);
  // ADirection: 0 x, 1 y.
  void WriteChartErrorBars(TsChartXMLWriter& AOut, TsChartSeries& ASeries, int32_t ADirection);
  void WriteChartTrendline(TsChartXMLWriter& AOut, const TsChartSeries& ASeries);
  void WriteChartSeriesLabels(TsChartXMLWriter& AOut, const TsChartSeries& ASeries);
  // The number format (none when empty), shape and font of data labels and of a trend line's label.
  void WriteChartLabelLook(TsChartXMLWriter& AOut, const TsChart& AChart, const std::string& AFormat,
                           const TsChartFill* AFill, const TsChartLine* ALine, const TsFont& AFont);
  // Nothing for an empty range.
  void WriteChartRange(TsChartXMLWriter& AOut, const TsChartRange& ARange, std::string_view AElement,
                       std::string_view ARefElement, bool ACached);
  void WriteChartRangeValue(TsChartXMLWriter& AOut, const TsWorksheet& ASheet, const TCell& ACell,
                            int64_t AIndex);
  // The category range of a series: its x range, its label range or the chart's.
  static const TsChartRange& CategoryRange(TsChartSeries& ASeries);

  // ---------------------------------------------------------------- axes, legend, titles, fonts
  void WriteChartAxis(TsChartXMLWriter& AOut, TsChart& AChart, TsChartAxis& AAxis,
                      std::string_view AElementName);
  void WriteChartAxisScaling(TsChartXMLWriter& AOut, const TsChartAxis& AAxis);
  void WriteChartGridLines(TsChartXMLWriter& AOut, const TsChart& AChart, std::string_view AElementName,
                           const TsChartLine& ALine);
  static std::string GetChartAxisTickMarks(TsChartAxisTicks ATicks);
  void WriteChartAxisTitle(TsChartXMLWriter& AOut, const TsChartAxis& AAxis);
  // ARotationAngle in degrees counter-clockwise.
  void WriteChartLabelTextProps(TsChartXMLWriter& AOut, const TsFont& AFont, double ARotationAngle = 0);
  // No angle writes no rotation.
  void WriteChartBodyProps(TsChartXMLWriter& AOut, std::optional<double> ARotationAngle);
  void WriteChartTitle(TsChartXMLWriter& AOut, const TsChartText& ATitle,
                       std::optional<double> ARotationAngle);
  void WriteChartLegend(TsChartXMLWriter& AOut, const TsChartLegend& ALegend);
  // A c:layout that puts an element's top left corner at ALeft, ATop (millimetres
  // from the chart's corner), as fractions of the chart's size.
  void WriteChartManualLayout(TsChartXMLWriter& AOut, const TsChart& AChart, double ALeft, double ATop);
  void WriteChartRichText(TsChartXMLWriter& AOut, const TsChartText& AText,
                          std::optional<double> ARotationAngle);
  // AElementName: "a:defRPr" or "a:rPr".
  void WriteChartFont(TsChartXMLWriter& AOut, const TsFont& AFont, std::string_view AElementName);

  // ---------------------------------------------------------------- fills, lines, colours
  // c:spPr with the fill and the line; nil counts as none.
  void WriteChartShapeProps(TsChartXMLWriter& AOut, const TsChart& AChart, const TsChartFill* AFill,
                            const TsChartLine* ALine, bool AHideLine = false);
  void WriteChartFill(TsChartXMLWriter& AOut, const TsChart& AChart, const TsChartFill* AFill);
  void WriteChartLine(TsChartXMLWriter& AOut, const TsChart& AChart, const TsChartLine* ALine, bool AHide);
  void WriteChartColor(TsChartXMLWriter& AOut, const TsChartColor& AColor);
  // a:solidFill, a:fgClr or a:bgClr around one colour.
  void WriteChartColorElement(TsChartXMLWriter& AOut, std::string_view AElementName,
                              const TsChartColor& AColor);

  TsSpreadOOXMLWriter& FOwner;
  TFormatSettings FPointSeparatorSettings;
  std::vector<TTempStream> FChartStreams;
  std::vector<TTempStream> FChartRelsStreams;
  // Per chart: whether its part was written.
  std::vector<bool> FWritten;
  // The c:axId of the x, y, secondary x and secondary y axis of the chart being
  // written. By axis, not by alignment: two axes may stand on one side.
  std::array<int32_t, 4> FAxisIDs{};
  int32_t FSeriesIndex = 0;
};

}  // namespace celvane
