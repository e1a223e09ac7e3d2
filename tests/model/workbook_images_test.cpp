/*
 * Checks how a workbook keeps embedded pictures, places them on sheets, owns charts and supplies
 * fonts to HTML parsing. The picture tests share a fixture that embeds one picture in a book with
 * two sheets; records and positions are then tested on the second sheet, whose column 1 and row 0
 * have sizes of their own. Positions go both ways: from absolute millimetres to a cell plus
 * offsets, and from an image record to the cells it covers. The chart and font tests build their
 * own books and check that indices stay consistent as items are added and removed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/html/dozHTMLUtils.h"
#include "model/roDadovedirad.h"
#include "tests/support/TinyPNG.h"

namespace celvane {
namespace {

using testing::TinyPNG;

constexpr double kDefaultColWidth = 25.4;             // 72 pt in mm
constexpr double kDefaultRowHeight = 15 * 25.4 / 72;  // 15 pt in mm
constexpr double kTol = 1e-4;

// Column 1 is 10 mm wide and row 0 is 10 mm high; everything else has the
// default size.
class SheetImages : public ::testing::Test {
 protected:
  // The picture is stored in the book, not on a sheet, so placing it later takes only the index
  // kept in Pic. Its natural size is 25.4 x 12.7 mm, on which the scale and extent numbers below
  // rest.
  void SetUp() override {
    Sheet1 = Book.AddWorksheet("One");
    Sheet2 = Book.AddWorksheet("Two");
    Sheet2->WriteColWidth(1, 10, suMillimeters);
    Sheet2->WriteRowHeight(0, 10, suMillimeters);
    TMemoryStream png(TinyPNG());
    Pic = Book.AddEmbeddedObj(png, "media/pic.png");
  }

  TsWorkbook Book;
  TsWorksheet* Sheet1 = nullptr;
  TsWorksheet* Sheet2 = nullptr;
  int32_t Pic = -1;
};

TEST_F(SheetImages, EmbeddedObjectsGetWorkbookUnitsAndRejectUnknownData) {
  ASSERT_EQ(Pic, 0);
  EXPECT_NEAR(Book.GetEmbeddedObj(Pic)->ImageWidth(), 25.4, kTol);
  EXPECT_NEAR(Book.GetEmbeddedObj(Pic)->ImageHeight(), 12.7, kTol);
  EXPECT_EQ(Book.FindEmbeddedObj("media/pic.png"), 0);
  // The lookup by name is case-sensitive, and a miss gives -1 instead of an exception.
  EXPECT_EQ(Book.FindEmbeddedObj("media/PIC.png"), -1);
  EXPECT_THROW(Book.GetEmbeddedObj(1), EListError);

  // Unknown data is reported softly: the call returns -1 and logs a message, and the count stays
  // at 1. An index out of range, as above, throws instead.
  TMemoryStream junk("not a picture");
  EXPECT_EQ(Book.AddEmbeddedObj(junk, "junk.bin"), -1);
  EXPECT_EQ(Book.GetEmbeddedObjCount(), 1);
  ASSERT_EQ(Book.ErrorMsgList().Count(), 1);
  EXPECT_EQ(Book.ErrorMsgList()[0], "Image format not supported.");

  TsWorkbook points;
  // The units are set before the picture is added, so its size is expressed in points: 25.4 mm is
  // 72 pt and 12.7 mm is 36 pt.
  points.SetUnits(suPoints);
  TMemoryStream png(TinyPNG());
  ASSERT_EQ(points.AddEmbeddedObj(png, "p.png"), 0);
  EXPECT_NEAR(points.GetEmbeddedObj(0)->ImageWidth(), 72, kTol);
  EXPECT_NEAR(points.GetEmbeddedObj(0)->ImageHeight(), 36, kTol);

  Book.RemoveAllData();
  EXPECT_EQ(Book.GetEmbeddedObjCount(), 0);
}

// The first sheet stays empty throughout, so a check that stopped at the first sheet would miss
// the image.
TEST_F(SheetImages, ImageRecordsOnTheSecondSheetCount) {
  EXPECT_FALSE(Book.HasEmbeddedSheetImages());
  EXPECT_EQ(Sheet2->WriteImage(3, 4, Pic, 1.5, 2.5, 2, 3, 45), 0);
  EXPECT_TRUE(Book.HasEmbeddedSheetImages());
  const TsImage image = Sheet2->GetImage(0);
  EXPECT_EQ(image.Row, 3u);
  EXPECT_EQ(image.Col, 4u);
  EXPECT_EQ(image.Index, Pic);
  EXPECT_DOUBLE_EQ(image.OffsetX, 1.5);
  EXPECT_DOUBLE_EQ(image.ScaleY, 3);
  EXPECT_DOUBLE_EQ(image.Rotation, 45);
  EXPECT_EQ(Sheet2->GetPointerToImage(0), Sheet2->Images().GetPointerToImage(0));
  EXPECT_THROW(Sheet2->GetImage(1), EListError);
  Sheet2->RemoveImage(0);
  EXPECT_EQ(Sheet2->GetImageCount(), 0);
  EXPECT_FALSE(Book.HasEmbeddedSheetImages());
}

TEST_F(SheetImages, AbsolutePositionsFindTheirCellFromTheSheetSizes) {
  // Rows 3 and 4 have no record but cells: a row of the 10 pt default font
  // keeps the default height, one of a 30 pt font is 30 pt high.
  Sheet2->AddCell(3, 0);
  Sheet2->WriteFont(Sheet2->AddCell(4, 1), "Arial", 30, {}, 0);
  const double thirtyPoints = 30 * 25.4 / 72;
  // These are the leading edges of the lines they name: column 2 starts at 25.4 + 10 = 35.4 mm,
  // row 2 at 10 + 5.29 = 15.29 mm.
  const double col2 = kDefaultColWidth + 10;
  const double row2 = 10 + kDefaultRowHeight;
  const double row3 = row2 + kDefaultRowHeight;
  // The expected offsets are what remains after subtracting whole lines. For x 30, column 0 takes
  // 25.4 and leaves 4.6 mm in column 1; for y 12, row 0 takes 10 and leaves 2 mm in row 1.
  const struct {
    double x, y;
    uint32_t row, col;
    double rowOffs, colOffs;
  } cases[] = {
      {3, 3, 0, 0, 3, 3},
      {30, 12, 1, 1, 2, 30 - kDefaultColWidth},
      {col2 + 5, row2 + 1, 2, 2, 1, 5},
      {3, row3 + 3, 3, 0, 3, 3},
      // Past the records every line has the default size.
      {3, row3 + kDefaultRowHeight + thirtyPoints - 1, 4, 0, thirtyPoints - 1, 3},
      {col2 + 10 * kDefaultColWidth + 2, row3 + kDefaultRowHeight + thirtyPoints + kDefaultRowHeight + 0.5, 6,
       12, 0.5, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x " << c.x << " y " << c.y);
    uint32_t row = 0, col = 0;
    double rowOffs = 0, colOffs = 0;
    Sheet2->CalcImageCell(c.x, c.y, 0, 0, row, col, rowOffs, colOffs);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(col, c.col);
    EXPECT_NEAR(rowOffs, c.rowOffs, kTol);
    EXPECT_NEAR(colOffs, c.colOffs, kTol);
  }

  uint32_t row = 0, col = 0;
  double rowOffs = 0, colOffs = 0, sx = 0, sy = 0;
  // The requested size is divided by the natural one: 50.8 / 25.4 = 2 across and 6.35 / 12.7 = 0.5
  // down.
  Sheet2->CalcImageCellAndScale(Pic, col2 + 5, 3, 50.8, 6.35, row, col, rowOffs, colOffs, sx, sy);
  EXPECT_EQ(col, 2u);
  EXPECT_NEAR(sx, 2, kTol);
  EXPECT_NEAR(sy, 0.5, kTol);
}

TEST_F(SheetImages, ExtentOfAnImageSpansTheCellsItCovers) {
  // 25.4 x 12.7 mm at column 1 / row 0: 15.4 mm into column 2, 2.7 mm into row 1.
  Sheet2->WriteImage(0, 1, Pic, 0, 0, 1, 1, 0);
  uint32_t r1, c1, r2, c2;
  double ro1, co1, ro2, co2, x, y, w, h;
  // The second cell and its offsets mark the far corner of the image, while x and y are measured
  // from the sheet's origin; x is therefore the width of column 0.
  Sheet2->CalcImageExtent(0, r1, c1, r2, c2, ro1, co1, ro2, co2, x, y, w, h);
  EXPECT_EQ(r1, 0u);
  EXPECT_EQ(c1, 1u);
  EXPECT_EQ(r2, 1u);
  EXPECT_EQ(c2, 2u);
  EXPECT_NEAR(ro2, 2.7, kTol);
  EXPECT_NEAR(co2, 15.4, kTol);
  EXPECT_NEAR(x, kDefaultColWidth, kTol);
  EXPECT_NEAR(y, 0, kTol);
  EXPECT_NEAR(w, 25.4, kTol);
  EXPECT_NEAR(h, 12.7, kTol);
}

TEST(SheetCharts, ChartsBelongToTheirSheetAndGoWithIt) {
  TsWorkbook book;
  TsWorksheet* a = book.AddWorksheet("A");
  TsWorksheet* b = book.AddWorksheet("B");
  // Creation alternates between the sheets, so an index counted across the book differs from one
  // counted per sheet: onB is the first chart of its sheet but has index 1.
  TsChart* first = a->WriteChart(120, 80, 2, 3, 1.5, 2.5);
  TsChart* onB = b->WriteChart(50, 40, 0, 0, 0, 0);
  a->WriteChart(60, 30, 9, 9, 0, 0);

  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Workbook, &book);
  EXPECT_EQ(first->Worksheet, a);
  EXPECT_EQ(first->Row, 2u);
  EXPECT_EQ(first->Col, 3u);
  EXPECT_DOUBLE_EQ(first->OffsetX, 1.5);
  EXPECT_DOUBLE_EQ(first->OffsetY, 2.5);
  EXPECT_DOUBLE_EQ(first->Width, 120);
  EXPECT_DOUBLE_EQ(first->Height, 80);
  EXPECT_EQ(onB->Index, 1);
  EXPECT_EQ(book.GetChartCount(), 3);
  EXPECT_EQ(a->GetChartCount(), 2);
  EXPECT_EQ(b->GetChartCount(), 1);
  EXPECT_EQ(book.GetChartByIndex(1), onB);
  EXPECT_EQ(book.GetChartByIndex(3), nullptr);

  // Removing the sheet drops the charts at 0 and 2, and the survivor is renumbered from 1 to 0 so
  // that Index still matches its place in the book.
  book.RemoveWorksheet(a);
  ASSERT_EQ(book.GetChartCount(), 1);
  EXPECT_EQ(book.GetChartByIndex(0), onB);
  EXPECT_EQ(onB->Index, 0);
  b->RemoveCharts();
  EXPECT_EQ(book.GetChartCount(), 0);
  EXPECT_EQ(b->GetChartCount(), 0);
}

TEST(WorkbookFontSource, HTMLAddsAMissingFontOnceAndReusesBuiltinOnes) {
  TsWorkbook book;
  const int32_t fonts = book.GetFontCount();
  const int32_t builtinBold = book.FindFont("Arial", 10, {fssBold}, 0);
  ASSERT_GE(builtinBold, 0);

  std::string plain;
  TsRichTextParams runs;
  // Bold alone resolves to the font found above; bold italic has no match and is appended, so its
  // index equals the old font count.
  HTMLToRichText(&book, book.GetDefaultFont(), "<b>x</b><b><i>y</i></b>", plain, runs);
  EXPECT_EQ(plain, "xy");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].FontIndex, builtinBold);
  ASSERT_EQ(book.GetFontCount(), fonts + 1);
  EXPECT_EQ(runs[1].FontIndex, fonts);
  EXPECT_EQ(book.GetFont(fonts)->Style, (TsFontStyles{fssBold, fssItalic}));

  // The tags are nested the other way round but give the same style set, so the added font is
  // reused. The leading "a" has the default font and needs no run, and the two runs of the
  // previous call are replaced.
  HTMLToRichText(&book, book.GetDefaultFont(), "a<i><b>b</b></i>", plain, runs);
  EXPECT_EQ(book.GetFontCount(), fonts + 1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].FontIndex, fonts);
}

}  // namespace
}  // namespace celvane
