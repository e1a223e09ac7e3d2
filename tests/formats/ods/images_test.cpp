/*
 * Checks how pictures of an OpenDocument sheet are read into the model and written back. The first
 * test feeds hand-made XML through a package with one PNG; the next two build a workbook, save it,
 * search the written content.xml and read the package again; the last opens a file saved by
 * LibreOffice. Looking at the text as well as at the model keeps a mistake shared by writer and
 * reader from cancelling out. The model holds offsets in millimetres and rotations in degrees,
 * while the XML carries its own units and radians.
 */
#include <cmath>

#include "model/dozPageLayout.h"
#include "model/images/dozImages.h"
#include "tests/formats/ods/ods_fixture.h"
#include "tests/support/PicturesOverRows.h"
#include "tests/support/TinyPNG.h"

namespace celvane {
namespace {

// Pictures of a package: Pictures/pic.png is a 25.4 x 12.7 mm PNG.
class OdsImages : public testing::OdsTest {
 protected:
  static std::string Manifest() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest>"
           "<manifest:file-entry manifest:full-path=\"/\" "
           "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
           "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
           "<manifest:file-entry manifest:full-path=\"Pictures/pic.png\" manifest:media-type=\"image/png\"/>"
           "</manifest:manifest>";
  }
  // A sheet with the given shapes and one row of cells.
  std::unique_ptr<TsWorkbook> ReadSheet(const std::string& AShapes, const std::string& ACells) {
    // AShapes stands ahead of the row, so in the XML the page's shapes precede the cells, though
    // the images come out the other way round.
    const std::string content = ContentXML("<table:table table:name=\"Sheet1\">" + AShapes +
                                           "<table:table-row>" + ACells + "</table:table-row></table:table>");
    return Read(Package(content, StylesXML(),
                        {{"META-INF/manifest.xml", Manifest()}, {"Pictures/pic.png", testing::TinyPNG()}}));
  }
  // AGeometry is pasted in as raw attributes, so a test can leave out a width, a height or a
  // position.
  static std::string Frame(const std::string& AGeometry, const std::string& AHref = "Pictures/pic.png") {
    return "<draw:frame " + AGeometry + "><draw:image xlink:href=\"" + AHref + "\"/></draw:frame>";
  }
};

TEST_F(OdsImages, FramesInCellsAndOnThePageBecomeImages) {
  const std::string cells = "<table:table-cell/><table:table-cell/><table:table-cell>" +
                            Frame(
                                "svg:x=\"2mm\" svg:y=\"2mm\" svg:width=\"12.7mm\" svg:height=\"12.7mm\" "
                                "draw:transform=\"rotate (1.5707963267949) translate (1mm 2mm)\"") +
                            "</table:table-cell>";
  const std::string shapes = "<table:shapes>" + Frame("svg:x=\"0mm\" svg:y=\"0mm\" svg:width=\"25.4mm\"") +
                             "<draw:a xlink:type=\"Simple\" xlink:href=\"https://example.com/x\">" +
                             Frame("svg:x=\"1cm\" svg:y=\"0mm\"") + "</draw:a>" +
                             Frame("svg:x=\"0mm\"", "Pictures/missing.png") + "</table:shapes>";
  auto book = ReadSheet(shapes, cells);
  const TsWorksheet* sheet = book->GetFirstWorksheet();
  // Four frames give three images: the one that names Pictures/missing.png leaves a message
  // instead. The three share one embedded object, as they name the same entry.
  ASSERT_EQ(book->GetEmbeddedObjCount(), 1);
  ASSERT_EQ(sheet->GetImageCount(), 3);

  // The cell's frame comes first, as the cells are read before the page's shapes are placed.
  const TsImage& inCell = *sheet->GetPointerToImage(0);
  EXPECT_EQ(inCell.Row, 0u);
  EXPECT_EQ(inCell.Col, 2u);
  // The offsets follow svg:x and svg:y: 2 mm across, where the transform's translate says 1 mm.
  EXPECT_NEAR(inCell.OffsetX, 2, 1e-9);
  EXPECT_NEAR(inCell.OffsetY, 2, 1e-9);
  // A scale is the frame's length over the picture's own: 12.7 / 25.4 = 0.5 across and 12.7 / 12.7
  // = 1 down, without swapping the sides for the quarter turn.
  EXPECT_NEAR(inCell.ScaleX, 0.5, 1e-6);
  EXPECT_NEAR(inCell.ScaleY, 1.0, 1e-6);
  EXPECT_NEAR(inCell.Rotation, 90, 1e-6);

  const TsImage& atOrigin = *sheet->GetPointerToImage(1);
  EXPECT_EQ(atOrigin.Row, 0u);
  EXPECT_EQ(atOrigin.Col, 0u);
  EXPECT_NEAR(atOrigin.ScaleX, 1.0, 1e-6);
  EXPECT_EQ(atOrigin.HyperlinkTarget, "");
  const TsImage& linked = *sheet->GetPointerToImage(2);
  // The target comes from the draw:a around the frame, and 1 cm is read as 10 mm.
  EXPECT_EQ(linked.HyperlinkTarget, "https://example.com/x");
  EXPECT_NEAR(linked.OffsetX, 10, 1e-6);
  EXPECT_NE(book->GetErrorMsg().find("Pictures/missing.png"), std::string::npos) << book->GetErrorMsg();
}

// Our writer places each picture by position; our reader finds the same anchor, offsets and scale.
TEST_F(OdsImages, PicturesComeBackWhereTheyWere) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  // Column 1 and row 2 lie before the first picture (row 3, column 2), so its position on the page
  // includes two sizes set by hand, and the reader has to add up the same ones to find the cell
  // again.
  sheet->WriteColWidth(1, 33.3, suMillimeters);
  sheet->WriteRowHeight(2, 9.1, suMillimeters);
  TMemoryStream png(testing::TinyPNG());
  const int32_t pic = book.AddEmbeddedObj(png, "pic.png");
  sheet->WriteImage(3, 2, pic, 1.234567, 0.5, 2.0, 0.75, 30);
  sheet->WriteImage(0, 0, pic, 0, 0, 1, 1, 0);
  sheet->GetPointerToImage(1)->HyperlinkTarget = "other.ods#Sheet1!A1";
  // Far down the sheet, at the top edge of its cell: the heights of the rows
  // above it must add up to where it was.
  sheet->WriteImage(60000, 1, pic, 0, 0, 1, 1, 0);
  sheet->WriteNumber(60001, 1, 1);
  sheet->WriteNumber(0, 0, 1);
  TsPageLayout& layout = sheet->PageLayout();
  layout.SetHeaders(1, "&CTitle &G");
  layout.SetFooters(1, "&L&G&RPage &P");
  layout.AddHeaderImage(1, hfsCenter, pic, 1, 1);
  layout.AddFooterImage(1, hfsLeft, pic, 1, 1);

