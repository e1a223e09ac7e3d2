/*
 * Drives the worksheet's conditional format writers and checks what they leave behind. The
 * workbook holds the formats in one list shared by its sheets, and a sheet answers by position
 * which of them apply, so no cells are created for a range. The answer names a format once per
 * rule, in ascending order. Several tests therefore count cells or measure the heap, and others
 * shift rows and columns and check that ranges, indexes and formula operands follow.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/dozAddress.h"
#include "model/roDadovedirad.h"
#include "runtime/Exceptions.h"
#include "tests/support/CellValues.h"
#include "tests/support/HeapBytes.h"

namespace celvane {
namespace {

using Indexes = std::vector<int32_t>;

// A new workbook per test, so the first format written gets index 0.
class CondFormatApiFixture : public ::testing::Test {
 protected:
  CondFormatApiFixture() { sheet = book.AddWorksheet("Sheet1"); }

  // Gives the index of each format covering the position, repeated once per rule in it, or an
  // empty list where none applies.
  Indexes At(uint32_t ARow, uint32_t ACol) const { return sheet->ConditionalFormatIndexAt(ARow, ACol); }

  TsWorkbook book;
  TsWorksheet* sheet;
};

// Bounds are zero-based and inclusive, in the order first row, first column, last row, last
// column.
const TsCellRange kA1B2{0, 0, 1, 1};
// Red in the low byte.
constexpr TsColor scRed = 0x0000FF;
constexpr TsColor scGreen = 0x00FF00;
constexpr TsColor scBlue = 0xFF0000;
constexpr TsColor scYellow = 0x00FFFF;

TEST_F(CondFormatApiFixture, IndexesGoIntoEveryCellOfTheRangeInOrder) {
  int changes = 0;
  sheet->OnChangeCell = [&](TsWorksheet*, uint32_t, uint32_t) { ++changes; };
  // A writer returns the index of the format in the workbook, not the number of the rule inside
  // it.
  const int32_t first = sheet->WriteTwoColorRange(kA1B2, scRed, vkMin, 0, scBlue, vkMax, 0);
  EXPECT_EQ(first, 0);
  // The range answers for its positions: no cell is made for them.
  EXPECT_EQ(sheet->GetCellCount(), 0u);
  for (uint32_t r = 0; r < 2; ++r)
    for (uint32_t c = 0; c < 2; ++c) EXPECT_EQ(At(r, c), Indexes{0});
  // Row 2 is the first row below the range, which shows that the last row is inclusive and nothing
  // beyond it is covered.
  EXPECT_EQ(At(2, 0), Indexes{});

  // A1 alone is a different range from A1:B2, so it gets a format of its own although the two
  // overlap.
  const int32_t second = sheet->WriteConditionalCellFormat({0, 0, 0, 0}, cfcAboveAverage, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(At(0, 0), (Indexes{0, 1}));
  // A second rule for the same range joins its format, and the index is stored again.
  EXPECT_EQ(sheet->WriteDataBars(kA1B2, scGreen, vkMin, 0, vkMax, 0), 0);
  EXPECT_EQ(At(1, 1), (Indexes{0, 0}));
  EXPECT_EQ(book.GetConditionalFormat(0)->RulesCount(), 2);
  // Checked before a number is written below, since that is a real cell change and would be
  // counted.
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(sheet->GetCellCount(), 0u);
  // A cell written later carries the indexes of its position.
  sheet->WriteNumber(1, 1, 5);
  EXPECT_EQ(sheet->ConditionalFormatIndexAt(1, 1), (Indexes{0, 0}));
}

// The cases share one range on purpose: their rules pile up in format 0 in table order, so the
// newest rule is the last one. A case added to the table has to use the same range.
TEST_F(CondFormatApiFixture, EachWriterAddsItsKindOfRule) {
  // Write runs later, inside the loop, and adds one rule; IsExpected then looks at the rule that
  // was just added.
  struct Case {
    const char* Name;
    std::function<int32_t()> Write;
    std::function<bool(const TsCFRule*)> IsExpected;
  };
  const TsCellRange r{3, 3, 4, 4};
  const Case cases[] = {
      {"cell", [&] { return sheet->WriteConditionalCellFormat(r, cfcDuplicate, 2); },
       [](const TsCFRule* ARule) {
         // The cast gives null for a rule of another kind, which makes the check fail instead of
         // reading a wrong object.
         auto* c = dynamic_cast<const TsCFCellRule*>(ARule);
         return c && c->Condition == cfcDuplicate && c->FormatIndex == 2;
       }},
      {"one operand",
       [&] { return sheet->WriteConditionalCellFormatOperand(r, cfcGreaterThan, TVariant(5.0), 1); },
       [](const TsCFRule* ARule) {
         auto* c = dynamic_cast<const TsCFCellRule*>(ARule);
         return c && c->Condition == cfcGreaterThan && c->Operand1 == TVariant(5.0);
       }},
      {"two operands",
       [&] {
         return sheet->WriteConditionalCellFormatOperands(r, cfcBetween, TVariant(1.0), TVariant(9.0), 1);
       },
       [](const TsCFRule* ARule) {
         auto* c = dynamic_cast<const TsCFCellRule*>(ARule);
         return c && c->Operand1 == TVariant(1.0) && c->Operand2 == TVariant(9.0);
       }},
      {"three colours",
       [&] {
         return sheet->WriteThreeColorRange(r, scRed, vkMin, 0, scYellow, vkPercent, 50, scGreen, vkMax, 0);
       },
       [](const TsCFRule* ARule) {
         auto* c = dynamic_cast<const TsCFColorRangeRule*>(ARule);
         return c && c->ThreeColors && c->CenterColor == scYellow && c->CenterValue == 50;
       }},
      {"icon set 3",
       [&] { return sheet->WriteIconSetTwoThresholds(r, is3Flags, vkValue, 10, vkValue, 20, true, false); },
       [](const TsCFRule* ARule) {
         auto* c = dynamic_cast<const TsCFIconSetRule*>(ARule);
         // The first flag hides the values and the second reverses the icons, so true, false ends
         // up as ShowValue false. Two thresholds separate three icons and are read with indexes 0
         // and 1.
         return c && c->IconSet() == is3Flags && !c->ShowValue && c->Values(0) == 10 && c->Values(1) == 20;
       }},
      {"icon set 4",
       [&] {
         return sheet->WriteIconSetThreeThresholds(r, is4Rating, vkPercent, 1, vkPercent, 2, vkPercent, 3,
                                                   false, true);
       },
       [](const TsCFRule* ARule) {
         auto* c = dynamic_cast<const TsCFIconSetRule*>(ARule);
         return c && c->GetIconCount() == 4 && c->Reverse;
       }},
      {"icon set 5",
       [&] {
         return sheet->WriteIconSetFourThresholds(r, is5Boxes, vkPercent, 1, vkPercent, 2, vkPercent, 3,
                                                  vkPercent, 4);
       },
       [](const TsCFRule* ARule) {
         auto* c = dynamic_cast<const TsCFIconSetRule*>(ARule);
         return c && c->GetIconCount() == 5 && c->Values(0) == 1 && c->Values(3) == 4;
       }},
  };
  int32_t rules = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    EXPECT_EQ(k.Write(), 0);
    ASSERT_EQ(book.GetNumConditionalFormats(), 1);
    const TsConditionalFormat* cf = book.GetConditionalFormat(0);
    // The counter is raised inside the assertion, which evaluates it once; the lines below use the
    // new value. It must be an ASSERT, as the rule fetched next has to exist.
    ASSERT_EQ(cf->RulesCount(), ++rules);
    EXPECT_TRUE(k.IsExpected(cf->GetRule(rules - 1)));
    // Row 4, column 4 is the last corner of the range and lists format 0 once per rule so far.
    EXPECT_EQ(At(4, 4).size(), static_cast<size_t>(rules));
  }
}

// An icon set needs one threshold fewer than it has icons. Two thresholds for four icons, three
// for three, or four for four are refused with -1, and no format is left in the workbook.
TEST_F(CondFormatApiFixture, RefusedIconSetsTouchNoCell) {
  EXPECT_EQ(sheet->WriteIconSetTwoThresholds(kA1B2, is4Arrows, vkPercent, 33, vkPercent, 66), -1);
  EXPECT_EQ(sheet->WriteIconSetThreeThresholds(kA1B2, is3Arrows, vkPercent, 1, vkPercent, 2, vkPercent, 3),
            -1);
  EXPECT_EQ(sheet->WriteIconSetFourThresholds(kA1B2, is4Arrows, vkPercent, 1, vkPercent, 2, vkPercent, 3,
                                              vkPercent, 4),
            -1);
  EXPECT_EQ(sheet->GetCellCount(), 0u);
  EXPECT_EQ(book.GetNumConditionalFormats(), 0);
  EXPECT_THROW(book.GetConditionalFormat(0), EListError);
}

TEST_F(CondFormatApiFixture, ReversedBoundsCoverNothing) {
  // The first row, 2, lies after the last row, 1; the next line does the same with columns. No
  // position satisfies both bounds.
  sheet->WriteConditionalCellFormat({2, 0, 1, 0}, cfcEqual, 0);
  sheet->WriteConditionalCellFormat({0, 2, 0, 1}, cfcEqual, 0);
  EXPECT_EQ(sheet->GetCellCount(), 0u);
  EXPECT_EQ(At(1, 0), Indexes{});
  EXPECT_EQ(At(0, 1), Indexes{});
}

// 16,000 blocks of 64 x 64 cells: 65 million positions, no cell.
TEST_F(CondFormatApiFixture, ManyBlocksMakeNoCells) {
  // Taken before the loop, so the memory of the 16,000 formats themselves counts against the limit
  // too.
  const size_t heapBefore = testing::HeapBytesInUse();
  for (uint32_t i = 0; i < 16000; ++i) {
    // Lays the blocks out 200 to a band without overlap. Block 607 is band 3, place 7, so it
    // starts at row 192, column 448. The largest start column is 199 * 64 = 12736, below 16384, so
    // the modulo changes nothing here.
    const uint32_t row = (i / 200) * 64;
    const uint32_t col = (i % 200) * 64 % 16384;
    sheet->WriteConditionalCellFormat({row, col, row + 63, col + 63}, cfcEqual, 0);
  }
  EXPECT_EQ(sheet->GetCellCount(), 0u);
  // 64 MB is about one byte per covered position. Storing a four-byte index for each would need
  // some 262 MB.
  EXPECT_LT(testing::HeapBytesInUse() - heapBefore, size_t{64} << 20);
  // Row 197, column 457 lies inside block 3 * 200 + 7 = 607, and in no other.
  EXPECT_EQ(At(64 * 3 + 5, 64 * 7 + 9), Indexes{3 * 200 + 7});
}

TEST_F(CondFormatApiFixture, WholeColumnRuleMarksOnlyExistingAndLaterCells) {
  // Puts cells on every seventh row, alternating between columns 0 and 1, so some existing cells
  // lie inside the coming rule and some outside.
  for (uint32_t r = 0; r < 100; ++r) sheet->WriteNumber(r * 7, r % 2, r);
  const uint32_t before = sheet->GetCellCount();
  // Covers column 0 down to row 1048575, the last one; the cell count must not move.
  const int32_t index = sheet->WriteTwoColorRange({0, 0, 1048575, 0}, scRed, vkMin, 0, scBlue, vkMax, 0);
  EXPECT_EQ(sheet->GetCellCount(), before);
  for (const TCell* c : sheet->Cells().GetEnumerator())
    EXPECT_EQ(sheet->ConditionalFormatIndexAt(c->Row, c->Col), c->Col == 0 ? Indexes{index} : Indexes{})
        << c->Row << "/" << c->Col;

  // A cell created after the rule gets the index from its position, without the rule being written
  // again.
  PCell later = sheet->WriteNumber(500000, 0, 1);
  EXPECT_EQ(sheet->ConditionalFormatIndexAt(later->Row, later->Col), Indexes{index});
  PCell last = sheet->GetCell(1048575, 0);
  EXPECT_EQ(sheet->ConditionalFormatIndexAt(last->Row, last->Col), Indexes{index});
  EXPECT_EQ(sheet->ConditionalFormatIndexAt(500000, 1), Indexes{});

  // A later small rule over a new cell comes after the large one's index.
  sheet->WriteConditionalCellFormat({600000, 0, 600000, 0}, cfcEqual, 0);
  EXPECT_EQ(At(600000, 0), (Indexes{index, 1}));
}

TEST_F(CondFormatApiFixture, ARuleOverAMillionCellsCostsKilobytes) {
  for (uint32_t r = 0; r < 1000000; ++r) testing::PutNumber(sheet, r, 0, r);
  // Read after the million cells are in place, so just the cost of the rule and the query is
  // measured.
  const size_t before = testing::HeapBytesInUse();
  const int32_t index = sheet->WriteTwoColorRange({0, 0, 1048575, 0}, scRed, vkMin, 0, scBlue, vkMax, 0);
  // The query comes before the second heap reading, so memory it allocates and keeps is included.
  EXPECT_EQ(At(999999, 0), Indexes{index});
  // The limit of 1 MB is about one byte per cell; a four-byte index in each cell would already
  // take four times that.
  EXPECT_LT(testing::HeapBytesInUse() - before, size_t{1} << 20);
}

TEST_F(CondFormatApiFixture, LargeRangesOfOtherSheetsDoNotLeak) {
  TsWorksheet* other = book.AddWorksheet("Sheet2");
  other->WriteDataBars({0, 0, 1048575, 16383}, scRed, vkMin, 0, vkMax, 0);
  EXPECT_EQ(other->GetCellCount(), 0u);
  // The index counts formats across the workbook, yet a sheet reports just its own: the same
  // position on the first sheet stays empty.
  EXPECT_EQ(other->ConditionalFormatIndexAt(77, 77), Indexes{0});
  EXPECT_EQ(sheet->ConditionalFormatIndexAt(77, 77), Indexes{});
}

TEST_F(CondFormatApiFixture, DeletingTheLastRowOfAFormatRenumbersEverySheet) {
  TsWorksheet* other = book.AddWorksheet("Sheet2");
  // Makes format 0 on row 5, format 1 on the other sheet and format 2 on rows 7 to 8.
  sheet->WriteConditionalCellFormat({5, 0, 5, 1}, cfcEqual, 0);
  other->WriteConditionalCellFormat({0, 0, 0, 0}, cfcEqual, 0);
  sheet->WriteConditionalCellFormat({7, 0, 8, 0}, cfcEqual, 0);
  ASSERT_EQ(other->ConditionalFormatIndexAt(0, 0), Indexes{1});

  // The format of row 5 went with the row; what is left is renumbered.
  sheet->ConditionalFormatsDeletedRowOrCol(5, true);
  ASSERT_EQ(book.GetNumConditionalFormats(), 2);
  EXPECT_EQ(other->ConditionalFormatIndexAt(0, 0), Indexes{0});
  // Rows 7 to 8 moved up to 6 to 7, so row 7 is still covered, and former format 2 is now 1.
  EXPECT_EQ(At(7, 0), Indexes{1});

  sheet->ConditionalFormatsInsertedRowOrCol(0, true);
  const TsCellRange moved = book.GetConditionalFormat(1)->CellRange();
  // The insert above pushed rows 6 to 7 back down to 7 to 8.
  EXPECT_EQ(moved.Row1, 7u);
  EXPECT_EQ(moved.Row2, 8u);
}

// One format over several ranges: each covered cell sees it once, inserting
// and deleting lines moves every range, and a range that goes with its line
// leaves the format to the others.
TEST_F(CondFormatApiFixture, OneFormatOverSeveralRanges) {
  // A1:A2, C5:C6 and C6:C8. The last two overlap in C6, which is row 5, column 2.
  const TsCellRangeArray ranges{{0, 0, 1, 0}, {4, 2, 5, 2}, {5, 2, 7, 2}};
  const int32_t index = sheet->WriteConditionalCellFormatOperand(ranges, cfcExpression, TVariant("A1>5"), 0);
  // The same ranges in the same order find the existing format, so this becomes its second rule.
  EXPECT_EQ(sheet->WriteConditionalCellFormatOperand(ranges, cfcLessThan, TVariant("=B1"), 0), index);
  // The same ranges in another order, or a part of them, make formats of their own.
  EXPECT_EQ(sheet->WriteDataBars(TsCellRangeArray{{4, 2, 5, 2}, {0, 0, 1, 0}}, scGreen, vkMin, 0, vkMax, 0),
            1);
  EXPECT_EQ(sheet->WriteDataBars({0, 0, 1, 0}, scGreen, vkMin, 0, vkMax, 0), 2);
  // An empty list of ranges is refused with -1 and adds no format, as the count below confirms.
  EXPECT_EQ(sheet->WriteDataBars(TsCellRangeArray{}, scGreen, vkMin, 0, vkMax, 0), -1);
  ASSERT_EQ(book.GetNumConditionalFormats(), 3);
  EXPECT_EQ(At(0, 0), (Indexes{0, 0, 1, 2}));
  // C6 lies in two ranges of the format and counts it once.
  EXPECT_EQ(At(5, 2), (Indexes{0, 0, 1}));
  EXPECT_EQ(At(7, 2), (Indexes{0, 0}));
  EXPECT_EQ(At(2, 0), Indexes{});
  EXPECT_EQ(At(4, 1), Indexes{});
  EXPECT_EQ(sheet->GetCellCount(), 0u);

  // Writes the ranges of a format as one text in stored order, so a failure shows them readably. A
  // single cell appears as A1:A1.
  const auto rangesOf = [&](int32_t AFormat) {
    std::string text;
    for (const TsCellRange& r : book.GetConditionalFormat(AFormat)->CellRanges())
      text += (text.empty() ? "" : " ") + GetCellRangeString(r.Row1, r.Col1, r.Row2, r.Col2);
    return text;
  };
  // Reads an operand of format 0. The cast is not tested for null, which works because both rules
  // of that format are cell rules.
  const auto operand = [&](int32_t ARule) {
    return dynamic_cast<const TsCFCellRule*>(book.GetConditionalFormat(0)->GetRule(ARule))->Operand1;
  };
  sheet->InsertRow(3);
  // The new row at index 3 lies below A1:A2 and above the other two, so those move down by one.
  EXPECT_EQ(rangesOf(0), "A1:A2 C6:C7 C7:C9");
  EXPECT_EQ(At(5, 2), (Indexes{0, 0, 1}));
  EXPECT_EQ(At(4, 2), Indexes{});
  sheet->InsertCol(1);
  EXPECT_EQ(rangesOf(0), "A1:A2 D6:D7 D7:D9");
  // Formulas are relative to the first cell of the first range. That is still A1, so the text is
  // unchanged.
  EXPECT_EQ(operand(0), TVariant("A1>5"));

  // Row 1 goes and the first range with it: the references follow the new
  // first cell, so D6 still compares itself and its neighbour to the right.
  sheet->DeleteRow(0);
  ASSERT_EQ(book.GetNumConditionalFormats(), 3);
  EXPECT_EQ(rangesOf(0), "A1:A1 D5:D6 D6:D8");
  sheet->DeleteRow(0);
  // The second deletion removes the last cell of A1:A1. The format that had just this range goes,
  // while format 0 lives on with its remaining two.
  ASSERT_EQ(book.GetNumConditionalFormats(), 2);
  EXPECT_EQ(rangesOf(0), "D4:D5 D5:D7");
  EXPECT_EQ(operand(0), TVariant("D4>5"));
  // The first cell went from A1 to D4, three columns right and three rows down, so B1 becomes E4.
  EXPECT_EQ(operand(1), TVariant("=E4"));
  EXPECT_EQ(At(3, 3), (Indexes{0, 0, 1}));
}

}  // namespace
}  // namespace celvane
