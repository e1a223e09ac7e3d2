#pragma once
// Charts inside the drawings of a package. The drawing reader and writer hand
// every chart over through this one interface; the class that reads and writes
// chart parts fills it. Until then a chart frame that is read becomes an empty
// chart at its anchor, and the writer writes no chart part.
#include <memory>
#include <string>

namespace celvane {

class TStream;
class TsChart;

class TsOOXMLDrawingCharts {
 public:
  virtual ~TsOOXMLDrawingCharts() = default;
  // Fills AChart from the chart part APartName of the package; false when the
  // part is not read (the chart stays, anchored and empty).
  virtual bool ReadChart(TStream& /*APackage*/, TsChart* /*AChart*/, const std::string& /*APartName*/) {
    return false;
  }
  // Whether AChart gets a chart part, a relationship and a frame in its sheet's drawing.
  virtual bool WritesChart(const TsChart* /*AChart*/) const { return false; }
};

std::unique_ptr<TsOOXMLDrawingCharts> CreateOOXMLDrawingCharts();

}  // namespace celvane
