/*
 * Tests the list of conditional formats and its rule classes directly, without a workbook. The
 * list gathers rules by sheet and range, moves ranges when rows or columns come and go, and
 * returns a map from old to new format indexes when formats drop out. That map is then applied to
 * stored index lists. The rule tests cover initial values, icon thresholds and copying. The
 * closing test compares the range index with a plain scan of the list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "model/dozConditionalFormat.h"

namespace celvane {
namespace {

// The list only compares sheet pointers; it never looks into a sheet.
alignas(8) char gSheetStorage[2];
// Two different bytes give two different addresses, which is all that is needed to tell the sheets
// apart. Neither pointer may be dereferenced.
TsWorksheet* const kSheet1 = reinterpret_cast<TsWorksheet*>(&gSheetStorage[0]);
TsWorksheet* const kSheet2 = reinterpret_cast<TsWorksheet*>(&gSheetStorage[1]);

// Both ends are inclusive: Range(0, 0, 4, 2) covers rows 0 to 4 and columns 0 to 2.
TsCellRange Range(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) {
  return {ARow1, ACol1, ARow2, ACol2};
}

// Ranges match when all four bounds agree; overlapping or containing one another is not enough.
bool SameRange(const TsCellRange& A, const TsCellRange& B) {
  return A.Row1 == B.Row1 && A.Col1 == B.Col1 && A.Row2 == B.Row2 && A.Col2 == B.Col2;
}

TEST(ConditionalFormatList, RulesForTheSameSheetAndRangeShareOneFormat) {
  TsConditionalFormatList list;
  const TsCellRange r = Range(0, 0, 4, 2);
  // The result is the index of the format, so the second rule for the same sheet and range returns
  // 0 again.
  EXPECT_EQ(list.AddCellRule(kSheet1, r, cfcGreaterThan, 3), 0);
  EXPECT_EQ(list.AddDataBarRule(kSheet1, r, 0x00FF00, vkMin, 0, vkMax, 0), 0);
  ASSERT_EQ(list.Count(), 1);
  const TsConditionalFormat* cf = list.GetItem(0);
  EXPECT_EQ(cf->Worksheet(), kSheet1);
  EXPECT_TRUE(SameRange(cf->CellRange(), r));
  ASSERT_EQ(cf->RulesCount(), 2);
  const auto* first = dynamic_cast<const TsCFCellRule*>(cf->GetRule(0));
  // Stops the test here, because the lines below read through the pointer.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Condition, cfcGreaterThan);
  EXPECT_EQ(first->FormatIndex, 3);
  // The rules keep the order in which they were added: the cell rule first, the data bar second.
  EXPECT_NE(dynamic_cast<const TsCFDatabarRule*>(cf->GetRule(1)), nullptr);

  // Same range on another sheet, and ranges differing in a single bound, make new formats.
  EXPECT_EQ(list.AddCellRule(kSheet2, r, cfcEqual, 0), 1);
  EXPECT_EQ(list.AddCellRule(kSheet1, Range(0, 0, 4, 3), cfcEqual, 0), 2);
  EXPECT_EQ(list.AddCellRule(kSheet1, Range(1, 0, 4, 2), cfcEqual, 0), 3);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Find(kSheet1, r), 0);
  // These bounds exist on the first sheet only, so the sheet is part of the match and the search
  // gives -1.
  EXPECT_EQ(list.Find(kSheet2, Range(0, 0, 4, 3)), -1);
}

TEST(ConditionalFormatList, CellRulesKeepTheirOperands) {
  TsConditionalFormatList list;
  const TsCellRange r = Range(2, 2, 2, 2);
  list.AddCellRuleOneValue(kSheet1, r, cfcBeginsWith, TVariant("abc"), 4);
  list.AddCellRuleTwoValues(kSheet1, r, cfcBetween, TVariant(1), TVariant(2.5), 5);
  const TsConditionalFormat* cf = list.GetItem(0);
  const auto& one = dynamic_cast<const TsCFCellRule&>(*cf->GetRule(0));
  EXPECT_EQ(one.Condition, cfcBeginsWith);
  EXPECT_EQ(one.Operand1, TVariant("abc"));
  // The one-value form leaves the second operand empty, which differs from holding zero or an
  // empty text.
  EXPECT_TRUE(one.Operand2.IsEmpty());
  EXPECT_EQ(one.FormatIndex, 4);
  const auto& two = dynamic_cast<const TsCFCellRule&>(*cf->GetRule(1));
  // Operands keep their variant type: 1 stays an integer and 2.5 a double, with no conversion to a
  // common type.
  EXPECT_EQ(two.Operand1.VarType(), varInteger);
  EXPECT_EQ(two.Operand1.AsInteger(), 1);
  EXPECT_EQ(two.Operand2.VarType(), varDouble);
  EXPECT_EQ(two.Operand2.AsDouble(), 2.5);
}

// A default-built rule has to be usable as it is, so the initial values are pinned down here. With
// red in the low byte, the colour scale runs from red over yellow at 50 percent to blue.
TEST(ConditionalFormatRules, NewRulesHaveTheirInitialValues) {
  const TsCFCellRule cell;
  EXPECT_EQ(cell.Condition, cfcEqual);
  EXPECT_TRUE(cell.Operand1.IsEmpty());
  EXPECT_TRUE(cell.Operand2.IsEmpty());
  EXPECT_EQ(cell.FormatIndex, 0);

  const TsCFColorRangeRule scale;
  EXPECT_TRUE(scale.ThreeColors);
  EXPECT_EQ(scale.StartValueKind, vkMin);
  EXPECT_EQ(scale.StartColor, 0x0000FFu);
  EXPECT_EQ(scale.CenterValueKind, vkPercent);
  EXPECT_EQ(scale.CenterValue, 50);
  EXPECT_EQ(scale.CenterColor, 0x00FFFFu);
  EXPECT_EQ(scale.EndValueKind, vkMax);
  EXPECT_EQ(scale.EndColor, 0xFF0000u);

  const TsCFDatabarRule bar;
  EXPECT_EQ(bar.StartValueKind, vkMin);
  EXPECT_EQ(bar.EndValueKind, vkMax);
  EXPECT_EQ(bar.BarColor, 0xFF0000u);

  const TsCFIconSetRule icons;
  EXPECT_EQ(icons.IconSet(), is3Arrows);
  EXPECT_EQ(icons.GetIconCount(), 3);
  // Three icons need two thresholds, one between each pair of neighbours.
  EXPECT_EQ(icons.Values(0), 33);
  EXPECT_EQ(icons.Values(1), 66);
  EXPECT_EQ(icons.ValueKinds(0), vkPercent);
  EXPECT_EQ(icons.ValueKinds(1), vkPercent);
  EXPECT_FALSE(icons.Reverse);
  EXPECT_TRUE(icons.ShowValue);
}

TEST(ConditionalFormatRules, IconCountIsTheDigitOfTheSetName) {
  const struct {
    TsCFIconSet Set;
    int32_t Count;
  } cases[] = {{is3Arrows, 3}, {is3ColorSmilies, 3},  {is3TrafficLights2, 3}, {is4Arrows, 4},
               {is4Rating, 4}, {is4TrafficLights, 4}, {is5Arrows, 5},         {is5Boxes, 5}};
  // The set is printed as a number on failure, which identifies the row of the table.
  for (const auto& c : cases) EXPECT_EQ(GetCFIconCount(c.Set), c.Count) << int(c.Set);
}

TEST(ConditionalFormatRules, SetIconSetSpacesThresholdsEvenly) {
  TsCFIconSetRule rule;
  rule.SetIconSet(is5Rating);
  EXPECT_EQ(rule.GetIconCount(), 5);
  // For n icons, threshold i is (i + 1) * 100 / n percent: five icons give 20, 40, 60, 80, and
  // four give 25, 50, 75.
  const double expected5[] = {20, 40, 60, 80};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rule.Values(i), expected5[i]);
    EXPECT_EQ(rule.ValueKinds(i), vkPercent);
  }
  rule.SetIconSet(is4Arrows);
  EXPECT_EQ(rule.GetIconCount(), 4);
  EXPECT_EQ(rule.Values(0), 25);
  EXPECT_EQ(rule.Values(1), 50);
  EXPECT_EQ(rule.Values(2), 75);

  // The set the rule already has keeps edited thresholds.
  rule.SetValues(1, 42);
  rule.SetValueKinds(1, vkValue);
  // Assigning the current set again must not reset anything. Switching to another set, as done
  // above, replaces values and kinds with even percentages.
  rule.SetIconSet(is4Arrows);
  EXPECT_EQ(rule.Values(1), 42);
  EXPECT_EQ(rule.ValueKinds(1), vkValue);
}

// The number in each method name is the number of icons, and the set must have exactly that many.
// A mismatch returns -1.
TEST(ConditionalFormatList, IconSetRulesMustFitTheirThresholdCount) {
  TsConditionalFormatList list;
  const TsCellRange r = Range(0, 0, 9, 0);
  EXPECT_EQ(
      list.AddIconSetRule4(kSheet1, r, is3Arrows, vkPercent, 10, vkPercent, 20, vkPercent, 30, false, false),
      -1);
  EXPECT_EQ(list.AddIconSetRule3(kSheet1, r, is5Boxes, vkPercent, 10, vkPercent, 20, false, false), -1);
  EXPECT_EQ(list.AddIconSetRule5(kSheet1, r, is4Rating, vkValue, 1, vkValue, 2, vkValue, 3, vkValue, 4, false,
                                 false),
            -1);
  // A refused rule does not even leave an empty format for its range, so the first accepted one
  // below gets index 0.
  EXPECT_EQ(list.Count(), 0);

  ASSERT_EQ(list.AddIconSetRule3(kSheet1, r, is3Flags, vkValue, 5, vkPercentile, 70, true, true), 0);
  // Casting to a reference raises an exception for a rule of another kind, so no null check is
  // needed.
  const auto& rule = dynamic_cast<const TsCFIconSetRule&>(*list.GetItem(0)->GetRule(0));
  EXPECT_EQ(rule.IconSet(), is3Flags);
  EXPECT_EQ(rule.ValueKinds(0), vkValue);
  EXPECT_EQ(rule.Values(0), 5);
  EXPECT_EQ(rule.ValueKinds(1), vkPercentile);
  EXPECT_EQ(rule.Values(1), 70);
  // The first of the two flags passed as true hides the values, hence ShowValue is false; the
  // second sets Reverse.
  EXPECT_FALSE(rule.ShowValue);
  EXPECT_TRUE(rule.Reverse);

  ASSERT_EQ(list.AddIconSetRule5(kSheet1, r, is5Quarters, vkValue, 1, vkValue, 2, vkValue, 3, vkValue, 4,
                                 false, false),
            0);
  // Same sheet and range as before, so this is rule 1 of format 0. Its four thresholds have
  // indexes 0 to 3.
  const auto& five = dynamic_cast<const TsCFIconSetRule&>(*list.GetItem(0)->GetRule(1));
  EXPECT_EQ(five.GetIconCount(), 5);
  EXPECT_EQ(five.Values(3), 4);
  EXPECT_TRUE(five.ShowValue);
}

TEST(ConditionalFormatList, ColorRangeRules) {
  TsConditionalFormatList list;
  const TsCellRange r = Range(0, 0, 3, 3);
  list.AddTwoColorRangeRule(kSheet1, r, 0x112233, vkValue, 1, 0x445566, vkPercentile, 90);
  list.AddThreeColorRangeRule(kSheet1, r, 1, vkMin, 0, 2, vkPercent, 40, 3, vkMax, 0);
  const auto& two = dynamic_cast<const TsCFColorRangeRule&>(*list.GetItem(0)->GetRule(0));
  EXPECT_FALSE(two.ThreeColors);
  // A two-colour rule blanks the centre instead of keeping the yellow at 50 percent of a new rule.
  // The value is NaN, which is unequal even to itself, so it has to be tested with isnan.
  EXPECT_EQ(two.CenterColor, scNotDefined);
  EXPECT_EQ(two.CenterValueKind, vkNone);
  EXPECT_TRUE(std::isnan(two.CenterValue));
  EXPECT_EQ(two.StartColor, 0x112233u);
  EXPECT_EQ(two.StartValueKind, vkValue);
  EXPECT_EQ(two.StartValue, 1);
  EXPECT_EQ(two.EndColor, 0x445566u);
  EXPECT_EQ(two.EndValueKind, vkPercentile);
  EXPECT_EQ(two.EndValue, 90);

  const auto& three = dynamic_cast<const TsCFColorRangeRule&>(*list.GetItem(0)->GetRule(1));
  EXPECT_TRUE(three.ThreeColors);
  EXPECT_EQ(three.CenterColor, 2u);
  EXPECT_EQ(three.CenterValue, 40);
  EXPECT_EQ(three.EndColor, 3u);
}

// Assign is called through the base class, so a mismatch shows up at run time: each class refuses
// a source of another kind with its own message. The texts are compared literally.
TEST(ConditionalFormatRules, AssignCopiesOnlyFromItsOwnClass) {
  TsCFCellRule cell;
  TsCFColorRangeRule scale;
  TsCFDatabarRule bar;
  TsCFIconSetRule icons;
  const struct {
    TsCFRule* Target;
    const TsCFRule* Source;
    const char* Message;
  } cases[] = {
      {&bar, &cell, "Source cannot be assigned to TsCFDataBarRule"},
      {&cell, &bar, "Source cannot be assigned to TCVCellRule"},
      {&scale, &icons, "Source cannot be assigned to TsCFColorRangeRule"},
      {&icons, &scale, "Source cannot be assigned to TsCFIconSetRule"},
  };
  for (const auto& c : cases) {
    try {
      c.Target->Assign(*c.Source);
      // Reached when Assign accepted a foreign source; without it the case would pass silently.
      ADD_FAILURE() << "no exception for " << c.Message;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

TEST(ConditionalFormatRules, AssignCopiesEveryField) {
  TsCFIconSetRule source;
  // Must come before the edits below, because changing the set resets the thresholds and would
  // wipe out the 99 and the vkMax.
  source.SetIconSet(is4Rating);
  source.SetValues(2, 99);
  source.SetValueKinds(0, vkMax);
  source.ShowValue = false;
  source.Reverse = true;
  TsCFIconSetRule icons;
  icons.Assign(source);
  EXPECT_EQ(icons.IconSet(), is4Rating);
  EXPECT_EQ(icons.GetIconCount(), 4);
  // Untouched by the edits, this value is still the 25 from the even spacing of four icons.
  EXPECT_EQ(icons.Values(0), 25);
  EXPECT_EQ(icons.Values(2), 99);
  EXPECT_EQ(icons.ValueKinds(0), vkMax);
  EXPECT_FALSE(icons.ShowValue);
  EXPECT_TRUE(icons.Reverse);

  TsCFCellRule cellSource;
  // The fields get values that differ from those of a new rule, so one that the copy left out
  // would be noticed.
  cellSource.Condition = cfcNotBetween;
  cellSource.Operand1 = TVariant(3);
  cellSource.Operand2 = TVariant("x");
  cellSource.FormatIndex = 7;
  TsCFCellRule cell;
  cell.Assign(cellSource);
  EXPECT_EQ(cell.Condition, cfcNotBetween);
  EXPECT_EQ(cell.Operand1, TVariant(3));
  EXPECT_EQ(cell.Operand2, TVariant("x"));
  EXPECT_EQ(cell.FormatIndex, 7);

  TsCFColorRangeRule scaleSource;
  scaleSource.SetCenter(9, vkPercentile, 12);
  // A new scale has three colours, so false proves that the flag is copied. The centre is copied
  // along with it although two colours do not use it.
  scaleSource.ThreeColors = false;
  TsCFColorRangeRule scale;
  scale.Assign(scaleSource);
  EXPECT_EQ(scale.CenterColor, 9u);
  EXPECT_EQ(scale.CenterValueKind, vkPercentile);
  EXPECT_EQ(scale.CenterValue, 12);
  EXPECT_FALSE(scale.ThreeColors);
}

// Formats and rules are both counted from 0, and an index that is negative or one past the end
// raises EListError at either level.
TEST(ConditionalFormatList, BadIndexesRaiseListErrors) {
  TsConditionalFormatList list;
  EXPECT_THROW(list.GetItem(0), EListError);
  list.AddCellRule(kSheet1, Range(0, 0, 0, 0), cfcEqual, 0);
  EXPECT_THROW(list.GetItem(0)->GetRule(1), EListError);
  EXPECT_THROW(list.GetItem(0)->Rules().GetItem(-1), EListError);
  EXPECT_THROW(list.GetItem(-1), EListError);
}

// Inserting raises each bound at or after the index by one. Deleting lowers the start if it lies
// after the index, and the end if it lies at or after it. Deleting row 10 from 10 to 12 thus gives
// 10 to 11, and deleting row 12 gives the same.
TEST(ConditionalFormatList, InsertingAndDeletingShiftsTheRangesOfOneSheet) {
  const struct {
    // One row of the table: insert or delete, row or column, the index of the line, and the range
    // before and after.
    bool Insert;
    bool IsRow;
    uint32_t Index;
    TsCellRange Before;
    TsCellRange After;
  } cases[] = {
      {true, true, 3, Range(3, 1, 7, 2), Range(4, 1, 8, 2)},
      {true, true, 9, Range(3, 1, 7, 2), Range(3, 1, 7, 2)},
      {true, true, 5, Range(3, 1, 7, 2), Range(3, 1, 8, 2)},
      {false, true, 9, Range(10, 1, 12, 2), Range(9, 1, 11, 2)},
      {false, true, 13, Range(10, 1, 12, 2), Range(10, 1, 12, 2)},
      {false, true, 11, Range(10, 1, 12, 2), Range(10, 1, 11, 2)},
      // A bound on the deleted row: the start stays, the end moves up.
      {false, true, 10, Range(10, 1, 12, 2), Range(10, 1, 11, 2)},
      {false, true, 12, Range(10, 1, 12, 2), Range(10, 1, 11, 2)},
      {false, true, 0, Range(0, 1, 3, 2), Range(0, 1, 2, 2)},
      {true, false, 1, Range(0, 1, 5, 4), Range(0, 2, 5, 5)},
      {false, false, 2, Range(0, 1, 5, 4), Range(0, 1, 5, 3)},
      {false, false, 0, Range(0, 1, 5, 4), Range(0, 0, 5, 3)},
      // The highest index cannot grow.
      {true, true, 0, Range(0, 0, UINT32_MAX, 0), Range(1, 0, UINT32_MAX, 0)},
  };
  for (const auto& c : cases) {
    TsConditionalFormatList list;
    list.AddCellRule(kSheet1, c.Before, cfcEqual, 0);
    // The same range on a second sheet serves as a control and must come out unchanged.
    list.AddCellRule(kSheet2, c.Before, cfcEqual, 0);
    if (c.Insert)
      list.InsertRowOrCol(kSheet1, c.Index, c.IsRow);
    else
      EXPECT_TRUE(list.DeleteRowOrCol(kSheet1, c.Index, c.IsRow).empty());
    // After a deletion item 0 is still the same format, because the empty map says that none was
    // dropped.
    const TsCellRange& after = list.GetItem(0)->CellRange();
    EXPECT_TRUE(SameRange(after, c.After))
        << (c.Insert ? "insert " : "delete ") << (c.IsRow ? "row " : "col ") << c.Index << ": " << after.Row1
        << "," << after.Col1 << ":" << after.Row2 << "," << after.Col2;
    EXPECT_TRUE(SameRange(list.GetItem(1)->CellRange(), c.Before)) << "other sheet changed";
  }
}

// The map has one entry per old format, holding its new index or -1 if it was dropped. Here format
// 1 goes and the two behind it move up by one, including the one on the other sheet.
TEST(ConditionalFormatList, DeletingTheOnlyRowOfARangeDropsItsFormat) {
  TsConditionalFormatList list;
  list.AddCellRule(kSheet1, Range(2, 0, 6, 0), cfcEqual, 0);  // 0: keeps rows 2..5
  list.AddCellRule(kSheet1, Range(4, 0, 4, 3), cfcEqual, 0);  // 1: wholly on row 4
  list.AddCellRule(kSheet1, Range(5, 0, 5, 0), cfcEqual, 0);  // 2: moves up onto row 4, stays
  list.AddCellRule(kSheet2, Range(4, 0, 4, 3), cfcEqual, 0);  // 3: other sheet
  const TsCFIndexMap map = list.DeleteRowOrCol(kSheet1, 4, true);
  EXPECT_EQ(map, (TsCFIndexMap{0, -1, 1, 2}));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_TRUE(SameRange(list.GetItem(0)->CellRange(), Range(2, 0, 5, 0)));
  // Row 5 has become row 4, the number of the deleted row. Whether a range is gone must therefore
  // be decided from its bounds before the shift, or this format would be lost too.
  EXPECT_TRUE(SameRange(list.GetItem(1)->CellRange(), Range(4, 0, 4, 0)));
  EXPECT_EQ(list.GetItem(2)->Worksheet(), kSheet2);
}

TEST(ConditionalFormatList, DroppingASheetsFormatsRenumbersTheCellIndexes) {
  TsConditionalFormatList list;
  list.AddCellRule(kSheet1, Range(0, 0, 1, 1), cfcEqual, 0);
  list.AddCellRule(kSheet2, Range(0, 0, 1, 1), cfcEqual, 0);
  list.AddCellRule(kSheet1, Range(5, 5, 6, 6), cfcEqual, 0);
  list.AddCellRule(kSheet2, Range(2, 2, 2, 2), cfcEqual, 0);

  const TsCFIndexMap map = list.DeleteFormatsOfSheet(kSheet2);
  // Formats 1 and 3 belong to the second sheet. Format 2 closes the gap and becomes 1.
  EXPECT_EQ(map, (TsCFIndexMap{0, -1, 1, -1}));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItem(1)->Worksheet(), kSheet1);
  EXPECT_TRUE(SameRange(list.GetItem(1)->CellRange(), Range(5, 5, 6, 6)));

  // With the map above, 2 becomes 1, 1 and 3 vanish, and 0 stays, which leaves 1, 0, 1. Order and
  // repeats are kept, as an index stands once per rule.
  std::vector<int32_t> cell{2, 1, 0, 3, 2};
  RemapCFIndexes(cell, map);
  EXPECT_EQ(cell, (std::vector<int32_t>{1, 0, 1}));

  // Nothing of the sheet left: no map, cells stay as they are.
  EXPECT_TRUE(list.DeleteFormatsOfSheet(kSheet2).empty());
  std::vector<int32_t> untouched{1, 0};
  // An empty map means that no index changed, so it must not be taken as a map that drops
  // everything.
  RemapCFIndexes(untouched, {});
  EXPECT_EQ(untouched, (std::vector<int32_t>{1, 0}));

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace celvane

namespace celvane {
namespace {

// The interval index answers what a scan of every format's range answers, on
// random overlapping ranges of two sheets, with formats of several rules.
TEST(ConditionalFormatRangeIndex, AgreesWithAScanOfEveryRange) {
  // A fixed seed gives the same series of numbers in each run, so a failure can be repeated.
  std::mt19937 random(20);
  for (int round = 0; round < 20; ++round) {
    TsConditionalFormatList list;
    for (int i = 0; i < 60; ++i) {
      const uint32_t r1 = random() % 50, c1 = random() % 6;
      // Odd rounds use ranges up to 40 rows high that overlap heavily; even rounds use up to 4
      // rows, where the same range comes up more easily and collects several rules. Widths are 1
      // to 3 columns.
      const TsCellRange r = Range(r1, c1, r1 + random() % (round % 2 ? 40 : 4), c1 + random() % 3);
      list.AddCellRule(random() % 3 ? kSheet1 : kSheet2, r, cfcEqual, 0);
    }
    TsCFRangeIndex index;
    // Built once the list is complete, and for one sheet; the formats of the other, about a third,
    // must not show up in the answers.
    index.Build(list, kSheet1);
    // The highest row a range can reach is 49 + 39 = 88 and the last column is 5 + 2 = 7, so the
    // loops also query positions outside the ranges.
    for (uint32_t row = 0; row < 95; ++row)
      for (uint32_t col = 0; col < 10; ++col) {
        // Collected in ascending format order with one entry per rule. The vectors are compared
        // element by element, so the index has to match in order and repeats as well.
        std::vector<int32_t> expected;
        for (int32_t i = 0; i < list.Count(); ++i) {
          const TsConditionalFormat* cf = list.GetItem(i);
          const TsCellRange& r = cf->CellRange();
          if (cf->Worksheet() == kSheet1 && r.Row1 <= row && row <= r.Row2 && r.Col1 <= col && col <= r.Col2)
            expected.insert(expected.end(), static_cast<size_t>(cf->RulesCount()), i);
        }
        // ASSERT ends the test at the first mismatch; there are 20 * 95 * 10 = 19,000 queries, and
        // one wrong index could otherwise flood the output.
        ASSERT_EQ(index.FormatsAt(list, row, col), expected)
            << "round " << round << " at " << row << "," << col;
      }
  }
}

}  // namespace
}  // namespace celvane
