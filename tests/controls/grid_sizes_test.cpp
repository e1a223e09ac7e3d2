/*
 * Checks that row and column sizes agree between a worksheet, which keeps lengths in records, and
 * the grid, which shows pixels. Sizes travel in both directions: sheet records are converted and
 * zoomed for display, and a size set on the grid goes back to the sheet when HeaderSized is
 * called. The grid counts its header row and column, so sheet column 1 is grid column 2 and sheet
 * row 2 is grid row 3. Each test builds its own fixture. The tests that edit cells call Settle
 * before they read automatically fitted heights.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "tests/controls/GridFixture.h"

namespace celvane {
namespace {

using testing::TGridFixture;

TEST(GridSizes, SheetSizesBecomePixelsAndZoomComesBackExactly) {
  TGridFixture f;
  TsWorksheet* sheet = f.Sheet();
  // 33.3 mm / 25.4 * 96 is 125.86, so grid column 2 must come out 126 pixels wide.
  sheet->WriteColWidth(1, 33.3f, suMillimeters);
  sheet->WriteRowHeight(2, 9.1f, suMillimeters);
  const int32_t col = f.grid.ColWidths(2);
  const int32_t row = f.grid.RowHeights(3);
  const int32_t defCol = f.grid.ColWidths(5);
  const int32_t defRow = f.grid.RowHeights(6);
  EXPECT_EQ(defCol, 96);  // 72 pt at 96 pixels per inch
  EXPECT_EQ(defRow, 20);  // 15 pt
  EXPECT_EQ(col, int32_t(std::lround(33.3 / 25.4 * 96)));
  // The zoom set on the grid must also reach the sheet. The default row goes from 20 to 30 pixels
  // and the 126 pixel column to 189.
  f.grid.SetZoomFactor(1.5);
  EXPECT_EQ(sheet->ZoomFactor(), 1.5);
  EXPECT_EQ(f.grid.DefaultRowHeight(), 30);
  EXPECT_EQ(f.grid.ColWidths(2), int32_t(std::lround(col * 1.5)));
  EXPECT_EQ(f.grid.RowHeights(6), 30);
  // The sizes are compared exactly with those read before zooming, so rounding that piles up from
  // one zoom to the next would fail here.
  f.grid.SetZoomFactor(1.0);
  EXPECT_EQ(f.grid.ColWidths(2), col);
  EXPECT_EQ(f.grid.RowHeights(3), row);
  EXPECT_EQ(f.grid.ColWidths(5), defCol);
  EXPECT_EQ(f.grid.RowHeights(6), defRow);
  // Zooming wrote nothing back.
  EXPECT_EQ(sheet->Cols().Count(), 1);
  // Column 4 was only displayed, as grid column 5, so it must still count as a default column.
  EXPECT_EQ(sheet->GetColWidthType(4), cwtDefault);
}

TEST(GridSizes, UserResizesAreWrittenBackUnlessTheyEqualTheDefault) {
  TGridFixture f;
  TsWorksheet* sheet = f.Sheet();
  // HeaderSized reports the end of a resize; true means a column, false a row. A width equal to
  // the default must not create a record.
  f.grid.SetColWidths(3, f.grid.DefaultColWidth());
  f.grid.HeaderSized(true, 3);
  EXPECT_EQ(sheet->FindCol(2), nullptr);
  f.grid.SetColWidths(3, 150);
  f.grid.HeaderSized(true, 3);
  ASSERT_NE(sheet->FindCol(2), nullptr);
  EXPECT_EQ(sheet->GetColWidthType(2), cwtCustom);
  // 150 pixels at 96 per inch are 112.5 points. The tolerance leaves room for the conversion
  // through the sheet's own unit.
  EXPECT_NEAR(sheet->GetColWidth(2, suPoints), 150 * 72.0 / 96, 0.01);
  // Back to the default width: the record gives up its custom width.
  f.grid.SetColWidths(3, f.grid.DefaultColWidth());
  f.grid.HeaderSized(true, 3);
  EXPECT_EQ(sheet->GetColWidthType(2), cwtDefault);
  f.grid.SetRowHeights(4, 45);
  f.grid.HeaderSized(false, 4);
  EXPECT_EQ(sheet->GetRowHeightType(3), rhtCustom);
  // 45 pixels * 0.75 are 33.75 points.
  EXPECT_NEAR(sheet->GetRowHeight(3, suPoints), 45 * 0.75, 0.01);
}

TEST(GridSizes, RowHeightsFollowTheirContent) {
  TGridFixture f;
  TsWorksheet* sheet = f.Sheet();
  const int32_t normal = f.grid.DefaultRowHeight();
  const PCell wrapped = sheet->WriteTextAt(1, 0, "one two three four five six seven eight nine ten");
  sheet->WriteWordwrap(wrapped, true);
  f.Settle();
  // The ten words do not fit on two lines of a default column, so the fitted height must pass 40
  // pixels. It is recorded as rhtAuto, which keeps it open to later refitting.
  EXPECT_GT(f.grid.RowHeights(2), 2 * normal);
  EXPECT_EQ(sheet->GetRowHeightType(1), rhtAuto);

  // A custom height stays when the cells change, until a recomputation is asked for.
  sheet->WriteRowHeight(1, 10, suMillimeters);
  // 10 mm are about 38 pixels, just below 2 * normal = 40, so the last comparison of this part can
  // tell the refitted height from the custom one.
  const int32_t custom = f.grid.RowHeights(2);
  sheet->WriteTextAt(1, 1, "more");
  f.Settle();
  EXPECT_EQ(f.grid.RowHeights(2), custom);
  // Passing true lets the recomputation replace custom heights: the row returns to rhtAuto and
  // grows to its wrapped text again.
  f.grid.UpdateRowHeights(-1, true);
  EXPECT_EQ(sheet->GetRowHeightType(1), rhtAuto);
  EXPECT_GT(f.grid.RowHeights(2), 2 * normal);

  // Plain short values need no record and keep the default height.
  sheet->WriteNumber(5, 0, 3.0);
  f.Settle();
  EXPECT_EQ(f.grid.RowHeights(6), normal);
  EXPECT_EQ(sheet->FindRow(5), nullptr);
}

TEST(GridSizes, MergedRowsDoNotWidenTheirRows) {
  TGridFixture f;
  TsWorksheet* sheet = f.Sheet();
  const PCell big = sheet->WriteTextAt(3, 0, "a b c d e f g h i j k l m n o p q r s t u v w x y z");
  sheet->WriteWordwrap(big, true);
  // The wrapped text would need many lines in one column. Once its cell spans two rows, neither
  // row may grow for it.
  sheet->MergeCells(3, 0, 4, 0);
  f.grid.UpdateRowHeights(-1, true);
  EXPECT_EQ(f.grid.RowHeights(4), f.grid.DefaultRowHeight());
  EXPECT_EQ(f.grid.RowHeights(5), f.grid.DefaultRowHeight());
}

TEST(GridSizes, ALargeSheetWithFewHeightsAddsNothingPerRow) {
  TGridFixture f;
  auto book = std::make_unique<TsWorkbook>();
  TsWorksheet* sheet = book->AddWorksheet("Big");
  sheet->WriteNumber(1048575, 0, 1.0);
  // This puts 256 numbers across the sheet, so many rows hold cells while just three get a height
  // record.
  for (uint32_t r = 0; r < 1048576; r += 4096) sheet->WriteNumber(r, 1, r);
  sheet->WriteRowHeight(10, 12, suMillimeters);
  sheet->WriteRowHeight(500000, 20, suMillimeters);
  sheet->WriteRowHeight(1048575, 30, suMillimeters);
  // The workbook is filled first and then handed over by move; from here on the sheet is reached
  // through f.Sheet().
  f.source.AdoptWorkbook(std::move(book));
  EXPECT_EQ(f.grid.RowCount(), 1048577);
  EXPECT_EQ(f.Sheet()->Rows().Count(), 3);
  // The grid's size table must match the three records, not the million rows. The header row
  // accounts for the extra one in RowCount.
  EXPECT_EQ(f.grid.RowSizes().CustomCount(), 3);
  f.source.SelectCell(1048575, 0);
  EXPECT_EQ(f.grid.Row(), 1048576);
  EXPECT_GE(f.grid.LastVisibleRow(), 1048576);
}

TEST(GridSizes, ColumnAutoFitTakesTheWidestText) {
  TGridFixture f;
  f.Sheet()->WriteTextAt(0, 2, "short");
  f.Sheet()->WriteTextAt(5, 2, "a considerably longer text in this column");
  // Ten pixels is far too narrow for either text, so a later fit is easy to see.
  f.grid.SetColWidths(3, 10);
  f.grid.HeaderSized(true, 3);
  // Qt takes a null QPoint as the centre of the widget.
  QTest::mouseDClick(f.grid.viewport(), Qt::LeftButton, {}, QPoint());  // outside any border: nothing
  const int32_t before = f.grid.ColWidths(3);
  EXPECT_EQ(before, 10);
  f.grid.SetGridOptions(f.grid.GridOptions() + goDblClickAutoSize);
  const QRect header = f.grid.CellRect(3, 0);
  // QRect::right() is the last pixel inside the header cell, so one pixel further lands on the
  // border, where a double click fits the column once goDblClickAutoSize is set.
  QTest::mouseDClick(f.grid.viewport(), Qt::LeftButton, {}, QPoint(header.right() + 1, header.center().y()));
  EXPECT_GT(f.grid.ColWidths(3), 200);
  EXPECT_EQ(f.Sheet()->GetColWidthType(2), cwtCustom);
}

// After a paste of thousands of rows only the rows that may need another height are measured: line
// breaks, wrapped text, a larger font, and a row fitted taller before; not a row of fixed height.
TEST(GridSizes, APasteMeasuresOnlyTheRowsThatMayNeedAnotherHeight) {
  TGridFixture f;
  TsWorksheet* sheet = f.Sheet();
  const int32_t normal = f.grid.DefaultRowHeight();
  for (uint32_t r = 0; r < 3000; ++r)
    for (uint32_t c = 0; c < 3; ++c) sheet->WriteNumber(r, c, r + c);
  sheet->WriteTextAt(10, 1, "two\nlines");
  sheet->WriteWordwrap(sheet->WriteTextAt(20, 0, "one two three four five six seven eight nine ten"), true);
  sheet->WriteFont(sheet->GetCell(30, 2), "Arial", 28, {}, 0);
  sheet->WriteTextAt(40, 0, "fixed\nheight");
  // Column 6 lies inside the paste target, columns 4 to 6, so this text will be overwritten. The
  // other special cells lie in the copied columns 0 to 2.
  sheet->WriteTextAt(50, 6, "was\nthree\nlines");
  f.Settle();
  // The height is fixed after settling, so row 40 has line breaks but a custom height, and the
  // paste must not measure it.
  sheet->WriteRowHeight(40, 5, suMillimeters);
  ASSERT_GT(f.grid.RowHeights(51), normal);
  const int32_t fixed = f.grid.RowHeights(41);

  sheet->SetSelection({{0, 0, 2999, 2}});
  sheet->SelectCell(0, 0);
  f.source.CopyCellsToClipboard();
  sheet->SetSelection({{0, 4, 0, 4}});
  sheet->SelectCell(0, 4);
  // The counter keeps running, so its value is taken after the setup to count the paste alone.
  const uint64_t before = f.grid.RowsMeasured();
  f.source.PasteCellsFromClipboard(coCopyCell);
  f.Settle();
  // Rows 11, 21, 31 and 51, and the row of the cell the paste made active, 3000.
  EXPECT_EQ(f.grid.RowsMeasured() - before, 5u);
  // Cell (2999, 6) is a copy of (2999, 2), which holds 2999 + 2 = 3001.
  EXPECT_EQ(sheet->ReadAsNumberAt(2999, 6), 3001.0);
  EXPECT_GT(f.grid.RowHeights(11), normal);
  EXPECT_GT(f.grid.RowHeights(21), normal);
  EXPECT_GT(f.grid.RowHeights(31), normal);
  EXPECT_EQ(f.grid.RowHeights(41), fixed);
  EXPECT_EQ(f.grid.RowHeights(51), normal);  // a number replaced the three lines
  EXPECT_EQ(f.grid.RowHeights(2001), normal);
}

}  // namespace
}  // namespace celvane
