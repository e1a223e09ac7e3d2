/*
 * Paints and drives a scrollable grid of cells with frozen lines, a selection of one or more
 * ranges, header sizing and an in-place editor. Positions are worked out in a left-to-right layout
 * from the size tables of the two axes, then mirrored to the viewport when the grid runs right to
 * left. Keys and mouse events end in MoveTo, SelectHeaders or SelectAll, which change the
 * selection state and repaint the old and new areas. Setters that change the layout clamp their
 * state, then renew the scroll bars, then ask for a repaint; the last two wait while an update
 * count is open. The editor is a child of the viewport whose keys pass through the grid's event
 * filter first.
 */
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <algorithm>

#include "controls/dozDrawGrid.h"

namespace celvane {

namespace {

// Pixels on either side of a header border that grab it for sizing.
constexpr int32_t kSizingBand = 3;
// Lines drawn on a cell's edges (the worksheet's cell borders, up to 3 pixels
// wide, and double lines) reach this far into the neighbouring rows.
constexpr int32_t kEdgeLines = 2;

}  // namespace

// Takes two opposite corners in any order: (5, 2) and (3, 7) give Left 3, Top 2, Right 5, Bottom
// 7. MoveTo relies on this when the selection is extended up or left of its anchor.
TGridRect NormalizedGridRect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  return {std::min(ACol1, ACol2), std::min(ARow1, ARow2), std::max(ACol1, ACol2), std::max(ARow1, ARow2)};
}

TCustomDrawGrid::TCustomDrawGrid(QWidget* AParent) : QAbstractScrollArea(AParent) {
  // The default sizes are in pixels and hold for lines that have been given no size of their own.
  FCols.SetDefaultSize(64);
  FRows.SetDefaultSize(20);
  FOptions = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
              goRangeSelect,   goColSizing,     goRowSizing};
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves with no button held would not arrive, and mouseMoveEvent picks the
  // sizing cursor on just those.
  viewport()->setMouseTracking(true);
  // PaintTo fills the background itself, so a fill by Qt beforehand would be painted twice.
  viewport()->setAutoFillBackground(false);
  // The scroll bars count rows and columns, not pixels: their values are FTopRow and FLeftCol, so
  // one step is one line.
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setSingleStep(1);
}

TCustomDrawGrid::~TCustomDrawGrid() = default;

// ---------------------------------------------------------------- dimensions

void TCustomDrawGrid::SetColCount(int32_t AValue) {
  // A negative count becomes 0. The fixed columns are cut down before ClampCurrent, which uses
  // them as the lower bound for FLeftCol, and the scroll bars come after it because they take the
  // clamped position as their value.
  AValue = std::max(AValue, 0);
  if (AValue == FCols.Count()) return;
  FCols.SetCount(AValue);
  FFixedCols = std::min(FFixedCols, AValue);
  ClampCurrent();
  UpdateScrollBars();
  InvalidateGrid();
}

// Works like SetColCount for the rows, with the same order of steps.
void TCustomDrawGrid::SetRowCount(int32_t AValue) {
  AValue = std::max(AValue, 0);
  if (AValue == FRows.Count()) return;
  FRows.SetCount(AValue);
  FFixedRows = std::min(FFixedRows, AValue);
  ClampCurrent();
  UpdateScrollBars();
  InvalidateGrid();
}

// There can be at most as many fixed columns as columns. When their number grows, ClampCurrent
// pushes FLeftCol up with it, so that a column does not count as both fixed and scrolled.
void TCustomDrawGrid::SetFixedCols(int32_t AValue) {
  AValue = std::clamp(AValue, 0, ColCount());
  if (AValue == FFixedCols) return;
  FFixedCols = AValue;
  ClampCurrent();
  UpdateScrollBars();
  InvalidateGrid();
}

void TCustomDrawGrid::SetFixedRows(int32_t AValue) {
  AValue = std::clamp(AValue, 0, RowCount());
  if (AValue == FFixedRows) return;
  FFixedRows = AValue;
  ClampCurrent();
  UpdateScrollBars();
  InvalidateGrid();
}

// Title lines are the headers, which MoveTo keeps the current cell out of. Fixed lines merely do
// not scroll, so with one title row and three fixed rows, rows 1 and 2 are ordinary cells that
// stay in view.
void TCustomDrawGrid::SetTitleLines(int32_t ACols, int32_t ARows) {
  FTitleCols = std::max(ACols, 0);
  FTitleRows = std::max(ARows, 0);
  ClampCurrent();
}

// Brings the current cell, the scroll position and the ranges back inside the grid after its
// counts have changed. An empty axis is treated as if its last index were 0, which keeps the
// indexes from going negative.
void TCustomDrawGrid::ClampCurrent() {
  const int32_t lastCol = std::max(ColCount() - 1, 0);
  const int32_t lastRow = std::max(RowCount() - 1, 0);
  // The lower bound is cut to the last line because std::clamp needs its bounds in order: with a
  // single column that is also a title, lastCol is 0 and the bounds become 0 and 0 rather than 1
  // and 0.
  FCol = std::clamp(FCol, std::min(FTitleCols, lastCol), lastCol);
  FRow = std::clamp(FRow, std::min(FTitleRows, lastRow), lastRow);
  // If every row is fixed, FTopRow ends up equal to RowCount: three rows, all fixed, give 3.
  // LastVisibleRow checks for this and reports that no scrolling row is shown.
  FTopRow = std::clamp(FTopRow, FFixedRows, std::max(FFixedRows, lastRow));
  FLeftCol = std::clamp(FLeftCol, FFixedCols, std::max(FFixedCols, lastCol));
  // The far edges are cut first and the near edges then follow them, so a range cannot turn inside
  // out. When the last column becomes 3, columns 2 to 8 become 2 to 3, and columns 5 to 8 become 3
  // to 3.
  for (TGridRect& r : FRanges) {
    r.Right = std::min(r.Right, lastCol);
    r.Bottom = std::min(r.Bottom, lastRow);
    r.Left = std::min(r.Left, r.Right);
    r.Top = std::min(r.Top, r.Bottom);
  }
}

// An index outside the grid or an unchanged width does nothing, which also spares a repaint for
// mouse moves that leave the size as it was.
void TCustomDrawGrid::SetColWidths(int32_t ACol, int32_t AWidth) {
  if (ACol < 0 || ACol >= ColCount() || FCols.Size(ACol) == AWidth) return;
  FCols.SetSize(ACol, AWidth);
  UpdateScrollBars();
  InvalidateGrid();
}

// A new height shifts just the rows from ARow down, so the part above is left unpainted; a new
// column width repaints the whole grid.
void TCustomDrawGrid::SetRowHeights(int32_t ARow, int32_t AHeight) {
  if (ARow < 0 || ARow >= RowCount() || FRows.Size(ARow) == AHeight) return;
  FRows.SetSize(ARow, AHeight);
  UpdateScrollBars();
  InvalidateRowsFrom(ARow);
}

void TCustomDrawGrid::ResetAxisSizes(bool AColumns, int32_t AFirst) {
  (AColumns ? FCols : FRows).ResetSizes(AFirst);
  UpdateScrollBars();
  InvalidateGrid();
}

// A negative value is ignored and the old default stays, unlike in SetColCount, where a negative
// count turns into 0.
void TCustomDrawGrid::SetGridDefaultColWidth(int32_t AValue) {
  if (AValue < 0 || AValue == FCols.DefaultSize()) return;
  FCols.SetDefaultSize(AValue);
  UpdateScrollBars();
  InvalidateGrid();
}

void TCustomDrawGrid::SetGridDefaultRowHeight(int32_t AValue) {
  if (AValue < 0 || AValue == FRows.DefaultSize()) return;
  FRows.SetDefaultSize(AValue);
  UpdateScrollBars();
  InvalidateGrid();
}

void TCustomDrawGrid::SetGridOptions(TGridOptions AValue) {
  FOptions = AValue;
  InvalidateGrid();
}

