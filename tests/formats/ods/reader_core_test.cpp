/*
 * Builds small document packages in memory, reads them into a workbook and checks what the reader
 * makes of the package as a whole. Broken packages must end in an exception with an exact text,
 * while lesser problems leave a readable workbook with a message in its log. The remaining tests
 * cover optional parts, linked and equally named tables, and the date origin. A test takes its
 * tables from ContentXML, wraps them with Package or MakeZip, and inspects the workbook that Read
 * returns.
 */
#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

class OdsReaderCore : public testing::OdsTest {
 protected:
  // The message of the reader error that reading APackage ends with.
  std::string ReadError(const std::string& APackage) {
    // Just the reader's own exception type is turned into text; another exception leaves the
    // method and fails the test that called it.
    try {
      Read(APackage);
    } catch (const ERoDadovediradReader& e) {
      return e.what();
    }
    // This text equals none of the expected messages, so a package that opens without error shows
    // up as a mismatch.
    return "(no error)";
  }
};

// Both tables hold one number in A1, 1 in "One" and 2 in "Two", so a cell value is enough to tell
// which table a sheet came from.
const char* const kTwoTables =
    "<table:table table:name=\"One\"><table:table-row><table:table-cell office:value-type=\"float\" "
    "office:value=\"1\"/></table:table-row></table:table>"
    "<table:table table:name=\"Two\"><table:table-row><table:table-cell office:value-type=\"float\" "
    "office:value=\"2\"/></table:table-row></table:table>";

TEST_F(OdsReaderCore, BrokenPackagesNameWhatIsWrong) {
  // The content part itself stays plain XML; the encryption-data element in this manifest is what
  // must lead to the error.
  const std::string manifest =
      "<manifest:manifest><manifest:file-entry manifest:full-path=\"content.xml\" "
      "manifest:media-type=\"text/xml\">"
      "<manifest:encryption-data "
      "manifest:checksum-type=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0#sha256-1k\" "
      "manifest:checksum=\"abc\"><manifest:algorithm "
      "manifest:algorithm-name=\"http://www.w3.org/2001/04/xmlenc#aes256-cbc\" "
      "manifest:initialisation-vector=\"iv\"/></manifest:encryption-data></manifest:file-entry></"
      "manifest:manifest>";
  // The cases for a missing part use MakeZip with a single entry, because Package called with
  // content alone gives a package that opens, as a later test shows.
  const std::pair<std::string, std::string> cases[] = {
      {Package(ContentXML(kTwoTables), StylesXML(), {{"META-INF/manifest.xml", manifest}}),
       "File is encrypted."},
      {Package("<office:document-content></office:document-content>"),
       "[TsSpreadOpenDocReader.ReadFromStream] Node \"office:body\" not found."},
      {Package("<office:document-content><office:body/></office:document-content>"),
       "[TsSpreadOpenDocReader.ReadFromStream] Node \"office:spreadsheet\" not found."},
      {testing::MakeZip({{"content.xml", ContentXML(kTwoTables)}}),
       "[TsSpreadOpenDocReader.ReadFromStream] Package part \"styles.xml\" not found."},
      {testing::MakeZip({{"styles.xml", StylesXML()}}),
       "[TsSpreadOpenDocReader.ReadFromStream] Package part \"content.xml\" not found."},
      {Package(ContentXML("<table:calculation-settings><table:null-date table:date-value=\"2000-01-01\"/>"
                          "</table:calculation-settings>")),
       "Spreadsheet file corrupt: cannot handle null-date format 2000-01-01"},
  };
  // Whole messages are compared, so the method prefix and the quoted node, part or date belong to
  // the expected result.
  for (const auto& [package, message] : cases) EXPECT_EQ(ReadError(package), message);
}

// Charts are read: the chart objects that no frame shows are named, nothing is counted as not read.
TEST_F(OdsReaderCore, ChartObjectsWithoutFramesAreNamed) {
  // The manifest announces two chart folders, but the package gets no content.xml for either of
  // them, and no table refers to them.
  const std::string manifest =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest>"
      "<manifest:file-entry manifest:full-path=\"Object 1/\" "
      "manifest:media-type=\"application/vnd.oasis.opendocument.chart\"/>"
      "<manifest:file-entry manifest:full-path=\"Object 2/\" "
      "manifest:media-type=\"application/vnd.oasis.opendocument.chart\"/></manifest:manifest>";
  const std::string content = ContentXML(
      "<table:table table:name=\"S\"><table:table-row><table:table-cell office:value-type=\"float\" "
      "office:value=\"1\"/></table:table-row></table:table>");
  const auto book = Read(Package(content, StylesXML(), {{"META-INF/manifest.xml", manifest}}));
  // The missing charts must not stop the sheet from being read.
  EXPECT_EQ(book->GetFirstWorksheet()->ReadAsNumberAt(0, 0), 1);
  // Each path is the folder from the manifest, with its slash, plus content.xml. Messages follow
  // manifest order and are joined by a line break, with none at the end.
  EXPECT_EQ(book->GetErrorMsg(),
            "No chart found in \"Object 1/content.xml\".\nNo chart found in \"Object 2/content.xml\".");
}

