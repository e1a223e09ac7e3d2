#include <gtest/gtest.h>

#include <string>

#include "model/dozConditionalFormat.h"
#include "model/dozUnreadParts.h"
#include "model/dozUtils.h"
#include "tests/formats/ooxml/ooxml_fixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestData.h"

namespace celvane::testing {
namespace {

// peer_features.fods saved as .xlsx by LibreOffice 7.4, and that file saved
// again by Gnumeric 1.12: two comments, a picture and conditional formats
// (LibreOffice: a cell rule, a colour scale and a data bar; Gnumeric keeps
// the cell rule only).
class OoxmlPeerFeaturesTest : public OoxmlTest {
 protected:
  // APictureWidth and its slack in mm: Gnumeric writes every column 2.2
  // characters wide (without customWidth, which LibreOffice and we take as
  // it stands), so that its anchor makes the picture as narrow as
  // LibreOffice shows it, 2.3 mm.
  void ReadPeer(const char* AFile, double APictureWidth = 20, double ASlack = 0.3) {
    Read(FileContent(celvane::testing::TestDataDir() + "/ooxml/" + AFile));
    TsWorksheet& sheet = Sheet();
    EXPECT_EQ(sheet.ReadAsNumberAt(2, 0), 9);
    EXPECT_EQ(sheet.ReadComment(sheet.FindCell(0, 0)), "First line\nSecond line");
    EXPECT_EQ(sheet.ReadComment(sheet.FindCell(2, 0)), "Peer note");

    ASSERT_EQ(sheet.GetImageCount(), 1);
    const TsImage image = sheet.GetImage(0);
    const TsEmbeddedObj* object = FBook.GetEmbeddedObj(image.Index);
    // 20 x 10 mm on the sheet, 30 mm from the left and 10 mm from the top; the
    // size comes from the anchor cells, whose width in characters the peers
    // turn into millimetres a little differently.
    EXPECT_NEAR(object->ImageWidth() * image.ScaleX, APictureWidth, ASlack);
    EXPECT_NEAR(object->ImageHeight() * image.ScaleY, 10, 0.3);
    EXPECT_EQ(image.Col, 1u);
    EXPECT_EQ(image.Row, 2u);

    const TsConditionalFormatList& formats = FBook.ConditionalFormats();
    ASSERT_GE(formats.Count(), 1);
    const auto* cell = dynamic_cast<const TsCFCellRule*>(formats.GetItem(0)->GetRule(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Condition, cfcGreaterThan);
    EXPECT_EQ(cell->Operand1, TVariant(4));
    const TsCellFormat* format = FBook.GetPointerToCellFormat(cell->FormatIndex);
    EXPECT_TRUE(FBook.GetFont(format->FontIndex)->Style.Contains(fssBold));
    EXPECT_EQ(FBook.UnreadParts().Message(), "");
  }
};

TEST_F(OoxmlPeerFeaturesTest, LibreOffice) {
  ReadPeer("peer_features_libreoffice.xlsx");
  const TsConditionalFormatList& formats = FBook.ConditionalFormats();
  ASSERT_EQ(formats.Count(), 3);
  const auto* scale = dynamic_cast<const TsCFColorRangeRule*>(formats.GetItem(1)->GetRule(0));
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->StartColor, 0x0000FFu);
  EXPECT_EQ(scale->EndColor, 0x00FF00u);
  const auto* bar = dynamic_cast<const TsCFDatabarRule*>(formats.GetItem(2)->GetRule(0));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->BarColor, 0xC68E63u);
  EXPECT_EQ(FBook.MetaData().Title(), "Peer features");
}

TEST_F(OoxmlPeerFeaturesTest, Gnumeric) {
  ReadPeer("peer_features_gnumeric.xlsx", 2.3, 1);
  EXPECT_EQ(FBook.ConditionalFormats().Count(), 1);
}

}  // namespace
}  // namespace celvane::testing
