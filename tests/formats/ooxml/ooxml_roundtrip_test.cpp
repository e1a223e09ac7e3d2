/*
 * Builds workbooks through the model, writes them as .xlsx, reads the bytes back into FBook and
 * compares the two workbooks in memory. The original stays available next to the copy, so many
 * expected values are taken from it instead of being repeated. Each workbook numbers its own fonts
 * and formats, so an index from one means nothing in the other; the tests look each index up in
 * its own workbook and compare what it stands for.
 */
#include <gtest/gtest.h>

#include "model/dozUtils.h"
#include "tests/formats/ooxml/ooxml_fixture.h"

namespace celvane::testing {
namespace {

// One workbook with every kind of content the format carries, built through the model's own writers.
void BuildWorkbook(TsWorkbook& ABook) {
  ABook.SetDefaultFont("Calibri", 11);
  TsWorksheet* s = ABook.AddWorksheet("Data");
  s->WriteNumber(0, 0, 1.25);
  s->WriteText(0, 1, "text & <markup>");
  s->WriteBoolValue(0, 2, true);
  s->WriteErrorValue(0, 3, errWrongName);
  s->WriteDateTimeWithFormat(s->GetCell(0, 4), EncodeDate(2024, 2, 29), nfShortDate);
  s->WriteFormula(s->GetCell(0, 5), "A1*2+SUM(A1:A3)");
  s->WriteNumberWithFormatString(s->GetCell(0, 6), 0.5, nfCustom, "0.00%");
  const int32_t bold = ABook.AddFont("Arial", 14, {fssBold, fssUnderline}, 0x0000FF);
  // Run positions count from 1: "plain " takes six characters, so 7 is the "b" of "bold". The test
  // expects the same number after reading.
  s->WriteText(s->GetCell(1, 0), "plain bold", {{7, bold, -1}});
  s->WriteFontIndex(s->GetCell(1, 1), bold);
  s->WriteBackgroundColor(s->GetCell(1, 2), 0x00FFFF);
  s->WriteBorders(s->GetCell(1, 3), {cbNorth, cbSouth});
  // The three settings go to the same cell, so they must add up in one cell format instead of
  // replacing each other.
  s->WriteHorAlignment(s->GetCell(1, 4), haRight);
  s->WriteVertAlignment(s->GetCell(1, 4), vaCenter);
  s->WriteWordwrap(s->GetCell(1, 4), true);
  s->WriteTextRotation(s->GetCell(1, 5), rt90DegreeCounterClockwiseRotation);
  s->WriteCellProtection(s->GetCell(1, 6), {cpHideFormulas});
  // The arguments are first row, first column, last row and last column, so this merges A4:C5.
  s->MergeCells(3, 0, 4, 2);
  s->WriteColWidth(1, 25, suChars);
  s->WriteRowHeight(2, 30, suPoints);
  s->HideRow(5);
  s->HideCol(7);
  // Puts a value where the hidden row and the hidden column cross, so that hidden content is
  // compared too. It also sets the bounds of the loop in the test below: row 5, column 7.
  s->WriteNumber(5, 7, 3);
  // Adds the option to those already set. The flag and the two frozen counts are separate values,
  // and the test checks all three.
  s->SetOptions(s->Options() + TsSheetOptions{soHasFrozenPanes});
  s->SetFrozenRows(1);
  s->SetFrozenCols(2);
  s->SetTabColor(0x336699);
  s->SelectCell(2, 3);
  ABook.DefinedNames().Add("Prices", 0, 0, 0, 0, 9, 0);
  s->PageLayout().AddPrintRange(0, 0, 9, 6);
  s->PageLayout().SetRepeatedRows(0, 0);
  s->PageLayout().SetOrientation(spoLandscape);
  s->PageLayout().SetPageWidth(215.9);
  s->PageLayout().SetPageHeight(279.4);
  s->PageLayout().SetTopMargin(20);
  s->PageLayout().SetScalingFactor(90);
  // In Excel's header codes &L and &R start the left and right sections, so this puts "Left" and
  // "Right" at the two sides.
  s->PageLayout().SetHeaders(1, "&LLeft&RRight");
  s->SetProtection({spCells, spObjects});
  s->Protect(true);

  TsWorksheet* t = ABook.AddWorksheet("Second sheet");
  t->WriteText(0, 0, "two");
  t->SetTabColor(0xFF0000);
  // Makes the first sheet active after the second has been added; the test expects the active
  // sheet to come back as the first.
  ABook.SelectSheet(s);
}

TEST_F(OoxmlTest, WorkbookComesBackAsItWasWritten) {
  TsWorkbook original;
  original.SetOptions({boReadFormulas});
  BuildWorkbook(original);
  Read(WriteXlsx(original));
  EXPECT_EQ(Log(), "");

  ASSERT_EQ(FBook.GetWorksheetCount(), 2);
  TsWorksheet& a = *original.GetWorksheetByIndex(0);
  TsWorksheet& b = Sheet(0);
  EXPECT_EQ(Sheet(1).Name(), "Second sheet");
  EXPECT_EQ(Sheet(1).ReadAsTextAt(0, 0), "two");
  EXPECT_EQ(Sheet(1).TabColor(), 0xFF0000u);
  EXPECT_EQ(FBook.ActiveWorksheet(), &b);

  // Rows 0 to 5 and columns 0 to 7 take in every cell BuildWorkbook writes. Extend the bounds when
  // content is added outside them.
  for (uint32_t r = 0; r <= 5; ++r) {
    for (uint32_t c = 0; c <= 7; ++c) {
      const TCell* x = a.FindCell(r, c);
      const TCell* y = b.FindCell(r, c);
      // Cells the original lacks or holds as empty are passed over, so a format on a cell without
      // content is not compared here.
      if (!x || x->ContentType == cctEmpty) continue;
      ASSERT_NE(y, nullptr) << r << "," << c;
      EXPECT_EQ(y->ContentType, x->ContentType) << r << "," << c;
      EXPECT_EQ(b.ReadAsText(y), a.ReadAsText(x)) << r << "," << c;
      EXPECT_EQ(b.ReadFormula(y), a.ReadFormula(x)) << r << "," << c;
      EXPECT_EQ(b.Cells().RichTextParams(y).size(), a.Cells().RichTextParams(x).size()) << r << "," << c;
      // FormatIndex may differ between the two workbooks, so each one is resolved in the workbook
      // it belongs to.
      const TsCellFormat fx = original.GetCellFormat(x->FormatIndex);
      const TsCellFormat fy = FBook.GetCellFormat(y->FormatIndex);
      // uffBiDi is taken out on both sides, so a difference in that flag alone does not fail the
      // test.
      EXPECT_EQ(fy.UsedFormattingFields - TsUsedFormattingFields{uffBiDi},
                fx.UsedFormattingFields - TsUsedFormattingFields{uffBiDi})
          << r << "," << c;
      EXPECT_EQ(fy.HorAlignment, fx.HorAlignment);
      EXPECT_EQ(fy.VertAlignment, fx.VertAlignment);
      EXPECT_EQ(fy.TextRotation, fx.TextRotation);
      EXPECT_EQ(fy.Border, fx.Border);
      EXPECT_EQ(fy.Background.Style, fx.Background.Style);
      EXPECT_EQ(fy.Background.FgColor, fx.Background.FgColor);
      EXPECT_EQ(fy.Protection, fx.Protection);
      const TsNumFormatParams* nx = original.GetNumberFormat(fx.NumberFormatIndex);
      const TsNumFormatParams* ny = FBook.GetNumberFormat(fy.NumberFormatIndex);
      // A missing number format counts as an empty format string, which lets two cells without one
      // compare equal and avoids using a null pointer.
      EXPECT_EQ(ny ? ny->GetNumFormatStr() : "", nx ? nx->GetNumFormatStr() : "") << r << "," << c;
      const TsFont* ox = a.ReadCellFont(x);
      const TsFont* oy = b.ReadCellFont(y);
      EXPECT_EQ(oy->FontName, ox->FontName) << r << "," << c;
      EXPECT_EQ(oy->Size, ox->Size);
      EXPECT_EQ(oy->Style, ox->Style);
      EXPECT_EQ(oy->Color, ox->Color);
    }
  }
  const TsRichTextParam run = b.Cells().RichTextParams(1, 0)[0];
  EXPECT_EQ(run.FirstIndex, 7);
  EXPECT_TRUE(FBook.GetFont(run.FontIndex)->Style.Contains(fssBold));

  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(b.FindMergedRange(b.FindCell(3, 0), r1, c1, r2, c2));
  // The values repeat the arguments of MergeCells in BuildWorkbook, in the same order; a change
  // there has to be made here too.
  EXPECT_EQ(std::make_tuple(r1, c1, r2, c2), std::make_tuple(3u, 0u, 4u, 2u));
  EXPECT_NEAR(b.GetColWidth(1, suChars), 25, 0.01);
  EXPECT_NEAR(b.GetRowHeight(2, suPoints), 30, 0.01);
  EXPECT_TRUE(b.RowHidden(5));
  EXPECT_TRUE(b.ColHidden(7));
  EXPECT_EQ(b.FrozenRows(), 1);
  EXPECT_EQ(b.FrozenCols(), 2);
  EXPECT_TRUE(b.Options().Contains(soHasFrozenPanes));
  EXPECT_EQ(b.TabColor(), 0x336699u);
  EXPECT_EQ(b.ActiveCellRow(), 2u);
  EXPECT_EQ(b.ActiveCellCol(), 3u);
  EXPECT_TRUE(FBook.DefinedNames().Exists("Prices"));

  const TsPageLayout& la = a.PageLayout();
  const TsPageLayout& lb = b.PageLayout();
  ASSERT_EQ(lb.NumPrintRanges(), 1);
  EXPECT_EQ(lb.GetPrintRange(0).Row2, 9u);
  EXPECT_EQ(lb.GetPrintRange(0).Col2, 6u);
  EXPECT_TRUE(lb.HasRepeatedRows());
  EXPECT_EQ(lb.Orientation(), spoLandscape);
  // Compared with the original's layout within a tiny tolerance, since floating-point values need
  // not survive conversion to the last bit.
  EXPECT_NEAR(lb.PageWidth(), la.PageWidth(), 1e-9);
  EXPECT_NEAR(lb.PageHeight(), la.PageHeight(), 1e-9);
  EXPECT_NEAR(lb.TopMargin(), 20, 1e-9);
  EXPECT_EQ(lb.ScalingFactor(), 90);
  EXPECT_EQ(lb.GetHeaders(1), la.GetHeaders(1));
  EXPECT_TRUE(b.IsProtected());
  EXPECT_EQ(b.Protection(), a.Protection());
}

}  // namespace
// Each kind of underline is written as its own val and comes back as it was.
TEST_F(OoxmlTest, UnderlinesComeBackOfTheirKind) {
  TsWorkbook original;
  TsWorksheet* sheet = original.AddWorksheet("S");
  const TsUnderlineKind kinds[] = {ukSingle, ukDouble, ukSingleAccounting, ukDoubleAccounting};
  for (uint32_t col = 0; col < 4; ++col) {
    auto font = std::make_unique<TsFont>("Arial", 10, TsFontStyles{fssUnderline}, 0);
    // Has to be set before the next step, as std::move hands the font over to the workbook and
    // leaves this pointer null.
    font->Underline = kinds[col];
    TsCellFormat fmt;
    fmt.SetFont(original.AddFontObject(std::move(font)));
    // One cell per kind, each with its own format: column 0 is ukSingle and column 3
    // ukDoubleAccounting, matching the index into kinds when they are read back.
    sheet->WriteTextAt(0, col, "line")->FormatIndex = original.AddCellFormat(fmt);
  }
  Read(WriteXlsx(original));
  for (uint32_t col = 0; col < 4; ++col) {
    const TsCellFormat* fmt = FBook.GetPointerToCellFormat(Sheet(0).FindCell(0, col)->FormatIndex);
    // The style flag only says that there is an underline and is expected for all four kinds;
    // which kind it is stands in the separate Underline field.
    EXPECT_TRUE(FBook.GetFont(fmt->FontIndex)->Style.Contains(fssUnderline)) << col;
    EXPECT_EQ(FBook.GetFont(fmt->FontIndex)->Underline, kinds[col]) << col;
  }
}

}  // namespace celvane::testing
