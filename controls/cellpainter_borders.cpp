// The cell painter's borders: the model's line styles on the cells' edges and diagonals, mirrored
// for right to left.
#include <algorithm>

#include "controls/dozCellPainter.h"

namespace celvane {

namespace {

// Draws the border lines of a range of cells, first those the cells carry themselves and then
// those that conditional formats add on top. PaintBorders picks the cells, and the two passes turn
// every side into a pixel coordinate and a cell rectangle for DrawBorderLine. That method builds
// the pen and sends its lines through DrawMirroredLine, where left and right are swapped, so the
// coordinates before that point are unmirrored. Both passes leave out the vertical line between
// columns AEdgeCol - 1 and AEdgeCol.
enum TBorderLine { blHorizontal, blVertical, blDiagUp, blDiagDown };

Qt::PenStyle BorderPenStyle(TsPenStyle AStyle) {
  switch (AStyle) {
    case TsPenStyle::Solid:
      return Qt::SolidLine;
    case TsPenStyle::Dash:
      return Qt::DashLine;
    case TsPenStyle::Dot:
      return Qt::DotLine;
    case TsPenStyle::DashDot:
      return Qt::DashDotLine;
    case TsPenStyle::DashDotDot:
      return Qt::DashDotDotLine;
    case TsPenStyle::Clear:
      return Qt::NoPen;
  }
  return Qt::SolidLine;
}

// QRect::right() is the last column inside the rectangle, while TsRect ends one past it, so the
// far edges come from left plus width. A QRect at 10 with width 20 has right() 29 and becomes Left
// 10, Right 30.
TsRect ToTsRect(const QRect& ARect) {
  return {ARect.left(), ARect.top(), ARect.left() + ARect.width(), ARect.top() + ARect.height()};
}

// Lets the conditional pass drop a format before visiting its cells. Rules of another class than
// TsCFCellRule fail the cast and are passed over, as are rules whose format index yields no cell
// format.
bool GivesBorders(const TsWorkbook& ABook, const TsConditionalFormat& AFormat) {
  for (int32_t i = 0; i < AFormat.RulesCount(); ++i)
    if (const auto* rule = dynamic_cast<const TsCFCellRule*>(AFormat.GetRule(i)))
      if (const TsCellFormat* fmt = ABook.GetPointerToCellFormat(rule->FormatIndex))
        if (fmt->UsedFormattingFields.Contains(uffBorder) && !fmt->Border.Empty()) return true;
  return false;
}

}  // namespace

// Takes its pen from the painter and puts the same pen back at the end, so a caller can set it
// once and draw several lines.
void DrawMirroredLine(QPainter& APainter, const TsMirror& AMirror, int32_t AX1, int32_t AY1, int32_t AX2,
                      int32_t AY2) {
  const QPen pen = APainter.pen();
  // A pen of width 0 still paints one pixel, so it is counted as 1 in the arithmetic below.
  const int32_t width = std::max(pen.width(), 1);
  // Dashed lines, other caps and slanted lines just get their end points mirrored. The exact
  // treatment below needs a solid, square-capped line along one axis.
  if (pen.style() != Qt::SolidLine || pen.capStyle() != Qt::SquareCap || (AX1 != AX2 && AY1 != AY2)) {
    APainter.drawLine(AMirror.LineX(AX1, width), AY1, AMirror.LineX(AX2, width), AY2);
    return;
  }
  // A square cap reaches half the width past each end, onto a pixel edge for
  // odd widths, and the rasteriser settles such ties by the line's length and
  // direction. With the ends made explicit a mirrored line stays the mirror image.
  QPen flat = pen;
  flat.setCapStyle(Qt::FlatCap);
  APainter.setPen(flat);
  if (AY1 == AY2) {
    // These are the first and last pixel the square caps would cover. For a width of 3 from 10 to
    // 19 they are 9 and 20, and the flat line then runs from 9 to 21.
    const int32_t first = std::min(AX1, AX2) - width / 2;
    const int32_t last = std::max(AX1, AX2) + (width - 1) / 2;
    const TsRect shown = AMirror.Rect({first, AY1, last + 1, AY1 + 1});
    APainter.drawLine(shown.Left, AY1, shown.Right, AY1);
  } else {
    const int32_t x = AMirror.LineX(AX1, width);
    // Mirroring leaves y alone, so just the cap reach is added here; the final + 1 turns the last
    // pixel into an end edge.
    APainter.drawLine(x, std::min(AY1, AY2) - width / 2, x, std::max(AY1, AY2) + (width - 1) / 2 + 1);
  }
  // A double border draws its second line with this pen, and a flat cap left behind would send
  // that line down the inexact branch above.
  APainter.setPen(pen);
}

void TsCellPainter::PaintBorders(const TsCellRange& ARange, uint32_t AEdgeCol) {
  // The helpers dereference the painter unchecked, so this test has to come before them.
  if (!FCanvas.Painter() || ARange.Row2 < ARange.Row1 || ARange.Col2 < ARange.Col1) return;
  for (const TCell* cell :
       FSheet.Cells().GetRangeEnumerator(ARange.Row1, ARange.Col1, ARange.Row2, ARange.Col2)) {
    // Inside a merged block the base cell's format decides whether there are borders, but the cell
    // itself is passed on, since its own position determines which sides are drawn.
    const TCell* owner = cell;
    if (TsWorksheet::IsMerged(cell))
      if (const TCell* base = FSheet.FindMergeBase(cell)) owner = base;
    if (FSheet.ReadUsedFormatting(owner).Contains(uffBorder)) PaintCellBorders(cell, AEdgeCol);
  }
  PaintConditionalBorders(ARange, AEdgeCol);
}

// The sides conditional formats give a line, over the cells' own: only formats whose rules carry
// borders are visited, position by position where they meet the range (cells or not).
void TsCellPainter::PaintConditionalBorders(const TsCellRange& ARange, uint32_t AEdgeCol) {
  // Rules refer to cell formats by an index into the workbook, so without one there is nothing to
  // look up.
  if (!FBook) return;
  const TsConditionalFormatList& list = FBook->ConditionalFormats();
  for (int32_t f = 0; f < list.Count(); ++f) {
    const TsConditionalFormat* format = list.GetItem(f);
    if (format->Worksheet() != &FSheet || !GivesBorders(*FBook, *format)) continue;
    for (const TsCellRange& range : format->CellRanges()) {
      // The part shared by both ranges: rows 2 to 9 against a painted 5 to 20 give 5 to 9. Ranges
      // that don't meet leave the start above the end, and the loops don't run.
      const uint32_t r1 = std::max(range.Row1, ARange.Row1), r2 = std::min(range.Row2, ARange.Row2);
      const uint32_t c1 = std::max(range.Col1, ARange.Col1), c2 = std::min(range.Col2, ARange.Col2);
      for (uint32_t r = r1; r <= r2 && c1 <= c2; ++r)
        for (uint32_t c = c1; c <= c2; ++c) {
          const TsCFLook& look = CellLook(r, c);
          const TsRect rect = ToTsRect(SpanRect(r, c, r, c));
          if (look.Borders.Empty() || rect.IsEmpty()) continue;
          // The west line lies on the pixel before the cell and the east line on the cell's last
          // pixel. For neighbours spanning 0 to 50 and 50 to 100 both are pixel 49, so a shared
          // edge is drawn in one place.
          if (look.Borders.Contains(cbWest) && c != AEdgeCol)
            DrawBorderLine(rect.Left - 1, rect, blVertical, look.BorderStyles[cbWest]);
          if (look.Borders.Contains(cbEast) && c + 1 != AEdgeCol)
            DrawBorderLine(rect.Right - 1, rect, blVertical, look.BorderStyles[cbEast]);
          if (look.Borders.Contains(cbNorth))
            DrawBorderLine(rect.Top - 1, rect, blHorizontal, look.BorderStyles[cbNorth]);
          if (look.Borders.Contains(cbSouth))
            DrawBorderLine(rect.Bottom - 1, rect, blHorizontal, look.BorderStyles[cbSouth]);
        }
    }
  }
}

void TsCellPainter::PaintCellBorders(const TCell* ACell, uint32_t AEdgeCol) {
  const TCell* owner = ACell;
  TsRect rect = ToTsRect(SpanRect(ACell->Row, ACell->Col, ACell->Row, ACell->Col));
  if (TsWorksheet::IsMerged(ACell)) {
    if (const TCell* base = FSheet.FindMergeBase(ACell)) owner = base;
    uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    // The base cell of a merged block takes the rectangle of the whole block, so its lines run
    // along the block's full sides.
    if (owner == ACell && FSheet.FindMergedRange(ACell, r1, c1, r2, c2))
      rect = ToTsRect(SpanRect(r1, c1, r2, c2));
  }
  const uint32_t row = ACell->Row;
  const uint32_t col = ACell->Col;
  // Filled anew by each successful lookup below and read just after it. The two numbers in those
  // calls step to the neighbour by column, then by row.
  TsCellBorderStyle style;
  if (col != AEdgeCol && GetCellBorderStyle(&FSheet, row, col, -1, 0, style))
    DrawBorderLine(rect.Left - 1, rect, blVertical, style);
  if (col + 1 != AEdgeCol && GetCellBorderStyle(&FSheet, row, col, 1, 0, style))
    DrawBorderLine(rect.Right - 1, rect, blVertical, style);
  if (GetCellBorderStyle(&FSheet, row, col, 0, -1, style))
    DrawBorderLine(rect.Top - 1, rect, blHorizontal, style);
  if (GetCellBorderStyle(&FSheet, row, col, 0, 1, style))
    DrawBorderLine(rect.Bottom - 1, rect, blHorizontal, style);
  const TsCellBorders borders = FSheet.ReadCellBorders(owner);
  if (borders.Contains(cbDiagUp))
    DrawBorderLine(0, rect, blDiagUp, FSheet.ReadCellBorderStyle(owner, cbDiagUp));
  if (borders.Contains(cbDiagDown))
    DrawBorderLine(0, rect, blDiagDown, FSheet.ReadCellBorderStyle(owner, cbDiagDown));
}

// ACoord is the y of a horizontal and the x of a vertical line; diagonals ignore it and run
// between the corners of ARect. The painter is left with the last pen used here.
void TsCellPainter::DrawBorderLine(int32_t ACoord, const TsRect& ARect, int ADirection,
                                   const TsCellBorderStyle& AStyle) {
  QPainter& p = *FCanvas.Painter();
  const TsMirror& mirror = FOptions.Mirror;
  const TsBorderPen pen = BorderPenOf(AStyle.LineStyle);
  // The mask drops the top byte of the model's colour. The square cap is what lets solid lines
  // take the exact branch of DrawMirroredLine.
  QPen qpen(ToQColor(AStyle.Color & 0xFFFFFF), pen.Width, BorderPenStyle(pen.Style), Qt::SquareCap);
  // A cosmetic pen keeps its pixel width when the painter is scaled; the hair line is exempt and
  // scales along.
  qpen.setCosmetic(AStyle.LineStyle != lsHair);
  p.setPen(qpen);
  const int32_t l = ARect.Left, t = ARect.Top, r = ARect.Right, b = ARect.Bottom;
  const auto line = [&](int32_t AX1, int32_t AY1, int32_t AX2, int32_t AY2) {
    DrawMirroredLine(p, mirror, AX1, AY1, AX2, AY2);
  };
  if (!pen.Double) {
    switch (ADirection) {
      case blHorizontal:
        return line(l, ACoord, r - 1, ACoord);
      case blVertical:
        return line(ACoord, t, ACoord, b - 1);
      case blDiagUp:
        return line(l, b, r, t);
      default:
        return line(l, t, r, b);
    }
  }
  // Two thin lines with the cell colour between them, over the grid line.
  switch (ADirection) {
    // With ACoord 20 the border's pen draws rows 19 and 21, and row 20 is then filled with the
    // background. The pen change must come last, as both outer lines need the border's pen.
    case blHorizontal:
      line(l, ACoord - 1, r - 1, ACoord - 1);
      line(l, ACoord + 1, r - 1, ACoord + 1);
      p.setPen(QPen(FOptions.Background, 1));
      return line(l, ACoord, r - 1, ACoord);
    case blVertical:
      line(ACoord - 1, t, ACoord - 1, b - 1);
      line(ACoord + 1, t, ACoord + 1, b - 1);
      p.setPen(QPen(FOptions.Background, 1));
      return line(ACoord, t, ACoord, b - 1);
    default: {
      int32_t dx = 1, dy = 1;
      // The offsets push the two strokes apart to either side of the diagonal. In a rectangle from
      // 0,0 to 40,20 with dx 2 and dy 1, the rising pair runs from 0,18 to 38,-1 and from 2,19 to
      // 40,0.
      DoubleDiagonalOffsets(r - l, b - t, dx, dy);
      if (ADirection == blDiagUp) {
        line(l, b - dy - 1, r - dx, t - 1);
        line(l + dx, b - 1, r, t + dy - 1);
      } else {
        line(l, t + dy - 1, r - dx, b - 1);
        line(l + dx, t - 1, r, b - dy - 1);
      }
      return;
    }
  }
}

}  // namespace celvane
