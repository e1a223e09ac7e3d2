// Recalculation after a change: only what depends on the changed cells (and
// the volatile functions) is calculated, and the values are those a
// recalculation of the whole workbook gives.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "formula/dozExprParser.h"
#include "formula/dozExprResults.h"
#include "formula/dozFuncRegistry.h"
#include "model/dozAddress.h"
#include "model/dozDependents.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "model/worksheet_bulk.h"

namespace celvane {
namespace {

using TSnapshot = std::map<std::tuple<int32_t, uint32_t, uint32_t>, std::string>;

class DependentsTest : public ::testing::Test {
 public:
  DependentsTest() {
    // Counts its calls, so that a test sees which formulas were calculated.
    GetBuiltInExpressionManager()->AddFunction(
        bcMath, "TICK", 'F', "F", -1,
        TsExprFunctionEvent([this](TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
          ++ticks;
          AResult = FloatResult(ArgToFloat(AArgs[0]));
        }));
    book.SetOptions({boAutoCalc});
    s1 = book.AddWorksheet("One");
    s2 = book.AddWorksheet("Two");
    s3 = book.AddWorksheet("Three");
  }
  // Every cell's type and text, on every sheet.
  TSnapshot Values() {
    TSnapshot values;
    for (int32_t i = 0; i < book.GetWorksheetCount(); ++i) {
      TsWorksheet* sheet = book.GetWorksheetByIndex(i);
      for (const TCell* cell : sheet->Cells().GetEnumerator())
        values[{i, cell->Row, cell->Col}] =
            std::to_string(int(cell->ContentType)) + ":" + sheet->ReadAsText(cell);
    }
    return values;
  }
  // The values after a change are those a whole recalculation gives.
  void ExpectAsFullRecalculation(const std::string& AStep) {
    const TSnapshot after = Values();
    book.CalcFormulas();
    const TSnapshot full = Values();
    for (const auto& [key, text] : full) {
      const auto it = after.find(key);
      EXPECT_TRUE(it != after.end() && it->second == text)
          << AStep << ": sheet " << std::get<0>(key) << " "
          << GetCellString(std::get<1>(key), std::get<2>(key)) << " is "
          << (it == after.end() ? "missing" : it->second) << ", whole recalculation " << text;
    }
    EXPECT_EQ(after.size(), full.size()) << AStep;
  }
  double Number(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol) {
    const TCell* cell = ASheet->FindCell(ARow, ACol);
    return cell && cell->ContentType == cctNumber ? cell->NumberValue : -999;
  }

