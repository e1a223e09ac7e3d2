// The main window as a user drives it with keys and clicks: where the keyboard goes after the format
// boxes and the address box, what the headers and the row and column commands select and change, what a
// locked cell says, and the tool bars' pictures.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QRegion>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIFunctions.h"
#include "app/smain.h"
#include "controls/cellcombobox.h"
#include "controls/ctrlstrings.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"
#include "controls/spreadsheetinspector.h"
#include "formula/dozFuncRegistry.h"
#include "model/dozAddress.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/PaintCounter.h"
#include "tests/support/ScratchDir.h"

namespace celvane {
namespace {

class MainWindowInput : public testing::TWindowFixture {
 public:
  MainWindowInput() {
    Open();
    form->EditComment = [](const std::string&, std::string& AText) {
      AText = "a note";
      return true;
    };
    Show(1000, 700);
    form->activateWindow();
    Grid()->setFocus();
    QApplication::processEvents();
  }
  void ClickHeader(int32_t ACol, int32_t ARow, Qt::KeyboardModifiers AModifiers = {}) {
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, AModifiers, Grid()->CellRect(ACol, ARow).center());
  }
};

// After a choice in a format box the keys move in the grid again: Down moves the cell, it does not
// pick the next size or colour, and what is typed goes into the cell, not the font name.
TEST_F(MainWindowInput, AFormatBoxGivesTheKeyboardBackToTheGridAfterAChoice) {
  struct TCase {
    const char* What;
    TsCellCombobox* Box;
    std::function<void(TsCellCombobox*)> Choose;
  };
  const auto typeInto = [](const char* AText) {
    return [AText](TsCellCombobox* ABox) {
      ABox->lineEdit()->selectAll();
      QTest::keyClicks(ABox->lineEdit(), AText);
      QTest::keyClick(ABox->lineEdit(), Qt::Key_Return);
    };
  };
  const auto nextItem = [](TsCellCombobox* ABox) { QTest::keyClick(ABox, Qt::Key_Down); };
  const auto escape = [](TsCellCombobox* ABox) {
    if (ABox->isEditable()) QTest::keyClicks(ABox->lineEdit(), "x");
    QTest::keyClick(ABox->isEditable() ? static_cast<QWidget*>(ABox->lineEdit()) : ABox, Qt::Key_Escape);
  };
  const std::vector<TCase> cases = {
      {"size typed", form->FontsizeCombo(), typeInto("16")},
      {"name typed", form->FontnameCombo(), typeInto("Liberation Serif")},
      {"size by key", form->FontsizeCombo(), nextItem},
      {"font colour", form->FontColorCombobox(), nextItem},
      {"background", form->BackgroundColorCombobox(), nextItem},
      {"Esc in the name", form->FontnameCombo(), escape},
      {"Esc in the colour", form->FontColorCombobox(), escape},
  };
  // What the box's item is in the cell it was chosen for.
  const auto valueIn = [this](TsCellCombobox* ABox, uint32_t ARow) -> std::string {
    const TCell* cell = Sheet()->FindCell(ARow, 0);
    const TsFont* font = Sheet()->ReadCellFont(cell);
    if (ABox == form->FontnameCombo()) return font->FontName;
    if (ABox == form->FontsizeCombo()) return std::to_string(font->Size);
    if (ABox == form->FontColorCombobox()) return std::to_string(font->Color);
    return std::to_string(Sheet()->ReadBackgroundColor(cell));
  };
  uint32_t row = 0;
  for (const TCase& c : cases) {
    form->WorkbookSource()->SelectCell(row, 0);
    // A click into an editable box as the user makes it; the lists of the colour boxes are not opened.
    if (c.Box->isEditable()) QTest::mouseClick(c.Box->lineEdit(), Qt::LeftButton);
    c.Box->setFocus();
    const std::string before = valueIn(c.Box, row);
    c.Choose(c.Box);
    QApplication::processEvents();
    EXPECT_EQ(Grid(), QApplication::focusWidget()) << c.What;
    const std::string chosen = valueIn(c.Box, row);
    if (std::string(c.What).starts_with("Esc"))
      EXPECT_EQ(before, chosen) << c.What;
    else
      EXPECT_NE(before, chosen) << c.What;
    // Down moves the cell; the choice stays what it was.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(int32_t(row) + 2, Grid()->Row()) << c.What;
    EXPECT_EQ(chosen, valueIn(c.Box, row)) << c.What;
    row += 2;
  }
  EXPECT_FLOAT_EQ(16, Sheet()->ReadCellFont(Sheet()->FindCell(0, 0))->Size);
  EXPECT_EQ("Liberation Serif", Sheet()->ReadCellFont(Sheet()->FindCell(2, 0))->FontName);
  // Typing now goes into the grid's cell.
  form->WorkbookSource()->SelectCell(2, 0);
  for (const char key : std::string("typed"))
    QTest::keyClicks(QApplication::focusWidget(), QString(QChar(key)));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ("typed", Sheet()->ReadAsTextAt(2, 0));
  EXPECT_EQ("Liberation Serif", Sheet()->ReadCellFont(Sheet()->FindCell(2, 0))->FontName);
  EXPECT_TRUE(messages.empty());
}

// Keys into a locked cell say why they do nothing, once and without a box in the middle of the typing.
TEST_F(MainWindowInput, TypingIntoALockedCellSaysWhyOnceInTheStatusBar) {
  Sheet()->WriteText(1, 1, "fixed");
  Sheet()->Protect(true);
  form->WorkbookSource()->SelectCell(1, 1);
  int notes = 0;
  const auto show = form->WorkbookSource()->OnNote;
  form->WorkbookSource()->OnNote = [&](const std::string& AMessage) {
    ++notes;
    show(AMessage);
  };
  QTest::keyClicks(Grid(), "abc");
  QTest::keyClick(Grid(), Qt::Key_Delete);
  EXPECT_EQ("fixed", Sheet()->ReadAsTextAt(1, 1));
  EXPECT_EQ(1, notes);
  EXPECT_EQ(rsCellProtected, form->statusBar()->currentMessage().toStdString());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(nullptr, QApplication::activeModalWidget());
  // Another locked cell says it again.
  form->WorkbookSource()->SelectCell(3, 3);
  QTest::keyClicks(Grid(), "x");
  EXPECT_EQ(2, notes);
}

// A value typed over a cell that a formula reads changes what the formula shows at once: the
// formula's cell, on a row of its own, is drawn anew with its new result.
TEST_F(MainWindowInput, ANumberTypedUnderAFormulaRecalculatesAndRedrawsIt) {
  const auto typeAt = [&](uint32_t ARow, uint32_t ACol, const char* AText) {
    form->WorkbookSource()->SelectCell(ARow, ACol);
    // The first key opens the cell's editor, which takes the rest.
    QTest::keyClicks(Grid(), std::string(AText, 1).c_str());
    QTest::keyClicks(QApplication::focusWidget(), AText + 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
  };
  struct TPainted : QObject {
    QRegion Region;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
      if (AEvent->type() == QEvent::Paint) Region += static_cast<QPaintEvent*>(AEvent)->region();
      return QObject::eventFilter(AWatched, AEvent);
    }
  } painted;
  Grid()->viewport()->installEventFilter(&painted);
  typeAt(1, 0, "5");
  typeAt(2, 0, "7");
  typeAt(7, 2, "=A2+A3");
  ASSERT_EQ("12", Sheet()->ReadAsTextAt(7, 2));
  const QRect formulaCell = Grid()->CellRect(3, 8);
  for (const char* text : {"50", "text"}) {
    SCOPED_TRACE(text);
    QApplication::processEvents();
    painted.Region = QRegion();
    typeAt(1, 0, text);
    EXPECT_EQ(std::string(text) == "50" ? "57" : "#VALUE!", Sheet()->ReadAsTextAt(7, 2));
    EXPECT_TRUE(painted.Region.intersects(formulaCell));
  }
  Grid()->viewport()->removeEventFilter(&painted);
}

// The headers select whole columns and rows; the row and column commands then act on all of them.
TEST_F(MainWindowInput, RowAndColumnCommandsActOnTheSelectedHeaders) {
  for (uint32_t r = 0; r < 8; ++r)
    for (uint32_t c = 0; c < 6; ++c) Sheet()->WriteNumber(r, c, r * 10 + c);
  struct TCase {
    const char* Command;
    bool Columns;
    int32_t First, Last;  // the headers clicked (grid indexes)
    // A1 afterwards, and where the first of the old values now stands (sheet row or column).
    double A1;
    uint32_t Moved;
  };
  const TCase cases[] = {
      {"AcRowDelete", false, 2, 4, 0, 1},  // rows 2-4 gone: row 5's values move up to row 2
      {"AcRowAdd", false, 2, 3, 0, 3},     // two rows before row 2: its values move to row 4
      {"AcColDelete", true, 2, 3, 0, 1},   // B:C gone: D moves to B
      {"AcColAdd", true, 2, 2, 0, 2},      // one column before B
  };
  for (const TCase& c : cases) {
    form->AcFileNewExecute();
    for (uint32_t r = 0; r < 8; ++r)
      for (uint32_t col = 0; col < 6; ++col) Sheet()->WriteNumber(r, col, r * 10 + col);
    if (c.Columns) {
      ClickHeader(c.First, 0);
      ClickHeader(c.Last, 0, Qt::ShiftModifier);
    } else {
      ClickHeader(0, c.First);
      ClickHeader(0, c.Last, Qt::ShiftModifier);
    }
    Run(c.Command);
    EXPECT_EQ(c.A1, Sheet()->ReadAsNumberAt(0, 0)) << c.Command;
    const bool deleted = std::string(c.Command).ends_with("Delete");
    const uint32_t count = uint32_t(c.Last - c.First + 1);
    const double expected = deleted ? (c.Columns ? 1 + count : (1 + count) * 10) : (c.Columns ? 1 : 10);
    if (c.Columns)
      EXPECT_EQ(expected, Sheet()->ReadAsNumberAt(0, c.Moved)) << c.Command;
    else
      EXPECT_EQ(expected, Sheet()->ReadAsNumberAt(c.Moved, 0)) << c.Command;
    if (!deleted) {
      // The inserted lines are empty and the selection stayed on the moved content.
      if (c.Columns)
        EXPECT_EQ(nullptr, Sheet()->FindCell(0, 1)) << c.Command;
      else
        EXPECT_EQ(nullptr, Sheet()->FindCell(1, 0)) << c.Command;
    }
  }
}

// Comment and link commands show their change at once: the marker goes and the inspector counts.
TEST_F(MainWindowInput, CommentAndLinkCommandsRepaintAndRecountAtOnce) {
  Run("AcViewInspector");
  form->Inspector()->SetMode(imWorksheet);
  const auto line = [this](const char* AStart) {
    for (const std::string& text : form->Inspector()->Lines())
      if (text.starts_with(AStart)) return text;
    return std::string();
  };
  form->WorkbookSource()->SelectCell(1, 1);
  Run("AcCommentNew");
  EXPECT_EQ("Comments=1 item", line("Comments="));
  QApplication::processEvents();
  auto* paints = new testing::TPaintCounter(Grid()->viewport());
  Run("AcCommentDelete");
  EXPECT_EQ("Comments=0 items", line("Comments="));
  QApplication::processEvents();
  EXPECT_GE(paints->Count, 1);
  Sheet()->WriteHyperlinkAt(1, 1, "https://example.org");
  form->WorkbookSource()->SelectCell(1, 1);
  EXPECT_EQ("Hyperlinks=1 item", line("Hyperlinks="));
  paints->Count = 0;
  Run("AcHyperlinkDelete");
  EXPECT_EQ("Hyperlinks=0 items", line("Hyperlinks="));
  QApplication::processEvents();
  EXPECT_GE(paints->Count, 1);
}

// Ctrl+B on a selection repaints the selected rows, not the whole grid.
TEST_F(MainWindowInput, CtrlBRepaintsTheRowsOfTheSelectionOnly) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  for (uint32_t r = 0; r < 20; ++r) Sheet()->WriteNumber(r, 1, r);
  Select(3, 1, 4, 2);
  QApplication::processEvents();
  auto* paints = new testing::TPaintCounter(Grid()->viewport());
  QTest::keyClick(Grid(), Qt::Key_B, Qt::ControlModifier);
  QApplication::processEvents();
  Grid()->UpdatePendingRowHeights();
  QApplication::processEvents();
  ASSERT_TRUE(Sheet()->ReadCellFont(Sheet()->FindCell(4, 1))->Style.Contains(fssBold));
  EXPECT_GE(paints->Count, 1);
  // Two rows' strips (with their edge lines) across the viewport, far from all of it.
  const int64_t viewport = int64_t(Grid()->viewport()->width()) * Grid()->viewport()->height();
  const int64_t rows =
      int64_t(Grid()->viewport()->width()) * (Grid()->RowHeights(4) + Grid()->RowHeights(5) + 8);
  EXPECT_LE(paints->Pixels, rows);
  EXPECT_LT(paints->Pixels, viewport / 4);
}

