// A cell centred across the selection: its content is drawn centred over the
// run of empty cells to its right that are centred across too, as Excel
// draws "Center Across Selection"; the cells of the run keep their own fills.
#include "controls/roDadovediradGrid.h"

namespace celvane {

namespace {

bool CentredAcross(const TsCellFormat* AFormat) {
  return AFormat && AFormat->UsedFormattingFields.Contains(uffHorAlign) &&
         AFormat->HorAlignment == haCenterAcross;
}

}  // namespace

bool TsCustomWorksheetGrid::PaintCentredAcross(int32_t& ACol, int32_t ARow, int32_t ATop, int32_t ABottom,
                                               const QRect& ASegment, const QRect& AMarker) {
  const TsWorksheet* sheet = Worksheet();
  const TCell* cell = FPaintCell;
  if (!sheet || !cell || cell->ContentType == cctEmpty || TsWorksheet::IsMerged(cell)) return false;
  if (!CentredAcross(sheet->GetPointerToEffectiveCellFormat(cell->Row, cell->Col))) return false;
  int32_t last = ACol;
  while (last + 1 < ColCount()) {
    const uint32_t col = SheetColOf(last + 1);
    const TCell* next = sheet->FindCell(cell->Row, col);
    if (next && next->ContentType != cctEmpty) break;
    if (!CentredAcross(sheet->GetPointerToEffectiveCellFormat(cell->Row, col))) break;
    ++last;
  }
  if (last == ACol) return false;
  FPaintCell = nullptr;
  for (int32_t k = last; k > ACol; --k) {
    const QRect own(ColLeft(k), ATop, ColWidths(k), ABottom - ATop);
    PaintCellClipped(k, ARow, own, own.intersected(ASegment));
  }
  FPaintCell = cell;
  FPaintingOverflow = true;
  const QRect wide(ColLeft(ACol), ATop, ColLeft(last) + ColWidths(last) - ColLeft(ACol), ABottom - ATop);
  PaintCellClipped(ACol, ARow, wide, wide.intersected(ASegment));
  FPaintingOverflow = false;
  if (!AMarker.isNull()) DrawCommentMarker(AMarker);
  ACol = last;
  return true;
}

}  // namespace celvane
