#include <gtest/gtest.h>

#include "formats/biff/xlsbiff8.h"
#include "formats/ods/dozOpenDocument.h"
#include "formats/text/xlsxml.h"
#include "formula/dozExprParser.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "tests/formats/ooxml/ooxml_fixture.h"

namespace celvane::testing {
namespace {

// Formulas that the engine cannot take, each with the value the file stores
// (C1 has none), and formulas that read them.
const std::string kRows =
    "<row r=\"1\"><c r=\"A1\"><v>3</v></c>"
    "<c r=\"B1\"><f>VLOOKUP(A1,$D$1:$E$3,2,0)</f><v>30</v></c>"
    "<c r=\"C1\"><f>MYMACRO(1)</f></c>"
    "<c r=\"D1\"><f>SUM({1,2;3,4})</f><v>10</v></c>"
    "<c r=\"F1\" t=\"str\"><f>OFFSET(A1,0,1)&amp;\"x\"</f><v>30x</v></c>"
    "<c r=\"G1\"><f>B1*2</f><v>0</v></c></row>"
    "<row r=\"2\"><c r=\"A2\"><v>1</v></c>"
    "<c r=\"B2\"><f t=\"shared\" ref=\"B2:B3\" si=\"0\">VLOOKUP(A2,$D$1:$E$3,2,0)+\"A2\"</f><v>10</v></c>"
    "</row>"
    "<row r=\"3\"><c r=\"A3\"><v>2</v></c><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>20</v></c></row>";

struct TKeptCase {
  const char* Cell;
  const char* Formula;
  const char* Shown;
};

const TKeptCase kKept[] = {
    {"B1", "VLOOKUP(A1,$D$1:$E$3,2,0)", "30"},
    {"C1", "MYMACRO(1)", "#NAME?"},
    {"D1", "SUM({1,2;3,4})", "10"},
    {"F1", "OFFSET(A1,0,1)&\"x\"", "30x"},
    {"B2", "VLOOKUP(A2,$D$1:$E$3,2,0)+\"A2\"", "10"},
    // A shared formula's follower moves the relative references of the text it shares.
    {"B3", "VLOOKUP(A3,$D$1:$E$3,2,0)+\"A2\"", "20"},
};

class OoxmlKeptFormulas : public OoxmlTest {
 protected:
  void SetUp() override {
    TXlsxFixture fixture;
    fixture.Sheets = {{"Sheet1", SheetDataXml(kRows)}};
    Read(fixture.Zip(), {boReadFormulas, boAutoCalc});
  }
  const TCell* At(const char* ACell) {
    uint32_t row = 0, col = 0;
    EXPECT_TRUE(ParseCellString(ACell, row, col));
    return Sheet().FindCell(row, col);
  }
  void ExpectKept() {
    for (const TKeptCase& c : kKept) {
      const TCell* cell = At(c.Cell);
      ASSERT_NE(cell, nullptr) << c.Cell;
      EXPECT_EQ(Sheet().ReadFormula(cell), c.Formula) << c.Cell;
      EXPECT_EQ(Sheet().ReadAsText(cell), c.Shown) << c.Cell;
    }
    // A formula that reads a kept one calculates with its value.
    EXPECT_EQ(Sheet().ReadAsText(At("G1")), "60");
  }
};

TEST_F(OoxmlKeptFormulas, KeepTheirTextsAndValuesThroughRecalculation) {
  ExpectKept();
  FBook.CalcFormulas();
  ExpectKept();
  EXPECT_EQ(Log().find("<FMLA?>"), std::string::npos);
}

TEST_F(OoxmlKeptFormulas, SaveTheirTextsInXlsx) {
  const std::string sheet = ZipEntry(Write(FBook), "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<f>VLOOKUP(A3,$D$1:$E$3,2,0)+&quot;A2&quot;</f><v>20</v>"), std::string::npos)
      << sheet;
  EXPECT_NE(sheet.find("t=\"str\"><f>OFFSET(A1,0,1)&amp;&quot;x&quot;</f><v>30x</v>"), std::string::npos);
  // The file stored no value: none is written, and certainly not the #NAME? shown for want of one.
  EXPECT_NE(sheet.find("<c r=\"C1\" s=\"0\"><f>MYMACRO(1)</f></c>"), std::string::npos) << sheet;

