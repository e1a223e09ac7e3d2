/*
 * Checks how a worksheet and its workbook react when rows or columns are inserted, deleted or
 * moved. Each test fills sheets of a fresh workbook, makes one or more line edits, then reads back
 * cells, comments, merges, row and column records or formula texts. Row and column arguments count
 * from 0 while addresses in strings count from 1, so row 4 is the 5 in "A5". The last test goes
 * through ShiftLines directly and compares the stored cells with a plain set of keys.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/roDadovedirad.h"
#include "tests/formula/expr_test_fixture.h"

namespace celvane {
namespace {

class InsDelFixture : public ::testing::Test {
 protected:
  InsDelFixture() {
    sheet = book.AddWorksheet("Sheet1");
    other = book.AddWorksheet("Sheet2");
  }

  // Lists the merges in the order the store enumerates them. The tests compare whole vectors, so
  // that order is checked as well.
  std::vector<std::string> Ranges() const {
    std::vector<std::string> out;
    for (const TsCellRange* r : sheet->MergedCells().GetEnumerator())
      out.push_back(sheet->CellAddress(r->Row1, r->Col1) + ":" + sheet->CellAddress(r->Row2, r->Col2));
    return out;
  }
  // Reads the merged flag from the cells themselves, independently of the range list, so a test
  // can tell when the two disagree.
  std::vector<std::string> Flagged() const {
    std::vector<std::string> out;
    for (const TCell* c : sheet->Cells().GetEnumerator())
      if (TsWorksheet::IsMerged(c)) out.push_back(sheet->CellAddress(c->Row, c->Col));
    return out;
  }

  // Declared before the workbook, so it is constructed first and destroyed last, and the workbook
  // lives entirely inside this scope.
  TsBuiltInExpressionManagerScope registryScope{true};
  TsWorkbook book;
  TsWorksheet* sheet;
  TsWorksheet* other;
};

TEST_F(InsDelFixture, InsertingARowShiftsCellsCommentsAndMerges) {
  sheet->WriteNumber(5, 0, 42);
  sheet->WriteCommentAt(2, 1, "note");
  sheet->MergeCellsFromString("A2:B4");  // rows 1 to 3: grows
  sheet->MergeCellsFromString("D5:E6");  // rows 4 to 5: moves
  sheet->InsertRow(2);

  // Row 5 lies below the insert point 2, so its number must have left (5, 0) and stand at (6, 0).
  EXPECT_EQ(sheet->FindCell(5, 0), nullptr);
  EXPECT_DOUBLE_EQ(sheet->ReadAsNumberAt(6, 0), 42);
  EXPECT_EQ(sheet->ReadComment(sheet->FindCell(3, 1)), "note");
  EXPECT_EQ(sheet->Comments().Find(2, 1), nullptr);
  EXPECT_EQ(Ranges(), (std::vector<std::string>{"A2:B5", "D6:E7"}));
  // The inserted row is A3:B3 in the grown merge. Its cells must exist and carry the flag too,
  // although nothing was written to them.
  EXPECT_EQ(Flagged(), (std::vector<std::string>{"A2", "B2", "A3", "B3", "A4", "B4", "A5", "B5", "D6", "E6",
                                                 "D7", "E7"}));
}

TEST_F(InsDelFixture, DeletingARowRenumbersTheRowRecords) {
  sheet->WriteRowHeight(2, 20, suPoints);
  sheet->WriteRowHeight(3, 30, suPoints);
  sheet->WriteRowHeight(7, 70, suPoints);
  sheet->DeleteRow(2);
  std::vector<std::pair<uint32_t, float>> records;
  for (const TRow* row : sheet->Rows())
    records.emplace_back(row->Row, sheet->GetRowHeight(row->Row, suPoints));
  // The record of row 2 goes with its row. Row 3 becomes 2 and row 7 becomes 6, each keeping its
  // height.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].first, 2u);
  EXPECT_NEAR(records[0].second, 30, 1e-3);
  EXPECT_EQ(records[1].first, 6u);
  EXPECT_NEAR(records[1].second, 70, 1e-3);
}

TEST_F(InsDelFixture, ColumnsShiftCellsAndRecords) {
  sheet->WriteNumber(0, 1, 1);
  sheet->WriteNumber(0, 3, 3);
  sheet->WriteColWidth(3, 25, suMillimeters);
  sheet->InsertCol(2);
  EXPECT_DOUBLE_EQ(sheet->ReadAsNumberAt(0, 1), 1);
  EXPECT_DOUBLE_EQ(sheet->ReadAsNumberAt(0, 4), 3);
  EXPECT_NEAR(sheet->GetColWidth(4, suMillimeters), 25, 1e-3);
  // Column 1 takes its cell along. The 3 went from column 3 to 4 on the insert and now returns to
  // 3, together with the width record.
  sheet->DeleteCol(1);
  EXPECT_EQ(sheet->FindCell(0, 1), nullptr);
  EXPECT_DOUBLE_EQ(sheet->ReadAsNumberAt(0, 3), 3);
  EXPECT_NEAR(sheet->GetColWidth(3, suMillimeters), 25, 1e-3);
  EXPECT_EQ(sheet->GetCellCount(), 1u);
}

TEST_F(InsDelFixture, DeletingARowFixesFormulaFlagsAndOrphans) {
  sheet->WriteNumber(4, 0, 1);
  sheet->WriteFormulaAt(4, 1, "=A5+1");
  sheet->WriteFormulaAt(6, 1, "=1+1");
  sheet->DeleteRow(4);
  // The formula in the deleted row must leave the formula store too. The one from row 6 remains,
  // and both its cell flag and its store entry have to be found at row 5.
  EXPECT_EQ(sheet->Formulas().Count(), 1);
  PCell moved = sheet->FindCell(5, 1);
  ASSERT_NE(moved, nullptr);
  EXPECT_TRUE(moved->Flags.Contains(cfHasFormula));
  EXPECT_NE(sheet->Formulas().FindFormula(5, 1), nullptr);
}

// One edit of Sheet1 with the texts expected afterwards. The row counts from 0, and a null
// qualified text skips the check of the qualified formula.
struct RefCase {
  const char* formula;
  bool isDelete;
  uint32_t row;
  const char* expected;
  const char* qualified;  // what "Sheet1!" + the formula of the other sheet becomes
};

TEST_F(InsDelFixture, ReferencesFollowInsertedAndDeletedRows) {
  const RefCase cases[] = {
      {"SUM(A1:A10)", true, 4, "SUM(A1:A9)", "SUM(Sheet1!A1:A9)"},
      {"SUM(A1:A10)", false, 2, "SUM(A1:A11)", "SUM(Sheet1!A1:A11)"},
      {"A5", true, 4, "#REF!", nullptr},
      {"A7", true, 3, "A6", "Sheet1!A6"},
      {"A4*2", false, 2, "A5*2", "Sheet1!A5*2"},
  };
  GetBuiltInExpressionManager()->AddFunction(bcMath, "SUM", 'F', "?+", 4, &exprtest::SumCallBack);
  for (const RefCase& c : cases) {
    SCOPED_TRACE(c.formula);
    // The cases share both sheets, so cells and formulas of the previous case are removed first.
    sheet->Cells().Clear();
    sheet->Formulas().Clear();
    other->Formulas().Clear();
    other->Cells().Clear();
    // The formula stands in row 0, above every edited row of the table, so it can be read back at
    // the same place.
    sheet->WriteFormulaAt(0, 5, c.formula);
    // The other sheet: qualified references follow, its own plain ones do not.
    const std::string qualified =
        c.formula[0] == 'S' ? std::string("SUM(Sheet1!A1:A10)") : std::string("Sheet1!") + c.formula;
    other->WriteFormulaAt(0, 0, qualified);
    other->WriteFormulaAt(0, 1, c.formula);
    if (c.isDelete)
      sheet->DeleteRow(c.row);
    else
      sheet->InsertRow(c.row);
    EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(0, 5)), c.expected);
    EXPECT_EQ(other->ReadFormula(other->FindCell(0, 1)), c.formula);
    if (c.qualified) {
      EXPECT_EQ(other->ReadFormula(other->FindCell(0, 0)), c.qualified);
    }
  }
}

TEST_F(InsDelFixture, OtherSheetsAndNamesStayWhenARowGoes) {
  // The name refers to the second sheet, index 1. Row 5 lies below the deleted row 2, but on a
  // different sheet, so it must stay 5.
  book.DefinedNames().Add("Far", 1, 1, 5, 0, 5, 0);
  other->WriteNumber(5, 0, 7);
  sheet->DeleteRow(2);
  EXPECT_DOUBLE_EQ(other->ReadAsNumberAt(5, 0), 7);
  EXPECT_EQ(book.DefinedNames().GetItem(0)->Range.Row1, 5u);
}

TEST_F(InsDelFixture, MoveColCarriesCellsMergesRecordsAndReferences) {
  for (uint32_t c = 0; c < 5; ++c) {
    sheet->WriteNumber(0, c, c);
    sheet->WriteNumber(3, c, 10 + c);
  }
  sheet->WriteColWidth(1, 30, suMillimeters);
  sheet->MergeCellsFromString("B2:B3");
  other->WriteFormulaAt(0, 0, "=Sheet1!B1");
  // Column 1 ends up at index 3, and the old columns 2 and 3 close the gap to the left: 0 1 2 3 4
  // becomes 0 2 3 1 4.
  sheet->MoveCol(1, 3);

  std::vector<double> row0, row3;
  for (uint32_t c = 0; c < 5; ++c) {
    row0.push_back(sheet->ReadAsNumberAt(0, c));
    row3.push_back(sheet->ReadAsNumberAt(3, c));
  }
  EXPECT_EQ(row0, (std::vector<double>{0, 2, 3, 1, 4}));
  EXPECT_EQ(row3, (std::vector<double>{10, 12, 13, 11, 14}));
  EXPECT_NEAR(sheet->GetColWidth(3, suMillimeters), 30, 1e-3);
  // The column now at index 1 came from index 2, which never had a width record, so none may be
  // left behind here.
  EXPECT_EQ(sheet->FindCol(1), nullptr);
  EXPECT_EQ(Ranges(), (std::vector<std::string>{"D2:D3"}));
  EXPECT_EQ(Flagged(), (std::vector<std::string>{"D2", "D3"}));
  EXPECT_EQ(other->ReadFormula(other->FindCell(0, 0)), "Sheet1!D1");
}

// The stores shift their keys in place; a model of the keys checks them, on a
// tree deep enough to have separators in every inner level.
TEST_F(InsDelFixture, InPlaceShiftsKeepTheStoresConsistent) {
  std::set<std::pair<uint32_t, uint32_t>> model;
  // The fixed seed gives the same cells on each run. Positions drawn twice overwrite the cell and
  // are absorbed by the set.
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const uint32_t r = rng() % 400, c = rng() % 60;
    sheet->WriteNumber(r, c, r * 100.0 + c);
    model.emplace(r, c);
  }
  struct Step {
    bool isRow, isDelete;
    uint32_t index, count;
  };
  // The steps hit both ends as well as the middle: after the first four, row 399 and column 59 are
  // the last ones the grid can hold. Larger counts then shift by many lines at once.
  const Step steps[] = {{true, false, 0, 1},   {true, true, 200, 1},  {false, false, 30, 1},
                        {false, true, 0, 1},   {true, true, 399, 1},  {false, true, 59, 1},
                        {true, false, 123, 1}, {true, false, 5, 70},  {true, true, 40, 150},
                        {false, false, 3, 9},  {false, true, 20, 25}, {true, true, 0, 2}};
  for (const Step& s : steps) {
    std::set<std::pair<uint32_t, uint32_t>> next;
    for (auto [r, c] : model) {
      // The pair was copied out of the set, so changing the key through this reference leaves the
      // set being walked untouched. Deleting 150 rows at 40 drops 40 to 189 and turns 190 into 40.
      uint32_t& k = s.isRow ? r : c;
      if (s.isDelete && k >= s.index && k < s.index + s.count) continue;
      if (s.isDelete && k >= s.index + s.count) k -= s.count;
      if (!s.isDelete && k >= s.index) k += s.count;
      next.emplace(r, c);
    }
    model.swap(next);
    sheet->ShiftLines({s.index, s.count, s.isRow, s.isDelete});
    ASSERT_TRUE(sheet->Cells().VerifyIndex());
    std::set<std::pair<uint32_t, uint32_t>> stored;
    for (const TCell* cell : sheet->Cells().GetEnumerator()) {
      // Walking and searching must lead to the same cell object. This also exposes two cells with
      // one key, which the set below would merge silently.
      ASSERT_EQ(sheet->FindCell(cell->Row, cell->Col), cell);
      stored.emplace(cell->Row, cell->Col);
    }
    ASSERT_EQ(stored, model);
  }
}

}  // namespace
}  // namespace celvane
