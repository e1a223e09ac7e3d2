#pragma once
// The chart objects of .ods packages ("Object N" folders). The package reader
// hands them to its chart reader and the package writer lets its chart writer
// add their parts. Charts are not read or written yet: the reader takes note of
// the chart objects and leaves them, the writer adds nothing.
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

class TsSpreadOpenDocChartWriter : public TsBasicSpreadChartWriter {
 public:
  using TsBasicSpreadChartWriter::TsBasicSpreadChartWriter;

  void CreateStreams() override {}
  void DestroyStreams() override {}
  void ResetStreams() override {}
  void WriteCharts() override {}
  void WriteManifestEntries(TXMLTextWriter& AOut) { (void)AOut; }
  void AddChartsToZip(TStreamZipper& AZipper) { (void)AZipper; }
};

}  // namespace celvane
