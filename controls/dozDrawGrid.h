#pragma once
// An owner-drawn grid on QAbstractScrollArea: fixed header-and-frozen rows and
// columns, sparse column widths and row heights, scrolling by whole cells, a
// current cell with one or more selected rectangles, keyboard and mouse
// navigation, and header-border sizing. It draws nothing of its own content:
// every cell goes through overridable drawing hooks.
#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <functional>
#include <vector>

#include "controls/dozCanvas.h"
#include "controls/dozGridGeometry.h"
#include "runtime/TsSet.h"

namespace celvane {

// A rectangle of grid cells, corners included.
struct TGridRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  // Made by a header: the whole columns (every row, also those beyond the grid's rows) or the whole rows.
  bool AllRows = false;
  bool AllCols = false;
  bool Contains(int32_t ACol, int32_t ARow) const {
    return ACol >= Left && ACol <= Right && ARow >= Top && ARow <= Bottom;
  }
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};
// The rectangle spanned by two corners in any order.
TGridRect NormalizedGridRect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);

enum TGridDrawStateItem : uint8_t { gdSelected, gdFocused, gdFixed, gdHot, gdPushed };
using TGridDrawState = TsSet<TGridDrawStateItem>;

enum TGridOption : uint8_t {
  goFixedVertLine,
  goFixedHorzLine,
  goVertLine,
  goHorzLine,
  goRangeSelect,
  goRowSizing,
  goColSizing,
  goEditing,
  goTabs,
  goThumbTracking,
  goDblClickAutoSize,
  goColMoving
};
using TGridOptions = TsSet<TGridOption>;

enum TAutoAdvance : uint8_t { aaNone, aaDown, aaRight };

// Events a grid raises to the program that uses it; each is optional.
using TsGridCellEvent = std::function<void(QObject* ASender, int32_t ACol, int32_t ARow)>;
using TsGridNotifyEvent = std::function<void(QObject* ASender)>;
using TsGridPrepareCanvasEvent =
    std::function<void(QObject* ASender, int32_t ACol, int32_t ARow, TGridDrawState AState)>;
using TsGridDrawCellEvent = std::function<void(QObject* ASender, int32_t ACol, int32_t ARow,
                                               const QRect& ARect, TGridDrawState AState)>;
using TsGridSelectCellEvent =
    std::function<void(QObject* ASender, int32_t ACol, int32_t ARow, bool& ACanSelect)>;
using TsGridGetEditTextEvent =
    std::function<void(QObject* ASender, int32_t ACol, int32_t ARow, QString& AValue)>;
using TsGridSetEditTextEvent =
    std::function<void(QObject* ASender, int32_t ACol, int32_t ARow, const QString& AValue)>;
// The text about to be written by the editor: the handler may change it.
using TsGridValidateEntryEvent = std::function<void(QObject* ASender, int32_t ACol, int32_t ARow,
                                                    const QString& AOldValue, QString& ANewValue)>;
using TsGridHeaderEvent = std::function<void(QObject* ASender, bool AIsColumn, int32_t AIndex)>;
using TsGridHeaderSizingEvent =
    std::function<void(QObject* ASender, bool AIsColumn, int32_t AIndex, int32_t ASize)>;
// A column or row moved, inserted or deleted: from AFromIndex to AToIndex (the same index for inserts and
// deletes).
using TsGridColRowEvent =
    std::function<void(QObject* ASender, bool AIsColumn, int32_t AFromIndex, int32_t AToIndex)>;

class TCustomDrawGrid : public QAbstractScrollArea {
 public:
  explicit TCustomDrawGrid(QWidget* AParent = nullptr);
  ~TCustomDrawGrid() override;

