// Undo and redo in the main window: each command of the window's table, run on a small sheet,
// taken back by Undo to the sheet it found and done again by Redo; the order of steps, the captions,
// the modified mark, and the keys a user presses.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "app/smain.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"
#include "model/dozAddress.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/SheetPrint.h"

namespace celvane {
namespace {

using testing::PrintWorkbook;

// A window on a sheet "Sheet1" with numbers in A1:C5 (column A unsorted), a text, a formula reading
// A1:A5, a comment on B2, a link on C2, a row height and a column width of their own; a second sheet.
class MainWindowUndo : public testing::TWindowFixture {
 public:
  // Builds the sheet the tests share and answers the window's questions in code, so that no
  // command waits for a user.
  MainWindowUndo() {
    Open();
    form->AskQuestion = [](const std::string&) { return true; };
    // Differs from the "note" on B2, so a written comment can't be mistaken for the one already
    // there.
    form->EditComment = [](const std::string&, std::string& AText) {
      AText = "new note";
      return true;
    };
    // Answers without consulting the check it is given. "Added" is neither "Sheet1" nor "Sheet2",
    // so as a sheet name it clashes with none and is a real change.
    form->InputCheckedText = [](const std::string&, const std::string&, std::string& AText,
                                const TsTextCheck&) {
      AText = "Added";
      return true;
    };
    TsWorksheet* s = Sheet();
    // Out of order on purpose: a column already sorted would make an ascending sort change
    // nothing. Columns B and C rise from 10 and 20, so a descending sort of B1:C5 has work to do
    // as well.
    const double column[] = {4, 1, 5, 2, 3};
    for (uint32_t r = 0; r < 5; ++r) {
      s->WriteNumber(r, 0, column[r]);
      s->WriteNumber(r, 1, 10 + r);
      s->WriteNumber(r, 2, 20 + r);
    }
    s->WriteText(5, 0, "text");
    // In D1, beside the numbers: 4 + 1 + 5 + 2 + 3 gives 15. Commands that move or change A1:A5
    // therefore touch a formula too.
    s->WriteFormulaAt(0, 3, "SUM(A1:A5)");
    s->WriteCommentAt(1, 1, "note");
    s->WriteHyperlinkAt(1, 2, "https://example.org/");
    s->WriteRowHeight(2, 30, suPoints);
    s->WriteColWidth(1, 20, suChars);
    Book()->AddWorksheet("Sheet2");
    // The commands are meant for the filled sheet, whichever one is current after the second was
    // added.
    form->WorkbookSource()->SelectWorksheet(Book()->GetWorksheetByIndex(0));
    // Has to stay last, so that nothing done while filling the sheet is left as a step; the tests
    // count on Undo being disabled at the start.
    Book()->UndoStack().Clear();
  }

