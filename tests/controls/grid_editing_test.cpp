/*
 * Drives a worksheet grid with synthetic keys and clicks and checks what reaches the sheet. Input
 * goes to the open cell editor or, while none is open, to the grid, which opens one on the first
 * typed character. Return, Tab, a click elsewhere or a loss of focus ends the edit by writing the
 * text, whereas a formula that does not parse raises OnError and keeps the editor open. Sheet
 * calls and SelectCell take a zero-based row, then column; grid calls take column, then row, with
 * the headers at 0, so A1 is (0, 0) for the sheet and (1, 1) for the grid.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "controls/roDadovediradCtrls.h"
#include "model/dozAddress.h"
#include "tests/controls/GridFixture.h"
#include "tests/controls/RecordingListener.h"

namespace celvane {
namespace {

using testing::TGridFixture;

// Collects the source's error messages, so that a test can count how often an entry was refused as
// well as see where the grid ended up.
struct EditingTest : ::testing::Test {
  TGridFixture f;
  std::vector<std::string> errors;
  void SetUp() override {
    f.source.OnError = [this](TsWorkbookSource*, const std::string& AMsg) { errors.push_back(AMsg); };
    f.grid.setFocus();
  }
  // Null while the multi-line editor is in use, because that one is a QPlainTextEdit; tests that
  // switch the line mode cast Editor() themselves.
  QLineEdit* Line() { return qobject_cast<QLineEdit*>(f.grid.Editor()); }
  // Types into the grid; the first character opens the editor.
  void Type(const QString& AText) {
    for (QChar c : AText) {
      // The target is looked up again for each character: the first one goes to the grid and opens
      // the editor, and the rest must go to that editor.
      QWidget* target = f.grid.EditorMode() ? f.grid.Editor() : static_cast<QWidget*>(&f.grid);
      QTest::keyClicks(target, QString(c));
    }
  }
  void Key(Qt::Key AKey, Qt::KeyboardModifiers AMods = {}) {
    QWidget* target = f.grid.EditorMode() ? f.grid.Editor() : static_cast<QWidget*>(&f.grid);
    QTest::keyClick(target, AKey, AMods);
  }
  // Takes grid coordinates, so Click(3, 3) hits C3, which the sheet knows as (2, 2).
  void Click(int32_t ACol, int32_t ARow, Qt::KeyboardModifiers AMods = {}) {
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, AMods, f.grid.CellRect(ACol, ARow).center());
  }
};

// Return writes A1 and moves from grid row 1 to 2, so "hello" lands in A2, sheet cell (1, 0). Tab
// writes too, but moves right, to grid column 2.
TEST_F(EditingTest, TypingWritesValuesAndMovesDown) {
  f.source.SelectCell(0, 0);
  Type("12.5");
  ASSERT_TRUE(f.grid.EditorMode());
  Key(Qt::Key_Return);
  EXPECT_FALSE(f.grid.EditorMode());
  const TCell* cell = f.Sheet()->FindCell(0, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->ContentType, cctNumber);
  EXPECT_EQ(cell->NumberValue, 12.5);
  EXPECT_EQ(f.grid.Row(), 2);
  Type("hello");
  Key(Qt::Key_Tab);
  EXPECT_EQ(f.Sheet()->ReadAsTextAt(1, 0), "hello");
  EXPECT_EQ(f.grid.Col(), 2);
}

// Three attempts to leave give three errors: Return, Return again, and the click. Sheet row 4 is
// grid row 5, and the grid has to stay there throughout. The sheet must not even hold an empty
// cell at (4, 0) afterwards.
TEST_F(EditingTest, ABrokenFormulaKeepsTheEditorOpen) {
  f.source.SelectCell(4, 0);
  Type("=SUM(A1:A3");
  Key(Qt::Key_Return);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(f.grid.EditorMode());
  EXPECT_EQ(f.grid.Row(), 5);
  EXPECT_EQ(Line()->text(), "=SUM(A1:A3");
  Key(Qt::Key_Return);
  EXPECT_EQ(f.grid.Row(), 5);
  Click(3, 3);  // a click elsewhere is refused as well
  EXPECT_EQ(f.grid.Row(), 5);
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_EQ(f.Sheet()->FindCell(4, 0), nullptr);
}

// Uses a real window with a second widget, since the edit is ended here by a change of focus and
// not by a key. The refused text has to get the focus back with its caret where it was, so that
// the user can go on typing in the middle of the formula.
TEST(GridEditing, LeavingWithABrokenFormulaTakesTheFocusBackWithTheCaret) {
  TsWorkbookSource source;
  std::vector<std::string> errors;
  source.OnError = [&](TsWorkbookSource*, const std::string& AMsg) { errors.push_back(AMsg); };
  QWidget window;
  window.resize(600, 300);
  auto* grid = new TsWorksheetGrid(&window);
  grid->setGeometry(0, 0, 600, 250);
  auto* other = new QLineEdit(&window);
  other->setGeometry(0, 260, 100, 20);
  grid->SetWorkbookSource(&source);
  window.show();
  window.activateWindow();
  // Widgets report hasFocus() only inside the active window, so the focus checks below mean
  // nothing until the window has been activated.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  grid->setFocus();
  source.SelectCell(0, 0);
  QTest::keyClicks(grid, "=");
  ASSERT_TRUE(grid->EditorMode());
  QTest::keyClicks(grid->Editor(), "SUM(A1:A3");
  QTest::keyClick(grid->Editor(), Qt::Key_Left);
  const int32_t caret = grid->EditorCaret();
  // "=SUM(A1:A3" has 10 characters and leaves the caret at 10; one step left makes it 9, just
  // before the 3.
  ASSERT_EQ(caret, 9);
  other->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(grid->EditorMode());
  EXPECT_TRUE(grid->Editor()->hasFocus());
  EXPECT_EQ(grid->EditorCaret(), caret);
  // Typing goes on where it stopped; once the formula parses, leaving writes it.
  QTest::keyClicks(grid->Editor(), "1");
  EXPECT_EQ(qobject_cast<QLineEdit*>(grid->Editor())->text(), "=SUM(A1:A13");
  // The caret stands between the 1 and the 3 of A13, so it must go to the end before the closing
  // bracket is typed.
  QTest::keyClick(grid->Editor(), Qt::Key_End);
  QTest::keyClicks(grid->Editor(), ")");
  other->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(source.Worksheet()->ReadFormula(source.Worksheet()->FindCell(0, 0)), "SUM(A1:A13)");
  // Detaches the grid while the source and the grid both still exist; the grid itself is deleted
  // later, by its parent window.
  grid->SetWorkbookSource(nullptr);
}

// A message box takes the focus while it is open and runs its own event loop;
// the editor must not check the refused text again meanwhile.
TEST(GridEditing, ARefusedFormulaIsReportedOnceWhileTheBoxHoldsTheFocus) {
  TsWorkbookSource source;
  QWidget window;
  window.resize(600, 300);
  auto* grid = new TsWorksheetGrid(&window);
  grid->setGeometry(0, 0, 600, 250);
  auto* box = new QLineEdit(&window);
  box->setGeometry(0, 260, 100, 20);
  std::vector<std::string> errors;
  // Plays the part of a modal message box: it takes the focus, lets events run, then hands the
  // focus back. That makes the editor lose the focus while the error from Return is still being
  // reported. If this loss triggered another check, the handler would be entered again and errors
  // would hold more than one message.
  source.OnError = [&](TsWorkbookSource*, const std::string& AMsg) {
    errors.push_back(AMsg);
    QWidget* before = QApplication::focusWidget();
    box->setFocus();
    QApplication::processEvents();
    if (before) before->setFocus();
    QApplication::processEvents();
  };
  grid->SetWorkbookSource(&source);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  grid->setFocus();
  source.SelectCell(0, 0);
  QTest::keyClicks(grid, "=");
  QTest::keyClicks(grid->Editor(), "SUM(A1:A3");
  QTest::keyClick(grid->Editor(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_TRUE(grid->EditorMode());
  EXPECT_TRUE(grid->Editor()->hasFocus());
  grid->SetWorkbookSource(nullptr);
}

// The click does two things in one go: it ends the edit in A1 and makes C3 the current cell.
// Automatic calculation has to be on for the result "2" to be there right after the write.
TEST_F(EditingTest, AFormulaIsWrittenWhenAnotherCellIsClicked) {
  f.grid.SetAutoCalc(true);
  f.source.SelectCell(0, 0);
  Type("=1+1");
  Click(3, 3);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(f.Sheet()->ReadFormula(f.Sheet()->FindCell(0, 0)), "1+1");
  EXPECT_EQ(f.Sheet()->ReadAsTextAt(0, 0), "2");
  EXPECT_EQ(f.grid.Col(), 3);
}

TEST_F(EditingTest, TheMultiLineEditorHoldsItsTextWithoutAScrollBar) {
  f.grid.SetEditorLineMode(elmMultiLine);
  f.source.Workbook()->SetDefaultFont("DejaVu Sans", 12);
  // The larger default font changes the cell sizes, so the grid is settled before the editor is
  // opened and measured against its cell.
  f.Settle();
  f.source.SelectCell(0, 0);
  Type("Hgjy");
  auto* memo = qobject_cast<QPlainTextEdit*>(f.grid.Editor());
  ASSERT_NE(memo, nullptr);
  QApplication::processEvents();
  const int line = QFontMetrics(memo->font()).lineSpacing();
  EXPECT_FALSE(memo->verticalScrollBar()->isVisible());
  // One line of text needs its line spacing plus the document margin above and below it; a lower
  // viewport would call for a scroll bar.
  EXPECT_GE(memo->viewport()->height(), line + 2 * int(memo->document()->documentMargin()));
  EXPECT_GE(memo->height(), f.grid.CellRect(1, 1).height() - 2);
  // A line break typed into it makes it grow over the row below.
  QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
  Type("second");
  QApplication::processEvents();
  EXPECT_GE(memo->viewport()->height(), 2 * line);
  EXPECT_FALSE(memo->verticalScrollBar()->isVisible());
  Key(Qt::Key_Escape);
}

// Ctrl with an arrow runs to the end of the current block of filled cells, or across a gap to the
// next filled cell, or to the edge of the sheet when nothing more follows. Column A is filled in
// rows 0 to 4 and 10 to 12, so Down goes from 0 to 4, from 4 to 10, and from 12 to MaxSheetRow.
// Ctrl+End goes to the last used row and column together, here (12, 7), although that cell itself
// is empty.
TEST_F(EditingTest, CtrlKeysGoToTheEdgesOfTheData) {
  TsWorksheet* sheet = f.Sheet();
  for (uint32_t r : {0u, 1u, 2u, 3u, 4u, 10u, 11u, 12u}) sheet->WriteNumber(r, 0, r);
  for (uint32_t c : {1u, 2u, 3u, 7u}) sheet->WriteNumber(0, c, c);
  sheet->GetCell(6, 0);  // a cell without content counts as empty
  f.Settle();
  // All four numbers are sheet coordinates, zero-based and row first, as SelectCell and the active
  // cell use them.
  const struct {
    uint32_t Row, Col;
    Qt::Key Key;
    uint32_t ToRow, ToCol;
  } cases[] = {
      {0, 0, Qt::Key_Down, 4, 0},  {4, 0, Qt::Key_Down, 10, 0}, {12, 0, Qt::Key_Down, MaxSheetRow, 0},
      {12, 0, Qt::Key_Up, 10, 0},  {7, 0, Qt::Key_Up, 4, 0},    {2, 0, Qt::Key_Up, 0, 0},
      {0, 0, Qt::Key_Right, 0, 3}, {0, 3, Qt::Key_Right, 0, 7}, {0, 7, Qt::Key_Left, 0, 3},
      {5, 5, Qt::Key_Left, 5, 0},  {3, 2, Qt::Key_End, 12, 7},  {0, 0, Qt::Key_Home, 0, 0},
  };
  for (const auto& c : cases) {
    f.source.SelectCell(c.Row, c.Col);
    Key(c.Key, Qt::ControlModifier);
    EXPECT_EQ(sheet->ActiveCellRow(), c.ToRow) << c.Row << "," << c.Col << " key " << c.Key;
    EXPECT_EQ(sheet->ActiveCellCol(), c.ToCol) << c.Row << "," << c.Col << " key " << c.Key;
  }
  // With Shift the selection grows to the edge.
  f.source.SelectCell(0, 0);
  Key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
  const TsCellRangeArray selection = sheet->GetSelection();
  ASSERT_EQ(selection.size(), 1u);
  EXPECT_EQ(selection[0].Row1, 0u);
  EXPECT_EQ(selection[0].Row2, 4u);
  EXPECT_EQ(selection[0].Col2, 0u);
}

// An editor opened by typing gives the arrows back to the grid once the caret can go no further.
// After "ab" the caret is at 2: Left makes it 1, Right makes it 2 again, and the next Right writes
// the cell and moves from grid column 2 to 3. At the start of "cd", Left does the same in the
// other direction.
TEST_F(EditingTest, ArrowsLeaveATypedCellAtTheEndsOfItsText) {
  f.source.SelectCell(0, 1);
  Type("ab");
  Key(Qt::Key_Left);  // the caret moves inside the text
  ASSERT_TRUE(f.grid.EditorMode());
  EXPECT_EQ(f.grid.EditorCaret(), 1);
  Key(Qt::Key_Right);
  ASSERT_TRUE(f.grid.EditorMode());
  Key(Qt::Key_Right);  // at the end: written, and the next cell is active
  EXPECT_FALSE(f.grid.EditorMode());
  EXPECT_EQ(f.Sheet()->ReadAsTextAt(0, 1), "ab");
  EXPECT_EQ(f.grid.Col(), 3);
  Type("cd");
  Key(Qt::Key_Home);
  Key(Qt::Key_Left);
  EXPECT_EQ(f.Sheet()->ReadAsTextAt(0, 2), "cd");
  EXPECT_EQ(f.grid.Col(), 2);
  // Opened to change the text (F2), the arrows only move the caret.
  Key(Qt::Key_F2);
  Key(Qt::Key_Right);
  EXPECT_TRUE(f.grid.EditorMode());
  EXPECT_EQ(f.grid.Col(), 2);
  Key(Qt::Key_Escape);
  // A formula that does not parse keeps the editor where it is.
  Type("=SUM(");
  Key(Qt::Key_Right);
  EXPECT_TRUE(f.grid.EditorMode());
  EXPECT_EQ(f.grid.Col(), 2);
  EXPECT_EQ(errors.size(), 1u);
}

// F2 offers the content in a form that can be typed back: a formula with its equals sign, 0.5 as a
// time alone, and 45000.25 as a date with a time. The expected dates are built with the workbook's
// own format settings, so they do not depend on one fixed notation.
TEST_F(EditingTest, F2ShowsTheRawContent) {
  TsWorksheet* sheet = f.Sheet();
  sheet->WriteNumber(0, 0, 2);
  sheet->WriteFormulaAt(0, 1, "SUM(A1,3)");
  sheet->WriteDateTime(0, 2, 0.5);
  sheet->WriteDateTime(0, 3, 45000.25);
  const TFormatSettings& fs = f.source.Workbook()->FormatSettings();
  const struct {
    uint32_t Col;
    std::string Text;
  } cases[] = {{1, "=" + sheet->ReadFormulaAsString(sheet->FindCell(0, 1), true)},
               {2, FormatDateTime("tt", 0.5, fs)},
               {3, FormatDateTime("c", 45000.25, fs)}};
  for (const auto& c : cases) {
    f.source.SelectCell(0, c.Col);
    Key(Qt::Key_F2);
    ASSERT_TRUE(f.grid.EditorMode());
    EXPECT_EQ(Line()->text().toStdString(), c.Text);
    // Escape closes the editor without writing, so the next SelectCell starts from a grid that is
    // not editing.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(f.grid.EditorMode());
  }
  // The loop compares with a string computed from the sheet; this line pins down its actual
  // spelling, list separator included.
  EXPECT_EQ(cases[0].Text, "=SUM(A1,3)");
  EXPECT_TRUE(f.grid.RawEditMode());
}

// "007" is stored as text but looks like a number. Writing it back as if it had just been typed
// could change its type, so an unchanged text must cause no cell notice at all.
TEST_F(EditingTest, ConfirmingAnUnchangedTextWritesNothing) {
  f.Sheet()->WriteTextAt(0, 0, "007");
  f.source.SelectCell(0, 0);
  testing::TRecordingListener listener;
  // Added after the cell is filled and selected, so that the notices of the preparation are not
  // recorded.
  f.source.AddListener(&listener);
  Key(Qt::Key_F2);
  Key(Qt::Key_Return);
  bool cellChanged = false;
  for (const auto& n : listener.Notices) cellChanged |= n.Items.Contains(niCell);
  EXPECT_FALSE(cellChanged);
  EXPECT_EQ(f.Sheet()->FindCell(0, 0)->ContentType, cctUTF8String);
  // The listener is local to the test and ends before the fixture's source, which must not keep a
  // pointer to it.
  f.source.RemoveListener(&listener);
}

// Delete empties the content but keeps the cell with its background colour, while Ctrl+Delete
// takes the cell out of the sheet, so FindCell returns null.
TEST_F(EditingTest, DeleteErasesAndCtrlDeleteRemoves) {
  TsWorksheet* sheet = f.Sheet();
  const PCell a = sheet->WriteNumber(0, 0, 1);
  sheet->WriteBackgroundColor(a, 0x00FF00);
  sheet->WriteNumber(0, 1, 2);
  f.source.SelectCell(0, 0);
  sheet->SetSelection({{0, 0, 0, 0}});
  Key(Qt::Key_Delete);
  ASSERT_NE(sheet->FindCell(0, 0), nullptr);
  EXPECT_EQ(sheet->FindCell(0, 0)->ContentType, cctEmpty);
  EXPECT_EQ(sheet->ReadBackgroundColor(sheet->FindCell(0, 0)), 0x00FF00u);
  f.source.SelectCell(0, 1);
  sheet->SetSelection({{0, 1, 0, 1}});
  Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(sheet->FindCell(0, 1), nullptr);
}

// Cells count as locked unless told otherwise: (2, 2) becomes read-only through Protect alone,
// without a lock being written to it.
TEST_F(EditingTest, LockedCellsOfAProtectedSheetStayUntouched) {
  TsWorksheet* sheet = f.Sheet();
  sheet->WriteNumber(2, 2, 5);
  sheet->Protect(true);
  f.source.SelectCell(2, 2);
  EXPECT_TRUE(f.grid.ActiveCellLocked());
  Type("9");
  EXPECT_FALSE(f.grid.EditorMode());
  Key(Qt::Key_Delete);
  EXPECT_EQ(sheet->ReadAsNumberAt(2, 2), 5.0);
  // An unlocked cell takes input, and Delete on a selection with a locked cell changes nothing.
  sheet->WriteCellProtection(sheet->GetCell(3, 3), {});
  f.source.SelectCell(3, 3);
  Type("7");
  Key(Qt::Key_Return);
  EXPECT_EQ(sheet->ReadAsNumberAt(3, 3), 7.0);
  f.source.SelectCell(3, 3);
  // The active cell (3, 3) is unlocked, but the block also covers the locked (2, 2). The deletion
  // is refused as a whole, so the 7 stays as well.
  sheet->SetSelection({{2, 2, 3, 3}});
  Key(Qt::Key_Delete);
  EXPECT_EQ(sheet->ReadAsNumberAt(2, 2), 5.0);
  EXPECT_EQ(sheet->ReadAsNumberAt(3, 3), 7.0);
}

// Writes "5" through the grid into column 0 and "6" through the separate cell editor into column
// 1, under the same protection, and expects the same verdict. A write is refused only when the
// sheet is protected, the protection covers cells (spCells) and the cell is locked; the second
// case alone meets all three conditions.
TEST_F(EditingTest, TheGridAndTheCellEditorTakeTheSameCells) {
  // The sheet is protected once the text is typed, so that the write alone decides.
  struct Case {
    const char* Name;
    bool Protected;
    TsWorksheetProtections Protection;
    bool Locked;
    bool Written;
  };
  const Case cases[] = {
      {"sheet not protected", false, {}, true, true},
      {"locked cell", true, {spCells}, true, false},
      {"unlocked cell", true, {spCells}, false, true},
      {"protection that leaves the cells open", true, {spSort}, true, true},
  };
  TsCellEdit edit;
  edit.SetWorkbookSource(&f.source);
  TsWorksheet* sheet = f.Sheet();
  uint32_t row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Switches the protection of the current case on, or clears it completely. It has to be off
    // again before the next cell is selected and filled, or the input could be refused before the
    // write under test is reached.
    const auto protect = [&](bool AOn) {
      TsSheetOptions options = sheet->Options();
      if (AOn && c.Protected)
        options.Include(soProtected);
      else
        options.Exclude(soProtected);
      sheet->SetOptions(options);
      sheet->SetProtection(AOn ? c.Protection : TsWorksheetProtections{});
    };
    for (uint32_t col = 0; col < 2; ++col)
      sheet->WriteCellProtection(sheet->GetCell(row, col),
                                 c.Locked ? TsCellProtections{cpLockCell} : TsCellProtections{});
    f.source.SelectCell(row, 0);
    Type("5");
    ASSERT_TRUE(f.grid.EditorMode());
    protect(true);
    Key(Qt::Key_Return);
    protect(false);
    f.source.SelectCell(row, 1);
    edit.setPlainText("6");
    protect(true);
    edit.WriteToCell();
    protect(false);
    // Comparing two booleans checks both outcomes: the text must be there when a write is expected
    // and absent when it is not.
    EXPECT_EQ(sheet->ReadAsTextAt(row, 0) == "5", c.Written);
    EXPECT_EQ(sheet->ReadAsTextAt(row, 1) == "6", c.Written);
    row += 2;
  }
}

// The check that keeps a broken formula in its editor and the write read the text alike:
// one parse, made for the cell it is typed into, which knows the workbook's names.
TEST_F(EditingTest, TheGridAndTheCellEditorTakeFormulasOverNames) {
  // Without boAutoCalc the formulas would be stored but their results could not be read right
  // after Return. C1 holds 4, so Rate*2 gives 8 and Rate+1 gives 5.
  f.source.SetOptions({boAutoCalc, boReadFormulas});
  TsWorksheet* sheet = f.Sheet();
  sheet->WriteNumber(0, 2, 4);
  f.source.Workbook()->DefinedNames().Add("Rate", 0, 0, 0, 2, 0, 2);  // C1
  f.source.SelectCell(1, 0);
  Type("=Rate*2");
  Key(Qt::Key_Return);
  TsCellEdit edit;
  edit.SetWorkbookSource(&f.source);
  f.source.SelectCell(1, 1);
  edit.setPlainText("=Rate+1");
  QTest::keyClick(&edit, Qt::Key_Return);
  // The streamed message is evaluated only if the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(1, 0)), "Rate*2");
  EXPECT_EQ(sheet->ReadAsNumberAt(1, 0), 8.0);
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(1, 1)), "Rate+1");
  EXPECT_EQ(sheet->ReadAsNumberAt(1, 1), 5.0);
  // A name the workbook lacks is refused by both, with the same message, and writes nothing.
  f.source.SelectCell(3, 0);
  Type("=Nowhere*2");
  Key(Qt::Key_Return);
  EXPECT_TRUE(f.grid.EditorMode());
  // Drops the refused text, as the editor would otherwise still hold it when the next cell is
  // selected and could report it a second time.
  Key(Qt::Key_Escape);
  f.source.SelectCell(3, 1);
  edit.setPlainText("=Nowhere*2");
  QTest::keyClick(&edit, Qt::Key_Return);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], errors[1]);
  EXPECT_EQ(sheet->FindCell(3, 0), nullptr);
  EXPECT_EQ(sheet->FindCell(3, 1), nullptr);
  edit.SetWorkbookSource(nullptr);
}

// The header takes row 0, so the last row is RowCount() - 1. With 101 rows that is row 100; Down
// adds one row, and the new last row has index 101, the old count. With aeData alone, moving no
// longer adds rows and the current cell stays put.
TEST_F(EditingTest, MovingPastTheLastRowGrowsTheGridOnlyWhenAllowed) {
  f.grid.MoveTo(1, f.grid.RowCount() - 1);
  const int32_t rows = f.grid.RowCount();
  Key(Qt::Key_Down);
  EXPECT_EQ(f.grid.RowCount(), rows + 1);
  EXPECT_EQ(f.grid.Row(), rows);
  f.grid.SetAutoExpand({aeData});
  Key(Qt::Key_Down);
  EXPECT_EQ(f.grid.RowCount(), rows + 1);
  EXPECT_EQ(f.grid.Row(), rows);
}

// Shift+Return puts a break into the text, which the sheet stores as "\n", while a plain Return
// still ends the edit.
TEST_F(EditingTest, MultiLineEditorKeepsLineBreaks) {
  f.grid.SetEditorLineMode(elmMultiLine);
  f.source.SelectCell(0, 0);
  Type("one");
  Key(Qt::Key_Return, Qt::ShiftModifier);
  Type("two");
  Key(Qt::Key_Return);
  EXPECT_EQ(f.Sheet()->ReadAsTextAt(0, 0), "one\ntwo");
  EXPECT_EQ(f.grid.Editor()->objectName(), "MultilineStringEditor");
}

}  // namespace
}  // namespace celvane
