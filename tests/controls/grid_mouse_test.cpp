/*
 * Sends mouse input to the grid's viewport and checks links, hints, dragging of a selected block
 * and selection through the headers. A link is followed by holding the button on its cell, or
 * directly through FollowHyperlink; internal targets change the active sheet and cell, and outside
 * ones go to handlers that record them here. Dragging starts at the frame around the selection, so
 * DragTest prepares a block before each test. Grid positions are column first with the headers at
 * 0, whereas sheet positions are zero-based and row first.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <vector>

#include "model/dozAddress.h"
#include "tests/controls/GridFixture.h"

namespace celvane {
namespace {

using testing::TGridFixture;

// Errors and outside targets are recorded in lists; the OnOpenUrl handler returns true without
// opening anything.
struct MouseTest : ::testing::Test {
  TGridFixture f;
  std::vector<std::string> errors;
  std::vector<std::string> opened;
  void SetUp() override {
    f.source.OnError = [this](TsWorkbookSource*, const std::string& AMsg) { errors.push_back(AMsg); };
    f.grid.OnOpenUrl = [this](const std::string& AUrl) {
      opened.push_back(AUrl);
      return true;
    };
  }
  QWidget* View() { return f.grid.viewport(); }
  // A workbook with two sheets and a link in A1 of the first.
  void LinkIn(const std::string& ATarget) {
    auto book = std::make_unique<TsWorkbook>();
    book->AddWorksheet("Sheet1")->WriteHyperlinkAt(0, 0, ATarget);
    book->AddWorksheet("Sheet2");
    f.source.AdoptWorkbook(std::move(book), 0);
    // Moves the current cell away from A1, so that a later press on the link is also seen to
    // select its cell.
    f.source.SelectCell(5, 5);
  }
  // qWait keeps the event loop running, so a timer started by the press can fire before the
  // release. The point is worked out beforehand, because following the link may switch the sheet
  // under the mouse.
  void Hold(int32_t ACol, int32_t ARow, int AMilliseconds) {
    const QPoint p = f.grid.CellRect(ACol, ARow).center();
    QTest::mousePress(View(), Qt::LeftButton, {}, p);
    QTest::qWait(AMilliseconds);
    QTest::mouseRelease(View(), Qt::LeftButton, {}, p);
  }
};

// The two waits lie on either side of the delay: 100 ms only selects A1, 650 ms follows the link.
// B3 is row 2, column 1 for the sheet and row 3, column 2 for the grid.
TEST_F(MouseTest, HoldingAnInternalLinkJumpsToItsCell) {
  LinkIn("#Sheet2!B3");
  Hold(1, 1, 100);  // a short click only selects
  EXPECT_EQ(f.source.Worksheet()->Name(), "Sheet1");
  EXPECT_EQ(f.grid.Row(), 1);
  Hold(1, 1, 650);
  ASSERT_TRUE(errors.empty()) << errors[0];
  EXPECT_EQ(f.source.Worksheet()->Name(), "Sheet2");
  EXPECT_EQ(f.source.Worksheet()->ActiveCellRow(), 2u);
  EXPECT_EQ(f.source.Worksheet()->ActiveCellCol(), 1u);
  EXPECT_EQ(f.grid.Row(), 3);
  EXPECT_EQ(f.grid.Col(), 2);
}

// Moving three pixels is enough to cancel, even though the button then stays down for the full 650
// ms.
TEST_F(MouseTest, MovingWhileHoldingCancelsTheLink) {
  LinkIn("#Sheet2!B3");
  const QPoint p = f.grid.CellRect(1, 1).center();
  QTest::mousePress(View(), Qt::LeftButton, {}, p);
  QTest::mouseMove(View(), p + QPoint(3, 0));
  QTest::qWait(650);
  QTest::mouseRelease(View(), Qt::LeftButton, {}, p);
  EXPECT_EQ(f.source.Worksheet()->Name(), "Sheet1");
}

// The same failure surfaces in two ways: a direct FollowHyperlink throws, while the mouse path
// passes the message to OnError.
TEST_F(MouseTest, BrokenInternalLinksSaySo) {
  const struct {
    const char* Target;
    const char* Message;
  } cases[] = {{"#Nope!A1", "Worksheet \"Nope\" not found."},
               {"#no cell here", "The hyperlink \"#no cell here\" is not a valid cell address."}};
  for (const auto& c : cases) {
    LinkIn(c.Target);
    try {
      f.grid.FollowHyperlink(0, 0);
      ADD_FAILURE() << "no exception for " << c.Target;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
  // Held with the mouse, the message is shown instead.
  Hold(1, 1, 650);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], cases[1].Message);
  EXPECT_EQ(f.source.Worksheet()->Name(), "Sheet1");
}

// A web address goes straight to OnOpenUrl, unless OnClickHyperlink is set, which then takes its
// place. The file target has to pass OnConfirmTarget first and is asked about each time, so two
// attempts give two questions but only one opening.
TEST_F(MouseTest, OutsideTargetsGoToTheirHandlers) {
  LinkIn("https://example.org/a");
  f.grid.FollowHyperlink(0, 0);
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/a"});

  TsHyperlink clicked;
  f.grid.OnClickHyperlink = [&](QObject*, const TsHyperlink& ALink) { clicked = ALink; };
  f.grid.FollowHyperlink(0, 0);
  EXPECT_EQ(clicked.Target, "https://example.org/a");
  EXPECT_EQ(opened.size(), 1u);
  // Has to be cleared again, as it would otherwise take the next link before OnConfirmTarget could
  // be asked.
  f.grid.OnClickHyperlink = nullptr;

  // Anything else is opened only when the user agrees.
  std::vector<std::string> asked;
  bool answer = false;
  f.grid.OnConfirmTarget = [&](const std::string& ATarget) {
    asked.push_back(ATarget);
    return answer;
  };
  f.Sheet()->WriteHyperlink(f.Sheet()->FindCell(0, 0), "file:///tmp/run.sh");
  f.grid.FollowHyperlink(0, 0);
  EXPECT_EQ(opened.size(), 1u);
  answer = true;
  f.grid.FollowHyperlink(0, 0);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(opened.back(), "file:///tmp/run.sh");
}

// Comment and link text are joined by a blank line, and the "|" of the comment becomes a
// box-drawing character. A link's own tooltip replaces the standard link text completely. F6 as
// seen from the sheet does not matter here: grid cell (5, 5) has no sheet cell, so it has no hint
// and the handler cannot add one.
TEST_F(MouseTest, HintsJoinCommentAndLink) {
  TsWorksheet* sheet = f.Sheet();
  sheet->WriteCommentAt(1, 1, "left|right");
  sheet->WriteHyperlinkAt(1, 1, "https://example.org");
  EXPECT_EQ(f.grid.CellHint(2, 2),
            "left\u2502right\r\n\r\nHyperlink: https://example.org\r\n"
            "Hold the left mouse button down for a short time to activate the hyperlink.");
  sheet->WriteHyperlinkAt(2, 2, "https://example.org", "my tip");
  EXPECT_EQ(f.grid.CellHint(3, 3), "my tip");
  EXPECT_EQ(f.grid.CellHint(5, 5), "");
  // The program may change the hint of an existing cell, and only of one.
  f.grid.OnGetCellHint = [](QObject*, int32_t ACol, int32_t ARow, std::string& AHint) {
    AHint += " @" + std::to_string(ACol) + "," + std::to_string(ARow);
  };
  EXPECT_EQ(f.grid.CellHint(3, 3), "my tip @3,3");
  EXPECT_EQ(f.grid.CellHint(5, 5), "");
}

// Starts with a block ready to be dragged and a formula in F6 that shows whether references follow
// the cells.
struct DragTest : MouseTest {
  // A1:B2 selected with A1 active, and a formula that refers to them.
  void SetUp() override {
    MouseTest::SetUp();
    TsWorksheet* sheet = f.Sheet();
    sheet->WriteNumber(0, 0, 1);
    sheet->WriteNumber(0, 1, 2);
    sheet->WriteNumber(1, 0, 3);
    sheet->WriteNumber(1, 1, 4);
    sheet->WriteFormulaAt(5, 5, "A1+B2");
    f.source.SelectCell(0, 0);
    f.grid.MoveTo(2, 2, true);
    f.grid.MoveTo(1, 1, false, false);
    // Set after the moves, because moving the current cell can change the selection; grid and
    // sheet are then given the same block in their own coordinates.
    f.grid.SetSelection({1, 1, 2, 2});
    sheet->SetSelection({{0, 0, 1, 1}});
  }
  // Presses on the left edge of the frame, moves to the target cell and lets go.
  void Drag(int32_t AToCol, int32_t AToRow, Qt::KeyboardModifiers AMods = {}) {
    const QRect a1 = f.grid.CellRect(1, 1);
    const QPoint start(a1.left() + 1, a1.center().y());
    QTest::mousePress(View(), Qt::LeftButton, AMods, start);
    // A first short move starts the drag before the pointer goes on to its target.
    QTest::mouseMove(View(), start + QPoint(20, 0));
    const QPoint target = f.grid.CellRect(AToCol, AToRow).center();
    // Keeps the pointer as far left of the target's centre as it was of A1's centre. If A1 starts
    // at x = 40 and columns are 64 wide, the press is at 41 and the centre at 71, a distance of
    // 30; for column C with its centre at 199 the pointer goes to 169, one pixel inside its left
    // edge.
    QTest::mouseMove(View(), QPoint(target.x() - (a1.center().x() - start.x()), target.y()));
    QTest::mouseRelease(View(), Qt::LeftButton, AMods,
                        QPoint(target.x() - (a1.center().x() - start.x()), target.y()));
  }
};

// A1:B2 lands on C1:D2, so the 4 from B2 is found in D2. The formula outside the block is
// rewritten to point to the new places.
TEST_F(DragTest, DraggingTheFrameMovesCellsAndFormulasFollow) {
  Drag(3, 1);
  TsWorksheet* sheet = f.Sheet();
  EXPECT_EQ(sheet->FindCell(0, 0), nullptr);
  EXPECT_EQ(sheet->ReadAsNumberAt(0, 2), 1.0);
  EXPECT_EQ(sheet->ReadAsNumberAt(1, 3), 4.0);
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(5, 5)), "C1+D2");
  EXPECT_EQ(f.grid.Col(), 3);
}

// The target overlaps the source by column B. Copying cell by cell from the left would overwrite
// B1 with 1 before it is read, and C1 would get 1 instead of 2. A copy leaves the formula's
// references as they are.
TEST_F(DragTest, WithCtrlTheCellsAreCopied) {
  Drag(2, 1, Qt::ControlModifier);  // overlapping: B1:C2 from A1:B2
  TsWorksheet* sheet = f.Sheet();
  EXPECT_EQ(sheet->ReadAsNumberAt(0, 0), 1.0);
  EXPECT_EQ(sheet->ReadAsNumberAt(0, 1), 1.0);
  EXPECT_EQ(sheet->ReadAsNumberAt(0, 2), 2.0);
  EXPECT_EQ(sheet->ReadAsNumberAt(1, 2), 4.0);
  EXPECT_EQ(sheet->ReadFormula(sheet->FindCell(5, 5)), "A1+B2");
}

// Because the refused drop moves nothing, the second drag can start from the same block at A1.
TEST_F(DragTest, TheProgramCanRefuseADropAndIsToldOfOne) {
  std::vector<std::pair<int32_t, int32_t>> over, dropped;
  f.grid.OnDragOver = [&](QObject*, int32_t ACol, int32_t ARow, bool& AAccept) {
    over.emplace_back(ACol, ARow);
    AAccept = ACol != 3;
  };
  f.grid.OnDragDrop = [&](QObject*, int32_t ACol, int32_t ARow) { dropped.emplace_back(ACol, ARow); };
  Drag(3, 1);
  ASSERT_FALSE(over.empty());
  EXPECT_EQ(over.back(), std::make_pair(3, 1));
  EXPECT_TRUE(dropped.empty());
  EXPECT_EQ(f.Sheet()->ReadAsNumberAt(0, 0), 1.0);
  Drag(4, 1);
  EXPECT_EQ(dropped, (std::vector<std::pair<int32_t, int32_t>>{{4, 1}}));
  EXPECT_EQ(f.Sheet()->ReadAsNumberAt(0, 3), 1.0);
}

// A refused drop must leave the source in place and must not create a cell at the target either.
TEST_F(DragTest, LockedDestinationsRefuseTheDrop) {
  f.Sheet()->Protect(true);
  Drag(3, 1);
  EXPECT_EQ(f.Sheet()->ReadAsNumberAt(0, 0), 1.0);
  EXPECT_EQ(f.Sheet()->FindCell(0, 2), nullptr);
}

}  // namespace
}  // namespace celvane

namespace celvane {
namespace {

// The headers select what they head; the sheet's selection holds the whole columns or rows.
TEST_F(MouseTest, HeaderClicksSelectColumnsRowsOrEverything) {
  // Column 0 and row 0 address the headers: (3, 0) is the header of column C, (0, 4) that of row
  // 4, and (0, 0) the corner.
  const auto at = [this](int32_t ACol, int32_t ARow) { return f.grid.CellRect(ACol, ARow).center(); };
  // Selected holds sheet coordinates in the order first row, first column, last row, last column,
  // while Col and Row are grid ones. Column C is thus {0, 2, MaxSheetRow, 2} with the current cell
  // at column 3, row 1.
  struct TCase {
    const char* What;
    std::function<void()> Do;
    TsCellRange Selected;
    int32_t Col, Row;  // the grid's current cell afterwards
  };
  const std::vector<TCase> cases = {
      {"column C",
       [&] { QTest::mouseClick(View(), Qt::LeftButton, {}, at(3, 0)); },
       {0, 2, MaxSheetRow, 2},
       3,
       1},
      {"shift extends to E",
       [&] {
         QTest::mouseClick(View(), Qt::LeftButton, {}, at(3, 0));
         QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, at(5, 0));
       },
       {0, 2, MaxSheetRow, 4},
       3,
       1},
      {"drag from B to D",
       [&] {
         QTest::mousePress(View(), Qt::LeftButton, {}, at(2, 0));
         // Built by hand so that the move states explicitly that the left button is held down.
         QMouseEvent move(QEvent::MouseMove, QPointF(at(4, 0)), View()->mapToGlobal(QPointF(at(4, 0))),
                          Qt::NoButton, Qt::LeftButton, {});
         QApplication::sendEvent(View(), &move);
         QTest::mouseRelease(View(), Qt::LeftButton, {}, at(4, 0));
       },
       {0, 1, MaxSheetRow, 3},
       2,
       1},
      {"row 4",
       [&] { QTest::mouseClick(View(), Qt::LeftButton, {}, at(0, 4)); },
       {3, 0, 3, MaxSheetCol},
       1,
       4},
      {"the corner",
       [&] { QTest::mouseClick(View(), Qt::LeftButton, {}, at(0, 0)); },
       {0, 0, MaxSheetRow, MaxSheetCol},
       2,
       2},
      {"Ctrl+A",
       [&] { QTest::keyClick(&f.grid, Qt::Key_A, Qt::ControlModifier); },
       {0, 0, MaxSheetRow, MaxSheetCol},
       2,
       2},
  };
  for (const TCase& c : cases) {
    // Gives each case the same starting cell. The corner and Ctrl+A are expected to leave it at
    // (2, 2), while header clicks move it to the first cell of what they select.
    f.grid.MoveTo(2, 2);
    c.Do();
    const TsCellRangeArray selection = f.Sheet()->GetSelection();
    ASSERT_EQ(1u, selection.size()) << c.What;
    EXPECT_EQ(c.Selected.Row1, selection[0].Row1) << c.What;
    EXPECT_EQ(c.Selected.Col1, selection[0].Col1) << c.What;
    EXPECT_EQ(c.Selected.Row2, selection[0].Row2) << c.What;
    EXPECT_EQ(c.Selected.Col2, selection[0].Col2) << c.What;
    EXPECT_EQ(c.Col, f.grid.Col()) << c.What;
    EXPECT_EQ(c.Row, f.grid.Row()) << c.What;
  }
  // A click into the cells selects a cell again.
  QTest::mouseClick(View(), Qt::LeftButton, {}, at(6, 6));
  EXPECT_EQ(5u, f.Sheet()->GetSelection().back().Row2);
  EXPECT_FALSE(f.grid.Selection().AllRows || f.grid.Selection().AllCols);
}

// A command that selects a block (the address box, a paste) shows it as the grid's selection.
TEST_F(MouseTest, TheGridShowsABlockTheSourceSelects) {
  f.source.SelectRange({1, 1, 4, 3});
  EXPECT_EQ(2, f.grid.Col());
  EXPECT_EQ(2, f.grid.Row());
  const TGridRect shown = f.grid.Selection();
  EXPECT_EQ((TGridRect{2, 2, 4, 5}), shown);
  f.source.SelectRange({0, 2, MaxSheetRow, 2});
  EXPECT_TRUE(f.grid.Selection().AllRows);
}

}  // namespace
}  // namespace celvane