  const std::string package = Write(book);
  const std::string content = Part(package, "content.xml");
  // Equal first and last positions mean that the style name is not defined twice.
  EXPECT_EQ(content.find("style:name=\"gr1\""), content.rfind("style:name=\"gr1\""));
  // The link is written relative to the inside of the package, hence the "../"; reading takes it
  // off again, as the HyperlinkTarget check below shows.
  EXPECT_NE(content.find("xlink:href=\"../other.ods#Sheet1!A1\""), std::string::npos);
  // Each frame of the sheet has a z-index of its own; a turned picture turns about its centre.
  EXPECT_NE(content.find("draw:z-index=\"1\" draw:name=\"Image 1\""), std::string::npos);
  EXPECT_NE(content.find("draw:z-index=\"2\" draw:name=\"Image 2\""), std::string::npos);
  // 30 degrees are 30 * pi / 180 = 0.523598775598299 radians.
  EXPECT_NE(content.find("draw:transform=\"rotate (0.523598775598299) translate ("), std::string::npos)
      << content;

  auto read = Read(package);
  const TsWorksheet* back = read->GetFirstWorksheet();
  ASSERT_EQ(back->GetImageCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    const TsImage& a = *sheet->GetPointerToImage(i);
    const TsImage& b = *back->GetPointerToImage(i);
    EXPECT_EQ(b.Row, a.Row) << i;
    EXPECT_EQ(b.Col, a.Col) << i;
    EXPECT_NEAR(b.OffsetX, a.OffsetX, 1e-9) << i;
    EXPECT_NEAR(b.OffsetY, a.OffsetY, 1e-9) << i;
    EXPECT_NEAR(b.ScaleX, a.ScaleX, 1e-9) << i;
    EXPECT_NEAR(b.ScaleY, a.ScaleY, 1e-9) << i;
  }
  EXPECT_NEAR(back->GetPointerToImage(0)->Rotation, 30, 1e-9);
  EXPECT_EQ(back->GetPointerToImage(1)->Rotation, 0);
  EXPECT_EQ(back->GetPointerToImage(1)->HyperlinkTarget, "other.ods#Sheet1!A1");
  // Header and footer images come back in their sections, with their codes there.
  const TsPageLayout& backLayout = back->PageLayout();
  EXPECT_EQ(backLayout.GetHeaderImage(hfsCenter).ImageIndex, 0);
  // An ImageIndex of -1 marks a section without a picture.
  EXPECT_EQ(backLayout.GetHeaderImage(hfsLeft).ImageIndex, -1);
  EXPECT_EQ(backLayout.GetFooterImage(hfsLeft).ImageIndex, 0);
  std::string left, centre, right;
  TsPageLayout::SplitHeaderFooterText(backLayout.GetHeaders(1), left, centre, right);
  EXPECT_NE(centre.find("&G"), std::string::npos) << backLayout.GetHeaders(1);
  EXPECT_NE(centre.find("Title"), std::string::npos) << backLayout.GetHeaders(1);
  TsPageLayout::SplitHeaderFooterText(backLayout.GetFooters(1), left, centre, right);
  EXPECT_EQ(left, "&G") << backLayout.GetFooters(1);
  // Saving changes nothing in the model.
  EXPECT_EQ(book.GetEmbeddedObjCount(), 1);
}

