// The names of an .xlsx workbook as a workbook gathers them in use: broken by
// deleted sheets and rows, hidden, built in, of custom views, and the formulas
// that use them, read, written and carried into the other formats.
#include <gtest/gtest.h>

#include <string>

#include "formats/biff/xlsbiff8.h"
#include "formats/ods/dozOpenDocument.h"
#include "formats/text/xlsxml.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "tests/formats/biff/BiffRecords.h"
#include "tests/formats/ooxml/ooxml_fixture.h"
#include "tests/support/TestData.h"

namespace celvane::testing {
namespace {

const char* const kViewTitles = "Z_1A2B3C4D_5E6F_4A1B_9C2D_0E1F2A3B4C5D_.wvu.PrintTitles";

// Sheet Data: 1, 2, 3 in A1:A3 and formulas over the names; sheet Other: a
// print area whose rows were deleted.
TXlsxFixture NamesFixture() {
  TXlsxFixture fixture;
  fixture.Sheets = {
      {"Data", SheetDataXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f>SUM(Whole)</f><v>6</v></c>"
                            "<c r=\"C1\"><f>My.Name*2</f><v>6</v></c><c r=\"D1\"><f>Broken+1</f><v>4</v></c>"
                            "<c r=\"E1\" t=\"e\"><f>GoneRows</f><v>#REF!</v></c></row>"
                            "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"
                            "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row>")},
      {"Other", SheetDataXml("")}};
  fixture.WorkbookChildren =
      std::string(
          "<definedNames>"
          "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">Data!$A$1:$B$3"
          "</definedName>"
          "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Data!$A$1:$C$3</definedName>"
          "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Data!$1:$1</definedName>"
          "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">Other!#REF!</definedName>"
          "<definedName name=\"") +
      kViewTitles +
      "\" localSheetId=\"0\" hidden=\"1\">Data!$1:$1</definedName>"
      "<definedName name=\"Gone\">#REF!</definedName>"
      "<definedName name=\"GoneRows\">Data!#REF!</definedName>"
      "<definedName name=\"Secret\" hidden=\"1\">Data!$A$2</definedName>"
      "<definedName name=\"Broken\">\nData!$A$3</definedName>"
      "<definedName name=\"My.Name\">Data!$A$3</definedName>"
      "<definedName name=\"Whole\">Data!$A:$A</definedName>"
      "</definedNames>";
  return fixture;
}

struct TNameCase {
  int32_t Sheet;  // -1: the workbook's
  const char* Name;
  const char* Text;
  bool Hidden;
};

const TNameCase kNames[] = {
    {-1, "Gone", "#REF!", false},
    {-1, "GoneRows", "Data!#REF!", false},
    {-1, "Secret", "Data!$A$2", true},
    {-1, "Broken", "Data!$A$3", false},
    {-1, "My.Name", "Data!$A$3", false},
    {-1, "Whole", "Data!$A:$A", false},
    {0, "_xlnm._FilterDatabase", "Data!$A$1:$B$3", true},
    {0, kViewTitles, "Data!$1:$1", true},
    {1, "_xlnm.Print_Area", "Other!#REF!", false},
};

void ExpectNames(TsWorkbook& ABook, const std::string& AWhere, bool AHiddenKept = true) {
  int32_t counts[3] = {0, 0, 0};
  for (const TNameCase& c : kNames) {
    SCOPED_TRACE(AWhere + " " + c.Name);
    const TsDefinedNames& names = c.Sheet < 0
                                      ? ABook.DefinedNames()
                                      : std::as_const(*ABook.GetWorksheetByIndex(c.Sheet)).DefinedNames();
    ++counts[c.Sheet + 1];
    const int32_t i = names.IndexOfName(c.Name);
    ASSERT_GE(i, 0);
    std::string text;
    names.GetItem(i)->RangeAsString(text, &ABook);
    EXPECT_EQ(text, c.Text);
    if (AHiddenKept) EXPECT_EQ(names.GetItem(i)->Hidden, c.Hidden);
  }
  EXPECT_EQ(ABook.DefinedNames().Count(), counts[0]) << AWhere;
  for (int32_t s = 0; s < 2; ++s)
    EXPECT_EQ(std::as_const(*ABook.GetWorksheetByIndex(s)).DefinedNames().Count(), counts[s + 1]) << AWhere;
  // The print area and titles that the page layout can take go there.
  const TsPageLayout& layout = ABook.GetWorksheetByIndex(0)->PageLayout();
  ASSERT_EQ(layout.NumPrintRanges(), 1) << AWhere;
  const TsCellRange area = layout.GetPrintRange(0);
  EXPECT_EQ(GetCellRangeString(area.Row1, area.Col1, area.Row2, area.Col2), "A1:C3") << AWhere;
  ASSERT_TRUE(layout.HasRepeatedRows()) << AWhere;
  EXPECT_EQ(layout.RepeatedRows().FirstIndex, 0u) << AWhere;
  EXPECT_EQ(layout.RepeatedRows().LastIndex, 0u) << AWhere;
  EXPECT_EQ(ABook.GetWorksheetByIndex(1)->PageLayout().NumPrintRanges(), 0) << AWhere;
}

class OoxmlNames : public OoxmlTest {
 protected:
  void SetUp() override { Read(NamesFixture().Zip(), {boReadFormulas, boAutoCalc}); }
};

TEST_F(OoxmlNames, EveryNameIsReadWithItsTextAndTheFormulasOverThemCalculate) {
  EXPECT_EQ(Log(), "");
  ExpectNames(FBook, "read");
  const struct {
    const char* Cell;
    const char* Formula;
    const char* Shown;
  } formulas[] = {{"B1", "SUM(Whole)", "6"},
                  {"C1", "My.Name*2", "6"},
                  {"D1", "Broken+1", "4"},
                  {"E1", "GoneRows", "#REF!"}};
  FBook.CalcFormulas();
  for (const auto& f : formulas) {
    uint32_t row = 0, col = 0;
    ASSERT_TRUE(ParseCellString(f.Cell, row, col));
    const TCell* cell = Sheet().FindCell(row, col);
    EXPECT_EQ(Sheet().KeptFormula(cell), nullptr) << f.Cell;
    EXPECT_EQ(Sheet().ReadFormula(cell), f.Formula) << f.Cell;
    EXPECT_EQ(Sheet().ReadAsText(cell), f.Shown) << f.Cell;
  }
}

TEST_F(OoxmlNames, AreWrittenBackAsTheyWereRead) {
  const std::string workbook = ZipEntry(Write(FBook), "xl/workbook.xml");
  const std::string written[] = {
      "<definedName name=\"Gone\">#REF!</definedName>",
      "<definedName name=\"GoneRows\">Data!#REF!</definedName>",
      "<definedName name=\"Secret\" hidden=\"1\">Data!$A$2</definedName>",
      "<definedName name=\"Broken\">Data!$A$3</definedName>",
      "<definedName name=\"My.Name\">Data!$A$3</definedName>",
      "<definedName name=\"Whole\">Data!$A:$A</definedName>",
      "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" "
      "hidden=\"1\">Data!$A$1:$B$3</definedName>",
      std::string("<definedName name=\"") + kViewTitles + "\" localSheetId=\"0\" hidden=\"1\">Data!$1:$1",
      "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Data!$A$1:$C$3</definedName>",
      "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Data!$1:$1</definedName>",
      "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">Other!#REF!</definedName>",
  };
  for (const std::string& w : written)
    EXPECT_NE(workbook.find(w), std::string::npos) << w << "\n" << workbook;
  EXPECT_EQ(CountOf(workbook, "<definedName "), std::size(written));
}

// Each format keeps every name it can hold; what it cannot is said in the log.
TEST_F(OoxmlNames, GoIntoEveryFormatThatHoldsNames) {
  RegisterBiff8Format();
  RegisterOpenDocumentFormat();
  RegisterExcelXMLFormat();
  const struct {
    TsSpreadFormatID Format;
    bool HiddenKept;
    const char* Log;
  } formats[] = {
      {OOXMLFormatID(), true, ""},
      {sfidExcel8(), true, ""},
      {ExcelXMLFormatID(), true, ""},
      {OpenDocumentFormatID(), false,
       "3 hidden names (the first Secret) are saved as names that show, since this file format cannot hide a "
       "name."},
  };
  for (const auto& f : formats) {
    TMemoryStream file;
    FBook.WriteToStream(file, f.Format);
    EXPECT_EQ(Log(), f.Log) << f.Format;
    TsWorkbook back;
    back.SetOptions({boReadFormulas, boAutoCalc});
    file.SetPosition(0);
    back.ReadFromStream(file, f.Format);
    EXPECT_EQ(back.GetErrorMsg(), "") << f.Format;
    ExpectNames(back, std::to_string(f.Format), f.HiddenKept);
    TsWorksheet* data = back.GetFirstWorksheet();
    EXPECT_EQ(data->ReadFormula(data->FindCell(0, 1)), "SUM(Whole)") << f.Format;
    EXPECT_EQ(data->ReadFormula(data->FindCell(0, 2)), "My.Name*2") << f.Format;
  }
}

// The built-in names go into the binary format as its NAME records of codes:
// the database of the autofilter (13, hidden), the print area (6), the print titles (7).
TEST_F(OoxmlNames, BuiltInNamesAreWrittenToXlsWithTheirCodes) {
  RegisterBiff8Format();
  TMemoryStream file;
  FBook.WriteToStream(file, sfidExcel8());
  const std::string stream = StreamOf(file.DataString(), "Workbook");
  std::string builtIns;
  for (const TBiffRecord& r : RecordsWithId(SplitRecords(stream), 0x0018)) {
    const uint16_t options = r.Word(0);
    if (!(options & 0x0020)) continue;
    const int code = static_cast<uint8_t>(r.Body.at(15));
    builtIns += std::to_string(code) + " sheet " + std::to_string(r.Word(8)) +
                ((options & 0x0001) ? " hidden" : "") + "; ";
  }
  EXPECT_EQ(builtIns, "6 sheet 1; 7 sheet 1; 13 sheet 1 hidden; 6 sheet 2; ");
}

// Names that the model cannot evaluate: over a sheet the workbook lacks, over
// another workbook, with a blank. Each save keeps them or says it leaves them
// out; the markers of newer functions (_xlfn.) are never written as #REF!.
TEST_F(OoxmlTest, NamesTheModelCannotEvaluateAreKeptOrSaidToBeLeftOut) {
  RegisterBiff8Format();
  RegisterOpenDocumentFormat();
  RegisterExcelXMLFormat();
  TXlsxFixture fixture;
  fixture.Sheets = {{"Data", SheetDataXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}};
  fixture.WorkbookChildren =
      "<definedNames>"
      "<definedName name=\"Deleted\">'internal; deleted sheet'!$A$1:$B$2</definedName>"
      "<definedName name=\"Outside\">'[1]Sheet'!$A$53</definedName>"
      "<definedName name=\"With Blank\">Data!$A$1</definedName>"
      "<definedName name=\"_xlfn.IFERROR\" hidden=\"1\">#NAME?</definedName>"
      "<definedName name=\"Plain\">Data!$A$1</definedName>"
      "</definedNames>";
  Read(fixture.Zip());
  // A name with a blank is none of the program's, and a range of another
  // workbook would lose its link: each is left out with a line.
  EXPECT_NE(Log().find("The name \"With Blank\""), std::string::npos) << Log();
  EXPECT_NE(Log().find("The name \"Outside\" refers to tables or other files"), std::string::npos) << Log();
  const char* const kept[] = {"Deleted", "Plain"};
  for (const char* name : kept) EXPECT_GE(FBook.DefinedNames().IndexOfName(name), 0) << name << "\n" << Log();

  const std::string workbook = ZipEntry(Write(FBook), "xl/workbook.xml");
  EXPECT_EQ(workbook.find("#REF!"), std::string::npos) << workbook;
  EXPECT_NE(workbook.find("<definedName name=\"_xlfn.IFERROR\" hidden=\"1\">#NAME?</definedName>"),
            std::string::npos)
      << workbook;
  for (const TsSpreadFormatID format :
       {OOXMLFormatID(), sfidExcel8(), OpenDocumentFormatID(), ExcelXMLFormatID()}) {
    TMemoryStream file;
    FBook.WriteToStream(file, format);
    const std::string log = Log();
    TsWorkbook back;
    file.SetPosition(0);
    back.ReadFromStream(file, format);
    for (const char* name : kept)
      EXPECT_TRUE(back.DefinedNames().IndexOfName(name) >= 0 || log.find(name) != std::string::npos)
          << format << " " << name << ": " << log;
    EXPECT_GE(back.DefinedNames().IndexOfName("Plain"), 0) << format;
    if (format == OOXMLFormatID())
      for (const char* name : kept) EXPECT_GE(back.DefinedNames().IndexOfName(name), 0) << name;
  }
}

// Areas over all 65,536 rows or all 256 columns of an .xls file are whole
// columns and rows, which stay so in a sheet of 1,048,576 rows.
TEST_F(OoxmlTest, WholeColumnsAndRowsOfXlsGoToXlsxAsSuch) {
  RegisterBiff8Format();
  FBook.SetOptions({boReadFormulas});
  FBook.ReadFromFile(TestDataDir() + "/biff8/names.xls", sfidExcel8());
  const std::string xlsx = Write(FBook);
  const std::string sheet = ZipEntry(xlsx, "xl/worksheets/sheet1.xml");
  for (const char* f : {"<f>SUM(A:A)</f>", "<f>COLUMN(1:2)</f>", "<f>SUM(Whole)</f>"})
    EXPECT_NE(sheet.find(f), std::string::npos) << f << "\n" << sheet;
  const std::string workbook = ZipEntry(xlsx, "xl/workbook.xml");
  EXPECT_NE(workbook.find("<definedName name=\"Whole\">Data!$A:$A</definedName>"), std::string::npos)
      << workbook;
  EXPECT_NE(
      workbook.find("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Data!$1:$1</definedName>"),
      std::string::npos)
      << workbook;
}

// A formula over a name that the workbook does not have would show #NAME? in
// another program: it is saved as its value, and the log says so.
TEST_F(OoxmlTest, AKeptFormulaOverANameThatIsNotThereIsSavedAsItsValue) {
  ReadSheet(
      SheetDataXml("<row r=\"1\"><c r=\"A1\"><f>Nowhere*2</f><v>8</v></c>"
                   "<c r=\"B1\"><f>VLOOKUP(1,Nowhere,2)</f><v>5</v></c>"
                   "<c r=\"C1\"><f>VLOOKUP(1,C2:D3,2)</f><v>7</v></c></row>"));
  ASSERT_NE(Sheet().KeptFormula(Sheet().FindCell(0, 0)), nullptr);
  const std::string sheet = ZipEntry(Write(FBook), "xl/worksheets/sheet1.xml");
  EXPECT_EQ(Log(),
            "Formulas that use tables, other files or array ranges are saved as their values, since this "
            "program does not keep what they refer to (2 cells: Sheet1!A1, Sheet1!B1)");
  EXPECT_NE(sheet.find("<c r=\"A1\" s=\"0\" t=\"n\"><v>8</v></c><c r=\"B1\" s=\"0\" t=\"n\"><v>5</v></c>"),
            std::string::npos)
      << sheet;
  EXPECT_NE(sheet.find("<f>VLOOKUP(1,C2:D3,2)</f><v>7</v>"), std::string::npos) << sheet;
}

}  // namespace
}  // namespace celvane::testing
