/*
 * Checks how page layouts and master pages in styles.xml become the page layout of a sheet. Helper
 * methods build the XML in pieces: a layout, the master pages over it, and a sheet whose table
 * style names one of those masters. The reader has to follow that chain from table to layout. The
 * tests then look at paper, margins, options, header and footer texts, print ranges and the log,
 * in millimetres where lengths are concerned. The last test does the same with a file saved by
 * LibreOffice.
 */
#include "model/dozPageLayout.h"
#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

// The defaults of the helpers fit together: the sheet asks for master page "Default", and Master
// points to the layout name that Layout writes. A test that changes one name has to change its
// partner too.
class OdsReaderPageLayout : public testing::OdsTest {
 protected:
  // styles.xml with the given automatic styles (page layouts, text styles) and master pages.
  static std::string Styles(const std::string& AAutomatic, const std::string& AMasters) {
    // Text styles and page layouts share the automatic styles section, so a test can put both into
    // AAutomatic.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles><office:styles>"
           "<style:default-style style:family=\"table-cell\"/></office:styles><office:automatic-styles>" +
           AAutomatic + "</office:automatic-styles><office:master-styles>" + AMasters +
           "</office:master-styles></office:document-styles>";
  }
  // A workbook of one sheet "Sheet1" whose table style uses master page AMaster.
  std::unique_ptr<TsWorkbook> ReadWith(const std::string& AAutomatic, const std::string& AMasters,
                                       const std::string& AMaster = "Default",
                                       const std::string& ATableAttrs = "") {
    // ATableAttrs is added right behind a closing quote, so text passed in it must begin with a
    // space.
    const std::string content =
        ContentXML("<table:table table:name=\"Sheet1\" table:style-name=\"ta1\"" + ATableAttrs +
                       "><table:table-row><table:table-cell/></table:table-row></table:table>",
                   "<style:style style:name=\"ta1\" style:family=\"table\" style:master-page-name=\"" +
                       AMaster + "\"/>");
    return Read(Package(content, Styles(AAutomatic, AMasters)));
  }
  static std::string Layout(const std::string& AProperties, const std::string& AHeaderStyle = "") {
    // The name is fixed, so two layouts from this method in one document would clash. AHeaderStyle
    // goes beside the properties element, inside the layout.
    return "<style:page-layout style:name=\"Mpm1\"><style:page-layout-properties " + AProperties + "/>" +
           AHeaderStyle + "</style:page-layout>";
  }
  static std::string Master(const std::string& AName, const std::string& AContent,
                            const std::string& ALayout = "Mpm1") {
    // Passing a name in ALayout that no layout has gives a master page with a broken link.
    return "<style:master-page style:name=\"" + AName + "\" style:page-layout-name=\"" + ALayout + "\">" +
           AContent + "</style:master-page>";
  }
  static const TsPageLayout& LayoutOf(const TsWorkbook& ABook) {
    // The reference points into the workbook, which the caller must keep in a variable while using
    // it.
    return ABook.GetFirstWorksheet()->PageLayout();
  }
};

