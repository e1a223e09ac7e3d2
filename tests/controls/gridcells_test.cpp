/*
 * Exercises the rules for painting a cell: how its text is shortened or spreads over neighbours,
 * which border style wins on a shared edge, and how pens, fill patterns and colours are chosen.
 * CellsTest supplies a workbook, a sheet and a text measure of seven pixels a character, so
 * expected widths can be worked out by counting characters. The overflow span and the pen, pattern
 * and tint rules are tested with plain values and need no workbook.
 */
#include <gtest/gtest.h>

#include "controls/dozGridCells.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

// The sheet is created from the book by its initialiser, so book has to be declared before it.
struct CellsTest : ::testing::Test {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  // Seven pixels a character.
  TsMeasureText measure = [](std::string_view AText) { return static_cast<int32_t>(AText.size()) * 7; };
  // The cell's text is read again on each call, so a change of value, format or decimal separator
  // shows in the next result.
  std::string Fit(const TCell* ACell, int32_t AAvailable) {
    return FitCellText(sheet, ACell, sheet->ReadAsText(ACell), AAvailable, measure);
  }
};

TEST_F(CellsTest, GeneralNumbersLoseDecimalsThenTurnToExponentsThenHashes) {
  const PCell cell = sheet->WriteNumber(0, 0, 1234.5678);
  const struct {
    int32_t Available;
    const char* Shown;
  } cases[] = {{63, "1234.5678"}, {56, "1234.568"}, {49, "1234.57"}, {42, "1234.6"},
               {28, "1235"},      {27, "###"},      {7, ""}};
  // The full text has nine characters and needs 63 pixels. At 56 there is room for eight, so one
  // decimal is rounded away; at 28 the four digits of 1235 just fit; at 27 not even these do, and
  // hashes take over.
  for (const auto& c : cases) EXPECT_EQ(Fit(cell, c.Available), c.Shown) << c.Available;

  const PCell big = sheet->WriteNumber(1, 0, 123456789.25);
  // Without decimals the nine digits need 63 pixels. At 56 they no longer fit, so the exponent
  // form with eight characters is used, and it loses its own decimals as the width shrinks.
  EXPECT_EQ(Fit(big, 63), "123456789");
  EXPECT_EQ(Fit(big, 56), "1.23E+08");
  EXPECT_EQ(Fit(big, 49), "1.2E+08");
  EXPECT_EQ(Fit(big, 35), "1E+08");
  book.FormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(Fit(big, 56), "1,23E+08");
}

TEST_F(CellsTest, FormattedNumbersDatesAndTexts) {
  const PCell fixed = sheet->WriteNumberWithFormat(0, 0, 1234.5678, nfFixed, 2);
  EXPECT_EQ(sheet->ReadAsText(fixed), "1234.57");
  // A fixed format does not give up decimals: 1234.57 needs 49 pixels, so 42 already leads to
  // hashes. The run of hashes stays narrower than the width: five take 35 of 42 pixels, and the
  // date below gets four in 35.
  EXPECT_EQ(Fit(fixed, 42), "#####");
  const PCell date = sheet->WriteDateTimeWithFormat(1, 0, 45000.0, nfShortDate);
  EXPECT_EQ(Fit(date, 35), "####");
  const PCell text = sheet->WriteTextAt(2, 0, "a long text that never fits");
  // Text is returned whole even when far too wide; hashes are for numbers and dates.
  EXPECT_EQ(Fit(text, 7), "a long text that never fits");
}

TEST_F(CellsTest, TextOverflowsOnlyWhenUnwrappedAndHorizontal) {
  const PCell text = sheet->WriteTextAt(0, 0, "long");
  EXPECT_TRUE(CanOverflow(sheet, text));
  EXPECT_FALSE(CanOverflow(sheet, sheet->WriteNumber(1, 0, 1.0)));
  sheet->WriteWordwrap(text, true);
  EXPECT_FALSE(CanOverflow(sheet, text));
  const PCell rotated = sheet->WriteTextAt(2, 0, "up");
  sheet->WriteTextRotation(rotated, rt90DegreeClockwiseRotation);
  EXPECT_FALSE(CanOverflow(sheet, rotated));
}