void TCustomDrawGrid::SetColor(const QColor& AValue) {
  FColor = AValue;
  InvalidateGrid();
}

void TCustomDrawGrid::SetUseXORFeatures(bool AValue) {
  FUseXORFeatures = AValue;
  InvalidateGrid();
}

void TCustomDrawGrid::SetFixedColor(const QColor& AValue) {
  FFixedColor = AValue;
  InvalidateGrid();
}

// ---------------------------------------------------------------- geometry

int32_t TCustomDrawGrid::ColLeft(int32_t ACol) const {
  // Fixed columns sit at their own offset, the others are shifted by what is scrolled away. With
  // columns of 64, one of them fixed, and FLeftCol 3, column 4 starts at 64 + 256 - 192 = 128.
  // Column 2, scrolled away, gets 0, a place over the fixed area, so callers must check for
  // themselves whether a column is shown.
  if (ACol < FFixedCols) return static_cast<int32_t>(FCols.Offset(ACol));
  return static_cast<int32_t>(FixedWidth() + FCols.Offset(ACol) - FCols.Offset(FLeftCol));
}

int32_t TCustomDrawGrid::RowTop(int32_t ARow) const {
  // The subtraction below comes before the narrowing cast, so it is the distance from the top row
  // that has to fit 32 bits, not the offset within a long axis.
  if (ARow < FFixedRows) return static_cast<int32_t>(FRows.Offset(ARow));
  return static_cast<int32_t>(FixedHeight() + FRows.Offset(ARow) - FRows.Offset(FTopRow));
}

// Made anew on each call because it depends on the viewport's present width and on the layout
// direction.
TsMirror TCustomDrawGrid::Mirror() const {
  return TsMirror(IsRightToLeft(), viewport()->width());
}

