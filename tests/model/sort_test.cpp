/*
 * Checks worksheet sorting by building small sheets in memory, sorting a rectangle and reading the
 * cells back as displayed text. Each test gets a fresh workbook with one sheet from the fixture,
 * and most describe the sort through a shared helper that builds a one-key parameter set. The
 * cases cover the order of mixed value types, refusal of merged cells, ties and second keys, and
 * what travels with a moved row. Later ones sort columns instead of rows, replace the comparison
 * through events and pass an unbounded range. Formulas are compared as text, because a moved
 * relative reference must change while an absolute one must not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/roDadovedirad.h"

namespace celvane {
namespace {

class SortFixture : public ::testing::Test {
 protected:
  SortFixture() { sheet = book.AddWorksheet("Sheet1"); }

  // Column ACol of rows 0..ALastRow as shown, "" for a missing cell.
  std::vector<std::string> Column(uint32_t ACol, uint32_t ALastRow) const {
    // Values are compared as display text, so one vector can hold numbers, booleans, errors and
    // gaps alike.
    std::vector<std::string> out;
    for (uint32_t r = 0; r <= ALastRow; ++r) out.push_back(sheet->ReadAsTextAt(r, ACol));
    return out;
  }

  // ACol is a sheet column, and with SortByCols set the rows are what moves. Further keys can be
  // pushed onto the result and decide ties.
  static TsSortParams ByColumn(int32_t ACol, TsSortOptions AOptions = {}) {
    TsSortParams params;
    params.SortByCols = true;
    params.Keys.push_back({ACol, AOptions});
    return params;
  }

  TsWorkbook book;
  TsWorksheet* sheet;
};

struct OrderCase {
  const char* name;
  TsSortOptions options;
  std::vector<std::string> expected;
};

// Row 1 is never written, so the range 0 to 3 has a gap. The gap ends up last in all four cases,
// descending included, where a plain reversal would put it first.
TEST_F(SortFixture, NumbersTextsAndEmptyCellsInEveryDirection) {
  const OrderCase cases[] = {
      {"ascending", {}, {"1", "3", "b", ""}},
      {"text first", {skoTextFirst}, {"b", "1", "3", ""}},
      {"descending", {skoDescending}, {"b", "3", "1", ""}},
      {"descending, text first", {skoDescending, skoTextFirst}, {"3", "1", "b", ""}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left its cells in sorted positions, and row 1 may now be filled, so each
    // case starts from an empty sheet.
    sheet->Cells().Clear();
    sheet->WriteNumber(0, 0, 3);
    sheet->WriteNumber(2, 0, 1);
    sheet->WriteText(3, 0, "b");
    sheet->Sort(ByColumn(0, c.options), 0, 0, 3, 0);
    EXPECT_EQ(Column(0, 3), c.expected);
    EXPECT_TRUE(sheet->Cells().VerifyIndex());
  }
}

TEST_F(SortFixture, MixedTypesFollowOneTotalOrder) {
  // 1, #N/A, 2 once made the partition step run past the range.
  sheet->WriteNumber(0, 0, 1);
  sheet->WriteErrorValue(1, 0, errArgError);
  sheet->WriteNumber(2, 0, 2);
  sheet->Sort(ByColumn(0), 0, 0, 2, 0);
  EXPECT_EQ(Column(0, 2), (std::vector<std::string>{"1", "2", "#N/A"}));

  // Booleans go among the numbers as 0 and 1; errors stay behind the texts.
  sheet->Cells().Clear();
  sheet->WriteBoolValue(0, 0, true);
  sheet->WriteErrorValue(1, 0, errDivideByZero);
  sheet->WriteText(2, 0, "x");
  sheet->WriteNumber(3, 0, 0.5);
  sheet->WriteNumber(4, 0, 5);
  sheet->WriteBoolValue(5, 0, false);
  // The range runs to row 6, which has no cell, so the expected list ends with an empty string.
  // 0.5 landing between FALSE and TRUE shows booleans being compared by numeric value.
  sheet->Sort(ByColumn(0), 0, 0, 6, 0);
  EXPECT_EQ(Column(0, 6), (std::vector<std::string>{"FALSE", "0.5", "TRUE", "5", "x", "#DIV/0!", ""}));
}

TEST_F(SortFixture, MergedCellInRangeRaisesAndChangesNothing) {
  sheet->WriteNumber(0, 0, 2);
  sheet->WriteNumber(1, 0, 1);
  // The merge reaches beyond the rectangle; one flagged cell inside is enough.
  sheet->MergeCells(1, 0, 1, 3);
  try {
    sheet->Sort(ByColumn(0), 0, 0, 1, 0);
    FAIL() << "no exception";
  } catch (const ERoDadovedirad& e) {
    // The exact wording is compared, so rewording the message means changing this test too.
    EXPECT_STREQ(e.what(), "The cell range cannot be sorted because it contains merged cells.");
  }
  EXPECT_EQ(Column(0, 1), (std::vector<std::string>{"2", "1"}));
}

TEST_F(SortFixture, CaseInsensitiveTiesStayAndSecondKeyDecides) {
  sheet->WriteText(0, 0, "b");
  sheet->WriteText(1, 0, "a");
  sheet->WriteText(2, 0, "B");
  // With case ignored, "b" from row 0 and "B" from row 2 are equal and must keep that order behind
  // "a".
  sheet->Sort(ByColumn(0, {skoCaseInsensitive}), 0, 0, 2, 0);
  EXPECT_EQ(Column(0, 2), (std::vector<std::string>{"a", "b", "B"}));

  sheet->Cells().Clear();
  const double keys[][2] = {{1, 9}, {0, 5}, {1, 3}};
  for (uint32_t r = 0; r < 3; ++r) {
    sheet->WriteNumber(r, 0, keys[r][0]);
    sheet->WriteNumber(r, 1, keys[r][1]);
  }
  TsSortParams params = ByColumn(0);
  // The two rows with key 1 tie, and the descending second key puts 9 before 3. The row with key 0
  // comes first with its 5.
  params.Keys.push_back({1, {skoDescending}});
  sheet->Sort(params, 0, 0, 2, 1);
  EXPECT_EQ(Column(1, 2), (std::vector<std::string>{"5", "9", "3"}));
}

TEST_F(SortFixture, RowsCarryCommentsLinksAndFormulasWithRebasedReferences) {
  const double a[] = {3, 1, 2}, b[] = {10, 20, 30};
  for (uint32_t r = 0; r < 3; ++r) {
    sheet->WriteNumber(r, 0, a[r]);
    sheet->WriteNumber(r, 1, b[r]);
  }
  sheet->WriteFormulaAt(0, 2, "=B1*2");
  sheet->WriteCommentAt(0, 0, "first");
  sheet->WriteHyperlinkAt(1, 1, "https://example.org");
  sheet->WriteText(0, 3, "outside");
  // Keys 3, 1, 2 put old rows 1, 2, 0 in that order. Column 3 lies outside the rectangle, so its
  // text must stay in row 0.
  sheet->Sort(ByColumn(0), 0, 0, 2, 2);
  // The formula's value is read below, so the book is calculated first. B3 now holds 10, which
  // gives 20.
  book.CalcFormulas();

  EXPECT_EQ(Column(0, 2), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Column(1, 2), (std::vector<std::string>{"20", "30", "10"}));
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(2, 2)), "B3*2");
  EXPECT_DOUBLE_EQ(sheet->ReadAsNumberAt(2, 2), 20);
  // The row that moved up had no cell in column 2, so the formula's old place must be truly
  // vacant, not an empty leftover.
  EXPECT_EQ(sheet->FindCell(0, 2), nullptr);
  EXPECT_EQ(sheet->ReadComment(sheet->FindCell(2, 0)), "first");
  EXPECT_EQ(sheet->FindComment(sheet->FindCell(0, 0)), nullptr);
  EXPECT_NE(sheet->FindHyperlink(sheet->FindCell(0, 1)), nullptr);
  EXPECT_EQ(Column(3, 2), (std::vector<std::string>{"outside", "", ""}));
  EXPECT_TRUE(sheet->Formulas().VerifyIndex());
  EXPECT_TRUE(sheet->Comments().VerifyIndex());
}

TEST_F(SortFixture, MovedFormulasTakePartInLaterReferenceFixes) {
  // Without a recalculation between the sort and the edit, every moved formula
  // must still follow row inserts, cell moves and sheet renames.
  TsWorksheet* other = book.AddWorksheet("Data");
  other->WriteNumber(0, 0, 7);
  const double keys[] = {2, 1};
  for (uint32_t r = 0; r < 2; ++r) sheet->WriteNumber(r, 0, keys[r]);
  sheet->WriteFormulaAt(0, 1, "=A1+Data!$A$1");
  sheet->WriteFormulaAt(1, 1, "=$D$9");
  sheet->Sort(ByColumn(0), 0, 0, 1, 1);
  ASSERT_EQ(sheet->ReadFormula(sheet->FindCell(1, 1)), "A2+Data!$A$1");

  // The insert pushes both formulas down one row: A2 becomes A3, and even the absolute $D$9
  // becomes $D$10, since its target moved.
  sheet->InsertRow(0);
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(2, 1)), "A3+Data!$A$1");
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(1, 1)), "$D$10");
  // Each further sort swaps the two rows again, so every edit meets a formula that has just moved.
  // Here it goes back to row 1 and reads A2.
  sheet->Sort(ByColumn(0, {skoDescending}), 1, 0, 2, 1);
  other->SetName("Input");
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(1, 1)), "A2+Input!$A$1");
  sheet->Sort(ByColumn(0), 1, 0, 2, 1);
  other->InsertCol(0);
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(2, 1)), "A3+Input!$B$1");
  sheet->Sort(ByColumn(0, {skoDescending}), 1, 0, 2, 1);
  // Moving A2 to row 5, column 5 makes the reference F6.
  sheet->MoveCell(sheet->FindCell(1, 0), 5, 5);
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(1, 1)), "F6+Input!$B$1");
}

TEST_F(SortFixture, ColumnsSortByAKeyRow) {
  const double values[] = {30, 10, 20};
  for (uint32_t c = 0; c < 3; ++c) {
    sheet->WriteNumber(0, c, values[c]);
    sheet->WriteText(1, c, std::string(1, static_cast<char>('x' + c)));
  }
  TsSortParams params;
  // With SortByCols off the key index names a row, so 0 means the first row, and whole columns
  // move: 30, 10, 20 over x, y, z becomes y, z, x.
  params.SortByCols = false;
  params.Keys.push_back({0, {}});
  sheet->Sort(params, 0, 0, 1, 2);
  std::vector<std::string> row0, row1;
  for (uint32_t c = 0; c < 3; ++c) {
    row0.push_back(sheet->ReadAsTextAt(0, c));
    row1.push_back(sheet->ReadAsTextAt(1, c));
  }
  EXPECT_EQ(row0, (std::vector<std::string>{"10", "20", "30"}));
  EXPECT_EQ(row1, (std::vector<std::string>{"y", "z", "x"}));
}

TEST_F(SortFixture, CompareEventsDecideInTheirOrderAndNeverHang) {
  for (uint32_t r = 0; r < 3; ++r) sheet->WriteNumber(r, 0, r + 1);
  int fullCalls = 0;
  sheet->OnCompareCells = [](TsWorksheet*, PCell, PCell, int32_t&) {
    FAIL() << "full compare takes precedence";
  };
  sheet->OnFullCompareCells = [&](TsWorksheet*, PCell A, PCell B, const TsSortKey&, int32_t& R) {
    ++fullCalls;
    // The result is the reverse of the natural order, so an ascending sort yields 3, 2, 1 only if
    // the handler decides.
    R = A->NumberValue < B->NumberValue ? 1 : (A->NumberValue > B->NumberValue ? -1 : 0);
  };
  sheet->Sort(ByColumn(0), 0, 0, 2, 0);
  EXPECT_GT(fullCalls, 0);
  EXPECT_EQ(Column(0, 2), (std::vector<std::string>{"3", "2", "1"}));

  // A comparison that contradicts itself still ends, and every value survives.
  sheet->OnFullCompareCells = nullptr;
  // Claims that the first cell is greater for every pair, whichever way round they are passed.
  sheet->OnCompareCells = [](TsWorksheet*, PCell, PCell, int32_t& R) { R = 1; };
  for (uint32_t r = 0; r < 200; ++r) sheet->WriteNumber(r, 0, r);
  sheet->Sort(ByColumn(0), 0, 0, 199, 0);
  double sum = 0;
  for (uint32_t r = 0; r < 200; ++r) sum += sheet->ReadAsNumberAt(r, 0);
  // No particular order can be expected here, so the sum 19900 and the cell count stand in for it,
  // revealing lost or duplicated values.
  EXPECT_DOUBLE_EQ(sum, 199 * 200 / 2);
  EXPECT_EQ(sheet->GetCellCount(), 200u);
}

TEST_F(SortFixture, RangeToTheLastRowSortsOnlyWhatExists) {
  sheet->WriteNumber(0, 0, 2);
  sheet->WriteNumber(1, 0, 1);
  // Both end bounds are the largest 32-bit value, so stepping through every row and column of the
  // range would be hopeless.
  sheet->Sort(ByColumn(0), 0, 0, UINT32_MAX, UINT32_MAX);
  EXPECT_EQ(Column(0, 1), (std::vector<std::string>{"1", "2"}));
}

}  // namespace
}  // namespace celvane
