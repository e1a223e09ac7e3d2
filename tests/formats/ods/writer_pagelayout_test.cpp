/*
 * Checks how page layouts and print ranges get into the package and back out. The first test
 * compares the written XML of styles.xml and content.xml. The second sends a workbook through
 * writer and reader and compares the two models, whatever the XML looks like. That alone would
 * miss a mistake made alike on both sides, so the exact text is left to the first test.
 */
#include "model/dozPageLayout.h"
#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

class OdsWriterPageLayout : public testing::OdsTest {
 protected:
  // Cuts out the text from AStart up to and including the first AEnd after it, or returns an empty
  // string if AStart does not occur. AEnd has to follow AStart, and an element nested in one of
  // the same name would end the cut too early.
  static std::string Element(const std::string& AXML, const std::string& AStart, const std::string& AEnd) {
    const size_t at = AXML.find(AStart);
    if (at == std::string::npos) return {};
    return AXML.substr(at, AXML.find(AEnd, at) + AEnd.size() - at);
  }
};

TEST_F(OdsWriterPageLayout, EverySheetHasItsPageLayoutAndMasterPage) {
  TsWorkbook book;
  TsWorksheet* first = book.AddWorksheet("One");
  book.AddWorksheet("Two");
  book.AddWorksheet("My Sheet");
  TsPageLayout& layout = first->PageLayout();
  layout.SetPageWidth(210);
  layout.SetPageHeight(297);
  // Width and height stay 210 and 297 in the model. The swap to 297 by 210 checked below is made
  // in writing.
  layout.SetOrientation(spoLandscape);
  layout.SetHeaders(1, "&CPage &P");
  layout.SetHeaders(2, "&Leven");
  // First row, first column, last row, last column, all counted from 0 and inclusive: 0, 0, 19, 3
  // is A1:D20.
  layout.AddPrintRange(0, 0, 19, 3);
  book.GetWorksheetByIndex(2)->PageLayout().AddPrintRange(0, 0, 19, 3);

  const std::string package = Write(book);
  const std::string styles = Part(package, "styles.xml");
  // The layouts of the three sheets are numbered from Mpm3 on, so the first sheet's is Mpm3. Mpm2
  // must not turn up.
  for (const char* name : {"Mpm1", "Mpm3", "Mpm4", "Mpm5"})
    EXPECT_NE(styles.find(std::string("<style:page-layout style:name=\"") + name + "\""), std::string::npos)
        << name;
  EXPECT_EQ(styles.find("\"Mpm2\""), std::string::npos);
  // The closing quote is part of each name, so a longer name with the same beginning does not
  // count. The 5f is the hexadecimal code of the underscore, while the space in "My Sheet" stays.
  for (const char* name :
       {"Default\"", "PageStyle_5f_One\"", "PageStyle_5f_Two\"", "PageStyle_5f_My Sheet\""})
    EXPECT_NE(styles.find(std::string("<style:master-page style:name=\"") + name), std::string::npos) << name;

  const std::string mpm3 = Element(styles, "<style:page-layout style:name=\"Mpm3\"", "</style:page-layout>");
  EXPECT_NE(
      mpm3.find(
          "fo:page-width=\"297.00mm\" fo:page-height=\"210.00mm\" style:print-orientation=\"landscape\""),
      std::string::npos)
      << mpm3;
  // No start page number was set, so counting goes on from the sheet before.
  EXPECT_NE(mpm3.find("style:first-page-number=\"continue\""), std::string::npos);
  // Even-page texts only count with different odd and even pages.
  const std::string master =
      Element(styles, "<style:master-page style:name=\"PageStyle_5f_One\"", "</style:master-page>");
  // The header-left element is the place for even pages. The text "&Leven" is set above, but
  // poDifferentOddEven is not.
  EXPECT_EQ(master.find("style:header-left"), std::string::npos) << master;
  // The header refers to its text style by name, so MT1 must also be defined in the same part,
  // which the next check makes sure of.
  EXPECT_NE(master.find("text:style-name=\"MT1\""), std::string::npos) << master;
  EXPECT_NE(styles.find("<style:style style:name=\"MT1\" style:family=\"text\">"), std::string::npos);

  const std::string content = Part(package, "content.xml");
  EXPECT_NE(content.find(" table:print-ranges=\"One.A1:One.D20\""), std::string::npos);
  // A sheet name with a space needs apostrophes, escaped in the attribute, and is expected with a
  // dollar sign that the plain name One goes without.
  EXPECT_NE(content.find(" table:print-ranges=\"$&apos;My Sheet&apos;.A1:$&apos;My Sheet&apos;.D20\""),
            std::string::npos);
}

