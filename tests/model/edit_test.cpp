/*
 * Checks that a sheet changed inside the scope of a TsSheetEdit can be undone and redone exactly,
 * and that an edit which is not allowed changes nothing. The usual path is to print the whole
 * workbook as text, run an edit in its own block, print again, and compare those two texts with
 * what Undo and Redo leave behind. The block matters: the step is looked for on the workbook's
 * undo stack after the edit object has gone out of scope. Rows and columns in calls count from
 * zero, while formula texts use A1 notation, so row 2, column 0 is A3.
 */
#include "model/worksheet_edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "model/dozUtils.h"
#include "model/strings/dozstrings_edit.h"
#include "tests/formula/expr_test_fixture.h"
#include "tests/support/SheetPrint.h"

namespace celvane {
namespace {

using testing::PrintWorkbook;

// ---------------------------------------------------------------- the protection rule

struct TProtectionCase {
  bool SheetProtected;
  bool CellsProtected;
  bool CellLocked;
  bool Merged;
  // The expected answer for B2: true only where the sheet is protected, its cells are protected
  // and the cell's own lock is set.
  bool Locked;
};

class ProtectionRuleTest : public ::testing::TestWithParam<TProtectionCase> {};

// B2 holds a value (its lock as the case says), C2 and D2 have no record; with Merged, B2:D2 is one
// merge whose base is B2, so C2 and D2 read B2's lock instead of the default format's.
TEST_P(ProtectionRuleTest, LockedWhereSheetAndCellsAreProtectedAndThePositionsFormatLocks) {
  const TProtectionCase& c = GetParam();
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  PCell cell = sheet->WriteNumber(1, 1, 5);
  sheet->WriteCellProtection(cell, c.CellLocked ? TsCellProtections{cpLockCell} : TsCellProtections{});
  if (c.Merged) sheet->MergeCells(1, 1, 1, 3);
  sheet->SetProtection(c.CellsProtected ? TsWorksheetProtections{spCells} : TsWorksheetProtections{});
  sheet->Protect(c.SheetProtected);

  EXPECT_EQ(PositionLocked(*sheet, 1, 1), c.Locked);
  // The range form has to agree with the single-position form when the range is just one cell.
  EXPECT_EQ(RangesLocked(*sheet, {{1, 1, 1, 1}}), c.Locked);
  // A merged position is its base; an unmerged one without a record reads the default (locked).
  const bool emptyLocked = c.SheetProtected && c.CellsProtected && (c.Merged ? c.CellLocked : true);
  // With the sheet and its cells protected and B2 unlocked, D2 is still locked while unmerged,
  // because the default format locks it; once merged into B2:D2 it is open, as B2 is.
  EXPECT_EQ(PositionLocked(*sheet, 1, 3), emptyLocked);
  // The edit object exists only for this expression and writes nothing; Allowed must be the exact
  // opposite of the lock on its range.
  EXPECT_EQ(TsSheetEdit(*sheet, {{1, 1, 1, 1}}, ekCells, "x").Allowed(), !c.Locked);
}

// Merged never changes the expected value, since B2 is the base of its own merge. The flag matters
// for D2, whose expectation the test works out for itself.
const TProtectionCase kProtectionCases[] = {
    {false, false, false, false, false}, {false, false, true, false, false},
    {false, true, true, false, false},   {false, true, true, true, false},
    {true, false, true, false, false},   {true, false, true, true, false},
    {true, false, false, false, false},  {true, true, true, false, true},
    {true, true, false, false, false},   {true, true, true, true, true},
    {true, true, false, true, false},    {false, false, false, true, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, ProtectionRuleTest, ::testing::ValuesIn(kProtectionCases));

TEST(ProtectionRule, AColumnUnlockedWholeLetsItsEmptyPositionsBeEdited) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  TsCellFormat open = book.GetCellFormat(0);
  // Clears the lock on a copy of format 0. The copy is then registered as a format of its own, so
  // columns without that index go on reading the locked default.
  open.Protection = {};
  sheet->WriteColFormatIndex(2, book.AddCellFormat(open));
  sheet->SetProtection({spCells});
  sheet->Protect(true);
  // Row 100 has no cell, so the answer has to come from the format of column 2.
  EXPECT_FALSE(PositionLocked(*sheet, 100, 2));
  EXPECT_FALSE(RangesLocked(*sheet, {{0, 2, MaxSheetRow, 2}}));
  // Column 1 still reads the locked default, and one locked position is enough to make a whole
  // range count as locked.
  EXPECT_TRUE(RangesLocked(*sheet, {{0, 1, MaxSheetRow, 2}}));
}

TEST(ProtectionRule, StructureIsRefusedOnAProtectedSheetAndSheetsWhileTheWorkbookLocksThem) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  sheet->Protect(true);
  TsSheetEdit rows(*sheet, {}, ekStructure, "x");
  EXPECT_FALSE(rows.Allowed());
  EXPECT_STREQ(rows.Refusal(), rsSheetProtected);
  book.SetProtection({bpLockStructure});
  TsSheetEdit sheets(book, sheet, "x");
  EXPECT_FALSE(sheets.Allowed());
  // The call is made although the edit is refused: AddSheet has to hold back by itself, returning
  // null and leaving the sheet count at 1.
  EXPECT_EQ(sheets.AddSheet("T"), nullptr);
  EXPECT_EQ(book.GetWorksheetCount(), 1);
}

// ---------------------------------------------------------------- undo and redo of each kind

class EditUndoFixture : public ::testing::Test {
 protected:
  // These writes go straight to the sheets and not through a TsSheetEdit, so each test starts with
  // an empty undo stack. The contents give an edit many things to disturb: a formula on the same
  // sheet, a comment, a link, a merge, a row height, a column width, a bold cell, and formulas on
  // the second sheet that read the first.
  EditUndoFixture() {
    sheet = book.AddWorksheet("Data");
    other = book.AddWorksheet("Other");
    sheet->WriteNumber(0, 0, 1);
    sheet->WriteText(1, 0, "two");
    sheet->WriteFormulaAt(2, 0, "A1*10");
    sheet->WriteNumber(3, 0, 4);
    sheet->WriteNumber(4, 0, 3);
    sheet->WriteCommentAt(1, 1, "note");
    sheet->WriteHyperlinkAt(2, 1, "https://example.org/");
    sheet->MergeCells(5, 0, 6, 1);
    sheet->WriteRowHeight(3, 30, suPoints);
    sheet->WriteColWidth(1, 20, suChars);
    sheet->WriteFontStyleAt(0, 0, {fssBold});
    other->WriteFormulaAt(0, 0, "SUM(Data!A1:A5)");
    other->WriteFormulaAt(1, 0, "Data!A4");
  }

