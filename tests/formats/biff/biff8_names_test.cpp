// The names of an .xls workbook as a workbook gathers them in use
// (tests/data/biff8/names.xls, made by make_names.py): broken by deleted
// sheets and rows, hidden, built in, of custom views, and areas over whole
// columns and rows, in names and in formulas.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "formats/biff/xlsbiff8.h"
#include "model/dozUtils.h"
#include "tests/formats/biff/BiffRecords.h"
#include "tests/support/TestData.h"

namespace celvane {
namespace {

using namespace celvane::testing;

const char* const kViewTitles = "Z_1A2B3C4D_5E6F_4A1B_9C2D_0E1F2A3B4C5D_.wvu.PrintTitles";

class Biff8NamesTest : public ::testing::Test {
 protected:
  Biff8NamesTest() {
    RegisterBiff8Format();
    FBook.SetOptions({boReadFormulas, boAutoCalc});
    FBook.ReadFromFile(TestDataDir() + "/biff8/names.xls", sfidExcel8());
  }

  TsFormatRegistryScope FRegistry;
  TsWorkbook FBook;
};

struct TNameCase {
  bool OfSheet;
  const char* Name;
  const char* Text;
  bool Hidden;
};

const TNameCase kNames[] = {
    {false, "Whole", "Data!$A:$A", false},    {false, "Gone", "#REF!", false},
    {false, "GoneRows", "Data!#REF!", false}, {false, "Secret", "Data!$A$2", true},
    {false, "My.Name", "Data!$A$3", false},   {true, "_xlnm._FilterDatabase", "Data!$A$1:$A$3", true},
    {true, kViewTitles, "Data!$1:$1", true},
};

void ExpectNames(TsWorkbook& ABook, const std::string& AWhere) {
  const TsWorksheet& sheet = *ABook.GetFirstWorksheet();
  for (const TNameCase& c : kNames) {
    SCOPED_TRACE(AWhere + " " + c.Name);
    const TsDefinedNames& names = c.OfSheet ? sheet.DefinedNames() : ABook.DefinedNames();
    const int32_t i = names.IndexOfName(c.Name);
    ASSERT_GE(i, 0);
    std::string text;
    names.GetItem(i)->RangeAsString(text, &ABook);
    EXPECT_EQ(text, c.Text);
    EXPECT_EQ(names.GetItem(i)->Hidden, c.Hidden);
  }
  EXPECT_EQ(ABook.DefinedNames().Count(), 5) << AWhere;
  EXPECT_EQ(sheet.DefinedNames().Count(), 2) << AWhere;
  // The print area and titles are the sheet's page layout.
  const TsPageLayout& layout = sheet.PageLayout();
  ASSERT_EQ(layout.NumPrintRanges(), 1) << AWhere;
  EXPECT_EQ(layout.GetPrintRange(0).Row2, 2u) << AWhere;
  EXPECT_EQ(layout.GetPrintRange(0).Col2, 2u) << AWhere;
  ASSERT_TRUE(layout.HasRepeatedRows()) << AWhere;
  EXPECT_EQ(layout.RepeatedRows().LastIndex, 0u) << AWhere;
}

struct TFormulaCase {
  uint32_t Row, Col;
  const char* Formula;
  const char* Shown;
};

const TFormulaCase kFormulas[] = {
    {0, 1, "SUM(A:A)", "6"}, {0, 2, "My.Name*2", "6"}, {0, 3, "SUM(Whole)", "6"}, {3, 2, "COLUMN(1:2)", "1"}};

void ExpectFormulas(TsWorkbook& ABook, const std::string& AWhere) {
  TsWorksheet* sheet = ABook.GetFirstWorksheet();
  for (const TFormulaCase& c : kFormulas) {
    const TCell* cell = sheet->FindCell(c.Row, c.Col);
    EXPECT_EQ(sheet->ReadFormula(cell), c.Formula) << AWhere;
    EXPECT_EQ(sheet->ReadAsText(cell), c.Shown) << AWhere << " " << c.Formula;
  }
}

TEST_F(Biff8NamesTest, EveryNameIsReadAndAreasOverWholeLinesAreWholeColumnsAndRows) {
  EXPECT_EQ(FBook.GetErrorMsg(), "");
  ExpectNames(FBook, "read");
  FBook.CalcFormulas();
  ExpectFormulas(FBook, "read");
}

// A save to .xls writes every name back: the names Excel keeps for itself
// under their codes, and reads back the same.
TEST_F(Biff8NamesTest, AreWrittenBackToXls) {
  TsWorkbook back;
  back.SetOptions({boReadFormulas, boAutoCalc});
  ReadFromString(back, WriteToString(FBook, sfidExcel8()), sfidExcel8());
  EXPECT_EQ(FBook.GetErrorMsg(), "");
  EXPECT_EQ(back.GetErrorMsg(), "");
  ExpectNames(back, "written");
  back.CalcFormulas();
  ExpectFormulas(back, "written");
}

}  // namespace
}  // namespace celvane