  TsBuiltInExpressionManagerScope registry;
  TsWorkbook book;
  TsWorksheet* s1;
  TsWorksheet* s2;
  TsWorksheet* s3;
  int ticks = 0;
};

TEST_F(DependentsTest, ChangesGiveTheValuesOfAWholeRecalculation) {
  book.DefinedNames().Add("Rate", 1, 1, 0, 2, 0, 2);  // Two!C1
  for (uint32_t r = 0; r < 10; ++r) s1->WriteNumber(r, 0, r + 1);
  for (uint32_t r = 1; r < 10; ++r)  // a chain down column B
    s1->WriteFormulaAt(r, 1, r == 1 ? "=A1*2" : "=B" + std::to_string(r) + "+A" + std::to_string(r + 1));
  s1->WriteFormulaAt(0, 2, "=SUM(A1:A10)+SUM(B:B)");
  s1->WriteFormulaAt(1, 2, "=Two!A1*Rate");
  s1->WriteFormulaAt(2, 2, "=SUM(One:Three!D1)");
  s1->WriteFormulaAt(3, 2, "=IF(A1>5,\"big\",\"small\")&COUNT(A1:A10)");
  s1->WriteFormulaAt(4, 2, "=C6+1");  // a circle of two
  s1->WriteFormulaAt(5, 2, "=C5+A1");
  s1->WriteFormulaAt(6, 2, "=A9");
  s2->WriteNumber(0, 0, 3);
  s2->WriteFormulaAt(0, 1, "=One!C1/A1");
  s2->WriteNumber(0, 2, 0.5);
  s3->WriteFormulaAt(0, 0, "=Two!B1+One!B10");
  for (TsWorksheet* s : {s1, s2, s3}) s->WriteNumber(0, 3, 7);
  for (uint32_t r = 0; r < 20; ++r) s3->WriteFormulaAt(r, 5, "=TICK(G" + std::to_string(r + 1) + ")");
  book.CalcFormulas();

  const struct {
    const char* Step;
    std::function<void()> Change;
  } steps[] = {
      {"a number at the start of the chain", [&] { s1->WriteNumber(0, 0, 100); }},
      {"a number in the chain's middle", [&] { s1->WriteNumber(5, 0, -4); }},
      {"a value on another sheet", [&] { s2->WriteNumber(0, 0, 6); }},
      {"the named cell", [&] { s2->WriteNumber(0, 2, 4); }},
      {"one sheet of a 3-D range", [&] { s2->WriteNumber(0, 3, 1); }},
      {"a text where a number was", [&] { s1->WriteText(s1->GetCell(2, 0), "x"); }},
      {"a new formula", [&] { s1->WriteFormulaAt(9, 0, "=D1*3"); }},
      {"a formula replaced", [&] { s1->WriteFormulaAt(9, 0, "=Two!A1"); }},
      {"a formula read from the changed cell", [&] { s2->WriteFormulaAt(0, 0, "=One!A1+1"); }},
      {"the circle broken", [&] { s1->WriteNumber(5, 2, 2); }},
      {"the circle closed again", [&] { s1->WriteFormulaAt(5, 2, "=C5*2"); }},
      {"a formula erased", [&] { s1->EraseCell(s1->FindCell(1, 1)); }},
      {"a cell deleted", [&] { s1->DeleteCell(s1->FindCell(3, 0)); }},
      {"a row inserted", [&] { s1->InsertRow(2); }},
      {"a row deleted", [&] { s1->DeleteRow(0); }},
      {"a cell moved", [&] { s1->MoveCell(s1->FindCell(4, 0), 20, 0); }},
      {"a cell copied", [&] { s1->CopyCellAt(2, 1, 15, 1); }},
      {"a sheet renamed", [&] { s2->SetName("Second"); }},
      {"a sheet added", [&] { book.AddWorksheet("Four")->WriteNumber(0, 3, 1000); }},
      {"a value after the structural changes", [&] { s2->WriteNumber(0, 2, 10); }},
      {"a sheet removed", [&] { book.RemoveWorksheet(s3); }},
      {"a value in what remains", [&] { s1->WriteNumber(2, 0, 9); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Step);
    step.Change();
    ExpectAsFullRecalculation(step.Step);
  }
}

TEST_F(DependentsTest, AChangeCalculatesOnlyTheFormulasItReaches) {
  for (uint32_t r = 0; r < 100; ++r) s1->WriteFormulaAt(r, 1, "=TICK(A" + std::to_string(r + 1) + ")");
  s1->WriteFormulaAt(0, 2, "=TICK(SUM(B1:B100))");
  s2->WriteFormulaAt(0, 0, "=TICK(One!B50)");
  ticks = 0;
  book.CalcFormulas();
  ASSERT_EQ(ticks, 102);
  ticks = 0;
  s1->WriteNumber(49, 0, 5);  // B50, the sum and Two!A1
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(Number(s2, 0, 0), 5);
  EXPECT_EQ(Number(s1, 0, 2), 5);
  ticks = 0;
  s1->WriteNumber(0, 5, 1);  // nothing reads F1
  EXPECT_EQ(ticks, 0);
  EXPECT_GT(book.Dependencies().EntryCount(), 0u);

  // A bulk change recalculates once at its end, what its cells reach.
  ticks = 0;
  {
    const TsDeferredRecalculation once(&book);
    for (uint32_t r = 0; r < 3; ++r) s1->WriteNumber(r, 0, 10);
    EXPECT_EQ(ticks, 0);
  }
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(Number(s1, 0, 2), 35);
}

TEST_F(DependentsTest, VolatileFunctionsAndWhatReadsThemFollowEveryChange) {
  s1->WriteFormulaAt(0, 0, "=RAND()");
  s1->WriteFormulaAt(0, 1, "=A1*2");
  s1->WriteNumber(0, 3, 5);
  s1->WriteFormulaAt(0, 2, "=INDIRECT(\"D\"&E1)");  // names no cell in its tree
  s1->WriteNumber(0, 4, 1);
  s1->WriteFormulaAt(0, 5, "=NOW()");
  ASSERT_EQ(Number(s1, 0, 2), 5);
  const double first = s1->FindCell(0, 0)->NumberValue;
  s1->WriteNumber(5, 5, 1);  // read by nothing
  EXPECT_NE(s1->FindCell(0, 0)->NumberValue, first);
  EXPECT_EQ(s1->FindCell(0, 1)->NumberValue, 2 * s1->FindCell(0, 0)->NumberValue);
  s1->WriteNumber(0, 3, 8);
  EXPECT_EQ(Number(s1, 0, 2), 8);
  s1->WriteNumber(1, 3, 9);
  s1->WriteNumber(0, 4, 2);
  EXPECT_EQ(Number(s1, 0, 2), 9);
}

// Volatility is the function's own, said where it is registered, not its name.
TEST_F(DependentsTest, AFunctionRegisteredVolatileFollowsEveryChange) {
  int tocks = 0;
  GetBuiltInExpressionManager()->AddFunction(
      bcMath, "TOCK", 'F', "F", -1,
      TsExprFunctionEvent([&tocks](TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
        ++tocks;
        AResult = FloatResult(ArgToFloat(AArgs[0]));
      }),
      true);
  s1->WriteFormulaAt(0, 0, "=TOCK(1)");
  s1->WriteFormulaAt(0, 1, "=TICK(1)");
  const int tocksBefore = tocks, ticksBefore = ticks;
  s1->WriteNumber(5, 5, 1);  // read by neither
  s1->WriteNumber(6, 5, 2);
  EXPECT_EQ(tocks, tocksBefore + 2);
  EXPECT_EQ(ticks, ticksBefore);
}

TEST_F(DependentsTest, ARecalculationThatChangesNothingTellsNobody) {
  for (uint32_t r = 0; r < 10; ++r) {
    s1->WriteNumber(r, 0, r);
    s1->WriteFormulaAt(r, 1, "=A" + std::to_string(r + 1) + "*2");
    s1->WriteFormulaAt(r, 2, "=\"n\"&A" + std::to_string(r + 1));
  }
  book.SelectSheet(s1);
  int changes = 0;
  s1->OnChangeCell = [&](TsWorksheet*, uint32_t, uint32_t) { ++changes; };
  book.CalcFormulas();
  EXPECT_EQ(changes, 0);
  s1->WriteNumber(3, 0, 30);
  EXPECT_EQ(changes, 3);  // the cell and its two formulas
  EXPECT_EQ(s1->ReadAsTextAt(3, 2), "n30");
}

// The reference workbook's shape: per-row formulas over columns A and B, and a
// SUM of the whole of column A. An edit of a number recalculates its row and
// the sum without walking, or searching row by row, the formulas of the other
// columns to find those inside A:A that are not calculated yet.
TEST_F(DependentsTest, AnEditUnderAWholeColumnSumLeavesTheFormulasBesideItAlone) {
  constexpr uint32_t kRows = 3000;
  book.SetOptions({});
  for (uint32_t r = 0; r < kRows; ++r) {
    const std::string row = std::to_string(r + 1);
    s1->WriteNumber(r, 0, r);
    s1->WriteNumber(r, 1, r * 0.5);
    s1->WriteFormulaAt(r, 4, "=A" + row + "*2");
    s1->WriteFormulaAt(r, 5, "=SUM(A" + row + ":B" + row + ")");
  }
  s1->WriteFormulaAt(0, 11, "=SUM(A:A)");
  book.CalcFormulas();
  book.SetOptions({boAutoCalc});
  s1->WriteNumber(10, 0, 7);  // the first edit builds the dependency index
  const uint64_t steps = s1->Formulas().RectWalkSteps();
  s1->WriteNumber(20, 0, 8);
  s1->WriteNumber(2000, 1, 9);
  EXPECT_LE(s1->Formulas().RectWalkSteps() - steps, 8u);
  EXPECT_EQ(Number(s1, 20, 4), 16);
  ExpectAsFullRecalculation("edits under SUM(A:A)");
  // A sum over a column of formulas still finds them, and after its first
  // edit it takes the changed formula's result without visiting the others.
  s1->WriteFormulaAt(1, 11, "=SUM(E:E)");
  s1->WriteNumber(30, 0, 1000);
  ExpectAsFullRecalculation("an edit under SUM(E:E)");
  s1->WriteNumber(31, 0, 1001);
  const uint64_t keptSteps = s1->Formulas().RectWalkSteps();
  s1->WriteNumber(40, 0, 5);
  s1->WriteNumber(2500, 0, -3);
  EXPECT_LE(s1->Formulas().RectWalkSteps() - keptSteps, 8u);
  EXPECT_EQ(Number(s1, 2500, 4), -6);
  ExpectAsFullRecalculation("edits under SUM(E:E)");
}

// SUM over long ranges keeps its sum between edits: after each edit the
// formulas hold the bits a walk over the range gives, whatever enters or
// leaves the range, and the kept sums are used where a number changed in place.
TEST_F(DependentsTest, EditsUnderLongSumsGiveTheBitsOfAWalk) {
  constexpr uint32_t kRows = 6000;
  // Full mantissas over sixty binary orders of magnitude: any other order of additions gives other bits.
  for (uint32_t r = 0; r < kRows; ++r)
    s1->WriteNumber(r, 0, std::ldexp(1.0 / (r + 3), int((r * 37) % 60) - 20));
  for (uint32_t r = 0; r < kRows; r += 3) s1->WriteNumber(r, 1, r * 0.1 + 1e-7);
  const struct {
    uint32_t Row;
    const char* Text;
  } sums[] = {{0, "=SUM(A:A)"}, {1, "=SUM(A2:A5999)"}, {2, "=SUM(A1:B6000)"}, {3, "=SUM(A:A)*2"}};
  for (const auto& f : sums) s1->WriteFormulaAt(f.Row, 3, f.Text);
  s2->WriteFormulaAt(0, 0, "=SUM(One!A:A)");
  book.CalcFormulas();
  const auto expectWalked = [&](const std::string& AStep) {
    // The formula's text as it stands (an inserted row moves its references).
    const auto check = [&](TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol) {
      const TCell* cell = ASheet->FindCell(ARow, ACol);
      ASSERT_TRUE(cell) << AStep;
      const std::string text = ASheet->ReadFormulaAsString(cell);
      TsSpreadsheetParser parser(ASheet, ARow, ACol);
      parser.SetExpression(fdExcelA1, text);
      const TsExpressionResult walked = parser.Evaluate();
      if (walked.ResultType == rtError) {
        EXPECT_TRUE(cell->ContentType == cctError && cell->ErrorValue == walked.ErrorValue)
            << AStep << ": " << text << " gives " << ASheet->ReadAsText(cell);
      } else {
        ASSERT_EQ(cell->ContentType, cctNumber) << AStep << ": " << text;
        EXPECT_EQ(std::bit_cast<uint64_t>(cell->NumberValue), std::bit_cast<uint64_t>(walked.FloatValue))
            << AStep << ": " << text << " is " << cell->NumberValue << ", a walk gives " << walked.FloatValue;
      }
    };
    for (const auto& f : sums) check(s1, f.Row, 3);
    check(s2, 0, 0);
  };
  const struct {
    const char* Step;
    std::function<void()> Change;
    // The step walks a range instead of taking the change into a kept sum.
    bool Walks;
  } steps[] = {
      {"the first edit after the whole recalculation", [&] { s1->WriteNumber(10, 0, 0.3); }, true},
      {"a number changed in place", [&] { s1->WriteNumber(11, 0, 1e11 + 0.7); }, false},
      {"the first number", [&] { s1->WriteNumber(0, 0, -2.5e-3); }, false},
      {"the last number", [&] { s1->WriteNumber(kRows - 1, 0, 123.456); }, false},
      {"a number in the second column", [&] { s1->WriteNumber(3, 1, 0.1); }, false},
      {"a number outside every range", [&] { s1->WriteNumber(2, 7, 1); }, false},
      {"a date where a number was", [&] { s1->WriteDateTime(12, 0, 45000.25); }, false},
      {"a text that reads as a number", [&] { s1->WriteText(s1->GetCell(13, 0), "17.25"); }, false},
      {"the same cell changed again", [&] { s1->WriteNumber(13, 0, 0.01); }, false},
      {"a text where a number was", [&] { s1->WriteText(s1->GetCell(14, 0), "x"); }, true},
      {"a number after the text", [&] { s1->WriteNumber(20, 0, 5e-5); }, false},
      {"the text becomes a number again", [&] { s1->WriteNumber(14, 0, 9.75); }, true},
      {"a text where nothing was", [&] { s1->WriteText(s1->GetCell(1, 1), "y"); }, false},
      {"a text changed to another text", [&] { s1->WriteText(s1->GetCell(1, 1), "z"); }, false},
      {"a new number below the column", [&] { s1->WriteNumber(kRows + 5, 0, 4.125); }, true},
      {"a number erased", [&] { s1->EraseCell(s1->FindCell(30, 0)); }, true},
      {"a blank cell written", [&] { s1->WriteBlank(31, 0); }, true},
      {"a logical value", [&] { s1->WriteBoolValue(32, 0, true); }, true},
      {"an error", [&] { s1->WriteErrorValue(s1->GetCell(33, 0), errDivideByZero); }, true},
      {"a number beside the error", [&] { s1->WriteNumber(34, 0, 1.5); }, true},
      {"the error replaced by a number", [&] { s1->WriteNumber(33, 0, 2.5); }, true},
      {"an edit after the error went", [&] { s1->WriteNumber(35, 0, 3.5); }, false},
      {"a formula in the range", [&] { s1->WriteFormulaAt(40, 0, "=B1/3"); }, true},
      // The formula's new results are taken into the kept sums as numbers are.
      {"what the formula reads", [&] { s1->WriteNumber(0, 1, 6e-3); }, false},
      {"the formula gives an error", [&] { s1->WriteText(s1->GetCell(0, 1), "x"); }, true},
      {"an edit beside the error", [&] { s1->WriteNumber(42, 0, 0.8); }, true},
      {"the formula gives a number again", [&] { s1->WriteNumber(0, 1, 7e-3); }, true},
      {"the formula replaced by a number", [&] { s1->WriteNumber(40, 0, 0.2); }, false},
      {"a number once more", [&] { s1->WriteNumber(41, 0, 0.9); }, false},
      {"a row inserted: the sums see only empty cells more", [&] { s1->InsertRow(50); }, false},
      {"the first edit after it", [&] { s1->WriteNumber(60, 0, 0.4); }, true},
      {"and the next", [&] { s1->WriteNumber(61, 0, 0.6); }, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Step);
    const uint64_t walks = book.Dependencies().RangeSums().WalkCount();
    step.Change();
    expectWalked(step.Step);
    EXPECT_EQ(book.Dependencies().RangeSums().WalkCount() != walks, step.Walks);
  }
  EXPECT_EQ(book.Dependencies().RangeSums().KeptCount(), 3u);
  ExpectAsFullRecalculation("the end");
}

}  // namespace
}  // namespace celvane
