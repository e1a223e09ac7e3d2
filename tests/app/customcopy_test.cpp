/*
 * Tests copying a cell range as tab-separated text and pasting it elsewhere with its formulas
 * adjusted. CopyRangeAsText writes formulas with a leading "=" and other cells as displayed;
 * PasteCustomText takes that text with the source and destination ranges and moves the references
 * by the distance between them. ShiftFormulaReferences and PasteCustomExtent are also tested
 * directly. Rows and columns count from 0, so {1, 1} is B2.
 */
#include "app/customcopy.h"

#include <gtest/gtest.h>

#include "ai/AIFunctions.h"
#include "formula/dozFuncRegistry.h"

namespace celvane {
namespace {

class CustomCopy : public ::testing::Test {
 protected:
  CustomCopy() {
    ai.RegisterCustomFunctions();
    sheet = book.AddWorksheet("Sheet1");
    book.AddWorksheet("Other Data");
  }
  std::string FormulaAt(uint32_t ARow, uint32_t ACol) const {
    return sheet->ReadFormula(sheet->FindCell(ARow, ACol));
  }

  // Members are built in this order, so the registry scope exists before the constructor registers
  // the custom functions and outlives ai.
  TsBuiltInExpressionManagerScope registry;
  TAIFunctions ai;
  TsWorkbook book;
  TsWorksheet* sheet = nullptr;
};

TEST_F(CustomCopy, ABlockPastedAtOneCellMovesByOneDistance) {
  sheet->WriteFormulaAt(1, 1, "SUM(A1:A2)");  // B2
  sheet->WriteTextAt(1, 2, "007");
  sheet->WriteNumberWithFormat(2, 1, 1234.5, nfFixedTh, 2);
  // The range is B2:C3. Its last cell, C3, is empty but still gets its field, hence the tab before
  // the final line break.
  const std::string text = CopyRangeAsText(sheet, {1, 1, 2, 2});
  EXPECT_EQ("=SUM(A1:A2)\t007\n1,234.50\t\n", text);
  // From B2 to D5 is three rows down and two columns right, so A1:A2 becomes C4:C5.
  ASSERT_TRUE(PasteCustomText(sheet, text, {1, 1, 2, 2}, {4, 3, 4, 3}));  // D5
  EXPECT_EQ("SUM(C4:C5)", FormulaAt(4, 3));
  // Values come back as the texts they showed, never re-typed.
  EXPECT_EQ(cctUTF8String, sheet->FindCell(4, 4)->ContentType);
  EXPECT_EQ("007", sheet->ReadAsTextAt(4, 4));
  EXPECT_EQ(cctUTF8String, sheet->FindCell(5, 3)->ContentType);
  EXPECT_EQ("1,234.50", sheet->ReadAsTextAt(5, 3));
  EXPECT_EQ(nullptr, sheet->FindCell(5, 4)) << "an empty field writes nothing";
}

TEST_F(CustomCopy, ALargerDestinationRepeatsTheBlockEachCopyByItsOwnDistance) {
  sheet->WriteFormulaAt(1, 1, "SUM(A1:A2)");
  sheet->WriteNumber(1, 2, 1);
  sheet->WriteNumber(2, 1, 2);
  sheet->WriteNumber(2, 2, 3);
  // The 4 by 4 destination holds four copies of the 2 by 2 block, starting at D5, F5, D7 and F7.
  // The copy at F5 lies three rows and four columns from B2, so its A1 becomes E4.
  PasteCustomText(sheet, CopyRangeAsText(sheet, {1, 1, 2, 2}), {1, 1, 2, 2}, {4, 3, 7, 6});  // D5:G8
  EXPECT_EQ("SUM(C4:C5)", FormulaAt(4, 3));
  EXPECT_EQ("SUM(E4:E5)", FormulaAt(4, 5));
  EXPECT_EQ("SUM(C6:C7)", FormulaAt(6, 3));
  EXPECT_EQ("SUM(E6:E7)", FormulaAt(6, 5));
  EXPECT_EQ("3", sheet->ReadAsTextAt(7, 6));
}

TEST_F(CustomCopy, ReferencesMoveAsACopyOfTheCellMovesThem) {
  struct TCase {
    const char* Formula;
    uint32_t ToRow, ToCol;  // from B2
    const char* Expected;
  };
  // Parts marked with $ stay put: one row down and one column right, A$1 becomes B$1 and $A1
  // becomes $A2. Function names ending in digits, such as LOG10, and quoted text such as "abc1"
  // look like references but must not change.
  const TCase cases[] = {
      {"=$A$1+A$1+$A1", 2, 2, "=$A$1+B$1+$A2"},
      {"=A1+B1", 2, 1, "=A2+B2"},
      {"=SUM(ABS(A1))", 2, 1, "=SUM(ABS(A2))"},
      {"=LOG10(A1)", 2, 1, "=LOG10(A2)"},
      {"='Other Data'!A1*2", 1, 2, "='Other Data'!B1*2"},
      {"=\"abc1\"&A1", 2, 1, "=\"abc1\"&A2"},
      {"=PERPLEXITY1(A1:A3,\"Sum, then say it\")", 2, 1, "=PERPLEXITY1(A2:A4,\"Sum, then say it\")"},
      {"=PERPLEXITY(\"no reference\")", 2, 1, "=PERPLEXITY(\"no reference\")"},
      {"=ASK_LOCAL2(A1,B1:B2,\"x\")", 1, 3, "=ASK_LOCAL2(C1,D1:D2,\"x\")"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(c.Expected, ShiftFormulaReferences(sheet, c.Formula, 1, 1, c.ToRow, c.ToCol)) << c.Formula;
  // A reference moved off the sheet is no reference any more.
  EXPECT_EQ("=#REF!", ShiftFormulaReferences(sheet, "=A1", 1, 1, 0, 1));
}

TEST_F(CustomCopy, RowsKeepTheirColumnsAndBlankTextPastesNothing) {
  // The empty first field keeps its place, so "b" lands in column 1 and column 0 gets no cell.
  ASSERT_TRUE(PasteCustomText(sheet, "\tb\tc\r\n\r\n  \n", {0, 0, 0, 2}, {3, 0, 3, 0}));
  EXPECT_EQ(nullptr, sheet->FindCell(3, 0));
  EXPECT_EQ("b", sheet->ReadAsTextAt(3, 1));
  EXPECT_EQ("c", sheet->ReadAsTextAt(3, 2));
  EXPECT_FALSE(PasteCustomText(sheet, " \n\t\n", {0, 0, 0, 0}, {5, 5, 6, 6}));
  // The widest row sets the width, and the blank line at the end adds no row.
  const TsCellRange reach = PasteCustomExtent("a\tb\tc\nd\n\n", {4, 1, 4, 1});
  EXPECT_EQ(5u, reach.Row2) << "two rows from row 4";
  EXPECT_EQ(3u, reach.Col2) << "three columns from column 1";
  // Only "b" and "c" exist: the refused paste created no cells, and working out the extent writes
  // nothing.
  EXPECT_EQ(2u, sheet->GetCellCount());
}

}  // namespace
}  // namespace celvane