TEST_F(OdsReaderPageLayout, PaperMarginsScalingAndOptions) {
  // Mixes cm, mm, in and pt on purpose, so that each unit has to be converted to millimetres.
  auto book = ReadWith(Layout("fo:page-width=\"21cm\" fo:page-height=\"297mm\" fo:margin-top=\"2cm\" "
                              "fo:margin-bottom=\"1in\" fo:margin-left=\"36pt\" fo:margin-right=\"0.5cm\" "
                              "style:print-orientation=\"landscape\" style:scale-to=\"85%\" "
                              "style:table-centering=\"both\" style:print=\"grid headers annotations\" "
                              "style:print-page-order=\"ltr\" style:first-page-number=\"5\""),
                       Master("Default", ""));
  const TsPageLayout& layout = LayoutOf(*book);
  // Landscape: the width the file gives is the height of the upright paper, and the other way round.
  EXPECT_NEAR(layout.PageWidth(), 297, 1e-9);
  EXPECT_NEAR(layout.PageHeight(), 210, 1e-9);
  EXPECT_NEAR(layout.TopMargin(), 20, 1e-9);
  EXPECT_NEAR(layout.BottomMargin(), 25.4, 1e-9);
  // At 72 points to the inch, 36pt is half an inch, or 12.7 mm.
  EXPECT_NEAR(layout.LeftMargin(), 12.7, 1e-9);
  EXPECT_NEAR(layout.RightMargin(), 5, 1e-9);
  EXPECT_EQ(layout.Orientation(), spoLandscape);
  EXPECT_EQ(layout.ScalingFactor(), 85);
  EXPECT_EQ(layout.StartPageNumber(), 5);
  const TsPrintOptions options = layout.Options();
  // Centering "both" accounts for two flags, the print list for three, page order "ltr" for
  // printing by rows, and the page number 5 for the start number flag.
  for (const TsPrintOption o : {poHorCentered, poVertCentered, poPrintGridLines, poPrintHeaders,
                                poPrintCellComments, poPrintPagesByRows, poUseStartPageNumber})
    EXPECT_TRUE(options.Contains(o)) << int(o);
  // A scale in percent must not switch on fitting to pages.
  EXPECT_FALSE(options.Contains(poFitPages));

  // The first row sets a page count across and lets numbering continue, so fitting is on and the
  // start number is off. The second sets a percentage and no page number, so both are off.
  const struct {
    const char* Attrs;
    bool FitPages;
    int32_t Width;
    bool StartNumber;
    bool Horizontal, Vertical;
  } cases[] = {
      {"style:scale-to-X=\"1\" style:first-page-number=\"continue\" style:table-centering=\"vertical\"", true,
       1, false, false, true},
      {"style:scale-to=\"49.5%\" style:table-centering=\"horizontal\"", false, 1, false, true, false},
  };
  for (const auto& c : cases) {
    auto other = ReadWith(Layout(c.Attrs), Master("Default", ""));
    const TsPageLayout& l = LayoutOf(*other);
    EXPECT_EQ(l.Options().Contains(poFitPages), c.FitPages) << c.Attrs;
    // Width has a meaning just for rows that fit to pages; the 1 in the other row is a filler.
    if (c.FitPages) {
      EXPECT_EQ(l.FitWidthToPages(), c.Width) << c.Attrs;
    }
    EXPECT_EQ(l.Options().Contains(poUseStartPageNumber), c.StartNumber) << c.Attrs;
    EXPECT_EQ(l.Options().Contains(poHorCentered), c.Horizontal) << c.Attrs;
    EXPECT_EQ(l.Options().Contains(poVertCentered), c.Vertical) << c.Attrs;
  }
  // Half away from zero.
  auto rounded = ReadWith(Layout("style:scale-to=\"49.5%\""), Master("Default", ""));
  // The factor is a whole number: 49.5 becomes 50, where cutting off the decimals would give 49.
  EXPECT_EQ(LayoutOf(*rounded).ScalingFactor(), 50);
}