// What our writer writes, our reader reads back as it was.
TEST_F(OdsWriterPageLayout, PrintSettingsComeBackFromOurReader) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Report");
  TsPageLayout& layout = sheet->PageLayout();
  layout.SetPageWidth(215.9);
  layout.SetPageHeight(279.4);
  layout.SetOrientation(spoLandscape);
  layout.SetTopMargin(25);
  // With a header the file holds 10 as the page's top margin and 25 - 10 = 15 as the header's
  // height. The reader has to add them up again to get 25.
  layout.SetHeaderMargin(10);
  layout.SetBottomMargin(22);
  layout.SetFooterMargin(8);
  layout.SetLeftMargin(15.5);
  layout.SetRightMargin(12.25);
  layout.SetScalingFactor(85);
  layout.SetStartPageNumber(4);
  layout.SetOptions(layout.Options() +
                    TsPrintOptions{poPrintGridLines, poHorCentered, poDifferentOddEven, poPrintPagesByRows});
  layout.SetHeaders(1, "&LOdd &P&RSheet &A");
  layout.SetHeaders(2, "&CEven &P of &N");
  layout.SetFooters(1, "&CFooter");
  layout.SetFooters(2, "&Reven footer");
  layout.AddPrintRange(1, 1, 9, 4);
  // The first sheet is scaled by a percentage, so fitting to pages gets a sheet of its own.
  book.AddWorksheet("Fit")->PageLayout().SetFitWidthToPages(1);

  auto read = Read(Write(book));
  const TsPageLayout& back = read->GetFirstWorksheet()->PageLayout();
  EXPECT_EQ(back.Orientation(), spoLandscape);
  // Lengths are written in millimetres with two decimals, so rounding can shift them by up to
  // 0.005. The width must be 215.9 again although a landscape page is written with its long side
  // as the width.
  EXPECT_NEAR(back.PageWidth(), 215.9, 0.005);
  EXPECT_NEAR(back.PageHeight(), 279.4, 0.005);
  EXPECT_NEAR(back.TopMargin(), 25, 0.005);
  EXPECT_NEAR(back.HeaderMargin(), 10, 0.005);
  EXPECT_NEAR(back.BottomMargin(), 22, 0.005);
  EXPECT_NEAR(back.FooterMargin(), 8, 0.005);
  EXPECT_NEAR(back.LeftMargin(), 15.5, 0.005);
  EXPECT_NEAR(back.RightMargin(), 12.25, 0.005);
  EXPECT_EQ(back.ScalingFactor(), 85);
  EXPECT_EQ(back.StartPageNumber(), 4);
  // The option poUseStartPageNumber is not among those added above: setting the start page number
  // to 4 has to bring it along.
  for (const TsPrintOption o :
       {poPrintGridLines, poHorCentered, poDifferentOddEven, poPrintPagesByRows, poUseStartPageNumber})
    EXPECT_TRUE(back.Options().Contains(o)) << int(o);
  EXPECT_FALSE(back.Options().Contains(poVertCentered));
  // The same sections: text before any section code belongs to the centre.
  const auto sections = [](const std::string& AText) {
    std::string left, centre, right;
    TsPageLayout::SplitHeaderFooterText(AText, left, centre, right);
    // The bars keep empty sections apart: "&Reven footer" gives "||even footer", which would
    // differ from the same text in the centre.
    return left + "|" + centre + "|" + right;
  };
  for (int32_t i = 1; i <= 2; ++i) {
    EXPECT_EQ(sections(back.GetHeaders(i)), sections(layout.GetHeaders(i))) << i;
    EXPECT_EQ(sections(back.GetFooters(i)), sections(layout.GetFooters(i))) << i;
  }
  // Stops the test here if the range is missing, since the next lines read range 0.
  ASSERT_EQ(back.NumPrintRanges(), 1);
  EXPECT_EQ(back.GetPrintRange(0).Row2, 9u);
  EXPECT_EQ(back.GetPrintRange(0).Col2, 4u);
  const TsPageLayout& fit = read->GetWorksheetByIndex(1)->PageLayout();
  EXPECT_TRUE(fit.Options().Contains(poFitPages));
  EXPECT_EQ(fit.FitWidthToPages(), 1);
  EXPECT_EQ(read->GetErrorMsg(), "");
}

}  // namespace
}  // namespace celvane
