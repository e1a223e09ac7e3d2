// The worksheet grid's painting: its rows go through the cell painter, which hands each data cell
// back to the grid to be drawn through its hooks and events (canvas preparation with the selection
// tint, fill, grid lines, text); the header cells are the grid's own.
#include <algorithm>

#include "controls/roDadovediradGrid.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "runtime/CounterScope.h"

namespace celvane {

namespace {

// Where the cell painter finds the grid's cells: grid indexes are the sheet's after the headers,
// and the frozen columns and rows stand before the scrolling ones.
class TsGridCellGeometry : public TsCellGeometry {
 public:
  // The grid is held by reference, so a geometry must not outlive it; both uses in this file keep
  // it on the stack for one call.
  explicit TsGridCellGeometry(const TsCustomWorksheetGrid& AGrid) : FGrid(AGrid) {}
  int32_t ColLeft(uint32_t ACol) const override { return FGrid.ColLeft(GridCol(ACol)); }
  int32_t ColWidth(uint32_t ACol) const override {
    // The sum is taken in 64 bits because a large unsigned sheet column plus the headers could
    // wrap around. Columns the grid doesn't have count as zero pixels wide.
    const int64_t col = int64_t(ACol) + FGrid.HeaderLines();
    return col < FGrid.ColCount() ? FGrid.ColWidths(int32_t(col)) : 0;
  }
  int32_t RowTop(uint32_t ARow) const override { return FGrid.RowTop(GridRow(ARow)); }
  int32_t RowHeight(uint32_t ARow) const override {
    const int64_t row = int64_t(ARow) + FGrid.HeaderLines();
    return row < FGrid.RowCount() ? FGrid.RowHeights(int32_t(row)) : 0;
  }