  TsWorkbook* Book() const { return form->WorkbookSource()->Workbook(); }
  // The caption is brought up to date by UpdateActions, so it is read only after that call.
  QString UndoText() {
    form->UpdateActions();
    return form->Action("AcUndo")->text();
  }
  bool Enabled(const char* AName) {
    form->UpdateActions();
    return form->Action(AName)->isEnabled();
  }
};

// One row of the command table: what to select, which action to run and what its step must be
// called.
struct TCommandCase {
  // Serves as the test's name too, so an action listed twice needs something added to it, as the
  // name generator below does for AcMoveOrCopySheet.
  const char* Action;
  // In the order Row1, Col1, Row2, Col2: {6, 1, 6, 1} is the single cell B7.
  TsCellRange Selection;
  // The step's name in "Undo <name>".
  const char* Step;
  // Run before the print of the sheet as it was: a dialog's answer, a copy to paste.
  std::function<void(MainWindowUndo&)> Setup;
};

// Rows and columns from 0, as the model counts them.
const TCommandCase kCommands[] = {
    {"AcFontBold", {1, 1, 2, 2}, "Bold", nullptr},
    {"AcHorAlignCenter", {0, 0, 5, 0}, "Horizontally centered text", nullptr},
    {"AcNumFormatPercentage", {1, 1, 2, 2}, "Percent", nullptr},
    {"AcIncDecimals", {0, 1, 4, 1}, "More decimals", nullptr},
    {"AcBorderAll", {1, 1, 3, 2}, "Borders", nullptr},
    {"AcBorderNone",
     {1, 1, 2, 2},
     "Borders",
     [](MainWindowUndo& t) {
       // Draws borders on A1:D4 first, so that removing them from B2:C3 changes something. Both
       // steps are called "Borders"; here only the print tells whether the right one was undone.
       t.Select(0, 0, 3, 3);
       t.Run("AcBorderAll");
     }},
    {"AcWordWrap", {5, 0, 5, 0}, "Word-wrap", nullptr},
    {"AcTextRot90CW", {0, 0, 0, 2}, "90° clockwise", nullptr},
    {"AcMergeCells", {0, 1, 1, 2}, "Merge/unmerge", nullptr},
    {"AcClearFormat",
     {1, 1, 2, 2},
     "Clear format",
     [](MainWindowUndo& t) {
       // Gives the cells a format that the command can clear.
       t.Select(1, 1, 2, 2);
       t.Run("AcFontItalic");
     }},
    {"AcCommentNew", {3, 1, 3, 1}, "New comment", nullptr},
    {"AcCommentDelete", {1, 1, 1, 1}, "Delete comment", nullptr},
    {"AcHyperlinkDelete", {1, 2, 1, 2}, "Delete hyperlink", nullptr},
    {"AcRowAdd", {1, 0, 2, 0}, "Insert rows", nullptr},
    {"AcRowDelete", {1, 0, 2, 0}, "Delete rows", nullptr},
    {"AcColAdd", {0, 1, 0, 1}, "Insert columns", nullptr},
    {"AcColDelete", {0, 0, 0, 1}, "Delete columns", nullptr},
    {"AcHideRows", {1, 0, 3, 0}, "Hide or show", nullptr},
    {"AcHideCols", {0, 2, 0, 2}, "Hide or show", nullptr},
    {"AcFrozenRows", {2, 0, 2, 0}, "Freeze panes", nullptr},
    {"AcFrozenCols", {0, 2, 0, 2}, "Freeze panes", nullptr},
    {"AcAddPageBreakRow", {3, 0, 3, 0}, "Add page break", nullptr},
    {"AcSortColAsc", {0, 0, 0, 0}, "Sort", nullptr},
    {"AcSort",
     {0, 0, 4, 2},
     "Sort",
     [](MainWindowUndo& t) {
       // Keeps the sort keys the command proposes and only turns the first around; the command has
       // to offer at least one key.
       t.form->Dialogs.Sort = [](TsWorksheetGrid*, TsSortParams& AParams) {
         AParams.Keys[0].Options = {skoDescending};
         return true;
       };
     }},
    {"AcRowHeight",
     {0, 0, 2, 0},
     "Row height",
     [](MainWindowUndo& t) {
       // Row 3 has its own height of 30 points while rows 1 and 2 have none set, so Undo has to
       // bring back both kinds.
       t.form->Dialogs.RowHeight = [](const std::string&, TsWorkbook*, float& AHeight, TsSizeUnits& AUnits,
                                      TsRowHeightType& AType) {
         AHeight = 50;
         AUnits = suPoints;
         AType = rhtCustom;
         return true;
       };
     }},
    {"AcColWidth",
     {0, 1, 0, 2},
     "Column width",
     [](MainWindowUndo& t) {
       // Column B was set to 20 characters and column C was not; Undo has to tell them apart.
       t.form->Dialogs.ColWidth = [](const std::string&, TsWorkbook*, float& AWidth, TsSizeUnits& AUnits,
                                     TsColWidthtype& AType) {
         AWidth = 3;
         AUnits = suChars;
         AType = cwtCustom;
         return true;
       };
     }},
    {"AcCutToClipboard", {0, 1, 2, 2}, "Cut", nullptr},
    {"AcPasteAllFromClipboard",
     {6, 3, 6, 3},
     "Paste",
     [](MainWindowUndo& t) {
       // A1:D3 takes in the formula, the comment and the link. The copy comes first because the
       // test then moves the selection to D7, where the paste goes.
       t.Select(0, 0, 2, 3);
       t.Run("AcCopyToClipboard");
     }},
    {"AcPasteFormatFromClipboard",
     {0, 0, 4, 0},
     "Paste",
     [](MainWindowUndo& t) {
       // B2 is made bold before it is copied, so that its format differs from that of A1:A5, which
       // receives it.
       t.Select(1, 1, 1, 1);
       t.Run("AcFontBold");
       t.Run("AcCopyToClipboard");
     }},
    {"AcFilePageSetup",
     {0, 0, 0, 0},
     "Page setup",
     [](MainWindowUndo& t) {
       // Adds to the margin found instead of setting a fixed one, so the value changes whatever
       // the default is.
       t.form->Dialogs.PageSetup = [](TsWorksheet*, TsPageLayout& ALayout) {
         ALayout.SetOrientation(spoLandscape);
         ALayout.SetLeftMargin(ALayout.LeftMargin() + 10);
         return true;
       };
     }},
    {"AcAddWorksheet", {0, 0, 0, 0}, "Add sheet", nullptr},
    {"AcDeleteWorksheet", {0, 0, 0, 0}, "Delete sheet", nullptr},
    {"acRenameWorksheet", {0, 0, 0, 0}, "Rename sheet", nullptr},
    {"AcFillDown", {0, 0, 4, 1}, "Fill", nullptr},
    {"AcFillRight", {1, 0, 1, 2}, "Fill", nullptr},
    {"AcFillUp", {0, 0, 3, 0}, "Fill", nullptr},
    {"AcFillLeft", {2, 0, 2, 2}, "Fill", nullptr},
    {"AcFillSeries",
     {0, 1, 4, 1},
     "Fill",
     [](MainWindowUndo& t) {
       // B1:B5 holds 10 to 14, already a series with step 1. Another step is needed for the fill
       // to change the sheet.
       t.form->Dialogs.FillSeries = [](TsSeriesParams& AParams, TsFillDirection&) {
         AParams.Step = 5;
         return true;
       };
     }},
    {"AcClearContents", {0, 0, 2, 2}, "Delete", nullptr},
    {"AcSortAscending", {0, 0, 4, 2}, "Sort", nullptr},
    {"AcSortDescending", {0, 1, 4, 2}, "Sort", nullptr},
    {"AcRowInsertBelow", {1, 0, 2, 0}, "Insert rows", nullptr},
    {"AcColInsertRight", {0, 1, 0, 1}, "Insert columns", nullptr},
    {"AcInsertDate", {6, 1, 6, 1}, "Typing in B7", nullptr},
    {"AcColOptimalWidth",
     {0, 0, 0, 0},
     "Column width",
     [](MainWindowUndo& t) { t.Sheet()->WriteText(7, 0, "a text much wider than the column"); }},
    {"AcMoveOrCopySheet",
     {0, 0, 0, 0},
     "Move sheet",
     [](MainWindowUndo& t) {
       // One past the last name means the end: with two sheets ABefore becomes 2, and the first
       // sheet moves behind the second. The copy flag is left as it came.
       t.form->Dialogs.MoveSheet = [](const std::vector<std::string>& ANames, int32_t& ABefore, bool&) {
         ABefore = int32_t(ANames.size());
         return true;
       };
     }},
    {"AcMoveOrCopySheet",
     {0, 0, 0, 0},
     "Copy sheet",
     [](MainWindowUndo& t) {
       // The same action with the copy flag set makes another step, "Copy sheet", put before the
       // first sheet.
       t.form->Dialogs.MoveSheet = [](const std::vector<std::string>&, int32_t& ABefore, bool& ACopy) {
         ABefore = 0;
         ACopy = true;
         return true;
       };
     }},
    {"AcTabColor",
     {0, 0, 0, 0},
     "Tab colour",
     [](MainWindowUndo& t) {
       t.form->ChooseColor = [](TsColor& AColor) {
         AColor = 0x0000FF;
         return true;
       };
     }},
};

// Adds only the parameter to the fixture. The Setup functions take the base class, so the table
// can be written before this class exists.
class MainWindowUndoCommand : public MainWindowUndo, public ::testing::WithParamInterface<TCommandCase> {};

// Print, run the command, Undo: the print from before; Redo: the print from after.
TEST_P(MainWindowUndoCommand, UndoRestoresTheSheetAndRedoDoesTheCommandAgain) {
  const TCommandCase& c = GetParam();
  // Runs before the selection is made, because several setups select cells of their own.
  if (c.Setup) c.Setup(*this);
  Select(c.Selection.Row1, c.Selection.Col1, c.Selection.Row2, c.Selection.Col2);
  // Formula results are settled before the first print; otherwise a later recalculation could show
  // up as a difference that Undo failed to remove.
  Book()->CalcFormulas();
  const std::string before = PrintWorkbook(*Book());
  // A setup may leave steps of its own, as the italic one of AcClearFormat, so after Undo the top
  // step must be this one again, not necessarily none.
  const std::string stepsBefore = Book()->UndoStack().UndoName();
  Run(c.Action);
  const std::string after = PrintWorkbook(*Book());
  // Without a change the comparisons after Undo and Redo would pass for a command that does
  // nothing.
  ASSERT_NE(before, after) << "the command changed nothing";
  const std::string step = Book()->UndoStack().UndoName();
  EXPECT_EQ(c.Step, step);
  EXPECT_EQ(QString::fromStdString("Undo " + step), UndoText());

  Run("AcUndo");
  EXPECT_EQ(before, PrintWorkbook(*Book()));
  EXPECT_EQ(stepsBefore, Book()->UndoStack().UndoName());
  EXPECT_EQ(QString::fromStdString("Redo " + step), form->Action("AcRedo")->text());
  Run("AcRedo");
  EXPECT_EQ(after, PrintWorkbook(*Book()));
  // A second Undo shows that Redo left a step that can itself be taken back in full.
  Run("AcUndo");
  EXPECT_EQ(before, PrintWorkbook(*Book()));
}

// A command that makes different steps by its dialog's answer appears once per step.
INSTANTIATE_TEST_SUITE_P(Commands, MainWindowUndoCommand, ::testing::ValuesIn(kCommands),
                         [](const auto& AInfo) {
                           // Test names must be unique and free of spaces. The two rows of
                           // AcMoveOrCopySheet get the letters of their step: "Move sheet" gives
                           // AcMoveOrCopySheetMovesheet.
                           std::string name = AInfo.param.Action;
                           if (name == "AcMoveOrCopySheet")
                             for (const char* c = AInfo.param.Step; *c; ++c)
                               if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

TEST_F(MainWindowUndo, TwoStepsGoBackInOrderAndANewCommandDropsTheRedoStep) {
  EXPECT_FALSE(Enabled("AcUndo"));
  // With an empty stack the caption is the bare word, with no step name after it.
  EXPECT_EQ("Undo", UndoText());
  Select(1, 1, 1, 1);
  const std::string start = PrintWorkbook(*Book());
  Run("AcFontBold");
  const std::string bold = PrintWorkbook(*Book());
  Run("AcNumFormatPercentage");
  Run("AcUndo");
  EXPECT_EQ(bold, PrintWorkbook(*Book()));
  Run("AcUndo");
  EXPECT_EQ(start, PrintWorkbook(*Book()));
  EXPECT_FALSE(Enabled("AcUndo"));
  // One Redo brings back bold only; the percent step still waits, until the italic command drops
  // it.
  Run("AcRedo");
  EXPECT_EQ(bold, PrintWorkbook(*Book()));
  EXPECT_TRUE(Enabled("AcRedo"));
  Run("AcFontItalic");
  EXPECT_FALSE(Enabled("AcRedo")) << "the percent step is gone";
  EXPECT_EQ("Undo Italic", UndoText());
}

// The title's mark follows the stack: back to the last save, nothing is unsaved.
TEST_F(MainWindowUndo, TheModifiedMarkClearsWhenUndoReachesTheLastSave) {
  Select(1, 1, 1, 1);
  // Saved through the workbook source and not by a window command, hence the UpdateActions call
  // before the mark is read.
  form->WorkbookSource()->SaveToSpreadsheetFile(dir.File("saved.xlsx"), TsSpreadFormatID(sfOOXML), true);
  form->UpdateActions();
  EXPECT_FALSE(form->isWindowModified());
  Run("AcFontBold");
  EXPECT_TRUE(form->isWindowModified());
  Run("AcUndo");
  EXPECT_FALSE(form->isWindowModified());
  Run("AcRedo");
  EXPECT_TRUE(form->isWindowModified());
  Run("AcUndo");
  // Saves while the bold step is waiting to be redone. Saving must keep that step, and redoing it
  // must lead away from the saved state.
  form->WorkbookSource()->SaveToSpreadsheetFile(dir.File("saved.xlsx"), TsSpreadFormatID(sfOOXML), true);
  Run("AcRedo");
  EXPECT_TRUE(form->isWindowModified()) << "the save was before the bold step";
}

// The step's sheet comes back with the selection the command ran on.
TEST_F(MainWindowUndo, UndoShowsTheSheetAndSelectionOfTheStep) {
  Select(1, 1, 2, 2);
  Run("AcFontBold");
  // Leaves both the sheet and the selection of the step, so that Undo has to restore the two
  // together.
  form->WorkbookSource()->SelectWorksheet(Book()->GetWorksheetByIndex(1));
  Select(4, 4, 4, 4);
  Run("AcUndo");
  EXPECT_EQ("Sheet1", Sheet()->Name());
  const TGridRect sel = Grid()->Selection();
  // The grid counts its header row and column, so its numbers are one higher than the model's:
  // B2:C3, rows and columns 1 to 2 in the model, is 2 to 3 here.
  EXPECT_EQ(2, sel.Left);
  EXPECT_EQ(2, sel.Top);
  EXPECT_EQ(3, sel.Right);
  EXPECT_EQ(3, sel.Bottom);
}

// ---------------------------------------------------------------- keys

class MainWindowUndoKeys : public MainWindowUndo {
 public:
  // Keys need a shown window with the focus on the grid; the events are processed so that this has
  // taken effect before the first key.
  MainWindowUndoKeys() {
    Show(1000, 700);
    form->activateWindow();
    Grid()->setFocus();
    QApplication::processEvents();
  }
  // A key to the grid, or to its editor while that is open.
  void Key(int AKey, Qt::KeyboardModifiers AModifiers = {}) {
    QTest::keyClick(Target(), Qt::Key(AKey), AModifiers);
    QApplication::processEvents();
  }
  void Type(const QString& AText) {
    // The target is looked up again for each character: in "77" the first key goes to the grid and
    // opens the editor, the second has to reach that editor.
    for (const QChar c : AText) QTest::keyClicks(Target(), QString(c));
  }
  QWidget* Target() const {
    // The editor can exist while hidden, so being visible decides, not the pointer alone.
    QWidget* editor = Grid()->Editor();
    return editor && editor->isVisible() ? editor : Grid();
  }
};

TEST_F(MainWindowUndoKeys, CtrlZTakesBackTypingAndDeleteAndCtrlYOrCtrlShiftZDoesThemAgain) {
  Select(2, 1, 2, 1);
  const std::string start = PrintWorkbook(*Book());
  Type("77");
  Key(Qt::Key_Return);
  EXPECT_EQ(77, Sheet()->ReadAsNumberAt(2, 1));
  EXPECT_EQ("Undo Typing in B3", UndoText());
  Select(0, 0, 1, 2);
  Key(Qt::Key_Delete);
  EXPECT_EQ("", Sheet()->ReadAsTextAt(0, 0));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(4, Sheet()->ReadAsNumberAt(0, 0));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(start, PrintWorkbook(*Book()));
  // Each redo key takes one step, in the order they were first done: Ctrl+Y writes 77 again,
  // Ctrl+Shift+Z then empties A1:C2.
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(77, Sheet()->ReadAsNumberAt(2, 1));
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ("", Sheet()->ReadAsTextAt(0, 0));
}

// In the cell editor Ctrl+Z takes back the editor's text, not the sheet's last step.
TEST_F(MainWindowUndoKeys, CtrlZInTheCellEditorUndoesItsText) {
  Select(1, 1, 1, 1);
  // Puts a step on the sheet's stack that a misdirected Ctrl+Z would take back; the last check
  // finds B2 still bold.
  Run("AcFontBold");
  Select(3, 0, 3, 0);
  Type("ab");
  ASSERT_TRUE(Grid()->EditorMode());
  ASSERT_EQ("ab", Grid()->EditorText());
  Key(Qt::Key_Z, Qt::ControlModifier);
  // Asks only that the text changed, since how much of it one Ctrl+Z removes is the editor's
  // affair.
  EXPECT_NE("ab", Grid()->EditorText());
  EXPECT_TRUE(Grid()->EditorMode());
  EXPECT_TRUE(Sheet()->ReadCellFont(Sheet()->FindCell(1, 1))->Style.Contains(fssBold));
}

// Shift+Space selects the rows and Ctrl+Space the columns of the selection; neither types a space.
TEST_F(MainWindowUndoKeys, ShiftSpaceAndCtrlSpaceSelectRowsAndColumnsAndWriteNothing) {
  const std::string start = PrintWorkbook(*Book());
  Select(1, 1, 2, 2);
  Key(Qt::Key_Space, Qt::ShiftModifier);
  TGridRect sel = Grid()->Selection();
  EXPECT_TRUE(sel.AllCols);
  EXPECT_EQ(2, sel.Top);
  EXPECT_EQ(3, sel.Bottom);
  Select(1, 1, 2, 2);
  Key(Qt::Key_Space, Qt::ControlModifier);
  sel = Grid()->Selection();
  EXPECT_TRUE(sel.AllRows);
  EXPECT_EQ(2, sel.Left);
  EXPECT_EQ(3, sel.Right);
  EXPECT_EQ(start, PrintWorkbook(*Book()));
  // The print alone would miss a step that wrote back the same contents.
  EXPECT_FALSE(Book()->UndoStack().CanUndo());
  EXPECT_EQ(Grid(), QApplication::focusWidget()) << "no editor opened";
}

}  // namespace
}  // namespace celvane
