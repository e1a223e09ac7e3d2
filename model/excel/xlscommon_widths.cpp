// Column widths of the Excel formats, counted in the widest digit of the
// default font.
#include <cmath>
#include <string>
#include <string_view>

#include "model/excel/xlscommon.h"
#include "model/roDadovedirad.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

constexpr double kMillimetresPerPoint = 25.4 / 72;
constexpr double kPixelsPerPoint = 96.0 / 72;
constexpr double kPaddingPixels = 5;

// The advance of the widest digit in em of the fonts most files use, and of
// the fonts metric-compatible with them that other programs substitute.
struct TDigitWidth {
  std::string_view Font;
  double Em;
};
constexpr TDigitWidth kDigitWidths[] = {
    {"arial", 1139.0 / 2048},           {"liberation sans", 1139.0 / 2048},  {"arimo", 1139.0 / 2048},
    {"helvetica", 1139.0 / 2048},       {"calibri", 1038.0 / 2048},          {"carlito", 1038.0 / 2048},
    {"times new roman", 1024.0 / 2048}, {"liberation serif", 1024.0 / 2048}, {"tinos", 1024.0 / 2048},
    {"courier new", 1229.0 / 2048},     {"liberation mono", 1229.0 / 2048},  {"cousine", 1229.0 / 2048},
    {"dejavu sans", 1303.0 / 2048},
};
// Any other font counts as the model's own character width.
constexpr double kOtherFontEm = 0.5484375;

double DigitWidthPoints(const TsWorkbook& AWorkbook) {
  const TsFont* font = AWorkbook.GetDefaultFont();
  const double size = font && font->Size > 0 && std::isfinite(font->Size) ? font->Size : 10.0;
  double em = kOtherFontEm;
  if (font) {
    const std::string name = LowerCase(font->FontName);
    for (const TDigitWidth& w : kDigitWidths)
      if (w.Font == name) em = w.Em;
  }
  return em * size;
}

}  // namespace

double ExcelColWidthToMillimetres(const TsWorkbook& AWorkbook, double AWidth) {
  return AWidth * DigitWidthPoints(AWorkbook) * kMillimetresPerPoint;
}

double MillimetresToExcelColWidth(const TsWorkbook& AWorkbook, double AMillimetres) {
  return AMillimetres / kMillimetresPerPoint / DigitWidthPoints(AWorkbook);
}

double ExcelCharsToColWidth(const TsWorkbook& AWorkbook, double AChars) {
  return AChars + kPaddingPixels / (DigitWidthPoints(AWorkbook) * kPixelsPerPoint);
}

double ExcelColWidthToChars(const TsWorkbook& AWorkbook, double AWidth) {
  return AWidth - kPaddingPixels / (DigitWidthPoints(AWorkbook) * kPixelsPerPoint);
}

}  // namespace celvane
