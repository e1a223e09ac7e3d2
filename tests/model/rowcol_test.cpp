/*
 * Checks the row and column records of a worksheet: sizes and their units, hiding, page breaks,
 * formats, automatic heights, and the placing of drawings over the grid. A row or column without a
 * record uses the sheet's default size, and many tests look at when a record is created, kept or
 * removed. The fixture counts the sheet's change events, so that a test can also tell which calls
 * notify and which do nothing. Calculated sizes are in millimeters, and other units are converted
 * when read or written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model/roDadovedirad.h"

namespace celvane {
namespace {

// The handlers only count, one counter each for rows, columns and cells. A test may replace a
// handler when it needs the arguments as well.
class RowColFixture : public ::testing::Test {
 protected:
  RowColFixture() {
    sheet = book.AddWorksheet("Sheet1");
    sheet->OnChangeRow = [this](TsWorksheet*, uint32_t) { ++rowEvents; };
    sheet->OnChangeCol = [this](TsWorksheet*, uint32_t) { ++colEvents; };
    sheet->OnChangeCell = [this](TsWorksheet*, uint32_t, uint32_t) { ++cellEvents; };
  }
  TsWorkbook book;
  TsWorksheet* sheet;
  int rowEvents = 0;
  int colEvents = 0;
  int cellEvents = 0;
};

TEST_F(RowColFixture, ColumnWidthInUnitsAndDefaults) {
  // The default column is one inch wide, which is 72 points or 25.4 mm.
  EXPECT_NEAR(sheet->GetColWidth(3, suPoints), 72, 1e-4);
  sheet->WriteColWidth(3, 20, suMillimeters, cwtCustom);
  EXPECT_NEAR(sheet->GetColWidth(3, suMillimeters), 20, 1e-5);
  EXPECT_NEAR(sheet->GetColWidth(3, suCentimeters), 2, 1e-5);
  EXPECT_NEAR(sheet->GetColWidth(2, suMillimeters), 25.4, 1e-5);
  EXPECT_EQ(sheet->GetColWidthType(3), cwtCustom);
  EXPECT_EQ(sheet->GetColWidthType(2), cwtDefault);
  EXPECT_EQ(colEvents, 1);
  // A record of default type uses the default size whatever it holds.
  sheet->GetCol(5)->Width = 99;
  EXPECT_NEAR(sheet->GetColWidth(5, suMillimeters), 25.4, 1e-5);
  // NoRowCol stands for no column at all; the call must not create a record under that index.
  sheet->WriteColWidth(NoRowCol, 10, suMillimeters);
  EXPECT_EQ(sheet->FindCol(NoRowCol), nullptr);
}

TEST_F(RowColFixture, DefaultSizesConvert) {
  sheet->WriteDefaultRowHeight(1, suInches);
  EXPECT_NEAR(sheet->ReadDefaultRowHeight(suMillimeters), 25.4, 1e-5);
  sheet->WriteDefaultColWidth(36, suPoints);
  EXPECT_NEAR(sheet->ReadDefaultColWidth(suInches), 0.5, 1e-6);
  EXPECT_NEAR(sheet->GetRowHeight(7, suInches), 1, 1e-6);
  // Changing a default size touches no single row or column, so neither counter moves.
  EXPECT_EQ(rowEvents + colEvents, 0);
}

TEST_F(RowColFixture, HiddenRowsIgnoreHeightChanges) {
  sheet->WriteRowHeight(2, 10, suMillimeters, rhtCustom);
  sheet->HideRow(2);
  // The row is hidden, so this height is ignored and the 10 mm from before come back when it is
  // shown.
  sheet->WriteRowHeight(2, 30, suMillimeters, rhtCustom);
  EXPECT_TRUE(sheet->RowHidden(2));
  EXPECT_NEAR(sheet->GetRowHeight(2, suMillimeters), 10, 1e-5);
  sheet->ShowRow(2);
  EXPECT_FALSE(sheet->RowHidden(2));
  // Showing a row that has no record must neither create one nor notify.
  sheet->ShowRow(8);
  EXPECT_EQ(sheet->FindRow(8), nullptr);
  // The one row event comes from the first height. Hiding and showing row 2 are reported as cell
  // changes instead, one each.
  EXPECT_EQ(rowEvents, 1);
  EXPECT_EQ(cellEvents, 2);
}

TEST_F(RowColFixture, HidingAColumnTwiceNotifiesOnce) {
  std::vector<std::pair<uint32_t, uint32_t>> changes;
  // Takes the place of the fixture's counter to record the positions. A hidden column is reported
  // as row 0 of that column, and the second call changes nothing and so adds no entry.
  sheet->OnChangeCell = [&](TsWorksheet*, uint32_t r, uint32_t c) { changes.push_back({r, c}); };
  sheet->HideCol(4);
  sheet->HideCol(4);
  EXPECT_TRUE(sheet->ColHidden(4));
  EXPECT_FALSE(sheet->ColHidden(3));
  EXPECT_EQ(changes, (decltype(changes){{0, 4}}));
}

TEST_F(RowColFixture, PageBreaksAndRecordCleanup) {
  sheet->AddPageBreakToCol(2);
  sheet->AddPageBreakToCol(3);
  // The custom width gives the record of column 3 a reason to stay once its page break is gone.
  // The record of column 2 held nothing else and is removed.
  sheet->WriteColWidth(3, 30, suMillimeters);
  EXPECT_TRUE(sheet->IsPageBreakCol(2));
  sheet->RemovePageBreakFromCol(2);
  sheet->RemovePageBreakFromCol(3);
  EXPECT_EQ(sheet->FindCol(2), nullptr);
  ASSERT_NE(sheet->FindCol(3), nullptr);
  EXPECT_FALSE(sheet->IsPageBreakCol(3));
  sheet->AddPageBreakToRow(1);
  EXPECT_TRUE(sheet->IsPageBreakRow(1));
  sheet->RemovePageBreakFromRow(1);
  EXPECT_EQ(sheet->FindRow(1), nullptr);
  sheet->RemovePageBreakFromRow(9);
  // Two breaks added, one width written and two breaks removed make five. For rows it is one break
  // added and one removed, as row 9 had none.
  EXPECT_EQ(colEvents, 5);
  EXPECT_EQ(rowEvents, 2);
}

TEST_F(RowColFixture, RecordInfoAndFormatQueries) {
  TRow info;
  info.Row = 77;  // not copied
  info.Height = 12;
  info.RowHeightType = rhtCustom;
  info.FormatIndex = 2;
  info.Options = TsColRowOptions{croPageBreak};
  // Copies height, type, format and options into the record of row 4; the row number in info is
  // ignored.
  sheet->WriteRowInfo(4, info);
  const TRow* row = sheet->FindRow(4);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Row, 4u);
  EXPECT_EQ(row->Height, 12.0f);
  EXPECT_EQ(sheet->GetRowFormatIndex(4), 2);
  EXPECT_EQ(sheet->GetRowFormatIndex(NoRowCol), 0);
  EXPECT_TRUE(sheet->HasRowFormats());
  EXPECT_FALSE(sheet->HasColFormats());
  EXPECT_FALSE(TsWorksheet::IsDefaultRow(row));
  EXPECT_TRUE(TsWorksheet::IsDefaultRow(nullptr));
  EXPECT_TRUE(TsWorksheet::IsDefaultCol(sheet->GetCol(1)));
  sheet->WriteColFormatIndex(NoRowCol, 3);
  // The one record is the one GetCol created two lines before. Writing a format to NoRowCol added
  // nothing.
  EXPECT_EQ(sheet->Cols().Count(), 1);
  EXPECT_EQ(sheet->FindFirstCol()->Col, 1u);
}

TEST_F(RowColFixture, RowAndColumnFonts) {
  TsCellFormat fmt;
  fmt.SetFont(book.AddFont("Courier", 14, {}, 0));
  sheet->WriteRowFormatIndex(0, book.AddCellFormat(fmt));
  EXPECT_EQ(sheet->ReadRowFont(sheet->FindRow(0))->FontName, "Courier");
  EXPECT_EQ(sheet->ReadRowFont(nullptr), book.GetDefaultFont());
  // An index without a font must lead to the default font, not to a read past the end of the list.
  fmt.SetFont(99);  // outside the font list
  sheet->WriteColFormatIndex(0, book.AddCellFormat(fmt));
  EXPECT_EQ(sheet->ReadColFont(sheet->FindCol(0)), book.GetDefaultFont());
}

TEST_F(RowColFixture, AutomaticRowHeightIsTheLargestFont) {
  TsCellFormat big;
  big.SetFont(book.AddFont("Arial", 14, {}, 0));
  sheet->GetCell(3, 0);
  sheet->GetCell(3, 2)->FormatIndex = book.AddCellFormat(big);
  // Row 3 has one cell in the default font and one in 14 points. The larger decides: 14 * 25.4 /
  // 72 is about 4.94 mm.
  EXPECT_NEAR(sheet->CalcAutoRowHeight(3), 14 * 25.4 / 72, 1e-5);
  // A row without cells has no automatic height, and the 0 makes CalcRowHeight fall back to the
  // default.
  EXPECT_EQ(sheet->CalcAutoRowHeight(4), 0);
  EXPECT_NEAR(sheet->CalcRowHeight(4), sheet->ReadDefaultRowHeight(suMillimeters), 1e-6);
  sheet->WriteRowHeight(3, 30, suMillimeters, rhtCustom);
  EXPECT_NEAR(sheet->CalcRowHeight(3), 30, 1e-5);
}

// Every row of the first ARows as the image grid sizes it (listed, or else of
// the default height) must be as CalcRowHeight gives it; the listed rows.
std::vector<uint32_t> ImageGridRows(const TsWorksheet& ASheet, uint32_t ARows) {
  const TsGridSizes grid = ASheet.GetImageGrid();
  std::vector<uint32_t> listed;
  for (const TsGridLineSize& line : grid.Rows.Lines) listed.push_back(line.Index);
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  // In a sorted list equal indexes are neighbours, so this proves that no row is listed twice.
  EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end());
  for (uint32_t r = 0; r < ARows; ++r) {
    double size = grid.Rows.DefaultSize;
    for (const TsGridLineSize& line : grid.Rows.Lines)
      if (line.Index == r) size = line.Size;
    EXPECT_FLOAT_EQ(static_cast<float>(size), ASheet.CalcRowHeight(r)) << "row " << r;
  }
  return listed;
}

// The grid is taken in one pass over the cells; over their keys alone while
// every format's font has one size; over the rows with a record alone while
// that font also fits into the default height.
TEST_F(RowColFixture, ImageGridSizesEveryRowAsCalcRowHeight) {
  TsCellFormat bold, big, huge;
  bold.SetFont(book.AddFont("Arial", 10, {fssBold}, 0));
  big.SetFont(book.AddFont("Arial", 14, {}, 0));
  huge.SetFont(book.AddFont("Arial", 20, {}, 0));
  const int32_t boldFormat = book.AddCellFormat(bold);
  sheet->GetCell(0, 3);
  sheet->GetCell(2, 1)->FormatIndex = boldFormat;
  sheet->WriteRowHeight(5, 3, suMillimeters, rhtCustom);  // a custom height wins over the fonts
  sheet->GetCell(5, 0);
  sheet->WriteRowHeight(7, 12, suMillimeters, rhtCustom);  // a record without cells
  sheet->WriteRowHeight(9, 2, suMillimeters, rhtAuto);     // lower than its cell's font
  sheet->GetCell(9, 2);
  sheet->GetCell(12, 0);
  sheet->GetCell(12, 9);
  // Only rows with a record are listed. Rows 0, 2 and 12 have cells, but their fonts fit into the
  // default height.
  EXPECT_EQ(ImageGridRows(*sheet, 16), (std::vector<uint32_t>{5, 7, 9}));

  sheet->GetCell(2, 4)->FormatIndex = book.AddCellFormat(big);
  sheet->GetCell(12, 4)->FormatIndex = book.AddCellFormat(huge);  // the larger of three fonts
  sheet->GetCell(5, 4)->FormatIndex = sheet->GetCell(12, 4)->FormatIndex;
  // With several font sizes in use each row with cells is listed, even row 0, whose height is
  // still the default one.
  EXPECT_EQ(ImageGridRows(*sheet, 16), (std::vector<uint32_t>{0, 2, 5, 7, 9, 12}));
  // Row 12 is the last entry, and the 20 point cell among its three decides the height, about 7.06
  // mm.
  EXPECT_NEAR(sheet->GetImageGrid().Rows.Lines.back().Size, 20 * 25.4 / 72, 1e-5);

  // One font for every format, higher than the default row.
  TsWorkbook tall;
  // All formats share one font size again, but 24 points do not fit into the default height. Rows
  // 1 and 4 are therefore listed because of their cells, and row 6 because of its record.
  tall.SetDefaultFont("Arial", 24);
  TsWorksheet* tallSheet = tall.AddWorksheet("Tall");
  tallSheet->GetCell(1, 1);
  tallSheet->GetCell(4, 0);
  tallSheet->GetCell(4, 7);
  tallSheet->WriteRowHeight(6, 3, suMillimeters, rhtCustom);
  EXPECT_EQ(ImageGridRows(*tallSheet, 8), (std::vector<uint32_t>{1, 4, 6}));
}

TEST_F(RowColFixture, CellCountInRowCountsCellsAndColumnRecords) {
  sheet->GetCell(2, 0);
  sheet->GetCell(2, 3);
  sheet->GetCol(3);
  sheet->GetCol(5);
  // Cells lie in columns 0 and 3 and records in columns 3 and 5. Column 3 counts once, so the
  // result is 3.
  EXPECT_EQ(sheet->GetCellCountInRow(2), 3u);
  EXPECT_EQ(sheet->GetCellCountInRow(7), 2u);
  // A row counts as empty when it has no cells, even though the two column records give it a cell
  // count of 2.
  EXPECT_TRUE(sheet->IsEmptyRow(7));
  EXPECT_FALSE(sheet->IsEmptyRow(2));
}

TEST_F(RowColFixture, DrawingExtentInDefaultSizes) {
  const double w = sheet->ReadDefaultColWidth(suMillimeters);
  const double h = sheet->ReadDefaultRowHeight(suMillimeters);
  uint32_t row = 0, col = 0, row2, col2;
  double rowOff2, colOff2, x, y;
  // Column 0 takes one width, and the remaining half ends in column 1. In the same way 2.5 heights
  // end halfway into row 2.
  sheet->CalcDrawingExtent(1.5 * w, 2.5 * h, row, col, row2, col2, 0, 0, rowOff2, colOff2, x, y);
  EXPECT_EQ(col2, 1u);
  EXPECT_NEAR(colOff2, 0.5 * w, 1e-4);
  EXPECT_EQ(row2, 2u);
  EXPECT_NEAR(rowOff2, 0.5 * h, 1e-4);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // Anchored further in, behind a wider column, with offsets.
  sheet->WriteColWidth(1, static_cast<float>(2 * w), suMillimeters);
  row = 3;
  col = 2;
  sheet->CalcDrawingExtent(w, h, row, col, row2, col2, 1, 2, rowOff2, colOff2, x, y);
  // The anchor column 2 lies behind one default column and one of double width, so x is w + 2w
  // plus the offset of 2. The row offset of 1 comes before the column offset in the arguments.
  EXPECT_NEAR(x, 3 * w + 2, 1e-4);
  EXPECT_NEAR(y, 3 * h + 1, 1e-4);
  EXPECT_EQ(col2, 3u);
  // Starting 2 mm into column 2, a drawing as wide as the column reaches 2 mm into the next one.
  EXPECT_NEAR(colOff2, 2, 1e-4);
  EXPECT_EQ(row2, 4u);
  EXPECT_NEAR(rowOff2, 1, 1e-4);
}

// With sizes of zero no number of columns adds up to 10 mm. The calculation must stop at the
// anchor cell instead of looking for an end it can never reach.
TEST_F(RowColFixture, DrawingExtentEndsWhenNoColumnHasAWidth) {
  sheet->WriteDefaultColWidth(0, suMillimeters);
  sheet->WriteDefaultRowHeight(0, suMillimeters);
  uint32_t row = 0, col = 0, row2, col2;
  double rowOff2, colOff2, x, y;
  sheet->CalcDrawingExtent(10, 10, row, col, row2, col2, 0, 0, rowOff2, colOff2, x, y);
  EXPECT_EQ(col2, 0u);
  EXPECT_EQ(row2, 0u);
}

TEST_F(RowColFixture, DrawingExtentOfAHugeDrawingIsCountedNotWalked) {
  const double h = sheet->ReadDefaultRowHeight(suMillimeters);
  sheet->WriteRowHeight(1, static_cast<float>(3 * h), suMillimeters);
  uint32_t row = 0, col = 0, row2, col2;
  double rowOff2, colOff2, x, y;
  // Row 1 is three rows high, so 1e6 default rows plus a half end in row 1e6 - 2 + 1.
  sheet->CalcDrawingExtent(1, (1e6 + 0.5) * h, row, col, row2, col2, 0, 0, rowOff2, colOff2, x, y);
  // Rows 0 to 999997 together measure 999998 default heights plus the two extra ones of row 1,
  // which is 1e6. The remaining half lies in row 999998.
  EXPECT_EQ(row2, 999998u);
  EXPECT_NEAR(rowOff2, 0.5 * h, 1e-3);
  // Past the last row the walk stops at the sheet's end instead of wrapping.
  sheet->CalcDrawingExtent(1, 1e300, row, col, row2, col2, 0, 0, rowOff2, colOff2, x, y);
  EXPECT_EQ(row2, UINT32_MAX);
}

// Format, font and number format indexes mean something only within their own workbook. Copying to
// another one has to find or add equal entries there and store the new index.
TEST(RowColCopy, CopyRowMapsTheFormatIntoAnotherWorkbook) {
  TsWorkbook src;
  TsWorksheet* from = src.AddWorksheet("A");
  TsCellFormat fmt;
  fmt.SetFont(src.AddFont("Times", 12, {fssBold}, 0x0000FF));
  fmt.NumberFormatIndex = src.AddNumberFormat("0.000");
  fmt.UsedFormattingFields.Include(uffNumberFormat);
  TRow info;
  info.Height = 9;
  info.RowHeightType = rhtCustom;
  info.FormatIndex = src.AddCellFormat(fmt);
  from->WriteRowInfo(2, info);

  TsWorkbook dst;
  TsWorksheet* to = dst.AddWorksheet("B");
  to->CopyRow(2, 5, from);
  const TRow* copied = to->FindRow(5);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->Height, 9.0f);
  const TsCellFormat* got = dst.GetPointerToCellFormat(copied->FormatIndex);
  // Index 0 would mean that the row fell back to the default format, so the copy must have got an
  // entry of its own.
  EXPECT_NE(copied->FormatIndex, 0);
  EXPECT_EQ(dst.GetFont(got->FontIndex)->FontName, "Times");
  EXPECT_EQ(dst.GetNumberFormat(got->NumberFormatIndex)->GetNumFormatStr(), "0.000");
  // Within one workbook the index is simply taken over.
  from->CopyRow(2, 7);
  EXPECT_EQ(from->FindRow(7)->FormatIndex, info.FormatIndex);
  // Row 40 has no record in the source, so the target gets none either.
  to->CopyRow(40, 41, from);
  EXPECT_EQ(to->FindRow(41), nullptr);
}

}  // namespace
}  // namespace celvane
