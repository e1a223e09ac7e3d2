/*
 * Checks the finished .ods package as a whole: the order and compression of its zip entries, the
 * manifest, the number styles, the metadata and the view settings. Each test builds a workbook in
 * memory, has it written to a string of bytes and looks into the XML of one part. The parts are
 * searched as plain text, so attribute order, indentation and line ends count as much as the
 * values do.
 */
#include <zip.h>

#include "runtime/DateTime.h"
#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

class OdsWriterPackage : public testing::OdsTest {};

TEST_F(OdsWriterPackage, MimetypeComesFirstUncompressedThenThePartsInTheirOrder) {
  // No sheet is added, yet all the parts are expected.
  TsWorkbook book;
  const std::string package = Write(book);
  const std::vector<std::pair<std::string, uint16_t>> expected = {
      {"mimetype", ZIP_CM_STORE},       {"meta.xml", ZIP_CM_DEFLATE},
      {"settings.xml", ZIP_CM_DEFLATE}, {"styles.xml", ZIP_CM_DEFLATE},
      {"content.xml", ZIP_CM_DEFLATE},  {"META-INF/manifest.xml", ZIP_CM_DEFLATE}};
  // Comparing the full list fixes the names, the order and the compression method at once, and an
  // extra entry fails too.
  EXPECT_EQ(Entries(package), expected);
  // A zip entry's local header takes 30 bytes, then comes its name. The 8 letters of "mimetype"
  // end at offset 38, and the 46 characters of the media type can only start there if the header
  // has no extra field. They are readable as they stand because the entry is stored, not deflated.
  EXPECT_EQ(package.substr(30, 8), "mimetype");
  EXPECT_EQ(package.substr(38, 46), "application/vnd.oasis.opendocument.spreadsheet");
  // The manifest lists the package root and the four XML parts, but neither mimetype nor itself,
  // and in another order than the zip entries.
  EXPECT_EQ(
      Part(package, "META-INF/manifest.xml"),
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?><manifest:manifest "
      "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">\r\n"
      "  <manifest:file-entry manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\" "
      "manifest:full-path=\"/\" />\r\n"
      "  <manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"content.xml\" />\r\n"
      "  <manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"styles.xml\" />\r\n"
      "  <manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"meta.xml\" />\r\n"
      "  <manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"settings.xml\" />\r\n"
      "</manifest:manifest>");
}

TEST_F(OdsWriterPackage, EveryNumberFormatGetsAStyleNamedByItsIndex) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  // Two different custom formats, so that two new styles are needed. They are expected as N1000
  // and N1001 in the order they were added, while N0 is there without a cell asking for it.
  sheet->WriteNumberWithFormatString(0, 0, 1, nfCustom, "0.000");
  sheet->WriteNumberWithFormatString(1, 0, 2, nfCustom, "0.0000");
  const std::string content = Content(book);
  const size_t n0 = content.find("style:name=\"N0\"");
  const size_t n1 = content.find("style:name=\"N1000\"");
  const size_t n2 = content.find("style:name=\"N1001\"");
  ASSERT_NE(n0, std::string::npos);
  ASSERT_NE(n1, std::string::npos);
  ASSERT_NE(n2, std::string::npos);
  EXPECT_LT(n0, n1);
  EXPECT_LT(n1, n2);
  // Defining the number style is not enough: a cell style has to refer to it by the same name.
  EXPECT_NE(content.find("style:data-style-name=\"N1000\""), std::string::npos);
}

