/*
 * Feeds small pieces of worksheet XML through the xlsx reader and checks the settings that reach
 * the workbook model, from views, panes and column records to protection and page layout. Most
 * tests wrap a fragment with SheetXml, load it with ReadSheet and look at the result through
 * Sheet(). Settings of the workbook itself go into a TXlsxFixture, whose Zip() is given to Read.
 * Tests that read several times ask Sheet() again after each read, because each check belongs to
 * the latest load.
 */
#include <gtest/gtest.h>

#include "tests/formats/ooxml/ooxml_fixture.h"

namespace celvane::testing {
namespace {

TEST_F(OoxmlTest, SheetViewsSetOptionsZoomAndPanes) {
  // The flags mix "0", "false" and "1" on purpose, as XML booleans may be written either way and
  // both spellings must work.
  ReadSheet(SheetXml(
      "<sheetViews><sheetView showGridLines=\"0\" showRowColHeaders=\"false\" zoomScale=\"85\" "
      "rightToLeft=\"1\" "
      "windowProtection=\"1\" workbookViewId=\"0\"><pane xSplit=\"1.6\" ySplit=\"2\" topLeftCell=\"C3\" "
      "state=\"frozen\"/><selection pane=\"bottomRight\" activeCell=\"D5\" "
      "sqref=\"D5\"/></sheetView></sheetViews>"));
  const TsWorksheet& sheet = Sheet();
  EXPECT_FALSE(sheet.Options().Contains(soShowGridLines));
  EXPECT_FALSE(sheet.Options().Contains(soShowHeaders));
  EXPECT_TRUE(sheet.Options().Contains(soPanesProtection));
  EXPECT_TRUE(sheet.Options().Contains(soHasFrozenPanes));
  EXPECT_DOUBLE_EQ(sheet.ZoomFactor(), 0.85);
  EXPECT_EQ(sheet.BiDiMode(), bdRTL);
  // An xSplit of 1.6 has to become 2 whole columns; cutting off the fraction would give 1.
  EXPECT_EQ(sheet.FrozenCols(), 2);
  EXPECT_EQ(sheet.FrozenRows(), 2);
  // The model counts rows and columns from zero, so D5 is row 4 and column 3.
  EXPECT_EQ(sheet.ActiveCellRow(), 4u);
  EXPECT_EQ(sheet.ActiveCellCol(), 3u);
}

TEST_F(OoxmlTest, SheetViewWithoutAttributesShowsGridAndHeaders) {
  // Both show flags default to true in the format, so a missing attribute must not be taken for
  // "0".
  ReadSheet(SheetXml("<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"));
  EXPECT_TRUE(Sheet().Options().Contains(soShowGridLines));
  EXPECT_TRUE(Sheet().Options().Contains(soShowHeaders));
  EXPECT_FALSE(Sheet().Options().Contains(soHasFrozenPanes));
  EXPECT_EQ(Sheet().BiDiMode(), bdLTR);
}

TEST_F(OoxmlTest, ColumnRecordsAndDefaultSizes) {
  ReadSheet(SheetXml(
      "<dimension ref=\"A1:C10\"/><sheetFormatPr defaultColWidth=\"12\" defaultRowHeight=\"18\"/>"
      "<cols><col min=\"2\" max=\"4\" width=\"20\" customWidth=\"1\"/><col min=\"6\" max=\"6\" width=\"12\" "
      "customWidth=\"1\"/><col min=\"7\" max=\"7\" hidden=\"1\"/><col min=\"9\" max=\"9\" "
      "width=\"30\"/></cols>"
      "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"));
  TsWorksheet& sheet = Sheet();
  // Widths count the widest digit of the default font, 10-pt Arial: 1139/2048 em.
  const double digit = 10 * 1139.0 / 2048 * 25.4 / 72;
  // One digit is 10 * 1139 / 2048 = 5.56 points, or about 1.962 mm, so the default width of 12 is
  // about 23.54 mm. Row heights are in points already and need no such step.
  EXPECT_NEAR(sheet.ReadDefaultColWidth(suMillimeters), 12 * digit, 1e-3);
  EXPECT_NEAR(sheet.ReadDefaultRowHeight(suPoints), 18, 1e-4);
  EXPECT_EQ(sheet.FindCol(0), nullptr);
  // The file counts columns from 1 and the model from 0, so min 2 to max 4 means indexes 1 to 3.
  // The ASSERT ends the test before a width is asked of a column without a record.
  for (uint32_t c = 1; c <= 3; ++c) {
    ASSERT_NE(sheet.FindCol(c), nullptr) << c;
    EXPECT_NEAR(sheet.GetColWidth(c, suMillimeters), 20 * digit, 1e-3);
  }
  // A width equal to the default and a width without customWidth make no record.
  EXPECT_EQ(sheet.FindCol(5), nullptr);
  EXPECT_EQ(sheet.FindCol(8), nullptr);
  // The seventh column has no width at all, yet its hidden flag alone must be kept.
  EXPECT_TRUE(sheet.ColHidden(6));
}

// Without a default width of its own a sheet's columns are baseColWidth digits
// wide, 8 when that is missing too, and 5 pixels of padding.
TEST_F(OoxmlTest, TheDefaultColumnWidthFollowsTheBaseWidth) {
  const double digit = 10 * 1139.0 / 2048 * 25.4 / 72;
  // Five pixels at 96 to the inch are about 1.323 mm, so the plain default is 8 * 1.962 + 1.323,
  // or about 17.02 mm.
  const double padding = 5 * 25.4 / 96;
  // The last case gives both widths: defaultColWidth wins over baseColWidth, and no padding is
  // added to it.
  const struct {
    const char* Head;
    double Millimetres;
  } cases[] = {
      {"", 8 * digit + padding},
      {"<sheetFormatPr defaultRowHeight=\"15\"/>", 8 * digit + padding},
      {"<sheetFormatPr baseColWidth=\"10\" defaultRowHeight=\"15\"/>", 10 * digit + padding},
      {"<sheetFormatPr baseColWidth=\"10\" defaultColWidth=\"9.5\"/>", 9.5 * digit},
  };
  for (const auto& c : cases) {
    ReadSheet(SheetXml(std::string(c.Head) + "<sheetData/>"));
    EXPECT_NEAR(Sheet().ReadDefaultColWidth(suMillimeters), c.Millimetres, 1e-3) << c.Head;
  }
}

TEST_F(OoxmlTest, ColumnRangesOverTheWholeSheetStayBounded) {
  // Fifty ranges of 16384 columns ask for 819200 column settings in all, so the work would grow
  // with the number of repeats if nothing bounded it.
  std::string cols;
  for (int i = 0; i < 50; ++i)
    cols += "<col min=\"1\" max=\"16384\" width=\"30\" customWidth=\"1\" hidden=\"1\"/>";
  ReadSheet(SheetXml("<dimension ref=\"A1:B2\"/><cols>" + cols + "</cols>"));
  // The first ranges are taken whole; the later ones stop at the used columns.
  EXPECT_LE(Sheet().Cols().Count(), 16384);
  EXPECT_TRUE(Sheet().ColHidden(1));
}

TEST_F(OoxmlTest, SheetProtectionSets) {
  ReadSheet(SheetXml("<sheetProtection sheet=\"1\"/>"));
  // With sheet="1" alone, the actions whose attributes default to locked are in the set. Objects
  // and the selection of locked cells are not, as those attributes default to "0".
  const TsWorksheetProtections onlySheet{
      spCells,      spDeleteColumns, spDeleteRows,       spFormatCells, spFormatColumns,
      spFormatRows, spInsertColumns, spInsertHyperlinks, spInsertRows,  spSort};
  EXPECT_EQ(Sheet().Protection(), onlySheet);
  EXPECT_TRUE(Sheet().IsProtected());
  EXPECT_EQ(Sheet().CryptoInfo().Algorithm, caNone);

  // Here the defaults are turned round: objects and selectLockedCells are switched on, while
  // formatCells and sort are taken out by "0".
  ReadSheet(SheetXml(
      "<sheetProtection sheet=\"1\" objects=\"1\" selectLockedCells=\"1\" formatCells=\"0\" "
      "sort=\"0\" hashValue=\"abc=\" algorithmName=\"SHA-512\" saltValue=\"s\" spinCount=\"100000\"/>"));
  EXPECT_TRUE(Sheet().Protection().Contains(spObjects));
  EXPECT_TRUE(Sheet().Protection().Contains(spSelectLockedCells));
  EXPECT_FALSE(Sheet().Protection().Contains(spFormatCells));
  EXPECT_FALSE(Sheet().Protection().Contains(spSort));
  EXPECT_EQ(Sheet().CryptoInfo().Algorithm, caSHA512);
  // The hash is kept as the text of the attribute and is not decoded.
  EXPECT_EQ(Sheet().CryptoInfo().PasswordHash, "abc=");
  EXPECT_EQ(Sheet().CryptoInfo().SpinCount, 100000);

  // An unknown algorithm name must only leave a message in the log, while a malformed number ends
  // the read, as the last test shows.
  ReadSheet(SheetXml("<sheetProtection sheet=\"1\" hashValue=\"h\" algorithmName=\"ROT13\"/>"));
  EXPECT_NE(Log().find("Found unknown encryption algorithm \"ROT13\" for worksheet protection"),
            std::string::npos);
}

TEST_F(OoxmlTest, WorkbookProtection) {
  TXlsxFixture fixture;
  fixture.Sheets = {{"S", SheetXml("")}};
  fixture.WorkbookPr =
      "<workbookProtection workbookPassword=\"CC1A\" lockStructure=\"1\" lockWindows=\"true\"/>";
  Read(fixture.Zip());
  EXPECT_EQ(FBook.Protection(), (TsWorkbookProtections{bpLockStructure, bpLockWindows}));
  // The short workbookPassword form names no algorithm, and the reader marks it as caExcel.
  EXPECT_EQ(FBook.CryptoInfo().Algorithm, caExcel);
  EXPECT_EQ(FBook.CryptoInfo().PasswordHash, "CC1A");
}

TEST_F(OoxmlTest, PageLayoutFromMarginsSetupBreaksAndHeaders) {
  ReadSheet(SheetXml(
      "<printOptions gridLines=\"1\" horizontalCentered=\"1\"/>"
      "<pageMargins left=\"0.7\" right=\"1in\" top=\"2.54cm\" bottom=\"36pt\" header=\"0\" footer=\"0.3\"/>"
      "<pageSetup paperSize=\"9\" orientation=\"landscape\" scale=\"80\" firstPageNumber=\"3\" "
      "useFirstPageNumber=\"1\" pageOrder=\"overThenDown\" blackAndWhite=\"1\"/>"
      "<rowBreaks count=\"2\"><brk id=\"9\" max=\"16383\" man=\"1\"/><brk id=\"20\" man=\"0\"/></rowBreaks>"
      "<colBreaks count=\"1\"><brk id=\"3\" man=\"1\"/></colBreaks>"
      "<headerFooter "
      "differentOddEven=\"1\"><oddHeader>&amp;CTitle\nline</oddHeader><evenFooter>even</evenFooter>"
      "</headerFooter>"));
  const TsPageLayout& layout = Sheet().PageLayout();
  // The model keeps millimetres. A bare number is in inches, so 0.7 gives 0.7 * 25.4 = 17.78,
  // while a unit suffix is honoured: 36pt is half an inch, or 12.7.
  EXPECT_NEAR(layout.LeftMargin(), 17.78, 1e-9);
  EXPECT_NEAR(layout.RightMargin(), 25.4, 1e-9);
  EXPECT_NEAR(layout.TopMargin(), 25.4, 1e-9);
  EXPECT_NEAR(layout.BottomMargin(), 12.7, 1e-9);
  EXPECT_EQ(layout.HeaderMargin(), 0);
  // Paper size 9 is A4. Width and height stay those of the upright sheet although the page is
  // landscape, as the orientation is kept apart.
  EXPECT_DOUBLE_EQ(layout.PageWidth(), 210);
  EXPECT_DOUBLE_EQ(layout.PageHeight(), 297);
  EXPECT_EQ(layout.Orientation(), spoLandscape);
  EXPECT_EQ(layout.ScalingFactor(), 80);
  EXPECT_EQ(layout.StartPageNumber(), 3);
  const TsPrintOptions options = layout.Options();
  for (const TsPrintOption o : {poPrintGridLines, poHorCentered, poUseStartPageNumber, poPrintPagesByRows,
                                poMonochrome, poDifferentOddEven})
    EXPECT_TRUE(options.Contains(o)) << int(o);
  EXPECT_FALSE(options.Contains(poFitPages));
  // The break id is used as the zero-based index without a shift. The break at 20 has man="0" and
  // is left out.
  EXPECT_TRUE(Sheet().IsPageBreakRow(9));
  EXPECT_FALSE(Sheet().IsPageBreakRow(20));
  EXPECT_TRUE(Sheet().IsPageBreakCol(3));
  // Index 1 holds the odd pages' text and index 2 the even pages'. A lone line feed becomes a
  // carriage return and line feed.
  EXPECT_EQ(layout.GetHeaders(1), "&CTitle\r\nline");
  EXPECT_EQ(layout.GetFooters(2), "even");
}

TEST_F(OoxmlTest, PaperSizeZeroKeepsTheDefaultPaper) {
  // The expected size comes from a new worksheet, so the test holds whatever the default paper is.
  TsWorkbook fresh;
  const TsPageLayout& defaults = fresh.AddWorksheet("x")->PageLayout();
  ReadSheet(
      SheetXml("<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>"
               "<pageSetup paperSize=\"0\" fitToWidth=\"1\" fitToHeight=\"2\"/>"));
  EXPECT_DOUBLE_EQ(Sheet().PageLayout().PageWidth(), defaults.PageWidth());
  EXPECT_DOUBLE_EQ(Sheet().PageLayout().PageHeight(), defaults.PageHeight());
  EXPECT_TRUE(Sheet().PageLayout().Options().Contains(poFitPages));
  EXPECT_EQ(Sheet().PageLayout().FitHeightToPages(), 2);
}

// The page counts fit the print only when the sheet's properties ask for it, as
// LibreOffice writes counts of 1 by 1 beside a scale of 100 for every sheet.
TEST_F(OoxmlTest, TheSheetFitsToPagesOnlyWhenItsPropertiesSaySo) {
  // The counts are stored even when fitting is off, as 2 by 3 shows. A missing count is 1 and a
  // missing scale 100, but a written 0 stays 0 and must not be replaced by the default.
  const struct {
    const char* Xml;
    bool Fit;
    int32_t Wide, Tall, Scale;
  } cases[] = {
      {"<sheetPr><pageSetUpPr fitToPage=\"false\"/></sheetPr>"
       "<pageSetup scale=\"90\" fitToWidth=\"1\" fitToHeight=\"1\"/>",
       false, 1, 1, 90},
      {"<pageSetup fitToWidth=\"2\" fitToHeight=\"3\"/>", false, 2, 3, 100},
      {"<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr><pageSetup fitToHeight=\"0\"/>", true, 1, 0, 100},
      {"<sheetPr><pageSetUpPr fitToPage=\"true\"/></sheetPr>", true, 1, 1, 100},
  };
  for (const auto& c : cases) {
    ReadSheet(SheetXml(c.Xml));
    const TsPageLayout& layout = Sheet().PageLayout();
    EXPECT_EQ(c.Fit, layout.Options().Contains(poFitPages)) << c.Xml;
    EXPECT_EQ(c.Wide, layout.FitWidthToPages()) << c.Xml;
    EXPECT_EQ(c.Tall, layout.FitHeightToPages()) << c.Xml;
    EXPECT_EQ(c.Scale, layout.ScalingFactor()) << c.Xml;
  }
}

TEST_F(OoxmlTest, MalformedSettingsEndTheReadWithTheAttributeNamed) {
  try {
    ReadSheet(SheetXml("<sheetViews><sheetView zoomScale=\"big\"/></sheetViews>"));
    FAIL() << "no error";
  } catch (const ERoDadovediradReader& e) {
    // The message must quote the attribute with its value, so that the bad spot can be found in
    // the file. An exception of another type would not be caught here and would fail the test.
    EXPECT_NE(std::string(e.what()).find("zoomScale=\"big\""), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace celvane::testing
