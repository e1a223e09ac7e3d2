// Blocks of rows and columns inserted and deleted in one step: everything that
// stands on lines moves once, formula texts are rewritten only where they
// change, a pure move recalculates nothing, and the work does not grow with
// the number of lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "model/chart/dozChartSeries.h"
#include "model/dozDependents.h"
#include "model/roDadovedirad.h"
#include "tests/formula/expr_test_fixture.h"
#include "tests/support/ProcessorTime.h"

namespace celvane {
namespace {

class LineEditTest : public ::testing::Test {
 protected:
  LineEditTest() {
    GetBuiltInExpressionManager()->AddFunction(bcMath, "SUM", 'F', "?+", 4, &exprtest::SumCallBack);
    book.SetOptions({boAutoCalc});
    sheet = book.AddWorksheet("Sheet1");
    other = book.AddWorksheet("Sheet2");
  }
  std::string Formula(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol) const {
    return ASheet->ReadFormula(ASheet->FindCell(ARow, ACol));
  }

  TsBuiltInExpressionManagerScope registryScope{true};
  TsWorkbook book;
  TsWorksheet* sheet;
  TsWorksheet* other;
};

// Everything anchored on lines, for rows and for columns: (AOn, AAcross) is a
// row and a column for a row edit, a column and a row for a column edit.
TEST_F(LineEditTest, ABlockMovesEveryKindOfAnchorOnce) {
  for (const bool rows : {true, false}) {
    SCOPED_TRACE(rows ? "rows" : "columns");
    TsWorkbook wb;
    TsWorksheet* s = wb.AddWorksheet("Data");
    const auto at = [&](uint32_t AOn, uint32_t AAcross) {
      return rows ? std::pair{AOn, AAcross} : std::pair{AAcross, AOn};
    };
    const auto [cr, cc] = at(6, 1);
    s->WriteCommentAt(cr, cc, "note");
    const auto [hr, hc] = at(7, 1);
    s->WriteHyperlinkAt(hr, hc, "https://example.org/");
    const auto [m1r, m1c] = at(1, 1);
    const auto [m2r, m2c] = at(8, 2);
    s->MergeCells(m1r, m1c, m2r, m2c);  // spans the insert point: grows
    if (rows)
      s->WriteRowHeight(9, 30, suPoints);
    else
      s->WriteColWidth(9, 30, suMillimeters);
    const auto [f1r, f1c] = at(5, 0);
    const auto [f2r, f2c] = at(9, 0);
    s->WriteConditionalCellFormat(TsCFRanges(f1r, f1c, f2r, f2c), cfcGreaterThan, 0);
    wb.DefinedNames().Add("Block", 0, 0, f1r, f1c, f2r, f2c);
    s->PageLayout().AddPrintRange(f1r, f1c, f2r, f2c);
    const auto [ir, ic] = at(10, 0);
    s->WriteImage(ir, ic, 0, 0, 0, 1, 1, 0);
    TsChart* chart = s->WriteChart(50, 50, ir, ic, 0, 0);
    ASSERT_NE(chart, nullptr);
    auto* series = new TsBarSeries(chart);
    series->YRange.Row1 = series->YRange.Col1 = 5;
    series->YRange.Row2 = series->YRange.Col2 = 9;

    const auto line = [&](uint32_t ARow, uint32_t ACol) { return rows ? ARow : ACol; };
    const auto expectAt = [&](uint32_t AOn, const char* AWhat) {
      SCOPED_TRACE(AWhat);
      const auto [r, c] = at(AOn, 1);
      EXPECT_EQ(s->ReadComment(s->FindCell(r, c)), "note");
    };
    s->ShiftLines({3, 4, rows, false});
    expectAt(10, "the comment");
    const auto [nhr, nhc] = at(11, 1);
    EXPECT_NE(s->FindHyperlink(s->FindCell(nhr, nhc)), nullptr);
    ASSERT_EQ(s->MergedCells().Count(), 1);
    const TsCellRange* merge = s->MergedCells().GetFirst();
    EXPECT_EQ(line(merge->Row1, merge->Col1), 1u);
    EXPECT_EQ(line(merge->Row2, merge->Col2), 12u);
    if (rows)
      EXPECT_NEAR(s->GetRowHeight(13, suPoints), 30, 1e-3);
    else
      EXPECT_NEAR(s->GetColWidth(13, suMillimeters), 30, 1e-3);
    const TsCellRange cf = wb.ConditionalFormats().GetItem(0)->CellRange();
    EXPECT_EQ(line(cf.Row1, cf.Col1), 5u + 4);
    EXPECT_EQ(line(cf.Row2, cf.Col2), 9u + 4);
    const TsCellRange3d& name = wb.DefinedNames().GetItem(0)->Range;
    EXPECT_EQ(line(name.Row1, name.Col1), 9u);
    const TsCellRange& print = s->PageLayout().GetPrintRange(0);
    EXPECT_EQ(line(print.Row2, print.Col2), 13u);
    const TsImage image = s->GetImage(0);
    EXPECT_EQ(line(image.Row, image.Col), 14u);
    EXPECT_EQ(line(chart->Row, chart->Col), 14u);
    EXPECT_EQ(rows ? series->YRange.Row1 : series->YRange.Col1, 9);

    // Deleting the block again puts everything back; a range starting inside deleted lines keeps the rest.
    s->ShiftLines({3, 4, rows, true});
    expectAt(6, "the comment back");
    EXPECT_EQ(line(s->MergedCells().GetFirst()->Row2, s->MergedCells().GetFirst()->Col2), 8u);
    EXPECT_EQ(line(s->GetImage(0).Row, s->GetImage(0).Col), 10u);
    s->ShiftLines({4, 3, rows, true});
    const TsCellRange shrunk = wb.ConditionalFormats().GetItem(0)->CellRange();
    EXPECT_EQ(line(shrunk.Row1, shrunk.Col1), 4u);
    EXPECT_EQ(line(shrunk.Row2, shrunk.Col2), 6u);
    EXPECT_EQ(rows ? series->YRange.Row1 : series->YRange.Col1, 4);
    EXPECT_EQ(s->ReadComment(s->FindCell(at(6, 1).first, at(6, 1).second)), "");
  }
}

// Texts that mark their own row and texts that do not, on the edited sheet and
// on another one: each formula reads what it read before, at its new place.
TEST_F(LineEditTest, FilledDownTextsReadRightAfterABlockMoves) {
  constexpr uint32_t kRows = 12;
  for (uint32_t r = 0; r < kRows; ++r) {
    const std::string row = std::to_string(r + 1);
    sheet->WriteNumber(r, 0, r + 1);
    sheet->WriteFormulaAt(r, 1, "=SUM($A$1:A" + row + ")");
    sheet->WriteFormulaAt(r, 2, "=A" + row + "+$A$3");
    sheet->WriteFormulaAt(r, 3, "=SUM(A" + std::to_string(r + 2) + ":A" + std::to_string(r + 4) + ")");
    other->WriteFormulaAt(r, 0, "=Sheet1!A" + row);
  }
  book.CalcFormulas();
  sheet->InsertRows(2, 3);
  // Rows 0 and 1 stay, the others move down by three; $A$3 moves with its row.
  for (uint32_t r = 0; r < kRows; ++r) {
    SCOPED_TRACE(r);
    const uint32_t now = r < 2 ? r : r + 3;
    const std::string row = std::to_string(now + 1);
    EXPECT_EQ(Formula(sheet, now, 1), "SUM($A$1:A" + row + ")");
    EXPECT_EQ(Formula(sheet, now, 2), "A" + row + "+$A$6");
    EXPECT_EQ(Formula(other, r, 0), "Sheet1!A" + row);
    EXPECT_DOUBLE_EQ(sheet->ReadAsNumberAt(now, 1), (r + 1) * (r + 2) / 2.0);
  }
  // A window below its formula that the insert point splits grows.
  EXPECT_EQ(Formula(sheet, 0, 3), "SUM(A2:A7)");
  EXPECT_EQ(Formula(sheet, 5, 3), "SUM(A7:A9)");

  sheet->DeleteRows(1, 5);
  // Old row 1 and the inserted rows went; $A$3 had moved to row 6, which went too.
  EXPECT_EQ(Formula(sheet, 0, 2), "A1+#REF!");
  EXPECT_EQ(Formula(sheet, 1, 2), "A2+#REF!");
  EXPECT_EQ(Formula(sheet, 1, 1), "SUM($A$1:A2)");
  EXPECT_EQ(Formula(other, 2, 0), "#REF!");
  EXPECT_EQ(Formula(other, 3, 0), "Sheet1!A2");
  EXPECT_EQ(Formula(sheet, 0, 3), "SUM(A2:A2)");
  EXPECT_DOUBLE_EQ(sheet->ReadAsNumberAt(1, 1), 1 + 4);
  EXPECT_EQ(sheet->ReadAsText(sheet->FindCell(1, 2)), "#REF!");
}

TEST_F(LineEditTest, TheReportListsTheRewrittenTextsAsTheyWere) {
  sheet->WriteNumber(0, 0, 1);
  sheet->WriteFormulaAt(0, 1, "=A1*2");
  sheet->WriteFormulaAt(1, 1, "=A9");
  sheet->WriteFormulaAt(2, 1, "=A3+1");
  other->WriteFormulaAt(0, 0, "=Sheet1!A4");
  TsLineEditReport report;
  sheet->DeleteRows(3, 2, &report);
  std::vector<std::string> rewritten;
  for (const auto& r : report.Rewritten)
    rewritten.push_back(r.Sheet->Name() + "!" + sheet->CellAddress(r.Row, r.Col) + " " + r.OldText);
  std::sort(rewritten.begin(), rewritten.end());
  EXPECT_EQ(rewritten, (std::vector<std::string>{"Sheet1!B2 A9", "Sheet2!A1 Sheet1!A4"}));
  EXPECT_EQ(Formula(sheet, 1, 1), "A7");
  EXPECT_EQ(Formula(other, 0, 0), "#REF!");
}

// A column filled down shares one text block; a block of rows moved in the
// middle leaves it shared, and the sums over it are not walked again.
TEST_F(LineEditTest, APureMoveRewritesNoTextAndRecalculatesNothing) {
  constexpr uint32_t kRows = 5000;
  for (uint32_t r = 0; r < kRows; ++r) {
    sheet->WriteNumber(r, 0, r % 7);
    sheet->WriteFormulaAt(r, 1, "=A" + std::to_string(r + 1) + "*2");
  }
  sheet->WriteFormulaAt(0, 3, "=SUM(A:A)");
  sheet->WriteFormulaAt(1, 3, "=SUM(B:B)");
  book.CalcFormulas();
  sheet->WriteNumber(7, 0, 100);  // the index is built, the sums kept
  const uint64_t walks = book.Dependencies().RangeSums().WalkCount();
  const void* block = sheet->Formulas().FindFormula(10, 1)->SharedText().Id();

  TsLineEditReport report;
  sheet->InsertRows(100, 50, &report);
  EXPECT_TRUE(report.Rewritten.empty());
  EXPECT_EQ(book.Dependencies().RangeSums().WalkCount(), walks);
  EXPECT_EQ(sheet->Formulas().FindFormula(4000, 1)->SharedText().Id(), block);
  EXPECT_EQ(Formula(sheet, 4000, 1), "A4001*2");

  sheet->WriteNumber(4000, 0, 10);
  EXPECT_DOUBLE_EQ(sheet->ReadAsNumberAt(4000, 1), 20);
  sheet->DeleteRows(10, 200);
  EXPECT_EQ(sheet->Formulas().FindFormula(3800, 1)->SharedText().Id(), block);
  double sumA = 0, sumB = 0;
  for (const TCell* c : sheet->Cells().GetColEnumerator(0)) sumA += c->NumberValue;
  for (uint32_t r = 0; r < kRows - 150; ++r) sumB += sheet->ReadAsNumberAt(r, 1);
  EXPECT_DOUBLE_EQ(sheet->ReadAsNumberAt(0, 3), sumA);
  EXPECT_DOUBLE_EQ(sheet->ReadAsNumberAt(1, 3), sumB);
  EXPECT_DOUBLE_EQ(sheet->ReadAsNumberAt(3800, 1), 20);
}

// The work of one edit does not grow with its lines: 100 rows cost what one does.
TEST_F(LineEditTest, ManyLinesCostWhatOneDoes) {
  constexpr uint32_t kRows = 20000;
  for (uint32_t r = 0; r < kRows; ++r) {
    sheet->WriteNumber(r, 0, r);
    sheet->WriteNumber(r, 2, r);
    sheet->WriteFormulaAt(r, 1, "=A" + std::to_string(r + 1) + "*2");
  }
  book.CalcFormulas();
  const auto time = [&](uint32_t ACount) {
    std::chrono::nanoseconds best = std::chrono::hours(1);
    for (int i = 0; i < 3; ++i) {
      const testing::TProcessorTime started;
      sheet->InsertRows(10, ACount);
      sheet->DeleteRows(10, ACount);
      best = std::min(best, started.Elapsed());
    }
    return best;
  };
  const auto one = time(1);
  const auto many = time(100);
  // One step per row would take a hundred times as long.
  EXPECT_LT(many, 4 * one + std::chrono::milliseconds(5));
  EXPECT_EQ(Formula(sheet, kRows - 1, 1), "A" + std::to_string(kRows) + "*2");
}

// New lines inside a formatted block take its format; at the block's edge they do not.
TEST_F(LineEditTest, NewLinesInsideAFormattedBlockTakeItsFormat) {
  const int32_t bold = book.AddCellFormat([] {
    TsCellFormat f;
    f.FontIndex = 1;
    f.UsedFormattingFields.Include(uffFont);
    return f;
  }());
  for (uint32_t r = 1; r <= 4; ++r)
    for (uint32_t c = 1; c <= 2; ++c) sheet->GetCell(r, c)->FormatIndex = bold;
  sheet->InsertRows(3, 2);
  EXPECT_EQ(sheet->FindCell(3, 1)->FormatIndex, bold);
  EXPECT_EQ(sheet->FindCell(4, 2)->FormatIndex, bold);
  EXPECT_EQ(sheet->FindCell(3, 0), nullptr);
  sheet->InsertRows(7, 1);  // below the last formatted row
  EXPECT_EQ(sheet->FindCell(7, 1), nullptr);
  sheet->InsertCols(2, 1);
  EXPECT_EQ(sheet->FindCell(6, 2)->FormatIndex, bold);
  EXPECT_EQ(sheet->FindCell(0, 2), nullptr);
  sheet->InsertCols(4, 1);  // right of the last formatted column
  EXPECT_EQ(sheet->FindCell(1, 4), nullptr);
}

}  // namespace
}  // namespace celvane
