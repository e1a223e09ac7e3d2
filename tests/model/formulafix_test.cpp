// References inside formulas after a sheet is deleted, rows or columns come or
// go, or a cell moves.
#include <gtest/gtest.h>

#include <string>

#include "tests/formula/expr_test_fixture.h"

namespace celvane {
namespace {

class FormulaFixTest : public ::testing::Test {
 public:
  FormulaFixTest() {
    a = book.AddWorksheet("Alpha");
    b = book.AddWorksheet("Beta");
    c = book.AddWorksheet("Gamma");
  }
  std::string Text(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol) {
    return ASheet->ReadFormula(ASheet->FindCell(ARow, ACol));
  }

  TsBuiltInExpressionManagerScope registryScope{true};
  TsWorkbook book;
  TsWorksheet* a;
  TsWorksheet* b;
  TsWorksheet* c;
};

TEST_F(FormulaFixTest, DeletingASheetRepointsOrInvalidatesReferences) {
  GetBuiltInExpressionManager()->AddFunction(bcMath, "SUM", 'F', "?+", 4, &exprtest::SumCallBack);
  struct Case {
    const char* Formula;
    const char* After;
  };
  const Case cases[] = {
      {"Gamma!A1", "Gamma!A1"},
      {"Beta!A1", "#REF!"},
      {"SUM(Alpha:Gamma!A1)", "SUM(Alpha:Gamma!A1)"},
      {"SUM(Beta:Beta!A1)", "SUM(#REF!)"},
      {"SUM(Beta:Gamma!A1)", "SUM(Gamma!A1:A1)"},
      {"SUM(Alpha:Beta!A1)", "SUM(Alpha!A1:A1)"},
      {"Alpha!A1+A1", "Alpha!A1+A1"},
  };
  for (uint32_t i = 0; i < std::size(cases); ++i) a->WriteFormulaAt(i, 0, cases[i].Formula);
  c->WriteFormulaAt(0, 0, "=Alpha!B1+B2");
  book.RemoveWorksheet(b);
  ASSERT_EQ(book.GetWorksheetCount(), 2);
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Formula);
    EXPECT_EQ(Text(a, i, 0), cases[i].After);
  }
  // The 3-D range A:C now spans indexes 0 to 1, that is A and C.
  auto* node = dynamic_cast<TsFunctionExprNode*>(a->Formulas().FindFormula(2, 0)->Parser->ExprRoot());
  ASSERT_NE(node, nullptr);
  auto* range = dynamic_cast<TsCellRangeExprNode*>(node->Argument(0));
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->GetSheetIndex(1), 0);
  EXPECT_EQ(range->GetSheetIndex(2), 1);
  EXPECT_EQ(Text(c, 0, 0), "Alpha!B1+B2");
}

TEST_F(FormulaFixTest, DeletedSheetFixReportsChangesOnlyWhereIndexesMove) {
  a->WriteFormulaAt(0, 0, "=A1+Alpha!B2");
  EXPECT_FALSE(book.FixFormulas(ffoDeletedSheet, c, nullptr));
  // An own-sheet reference of a sheet behind the deleted one is renumbered too.
  c->WriteFormulaAt(0, 0, "=B2");
  EXPECT_TRUE(book.FixFormulas(ffoDeletedSheet, b, nullptr));
}

struct RowColCase {
  const char* Formula;
  uint32_t First;
  uint32_t Count;
  bool IsRow;
  bool IsDelete;
  const char* After;
};

