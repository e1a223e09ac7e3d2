#pragma once
// The chart objects of .ods packages ("Object N" folders with their own
// content.xml, styles.xml and pictures). The package reader makes one chart
// per chart frame and hands its chart reader the files of each object; the
// package writer lets its chart writer add their parts. The word tables map
// the model's enumerations to the chart words of the format (odschart_words.h),
// the rows of the chart kinds their classes (odschart_kinds.h).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/ods/odschart_words.h"
#include "formats/package/dozXMLCommon.h"
#include "model/chart/dozChart.h"
#include "model/dozReaderWriter.h"
#include "runtime/FormatSettings.h"
#include "runtime/StringList.h"

namespace celvane {

class TsSpreadOpenDocReader;

// The media type the manifest gives a chart object.
inline constexpr std::string_view kChartMediaType = "application/vnd.oasis.opendocument.chart";

// The number styles of a chart object as "name:format" entries.
class TsChartNumberFormatList : public TStringList {
 public:
  TsChartNumberFormatList();

  // The format of the first entry named AStyleName (ignoring case); "" when
  // there is none and for "General".
  std::string FindFormatOfStyle(std::string_view AStyleName) const;
};

// ---------------------------------------------------------------- reader

class TsSpreadOpenDocChartReader : public TsBasicSpreadChartReader {
 public:
  explicit TsSpreadOpenDocChartReader(TsSpreadOpenDocReader* AReader);

  // AFiles: the object's folder ("Object 1/") followed by the package paths of
  // its files, joined by ",".
  void AddChartFiles(const std::string& AFiles);
  // AStream is the package. A chart object that cannot be read leaves its
  // chart out with a line in the error log; the other charts are read all the same.
  void ReadCharts(TStream& AStream);

  const std::vector<std::string>& ChartFiles() const { return FChartFiles; }
  const TFormatSettings& PointSeparatorSettings() const { return FPointSeparatorSettings; }
  const TsChartNumberFormatList& NumberFormats() const { return FNumberFormats; }

  // ------------------------------------------------------------ styles and drawing objects
  // The first chart style of AStylesNode named AName; no node when there is none.
  TDOMNode FindStyleNode(TDOMNode AStylesNode, std::string_view AName) const;
  // True when any fill attribute is present.
  bool ReadChartFillProps(TDOMNode ANode, TsChart& AChart, TsChartFill& AFill) const;
  // True when any stroke attribute is present.
  bool ReadChartLineProps(TDOMNode ANode, TsChart& AChart, TsChartLine& ALine) const;
  void ReadChartFontProps(TDOMNode ANode, TsFont& AFont) const;
  void ReadChartFillElementStyle(TDOMNode AStyleNode, TsChart& AChart, TsChartFillElement& AElement) const;
  void ReadChartBackgroundStyle(TDOMNode ANode, TDOMNode AStylesNode, TsChart& AChart,
                                TsChartFillElement& AElement) const;
  static void ReadChartCellAddr(TDOMNode ANode, const char* AAttrName, TsChartCellAddr& ACellAddr);
  static void ReadChartCellRange(TDOMNode ANode, const char* AAttrName, TsChartRange& ARange);
  void ReadObjectStyles(TDOMNode AStylesNode, TsChart& AChart) const;

  // ------------------------------------------------------------ chart, plot area, axes, legend, titles
  void ReadChart(TDOMNode ABodyNode, TDOMNode AStylesNode, TsChart& AChart);

  // ------------------------------------------------------------ series
  void ReadChartSeries(TDOMNode ANode, TDOMNode AStylesNode, TsChart& AChart);

 private:
  void ReadChartFiles(TStream& AStream, const std::string& AFileList);
  void ReadPictureFile(TStream& AStream, const std::string& APath, const TsChart& AChart);
  // The document of a part of the chart object; nil when it is missing.
  std::unique_ptr<TXMLDocument> ReadChartPart(TStream& AStream, const std::string& APath);
  bool ReadNumber(std::string_view AText, double& AValue) const;

  void ReadObjectGradientStyle(TDOMNode ANode, TsChart& AChart) const;
  void ReadObjectHatchStyle(TDOMNode ANode, TsChart& AChart) const;
  void ReadObjectStrokeDashStyle(TDOMNode ANode) const;
  void ReadObjectFillImageStyle(TDOMNode ANode, TsChart& AChart) const;

