// The fill handle: a small square at the selection's bottom corner. Dragged down, up, left or right
// it fills the cells it passes over from the selection (model/worksheet_fill.h), Ctrl counting a lone
// number up; a double-click on it fills down as far as the data of the neighbouring column reaches.
#include <QMouseEvent>
#include <QPainter>

#include "controls/roDadovediradGrid.h"
#include "model/dozAddress.h"
#include "model/worksheet_fill.h"

namespace celvane {

namespace {

// The square's side, and the pixels around it that still grab it.
constexpr int32_t kFillHandleSize = 7;
constexpr int32_t kFillHandleGrab = 2;

}  // namespace

QRect TsCustomWorksheetGrid::FillHandleRect() const {
  const TGridRect sel = Selection();
  if (!Worksheet() || !FAllowDragAndDrop || !GridOptions().Contains(goEditing) || sel.Left < FHeaderLines ||
      sel.Top < FHeaderLines || sel.AllRows || sel.AllCols || SelectedRanges().size() > 1)
    return {};
  const QRect rect = GridRangeRect(sel);
  const QPoint corner = IsRightToLeft() ? rect.bottomLeft() : rect.bottomRight();
  const int32_t half = kFillHandleSize / 2;
  return {corner.x() - half, corner.y() - half, kFillHandleSize, kFillHandleSize};
}

bool TsCustomWorksheetGrid::OverFillHandle(const QPoint& APoint) const {
  const QRect handle = FillHandleRect();
  return handle.isValid() &&
         handle.adjusted(-kFillHandleGrab, -kFillHandleGrab, kFillHandleGrab, kFillHandleGrab)
             .contains(APoint);
}

// A black square with a white rim, so that it stands apart from the frame it sits on.
void TsCustomWorksheetGrid::PaintFillHandle() {
  QPainter* p = Canvas().Painter();
  const QRect handle = FillHandleRect();
  if (!p || !handle.isValid() || FDragState == dsDragging) return;
  p->save();
  p->setPen(QPen(Qt::white, 1));
  p->setBrush(FSelectionPen.color());
  p->drawRect(handle.adjusted(-1, -1, 0, 0));
  if (FFillDirection >= 0) {
    // The cells the drag will fill, framed with a dotted line.
    p->setPen(QPen(Qt::black, 1, Qt::DotLine));
    p->setBrush(Qt::NoBrush);
    p->drawRect(GridRangeRect(FFillRect).adjusted(0, 0, -1, -1));
  }
  p->restore();
}

// The drag's direction and the count of lines from the selection to the pointer's cell; the axis
// the pointer has left the selection farther along wins.
void TsCustomWorksheetGrid::TrackFill(const QPoint& APoint) {
  int32_t col = 0, row = 0;
  if (!MouseToCell(APoint, col, row)) return;
  col = std::max(col, FHeaderLines);
  row = std::max(row, FHeaderLines);
  const TGridRect sel = Selection();
  const int32_t down = row - sel.Bottom, up = sel.Top - row, right = col - sel.Right, left = sel.Left - col;
  const int32_t vertical = std::max(down, up), horizontal = std::max(right, left);
  FFillRect = sel;
  FFillCount = 0;
  FFillDirection = -1;
  if (vertical <= 0 && horizontal <= 0) return InvalidateGrid();
  if (vertical >= horizontal) {
    FFillDirection = down > 0 ? fdDown : fdUp;
    FFillCount = vertical;
    (down > 0 ? FFillRect.Bottom : FFillRect.Top) = row;
  } else {
    FFillDirection = right > 0 ? fdRight : fdLeft;
    FFillCount = horizontal;
    (right > 0 ? FFillRect.Right : FFillRect.Left) = col;
  }
  InvalidateGrid();
}

// The selection (in sheet rows and columns) filled ACount lines in ADirection; the filled block is
// selected after.
void TsCustomWorksheetGrid::FillFromSelection(int32_t ADirection, uint32_t ACount, bool ACounting) {
  TsWorksheet* sheet = Worksheet();
  const TGridRect sel = Selection();
  if (!sheet || ADirection < 0 || ACount == 0) return;
  const TsCellRange seed{SheetRowOf(sel.Top), SheetColOf(sel.Left), SheetRowOf(sel.Bottom),
                         SheetColOf(sel.Right)};
  const auto direction = TsFillDirection(ADirection);
  const TsCellRange filled = FillTarget(seed, direction, ACount);
  // The fill is one edit that holds the workbook's events itself; the grid's update bracket would
  // also hold the formula lock, under which the formulas of replaced cells stay.
  const char* refusal = FillCells(*sheet, seed, direction, ACount, ACounting ? fmSeriesCounting : fmSeries);
  if (refusal) return EffectiveSource()->ShowInfo(refusal);
  const TsCellRange all{std::min(seed.Row1, filled.Row1), std::min(seed.Col1, filled.Col1),
                        std::max(seed.Row2, filled.Row2), std::max(seed.Col2, filled.Col2)};
  const int32_t anchorCol = direction == fdLeft ? int32_t(GridColOf(all.Col2)) : int32_t(GridColOf(all.Col1));
  const int32_t anchorRow = direction == fdUp ? int32_t(GridRowOf(all.Row2)) : int32_t(GridRowOf(all.Row1));
  const int32_t farCol = direction == fdLeft ? int32_t(GridColOf(all.Col1)) : int32_t(GridColOf(all.Col2));
  const int32_t farRow = direction == fdUp ? int32_t(GridRowOf(all.Row1)) : int32_t(GridRowOf(all.Row2));
  if (farRow >= RowCount()) SetRowCount(farRow + 1);
  if (farCol >= ColCount()) SetColCount(farCol + 1);
  MoveTo(anchorCol, anchorRow, false, false);
  MoveTo(farCol, farRow, true, false);
}

// Down to the last row of the data next to the selection: the column left of it, else the one
// right of it, read from the selection's first row on.
void TsCustomWorksheetGrid::FillDownToNeighbour() {
  const TsWorksheet* sheet = Worksheet();
  const TGridRect sel = Selection();
  if (!sheet) return;
  const uint32_t top = SheetRowOf(sel.Top), bottom = SheetRowOf(sel.Bottom);
  uint32_t last = bottom;
  for (const int32_t col : {sel.Left - 1, sel.Right + 1}) {
    if (col < FHeaderLines) continue;
    const uint32_t sheetCol = SheetColOf(col);
    uint32_t row = top;
    while (row < MaxSheetRow && !sheet->ReadAsTextAt(row + 1, sheetCol).empty()) ++row;
    if (row > bottom && sheet->FindCell(top, sheetCol)) {
      last = row;
      break;
    }
  }
  if (last > bottom) FillFromSelection(fdDown, last - bottom, false);
}

bool TsCustomWorksheetGrid::FillMousePress(QMouseEvent* AEvent) {
  const QPoint pos = AEvent->position().toPoint();
  // While a cell is edited a click ends the edit first, as anywhere else.
  if (AEvent->button() != Qt::LeftButton || EditorMode() || !OverFillHandle(pos)) return false;
  if (AEvent->type() == QEvent::MouseButtonDblClick) {
    FFillDirection = -1;
    FillDownToNeighbour();
  } else {
    FFillDragging = true;
    FFillDirection = -1;
    FFillRect = Selection();
  }
  AEvent->accept();
  return true;
}

bool TsCustomWorksheetGrid::FillMouseMove(QMouseEvent* AEvent) {
  const QPoint pos = AEvent->position().toPoint();
  if (FFillDragging && (AEvent->buttons() & Qt::LeftButton)) {
    TrackFill(pos);
    return true;
  }
  if (AEvent->buttons() != Qt::NoButton) return false;
  if (!OverFillHandle(pos)) return false;
  viewport()->setCursor(Qt::CrossCursor);
  return true;
}

bool TsCustomWorksheetGrid::FillMouseRelease(QMouseEvent* AEvent) {
  if (!FFillDragging || AEvent->button() != Qt::LeftButton) return false;
  FFillDragging = false;
  const int32_t direction = FFillDirection;
  FFillDirection = -1;
  viewport()->unsetCursor();
  FillFromSelection(direction, uint32_t(std::max(FFillCount, 0)), AEvent->modifiers() & Qt::ControlModifier);
  InvalidateGrid();
  AEvent->accept();
  return true;
}

}  // namespace celvane