QRect TCustomDrawGrid::ToViewport(const QRect& ARect) const {
  if (!IsRightToLeft()) return ARect;
  // The far edges are passed as left plus width, one past the last pixel, since QRect::right() is
  // the last pixel itself: a rectangle at 10 that is 20 wide has right() 29, and 30 is passed.
  const TsRect r =
      Mirror().Rect({ARect.left(), ARect.top(), ARect.left() + ARect.width(), ARect.top() + ARect.height()});
  return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// The callers here hand in viewport points and use the results as layout points: the mirror is its
// own inverse, so one mapping serves both directions.
QPoint TCustomDrawGrid::ToViewport(const QPoint& APoint) const {
  return QPoint(Mirror().Pixel(APoint.x()), APoint.y());
}

QRect TCustomDrawGrid::LayoutCellRect(int32_t ACol, int32_t ARow) const {
  return QRect(ColLeft(ACol), RowTop(ARow), ColWidths(ACol), RowHeights(ARow));
}

// Measures from the corner cells alone. A range that starts in the fixed columns and ends in the
// scrolled ones gets the width it has on the screen, without the columns scrolled away between.
QRect TCustomDrawGrid::LayoutRangeRect(const TGridRect& ARange) const {
  const int32_t left = ColLeft(ARange.Left);
  const int32_t top = RowTop(ARange.Top);
  const int32_t right = ColLeft(ARange.Right) + ColWidths(ARange.Right);
  const int32_t bottom = RowTop(ARange.Bottom) + RowHeights(ARange.Bottom);
  return QRect(left, top, right - left, bottom - top);
}

bool TCustomDrawGrid::MouseToCell(const QPoint& APoint, int32_t& ACol, int32_t& ARow) const {
  return LayoutPointToCell(ToViewport(APoint), ACol, ARow);
}

// On a negative coordinate both outputs stay as the caller set them. Past the last line the result
// is also false, but the outputs are written and can lie beyond the grid; ColBorderAt and
// RowBorderAt use that to tell the two cases apart.
bool TCustomDrawGrid::LayoutPointToCell(const QPoint& APoint, int32_t& ACol, int32_t& ARow) const {
  if (APoint.x() < 0 || APoint.y() < 0) return false;
  // A point right of the fixed columns is turned into an offset along the whole axis. With columns
  // of 64, one fixed, and FLeftCol 3, x = 130 becomes 130 - 64 + 192 = 258, which lies in column
  // 4.
  ACol = APoint.x() < FixedWidth() ? FCols.IndexAt(APoint.x())
                                   : FCols.IndexAt(APoint.x() - FixedWidth() + FCols.Offset(FLeftCol));
  ARow = APoint.y() < FixedHeight() ? FRows.IndexAt(APoint.y())
                                    : FRows.IndexAt(APoint.y() - FixedHeight() + FRows.Offset(FTopRow));
  return ACol < ColCount() && ARow < RowCount();
}

// Counts a row that is partly cut off at the bottom, as it asks for the row under the last visible
// pixel. With rows of 20, FTopRow 1 and 50 pixels free, that is offset 20 + 49 = 69, in row 3. If
// nothing is shown the result is FTopRow - 1, which makes loops from FTopRow run zero times.
int32_t TCustomDrawGrid::LastVisibleRow() const {
  const int64_t avail = viewport()->height() - FixedHeight();
  if (avail <= 0 || FTopRow >= RowCount()) return FTopRow - 1;
  return std::min(FRows.IndexAt(FRows.Offset(FTopRow) + avail - 1), RowCount() - 1);
}

int32_t TCustomDrawGrid::LastVisibleCol() const {
  const int64_t avail = viewport()->width() - FixedWidth();
  if (avail <= 0 || FLeftCol >= ColCount()) return FLeftCol - 1;
  return std::min(FCols.IndexAt(FCols.Offset(FLeftCol) + avail - 1), ColCount() - 1);
}

// Counts just the rows shown in full: it asks for the row at the first pixel past the view. With
// rows of 20, FTopRow 1 and 50 pixels free, offset 70 lies in row 3, so 3 - 1 = 2 rows. The result
// can be 0 when the top row is higher than the view.
int32_t TCustomDrawGrid::VisibleRowCount() const {
  const int64_t avail = viewport()->height() - FixedHeight();
  if (avail <= 0) return 0;
  return std::min(FRows.IndexAt(FRows.Offset(FTopRow) + avail), RowCount()) - FTopRow;
}

int32_t TCustomDrawGrid::VisibleColCount() const {
  const int64_t avail = viewport()->width() - FixedWidth();
  if (avail <= 0) return 0;
  return std::min(FCols.IndexAt(FCols.Offset(FLeftCol) + avail), ColCount()) - FLeftCol;
}

// The first index from which the rest of the axis fits into AAvail pixels.
static int32_t FirstOfLastPage(const TsAxisSizes& AAxis, int32_t AFixed, int64_t AAvail) {
  // The target is the offset at which the last page would begin; a line that starts before it
  // would be cut, so the next one is taken. For 100 rows of 20 and 50 pixels, the target is 1950,
  // in row 97, and the result is row 98.
  const int64_t target = AAxis.Total() - std::max<int64_t>(AAvail, 1);
  int32_t t = AAxis.IndexAt(target);
  if (t < AAxis.Count() && AAxis.Offset(t) < target) ++t;
  // The upper bound keeps the last line in place when it alone is larger than the view. With all
  // lines fixed, the result is AFixed.
  return std::clamp(t, AFixed, std::max(AFixed, AAxis.Count() - 1));
}

int32_t TCustomDrawGrid::MaxTopRow() const {
  return FirstOfLastPage(FRows, FFixedRows, viewport()->height() - FixedHeight());
}

int32_t TCustomDrawGrid::MaxLeftCol() const {
  return FirstOfLastPage(FCols, FFixedCols, viewport()->width() - FixedWidth());
}

// ---------------------------------------------------------------- scrolling

void TCustomDrawGrid::UpdateScrollBars() {
  // The bars are left stale during an update; EndGridUpdate renews them once at its end.
  if (FUpdateCount > 0) return;
  // Setting a range or value makes Qt call scrollContentsBy at once. The flag keeps that call from
  // reading a half-set pair of bars back into FTopRow and FLeftCol.
  FSettingScrollBars = true;
  QScrollBar* v = verticalScrollBar();
  // SetTopRow accepts rows past MaxTopRow, so the range has to stretch to the current one.
  // Otherwise the bar would cut its value down and no longer agree with the grid.
  v->setRange(FFixedRows, std::max({FFixedRows, MaxTopRow(), FTopRow}));
  v->setPageStep(std::max(VisibleRowCount(), 1));
  v->setValue(FTopRow);
  QScrollBar* h = horizontalScrollBar();
  h->setRange(FFixedCols, std::max({FFixedCols, MaxLeftCol(), FLeftCol}));
  h->setPageStep(std::max(VisibleColCount(), 1));
  h->setValue(FLeftCol);
  FSettingScrollBars = false;
}

// The deltas from Qt go unused: they count lines, not pixels, so they cannot say how far to shift
// the picture. Both positions are read from the bars instead and the viewport is repainted.
void TCustomDrawGrid::scrollContentsBy(int, int) {
  if (FSettingScrollBars) return;
  const int32_t top = verticalScrollBar()->value();
  const int32_t left = horizontalScrollBar()->value();
  if (top == FTopRow && left == FLeftCol) return;
  FTopRow = top;
  FLeftCol = left;
  NotifyTopLeftChanged();
  InvalidateGrid();
}

// FTopRow is stored before the bars are renewed since their range and value are taken from it. The
// notification follows, so handlers find the bars and the grid in agreement.
void TCustomDrawGrid::SetTopRow(int32_t AValue) {
  AValue = std::clamp(AValue, FFixedRows, std::max(FFixedRows, RowCount() - 1));
  if (AValue == FTopRow) return;
  FTopRow = AValue;
  UpdateScrollBars();
  NotifyTopLeftChanged();
  InvalidateGrid();
}

void TCustomDrawGrid::SetLeftCol(int32_t AValue) {
  AValue = std::clamp(AValue, FFixedCols, std::max(FFixedCols, ColCount() - 1));
  if (AValue == FLeftCol) return;
  FLeftCol = AValue;
  UpdateScrollBars();
  NotifyTopLeftChanged();
  InvalidateGrid();
}

// Scrolls no further than needed to show the cell, each axis on its own. An index in the fixed
// lines is in view already, and one outside the grid is ignored, so either leaves its axis alone.
void TCustomDrawGrid::ScrollToCell(int32_t ACol, int32_t ARow, bool AFromStart) {
  if (ARow >= FFixedRows && ARow < RowCount()) {
    const int64_t avail = viewport()->height() - FixedHeight();
    const bool below = avail > 0 && FRows.Offset(ARow + 1) - FRows.Offset(FTopRow) > avail;
    // With AFromStart, a scroll that is needed anyway goes back to the first scrolling row,
    // provided the cell fits into the view from there.
    if (AFromStart && (ARow < FTopRow || below) &&
        FRows.Offset(ARow + 1) - FRows.Offset(FFixedRows) <= avail) {
      SetTopRow(FFixedRows);
    } else if (ARow < FTopRow) {
      SetTopRow(ARow);
    } else if (below) {
      // Finds the first row from which ARow's bottom edge still fits. With rows of 20, 50 pixels
      // free and ARow 5, the target is 120 - 50 = 70, in row 3, which would be cut, so row 4 goes
      // on top.
      const int64_t target = FRows.Offset(ARow + 1) - avail;
      int32_t t = FRows.IndexAt(target);
      if (FRows.Offset(t) < target) ++t;
      // A row higher than the view would push t past it; the minimum puts that row itself on top.
      SetTopRow(std::min(t, ARow));
    }
  }
  if (ACol >= FFixedCols && ACol < ColCount()) {
    const int64_t avail = viewport()->width() - FixedWidth();
    const bool right = avail > 0 && FCols.Offset(ACol + 1) - FCols.Offset(FLeftCol) > avail;
    if (AFromStart && (ACol < FLeftCol || right) &&
        FCols.Offset(ACol + 1) - FCols.Offset(FFixedCols) <= avail) {
      SetLeftCol(FFixedCols);
    } else if (ACol < FLeftCol) {
      SetLeftCol(ACol);
    } else if (right) {
      const int64_t target = FCols.Offset(ACol + 1) - avail;
      int32_t t = FCols.IndexAt(target);
      if (FCols.Offset(t) < target) ++t;
      SetLeftCol(std::min(t, ACol));
    }
  }
}

// The assigned handler runs before the grid's own method here, while NotifySelectionChanged does
// it the other way round.
void TCustomDrawGrid::NotifyTopLeftChanged() {
  if (OnTopLeftChanged) OnTopLeftChanged(this);
  TopLeftChanged();
}

void TCustomDrawGrid::resizeEvent(QResizeEvent* AEvent) {
  QAbstractScrollArea::resizeEvent(AEvent);
  // The page steps and the last reachable row and column depend on the size of the viewport.
  UpdateScrollBars();
}

// ---------------------------------------------------------------- selection

bool TCustomDrawGrid::MoveTo(int32_t ACol, int32_t ARow, bool AExtend, bool AScrollIntoView) {
  // Returns false with nothing changed if the grid has no cells or SelectCell refuses. A target
  // outside the grid is not refused but pulled in: ten rows down from row 95 of 100 lands on row
  // 99.
  if (ColCount() == 0 || RowCount() == 0) return false;
  ACol = std::clamp(ACol, std::min(FTitleCols, ColCount() - 1), ColCount() - 1);
  ARow = std::clamp(ARow, std::min(FTitleRows, RowCount() - 1), RowCount() - 1);
  if (!SelectCell(ACol, ARow)) return false;
  if (OnBeforeSelection) OnBeforeSelection(this, ACol, ARow);
  // An open editor has to commit before FCol and FRow change, because EditorHide writes its text
  // to the cell they name.
  if (EditorMode() && (ACol != FCol || ARow != FRow)) EditorHide(true);
  // Taken before the change so that InvalidateSelection can repaint the cells that lose their
  // highlight along with those that gain it.
  const QRegion before = SelectionRegion();
  FCol = ACol;
  FRow = ARow;
  if (AExtend && !FRanges.empty()) {
    // Just the last range is spanned anew from the anchor, so ranges added before it with Ctrl
    // stay. With the anchor at (2, 2), moving to (4, 5) and then to (1, 3) leaves columns 1 to 2
    // and rows 2 to 3.
    FRanges.back() = NormalizedGridRect(FAnchorCol, FAnchorRow, ACol, ARow);
  } else {
    FRanges.assign(1, TGridRect{ACol, ARow, ACol, ARow});
    FAnchorCol = ACol;
    FAnchorRow = ARow;
  }
  // A scroll here repaints the whole grid, so it does not matter that the region taken earlier
  // used the old positions.
  if (AScrollIntoView) ScrollToCell(ACol, ARow);
  NotifySelectionChanged();
  InvalidateSelection(before);
  return true;
}

// Stores the range as given: no clamping, no question to SelectCell and no notification. The
// current cell stays where it is and may lie outside the range; a later extension starts from the
// upper left corner.
void TCustomDrawGrid::SetSelection(const TGridRect& ARect) {
  const QRegion before = SelectionRegion();
  FRanges.assign(1, ARect);
  FAnchorCol = ARect.Left;
  FAnchorRow = ARect.Top;
  InvalidateSelection(before);
}

void TCustomDrawGrid::SelectHeaders(bool AColumns, int32_t AIndex, bool AExtend) {
  // With nothing but titles there is no cell to select, and the clamp below would get its bounds
  // in the wrong order.
  if (ColCount() <= FTitleCols || RowCount() <= FTitleRows) return;
  const int32_t count = AColumns ? ColCount() : RowCount();
  const int32_t titles = AColumns ? FTitleCols : FTitleRows;
  AIndex = std::clamp(AIndex, titles, count - 1);
  // An extension spans from the old anchor, which then stays: a click on column 5 and a
  // Shift+click on 2 select 2 to 5, and a further one on 7 selects 5 to 7.
  const int32_t anchor = AExtend ? (AColumns ? FAnchorCol : FAnchorRow) : AIndex;
  // The current cell is the first one shown of the clicked column (row); an extension keeps it.
  int32_t col = FCol;
  int32_t row = FRow;
  if (!AExtend) {
    if (AColumns) {
      col = AIndex;
      // Frozen rows below the titles are in view, so the first of them is taken; otherwise it is
      // the top scrolled row. With one title row and FTopRow 40, three fixed rows give row 1 and
      // one fixed row gives row 40.
      row = FFixedRows > FTitleRows ? FTitleRows : FTopRow;
    } else {
      row = AIndex;
      col = FFixedCols > FTitleCols ? FTitleCols : FLeftCol;
    }
  }
  // Permission is asked just when the current cell would move, so an extension goes through
  // without it.
  if ((col != FCol || row != FRow) && !SelectCell(col, row)) return;
  if (OnBeforeSelection) OnBeforeSelection(this, col, row);
  if (EditorMode()) EditorHide(true);
  const QRegion before = SelectionRegion();
  FCol = col;
  FRow = row;
  TGridRect r;
  if (AColumns) {
    r = {std::min(anchor, AIndex), FTitleRows, std::max(anchor, AIndex), RowCount() - 1};
    // The flag records that whole columns were chosen, which the bounds alone cannot tell from a
    // block dragged over the same cells.
    r.AllRows = true;
    FAnchorCol = anchor;
    FAnchorRow = FTitleRows;
  } else {
    r = {FTitleCols, std::min(anchor, AIndex), ColCount() - 1, std::max(anchor, AIndex)};
    r.AllCols = true;
    FAnchorRow = anchor;
    FAnchorCol = FTitleCols;
  }
  FRanges.assign(1, r);
  NotifySelectionChanged();
  InvalidateSelection(before);
}

// The current cell and the anchor stay, so neither SelectCell nor OnBeforeSelection is called and
// the view does not scroll.
void TCustomDrawGrid::SelectAll() {
  if (ColCount() <= FTitleCols || RowCount() <= FTitleRows) return;
  const QRegion before = SelectionRegion();
  TGridRect r{FTitleCols, FTitleRows, ColCount() - 1, RowCount() - 1};
  r.AllRows = true;
  r.AllCols = true;
  FRanges.assign(1, r);
  NotifySelectionChanged();
  InvalidateSelection(before);
}

void TCustomDrawGrid::SelectLinesOfSelection(bool AColumns) {
  if (ColCount() <= FTitleCols || RowCount() <= FTitleRows) return;
  const QRegion before = SelectionRegion();
  // The block that holds the current cell grows to whole rows (columns); the current cell stays.
  TGridRect r = Selection();
  if (AColumns) {
    r.Top = FTitleRows;
    r.Bottom = RowCount() - 1;
    r.AllRows = true;
  } else {
    r.Left = FTitleCols;
    r.Right = ColCount() - 1;
    r.AllCols = true;
  }
  // One range is left afterwards; the others, added with Ctrl, are dropped.
  FRanges.assign(1, r);
  NotifySelectionChanged();
  InvalidateSelection(before);
}

// Falls back to the current cell as the one range, not to an empty list, and sends no
// notification.
void TCustomDrawGrid::ClearSelections() {
  const QRegion before = SelectionRegion();
  FRanges.assign(1, TGridRect{FCol, FRow, FCol, FRow});
  FAnchorCol = FCol;
  FAnchorRow = FRow;
  InvalidateSelection(before);
}

QRegion TCustomDrawGrid::SelectionRegion() const {
  if (FUpdateCount > 0) return {};  // the end of the update repaints everything
  // The current cell is added by itself because it can lie outside the ranges, for instance after
  // SetSelection.
  QRegion region(SelectionArea(TGridRect{FCol, FRow, FCol, FRow}));
  for (const TGridRect& r : FRanges) region += SelectionArea(r);
  return region;
}

void TCustomDrawGrid::InvalidateSelection(const QRegion& ABefore) {
  if (FUpdateCount == 0) viewport()->update(ABefore + SelectionRegion());
}

bool TCustomDrawGrid::IsCellSelected(int32_t ACol, int32_t ARow) const {
  for (const TGridRect& r : FRanges)
    if (r.Contains(ACol, ARow)) return true;
  return false;
}

// Allowed unless the handler clears the flag. MoveTo, SelectHeaders and Ctrl+click ask this before
// they change any state.
bool TCustomDrawGrid::SelectCell(int32_t ACol, int32_t ARow) {
  bool can = true;
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, can);
  return can;
}

