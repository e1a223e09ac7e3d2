#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "controls/dozGridGeometry.h"
#include "tests/controls/GridFixture.h"

namespace celvane {
namespace {

using testing::DarkPixels;
using testing::TGridFixture;

TEST(Mirror, RectanglesPixelsAndLinesLandMirrored) {
  const TsMirror off(false, 100);
  EXPECT_EQ(off.Rect({10, 5, 30, 9}), (TsRect{10, 5, 30, 9}));
  EXPECT_EQ(off.LineX(10, 2), 10);
  const TsMirror on(true, 100);
  // Pixel columns 10..29 land on 70..89.
  EXPECT_EQ(on.Rect({10, 5, 30, 9}), (TsRect{70, 5, 90, 9}));
  EXPECT_EQ(on.Pixel(10), 89);
  EXPECT_EQ(on.CornerX(30), 70);
  // A line of width 1 or 3 covers its column (and one on each side); of width 2
  // or 4 one more column before it: mirrored, both cover the mirrored columns.
  struct TCase {
    int32_t Width;
    int32_t Expected;
  } const cases[] = {{0, 89}, {1, 89}, {2, 90}, {3, 89}, {4, 90}};
  for (const TCase& c : cases) EXPECT_EQ(on.LineX(10, c.Width), c.Expected) << c.Width;
}

// A sheet without any text: every line, fill, mark and frame it shows has to
// come out as the exact mirror image in right-to-left mode.
void BuildTextlessSheet(TGridFixture& AFixture) {
  TsWorksheet* sheet = AFixture.Sheet();
  TsWorkbook* book = AFixture.source.Workbook();
  const auto bordered = [&](uint32_t ARow, uint32_t ACol, TsCellBorders ABorders, TsLineStyle AStyle,
                            TsColor AColor) {
    TsCellFormat fmt;
    fmt.UsedFormattingFields = {uffBorder};
    fmt.SetBorders(ABorders, AColor, AStyle);
    sheet->WriteCellFormat(sheet->GetCell(ARow, ACol), book->AddCellFormat(fmt));
  };
  bordered(2, 2, {cbWest}, lsThin, 0x0000FF);
  bordered(2, 3, {cbEast}, lsMedium, 0x00FF00);
  bordered(3, 2, {cbWest, cbEast, cbNorth, cbSouth}, lsThick, 0xFF0000);
  bordered(5, 1, {cbEast, cbSouth}, lsDouble, 0x000000);
  bordered(5, 4, {cbDiagUp}, lsThin, 0x0000FF);
  bordered(6, 4, {cbDiagDown}, lsMedium, 0x00FF00);
  bordered(7, 5, {cbWest}, lsDashed, 0x000000);
  sheet->MergeCells(8, 1, 9, 2);
  bordered(8, 1, {cbWest, cbNorth}, lsMedium, 0x800080);
  sheet->WriteBackgroundColorAt(1, 5, 0x00C0FF);
  sheet->WriteCommentAt(4, 5, "a note");
  sheet->AddPageBreakToCol(6);
  sheet->AddPageBreakToRow(10);
  sheet->WriteImage(11, 3, testing::EmbedSolidPng(book, 24, 16, QColor(0, 160, 0)), 0, 0, 1, 1, 0);
  // Headers without their texts, frozen panes with a thick line.
  const TsGetCellTextEvent noText = [](QObject*, int32_t, std::string& AText) { AText.clear(); };
  AFixture.grid.OnGetColHeaderText = noText;
  AFixture.grid.OnGetRowHeaderText = noText;
  AFixture.grid.SetFrozenCols(1);
  AFixture.grid.SetFrozenRows(1);
  AFixture.grid.SetFrozenBorderPen(QPen(Qt::darkBlue, 3));
}

void SelectRange(TGridFixture& AFixture) {
  AFixture.grid.MoveTo(3, 4);
  AFixture.grid.MoveTo(4, 6, true);
}

// Pixels that differ outside the rectangle left out.
int DifferentPixels(const QImage& A, const QImage& B, const QRect& ALeftOut, QPoint& AFirst) {
  int count = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x)
      if (!ALeftOut.contains(x, y) && A.pixel(x, y) != B.pixel(x, y) && count++ == 0) AFirst = QPoint(x, y);
  return count;
}

// Pixels of the colour in the upper left and the upper right quarter of a cell.
std::pair<int, int> UpperQuarters(const QImage& AImage, const QRect& ACell, QRgb AColor) {
  std::pair<int, int> counts;
  for (int y = ACell.top(); y < ACell.center().y(); ++y)
    for (int x = ACell.left(); x <= ACell.right(); ++x)
      if (AImage.pixel(x, y) == AColor) ++(x < ACell.center().x() ? counts.first : counts.second);
  return counts;
}

TEST(GridRightToLeft, TheSheetIsDrawnAsItsMirrorImage) {
  for (const int selectionWidth : {3, 2}) {
    SCOPED_TRACE(selectionWidth);
    TGridFixture f;
    BuildTextlessSheet(f);
    f.grid.SetSelectionPen(QPen(Qt::black, selectionWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    SelectRange(f);
    const QImage ltr = f.Render();
    // The two diagonal borders (E6 up, E7 down); lines in a slant are rasterised
    // a pixel apart in the two directions.
    const QRect diagonals = f.grid.CellRect(5, 6).united(f.grid.CellRect(5, 7)).adjusted(-2, -2, 2, 2);
    const std::pair<int, int> up = UpperQuarters(ltr, f.grid.CellRect(5, 6), qRgb(255, 0, 0));
    f.Sheet()->SetBiDiMode(bdRTL);
    ASSERT_TRUE(f.grid.IsRightToLeft());
    SelectRange(f);
    const QImage rtl = f.Render();
    ASSERT_EQ(ltr.size(), rtl.size());
    QPoint first;
    EXPECT_EQ(DifferentPixels(ltr.mirrored(true, false), rtl, f.grid.ToViewport(diagonals), first), 0)
        << first.x() << "," << first.y();
    // Up from the bottom left, mirrored: up from the bottom right.
    EXPECT_EQ(up.first, 0);
    EXPECT_GT(up.second, 5);
    const std::pair<int, int> mirroredUp = UpperQuarters(rtl, f.grid.CellRect(5, 6), qRgb(255, 0, 0));
    EXPECT_GT(mirroredUp.first, 5);
    EXPECT_EQ(mirroredUp.second, 0);
    // The sheet's own mode back to the default: the grid follows its parent again.
    f.Sheet()->SetBiDiMode(bdDefault);
    EXPECT_FALSE(f.grid.IsRightToLeft());
  }
}

TEST(GridRightToLeft, ColumnsRunFromTheRightAndTheMouseFollows) {
  TGridFixture f;
  f.Sheet()->SetBiDiMode(bdRTL);
  const int width = f.grid.viewport()->width();
  // The row headers at the right edge, A just left of them.
  EXPECT_EQ(f.grid.CellRect(0, 1).right(), width - 1);
  EXPECT_EQ(f.grid.CellRect(1, 1).right(), f.grid.CellRect(0, 1).left() - 1);
  EXPECT_LT(f.grid.CellRect(2, 1).right(), f.grid.CellRect(1, 1).left());
  int32_t col = 0, row = 0;
  ASSERT_TRUE(f.grid.MouseToCell(f.grid.CellRect(3, 2).center(), col, row));
  EXPECT_EQ(col, 3);
  EXPECT_EQ(row, 2);

  // A click on the cell shown there selects it; the arrows move the way they point.
  QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.grid.CellRect(3, 2).center());
  EXPECT_EQ(f.Sheet()->ActiveCellCol(), 2u);
  EXPECT_EQ(f.Sheet()->ActiveCellRow(), 1u);
  QTest::keyClick(&f.grid, Qt::Key_Left);
  EXPECT_EQ(f.Sheet()->ActiveCellCol(), 3u);
  QTest::keyClick(&f.grid, Qt::Key_Right);
  QTest::keyClick(&f.grid, Qt::Key_Right);
  EXPECT_EQ(f.Sheet()->ActiveCellCol(), 1u);

  // Dragging a column header's border to the left widens the column.
  const QRect header = f.grid.CellRect(2, 0);
  const QPoint border(header.left(), header.center().y());
  QTest::mousePress(f.grid.viewport(), Qt::LeftButton, {}, border);
  QTest::mouseMove(f.grid.viewport(), border - QPoint(30, 0));
  QTest::mouseRelease(f.grid.viewport(), Qt::LeftButton, {}, border - QPoint(30, 0));
  EXPECT_EQ(f.grid.ColWidths(2), header.width() + 30);
  EXPECT_EQ(f.Sheet()->GetColWidthType(1), cwtCustom);
}

TEST(GridRightToLeft, SelectionIsDraggedByItsMirroredFrame) {
  TGridFixture f;
  f.Sheet()->SetBiDiMode(bdRTL);
  f.Sheet()->WriteNumber(0, 0, 5);
  f.grid.MoveTo(1, 1);
  // The frame's leading edge is on the cell's right in right-to-left mode.
  const QRect a1 = f.grid.CellRect(1, 1);
  const QPoint grip(a1.right(), a1.center().y());
  const QPoint target = f.grid.CellRect(3, 1).center();
  QTest::mousePress(f.grid.viewport(), Qt::LeftButton, {}, grip);
  QTest::mouseMove(f.grid.viewport(), grip - QPoint(10, 0));
  QTest::mouseMove(f.grid.viewport(), target);
  QTest::mouseRelease(f.grid.viewport(), Qt::LeftButton, {}, target);
  EXPECT_EQ(f.Sheet()->FindCell(0, 0), nullptr);
  ASSERT_NE(f.Sheet()->FindCell(0, 2), nullptr);
  EXPECT_EQ(f.Sheet()->ReadAsTextAt(0, 2), "5");
}

TEST(GridRightToLeft, DefaultAlignmentsAndTheEditorAreMirrored) {
  TGridFixture f;
  TsWorksheet* sheet = f.Sheet();
  sheet->SetBiDiMode(bdRTL);
  f.grid.SetColWidths(1, 200);
  sheet->WriteNumber(0, 0, 7);
  sheet->WriteTextAt(1, 0, "x");
  // A cell that names its own direction keeps it.
  const PCell ltr = sheet->WriteNumber(2, 0, 7);
  TsCellFormat fmt = *sheet->GetPointerToEffectiveCellFormat(2, 0);
  fmt.UsedFormattingFields.Include(uffBiDi);
  fmt.BiDiMode = bdLTR;
  sheet->WriteCellFormat(ltr, f.source.Workbook()->AddCellFormat(fmt));
  f.source.SelectCell(5, 5);
  const QImage image = f.Render();
  const auto halves = [&](int32_t ARow) {
    const QRect inner = f.Inner(1, ARow);
    const QRect left(inner.left(), inner.top(), inner.width() / 2, inner.height());
    const QRect right(inner.center().x(), inner.top(), inner.width() / 2, inner.height());
    return std::make_pair(DarkPixels(image, left), DarkPixels(image, right));
  };
  EXPECT_GT(halves(1).first, 0);  // a number on the left
  EXPECT_EQ(halves(1).second, 0);
  EXPECT_EQ(halves(2).first, 0);  // a text on the right
  EXPECT_GT(halves(2).second, 0);
  EXPECT_EQ(halves(3).first, 0);  // left to right again: the number on the right
  EXPECT_GT(halves(3).second, 0);

  f.grid.MoveTo(2, 2);
  QTest::keyClick(&f.grid, Qt::Key_F2);
  ASSERT_TRUE(f.grid.EditorMode());
  const QRect cell = f.grid.CellRect(2, 2);
  const QRect editor = f.grid.Editor()->geometry();
  EXPECT_TRUE(cell.contains(editor)) << editor.x() << "," << editor.width();
  // Inset alike on both sides but the pixel the frame keeps, which is now on the left.
  EXPECT_EQ(editor.right(), cell.right() - f.grid.SelectionPen().width() / 2);
  EXPECT_EQ(f.grid.Editor()->layoutDirection(), Qt::RightToLeft);
}

}  // namespace
}  // namespace celvane
