// A cell centred across the selection: its content stands centred over the run of empty cells to
// its right that are centred across too, as Excel draws "Center Across Selection". Each cell of
// the run is painted as itself (its fill, its selection look), then the text over all of them.
#include "controls/dozCellPainter.h"

namespace celvane {

namespace {

bool CentredAcross(const TsCellFormat* AFormat) {
  return AFormat && AFormat->UsedFormattingFields.Contains(uffHorAlign) &&
         AFormat->HorAlignment == haCenterAcross;
}

}  // namespace

bool TsCellPainter::PaintCentredAcross(const TCell* ACell, uint32_t ACol, const QRect& ASegment,
                                       const TsOverflowBounds& AOverflow, const QRect& AMarker,
                                       uint32_t& ALast) {
  if (!ACell || ACell->ContentType == cctEmpty || TsWorksheet::IsMerged(ACell)) return false;
  const uint32_t row = ACell->Row;
  if (!CentredAcross(FSheet.GetPointerToEffectiveCellFormat(row, ACol))) return false;
  // The run ends before a filled or merged cell or one of another alignment, and where the
  // segment ends: a column format centred across to the sheet's last column costs no more.
  const int32_t segmentEnd = ASegment.left() + ASegment.width();
  uint32_t last = ACol;
  while (last < AOverflow.Last && FGeometry.ColLeft(last + 1) < segmentEnd) {
    const TCell* next = FSheet.FindCell(row, last + 1);
    if ((next && (next->ContentType != cctEmpty || TsWorksheet::IsMerged(next))) ||
        !CentredAcross(FSheet.GetPointerToEffectiveCellFormat(row, last + 1)))
      break;
    ++last;
  }
  if (last == ACol) return false;
  const int32_t top = ASegment.top();
  const int32_t height = ASegment.height();
  for (uint32_t k = ACol; k <= last; ++k) {
    // The run's first cell too is painted without its text, which follows over the whole run.
    const QRect own(FGeometry.ColLeft(k), top, FGeometry.ColWidth(k), height);
    HandCell({row, k, nullptr, own, own.intersected(ASegment)});
  }
  const int32_t left = FGeometry.ColLeft(ACol);
  const QRect wide(left, top, FGeometry.ColLeft(last) + FGeometry.ColWidth(last) - left, height);
  HandCell({row, ACol, ACell, wide, wide.intersected(ASegment), true, true});
  if (!AMarker.isNull()) PaintCommentMarker(AMarker);
  ALast = last;
  return true;
}

}  // namespace celvane
