/*
 * Reads .xlsx packages and checks what arrives in the workbook model. Tests either assemble the
 * XML parts of a package in a TXlsxFixture and zip them in memory, or open a ready file from the
 * test data directory. The bytes go through Read into the FBook the test class holds, whose sheets
 * are then queried by zero-based row and column. Problems the reader can get over end up in the
 * text Log() returns, so an empty log is itself an expectation in several tests. Problems it
 * cannot get over arrive as ERoDadovediradReader, and the wording of those messages is tested too.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "formats/biff/xlsbiff8.h"
#include "formats/ooxml/xlsxooxml_reader.h"
#include "model/dozAddress.h"
#include "tests/formats/ooxml/ooxml_fixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestData.h"

namespace celvane::testing {
namespace {

// Ends in a slash so that a relationship kind such as "worksheet" can be appended directly. As an
// XML namespace it is needed without that slash, which the prefix test below cuts off.
const std::string kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Worksheet XML with a single cell A1. The value is pasted in unescaped and the cell has no t
// attribute, so callers pass plain numbers, which then read back through ReadAsNumberAt(0, 0).
std::string OneCell(const std::string& AValue) {
  return SheetDataXml("<row r=\"1\"><c r=\"A1\"><v>" + AValue + "</v></c></row>");
}

// The package is a valid ZIP with a styles part only, so the failure comes from the missing
// workbook and not from the archive.
TEST_F(OoxmlTest, PackageWithoutWorkbookPartIsDefective) {
  const std::string zip = MakeZip({{"xl/styles.xml", "<styleSheet/>"}});
  try {
    Read(zip);
    // FAIL() records a fatal failure and returns from the test; it throws nothing by default, so
    // the catch below sees only what Read throws.
    FAIL() << "no error";
  } catch (const ERoDadovediradReader& e) {
    EXPECT_STREQ(e.what(), "Defective internal structure of xlsx file.");
  }
}

// Packages as other generators make them (tests/data/ooxml/make_package_fixtures.py).
class OoxmlPackageFiles : public OoxmlTest {
 protected:
  // Passes the format id explicitly, so the content of the file is not used to choose a reader.
  void ReadFixture(const std::string& AName) {
    FBook.ReadFromFile(celvane::testing::TestDataDir() + "/ooxml/" + AName, OOXMLFormatID());
  }
};

// The workbook part is found through the package relationships, and every
// target relative to the part that holds it, or from the root.
TEST_F(OoxmlPackageFiles, WorkbookPartElsewhere) {
  ReadFixture("workbook_elsewhere.xlsx");
  // ASSERT rather than EXPECT, because the lines below index the second sheet and must not run
  // without it.
  ASSERT_EQ(FBook.GetWorksheetCount(), 2);
  EXPECT_EQ(Sheet(0).Name(), "One");
  EXPECT_EQ(Sheet(0).ReadAsTextAt(0, 0), "moved");
  // In this format a cell's font comes from the styles part, so bold here shows that this part was
  // found along with the moved workbook.
  EXPECT_TRUE(Sheet(0).ReadCellFont(Sheet(0).FindCell(0, 0))->Style.Contains(fssBold));
  EXPECT_EQ(Sheet(1).ReadAsNumberAt(0, 0), 2);
  EXPECT_EQ(Log(), "");
}

// A relationship to a part the package lacks leaves the usual place.
TEST_F(OoxmlTest, WorkbookPartFallsBackToTheUsualPlace) {
  TXlsxFixture fixture;
  fixture.Sheets = {{"Data", OneCell("4")}};
  // An entry in Parts takes the place of the one the fixture would generate under that path. Here
  // the package relationships point at gone/book.xml, which is not added, while the workbook stays
  // where the fixture puts it.
  fixture.Parts["_rels/.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      kRels + "officeDocument\" Target=\"gone/book.xml\"/></Relationships>";
  Read(fixture.Zip());
  EXPECT_EQ(Sheet(0).ReadAsNumberAt(0, 0), 4);
}

// Of entries stored twice the first is read; a wrong checksum spoils only
// what the entry holds. Each problem is logged once.
TEST_F(OoxmlPackageFiles, RepeatedEntriesAndWrongChecksums) {
  ReadFixture("duplicate_entries.xlsx");
  EXPECT_EQ(Sheet(0).ReadAsNumberAt(0, 0), 1);
  EXPECT_EQ(
      Log(),
      "The ZIP package holds 3 entries named \"xl/worksheets/sheet1.xml\" (letter case aside); the first "
      "is read, the others are passed over.");

  // A second workbook keeps the message about the checksum apart from the one already logged in
  // FBook.
  TsWorkbook book;
  book.ReadFromFile(celvane::testing::TestDataDir() + "/ooxml/crc_mismatch.xlsx", OOXMLFormatID());
  // The value in B1 is still delivered, although the checksum of the sheet's entry does not match.
  EXPECT_EQ(book.GetFirstWorksheet()->ReadAsNumberAt(0, 1), 6);
  EXPECT_EQ(book.GetErrorMsg(),
            "The ZIP entry \"xl/worksheets/sheet1.xml\" does not match its checksum (CRC); what it holds is "
            "read.");
}

// Elements are matched by namespace, whatever prefix the file binds it to.
TEST_F(OoxmlTest, PrefixedNamespacesReadLikePlainOnes) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  TXlsxFixture fixture;
  // substr drops the last character of kRels, turning ".../relationships/" into the namespace
  // ".../relationships" that the rel prefix has to be bound to for rel:id to be recognised.
  fixture.Parts["xl/workbook.xml"] = "<x:workbook xmlns:x=\"" + main + "\" xmlns:rel=\"" +
                                     kRels.substr(0, kRels.size() - 1) +
                                     "\"><x:sheets><x:sheet name=\"P\" sheetId=\"1\" rel:id=\"rId1\"/>"
                                     "</x:sheets></x:workbook>";
  fixture.Parts["xl/_rels/workbook.xml.rels"] =
      "<pr:Relationships xmlns:pr=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<pr:Relationship Id=\"rId1\" Type=\"" +
      kRels + "worksheet\" Target=\"worksheets/sheet1.xml\"/></pr:Relationships>";
  // The three cells cover three ways to store a value: a bare number, an index into the shared
  // strings and an inline string. Columns in s:col count from 1, so min="2" is column index 1 in
  // the width check below.
  fixture.Parts["xl/worksheets/sheet1.xml"] =
      "<s:worksheet xmlns:s=\"" + main +
      "\"><s:cols><s:col min=\"2\" max=\"2\" width=\"30\" customWidth=\"1\"/></s:cols><s:sheetData>"
      "<s:row r=\"1\"><s:c r=\"A1\"><s:v>7</s:v></s:c><s:c r=\"B1\" t=\"s\"><s:v>0</s:v></s:c>"
      "<s:c r=\"C1\" t=\"inlineStr\"><s:is><s:t>in_x000D__x000A_line</s:t></s:is></s:c></s:row>"
      "</s:sheetData><s:mergeCells><s:mergeCell ref=\"D1:E1\"/></s:mergeCells></s:worksheet>";
  // Each escape takes another path: _x0009_ becomes a tab; _x005F_ is an underscore, so
  // _x005F_x0041_ ends as the literal text _x0041_ and is not decoded again to "A"; _xD83D__xDE00_
  // is a surrogate pair that joins into one character of four UTF-8 bytes; _x00zz_ is not
  // hexadecimal and stays as it is.
  fixture.Parts["xl/sharedStrings.xml"] =
      "<sst xmlns=\"" + main + "\"><si><t>a_x0009_b _x005F_x0041_ _xD83D__xDE00_ _x00zz_</t></si></sst>";
  Read(fixture.Zip());
  ASSERT_EQ(FBook.GetWorksheetCount(), 1);
  TsWorksheet& s = Sheet();
  EXPECT_EQ(s.Name(), "P");
  EXPECT_EQ(s.ReadAsNumberAt(0, 0), 7);
  EXPECT_EQ(s.ReadAsTextAt(0, 1), "a\tb _x0041_ \xF0\x9F\x98\x80 _x00zz_");
  EXPECT_EQ(s.ReadAsTextAt(0, 2), "in\r\nline");
  uint32_t r1, c1, r2, c2;
  // Asks from E1, the second cell of the merged D1:E1, so the range must be found from a cell
  // other than its top-left corner. D is column index 3, the expected c1.
  ASSERT_TRUE(s.FindMergedRange(s.GetCell(0, 4), r1, c1, r2, c2));
  EXPECT_EQ(c1, 3u);
  EXPECT_NEAR(s.GetColWidth(1, suChars), 30, 1);
  EXPECT_EQ(Log(), "");
}

// A text that looks like an escape reads back as it was written.
TEST_F(OoxmlTest, EscapeLookalikesSurviveARoundTrip) {
  // Written without escaping, this text would come back as "A and _", since the reader decodes
  // both sequences.
  FBook.AddWorksheet("S")->WriteText(0, 0, "_x0041_ and _x005F_");
  TsWorkbook back;
  TMemoryStream stream(Write(FBook));
  back.ReadFromStream(stream, OOXMLFormatID());
  EXPECT_EQ(back.GetFirstWorksheet()->ReadAsTextAt(0, 0), "_x0041_ and _x005F_");
}

// Nothing of the package is passed over any more: comments, conditional
// formats and charts are read, so the read logs no line of parts not read.
TEST_F(OoxmlTest, PartsThatAreReadAreNotCounted) {
  TXlsxFixture fixture;
  fixture.Sheets = {
      {"S", SheetXml("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                     "<conditionalFormatting sqref=\"A1\"><cfRule type=\"duplicateValues\" priority=\"1\"/>"
                     "</conditionalFormatting><drawing r:id=\"rId1\"/><legacyDrawing r:id=\"rId2\"/>")}};
  // The sheet XML refers to rId1 and rId2 only. No element names rId3, so the comments part has to
  // be found by the type of its relationship.
  fixture.Parts["xl/worksheets/_rels/sheet1.xml.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      kRels + "drawing\" Target=\"../drawings/drawing1.xml\"/><Relationship Id=\"rId2\" Type=\"" + kRels +
      "vmlDrawing\" Target=\"../drawings/vmlDrawing1.vml\"/><Relationship Id=\"rId3\" Type=\"" + kRels +
      "comments\" Target=\"../comments1.xml\"/></Relationships>";
  // B1 has a comment but no cell in the sheet data; both comments count all the same.
  fixture.Parts["xl/comments1.xml"] = "<comments " + kMainNs +
                                      "><commentList><comment ref=\"A1\"><text><t>a</t></text></comment>"
                                      "<comment ref=\"B1\"><text><t>b</t></text></comment>"
                                      "</commentList></comments>";
  // The first anchor holds just a picture element and the second a graphic frame that leads to a
  // chart, so one chart is expected from two anchors. The chart's rId1 is looked up in the
  // relationships of the drawing, not in those of the sheet.
  fixture.Parts["xl/drawings/drawing1.xml"] =
      "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
      "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><xdr:twoCellAnchor><xdr:pic/>"
      "</xdr:twoCellAnchor><xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:row>1</xdr:row></xdr:from>"
      "<xdr:to><xdr:col>4</xdr:col><xdr:row>9</xdr:row></xdr:to><xdr:graphicFrame><a:graphic><a:graphicData>"
      "<c:chart "
      "r:id=\"rId1\"/></a:graphicData></a:graphic></xdr:graphicFrame></xdr:twoCellAnchor></xdr:wsDr>";
  fixture.Parts["xl/drawings/_rels/drawing1.xml.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      kRels + "chart\" Target=\"../charts/chart1.xml\"/></Relationships>";
  fixture.Parts["xl/charts/chart1.xml"] =
      "<c:chartSpace "
      "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart/></c:chartSpace>";
  Read(fixture.Zip());
  EXPECT_EQ(Sheet().ReadAsNumberAt(0, 0), 1);
  EXPECT_EQ(Sheet().Comments().Count(), 2);
  EXPECT_EQ(FBook.ConditionalFormats().Count(), 1);
  EXPECT_EQ(FBook.GetChartCount(), 1);
  EXPECT_EQ(Log(), "");
}

// A password-protected .xlsx is stored as an OLE compound file instead of a ZIP. The eight
// signature bytes followed by zeros are enough for the message; no real encrypted content is
// needed.
TEST_F(OoxmlTest, CompoundFileIsReportedAsEncrypted) {
  std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  compound.resize(4096, '\0');
  try {
    Read(compound);
    FAIL() << "no error";
  } catch (const ERoDadovediradReader& e) {
    EXPECT_STREQ(e.what(), "File is encrypted.");
  }
}

TEST_F(OoxmlTest, BrokenPackagesNameWhatIsWrong) {
  TXlsxFixture fixture;
  fixture.Sheets = {{"Data", OneCell("1")}};
  // Kept as a string so that the first case can cut a package that was whole; the cases after it
  // are complete archives with damaged XML inside.
  const std::string good = fixture.Zip();

  // A package cut short has no central directory left.
  EXPECT_THROW(Read(good.substr(0, good.size() / 2)), ERoDadovediradReader);

  fixture.Sheets = {{"Data", "this is not XML"}};
  try {
    Read(fixture.Zip());
    FAIL() << "no error";
  } catch (const ERoDadovediradReader& e) {
    // The message must name the damaged part; the rest of its wording is left open, and the full
    // text is printed if the name is not in it.
    EXPECT_NE(std::string(e.what()).find("xl/worksheets/sheet1.xml"), std::string::npos) << e.what();
  }

  // The c element is still open when the row ends, so the reader meets </row> where </c> is due.
  // The expected message says what the element was "closed by".
  fixture.Sheets = {{"Data", SheetXml("<sheetData><row><c><v>1</v></row></sheetData>")}};
  try {
    Read(fixture.Zip());
    FAIL() << "no error";
  } catch (const ERoDadovediradReader& e) {
    EXPECT_NE(std::string(e.what()).find("closed by"), std::string::npos) << e.what();
  }

  // Here sheetData itself has no end tag.
  fixture.Sheets = {{"Data", SheetXml("<sheetData><row><c><v>1</v></c></row>")}};
  EXPECT_THROW(Read(fixture.Zip()), ERoDadovediradReader);
}

TEST_F(OoxmlTest, MissingWorksheetPartGivesAnEmptySheet) {
  TXlsxFixture fixture;
  // An empty XML text makes the fixture list the sheet in the workbook without adding a part for
  // it, as the logged message confirms.
  fixture.Sheets = {{"First", OneCell("1")}, {"Second", ""}};
  Read(fixture.Zip());
  // The sheet keeps its name and its place in the order, so the count stays 2 and the first sheet
  // is unaffected.
  ASSERT_EQ(FBook.GetWorksheetCount(), 2);
  EXPECT_EQ(Sheet(1).Name(), "Second");
  EXPECT_EQ(Sheet(1).GetCellCount(), 0u);
  EXPECT_EQ(Sheet(0).ReadAsNumberAt(0, 0), 1);
  EXPECT_EQ(Log(),
            "The package has no part xl/worksheets/sheet2.xml for sheet \"Second\"; the sheet is empty.");
}

// A package saved under an .xls name opens by its content; read as an Excel
// 97-2003 file it gives a message saying what the file is.
TEST_F(OoxmlTest, PackageNamedXlsOpensByItsContent) {
  RegisterBiff8Format();
  TXlsxFixture fixture;
  fixture.Sheets = {{"Data", OneCell("7")}};
  ScratchDir dir;
  const std::string file = dir.File("renamed.xls");
  {
    // The inner block closes the stream, so the bytes are on disk before the file is opened for
    // reading. Binary mode keeps line-end translation from altering the ZIP data.
    std::ofstream out(file, std::ios::binary);
    out << fixture.Zip();
  }
  TsWorkbook book;
  // Detection has to go by content here, because the .xls extension points to the other format;
  // FileFormatID() tells which reader was used.
  book.ReadFromFileAutoDetect(file);
  EXPECT_EQ(book.FileFormatID(), OOXMLFormatID());
  EXPECT_EQ(book.GetWorksheetByIndex(0)->ReadAsNumberAt(0, 0), 7);

  TsWorkbook biff;
  try {
    biff.ReadFromFile(file, sfidExcel8());
    FAIL() << "no error";
  } catch (const ERoDadovediradReader& e) {
    EXPECT_STREQ(e.what(),
                 "The file is no Excel 97-2003 workbook but a ZIP package, as .xlsx and .ods files are.");
  }
}

TEST_F(OoxmlTest, SheetsWithoutRelationshipUseTheirPosition) {
  TXlsxFixture fixture;
  fixture.Sheets = {{"A", OneCell("1")}, {"B", OneCell("2")}};
  // The relationships part exists but is empty, so the r:id of each sheet leads nowhere. The first
  // sheet then takes sheet1.xml and the second sheet2.xml.
  fixture.Parts["xl/_rels/workbook.xml.rels"] =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)";
  Read(fixture.Zip());
  EXPECT_EQ(Sheet(0).ReadAsNumberAt(0, 0), 1);
  EXPECT_EQ(Sheet(1).ReadAsNumberAt(0, 0), 2);
}

TEST_F(OoxmlTest, SheetsAreFoundByTheirRelationshipNotByName) {
  TXlsxFixture fixture;
  // Two sheets of one name, linked to the parts in the other order, and a chart sheet.
  fixture.Parts["xl/workbook.xml"] =
      "<workbook " + kMainNs +
      "><sheets><sheet name=\"Same\" sheetId=\"1\" r:id=\"rId2\"/>"
      "<sheet name=\"Same\" sheetId=\"2\" r:id=\"rId1\"/>"
      "<sheet name=\"Chart\" sheetId=\"3\" r:id=\"rId3\"/></sheets></workbook>";
  // rId2, used by the first sheet, has a target with a leading slash, which counts from the
  // package root; the other targets are relative to xl/. The first sheet therefore reads other.xml
  // and gets 2, and the second reads sheet1.xml and gets 1.
  fixture.Parts["xl/_rels/workbook.xml.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      kRels +
      "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"" +
      kRels +
      "worksheet\" Target=\"/xl/worksheets/other.xml\"/>"
      "<Relationship Id=\"rId3\" Type=\"" +
      kRels +
      "chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
      "</Relationships>";
  fixture.Parts["xl/worksheets/sheet1.xml"] = OneCell("1");
  fixture.Parts["xl/worksheets/other.xml"] = OneCell("2");
  fixture.Parts["xl/chartsheets/sheet1.xml"] = "<chartsheet/>";
  Read(fixture.Zip());
  ASSERT_EQ(FBook.GetWorksheetCount(), 3);
  EXPECT_EQ(Sheet(0).Name(), "Same");
  EXPECT_EQ(Sheet(0).ReadAsNumberAt(0, 0), 2);
  // Sheet names must be unique within the workbook, so the second "Same" is renamed and the change
  // is logged.
  EXPECT_EQ(Sheet(1).Name(), "Same1");
  EXPECT_EQ(Sheet(1).ReadAsNumberAt(0, 0), 1);
  // The chart sheet keeps its position as the third sheet but has no cells.
  EXPECT_EQ(Sheet(2).GetCellCount(), 0u);
  EXPECT_EQ(
      Log(),
      "The sheet name \"Same\" cannot be used here; the sheet is named \"Same1\".\n"
      "Chart sheets are read as empty worksheets with their charts over them; that they are chart sheets, "
      "and their own page setup and view, are not kept: \"Chart\".");
}

TEST_F(OoxmlTest, SheetStatesAndTheActiveTab) {
  TXlsxFixture fixture;
  const std::string selected =
      SheetXml("<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>");
  fixture.Sheets = {{"A", selected}, {"B", SheetXml("")}, {"C", SheetXml("")}};
  // activeTab counts from 0, so 2 means sheet C. It wins over the tabSelected="1" in the XML of
  // sheet A.
  fixture.Parts["xl/workbook.xml"] = "<workbook " + kMainNs +
                                     "><bookViews><workbookView activeTab=\"2\"/></bookViews><sheets>"
                                     "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/>"
                                     "<sheet name=\"B\" sheetId=\"2\" state=\"hidden\" r:id=\"rId2\"/>"
                                     "<sheet name=\"C\" sheetId=\"3\" state=\"veryHidden\" r:id=\"rId3\"/>"
                                     "</sheets></workbook>";
  Read(fixture.Zip());
  EXPECT_EQ(FBook.ActiveWorksheet(), &Sheet(2));
  EXPECT_FALSE(Sheet(0).Options().Contains(soHidden));
  EXPECT_TRUE(Sheet(1).Options().Contains(soHidden));
  // Only the state "hidden" is expected to set soHidden; C, which is active and has the state
  // "veryHidden", must not have it.
  EXPECT_FALSE(Sheet(2).Options().Contains(soHidden));
}

TEST_F(OoxmlTest, PrintRangesTitlesAndDefinedNames) {
  TXlsxFixture fixture;
  fixture.Sheets = {{"My Sheet", SheetXml("")}, {"Other", SheetXml("")}};
  // localSheetId is a zero-based sheet position and decides which sheet a name belongs to,
  // whatever sheet its reference mentions. "Local" therefore belongs to "Other" although it refers
  // to 'My Sheet'.
  fixture.WorkbookChildren =
      "<definedNames>"
      "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">'My Sheet'!$A$1:$C$5,'My Sheet'!$E$1:$F$2"
      "</definedName>"
      "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"1\">Other!$A:$B,Other!$1:$2</definedName>"
      "<definedName name=\"_xlnm.Print_Area\">Other!$A$1:$B$2</definedName>"
      "<definedName name=\"Total\">Other!$B$3</definedName>"
      "<definedName name=\"Local\" localSheetId=\"1\">'My Sheet'!$A$1:$A$9</definedName>"
      "<definedName name=\"Broken\" localSheetId=\"x\">Other!$A$1</definedName>"
      "<definedName name=\"Lost\">Other!#REF!</definedName>"
      "<definedName name=\"Formula\">SUM(Other!$A$1:$A$2)</definedName>"
      "</definedNames>";
  Read(fixture.Zip());
  const TsPageLayout& first = Sheet(0).PageLayout();
  ASSERT_EQ(first.NumPrintRanges(), 2);
  // References count from 1 and the model from 0: $A$1:$C$5 ends at row index 4 and column index
  // 2.
  EXPECT_EQ(first.GetPrintRange(0).Row2, 4u);
  EXPECT_EQ(first.GetPrintRange(0).Col2, 2u);
  EXPECT_EQ(first.GetPrintRange(1).Col1, 4u);
  EXPECT_EQ(first.GetPrintRange(1).Row2, 1u);
  const TsPageLayout& second = Sheet(1).PageLayout();
  EXPECT_TRUE(second.HasRepeatedCols());
  EXPECT_TRUE(second.HasRepeatedRows());
  // The print area without localSheetId refers to this sheet, yet it is logged and not applied.
  EXPECT_EQ(second.NumPrintRanges(), 0);

  // Searched for rather than compared whole, because the log holds more than one message.
  EXPECT_NE(Log().find("No localSheetID found for defined name \"_xlnm.Print_Area\""), std::string::npos);
  EXPECT_NE(Log().find("Invalid localSheetID in \"definedName\" node"), std::string::npos);
  EXPECT_TRUE(FBook.DefinedNames().Exists("Total"));
  // A name whose reference is #REF! is kept, whereas "Broken", with a localSheetId that is no
  // number, is dropped.
  EXPECT_TRUE(FBook.DefinedNames().Exists("Lost"));
  // A name of a formula keeps its text.
  ASSERT_TRUE(FBook.DefinedNames().Exists("Formula"));
  EXPECT_EQ(FBook.DefinedNames().GetItem(FBook.DefinedNames().IndexOfName("Formula"))->Formula,
            "SUM(Other!$A$1:$A$2)");
  EXPECT_FALSE(FBook.DefinedNames().Exists("Broken"));
  EXPECT_TRUE(Sheet(1).DefinedNames().Exists("Local"));
}

TEST_F(OoxmlTest, SharedStringsKeepTheirRuns) {
  TXlsxFixture fixture;
  // The cells carry no r attribute, so their order gives their place: the first becomes A1 and
  // shows string 1, the second B1 and shows string 0.
  fixture.Sheets = {{"S", SheetDataXml("<row><c t=\"s\"><v>1</v></c><c t=\"s\"><v>0</v></c></row>")}};
  fixture.Parts["xl/sharedStrings.xml"] =
      "<sst " + kMainNs +
      "><si><t xml:space=\"preserve\">plain &amp; simple</t></si>"
      "<si><r><rPr><b/><sz val=\"11\"/></rPr><t xml:space=\"preserve\">Hello </t></r>"
      "<r><rPr><i/><sz val=\"11\"/></rPr><t>World</t></r><rPh><t>x</t></rPh></si></sst>";
  Read(fixture.Zip());
  const TCell* rich = Sheet().FindCell(0, 0);
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->Text().View(), "Hello World");
  ASSERT_EQ(Sheet().Cells().RichTextParams(rich).size(), 2u);
  // FirstIndex counts characters from 1. "Hello " has six, so the second run starts at 7. The
  // phonetic text "x" adds nothing to the string.
  EXPECT_EQ(Sheet().Cells().RichTextParams(rich)[0].FirstIndex, 1);
  EXPECT_EQ(Sheet().Cells().RichTextParams(rich)[1].FirstIndex, 7);
  EXPECT_TRUE(FBook.GetFont(Sheet().Cells().RichTextParams(rich)[0].FontIndex)->Style.Contains(fssBold));
  EXPECT_TRUE(FBook.GetFont(Sheet().Cells().RichTextParams(rich)[1].FontIndex)->Style.Contains(fssItalic));
  EXPECT_EQ(Sheet().ReadAsTextAt(0, 1), "plain & simple");
}

}  // namespace
}  // namespace celvane::testing
