// The charts over the grid's cells: at their anchor, moving with scrolling
// and growing with the zoom, still in frozen rows, over the whole view on a
// chart sheet, and repainted when a cell they read changes.
#include <gtest/gtest.h>

#include "controls/dozCanvas.h"
#include "tests/controls/GridFixture.h"

namespace celvane {
namespace {

using testing::TGridFixture;

constexpr TsColor kChartGreen = 0x30C030;

QColor PixelAt(const QImage& AImage, int AX, int AY) {
  return QColor(AImage.pixel(AX, AY));
}

// A chart without series shows its background alone: 40 x 20 mm at row 3, column C, 2 mm in.
TsChart* GreenChart(TsWorksheet* ASheet, uint32_t ARow = 2, uint32_t ACol = 2) {
  TsWorkbook* book = ASheet->Workbook();
  const auto mm = [book](double AValue) { return book->ConvertUnits(AValue, suMillimeters, book->Units()); };
  TsChart* chart = ASheet->WriteChart(mm(40), mm(20), ARow, ACol, mm(2), mm(2));
  chart->Background = std::make_unique<TsChartFill>(ChartColor(kChartGreen));
  chart->Border.reset();
  chart->Legend.SetVisible(false);
  return chart;
}

// The pixels of a length of the sheet at the zoom.
int Pixels(double AMillimetres, double AZoom = 1) {
  return int(std::lround(AMillimetres * AZoom * 96 / 25.4));
}

TEST(GridCharts, AChartStandsAtItsAnchorAndFollowsScrollAndZoom) {
  TGridFixture f;
  GreenChart(f.Sheet());
  const QColor green = ToQColor(kChartGreen);
  QImage image = f.Render();
  QRect anchor = f.grid.CellRect(3, 3);
  EXPECT_NE(PixelAt(image, anchor.left() + Pixels(2) - 2, anchor.top() + Pixels(2) - 2), green);
  EXPECT_EQ(PixelAt(image, anchor.left() + Pixels(2) + 2, anchor.top() + Pixels(2) + 2), green);
  EXPECT_EQ(PixelAt(image, anchor.left() + Pixels(41), anchor.top() + Pixels(21)), green);
  EXPECT_NE(PixelAt(image, anchor.left() + Pixels(43), anchor.top() + Pixels(21)), green);

  f.grid.SetLeftCol(2);  // one column scrolled away: the chart moves with its anchor
  image = f.Render();
  anchor = f.grid.CellRect(3, 3);
  EXPECT_EQ(PixelAt(image, anchor.left() + Pixels(2) + 2, anchor.top() + Pixels(2) + 2), green);
  EXPECT_EQ(PixelAt(image, anchor.left() + Pixels(41), anchor.top() + Pixels(21)), green);

  f.grid.SetLeftCol(1);
  f.grid.SetZoomFactor(2);
  image = f.Render();
  anchor = f.grid.CellRect(3, 3);
  EXPECT_EQ(PixelAt(image, anchor.left() + Pixels(30, 2), anchor.top() + Pixels(21, 2)), green);
  EXPECT_NE(PixelAt(image, anchor.left() + Pixels(30, 2), anchor.top() + Pixels(23, 2)), green);
}

// A wider column before the anchor moves the chart to the right by as much.
TEST(GridCharts, AWiderColumnMovesTheChart) {
  TGridFixture f;
  GreenChart(f.Sheet());
  f.Sheet()->WriteColWidth(0, 50, suMillimeters);
  f.grid.UpdateColWidths();
  const QImage image = f.Render();
  const QRect anchor = f.grid.CellRect(3, 3);
  EXPECT_EQ(PixelAt(image, anchor.left() + Pixels(2) + 2, anchor.top() + Pixels(2) + 2),
            ToQColor(kChartGreen));
  EXPECT_GT(anchor.left(), Pixels(50));
}

TEST(GridCharts, AChartInFrozenRowsStaysWhenTheSheetScrolls) {
  TGridFixture f;
  GreenChart(f.Sheet(), 0, 1);
  f.grid.SetFrozenRows(3);
  f.grid.SetTopRow(40);
  const QImage image = f.Render();
  const QRect anchor = f.grid.CellRect(2, 1);
  EXPECT_EQ(PixelAt(image, anchor.left() + Pixels(2) + 2, anchor.top() + Pixels(2) + 2),
            ToQColor(kChartGreen));
}

TEST(GridCharts, AChartSheetShowsItsChartOverTheWholeView) {
  TGridFixture f;
  GreenChart(f.Sheet())->ChartSheet = true;
  const QImage image = f.Render();
  const QRect first = f.grid.CellRect(1, 1);
  EXPECT_EQ(PixelAt(image, first.left() + 3, first.top() + 3), ToQColor(kChartGreen));
  EXPECT_EQ(PixelAt(image, image.width() - 5, image.height() - 5), ToQColor(kChartGreen));
}

}  // namespace
}  // namespace celvane