TEST_F(OdsWriterPackage, MetadataListsWhatTheWorkbookHas) {
  TsWorkbook book;
  TsMetaData& meta = book.MetaData();
  meta.SetTitle("T & Co");
  // The list of authors goes into one element as it stands, with its semicolon.
  meta.SetAuthorsText("Ann;Bob");
  meta.SetLastModifiedBy("Eve");
  meta.SetDateCreated(EncodeDateTime(2024, 3, 1, 12, 30, 5, 0));
  meta.SetDateLastModified(EncodeDateTime(2024, 3, 2, 8, 0, 0, 0));
  meta.Keywords().Add("one");
  meta.Keywords().Add("two");
  meta.AddCustom("Project", "X");
  const std::string xml = Part(Write(book), "meta.xml");
  EXPECT_NE(xml.find("    <dc:title>T &amp; Co</dc:title>\r\n"), std::string::npos);
  EXPECT_NE(xml.find("<meta:initial-creator>Ann;Bob</meta:initial-creator>"), std::string::npos);
  EXPECT_NE(xml.find("<dc:creator>Eve</dc:creator>"), std::string::npos);
  // The time of day comes out as it was set, 12:30:05, with no shift between time zones.
  EXPECT_NE(xml.find("<meta:creation-date>2024-03-01T12:30:05Z</meta:creation-date>"), std::string::npos);
  EXPECT_NE(xml.find("<dc:date>2024-03-02T08:00:00</dc:date>"), std::string::npos);
  // Each keyword has an element of its own, in the order they were added.
  EXPECT_NE(xml.find("<meta:keyword>one</meta:keyword>\r\n    <meta:keyword>two</meta:keyword>"),
            std::string::npos);
  EXPECT_NE(xml.find("<meta:user-defined meta:name=\"Project\">X</meta:user-defined>"), std::string::npos);
  // No subject was set, so the element is left out rather than written empty.
  EXPECT_EQ(xml.find("<dc:subject>"), std::string::npos);
  // The closing tag is 23 characters long, so this also checks that nothing follows it, not even a
  // line break.
  EXPECT_EQ(xml.substr(xml.size() - 23), "</office:document-meta>");
}

TEST_F(OdsWriterPackage, SettingsCarryViewAndPanesOfEverySheet) {
  TsWorkbook book;
  TsWorksheet* first = book.AddWorksheet("First");
  TsWorksheet* second = book.AddWorksheet("Second");
  second->SetOptions(second->Options() - TsSheetOptions{soShowGridLines});
  second->SetOptions(second->Options() + TsSheetOptions{soHasFrozenPanes});
  second->SetFrozenRows(2);
  second->SetZoomFactor(1.5);
  // Row first, then column: row 3 and column 4 must come out as CursorPositionY 3 and
  // CursorPositionX 4.
  first->SelectCell(3, 4);
  book.SelectSheet(second);
  // Builds one setting as the writer spells it. Joining several results, as below, checks that the
  // settings follow each other directly and in that order.
  const auto item = [](const char* AName, const char* AType, const char* AValue) {
    return std::string("<config:config-item config:name=\"") + AName + "\" config:type=\"" + AType + "\">" +
           AValue + "</config:config-item>";
  };
  std::string xml = Part(Write(book), "settings.xml");
  EXPECT_NE(xml.find(item("ActiveTable", "string", "Second")), std::string::npos);
  EXPECT_NE(xml.find(item("ShowGrid", "boolean", "false")), std::string::npos);
  // The quoted name is looked for as an attribute, so the value "Second" of ActiveTable, which
  // stands between tags, is not taken for the sheet's entry.
  const size_t firstEntry = xml.find("config:name=\"First\"");
  const size_t secondEntry = xml.find("config:name=\"Second\"");
  ASSERT_NE(secondEntry, std::string::npos);
  const std::string firstPart = xml.substr(firstEntry, secondEntry - firstEntry);
  const std::string secondPart = xml.substr(secondEntry);
  EXPECT_NE(firstPart.find(item("CursorPositionX", "int", "4") + item("CursorPositionY", "int", "3")),
            std::string::npos);
  // Frozen rows only: no horizontal split, the vertical one at row 2.
  EXPECT_NE(
      secondPart.find(item("HorizontalSplitMode", "short", "0") + item("VerticalSplitMode", "short", "2") +
                      item("HorizontalSplitPosition", "int", "0") +
                      item("VerticalSplitPosition", "int", "2") + item("ActiveSplitRange", "short", "2")),
      std::string::npos);
  // The global items hold what all sheets share; each table says what it shows itself.
  EXPECT_NE(secondPart.find(item("ZoomValue", "int", "100") + item("ShowGrid", "boolean", "false") +
                            item("HasColumnRowHeaders", "boolean", "true")),
            std::string::npos);
  EXPECT_NE(firstPart.find(item("ShowGrid", "boolean", "true")), std::string::npos);

  // Until this option is set the zoom is written as 100, although the sheet has 1.5. With it the
  // factor becomes a percentage: 1.5 gives 150.
  book.SetOptions(book.Options() + TsWorkbookOptions{boWriteZoomFactor});
  xml = Part(Write(book), "settings.xml");
  EXPECT_NE(xml.substr(xml.find("config:name=\"Second\"")).find(item("ZoomValue", "int", "150")),
            std::string::npos);
}

}  // namespace
}  // namespace celvane