void TCustomDrawGrid::NotifySelectionChanged() {
  // Any notified change of the selection ends a run of Tab moves; TabMove puts its start column
  // back after its own move.
  FTabRunCol = -1;
  SelectionChanged();
  if (OnSelection) OnSelection(this, FCol, FRow);
}

// The target is passed by reference, so whatever is written here is what MoveRelative and
// EnterMove hand on to MoveTo, which clamps it afterwards.
void TCustomDrawGrid::AdjustRelativeMove(int32_t, int32_t, int32_t&, int32_t&) {}

void TCustomDrawGrid::MoveRelative(int32_t ADeltaCol, int32_t ADeltaRow, bool AExtend) {
  int32_t col = FCol + ADeltaCol;
  int32_t row = FRow + ADeltaRow;
  AdjustRelativeMove(ADeltaCol, ADeltaRow, col, row);
  MoveTo(col, row, AExtend);
}

// Remembers the column where a run of Tabs began, for EnterMove to return to. It is stored after
// the move, since the notification during the move resets it. From column 2, two Tabs lead to
// column 4 while FTabRunCol stays 2.
void TCustomDrawGrid::TabMove(bool ABack) {
  const int32_t start = FTabRunCol >= 0 ? FTabRunCol : FCol;
  MoveRelative(ABack ? -1 : 1, 0, false);
  FTabRunCol = start;
}

// With aaDown, Enter after a run of Tabs goes to the next row in the column where the run began:
// 2, 3, 4 by Tab and then Enter gives column 2 one row down. With Shift it goes straight up.
// Settings other than aaRight and aaDown do not move.
void TCustomDrawGrid::EnterMove(bool ABack) {
  if (FAutoAdvance == aaRight) {
    MoveRelative(ABack ? -1 : 1, 0, false);
  } else if (FAutoAdvance == aaDown && FTabRunCol >= 0 && !ABack) {
    int32_t col = FTabRunCol;
    int32_t row = FRow + 1;
    AdjustRelativeMove(0, 1, col, row);
    MoveTo(col, row);
  } else if (FAutoAdvance == aaDown) {
    MoveRelative(0, ABack ? -1 : 1, false);
  }
}

// ---------------------------------------------------------------- painting

void TCustomDrawGrid::EndGridUpdate(bool ARefresh) {
  // Updates nest, and just the outermost end refreshes. An end without a matching begin leaves the
  // count at 0. With ARefresh false, the bars and the picture stay as they were before the update.
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0 && ARefresh) {
    UpdateScrollBars();
    InvalidateGrid();
  }
}

void TCustomDrawGrid::InvalidateGrid() {
  if (FUpdateCount == 0) viewport()->update();
}

void TCustomDrawGrid::InvalidateCell(int32_t ACol, int32_t ARow) {
  if (FUpdateCount == 0) viewport()->update(CellRect(ACol, ARow));
}

// Rows scrolled out of view, above or below, show nothing.
void TCustomDrawGrid::InvalidateRows(int32_t AFirst, int32_t ALast) {
  // The fixed and the scrolled rows are two separate strips. With two fixed rows and FTopRow 10,
  // rows 0 to 12 repaint as 0 to 1 and 10 to 12, and the hidden rows between them are left out.
  if (FUpdateCount > 0) return;
  const int32_t width = viewport()->width();
  const auto strip = [&](int32_t AFrom, int32_t ATo) {
    if (ATo < AFrom) return;
    const int32_t top = RowTop(AFrom) - kEdgeLines;
    const int32_t bottom = RowTop(ATo) + RowHeights(ATo) + kEdgeLines;
    viewport()->update(QRect(0, top, width, bottom - top));
  };
  strip(std::max(AFirst, 0), std::min(ALast, FFixedRows - 1));
  strip(std::max(AFirst, FTopRow), std::min(ALast, LastVisibleRow()));
}