// The file measures the page margin to the header; the model measures the top margin to the body.
TEST_F(OdsReaderPageLayout, HeaderAndFooterAreasMoveIntoTheMarginsOnce) {
  // The header area takes 4 + 1 = 5 mm and the footer area 3 + 2 = 5 mm. One height is given as
  // fo:min-height and the other as svg:height, and both have to count.
  const std::string areas =
      "<style:header-style><style:header-footer-properties fo:min-height=\"4mm\" fo:margin-bottom=\"1mm\"/>"
      "</style:header-style><style:footer-style><style:header-footer-properties svg:height=\"3mm\" "
      "fo:margin-top=\"2mm\"/></style:footer-style>";
  const std::string header =
      "<style:header><style:region-center><text:p>Top</text:p></style:region-center></style:header>"
      "<style:footer><style:region-center><text:p>Bottom</text:p></style:region-center></style:footer>";
  // Hidden, so it must not make the reader treat odd and even pages differently.
  const std::string hiddenLeft =
      "<style:header-left style:display=\"false\"><text:p>Even</text:p></style:header-left>";
  // A second master page over the same layout must not move the areas again.
  auto book = ReadWith(Layout("fo:margin-top=\"10mm\" fo:margin-bottom=\"8mm\"", areas),
                       Master("Default", header + hiddenLeft) + Master("Other", header));
  const TsPageLayout& layout = LayoutOf(*book);
  EXPECT_NEAR(layout.HeaderMargin(), 10, 1e-9);
  // 10 mm page margin plus 5 mm header area. Moving the area again for the second master page
  // would give 20.
  EXPECT_NEAR(layout.TopMargin(), 15, 1e-9);
  EXPECT_NEAR(layout.FooterMargin(), 8, 1e-9);
  // 8 + 5 = 13; a second move would give 18.
  EXPECT_NEAR(layout.BottomMargin(), 13, 1e-9);
  EXPECT_FALSE(layout.Options().Contains(poDifferentOddEven));
  // Index 1 holds the header of ordinary or odd pages, index 2 that of even pages.
  EXPECT_NE(layout.GetHeaders(1).find("Top"), std::string::npos);
  EXPECT_NE(layout.GetFooters(1).find("Bottom"), std::string::npos);

  // A shown even-page header makes odd and even pages differ.
  auto even =
      ReadWith(Layout("fo:margin-top=\"10mm\"", areas),
               Master("Default", header + "<style:header-left><style:region-center><text:p>Even</text:p>"
                                          "</style:region-center></style:header-left>"));
  EXPECT_TRUE(LayoutOf(*even).Options().Contains(poDifferentOddEven));
  EXPECT_NE(LayoutOf(*even).GetHeaders(2).find("Even"), std::string::npos);
  // The even-page header shares the same area, so its height is not added a second time.
  EXPECT_NEAR(LayoutOf(*even).TopMargin(), 15, 1e-9);
}

TEST_F(OdsReaderPageLayout, HeaderFieldsAndTextStylesBecomeCodes) {
  // A bold text style, so that the span using it has to leave a &B in the header text.
  const std::string textStyle =
      "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\"/>"
      "</style:style>";
  auto book =
      ReadWith(textStyle + Layout(""),
               Master("Default",
                      "<style:header><style:region-left><text:p><text:span text:style-name=\"T1\">Page "
                      "</text:span><text:page-number>1</text:page-number></text:p></style:region-left>"
                      "<style:region-right><text:p><text:sheet-name>?</text:sheet-name></text:p>"
                      "</style:region-right></style:header>"));
  // The codes stand for the left part (&L), page number (&P), sheet name (&A) and bold (&B). Just
  // their presence is checked, not their order. The "1" and "?" inside the fields are placeholder
  // text.
  const std::string text = LayoutOf(*book).GetHeaders(1);
  EXPECT_NE(text.find("&L"), std::string::npos) << text;
  EXPECT_NE(text.find("&P"), std::string::npos) << text;
  EXPECT_NE(text.find("&A"), std::string::npos) << text;
  EXPECT_NE(text.find("&B"), std::string::npos) << text;
  EXPECT_NE(text.find("Page "), std::string::npos) << text;
}

TEST_F(OdsReaderPageLayout, PrintRangesOfTheOwnSheetOnly) {
  // Covers a plain range, an absolute one that leaves out the second sheet name, one on another
  // sheet, and a single cell behind a quoted name.
  auto book = ReadWith(Layout(""), Master("Default", ""), "Default",
                       " table:print-ranges=\"Sheet1.A1:Sheet1.D20 $Sheet1.$F$2:.$G$3 Other.A1:Other.B2 "
                       "'Sheet1'.H8\"");
  const TsPageLayout& layout = LayoutOf(*book);
  // Three of the four ranges are kept; the one on "Other" is reported instead. The loop below
  // relies on this count.
  ASSERT_EQ(layout.NumPrintRanges(), 3);
  // Each entry is first row, first column, last row, last column, counted from 0: A1:D20 is 0, 0,
  // 19, 3, and H8 is a range of one cell.
  const TsCellRange expected[] = {{0, 0, 19, 3}, {1, 5, 2, 6}, {7, 7, 7, 7}};
  for (int32_t i = 0; i < 3; ++i) {
    const TsCellRange& r = layout.GetPrintRange(i);
    EXPECT_EQ(r.Row1, expected[i].Row1) << i;
    EXPECT_EQ(r.Col1, expected[i].Col1) << i;
    EXPECT_EQ(r.Row2, expected[i].Row2) << i;
    EXPECT_EQ(r.Col2, expected[i].Col2) << i;
  }
  EXPECT_NE(book->GetErrorMsg().find("Print range \"Other.A1:Other.B2\" requires a different worksheet."),
            std::string::npos)
      << book->GetErrorMsg();

  // A quoted sheet name with a space stays one range.
  const std::string content = ContentXML(
      "<table:table table:name=\"My Sheet\" table:print-ranges=\"'My Sheet'.A1:'My "
      "Sheet'.B2\"><table:table-row>"
      "<table:table-cell/></table:table-row></table:table>");
  auto quoted = Read(Package(content));
  // Spaces also separate ranges in the list, so cutting at the space inside the quotes would break
  // this one apart.
  ASSERT_EQ(LayoutOf(*quoted).NumPrintRanges(), 1);
  EXPECT_EQ(LayoutOf(*quoted).GetPrintRange(0).Col2, 1u);
}

