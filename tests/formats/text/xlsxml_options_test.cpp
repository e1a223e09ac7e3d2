/*
 * Checks how the settings of a sheet travel between the XML and the model: page layout, view,
 * protection, print names and page breaks. The reading tests put a few elements behind an empty
 * table, read them into the fixture's workbook and look at the sheet that results; the writing
 * tests fill a sheet, check the XML text and read it into a second workbook. Along the way units
 * and bases change: margins are inches in the file and millimetres in the model, zoom is a
 * percentage against a factor, and R1C1 numbers count from 1 while model indexes count from 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/excel/xlscommon.h"
#include "xlsxml_fixture.h"

namespace celvane::testing {
namespace {

// Builds the small documents for the reading tests. A test that needs a second document uses a
// workbook of its own, since ReadOptions hands out a reference into FBook.
class XmlOptionsTest : public XmlTest {
 protected:
  // Reads a sheet "S" with the given elements after an empty table.
  TsWorksheet& ReadOptions(const std::string& AElements) {
    Read(XmlSheet("", AElements));
    return Sheet();
  }
  // The children need no prefix because the Excel namespace is made the default here. Prefixed
  // attributes such as x:Margin rely on the declarations that XmlDoc puts on the root element.
  static std::string Options(const std::string& AChildren) {
    return "<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">" + AChildren +
           "</WorksheetOptions>";
  }
};

// Fit to page and a scale exclude each other in the model, and the element for fitting has the
// last word.
TEST_F(XmlOptionsTest, FitToPageWinsOverScale) {
  // Without a Print element both page counts take the value 1.
  TsPageLayout& alone = ReadOptions(Options("<FitToPage/>")).PageLayout();
  EXPECT_TRUE(alone.Options().Contains(poFitPages));
  EXPECT_EQ(alone.FitWidthToPages(), 1);
  EXPECT_EQ(alone.FitHeightToPages(), 1);
  EXPECT_EQ(alone.ScalingFactor(), 100);

  TsWorkbook book;
  // Scale comes first in the document, so the 80 it gives has to be put back to 100 when FitToPage
  // follows. FitWidth keeps its 2 and the height, which is not given, is 1.
  Read(book, XmlSheet("", Options("<Print><Scale>80</Scale><FitWidth>2</FitWidth></Print><FitToPage/>")));
  const TsPageLayout& scaled = book.GetFirstWorksheet()->PageLayout();
  EXPECT_TRUE(scaled.Options().Contains(poFitPages));
  EXPECT_EQ(scaled.ScalingFactor(), 100);
  EXPECT_EQ(scaled.FitWidthToPages(), 2);
  EXPECT_EQ(scaled.FitHeightToPages(), 1);
}

// The second paper index, 95, must leave the size of index 9 in place.
TEST_F(XmlOptionsTest, PageSetupAndPrintSettings) {
  TsWorksheet& s = ReadOptions(Options(
      "<PageSetup><Layout x:Orientation=\"Landscape\" x:CenterHorizontal=\"1\" x:StartPageNumber=\"3\"/>"
      "<Header x:Margin=\"0.5\" x:Data=\"&amp;CTitle\"/><Footer x:Margin=\"0.25\"/>"
      "<PageMargins x:Bottom=\"1\" x:Left=\"0.5\" x:Right=\"0.5\" x:Top=\"1\"/></PageSetup>"
      "<Print><PaperSizeIndex>9</PaperSizeIndex><PaperSizeIndex>95</PaperSizeIndex><Gridlines/>"
      "<CommentsLayout>SheetEnd</CommentsLayout></Print>"));
  const TsPageLayout& p = s.PageLayout();
  EXPECT_EQ(p.Orientation(), spoLandscape);
  EXPECT_TRUE(p.Options().Contains(poHorCentered));
  // A start page number has an effect only together with its option, so the reader must set both
  // from the one attribute.
  EXPECT_TRUE(p.Options().Contains(poUseStartPageNumber));
  EXPECT_EQ(p.StartPageNumber(), 3);
  // 0.5 inch times 25.4 is 12.7 mm, and the footer's 0.25 inch is 6.35 mm.
  EXPECT_DOUBLE_EQ(p.HeaderMargin(), 12.7);
  // The file has one header text for the sheet; the reader stores it at index 0 and at index 2
  // alike.
  EXPECT_EQ(p.GetHeaders(0), "&CTitle");
  EXPECT_EQ(p.GetHeaders(2), "&CTitle");
  EXPECT_DOUBLE_EQ(p.FooterMargin(), 6.35);
  EXPECT_DOUBLE_EQ(p.BottomMargin(), 25.4);
  EXPECT_DOUBLE_EQ(p.LeftMargin(), 12.7);
  EXPECT_DOUBLE_EQ(p.PageWidth(), ExcelPaperSizes[9].Width);
  EXPECT_DOUBLE_EQ(p.PageHeight(), ExcelPaperSizes[9].Height);
  EXPECT_TRUE(p.Options().Contains(poPrintGridLines));
  EXPECT_TRUE(p.Options().Contains(poCommentsAtEnd));
}

// Elements that are present switch something on or off, and what the document does not mention
// keeps its default, as the headers and spDeleteRows show.
TEST_F(XmlOptionsTest, ViewAndProtectionSettings) {
  TsWorksheet& s = ReadOptions(
      Options("<Selected/><Panes><Pane><ActiveRow>2</ActiveRow><ActiveCol>3</ActiveCol></"
              "Pane><Pane><ActiveRow>4</ActiveRow>"
              "</Pane></Panes><FreezePanes/><TopRowBottomPane>1</TopRowBottomPane><LeftColumnRightPane>2"
              "</LeftColumnRightPane><DoNotDisplayGridlines/><Zoom>150</Zoom><Visible>SheetHidden</Visible>"
              "<AllowSort/><AllowFormatCells/><ProtectObjects>False</ProtectObjects>"
              "<EnableSelection>Unlocked</EnableSelection>"));
  EXPECT_EQ(FBook.ActiveWorksheet(), &s);
  // The panes are read in order and a later one overrides only what it states: row 4 replaces row
  // 2, while column 3 remains from the first pane.
  EXPECT_EQ(s.ActiveCellRow(), 4u);
  EXPECT_EQ(s.ActiveCellCol(), 3u);
  EXPECT_TRUE(s.Options().Contains(soHasFrozenPanes));
  // The top row of the lower pane is also the number of rows above it, so 1 gives one frozen row.
  // The left column of the right pane gives two frozen columns in the same way.
  EXPECT_EQ(s.FrozenRows(), 1);
  EXPECT_EQ(s.FrozenCols(), 2);
  EXPECT_FALSE(s.Options().Contains(soShowGridLines));
  EXPECT_TRUE(s.Options().Contains(soShowHeaders));
  EXPECT_TRUE(s.Options().Contains(soHidden));
  EXPECT_DOUBLE_EQ(s.ZoomFactor(), 1.5);
  // The protection set lists what is forbidden. An Allow element therefore takes its member out,
  // and an action without such an element stays in.
  EXPECT_FALSE(s.Protection().Contains(spSort));
  EXPECT_FALSE(s.Protection().Contains(spFormatCells));
  EXPECT_TRUE(s.Protection().Contains(spDeleteRows));
  EXPECT_FALSE(s.Protection().Contains(spObjects));
  // "Unlocked" means that only unlocked cells may be selected, so selecting locked ones is the
  // forbidden action.
  EXPECT_TRUE(s.Protection().Contains(spSelectLockedCells));
  EXPECT_FALSE(s.Protection().Contains(spSelectUnlockedCells));
}

// Titles may name columns before rows, and each part of the list is told apart by its letter.
// C3:C4 becomes columns 2 to 3 and R1:R3 rows 0 to 2.
TEST_F(XmlOptionsTest, PrintNamesAndPageBreaks) {
  TsWorksheet& s = ReadOptions(
      "<Names><NamedRange ss:Name=\"Print_Titles\" ss:RefersTo=\"=S!C3:C4,S!R1:R3\"/>"
      "<NamedRange ss:Name=\"Print_Area\" ss:RefersTo=\"=S!R1C1:R5C2,S!R3C2,nonsense,S!R1C1\"/></Names>"
      "<PageBreaks "
      "xmlns=\"urn:schemas-microsoft-com:office:excel\"><RowBreaks><RowBreak><Row>5</Row></RowBreak>"
      "</RowBreaks><ColBreaks><ColBreak><Column>2</Column></ColBreak></ColBreaks></PageBreaks>");
  const TsPageLayout& p = s.PageLayout();
  EXPECT_EQ(p.RepeatedCols().FirstIndex, 2u);
  EXPECT_EQ(p.RepeatedCols().LastIndex, 3u);
  EXPECT_EQ(p.RepeatedRows().FirstIndex, 0u);
  EXPECT_EQ(p.RepeatedRows().LastIndex, 2u);
  // The list is read up to the part that is no range. The two ranges before "nonsense" are kept,
  // the valid S!R1C1 after it is not, and a message is left.
  ASSERT_EQ(p.NumPrintRanges(), 2);
  EXPECT_EQ(p.GetPrintRange(0).Row2, 4u);
  EXPECT_EQ(p.GetPrintRange(0).Col2, 1u);
  // A single cell, R3C2, becomes a range whose corners are both row 2, column 1.
  EXPECT_EQ(p.GetPrintRange(1).Row1, 2u);
  EXPECT_EQ(p.GetPrintRange(1).Row2, 2u);
  EXPECT_EQ(p.GetPrintRange(1).Col1, 1u);
  EXPECT_EQ(p.GetPrintRange(1).Col2, 1u);
  EXPECT_TRUE(Contains(Errors(), "Invalid print range."));
  // Page breaks are not shifted by one, unlike references: the file's number is already the
  // zero-based index of the row or column that follows the break.
  EXPECT_TRUE(s.IsPageBreakRow(5));
  EXPECT_FALSE(s.IsPageBreakRow(4));
  EXPECT_TRUE(s.IsPageBreakCol(2));
}

// A column reference "C1" is R1C1 column 1, not the A1 cell C1.
TEST_F(XmlOptionsTest, PrintTitlesAreReadAsR1C1RowsAndColumns) {
  // Stands in the expected values for titles that the definition does not name at all.
  constexpr uint32_t none = NoRowCol;
  // The forms that must be accepted: with and without the equals sign or a sheet name, in small
  // letters, and a single row, where R2 gives first and last index 1. The sheet read is called
  // "S", so 'My Sheet' shows that the sheet's name in the reference is not compared.
  const struct {
    std::string RefersTo;
    uint32_t FirstCol, LastCol, FirstRow, LastRow;
  } cases[] = {
      {"C1:C2,R1:R3", 0, 1, 0, 2},
      {"=S!R2", none, none, 1, 1},
      {"='My Sheet'!C4,'My Sheet'!R5:R6", 3, 3, 4, 5},
      {"r3:r4", none, none, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.RefersTo);
    // All cases share FBook and ReadOptions returns the sheet at index 0, so the book is emptied
    // first; otherwise a case could see the titles of the one before.
    FBook.RemoveAllData();
    const TsPageLayout& p = ReadOptions("<Names><NamedRange ss:Name=\"Print_Titles\" ss:RefersTo=\"" +
                                        c.RefersTo + "\"/></Names>")
                                .PageLayout();
    EXPECT_EQ(p.RepeatedCols().FirstIndex, c.FirstCol);
    EXPECT_EQ(p.RepeatedCols().LastIndex, c.LastCol);
    EXPECT_EQ(p.RepeatedRows().FirstIndex, c.FirstRow);
    EXPECT_EQ(p.RepeatedRows().LastIndex, c.LastRow);
  }
}

// Checks the text first and the model after reading it back, so that a mistake made alike by
// writer and reader does not cancel out.
TEST_F(XmlOptionsTest, WriterPutsOutTheSettingsItReadsBack) {
  TsWorksheet* s = FBook.AddWorksheet("My Sheet");
  s->WriteNumber(0, 0, 1);
  TsPageLayout& p = s->PageLayout();
  p.SetOrientation(spoLandscape);
  p.SetHeaderMargin(12.7);
  p.SetHeaders(1, "&LLeft\nline");
  p.SetScalingFactor(80);
  // No option is set by hand for fitting, yet FitToPage is expected in the output although a scale
  // of 80 was given before.
  p.SetFitWidthToPages(2);
  p.SetFitHeightToPages(3);
  p.AddPrintRange(0, 0, 4, 1);
  p.SetRepeatedRows(0, 2);
  p.SetRepeatedCols(1, 1);
  s->SetOptions(s->Options() + soHasFrozenPanes - soShowHeaders);
  s->SetFrozenRows(1);
  s->AddPageBreakToRow(5);
  s->AddPageBreakToCol(2);
  // What is missing from this set is allowed, which is why AllowFormatCells has to appear in the
  // output.
  s->SetProtection({spSelectLockedCells, spSelectUnlockedCells, spObjects});
  const std::string xml = Write(FBook);
  EXPECT_TRUE(Contains(xml, "<Layout x:Orientation=\"Landscape\"/>"));
  EXPECT_TRUE(Contains(xml, "<Header x:Margin=\"0.5\" x:Data=\"&amp;LLeft&#10;line\"/>"));
  // No page size was set, so this is the paper of a new page layout.
  EXPECT_TRUE(Contains(xml, "<PaperSizeIndex>9</PaperSizeIndex>"));
  EXPECT_TRUE(Contains(xml, "<FitToPage/>"));
  // Only rows are frozen, so the horizontal split alone is written and the active pane is number
  // 2, the lower one.
  EXPECT_TRUE(Contains(xml,
                       "<SplitHorizontal>1</SplitHorizontal>\r\n      <TopRowBottomPane>1</TopRowBottomPane>"
                       "\r\n      <ActivePane>2</ActivePane>"));
  // Columns are put before rows. Column index 1 is C2 and rows 0 to 2 are R1:R3; the sheet name is
  // quoted because of its space.
  EXPECT_TRUE(Contains(
      xml, "ss:Name=\"Print_Titles\" ss:RefersTo=\"&apos;My Sheet&apos;!C2,&apos;My Sheet&apos;!R1:R3\""));
  EXPECT_TRUE(Contains(xml, "ss:Name=\"Print_Area\" ss:RefersTo=\"&apos;My Sheet&apos;!R1C1:R5C2\""));
  EXPECT_TRUE(Contains(xml, "<RowBreak>\r\n          <Row>5</Row>"));
  EXPECT_TRUE(Contains(xml, "<AllowFormatCells/>"));
  EXPECT_TRUE(Contains(xml, "<DoNotDisplayHeadings/>"));

  TsWorkbook back;
  Read(back, xml);
  TsWorksheet& b = *back.GetFirstWorksheet();
  const TsPageLayout& q = b.PageLayout();
  EXPECT_EQ(q.Orientation(), spoLandscape);
  // The margin went from millimetres to inches and back, which may cost the last digits.
  EXPECT_NEAR(q.HeaderMargin(), 12.7, 1e-9);
  EXPECT_EQ(q.GetHeaders(1), "&LLeft\nline");
  EXPECT_DOUBLE_EQ(q.PageWidth(), p.PageWidth());
  EXPECT_EQ(q.FitWidthToPages(), 2);
  EXPECT_EQ(q.FitHeightToPages(), 3);
  EXPECT_TRUE(q.Options().Contains(poFitPages));
  ASSERT_EQ(q.NumPrintRanges(), 1);
  EXPECT_EQ(q.GetPrintRange(0).Row2, 4u);
  EXPECT_EQ(q.RepeatedRows().LastIndex, 2u);
  EXPECT_EQ(q.RepeatedCols().FirstIndex, 1u);
  EXPECT_TRUE(b.Options().Contains(soHasFrozenPanes));
  EXPECT_FALSE(b.Options().Contains(soShowHeaders));
  EXPECT_EQ(b.FrozenRows(), 1);
  EXPECT_TRUE(b.IsPageBreakRow(5));
  EXPECT_TRUE(b.IsPageBreakCol(2));
  // Guards against a break that is shifted by one on the way.
  EXPECT_FALSE(b.IsPageBreakCol(1));
  // The format has no element for spCells, which a new sheet has.
  EXPECT_EQ(b.Protection() - TsWorksheetProtections{spCells}, s->Protection());
  EXPECT_EQ(back.ActiveWorksheet(), &b);
}

// The print switches come back as they were written, on a paper of Excel's list and
// on one the format has no number for (no paper element written).
TEST_F(XmlOptionsTest, PrintSwitchesComeBackOnAnyPaper) {
  const TsPrintOptions cases[] = {
      {poPrintGridLines, poPrintHeaders, poPrintPagesByRows},
      {poMonochrome, poDraftQuality, poCommentsAtEnd},
      {poPrintCellComments},
  };
  // Each set of switches is tried on both kinds of paper, since the other print elements must not
  // depend on whether a paper number is written.
  for (const bool listed : {true, false}) {
    for (const TsPrintOptions& options : cases) {
      TsWorkbook book;
      TsWorksheet* s = book.AddWorksheet("S");
      s->WriteNumber(0, 0, 1);
      TsPageLayout& p = s->PageLayout();
      if (!listed) {
        p.SetPageWidth(123);
        p.SetPageHeight(234);
      }
      p.SetOptions(options);
      const std::string xml = Write(book);
      EXPECT_EQ(listed, Contains(xml, "<PaperSizeIndex>")) << listed;
      TsWorkbook back;
      Read(back, xml);
      // The whole set is compared, so a switch that the reader adds by itself fails as well as one
      // that gets lost.
      EXPECT_EQ(options, back.GetFirstWorksheet()->PageLayout().Options()) << xml;
    }
  }
}

}  // namespace
}  // namespace celvane::testing