 private:
  int32_t GridCol(uint32_t ACol) const {
    // Columns beyond the grid all map to ColCount(), one past the last. With one header line and
    // 27 grid columns, sheet column 25 gives 26, while column 40 gives 27 instead of 41.
    return int32_t(std::min<int64_t>(int64_t(ACol) + FGrid.HeaderLines(), FGrid.ColCount()));
  }
  int32_t GridRow(uint32_t ARow) const {
    return int32_t(std::min<int64_t>(int64_t(ARow) + FGrid.HeaderLines(), FGrid.RowCount()));
  }
  const TsCustomWorksheetGrid& FGrid;
};

}  // namespace

// ---------------------------------------------------------------- canvas preparation

const TsFont* TsCustomWorksheetGrid::CellTextFont(const TCell* ACell, const TsCellFormat* AFormat) const {
  const TsWorkbook* book = Workbook();
  return book ? book->GetFont(CellFontIndex(book, ACell, AFormat)) : nullptr;
}

QBrush TsCustomWorksheetGrid::PatternBrush(TsFillStyle AStyle, TsColor AFg, TsColor ABg) {
  return FPatternBrushes.Brush(AStyle, AFg, ABg, Color());
}

TsCellPaintOptions TsCustomWorksheetGrid::PaintOptions() const {
  TsCellPaintOptions options;
  options.Zoom = ZoomFactor();
  options.PixelsPerInch = logicalDpiY();
  options.TextOverflow = FTextOverflow;
  options.ShowFormulas = FShowFormulas;
  options.Background = Color();
  options.Mirror = Mirror();
  return options;
}

// The canvas is set up in layers: the grid's defaults, then the header look, then the cell's own
// format, then the selection tint. Each layer overwrites the earlier ones, so their order matters.
void TsCustomWorksheetGrid::PrepareCanvas(int32_t ACol, int32_t ARow, TGridDrawState AState) {
  TsCanvas& canvas = Canvas();
  const bool selected = AState.Contains(gdSelected);
  QFont gridFont = font();
  if (ZoomFactor() != 1.0) gridFont.setPointSizeF(gridFont.pointSizeF() * ZoomFactor());
  canvas.SetQFont(gridFont);
  canvas.SetFontColor(0);
  canvas.Brush() = QBrush(Color());
  // The canvas is shared by all cells, so the text style is reset here; without that, the
  // alignment of the cell drawn before would carry over.
  canvas.TextStyle() = TsTextStyle{};
  if (ShowHeaders()) {
    if (ARow == 0)
      canvas.TextStyle().Alignment = Qt::AlignCenter;
    else if (ACol == 0)
      canvas.TextStyle().Alignment = Qt::AlignRight | Qt::AlignVCenter;
    if (ARow == 0 || ACol == 0) canvas.Brush() = QBrush(FixedColor());
  }
  // The cell's format is available only while the painter is drawing a data cell, when both
  // pointers are set. At other times the defaults from above stay.
  if (FPainter && FPaint && ACol >= FHeaderLines && ARow >= FHeaderLines) FPainter->PrepareCell(*FPaint);
  // The tint mixes with whatever background the cell has ended up with, so it comes last. It
  // changes the brush's colour, which suits solid fills; patterned ones are left alone.
  if (selected && canvas.Brush().style() == Qt::SolidPattern)
    canvas.Brush().setColor(ToQColor(TintSelected(FromQColor(canvas.Brush().color()))));
}

// ---------------------------------------------------------------- rows

void TsCustomWorksheetGrid::DrawAllRows() {
  UpdatePendingRowHeights();
  TsWorksheet* sheet = Worksheet();
  // Without a sheet FPainter stays null, and DrawRow passes each row on to the base grid.
  if (!sheet) {
    TCustomDrawGrid::DrawAllRows();
    PaintDecorations();
    return;
  }
  const TsGridCellGeometry geometry(*this);
  // One painter serves the whole pass. It borrows the geometry, the canvas and the pattern
  // brushes, so the geometry has to be declared before it.
  TsCellPainter painter(Canvas(), *sheet, geometry, PaintOptions(), &FPatternBrushes);
  painter.SetHost(this);
  painter.SetRegion(ClipRegion());
  // The scope puts the old pointer back on leaving, also through an exception, so FPainter doesn't
  // point at the local painter after this call.
  const TValueScope<TsCellPainter*> painting(FPainter, &painter);
  TCustomDrawGrid::DrawAllRows();
  // Decorations follow the rows so that they lie on top of the cells, and inside the scope, while
  // the painter is still set.
  PaintDecorations();
}

void TsCustomWorksheetGrid::DrawRow(int32_t ARow) {
  if (!FPainter) {
    TCustomDrawGrid::DrawRow(ARow);
    return;
  }
  const int32_t top = RowTop(ARow);
  const int32_t height = RowHeights(ARow);
  const QRect viewportRect = viewport()->rect();
  // Hidden rows and rows outside the region to be repainted end here, before any cell is looked
  // up.
  if (height <= 0 || !InClipRegion(QRect(0, top, viewportRect.width(), height))) return;
  // The scrolling columns begin where the fixed width ends.
  const int32_t frozenX = FixedWidth();
  // Scrolling cells first, so that the frozen ones cover what overflows from them.
  PaintRowSegment(ARow, LeftCol(), LastVisibleCol(),
                  QRect(frozenX, top, std::max(viewportRect.right() + 1 - frozenX, 0), height));
  // The row header follows the scrolling cells for the same reason as the frozen ones: it covers
  // what runs under it.
  if (ShowHeaders()) {
    const QRect header = LayoutCellRect(0, ARow);
    PaintCellClipped(0, ARow, header, header);
  }
  if (FFrozenCols > 0) {
    // The frozen segment goes from the first data column to the scrolling part: with headers 40
    // pixels wide and a fixed width of 160 it starts at 40 and is 120 wide.
    const int32_t left = ColLeft(FHeaderLines);
    PaintRowSegment(ARow, FHeaderLines, FHeaderLines + FFrozenCols - 1,
                    QRect(left, top, std::max(frozenX - left, 0), height));
  }
}

void TsCustomWorksheetGrid::PaintRowSegment(int32_t ARow, int32_t AFirst, int32_t ALast,
                                            const QRect& ASegment) {
  const uint32_t row = SheetRowOf(ARow);
  // A segment may be empty, for example when the frozen columns leave no room for scrolling ones.
  if (ALast < AFirst || ASegment.isEmpty()) return;
  // SheetRowOf gives NoRowCol for the header row, which has no cells in the sheet and is therefore
  // drawn by the grid cell by cell.
  if (row == NoRowCol) {
    // The column headers.
    for (int32_t c = AFirst; c <= ALast; ++c) PaintCellClipped(c, ARow, LayoutCellRect(c, ARow), ASegment);
    return;
  }
  // With header columns alone there is no last data column to give as the upper limit below.
  if (ColCount() <= FHeaderLines) return;
  // A text of the scrolling columns does not come from or run into the frozen ones.
  const uint32_t lowest = AFirst >= FHeaderLines + FFrozenCols ? uint32_t(FFrozenCols) : 0;
  FPainter->PaintRowSegment(row, SheetColOf(AFirst), SheetColOf(ALast), ASegment,
                            {lowest, SheetColOf(ColCount() - 1)});
}

// The painter calls this as its host for a data cell. FPaint holds the cell's data for the length
// of the call, so that PrepareCanvas and DrawTextInCell, which get only grid indexes, can hand it
// back to the painter.
void TsCustomWorksheetGrid::PaintCell(const TsCellPaint& ACell) {
  const TValueScope<const TsCellPaint*> painting(FPaint, &ACell);
  PaintCellClipped(int32_t(GridColOf(ACell.Col)), int32_t(GridRowOf(ACell.Row)), ACell.Rect, ACell.Clip);
}

void TsCustomWorksheetGrid::PaintCellClipped(int32_t ACol, int32_t ARow, const QRect& ARect,
                                             const QRect& AClip) {
  QPainter* p = Canvas().Painter();
  if (!p) return;
  // The rectangles come in layout coordinates and are turned into viewport ones before they meet
  // the clip. The cell's rectangle is converted separately below, as it may be larger than the
  // part to be drawn.
  const QRect clip = ToViewport(AClip).intersected(ClipRect());
  if (clip.isEmpty() || !InClipRegion(clip)) return;
  // Clip and canvas changes made while drawing a cell are undone by the restore, so they don't
  // reach the next one.
  p->save();
  p->setClipRect(clip);
  DrawCell(ACol, ARow, ToViewport(ARect), CellDrawState(ACol, ARow));
  p->restore();
}

void TsCustomWorksheetGrid::DrawCell(int32_t ACol, int32_t ARow, const QRect& ARect, TGridDrawState AState) {
  // Frozen cells are fixed for scrolling only; they look like any other cell.
  if (ACol >= FHeaderLines && ARow >= FHeaderLines) AState.Exclude(gdFixed);
  DefaultDrawCell(ACol, ARow, ARect, AState);
}

// ---------------------------------------------------------------- text

std::string TsCustomWorksheetGrid::ShownText(const TCell* ACell) {
  const TsWorksheet* sheet = Worksheet();
  return sheet ? ShownCellText(*sheet, ACell, FShowFormulas) : std::string();
}

std::string TsCustomWorksheetGrid::CellDisplayText(int32_t ACol, int32_t ARow, bool ATrim) {
  if (ShowHeaders() && (ACol == 0 || ARow == 0)) {
    std::string text;
    // Column names count from the first data column: with one header line, grid column 1 gives
    // index 0, "A". Row headers show the grid row itself, as the header is row 0. The corner stays
    // empty and asks neither handler.
    if (ARow == 0 && ACol > 0) {
      text = GetColString(uint32_t(ACol - FHeaderLines));
      if (OnGetColHeaderText) OnGetColHeaderText(this, ACol, text);
    } else if (ACol == 0 && ARow > 0) {
      text = std::to_string(ARow);
      if (OnGetRowHeaderText) OnGetRowHeaderText(this, ARow, text);
    }
    return text;
  }
  TsWorksheet* sheet = Worksheet();
  if (!sheet) return {};
  const TsGridCellGeometry geometry(*this);
  // A painter of its own lets this work at any time, also outside a painting pass, when FPainter
  // is null.
  TsCellPainter painter(Canvas(), *sheet, geometry, PaintOptions(), &FPatternBrushes);
  return painter.DisplayText(sheet->FindCell(SheetRowOf(ARow), SheetColOf(ACol)), ATrim);
}

void TsCustomWorksheetGrid::DrawTextInCell(int32_t ACol, int32_t ARow, const QRect& ARect, TGridDrawState) {
  if (ShowHeaders() && (ACol == 0 || ARow == 0)) {
    Canvas().TextStyle().Alignment = Qt::AlignCenter;
    Canvas().TextRect(ARect, QString::fromStdString(CellDisplayText(ACol, ARow, true)));
    return;
  }
  // Outside the painter's pass there is no cell data to draw from, so a data cell gets no text.
  if (FPainter && FPaint) FPainter->PaintCellText(*FPaint, ARect);
}

// ---------------------------------------------------------------- rectangles and cells

bool TsCustomWorksheetGrid::CellRightToLeft(const TsCellFormat* AFormat) const {
  return CellIsRightToLeft(AFormat, IsRightToLeft());
}

TsRect TsCustomWorksheetGrid::GridRect(int32_t ACol, int32_t ARow) const {
  const QRect r = LayoutCellRect(ACol, ARow);
  // The right and bottom edges are exclusive here, unlike QRect's: a cell at 10 that is 50 wide
  // gives 60, where right() would be 59.
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

TsRect TsCustomWorksheetGrid::SpanRect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
  // A span, such as a merged block, may reach past the grid's last column or row and is cut there,
  // since sizes exist only for the grid's own lines.
  ACol2 = std::min(ACol2, ColCount() - 1);
  ARow2 = std::min(ARow2, RowCount() - 1);
  return {ColLeft(ACol1), RowTop(ARow1), ColLeft(ACol2) + ColWidths(ACol2),
          RowTop(ARow2) + RowHeights(ARow2)};
}

QFont TsCustomWorksheetGrid::CellFont(int32_t ACol, int32_t ARow) {
  const TsWorksheet* sheet = Worksheet();
  QFont result = font();
  if (!sheet || ACol < FHeaderLines || ARow < FHeaderLines) {
    // Headers, and a grid without a sheet, use the workbook's default font; without a workbook the
    // widget's font stays.
    if (const TsWorkbook* book = Workbook()) FontToGuiFont(book->GetDefaultFont(), result);
    return result;
  }
  const uint32_t row = SheetRowOf(ARow), col = SheetColOf(ACol);
  // The effective format is passed along with the cell, because an empty position may have no cell
  // while a format still applies to it.
  FontToGuiFont(CellTextFont(sheet->FindCell(row, col), sheet->GetPointerToEffectiveCellFormat(row, col)),
                result);
  return result;
}

TsColor TsCustomWorksheetGrid::CellBackground(int32_t ACol, int32_t ARow) const {
  const TsWorksheet* sheet = Worksheet();
  if (!sheet || ACol < FHeaderLines || ARow < FHeaderLines) return scNotDefined;
  return sheet->ReadBackgroundColor(sheet->FindCell(SheetRowOf(ARow), SheetColOf(ACol)));
}

bool TsCustomWorksheetGrid::GetBorderStyle(int32_t ACol, int32_t ARow, int32_t ADeltaCol, int32_t ADeltaRow,
                                           TsCellBorderStyle& AStyle) const {
  const TsWorksheet* sheet = Worksheet();
  if (!sheet || ACol < FHeaderLines || ARow < FHeaderLines) return false;
  return GetCellBorderStyle(sheet, SheetRowOf(ARow), SheetColOf(ACol), ADeltaCol, ADeltaRow, AStyle);
}

}  // namespace celvane
