/*
 * Checks what the ODS reader takes from a document besides cell contents: defined names,
 * protection, view settings and metadata. The tests write the XML of the parts by hand, join them
 * with Package and look at the workbook that Read returns. View settings and metadata are parts of
 * their own next to content.xml. The settings find their sheet by its name, so the names in
 * kSheets have to match those in the settings.
 */
#include "model/dozCrypto.h"
#include "runtime/DateTime.h"
#include "tests/formats/ods/ods_fixture.h"

namespace celvane {
namespace {

class OdsReaderSettings : public testing::OdsTest {};

const char* const kSheets = "<table:table table:name=\"Sheet1\"/><table:table table:name=\"Sheet2\"/>";

TEST_F(OdsReaderSettings, NamedRangesOfTheWorkbookAndOfASheet) {
  // Local stands inside its table and belongs to that sheet; the expressions after the tables
  // belong to the workbook.
  auto book = Read(Package(ContentXML(
      "<table:table table:name=\"Sheet1\"><table:named-expressions><table:named-range table:name=\"Local\" "
      "table:cell-range-address=\"$Sheet1.$C$3\"/></table:named-expressions></table:table>"
      "<table:table table:name=\"My Sheet\"/>"
      "<table:named-expressions>"
      "<table:named-range table:name=\"Area\" table:cell-range-address=\"$Sheet1.$A$1:.$B$2\"/>"
      "<table:named-range table:name=\"Quoted\" table:cell-range-address=\"$'My Sheet'.$A$1:$'My "
      "Sheet'.$D$4\"/>"
      "<table:named-range table:name=\"Broken\" table:cell-range-address=\"#REF!\" "
      "table:base-cell-address=\"$'My Sheet'.$A$1\"/>"
      "<table:named-expression table:name=\"Gone\" table:expression=\"of:=$Sheet1.#REF!\"/>"
      "<table:named-expression table:name=\"Calc\" table:expression=\"of:=1+1\"/>"
      "</table:named-expressions>")));
  const TsDefinedNames& names = book->DefinedNames();
  // Read before every table, yet each name is there once.
  ASSERT_EQ(names.Count(), 5);
  const TsDefinedName* area = names.GetItem(names.IndexOfName("Area"));
  EXPECT_EQ(area->Range.Sheet1, 0);
  EXPECT_EQ(area->Range.Sheet2, 0);
  // Addresses count from one and the model from zero, so $A$1:.$B$2 becomes rows 0 to 1 and
  // columns 0 to 1.
  EXPECT_EQ((std::array{area->Range.Row1, area->Range.Col1, area->Range.Row2, area->Range.Col2}),
            (std::array<uint32_t, 4>{0, 0, 1, 1}));
  const TsDefinedName* quoted = names.GetItem(names.IndexOfName("Quoted"));
  EXPECT_EQ(quoted->Range.Sheet1, 1);
  EXPECT_EQ(quoted->Range.Row2, 3u);
  const TsDefinedName* broken = names.GetItem(names.IndexOfName("Broken"));
  EXPECT_TRUE(broken->IsRefError());
  // #REF! names no sheet, so the sheet is taken from the base cell address.
  EXPECT_EQ(broken->Range.Sheet1, 1);
  EXPECT_TRUE(names.GetItem(names.IndexOfName("Gone"))->IsRefError());
  // The formula is kept without the prefix of:= that OpenDocument writes before it.
  EXPECT_EQ(names.GetItem(names.IndexOfName("Calc"))->Formula, "1+1");
  const TsDefinedNames& local = book->GetWorksheetByIndex(0)->DefinedNames();
  ASSERT_EQ(local.Count(), 1);
  EXPECT_EQ(local.GetItem(0)->Range.Row1, 2u);
}

TEST_F(OdsReaderSettings, DocumentAndSheetProtection) {
  // The attributes for the workbook's protection are on office:spreadsheet, so the test writes the
  // whole content document and not only its tables.
  auto book = Read(Package(
      "<office:document-content><office:body><office:spreadsheet table:structure-protected=\"true\" "
      "table:protection-key=\"KEY\" "
      "table:protection-key-digest-algorithm=\"http://www.w3.org/2000/09/xmldsig#sha256\">"
      "<table:table table:name=\"Plain\" table:protected=\"true\"/>"
      "<table:table table:name=\"Select\" table:protected=\"true\" table:protection-key=\"K2\">"
      "<loext:table-protection loext:select-unprotected-cells=\"true\"/></table:table>"
      "<table:table table:name=\"Open\"/></office:spreadsheet></office:body></office:document-content>"));
  EXPECT_TRUE(book->Protection().Contains(bpLockStructure));
  EXPECT_EQ(book->CryptoInfo().PasswordHash, "KEY");
  EXPECT_EQ(book->CryptoInfo().Algorithm, caSHA256);
  const TsWorksheet* plain = book->GetWorksheetByIndex(0);
  EXPECT_TRUE(plain->IsProtected());
  // 2047 is 2^11 - 1, the eleven lowest bits: without a table-protection child there is nothing
  // that takes a member out of the set.
  EXPECT_EQ(plain->Protection().ToOrdinal(), 2047u);
  const TsWorksheet* select = book->GetWorksheetByIndex(1);
  // Each "true" allows a kind of selection, which the set records as not locked.
  EXPECT_TRUE(select->Protection().Contains(spSelectLockedCells));
  EXPECT_FALSE(select->Protection().Contains(spSelectUnlockedCells));
  EXPECT_EQ(select->CryptoInfo().PasswordHash, "K2");
  // Locking the structure of the workbook does not protect a sheet that has no table:protected.
  EXPECT_FALSE(book->GetWorksheetByIndex(2)->IsProtected());
}

TEST_F(OdsReaderSettings, ViewSettingsOfEveryTable) {
  const auto item = [](const std::string& AName, const std::string& AValue) {
    // The type says int for the switches too, so the checks pass only if the reader goes by the
    // name and text of an item.
    return "<config:config-item config:name=\"" + AName + "\" config:type=\"int\">" + AValue +
           "</config:config-item>";
  };
  const std::string settings =
      "<office:document-settings><office:settings><config:config-item-set config:name=\"ooo:view-settings\">"
      "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>" +
      item("ShowGrid", "false") + item("HasColumnRowHeaders", "true") +
      "<config:config-item-map-named config:name=\"Tables\"><config:config-item-map-entry "
      "config:name=\"Sheet1\">" +
      item("CursorPositionX", "2") + item("CursorPositionY", "5") + item("HorizontalSplitMode", "2") +
      item("HorizontalSplitPosition", "1") + item("VerticalSplitPosition", "7") + item("ZoomValue", "150") +
      "</config:config-item-map-entry><config:config-item-map-entry config:name=\"Sheet2\">" +
      item("HorizontalSplitMode", "0") + item("VerticalSplitMode", "0") + item("ShowGrid", "true") +
      item("HasColumnRowHeaders", "false") +
      "</config:config-item-map-entry></config:config-item-map-named></config:config-item-map-entry>"
      "</config:config-item-map-indexed></config:config-item-set></office:settings></"
      "office:document-settings>";
  auto book = Read(Package(ContentXML(kSheets), StylesXML(), {{"settings.xml", settings}}));
  const TsWorksheet* first = book->GetWorksheetByIndex(0);
  const TsWorksheet* second = book->GetWorksheetByIndex(1);
  // Mode 2 in the horizontal direction is enough for frozen panes: Sheet1 gives no vertical mode,
  // yet its seven rows count.
  EXPECT_TRUE(first->Options().Contains(soHasFrozenPanes));
  EXPECT_EQ(first->FrozenCols(), 1);
  EXPECT_EQ(first->FrozenRows(), 7);
  // The cursor position already counts from zero, so it is taken over unchanged, Y as the row and
  // X as the column.
  EXPECT_EQ(first->ActiveCellRow(), 5u);
  EXPECT_EQ(first->ActiveCellCol(), 2u);
  // The zoom is given in percent: 150 / 100 = 1.5.
  EXPECT_DOUBLE_EQ(first->ZoomFactor(), 1.5);
  // Sheet2 has to write both modes as 0, because values it leaves out carry over from Sheet1.
  EXPECT_FALSE(second->Options().Contains(soHasFrozenPanes));
  // What a table does not say it keeps from the table before.
  EXPECT_DOUBLE_EQ(second->ZoomFactor(), 1.5);
  // A table's own items win over the view's.
  EXPECT_FALSE(first->Options().Contains(soShowGridLines));
  // Sheet1 has neither switch among its items, so it shows those of the view.
  EXPECT_TRUE(first->Options().Contains(soShowHeaders));
  EXPECT_TRUE(second->Options().Contains(soShowGridLines));
  EXPECT_FALSE(second->Options().Contains(soShowHeaders));
}

TEST_F(OdsReaderSettings, MetadataOfTheDocument) {
  const std::string meta =
      "<office:document-meta><office:meta><meta:initial-creator>Ann</meta:initial-creator>"
      "<meta:creation-date>2024-03-01T12:30:00</meta:creation-date><meta:keyword>one</meta:keyword>"
      "<meta:keyword>two</meta:keyword><dc:creator>Eve</dc:creator><dc:date>bad date</dc:date>"
      "<dc:title>T</dc:title><dc:subject>S</dc:subject><dc:description>D</dc:description>"
      "<meta:user-defined meta:name=\"Project\">X</meta:user-defined></office:meta></office:document-meta>";
  auto book = Read(Package(ContentXML(kSheets), StylesXML(), {{"meta.xml", meta}}));
  const TsMetaData& data = book->MetaData();
  EXPECT_EQ(data.GetAuthorsText(), "Ann");
  EXPECT_EQ(data.DateCreated(), EncodeDateTime(2024, 3, 1, 12, 30, 0, 0));
  // Each meta:keyword element adds an entry and does not replace the one before.
  ASSERT_EQ(data.Keywords().Count(), 2);
  EXPECT_EQ(data.Keywords()[1], "two");
  EXPECT_EQ(data.LastModifiedBy(), "Eve");
  // A date that cannot be read leaves 0 and a message naming the text; the elements after it are
  // still read.
  EXPECT_EQ(data.DateLastModified(), 0);
  EXPECT_EQ(data.Title(), "T");
  EXPECT_EQ(data.Subject(), "S");
  // The description becomes a list of lines, whose Text() ends the line with a break.
  EXPECT_EQ(data.Comments().Text(), "D\n");
  EXPECT_EQ(data.Custom().Values("Project"), "X");
  EXPECT_NE(book->GetErrorMsg().find("bad date"), std::string::npos);
}

}  // namespace
}  // namespace celvane