void TCustomDrawGrid::InvalidateRowsFrom(int32_t ARow) {
  // As FTopRow is not below FFixedRows, LastVisibleRow is at least the last fixed row, so a change
  // to a fixed row passes this test.
  if (FUpdateCount > 0 || ARow > LastVisibleRow()) return;
  // A row scrolled away above moves nothing below it, but what hangs from it
  // into the rows shown (a picture) does.
  const int32_t top = ARow < FFixedRows || ARow >= FTopRow ? RowTop(ARow) - kEdgeLines : FixedHeight();
  const QRect client = viewport()->rect();
  viewport()->update(QRect(0, top, client.width(), client.height() - top));
}

void TCustomDrawGrid::paintEvent(QPaintEvent* AEvent) {
  QPainter painter(viewport());
  // Hands on the exact region instead of its bounding box, so two changed cells far apart do not
  // repaint those between them.
  PaintTo(painter, AEvent->region());
}

void TCustomDrawGrid::PaintTo(QPainter& APainter) {
  PaintTo(APainter, QRegion(viewport()->rect()));
}

// The clip region and the canvas's painter are valid just for the length of this call. The painter
// belongs to the caller, so the canvas must let go of it before returning.
void TCustomDrawGrid::PaintTo(QPainter& APainter, const QRegion& ARegion) {
  FClipRegion = ARegion.intersected(viewport()->rect());
  FClipRect = FClipRegion.boundingRect();
  if (!FClipRect.isEmpty()) {
    FCanvas.SetPainter(&APainter);
    // Covers the space past the last row and column too, where no cell is drawn.
    for (const QRect& r : FClipRegion) APainter.fillRect(r, FColor);
    DrawAllRows();
    FCanvas.SetPainter(nullptr);
  }
  FClipRect = QRect();
  FClipRegion = QRegion();
}

// Rows from FFixedRows up to FTopRow are scrolled away and skipped. Cells come one row at a time,
// the fixed rows first.
void TCustomDrawGrid::DrawAllRows() {
  for (int32_t r = 0; r < FFixedRows; ++r) DrawRow(r);
  const int32_t last = LastVisibleRow();
  for (int32_t r = FTopRow; r <= last; ++r) DrawRow(r);
}

void TCustomDrawGrid::DrawRow(int32_t ARow) {
  const auto draw = [&](int32_t c) {
    const QRect rect = CellRect(c, ARow);
    // Lines of size 0 give an empty rectangle and are skipped, as are cells the region does not
    // touch.
    if (rect.isEmpty() || !FClipRegion.intersects(rect)) return;
    DrawCell(c, ARow, rect, CellDrawState(c, ARow));
  };
  for (int32_t c = 0; c < FFixedCols; ++c) draw(c);
  const int32_t last = LastVisibleCol();
  for (int32_t c = FLeftCol; c <= last; ++c) draw(c);
}

// Title cells do not get gdSelected even if a range covers them, while frozen cells past the
// titles can be both gdFixed and gdSelected.
TGridDrawState TCustomDrawGrid::CellDrawState(int32_t ACol, int32_t ARow) const {
  TGridDrawState state;
  if (ACol < FFixedCols || ARow < FFixedRows) state.Include(gdFixed);
  if (ACol >= FTitleCols && ARow >= FTitleRows && IsCellSelected(ACol, ARow)) state.Include(gdSelected);
  if (ACol == FCol && ARow == FRow) state.Include(gdFocused);
  return state;
}

void TCustomDrawGrid::DrawCell(int32_t ACol, int32_t ARow, const QRect& ARect, TGridDrawState AState) {
  QPainter* p = FCanvas.Painter();
  // Saving and restoring confines the clip and the pen to this cell, so that text cannot run into
  // its neighbours and settings do not carry over to the next one.
  p->save();
  p->setClipRect(ARect);
  DefaultDrawCell(ACol, ARow, ARect, AState);
  p->restore();
}

// Sets font, colour, brush and text style afresh for each cell; otherwise what OnPrepareCanvas
// changed for one cell would show in those drawn after it.
void TCustomDrawGrid::PrepareCanvas(int32_t, int32_t, TGridDrawState AState) {
  FCanvas.SetQFont(font());
  FCanvas.SetFontColor(0);
  FCanvas.Brush() = QBrush(AState.Contains(gdFixed) ? FFixedColor : FColor);
  FCanvas.TextStyle() = TsTextStyle{};
}