TEST_F(OdsImages, PicturesOverRowsOfManyHeightsComeBackWhereTheyWere) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  TMemoryStream png(testing::TinyPNG());
  testing::FillPicturesOverRows(book, *sheet, book.AddEmbeddedObj(png, "pic.png"));
  const std::string package = Write(book);
  const std::string content = Part(package, "content.xml");
  // Reads a length in millimetres from the first AName attribute after AFrame. The 2 skips the
  // equals sign and the opening quote: for svg:x="12.5mm" the number starts 7 characters on and
  // ends before mm. The attribute has to follow draw:name in the frame.
  const auto length = [&](size_t AFrame, const std::string& AName) {
    const size_t value = content.find(AName + "=\"", AFrame) + AName.size() + 2;
    return std::stod(content.substr(value, content.find("mm\"", value) - value));
  };
  for (int32_t i = 0; i < sheet->GetImageCount(); ++i) {
    // The closing quote belongs to the search, or "Image 1" would also match "Image 10".
    const size_t frame = content.find("draw:name=\"Image " + std::to_string(i + 1) + "\"");
    ASSERT_NE(frame, std::string::npos) << i;
    const testing::TPicturePlace place = testing::LineByLinePlace(*sheet, i);
    EXPECT_NEAR(length(frame, "svg:x"), place.X, 1e-9) << "picture " << i;
    EXPECT_NEAR(length(frame, "svg:y"), place.Y, 1e-9) << "picture " << i;
  }
  auto read = Read(package);
  const TsWorksheet& back = *read->GetFirstWorksheet();
  testing::ExpectPicturesWhereTheyWere(*sheet, back, 1e-9);
  for (int32_t i = 0; i < sheet->GetImageCount(); ++i) {
    EXPECT_NEAR(back.GetImage(i).ScaleX, sheet->GetImage(i).ScaleX, 1e-9) << "picture " << i;
    EXPECT_NEAR(back.GetImage(i).ScaleY, sheet->GetImage(i).ScaleY, 1e-9) << "picture " << i;
  }
}

// LibreOffice's save of a file of ours (a 60 x 30 pixel picture at twice its size from B3):
// lengths in inches, a picture named by its checksum.
TEST_F(OdsImages, LibreOfficeFileShowsItsPicture) {
  auto book = ReadFile("lo_picture.ods");
  EXPECT_EQ(book->GetErrorMsg(), "");
  const TsWorksheet* sheet = book->GetFirstWorksheet();
  ASSERT_EQ(sheet->GetImageCount(), 1);
  const TsImage& image = *sheet->GetPointerToImage(0);
  // Rows and columns count from 0, so B3 is row 2, column 1.
  EXPECT_EQ(image.Row, 2u);
  EXPECT_EQ(image.Col, 1u);
  // The tolerance is far wider than in the round trips above, which leaves room for rounded
  // lengths in the file.
  EXPECT_NEAR(image.ScaleX, 2.0, 0.01);
  EXPECT_NEAR(image.ScaleY, 2.0, 0.01);
  ASSERT_EQ(book->GetEmbeddedObjCount(), 1);
  EXPECT_NE(book->GetEmbeddedObj(0)->Stream(), nullptr);
}

}  // namespace
}  // namespace celvane
