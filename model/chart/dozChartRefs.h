#pragma once
// What the chart parts of the file formats share about a chart's cell
// references and colours: ranges and cells as OpenDocument and Excel texts
// (OpenDocument both ways), and the opacity that stands for a transparency.
//
// An empty sheet name of a reference stands for the chart's worksheet; an
// empty second sheet of a range for its first sheet.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/chart/dozChartBase.h"

namespace celvane {

// Sheet1.A1:Sheet1.B5: both sheet names (in apostrophes where they need
// quoting), no "$"; "" for an empty range.
std::string ChartRangeToODS(const TsChartRange& ARange);
// A cell as the one-cell range Sheet1.A1:Sheet1.A1; "" when unused.
std::string ChartCellToODS(const TsChartCellAddr& AAddr);
// Sheet1!$A$1:$B$5, absolute as chart formulas are; "" for an empty range.
std::string ChartRangeToExcel(const TsChartRange& ARange);
// Sheet1!$A$1; "" when unused.
std::string ChartCellToExcel(const TsChartCellAddr& AAddr);

// Reads Sheet1.A1:Sheet1.B5, 'My Sheet'.$A$1:.$B$5, $Sheet1.A1 or .A1 (a
// second part without a sheet takes the first's). False, with the target
// unchanged, for a text that is no range.
bool ChartRangeFromODS(std::string_view AText, TsChartRange& ARange);
// The first cell of such a text.
bool ChartCellFromODS(std::string_view AText, TsChartCellAddr& AAddr);

// The opacity of a partly transparent colour in AFull steps (100 for a
// percentage, 100000 for DrawingML's alpha), round((1 - transparency) x AFull)
// within 0..AFull; -1 for an opaque colour (transparency 0, below 0 or not a
// number), which writes no opacity.
int32_t ChartOpacity(const TsChartColor& AColor, int32_t AFull);
inline int32_t ChartOpacityPercent(const TsChartColor& AColor) {
  return ChartOpacity(AColor, 100);
}
// The transparency of an opacity percentage, clamped to 0..100.
float ChartTransparencyOfOpacity(double APercent);

}  // namespace celvane