// The order gives the layers: OnPrepareCanvas can still change the brush used for the fill, lines
// and text come over the background, and OnDrawCell paints on top of them all.
void TCustomDrawGrid::DefaultDrawCell(int32_t ACol, int32_t ARow, const QRect& ARect, TGridDrawState AState) {
  PrepareCanvas(ACol, ARow, AState);
  if (OnPrepareCanvas) OnPrepareCanvas(this, ACol, ARow, AState);
  FCanvas.FillRect(ARect);
  DrawCellGrid(ACol, ARow, ARect, AState);
  DrawTextInCell(ACol, ARow, ARect, AState);
  if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

void TCustomDrawGrid::DrawCellGrid(int32_t, int32_t, const QRect& ARect, TGridDrawState AState) {
  QPainter* p = FCanvas.Painter();
  const bool fixed = AState.Contains(gdFixed);
  const bool vert = FOptions.Contains(fixed ? goFixedVertLine : goVertLine);
  const bool horz = FOptions.Contains(fixed ? goFixedHorzLine : goHorzLine);
  if (!vert && !horz) return;
  // A pen of width 0 is cosmetic in Qt: one pixel wide even on a scaled painter. The lines lie on
  // the cell's own last pixels, so a cell 64 wide at 0 has its line at x = 63.
  p->setPen(QPen(fixed ? FGridLineColor.darker(130) : FGridLineColor, 0));
  // The line after the cell: on its left in right-to-left mode.
  const int32_t x = IsRightToLeft() ? ARect.left() : ARect.right();
  if (vert) p->drawLine(x, ARect.top(), x, ARect.bottom());
  if (horz) p->drawLine(ARect.left(), ARect.bottom(), ARect.right(), ARect.bottom());
}

void TCustomDrawGrid::DrawTextInCell(int32_t, int32_t, const QRect&, TGridDrawState) {}

// ---------------------------------------------------------------- keyboard

void TCustomDrawGrid::keyPressEvent(QKeyEvent* AEvent) {
  const bool shift = AEvent->modifiers() & Qt::ShiftModifier;
  const bool ctrl = AEvent->modifiers() & Qt::ControlModifier;
  const bool extend = shift && FOptions.Contains(goRangeSelect);
  // Typing opens the editor with what was typed; F2 opens it on the cell's text.
  const QString typed = AEvent->text();
  // Enter, Esc and Backspace carry control characters that are not printable, so they go on to the
  // switch below, as do combinations with Ctrl or Alt.
  if (!ctrl && !(AEvent->modifiers() & Qt::AltModifier) && !typed.isEmpty() && typed[0].isPrint() &&
      FOptions.Contains(goEditing)) {
    if (CanEditShow())
      EditorShow(&typed);
    else
      EditorRefused();
    AEvent->accept();
    return;
  }
  // The arrows move the way they point on the screen, also in right-to-left mode.
  const int32_t leftStep = IsRightToLeft() ? 1 : -1;
  switch (AEvent->key()) {
    case Qt::Key_F2:
      if (FOptions.Contains(goEditing)) {
        if (CanEditShow())
          EditorShow();
        else
          EditorRefused();
      }
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      EnterMove(shift);
      break;
    case Qt::Key_Left:
      MoveRelative(leftStep, 0, extend);
      break;
    case Qt::Key_Right:
      MoveRelative(-leftStep, 0, extend);
      break;
    case Qt::Key_Up:
      MoveRelative(0, -1, extend);
      break;
    case Qt::Key_Down:
      MoveRelative(0, 1, extend);
      break;
    case Qt::Key_PageDown:
      // At least one row, so that paging still moves when the top row is higher than the view and
      // VisibleRowCount is 0.
      MoveRelative(0, std::max(VisibleRowCount(), 1), extend);
      break;
    case Qt::Key_PageUp:
      MoveRelative(0, -std::max(VisibleRowCount(), 1), extend);
      break;
    case Qt::Key_Home:
      // Goes to the first scrolling column, past any frozen ones, and with Ctrl to the first
      // scrolling row too. Home and End call MoveTo directly, so AdjustRelativeMove has no say in
      // them.
      MoveTo(FFixedCols, ctrl ? FFixedRows : FRow, extend);
      break;
    case Qt::Key_End:
      MoveTo(ColCount() - 1, ctrl ? RowCount() - 1 : FRow, extend);
      break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      if (!FOptions.Contains(goTabs)) {
        AEvent->ignore();
        return;
      }
      // Shift+Tab usually arrives as Backtab; testing Shift as well covers a plain Tab key with
      // the modifier.
      TabMove(AEvent->key() == Qt::Key_Backtab || shift);
      break;
    case Qt::Key_A:
      if (!ctrl || !FOptions.Contains(goRangeSelect)) return QAbstractScrollArea::keyPressEvent(AEvent);
      SelectAll();
      break;
    case Qt::Key_C:
      if (!ctrl) return QAbstractScrollArea::keyPressEvent(AEvent);
      DoCopyToClipboard();
      break;
    case Qt::Key_X:
      if (!ctrl) return QAbstractScrollArea::keyPressEvent(AEvent);
      DoCutToClipboard();
      break;
    case Qt::Key_V:
      if (!ctrl) return QAbstractScrollArea::keyPressEvent(AEvent);
      DoPasteFromClipboard();
      break;
    case Qt::Key_Insert:
      if (ctrl)
        DoCopyToClipboard();
      else if (shift)
        DoPasteFromClipboard();
      else
        return QAbstractScrollArea::keyPressEvent(AEvent);
      break;
    default:
      return QAbstractScrollArea::keyPressEvent(AEvent);
  }
  AEvent->accept();
}

// Qt tries this on Tab before it delivers the key press. Returning false keeps the focus here and
// lets the key reach keyPressEvent and TabMove.
bool TCustomDrawGrid::focusNextPrevChild(bool ANext) {
  if (FOptions.Contains(goTabs)) return false;
  return QAbstractScrollArea::focusNextPrevChild(ANext);
}

// The focus comes back to the grid whenever its editor closes. The widget's
// own reaction repaints all of it, cells and scroll bars included, though only
// a frame that shows the focus changes: the cells look the same either way.
void TCustomDrawGrid::focusInEvent(QFocusEvent*) {
  update(QRegion(rect()).subtracted(contentsRect()));
}

void TCustomDrawGrid::focusOutEvent(QFocusEvent*) {
  update(QRegion(rect()).subtracted(contentsRect()));
}

// Showing or hiding the editor asks the viewport for a new layout, which the
// scroll area answers by laying out and repainting its scroll bars; the
// viewport holds nothing but the editor, and the grid places that itself.
bool TCustomDrawGrid::viewportEvent(QEvent* AEvent) {
  if (AEvent->type() == QEvent::LayoutRequest) return true;
  return QAbstractScrollArea::viewportEvent(AEvent);
}

void TCustomDrawGrid::changeEvent(QEvent* AEvent) {
  QAbstractScrollArea::changeEvent(AEvent);
  if (AEvent->type() == QEvent::LayoutDirectionChange) {
    // Cells change sides when the direction flips, so an open editor has to follow its cell.
    if (EditorMode()) PlaceEditor(FEditor);
    UpdateScrollBars();
    InvalidateGrid();
  }
}

// ---------------------------------------------------------------- mouse

int32_t TCustomDrawGrid::ColBorderAt(const QPoint& APoint) const {
  const QPoint point = ToViewport(APoint);
  // Works in layout coordinates, where a column ends on its right in either direction. Borders can
  // be grabbed just within the height of row 0, and without title rows not at all.
  if (FTitleRows == 0 || point.y() >= RowHeights(0)) return -1;
  int32_t col = 0, row = 0;
  // A pointer right after the last column can still grab that column's border.
  if (!LayoutPointToCell(point, col, row) && col >= ColCount()) col = ColCount() - 1;
  // The neighbours are tried because the band spans both sides of a border. With columns of 64 and
  // no scrolling, column 1 ends at 128: x = 125 lies in column 1 and x = 131 in column 2, and both
  // give 1.
  for (int32_t c = std::max(col - 1, 0); c <= std::min(col + 1, ColCount() - 1); ++c) {
    if (c < FTitleCols) continue;
    const int32_t right = ColLeft(c) + ColWidths(c);
    // Columns scrolled away have computed edges too, possibly over the fixed area, so the second
    // test drops them.
    if (std::abs(point.x() - right) <= kSizingBand && (c < FFixedCols || c >= FLeftCol)) return c;
  }
  return -1;
}

// The same search for the lower edges of rows, within the width of column 0. Title rows are passed
// over, so their heights cannot be dragged.
int32_t TCustomDrawGrid::RowBorderAt(const QPoint& APoint) const {
  const QPoint point = ToViewport(APoint);
  if (FTitleCols == 0 || point.x() >= ColWidths(0)) return -1;
  int32_t col = 0, row = 0;
  if (!LayoutPointToCell(point, col, row) && row >= RowCount()) row = RowCount() - 1;
  for (int32_t r = std::max(row - 1, 0); r <= std::min(row + 1, RowCount() - 1); ++r) {
    if (r < FTitleRows) continue;
    const int32_t bottom = RowTop(r) + RowHeights(r);
    if (std::abs(point.y() - bottom) <= kSizingBand && (r < FFixedRows || r >= FTopRow)) return r;
  }
  return -1;
}

// These do nothing in this class. The mouse handlers call those for sizing and moving just before
// the matching event handler.
void TCustomDrawGrid::HeaderSizing(bool, int32_t, int32_t) {}
void TCustomDrawGrid::HeaderSized(bool, int32_t) {}
void TCustomDrawGrid::AutoAdjustColumn(int32_t) {}
void TCustomDrawGrid::ColRowMoved(bool, int32_t, int32_t) {}
void TCustomDrawGrid::CellMouseDown(int32_t, int32_t, QMouseEvent*) {}

void TCustomDrawGrid::mousePressEvent(QMouseEvent* AEvent) {
  // Taking the focus does not count as leaving the editor in eventFilter. An open editor stays
  // until MoveTo or a header selection commits it.
  setFocus(Qt::MouseFocusReason);
  if (AEvent->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(AEvent);
  const QPoint pos = AEvent->position().toPoint();
  // Borders are tested before anything else since their bands lie inside header cells, where a
  // press would otherwise select or start a move.
  if (FOptions.Contains(goColSizing)) {
    FSizingCol = ColBorderAt(pos);
    if (FSizingCol >= 0) {
      // Kept in layout coordinates, so that dragging away from the column's start widens it in
      // both directions.
      FSizingStart = ToViewport(pos).x();
      FSizingOrigin = ColWidths(FSizingCol);
      return;
    }
  }
  if (FOptions.Contains(goRowSizing)) {
    FSizingRow = RowBorderAt(pos);
    if (FSizingRow >= 0) {
      FSizingStart = pos.y();
      FSizingOrigin = RowHeights(FSizingRow);
      return;
    }
  }
  int32_t col = 0, row = 0;
  if (!MouseToCell(pos, col, row)) return;
  if (OnHeaderClick && row < FTitleRows && col >= FTitleCols) OnHeaderClick(this, true, col);
  if (OnHeaderClick && col < FTitleCols && row >= FTitleRows) OnHeaderClick(this, false, row);
  // With column moving on, a press on a column header does not select the column but waits for the
  // release to tell where it goes.
  if (FOptions.Contains(goColMoving) && row < FTitleRows && col >= FTitleCols) {
    FMovingCol = col;
    return;
  }
  const bool ctrl = AEvent->modifiers() & Qt::ControlModifier;
  const bool shift = AEvent->modifiers() & Qt::ShiftModifier;
  // The headers select what they head: a column, a row, and from the corner every cell.
  if (col < FTitleCols || row < FTitleRows) {
    if (!FOptions.Contains(goRangeSelect)) return;
    if (col < FTitleCols && row < FTitleRows) {
      SelectAll();
    } else if (row < FTitleRows) {
      SelectHeaders(true, col, shift);
      FHeaderDrag = hdCols;
    } else {
      SelectHeaders(false, row, shift);
      FHeaderDrag = hdRows;
    }
    return;
  }
  if (ctrl && FOptions.Contains(goRangeSelect)) {
    // Repeats the steps of MoveTo because that would replace a range, while Ctrl adds one. The new
    // range comes last and holds the anchor, so a drag that follows extends this one.
    if (!SelectCell(col, row)) return;
    if (OnBeforeSelection) OnBeforeSelection(this, col, row);
    const QRegion before = SelectionRegion();
    FCol = col;
    FRow = row;
    FAnchorCol = col;
    FAnchorRow = row;
    FRanges.push_back({col, row, col, row});
    NotifySelectionChanged();
    InvalidateSelection(before);
  } else if (!MoveTo(col, row, shift && FOptions.Contains(goRangeSelect))) {
    return;
  }
  FSelecting = true;
  CellMouseDown(col, row, AEvent);
}

void TCustomDrawGrid::mouseMoveEvent(QMouseEvent* AEvent) {
  const QPoint pos = AEvent->position().toPoint();
  if (FSizingCol >= 0) {
    // Measured from the press, not from the previous move, so stopping at 0 does not distort later
    // sizes. Pressed at 130 on a width of 64, the pointer at 150 gives 84 and at 50 gives 0.
    const int32_t size = std::max(0, FSizingOrigin + ToViewport(pos).x() - FSizingStart);
    SetColWidths(FSizingCol, size);
    HeaderSizing(true, FSizingCol, size);
    if (OnHeaderSizing) OnHeaderSizing(this, true, FSizingCol, size);
    return;
  }
  if (FSizingRow >= 0) {
    const int32_t size = std::max(0, FSizingOrigin + pos.y() - FSizingStart);
    SetRowHeights(FSizingRow, size);
    HeaderSizing(false, FSizingRow, size);
    if (OnHeaderSizing) OnHeaderSizing(this, false, FSizingRow, size);
    return;
  }
  if (FHeaderDrag != hdNone && (AEvent->buttons() & Qt::LeftButton)) {
    int32_t col = FCol, row = FRow;
    MouseToCell(pos, col, row);
    const TGridRect& r = FRanges.back();
    // Selects again just when the span changes. With the anchor at 5 and columns 5 to 7 selected,
    // moves within column 7 do nothing; without the test each of them would notify and repaint.
    if (FHeaderDrag == hdCols &&
        (std::min(FAnchorCol, col) != r.Left || std::max(FAnchorCol, col) != r.Right))
      SelectHeaders(true, col, true);
    else if (FHeaderDrag == hdRows &&
             (std::min(FAnchorRow, row) != r.Top || std::max(FAnchorRow, row) != r.Bottom))
      SelectHeaders(false, row, true);
    return;
  }
  if (FSelecting && (AEvent->buttons() & Qt::LeftButton)) {
    int32_t col = 0, row = 0;
    // Titles and points outside the grid leave the selection as it is, and moves within the
    // current cell are skipped.
    if (MouseToCell(pos, col, row) && col >= FTitleCols && row >= FTitleRows &&
        (col != FCol || row != FRow) && FOptions.Contains(goRangeSelect))
      MoveTo(col, row, true);
    return;
  }
  if (AEvent->buttons() == Qt::NoButton) {
    // Columns come first, as in mousePressEvent, so the cursor agrees with what a press would do.
    if ((FOptions.Contains(goColSizing) && ColBorderAt(pos) >= 0))
      viewport()->setCursor(Qt::SplitHCursor);
    else if (FOptions.Contains(goRowSizing) && RowBorderAt(pos) >= 0)
      viewport()->setCursor(Qt::SplitVCursor);
    else
      viewport()->unsetCursor();
  }
}

void TCustomDrawGrid::mouseReleaseEvent(QMouseEvent* AEvent) {
  if (FSizingCol >= 0) {
    const int32_t col = FSizingCol;
    // Cleared before the calls, so a handler finds the sizing finished; the local copy keeps the
    // index for it.
    FSizingCol = -1;
    HeaderSized(true, col);
    if (OnHeaderSized) OnHeaderSized(this, true, col);
  } else if (FSizingRow >= 0) {
    const int32_t row = FSizingRow;
    FSizingRow = -1;
    HeaderSized(false, row);
    if (OnHeaderSized) OnHeaderSized(this, false, row);
  }
  if (FMovingCol >= 0) {
    const int32_t from = FMovingCol;
    FMovingCol = -1;
    int32_t col = 0, row = 0;
    // Dropping on a title column, on the same column or outside the grid moves nothing.
    if (MouseToCell(AEvent->position().toPoint(), col, row) && col >= FTitleCols && col != from) {
      // The grid reports the move but reorders no widths or cells here.
      ColRowMoved(true, from, col);
      if (OnColRowMoved) OnColRowMoved(this, true, from, col);
    }
  }
  FSelecting = false;
  FHeaderDrag = hdNone;
  AEvent->accept();
}

// ---------------------------------------------------------------- editor

bool TCustomDrawGrid::EditorMode() const {
  // FEditor keeps its widget after the editor closes, so being visible is what tells an open
  // editor. In Qt a child of a hidden widget is not visible, so a hidden grid is not in editor
  // mode.
  return FEditor && FEditor->isVisible();
}

QString TCustomDrawGrid::GetEditText(int32_t, int32_t) {
  return {};
}

void TCustomDrawGrid::SetEditText(int32_t, int32_t, const QString&) {}

QWidget* TCustomDrawGrid::EditorWidget() {
  // Made on first use and kept for later edits; as a child of the viewport it is deleted along
  // with it.
  if (!FLineEditor) {
    auto* edit = new QLineEdit(viewport());
    edit->setFrame(false);
    edit->hide();
    // textEdited reports changes by the user but not setText, so filling the editor in EditorShow
    // does not write to the cell.
    QObject::connect(edit, &QLineEdit::textEdited, this,
                     [this](const QString& AText) { EditTextChanged(FCol, FRow, AText); });
    FLineEditor = edit;
  }
  return FLineEditor;
}

void TCustomDrawGrid::PlaceEditor(QWidget* AEditor) {
  AEditor->setGeometry(CellRect(FCol, FRow));
}

QString TCustomDrawGrid::EditorText() const {
  if (const auto* line = qobject_cast<const QLineEdit*>(FEditor)) return line->text();
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(FEditor)) return memo->toPlainText();
  return {};
}

// A null AText opens the editor on the cell's own text; otherwise the typed text takes its place.
// If an editor is open already, the call does nothing.
void TCustomDrawGrid::EditorShow(const QString* AText) {
  if (EditorMode()) return;
  // Has to come before PlaceEditor, which puts the editor where the cell is at that moment.
  ScrollToCell(FCol, FRow);
  QWidget* editor = EditorWidget();
  // EditorWidget may return another widget than last time. The event filter moves along, so just
  // the current editor sends its events here.
  if (FEditor != editor) {
    if (FEditor) FEditor->removeEventFilter(this);
    FEditor = editor;
    FEditor->installEventFilter(this);
  }
  // Decides later whether arrow keys can leave the editor, see ArrowLeavesEditor.
  FEditorTyped = AText != nullptr;
  QString text = AText ? *AText : GetEditText(FCol, FRow);
  if (!AText && OnGetEditText) OnGetEditText(this, FCol, FRow, text);
  // The text the editor opens with, handed to OnValidateEntry on commit. After typing, this is the
  // typed text and not what the cell held.
  FEditorStartValue = text;
  if (auto* line = qobject_cast<QLineEdit*>(FEditor)) {
    line->setText(text);
    line->setCursorPosition(int(text.size()));
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(FEditor)) {
    memo->setPlainText(text);
    memo->moveCursor(QTextCursor::End);
  }
  PlaceEditor(FEditor);
  FEditor->show();
  FEditor->setFocus(Qt::OtherFocusReason);
  // setText gives no textEdited signal, so the first typed text is reported by hand.
  if (AText) EditTextChanged(FCol, FRow, text);
}

void TCustomDrawGrid::EditTextChanged(int32_t ACol, int32_t ARow, const QString& AText) {
  SetEditText(ACol, ARow, AText);
  if (OnSetEditText) OnSetEditText(this, ACol, ARow, AText);
}

// With ACommit false, no text is written here and EditingDone is not called, while OnEditorHidden
// fires either way. Does nothing if no editor is open.
void TCustomDrawGrid::EditorHide(bool ACommit) {
  if (!EditorMode()) return;
  QWidget* editor = FEditor;
  // Must be read before hiding, which takes the focus away from the editor.
  const bool hadFocus = editor->hasFocus();
  if (ACommit) {
    QString text = EditorText();
    if (OnValidateEntry) OnValidateEntry(this, FCol, FRow, FEditorStartValue, text);
    // Writes directly, not through EditTextChanged, so OnSetEditText does not fire on commit.
    SetEditText(FCol, FRow, text);
  }
  // What the editor covered shows the cell again, and a written text may run over its row.
  const QRect covered(editor->mapTo(viewport(), QPoint(0, 0)), editor->size());
  // Kept because the handlers below may move the current cell before the row is repainted.
  const int32_t row = FRow;
  editor->hide();
  // If the focus has already gone to another widget, it is left there.
  if (hadFocus) setFocus(Qt::OtherFocusReason);
  if (ACommit) {
    EditingDone();
    if (OnEditingDone) OnEditingDone(this);
  }
  if (OnEditorHidden) OnEditorHidden(this);
  if (FUpdateCount == 0) viewport()->update(covered);
  if (ACommit) InvalidateRows(row, row);
}

int32_t TCustomDrawGrid::EditorCaret() const {
  if (const auto* line = qobject_cast<const QLineEdit*>(FEditor)) return line->cursorPosition();
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(FEditor)) return memo->textCursor().position();
  return 0;
}

