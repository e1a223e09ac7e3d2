/*
 * Checks the grid's event handlers: when they run, what they receive and what their changes do.
 * The tests install handlers that write to a shared log, send input to the grid or its open
 * editor, and compare the whole log, so a missing, additional or misplaced call fails as well.
 * Cell coordinates in the events are grid ones, column first with the headers at 0, while the
 * sheet counts from 0 and is asked for its row first.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "tests/controls/GridFixture.h"

namespace celvane {
namespace {

using testing::TGridFixture;

struct GridEventsTest : ::testing::Test {
  TGridFixture f;
  std::vector<std::string> log;
  void SetUp() override { f.grid.setFocus(); }
  void Key(Qt::Key AKey) {
    QWidget* target = f.grid.EditorMode() ? f.grid.Editor() : static_cast<QWidget*>(&f.grid);
    QTest::keyClick(target, AKey);
  }
  void Type(const QString& AText) {
    for (QChar c : AText) {
      QWidget* target = f.grid.EditorMode() ? f.grid.Editor() : static_cast<QWidget*>(&f.grid);
      QTest::keyClicks(target, QString(c));
    }
  }
};

// OnPrepareCanvas runs before a cell is painted and can change its brush; OnDrawCell runs after it
// and paints over the result. C3 must stay white, which shows that the red set for A1 does not
// carry over to later cells.
TEST_F(GridEventsTest, HandlersRestyleAndDrawOverCells) {
  f.Sheet()->WriteTextAt(0, 0, "text");
  f.grid.OnPrepareCanvas = [this](QObject*, int32_t ACol, int32_t ARow, TGridDrawState) {
    if (ACol == 1 && ARow == 1) f.grid.Canvas().Brush() = QBrush(QColor(255, 0, 0));
  };
  f.grid.OnDrawCell = [this](QObject*, int32_t ACol, int32_t ARow, const QRect& ARect, TGridDrawState) {
    if (ACol == 2 && ARow == 2) f.grid.Canvas().Painter()->fillRect(ARect, QColor(0, 255, 0));
  };
  const QImage image = f.Render();
  // The brush set by the handler fills the cell, and the cell's own text is still drawn on it (the
  // bottom corner holds the selection's fill handle).
  const QRect a1 = f.Inner(1, 1);
  // Sampled in the upper right corner, away from the text as well as from the fill handle.
  EXPECT_EQ(QColor(image.pixel(a1.right() - 1, a1.top() + 1)), QColor(255, 0, 0));
  EXPECT_GT(testing::DarkPixels(image, a1, 60), 0);
  // What the handler draws lies over the finished cell.
  const QRect b2 = f.Inner(2, 2);
  EXPECT_EQ(QColor(image.pixel(b2.center())), QColor(0, 255, 0));
  EXPECT_EQ(QColor(image.pixel(f.Inner(3, 3).center())), QColor(Qt::white));
}

// The first SelectCell comes before the handlers are set, so it leaves no trace in the log. A
// permitted move reports select, before and selection in that order; a refusal in OnSelectCell
// ends the sequence at once. Grid cell "2,1" and sheet cell "0,1" are the same cell, B1.
TEST_F(GridEventsTest, SelectionEventsComeInOrderAndCanRefuseACell) {
  f.source.SelectCell(0, 0);
  f.grid.OnSelectCell = [this](QObject*, int32_t ACol, int32_t ARow, bool& ACanSelect) {
    log.push_back("select " + std::to_string(ACol) + "," + std::to_string(ARow));
    if (ACol == 3) ACanSelect = false;
  };
  f.grid.OnBeforeSelection = [this](QObject*, int32_t ACol, int32_t ARow) {
    log.push_back("before " + std::to_string(ACol) + "," + std::to_string(ARow));
  };
  f.grid.OnSelection = [this](QObject*, int32_t ACol, int32_t ARow) {
    // By now the sheet knows its new active cell.
    log.push_back("selection " + std::to_string(ACol) + "," + std::to_string(ARow) + " sheet " +
                  std::to_string(f.Sheet()->ActiveCellRow()) + "," +
                  std::to_string(f.Sheet()->ActiveCellCol()));
  };
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);  // refused: column 3
  EXPECT_EQ(log,
            (std::vector<std::string>{"select 2,1", "before 2,1", "selection 2,1 sheet 0,1", "select 3,1"}));
  EXPECT_EQ(f.grid.Col(), 2);
  EXPECT_EQ(f.Sheet()->ActiveCellCol(), 1u);
}

// OnGetEditText decides what the editor shows, so validation gets "[old]" as the old text and not
// the cell's "old". OnValidateEntry takes the new text by reference, and its upper-case version is
// what gets written: "[old]x" ends up as "[OLD]X".
TEST_F(GridEventsTest, EditorEventsSeeAndChangeTheText) {
  f.Sheet()->WriteTextAt(0, 0, "old");
  f.source.SelectCell(0, 0);
  f.grid.OnGetEditText = [](QObject*, int32_t, int32_t, QString& AValue) { AValue = "[" + AValue + "]"; };
  f.grid.OnSetEditText = [this](QObject*, int32_t, int32_t, const QString& AValue) {
    log.push_back("typed " + AValue.toStdString());
  };
  f.grid.OnValidateEntry = [this](QObject*, int32_t, int32_t, const QString& AOld, QString& ANew) {
    log.push_back("validate " + AOld.toStdString() + " -> " + ANew.toStdString());
    ANew = ANew.toUpper();
  };
  f.grid.OnEditingDone = [this](QObject*) {
    // The cell is written before the handler runs.
    log.push_back("done " + f.Sheet()->ReadAsTextAt(0, 0));
  };
  f.grid.OnEditorHidden = [this](QObject*) { log.push_back("hidden"); };
  Key(Qt::Key_F2);
  ASSERT_TRUE(f.grid.EditorMode());
  EXPECT_EQ(qobject_cast<QLineEdit*>(f.grid.Editor())->text(), "[old]");
  Type("x");
  Key(Qt::Key_Return);
  EXPECT_EQ(log,
            (std::vector<std::string>{"typed [old]x", "validate [old] -> [old]x", "done [OLD]X", "hidden"}));
  EXPECT_EQ(f.Sheet()->ReadAsTextAt(0, 0), "[OLD]X");
  // Escape closes the editor without validating or writing.
  log.clear();
  Type("y");
  Key(Qt::Key_Escape);
  EXPECT_EQ(log, (std::vector<std::string>{"typed y", "hidden"}));
  EXPECT_EQ(f.Sheet()->ReadAsTextAt(0, 0), "[OLD]X");
}

// Indices are reported as they were passed in: InsertRow(3) gives the range 3 to 3. The call on
// header column 0 changes nothing and must therefore leave the log at two entries.
TEST_F(GridEventsTest, StructureChangesAreReported) {
  f.grid.OnColRowInserted = [this](QObject*, bool AIsColumn, int32_t AFrom, int32_t ATo) {
    log.push_back(std::string(AIsColumn ? "col" : "row") + " inserted " + std::to_string(AFrom) + "," +
                  std::to_string(ATo));
  };
  f.grid.OnColRowDeleted = [this](QObject*, bool AIsColumn, int32_t AFrom, int32_t) {
    log.push_back(std::string(AIsColumn ? "col" : "row") + " deleted " + std::to_string(AFrom));
  };
  f.grid.InsertRow(3);
  f.grid.DeleteCol(2);
  f.grid.InsertCol(0);  // the header column: ignored
  EXPECT_EQ(log, (std::vector<std::string>{"row inserted 3,3", "col deleted 2"}));
}

}  // namespace
}  // namespace celvane
