// What the worksheet grid paints over the finished rows: cell borders in the
// model's line styles, the lines between frozen and scrolling panes, page
// breaks, the selection frame and the sheet's pictures and charts, each pane
// clipped on its own.
#include <QImage>
#include <cmath>

#include "controls/dozPictures.h"
#include "controls/roDadovediradGrid.h"
#include "model/dozUtils.h"

namespace celvane {

// Takes layout coordinates, and Mirror() turns them into the place on the screen, so callers work
// out their lines without regard to the sheet's direction. The painter is used without a test, so
// callers check it first.
void TsCustomWorksheetGrid::DrawLayoutLine(int32_t AX1, int32_t AY1, int32_t AX2, int32_t AY2) {
  DrawMirroredLine(*Canvas().Painter(), Mirror(), AX1, AY1, AX2, AY2);
}

// Paints the frozen panes first, then the page breaks, then the scrolling pane under its own clip.
// Within a pane what comes later covers what came before, so pictures and charts lie over borders
// and the selection frame.
void TsCustomWorksheetGrid::PaintDecorations() {
  QPainter* p = Canvas().Painter();
  if (!Worksheet() || !p) return;
  // Has to be set before anything is painted: PaintFrozenPanes takes its bands from this point and
  // PaneArea its rectangles.
  FPaneSplit = QPoint(FixedWidth(), FixedHeight());
  if (FFrozenRows > 0 || FFrozenCols > 0) PaintFrozenPanes();
  const QRect client = viewport()->rect();
  // The clip starts one pixel left of the split and still ends on the client's last pixel: with
  // the split at x = 100 and client.right() = 799 it is 99 plus a width of 701, so 799 is the last
  // column inside.
  const QRect clip(FPaneSplit.x() - 1, FPaneSplit.y(), client.right() + 2 - FPaneSplit.x(),
                   client.bottom() + 1 - FPaneSplit.y());
  // Comes before the clip is set, because breaks inside the frozen rows and columns are drawn as
  // well; here the rectangle only gives the lines their length.
  PaintPageBreaks(clip);
  p->save();
  p->setClipRect(ToViewport(clip));
  PaintCellBorders(0);
  PaintSelectionFrame();
  PaintDragFrame();
  PaintFillHandle();
  PaintPictures(0, clip);
  PaintCharts(0, clip);
  p->restore();
}

// Each setClipRect replaces the clip before it, so the three bands need no save and restore of
// their own. A band is also visited when there are only headers; then borders, pictures and charts
// find nothing frozen and paint nothing.
void TsCustomWorksheetGrid::PaintFrozenPanes() {
  QPainter* p = Canvas().Painter();
  const QRect client = viewport()->rect();
  const int32_t x = FPaneSplit.x();
  const int32_t y = FPaneSplit.y();
  // Moves a thick line back so that it stays on the frozen side of the split. With a pen of 3 the
  // shift is 1: for y = 60 the line is centred on 58 and covers 57 to 59.
  const int32_t shift = (FFrozenBorderPen.width() - 1) / 2;
  const bool frozenLine = FFrozenBorderPen.style() != Qt::NoPen;
  p->save();
  if (FHeaderLines + FFrozenRows > 0) {
    const QRect band(x, 0, client.right() + 1 - x, y);
    p->setClipRect(ToViewport(band));
    PaintCellBorders(1);
    PaintPictures(1, band);
    PaintCharts(1, band);
    if (FFrozenRows > 0 && frozenLine) {
      // The line is drawn unclipped; the next setClipRect switches clipping on again.
      p->setClipping(false);
      p->setPen(FFrozenBorderPen);
      DrawLayoutLine(x, y - 1 - shift, client.right(), y - 1 - shift);
    }
  }
  if (FHeaderLines + FFrozenCols > 0) {
    const QRect band(0, y, x, client.bottom() + 1 - y);
    p->setClipRect(ToViewport(band));
    PaintCellBorders(2);
    PaintPictures(2, band);
    PaintCharts(2, band);
    if (FFrozenCols > 0 && frozenLine) {
      p->setClipping(false);
      p->setPen(FFrozenBorderPen);
      DrawLayoutLine(x - 1 - shift, y, x - 1 - shift, client.bottom());
    }
  }
  if (FHeaderLines + FFrozenRows > 0 && FHeaderLines + FFrozenCols > 0) {
    const QRect corner(0, 0, x, y);
    p->setClipRect(ToViewport(corner));
    PaintCellBorders(3);
    PaintPictures(3, corner);
    PaintCharts(3, corner);
  }
  p->restore();
}

// ---------------------------------------------------------------- borders

void TsCustomWorksheetGrid::PaintCellBorders(int32_t APane) {
  // Turns the pane's number into a range of sheet cells for the painter; the clip set by the
  // caller keeps the borders inside the pane.
  const TsWorksheet* sheet = Worksheet();
  if (!sheet) return;
  // Grid indexes count the header lines, sheet indexes do not. Without the lower limit a header's
  // index, such as 0 - 1, would wrap to a huge unsigned number.
  const auto sheetIndex = [](int64_t AGridIndex, int32_t AHeaderLines) {
    return uint32_t(std::max<int64_t>(AGridIndex - AHeaderLines, 0));
  };
  const uint32_t lastRow = sheetIndex(LastVisibleRow(), FHeaderLines);
  const uint32_t lastCol = sheetIndex(LastVisibleCol(), FHeaderLines);
  const uint32_t frozenRow = uint32_t(std::max(FFrozenRows - 1, 0));
  const uint32_t frozenCol = uint32_t(std::max(FFrozenCols - 1, 0));
  uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  switch (APane) {
    case 0:
      r1 = sheetIndex(TopRow(), FHeaderLines), c1 = sheetIndex(LeftCol(), FHeaderLines), r2 = lastRow,
      c2 = lastCol;
      break;
    case 1:
      if (FFrozenRows == 0) return;
      // The columns start at the last frozen one, not at the first visible one: with 2 frozen
      // columns c1 is 1. The range can therefore hold columns scrolled out of view, and LeftCol()
      // is handed to the painter along with it.
      r1 = 0, r2 = frozenRow, c1 = frozenCol, c2 = lastCol;
      break;
    case 2:
      if (FFrozenCols == 0) return;
      c1 = 0, c2 = frozenCol, r1 = frozenRow, r2 = lastRow;
      break;
    default:
      if (FFrozenRows == 0 || FFrozenCols == 0) return;
      r1 = 0, r2 = frozenRow, c1 = 0, c2 = frozenCol;
      break;
  }
  if (r2 < r1 || c2 < c1 || !FPainter) return;
  FPainter->PaintBorders({r1, c1, r2, c2}, SheetColOf(LeftCol()));
}

// ---------------------------------------------------------------- page breaks and selection

void TsCustomWorksheetGrid::PaintPageBreaks(const QRect& AClip) {
  const TsWorksheet* sheet = Worksheet();
  QPainter* p = Canvas().Painter();
  if (!FShowPageBreaks || !sheet || !p) return;
  p->save();
  p->setPen(FPageBreakPen);
  const int32_t lastRow = LastVisibleRow();
  const int32_t lastCol = LastVisibleCol();
  for (const TRow* rec : sheet->Rows()) {
    if (!rec->Options.Contains(croPageBreak)) continue;
    const int64_t row = int64_t(GridRowOf(rec->Row));
    // Skips rows below the view and rows scrolled away behind the fixed ones. With FixedRows() = 3
    // and TopRow() = 10, rows 3 to 9 are left out while 0 to 2 still get their line.
    if (row > lastRow || (row >= FixedRows() && row < TopRow())) continue;
    // A break belongs before its row, so the line takes the last pixel above it.
    const int32_t y = RowTop(int32_t(row)) - 1;
    DrawLayoutLine(AClip.left(), y, AClip.right(), y);
  }
  for (const TCol* rec : sheet->Cols()) {
    if (!rec->Options.Contains(croPageBreak)) continue;
    const int64_t col = int64_t(GridColOf(rec->Col));
    if (col > lastCol || (col >= FixedCols() && col < LeftCol())) continue;
    const int32_t x = ColLeft(int32_t(col)) - 1;
    DrawLayoutLine(x, AClip.top(), x, AClip.bottom());
  }
  p->restore();
}

// Frames the current selection, widened by the merged range at its top left cell. Nothing is drawn
// for a selection that starts in the headers.
void TsCustomWorksheetGrid::PaintSelectionFrame() {
  const TsWorksheet* sheet = Worksheet();
  QPainter* p = Canvas().Painter();
  if (!sheet || !p || FSelectionPen.style() == Qt::NoPen) return;
  TGridRect range = Selection();
  if (range.Left < FHeaderLines || range.Top < FHeaderLines) return;
  const TCell* corner = sheet->FindCell(SheetRowOf(range.Top), SheetColOf(range.Left));
  uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  if (TsWorksheet::IsMerged(corner) && sheet->FindMergedRange(corner, r1, c1, r2, c2)) {
    range.Left = std::min(range.Left, int32_t(GridColOf(c1)));
    range.Top = std::min(range.Top, int32_t(GridRowOf(r1)));
    range.Right = std::max(range.Right, int32_t(GridColOf(c2)));
    range.Bottom = std::max(range.Bottom, int32_t(GridRowOf(r2)));
  }
  TsRect rect = SpanRect(range.Left, range.Top, range.Right, range.Bottom);
  // A pen of odd width moves the frame one pixel up and left. At the first scrolling row or column
  // the steps below add one pixel back, so a pen of 3 ends with no shift there and a pen of 2 with
  // one pixel inwards.
  if (FSelectionPen.width() % 2 == 1) {
    rect.Top -= 1;
    rect.Left -= 1;
  }
  if (range.Top == TopRow()) rect.Top += 1;
  if (range.Left == LeftCol()) rect.Left += 1;
  // The outline's vertical lines lie on the first and the last pixel column.
  const TsMirror mirror = Mirror();
  const int32_t penWidth = FSelectionPen.width();
  const int32_t x1 = mirror.LineX(rect.Left, penWidth);
  const int32_t x2 = mirror.LineX(rect.Right - 1, penWidth);
  p->save();
  QPen pen = FSelectionPen;
  // White combined by XOR inverts the pixels underneath, whatever the colour of the pen; restore()
  // brings the normal mode back.
  if (UseXORFeatures()) {
    pen.setColor(Qt::white);
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  }
  p->setPen(pen);
  p->setBrush(Qt::NoBrush);
  // Mirrored, x1 can lie right of x2, hence the minimum and the absolute value. drawRect strokes
  // one pixel beyond the width: lines at 10 and 59 give a width of 49, and the right one falls on
  // 59.
  p->drawRect(QRect(std::min(x1, x2), rect.Top, std::abs(x2 - x1), rect.Height() - 1));
  p->restore();
}

// A merged range is drawn in each of its rows with the selected state of its
// first column there, and the frame grows over the merged range at the
// selection's corner: the selection's look reaches over every merged range it
// meets, and the frame's pen straddles its edges.
QRect TsCustomWorksheetGrid::SelectionArea(const TGridRect& ARange) const {
  TGridRect range = ARange;
  const TsWorksheet* sheet = Worksheet();
  if (sheet && sheet->MergedCells().Count() > 0 && range.Right >= FHeaderLines &&
      range.Bottom >= FHeaderLines) {
    // Header lines have no sheet index, so the range is cut to the cells first. It is not widened
    // during the loop: merged ranges met only through another one's growth are not added.
    const TsCellRange cells{SheetRowOf(std::max(range.Top, FHeaderLines)),
                            SheetColOf(std::max(range.Left, FHeaderLines)), SheetRowOf(range.Bottom),
                            SheetColOf(range.Right)};
    for (const TsCellRange* merged : sheet->MergedCells().FindOverlapping(cells)) {
      range.Left = std::min(range.Left, int32_t(GridColOf(merged->Col1)));
      range.Top = std::min(range.Top, int32_t(GridRowOf(merged->Row1)));
      range.Right = std::max(range.Right, int32_t(GridColOf(merged->Col2)));
      range.Bottom = std::max(range.Bottom, int32_t(GridRowOf(merged->Row2)));
    }
  }
  // A merged range may reach past the grid's last column or row, which have no place to measure.
  range.Right = std::min(range.Right, ColCount() - 1);
  range.Bottom = std::min(range.Bottom, RowCount() - 1);
  const int32_t margin = FSelectionPen.width() + 1;
  return TCustomDrawGrid::SelectionArea(range).adjusted(-margin, -margin, margin, margin);
}

// ---------------------------------------------------------------- pictures

QRect TsCustomWorksheetGrid::PaneArea(int32_t APane) const {
  // Relies on FPaneSplit as PaintDecorations last set it. Both corner points belong to a QRect,
  // hence the - 1 at the split; a pane without frozen lines has its end before its start, such as
  // 20 to 19, and counts as empty.
  const int32_t headerRight = ColLeft(FHeaderLines);
  const int32_t headerBottom = RowTop(FHeaderLines);
  switch (APane) {
    case 0:
      return QRect(FPaneSplit, viewport()->rect().bottomRight());
    case 1:
      return QRect(QPoint(FPaneSplit.x(), headerBottom),
                   QPoint(viewport()->rect().right(), FPaneSplit.y() - 1));
    case 2:
      return QRect(QPoint(headerRight, FPaneSplit.y()),
                   QPoint(FPaneSplit.x() - 1, viewport()->rect().bottom()));
    default:
      return QRect(QPoint(headerRight, headerBottom), QPoint(FPaneSplit.x() - 1, FPaneSplit.y() - 1));
  }
}

// Paints the part of each picture that falls into one pane, measured from its anchor cell with
// offset and size scaled by the zoom.
void TsCustomWorksheetGrid::PaintPictures(int32_t APane, const QRect& AClip) {
  TsWorksheet* sheet = Worksheet();
  const TsWorkbook* book = Workbook();
  QPainter* p = Canvas().Painter();
  if (!sheet || !book || !p || sheet->GetImageCount() == 0) return;
  const double zoom = ZoomFactor();
  const QRect pane = PaneArea(APane).intersected(AClip);
  if (pane.isEmpty()) return;
  for (const auto& item : sheet->Images().Items()) {
    TsImage& image = *item;
    const bool inFrozenRows = int64_t(image.Row) < FFrozenRows;
    const bool inFrozenCols = int64_t(image.Col) < FFrozenCols;
    // Pane 0 turns no picture away, so one anchored in a frozen cell goes on across the split,
    // each pane painting its share. One anchored in scrolling cells is never painted over the
    // frozen panes.
    if ((APane == 1 && !inFrozenRows) || (APane == 2 && !inFrozenCols) ||
        (APane == 3 && !(inFrozenRows && inFrozenCols)))
      continue;
    if (image.Index < 0 || image.Index >= book->GetEmbeddedObjCount()) continue;
    const TsEmbeddedObj* object = book->GetEmbeddedObj(image.Index);
    const int64_t gridCol = GridColOf(image.Col);
    const int64_t gridRow = GridRowOf(image.Row);
    if (gridCol >= ColCount() || gridRow >= RowCount()) continue;
    const int32_t x = ColLeft(int32_t(gridCol)) + SheetLengthToPixels(book, image.OffsetX * zoom, FPPI);
    const int32_t y = RowTop(int32_t(gridRow)) + SheetLengthToPixels(book, image.OffsetY * zoom, FPPI);
    const int32_t w = SheetLengthToPixels(book, object->ImageWidth() * image.ScaleX * zoom, FPPI);
    const int32_t h = SheetLengthToPixels(book, object->ImageHeight() * image.ScaleY * zoom, FPPI);
    const QRect target(x, y, w, h);
    // Tested before SheetPicture is called, so that no image is requested for a picture outside
    // the pane.
    if (!target.intersects(pane)) continue;
    const QImage* picture = SheetPicture(image, *object);
    if (!picture || picture->isNull()) continue;
    // The picture's place is mirrored, not the picture.
    const QRect shown = ToViewport(target);
    p->save();
    p->setClipRect(ToViewport(pane));
    // When scale and zoom cancel out, such as 2 at a zoom of 0.5, the image is drawn in its own
    // size without being stretched to the computed rectangle.
    if (image.ScaleX * zoom == 1.0 && image.ScaleY * zoom == 1.0)
      p->drawImage(shown.topLeft(), *picture);
    else
      p->drawImage(shown, *picture);
    p->restore();
  }
}

}  // namespace celvane
