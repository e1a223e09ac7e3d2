// What the grid repaints after a change: the region each paint covers, and a
// copy of the screen kept as the window system keeps it (each paint changes
// only its region), compared with a complete paint of the grid as it stands.
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "controls/sourceactionhost.h"
#include "tests/controls/GridFixture.h"

namespace celvane {
namespace {

using testing::TGridFixture;

class TPaintWatch : public QObject {
 public:
  explicit TPaintWatch(TGridFixture& AFixture) : FFixture(AFixture) {
    AFixture.Settle();
    FCopying = true;
    Screen = AFixture.Render();
    FCopying = false;
    AFixture.grid.viewport()->installEventFilter(this);
    AFixture.grid.horizontalScrollBar()->installEventFilter(this);
    AFixture.grid.verticalScrollBar()->installEventFilter(this);
    AFixture.grid.OnDrawCell = [this](QObject*, int32_t, int32_t, const QRect&, TGridDrawState) {
      if (!FCopying) ++CellsDrawn;
    };
  }
  ~TPaintWatch() override {
    FFixture.grid.viewport()->removeEventFilter(this);
    FFixture.grid.horizontalScrollBar()->removeEventFilter(this);
    FFixture.grid.verticalScrollBar()->removeEventFilter(this);
    FFixture.grid.OnDrawCell = nullptr;
  }
  // Lets the grid catch up: a paint that fits new row heights first asks for another one.
  void Settle() {
    for (int i = 0; i < 3; ++i) FFixture.Settle();
  }
  // Lets the grid catch up, and starts counting afresh.
  void Restart() {
    Settle();
    Painted = QRegion();
    CellsDrawn = 0;
    ScrollBarPaints = 0;
  }
  // The pixels where the kept screen differs from a complete paint: what was left stale.
  QRegion Stale() {
    Settle();
    QImage full(Screen.size(), Screen.format());
    {
      QPainter painter(&full);
      FCopying = true;
      FFixture.grid.PaintTo(painter);
      FCopying = false;
    }
    QRegion stale;
    for (int y = 0; y < full.height(); ++y)
      for (int x = 0; x < full.width(); ++x)
        if (full.pixel(x, y) != Screen.pixel(x, y)) stale += QRect(x, y, 1, 1);
    return stale;
  }
  int64_t Area() const {
    int64_t area = 0;
    for (const QRect& r : Painted) area += int64_t(r.width()) * r.height();
    return area;
  }

  QImage Screen;
  QRegion Painted;
  int CellsDrawn = 0;
  int ScrollBarPaints = 0;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (AEvent->type() != QEvent::Paint) return false;
    if (AWatched != FFixture.grid.viewport()) {
      ++ScrollBarPaints;
      return false;
    }
    const QRegion region = static_cast<QPaintEvent*>(AEvent)->region();
    Painted += region;
    QImage part(Screen.size(), Screen.format());
    part.fill(Qt::magenta);
    {
      QPainter painter(&part);
      FCopying = true;
      FFixture.grid.PaintTo(painter, region);
      FCopying = false;
    }
    QPainter screen(&Screen);
    screen.setClipRegion(region);
    screen.drawImage(0, 0, part);
    return false;
  }

