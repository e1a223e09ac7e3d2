// The user's defined names in Excel 2003 XML: read from the workbook's Names
// element and a sheet's, written back the same way.
#include <gtest/gtest.h>

#include <string>

#include "tests/formats/text/xlsxml_fixture.h"

namespace celvane::testing {
namespace {

// Adds to the shared fixture a way to compare a defined name with plain text. Every book name
// below is looked up in a TsDefinedNames list, either the workbook's or one sheet's, so a test
// also shows which of the two lists the reader put a name in.
class XmlNamesTest : public XmlTest {
 protected:
  // Gives the definition in A1 notation, or "(none)" when the list lacks the name, so that a
  // dropped name can be tested like any other value. The text is built against FBook; for names of
  // another workbook RangeAsString has to be called with that workbook, as the write test does.
  std::string Definition(const TsDefinedNames& ANames, const std::string& AName) {
    const int32_t i = ANames.IndexOfName(AName);
    if (i < 0) return "(none)";
    std::string text;
    ANames.GetItem(i)->RangeAsString(text, &FBook);
    return text;
  }
};

// The formula in B1 uses one name of the workbook and one of the sheet, so both lists must be
// filled before the cell is parsed, while the workbook's names can only be resolved once the sheet
// they point to is known.
TEST_F(XmlNamesTest, NamesOfTheWorkbookAndOfASheetAreReadBeforeTheFormulasThatUseThem) {
  // The workbook's names stand before the sheet they refer to, as Excel writes them.
  Read(
      XmlDoc("<Names><NamedRange ss:Name=\"Prices\" ss:RefersTo=\"='Data Sheet'!R2C1:R4C1\"/>"
             "<NamedRange ss:Name=\"État_Pilote\" ss:RefersTo=\"='Data Sheet'!R1C1\"/>"
             "<NamedRange ss:Name=\"Rate\" ss:RefersTo=\"=0.05\"/>"
             "<NamedRange ss:Name=\"Twice\" ss:RefersTo=\"=Prices*2\"/>"
             "<NamedRange ss:Name=\"Gone\" ss:RefersTo=\"='Data Sheet'!#REF!\"/>"
             "<NamedRange ss:Name=\"Broken\" ss:RefersTo=\"=SUM(\"/>"
             "<NamedRange ss:Name=\"Elsewhere\" ss:RefersTo=\"=Nowhere!R1C1\"/></Names>"
             "<Worksheet ss:Name=\"Data Sheet\"><Names>"
             "<NamedRange ss:Name=\"Print_Area\" ss:RefersTo=\"='Data Sheet'!R1C1:R4C2\"/>"
             "<NamedRange ss:Name=\"日本語\" ss:RefersTo=\"='Data Sheet'!R1C2\"/></Names>"
             "<Table><Row><Cell><Data ss:Type=\"Number\">1</Data></Cell>"
             "<Cell ss:Formula=\"=SUM(Prices)+日本語\"><Data ss:Type=\"Number\">9</Data></Cell></Row>"
             "<Row><Cell><Data ss:Type=\"Number\">2</Data></Cell></Row>"
             "<Row><Cell><Data ss:Type=\"Number\">3</Data></Cell></Row></Table></Worksheet>"));
  // R1C1 references come out as absolute A1 ones: R2C1:R4C1 is rows 2 to 4 of column 1, hence
  // $A$2:$A$4. A constant and a formula over another name are kept as formula text without the
  // equals sign.
  const TsDefinedNames& names = FBook.DefinedNames();
  EXPECT_EQ(Definition(names, "Prices"), "'Data Sheet'!$A$2:$A$4");
  EXPECT_EQ(Definition(names, "État_Pilote"), "'Data Sheet'!$A$1");
  EXPECT_EQ(Definition(names, "Rate"), "0.05");
  EXPECT_EQ(Definition(names, "Twice"), "Prices*2");
  // A reference that is already #REF! is a valid definition and stays, while a formula that does
  // not parse and a reference to a sheet the book lacks are dropped, each with a message.
  EXPECT_TRUE(names.GetItem(names.IndexOfName("Gone"))->IsRefError());
  EXPECT_EQ(Definition(names, "Broken"), "(none)");
  EXPECT_EQ(Definition(names, "Elsewhere"), "(none)");
  EXPECT_TRUE(Contains(Errors(), "The name \"Broken\" stands for a formula that this program cannot read"));
  EXPECT_TRUE(Contains(Errors(), "The name \"Elsewhere\""));
  // A sheet's print area stays in its page layout; its own names are its.
  EXPECT_EQ(Sheet().DefinedNames().Count(), 1);
  EXPECT_EQ(Definition(Sheet().DefinedNames(), "日本語"), "'Data Sheet'!$B$1");
  // Print_Area is the second of the two names in the sheet's Names element. It is counted here as
  // a print range, which is why the sheet's own list holds one name and not two.
  EXPECT_EQ(Sheet().PageLayout().NumPrintRanges(), 1);
  EXPECT_EQ(Sheet().ReadFormula(Sheet().FindCell(0, 1)), "SUM(Prices)+日本語");
}

// Covers the position of both Names elements, the escaping of a sheet name with an apostrophe, and
// a name whose formula cannot be converted to R1C1.
TEST_F(XmlNamesTest, NamesAreWrittenWhereExcelPutsThemAndOneWithoutFormulaTextIsSaidToBeLeftOut) {
  TsWorksheet* sheet = FBook.AddWorksheet("It's Data");
  sheet->WriteNumber(0, 0, 1);
  FBook.AddWorksheet("Other");
  // The first two numbers are the first and last sheet index, so this is a block over both sheets.
  // Its cells (0,0) to (1,1) are written as R1C1:R2C2 behind the quoted sheet span.
  FBook.DefinedNames().Add("Block", 0, 1, 0, 0, 1, 1);
  FBook.DefinedNames().AddFormula("Rate", "0.05");
  // The list accepts this text as it is; only the writer finds that it does not parse. The name is
  // then left out of the Names element and reported, and the names around it are still written.
  FBook.DefinedNames().AddFormula("Bad", "SUM(");
  sheet->DefinedNames().Add("Top", 0, 0, 0, 0);
  sheet->DefinedNames().AddFormula("Twice", "'It''s Data'!$A$1*2");
  const std::string xml = Write(FBook);
  EXPECT_TRUE(Contains(xml,
                       "  </Styles>\r\n  <Names>\r\n"
                       "    <NamedRange ss:Name=\"Block\" ss:RefersTo=\"=&apos;It&apos;&apos;s "
                       "Data:Other&apos;!R1C1:R2C2\"/>\r\n"
                       "    <NamedRange ss:Name=\"Rate\" ss:RefersTo=\"=0.05\"/>\r\n  </Names>\r\n"
                       "  <Worksheet"))
      << xml;
  // The sheet's names go inside its Worksheet element, two spaces deeper than the workbook's. The
  // apostrophe of the sheet name is doubled for the formula syntax and each one is then escaped
  // for XML, giving &apos;&apos;.
  EXPECT_TRUE(Contains(
      xml,
      "    <Names>\r\n"
      "      <NamedRange ss:Name=\"Top\" ss:RefersTo=\"=&apos;It&apos;&apos;s Data&apos;!R1C1\"/>\r\n"
      "      <NamedRange ss:Name=\"Twice\" ss:RefersTo=\"=&apos;It&apos;&apos;s "
      "Data&apos;!R1C1*2\"/>\r\n    </Names>"))
      << xml;
  EXPECT_TRUE(Contains(Errors(), "The name \"Bad\" stands for a formula that this file format cannot hold"));

  TsWorkbook back;
  Read(back, xml);
  std::string text;
  // Definition would resolve the sheet indexes against FBook, so the text is asked for with the
  // book that was read.
  back.DefinedNames().GetItem(back.DefinedNames().IndexOfName("Block"))->RangeAsString(text, &back);
  EXPECT_EQ(text, "'It''s Data:Other'!$A$1:$B$2");
  const TsDefinedNames& own = back.GetFirstWorksheet()->DefinedNames();
  ASSERT_EQ(own.Count(), 2);
  // The order of the names survives the round trip: Top is item 0 and Twice item 1. The R1C1 text
  // is back in A1 form with its absolute reference.
  EXPECT_EQ(own.GetItem(1)->Formula, "'It''s Data'!$A$1*2");
}

// Names as Excel leaves them after title rows, cells and sheets were deleted,
// hidden ones and its own: none refuses the workbook, and each is written back
// as it was read.
TEST_F(XmlNamesTest, BrokenHiddenAndBuiltInNamesAreKeptAndWrittenBack) {
  // The exact elements the writer must produce. The last one has no equals sign, because a print
  // area is written from the page layout and not from the list of names.
  const std::string kNames[] = {
      "<NamedRange ss:Name=\"Gone\" ss:RefersTo=\"=#REF!\"/>",
      "<NamedRange ss:Name=\"Secret\" ss:RefersTo=\"=S!R2C1\" ss:Hidden=\"1\"/>",
      "<NamedRange ss:Name=\"Whole\" ss:RefersTo=\"=S!C1\"/>",
      "<NamedRange ss:Name=\"_FilterDatabase\" ss:RefersTo=\"=S!R1C1:R3C2\" ss:Hidden=\"1\"/>",
      "<NamedRange ss:Name=\"Print_Titles\" ss:RefersTo=\"=S!#REF!\"/>",
      "<NamedRange ss:Name=\"Print_Area\" ss:RefersTo=\"S!R1C1:R3C2\"/>",
  };
  // Entry 4 is not used as input. The same titles are given with the sheet name in quotes instead,
  // and since S needs none, the writer is expected to put out the plain form of entry 4.
  Read(XmlDoc(
      "<Names>" + kNames[0] + kNames[1] + kNames[2] + "</Names><Worksheet ss:Name=\"S\"><Names>" + kNames[3] +
      "<NamedRange ss:Name=\"Print_Titles\" ss:RefersTo=\"=&apos;S&apos;!#REF!\"/>" + kNames[5] +
      "</Names><Table><Row><Cell><Data ss:Type=\"Number\">1</Data></Cell></Row></Table></Worksheet>"));
  EXPECT_EQ(Errors(), "");
  const TsDefinedNames& names = FBook.DefinedNames();
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(Definition(names, "Gone"), "#REF!");
  EXPECT_EQ(Definition(names, "Secret"), "S!$A$2");
  EXPECT_TRUE(names.GetItem(names.IndexOfName("Secret"))->Hidden);
  // In R1C1 notation C1 without a row is the whole first column, not the cell C1.
  EXPECT_EQ(Definition(names, "Whole"), "S!$A:$A");
  const TsDefinedNames& own = std::as_const(Sheet()).DefinedNames();
  // The filter range and the broken titles stay in the list under the prefix _xlnm., which the
  // writer takes off again. The print area is not among them, as it went to the page layout.
  ASSERT_EQ(own.Count(), 2);
  EXPECT_EQ(Definition(own, "_xlnm._FilterDatabase"), "S!$A$1:$B$3");
  EXPECT_TRUE(own.GetItem(own.IndexOfName("_xlnm._FilterDatabase"))->Hidden);
  EXPECT_EQ(Definition(own, "_xlnm.Print_Titles"), "S!#REF!");
  EXPECT_EQ(Sheet().PageLayout().NumPrintRanges(), 1);
  EXPECT_FALSE(Sheet().PageLayout().HasRepeatedRows());

  const std::string xml = Write(FBook);
  // A substring search for each entire element, so a changed attribute order, a lost Hidden flag
  // or other quoting fails here.
  for (const std::string& name : kNames) EXPECT_TRUE(Contains(xml, name)) << name << "\n" << xml;
  EXPECT_EQ(Errors(), "");
}

// Print titles that name no rows or columns are no refusal either: the name
// is kept with the text it has.
TEST_F(XmlNamesTest, PrintTitlesThatNameNoLinesAreNoRefusal) {
  // The second argument of XmlSheet puts the Names element after the Table, so this also shows
  // that the reader accepts it in that place. "Rx" begins like a row reference but has no row
  // number.
  Read(XmlSheet("", "<Names><NamedRange ss:Name=\"Print_Titles\" ss:RefersTo=\"S!Rx\"/></Names>"));
  EXPECT_EQ(Errors(), "");
  EXPECT_FALSE(Sheet().PageLayout().HasRepeatedRows());
  EXPECT_FALSE(Sheet().PageLayout().HasRepeatedCols());
  EXPECT_EQ(Definition(std::as_const(Sheet()).DefinedNames(), "_xlnm.Print_Titles"), "S!Rx");
}

}  // namespace
}  // namespace celvane::testing
