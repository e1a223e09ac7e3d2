#include <algorithm>

#include "model/roDadovedirad.h"

namespace celvane {

namespace {

// Every row that has a record or holds a cell, ascending: only these can
// differ from the default height.
std::vector<uint32_t> RowsWithEntries(const TsWorksheet& ASheet) {
  std::vector<uint32_t> rows;
  const TsCells& cells = ASheet.Cells();
  for (auto n = cells.FirstNode(); n;) {
    const uint32_t r = TsCells::NodeRow(n);
    rows.push_back(r);
    if (r == UINT32_MAX) break;
    n = cells.FindNearest(r + 1, 0);
  }
  for (const TRow* row : ASheet.Rows()) rows.push_back(row->Row);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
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
  for (uint32_t r : RowsWithEntries(*this)) grid.Rows.Lines.push_back({r, CalcRowHeight(r)});
  return grid;
}

void TsWorksheet::CalcImageCell(double AX, double AY, double AWidth, double AHeight, uint32_t& ARow,
                                uint32_t& ACol, double& ARowOffs, double& AColOffs) const {
  celvane::CalcImageCell(GetImageGrid(), AX, AY, AWidth, AHeight, ARow, ACol, ARowOffs, AColOffs);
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
  FImages.CalcImageExtent(
      AIndex, EmbeddedObjects(), [this](auto&&... AArgs) { CalcDrawingExtent(AArgs...); }, ARow1, ACol1,
      ARow2, ACol2, ARowOffs1, AColOffs1, ARowOffs2, AColOffs2, AX, AY, AWidth, AHeight);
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
