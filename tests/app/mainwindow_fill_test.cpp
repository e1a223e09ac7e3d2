// Filling and the right-click menus in the main window, with the pointer and the keys: the fill
// handle dragged four ways and double-clicked, Ctrl+D and Ctrl+R, the Fill menu with its series
// dialog, the menus of the cells, the headings and the tabs, and Ctrl+; with Ctrl+Shift+;.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <set>

#include "app/dialogs/sfillseriesform.h"
#include "app/smain_actiontable.h"
#include "app/smain_dialogs.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "runtime/DateTime.h"
#include "tests/app/WindowFixture.h"

namespace celvane {
namespace {

class MainWindowFill : public testing::TWindowFixture {
 public:
  MainWindowFill() {
    Open();
    Show(1000, 700);
    form->activateWindow();
    Grid()->setFocus();
    QApplication::processEvents();
    form->UpdateActions();
  }
  QWidget* View() const { return Grid()->viewport(); }
  // The centre of sheet cell (ARow, ACol).
  QPoint At(uint32_t ARow, uint32_t ACol) const {
    return Grid()->CellRect(int32_t(ACol) + 1, int32_t(ARow) + 1).center();
  }
  void DragHandleTo(uint32_t ARow, uint32_t ACol, Qt::KeyboardModifiers AMods = {}) {
    const QPoint handle = Grid()->FillHandle().center();
    QTest::mousePress(View(), Qt::LeftButton, AMods, handle);
    QTest::mouseMove(View(), handle + QPoint(3, 3));
    QTest::mouseMove(View(), At(ARow, ACol));
    QTest::mouseRelease(View(), Qt::LeftButton, AMods, At(ARow, ACol));
  }
  void Key(int AKey, Qt::KeyboardModifiers AModifiers = {}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(AKey), AModifiers);
  }
  std::string Text(uint32_t ARow, uint32_t ACol) const { return Sheet()->ReadAsTextAt(ARow, ACol); }
  void RightClick(QWidget* AWidget, const QPoint& AAt) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, AAt, AWidget->mapToGlobal(AAt));
    QApplication::sendEvent(AWidget, &event);
  }
  QMenu* OpenMenu(const char* AName) const {
    auto* menu = form->findChild<QMenu*>(AName);
    return menu && menu->isVisible() ? menu : nullptr;
  }
  // Clicks the entry of AMenu that is command AName.
  void Choose(QMenu* AMenu, const char* AName) {
    QAction* action = form->Action(AName);
    ASSERT_TRUE(AMenu->actions().contains(action)) << AName;
    ASSERT_TRUE(action->isEnabled()) << AName;
    QTest::mouseClick(AMenu, Qt::LeftButton, {}, AMenu->actionGeometry(action).center());
    QApplication::processEvents();
  }
};

struct THandleCase {
  const char* Name;
  std::vector<std::pair<TsCellRange, std::string>> Seeds;  // a cell each, C5 (row 4, column 2) and on
  uint32_t ToRow, ToCol;
  bool Ctrl;
  std::vector<std::tuple<uint32_t, uint32_t, std::string>> Expected;
  TsCellRange Selected;  // afterwards
};

const THandleCase kHandleCases[] = {
    {"down", {{{4, 2, 4, 2}, "Item 1"}}, 6, 2, false, {{5, 2, "Item 2"}, {6, 2, "Item 3"}}, {4, 2, 6, 2}},
    {"up", {{{4, 2, 4, 2}, "5"}, {{5, 2, 5, 2}, "7"}}, 2, 2, false, {{3, 2, "3"}, {2, 2, "1"}}, {2, 2, 5, 2}},
    {"right", {{{4, 2, 4, 2}, "Mon"}}, 4, 4, false, {{4, 3, "Tue"}, {4, 4, "Wed"}}, {4, 2, 4, 4}},
    {"left with Ctrl", {{{4, 2, 4, 2}, "5"}}, 4, 0, true, {{4, 1, "4"}, {4, 0, "3"}}, {4, 0, 4, 2}},
    {"down copying a lone number",
     {{{4, 2, 4, 2}, "5"}},
     6,
     2,
     false,
     {{5, 2, "5"}, {6, 2, "5"}},
     {4, 2, 6, 2}},
};

class MainWindowFillHandle : public MainWindowFill, public ::testing::WithParamInterface<THandleCase> {};

