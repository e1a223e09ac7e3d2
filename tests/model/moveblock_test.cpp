/*
 * Checks that moving a block of cells carries its formulas along and redirects references to the
 * cells it took away. Each table case fills a three-sheet workbook, moves a block from Sheet1 by a
 * row and column offset, and compares chosen cells with the expected formula and value. The shared
 * test body then undoes and redoes the move, comparing printouts of the whole workbook. Two
 * separate tests cover a merged range at its new place and the moves that must be refused.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formula/dozFuncRegistry.h"
#include "model/dozAddress.h"
#include "model/strings/dozstrings_edit.h"
#include "model/worksheet_move.h"
#include "tests/support/SheetPrint.h"

namespace celvane {
namespace {

using testing::PrintWorkbook;

// What a cell holds after the move: "=text" for a formula, else the text it shows ("" for none).
struct TExpected {
  int32_t Sheet;
  const char* Cell;
  const char* Holds;
};

struct TMoveCase {
  const char* Name;
  // Fills Sheet1, Sheet2 and Sheet3.
  std::function<void(TsWorkbook&)> Fill;
  const char* Source;  // on Sheet1
  int32_t ToSheet;
  int64_t DeltaRow;
  int64_t DeltaCol;
  std::vector<TExpected> After;
};

// A cell that does not exist and one showing nothing both give "", so After cannot tell them
// apart. A formula comes back with its value after a space, as in "=C5+C6 3".
std::string Holds(TsWorkbook& ABook, const TExpected& AExpected) {
  TsWorksheet* sheet = ABook.GetWorksheetByIndex(AExpected.Sheet);
  uint32_t row = 0, col = 0;
  EXPECT_TRUE(ParseCellString(AExpected.Cell, row, col));
  const PCell cell = sheet->FindCell(row, col);
  if (!cell) return "";
  if (const std::string f = sheet->ReadFormula(cell); !f.empty())
    return "=" + f + " " + sheet->ReadAsText(cell);
  return sheet->ReadAsText(cell);
}

class MoveBlockTest : public ::testing::TestWithParam<TMoveCase> {};

TEST_P(MoveBlockTest, FormulasFollowTheCellsAndUndoPutsAllBack) {
  const TMoveCase& c = GetParam();
  TsBuiltInExpressionManagerScope registryScope;
  TsWorkbook book;
  // The values in After are read without a further CalcFormulas, so the move itself must bring
  // them up to date; automatic calculation is switched on for that.
  book.SetOptions(book.Options() + TsWorkbookOptions{boAutoCalc});
  for (const char* name : {"Sheet1", "Sheet2", "Sheet3"}) book.AddWorksheet(name);
  c.Fill(book);
  book.CalcFormulas();
  const std::string before = PrintWorkbook(book);
  uint32_t r1, c1, r2, c2;
  ASSERT_TRUE(ParseCellRangeString(c.Source, r1, c1, r2, c2));

  TsWorksheet& from = *book.GetWorksheetByIndex(0);
  TsWorksheet& to = *book.GetWorksheetByIndex(c.ToSheet);
  EXPECT_EQ(MoveCells(from, {{r1, c1, r2, c2}}, to, c.DeltaRow, c.DeltaCol, rsStepMove), nullptr);
  for (const TExpected& e : c.After) EXPECT_EQ(Holds(book, e), e.Holds) << e.Sheet << " " << e.Cell;
  const std::string after = PrintWorkbook(book);

  // The whole move is one step, however many cells and formulas it touched, and a single Undo has
  // to reverse it all.
  EXPECT_EQ(book.UndoStack().Count(), 1u);
  EXPECT_EQ(book.UndoStack().UndoName(), rsStepMove);
  ASSERT_TRUE(book.Undo());
  EXPECT_EQ(PrintWorkbook(book), before);
  ASSERT_TRUE(book.Redo());
  EXPECT_EQ(PrintWorkbook(book), after);
}

// Sheet1 A1 = 1, A2 = 2, A3 = A1+A2, E1 = 100.
void FillColumn(TsWorkbook& ABook) {
  TsWorksheet* s = ABook.GetWorksheetByIndex(0);
  s->WriteNumber(0, 0, 1);
  s->WriteNumber(1, 0, 2);
  s->WriteFormulaAt(2, 0, "A1+A2");
  s->WriteNumber(0, 4, 100);
}

const TMoveCase kMoveCases[] = {
    {"InsideReferringInside",
     FillColumn,
     "A1:A3",
     0,
     4,
     2,
     {{0, "C5", "1"}, {0, "C7", "=C5+C6 3"}, {0, "A1", ""}, {0, "A3", ""}}},
    {"InsideReferringOutside",
     [](TsWorkbook& B) {
       FillColumn(B);
       // Neither E1 nor A1 lies in the block B2:B2, so the text must stay as it is, relative
       // references included: 100 + 100 + 1 = 201.
       B.GetWorksheetByIndex(0)->WriteFormulaAt(1, 1, "$E$1+E1+A1");
     },
     "B2:B2",
     0,
     5,
     2,
     {{0, "D7", "=$E$1+E1+A1 201"}, {0, "B2", ""}}},
    {"OutsideReferringInside",
     [](TsWorkbook& B) {
       FillColumn(B);
       TsWorksheet* s = B.GetWorksheetByIndex(0);
       // The block goes down 3 and right 2, so A1 becomes C4, and $A$2 becomes $C$5 with its
       // dollar signs kept. SUM(A1:C3) keeps its text and drops to 0 because the numbers have left
       // it.
       s->WriteFormulaAt(9, 5, "A1*10");
       s->WriteFormulaAt(10, 5, "SUM(A1:A3)");
       s->WriteFormulaAt(11, 5, "SUM(A1:C3)");  // reaches past the block: stays
       s->WriteFormulaAt(12, 5, "B2+$A$2");     // a blank of the block moves too
     },
     "A1:B3",
     0,
     3,
     2,
     {{0, "F10", "=C4*10 10"},
      {0, "F11", "=SUM(C4:C6) 6"},
      {0, "F12", "=SUM(A1:C3) 0"},
      {0, "F13", "=D5+$C$5 2"}}},
    {"OtherSheetReferringInside",
     [](TsWorkbook& B) {
       FillColumn(B);
       B.GetWorksheetByIndex(1)->WriteFormulaAt(0, 0, "Sheet1!A2+Sheet1!E1");
       B.GetWorksheetByIndex(2)->WriteFormulaAt(0, 0, "SUM(Sheet1!A1:A2)");
     },
     "A1:A2",
     0,
     0,
     1,
     {{1, "A1", "=Sheet1!B2+Sheet1!E1 102"}, {2, "A1", "=SUM(Sheet1!B1:B2) 3"}}},
    {"OverlapDownwards",
     [](TsWorkbook& B) {
       FillColumn(B);
       // A2 and A3 are both source and destination here. Copying top down in place would overwrite
       // A2 with 1 before its 2 was read.
       B.GetWorksheetByIndex(0)->WriteFormulaAt(0, 1, "A3");
     },
     "A1:A3",
     0,
     1,
     0,
     {{0, "A1", ""}, {0, "A2", "1"}, {0, "A3", "2"}, {0, "A4", "=A2+A3 3"}, {0, "B1", "=A4 3"}}},
    {"OverlapUpAndLeft",
     [](TsWorkbook& B) {
       // B2 gives up its 1 to A1 and receives the formula of C3, so a reference must be redirected
       // once only: B2+C2 becomes A1+B1, while F6 comes to point at the new B2.
       TsWorksheet* s = B.GetWorksheetByIndex(0);
       s->WriteNumber(1, 1, 1);
       s->WriteNumber(1, 2, 2);
       s->WriteFormulaAt(2, 1, "B2+C2");
       s->WriteFormulaAt(2, 2, "B3*2");
       s->WriteFormulaAt(5, 5, "C3");
     },
     "B2:C3",
     0,
     -1,
     -1,
     {{0, "A1", "1"},
      {0, "B1", "2"},
      {0, "A2", "=A1+B1 3"},
      {0, "B2", "=A2*2 6"},
      {0, "C3", ""},
      {0, "C2", ""},
      {0, "F6", "=B2 6"}}},
    {"OntoAnotherSheet",
     [](TsWorkbook& B) {
       FillColumn(B);
       // A reference gains or loses its sheet name as the block changes sheets: C1 must now name
       // Sheet2, while Sheet1!A1 on Sheet2 becomes plain D4.
       B.GetWorksheetByIndex(0)->WriteFormulaAt(0, 2, "A3+SUM(A1:A2)");
       B.GetWorksheetByIndex(1)->WriteFormulaAt(0, 0, "Sheet1!A1");
       B.GetWorksheetByIndex(1)->WriteNumber(5, 3, 9);  // where A3 lands: overwritten
     },
     "A1:A3",
     1,
     3,
     3,
     {{0, "A1", ""},
      {0, "A3", ""},
      {1, "D4", "1"},
      {1, "D6", "=D4+D5 3"},
      {0, "C1", "=Sheet2!D6+SUM(Sheet2!D4:D5) 6"},
      {1, "A1", "=D4 1"}}},
    {"ItsFormulasKeepTheirSheetOnAnother",
     [](TsWorkbook& B) {
       FillColumn(B);
       // The offset is 0 and only the sheet changes, yet references without a sheet name need
       // Sheet1! added, or they would read the cells of Sheet2.
       B.GetWorksheetByIndex(0)->WriteFormulaAt(0, 1, "A1+E1+SUM(E1:E2)+Sheet3!A1");
     },
     "B1:B1",
     1,
     0,
     0,
     {{1, "B1", "=Sheet1!A1+Sheet1!E1+SUM(Sheet1!E1:E2)+Sheet3!A1 201"}}},
    {"BlanksOfTheBlockClearTheDestination",
     [](TsWorkbook& B) {
       TsWorksheet* s = B.GetWorksheetByIndex(0);
       s->WriteNumber(0, 0, 1);
       s->WriteNumber(1, 3, 99);
       s->WriteCommentAt(1, 3, "gone");
     },
     "A1:A2",
     0,
     0,
     3,
     {{0, "D1", "1"}, {0, "D2", ""}}},
    {"AMergedRangeMovesWhole",
     [](TsWorkbook& B) {
       TsWorksheet* s = B.GetWorksheetByIndex(0);
       s->WriteText(0, 0, "head");
       s->MergeCells(0, 0, 1, 1);
       s->WriteFormulaAt(4, 4, "A1");
     },
     "A1:B2",
     0,
     0,
     1,
     {{0, "B1", "head"}, {0, "A1", ""}, {0, "E5", "=B1 head"}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MoveBlockTest, ::testing::ValuesIn(kMoveCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST(MoveBlock, AMergedRangeIsMergedAtItsNewPlace) {
  TsWorkbook book;
  TsWorksheet* s = book.AddWorksheet("Sheet1");
  s->WriteText(0, 0, "head");
  s->MergeCells(0, 0, 1, 1);
  ASSERT_EQ(MoveCells(*s, {{0, 0, 1, 1}}, *s, 0, 1, rsStepMove), nullptr);
  ASSERT_EQ(s->MergedCells().Count(), 1);
  const TsCellRange* m = *s->MergedCells().GetEnumerator().begin();
  EXPECT_EQ(GetCellRangeString(m->Row1, m->Col1, m->Row2, m->Col2), "B1:C2");
  EXPECT_FALSE(TsWorksheet::IsMerged(s->FindCell(0, 0)));
}

TEST(MoveBlock, ALockedCellAtEitherEndOrTheSheetsEdgeRefusesTheMove) {
  TsWorkbook book;
  TsWorksheet* s = book.AddWorksheet("Sheet1");
  s->WriteNumber(0, 0, 1);
  // A1 is unlocked so that its two refusals come from the locked F6 and from the sheet's edge, not
  // from A1 itself.
  s->WriteCellProtection(s->GetCell(0, 0), TsCellProtections{});
  s->WriteNumber(5, 5, 2);  // locked
  s->Protect(true);
  const std::string before = PrintWorkbook(book);
  EXPECT_STREQ(MoveCells(*s, {{0, 0, 0, 0}}, *s, 5, 5, rsStepMove), rsCellProtected);  // onto a locked cell
  EXPECT_STREQ(MoveCells(*s, {{5, 5, 5, 5}}, *s, 1, 0, rsStepMove), rsCellProtected);  // a locked cell away
  EXPECT_STREQ(MoveCells(*s, {{0, 0, 0, 0}}, *s, -1, 0, rsStepMove), rsCellsOffSheet);
  // A refusal must leave nothing half done: no cell differs and no undo step exists.
  EXPECT_EQ(PrintWorkbook(book), before);
  EXPECT_FALSE(book.UndoStack().CanUndo());
}

}  // namespace
}  // namespace celvane
