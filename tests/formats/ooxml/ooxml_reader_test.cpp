#include <gtest/gtest.h>

#include <fstream>

#include "formats/biff/xlsbiff8.h"
#include "formats/ooxml/xlsxooxml_reader.h"
#include "model/dozAddress.h"
#include "tests/formats/ooxml/ooxml_fixture.h"
#include "tests/support/ScratchDir.h"

namespace celvane::testing {
namespace {

const std::string kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string OneCell(const std::string& AValue) {
  return SheetDataXml("<row r=\"1\"><c r=\"A1\"><v>" + AValue + "</v></c></row>");
}

TEST_F(OoxmlTest, PackageWithoutWorkbookPartIsDefective) {
  const std::string zip = MakeZip({{"xl/styles.xml", "<styleSheet/>"}});
  try {
    Read(zip);
    FAIL() << "no error";
  } catch (const ERoDadovediradReader& e) {
    EXPECT_STREQ(e.what(), "Defective internal structure of xlsx file.");
  }
}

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
  const std::string good = fixture.Zip();

  // A package cut short has no central directory left.
  EXPECT_THROW(Read(good.substr(0, good.size() / 2)), ERoDadovediradReader);

  fixture.Sheets = {{"Data", "this is not XML"}};
  try {
    Read(fixture.Zip());
    FAIL() << "no error";
  } catch (const ERoDadovediradReader& e) {
    EXPECT_NE(std::string(e.what()).find("xl/worksheets/sheet1.xml"), std::string::npos) << e.what();
  }

  fixture.Sheets = {{"Data", SheetXml("<sheetData><row><c><v>1</v></row></sheetData>")}};
  try {
    Read(fixture.Zip());
    FAIL() << "no error";
  } catch (const ERoDadovediradReader& e) {
    EXPECT_NE(std::string(e.what()).find("closed by"), std::string::npos) << e.what();
  }

  fixture.Sheets = {{"Data", SheetXml("<sheetData><row><c><v>1</v></c></row>")}};
  EXPECT_THROW(Read(fixture.Zip()), ERoDadovediradReader);
}

TEST_F(OoxmlTest, MissingWorksheetPartGivesAnEmptySheet) {
  TXlsxFixture fixture;
  fixture.Sheets = {{"First", OneCell("1")}, {"Second", ""}};
  Read(fixture.Zip());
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
    std::ofstream out(file, std::ios::binary);
    out << fixture.Zip();
  }
  TsWorkbook book;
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
  EXPECT_NE(Sheet(1).Name(), "Same");
  EXPECT_EQ(Sheet(1).ReadAsNumberAt(0, 0), 1);
  EXPECT_EQ(Sheet(2).GetCellCount(), 0u);
  EXPECT_EQ(Log(), "");
}

TEST_F(OoxmlTest, SheetStatesAndTheActiveTab) {
  TXlsxFixture fixture;
  const std::string selected =
      SheetXml("<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>");
  fixture.Sheets = {{"A", selected}, {"B", SheetXml("")}, {"C", SheetXml("")}};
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
  EXPECT_FALSE(Sheet(2).Options().Contains(soHidden));
}

TEST_F(OoxmlTest, PrintRangesTitlesAndDefinedNames) {
  TXlsxFixture fixture;
  fixture.Sheets = {{"My Sheet", SheetXml("")}, {"Other", SheetXml("")}};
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
  EXPECT_EQ(first.GetPrintRange(0).Row2, 4u);
  EXPECT_EQ(first.GetPrintRange(0).Col2, 2u);
  EXPECT_EQ(first.GetPrintRange(1).Col1, 4u);
  EXPECT_EQ(first.GetPrintRange(1).Row2, 1u);
  const TsPageLayout& second = Sheet(1).PageLayout();
  EXPECT_TRUE(second.HasRepeatedCols());
  EXPECT_TRUE(second.HasRepeatedRows());
  EXPECT_EQ(second.NumPrintRanges(), 0);

  EXPECT_NE(Log().find("No localSheetID found for defined name \"_xlnm.Print_Area\""), std::string::npos);
  EXPECT_NE(Log().find("Invalid localSheetID in \"definedName\" node"), std::string::npos);
  EXPECT_TRUE(FBook.DefinedNames().Exists("Total"));
  EXPECT_TRUE(FBook.DefinedNames().Exists("Lost"));
  EXPECT_FALSE(FBook.DefinedNames().Exists("Formula"));
  EXPECT_FALSE(FBook.DefinedNames().Exists("Broken"));
  EXPECT_TRUE(Sheet(1).DefinedNames().Exists("Local"));
}

TEST_F(OoxmlTest, SharedStringsKeepTheirRuns) {
  TXlsxFixture fixture;
  fixture.Sheets = {{"S", SheetDataXml("<row><c t=\"s\"><v>1</v></c><c t=\"s\"><v>0</v></c></row>")}};
  fixture.Parts["xl/sharedStrings.xml"] =
      "<sst " + kMainNs +
      "><si><t xml:space=\"preserve\">plain &amp; simple</t></si>"
      "<si><r><rPr><b/><sz val=\"11\"/></rPr><t xml:space=\"preserve\">Hello </t></r>"
      "<r><rPr><i/><sz val=\"11\"/></rPr><t>World</t></r><rPh><t>x</t></rPh></si></sst>";
  Read(fixture.Zip());
  const TCell* rich = Sheet().FindCell(0, 0);
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->UTF8StringValue.View(), "Hello World");
  ASSERT_EQ(rich->RichTextParams().size(), 2u);
  EXPECT_EQ(rich->RichTextParams()[0].FirstIndex, 1);
  EXPECT_EQ(rich->RichTextParams()[1].FirstIndex, 7);
  EXPECT_TRUE(FBook.GetFont(rich->RichTextParams()[0].FontIndex)->Style.Contains(fssBold));
  EXPECT_TRUE(FBook.GetFont(rich->RichTextParams()[1].FontIndex)->Style.Contains(fssItalic));
  EXPECT_EQ(Sheet().ReadAsTextAt(0, 1), "plain & simple");
}

}  // namespace
}  // namespace celvane::testing
