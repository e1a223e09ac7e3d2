#include <algorithm>
#include <vector>

#include "model/roDadovedirad.h"

namespace celvane {

namespace {

struct TRowFonts {
  uint32_t Row;
  float Points;
};

// The largest font of each row that holds a cell, for the rows whose height a
// font can change (ARecords: the rows with a record, ascending). When every
// cell format has a font of one size, only the keys of the cell store are read,
// and none when that font fits into the default height (AFitsDefault), as it
// mostly does: then only rows with a record can differ. Otherwise every cell is
// read, and AFontPoints is asked once per cell format.
template <typename TFontPoints, typename TFitsDefault>
std::vector<TRowFonts> RowFonts(const TsCells& ACells, const std::vector<uint32_t>& ARecords,
                                int32_t AFormatCount, TFontPoints AFontPoints, TFitsDefault AFitsDefault) {
  std::vector<float> points(static_cast<size_t>(std::max(AFormatCount, 0)));
  for (size_t f = 0; f < points.size(); ++f) points[f] = AFontPoints(static_cast<int32_t>(f));
  // A negative format index stands for the default font; one past the list, for format 0.
  const float outside = AFontPoints(-1);
  std::vector<TRowFonts> rows;
  if (!points.empty() && std::all_of(points.begin(), points.end(), [&](float P) { return P == outside; })) {
    const float size = std::max(0.0f, outside);
    if (AFitsDefault(size)) {
      for (const uint32_t r : ARecords)
        if (const auto n = ACells.FindNearest(r, 0); n && TsCells::NodeRow(n) == r) rows.push_back({r, size});
      return rows;
    }
    ACells.VisitKeys([&](const auto& ARun) {
      for (int i = 0; i < ARun.Count; ++i) {
        const uint32_t r = KeyRow(ARun.KeyAt(i));
        if (rows.empty() || rows.back().Row != r) rows.push_back({r, size});
      }
    });
    return rows;
  }
  ACells.VisitRect(0, 0, UINT32_MAX, UINT32_MAX, [&](const TCell* ACell) {
    const int32_t format = ACell->FormatIndex;
    const float size = format >= 0 && static_cast<size_t>(format) < points.size()
                           ? points[static_cast<size_t>(format)]
                           : AFontPoints(format);
    if (rows.empty() || rows.back().Row != ACell->Row) rows.push_back({ACell->Row, 0});
    rows.back().Points = std::max(rows.back().Points, size);
    return true;
  });
  return rows;
}

}  // namespace

const TsEmbeddedObjList& TsWorksheet::EmbeddedObjects() const {
  static const TsEmbeddedObjList none;
  return FWorkbook ? FWorkbook->EmbeddedObjList() : none;
}

TsGridSizes TsWorksheet::GetImageGrid() const {
  const TsSizeUnits units = FWorkbook ? FWorkbook->Units() : suMillimeters;
  TsGridSizes grid;
  grid.Cols.DefaultSize = GetColWidth(NoRowCol, units);
  for (const TCol* col : *FCols) grid.Cols.Lines.push_back({col->Col, GetColWidth(col->Col, units)});
  grid.Rows.DefaultSize = GetRowHeight(NoRowCol, units);
  // Only a row that holds a cell or has a record can differ from the default height.
  std::vector<uint32_t> records;
  for (const TRow* row : *FRows) records.push_back(row->Row);
  std::sort(records.begin(), records.end());
  const std::vector<TRowFonts> fonts = RowFonts(
      *FCells, records, FWorkbook ? FWorkbook->GetNumCellFormats() : 0,
      [this](int32_t AFormat) {
        const TsFont* font = FontOfFormat(AFormat);
        return font ? font->Size : 0.0f;
      },
      [&](float APoints) { return FontPointsToRowHeight(APoints) <= grid.Rows.DefaultSize; });
  auto font = fonts.begin();
  auto record = records.begin();
  // Neighbouring rows mostly have fonts of one size.
  float lastPoints = 0, lastHeight = FontPointsToRowHeight(0);
  grid.Rows.Lines.reserve(fonts.size() + records.size());
  while (font != fonts.end() || record != records.end()) {
    const bool fromFont = record == records.end() || (font != fonts.end() && font->Row <= *record);
    const uint32_t r = fromFont ? font->Row : *record;
    const float points = fromFont ? font->Points : 0.0f;
    if (points != lastPoints) {
      lastPoints = points;
      lastHeight = FontPointsToRowHeight(points);
    }
    grid.Rows.Lines.push_back({r, RowHeightWithAuto(r, lastHeight)});
    if (fromFont) ++font;
    while (record != records.end() && *record == r) ++record;
  }
  return grid;
}

void TsWorksheet::CalcImageExtent(const TsDrawingGrid& AGrid, int32_t AIndex, uint32_t& ARow1,
                                  uint32_t& ACol1, uint32_t& ARow2, uint32_t& ACol2, double& ARowOffs1,
                                  double& AColOffs1, double& ARowOffs2, double& AColOffs2, double& AX,
                                  double& AY, double& AWidth, double& AHeight) const {
  FImages.CalcImageExtent(
      AIndex, EmbeddedObjects(), [&AGrid](auto&&... AArgs) { AGrid.CalcDrawingExtent(AArgs...); }, ARow1,
      ACol1, ARow2, ACol2, ARowOffs1, AColOffs1, ARowOffs2, AColOffs2, AX, AY, AWidth, AHeight);
}

void TsWorksheet::CalcImageCell(double AX, double AY, double /*AWidth*/, double /*AHeight*/, uint32_t& ARow,
                                uint32_t& ACol, double& ARowOffs, double& AColOffs) const {
  GetDrawingGrid().CalcImageCell(AX, AY, ARow, ACol, ARowOffs, AColOffs);
}

void TsWorksheet::CalcImageCellAndScale(int32_t AIndex, double AX, double AY, double AWidth, double AHeight,
                                        uint32_t& ARow, uint32_t& ACol, double& ARowOffs, double& AColOffs,
                                        double& AScaleX, double& AScaleY) const {
  celvane::CalcImageCellAndScale(GetImageGrid(), EmbeddedObjects(), AIndex, AX, AY, AWidth, AHeight, ARow,
                                 ACol, ARowOffs, AColOffs, AScaleX, AScaleY);
}

void TsWorksheet::CalcImageExtent(int32_t AIndex, uint32_t& ARow1, uint32_t& ACol1, uint32_t& ARow2,
                                  uint32_t& ACol2, double& ARowOffs1, double& AColOffs1, double& ARowOffs2,
                                  double& AColOffs2, double& AX, double& AY, double& AWidth,
                                  double& AHeight) {
  CalcImageExtent(GetDrawingGrid(), AIndex, ARow1, ACol1, ARow2, ACol2, ARowOffs1, AColOffs1, ARowOffs2,
                  AColOffs2, AX, AY, AWidth, AHeight);
}

TsChart* TsWorksheet::WriteChart(double AWidth, double AHeight, uint32_t ARow, uint32_t ACol, double AOffsetX,
                                 double AOffsetY) {
  return FWorkbook ? FWorkbook->AddChart(this, AWidth, AHeight, ARow, ACol, AOffsetX, AOffsetY) : nullptr;
}

int32_t TsWorksheet::GetChartCount() const {
  return FWorkbook ? FWorkbook->Charts().GetChartCount(this) : 0;
}

void TsWorksheet::RemoveCharts() {
  if (FWorkbook) FWorkbook->Charts().RemoveCharts(this);
}

}  // namespace celvane
