// Habits of a day of data entry in the main window, driven with keys, the wheel and the pointer: the
// status bar's figures of the selection, Ctrl+wheel zoom, the shortcuts of Replace, the cell format
// and rows and columns, and hints that go with the pointer.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include "app/dialogs/sSearchForm.h"
#include "app/smain_dialogs.h"
#include "app/statussums.h"
#include "app/windowhabits.h"
#include "model/dozAddress.h"
#include "tests/app/WindowFixture.h"

namespace celvane {
namespace {

class MainWindowHabits : public testing::TWindowFixture {
 public:
  MainWindowHabits() {
    Open();
    ConnectSearchDialog(*form);
    Show(1000, 700);
    form->activateWindow();
    Grid()->setFocus();
    QApplication::processEvents();
    form->UpdateActions();
  }
  TStatusSums* Sums() const { return dynamic_cast<TStatusSums*>(form->findChild<QLabel*>("StatusSums")); }
  std::string SumsText() const {
    QApplication::processEvents();
    return Sums()->text().toStdString();
  }
  // Typed into the cell's editor, which the first key opens.
  void Type(const std::string& AText) {
    for (const char c : AText) QTest::keyClick(QApplication::focusWidget(), c);
    Key(Qt::Key_Return);
  }
  void Key(int AKey, Qt::KeyboardModifiers AModifiers = {}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(AKey), AModifiers);
  }
  void Wheel(int ADelta, Qt::KeyboardModifiers AModifiers) {
    const QPoint at = Grid()->viewport()->rect().center();
    QWheelEvent wheel(at, Grid()->viewport()->mapToGlobal(at), {}, {0, ADelta}, Qt::NoButton, AModifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Grid()->viewport(), &wheel);
  }
};

// Typed numbers, then a selection grown with Shift+Down: the figures follow the selection and the
// cells' changes, in the first number's format, and go for a single cell.
TEST_F(MainWindowHabits, TheStatusBarSumsTheSelectedNumbers) {
  for (const char* typed : {"1,000.5", "2", "abc", "3"}) Type(typed);
  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ("", SumsText());
  Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ("Sum: 1,002.5   Average: 501.3   Count: 2", SumsText());
  Key(Qt::Key_Down, Qt::ShiftModifier);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ("Sum: 1,005.5   Average: 335.2   Count: 3", SumsText());
  Sums()->FigureAction(TStatusSums::sfMin)->trigger();
  Sums()->FigureAction(TStatusSums::sfMax)->trigger();
  Sums()->FigureAction(TStatusSums::sfAverage)->trigger();
  EXPECT_EQ("Sum: 1,005.5   Count: 3   Min: 2.0   Max: 1,000.5", SumsText());
  // A change of a selected cell counts at once.
  Sheet()->WriteNumber(Sheet()->GetCell(2, 0), 10);
  EXPECT_EQ("Sum: 1,015.5   Count: 4   Min: 2.0   Max: 1,000.5", SumsText());
  Key(Qt::Key_Right);
  EXPECT_EQ("", SumsText());
}

TEST(WheelZoom, StepsTenPercentWithinTheDialogsRange) {
  EXPECT_EQ(110, WheelZoomPercent(100, 1));
  EXPECT_EQ(80, WheelZoomPercent(100, -2));
  EXPECT_EQ(10, WheelZoomPercent(20, -3));
  EXPECT_EQ(400, WheelZoomPercent(395, 1));
}

TEST_F(MainWindowHabits, CtrlWheelZoomsAndAPlainWheelDoesNot) {
  Wheel(120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(1.1, Sheet()->ZoomFactor());
  Wheel(-240, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(0.9, Sheet()->ZoomFactor());
  // Half a click waits for the other half.
  Wheel(60, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(0.9, Sheet()->ZoomFactor());
  Wheel(60, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(1.0, Sheet()->ZoomFactor());
  Wheel(-120, {});
  EXPECT_DOUBLE_EQ(1.0, Sheet()->ZoomFactor());
  EXPECT_TRUE(form->Action("AcZoom100")->isChecked());
}

TEST_F(MainWindowHabits, CtrlHOpensFindAndReplaceOnItsReplacePage) {
  Key(Qt::Key_H, Qt::ControlModifier);
  TSearchForm* search = nullptr;
  for (QWidget* child : form->findChildren<QWidget*>())
    search = search ? search : dynamic_cast<TSearchForm*>(child);
  ASSERT_TRUE(search);
  EXPECT_TRUE(search->isVisible());
  EXPECT_EQ(TSearchForm::tabReplace, search->TabIndex());
  EXPECT_TRUE(search->ReplaceTextPanel()->isVisibleTo(search));
  const QList<QAction*> edit = form->Menu("MnuEdit")->actions();
  EXPECT_EQ(edit.indexOf(form->Action("AcSearch")) + 1, edit.indexOf(form->Action("AcReplace")));
}

// Ctrl+- deletes the rows of the selection, or its columns when whole columns are selected; Ctrl++
// inserts them.
TEST_F(MainWindowHabits, CtrlMinusAndCtrlPlusDeleteAndInsertRowsOrColumns) {
  Sheet()->WriteNumber(0, 0, 1);
  Sheet()->WriteNumber(1, 0, 2);
  Sheet()->WriteNumber(0, 1, 3);
  Key(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ("2", Sheet()->ReadAsTextAt(0, 0));
  EXPECT_EQ("", Sheet()->ReadAsTextAt(0, 1));
  Key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ("", Sheet()->ReadAsTextAt(0, 0));
  EXPECT_EQ("2", Sheet()->ReadAsTextAt(1, 0));
  // A click on column A's heading selects the column.
  QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->CellRect(1, 0).center());
  Key(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ("", Sheet()->ReadAsTextAt(1, 0));
  EXPECT_EQ(1u, Sheet()->GetLastRowIndex() + 1);
}

TEST_F(MainWindowHabits, CtrlOneOpensTheCellFormatDialog) {
  int asked = 0;
  form->Dialogs.NumberFormat = [&](TsWorkbook*, double, std::string& AText) {
    ++asked;
    AText = "0.000";
    return true;
  };
  form->UpdateActions();
  Sheet()->WriteNumber(0, 0, 2);
  Key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(1, asked);
  EXPECT_EQ("2.000", Sheet()->ReadAsTextAt(0, 0));
}

// The faces of the "$" and "%" buttons apply their formats; the "$" arrow still opens the list.
TEST_F(MainWindowHabits, TheCurrencyAndPercentButtonsApplyTheirFormats) {
  Sheet()->WriteNumber(0, 0, 2);
  form->UpdateActions();
  auto* currency = form->findChild<QToolButton*>("TbCurrencyFormat");
  ASSERT_TRUE(currency);
  QTest::mouseClick(currency, Qt::LeftButton, {}, QPoint(4, currency->height() / 2));
  EXPECT_EQ("$2.00", Sheet()->ReadAsTextAt(0, 0));
  ASSERT_TRUE(currency->menu());
  EXPECT_TRUE(currency->menu()->actions().contains(form->Action("AcNumFormatCurrencyRed")));
  QWidget* percent = form->ToolBar("ToolBar1")->widgetForAction(form->Action("AcNumFormatPercentage"));
  ASSERT_TRUE(percent);
  QTest::mouseClick(percent, Qt::LeftButton, {}, percent->rect().center());
  EXPECT_EQ("200.00%", Sheet()->ReadAsTextAt(0, 0));
}

// Typing the start of a text of the column's block offers the rest, selected: Enter takes it, a
// further key replaces it, Backspace takes it away; two candidates, numbers and a gap offer nothing;
// the Settings switch turns it off.
TEST_F(MainWindowHabits, TypingCompletesATextOfTheColumn) {
  for (const char* typed : {"Apple", "Banana", "Apricot", "12 apples"}) Type(typed);
  const auto typeInto = [&](uint32_t ARow, const std::string& AText) {
    Select(ARow, 0, ARow, 0);
    for (const char c : AText) QTest::keyClick(QApplication::focusWidget(), c);
    if (auto* line = qobject_cast<QLineEdit*>(Grid()->Editor()))
      return line->text().toStdString() + "|" + line->selectedText().toStdString();
    auto* memo = qobject_cast<QPlainTextEdit*>(Grid()->Editor());
    return memo ? memo->toPlainText().toStdString() + "|" + memo->textCursor().selectedText().toStdString()
                : "";
  };
  EXPECT_EQ("Banana|ana", typeInto(4, "ban"));
  Key(Qt::Key_Return);
  EXPECT_EQ("Banana", Sheet()->ReadAsTextAt(4, 0));
  EXPECT_EQ("Ap|", typeInto(5, "Ap"));
  Key(Qt::Key_Escape);
  EXPECT_EQ("Apricot|icot", typeInto(5, "Apr"));
  QTest::keyClick(QApplication::focusWidget(), 'x');
  Key(Qt::Key_Return);
  EXPECT_EQ("Aprx", Sheet()->ReadAsTextAt(5, 0));
  EXPECT_EQ("Banana|anana", typeInto(6, "B"));
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Return);
  EXPECT_EQ("B", Sheet()->ReadAsTextAt(6, 0));
  EXPECT_EQ("1|", typeInto(7, "1"));
  Key(Qt::Key_Escape);
  // Below a gap the block is another one.
  EXPECT_EQ("Ban|", typeInto(9, "Ban"));
  Key(Qt::Key_Escape);

  form->Action("AcSettingsAutoComplete")->trigger();
  EXPECT_FALSE(form->Action("AcSettingsAutoComplete")->isChecked());
  EXPECT_EQ("Ban|", typeInto(8, "Ban"));
  Key(Qt::Key_Escape);
  const QList<QAction*> settings = form->Menu("MnuSettings")->actions();
  EXPECT_TRUE(settings.contains(form->Action("AcSettingsAutoComplete")));
}

// A formula that does not parse keeps the editor open with the parser's message (and the position);
// one closing bracket or quote short, the message offers the corrected formula and Yes takes it.
TEST_F(MainWindowHabits, ABrokenFormulaOffersItsCorrection) {
  std::vector<std::string> questions;
  bool answer = false;
  form->AskQuestion = [&](const std::string& AQuestion) {
    questions.push_back(AQuestion);
    return answer;
  };
  const auto editorText = [&] {
    if (auto* line = qobject_cast<QLineEdit*>(Grid()->Editor())) return line->text().toStdString();
    auto* memo = qobject_cast<QPlainTextEdit*>(Grid()->Editor());
    return memo ? memo->toPlainText().toStdString() : std::string();
  };
  for (const char c : std::string("=SUM(1,2")) QTest::keyClick(QApplication::focusWidget(), c);
  Key(Qt::Key_Return);
  ASSERT_EQ(1u, questions.size());
  EXPECT_NE(std::string::npos, questions[0].find("position")) << questions[0];
  EXPECT_NE(std::string::npos, questions[0].find("\n=SUM(1,2)\n")) << questions[0];
  EXPECT_TRUE(Grid()->EditorMode());
  EXPECT_EQ("=SUM(1,2", editorText());
  answer = true;
  Key(Qt::Key_Return);
  EXPECT_FALSE(Grid()->EditorMode());
  EXPECT_EQ("3", Sheet()->ReadAsTextAt(0, 0));

  // Two characters short ("ab" then the bracket): nothing to offer, the message alone.
  Select(1, 0, 1, 0);
  for (const char c : std::string("=LEN(\"ab")) QTest::keyClick(QApplication::focusWidget(), c);
  Key(Qt::Key_Return);
  EXPECT_EQ(2u, questions.size());
  ASSERT_EQ(1u, messages.size());
  EXPECT_TRUE(Grid()->EditorMode());
  EXPECT_EQ("=LEN(\"ab", editorText());
  Key(Qt::Key_Escape);

  // No closing character mends an operator without its operand.
  Select(2, 0, 2, 0);
  for (const char c : std::string("=1+*2")) QTest::keyClick(QApplication::focusWidget(), c);
  Key(Qt::Key_Return);
  EXPECT_EQ(2u, questions.size());
  ASSERT_EQ(2u, messages.size());
  EXPECT_TRUE(Grid()->EditorMode());
  EXPECT_EQ("=1+*2", editorText());
  Key(Qt::Key_Escape);
  EXPECT_TRUE(Sheet()->FindCell(2, 0) == nullptr);
}

// A tool button's hint goes when the pointer leaves the button.
TEST_F(MainWindowHabits, AButtonsHintGoesWhenThePointerLeaves) {
  QToolButton* button = nullptr;
  for (QToolButton* b : form->ToolBar("ToolBar2")->findChildren<QToolButton*>())
    if (b->defaultAction() == form->Action("acFileSave")) button = b;
  ASSERT_TRUE(button);
  QTest::mouseMove(button, button->rect().center());
  QStatusTipEvent tip(form->Action("acFileSave")->statusTip());
  QApplication::sendEvent(form.get(), &tip);
  EXPECT_EQ("Save the workbook", form->statusBar()->currentMessage().toStdString());
  QTest::mouseMove(Grid()->viewport(), Grid()->viewport()->rect().center());
  QApplication::processEvents();
  EXPECT_EQ("", form->statusBar()->currentMessage().toStdString());
}

// In an empty area Ctrl+arrows go to the sheet's last row or column, the grid growing there, and with
// Shift the selection follows.
TEST_F(MainWindowHabits, CtrlArrowsInAnEmptyAreaGoToTheSheetsEdge) {
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(MaxSheetRow, Sheet()->ActiveCellRow());
  EXPECT_EQ(int32_t(MaxSheetRow) + Grid()->HeaderLines(), Grid()->Row());
  Key(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(0u, Sheet()->ActiveCellRow());
  Sheet()->WriteNumber(0, 3, 1);
  // Data on the way stops the move first.
  Key(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(3u, Sheet()->ActiveCellCol());
  Key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  const TsCellRange selected = Sheet()->GetSelection().back();
  EXPECT_EQ(3u, selected.Col1);
  EXPECT_EQ(MaxSheetCol, selected.Col2);
}

// F4 cycles the "$" of the reference under the caret, in the cell's editor and in the formula bar.
TEST_F(MainWindowHabits, F4CyclesTheDollarsOfTheReferenceInEitherEditor) {
  for (const char c : std::string("=A1+B2")) QTest::keyClick(QApplication::focusWidget(), c);
  Key(Qt::Key_F4);
  Key(Qt::Key_F4);
  Key(Qt::Key_Return);
  EXPECT_EQ("A1+B$2", Sheet()->ReadFormula(Sheet()->FindCell(0, 0)));

  TsCellEdit* bar = form->CellEdit();
  QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->viewport()->rect().center());
  QTest::keyClick(bar, Qt::Key_End);
  for (const char c : std::string("=C3")) QTest::keyClick(bar, c);
  bar->selectAll();
  QTest::keyClick(bar, Qt::Key_Delete);
  for (const char c : std::string("=C3")) QTest::keyClick(bar, c);
  QTest::keyClick(bar, Qt::Key_F4);
  EXPECT_EQ("=$C$3", bar->Text().toStdString());
}

// Enter in the formula bar writes the cell, gives the keyboard back to the grid and moves down; Esc
// gives the text back and returns; the next click on the grid moves the cursor.
TEST_F(MainWindowHabits, TheFormulaBarReturnsToTheGridOnEnterAndEsc) {
  TsCellEdit* bar = form->CellEdit();
  QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->viewport()->rect().center());
  ASSERT_TRUE(bar->hasFocus());
  for (const char c : std::string("42")) QTest::keyClick(bar, c);
  QTest::keyClick(bar, Qt::Key_Return);
  EXPECT_EQ("42", Sheet()->ReadAsTextAt(0, 0));
  EXPECT_TRUE(Grid()->hasFocus());
  EXPECT_EQ(1u, Sheet()->ActiveCellRow());

  QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->viewport()->rect().center());
  for (const char c : std::string("7")) QTest::keyClick(bar, c);
  QTest::keyClick(bar, Qt::Key_Escape);
  EXPECT_TRUE(Grid()->hasFocus());
  EXPECT_EQ("", Sheet()->ReadAsTextAt(1, 0));
  EXPECT_EQ("", bar->Text().toStdString());

  QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->viewport()->rect().center());
  for (const char c : std::string("8")) QTest::keyClick(bar, c);
  QTest::keyClick(bar, Qt::Key_Return);
  QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->CellRect(3, 5).center());
  EXPECT_EQ(4u, Sheet()->ActiveCellRow());
  EXPECT_EQ(2u, Sheet()->ActiveCellCol());
}

// A double-click on a tab opens an editor over it: Enter renames, Esc keeps the name, a name another
// sheet has is refused with the rename command's message.
TEST_F(MainWindowHabits, ADoubleClickOnATabRenamesTheSheetInPlace) {
  form->WorkbookSource()->Workbook()->AddWorksheet("Sheet2");
  QApplication::processEvents();
  QTabBar* tabs = form->WorkbookTabControl();
  const auto rename = [&](int AIndex, const char* AName, int AEnd) {
    QTest::mouseDClick(tabs, Qt::LeftButton, {}, tabs->tabRect(AIndex).center());
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : tabs->findChildren<QLineEdit*>("TabNameEditor"))
      if (e->isVisible()) editor = e;
    ASSERT_TRUE(editor && editor->hasFocus());
    EXPECT_EQ(tabs->tabText(AIndex), editor->text());
    for (const char c : std::string(AName)) QTest::keyClick(editor, c);
    QTest::keyClick(editor, Qt::Key(AEnd));
    QApplication::processEvents();
  };
  rename(1, "Costs", Qt::Key_Return);
  EXPECT_EQ("Costs", form->WorkbookSource()->Workbook()->GetWorksheetByIndex(1)->Name());
  EXPECT_EQ("Costs", tabs->tabText(1).toStdString());
  EXPECT_TRUE(Grid()->hasFocus());
  rename(0, "Other", Qt::Key_Escape);
  EXPECT_EQ("Sheet1", form->WorkbookSource()->Workbook()->GetWorksheetByIndex(0)->Name());
  rename(0, "Costs", Qt::Key_Return);
  EXPECT_EQ("Sheet1", form->WorkbookSource()->Workbook()->GetWorksheetByIndex(0)->Name());
  ASSERT_EQ(1u, messages.size());
  EXPECT_NE(std::string::npos, messages[0].find("Costs"));
}

}  // namespace
}  // namespace celvane