void TCustomDrawGrid::SetEditorCaret(int32_t APosition) {
  if (auto* line = qobject_cast<QLineEdit*>(FEditor)) {
    line->setCursorPosition(APosition);
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(FEditor)) {
    QTextCursor cursor = memo->textCursor();
    // A document's character count includes its closing paragraph mark, so the last position is
    // one less: "abc" counts 4 and allows 0 to 3.
    cursor.setPosition(std::clamp(APosition, 0, int32_t(memo->document()->characterCount()) - 1));
    memo->setTextCursor(cursor);
  }
}

bool TCustomDrawGrid::ArrowLeavesEditor(const QKeyEvent* AEvent) const {
  const int key = AEvent->key();
  // After F2 the arrows stay within the text; after typing, a plain Left or Right at the end of
  // the text it points to commits and moves on. A modifier keeps the key in the editor.
  if (!FEditorTyped || (key != Qt::Key_Left && key != Qt::Key_Right) ||
      (AEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
    return false;
  int32_t caret = 0, length = 0;
  bool allSelected = false;
  if (const auto* line = qobject_cast<const QLineEdit*>(FEditor)) {
    caret = line->cursorPosition();
    length = int32_t(line->text().size());
    allSelected = length > 0 && line->selectedText().size() == length;
  } else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(FEditor)) {
    const QTextCursor cursor = memo->textCursor();
    caret = cursor.position();
    length = int32_t(memo->document()->characterCount()) - 1;
    allSelected = length > 0 && cursor.selectionStart() == 0 && cursor.selectionEnd() == length;
  } else {
    return false;
  }
  // The key's direction in the text: Left goes towards its start unless the text runs right to left.
  const bool towardsStart = (key == Qt::Key_Left) != IsRightToLeft();
  // With "12" typed, the caret is at 2: Right leaves at once, while Left goes to 1 and 0 and
  // leaves on the third press. A fully selected text lets the forward key leave wherever the caret
  // is.
  return towardsStart ? caret == 0 : caret == length || allSelected;
}

// Returns true for keys the grid has used up; with false the editor handles the key itself.
bool TCustomDrawGrid::EditorKey(QKeyEvent* AEvent) {
  const bool shift = AEvent->modifiers() & Qt::ShiftModifier;
  if (ArrowLeavesEditor(AEvent)) {
    const int32_t step = (AEvent->key() == Qt::Key_Left) != IsRightToLeft() ? -1 : 1;
    EditorHide(true);
    if (!EditorMode()) MoveRelative(step, 0, false);
    return true;
  }
  switch (AEvent->key()) {
    case Qt::Key_Escape:
      EditorHide(false);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Without auto advance, Enter commits and stays on the cell; otherwise it goes on to the
      // keys that commit and move.
      if (FAutoAdvance == aaNone) {
        EditorHide(true);
        return true;
      }
      [[fallthrough]];
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    // Up and Down leave a multi-line editor as well, since the filter takes them before the editor
    // sees them.
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      const int key = AEvent->key();
      EditorHide(true);
      if (EditorMode()) return true;  // the text was refused
      if (key == Qt::Key_Return || key == Qt::Key_Enter)
        EnterMove(shift);
      else if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        TabMove(key == Qt::Key_Backtab || shift);
      else if (key == Qt::Key_Up || key == Qt::Key_Down)
        MoveRelative(0, key == Qt::Key_Up ? -1 : 1, false);
      else
        MoveRelative(0, (key == Qt::Key_PageUp ? -1 : 1) * std::max(VisibleRowCount(), 1), false);
      return true;
    }
    default:
      return false;
  }
}

