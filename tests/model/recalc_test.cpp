// Workbook recalculation: one sweep over every formula, dependencies first,
// each formula once, deep chains, locks and renames.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/formula/expr_test_fixture.h"

namespace celvane {
namespace {

using exprtest::ExprFixture;

// Adds a formula function TICK to the shared fixture. It returns 1 and raises a counter, so a test
// can check the results and also how often formulas were evaluated.
class RecalcTest : public ExprFixture {
 public:
  RecalcTest() {
    // Counts its calls per formula cell, as a paid AI request would be counted.
    GetBuiltInExpressionManager()->AddFunction(
        bcMath, "TICK", 'F', "", -1,
        TsExprFunctionEvent([this](TsExpressionResult& AResult, const TsExprParameterArray&) {
          ++calls;
          AResult = FloatResult(1);
        }));
  }
  PsFormula FormulaAt(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol) {
    return ASheet->Formulas().FindFormula(ARow, ACol);
  }
  // Gives -1 for a missing cell or one that holds no number, such as an error. The tests expect
  // positive values, so such a cell fails the comparison instead of crashing.
  double NumberAt(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol) {
    const TCell* cell = ASheet->FindCell(ARow, ACol);
    return cell && cell->ContentType == cctNumber ? cell->NumberValue : -1;
  }
  int calls = 0;
};

// Worked through: Sheet2!A1 is 1 + 10 = 11, C2 is 1 + 11 = 12, B1 is 1 * 2 = 2, and A1 is 2 + 1 +
// 12 = 15. Entry order alone would calculate A1 first, with its inputs still missing.
TEST_F(RecalcTest, DependenciesAreCalculatedFirstAndEveryFormulaOnce) {
  // A1 needs B1 and a formula later in the order; the range finds the one in C2.
  sheet->WriteFormulaAt(0, 0, "=B1+TICK()+SUM(C1:C3)");
  sheet->WriteFormulaAt(0, 1, "=TICK()*2");
  sheet->WriteFormulaAt(1, 2, "=TICK()+Sheet2!A1");
  sheet2->WriteFormulaAt(0, 0, "=TICK()+10");
  book.CalcFormulas();
  // Four formulas call TICK once each. A higher count would mean that a formula reached as a
  // dependency was calculated again when the sweep came to it.
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(NumberAt(sheet2, 0, 0), 11);
  EXPECT_EQ(NumberAt(sheet, 1, 2), 12);
  EXPECT_EQ(NumberAt(sheet, 0, 1), 2);
  EXPECT_EQ(NumberAt(sheet, 0, 0), 2 + 1 + 12);
  for (TsWorksheet* s : {sheet, sheet2})
    for (PsFormula f : s->Formulas().GetEnumerator()) EXPECT_EQ(f->CalcState, csCalculated);

  // Nothing is cached between sweeps.
  book.CalcFormulas();
  EXPECT_EQ(calls, 8);
}

TEST_F(RecalcTest, DefinedNamesAreCalculatedFirstAndReadWhereTheyAreNow) {
  // FIVE names A5, which comes later in the order than the formula using it.
  book.DefinedNames().Add("FIVE", 0, 0, 4, 0);
  sheet->WriteFormulaAt(0, 0, "=FIVE*2");
  sheet->WriteFormulaAt(4, 0, "=20+1");
  book.CalcFormulas();
  // A5 gives 20 + 1 = 21, so A1 is 42 only if the name made A5 run first.
  EXPECT_EQ(NumberAt(sheet, 0, 0), 42);

  // Total names C3:C5 of 1, 2, ... 5 in C2:C6; it moves with rows, the formula follows it.
  for (uint32_t r = 1; r <= 5; ++r) Number(sheet, r, 2, r);
  book.DefinedNames().Add("Total", 0, 0, 2, 2, 4, 2);
  sheet->WriteFormulaAt(0, 5, "=SUM(Total)");
  book.CalcFormulas();
  ASSERT_EQ(NumberAt(sheet, 0, 5), 2 + 3 + 4);
  // Removes the row that holds 1, just above the named range. The name moves up to C2:C4 and still
  // covers 2, 3 and 4.
  sheet->DeleteRow(1);
  book.CalcFormulas();
  EXPECT_EQ(NumberAt(sheet, 0, 5), 2 + 3 + 4);
  // The new row falls inside the range, which grows to C2:C5. With 100 in the new cell the sum is
  // 2 + 100 + 3 + 4 = 109.
  sheet->InsertRow(2);
  Number(sheet, 2, 2, 100);
  book.CalcFormulas();
  EXPECT_EQ(NumberAt(sheet, 0, 5), 2 + 100 + 3 + 4);
}

TEST_F(RecalcTest, IgnoredFormulasAndTheWorkbookHandler) {
  sheet->WriteFormulaAt(0, 0, "=TICK()");
  int handled = 0;
  // A handler takes the place of the built-in sweep, so TICK is never called and the formula stays
  // uncalculated. The calculation lock is held while the handler runs and is back at 0 afterwards.
  book.OnCalcWorkbook = [&](TsWorkbook* ABook) {
    ++handled;
    EXPECT_GT(ABook->CalculationLock(), 0);
  };
  book.CalcFormulas();
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(FormulaAt(sheet, 0, 0)->CalcState, csNotCalculated);
  EXPECT_EQ(book.CalculationLock(), 0);

  book.OnCalcWorkbook = nullptr;
  book.SetOptions(TsWorkbookOptions{book.Options()}.Include(boIgnoreFormulas));
  book.CalcFormulas();
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(book.FixFormulas(ffoDeletedSheet, sheet2, nullptr));
}

// Both cells of the loop get an error value and the log gets a message, but C1, which has no part
// in the loop, is still calculated.
TEST_F(RecalcTest, CircularReferencesEndInRefErrorsAndTheSweepGoesOn) {
  sheet->WriteFormulaAt(0, 0, "=B1+1");
  sheet->WriteFormulaAt(0, 1, "=A1+1");
  sheet->WriteFormulaAt(0, 2, "=5");
  book.CalcFormulas();
  EXPECT_EQ(sheet->FindCell(0, 0)->ContentType, cctError);
  EXPECT_EQ(sheet->FindCell(0, 1)->ContentType, cctError);
  EXPECT_EQ(NumberAt(sheet, 0, 2), 5);
  EXPECT_GE(book.ErrorMsgList().Count(), 1);
  EXPECT_NE(book.GetErrorMsg().find("Circular reference found"), std::string::npos);
}

// A chain where each formula needs the previous (or the next) one, entered in
// either order: the depth of the chain must not turn into stack depth.
TEST_F(RecalcTest, DeepChainsCalculateInEitherDirection) {
  constexpr uint32_t N = 100000;
  Number(sheet, 0, 0, 1);
  // Row r counts from 0 and the name from 1, so row 1, cell A2, gets "=A1+1": each formula needs
  // the one above. Entry runs from the bottom up.
  for (uint32_t r = N - 1; r >= 1; --r) sheet->WriteFormulaAt(r, 0, "=A" + std::to_string(r) + "+1");
  Number(sheet, N - 1, 1, 1);
  // Here each formula needs the one below, so row r ends up with N - r: 100000 in the first row
  // and 50000 at N / 2.
  for (uint32_t r = 0; r + 1 < N; ++r) sheet->WriteFormulaAt(r, 1, "=B" + std::to_string(r + 2) + "+1");
  book.CalcFormulas();
  EXPECT_EQ(NumberAt(sheet, N - 1, 0), N);
  EXPECT_EQ(NumberAt(sheet, 0, 1), N);
  EXPECT_EQ(NumberAt(sheet, N / 2, 1), N - N / 2);
  EXPECT_EQ(book.ErrorMsgList().Count(), 0);
}

TEST_F(RecalcTest, LongCycleEndsInErrorsWithoutCrash) {
  constexpr uint32_t N = 20000;
  // The remainder closes the ring: row 0 refers to A2, and the last row, 19999, refers back to A1.
  for (uint32_t r = 0; r < N; ++r) sheet->WriteFormulaAt(r, 0, "=A" + std::to_string((r + 1) % N + 1) + "+1");
  book.CalcFormulas();
  for (uint32_t r : {0u, N / 2, N - 1}) EXPECT_EQ(sheet->FindCell(r, 0)->ContentType, cctError);
}

TEST_F(RecalcTest, AutomaticCalculationFollowsCellChanges) {
  book.SetOptions(TsWorkbookOptions{book.Options()}.Include(boAutoCalc));
  sheet->WriteNumber(0, 0, 2);
  PCell b1 = sheet->WriteFormulaAt(0, 1, "=A1*10");
  EXPECT_EQ(b1->NumberValue, 20);
  sheet->WriteNumber(0, 0, 3);
  // The same cell pointer is read again without a call to CalcFormulas. The flag checked next
  // shows that storing a result does not remove the formula, as a value written by the user would.
  EXPECT_EQ(b1->NumberValue, 30);
  EXPECT_TRUE(b1->Flags.Contains(cfHasFormula));
  EXPECT_EQ(book.CalculationLock(), 0);
  EXPECT_EQ(book.FormulaLock(), 0);
}

TEST_F(RecalcTest, FormulaLockKeepsTheFormulaUnderAValue) {
  PCell cell = sheet->WriteFormulaAt(0, 0, "=1+1");
  book.LockFormulas();
  sheet->WriteNumber(cell, 7);
  book.UnlockFormulas();
  EXPECT_TRUE(cell->Flags.Contains(cfHasFormula));
  EXPECT_NE(FormulaAt(sheet, 0, 0), nullptr);
  // With the lock released, a plain value replaces the formula: the cell's flag and the entry in
  // the sheet's formula list both go.
  sheet->WriteNumber(cell, 8);
  EXPECT_FALSE(cell->Flags.Contains(cfHasFormula));
  EXPECT_EQ(FormulaAt(sheet, 0, 0), nullptr);
}

TEST_F(RecalcTest, RenamingASheetRendersTheTextsAgainExceptWhileReading) {
  PCell cell = sheet->WriteFormulaAt(0, 0, "=Sheet2!A1+SUM(Sheet2:'My Sheet'!B1:B2)");
  sheet2->SetName("Data");
  // "Data" needs no quotes on its own, but the sheet range is quoted as a whole because of the
  // space in "My Sheet".
  EXPECT_EQ(sheet->ReadFormula(cell), "Data!A1+SUM('Data:My Sheet'!B1:B2)");
  // While the workbook is being read a rename leaves formula texts alone, so the old name "Data"
  // remains until RebuildFormulas renders them again.
  book.SetIOState(iosReading);
  sheet2->SetName("Other");
  book.SetIOState(iosIdle);
  EXPECT_EQ(sheet->ReadFormula(cell), "Data!A1+SUM('Data:My Sheet'!B1:B2)");
  book.RebuildFormulas();
  EXPECT_EQ(sheet->ReadFormula(cell), "Other!A1+SUM('Other:My Sheet'!B1:B2)");
}

}  // namespace
}  // namespace celvane
