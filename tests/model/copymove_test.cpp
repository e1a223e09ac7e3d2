/*
 * Checks what copying and moving do to cells and to what hangs on them: formulas, references,
 * merges, comments, hyperlinks, fonts and formats. Most tests use the fixture's workbook with its
 * two sheets; the parameterised suite builds its own and runs each way of overwriting a formula
 * cell with and without the formula lock. Tests that cross workbooks add a second one as the
 * target. Rows and columns are zero-based, so (2, 2) is C3.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "model/worksheet_fill.h"
#include "tests/formula/expr_test_fixture.h"

namespace celvane {
namespace {

// GoogleTest constructs this anew for each test, so cells and store counts never carry over from
// one test to another.
class CopyMoveFixture : public ::testing::Test {
 protected:
  CopyMoveFixture() {
    sheet = book.AddWorksheet("Sheet1");
    other = book.AddWorksheet("Sheet2");
  }

  TsWorkbook book;
  TsWorksheet* sheet;
  TsWorksheet* other;
};

// A move must rewrite references to the moved cell on every sheet, not just its own: A1 goes to
// (2, 2), so both A1 and Sheet1!A1 turn into C3. ReadFormula returns the text without the leading
// equals sign.
TEST_F(CopyMoveFixture, MoveCellTakesValueAndReferences) {
  sheet->WriteNumber(0, 0, 5);
  sheet->WriteFormulaAt(4, 4, "=A1*2");
  other->WriteFormulaAt(0, 0, "=Sheet1!A1");
  sheet->MoveCell(sheet->FindCell(0, 0), 2, 2);
  EXPECT_EQ(sheet->FindCell(0, 0), nullptr);
  EXPECT_DOUBLE_EQ(sheet->ReadAsNumberAt(2, 2), 5);
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(4, 4)), "C3*2");
  EXPECT_EQ(other->ReadFormula(other->FindCell(0, 0)), "Sheet1!C3");
}

// Unlike a copy, a move leaves the formula's own relative references as they are: B1 goes to F6
// and still reads A1+1. The count of 1 shows that the store's entry moved along and was not
// duplicated.
TEST_F(CopyMoveFixture, MovedFormulaKeepsItsText) {
  sheet->WriteNumber(0, 0, 1);
  sheet->WriteFormulaAt(0, 1, "=A1+1");
  sheet->MoveCell(sheet->FindCell(0, 1), 5, 5);
  PCell moved = sheet->FindCell(5, 5);
  ASSERT_NE(moved, nullptr);
  EXPECT_TRUE(moved->Flags.Contains(cfHasFormula));
  EXPECT_EQ(sheet->ReadFormula(moved), "A1+1");
  EXPECT_EQ(sheet->Formulas().FindFormula(0, 1), nullptr);
  EXPECT_EQ(sheet->Formulas().Count(), 1);
}

// A null source counts as an empty one. D4 is removed altogether, not merely blanked, so FindCell
// no longer finds it.
TEST_F(CopyMoveFixture, MoveCellWithoutSourceDeletesTheDestination) {
  sheet->WriteNumber(3, 3, 1);
  sheet->MoveCell(nullptr, 3, 3);
  EXPECT_EQ(sheet->FindCell(3, 3), nullptr);
}

// A formula cell emptied, deleted or overwritten whole loses its formula, also while the formula lock
// is held (as it is inside the grid's update bracket): a formula left behind in the store would come
// back on the next calculation, or stand in the store with no cell at all.
struct TOverwriteCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* Name;
  // Overwrites B1 (0, 1), which holds =A1*10; A1 holds 2 and C1 =B1+1.
  std::function<void(TsWorksheet&)> Overwrite;
  // What C1 reads after it.
  double Next;
};

class OverwriteFormulaTest : public ::testing::TestWithParam<std::tuple<TOverwriteCase, bool>> {};

// Before the overwrite A1 is 2, B1 is 20 and C1 is 21. Afterwards C1's formula must be the only
// one left in the store, which is why the count is 1.
TEST_P(OverwriteFormulaTest, TheCellKeepsNoFormula) {
  const auto& [c, locked] = GetParam();
  TsBuiltInExpressionManagerScope registryScope;
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  sheet->WriteNumber(0, 0, 2);
  sheet->WriteNumber(3, 3, 7);
  sheet->WriteFormulaAt(0, 1, "A1*10");
  sheet->WriteFormulaAt(0, 2, "B1+1");
  book.CalcFormulas();
  ASSERT_EQ(sheet->ReadAsNumberAt(0, 2), 21);
  // The lock spans the overwrite alone. It is released before the checks, so the calculation below
  // runs unlocked in both variants.
  if (locked) book.LockFormulas();
  c.Overwrite(*sheet);
  if (locked) book.UnlockFormulas();
  EXPECT_EQ(sheet->Formulas().FindFormula(0, 1), nullptr);
  EXPECT_FALSE(HasFormula(sheet->FindCell(0, 1)));
  EXPECT_EQ(sheet->Formulas().Count(), 1);
  // Exposes a formula that survived: B1 would be calculated as 20 again and C1 would read 21
  // instead of the expected value.
  book.CalcFormulas();
  EXPECT_EQ(sheet->ReadAsNumberAt(0, 2), c.Next);
}

// Next is B1's new value plus 1. D4's number 7 gives 8, while an erased, deleted or empty B1
// counts as 0 and gives 1.
const TOverwriteCase kOverwriteCases[] = {
    {"Erase", [](TsWorksheet& S) { S.EraseCell(S.FindCell(0, 1), true); }, 1},
    {"Delete", [](TsWorksheet& S) { S.DeleteCell(S.FindCell(0, 1)); }, 1},
    {"CopyValueCell", [](TsWorksheet& S) { S.CopyCell(S.FindCell(3, 3), S.FindCell(0, 1), &S); }, 8},
    {"CopyEmptyCell", [](TsWorksheet& S) { S.CopyCell(S.GetCell(5, 5), S.FindCell(0, 1), &S); }, 1},
    {"CopyCellOfNoSheet",
     [](TsWorksheet& S) {
       // A cell on the stack that no sheet holds, though S is still named as the source sheet. Its
       // 4 makes C1 read 5.
       TCell loose;
       loose.ContentType = cctNumber;
       loose.SetNumber(4);
       S.CopyCell(&loose, S.FindCell(0, 1), &S);
     },
     5},
    {"FillRightFromA1",
     [](TsWorksheet& S) {
       // The source range is A1 alone and the fill goes one column to the right, so B1 receives 2
       // and C1 reads 3.
       FillCells(S, {0, 0, 0, 0}, fdRight, 1, fmCopy);
     },
     3},
    {"MoveOnto", [](TsWorksheet& S) { S.MoveCell(S.FindCell(3, 3), 0, 1); }, 8},
};
// Combine pairs each of the seven cases with false and true, giving fourteen tests.
INSTANTIATE_TEST_SUITE_P(Cases, OverwriteFormulaTest,
                         ::testing::Combine(::testing::ValuesIn(kOverwriteCases), ::testing::Bool()),
                         [](const auto& AInfo) {
                           // The suffix keeps the two runs of a case apart, as in Erase and
                           // Erase_Locked; GoogleTest does not accept duplicate names.
                           return std::string(std::get<0>(AInfo.param).Name) +
                                  (std::get<1>(AInfo.param) ? "_Locked" : "");
                         });

// A1:C2 is two rows by three columns, so a copy of its base to D5 must span D5:F6.
TEST_F(CopyMoveFixture, CopyingAMergeBaseMergesTheSameSize) {
  sheet->WriteText(0, 0, "head");
  sheet->MergeCellsFromString("A1:C2");
  sheet->CopyCell(sheet->FindCell(0, 0), sheet->GetCell(4, 3), sheet);
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(sheet->FindMergedRange(sheet->FindCell(4, 3), r1, c1, r2, c2));
  EXPECT_EQ(sheet->CellAddress(r1, c1) + ":" + sheet->CellAddress(r2, c2), "D5:F6");

  // A merged cell that is not the base brings neither a range nor the flag.
  PCell dest = sheet->GetCell(9, 9);
  // B2 lies inside A1:C2 without being its base. The count stays at 2, the original range and its
  // first copy.
  sheet->CopyCell(sheet->FindCell(1, 1), dest, sheet);
  EXPECT_FALSE(dest->Flags.Contains(cfMerged));
  EXPECT_EQ(sheet->MergedCells().Count(), 2);
}

// The copy goes to the other sheet on purpose: that sheet has its own comments and hyperlinks, so
// flags copied without their entries would leave nothing to read there.
TEST_F(CopyMoveFixture, SideStoresAreRebuiltNotFlagged) {
  PCell source = sheet->WriteText(0, 0, "x");
  sheet->WriteComment(source, "remark", "Ann");
  sheet->WriteHyperlink(source, "https://example.org", "tip");
  PCell dest = other->GetCell(2, 2);
  // Conditional formats belong to positions: the copy keeps those of its own place.
  const int32_t destFormat = book.ConditionalFormats().AddCellRule(other, {2, 2, 2, 2}, cfcEqual, 0);
  // A rule on the source cell that must not travel: only destFormat may be found at C3 after the
  // copy.
  book.ConditionalFormats().AddCellRule(sheet, {0, 0, 0, 0}, cfcEqual, 0);
  other->CopyCell(source, dest, sheet);
  EXPECT_EQ(other->ReadComment(dest), "remark");
  EXPECT_EQ(other->FindComment(dest)->Author, "Ann");
  const TsHyperlink link = other->ReadHyperlink(dest);
  EXPECT_EQ(link.Target, "https://example.org");
  EXPECT_EQ(link.Tooltip, "tip");
  EXPECT_EQ(other->ConditionalFormatIndexAt(dest->Row, dest->Col), (std::vector<int32_t>{destFormat}));

  // Copying a plain cell over it leaves no stale flag and no stale entry behind.
  other->CopyCell(sheet->WriteNumber(1, 0, 7), dest, sheet);
  // The flags and the stores are checked separately, since either could be left stale while the
  // other was cleared.
  EXPECT_FALSE(dest->Flags.Contains(cfHasComment));
  EXPECT_FALSE(dest->Flags.Contains(cfHyperlink));
  EXPECT_EQ(other->Comments().Count(), 0);
  EXPECT_EQ(other->Hyperlinks().Count(), 0);
  EXPECT_DOUBLE_EQ(other->ReadAsNumber(dest), 7);
}

// Copied one row down, from B1 to B2, the relative reference moves one row as well, from A1 to A2.
TEST_F(CopyMoveFixture, CopiedFormulaIsRebased) {
  sheet->WriteFormulaAt(0, 1, "=A1");
  sheet->CopyCell(sheet->FindCell(0, 1), sheet->GetCell(1, 1), sheet);
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(1, 1)), "A2");
}

// Font and format indexes mean something only within their own workbook. The copies are therefore
// looked up through target and compared by font properties and displayed text, never by index.
TEST_F(CopyMoveFixture, BetweenWorkbooksFontsAndFormatsAreMapped) {
  TsWorkbook target;
  TsWorksheet* dest = target.AddWorksheet("Target");
  // The source workbook gets fonts the target does not have, so indexes differ.
  book.AddFont("Courier New", 9, {}, 0);
  const int32_t bold = book.AddFont("Arial", 13, {fssBold}, 0xFF);
  PCell source = sheet->WriteText(0, 0, "plain bold");
  // The run starts at 7, the one-based position of the b in "plain bold".
  TsRichTextParams runs{{7, bold, 0}};
  sheet->WriteText(source, "plain bold", runs);
  PCell number = sheet->WriteNumber(1, 0, 1.5);
  sheet->WriteFontIndex(number, bold);
  sheet->WriteNumberFormat(number, nfCustom, "0.000");

  PCell text = dest->CopyCellAt(0, 0, 0, 0, sheet);
  ASSERT_EQ(dest->Cells().RichTextParams(text).size(), 1u);
  const TsFont* runFont = target.GetFont(dest->Cells().RichTextParams(text)[0].FontIndex);
  ASSERT_NE(runFont, nullptr);
  EXPECT_EQ(runFont->FontName, "Arial");
  EXPECT_FLOAT_EQ(runFont->Size, 13);
  EXPECT_TRUE(runFont->Style.Contains(fssBold));

  // The second path for fonts: here the font is reached through the cell's format record, not
  // through a rich-text run. The text 1.500 shows that the custom number format came across too.
  PCell copied = dest->CopyCellAt(1, 0, 1, 0, sheet);
  const TsCellFormat fmt = target.GetCellFormat(copied->FormatIndex);
  const TsFont* cellFont = target.GetFont(fmt.FontIndex);
  ASSERT_NE(cellFont, nullptr);
  EXPECT_EQ(cellFont->FontName, "Arial");
  EXPECT_EQ(dest->ReadAsText(copied), "1.500");
}

TEST_F(CopyMoveFixture, PartialCopies) {
  PCell formatted = sheet->WriteNumber(0, 0, 2);
  sheet->WriteBackgroundColor(formatted, 0x0000FF);
  const int32_t format = formatted->FormatIndex;
  // A null source empties the content but must leave the cell and its format in place.
  sheet->CopyValue(nullptr, formatted);
  EXPECT_EQ(formatted->ContentType, cctEmpty);
  EXPECT_EQ(formatted->FormatIndex, format);

  sheet->WriteText(1, 0, "value");
  sheet->WriteFormulaAt(1, 1, "=1+2");
  PCell target = sheet->FindCell(1, 1);
  // Copying a value onto a formula cell has to drop the formula from the store as well as the
  // flag, or the next calculation could replace the text.
  sheet->CopyValue(sheet->FindCell(1, 0), target);
  EXPECT_EQ(sheet->ReadAsText(target), "value");
  EXPECT_FALSE(target->Flags.Contains(cfHasFormula));
  EXPECT_EQ(sheet->Formulas().Count(), 0);

  // The source was emptied above, yet its format is still copied, and the target's text stays
  // untouched.
  sheet->CopyFormat(formatted, target, sheet);
  EXPECT_EQ(target->FormatIndex, format);
  EXPECT_EQ(sheet->ReadAsText(target), "value");

  // No cell exists at (50, 50), but the call still creates the destination and returns it.
  PCell created = sheet->CopyCellAt(50, 50, 3, 3);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(sheet->FindCell(3, 3), created);
}

// The source has a comment, a hyperlink and a merge, so one copy or move changes several things,
// and all of them together may trigger only one recalculation.
TEST_F(CopyMoveFixture, BulkOperationsRecalculateOnce) {
  int recalcs = 0;
  book.OnCalcWorkbook = [&](TsWorkbook*) { ++recalcs; };
  PCell source = sheet->WriteText(0, 0, "x");
  sheet->WriteComment(source, "c");
  sheet->WriteHyperlink(source, "https://example.org");
  sheet->MergeCellsFromString("A1:B2");
  // Switched on only after the set-up, because recalcs is not reset before the copy and must count
  // that alone.
  book.SetOptions(book.Options() + TsWorkbookOptions{boAutoCalc});
  sheet->CopyCell(source, sheet->GetCell(5, 5), sheet);
  EXPECT_EQ(recalcs, 1);
  recalcs = 0;
  sheet->MoveCell(sheet->FindCell(5, 5), 9, 9);
  EXPECT_EQ(recalcs, 1);
}

TEST_F(CopyMoveFixture, CopyWorksheetFromAnotherWorkbook) {
  sheet->WriteNumber(0, 0, 4);
  sheet->WriteFormulaAt(0, 1, "=A1*2");
  sheet->WriteCommentAt(0, 0, "four");
  sheet->MergeCellsFromString("C3:D4");
  sheet->WriteColWidth(6, 40, suMillimeters);
  sheet->WriteRowHeight(8, 30, suPoints);

  TsWorkbook target;
  int changes = 0;
  uint32_t changedRow = 0, changedCol = 0;
  // The copy is created inside CopyWorksheetFrom, so a handler can be attached in time only from
  // this event.
  target.OnAddWorksheet = [&](TsWorkbook*, TsWorksheet* ANew) {
    ANew->OnChangeCell = [&](TsWorksheet*, uint32_t ARow, uint32_t ACol) {
      ++changes;
      changedRow = ARow;
      changedCol = ACol;
    };
  };
  TsWorksheet* copy = target.CopyWorksheetFrom(sheet);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), "Sheet1");
  EXPECT_DOUBLE_EQ(copy->ReadAsNumberAt(0, 0), 4);
  EXPECT_EQ(copy->ReadFormula(copy->FindCell(0, 1)), "A1*2");
  EXPECT_EQ(copy->ReadComment(copy->FindCell(0, 0)), "four");
  EXPECT_EQ(copy->MergedCells().Count(), 1);
  EXPECT_NEAR(copy->GetColWidth(6, suMillimeters), 40, 1e-3);
  EXPECT_NEAR(copy->GetRowHeight(8, suPoints), 30, 1e-3);
  // The whole sheet is announced once, at row 8 and column 6. Those are the row given a height and
  // the column given a width, both beyond D4, where the cells and the merge end.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(changedRow, 8u);
  EXPECT_EQ(changedCol, 6u);
  EXPECT_EQ(target.CopyWorksheetFrom(nullptr), nullptr);
}

}  // namespace
}  // namespace celvane
