/*
 * Tests the arithmetic beneath the grid: a table that stores only sizes differing from a default
 * and derives offsets and hit tests from them, and the conversions between sheet lengths and
 * zoomed pixels.
 */
#include <gtest/gtest.h>

#include "controls/dozGridGeometry.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

TEST(AxisSizes, AMillionRowsWithThreeHeightsKeepThreeEntries) {
  TsAxisSizes rows;
  rows.SetCount(1048577);
  rows.SetDefaultSize(20);
  rows.SetSize(10, 50);
  rows.SetSize(500000, 0);  // hidden
  rows.SetSize(1048576, 35);
  EXPECT_EQ(rows.CustomCount(), 3);
  EXPECT_EQ(rows.Size(9), 20);
  EXPECT_EQ(rows.Size(10), 50);
  EXPECT_EQ(rows.Offset(10), 200);
  EXPECT_EQ(rows.Offset(11), 250);
  // Row 10 adds 50 - 20 = 30 pixels and the hidden row takes away 20.
  EXPECT_EQ(rows.Offset(500001), 500001 * 20 + 30 - 20);
  EXPECT_EQ(rows.Total(), int64_t(1048577) * 20 + 30 - 20 + 15);
  // Hit tests agree with the offsets, and a hidden row is never hit.
  for (int32_t i : {0, 9, 10, 11, 499999, 500001, 1048575, 1048576}) {
    // The first and the last pixel of a row must both lead back to it.
    EXPECT_EQ(rows.IndexAt(rows.Offset(i)), i) << i;
    EXPECT_EQ(rows.IndexAt(rows.Offset(i) + rows.Size(i) - 1), i) << i;
  }
  // A hidden row has no height and shares its offset with the next row, which takes the hit.
  EXPECT_EQ(rows.IndexAt(rows.Offset(500000)), 500001);
  // A position past the end gives the count, which is no valid index.
  EXPECT_EQ(rows.IndexAt(rows.Total()), rows.Count());
}

TEST(AxisSizes, DefaultSizesDropEntriesAndCountsTruncate) {
  TsAxisSizes cols;
  cols.SetCount(30);
  cols.SetDefaultSize(64);
  cols.SetSize(3, 100);
  cols.SetSize(20, 10);
  // Setting a size back to the default removes its entry.
  cols.SetSize(3, 64);
  EXPECT_EQ(cols.CustomCount(), 1);
  cols.SetCount(10);
  EXPECT_EQ(cols.CustomCount(), 0);
  cols.SetSize(12, 5);  // beyond the count
  EXPECT_EQ(cols.CustomCount(), 0);
  cols.SetSize(4, 80);
  cols.SetDefaultSize(80);  // the entry now equals the default
  EXPECT_EQ(cols.CustomCount(), 0);
  cols.SetSize(2, 10);
  cols.SetSize(6, 10);
  // Entries from index 5 on are dropped, so column 6 loses its width and column 2 keeps it.
  cols.ResetSizes(5);
  EXPECT_EQ(cols.CustomCount(), 1);
  EXPECT_EQ(cols.Offset(3), 160 + 10);
}

TEST(GridSizes, ZoomRoundTripsAndUnitConversions) {
  TsWorkbook book;  // millimetres
  const double width = book.ConvertUnits(72, suPoints, suMillimeters);
  EXPECT_EQ(SheetSizeToPixels(&book, width, 1.0, 96), 96);
  EXPECT_EQ(SheetSizeToPixels(&book, width, 1.5, 96), 144);
  EXPECT_EQ(SheetSizeToPixels(&book, book.ConvertUnits(15, suPoints, suMillimeters), 1.0, 96), 20);
  // A size is zoomed from its zoom-1 pixels, so going back to 1.0 gives them exactly.
  for (double pts : {11.0, 12.75, 13.3, 55.1})
    for (double zoom : {0.75, 1.5, 2.0}) {
      const double mm = book.ConvertUnits(pts, suPoints, suMillimeters);
      const int32_t at1 = SheetSizeToPixels(&book, mm, 1.0, 96);
      // 11 points are 14.67 pixels, rounded to 15, and zoom 2 gives 30. Zooming before rounding
      // would give 29.
      EXPECT_EQ(SheetSizeToPixels(&book, mm, zoom, 96), ZoomedPixels(at1, zoom));
    }
  EXPECT_NEAR(PixelsToSheetSize(&book, 144, 1.5, 96), width, 1e-9);
  EXPECT_EQ(SheetLengthToPixels(&book, 25.4, 96), 96);
}

}  // namespace
}  // namespace celvane
