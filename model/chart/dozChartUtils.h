#pragma once
// What the chart parts of the file formats share beyond the chart model:
// cell references of series as texts, DrawingML's units, colours, alpha and
// angle conventions, and the default colours of series in Office charts.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/chart/dozChartBase.h"

namespace celvane {

// An A1 reference with sheet names (Sheet1!$B$2:$B$5, 'My Sheet'!A1,
// Sheet1:Sheet3!A1:B2) into ARange: a missing second sheet is the first one, a
// single cell a one-cell range. False, with ARange unchanged, for anything
// else (a list of references among them).
bool ChartRangeFromText(std::string_view AText, TsChartRange& ARange);
// A single cell with its sheet name (Sheet1!$A$1) into AAddr; False, with
// AAddr unchanged, when the text is no such cell.
bool ChartCellAddrFromText(std::string_view AText, TsChartCellAddr& AAddr);

// DrawingML counts fractions (gradient stops, alpha, tile scales) in
// 1/100000 and angles in 1/60000 degree, clockwise.
inline constexpr double kDrawingMLFraction = 100000;
inline constexpr double kDrawingMLDegree = 60000;

// Alpha in 1/100000 (100000 opaque) as a transparency from 0 (opaque) to 1;
// the way back is ChartOpacity(colour, 100000) of dozChartRefs.h.
float AlphaToTransparency(double AAlpha);
// AAngle plus 360 as often as it takes to be at least 0.
double NormalizeAngle(double AAngle);
// AAngle within 0 <= angle < 360, as formats that take no other turn want it;
// 0 for an angle that is not finite.
double AngleInCircle(double AAngle);
// Six lower-case hex digits rrggbb, as DrawingML writes colours.
std::string ColorToHexStr(TsColor AColor);
// Lengths in EMU, 36000 to the millimetre; on the way there rounded to whole
// EMU, raising ERoDadovedirad "Range error" where no 64-bit integer fits.
int64_t MillimetresToEMU(double AMillimetres);
double EMUToMillimetres(double AEMU);

// The colour of series AIndex where the file gives none: six base colours, in
// shades of the Office theme, repeating after six.
TsChartColor DefaultSeriesChartColor(int32_t AIndex);

}  // namespace celvane