// The formula stands at (20, 20) of the edited sheet and moves with it.
TEST(FormulaLineFixTest, RowsAndColumnsShiftTheReferencesOfTheirSheet) {
  const RowColCase cases[] = {
      {"SUM(A1:A10)", 5, 1, true, true, "SUM(A1:A9)"},
      {"SUM(A1:A10)", 3, 1, true, false, "SUM(A1:A11)"},
      {"SUM(A5:A5)", 4, 1, true, true, "SUM(#REF!)"},
      {"SUM(A6:A9)", 2, 1, true, true, "SUM(A5:A8)"},
      {"SUM(A1:A4)", 4, 1, true, true, "SUM(A1:A4)"},
      {"A5", 4, 1, true, true, "#REF!"},
      {"A7", 4, 1, true, true, "A6"},
      {"A3", 4, 1, true, true, "A3"},
      {"$A$7", 2, 1, true, false, "$A$8"},
      {"A2", 2, 1, true, false, "A2"},
      {"D1+B1", 2, 1, false, true, "C1+B1"},
      {"C1", 2, 1, false, true, "#REF!"},
      {"SUM(B1:E1)", 2, 1, false, true, "SUM(B1:D1)"},
      {"SUM(B1:E1)", 1, 1, false, false, "SUM(C1:F1)"},
      {"SUM(B1:E1)", 3, 1, false, false, "SUM(B1:F1)"},
      {"Beta!A7+Alpha!A7", 4, 1, true, true, "Beta!A7+Alpha!A6"},
      {"SUM(Alpha:Beta!A7:A9)", 4, 1, true, true, "SUM(Alpha:Beta!A6:A8)"},
      // Whole columns stay whole when rows come or go, and whole rows when columns do.
      {"SUM(A:A)", 4, 1, true, true, "SUM(A:A)"},
      {"SUM($A:$A)", 0, 1, true, false, "SUM($A:$A)"},
      {"SUM(B:D)", 2, 1, false, true, "SUM(B:C)"},
      {"SUM(B:D)", 0, 1, false, false, "SUM(C:E)"},
      {"SUM(C:C)", 2, 1, false, true, "SUM(#REF!)"},
      {"SUM(2:3)", 0, 1, true, false, "SUM(3:4)"},
      {"SUM(2:3)", 5, 1, false, true, "SUM(2:3)"},
      {"SUM(Alpha!1:1)", 3, 1, false, false, "SUM(Alpha!1:1)"},
      // Blocks of lines: ends inside the block go to its edge, references into it alone break.
      {"SUM(A1:A10)", 4, 3, true, true, "SUM(A1:A7)"},
      {"SUM(A5:A10)", 2, 5, true, true, "SUM(A3:A5)"},
      {"A5+A9", 3, 2, true, true, "#REF!+A7"},
      {"SUM(A1:A10)", 3, 100, true, false, "SUM(A1:A110)"},
      {"$B$2*C2", 1, 3, false, false, "$E$2*F2"},
      {"SUM(B1:D1)", 1, 3, false, true, "SUM(#REF!)"},
  };
  for (const RowColCase& k : cases) {
    SCOPED_TRACE(k.Formula);
    TsBuiltInExpressionManagerScope registryScope{true};
    GetBuiltInExpressionManager()->AddFunction(bcMath, "SUM", 'F', "?+", 4, &exprtest::SumCallBack);
    TsWorkbook book;
    TsWorksheet* a = book.AddWorksheet("Alpha");
    TsWorksheet* b = book.AddWorksheet("Beta");
    b->WriteFormulaAt(0, 0, std::string("=") + k.Formula);
    a->WriteFormulaAt(20, 20, std::string("=") + k.Formula);
    const TsLineEdit edit{k.First, k.Count, k.IsRow, k.IsDelete};
    a->ShiftLines(edit);
    // On another sheet, references without a sheet name are not those of the changed sheet.
    if (std::string(k.Formula).find('!') == std::string::npos) {
      EXPECT_EQ(b->ReadFormula(b->FindCell(0, 0)), k.Formula);
    }
    uint32_t row = 20, col = 20;
    edit.MapLine(k.IsRow ? row : col);
    EXPECT_EQ(a->ReadFormula(a->FindCell(row, col)), k.After);
  }
}

TEST_F(FormulaFixTest, SheetOnlyInTheMiddleOfA3DRangeIsNotItsEdge) {
  GetBuiltInExpressionManager()->AddFunction(bcMath, "SUM", 'F', "?+", 4, &exprtest::SumCallBack);
  a->WriteFormulaAt(0, 0, "=SUM(Alpha:Gamma!A5:A9)");
  b->DeleteRows(2, 1);
  EXPECT_EQ(Text(a, 0, 0), "SUM(Alpha:Gamma!A5:A9)");
  c->DeleteRows(2, 1);
  EXPECT_EQ(Text(a, 0, 0), "SUM(Alpha:Gamma!A4:A8)");
}