  void ReadChartProps(TDOMNode AChartNode, TDOMNode AStylesNode, TsChart& AChart);
  void ReadChartPlotArea(TDOMNode ANode, TDOMNode AStylesNode, TsChart& AChart);
  void ReadChartPlotAreaStyle(TDOMNode AStyleNode, TsChart& AChart);
  void ReadChartAxis(TDOMNode ANode, TDOMNode AStylesNode, TsChart& AChart);
  void ReadChartAxisStyle(TDOMNode AStyleNode, TsChart& AChart, TsChartAxis& AAxis) const;
  void ReadChartAxisGrid(TDOMNode ANode, TDOMNode AStylesNode, TsChart& AChart, TsChartAxis& AAxis) const;
  void ReadChartLegend(TDOMNode ANode, TDOMNode AStylesNode, TsChart& AChart) const;
  void ReadChartLegendStyle(TDOMNode AStyleNode, TsChart& AChart) const;
  void ReadChartTitle(TDOMNode ANode, TDOMNode AStylesNode, TsChart& AChart, TsChartText& ATitle) const;
  void ReadChartTitleStyle(TDOMNode AStyleNode, TsChart& AChart, TsChartText& ATitle) const;

  void ReadChartSeriesStyle(TDOMNode AStyleNode, TsChart& AChart, TsChartSeries& ASeries) const;
  void ReadChartDataPointStyle(TDOMNode AStyleNode, TsChart& AChart, TsChartSeries& ASeries,
                               std::unique_ptr<TsChartFill>& AFill, std::unique_ptr<TsChartLine>& ALine,
                               int32_t& APieOffset) const;
  void ReadChartRegression(TDOMNode ANode, TDOMNode AStylesNode, TsChart& AChart,
                           TsChartSeries& ASeries) const;
  void ReadChartRegressionStyle(TDOMNode AStyleNode, TsChart& AChart, TsChartSeries& ASeries) const;
  void ReadChartRegressionEquationStyle(TDOMNode AStyleNode, TsChart& AChart, TsChartSeries& ASeries) const;
  void ReadChartErrorBars(TDOMNode ANode, TDOMNode AStylesNode, TsChart& AChart,
                          TsChartSeries& ASeries) const;
  void ReadChartErrorBarStyle(TDOMNode AStyleNode, TsChart& AChart, TsChartErrorBars& AErrorBars) const;
  void ReadChartStockSeriesStyle(TDOMNode AStyleNode, TsChart& AChart, TsStockSeries& ASeries,
                                 std::string_view AElementName) const;

  TsSpreadOpenDocReader* FODSReader;
  std::vector<std::string> FChartFiles;
  TFormatSettings FPointSeparatorSettings;
  TsChartNumberFormatList FNumberFormats;
  // These belong to the chart object being read and start afresh with each.
  int32_t FPieStartAngle = 999;  // 999: the plot area gives none
  TsChartType FChartClass = ctEmpty;
  TsStockSeries* FStockSeries = nullptr;
  // Whether the file's log says already that 3-D charts are read flat.
  bool FReported3D = false;
  // The embedded object of each picture of the object, by package path.
  std::vector<std::pair<std::string, int32_t>> FObjectPictures;
  // The chart styles of each styles node of the object by name (the first of
  // a name), so that ten thousand series find theirs without a search.
  mutable std::unordered_map<const void*, std::unordered_map<std::string, TDOMNode>> FStyleNodes;
  // The workbook's pictures while ReadCharts runs, by name and bytes, and how
  // many of the workbook's embedded objects are in the map.
  std::unordered_multimap<std::string, int32_t> FPictures;
  int32_t FPicturesKnown = 0;
  // The first chart of each name while ReadCharts runs, the further charts of
  // that name (frames of the same object, which get copies of the first), and
  // the charts it leaves out.
  std::unordered_map<std::string, TsChart*> FChartsByName;
  std::unordered_map<std::string, std::vector<TsChart*>> FCopiesByName;
  std::unordered_set<const TsChart*> FFailedCharts;
};

class TsSpreadOpenDocWriter;

// Writes every chart of the workbook as a chart object "Object N/" (N = the
// chart's index + 1) with its content.xml, styles.xml, meta.xml and the
// pictures its fills show. A chart that cannot be written is left out with a
// line in the workbook's error log; the package stays whole without it.
class TsSpreadOpenDocChartWriter : public TsBasicSpreadChartWriter {
 public:
  explicit TsSpreadOpenDocChartWriter(TsSpreadOpenDocWriter* AWriter);
  ~TsSpreadOpenDocChartWriter() override;

  void CreateStreams() override;
  void DestroyStreams() override;
  void ResetStreams() override;
  void WriteCharts() override;
  void WriteManifestEntries(TXMLTextWriter& AOut);
  void AddChartsToZip(TStreamZipper& AZipper);
  // Whether WriteCharts wrote the chart of that index: only those get a frame.
  bool ChartWritten(int32_t AIndex) const;

 private:
  struct TChartObject;
  void WriteChartObject(int32_t AIndex, TChartObject& AObject);

  TsSpreadOpenDocWriter* FOdsWriter;
  std::vector<std::unique_ptr<TChartObject>> FObjects;
};

}  // namespace celvane
