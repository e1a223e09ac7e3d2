#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "controls/dozCellPainter.h"
#include "tests/controls/GridFixture.h"

namespace celvane {
namespace {

using testing::DarkPixels;

// A workbook painted without a grid: the sheet's own sizes, a block of it at an origin in an image.
struct TBlockPaint {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  TsAxisSizes cols;
  TsAxisSizes rows;
  QImage image{500, 200, QImage::Format_RGB32};

  void Paint(const TsCellRange& ABlock, QPoint AOrigin, const TsCellPaintOptions& AOptions,
             const QRegion* ARegion = nullptr) {
    cols = SheetColSizes(*sheet, 100, AOptions.Zoom, 96);
    rows = SheetRowSizes(*sheet, 100, AOptions.Zoom, 96);
    const TsBlockGeometry geometry(cols, rows, ABlock.Col1, ABlock.Row1, AOrigin);
    image.fill(Qt::white);
    QPainter painter(&image);
    TsCanvas canvas;
    canvas.SetPainter(&painter);
    TsCellPainter cells(canvas, *sheet, geometry, AOptions);
    if (ARegion) cells.SetRegion(*ARegion);
    cells.PaintBlock(ABlock);
  }
  // Where a cell of the block lies in the image.
  QRect Cell(uint32_t ARow, uint32_t ACol, const TsCellRange& ABlock, QPoint AOrigin) const {
    const TsBlockGeometry geometry(cols, rows, ABlock.Col1, ABlock.Row1, AOrigin);
    return QRect(geometry.ColLeft(ACol), geometry.RowTop(ARow), geometry.ColWidth(ACol),
                 geometry.RowHeight(ARow));
  }
  QColor At(const QPoint& APoint) const { return QColor(image.pixel(APoint)); }
};

TEST(CellPainter, PaintsABlockAtItsOriginWithoutAWidget) {
  TBlockPaint t;
  t.sheet->WriteBackgroundColor(t.sheet->GetCell(1, 1), 0x0000FF);
  t.sheet->WriteBorders(t.sheet->GetCell(1, 1), {cbSouth});
  t.sheet->WriteTextAt(2, 2, "Hello");
  t.sheet->WriteTextAt(1, 3, "merged across two columns");
  t.sheet->MergeCells(1, 3, 2, 4);
  t.sheet->WriteTextAt(0, 0, "outside the block");
  const TsCellRange block{1, 1, 3, 4};
  const QPoint origin(20, 30);
  t.Paint(block, origin, TsCellPaintOptions{});
  const QRect b2 = t.Cell(1, 1, block, origin);
  EXPECT_EQ(b2.topLeft(), origin);
  EXPECT_EQ(t.At(b2.center()), QColor(255, 0, 0));
  // The thin black border on B2's bottom edge, and the empty B3 below it.
  EXPECT_EQ(t.At(QPoint(b2.center().x(), b2.bottom())), QColor(Qt::black));
  EXPECT_EQ(t.At(QPoint(b2.center().x(), b2.bottom() + 4)), QColor(Qt::white));
  EXPECT_GT(DarkPixels(t.image, t.Cell(2, 2, block, origin)), 10);
  // The merged text runs over the line between its columns; nothing lies left of or above the block.
  const QRect d2 = t.Cell(1, 3, block, origin);
  EXPECT_GT(DarkPixels(t.image, QRect(d2.right() - 3, d2.top(), 8, 2 * d2.height())), 0);
  EXPECT_EQ(DarkPixels(t.image, QRect(0, 0, origin.x(), t.image.height())), 0);
  EXPECT_EQ(DarkPixels(t.image, QRect(0, 0, t.image.width(), origin.y())), 0);
}

TEST(CellPainter, DrawsGridLinesMirrorsAndKeepsToItsRegion) {
  TBlockPaint t;
  t.sheet->WriteBackgroundColor(t.sheet->GetCell(0, 0), 0x00FF00);
  const TsCellRange block{0, 0, 2, 3};
  TsCellPaintOptions options;
  options.GridLines = true;
  options.GridLineColor = QColor(10, 20, 30);
  t.Paint(block, QPoint(0, 0), options);
  const QRect a1 = t.Cell(0, 0, block, QPoint(0, 0));
  EXPECT_EQ(t.At(QPoint(a1.right(), a1.center().y())), QColor(10, 20, 30));
  EXPECT_EQ(t.At(QPoint(a1.center().x(), a1.bottom())), QColor(10, 20, 30));
  EXPECT_EQ(t.At(a1.center()), QColor(0, 255, 0));

  // Right to left: the first column stands at the right edge of the painted width.
  options.Mirror = TsMirror(true, t.image.width());
  t.Paint(block, QPoint(0, 0), options);
  EXPECT_EQ(t.At(QPoint(t.image.width() - 1 - a1.center().x(), a1.center().y())), QColor(0, 255, 0));
  EXPECT_EQ(t.At(a1.center()), QColor(Qt::white));

  // Only what meets the region is painted.
  options.Mirror = TsMirror(false, 0);
  const QRegion region(QRect(a1.width() + 1, 0, t.image.width(), t.image.height()));
  t.Paint(block, QPoint(0, 0), options, &region);
  EXPECT_EQ(t.At(a1.center()), QColor(Qt::white));
  EXPECT_EQ(t.At(QPoint(a1.right() + a1.width(), a1.center().y())), QColor(10, 20, 30));
}

}  // namespace
}  // namespace celvane
