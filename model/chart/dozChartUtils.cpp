/*
 * Turns the reference texts, alphas, angles, lengths and colours of chart markup into the chart
 * model's values, and some of them back. Both reference parsers work on local variables and write
 * their target only after the last check, which is what leaves it unchanged on failure. No
 * function keeps state between calls.
 */
#include "model/chart/dozChartUtils.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "model/dozAddress.h"
#include "model/dozColors.h"
#include "model/dozUtils.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

constexpr uint32_t kNoCoordinate = 0xFFFFFFFF;
constexpr double kEMUPerMillimetre = 36000;

// A quoted sheet name comes back without its outer apostrophes; the doubled
// ones inside stand for one.
std::string UnquotedSheetName(std::string_view AText, const std::string& AName) {
  if (AText.empty() || AText.front() != '\'') return AName;
  std::string name;
  for (size_t i = 0; i < AName.size(); ++i) {
    name += AName[i];
    // Skips the second of two adjacent apostrophes, so It''s comes out as It's.
    if (AName[i] == '\'' && i + 1 < AName.size() && AName[i + 1] == '\'') ++i;
  }
  return name;
}

// The model keeps signed 32-bit rows and columns; a larger value would turn negative in the casts
// that follow this test.
bool FitsChartCoordinate(uint32_t AValue) {
  return AValue <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
}

struct TsShadedColor {
  TsColor Base;  // red in the low byte
  double LumMod;
  double LumOff;
};

constexpr std::array<TsShadedColor, 6> kDefaultSeriesColors = {{
    {0xD59B5B, 1.0, 0},
    {0x317DED, 0.6, 0},
    {0xA5A5A5, 0.8, 0.2},
    {0x00C0FF, 0.8, 0},
    {0xC47244, 0.6, 0.4},
    {0x47AD70, 0.5, 0},
}};

}  // namespace

bool ChartRangeFromText(std::string_view AText, TsChartRange& ARange) {
  std::string sheet1, sheet2;
  uint32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  TsRelFlags flags;
  if (!ParseCellRangeString3d(AText, sheet1, sheet2, row1, col1, row2, col2, flags)) return false;
  // Has to come before the bounds test: kNoCoordinate is above the int32_t maximum, so a single
  // cell would be refused there. With it, $B$2 becomes the range B2:B2.
  if (row2 == kNoCoordinate) row2 = row1;
  if (col2 == kNoCoordinate) col2 = col1;
  if (!FitsChartCoordinate(row1) || !FitsChartCoordinate(col1) || !FitsChartCoordinate(row2) ||
      !FitsChartCoordinate(col2))
    return false;
  sheet1 = UnquotedSheetName(AText, sheet1);
  // The first name is already unquoted at this point and is copied as it is; unquoting it again
  // could merge apostrophes that belong to the name.
  sheet2 = sheet2.empty() ? sheet1 : UnquotedSheetName(AText, sheet2);
  ARange.Sheet1 = sheet1;
  ARange.Sheet2 = sheet2;
  ARange.Row1 = static_cast<int32_t>(row1);
  ARange.Col1 = static_cast<int32_t>(col1);
  ARange.Row2 = static_cast<int32_t>(row2);
  ARange.Col2 = static_cast<int32_t>(col2);
  return true;
}

bool ChartCellAddrFromText(std::string_view AText, TsChartCellAddr& AAddr) {
  std::string sheet;
  uint32_t row = 0, col = 0;
  if (!ParseSheetCellString(AText, sheet, row, col, '!')) return false;
  if (!FitsChartCoordinate(row) || !FitsChartCoordinate(col)) return false;
  AAddr.SheetName = UnquotedSheetName(AText, sheet);
  AAddr.Row = static_cast<int32_t>(row);
  AAddr.Col = static_cast<int32_t>(col);
  return true;
}

float AlphaToTransparency(double AAlpha) {
  return static_cast<float>(1 - AAlpha / 100000);
}

// Rounding the number of turns up gives the smallest sufficient one: -30 adds one turn and gives
// 330, -725 adds three and gives 355. Angles of 360 and more stay as they are.
double NormalizeAngle(double AAngle) {
  if (!std::isfinite(AAngle)) return AAngle;
  // One step instead of a loop: a file may give any angle.
  if (AAngle < 0) AAngle += 360 * std::ceil(-AAngle / 360);
  return AAngle;
}

double AngleInCircle(double AAngle) {
  if (!std::isfinite(AAngle)) return 0;
  // fmod keeps the sign of its first argument: 750 gives 30, while -30 stays -30 and needs the
  // extra turn to become 330.
  const double angle = std::fmod(AAngle, 360.0);
  return angle < 0 ? angle + 360.0 : angle;
}

std::string ColorToHexStr(TsColor AColor) {
  return LowerCase(ColorToHTMLColorStr(AColor).substr(1));
}

int64_t MillimetresToEMU(double AMillimetres) {
  return RoundToInt(AMillimetres * kEMUPerMillimetre);
}

double EMUToMillimetres(double AEMU) {
  return AEMU / kEMUPerMillimetre;
}

TsChartColor DefaultSeriesChartColor(int32_t AIndex) {
  const int32_t n = static_cast<int32_t>(kDefaultSeriesColors.size());
  // The remainder of a negative index is negative in C++, so n is added before the second
  // remainder: -1 gives 5, the last colour, and 6 gives 0.
  const TsShadedColor& c = kDefaultSeriesColors[static_cast<size_t>((AIndex % n + n) % n)];
  return ChartColor(LumModOffColor(c.Base, c.LumMod, c.LumOff));
}

}  // namespace celvane
