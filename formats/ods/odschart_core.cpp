#include "formats/ods/dozOpenDocumentChart.h"

namespace celvane {

void TsSpreadOpenDocChartReader::AddChartFiles(const std::string& AFiles) {
  FChartFiles.push_back(AFiles);
}

void TsSpreadOpenDocChartReader::ReadCharts(TStream&) {}

}  // namespace celvane