TEST(OverflowSpan, SpreadsOverEmptyNeighboursByAlignment) {
  // Columns 1..9 of 50 pixels; column 5 is the cell, column 8 is occupied.
  TsOverflowColumns cols{2, 9, [](int32_t c) { return c == 8; }, [](int32_t) { return 50; }};
  // Width is the width of the text. First and Last are the columns it covers, Left and Right the
  // pixel edges of that span.
  struct Case {
    TsHorAlignment Align;
    int32_t Width;
    int32_t First, Last, Left, Right;
    bool Result;
  } cases[] = {
      {haLeft, 40, 5, 5, 250, 300, false},  // fits
      {haLeft, 120, 5, 7, 250, 400, true},  // over 6 and 7
      {haLeft, 500, 5, 7, 250, 400, true},  // stops before the occupied column 8
      {haDefault, 60, 5, 6, 250, 350, true}, {haRight, 120, 3, 5, 150, 300, true},
      {haRight, 500, 2, 5, 100, 300, true},  // not into the frozen part before column 2
      {haCenter, 150, 4, 6, 200, 350, true},
  };
  for (const Case& c : cases) {
    // left and right go in as the cell's own edges and come back widened. Left-aligned text of 120
    // pixels must reach 370: column 6 ends at 350, so column 7 is taken too, up to 400. Centred
    // text of 150 exceeds the cell by 100, 50 on each side, which takes one column each way.
    int32_t first = 0, last = 0, left = 250, right = 300;
    EXPECT_EQ(OverflowSpan(5, c.Width, c.Align, cols, first, last, left, right), c.Result) << c.Width;
    EXPECT_EQ(first, c.First) << int(c.Align) << " " << c.Width;
    EXPECT_EQ(last, c.Last) << int(c.Align) << " " << c.Width;
    EXPECT_EQ(left, c.Left);
    EXPECT_EQ(right, c.Right);
  }
  // A neighbour that holds something (even an empty text) blocks at once, yet the step counts as tried.
  TsOverflowColumns blocked{2, 9, [](int32_t c) { return c == 6; }, [](int32_t) { return 50; }};
  int32_t first = 0, last = 0, left = 250, right = 300;
  EXPECT_TRUE(OverflowSpan(5, 120, haLeft, blocked, first, last, left, right));
  EXPECT_EQ(last, 5);
}

TEST_F(CellsTest, BorderBetweenTwoCellsTakesTheUpperOrLeftStyle) {
  const PCell upper = sheet->GetCell(0, 0);
  const PCell lower = sheet->GetCell(1, 0);
  const PCell right = sheet->GetCell(0, 1);
  TsCellFormat f;
  f.UsedFormattingFields = {uffBorder};
  // The thick sides of the upper cell meet the dashed sides of its two neighbours, so both shared
  // edges have two candidates and the line style tells which one won.
  f.SetBorders({cbSouth, cbEast}, 0x0000FF, lsThick);
  sheet->WriteCellFormat(upper, book.AddCellFormat(f));
  f.SetBorders({cbNorth, cbWest}, 0x00FF00, lsDashed);
  sheet->WriteCellFormat(lower, book.AddCellFormat(f));
  sheet->WriteCellFormat(right, book.AddCellFormat(f));

  TsCellBorderStyle s;
  // The last two numbers are a step in columns and in rows: 0, -1 looks north and -1, 0 looks
  // west.
  ASSERT_TRUE(GetCellBorderStyle(sheet, 1, 0, 0, -1, s));  // the lower cell's north side
  EXPECT_EQ(s.LineStyle, lsThick);
  ASSERT_TRUE(GetCellBorderStyle(sheet, 0, 0, 0, 1, s));  // the upper cell's south side
  EXPECT_EQ(s.LineStyle, lsThick);
  ASSERT_TRUE(GetCellBorderStyle(sheet, 0, 1, -1, 0, s));  // west of the right cell
  EXPECT_EQ(s.LineStyle, lsThick);
  EXPECT_EQ(s.Color, 0x0000FFu);
  // Column 0 has no neighbour to its left, so the cell's own dashed style is used.
  ASSERT_TRUE(GetCellBorderStyle(sheet, 1, 0, -1, 0, s));  // only the cell itself has it
  EXPECT_EQ(s.LineStyle, lsDashed);
  EXPECT_FALSE(GetCellBorderStyle(sheet, 5, 5, 1, 0, s));
  // A diagonal step names no single edge and is refused with an exception.
  EXPECT_THROW(GetCellBorderStyle(sheet, 0, 0, 1, 1, s), Exception);
}