// A menu closed with Esc takes its entry's hint out of the status bar.
TEST_F(MainWindowInput, AMenuClosedWithEscLeavesNoHint) {
  QMenu* file = form->Menu("MnuFile");
  file->popup(form->mapToGlobal(QPoint(20, 40)));
  QApplication::processEvents();
  QAction* save = form->Action("acFileSave");
  QTest::mouseMove(file, file->actionGeometry(save).center());
  QStatusTipEvent tip(save->statusTip());
  QApplication::sendEvent(form.get(), &tip);
  EXPECT_EQ("Save the workbook", form->statusBar()->currentMessage().toStdString());
  QTest::keyClick(file, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(file->isVisible());
  EXPECT_EQ("", form->statusBar()->currentMessage().toStdString());
}

// Every tool button shows a picture, none of them a caption in its place, and each tool bar fits a
// 1600-pixel screen, so that the first window shows every button.
TEST_F(MainWindowInput, ToolButtonsShowPicturesAndTheBarsFitTheFirstWindow) {
  for (const char* name : {"ToolBar1", "ToolBar2"}) {
    QToolBar* bar = form->ToolBar(name);
    ASSERT_NE(nullptr, bar);
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
      const QAction* action = button->defaultAction();
      if (button->objectName() == "qt_toolbar_ext_button" || (action && !action->isVisible())) continue;
      const QIcon icon = button->icon();
      EXPECT_FALSE(icon.isNull()) << name << " " << button->text().toStdString();
      EXPECT_FALSE(icon.pixmap(24, 24).isNull()) << name << " " << button->text().toStdString();
      EXPECT_EQ(Qt::ToolButtonIconOnly, button->toolButtonStyle()) << button->text().toStdString();
    }
    EXPECT_LE(bar->sizeHint().width(), 1600 - 16) << name;
  }
  // No caption is an internal name.
  for (QAction* action : form->findChildren<QAction*>()) {
    const std::string text = action->text().toStdString();
    EXPECT_FALSE(text.size() > 2 && (text.starts_with("Ac") || text.starts_with("ac")) &&
                 std::isupper(text[2]))
        << text;
  }
}

}  // namespace
}  // namespace celvane
