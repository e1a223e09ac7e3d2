#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <vector>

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

// Pixels of the colour in the rectangle.
int ColorPixels(const QImage& AImage, const QRect& ARect, const QColor& AColor) {
  int count = 0;
  for (int y = ARect.top(); y <= ARect.bottom(); ++y)
    for (int x = ARect.left(); x <= ARect.right(); ++x) count += QColor(AImage.pixel(x, y)) == AColor;
  return count;
}

TEST(CellPainter, DrawsWhatTheConditionalFormatsGive) {
  TBlockPaint t;
  TsWorksheet* sheet = t.sheet;
  for (uint32_t r = 0; r < 3; ++r) {
    sheet->WriteNumber(r, 0, 10.0 * (r + 1));  // A: 10, 20, 30
    sheet->WriteNumber(r, 1, 50.0 * r);        // B: 0, 50, 100
    sheet->WriteNumber(r, 2, 50.0 * r);        // C: 0, 50, 100
  }
  TsCellFormat rule;
  rule.SetBackgroundColor(0x0000FF);
  rule.SetFont(t.book.AddFont("", -1, {fssBold}, 0xFFFFFF, fpNormal));
  rule.SetBorders({cbSouth}, 0x00FF00, lsThick);
  sheet->WriteConditionalCellFormatOperand({0, 0, 2, 0}, cfcGreaterThan, 15, t.book.AddCellFormat(rule));
  sheet->WriteDataBars({0, 1, 2, 1}, 0xFF0000, vkMin, 0, vkMax, 0);
  sheet->WriteIconSetTwoThresholds({0, 2, 2, 2}, is3TrafficLights1, vkPercent, 33, vkPercent, 67, true);
  const TsCellRange block{0, 0, 3, 2};
  t.Paint(block, QPoint(0, 0), TsCellPaintOptions{});
  const auto cell = [&](uint32_t ARow, uint32_t ACol) { return t.Cell(ARow, ACol, block, QPoint(0, 0)); };
  // The rule holds for 20 and 30: red fill, white text, a green line under the cell.
  EXPECT_EQ(t.At(cell(0, 0).topLeft() + QPoint(1, 1)), QColor(Qt::white));
  EXPECT_EQ(t.At(cell(1, 0).topLeft() + QPoint(1, 1)), QColor(255, 0, 0));
  EXPECT_GT(ColorPixels(t.image, cell(1, 0), QColor(Qt::white)), 5);
  EXPECT_EQ(t.At(QPoint(cell(1, 0).center().x(), cell(1, 0).bottom())), QColor(0, 255, 0));
  EXPECT_NE(t.At(QPoint(cell(0, 0).center().x(), cell(0, 0).bottom())), QColor(0, 255, 0));
  // Bars in the bar colour: a tenth of the cell for the minimum, half for 50, nine tenths for 100.
  const auto barPixels = [&](uint32_t ARow) {
    const QRect r = cell(ARow, 1);
    int count = 0;
    // Columns with bar colour in them: the value's digits stand over the bar.
    for (int x = r.left(); x <= r.right(); ++x) {
      bool bar = false;
      for (int y = r.top(); y <= r.bottom() && !bar; ++y)
        bar = qBlue(t.image.pixel(x, y)) - qRed(t.image.pixel(x, y)) > 30;
      count += bar;
    }
    return count;
  };
  EXPECT_NEAR(barPixels(0), cell(0, 1).width() / 10, 3);
  EXPECT_NEAR(barPixels(1), cell(1, 1).width() / 2, 4);
  EXPECT_NEAR(barPixels(2), cell(2, 1).width() * 9 / 10, 4);
  // Lights from red to green at the leading side; the values are hidden.
  const auto iconColor = [&](uint32_t ARow) {
    return t.At(QPoint(cell(ARow, 2).left() + 3 + 8, cell(ARow, 2).center().y()));
  };
  EXPECT_GT(iconColor(0).red(), 150);
  EXPECT_LT(iconColor(0).green(), 100);
  EXPECT_GT(iconColor(2).green(), 120);
  EXPECT_LT(iconColor(2).red(), 100);
  const QRect c3 = cell(2, 2);
  EXPECT_EQ(DarkPixels(t.image, QRect(c3.left() + 24, c3.top() + 1, c3.width() - 26, c3.height() - 2)), 0);
}

