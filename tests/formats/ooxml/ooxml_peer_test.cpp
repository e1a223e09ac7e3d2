/*
 * Checks that a small workbook reads with the same values, formulas and formats from each of three
 * files: the source and two copies saved by other programs. A single parameterised test does all
 * the checks, and the file name is its parameter, so an expectation added here has to hold for
 * every one of the files.
 */
#include <gtest/gtest.h>

#include "model/dozUtils.h"
#include "model/excel/xlscommon.h"
#include "tests/formats/ooxml/ooxml_fixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestData.h"

namespace celvane::testing {
namespace {

// peer_source.xlsx, and the same workbook saved again by LibreOffice 7.4 and by Gnumeric 1.12.
class OoxmlPeerTest : public OoxmlTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OoxmlPeerTest, PeerFilesOpenWithTheSameValues) {
  Read(FileContent(celvane::testing::TestDataDir() + "/ooxml/" + GetParam()));
  ASSERT_EQ(FBook.GetWorksheetCount(), 2);
  TsWorksheet& s = Sheet(0);
  EXPECT_EQ(s.Name(), "Prices");
  EXPECT_EQ(Sheet(1).ReadAsTextAt(0, 0), "second");
  EXPECT_EQ(Sheet(1).ReadAsNumberAt(0, 1), 42);

  EXPECT_EQ(s.ReadAsTextAt(0, 0), "Item");
  EXPECT_EQ(s.ReadAsTextAt(1, 0), "Apple & Pear");
  EXPECT_EQ(s.ReadAsNumberAt(1, 1), 1.5);
  // The three decimals show that the number format was read along with the value -0.25.
  EXPECT_EQ(s.ReadAsTextAt(2, 1), "-0.250");
  ASSERT_NE(s.FindCell(1, 2), nullptr);
  EXPECT_EQ(s.FindCell(1, 2)->ContentType, cctDateTime);
  EXPECT_EQ(s.FindCell(1, 2)->DateTimeValue, EncodeDate(2024, 1, 31));
  EXPECT_EQ(s.FindCell(2, 2)->DateTimeValue, EncodeDate(2000, 2, 29));
  EXPECT_EQ(s.ReadAsTextAt(1, 3), "TRUE");
  EXPECT_EQ(s.ReadAsTextAt(2, 3), "FALSE");
  EXPECT_EQ(s.ReadFormula(s.FindCell(4, 1)), "SUM(B2:B3)");
  // B2 holds 1.5 and B3 holds -0.25, so the sum is 1.25.
  EXPECT_EQ(s.ReadAsNumberAt(4, 1), 1.25);
  EXPECT_EQ(s.ReadAsTextAt(4, 2), "Apple & Pear!");
  EXPECT_EQ(s.ReadAsTextAt(4, 3), "#DIV/0!");

  const TsFont* bold = s.ReadCellFont(s.FindCell(0, 0));
  EXPECT_TRUE(bold->Style.Contains(fssBold));
  // Colours keep red in the lowest byte: this is red, and the background below is yellow.
  EXPECT_EQ(bold->Color, 0x0000FFu);
  EXPECT_EQ(s.ReadBackgroundColor(s.FindCell(0, 0)), 0x00FFFFu);
  EXPECT_TRUE(s.ReadCellBorders(s.FindCell(0, 0)).Contains(cbSouth));
  EXPECT_EQ(s.ReadHorAlignment(s.FindCell(3, 0)), haCenter);
  EXPECT_TRUE(TsWorksheet::IsMerged(s.FindCell(3, 1)));
  // Each peer writes the width of 20 digits of its default font.
  EXPECT_NEAR(s.GetColWidth(0, suMillimeters), ExcelColWidthToMillimetres(FBook, 20), 0.01);
  EXPECT_NEAR(s.GetRowHeight(3, suPoints), 30, 0.01);
  // Neither peer protects the sheet, although one of them writes the element.
  EXPECT_FALSE(s.IsProtected());
  EXPECT_TRUE(FBook.DefinedNames().Exists("Total"));
}

// The source file passes through the same checks, so a failure in one peer file alone points to
// what that peer writes differently.
INSTANTIATE_TEST_SUITE_P(Peers, OoxmlPeerTest,
                         ::testing::Values("peer_source.xlsx", "peer_libreoffice.xlsx",
                                           "peer_gnumeric.xlsx"));

}  // namespace
}  // namespace celvane::testing