TEST_F(CellsTest, MergedRangesHaveOnlyOuterBordersOfTheirBase) {
  sheet->MergeCells(0, 0, 1, 1);
  TsCellFormat f;
  f.UsedFormattingFields = {uffBorder};
  f.SetBorders({cbNorth, cbSouth, cbEast, cbWest}, 0, lsMedium);
  // The format goes to the base cell alone, so the outer edges at row 1 and column 1 must be
  // looked up through the merged range.
  sheet->WriteCellFormat(sheet->GetCell(0, 0), book.AddCellFormat(f));
  TsCellBorderStyle s;
  EXPECT_FALSE(GetCellBorderStyle(sheet, 0, 0, 0, 1, s));  // inside the range
  EXPECT_FALSE(GetCellBorderStyle(sheet, 0, 0, 1, 0, s));
  ASSERT_TRUE(GetCellBorderStyle(sheet, 1, 1, 0, 1, s));  // the range's bottom edge below its last cell
  EXPECT_EQ(s.LineStyle, lsMedium);
  ASSERT_TRUE(GetCellBorderStyle(sheet, 1, 2, -1, 0, s));  // seen from the neighbour on the right
  EXPECT_EQ(s.LineStyle, lsMedium);
}

TEST(GridPaintRules, PensPatternsTintAndMarker) {
  EXPECT_TRUE(BorderPenOf(lsDouble).Double);
  EXPECT_EQ(BorderPenOf(lsThick).Width, 3);
  EXPECT_EQ(BorderPenOf(lsHair).Style, TsPenStyle::Dot);
  EXPECT_EQ(BorderPenOf(lsMediumDashDotDot).Style, TsPenStyle::DashDotDot);

  const TsFillBits gray50 = FillPatternBits(fsGray50);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(gray50.Fg[y][x], (x + y) % 2 == 0) << x << "," << y;
  const TsFillBits gray6 = FillPatternBits(fsGray6);
  EXPECT_EQ(gray6.Width, 8);
  // Fg is indexed by row first, then by column.
  EXPECT_TRUE(gray6.Fg[2][4]);
  EXPECT_FALSE(FillPatternBits(fsThickHatchDiag).Fg[0][2]);

  // Each colour byte moves 16 towards the middle: 0xFF becomes 0xEF and 0x00 becomes 0x10. The
  // direction changes between 0x7F, which rises to 0x8F, and 0x80, which falls to 0x70.
  EXPECT_EQ(TintSelected(0xFFFFFF), 0xEFEFEFu);
  EXPECT_EQ(TintSelected(0x000000), 0x101010u);
  EXPECT_EQ(TintSelected(0x80FF7F), 0x70EF8Fu);
  EXPECT_EQ(CommentMarkerSize(96), 7);
  EXPECT_EQ(CommentMarkerSize(192), 14);

  int32_t dx = 0, dy = 0;
  DoubleDiagonalOffsets(100, 100, dx, dy);
  EXPECT_EQ(dx, 1);  // 1/sin(45) rounds to 1
  DoubleDiagonalOffsets(20, 100, dx, dy);
  // The diagonal of a 20 by 100 cell is about 102 long, and 102 / 20 rounds to 5.
  EXPECT_EQ(dy, 5);
}

TEST_F(CellsTest, NumberFormatSectionColours) {
  const PCell cell = sheet->WriteNumberWithFormatString(0, 0, -5.0, nfCustom, "0;[Red]-0;[Blue]0");
  TsColor color = 0;
  ASSERT_TRUE(NumberFormatColor(sheet, cell, color));
  // Colours keep red in the lowest byte, so [Red] is 0x0000FF and [Blue] is 0xFF0000.
  EXPECT_EQ(color, 0x0000FFu);
  sheet->WriteNumber(cell, 0.0);
  ASSERT_TRUE(NumberFormatColor(sheet, cell, color));
  EXPECT_EQ(color, 0xFF0000u);
  sheet->WriteNumber(cell, 3.0);
  // The value 3 uses the first section, which names no colour, so the function reports false.
  EXPECT_FALSE(NumberFormatColor(sheet, cell, color));
}

}  // namespace
}  // namespace celvane
