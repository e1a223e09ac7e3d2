// .xls files written by LibreOffice and by Gnumeric from the same workbook
// (tests/data/biff8/*_sample.xls) read with the values, formulas, formats,
// comments and hyperlinks the workbook had.
#include <gtest/gtest.h>

#include "formats/biff/xlsbiff8.h"
#include "model/dozUtils.h"
#include "tests/support/TestData.h"

namespace celvane {
namespace {

// Loads one sample workbook per test and checks that the model holds the same content whichever
// program saved it. The constructor registers the format, turns on formula reading and then reads
// the file named by the test parameter, so each test body starts with a filled FBook and only
// queries it. FRegistry is declared before FBook, so it is constructed first and destroyed last.
class Biff8FixtureTest : public ::testing::TestWithParam<const char*> {
 protected:
  Biff8FixtureTest() {
    RegisterBiff8Format();
    FBook.SetOptions(FBook.Options() + TsWorkbookOptions{boReadFormulas});
    FBook.ReadFromFile(celvane::testing::TestDataDir() + "/biff8/" + GetParam(), sfidExcel8());
  }
  TsFormatRegistryScope FRegistry;
  TsWorkbook FBook;
};

TEST_P(Biff8FixtureTest, ValuesAndFormulas) {
  ASSERT_EQ(FBook.GetWorksheetCount(), 2);
  TsWorksheet* s = FBook.GetWorksheetByIndex(0);
  EXPECT_EQ(s->Name(), "Values");
  EXPECT_EQ(FBook.GetWorksheetByIndex(1)->Name(), "Second");
  struct Case {
    uint32_t Row, Col;
    const char* Text;
    const char* Formula;
  };
  // Rows and columns count from 0, so {1, 1} is B2, where SUM(A1:A2) gives 1.5 + 3 = 4.5. An empty
  // Formula means the cell must report no formula text.
  const Case cases[] = {
      {0, 0, "1.5", ""},           {0, 1, "text \xC3\xA9", ""}, {0, 3, "2024-03-01 12:30", ""},
      {1, 0, "3", "A1*2"},         {1, 1, "4.5", "SUM(A1:A2)"}, {1, 2, "big", "IF(A1>1,\"big\",\"small\")"},
      {1, 3, "11", "Second!A1+1"}, {2, 0, "12,345.68", ""}};
  for (const Case& c : cases) {
    const PCell cell = s->FindCell(c.Row, c.Col);
    ASSERT_NE(cell, nullptr) << c.Text;
    EXPECT_EQ(s->ReadAsText(cell), c.Text);
    EXPECT_EQ(s->ReadFormula(cell), c.Formula);
  }
  // The displayed text alone would not tell a real date from a label with the same characters, so
  // the stored type is checked too.
  EXPECT_EQ(s->FindCell(0, 3)->ContentType, cctDateTime);
  EXPECT_EQ(s->FindCell(0, 2)->ContentType, cctBool);
  EXPECT_EQ(FBook.GetErrorMsg(), "");
}

TEST_P(Biff8FixtureTest, Formats) {
  TsWorksheet* s = FBook.GetWorksheetByIndex(0);
  const TsFont* font = s->ReadCellFont(s->FindCell(2, 0));
  EXPECT_EQ(font->FontName, "Courier New");
  EXPECT_EQ(font->Size, 12);
  EXPECT_TRUE(font->Style.Contains(fssBold));
  EXPECT_EQ(font->Color, 0x0000FFu);
  const PCell filled = s->FindCell(2, 1);
  EXPECT_EQ(s->ReadBackgroundColor(filled), 0x00FFFFu);
  EXPECT_TRUE(s->ReadCellBorders(filled).Contains(cbNorth));
  EXPECT_EQ(s->ReadCellBorderStyle(filled, cbNorth).LineStyle, lsThick);
  EXPECT_TRUE(s->ReadCellBorders(filled).Contains(cbSouth));
  EXPECT_EQ(s->ReadHorAlignment(s->FindCell(2, 2)), haCenter);
  EXPECT_TRUE(s->ReadWordwrap(s->FindCell(2, 2)));
  uint32_t r1, c1, r2, c2;
  // The four outputs start uninitialised, hence the ASSERT. The ends are zero-based and inclusive:
  // row 5 and column 2 mean the merge over A5 ends at C6.
  ASSERT_TRUE(s->FindMergedRange(s->FindCell(4, 0), r1, c1, r2, c2));
  EXPECT_EQ(r2, 5u);
  EXPECT_EQ(c2, 2u);
  EXPECT_GT(s->GetColWidth(1, suChars), 20);
  EXPECT_NEAR(s->GetRowHeight(3, suPoints), 30, 0.1);
}

TEST_P(Biff8FixtureTest, CommentsAndHyperlinks) {
  TsWorksheet* s = FBook.GetWorksheetByIndex(0);
  // rfind from position 0 can match only at the start, so this is a prefix test; the characters
  // between the two parts are left open.
  EXPECT_EQ(s->ReadComment(s->FindCell(6, 0)).rfind("A comment", 0), 0u);
  EXPECT_NE(s->ReadComment(s->FindCell(6, 0)).find("with two lines"), std::string::npos);
  EXPECT_EQ(s->ReadComment(s->FindCell(6, 1)), "Another comment");
  TsWorksheet* second = FBook.GetWorksheetByIndex(1);
  EXPECT_EQ(second->ReadComment(second->FindCell(1, 0)), "Second sheet comment");
  // Gnumeric writes no hyperlinks to .xls files.
  if (std::string(GetParam()).rfind("gnumeric", 0) == 0) return;
  EXPECT_EQ(s->ReadHyperlink(s->FindCell(7, 0)).Target, "https://example.org/page");
  EXPECT_EQ(s->ReadHyperlink(s->FindCell(7, 1)).Target, "#Second!B2");
}

// The names also steer the tests: one starting with "gnumeric" skips the hyperlink checks.
INSTANTIATE_TEST_SUITE_P(Peers, Biff8FixtureTest, ::testing::Values("lo_sample.xls", "gnumeric_sample.xls"));

}  // namespace
}  // namespace celvane
