/*
 * Checks that the grid and the sheet behind its workbook source stay in step in both directions.
 * Tests act on one side, by mouse, keys, setters or direct writes to the sheet, and read the
 * result on the other. Grid positions count the header lines and name the column first, while
 * sheet positions start at the first cell and name the row first: with headers shown, grid column
 * 2, row 3 is sheet row 2, column 1.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "tests/controls/GridFixture.h"

namespace celvane {
namespace {

using testing::TGridFixture;

TEST(WorksheetGrid, NewGridHasDefaultSizeWithHeaders) {
  TGridFixture f;
  // The header line is counted: 26 columns plus one, and 100 rows plus one.
  EXPECT_EQ(f.grid.ColCount(), 27);
  EXPECT_EQ(f.grid.RowCount(), 101);
  EXPECT_EQ(f.grid.FixedCols(), 1);
  EXPECT_EQ(f.grid.FixedRows(), 1);
  EXPECT_EQ(f.grid.CellDisplayText(1, 0), "A");
  EXPECT_EQ(f.grid.CellDisplayText(27 - 1, 0), "Z");
  EXPECT_EQ(f.grid.CellDisplayText(0, 5), "5");
  EXPECT_EQ(f.grid.CellDisplayText(0, 0), "");
  f.grid.OnGetRowHeaderText = [](QObject*, int32_t AIndex, std::string& AText) {
    AText = "r" + std::to_string(AIndex);
  };
  EXPECT_EQ(f.grid.CellDisplayText(0, 5), "r5");
  // The handler replaces the row captions, but the corner cell stays empty.
  EXPECT_EQ(f.grid.CellDisplayText(0, 0), "");
}

TEST(WorksheetGrid, GridFollowsTheSheetExtent) {
  TGridFixture f;
  f.Sheet()->WriteNumber(5, 30, 1.0);
  f.grid.ApplySheetLayout();
  // Sheet column 30 is grid column 31, which takes 32 columns. Row 5 fits into the existing 101
  // rows, so their number stays.
  EXPECT_EQ(f.grid.ColCount(), 32);
  EXPECT_EQ(f.grid.RowCount(), 101);
  f.Sheet()->WriteNumber(200, 0, 1.0);
  EXPECT_EQ(f.grid.RowCount(), 202);  // a change beyond the grid grows it
}

TEST(WorksheetGrid, ChangesBeyondTheGridRaiseWithoutAutoExpand) {
  TGridFixture f;
  f.grid.SetAutoExpand({});
  try {
    // Sheet row 150 is grid row 151, past the last valid index 100. With auto-expansion off the
    // grid raises, and the exception comes out of the sheet's own write call.
    f.Sheet()->WriteNumber(150, 0, 1.0);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "This operation at index 151 exceeds the range of defined grid rows (101).");
  }
}

TEST(WorksheetGrid, SelectionAndTopLeftGoIntoTheSheet) {
  TGridFixture f;
  QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.grid.CellRect(2, 3).center());
  EXPECT_EQ(f.Sheet()->ActiveCellRow(), 2u);
  EXPECT_EQ(f.Sheet()->ActiveCellCol(), 1u);
  // Shift extends the range from the cell clicked before, sheet row 2, column 1, to row 4, column
  // 3. The later Ctrl click adds a second range instead of replacing it.
  QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, f.grid.CellRect(4, 5).center());
  ASSERT_EQ(f.Sheet()->GetSelectionCount(), 1);
  const TsCellRange r = f.Sheet()->GetSelection()[0];
  EXPECT_EQ(r.Row1, 2u);
  EXPECT_EQ(r.Col1, 1u);
  EXPECT_EQ(r.Row2, 4u);
  EXPECT_EQ(r.Col2, 3u);
  QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, Qt::ControlModifier, f.grid.CellRect(7, 8).center());
  EXPECT_EQ(f.Sheet()->GetSelectionCount(), 2);

  f.grid.SetTopRow(40);
  EXPECT_EQ(f.Sheet()->TopRow(), 39u);
  // The source moving the active cell moves the grid.
  f.source.SelectCell(60, 10);
  EXPECT_EQ(f.grid.Row(), 61);
  EXPECT_EQ(f.grid.Col(), 11);
}

TEST(WorksheetGrid, CursorKeysStepOverMergedBlocks) {
  TGridFixture f;
  f.Sheet()->MergeCells(2, 2, 4, 3);  // C3:D5
  struct Case {
    int Key;
    int32_t Col, Row;  // grid position afterwards
  } cases[] = {{Qt::Key_Right, 5, 3}, {Qt::Key_Left, 2, 3}, {Qt::Key_Down, 3, 6}, {Qt::Key_Up, 3, 2}};
  for (const Case& c : cases) {
    f.source.SelectCell(3, 2);  // inside the block: the sheet takes its base C3
    EXPECT_EQ(f.grid.Col(), 3);
    EXPECT_EQ(f.grid.Row(), 3);
    QTest::keyClick(&f.grid, Qt::Key(c.Key));
    EXPECT_EQ(f.grid.Col(), c.Col) << c.Key;
    EXPECT_EQ(f.grid.Row(), c.Row) << c.Key;
  }
}

TEST(WorksheetGrid, ProtectedSheetRefusesLockedCells) {
  TGridFixture f;
  TsWorksheet* sheet = f.Sheet();
  const PCell open = sheet->GetCell(4, 4);
  sheet->WriteCellProtection(open, {});
  // Having this element in the set forbids selecting locked cells. The click on a locked cell is
  // therefore ignored, and both grid and sheet stay on the unlocked one.
  sheet->SetProtection({spSelectLockedCells});
  sheet->Protect(true);
  f.source.SelectCell(4, 4);
  EXPECT_FALSE(f.grid.ActiveCellLocked());
  QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.grid.CellRect(2, 2).center());
  EXPECT_EQ(f.grid.Col(), 5);
  EXPECT_EQ(f.grid.Row(), 5);
  EXPECT_EQ(sheet->ActiveCellRow(), 4u);
}

TEST(WorksheetGrid, HidingHeadersKeepsTheSameCells) {
  TGridFixture f;
  f.source.SelectCell(3, 2);
  f.grid.SetShowHeaders(false);
  EXPECT_EQ(f.grid.HeaderLines(), 0);
  // The grid position drops by one in each direction because the header lines are gone, while the
  // sheet's active cell stays the same. Showing them again adds the one back.
  EXPECT_EQ(f.grid.Col(), 2);
  EXPECT_EQ(f.grid.Row(), 3);
  EXPECT_EQ(f.grid.ColCount(), 26);
  EXPECT_FALSE(f.Sheet()->Options().Contains(soShowHeaders));
  f.grid.SetShowHeaders(true);
  EXPECT_EQ(f.grid.Col(), 3);
  EXPECT_EQ(f.grid.Row(), 4);
  EXPECT_EQ(f.Sheet()->ActiveCellRow(), 3u);
}

TEST(WorksheetGrid, WithoutASourceTheGridHasItsOwnWorkbook) {
  TGridFixture f;
  f.grid.SetWorkbookSource(nullptr);
  ASSERT_NE(f.grid.Workbook(), nullptr);
  EXPECT_NE(f.grid.Workbook(), f.source.Workbook());
  // Detaching must also remove the grid from the source's listeners, or the source would go on
  // notifying it.
  EXPECT_EQ(f.source.ListenerCount(), 0);
  f.grid.SetWorkbookSource(&f.source);
  EXPECT_EQ(f.grid.Workbook(), f.source.Workbook());
}

TEST(WorksheetGrid, SourceGoingAwayLeavesTheGridOnItsOwn) {
  testing::TTestGrid grid;
  {
    // The inner block destroys the source while the grid lives on. The grid has to drop its
    // pointer then and fall back to a workbook of its own.
    TsWorkbookSource source;
    grid.SetWorkbookSource(&source);
    EXPECT_EQ(grid.Workbook(), source.Workbook());
  }
  EXPECT_EQ(grid.WorkbookSource(), nullptr);
  EXPECT_NE(grid.Workbook(), nullptr);
}

TEST(WorksheetGrid, FrozenPanesAndHeadersComeFromTheSheet) {
  TGridFixture f;
  auto book = std::make_unique<TsWorkbook>();
  TsWorksheet* sheet = book->AddWorksheet("F");
  sheet->SetFrozenRows(2);
  sheet->SetFrozenCols(1);
  // The options are set before the source adopts the workbook, so the grid has to read them from
  // the sheet when it arrives.
  sheet->SetOptions(sheet->Options() + soHasFrozenPanes - soShowGridLines);
  f.source.AdoptWorkbook(std::move(book));
  EXPECT_EQ(f.grid.FrozenRows(), 2);
  EXPECT_EQ(f.grid.FrozenCols(), 1);
  // Fixed lines are the header plus the frozen ones: 1 + 2 rows and 1 + 1 columns.
  EXPECT_EQ(f.grid.FixedRows(), 3);
  EXPECT_EQ(f.grid.FixedCols(), 2);
  EXPECT_FALSE(f.grid.ShowGridLines());
  f.grid.SetFrozenRows(0);
  f.grid.SetFrozenCols(0);
  // The option goes once neither frozen rows nor frozen columns are left.
  EXPECT_FALSE(f.Sheet()->Options().Contains(soHasFrozenPanes));
  EXPECT_EQ(f.grid.FixedRows(), 1);
}

TEST(WorksheetGrid, StructuralCommandsReachTheSheet) {
  TGridFixture f;
  TsWorksheet* sheet = f.Sheet();
  sheet->WriteNumber(0, 0, 1.0);
  sheet->WriteNumber(1, 0, 2.0);
  // Grid row 1 is sheet row 0, so both numbers move down by one. Deleting grid row 2 then removes
  // the 1.0 and pulls the 2.0 up to sheet row 1.
  f.grid.InsertRow(1);
  EXPECT_EQ(sheet->ReadAsNumberAt(1, 0), 1.0);
  EXPECT_EQ(sheet->ReadAsNumberAt(2, 0), 2.0);
  f.grid.DeleteRow(2);
  EXPECT_EQ(sheet->FindCell(0, 0), nullptr);
  EXPECT_EQ(sheet->ReadAsNumberAt(1, 0), 2.0);
  f.grid.InsertRow(0);  // the header row: ignored
  EXPECT_EQ(sheet->ReadAsNumberAt(1, 0), 2.0);
  f.grid.HideCol(2);
  EXPECT_TRUE(sheet->ColHidden(1));
  // A hidden line keeps its index and gets size 0, so the columns after it are not renumbered.
  EXPECT_EQ(f.grid.ColWidths(2), 0);
  f.grid.ShowCol(2);
  EXPECT_EQ(f.grid.ColWidths(2), f.grid.DefaultColWidth());
  f.grid.HideRow(3);
  EXPECT_EQ(f.grid.RowHeights(3), 0);
  f.grid.ShowRow(3);
  EXPECT_EQ(f.grid.RowHeights(3), f.grid.DefaultRowHeight());
}

TEST(WorksheetGrid, ColumnsMoveByTheirHeaders) {
  TGridFixture f;
  f.Sheet()->WriteTextAt(0, 1, "B");
  f.Sheet()->WriteTextAt(0, 3, "D");
  // Grid row 0 is the header, and both points are taken once since nothing moves until the option
  // is on.
  const QPoint from = f.grid.CellRect(2, 0).center();
  const QPoint to = f.grid.CellRect(4, 0).center();
  QTest::mousePress(f.grid.viewport(), Qt::LeftButton, {}, from);
  QTest::mouseRelease(f.grid.viewport(), Qt::LeftButton, {}, to);
  EXPECT_EQ(f.Sheet()->ReadAsTextAt(0, 1), "B");  // off by default
  f.grid.SetGridOptions(f.grid.GridOptions() + goColMoving);
  QTest::mousePress(f.grid.viewport(), Qt::LeftButton, {}, from);
  QTest::mouseRelease(f.grid.viewport(), Qt::LeftButton, {}, to);
  EXPECT_NE(f.Sheet()->ReadAsTextAt(0, 1), "B");
  // Column B takes the place of D, and the columns between close up to the left.
  EXPECT_EQ(f.Sheet()->ReadAsTextAt(0, 3), "B");
}

TEST(WorksheetGrid, CopyAndPasteKeysGoThroughTheSource) {
  TGridFixture f;
  f.Sheet()->WriteNumber(0, 0, 42.0);
  f.source.SelectCell(0, 0);
  f.Sheet()->SetSelection({{0, 0, 0, 0}});
  QTest::keyClick(&f.grid, Qt::Key_C, Qt::ControlModifier);
  // The grid moves to column 3, row 3, which is sheet row 2, column 2; the paste goes there.
  f.grid.MoveTo(3, 3);
  QTest::keyClick(&f.grid, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f.Sheet()->ReadAsNumberAt(2, 2), 42.0);
}

}  // namespace
}  // namespace celvane