  int32_t ColCount() const { return FCols.Count(); }
  void SetColCount(int32_t AValue);
  int32_t RowCount() const { return FRows.Count(); }
  void SetRowCount(int32_t AValue);
  int32_t FixedCols() const { return FFixedCols; }
  void SetFixedCols(int32_t AValue);
  int32_t FixedRows() const { return FFixedRows; }
  void SetFixedRows(int32_t AValue);
  // The leading fixed rows and columns that are titles: never selected or current.
  int32_t TitleCols() const { return FTitleCols; }
  int32_t TitleRows() const { return FTitleRows; }
  void SetTitleLines(int32_t ACols, int32_t ARows);

  int32_t ColWidths(int32_t ACol) const { return FCols.Size(ACol); }
  void SetColWidths(int32_t ACol, int32_t AWidth);
  int32_t RowHeights(int32_t ARow) const { return FRows.Size(ARow); }
  void SetRowHeights(int32_t ARow, int32_t AHeight);
  const TsAxisSizes& ColSizes() const { return FCols; }
  const TsAxisSizes& RowSizes() const { return FRows; }
  // The sizes of rows and columns that were never set.
  int32_t GridDefaultColWidth() const { return FCols.DefaultSize(); }
  void SetGridDefaultColWidth(int32_t AValue);
  int32_t GridDefaultRowHeight() const { return FRows.DefaultSize(); }
  void SetGridDefaultRowHeight(int32_t AValue);

  TGridOptions GridOptions() const { return FOptions; }
  void SetGridOptions(TGridOptions AValue);
  TAutoAdvance AutoAdvance() const { return FAutoAdvance; }
  void SetAutoAdvance(TAutoAdvance AValue) { FAutoAdvance = AValue; }
  QColor Color() const { return FColor; }
  void SetColor(const QColor& AValue);
  QColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(const QColor& AValue);
  QColor GridLineColor() const { return FGridLineColor; }
  // Selection decorations invert what lies under them instead of covering it.
  bool UseXORFeatures() const { return FUseXORFeatures; }
  void SetUseXORFeatures(bool AValue);

  // The current cell and the selection.
  int32_t Col() const { return FCol; }
  int32_t Row() const { return FRow; }
  // Moves the current cell (asking SelectCell first) and makes it the whole
  // selection, or extends the selection from its anchor; false when refused.
  bool MoveTo(int32_t ACol, int32_t ARow, bool AExtend = false, bool AScrollIntoView = true);
  TGridRect Selection() const { return FRanges.empty() ? TGridRect{FCol, FRow, FCol, FRow} : FRanges.back(); }
  // All selected rectangles; the last one holds the current cell.
  const std::vector<TGridRect>& SelectedRanges() const { return FRanges; }
  void SetSelection(const TGridRect& ARect);
  void ClearSelections();
  // As a click on the headers does: whole columns (rows) from the anchor's to AIndex, or every cell.
  void SelectHeaders(bool AColumns, int32_t AIndex, bool AExtend);
  // The rows (AColumns: the columns) of the selected block, whole: Shift+Space and Ctrl+Space.
  void SelectLinesOfSelection(bool AColumns);
  void SelectAll();
  bool IsCellSelected(int32_t ACol, int32_t ARow) const;

  // Scrolling: the first scrolling row and column shown.
  int32_t TopRow() const { return FTopRow; }
  int32_t LeftCol() const { return FLeftCol; }
  void SetTopRow(int32_t AValue);
  void SetLeftCol(int32_t AValue);
  // AFromStart: a jump; where the cell fits in view with the first scrolling column (row), that is shown.
  void ScrollToCell(int32_t ACol, int32_t ARow, bool AFromStart = false);
  // The last row (column) shown, even in part.
  int32_t LastVisibleRow() const;
  int32_t LastVisibleCol() const;
  // Rows (columns) shown in full after the fixed ones.
  int32_t VisibleRowCount() const;
  int32_t VisibleColCount() const;

  // Right-to-left mode (the widget's layout direction): the first column at the
  // right, and everything drawn mirrored at the viewport's width.
  bool IsRightToLeft() const { return layoutDirection() == Qt::RightToLeft; }
  TsMirror Mirror() const;
  // Layout coordinates run from the grid's leading side as if it ran left to
  // right; viewport coordinates are where things appear. Each conversion is its
  // own inverse.
  QRect ToViewport(const QRect& ARect) const;
  QPoint ToViewport(const QPoint& APoint) const;