  // Read back, they are the same again.
  TMemoryStream xlsx(Write(FBook));
  FBook.ReadFromStream(xlsx, OOXMLFormatID());
  ExpectKept();
}

// The other text formats take the formulas carried into their dialects and
// read back the same; the binary one keeps the values, and the log says so.
TEST_F(OoxmlKeptFormulas, AreCarriedIntoTheOtherTextFormatsAndSavedAsValuesInXls) {
  RegisterOpenDocumentFormat();
  RegisterExcelXMLFormat();
  RegisterBiff8Format();
  const std::string oneAsValue =
      "Formulas kept as the text of the file they were read from are saved as their values, since this file "
      "format cannot hold that text (cell Sheet1!D1)";
  const struct {
    TsSpreadFormatID Format;
    bool Carried;
    std::string Log;
  } formats[] = {
      {OpenDocumentFormatID(), true, oneAsValue},
      {ExcelXMLFormatID(), true, oneAsValue},
      {sfidExcel8(), false,
       "Formulas kept as the text of the file they were read from are saved as their values, since this file "
       "format cannot hold that text (6 cells: Sheet1!B1, Sheet1!C1, Sheet1!D1, Sheet1!F1, Sheet1!B2 and 1 "
       "more)"},
  };
  for (const auto& f : formats) {
    TMemoryStream file;
    FBook.WriteToStream(file, f.Format);
    EXPECT_EQ(Log(), f.Log) << f.Format;
    TsWorkbook back;
    back.SetOptions({boReadFormulas, boAutoCalc});
    file.SetPosition(0);
    back.ReadFromStream(file, f.Format);
    TsWorksheet* s = back.GetFirstWorksheet();
    for (const TKeptCase& c : kKept) {
      uint32_t row = 0, col = 0;
      ASSERT_TRUE(ParseCellString(c.Cell, row, col));
      const TCell* cell = s->FindCell(row, col);
      const bool carried = f.Carried && std::string(c.Cell) != "D1";
      EXPECT_EQ(s->KeptFormula(cell) != nullptr, carried) << f.Format << " " << c.Cell;
      EXPECT_EQ(s->ReadFormulaInDialect(cell, fdExcelA1), carried ? c.Formula : "")
          << f.Format << " " << c.Cell;
      // A formula that had no value has none in the binary file either.
      EXPECT_EQ(s->ReadAsText(cell), !f.Carried && std::string(c.Cell) == "C1" ? "" : c.Shown)
          << f.Format << " " << c.Cell;
    }
    EXPECT_EQ(s->ReadFormula(s->FindCell(0, 6)), "B1*2") << f.Format;
  }
}

// An empty text stored as the result of a formula that cannot be read is its
// value: the cell shows it, sums over it go on, and it is saved again as a text.
TEST_F(OoxmlTest, EmptyTextResultOfAFormulaThatCannotBeReadIsKept) {
  ReadSheet(SheetDataXml("<row r=\"1\"><c r=\"A1\" t=\"str\"><f>IF(B1=\"\",\"\",NOSUCH(B1))</f><v/></c>"
                         "<c r=\"C1\" t=\"str\"><f>NOSUCH(C2)</f><v></v></c>"
                         "<c r=\"D1\"><f>NOSUCH(1)</f><v>4</v></c><c r=\"E1\"><f>SUM(A1:D1)</f><v>0</v></c>"
                         "<c r=\"F1\"><f>MYMACRO(1)</f></c></row>"),
            {boReadFormulas, boAutoCalc});
  TsWorksheet& s = Sheet();
  for (uint32_t col : {0u, 2u}) {
    const TCell* cell = s.FindCell(0, col);
    ASSERT_NE(s.KeptFormula(cell), nullptr) << col;
    EXPECT_EQ(cell->ContentType, cctUTF8String) << col;
    EXPECT_EQ(s.ReadAsText(cell), "") << col;
  }
  EXPECT_EQ(s.ReadAsTextAt(0, 4), "4");
  // A formula without any stored value still shows that it has none.
  EXPECT_EQ(s.ReadAsTextAt(0, 5), "#NAME?");
  const std::string sheet = ZipEntry(Write(FBook), "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("t=\"str\"><f>NOSUCH(C2)</f><v></v>"), std::string::npos) << sheet;
}

// Formulas that use what no save keeps: tables, another workbook, an array
// range (E1:E2). F1 reads them and is saved as a formula.
const std::string kNotKeptRows =
    "<row r=\"1\"><c r=\"A1\"><v>3</v></c>"
    "<c r=\"B1\"><f>SUM(Table1[#All])</f><v>10</v></c>"
    "<c r=\"C1\"><f>Table1[[#This Row],[valueA]]</f><v>3</v></c>"
    "<c r=\"D1\"><f>[1]Sheet1!$D58</f><v>7</v></c>"
    "<c r=\"E1\"><f t=\"array\" ref=\"E1:E2\">A1:A2*2</f><v>6</v></c>"
    "<c r=\"F1\"><f>B1+E2</f><v>12</v></c></row>"
    "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"E2\"><v>2</v></c></row>";