TEST(CellPainter, NegativeBarsRunBackFromAnAxisInRed) {
  TBlockPaint t;
  t.sheet->WriteNumber(0, 0, -100);
  t.sheet->WriteNumber(1, 0, 100);
  t.sheet->WriteDataBars({0, 0, 1, 0}, 0xFF0000, vkMin, 0, vkMax, 0);
  // Wide enough that the digits keep to the right of the middle.
  t.sheet->WriteColWidth(0, 40, suChars);
  const TsCellRange block{0, 0, 1, 0};
  t.Paint(block, QPoint(0, 0), TsCellPaintOptions{});
  // The columns of the cell where a pixel is mostly red, or mostly blue.
  const auto columns = [&](uint32_t ARow, bool ARed) {
    const QRect r = t.Cell(ARow, 0, block, QPoint(0, 0));
    std::vector<int> xs;
    for (int x = r.left(); x <= r.right(); ++x)
      for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb c = t.image.pixel(x, y);
        if ((ARed ? qRed(c) - qBlue(c) : qBlue(c) - qRed(c)) > 30) {
          xs.push_back(x - r.left());
          break;
        }
      }
    return xs;
  };
  const int middle = t.Cell(0, 0, block, QPoint(0, 0)).width() / 2;
  const std::vector<int> red = columns(0, true), blue = columns(1, false);
  ASSERT_FALSE(red.empty());
  ASSERT_FALSE(blue.empty());
  EXPECT_LE(red.back(), middle + 1);
  EXPECT_GT(int(red.size()), middle - 6);
  EXPECT_GE(blue.front(), middle - 1);
  EXPECT_TRUE(columns(1, true).empty());
  EXPECT_TRUE(columns(0, false).empty());
  // The dotted axis crosses both cells at the middle.
  int axis = 0;
  for (int y = 0; y < t.Cell(1, 0, block, QPoint(0, 0)).bottom(); ++y)
    axis += qGray(t.image.pixel(middle, y)) < 60 || qGray(t.image.pixel(middle + 1, y)) < 60 ||
            qGray(t.image.pixel(middle - 1, y)) < 60;
  EXPECT_GT(axis, 6);
}

TEST(CellPainter, EveryIconOfEverySetIsAPictureOfItsOwn) {
  for (int set = is3Arrows; set <= is5Boxes; ++set) {
    std::vector<QImage> icons;
    for (int32_t icon = 0; icon < GetCFIconCount(TsCFIconSet(set)); ++icon) {
      QImage image(24, 24, QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      PaintCFIcon(painter, QRectF(4, 4, 16, 16), TsCFIconSet(set), icon);
      painter.end();
      int drawn = 0, outside = 0;
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
          const bool inBox = x >= 3 && x <= 20 && y >= 3 && y <= 20;
          const bool painted = image.pixel(x, y) != qRgb(255, 255, 255);
          drawn += painted && inBox;
          outside += painted && !inBox;
        }
      EXPECT_GT(drawn, 20) << set << "/" << icon;
      EXPECT_EQ(outside, 0) << set << "/" << icon;
      // The kept picture the grid copies is the same icon, whatever was drawn before it.
      QImage kept(24, 24, QImage::Format_RGB32);
      kept.fill(Qt::white);
      QPainter keptPainter(&kept);
      PaintCFIconKept(keptPainter, QRect(4, 4, 16, 16), TsCFIconSet(set), icon);
      keptPainter.end();
      int worst = 0;
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
          const QRgb a = image.pixel(x, y), b = kept.pixel(x, y);
          worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                            std::abs(qBlue(a) - qBlue(b))});
        }
      EXPECT_LE(worst, 3) << set << "/" << icon;
      for (const QImage& other : icons) EXPECT_NE(other, image) << set << "/" << icon;
      icons.push_back(image);
    }
  }
}

}  // namespace
}  // namespace celvane