  // Pixel extent of cells in layout coordinates; scrolled-away cells lie outside the viewport.
  int32_t ColLeft(int32_t ACol) const;
  int32_t RowTop(int32_t ARow) const;
  QRect LayoutCellRect(int32_t ACol, int32_t ARow) const;
  QRect LayoutRangeRect(const TGridRect& ARange) const;
  // The same in viewport coordinates.
  QRect CellRect(int32_t ACol, int32_t ARow) const { return ToViewport(LayoutCellRect(ACol, ARow)); }
  QRect GridRangeRect(const TGridRect& ARange) const { return ToViewport(LayoutRangeRect(ARange)); }
  // The cell under a viewport point; false outside the cells.
  bool MouseToCell(const QPoint& APoint, int32_t& ACol, int32_t& ARow) const;
  // Right edge of the fixed columns and bottom edge of the fixed rows (layout coordinates).
  int32_t FixedWidth() const { return static_cast<int32_t>(FCols.Offset(FFixedCols)); }
  int32_t FixedHeight() const { return static_cast<int32_t>(FRows.Offset(FFixedRows)); }

  // Repaints and scroll bars wait until the outermost bracket ends.
  void BeginGridUpdate() { ++FUpdateCount; }
  void EndGridUpdate(bool ARefresh = true);
  bool Updating() const { return FUpdateCount > 0; }
  void InvalidateGrid();
  void InvalidateCell(int32_t ACol, int32_t ARow);
  // The strip of the rows across the whole viewport, with the lines on its
  // edges: a changed cell repaints its row, as its text may run over the
  // neighbouring cells.
  void InvalidateRows(int32_t AFirst, int32_t ALast);
  // Everything from the row's top edge down: a new height moves the rows below it.
  void InvalidateRowsFrom(int32_t ARow);

  // ---- the in-place editor
  bool EditorMode() const;
  QWidget* Editor() const { return FEditor; }
  // Opens the editor on the current cell; AText replaces the cell's text (typing).
  void EditorShow(const QString* AText = nullptr);
  // Closes the editor; with ACommit its text is handed on (SetEditText, EditingDone).
  void EditorHide(bool ACommit);
  QString EditorText() const;
  // The caret of the editor, in characters.
  int32_t EditorCaret() const;
  void SetEditorCaret(int32_t APosition);

  TsCanvas& Canvas() { return FCanvas; }
  // Paints the whole viewport into APainter (the benchmarks and tests use it).
  void PaintTo(QPainter& APainter);
  // Paints the rows and cells that meet ARegion (viewport coordinates): the widget's paint.
  void PaintTo(QPainter& APainter, const QRegion& ARegion);

  // ---- events
  // After a cell's canvas is prepared: the handler may change brush, font and text style.
  TsGridPrepareCanvasEvent OnPrepareCanvas;
  // After a cell is drawn: the handler may draw over it.
  TsGridDrawCellEvent OnDrawCell;
  // May the cell become current; the handler can refuse it.
  TsGridSelectCellEvent OnSelectCell;
  // The current cell is about to move to (ACol, ARow).
  TsGridCellEvent OnBeforeSelection;
  // The current cell or the selection moved.
  TsGridCellEvent OnSelection;
  TsGridNotifyEvent OnTopLeftChanged;
  // The editor opens with AValue; the handler may change it.
  TsGridGetEditTextEvent OnGetEditText;
  // The text in the editor changed.
  TsGridSetEditTextEvent OnSetEditText;
  TsGridValidateEntryEvent OnValidateEntry;
  // The editor closed and its text was handed on.
  TsGridNotifyEvent OnEditingDone;
  // The editor closed, with or without handing its text on.
  TsGridNotifyEvent OnEditorHidden;
  // A click on a header cell: column (AIsColumn) or row index.
  TsGridHeaderEvent OnHeaderClick;
  TsGridHeaderSizingEvent OnHeaderSizing;
  TsGridHeaderEvent OnHeaderSized;
  TsGridColRowEvent OnColRowMoved;
  TsGridColRowEvent OnColRowInserted;
  TsGridColRowEvent OnColRowDeleted;