  // Declared before the workbook because members are built in this order and destroyed in reverse:
  // the scope is in place before the book is built and outlives it.
  TsBuiltInExpressionManagerScope registryScope;
  TsWorkbook book;
  TsWorksheet* sheet;
  TsWorksheet* other;
};

struct TEditCase {
  // Serves twice: as the step name that UndoName must return, so it has to match the name given to
  // the TsSheetEdit inside Edit, and as the test's name once its spaces are replaced.
  const char* Name;
  std::function<void(TsWorksheet& ASheet)> Edit;
};

// Takes WithParamInterface and not TestWithParam, because the fixture already derives from
// ::testing::Test and a second such base would be ambiguous.
class EditUndoTest : public EditUndoFixture, public ::testing::WithParamInterface<TEditCase> {};

// Print, edit, undo: the print from before; redo: the print from after.
TEST_P(EditUndoTest, UndoRestoresTheWorkbookAndRedoTheEdit) {
  // Calculates before the first print, so that the text to return to already holds formula results
  // and a later recalculation does not show up as a difference.
  book.CalcFormulas();
  const std::string before = PrintWorkbook(book);
  // The sheet reference is used only here. From now on the test goes through the workbook, which
  // also suits the case that deletes this very sheet.
  GetParam().Edit(*sheet);
  const std::string after = PrintWorkbook(book);
  // Guards the comparisons below: an edit without effect would let the check after Undo pass while
  // proving nothing.
  ASSERT_NE(after, before) << "the edit changed nothing";
  ASSERT_TRUE(book.UndoStack().CanUndo());
  EXPECT_EQ(book.UndoStack().UndoName(), GetParam().Name);
  ASSERT_TRUE(book.Undo());
  EXPECT_EQ(PrintWorkbook(book), before);
  ASSERT_TRUE(book.Redo());
  EXPECT_EQ(PrintWorkbook(book), after);
  // A second undo shows that the redo put back a step that can itself be undone, and not just the
  // edited contents.
  ASSERT_TRUE(book.Undo());
  EXPECT_EQ(PrintWorkbook(book), before);
}

const TEditCase kEditCases[] = {
    {"Typing",
     [](TsWorksheet& S) {
       TsSheetEdit edit(S, {{0, 0, 0, 0}}, ekCells, "Typing");
       S.WriteNumber(0, 0, 99);
     }},
    {"Delete",
     [](TsWorksheet& S) {
       TsSheetEdit edit(S, {{0, 0, 6, 1}}, ekCells, "Delete");
       // The loop also visits positions without a cell, such as row 0, column 1, where FindCell
       // yields null and DeleteCell is handed that null.
       for (uint32_t r = 0; r <= 6; ++r)
         for (uint32_t c = 0; c <= 1; ++c) S.DeleteCell(S.FindCell(r, c));
     }},
    {"Bold",
     [](TsWorksheet& S) {
       TsSheetEdit edit(S, {{0, 0, 9, 3}}, ekFormats, "Bold");
       // The block is larger than the filled area, so formatting reaches positions that had no
       // cell before, and undo has to take those away again.
       for (uint32_t r = 0; r <= 9; ++r)
         for (uint32_t c = 0; c <= 3; ++c) S.WriteFontStyleAt(r, c, {fssItalic});
     }},
    {"Whole columns",
     [](TsWorksheet& S) {
       TsSheetEdit edit(S, {{0, 0, MaxSheetRow, 2}}, ekFormats, "Whole columns");
       // Uses the index of the last format registered in the workbook, which stays valid however
       // many formats the fixture has created.
       for (uint32_t c = 0; c <= 2; ++c) S.WriteColFormatIndex(c, S.Workbook()->GetNumCellFormats() - 1);
       S.WriteFontStyleAt(0, 0, {fssItalic});
     }},
    {"Merge",
     [](TsWorksheet& S) {
       TsSheetEdit edit(S, {{0, 0, 2, 1}}, ekCells, "Merge");
       S.MergeCells(0, 0, 2, 1);
     }},
    {"Unmerge",
     [](TsWorksheet& S) {
       TsSheetEdit edit(S, {{5, 0, 6, 1}}, ekCells, "Unmerge");
       S.UnmergeCells(5, 0);
     }},
    {"Comment",
     [](TsWorksheet& S) {
       TsSheetEdit edit(S, {{1, 1, 1, 1}}, ekCells, "Comment");
       S.WriteComment(S.GetCell(1, 1), "changed");
     }},
    {"Row height",
     [](TsWorksheet& S) {
       TsSheetEdit edit(S, {}, ekStructure, "Row height");
       // The edit was opened without ranges, so the rows it will touch are named to it before
       // their heights change. Row 3 already has a height of 30 points and row 4 has none: undo
       // must restore one and remove the other.
       edit.AddRows(3, 4);
       S.WriteRowHeight(3, 12, suPoints);
       S.WriteRowHeight(4, 40, suPoints);
     }},
    {"Column width",
     [](TsWorksheet& S) {
       TsSheetEdit edit(S, {}, ekStructure, "Column width");
       edit.AddCols(1, 1);
       S.WriteColWidth(1, 5, suChars);
     }},
    {"Freeze panes",
     [](TsWorksheet& S) {
       TsSheetEdit edit(S, {}, ekStructure, "Freeze panes");
       // Like the rows and columns above, the view is announced to the edit before it is changed.
       // Both the frozen row count and the option flag belong to it, so undo has to put back the
       // two together.
       edit.AddView();
       S.SetFrozenRows(2);
       TsSheetOptions options = S.Options();
       S.SetOptions(options.Include(soHasFrozenPanes));
     }},
    {"Sort",
     [](TsWorksheet& S) {
       TsSheetEdit edit(S, {}, ekCells, "Sort");
       TsSortParams params;
       InitSortParams(params, true, 1, 0);
       // The edit itself names no range; Sort receives its own. Columns 0 to 2 are included so
       // that the comment and the link in column B travel with their rows.
       edit.Sort(params, {0, 0, 4, 2});
     }},
    {"Sort columns",
     [](TsWorksheet& S) {
       // Row 3's link text goes before its formula: columns A and B trade places.
       TsSheetEdit edit(S, {}, ekCells, "Sort columns");
       TsSortParams params;
       InitSortParams(params, false, 1, 0);
       // The key is an index on the sheet: row 2, which is A3 and B3. Descending order is what
       // makes the two columns change places.
       params.Keys[0].ColRowIndex = 2;
       params.Keys[0].Options.Include(skoDescending);
       edit.Sort(params, {0, 0, 4, 2});
     }},
    {"Insert rows",
     [](TsWorksheet& S) {
       TsSheetEdit edit(S, {}, ekStructure, "Insert rows");
       edit.InsertRows(1, 2);
     }},
    {"Insert columns",
     [](TsWorksheet& S) {
       TsSheetEdit edit(S, {}, ekStructure, "Insert columns");
       edit.InsertCols(0, 1);
     }},
    {"Delete rows",
     [](TsWorksheet& S) {
       TsSheetEdit edit(S, {}, ekStructure, "Delete rows");
       edit.DeleteRows(1, 3);
     }},
    {"Delete columns",
     [](TsWorksheet& S) {
       TsSheetEdit edit(S, {}, ekStructure, "Delete columns");
       edit.DeleteCols(0, 1);
     }},
    {"Rename sheet",
     [](TsWorksheet& S) {
       // Changes to the list of sheets use the constructor that takes the workbook, with the sheet
       // concerned as second argument.
       TsSheetEdit edit(*S.Workbook(), &S, "Rename sheet");
       edit.RenameSheet(&S, "Renamed");
     }},
    {"Add sheet",
     [](TsWorksheet& S) {
       TsSheetEdit edit(*S.Workbook(), &S, "Add sheet");
       edit.AddSheet("Third");
     }},
    {"Move sheet",
     [](TsWorksheet& S) {
       TsSheetEdit edit(*S.Workbook(), &S, "Move sheet");
       edit.MoveSheet(&S, 1);
     }},
    {"Delete sheet",
     [](TsWorksheet& S) {
       TsSheetEdit edit(*S.Workbook(), &S, "Delete sheet");
       edit.DeleteSheet(&S);
     }},
    {"Copy sheet",
     [](TsWorksheet& S) {
       TsSheetEdit edit(*S.Workbook(), &S, "Copy sheet");
       edit.CopySheet(&S, 0);
     }},
    {"Tab colour",
     [](TsWorksheet& S) {
       TsSheetEdit edit(*S.Workbook(), &S, "Tab colour");
       edit.SetTabColor(&S, 0x123456);
     }},
};
INSTANTIATE_TEST_SUITE_P(Cases, EditUndoTest, ::testing::ValuesIn(kEditCases), [](const auto& AInfo) {
  // GoogleTest accepts only letters, digits and underscores in these names, so "Insert rows"
  // becomes "Insert_rows".
  std::string name = AInfo.param.Name;
  for (char& ch : name)
    if (ch == ' ') ch = '_';
  return name;
});

// ---------------------------------------------------------------- an insert with no room

struct TNoRoomCase {
  const char* Name;
  bool IsRow;
  // How far before the sheet's last line the cell stands, and what it holds.
  uint32_t FromEnd;
  enum { kValue, kFormula, kComment, kFormatOnly } Holds;
  uint32_t Count;
  bool Refused;
};

class InsertWithNoRoomTest : public ::testing::TestWithParam<TNoRoomCase> {};

// An insert that would push a cell with content past the last row (column) changes nothing and records
// no step; one that pushes only an empty, formatted cell off, or has room, goes ahead.
TEST_P(InsertWithNoRoomTest, IsRefusedWhenItWouldPushContentOffTheSheet) {
  const TNoRoomCase& c = GetParam();
  TsBuiltInExpressionManagerScope registryScope;
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  // The insert happens along one axis only, so the cell is placed near the end of that axis and at
  // a small fixed index on the other.
  const uint32_t row = c.IsRow ? MaxSheetRow - c.FromEnd : 3;
  const uint32_t col = c.IsRow ? 2 : MaxSheetCol - c.FromEnd;
  sheet->WriteNumber(0, 0, 5);
  switch (c.Holds) {
    case TNoRoomCase::kValue:
      sheet->WriteNumber(row, col, 7);
      break;
    case TNoRoomCase::kFormula:
      sheet->WriteFormulaAt(row, col, "A1*2");
      break;
    case TNoRoomCase::kComment:
      sheet->WriteCommentAt(row, col, "last");
      break;
    case TNoRoomCase::kFormatOnly:
      sheet->WriteFontStyleAt(row, col, {fssBold});
      break;
  }
  book.CalcFormulas();
  const std::string before = PrintWorkbook(book);
  bool inserted;
  {
    TsSheetEdit edit(*sheet, {}, ekStructure, "Insert");
    ASSERT_TRUE(edit.Allowed());
    // Inserts at index 1, so A1 stays where it is and the formula "A1*2" keeps its text; only the
    // cell near the edge is at stake.
    inserted = c.IsRow ? edit.InsertRows(1, c.Count) : edit.InsertCols(1, c.Count);
    if (!inserted) EXPECT_STREQ(edit.Refusal(), rsCellsOffSheet);
  }
  EXPECT_EQ(inserted, !c.Refused);
  if (c.Refused) {
    EXPECT_EQ(PrintWorkbook(book), before);
    // No other edit was made on this workbook, so anything on the stack would come from the
    // refused insert.
    EXPECT_FALSE(book.UndoStack().CanUndo());
    return;
  }
  ASSERT_TRUE(book.Undo());
  EXPECT_EQ(PrintWorkbook(book), before);
}

// The block cases test both sides of the limit. A value two rows before the last would land one
// row past the end with three rows inserted, and exactly on the last row with two; the column
// cases do the same with four, five and four.
const TNoRoomCase kNoRoomCases[] = {
    {"RowValueOnTheLastRow", true, 0, TNoRoomCase::kValue, 1, true},
    {"RowFormulaOnTheLastRow", true, 0, TNoRoomCase::kFormula, 1, true},
    {"RowCommentOnTheLastRow", true, 0, TNoRoomCase::kComment, 1, true},
    {"RowBlockReachesTheCell", true, 2, TNoRoomCase::kValue, 3, true},
    {"RowBlockStopsShortOfTheCell", true, 2, TNoRoomCase::kValue, 2, false},
    {"RowOnlyAFormatPushedOff", true, 0, TNoRoomCase::kFormatOnly, 1, false},
    {"ColValueOnTheLastCol", false, 0, TNoRoomCase::kValue, 1, true},
    {"ColCommentOnTheLastCol", false, 0, TNoRoomCase::kComment, 1, true},
    {"ColBlockReachesTheCell", false, 4, TNoRoomCase::kValue, 5, true},
    {"ColBlockStopsShortOfTheCell", false, 4, TNoRoomCase::kValue, 4, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, InsertWithNoRoomTest, ::testing::ValuesIn(kNoRoomCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// The refusal holds for the command only: the edit goes on, and what else it does is one step.
TEST(InsertWithNoRoom, TheRestOfTheEditStillRecordsItsStep) {
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("S");
  sheet->WriteNumber(MaxSheetRow, 0, 1);
  {
    TsSheetEdit edit(*sheet, {}, ekStructure, "Insert");
    EXPECT_FALSE(edit.InsertRows(0, 1));
    // The value sits on the last row but in column 0, so there is room to push it one column to
    // the right.
    EXPECT_TRUE(edit.InsertCols(0, 1));
  }
  EXPECT_EQ(sheet->ReadAsNumberAt(MaxSheetRow, 1), 1);
  ASSERT_TRUE(book.Undo());
  EXPECT_EQ(sheet->ReadAsNumberAt(MaxSheetRow, 0), 1);
  // One undo empties the stack, so the refused insert left no step beside that of the columns.
  EXPECT_FALSE(book.UndoStack().CanUndo());
}

// ---------------------------------------------------------------- a row delete exactly

// The delete cuts a merge, turns references into #REF!, shrinks a range, a name and a conditional
// range, takes a comment, a link and a row record with it and moves everything below.
TEST_F(EditUndoFixture, UndoOfARowDeleteBringsBackWhatItCutElsewhere) {
  sheet->MergeCells(8, 0, 10, 0);
  sheet->WriteCommentAt(2, 2, "in the block");
  sheet->WriteRowHeight(2, 25, suPoints);
  other->WriteFormulaAt(2, 0, "Data!A3+Data!A2");
  other->WriteFormulaAt(3, 0, "Data!A20");
  book.DefinedNames().Add("Block", 0, 0, 1, 0, 3, 0);
  sheet->WriteConditionalCellFormat(TsCFRanges(TsCellRange{1, 0, 9, 0}), cfcEqual, 0);
  book.CalcFormulas();
  const std::string before = PrintWorkbook(book);
  {
    TsSheetEdit edit(*sheet, {}, ekStructure, "Delete rows");
    // Removes A2 and A3. "Data!A3+Data!A2" loses both its cells, while "Data!A20" must follow its
    // cell up to A18 and the conditional range over rows 1 to 9 shrinks to rows 1 to 7.
    edit.DeleteRows(1, 2);
  }
  const std::string after = PrintWorkbook(book);
  EXPECT_NE(after.find("#REF!"), std::string::npos) << after;
  ASSERT_TRUE(book.Undo());
  EXPECT_EQ(PrintWorkbook(book), before);
  ASSERT_TRUE(book.Redo());
  EXPECT_EQ(PrintWorkbook(book), after);
}

// A deleted row that broke a formatted block comes back unformatted: the undo's insert would give
// the new row its neighbours' format, and the block's image puts the row back as it was.
TEST_F(EditUndoFixture, UndoOfADeleteInsideAFormattedBlockBringsTheRowBackAsItWas) {
  for (uint32_t r : {10u, 11u, 13u, 14u}) sheet->WriteFontStyleAt(r, 3, {fssBold});
  sheet->WriteNumber(12, 3, 5);
  const std::string before = PrintWorkbook(book);
  {
    TsSheetEdit edit(*sheet, {}, ekStructure, "Delete rows");
    // With row 12 gone the four bold cells stand together in rows 10 to 13, so the gap cannot be
    // recognised from what remains.
    edit.DeleteRows(12, 1);
  }
  const std::string after = PrintWorkbook(book);
  ASSERT_TRUE(book.Undo());
  EXPECT_EQ(PrintWorkbook(book), before);
  ASSERT_TRUE(book.Redo());
  EXPECT_EQ(PrintWorkbook(book), after);
}

// The undo of a block of rows puts every rewritten text back at the place it held: a formula below
// the block whose fixed reference moved, one whose text reads only lines above it (kept as it is),
// one of another sheet, a formula with a tree and no text, and a text kept from a file.
TEST_F(EditUndoFixture, UndoOfABlockOfRowsPutsEachRewrittenTextBackInItsPlace) {
  sheet->WriteFormulaAt(20, 2, "A21+$A$19");
  sheet->WriteFormulaAt(21, 2, "A1*2");
  other->WriteFormulaAt(5, 1, "Data!C21+Data!$A$30");
  PCell kept = sheet->GetCell(22, 2);
  sheet->WriteNumber(kept, 7);
  sheet->KeepFormula(kept, "VLOOKUP(A19,Other!A1:B9,2,0)", fdExcelA1);
  book.CalcFormulas();
  TsFormula* treeOnly = sheet->Formulas().FindFormula(20, 2);
  // The tree must be built while the text is still there, since the next line empties the text.
  // After that the tree is the formula's only source.
  sheet->EnsureFormulaParser(*treeOnly);
  sheet->Formulas().SetFormulaText(*treeOnly, "");
  ASSERT_FALSE(treeOnly->HasText());
  const std::string before = PrintWorkbook(book);
  // The three edits strike differently. Three rows inserted at 15 turn "A21+$A$19" into
  // "A24+$A$22"; deleting rows 17 and 18 removes A19 itself, so that reference breaks; deleting
  // row 0 takes away the A1 that "A1*2" reads.
  for (const auto& [insert, first, count] : {std::tuple{true, 15u, 3u}, {false, 17u, 2u}, {false, 0u, 1u}}) {
    {
      TsSheetEdit edit(*sheet, {}, ekStructure, "Rows");
      if (insert)
        edit.InsertRows(first, count);
      else
        edit.DeleteRows(first, count);
    }
    const std::string after = PrintWorkbook(book);
    EXPECT_NE(after, before);
    ASSERT_TRUE(book.Undo());
    EXPECT_EQ(PrintWorkbook(book), before) << insert << " " << first;
    ASSERT_TRUE(book.Redo());
    EXPECT_EQ(PrintWorkbook(book), after) << insert << " " << first;
    // Returns to the starting state so that the next case is again compared with the same first
    // print.
    ASSERT_TRUE(book.Undo());
  }
}

// ---------------------------------------------------------------- a sort by its order

// The sort moves formulas whose relative references it re-points (B14's "A2" moves up two rows
// and reads #REF!, which moving it back could not mend), a formula kept as the file's text, comments,
// links and formats; a second sheet reads the sorted cells.
TEST_F(EditUndoFixture, UndoOfASortPutsEveryCellBackAndRedoSortsAgain) {
  // Gives rows 10 to 15 the keys 4, 5, 0, 1, 2, 3. Sorted, the rows come in the order 12, 13, 14,
  // 15, 10, 11, so no row stays in place and row 13, with B14, lands on row 11.
  for (uint32_t r = 10; r < 16; ++r) sheet->WriteNumber(r, 0, double((r * 7) % 6));
  sheet->WriteFormulaAt(14, 1, "A11+A15");
  sheet->WriteFormulaAt(11, 1, "$A$11*2");
  sheet->WriteFormulaAt(13, 1, "A2+1");
  sheet->KeepFormula(sheet->GetCell(12, 2), "SOMEFUNC(A13)", fdExcelA1);
  sheet->WriteCommentAt(13, 2, "moves");
  sheet->WriteHyperlinkAt(15, 1, "https://example.org/");
  sheet->WriteFontStyleAt(10, 0, {fssBold});
  other->WriteFormulaAt(5, 0, "Data!A11*100+Data!B15");
  book.CalcFormulas();
  const std::string before = PrintWorkbook(book);
  {
    TsSheetEdit edit(*sheet, {}, ekCells, "Sort");
    TsSortParams params;
    InitSortParams(params, true, 1, 0);
    ASSERT_TRUE(edit.Sort(params, {10, 0, 15, 2}));
  }
  const std::string after = PrintWorkbook(book);
  ASSERT_NE(after, before);
  EXPECT_NE(after.find("#REF!"), std::string::npos) << after;
  // The second pass undoes a sort that Redo performed, so the broken reference must be restorable
  // after a redo as well as after the first sort.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(book.Undo());
    EXPECT_EQ(PrintWorkbook(book), before);
    ASSERT_TRUE(book.Redo());
    EXPECT_EQ(PrintWorkbook(book), after);
  }
}

// Numbers alone move: the formulas of the other sheet that read them learn it from the sort, its
// undo and its redo.
TEST_F(EditUndoFixture, FormulasReadingSortedNumbersFollowTheSortItsUndoAndRedo) {
  // Fills D11 to D14 with 10, 9, 8, 7, so D12*10+D14 is 97. Ascending order makes them 7, 8, 9, 10
  // and the formula 8*10+10, which is 90.
  for (uint32_t r = 10; r < 14; ++r) sheet->WriteNumber(r, 3, double(20 - r));
  other->WriteFormulaAt(7, 0, "Data!D12*10+Data!D14");
  // With automatic calculation on, the test needs no further CalcFormulas call: the new values
  // have to arrive through the sort, the undo and the redo themselves.
  book.SetOptions(book.Options() + TsWorkbookOptions{boAutoCalc});
  book.CalcFormulas();
  const auto value = [&] { return other->ReadAsTextAt(7, 0); };
  EXPECT_EQ(value(), "97");
  {
    TsSheetEdit edit(*sheet, {}, ekCells, "Sort");
    TsSortParams params;
    InitSortParams(params, true, 1, 0);
    params.Keys[0].ColRowIndex = 3;
    ASSERT_TRUE(edit.Sort(params, {10, 3, 13, 3}));
  }
  EXPECT_EQ(value(), "90");
  ASSERT_TRUE(book.Undo());
  EXPECT_EQ(value(), "97");
  ASSERT_TRUE(book.Redo());
  EXPECT_EQ(value(), "90");
}

// The step keeps about four bytes a row, whatever the rows hold beside their key.
TEST(SortUndo, TheStepKeepsTheOrderOfTheRowsNotTheirCells) {
  size_t bytes[3] = {};
  // The second size differs from the first only in its columns and the third only in its rows, so
  // each comparison below isolates one influence.
  const std::pair<uint32_t, uint32_t> sizes[3] = {{2000, 1}, {2000, 8}, {8000, 1}};
  for (int i = 0; i < 3; ++i) {
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("Data");
    const auto [rows, cols] = sizes[i];
    for (uint32_t r = 0; r < rows; ++r)
      for (uint32_t c = 0; c < cols; ++c) sheet->WriteNumber(r, c, double((r * 7919 + c) % rows));
    {
      TsSheetEdit edit(*sheet, {}, ekCells, "Sort");
      TsSortParams params;
      InitSortParams(params, true, 1, 0);
      edit.Sort(params, {0, 0, rows - 1, cols - 1});
    }
    ASSERT_TRUE(book.UndoStack().CanUndo());
    bytes[i] = book.UndoStack().Bytes();
    // For 2000 rows the limit is 9024 bytes: four for each row plus a fixed allowance of 1024.
    EXPECT_LE(bytes[i], size_t(rows) * 4 + 1024) << rows << " rows x " << cols;
  }
  EXPECT_EQ(bytes[0], bytes[1]) << "the columns beside the key cost nothing";
  // The third case has 6000 more rows, about 24000 bytes at four each, so a growth of more than
  // 20000 is expected with some slack.
  EXPECT_GT(bytes[2], bytes[0] + 4 * 5000) << "the rows do";
}

// ---------------------------------------------------------------- the stack

TEST_F(EditUndoFixture, StepsGoBackInOrderAndANewEditDropsTheRedoSteps) {
  const std::string s0 = PrintWorkbook(book);
  {
    TsSheetEdit edit(*sheet, {{0, 0, 0, 0}}, ekCells, "first");
    sheet->WriteNumber(0, 0, 7);
  }
  const std::string s1 = PrintWorkbook(book);
  {
    TsSheetEdit edit(*sheet, {{0, 0, 0, 0}}, ekCells, "second");
    sheet->WriteNumber(0, 0, 8);
  }
  ASSERT_TRUE(book.Undo());
  EXPECT_EQ(PrintWorkbook(book), s1);
  EXPECT_EQ(book.UndoStack().RedoName(), "second");
  ASSERT_TRUE(book.Undo());
  EXPECT_EQ(PrintWorkbook(book), s0);
  // Both steps are already undone; with nothing left, Undo reports false.
  EXPECT_FALSE(book.Undo());
  // Redoing only "first" leaves "second" waiting as a redo step, which is what the next edit has
  // to drop.
  ASSERT_TRUE(book.Redo());
  {
    TsSheetEdit edit(*sheet, {{1, 0, 1, 0}}, ekCells, "third");
    sheet->WriteNumber(1, 0, 9);
  }
  EXPECT_FALSE(book.UndoStack().CanRedo());
  EXPECT_EQ(book.UndoStack().UndoName(), "third");
}

TEST_F(EditUndoFixture, AnEditThatChangesNothingOrIsRefusedRecordsNothing) {
  {
    TsSheetEdit edit(*sheet, {{0, 0, 0, 0}}, ekCells, "same");
    // A1 already holds 1, so the write leaves the cell as it was.
    sheet->WriteNumber(0, 0, 1);
  }
  { TsSheetEdit edit(*sheet, {{20, 0, 20, 5}}, ekFormats, "nothing"); }
  TsSortParams params;
  InitSortParams(params, true, 1, 0);
  {
    // Rows already in order.
    TsSheetEdit edit(*sheet, {}, ekCells, "sorted");
    // A range of one row cannot be out of order. Sort still returns true, because nothing was
    // refused, yet no step may follow.
    EXPECT_TRUE(edit.Sort(params, {3, 0, 3, 1}));
  }
  sheet->Protect(true);
  sheet->SetProtection({spCells});
  {
    TsSheetEdit edit(*sheet, {{0, 0, 0, 0}}, ekCells, "refused");
    EXPECT_FALSE(edit.Allowed());
  }
  // Printed after the protection was set, so that the comparison covers the refused sort and
  // nothing else.
  const std::string locked = PrintWorkbook(book);
  {
    TsSheetEdit edit(*sheet, {}, ekCells, "refused sort");
    EXPECT_FALSE(edit.Sort(params, {0, 0, 4, 0}));
  }
  EXPECT_EQ(PrintWorkbook(book), locked);
  EXPECT_FALSE(book.UndoStack().CanUndo());
}

TEST_F(EditUndoFixture, TheSavePointFollowsTheStack) {
  book.UndoStack().MarkSaved();
  {
    TsSheetEdit edit(*sheet, {{0, 0, 0, 0}}, ekCells, "typing");
    sheet->WriteNumber(0, 0, 2);
  }
  EXPECT_FALSE(book.UndoStack().AtSavePoint());
  book.Undo();
  EXPECT_TRUE(book.UndoStack().AtSavePoint());
  book.Redo();
  // Moves the save point to the state after "typing". The undo that follows makes that state
  // reachable only by redo.
  book.UndoStack().MarkSaved();
  book.Undo();
  {
    TsSheetEdit edit(*sheet, {{0, 0, 0, 0}}, ekCells, "other");
    sheet->WriteNumber(0, 0, 3);
  }
  // The saved state was in the redo steps that the new edit dropped: it cannot come back.
  book.Undo();
  EXPECT_FALSE(book.UndoStack().AtSavePoint());
}

TEST_F(EditUndoFixture, TheByteLimitDropsTheOldestStepsButKeepsTheLast) {
  for (uint32_t i = 0; i < 5; ++i) {
    TsSheetEdit edit(*sheet, {{10 + i, 0, 10 + i, 0}}, ekCells, "step");
    sheet->WriteNumber(10 + i, 0, i);
  }
  const size_t all = book.UndoStack().Bytes();
  // The new limit takes effect at once: the count is checked without another edit in between.
  book.UndoStack().SetByteLimit(all / 2);
  EXPECT_LT(book.UndoStack().Count(), 5u);
  EXPECT_LE(book.UndoStack().Bytes(), all / 2);
  // One byte is less than any step needs, so this shows that the newest step stays even when it
  // alone exceeds the limit.
  book.UndoStack().SetByteLimit(1);
  EXPECT_EQ(book.UndoStack().Count(), 1u);
  EXPECT_TRUE(book.Undo());
}

TEST_F(EditUndoFixture, UndoSelectsTheSheetAndTheRangeOfTheStep) {
  sheet->SelectCell(3, 0);
  sheet->SetSelection({{3, 0, 4, 0}});
  {
    TsSheetEdit edit(*sheet, {{3, 0, 4, 0}}, ekCells, "Delete");
    sheet->DeleteCell(sheet->FindCell(3, 0));
  }
  // Moves the active sheet and the active cell away from the edit, so the checks below can pass
  // only if Undo brings them back.
  book.SelectSheet(other);
  sheet->SelectCell(0, 0);
  TsCellRangeArray reported;
  // Hooked up after the edit, so the ranges recorded here come from the undo alone.
  book.OnEdited = [&](TsWorksheet*, const TsCellRangeArray& ARanges, TsEditKind) { reported = ARanges; };
  ASSERT_TRUE(book.Undo());
  EXPECT_EQ(book.ActiveWorksheet(), sheet);
  EXPECT_EQ(sheet->ActiveCellRow(), 3u);
  ASSERT_EQ(sheet->GetSelection().size(), 1u);
  EXPECT_EQ(sheet->GetSelection()[0].Row2, 4u);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].Row1, 3u);
}

// What shows the sheets hears of the results an edit's recalculation changed, on the edited
// sheet (in the edit's one report) and on any other, and so does an undo.
TEST_F(EditUndoFixture, TheReportNamesTheFormulaCellsWhoseResultsChanged) {
  book.SetOptions(book.Options() + TsWorkbookOptions{boAutoCalc});
  sheet->WriteFormulaAt(7, 3, "=A1*2");
  other->WriteFormulaAt(4, 4, "=Data!A1+1");
  std::vector<std::pair<TsWorksheet*, TsCellRangeArray>> reports;
  book.OnEdited = [&](TsWorksheet* ASheet, const TsCellRangeArray& ARanges, TsEditKind) {
    reports.emplace_back(ASheet, ARanges);
  };
  // Counts the reported ranges that contain the position instead of stopping at the first, so a
  // cell named twice shows up as 2.
  const auto covers = [&](TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol) {
    int hits = 0;
    for (const auto& [s, ranges] : reports)
      for (const TsCellRange& r : ranges)
        hits += s == ASheet && r.Row1 <= ARow && ARow <= r.Row2 && r.Col1 <= ACol && ACol <= r.Col2;
    return hits;
  };
  // The edit has to come first, as the second pass undoes it. A1 goes from 1 to 21, so D8 goes
  // from 2 to 42 and back.
  for (const bool undo : {false, true}) {
    SCOPED_TRACE(undo ? "undo" : "edit");
    reports.clear();
    if (undo) {
      ASSERT_TRUE(book.Undo());
    } else {
      TsSheetEdit edit(*sheet, {{0, 0, 0, 0}}, ekCells, "Typing");
      sheet->WriteNumber(0, 0, 21);
    }
    EXPECT_EQ(sheet->ReadAsTextAt(7, 3), undo ? "2" : "42");
    EXPECT_EQ(covers(sheet, 0, 0), 1);
    EXPECT_EQ(covers(sheet, 7, 3), 1);
    EXPECT_EQ(covers(other, 4, 4), 1);
    // A1 and D8 must share a single report for the edited sheet; the other sheet is reported
    // separately.
    EXPECT_EQ(std::count_if(reports.begin(), reports.end(), [&](const auto& R) { return R.first == sheet; }),
              1);
  }
}

TEST_F(EditUndoFixture, AnEditReportsOnceAfterItsRecalculation) {
  book.SetOptions(book.Options() + TsWorkbookOptions{boAutoCalc});
  int reports = 0;
  double seen = 0;
  // The results changed on the other sheet come in a report of their own.
  book.OnEdited = [&](TsWorksheet* ASheet, const TsCellRangeArray&, TsEditKind) {
    if (ASheet != sheet) return;
    ++reports;
    seen = sheet->ReadAsNumberAt(2, 0);
  };
  {
    TsSheetEdit edit(*sheet, {{0, 0, 0, 0}}, ekCells, "Typing");
    {
      // Opened while the outer edit is still alive. It must join that edit, giving neither a
      // report nor a step of its own, although its cell lies outside the outer range.
      TsSheetEdit inner(*sheet, {{0, 1, 0, 1}}, ekCells, "inner");
      sheet->WriteNumber(0, 1, 5);
    }
    sheet->WriteNumber(0, 0, 3);
  }
  EXPECT_EQ(reports, 1);
  // A3 is A1*10, so reading 30 inside the callback proves that the recalculation for the new A1 of
  // 3 had finished before the report.
  EXPECT_DOUBLE_EQ(seen, 30);
  EXPECT_EQ(book.UndoStack().Count(), 1u);
  book.Undo();
  // The single undo also takes back the inner write, and it removes the cell altogether instead of
  // leaving an empty one.
  EXPECT_EQ(sheet->FindCell(0, 1), nullptr);
}

}  // namespace
}  // namespace celvane
