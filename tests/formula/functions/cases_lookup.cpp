// Formula cases of the lookup and reference functions.
#include <gtest/gtest.h>

#include "formula/dozEvalContext.h"
#include "model/dozAddress.h"
#include "tests/formula/functions/builtin_scope.h"
#include "tests/formula/functions/func_cases.h"

namespace celvane::functest {

namespace {

// A1:A5 1..5, B1:B5 5..1, C1:C3 texts, D1:D3 0, #DIV/0!, 2 (an error whose
// ordinal is 2), E1:E3 reference texts, F1 TRUE, G1 #N/A, A7:E7 10..50.
void LookupSheet(TsWorksheet* ASheet) {
  for (uint32_t r = 0; r < 5; ++r) {
    SetNumber(ASheet, r, 0, r + 1);
    SetNumber(ASheet, r, 1, 5 - r);
    SetNumber(ASheet, 6, r, 10.0 * (r + 1));
  }
  SetText(ASheet, 0, 2, "apple");
  SetText(ASheet, 1, 2, "banana");
  SetText(ASheet, 2, 2, "Cherry");
  SetNumber(ASheet, 0, 3, 0);
  SetError(ASheet, 1, 3, errDivideByZero);
  SetNumber(ASheet, 2, 3, 2);
  SetText(ASheet, 0, 4, "B3");
  SetText(ASheet, 1, 4, "Sheet2!B3");
  SetText(ASheet, 2, 4, "hello");
  SetBool(ASheet, 0, 5, true);
  SetError(ASheet, 0, 6, errArgError);
}

const bool registered = RegisterFormulaCases({
    "Lookup",
    LookupSheet,
    {
        {"ADDRESS(2,3)", "\"$C$2\""},
        {"ADDRESS(2,3,4)", "\"C2\""},
        {"ADDRESS(2,3,2)", "\"C$2\""},
        {"ADDRESS(2,3,3)", "\"$C2\""},
        {"ADDRESS(2,3,7)", "\"$C$2\""},
        {"ADDRESS(1,28)", "\"$AB$1\""},
        {"ADDRESS(2,3,1,FALSE)", "\"R2C3\""},
        {"ADDRESS(2,3,1,0)", "\"R2C3\""},
        {"ADDRESS(2,3,4,FALSE)", "\"R[2]C[3]\""},
        {"ADDRESS(2,3,2,FALSE)", "\"R2C[3]\""},
        {"ADDRESS(2,3,1,TRUE,\"My Sheet\")", "\"'My Sheet'!$C$2\""},
        {"ADDRESS(2,3,1,TRUE,\"Data\")", "\"Data!$C$2\""},
        {"ADDRESS(0,1)", "#VALUE!"},
        {"ADDRESS(G1,1)", "#N/A"},
        {"ADDRESS(2,D2)", "#DIV/0!"},

        // The formula stands in Z100.
        {"ROW()", "100"},
        {"COLUMN()", "26"},
        {"ROW(B7)", "7"},
        {"COLUMN(B7)", "2"},
        {"ROW(C3:D9)", "3"},
        {"COLUMN(C3:D9)", "3"},
        {"ROW(G1)", "1"},
        {"ROW(#N/A)", "#N/A"},
        {"COLUMN(\"x\")", "#VALUE!"},
        {"ROW(5)", "#VALUE!"},

        {"HYPERLINK(\"t\",\"Click\")", "\"t|#@#|Click\""},
        {"HYPERLINK(\"http://x\")", "\"http://x\""},
        {"HYPERLINK(G1,\"a\")", "#N/A"},
        {"HYPERLINK(\"t\",D2)", "#DIV/0!"},

        {"INDEX(B2:B10,3)", "Sheet1!B4"},
        {"INDEX(B2:B10,3,7)", "Sheet1!B4"},
        {"INDEX(B2:D2,2)", "Sheet1!C2"},
        {"INDEX(B2:D10,2,3)", "Sheet1!D3"},
        {"INDEX(B2:D10,0,2)", "C2:C10"},
        {"INDEX(B2:D10,2,0)", "B3:D3"},
        {"INDEX(B2:D10,0,5)", "#REF!"},
        {"INDEX(B2:D10,20,0)", "#REF!"},
        {"INDEX(B2:D10,20,1)", "#REF!"},
        {"INDEX(B2:B10,0)", "#REF!"},
        {"INDEX(B2:B10,10)", "#REF!"},
        {"INDEX(B2:B10,4294967297)", "#REF!"},
        {"INDEX(B2:B10,9E18)", "#REF!"},
        {"INDEX(B2:D10,2)", "#N/A"},
        {"INDEX(Sheet1:Sheet2!B2:D10,1,1)", "#N/A"},
        {"INDEX(A1,1)", "#N/A"},
        {"INDEX(B2:B10,D2)", "#DIV/0!"},
        {"INDEX(Sheet2!B2:B10,2)", "Sheet2!B3"},
        {"INDEX(A1:A5,4)*10", "40"},

        {"INDIRECT(\"B3\")", "Sheet1!B3"},
        {"INDIRECT(\"Sheet2!B3\")", "Sheet2!B3"},
        {"INDIRECT(\"'Sheet2'!B3\")", "Sheet2!B3"},
        {"INDIRECT(\"A1:B2\")", "A1:B2"},
        {"INDIRECT(\"hello\")", "#REF!"},
        {"INDIRECT(\"1+2\")", "#REF!"},
        {"INDIRECT(\"Sheet9!B3\")", "#REF!"},
        {"INDIRECT(E1)", "Sheet1!B3"},
        {"INDIRECT(E2)", "Sheet2!B3"},
        {"INDIRECT(E3)", "#REF!"},
        {"INDIRECT(A1:B2)", "#REF!"},
        {"INDIRECT(5)", "#N/A"},
        {"INDIRECT(D2)", "#DIV/0!"},
        {"INDIRECT(\"A2\")*10", "20"},

        {"MATCH(3,A1:A5,0)", "3"},
        {"MATCH(3.5,A1:A5)", "3"},
        {"MATCH(3.5,A1:A5,1)", "3"},
        {"MATCH(3,A1:A5,2)", "3"},
        {"MATCH(10,A1:A5)", "5"},
        {"MATCH(0,A1:A5)", "#N/A"},
        {"MATCH(3.5,B1:B5,-1)", "2"},
        {"MATCH(0.5,B1:B5,-1)", "5"},
        {"MATCH(30,A7:E7,0)", "3"},
        {"MATCH(35,A7:E7)", "3"},
        {"MATCH(A3,A1:A5,0)", "3"},
        {"MATCH(TRUE,F1:F1,0)", "1"},
        {"MATCH(\"b*\",C1:C3,0)", "2"},
        {"MATCH(\"B*\",C1:C3,0)", "2"},
        {"MATCH(\"cherry\",C1:C3,0)", "3"},
        {"MATCH(\"a?ple\",C1:C3,0)", "1"},
        {"MATCH(\"*\",C1:C3)", "3"},
        {"MATCH(\"x\",C1:C3,0)", "#N/A"},
        {"MATCH(C2,C1:C3,0)", "2"},
        // A text never matches a number, and an error cell never matches.
        {"MATCH(\"0\",D1:D3,0)", "#N/A"},
        {"MATCH(2,D1:D3,0)", "3"},
        {"MATCH(3,A1:B5,0)", "#N/A"},
        {"MATCH(3,A1,0)", "#N/A"},
        {"MATCH(3,Sheet1:Sheet2!A1:A5,0)", "#N/A"},
        {"MATCH(A9,A1:A5,0)", "#N/A"},
        {"MATCH(G1,A1:A5,0)", "#N/A"},
        {"MATCH(D2,A1:A5,0)", "#DIV/0!"},
        {"MATCH(3,A1:A5,D2)", "#DIV/0!"},
    },
});

// A1:AN40 hold row * 100 + column (1-based), except T20: wide enough that
// MATCH skips the cells beside its column or row by searching, not stepping.
void WideSheet(TsWorksheet* ASheet) {
  for (uint32_t r = 0; r < 40; ++r)
    for (uint32_t c = 0; c < 40; ++c)
      if (r != 19 || c != 19) SetNumber(ASheet, r, c, (r + 1) * 100.0 + c + 1);
}

const bool registeredWide = RegisterFormulaCases({
    "LookupWide",
    WideSheet,
    {
        {"MATCH(1520,T1:T40,0)", "15"},
        {"MATCH(1520,T10:T40,0)", "6"},
        {"MATCH(2120,T1:T40,0)", "21"},
        {"MATCH(2020,T1:T40,0)", "#N/A"},
        {"MATCH(1520.5,T1:T40)", "15"},
        {"MATCH(2050,T1:T40)", "19"},
        {"MATCH(100,T1:T40)", "#N/A"},
        {"MATCH(1530,A15:AN15,0)", "30"},
        {"MATCH(1530.5,A15:AN15)", "30"},
        {"MATCH(4040,A40:AN40,0)", "40"},
    },
});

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
      SetNumber(ASheet, AFormula->Row, AFormula->Col, 6);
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