 protected:
  // ---- drawing hooks
  virtual void DrawAllRows();
  virtual void DrawRow(int32_t ARow);
  virtual void DrawCell(int32_t ACol, int32_t ARow, const QRect& ARect, TGridDrawState AState);
  virtual void PrepareCanvas(int32_t ACol, int32_t ARow, TGridDrawState AState);
  virtual void DefaultDrawCell(int32_t ACol, int32_t ARow, const QRect& ARect, TGridDrawState AState);
  virtual void DrawCellGrid(int32_t ACol, int32_t ARow, const QRect& ARect, TGridDrawState AState);
  virtual void DrawTextInCell(int32_t ACol, int32_t ARow, const QRect& ARect, TGridDrawState AState);
  TGridDrawState CellDrawState(int32_t ACol, int32_t ARow) const;
  // The rectangle the paint in progress covers (viewport coordinates): the bounding rectangle of its region.
  QRect ClipRect() const { return FClipRect; }
  QRect LayoutClipRect() const { return ToViewport(FClipRect); }
  // Whether a viewport rectangle meets the region the paint in progress covers.
  bool InClipRegion(const QRect& ARect) const { return FClipRegion.intersects(ARect); }
  const QRegion& ClipRegion() const { return FClipRegion; }
  // The viewport area whose look shows the range as selected: its cells, and
  // whatever is drawn over or around them. The rectangles of the old and the
  // new selection are repainted when it changes.
  virtual QRect SelectionArea(const TGridRect& ARange) const { return GridRangeRect(ARange); }

  // ---- behaviour hooks
  // Whether the cell may become current.
  virtual bool SelectCell(int32_t ACol, int32_t ARow);
  // A keyboard step from the current cell: the target may be changed.
  virtual void AdjustRelativeMove(int32_t ADeltaCol, int32_t ADeltaRow, int32_t& ACol, int32_t& ARow);
  virtual void SelectionChanged() {}
  virtual void TopLeftChanged() {}
  // Run the hooks above and raise their events.
  void NotifySelectionChanged();
  void NotifyTopLeftChanged();
  // A user resize is in progress, or done (also when the grid's owner asks for it).
  virtual void HeaderSizing(bool AIsColumn, int32_t AIndex, int32_t ASize);
  virtual void HeaderSized(bool AIsColumn, int32_t AIndex);
  // A column dragged by its header (goColMoving) was dropped on another column's header.
  virtual void ColRowMoved(bool AIsColumn, int32_t AFrom, int32_t ATo);
  // A double click on a column border in the header row with goDblClickAutoSize.
  virtual void AutoAdjustColumn(int32_t ACol);
  virtual void DoCopyToClipboard() {}
  virtual void DoCutToClipboard() {}
  virtual void DoPasteFromClipboard() {}
  // ---- editor hooks
  virtual bool CanEditShow() { return FOptions.Contains(goEditing); }
  // A key that would have opened the editor did nothing, as the cell cannot be edited.
  virtual void EditorRefused() {}
  // The text the editor starts with.
  virtual QString GetEditText(int32_t ACol, int32_t ARow);
  // The editor's text changed.
  virtual void SetEditText(int32_t ACol, int32_t ARow, const QString& AText);
  // Every change of the editor's text goes through here: SetEditText, then OnSetEditText.
  void EditTextChanged(int32_t ACol, int32_t ARow, const QString& AText);
  // The editor closed with its text: the place to write it.
  virtual void EditingDone() {}
  // The editor widget for the current cell; a line edit unless overridden.
  virtual QWidget* EditorWidget();
  virtual void PlaceEditor(QWidget* AEditor);
  // A key the editor does not keep (Return, Tab, Escape, vertical moves); true when handled.
  virtual bool EditorKey(QKeyEvent* AEvent);
  // Left or Right that leaves the cell: in an editor opened by typing, when the
  // caret stands at the text's end in the key's direction (or all is selected).
  bool ArrowLeavesEditor(const QKeyEvent* AEvent) const;
  // The editor lost the focus to another widget.
  virtual void EditorFocusLost() { EditorHide(true); }
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  // The mouse went down on a cell (after the grid moved to it).
  virtual void CellMouseDown(int32_t ACol, int32_t ARow, QMouseEvent* AEvent);