 private:
  TGridFixture& FFixture;
  // The cells of the watch's own paints are not counted.
  bool FCopying = false;
};

// The strip of grid rows AFirst to ALast across the viewport, as far as it is shown.
QRect RowStrip(const TsWorksheetGrid& AGrid, int32_t AFirst, int32_t ALast) {
  const int32_t top = AGrid.RowTop(AFirst);
  const QRect strip(0, top, AGrid.viewport()->width(), AGrid.RowTop(ALast) + AGrid.RowHeights(ALast) - top);
  return strip.intersected(AGrid.viewport()->rect());
}

bool Covers(const QRegion& ARegion, const QRect& ARect) {
  return (QRegion(ARect) - ARegion).isEmpty();
}

// Numbers in every other column, a text that overflows, borders of several
// widths, a merged range, a comment, a picture and a page break: what a
// repaint can leave stale.
void FillSheet(TGridFixture& AFixture) {
  AFixture.grid.SetTextOverflow(true);
  TsWorksheet* sheet = AFixture.Sheet();
  TsWorkbook* book = AFixture.source.Workbook();
  for (uint32_t r = 0; r < 30; ++r)
    for (uint32_t c = 0; c < 8; c += 2) sheet->WriteNumber(r, c, r * 100 + c);
  sheet->WriteTextAt(4, 1, "a text that runs over the empty cells beside it");
  const auto bordered = [&](uint32_t ARow, uint32_t ACol, TsLineStyle AStyle) {
    TsCellFormat fmt;
    fmt.UsedFormattingFields = {uffBorder};
    fmt.SetBorders({cbNorth, cbSouth, cbEast, cbWest}, 0xFF0000, AStyle);
    sheet->WriteCellFormat(sheet->GetCell(ARow, ACol), book->AddCellFormat(fmt));
  };
  bordered(8, 2, lsThick);
  bordered(10, 4, lsDouble);
  sheet->MergeCells(12, 1, 13, 3);
  sheet->WriteTextAt(12, 1, "merged");
  sheet->WriteCommentAt(6, 4, "a note");
  sheet->AddPageBreakToRow(15);
  sheet->WriteImage(16, 5, testing::EmbedSolidPng(book, 40, 30, QColor(0, 160, 0)), 0, 0, 1, 1, 0);
}

struct RepaintTest : ::testing::Test {
  TGridFixture f;
  void SetUp() override {
    FillSheet(f);
    f.grid.setFocus();
  }
  void Type(const QString& AText) {
    QTest::keyClicks(&f.grid, AText.left(1));
    QTest::keyClicks(f.grid.Editor(), AText.mid(1));
  }
};

TEST_F(RepaintTest, AnEditRepaintsItsRowAndTheSelectionOnly) {
  f.source.SelectCell(4, 2);  // C5, under the overflowing text of B5
  TPaintWatch watch(f);
  Type("42");
  watch.Restart();
  QTest::keyClick(f.grid.Editor(), Qt::Key_Return);
  watch.Settle();
  ASSERT_EQ(f.Sheet()->ReadAsTextAt(4, 2), "42");
  EXPECT_EQ(f.grid.Row(), 6);
  // The text of B5 is cut short by C5 now: the whole row, and the new current cell.
  EXPECT_TRUE(Covers(watch.Painted, RowStrip(f.grid, 5, 5)));
  EXPECT_TRUE(Covers(watch.Painted, f.grid.CellRect(3, 6)));
  EXPECT_FALSE(watch.Painted.intersects(RowStrip(f.grid, 9, f.grid.LastVisibleRow())));
  const int64_t viewport = int64_t(f.grid.viewport()->width()) * f.grid.viewport()->height();
  EXPECT_LT(watch.Area(), viewport / 5);
  const int visibleCells = (f.grid.LastVisibleCol() - f.grid.LeftCol() + 2) * (f.grid.LastVisibleRow() + 1);
  EXPECT_LT(watch.CellsDrawn, visibleCells / 4);
  EXPECT_EQ(watch.ScrollBarPaints, 0);  // the focus coming back and the editor going away change neither
  EXPECT_TRUE(watch.Stale().isEmpty());
}

TEST_F(RepaintTest, ARowThatChangesHeightRepaintsEveryRowBelowIt) {
  TPaintWatch watch(f);
  watch.Restart();
  const int32_t normal = f.grid.RowHeights(8);
  const PCell cell = f.Sheet()->WriteTextAt(7, 1, "one two three four five six seven eight nine ten");
  f.Sheet()->WriteWordwrap(cell, true);
  watch.Settle();
  ASSERT_GT(f.grid.RowHeights(8), normal);
  EXPECT_TRUE(Covers(watch.Painted, RowStrip(f.grid, 8, f.grid.LastVisibleRow())));
  EXPECT_FALSE(watch.Painted.intersects(RowStrip(f.grid, 1, 6)));
  EXPECT_TRUE(watch.Stale().isEmpty());
  // And back: the rows below move up again.
  watch.Restart();
  f.Sheet()->WriteWordwrap(cell, false);
  watch.Settle();
  ASSERT_EQ(f.grid.RowHeights(8), normal);
  EXPECT_TRUE(Covers(watch.Painted, RowStrip(f.grid, 8, f.grid.LastVisibleRow())));
  EXPECT_TRUE(watch.Stale().isEmpty());
}

// A format command reports its ranges through the source: the grid repaints their rows (with the
// merged ranges they meet), not the viewport.
TEST_F(RepaintTest, AFormatCommandRepaintsTheRowsItChangedOnly) {
  struct TCase {
    const char* Name;
    TsCellRange Selection;
    int32_t FirstGridRow, LastGridRow;
  };
  const TCase cases[] = {
      {"two rows of numbers", {2, 0, 3, 2}, 3, 4},
      // The anchor of B13:D14 alone: its text is drawn in both rows.
      {"the anchor of a merged range", {12, 1, 12, 1}, 13, 14},
  };
  TsSourceActionHost host(&f.source);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    f.source.SelectCell(c.Selection.Row1, c.Selection.Col1);
    f.Sheet()->SetSelection({c.Selection});
    TPaintWatch watch(f);
    watch.Restart();
    TsFontStyleAction bold(&host);
    bold.Execute();
    watch.Settle();
    ASSERT_TRUE(f.Sheet()
                    ->ReadCellFont(f.Sheet()->FindCell(c.Selection.Row1, c.Selection.Col1))
                    ->Style.Contains(fssBold));
    EXPECT_TRUE(Covers(watch.Painted, RowStrip(f.grid, c.FirstGridRow, c.LastGridRow)));
    EXPECT_FALSE(watch.Painted.intersects(RowStrip(f.grid, 1, c.FirstGridRow - 2)));
    EXPECT_FALSE(watch.Painted.intersects(RowStrip(f.grid, c.LastGridRow + 2, f.grid.LastVisibleRow())));
    EXPECT_TRUE(watch.Stale().isEmpty());
  }
}

