#pragma once
// A worksheet grid on its own source, shown offscreen at a fixed size, with
// the protected parts the tests drive made public, and a render into an image.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "controls/roDadovediradGrid.h"

namespace celvane::testing {

class TTestGrid : public TsWorksheetGrid {
 public:
  using TCustomDrawGrid::MoveRelative;
  using TsCustomWorksheetGrid::HeaderSized;
  using TsWorksheetGrid::TsWorksheetGrid;
};

struct TGridFixture {
  TsWorkbookSource source;
  TTestGrid grid;
  TGridFixture() {
    grid.resize(800, 400);
    grid.SetWorkbookSource(&source);
    grid.show();
    QApplication::processEvents();
  }
  TsWorksheet* Sheet() { return source.Worksheet(); }
  // Lets the grid catch up with the model (row heights, repaints).
  void Settle() {
    QApplication::processEvents();
    grid.UpdatePendingRowHeights();
  }
  QImage Render() {
    Settle();
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    grid.PaintTo(painter);
    return image;
  }
  // The interior of a grid cell (without its grid lines).
  QRect Inner(int32_t ACol, int32_t ARow) { return grid.CellRect(ACol, ARow).adjusted(2, 2, -2, -2); }
};

// Adds a one-colour PNG picture to the workbook's embedded objects; its index.
inline int32_t EmbedSolidPng(TsWorkbook* ABook, int AWidth, int AHeight, const QColor& AColor) {
  QImage picture(AWidth, AHeight, QImage::Format_RGB32);
  picture.fill(AColor);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  TMemoryStream stream(std::string_view(bytes.constData(), size_t(bytes.size())));
  return ABook->AddEmbeddedObj(stream, "solid.png");
}

// Pixels in the rectangle darker than the threshold (text, lines).
inline int DarkPixels(const QImage& AImage, const QRect& ARect, int AThreshold = 128) {
  int count = 0;
  for (int y = ARect.top(); y <= ARect.bottom(); ++y)
    for (int x = ARect.left(); x <= ARect.right(); ++x)
      if (qGray(AImage.pixel(x, y)) < AThreshold) ++count;
  return count;
}

}  // namespace celvane::testing
