/*
 * Checks how a sheet is divided into printed pages and what the headers on them say. Each table
 * case sets up a fresh sheet, and the helpers turn every page of the print job into one short
 * string holding its cell range, repeated titles and header texts, so a case compares page count,
 * order and content together. Separate tests cover fitting, centring, page numbers across several
 * sheets, and the fonts and fields within a single header section.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/dozAddress.h"
#include "model/dozPageHeaders.h"
#include "model/dozPages.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

// The sizes the cases are worked out with: a new sheet's rows are 15 pt
// (5.2917 mm) high and its columns 72 pt (25.4 mm) wide; A4 portrait with the
// new layout's margins prints 174.44 x 257 mm: 6 columns and 48 rows.
struct TPagesCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores only.
  const char* Name;
  std::function<void(TsWorksheet&)> Setup;
  // The header of every page, when the case sets one.
  const char* Header;
  // Each page: its body, "+rows"/"+cols" where the titles print, and the
  // header's left/centre/right texts.
  std::vector<std::string> Pages;
  // Space in millimetres that the row and column headings take from the printed area; zero takes
  // none.
  double HeadingWidth = 0;
  double HeadingHeight = 0;
};

// Writing only the first and the last cell is enough to stretch the printed area over everything
// between them. A failed ASSERT_TRUE ends just this helper, and the calling test goes on.
void Fill(TsWorksheet& ASheet, const char* ALastCell) {
  uint32_t row = 0, col = 0;
  ASSERT_TRUE(ParseCellString(ALastCell, row, col));
  ASheet.WriteNumber(0, 0, 1);
  ASheet.WriteNumber(row, col, 2);
}

std::string BlockText(const TsHeaderFooterBlock& ABlock) {
  std::string text;
  for (const TsHeaderFooterLine& line : ABlock.Lines) {
    // Adds a backslash and an "n" as two characters, to keep a page's text on one line. Empty
    // lines at the start leave no mark, because the text is still empty then.
    if (!text.empty()) text += "\\n";
    for (const TsHeaderFooterRun& run : line) text += run.Text;
  }
  return text;
}

std::string HeaderText(const TsHeaderFooterBlocks& ABlocks) {
  return BlockText(ABlocks[hfsLeft]) + "/" + BlockText(ABlocks[hfsCenter]) + "/" +
         BlockText(ABlocks[hfsRight]);
}

std::vector<std::string> PageTexts(const TsWorksheet& ASheet, const TPagesCase& ACase) {
  TsPageSplitOptions options;
  options.HeadingWidth = ACase.HeadingWidth;
  options.HeadingHeight = ACase.HeadingHeight;
  TsPrintJobPages job;
  job.AddSheet(ASheet, options);
  const TsPageHeaders headers(ASheet.PageLayout(), *ASheet.Workbook()->GetDefaultFont());
  TsHeaderFooterFields fields = TsPageHeaders::SheetFields(ASheet, 0);
  // "&N" needs the page total, which is known only after the job has been split.
  fields.PageCount = static_cast<int32_t>(job.PageCount());
  std::vector<std::string> texts;
  for (uint32_t i = 0; i < job.PageCount(); ++i) {
    // Translates an index within the whole job into a sheet, a page of that sheet and the number
    // printed on it.
    const TsPrintJobPages::TLocated at = job.Locate(i);
    const TsPrintPage page = job.SheetPages(at.Sheet).Page(at.Page);
    std::string text = GetCellRangeString(page.Cells.Row1, page.Cells.Col1, page.Cells.Row2, page.Cells.Col2);
    if (page.TitleRows) text += " +rows";
    if (page.TitleCols) text += " +cols";
    // Only whether Header is null matters; its wording is never compared. The header texts come
    // from the layout that Setup has filled.
    if (ACase.Header) {
      fields.Page = at.Number;
      // The first page is recognised by its position in the sheet and not by its number, so
      // numbering that starts at 7 still begins with the first-page header.
      text += " | " + HeaderText(headers.Header(at.Page == 0, fields));
    }
    texts.push_back(text);
  }
  return texts;
}

// By default the pages run down the rows before moving on to further columns. H100 has 8 columns
// and 100 rows, so bands of 6 + 2 columns and 48 + 48 + 4 rows give six pages.
const TPagesCase kPagesCases[] = {
    {"DownThenOver",
     [](TsWorksheet& S) { Fill(S, "H100"); },
     nullptr,
     {"A1:F48", "A49:F96", "A97:F100", "G1:H48", "G49:H96", "G97:H100"}},
    {"OverThenDown",
     [](TsWorksheet& S) {
       Fill(S, "H100");
       S.PageLayout().SetOptions(S.PageLayout().Options() + TsPrintOptions{poPrintPagesByRows});
     },
     nullptr,
     {"A1:F48", "G1:H48", "A49:F96", "G49:H96", "A97:F100", "G97:H100"}},
    // 297 x 210 mm: 261.44 x 170 mm print 10 columns and 32 rows.
    {"Landscape",
     [](TsWorksheet& S) {
       Fill(S, "J40");
       S.PageLayout().SetOrientation(spoLandscape);
     },
     nullptr,
     {"A1:J32", "A33:J40"}},
    // At half the size 348.88 x 514 mm print 13 columns and 97 rows.
    {"HalfScale",
     [](TsWorksheet& S) {
       Fill(S, "H100");
       S.PageLayout().SetScalingFactor(50);
     },
     nullptr,
     {"A1:H97", "A98:H100"}},
    // 16 columns of 406.4 mm fit 174.44 mm at 42 % (at 43 % one is left over);
    // fitting leaves the manual break out.
    {"FitToOnePageWide",
     [](TsWorksheet& S) {
       Fill(S, "P50");
       S.PageLayout().SetFitWidthToPages(1);
       S.PageLayout().SetFitHeightToPages(0);
       // Without fitting, this break would start a new page at row 11.
       S.AddPageBreakToRow(10);
     },
     nullptr,
     {"A1:P50"}},
    {"ManualBreaks",
     [](TsWorksheet& S) {
       Fill(S, "D20");
       // Break indexes count from zero and name the first row or column after the break: row 10
       // starts a page at row 11, column 2 at column C.
       S.AddPageBreakToRow(10);
       S.AddPageBreakToCol(2);
     },
     nullptr,
     {"A1:B10", "A11:B20", "C1:D10", "C11:D20"}},
    // Rows 11 to 30 are hidden: the first page prints rows 1-10 and 31-68.
    {"HiddenRowsAndColumns",
     [](TsWorksheet& S) {
       Fill(S, "H100");
       for (uint32_t r = 10; r < 30; ++r) S.HideRow(r);
       // Two hidden columns leave 6 of the 8 up to H, which just fit on one page width.
       S.HideCol(1);
       S.HideCol(2);
     },
     nullptr,
     {"A1:H68", "A69:H100"}},
    // Hidden rows after the last shown one add no page.
    {"HiddenTail",
     [](TsWorksheet& S) {
       Fill(S, "A60");
       for (uint32_t r = 48; r < 60; ++r) S.HideRow(r);
     },
     nullptr,
     {"A1:A60"}},
    {"TitleRows",
     [](TsWorksheet& S) {
       Fill(S, "A100");
       // Repeated rows use up space on later pages: 48 - 2 leaves 46, so the second page is rows
       // 49 to 94. The first page has the titles in its own body and isn't marked.
       S.PageLayout().SetRepeatedRows(0, 1);
     },
     nullptr,
     {"A1:A48", "A49:A94 +rows", "A95:A100 +rows"}},
    {"TitleColumns",
     [](TsWorksheet& S) {
       Fill(S, "M1");
       // One repeated column leaves 5 of 6 for the body, so G to K follow A to F.
       S.PageLayout().SetRepeatedCols(0, 0);
     },
     nullptr,
     {"A1:F1", "G1:K1 +cols", "L1:M1 +cols"}},
    {"PrintRanges",
     [](TsWorksheet& S) {
       Fill(S, "Z500");
       // Print ranges replace the used area, so nothing of the sheet up to Z500 prints outside
       // them, and each range starts its own page.
       S.PageLayout().AddPrintRange(1, 1, 2, 2);
       S.PageLayout().AddPrintRange(4, 4, 5, 4);
     },
     nullptr,
     {"B2:C3", "E5:E6"}},
    // Headings of 10 x 5.29 mm leave 164.44 x 251.7 mm: still 6 columns, 47 rows.
    {"Headings",
     [](TsWorksheet& S) {
       Fill(S, "A100");
       S.PageLayout().SetOptions(TsPrintOptions{poPrintHeaders});
     },
     nullptr,
     {"A1:A47", "A48:A94", "A95:A100"},
     10,
     25.4 / 72 * 15},
    {"RowTallerThanThePage",
     [](TsWorksheet& S) {
       Fill(S, "A10");
       // 300 mm exceeds the 257 mm available. The row still gets a page to itself, so the split
       // always moves forward.
       S.WriteRowHeight(5, 300, suMillimeters);
     },
     nullptr,
     {"A1:A5", "A6:A6", "A7:A10"}},
    // An empty cell with a fill and a merged range print; a column record does not.
    {"WhatAnEmptySheetPrints",
     [](TsWorksheet& S) {
       // Cell H2 has only a fill and the merge covers A1:A60; together they make the area A1:H60.
       S.WriteBackgroundColorAt(1, 7, 0x0000FF);
       S.MergeCells(0, 0, 59, 0);
       S.WriteColWidth(20, 30, suMillimeters);
     },
     nullptr,
     {"A1:F48", "A49:F60", "G1:H48", "G49:H60"}},
    {"NothingToPrint", [](TsWorksheet& S) { S.WriteColWidth(3, 30, suMillimeters); }, nullptr, {}},
    {"PageFields",
     [](TsWorksheet& S) {
       Fill(S, "A100");
       S.PageLayout().SetHeaders(1, "&LPage &P of &N&R&A");
     },
     "set",
     {"A1:A48 | Page 1 of 3//Data", "A49:A96 | Page 2 of 3//Data", "A97:A100 | Page 3 of 3//Data"}},
    {"FirstAndEvenHeaders",
     [](TsWorksheet& S) {
       Fill(S, "A200");
       TsPageLayout& L = S.PageLayout();
       // SetOptions replaces the whole set, so it has to come before SetStartPageNumber, which
       // adds an option of its own. Odd and even go by the printed number: the second page is
       // number 8 and takes the even header.
       L.SetOptions(TsPrintOptions{poDifferentFirst, poDifferentOddEven});
       L.SetHeaders(0, "Cover");
       L.SetHeaders(1, "&ROdd &P");
       L.SetHeaders(2, "&LEven &P");
       L.SetStartPageNumber(7);
     },
     "set",
     {"A1:A48 | /Cover/", "A49:A96 | Even 8//", "A97:A144 | //Odd 9", "A145:A192 | Even 10//",
      "A193:A200 | //Odd 11"}},
};

class PagesTable : public ::testing::TestWithParam<TPagesCase> {};

TEST_P(PagesTable, SplitsTheSheetAsWorkedOut) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Data");
  GetParam().Setup(*sheet);
  EXPECT_EQ(PageTexts(*sheet, GetParam()), GetParam().Pages);
}

INSTANTIATE_TEST_SUITE_P(Pages, PagesTable, ::testing::ValuesIn(kPagesCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST(Pages, FittingToPagesFindsTheLargestWholePercent) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Data");
  Fill(*sheet, "P50");
  sheet->PageLayout().SetFitWidthToPages(1);
  sheet->PageLayout().SetFitHeightToPages(0);
  EXPECT_DOUBLE_EQ(TsSheetPages(*sheet).Scale(), 0.42);
  // 300 rows on two pages down: 150 rows of 5.29 mm in 257 mm / s need s <= 32.4 %.
  Fill(*sheet, "A300");
  sheet->PageLayout().SetFitWidthToPages(0);
  sheet->PageLayout().SetFitHeightToPages(2);
  const TsSheetPages pages(*sheet);
  // At 33 % a page holds 147 rows, and 300 rows would need a third page; at 32 % it holds 151.
  EXPECT_EQ(pages.Areas()[0].RowBands.size(), 2u);
  EXPECT_DOUBLE_EQ(pages.Scale(), 0.32);
}

TEST(Pages, CentringPlacesTheBlockInTheMiddleOfThePrintedArea) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Data");
  Fill(*sheet, "B2");
  TsPageLayout& layout = sheet->PageLayout();
  const TsPrintPage plain = TsSheetPages(*sheet).Page(0);
  EXPECT_NEAR(plain.Left, 17.78, 1e-9);
  EXPECT_NEAR(plain.Top, 20, 1e-6);
  layout.SetOptions(TsPrintOptions{poHorCentered, poVertCentered});
  const TsPrintPage centred = TsSheetPages(*sheet).Page(0);
  EXPECT_NEAR(centred.Width, 50.8, 1e-6);
  EXPECT_NEAR(centred.Left, 17.78 + (174.44 - 50.8) / 2, 1e-6);
  EXPECT_NEAR(centred.Top, 20 + (257 - 2 * 25.4 / 72 * 15) / 2, 1e-4);
}

TEST(Pages, NumbersContinueFromSheetToSheetUnlessALayoutSetsThem) {
  TsWorkbook book;
  TsWorksheet* first = book.AddWorksheet("One");
  TsWorksheet* second = book.AddWorksheet("Two");
  TsWorksheet* third = book.AddWorksheet("Three");
  Fill(*first, "A60");   // 2 pages
  Fill(*second, "A10");  // 1 page
  Fill(*third, "A10");
  third->PageLayout().SetStartPageNumber(20);
  TsPrintJobPages job;
  job.AddSheet(*first);
  // A sheet with nothing to print adds no page and isn't counted, so the sheet added after it gets
  // index 1.
  job.AddSheet(*book.AddWorksheet("Empty"));
  job.AddSheet(*second);
  job.AddSheet(*third);
  ASSERT_EQ(job.PageCount(), 4u);
  EXPECT_EQ(job.SheetCount(), 3u);
  // The third sheet sets its own start number and jumps to 20, while the second carries on from
  // the first.
  const int32_t numbers[] = {1, 2, 3, 20};
  const size_t sheets[] = {0, 0, 1, 2};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(job.Locate(i).Number, numbers[i]) << i;
    EXPECT_EQ(job.Locate(i).Sheet, sheets[i]) << i;
  }
  EXPECT_EQ(&job.Sheet(2), third);
}

TEST(PageHeaders, FieldsFontsAndLinesOfASection) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Data");
  book.SetFileName("/tmp/reports/q1.xlsx");
  sheet->PageLayout().SetHeaders(1, "&C&\"Courier New,Bold\"&14&F&BX\r\n&Z&D &T&G");
  const TsPageHeaders headers(sheet->PageLayout(), *book.GetDefaultFont());
  TsHeaderFooterFields fields = TsPageHeaders::SheetFields(*sheet, EncodeDate(2024, 3, 5) + 0.75);
  const TsHeaderFooterBlock centre = headers.Header(false, fields)[hfsCenter];
  ASSERT_EQ(centre.Lines.size(), 2u);
  ASSERT_EQ(centre.Lines[0].size(), 2u);
  // The size and font codes apply to the file name, but the "Bold" after the font's name doesn't
  // make it bold; "&B" does that, for the X alone. The change of font splits the line into two
  // runs.
  EXPECT_EQ(centre.Lines[0][0].Text, "q1.xlsx");
  EXPECT_EQ(centre.Lines[0][1].Text, "X");
  const TsHeaderFooterFont& named = *headers.Fonts()[centre.Lines[0][0].FontIndex];
  EXPECT_EQ(named.FontName, "Courier New");
  EXPECT_DOUBLE_EQ(named.FontSize, 14);
  EXPECT_FALSE(named.Style.Contains(hffsBold));
  EXPECT_TRUE(headers.Fonts()[centre.Lines[0][1].FontIndex]->Style.Contains(hffsBold));
  ASSERT_EQ(centre.Lines[1].size(), 1u);
  // Path, date and time share one font and merge into a single run; 0.75 of a day is 18:00. "&G"
  // leaves no text and only sets the image flag.
  EXPECT_EQ(centre.Lines[1][0].Text, "/tmp/reports/03/05/2024 18:00");
  EXPECT_TRUE(centre.Image);
  EXPECT_TRUE(headers.Header(false, fields)[hfsLeft].Empty());
  EXPECT_FALSE(headers.HasFooter());
}

}  // namespace
}  // namespace celvane