// The drag fills toward the pointer along the axis it left the selection on, selects the block it
// filled, and Ctrl+Z takes the fill back whole.
TEST_P(MainWindowFillHandle, DraggingTheHandleFillsTowardThePointer) {
  const THandleCase& c = GetParam();
  for (const auto& [cell, text] : c.Seeds) Sheet()->WriteCellValueAsStringAt(cell.Row1, cell.Col1, text);
  Select(c.Seeds.front().first.Row1, c.Seeds.front().first.Col1, c.Seeds.back().first.Row1,
         c.Seeds.back().first.Col1);
  ASSERT_TRUE(Grid()->FillHandle().isValid());
  DragHandleTo(c.ToRow, c.ToCol, c.Ctrl ? Qt::ControlModifier : Qt::NoModifier);
  for (const auto& [row, col, text] : c.Expected) EXPECT_EQ(text, Text(row, col)) << GetCellString(row, col);
  const TsCellRangeArray selection = Sheet()->GetSelection();
  ASSERT_EQ(1u, selection.size());
  EXPECT_EQ(c.Selected.Row1, selection[0].Row1);
  EXPECT_EQ(c.Selected.Col1, selection[0].Col1);
  EXPECT_EQ(c.Selected.Row2, selection[0].Row2);
  EXPECT_EQ(c.Selected.Col2, selection[0].Col2);
  ASSERT_TRUE(form->WorkbookSource()->Workbook()->UndoStack().CanUndo());
  form->UpdateActions();
  Key(Qt::Key_Z, Qt::ControlModifier);
  for (const auto& [row, col, text] : c.Expected) EXPECT_EQ(nullptr, Sheet()->FindCell(row, col));
}

