// Lookup and reference functions beside their cases: pending formulas behind references, moved cells.
#include <gtest/gtest.h>

#include "formula/dozEvalContext.h"
#include "model/dozAddress.h"
#include "tests/formula/functions/builtin_scope.h"
#include "tests/support/CellValues.h"

namespace celvane::functest {

namespace {

// Reference results carry the named sheet, and the formulas they name are
// calculated before the reference is handed on.
class IndirectPending : public ::testing::Test {
 protected:
  IndirectPending() {
    FSheet1 = FBook.AddWorksheet("Sheet1");
    FSheet2 = FBook.AddWorksheet("Sheet2");
  }

  struct TCalculated {
    TsWorksheet* Sheet;
    uint32_t Row, Col;
  };
  // Stands in for the worksheet's calculation: every pending formula gives 6.
  class TCalculatingContext : public TsEvaluationContext {
   public:
    using TsEvaluationContext::TsEvaluationContext;
    void CalcPending(TsWorksheet* ASheet, TsFormula* AFormula) override {
      Calculated.push_back({ASheet, AFormula->Row, AFormula->Col});
      testing::PutNumber(ASheet, AFormula->Row, AFormula->Col, 6);
      AFormula->CalcState = csCalculated;
    }
    std::vector<TCalculated> Calculated;
  };

  TsExpressionResult Evaluate(const std::string& AFormula) {
    TsSpreadsheetParser parser(FSheet1, 0, 0);
    parser.SetExpression(fdExcelA1, AFormula);
    return parser.Evaluate(FContext);
  }
  const std::vector<TCalculated>& Calculated() const { return FContext.Calculated; }

  TBuiltInRegistryScope FRegistry;
  TsWorkbook FBook;
  TCalculatingContext FContext{&FBook};
  TsWorksheet* FSheet1;
  TsWorksheet* FSheet2;
};

TEST_F(IndirectPending, CalculatesTheNamedCellOnItsOwnSheet) {
  FSheet2->Formulas().AddFormula(2, 1, "2*3");
  const TsExpressionResult r = Evaluate("INDIRECT(\"Sheet2!B3\")*7");
  ASSERT_EQ(r.ResultType, rtFloat);
  EXPECT_EQ(r.FloatValue, 42);
  ASSERT_EQ(Calculated().size(), 1u);
  EXPECT_EQ(Calculated()[0].Sheet, FSheet2);

  // Sheet1!B3 is empty: the same text without a sheet part stays on Sheet1.
  const TsExpressionResult own = Evaluate("INDIRECT(\"B3\")");
  ASSERT_EQ(own.ResultType, rtCell);
  EXPECT_EQ(own.Worksheet, FSheet1);
}

TEST_F(IndirectPending, CalculatesEveryPendingFormulaInANamedRange) {
  FSheet2->Formulas().AddFormula(0, 0, "1+5");
  FSheet2->Formulas().AddFormula(3, 1, "2*3");
  FSheet2->Formulas().AddFormula(9, 9, "outside");
  const TsExpressionResult r = Evaluate("INDIRECT(\"Sheet2!A1:B4\")");
  ASSERT_EQ(r.ResultType, rtCellRange);
  EXPECT_EQ(r.CellRange.Sheet1, 1);
  EXPECT_EQ(r.CellRange.Sheet2, 1);
  ASSERT_EQ(Calculated().size(), 2u);
  EXPECT_EQ(Calculated()[0].Row, 0u);
  EXPECT_EQ(Calculated()[1].Row, 3u);
}

// ROW() and COLUMN() without argument stand for the formula's cell where it is
// now, after rows and columns moved it, not where it was parsed.
TEST(OwnCell, FollowsRowsAndColumnsInsertedBefore) {
  TBuiltInRegistryScope registry;
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  sheet->WriteFormulaAt(2, 1, "=ROW()*100+COLUMN()");
  book.CalcFormulas();
  ASSERT_EQ(sheet->FindCell(2, 1)->NumberValue, 302);
  sheet->InsertRow(0);
  sheet->InsertCol(0);
  book.CalcFormulas();
  EXPECT_EQ(sheet->FindCell(3, 2)->NumberValue, 403);
}

// INDIRECT hides its reference from the scan that orders a recalculation, so
// each link of such a chain nests one calculation in another: a long chain
// ends in an error in its cells, never in a crash, and the sweep goes on.
TEST(IndirectChains, CalculateWhileShortAndEndInAnErrorWhenTooLong) {
  TBuiltInRegistryScope registry;
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  const auto chain = [&](uint32_t ACol, uint32_t ALength) {
    for (uint32_t r = 0; r + 1 < ALength; ++r)
      sheet->WriteFormulaAt(r, ACol, "=INDIRECT(\"" + GetCellString(r + 1, ACol) + "\")+1");
    sheet->WriteFormulaAt(ALength - 1, ACol, "=1");
  };
  chain(0, 100);
  chain(1, 3 * MaxPendingFormulaDepth);
  book.CalcFormulas();
  EXPECT_EQ(sheet->FindCell(0, 0)->NumberValue, 100);
  EXPECT_EQ(sheet->FindCell(0, 1)->ContentType, cctError);
  const TCell* tail = sheet->FindCell(3 * MaxPendingFormulaDepth - 10, 1);
  ASSERT_EQ(tail->ContentType, cctNumber);
  EXPECT_EQ(tail->NumberValue, 10);
}

}  // namespace

}  // namespace celvane::functest