bool TCustomDrawGrid::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == FEditor) {
    // Esc abandons the edit; no window shortcut takes it first.
    if (AEvent->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Escape) {
      AEvent->accept();
      return true;
    }
    if (AEvent->type() == QEvent::KeyPress && EditorKey(static_cast<QKeyEvent*>(AEvent))) return true;
    if (AEvent->type() == QEvent::FocusOut && FEditor->isVisible()) {
      // Focus going to the grid itself or to a popup of the editor is no leaving.
      QWidget* next = QApplication::focusWidget();
      // When no widget has the focus, next is null and this counts as leaving.
      if (next != this && next != FEditor && next != viewport() && !(next && FEditor->isAncestorOf(next)))
        EditorFocusLost();
    }
  }
  return QAbstractScrollArea::eventFilter(AWatched, AEvent);
}

// Ends a drag without any notification. A width or height already changed by it stays, as no
// earlier size is put back.
void TCustomDrawGrid::CancelMouseAction() {
  FSelecting = false;
  FMovingCol = -1;
  FSizingCol = -1;
  FSizingRow = -1;
}

void TCustomDrawGrid::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  const QPoint pos = AEvent->position().toPoint();
  // Fitting a column by double click needs column sizing to be on as well, because it acts on the
  // same border as a drag.
  if (FOptions.Contains(goDblClickAutoSize) && FOptions.Contains(goColSizing)) {
    const int32_t col = ColBorderAt(pos);
    if (col >= 0) {
      AutoAdjustColumn(col);
      return;
    }
  }
  AEvent->accept();
}

}  // namespace celvane
