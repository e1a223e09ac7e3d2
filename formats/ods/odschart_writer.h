#pragma once
// The parts of one chart object, built element by element: content.xml with
// the chart and its automatic styles, styles.xml with the drawing objects the
// styles name, and the pictures of its fills. Used by the chart writer only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/package/dozXMLCommon.h"
#include "model/chart/dozChart.h"
#include "runtime/StrUtils.h"
#include "runtime/Streams.h"

namespace celvane {

class TsSpreadOpenDocWriter;

// A picture in Object N/Pictures/: an embedded object's bytes, or a fill
// pattern drawn for the chart (owned).
struct TOdsChartPicture {
  std::string FileName;
  std::string MediaType;
  TStream* Stream = nullptr;
  std::unique_ptr<TMemoryStream> Owned;
};

class TOdsChartBuilder {
 public:
  TOdsChartBuilder(const TsSpreadOpenDocWriter& AWriter, TsChart& AChart);
  TOdsChartBuilder(const TOdsChartBuilder&) = delete;
  TOdsChartBuilder& operator=(const TOdsChartBuilder&) = delete;

  void WriteContent(TStream& AStream);
  void WriteStyles(TStream& AStream);
  static void WriteMeta(TStream& AStream);
  std::vector<TOdsChartPicture>& Pictures() { return FPictures; }

  // The number styles of the chart: entry i is named "N" + i; entry 0 is the empty format.
  const std::vector<std::string>& NumberFormats() const { return FNumberFormats; }
  // "N0" for a format not in the list.
  std::string NumFormatStyleName(std::string_view AFormat) const;

 private:
  // ------------------------------------------------------------ core (odschart_writer.cpp)
  void ListNumberFormats();
  void AddNumberFormat(const std::string& AFormat);
  void WriteNumberStyles();
  // The next number of the chart's automatic styles ("ch" + number).
  int32_t TakeStyleID() { return FNextStyleID++; }
  void StartStyle(int32_t AStyleID, std::string_view ADataStyle = {});
  static std::string StyleName(int32_t AStyleID);

  // ------------------------------------------------------------ fills, strokes, drawing objects (graphics)
  void PrepareFillNames();
  void WriteFillAttributes(TXMLTextWriter& AOut, const TsChartFill& AFill, bool AOpaque = false) const;
  void WriteStrokeAttributes(TXMLTextWriter& AOut, const TsChartLine* ALine, bool AForceNoLine = false) const;
  void WriteFillElementStyle(int32_t AStyleID, const TsChartFillElement& AElement);
  void WriteLineStyle(int32_t AStyleID, const TsChartLine& ALine);
  void WriteStrokeDashes(TXMLTextWriter& AOut) const;
  void WriteGradients(TXMLTextWriter& AOut) const;
  void WriteHatchesAndImages(TXMLTextWriter& AOut);
  void WriteFontAttributes(TXMLTextWriter& AOut, const TsFont& AFont) const;

  // ------------------------------------------------------------ chart, titles, legend, axes (axes)
  void WriteChartElement();
  void WriteTitle(bool ASubtitle);
  void WriteCaptionStyle(int32_t AStyleID, const TsChartText& AText, bool AAxisTitle,
                         const TsChartAxis* AAxis);
  void WriteLegend();
  void WritePlotArea();
  void WritePlotAreaStyle(int32_t AStyleID);
  void WriteAxis(const TsChartAxis& AAxis, int32_t AKind);
  void WriteAxisStyle(int32_t AStyleID, const TsChartAxis& AAxis, int32_t AKind);

  // ------------------------------------------------------------ series (series)
  // The secondary y axis is shown, or some series is drawn against it.
  static bool SecondaryYVisible(const TsChart& AChart);
  void WriteSeries(const TsChartSeries& ASeries);
  void WriteSeriesStyle(int32_t AStyleID, const TsChartSeries& ASeries);
  void WriteTrendlineStyle(int32_t AStyleID, const TsChartTrendline& ATrendline);
  void WriteEquationStyle(int32_t AStyleID, const TsTrendlineEquation& AEquation);
  void WriteErrorBarStyle(int32_t AStyleID, const TsChartErrorBars& ABars);
  void WriteDataPointStyle(int32_t AStyleID, const TsChartDataPointStyle* APoint);
  void WriteStockSeries(const TsStockSeries& ASeries);
  void WriteStockMarkerStyle(int32_t AStyleID, const TsStockSeries& ASeries, int32_t AKind);

  // A length in millimetres with every digit it needs to read back to the
  // same value of its type: "12.5mm". Numbers likewise, without a unit.
  static std::string Length(double AMillimetres);
  static std::string Length(float AMillimetres);
  static std::string Number(double AValue);
  static std::string Number(float AValue);
  const TsWorkbook& Workbook() const;

  const TsSpreadOpenDocWriter& FWriter;
  TsChart& FChart;
  // The chart's own body (below office:chart) and automatic styles, in step.
  TMemoryStream FBodyStream;
  TMemoryStream FStyleStream;
  TXMLTextWriter FBody;
  TXMLTextWriter FStyles;
  int32_t FNextStyleID = 1;
  std::vector<std::string> FNumberFormats;
  std::unordered_map<std::string, size_t, TsAsciiCaseHash, TsAsciiCaseEqual> FNumberFormatIndex;
  // Asked once: whether any series is drawn against the secondary y axis.
  bool FSecondaryYVisible = false;
  // The draw:name of the picture of each fill pattern drawn as a bitmap ("" for a
  // hatch) and of each image fill, unique among the chart's fill images.
  std::vector<std::string> FPatternImageNames;
  std::vector<std::string> FImageFillNames;
  std::vector<TOdsChartPicture> FPictures;
};

}  // namespace celvane