// Texts the engine cannot take, as a reader keeps them with the file's values:
// their references follow the lines of the sheet they name, and a sort moves
// their relative parts as it moves those of the other formulas.
TEST_F(FormulaFixTest, KeptTextsFollowInsertedAndDeletedLinesAndSorts) {
  const auto keep = [](TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, const char* AText,
                       TsFormulaDialect ADialect) {
    PCell cell = ASheet->GetCell(ARow, ACol);
    ASheet->WriteNumber(cell, 7);
    ASheet->KeepFormula(cell, AText, ADialect);
  };
  keep(a, 4, 0, "VLOOKUP(A3,Beta!A3:B9,2,0)", fdExcelA1);
  keep(a, 5, 0, "R[-3]C+Beta!R3C1", fdExcelR1C1);
  keep(a, 6, 0, "[.A3]+[$Beta.A3]", fdOpenDocument);
  keep(b, 0, 0, "ALPHA!A3+A3", fdExcelA1);

  a->InsertRow(2);
  EXPECT_EQ(Text(a, 5, 0), "VLOOKUP(A4,Beta!A3:B9,2,0)");
  EXPECT_EQ(Text(a, 6, 0), "R[-3]C+Beta!R3C1");
  EXPECT_EQ(Text(a, 7, 0), "[.A4]+[$Beta.A3]");
  EXPECT_EQ(Text(b, 0, 0), "ALPHA!A4+A3");
  EXPECT_NE(a->KeptFormula(a->FindCell(5, 0)), nullptr);
  EXPECT_EQ(a->ReadAsTextAt(5, 0), "7");

  b->DeleteRow(2);
  EXPECT_EQ(Text(a, 5, 0), "VLOOKUP(A4,Beta!A3:B8,2,0)");
  EXPECT_EQ(Text(a, 6, 0), "R[-3]C+#REF!");
  EXPECT_EQ(Text(a, 7, 0), "[.A4]+#REF!");
  EXPECT_EQ(Text(b, 0, 0), "ALPHA!A4+#REF!");

  a->InsertCol(0);
  EXPECT_EQ(Text(a, 5, 1), "VLOOKUP(B4,Beta!A3:B8,2,0)");
  EXPECT_EQ(Text(a, 6, 1), "R[-3]C+#REF!");
  EXPECT_EQ(Text(b, 0, 0), "ALPHA!B4+#REF!");

  // Rows 5 to 7 in reverse: each formula goes where its row goes.
  for (uint32_t r = 5; r <= 7; ++r) a->WriteNumber(r, 0, 10.0 - r);
  TsSortParams params;
  params.SortByCols = true;
  params.Keys.push_back({0, {}});
  a->Sort(params, 5, 0, 7, 1);
  EXPECT_EQ(Text(a, 7, 1), "VLOOKUP(B6,Beta!A5:B10,2,0)");
  EXPECT_EQ(Text(a, 6, 1), "R[-3]C+#REF!");
  EXPECT_EQ(Text(a, 5, 1), "[.B2]+#REF!");
  EXPECT_EQ(a->ReadAsTextAt(7, 1), "7");
}

TEST_F(FormulaFixTest, MovedCellTakesItsReferencesAlong) {
  PCell moved = a->GetCell(0, 0);
  GetBuiltInExpressionManager()->AddFunction(bcMath, "SUM", 'F', "?+", 4, &exprtest::SumCallBack);
  a->WriteFormulaAt(5, 5, "=A1+A2+SUM(A1:A3)");
  c->WriteFormulaAt(0, 0, "=Alpha!A1+A1");
  book.FixReferencesToMovedCell(a, moved->Row, moved->Col, 9, 3);
  EXPECT_EQ(Text(a, 5, 5), "D10+A2+SUM(A1:A3)");
  EXPECT_EQ(Text(c, 0, 0), "Alpha!D10+A1");
}

}  // namespace
}  // namespace celvane
