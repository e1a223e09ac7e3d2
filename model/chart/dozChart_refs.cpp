/*
 * Converts chart cell references to and from the text forms of ODS and Excel, and colour
 * transparency to and from opacity. Writing resolves sheet names through the reference's chart and
 * gives an empty text for an unused reference. Reading splits the text at the colon outside
 * quotes, splits each half into sheet and cell, and changes the target only after both halves have
 * parsed.
 */
#include <algorithm>
#include <cmath>

#include "model/chart/dozChartRefs.h"
#include "model/dozAddress.h"
#include "model/dozTypes.h"

namespace celvane {

namespace {

// References hold signed numbers; a negative one becomes NoRowCol, the unsigned mark for no row or
// column.
uint32_t Coord(int32_t AValue) {
  return AValue < 0 ? NoRowCol : static_cast<uint32_t>(AValue);
}

// A range with no second sheet ends on its first one.
std::string Sheet2Name(const TsChartRange& ARange) {
  return ARange.Sheet2.empty() ? ARange.GetSheet1Name() : ARange.GetSheet2Name();
}

// Splits "sheet.cell" where the sheet may be quoted (and hold dots and
// colons); ASheet stays empty for ".cell" and "cell".
bool SplitSheetAndCell(std::string_view APart, std::string& ASheet, std::string_view& ACell) {
  ASheet.clear();
  if (!APart.empty() && APart.front() == '$') APart.remove_prefix(1);
  if (!APart.empty() && APart.front() == '\'') {
    size_t i = 1;
    for (;; ++i) {
      if (i >= APart.size()) return false;
      if (APart[i] != '\'') {
        ASheet += APart[i];
        continue;
      }
      // A doubled quote inside a quoted name stands for one quote: 'It''s'.A1 gives the sheet It's
      // and the cell A1. A single quote ends the name and must be followed by a dot.
      if (i + 1 < APart.size() && APart[i + 1] == '\'') {
        ASheet += '\'';
        ++i;
        continue;
      }
      break;
    }
    if (i + 1 >= APart.size() || APart[i + 1] != '.') return false;
    ACell = APart.substr(i + 2);
    return true;
  }
  // The last dot separates the cell, so an unquoted a.b.C3 gives sheet a.b and cell C3.
  const size_t dot = APart.rfind('.');
  if (dot == std::string_view::npos) {
    ACell = APart;
    return true;
  }
  ASheet.assign(APart.substr(0, dot));
  ACell = APart.substr(dot + 1);
  return true;
}

// The colon between the two parts, outside quoted sheet names.
size_t RangeColon(std::string_view AText) {
  bool quoted = false;
  for (size_t i = 0; i < AText.size(); ++i) {
    // A doubled quote flips the state twice and leaves it as it was, so escaped quotes need no
    // case of their own.
    if (AText[i] == '\'') quoted = !quoted;
    if (AText[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

bool ParseCell(std::string_view ACell, uint32_t& ARow, uint32_t& ACol) {
  TsRelFlags flags;
  // The bounds make sure that row and column fit the signed fields they are later cast to.
  return ParseCellStringWithFlags(ACell, ARow, ACol, flags) && ARow < 0x7FFFFFFF && ACol < 0x7FFFFFFF;
}

}  // namespace

std::string ChartRangeToODS(const TsChartRange& ARange) {
  if (ARange.IsEmpty()) return {};
  return GetSheetCellRangeString_ODS(ARange.GetSheet1Name(), Sheet2Name(ARange), Coord(ARange.Row1),
                                     Coord(ARange.Col1), Coord(ARange.Row2), Coord(ARange.Col2), rfAllRel,
                                     false);
}

std::string ChartCellToODS(const TsChartCellAddr& AAddr) {
  if (!AAddr.IsUsed()) return {};
  const std::string sheet = AAddr.GetSheetName();
  return GetSheetCellRangeString_ODS(sheet, sheet, Coord(AAddr.Row), Coord(AAddr.Col), Coord(AAddr.Row),
                                     Coord(AAddr.Col), rfAllRel, false);
}

std::string ChartRangeToExcel(const TsChartRange& ARange) {
  if (ARange.IsEmpty()) return {};
  const std::string sheet1 = ARange.GetSheet1Name();
  const std::string sheet2 = Sheet2Name(ARange);
  // The second sheet is passed only when it differs, so a range within one sheet names that sheet
  // once.
  return GetCellRangeString3d(sheet1, sheet2 == sheet1 ? std::string() : sheet2, Coord(ARange.Row1),
                              Coord(ARange.Col1), Coord(ARange.Row2), Coord(ARange.Col2), {}, true);
}

std::string ChartCellToExcel(const TsChartCellAddr& AAddr) {
  if (!AAddr.IsUsed()) return {};
  return AAddr.GetSheetName() + "!" + GetCellString(Coord(AAddr.Row), Coord(AAddr.Col), {});
}

bool ChartRangeFromODS(std::string_view AText, TsChartRange& ARange) {
  const size_t colon = RangeColon(AText);
  const std::string_view first = AText.substr(0, colon);
  // Without a colon the one cell serves as both corners, which makes a range of a single cell.
  const std::string_view second = colon == std::string_view::npos ? first : AText.substr(colon + 1);
  std::string sheet1, sheet2;
  std::string_view cell1, cell2;
  uint32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  if (!SplitSheetAndCell(first, sheet1, cell1) || !SplitSheetAndCell(second, sheet2, cell2) ||
      !ParseCell(cell1, row1, col1) || !ParseCell(cell2, row2, col2))
    return false;
  ARange.Sheet1 = sheet1;
  // In a text such as Data.A1:B5 the second half names no sheet and takes over Data.
  ARange.Sheet2 = sheet2.empty() ? sheet1 : sheet2;
  // Rows and columns are ordered separately, so B1:A5 is stored with the same corners as A1:B5.
  ARange.Row1 = static_cast<int32_t>(std::min(row1, row2));
  ARange.Col1 = static_cast<int32_t>(std::min(col1, col2));
  ARange.Row2 = static_cast<int32_t>(std::max(row1, row2));
  ARange.Col2 = static_cast<int32_t>(std::max(col1, col2));
  return true;
}

bool ChartCellFromODS(std::string_view AText, TsChartCellAddr& AAddr) {
  TsChartRange range(AAddr.Chart());
  // Cutting at the colon means that a range given here yields its first cell.
  if (!ChartRangeFromODS(AText.substr(0, RangeColon(AText)), range)) return false;
  AAddr.SheetName = range.Sheet1;
  AAddr.Row = range.Row1;
  AAddr.Col = range.Col1;
  return true;
}

int32_t ChartOpacity(const TsChartColor& AColor, int32_t AFull) {
  const double t = AColor.Transparency;
  // The result -1 says that no opacity needs stating, for zero, negative and NaN transparency
  // alike. Otherwise a transparency of 0.25 with AFull 100 gives 75, and one above 1 gives 0.
  if (!(t > 0)) return -1;
  return static_cast<int32_t>(std::clamp(std::round((1 - t) * AFull), 0.0, static_cast<double>(AFull)));
}

float ChartTransparencyOfOpacity(double APercent) {
  if (std::isnan(APercent)) return 0;
  // An opacity of 75 percent gives 0.25. Percentages outside 0 to 100 are clamped first, and NaN
  // has already counted as opaque.
  return static_cast<float>(1 - std::clamp(APercent, 0.0, 100.0) / 100);
}

}  // namespace celvane