TEST_F(OoxmlTest, FormulasOverWhatIsNotKeptAreSavedAsValuesInEveryFormat) {
  TXlsxFixture fixture;
  fixture.Sheets = {{"Sheet1", SheetDataXml(kNotKeptRows)}};
  Read(fixture.Zip(), {boReadFormulas, boAutoCalc});
  EXPECT_EQ(Sheet().ReadFormula(Sheet().FindCell(0, 4)), "{=A1:A2*2}");
  EXPECT_EQ(Sheet().ReadAsTextAt(0, 4), "6");  // not calculated as a formula of one cell
  EXPECT_EQ(Sheet().ReadAsTextAt(0, 5), "12");
  RegisterOpenDocumentFormat();
  RegisterBiff8Format();
  for (const TsSpreadFormatID format : {OOXMLFormatID(), OpenDocumentFormatID(), sfidExcel8()}) {
    TMemoryStream file;
    FBook.WriteToStream(file, format);
    EXPECT_EQ(Log(),
              "Formulas that use tables, other files or array ranges are saved as their values, since this "
              "program does not keep what they refer to (4 cells: Sheet1!B1, Sheet1!C1, Sheet1!D1, "
              "Sheet1!E1)")
        << format;
    TsWorkbook back;
    back.SetOptions({boReadFormulas});
    file.SetPosition(0);
    back.ReadFromStream(file, format);
    TsWorksheet* s = back.GetFirstWorksheet();
    const char* shown[] = {"10", "3", "7", "6"};
    for (uint32_t col = 1; col <= 4; ++col) {
      EXPECT_FALSE(HasFormula(s->FindCell(0, col))) << format << " " << col;
      EXPECT_EQ(s->ReadAsTextAt(0, col), shown[col - 1]) << format << " " << col;
    }
    EXPECT_EQ(s->ReadAsTextAt(1, 4), "2") << format;
    EXPECT_EQ(s->ReadFormula(s->FindCell(0, 5)), "B1+E2") << format;
  }
}

// Names of a constant, a formula, a range and one into another workbook.
TEST_F(OoxmlTest, NamesOfConstantsAndFormulasAreKeptAsTheFormatsAllow) {
  TXlsxFixture fixture;
  fixture.Sheets = {{"Sheet1", SheetDataXml("<row r=\"1\"><c r=\"A1\"><v>4</v></c></row>")}};
  fixture.WorkbookChildren =
      "<definedNames><definedName name=\"Rate\">0.05</definedName>"
      "<definedName name=\"Twice\">Sheet1!$A$1*2</definedName>"
      "<definedName name=\"\xC3\x89tat_Pilote\">Sheet1!$A$1</definedName>"
      "<definedName name=\"Outside\">[1]Sheet1!$A$1</definedName></definedNames>";
  Read(fixture.Zip());
  EXPECT_EQ(Log(),
            "The name \"Outside\" refers to tables or other files, which this program does not keep; it "
            "was left out.");
  const TsDefinedNames& names = FBook.DefinedNames();
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(names.GetItem(names.IndexOfName("Rate"))->Formula, "0.05");
  EXPECT_EQ(names.GetItem(names.IndexOfName("Twice"))->Formula, "Sheet1!$A$1*2");
  EXPECT_FALSE(names.GetItem(names.IndexOfName("\xC3\x89tat_Pilote"))->IsFormula());

  const std::string workbook = ZipEntry(Write(FBook), "xl/workbook.xml");
  EXPECT_NE(workbook.find("<definedName name=\"Rate\">0.05</definedName>"), std::string::npos) << workbook;
  EXPECT_NE(workbook.find("<definedName name=\"Twice\">Sheet1!$A$1*2</definedName>"), std::string::npos);

  RegisterOpenDocumentFormat();
  RegisterBiff8Format();
  for (const TsSpreadFormatID format : {OOXMLFormatID(), OpenDocumentFormatID(), sfidExcel8()}) {
    TMemoryStream file;
    FBook.WriteToStream(file, format);
    const bool binary = format == sfidExcel8();
    EXPECT_EQ(Log(), binary
                         ? "Names that stand for a constant or a formula are not saved in this file format "
                           "(2 names: Rate, Twice)"
                         : "")
        << format;
    TsWorkbook back;
    file.SetPosition(0);
    back.ReadFromStream(file, format);
    const TsDefinedNames& read = back.DefinedNames();
    ASSERT_EQ(read.Count(), binary ? 1 : 3) << format;
    EXPECT_TRUE(read.Exists("\xC3\x89tat_Pilote")) << format;
    if (binary) continue;
    EXPECT_EQ(read.GetItem(read.IndexOfName("Rate"))->Formula, "0.05") << format;
    EXPECT_EQ(read.GetItem(read.IndexOfName("Twice"))->Formula, "Sheet1!$A$1*2") << format;
  }
}

}  // namespace
}  // namespace celvane::testing
