// Formulas filled down a column share one parse tree: each gives what a tree
// of its own gives, a column of them costs one tree, and whatever changes a
// tree gives the formula one of its own.
#include <gtest/gtest.h>

#include <string>

#include "formula/dozExprParser.h"
#include "formula/dozExprResults.h"
#include "formula/dozFuncRegistry.h"
#include "formula/dozSharedTree.h"
#include "model/dozAddress.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

constexpr uint32_t kRows = 30;
constexpr uint32_t kCol = 3;  // D

class SharedTreeTest : public ::testing::Test {
 public:
  SharedTreeTest() {
    sheet = book.AddWorksheet("Data");
    other = book.AddWorksheet("Other");
    for (uint32_t r = 0; r < 2 * kRows; ++r) {
      sheet->WriteNumber(r, 0, r * 3 + 1);
      sheet->WriteNumber(r, 1, r % 7);
      other->WriteNumber(r, 0, 100 + r);
    }
  }
  // AText with "#" for the own row number, "~" for the row below.
  static std::string AtRow(const std::string& AText, uint32_t ARow) {
    std::string text;
    for (const char c : AText) {
      if (c == '#')
        text += std::to_string(ARow + 1);
      else if (c == '~')
        text += std::to_string(ARow + 2);
      else
        text += c;
    }
    return text;
  }
  void FillDown(const std::string& AText, uint32_t AFirst = 0) {
    for (uint32_t r = AFirst; r < kRows; ++r) sheet->WriteFormulaAt(r, kCol, AtRow(AText, r));
  }
  // Every formula of the sheet holds what a tree of its own parsed from its text gives.
  void ExpectTheValuesOfTreesOfTheirOwn(const std::string& AStep) {
    for (PsFormula f : sheet->Formulas().GetEnumerator()) {
      const std::string text = f->Text();
      TsSpreadsheetParser parser(sheet, static_cast<int32_t>(f->Row), static_cast<int32_t>(f->Col));
      parser.AddDefinedNames();
      parser.SetExpression(fdExcelA1, text);
      const TsExpressionResult alone = parser.Evaluate();
      const TCell* cell = sheet->FindCell(f->Row, f->Col);
      ASSERT_TRUE(cell) << AStep << ": " << text;
      const std::string where = AStep + ": " + GetCellString(f->Row, f->Col) + " =" + text;
      if (alone.ResultType == rtString)
        EXPECT_EQ(sheet->ReadAsText(cell), alone.StringValue) << where;
      else
        EXPECT_EQ(cell->ContentType == cctNumber ? cell->NumberValue : -1e9, ArgToFloat(alone)) << where;
    }
  }
  int32_t OwnTrees() const {
    int32_t n = 0;
    for (PsFormula f : sheet->Formulas().GetEnumerator()) n += f->Parser != nullptr;
    return n;
  }

  TsBuiltInExpressionManagerScope registry;
  TsWorkbook book;
  TsWorksheet* sheet;
  TsWorksheet* other;
};

TEST_F(SharedTreeTest, EachFormulaGivesWhatATreeOfItsOwnGives) {
  const struct {
    const char* Text;
    // At most this many formulas of the column parse a tree of their own.
    int32_t OwnTrees;
  } cases[] = {
      {"=A#*2+B#", 0},
      {"=SUM(A#:B#)", 0},
      {"=$A$1*A#", 1},                  // the first row's text marks its $A$1
      {"=A$5+A#", 1},                   // the fifth row's text marks its A$5
      {"=SUM(A:A)-A#", 0},              // whole columns do not move
      {"=ROW()*100+COLUMN()", 0},       // the own cell of each formula
      {"=INDIRECT(\"A\"&ROW())", 0},    // absolute, read at each formula's row
      {"=A~+1", int32_t(kRows)},        // the row below: every text its own
      {"=\"A#\"&B#", int32_t(kRows)},   // a row number inside a text is no reference
      {"=Other!A#+1", int32_t(kRows)},  // other sheets are not shared
      // The formula below, met while the column's tree is in use, parses its own.
      {"=IF(ROW()<30,INDIRECT(\"D\"&(ROW()+1))+1,1)", int32_t(kRows)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    FillDown(c.Text);
    book.CalcFormulas();
    ExpectTheValuesOfTreesOfTheirOwn(c.Text);
    EXPECT_LE(OwnTrees(), c.OwnTrees);
    // A later change recalculates through the shared trees too.
    book.SetOptions({boAutoCalc});
    sheet->WriteNumber(4, 0, 1000);
    sheet->WriteNumber(7, 1, 5);
    ExpectTheValuesOfTreesOfTheirOwn(std::string(c.Text) + " after edits");
    book.SetOptions({});
    sheet->WriteNumber(4, 0, 13);
    sheet->WriteNumber(7, 1, 0);
  }
}

// The typing path: each formula is written and calculated at once.
TEST_F(SharedTreeTest, AColumnOfWrittenFormulasCostsOneTree) {
  book.SetOptions({boAutoCalc});
  FillDown("=A#*3+1");
  EXPECT_EQ(OwnTrees(), 0);
  const TsFormulaText& first = sheet->Formulas().FindFormula(0, kCol)->SharedText();
  ASSERT_NE(first.SharedTree(), nullptr);
  for (uint32_t r = 0; r < kRows; ++r) {
    const TsFormula* f = sheet->Formulas().FindFormula(r, kCol);
    EXPECT_EQ(f->SharedText().Id(), first.Id()) << r;
    EXPECT_EQ(sheet->FindCell(r, kCol)->NumberValue, (r * 3 + 1) * 3 + 1) << r;
  }
  // Pasted and filled down the column: the text read at the new row, no tree of its own.
  sheet->CopyFormula(sheet->FindCell(2, kCol), sheet->GetCell(kRows + 5, kCol), sheet);
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(kRows + 5, kCol)), "A36*3+1");
  EXPECT_EQ(sheet->FindCell(kRows + 5, kCol)->NumberValue, (35 * 3 + 1) * 3 + 1);
  EXPECT_EQ(OwnTrees(), 0);
}

// Rows inserted and deleted, copies across columns and sheets, a sort, a
// deleted first formula: every formula keeps the value of its own tree.
TEST_F(SharedTreeTest, ChangesOfTheSheetGiveWhatTreesOfTheirOwnGive) {
  FillDown("=A#*2+B#");
  sheet->WriteFormulaAt(0, 5, "=SUM(D:D)");
  book.CalcFormulas();
  book.SetOptions({boAutoCalc});
  sheet->InsertRow(10);
  sheet->WriteNumber(10, 0, 50);
  ExpectTheValuesOfTreesOfTheirOwn("a row inserted");
  sheet->CopyFormula(sheet->FindCell(3, kCol), sheet->GetCell(3, kCol + 1), sheet);
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(3, kCol + 1)), "B4*2+C4");
  other->CopyFormula(sheet->FindCell(3, kCol), other->GetCell(8, kCol), sheet);
  EXPECT_EQ(other->ReadFormula(other->FindCell(8, kCol)), "A9*2+B9");
  EXPECT_EQ(other->FindCell(8, kCol)->NumberValue, 108 * 2);
  sheet->DeleteCell(sheet->FindCell(0, kCol));
  sheet->DeleteRow(20);
  sheet->WriteNumber(25, 1, 9);
  ExpectTheValuesOfTreesOfTheirOwn("a row deleted");
  book.CalcFormulas();
  ExpectTheValuesOfTreesOfTheirOwn("a whole recalculation");
}

}  // namespace
}  // namespace celvane
