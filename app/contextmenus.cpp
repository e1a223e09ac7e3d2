// The right-click menus (app/contextmenus.h).
#include "app/contextmenus.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <initializer_list>

#include "app/smain.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"

namespace celvane {

namespace {

using TMenuEntries = std::initializer_list<const char*>;

// "-" separates; every other entry is a command's name.
constexpr TMenuEntries kCellEntries = {"AcCutToClipboard",
                                       "AcCopyToClipboard",
                                       "AcPasteAllFromClipboard",
                                       "AcPasteValueFromClipboard",
                                       "AcPasteFormulaFromClipboard",
                                       "AcPasteFormatFromClipboard",
                                       "-",
                                       "AcInsertLines",
                                       "AcDeleteLines",
                                       "AcClearContents",
                                       "-",
                                       "AcFormatCells",
                                       "-",
                                       "AcCommentNew",
                                       "AcCommentEdit",
                                       "AcCommentDelete",
                                       "AcHyperlinkNew",
                                       "-",
                                       "AcSortAscending",
                                       "AcSortDescending"};
constexpr TMenuEntries kRowHeadingEntries = {
    "AcRowInsertAbove", "AcRowInsertBelow", "AcRowDelete", "-", "AcHideRows", "AcShowRows", "-",
    "AcRowHeight",      "AcAutoRowHeights"};
constexpr TMenuEntries kColHeadingEntries = {
    "AcColInsertLeft", "AcColInsertRight", "AcColDelete", "-", "AcHideCols", "AcShowCols", "-",
    "AcColWidth",      "AcColOptimalWidth"};
constexpr TMenuEntries kTabEntries = {
    "AcAddWorksheet", "AcDeleteWorksheet",    "acRenameWorksheet", "AcMoveOrCopySheet", "-",
    "AcTabColor",     "AcWorksheetProtection"};

// Builds one menu as a child of the form, which therefore deletes it. The menu shows the very
// QAction objects the form hands out, so a change to an action's text or enabled state shows here
// without more work. A name for which Action() gives null is left out without a message, so a
// misspelt entry simply does not appear.
QMenu* MakeMenu(TMainForm& AForm, const char* AName, TMenuEntries AEntries) {
  auto* menu = new QMenu(&AForm);
  menu->setObjectName(AName);
  for (const char* entry : AEntries) {
    // Compared as a string_view because two const char* would be compared by address, not by their
    // characters.
    if (std::string_view(entry) == "-")
      menu->addSeparator();
    else if (QAction* action = AForm.Action(entry))
      menu->addAction(action);
  }
  // The object name is set but the caller keeps the pointer, so the menu is built once and shown
  // again for every click.
  return menu;
}

// One event filter serves both the grid and the tab control. It is a child of the form, so the
// reference and the menu pointers it holds stay valid as long as Qt delivers events to it.
class TContextMenus : public QObject {
 public:
  explicit TContextMenus(TMainForm& AForm)
      : QObject(&AForm),
        FForm(AForm),
        FCells(MakeMenu(AForm, "PuCells", kCellEntries)),
        FRowHeadings(MakeMenu(AForm, "PuRowHeadings", kRowHeadingEntries)),
        FColHeadings(MakeMenu(AForm, "PuColHeadings", kColHeadingEntries)),
        FTabs(MakeMenu(AForm, "PuSheetTabs", kTabEntries)) {}

  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    // Returning false hands the event on to the widget itself; true ends it here, after a menu was
    // shown.
    if (AEvent->type() != QEvent::ContextMenu) return false;
    auto* event = static_cast<QContextMenuEvent*>(AEvent);
    // The grid is watched through its viewport, so the event's position is already in the
    // coordinates MouseToCell is given.
    if (AWatched == FForm.WorksheetGrid()->viewport()) return OnGrid(event);
    if (AWatched == FForm.WorkbookTabControl()) return OnTabs(event);
    return false;
  }

 private:
  // Decides from the cell under the mouse which menu fits. Header lines come first in both
  // directions, so with h = 1 column 3, row 0 is a column heading, column 0, row 5 a row heading,
  // and column 0, row 0 the corner, which gets no menu. With h = 0 there are no headings and every
  // hit is a cell.
  bool OnGrid(QContextMenuEvent* AEvent) {
    TsWorksheetGrid* grid = FForm.WorksheetGrid();
    int32_t col = 0, row = 0;
    if (!grid->Worksheet() || !grid->MouseToCell(AEvent->pos(), col, row)) return false;
    const int32_t h = grid->HeaderLines();
    QMenu* menu = FCells;
    if (row < h && col >= h) {
      // A heading inside a whole-column selection keeps it, so that a command such as hiding can
      // act on all the selected columns and not just the clicked one.
      if (!SelectedWhole(true, col)) grid->SelectHeaders(true, col, false);
      menu = FColHeadings;
    } else if (col < h && row >= h) {
      if (!SelectedWhole(false, row)) grid->SelectHeaders(false, row, false);
      menu = FRowHeadings;
    } else if (row >= h && col >= h) {
      if (!Selected(col, row)) grid->MoveTo(col, row);
    } else {
      return false;
    }
    // Comes after the selection has moved and before the menu opens, so that the actions are
    // updated for the place that was clicked.
    FForm.UpdateActions();
    // popup() returns at once while the menu is still open, which is why the menus are fields and
    // not local objects.
    menu->popup(AEvent->globalPos());
    return true;
  }

  bool Selected(int32_t ACol, int32_t ARow) const {
    for (const TGridRect& r : FForm.WorksheetGrid()->SelectedRanges())
      if (r.Contains(ACol, ARow)) return true;
    // The current selection is asked as well as the list of ranges; a cell found in either counts
    // as selected.
    return FForm.WorksheetGrid()->Selection().Contains(ACol, ARow);
  }

  // AIndex is a column (AColumns) or row that a header click selected whole.
  bool SelectedWhole(bool AColumns, int32_t AIndex) const {
    // Only ranges flagged as whole columns or rows count, so a block of cells that merely crosses
    // the column does not. A range of whole columns with Left 2 and Right 4 gives true for column
    // 3 and false for column 5.
    for (const TGridRect& r : FForm.WorksheetGrid()->SelectedRanges())
      if ((AColumns ? r.AllRows : r.AllCols) &&
          (AColumns ? AIndex >= r.Left && AIndex <= r.Right : AIndex >= r.Top && AIndex <= r.Bottom))
        return true;
    return false;
  }

  bool OnTabs(QContextMenuEvent* AEvent) {
    TsWorkbookTabControl* tabs = FForm.WorkbookTabControl();
    const int index = tabs->tabAt(AEvent->pos());
    // tabAt() gives -1 beside the tabs; the event then goes on to the control.
    if (index < 0) return false;
    // The clicked sheet becomes the current one first, so that the actions are updated for that
    // sheet.
    if (index != tabs->currentIndex()) tabs->setCurrentIndex(index);
    FForm.UpdateActions();
    FTabs->popup(AEvent->globalPos());
    return true;
  }

  TMainForm& FForm;
  QMenu* FCells;
  QMenu* FRowHeadings;
  QMenu* FColHeadings;
  QMenu* FTabs;
};

}  // namespace

// Needs the grid and the tab control to exist already. Each call makes a new filter with four new
// menus, so one call per window is enough.
void InstallContextMenus(TMainForm& AForm) {
  auto* menus = new TContextMenus(AForm);
  menus->setObjectName("ContextMenus");
  AForm.WorksheetGrid()->viewport()->installEventFilter(menus);
  AForm.WorkbookTabControl()->installEventFilter(menus);
}

}  // namespace celvane