  // ---- Qt
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void scrollContentsBy(int ADx, int ADy) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
  bool focusNextPrevChild(bool ANext) override;
  void focusInEvent(QFocusEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;
  bool viewportEvent(QEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;

  // Every column (row) from AFirst on goes back to the default size.
  void ResetAxisSizes(bool AColumns, int32_t AFirst);
  // Ends a range selection or header sizing that the mouse started.
  void CancelMouseAction();
  // Brings scroll bars in line with the counts, sizes and scroll position.
  void UpdateScrollBars();
  // Moves by whole cells from the current cell; the keyboard's path.
  void MoveRelative(int32_t ADeltaCol, int32_t ADeltaRow, bool AExtend);
  // Tab and Shift+Tab: a run of them remembers the column it began in.
  void TabMove(bool ABack);
  // Return and Enter as AutoAdvance says; after a run of Tabs, down goes to the column the run began in.
  void EnterMove(bool ABack);
  // The border of a header under the viewport point: the column (row) before
  // (above) it, or -1.
  int32_t ColBorderAt(const QPoint& APoint) const;
  int32_t RowBorderAt(const QPoint& APoint) const;

 private:
  bool LayoutPointToCell(const QPoint& APoint, int32_t& ACol, int32_t& ARow) const;
  int32_t MaxTopRow() const;
  int32_t MaxLeftCol() const;
  void ClampCurrent();
  // The selection areas of every selected range and of the current cell.
  QRegion SelectionRegion() const;
  // Repaints the selection as it was (ABefore, taken before the change) and as it is.
  void InvalidateSelection(const QRegion& ABefore);

  TsAxisSizes FCols;
  TsAxisSizes FRows;
  int32_t FFixedCols = 0;
  int32_t FFixedRows = 0;
  int32_t FTitleCols = 0;
  int32_t FTitleRows = 0;
  int32_t FTopRow = 0;
  int32_t FLeftCol = 0;
  int32_t FCol = 0;
  int32_t FRow = 0;
  int32_t FAnchorCol = 0;
  int32_t FAnchorRow = 0;
  std::vector<TGridRect> FRanges;
  TGridOptions FOptions;
  TAutoAdvance FAutoAdvance = aaNone;
  // The column a run of Tabs began in; -1 when none runs (any other move ends it).
  int32_t FTabRunCol = -1;
  QColor FColor = Qt::white;
  QColor FFixedColor = QColor(240, 240, 240);
  QColor FGridLineColor = QColor(192, 192, 192);
  bool FUseXORFeatures = false;
  int32_t FUpdateCount = 0;
  TsCanvas FCanvas;
  QRect FClipRect;
  QRegion FClipRegion;
  bool FSettingScrollBars = false;
  // Mouse state: sizing a header border, or selecting with the button held.
  int32_t FSizingCol = -1;
  int32_t FSizingRow = -1;
  int32_t FSizingStart = 0;
  int32_t FSizingOrigin = 0;
  int32_t FMovingCol = -1;
  bool FSelecting = false;
  // A drag that began on a column (row) header extends whole columns (rows).
  enum THeaderDrag : uint8_t { hdNone, hdCols, hdRows } FHeaderDrag = hdNone;
  QWidget* FEditor = nullptr;
  QWidget* FLineEditor = nullptr;
  QString FEditorStartValue;
  // The editor was opened by typing into the cell, not to change its text (F2).
  bool FEditorTyped = false;
};

}  // namespace celvane