TEST_F(OdsReaderCore, ThePartsThatMayBeMissing) {
  // No manifest, no meta.xml, no settings.xml: the package opens, the first sheet active.
  auto book = Read(Package(ContentXML(kTwoTables)));
  // The checks below use both sheets, so the test stops here if the count differs.
  ASSERT_EQ(book->GetWorksheetCount(), 2);
  EXPECT_EQ(book->ActiveWorksheet(), book->GetWorksheetByIndex(0));
  EXPECT_EQ(book->GetWorksheetByName("Two")->ReadAsNumberAt(0, 0), 2);

  // The %s is replaced by the name of the table that was active when the document was saved.
  const std::string settings =
      "<office:document-settings><office:settings><config:config-item-set config:name=\"ooo:view-settings\">"
      "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>"
      "<config:config-item config:name=\"ActiveTable\" config:type=\"string\">%s</config:config-item>"
      "</config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set></"
      "office:settings>"
      "</office:document-settings>";
  // A name that matches a table selects it, here index 1; an unknown name falls back to the first
  // sheet, index 0.
  for (const auto& [active, index] : {std::pair{"Two", 1}, std::pair{"Nowhere", 0}}) {
    book = Read(Package(ContentXML(kTwoTables), StylesXML(), {{"settings.xml", Format(settings, active)}}));
    EXPECT_EQ(book->ActiveWorksheet(), book->GetWorksheetByIndex(index)) << active;
  }
}

TEST_F(OdsReaderCore, LinkedTablesStayEmptyAndDuplicateNamesGetSheetsOfTheirOwn) {
  // Wrapping kTwoTables in std::string makes the + signs join strings; two plain character
  // pointers cannot be added.
  auto book = Read(Package(ContentXML(
      "<table:table table:name=\"Linked\"><table:table-source xlink:href=\"other.ods\"/><table:table-row>"
      "<table:table-cell office:value-type=\"float\" office:value=\"9\"/></table:table-row></table:table>" +
      std::string(kTwoTables) +
      "<table:table table:name=\"One\"><table:table-row><table:table-cell office:value-type=\"float\" "
      "office:value=\"3\"/></table:table-row></table:table>")));
  // The four sheets are Linked, One, Two and the second One, in file order.
  ASSERT_EQ(book->GetWorksheetCount(), 4);
  // The file does carry a 9 for the linked table, yet the cell must not be created.
  EXPECT_EQ(book->GetWorksheetByIndex(0)->GetCellCount(), 0u);
  EXPECT_EQ(book->GetWorksheetByIndex(1)->ReadAsNumberAt(0, 0), 1);
  // The replacement name is left open; the test just requires that it differs and that the sheet
  // keeps its own value 3.
  EXPECT_NE(book->GetWorksheetByIndex(3)->Name(), "One");
  EXPECT_EQ(book->GetWorksheetByIndex(3)->ReadAsNumberAt(0, 0), 3);
}

TEST_F(OdsReaderCore, TheNullDateShiftsDatesOfWholeDays) {
  const std::string table =
      "<table:table table:name=\"S\"><table:table-row><table:table-cell office:value-type=\"date\" "
      "office:date-value=\"1900-01-03\"/><table:table-cell office:value-type=\"date\" "
      "office:date-value=\"2024-03-01T12:30:00.123\"/><table:table-cell office:value-type=\"date\" "
      "office:date-value=\"1904-01-01T06:00:00\"/></table:table-row></table:table>";
  // Placed ahead of the table, so the null date is known before the first date cell is read.
  const std::string nullDate =
      "<table:calculation-settings><table:null-date "
      "table:date-value=\"1904-01-01\"/></table:calculation-settings>";
  auto plain = Read(Package(ContentXML(table)));
  auto mode2 = Read(Package(ContentXML(nullDate + table)));
  // The pointer belongs to the workbook in plain, which has to stay alive while sheet is used.
  const TsWorksheet* sheet = plain->GetFirstWorksheet();
  // Day 0 is 1899-12-30, so 1900-01-03 is day 4. The same cell gives 4 under the 1904 null date as
  // well.
  EXPECT_EQ(sheet->FindCell(0, 0)->DateTimeValue, 4);
  // Fractions of seconds are kept.
  EXPECT_NEAR(sheet->FindCell(0, 1)->DateTimeValue, 45352 + (12 * 3600 + 30 * 60 + 0.123) / 86400, 1e-9);
  EXPECT_EQ(mode2->GetFirstWorksheet()->FindCell(0, 0)->DateTimeValue, 4);
  // On the null date itself a value is a time of day.
  EXPECT_EQ(sheet->FindCell(0, 2)->DateTimeValue, 1462.25);
  // Counted from 1899-12-30 this moment is 1462 days plus 6/24, or 1462.25. With 1904-01-01 as
  // null date the day part falls away and 0.25 remains.
  EXPECT_EQ(mode2->GetFirstWorksheet()->FindCell(0, 2)->DateTimeValue, 0.25);
}

}  // namespace
}  // namespace celvane