// Whatever the change, what the window shows afterwards is what a complete paint shows.
TEST(GridRepaint, NothingIsLeftStale) {
  const auto click = [](TGridFixture& AFixture, int32_t ACol, int32_t ARow,
                        Qt::KeyboardModifiers AMods = {}) {
    QTest::mouseClick(AFixture.grid.viewport(), Qt::LeftButton, AMods,
                      AFixture.grid.CellRect(ACol, ARow).center());
  };
  const auto key = [](TGridFixture& AFixture, Qt::Key AKey, Qt::KeyboardModifiers AMods = {}) {
    QWidget* target = AFixture.grid.EditorMode() ? AFixture.grid.Editor() : &AFixture.grid;
    QTest::keyClick(target, AKey, AMods);
    AFixture.Settle();
  };
  struct TCase {
    const char* Name;
    std::function<void(TGridFixture&)> Change;
  };
  const TCase cases[] = {
      {"arrow keys, extending and shrinking the selection",
       [&](TGridFixture& F) {
         for (Qt::Key k : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Right}) key(F, k);
         for (Qt::Key k : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up})
           key(F, k, Qt::ShiftModifier);
         key(F, Qt::Key_Left);
       }},
      {"clicks, a click with Shift and one with Ctrl",
       [&](TGridFixture& F) {
         click(F, 2, 2);
         F.Settle();
         click(F, 5, 12, Qt::ShiftModifier);
         F.Settle();
         click(F, 7, 3, Qt::ControlModifier);
         F.Settle();
         click(F, 1, 1);
       }},
      {"into and out of a merged range",
       [&](TGridFixture& F) {
         click(F, 3, 14);
         F.Settle();
         key(F, Qt::Key_Up);
         key(F, Qt::Key_Up);
         key(F, Qt::Key_Down, Qt::ShiftModifier);
       }},
      {"the borders of a cell taken away and an edit beside them",
       [&](TGridFixture& F) {
         F.Sheet()->WriteBorders(F.Sheet()->FindCell(8, 2), {});
         F.Settle();
         F.Sheet()->WriteNumber(10, 4, 7);
         F.Sheet()->WriteBorders(F.Sheet()->FindCell(10, 4), {cbNorth});
       }},
      {"an edit under an overflowing text, cancelled and confirmed",
       [&](TGridFixture& F) {
         F.source.SelectCell(4, 3);
         F.Settle();
         QTest::keyClicks(&F.grid, "9");
         QTest::keyClicks(F.grid.Editor(), "99");
         key(F, Qt::Key_Escape);
         QTest::keyClicks(&F.grid, "x");
         key(F, Qt::Key_Return);
       }},
      {"a merged range written, and a comment",
       [&](TGridFixture& F) {
         F.Sheet()->WriteTextAt(12, 1, "merged and longer than its cells");
         F.Settle();
         F.Sheet()->WriteCommentAt(2, 6, "another note");
       }},
      {"frozen panes, scrolled, edited above and below",
       [&](TGridFixture& F) {
         F.grid.SetFrozenRows(2);
         F.grid.SetFrozenCols(1);
         F.Settle();
         F.grid.SetTopRow(10);
         F.Settle();
         F.Sheet()->WriteTextAt(0, 1, "a long text in a frozen row");
         F.Settle();
         F.Sheet()->WriteNumber(12, 0, 5);
         F.Settle();
         click(F, 4, 12);
         F.Settle();
         key(F, Qt::Key_Up);
       }},
      {"right to left",
       [&](TGridFixture& F) {
         F.Sheet()->SetBiDiMode(bdRTL);
         F.Settle();
         click(F, 2, 5);
         F.Settle();
         key(F, Qt::Key_Left, Qt::ShiftModifier);
         F.Sheet()->WriteTextAt(5, 3, "right to left");
         F.Settle();
         key(F, Qt::Key_Down);
       }},
      {"a row above the rows shown grows",
       [&](TGridFixture& F) {
         F.grid.SetTopRow(14);
         F.Settle();
         F.grid.SetRowHeights(12, 60);
         F.Settle();
         F.grid.SetRowHeights(18, 50);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGridFixture f;
    FillSheet(f);
    f.grid.setFocus();
    TPaintWatch watch(f);
    c.Change(f);
    const QRegion stale = watch.Stale();
    EXPECT_TRUE(stale.isEmpty()) << stale.boundingRect().x() << "," << stale.boundingRect().y() << " "
                                 << stale.boundingRect().width() << "x" << stale.boundingRect().height();
  }
}

