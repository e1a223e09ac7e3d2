// Whole columns and rows (A:A, $B:$D, 1:1, Sheet2!C:C) in every dialect and in
// token formulas: read, clamped to the sheet's limits, written back.
#include <gtest/gtest.h>

#include <string>

#include "expr_test_fixture.h"

namespace celvane {
namespace {

using exprtest::ExprFixture;

class WholeRangesTest : public ExprFixture {
 public:
  // The formulas stand in C5.
  static constexpr int32_t kRow = 4;
  // Both count from 0. Seen from C5, column A is C[-2] and row 1 is R[-4], so the tests get
  // offsets that are not zero.
  static constexpr int32_t kCol = 2;

  // R1C1 offsets need a cell to count from, so that dialect has its own call, with C5 as base.
  // Parse errors reach the caller as exceptions.
  std::unique_ptr<TsSpreadsheetParser> ParseAt(const std::string& AText, TsFormulaDialect ADialect) {
    auto parser = std::make_unique<TsSpreadsheetParser>(sheet, kRow, kCol);
    if (ADialect == fdExcelR1C1)
      parser->SetR1C1Expression(sheet->GetCell(kRow, kCol), AText);
    else
      parser->SetExpression(ADialect, AText);
    return parser;
  }
  // Uses the same base cell as ParseAt, so the offsets written match those read.
  std::string AsR1C1(TsSpreadsheetParser& AParser) {
    return AParser.GetR1C1Expression(sheet->GetCell(kRow, kCol));
  }
};

TEST_F(WholeRangesTest, EveryDialectReadsAndWritesThem) {
  struct Case {
    const char* A1;
    const char* R1C1;
    const char* ODS;
  };
  // Each row is one formula in three notations. R1C1 writes a single column or row once, as C[-2],
  // where the others repeat it, as A:A. The formula's own column and row have offset 0 and shrink
  // to C and R.
  const Case cases[] = {
      {"SUM(A:A)", "SUM(C[-2])", "SUM([.A:.A])"},
      {"SUM($B:$D)", "SUM(C2:C4)", "SUM([.$B:.$D])"},
      {"SUM(A:$C)", "SUM(C[-2]:C3)", "SUM([.A:.$C])"},
      {"SUM(1:1)", "SUM(R[-4])", "SUM([.1:.1])"},
      {"SUM($2:$3)", "SUM(R2:R3)", "SUM([.$2:.$3])"},
      {"SUM(5:5)", "SUM(R)", "SUM([.5:.5])"},
      {"SUM(Sheet2!C:C)", "SUM(Sheet2!C)", "SUM([Sheet2.C:.C])"},
      {"SUM('My Sheet'!A:B)", "SUM('My Sheet'!C[-2]:C[-1])", "SUM([$'My Sheet'.A:.B])"},
      {"SUM(Sheet1:Sheet2!A:A)", "SUM(Sheet1:Sheet2!C[-2])", "SUM([Sheet1.A:Sheet2.A])"},
      {"SUM($XFD:$XFD)+SUM($1048576:$1048576)", "SUM(C16384)+SUM(R1048576)",
       "SUM([.$XFD:.$XFD])+SUM([.$1048576:.$1048576])"},
      {"A1+SUM(A:A,2:2)", "R[-4]C[-2]+SUM(C[-2],R[-3])", "[.A1]+SUM([.A:.A];[.2:.2])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.A1);
    auto fromA1 = ParseAt(c.A1, fdExcelA1);
    EXPECT_EQ(fromA1->GetExpression(fdExcelA1), c.A1);
    EXPECT_EQ(AsR1C1(*fromA1), c.R1C1);
    EXPECT_EQ(fromA1->GetExpression(fdOpenDocument), c.ODS);
    // Reading the other two notations back must lead to the same A1 text, which closes the round
    // trip.
    EXPECT_EQ(ParseAt(c.R1C1, fdExcelR1C1)->GetExpression(fdExcelA1), c.A1);
    EXPECT_EQ(ParseAt(c.ODS, fdOpenDocument)->GetExpression(fdExcelA1), c.A1);
  }
  // The localized dialect, and the forms other programs write.
  book.FormatSettings().ListSeparator = ';';
  EXPECT_EQ(ParseAt("SUM(A:A;1:1)", fdLocalized)->GetExpression(fdExcelA1), "SUM(A:A,1:1)");
  EXPECT_EQ(ParseAt("SUM([$Sheet2.B:.C])", fdOpenDocument)->GetExpression(fdExcelA1), "SUM(Sheet2!B:C)");
  EXPECT_EQ(ParseAt("SUM(a:c)", fdExcelA1)->GetExpression(fdExcelA1), "SUM(A:C)");
}

TEST_F(WholeRangesTest, TheyAreClampedToTheSheetLimits) {
  // The columns are given in reverse; GetRange returns them sorted, B as 1 and C as 2.
  auto parser = ParseAt("C:B", fdExcelA1);
  auto* range = dynamic_cast<TsCellRangeExprNode*>(parser->ExprRoot());
  ASSERT_NE(range, nullptr);
  const TsCellRange r = range->GetRange();
  EXPECT_EQ(r.Row1, 0u);
  EXPECT_EQ(r.Row2, MaxSheetRow);
  EXPECT_EQ(r.Col1, 1u);
  EXPECT_EQ(r.Col2, 2u);
  // The spelled-out rectangle is the same whole column, copied or not.
  EXPECT_EQ(ParseAt("SUM(A1:A1048576)", fdExcelA1)->GetExpression(fdExcelA1), "SUM(A:A)");
  auto copied = ParseAt("SUM(B:B)+SUM(3:3)", fdExcelA1);
  TCell from, to;
  to.Row = 2;
  to.Col = 3;
  // The copy moves 2 rows down and 3 columns right: B becomes E and row 3 becomes 5. A whole
  // column ignores the row shift, a whole row the column shift.
  copied->SetCopyCells(&from, &to);
  EXPECT_EQ(copied->GetExpression(fdExcelA1), "SUM(E:E)+SUM(5:5)");
  // The two cells are locals that are destroyed before the parser, so their addresses are taken
  // back.
  copied->SetCopyCells(nullptr, nullptr);
  // XFE and 1048577 lie one past the last column and row, and A:1 mixes a column with a row. The
  // character at index 4 tells the OpenDocument text from the others.
  for (const char* beyond : {"SUM(XFE:XFE)", "SUM(1048577:1048577)", "SUM(A:1)", "SUM([.A:.1])"})
    EXPECT_ANY_THROW(ParseAt(beyond, beyond[4] == '[' ? fdOpenDocument : fdExcelA1)) << beyond;
}

TEST_F(WholeRangesTest, TokenFormulasCarryThemAsClampedRanges) {
  auto parser = ParseAt("SUM(Sheet2!B:B,$2:$2)", fdExcelA1);
  const TsRPNFormula rpn = parser->GetRPNFormula();
  // Two ranges and the call of SUM, arguments first.
  ASSERT_EQ(rpn.size(), 3u);
  EXPECT_EQ(rpn[0].Kind, fekCellRange3d);
  EXPECT_EQ(rpn[0].Row, 0);
  EXPECT_EQ(rpn[0].Row2, static_cast<int32_t>(MaxSheetRow));
  EXPECT_EQ(rpn[1].Kind, fekCellRange);
  EXPECT_EQ(rpn[1].Col2, static_cast<int32_t>(MaxSheetCol));
  TsSpreadsheetParser back(sheet, kRow, kCol);
  // The tokens hold plain corners, row 0 to MaxSheetRow for B:B, and a range that spans the full
  // height or width is written as a whole column or row again.
  back.SetRPNFormula(rpn);
  EXPECT_EQ(back.GetExpression(fdExcelA1), "SUM(Sheet2!B:B,$2:$2)");
}

}  // namespace
}  // namespace celvane
