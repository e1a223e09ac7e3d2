#pragma once
// The chart objects of .ods packages ("Object N" folders). The package reader
// hands them to its chart reader and the package writer lets its chart writer
// add their parts. Charts are not read yet: the reader takes note of the chart
// objects and leaves them.
#include <memory>
#include <string>
#include <vector>

#include "formats/text/dozXMLCommon.h"
#include "model/dozReaderWriter.h"

namespace celvane {

class TsSpreadOpenDocChartReader : public TsBasicSpreadChartReader {
 public:
  using TsBasicSpreadChartReader::TsBasicSpreadChartReader;

  // AFiles: the object's folder followed by the paths of its parts, joined by ",".
  void AddChartFiles(const std::string& AFiles);
  void ReadCharts(TStream& AStream);

  const std::vector<std::string>& ChartFiles() const { return FChartFiles; }

 private:
  std::vector<std::string> FChartFiles;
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
