#pragma once
// Charts inside the drawings of a package. The drawing reader and writer hand
// every chart over through this one interface: the reader through the chart
// reader that CreateOOXMLChartReader makes, the writer through
// CreateOOXMLDrawingCharts (which writes no chart part until its writer is there).
#include <functional>
#include <memory>
#include <string>

namespace celvane {

class TStream;
class TsChart;
class TsSpreadOOXMLReader;

class TsOOXMLDrawingCharts {
 public:
  virtual ~TsOOXMLDrawingCharts() = default;
  // Fills AChart from the chart part APartName of the package; false when the
  // part is not read (the chart stays, anchored and empty).
  virtual bool ReadChart(TStream& /*APackage*/, TsChart* /*AChart*/, const std::string& /*APartName*/) {
    return false;
  }
  // Makes the chart with AMakeChart only once the part APartName turned out to
  // be readable, and fills it; false, with no chart made, when the part cannot
  // be read (the reader has logged why).
  virtual bool ReadChartPart(TStream& APackage, const std::function<TsChart*()>& AMakeChart,
                             const std::string& APartName) {
    TsChart* chart = AMakeChart();
    return chart && ReadChart(APackage, chart, APartName);
  }
  // Whether AChart gets a chart part, a relationship and a frame in its sheet's drawing.
  virtual bool WritesChart(const TsChart* /*AChart*/) const { return false; }
};

std::unique_ptr<TsOOXMLDrawingCharts> CreateOOXMLDrawingCharts();
// The chart reader of AReader's package, for its drawing reader.
std::unique_ptr<TsOOXMLDrawingCharts> CreateOOXMLChartReader(TsSpreadOOXMLReader& AReader);

}  // namespace celvane