TEST_F(OdsReaderPageLayout, AMasterPageWithoutItsLayoutIsLoggedAndTheOthersRead) {
  // The broken master page comes first, so the reader has to carry on after it to reach "Default".
  auto book =
      ReadWith(Layout("fo:page-width=\"100mm\""), Master("Broken", "", "Missing") + Master("Default", ""));
  // Without an orientation in the file the width is taken as given, not swapped with the height.
  EXPECT_NEAR(LayoutOf(*book).PageWidth(), 100, 1e-9);
  EXPECT_NE(book->GetErrorMsg().find("\"Broken\""), std::string::npos) << book->GetErrorMsg();
}

// Saved by LibreOffice (tests/data/ods/make_pagelayout.py): lengths in inches, shown and hidden elements.
TEST_F(OdsReaderPageLayout, LibreOfficeFileKeepsItsPrintSettings) {
  auto book = ReadFile("lo_pagelayout.ods");
  const TsPageLayout& layout = LayoutOf(*book);
  EXPECT_EQ(layout.Orientation(), spoLandscape);
  // Landscape again, so the sizes are those of the upright A4 sheet, 210 by 297.
  EXPECT_NEAR(layout.PageWidth(), 210, 0.01);
  EXPECT_NEAR(layout.PageHeight(), 297, 0.01);
  EXPECT_NEAR(layout.HeaderMargin(), 15, 0.01);
  EXPECT_NEAR(layout.TopMargin(), 25, 0.01);
  // LibreOffice keeps four decimals of an inch.
  EXPECT_NEAR(layout.FooterMargin(), 12, 0.02);
  // This margin is a sum of several lengths from the file, so their rounding can add up; hence the
  // wider tolerance.
  EXPECT_NEAR(layout.BottomMargin(), 22, 0.02);
  EXPECT_EQ(layout.ScalingFactor(), 80);
  EXPECT_EQ(layout.StartPageNumber(), 3);
  EXPECT_TRUE(layout.Options().Contains(poPrintGridLines));
  // The hidden elements in the file must not turn on separate even pages.
  EXPECT_FALSE(layout.Options().Contains(poDifferentOddEven));
  const std::string header = layout.GetHeaders(1);
  EXPECT_NE(header.find("Quarterly report"), std::string::npos) << header;
  EXPECT_NE(header.find("&P"), std::string::npos) << header;
  // Fields and the literal text between them must stay in sequence: page number, " of ", page
  // count.
  EXPECT_NE(header.find("&P of &N"), std::string::npos) << header;
  EXPECT_NE(layout.GetFooters(1).find("&A"), std::string::npos) << layout.GetFooters(1);
  ASSERT_EQ(layout.NumPrintRanges(), 1);
  // Counted from 0, row 3 and column 2 make C4 the last cell of the range.
  EXPECT_EQ(layout.GetPrintRange(0).Row2, 3u);
  EXPECT_EQ(layout.GetPrintRange(0).Col2, 2u);
  // An empty log shows that the reader had nothing to report about this file.
  EXPECT_EQ(book->GetErrorMsg(), "");
}

}  // namespace
}  // namespace celvane