INSTANTIATE_TEST_SUITE_P(Directions, MainWindowFillHandle, ::testing::ValuesIn(kHandleCases),
                         [](const auto& AInfo) {
                           std::string name = AInfo.param.Name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

// The handle is a square of the frame's colour with a white rim at the selection's corner; a press
// on the frame elsewhere still moves the cells.
TEST_F(MainWindowFill, TheHandleIsDrawnApartFromTheFrameThatStillMovesTheCells) {
  Sheet()->WriteNumber(1, 1, 9);
  Select(1, 1, 1, 1);
  QApplication::processEvents();
  const QRect handle = Grid()->FillHandle();
  const QRect cell = Grid()->CellRect(2, 2);
  ASSERT_TRUE(handle.contains(cell.bottomRight()));
  const QImage shot = View()->grab().toImage();
  EXPECT_EQ(QColor(Qt::black), shot.pixelColor(handle.center()));
  // The rim lies on the frame's bottom line, black without the handle.
  EXPECT_EQ(QColor(Qt::white), shot.pixelColor(handle.left() - 1, handle.center().y()));
  EXPECT_EQ(QColor(Qt::black), shot.pixelColor(handle.left() - 3, handle.center().y()));

  const QPoint edge(cell.left() + 1, cell.center().y());
  QTest::mousePress(View(), Qt::LeftButton, {}, edge);
  QTest::mouseMove(View(), edge + QPoint(20, 0));
  QTest::mouseMove(View(), At(1, 3) - QPoint(cell.center().x() - edge.x(), 0));
  QTest::mouseRelease(View(), Qt::LeftButton, {}, At(1, 3) - QPoint(cell.center().x() - edge.x(), 0));
  EXPECT_EQ(nullptr, Sheet()->FindCell(1, 1));
  EXPECT_EQ("9", Text(1, 3));
}

// The cells a drag fills over are replaced whole: a formula standing there does not come back.
TEST_F(MainWindowFill, TheHandleReplacesAFormulaInItsWay) {
  Sheet()->WriteText(Sheet()->GetCell(0, 0), "Item 1");
  Sheet()->WriteFormulaAt(2, 0, "LEN(\"abc\")");
  Select(0, 0, 0, 0);
  DragHandleTo(2, 0);
  EXPECT_EQ("Item 3", Text(2, 0));
  EXPECT_FALSE(HasFormula(Sheet()->FindCell(2, 0)));
}

// A double-click on the handle fills down as far as the column on the left reaches, formulas moved.
TEST_F(MainWindowFill, ADoubleClickOnTheHandleFillsDownToTheNeighboursEnd) {
  for (uint32_t r = 0; r < 5; ++r) Sheet()->WriteNumber(r, 0, r + 1);
  Sheet()->WriteNumber(9, 0, 99);
  Sheet()->WriteFormulaAt(0, 1, "A1*2");
  Select(0, 1, 0, 1);
  QTest::mouseDClick(View(), Qt::LeftButton, {}, Grid()->FillHandle().center());
  EXPECT_EQ("A5*2", Sheet()->ReadFormula(Sheet()->FindCell(4, 1)));
  EXPECT_EQ("10", Text(4, 1));
  EXPECT_EQ(nullptr, Sheet()->FindCell(5, 1));
}

// Ctrl+D copies the block's first row down over it, Ctrl+R its first column right; a single cell
// takes the cell above (left of) it.
TEST_F(MainWindowFill, CtrlDAndCtrlRCopyTheFirstRowAndColumn) {
  Sheet()->WriteNumber(0, 0, 1);
  Sheet()->WriteFormulaAt(0, 1, "A1+1");
  Sheet()->WriteFormulaAt(2, 0, "B1*10");
  Select(0, 0, 2, 1);
  Key(Qt::Key_D, Qt::ControlModifier);
  // The formula that stood in A3 is replaced, not recalculated.
  EXPECT_EQ("1", Text(2, 0));
  EXPECT_FALSE(HasFormula(Sheet()->FindCell(2, 0)));
  EXPECT_EQ("A3+1", Sheet()->ReadFormula(Sheet()->FindCell(2, 1)));
  Select(3, 1, 3, 1);
  Key(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ("A4+1", Sheet()->ReadFormula(Sheet()->FindCell(3, 1)));
  Select(0, 1, 1, 3);
  Key(Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ("C1+1", Sheet()->ReadFormula(Sheet()->FindCell(0, 3)));
  EXPECT_EQ("C2+1", Sheet()->ReadFormula(Sheet()->FindCell(1, 3)));

  // A whole column fills as far as the sheet's data reaches, not a million rows.
  Sheet()->WriteNumber(0, 5, 7);
  Grid()->SelectHeaders(true, 6, false);
  Key(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ("7", Text(3, 5));
  EXPECT_EQ(nullptr, Sheet()->FindCell(4, 5));
}

// Worksheet > Fill holds the four directions and Series..., whose dialog fills the selection.
TEST_F(MainWindowFill, TheFillMenuAndItsSeriesDialog) {
  QMenu* fill = nullptr;
  for (QAction* entry : form->Menu("MnuWorksheet")->actions())
    if (entry->menu() && entry->text() == "Fill") fill = entry->menu();
  ASSERT_TRUE(fill);
  std::vector<QAction*> expected;
  for (const char* name : {"AcFillDown", "AcFillRight", "AcFillUp", "AcFillLeft", "AcFillSeries"})
    expected.push_back(form->Action(name));
  std::vector<QAction*> entries;
  for (QAction* entry : fill->actions())
    if (!entry->isSeparator()) entries.push_back(entry);
  EXPECT_EQ(expected, entries);

  ConnectViewDialogs(*form, [](QDialog& ADialog) {
    auto& series = dynamic_cast<TFillSeriesForm&>(ADialog);
    EXPECT_TRUE(series.Directions()->button(fdRight)->isChecked()) << "one row runs right";
    EXPECT_FALSE(series.Units()->button(duMonth)->isEnabled());
    series.Kinds()->button(skGrowth)->click();
    series.EdStep()->setText("3");
    series.EdStop()->setText("50");
    return true;
  });
  Sheet()->WriteNumber(0, 0, 2);
  Select(0, 0, 0, 4);
  Run("AcFillSeries");
  EXPECT_EQ("6", Text(0, 1));
  EXPECT_EQ("18", Text(0, 2));
  EXPECT_EQ(nullptr, Sheet()->FindCell(0, 3)) << "54 is past the end value";

  // A date series by month, its end value typed as a date.
  ConnectViewDialogs(*form, [](QDialog& ADialog) {
    auto& series = dynamic_cast<TFillSeriesForm&>(ADialog);
    series.Kinds()->button(skDate)->click();
    series.Units()->button(duMonth)->click();
    series.EdStep()->setText("1");
    series.EdStop()->setText("03/31/2024");
    return true;
  });
  Sheet()->WriteDateTimeWithFormat(Sheet()->GetCell(2, 0), EncodeDate(2024, 1, 31), nfShortDate);
  Select(2, 0, 6, 0);
  Run("AcFillSeries");
  EXPECT_EQ("02/29/2024", Text(3, 0));
  EXPECT_EQ("03/31/2024", Text(4, 0));
  EXPECT_EQ(nullptr, Sheet()->FindCell(5, 0));
}

// Every entry of the four right-click menus is a command of the window's table.
TEST_F(MainWindowFill, TheRightClickMenusHoldCommandsOfTheTable) {
  std::set<QAction*> commands;
  for (const TMainActionRow& row : MainActionTable()) commands.insert(form->Action(row.Name));
  for (const char* name : {"PuCells", "PuRowHeadings", "PuColHeadings", "PuSheetTabs"}) {
    auto* menu = form->findChild<QMenu*>(name);
    ASSERT_TRUE(menu) << name;
    EXPECT_GE(menu->actions().size(), 6) << name;
    for (QAction* entry : menu->actions())
      if (!entry->isSeparator())
        EXPECT_TRUE(commands.count(entry)) << name << ": " << entry->text().toStdString();
  }
}

// On a cell outside the selection the cursor moves there first; inside it the selection stays.
TEST_F(MainWindowFill, ARightClickOnTheCellsKeepsOrMovesTheSelection) {
  for (uint32_t r = 0; r < 3; ++r) Sheet()->WriteNumber(r, 0, r + 1);
  Select(0, 0, 2, 0);
  RightClick(View(), At(1, 0));
  QMenu* menu = OpenMenu("PuCells");
  ASSERT_TRUE(menu);
  Choose(menu, "AcClearContents");
  EXPECT_EQ("", Text(0, 0));
  EXPECT_EQ("", Text(2, 0));

  Sheet()->WriteText(4, 3, "z");
  RightClick(View(), At(4, 3));
  menu = OpenMenu("PuCells");
  ASSERT_TRUE(menu);
  EXPECT_EQ(4u, Sheet()->ActiveCellRow());
  EXPECT_EQ(3u, Sheet()->ActiveCellCol());
  menu->close();
}

// A heading's menu selects its row (column) when it is not selected and acts on it.
TEST_F(MainWindowFill, TheHeadingMenusInsertBelowAndLeft) {
  Sheet()->WriteText(1, 1, "b2");
  RightClick(View(), Grid()->CellRect(0, 2).center());
  QMenu* rows = OpenMenu("PuRowHeadings");
  ASSERT_TRUE(rows);
  EXPECT_TRUE(Grid()->Selection().AllCols);
  Choose(rows, "AcRowInsertBelow");
  EXPECT_EQ("b2", Text(1, 1));

  RightClick(View(), Grid()->CellRect(2, 0).center());
  QMenu* cols = OpenMenu("PuColHeadings");
  ASSERT_TRUE(cols);
  Choose(cols, "AcColInsertLeft");
  EXPECT_EQ("", Text(1, 1));
  EXPECT_EQ("b2", Text(1, 2));
}

// A tab's menu first shows that tab's sheet; its tab colour is an undoable edit.
TEST_F(MainWindowFill, TheTabMenuActsOnTheTabClicked) {
  TsWorkbook* book = form->WorkbookSource()->Workbook();
  book->AddWorksheet("Sheet2");
  QApplication::processEvents();
  form->ChooseColor = [](TsColor& AColor) {
    AColor = 0x00FF00;
    return true;
  };
  QTabBar* tabs = form->WorkbookTabControl();
  RightClick(tabs, tabs->tabRect(1).center());
  QMenu* menu = OpenMenu("PuSheetTabs");
  ASSERT_TRUE(menu);
  EXPECT_EQ("Sheet2", Sheet()->Name());
  EXPECT_TRUE(menu->actions().contains(form->Action("AcMoveOrCopySheet")));
  Choose(menu, "AcTabColor");
  EXPECT_EQ(TsColor(0x00FF00), book->GetWorksheetByIndex(1)->TabColor());
  // The colour shows as a stripe along the tab's lower edge.
  const QPoint stripe(tabs->tabRect(1).center().x(), tabs->tabRect(1).bottom() - 2);
  EXPECT_EQ(QColor(0, 255, 0), tabs->grab().toImage().pixelColor(stripe));
  Run("AcUndo");
  EXPECT_EQ(scNotDefined, book->GetWorksheetByIndex(1)->TabColor());
  EXPECT_NE(QColor(0, 255, 0), tabs->grab().toImage().pixelColor(stripe));
}

// Ctrl+; gives today's date, Ctrl+Shift+; the time: into the cell as a value, into an open editor
// as text at the caret.
TEST_F(MainWindowFill, CtrlSemicolonEntersTodaysDateAndTheTime) {
  Key(Qt::Key_Semicolon, Qt::ControlModifier);
  const TCell* cell = Sheet()->FindCell(0, 0);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cctDateTime, cell->ContentType);
  EXPECT_EQ(std::floor(Now()), cell->DateTimeValue);
  EXPECT_EQ(DateToStr(Date(), Sheet()->GetFormatSettings()), Text(0, 0));

  Select(1, 0, 1, 0);
  Key(Qt::Key_Semicolon, Qt::ControlModifier | Qt::ShiftModifier);
  cell = Sheet()->FindCell(1, 0);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cctDateTime, cell->ContentType);
  EXPECT_LT(cell->DateTimeValue, 1.0);

  Select(2, 0, 2, 0);
  QTest::keyClick(QApplication::focusWidget(), 'x');
  ASSERT_TRUE(Grid()->EditorMode());
  Key(Qt::Key_Semicolon, Qt::ControlModifier);
  const auto* line = qobject_cast<QLineEdit*>(Grid()->Editor());
  const auto* memo = qobject_cast<QPlainTextEdit*>(Grid()->Editor());
  ASSERT_TRUE(line || memo);
  EXPECT_EQ("x" + DateToStr(Date(), Sheet()->GetFormatSettings()),
            (line ? line->text() : memo->toPlainText()).toStdString());
}

}  // namespace
}  // namespace celvane
