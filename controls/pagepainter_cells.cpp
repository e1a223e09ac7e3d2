// The cells of a printed page, painted by the grid's cell painter in layout
// pixels (a screen's 96 to the inch) scaled to the device, so that paddings,
// borders and line widths print as the grid shows them.
#include <cmath>

#include "controls/dozCellPainter.h"
#include "controls/pagepainter_parts.h"

namespace celvane {

namespace {

constexpr double kLayoutDpi = 96;

// The page's columns and rows in layout pixels from the block's first column and row.
class TPageGeometry : public TsCellGeometry {
 public:
  TPageGeometry(const TsPageAxis& ACols, const TsPageAxis& ARows, const TsCellRange& ABlock, double APxPerMm)
      : FCols(ACols),
        FRows(ARows),
        FColBase(ACols.Start(ABlock.Col1)),
        FRowBase(ARows.Start(ABlock.Row1)),
        FPxPerMm(APxPerMm) {}
  int32_t ColLeft(uint32_t ACol) const override { return Pos(FCols, ACol, FColBase); }
  int32_t ColWidth(uint32_t ACol) const override { return Length(FCols, ACol, FColBase); }
  int32_t RowTop(uint32_t ARow) const override { return Pos(FRows, ARow, FRowBase); }
  int32_t RowHeight(uint32_t ARow) const override { return Length(FRows, ARow, FRowBase); }

 private:
  int32_t Pos(const TsPageAxis& AAxis, uint32_t AIndex, double ABase) const {
    const double px = std::round((AAxis.Start(AIndex) - ABase) * FPxPerMm);
    return static_cast<int32_t>(std::clamp(px, double(INT32_MIN / 2), double(INT32_MAX / 2)));
  }
  // The difference of rounded edges, so that neighbours meet without gaps.
  int32_t Length(const TsPageAxis& AAxis, uint32_t AIndex, double ABase) const {
    if (AIndex == UINT32_MAX || AAxis.Size(AIndex) <= 0) return 0;
    return Pos(AAxis, AIndex + 1, ABase) - Pos(AAxis, AIndex, ABase);
  }

  const TsPageAxis& FCols;
  const TsPageAxis& FRows;
  double FColBase;
  double FRowBase;
  double FPxPerMm;
};

}  // namespace

void PaintPageCells(QPainter& APainter, const TsWorksheet& ASheet, const TsSheetPages& APages,
                    const TsCellRange& ACells, const QRectF& ARect, double ADpi) {
  const double toDevice = ADpi / kLayoutDpi;
  APainter.save();
  APainter.translate(ARect.topLeft());
  APainter.scale(toDevice, toDevice);
  const TPageGeometry geometry(APages.Cols(), APages.Rows(), ACells, kLayoutDpi / 25.4 * APages.Scale());
  TsCanvas canvas;
  canvas.SetPainter(&APainter);
  canvas.SetFontDevice(APainter.device(), 1 / toDevice);
  TsCellPaintOptions options;
  options.Zoom = APages.Scale();
  options.PixelsPerInch = kLayoutDpi;
  options.GridLines = ASheet.PageLayout().Options().Contains(poPrintGridLines);
  options.CommentMarkers = false;
  // The painter reads the sheet; it takes it as the grid hands it over.
  TsCellPainter painter(canvas, const_cast<TsWorksheet&>(ASheet), geometry, options);
  painter.PaintBlock(ACells);
  if (options.GridLines) {
    // The cells draw the lines after them; the block's first row and column need one before.
    const QRect all = painter.SpanRect(ACells.Row1, ACells.Col1, ACells.Row2, ACells.Col2);
    APainter.setPen(QPen(options.GridLineColor, 0));
    APainter.drawLine(all.topLeft(), all.topRight());
    APainter.drawLine(all.topLeft(), all.bottomLeft());
  }
  APainter.restore();
}

}  // namespace celvane