// A chart over rows 2 to 8 reads its values from rows 21 to 24: an edit there repaints the chart too.
TEST_F(RepaintTest, AnEditToAChartsCellRepaintsTheChart) {
  TsChart* chart = f.Sheet()->WriteChart(60, 30, 1, 8, 0, 0);
  auto* series = new TsBarSeries(chart);
  series->YRange.Row1 = 20;
  series->YRange.Row2 = 23;
  series->YRange.Col1 = series->YRange.Col2 = 0;
  TPaintWatch watch(f);
  watch.Restart();
  f.Sheet()->WriteNumber(21, 0, 99999);
  watch.Settle();
  EXPECT_TRUE(watch.Stale().isEmpty());
  EXPECT_FALSE(watch.Painted.intersects(RowStrip(f.grid, 12, 19)));
}

// A value that the rules of a whole range compare with (a bar's length, a rule reading another
// cell) changes the look of cells in other rows: they are repainted too.
TEST_F(RepaintTest, AnEditThatChangesTheLooksOfOtherCellsRepaintsThem) {
  f.Sheet()->WriteDataBars({0, 0, 29, 0}, 0xFF0000, vkMin, 0, vkMax, 0);
  TPaintWatch watch(f);
  // A cell no rule reads repaints its own row only.
  watch.Restart();
  f.Sheet()->WriteNumber(25, 4, 7);
  watch.Settle();
  EXPECT_FALSE(watch.Painted.intersects(RowStrip(f.grid, 2, 20)));
  watch.Restart();
  f.Sheet()->WriteNumber(28, 0, 99999);
  watch.Settle();
  EXPECT_TRUE(watch.Stale().isEmpty());

  TsCellFormat fill;
  fill.SetBackgroundColor(0x0000FF);
  const int32_t red = f.source.Workbook()->AddCellFormat(fill);
  f.Sheet()->WriteConditionalCellFormatOperand({0, 6, 9, 6}, cfcGreaterThan, std::string("$C$21"), red);
  watch.Restart();
  f.Sheet()->WriteNumber(20, 2, 5);
  watch.Settle();
  EXPECT_TRUE(watch.Stale().isEmpty());
}

}  // namespace
}  // namespace celvane
