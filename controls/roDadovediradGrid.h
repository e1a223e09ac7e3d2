#pragma once
// The worksheet grid: the editable view of the current worksheet of a workbook
// source. It mirrors the sheet's size, frozen panes, headers, grid lines, zoom,
// row heights and column widths, paints the cells from the model, and writes
// the user's selection, scrolling and resizing back into the sheet.
#include <QPen>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "controls/dozCellPainter.h"
#include "controls/dozDrawGrid.h"
#include "controls/dozGridCells.h"
#include "controls/editedtext.h"
#include "controls/roDadovediradCtrls.h"

namespace celvane {

enum TsAutoExpandMode : uint8_t { aeData, aeNavigation, aeDefault };
using TsAutoExpandModes = TsSet<TsAutoExpandMode>;

enum TsEditorLineMode : uint8_t { elmSingleLine, elmMultiLine };

// The multi-line in-place editor (grid_editing.cpp): Return confirms, Shift+Return starts a new line.
class TsMultilineStringCellEditor;

using TsHyperlinkClickEvent = std::function<void(QObject* ASender, const TsHyperlink& AHyperlink)>;
using TsGetCellTextEvent = std::function<void(QObject* ASender, int32_t AIndex, std::string& AText)>;
using TsGetCellHintEvent =
    std::function<void(QObject* ASender, int32_t ACol, int32_t ARow, std::string& AHint)>;
// The dragged selection is over grid cell (ACol, ARow); clearing AAccept refuses the drop there.
using TsGridDragOverEvent = std::function<void(QObject* ASender, int32_t ACol, int32_t ARow, bool& AAccept)>;

class TsCustomWorksheetGrid : public TCustomDrawGrid,
                              public IsSpreadsheetListener,
                              protected TsCellPaintHost {
 public:
  explicit TsCustomWorksheetGrid(QWidget* AParent = nullptr);
  ~TsCustomWorksheetGrid() override;

  // ---- model access
  // The assigned source; nil while the grid follows its internal one.
  TsWorkbookSource* WorkbookSource() const { return FWorkbookSource; }
  void SetWorkbookSource(TsWorkbookSource* ASource);
  TsWorkbookSource* EffectiveSource() const { return FWorkbookSource ? FWorkbookSource : FOwnSource; }
  TsWorkbook* Workbook() const;
  TsWorksheet* Worksheet() const;
  double ZoomFactor() const;
  void SetZoomFactor(double AValue);

  void ListenerNotification(TsNotificationItems AChangedItems, void* AData = nullptr) override;
  void RemoveWorkbookSource() override;

  // ---- operations (grid indexes include the header row and column)
  // Holds the workbook's notifications and formula lock while many changes are made.
  void BeginUpdate();
  void EndUpdate(bool ARefresh = true);
  void ResetWorkbook(int32_t AColCount, int32_t ARowCount);
  int32_t HeaderLines() const { return FHeaderLines; }
  uint32_t GridColOf(uint32_t ASheetCol) const { return ASheetCol + FHeaderLines; }
  uint32_t GridRowOf(uint32_t ASheetRow) const { return ASheetRow + FHeaderLines; }
  // $FFFFFFFF for the header column (row).
  uint32_t SheetColOf(int32_t AGridCol) const;
  uint32_t SheetRowOf(int32_t AGridRow) const;
  // ACount lines from AGridCol (AGridRow) on, as one undoable edit; nothing on a protected sheet.
  // An insert is false, having said why, when it does nothing.
  bool InsertCol(int32_t AGridCol, int32_t ACount = 1);
  bool InsertRow(int32_t AGridRow, int32_t ACount = 1);
  void DeleteCol(int32_t AGridCol, int32_t ACount = 1);
  void DeleteRow(int32_t AGridRow, int32_t ACount = 1);
  void ShowCol(int32_t AGridCol);
  void HideCol(int32_t AGridCol);
  void ShowRow(int32_t AGridRow);
  void HideRow(int32_t AGridRow);
  // Delete's command: the selection's contents go, their formats stay; one undoable edit.
  void ClearSelectionContent() { ChangeSelectionContent(false); }
  // Sorts the sheet by one key: rows (AColumns) or columns between the two grid indexes.
  void Sort(bool AColumns, int32_t AIndex, int32_t AIndxFrom, int32_t AIndxTo, bool ADescending = false);

  // ---- sizes
  void ApplySheetLayout();
  void UpdateColWidth(int32_t AGridCol);
  void UpdateColWidths(int32_t AFirstGridCol = 0);
  // The columns' widths fitted to their contents, as one undoable edit.
  void FitColsToContent(int32_t AFirstGridCol, int32_t ALastGridCol);
  void UpdateRowHeight(int32_t AGridRow, bool AEnforceCalcRowHeight = false);
  // -1: from the first sheet row.
  void UpdateRowHeights(int32_t AFirstGridRow = -1, bool AEnforceCalcRowHeight = false);
  // Row heights that cell changes asked for are fitted in one pass after the
  // command that changed them; this runs that pass now.
  void UpdatePendingRowHeights();
  // A command changed these ranges at once: their rows (and the merged ranges they meet) repaint,
  // and the rows that may need another height are fitted to their content.
  void CellRangesChanged(const TsCellRangeArray& ARanges);
  std::vector<uint32_t> RowsToFit(const TsCellRangeArray& ARanges);
  // Whether a cell's content may need more than one line: a line break, wrapped or turned text, a
  // font larger than the default.
  bool CellMayNeedLines(const TCell* ACell);
  // The rows whose content height was measured so far, for the tests.
  uint64_t RowsMeasured() const { return FRowsMeasured; }
  void FitChangedRow(uint32_t ARow);
  virtual void FitRowToContent(int32_t AGridRow);
  int32_t DefaultColWidth() const;
  void SetDefaultColWidth(int32_t AValue);
  int32_t DefaultRowHeight() const;
  void SetDefaultRowHeight(int32_t AValue);
  double PixelsToSheetWidth(int32_t APixels) const;
  double PixelsToSheetHeight(int32_t APixels) const;
  double PixelsPerInch() const { return FPPI; }

  // ---- cells as shown
  std::string CellDisplayText(int32_t ACol, int32_t ARow, bool ATrim = true);
  QFont CellFont(int32_t ACol, int32_t ARow);
  TsColor CellBackground(int32_t ACol, int32_t ARow) const;
  // Which border is drawn on a side of the cell at grid (ACol, ARow); see GetCellBorderStyle.
  bool GetBorderStyle(int32_t ACol, int32_t ARow, int32_t ADeltaCol, int32_t ADeltaRow,
                      TsCellBorderStyle& AStyle) const;

  // ---- properties
  bool AllowDragAndDrop() const { return FAllowDragAndDrop; }
  void SetAllowDragAndDrop(bool AValue) { FAllowDragAndDrop = AValue; }
  bool AutoCalc() const;
  void SetAutoCalc(bool AValue);
  bool AutoDetectCellType() const { return FAutoDetectCellType; }
  void SetAutoDetectCellType(bool AValue);
  TsAutoExpandModes AutoExpand() const { return FAutoExpand; }
  void SetAutoExpand(TsAutoExpandModes AValue) { FAutoExpand = AValue; }
  TsEditorLineMode EditorLineMode() const { return FEditorLineMode; }
  void SetEditorLineMode(TsEditorLineMode AValue) { FEditorLineMode = AValue; }
  int32_t FixedColWidth() const { return FFixedColWidth; }
  void SetFixedColWidth(int32_t AValue);
  int32_t FrozenCols() const { return FFrozenCols; }
  void SetFrozenCols(int32_t AValue);
  int32_t FrozenRows() const { return FFrozenRows; }
  void SetFrozenRows(int32_t AValue);
  bool ReadFormulas() const;
  void SetReadFormulas(bool AValue);
  bool ShowFormulas() const { return FShowFormulas; }
  void SetShowFormulas(bool AValue);
  bool ShowGridLines() const;
  void SetShowGridLines(bool AValue);
  bool ShowHeaders() const { return FHeaderLines > 0; }
  void SetShowHeaders(bool AValue);
  bool DisplayFixedColRow() const { return ShowHeaders(); }
  void SetDisplayFixedColRow(bool AValue) { SetShowHeaders(AValue); }
  bool ShowPageBreaks() const { return FShowPageBreaks; }
  void SetShowPageBreaks(bool AValue);
  bool TextOverflow() const { return FTextOverflow; }
  void SetTextOverflow(bool AValue);
  const QPen& SelectionPen() const { return FSelectionPen; }
  void SetSelectionPen(const QPen& AValue);
  const QPen& FrozenBorderPen() const { return FFrozenBorderPen; }
  void SetFrozenBorderPen(const QPen& AValue);
  const QPen& PageBreakPen() const { return FPageBreakPen; }
  void SetPageBreakPen(const QPen& AValue);
  bool ActiveCellLocked() const { return FActiveCellLocked; }

  // ---- editing, links, hints
  // True when AText is no formula or a formula that parses for the current cell; else the
  // parser's message. The checked text is kept for the write of the editor's text.
  bool CheckFormulaText(const std::string& AText, std::string& AErrMsg);
  std::string CellHint(int32_t ACol, int32_t ARow);
  bool RawEditMode() const { return FRawEditMode; }
  // Follows the link of the sheet cell (a jump inside the workbook, else OnClickHyperlink
  // or the desktop's handler).
  void FollowHyperlink(uint32_t ARow, uint32_t ACol);
  bool Dragging() const { return FDragState == dsDragging; }
  // The fill handle's square, in viewport pixels; empty while the selection has none.
  QRect FillHandle() const { return FillHandleRect(); }

  TsHyperlinkClickEvent OnClickHyperlink;
  // Opens web and mail addresses; the desktop's URL handler unless replaced (tests).
  std::function<bool(const std::string& AUrl)> OnOpenUrl;
  // Asks before any other target is opened; a question box unless replaced.
  std::function<bool(const std::string& ATarget)> OnConfirmTarget;
  // A formula typed without one closing bracket or quote: the question with the parser's message and
  // the corrected formula; true takes the correction. Unset, the message alone is shown.
  std::function<bool(const std::string& AQuestion)> OnOfferCorrection;
  TsGetCellTextEvent OnGetColHeaderText;
  TsGetCellTextEvent OnGetRowHeaderText;
  // The hint of an existing cell may be changed by the handler.
  TsGetCellHintEvent OnGetCellHint;
  TsGridDragOverEvent OnDragOver;
  // The dragged cells are dropped at grid cell (ACol, ARow); they are moved or copied after it.
  TsGridCellEvent OnDragDrop;

 protected:
  // ---- drawing (grid_paint.cpp, grid_decor.cpp)
  void DrawAllRows() override;
  void DrawRow(int32_t ARow) override;
  void DrawCell(int32_t ACol, int32_t ARow, const QRect& ARect, TGridDrawState AState) override;
  void PrepareCanvas(int32_t ACol, int32_t ARow, TGridDrawState AState) override;
  void DrawTextInCell(int32_t ACol, int32_t ARow, const QRect& ARect, TGridDrawState AState) override;
  // The cell painter hands each cell to the grid, which draws it through its hooks and events.
  void PaintCell(const TsCellPaint& ACell) override;
  virtual void PaintPageBreaks(const QRect& AClip);
  QRect SelectionArea(const TGridRect& ARange) const override;

  // ---- behaviour
  bool SelectCell(int32_t ACol, int32_t ARow) override;
  void AdjustRelativeMove(int32_t ADeltaCol, int32_t ADeltaRow, int32_t& ACol, int32_t& ARow) override;
  void SelectionChanged() override;
  void TopLeftChanged() override;
  void HeaderSizing(bool AIsColumn, int32_t AIndex, int32_t ASize) override;
  void HeaderSized(bool AIsColumn, int32_t AIndex) override;
  void AutoAdjustColumn(int32_t ACol) override;
  void ColRowMoved(bool AIsColumn, int32_t AFrom, int32_t ATo) override;
  void DoCopyToClipboard() override;
  void DoCutToClipboard() override;
  void DoPasteFromClipboard() override;
  void showEvent(QShowEvent* AEvent) override;
  // ---- editing (grid_editing.cpp)
  bool CanEditShow() override;
  // A locked cell of a protected sheet says why it takes no typing, once while it stays active, as a
  // note (no box in the middle of typing).
  void EditorRefused() override;
  QString GetEditText(int32_t ACol, int32_t ARow) override;
  void SetEditText(int32_t ACol, int32_t ARow, const QString& AText) override;
  void EditingDone() override;
  QWidget* EditorWidget() override;
  void PlaceEditor(QWidget* AEditor) override;
  bool EditorKey(QKeyEvent* AEvent) override;
  void EditorFocusLost() override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void keyReleaseEvent(QKeyEvent* AEvent) override;
  // ---- mouse (grid_mouse.cpp)
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
  bool viewportEvent(QEvent* AEvent) override;

  // Grows the counts for a position beyond them when AMode allows, else raises.
  void CheckGridRow(int32_t AGridRow, TsAutoExpandMode AMode);
  void CheckGridCol(int32_t AGridCol, TsAutoExpandMode AMode);
  // Moves the current cell when it differs, scrolling it into view.
  void MoveActiveCell(int32_t AGridCol, int32_t AGridRow, TsAutoExpandMode AMode);

 private:
  void ApplySheetSettings();
  void SetSourceOption(TsWorkbookOption AOption, bool AValue);
  void SetSheetOption(TsSheetOption AOption, bool AValue);
  void WriteFrozenPanes();
  void UpdateActiveCellLock();
  bool ShiftLines(int32_t AGridIndex, int32_t ACount, bool AIsRow, bool AInsert);
  // The sheet's selection, when it is one range around the active cell that a command set (a paste,
  // the address box), shown as the grid's.
  void ShowSheetSelection();
  void ZoomChanged();
  void UpdateHeaderSizes();
  // The font of a cell's text (CellFontIndex).
  const TsFont* CellTextFont(const TCell* ACell, const TsCellFormat* AFormat) const;
  // The writing direction of a cell: the grid's, unless the cell's format names one.
  bool CellRightToLeft(const TsCellFormat* AFormat) const;
  // How the cell painter paints this grid's cells.
  TsCellPaintOptions PaintOptions() const;
  TsRect GridRect(int32_t ACol, int32_t ARow) const;
  TsRect SpanRect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
  int32_t ContentRowHeight(int32_t AGridRow);
  int32_t SingleLineHeight();
  int32_t CellContentHeight(const TCell* ACell);
  int32_t CellContentWidth(const TCell* ACell);
  // What painting and fitting measure of the cell's display text (ShownCellText).
  std::string ShownText(const TCell* ACell);
  // Row drawing helpers.
  void PaintRowSegment(int32_t ARow, int32_t AFirst, int32_t ALast, const QRect& ASegment);
  void PaintCellClipped(int32_t ACol, int32_t ARow, const QRect& ARect, const QRect& AClip);
  QBrush PatternBrush(TsFillStyle AStyle, TsColor AFg, TsColor ABg);
  // Decorations. Lines are given in layout coordinates and mirrored in right-to-left mode.
  void DrawLayoutLine(int32_t AX1, int32_t AY1, int32_t AX2, int32_t AY2);
  void PaintDecorations();
  void PaintFrozenPanes();
  void PaintCellBorders(int32_t APane);
  void PaintSelectionFrame();
  void PaintPictures(int32_t APane, const QRect& AClip);
  // The part of the viewport that pane APane (0 scrolling, 1 frozen rows, 2 frozen columns, 3 both) shows.
  QRect PaneArea(int32_t APane) const;
  // Charts over the cells like pictures (grid_charts.cpp); a chart sheet's fills the cells' area.
  void PaintCharts(int32_t APane, const QRect& AClip);
  QRect ChartFrameRect(const TsChart& AChart, const TsChartFrame& AFrame) const;
  // The charts of the sheet read their cells when painted: a cell change repaints them.
  void InvalidateCharts();
  void PaintDragFrame();
  // The fill handle (grid_fill.cpp): its square in viewport pixels (empty when the selection has
  // none), the pointer over it, and the mouse events it takes (true: taken).
  QRect FillHandleRect() const;
  bool OverFillHandle(const QPoint& APoint) const;
  void PaintFillHandle();
  void TrackFill(const QPoint& APoint);
  void FillFromSelection(int32_t ADirection, uint32_t ACount, bool ACounting);
  void FillDownToNeighbour();
  bool FillMousePress(QMouseEvent* AEvent);
  bool FillMouseMove(QMouseEvent* AEvent);
  bool FillMouseRelease(QMouseEvent* AEvent);
  // Editing and mouse helpers.
  std::string RawEditText(const TCell* ACell);
  bool FormulaRefused();
  bool DataKey(QKeyEvent* AEvent);
  void FitEditorHeight();
  void ShowEditorError(const std::string& AMessage);
  void ChangeSelectionContent(bool ADelete);
  bool NearSelectionBorder(const QPoint& APoint) const;
  bool OverHeaders(const QPoint& APoint) const;
  bool DropAllowed(int32_t ADeltaCol, int32_t ADeltaRow, bool ACopy) const;
  void DropCells(int32_t ADeltaCol, int32_t ADeltaRow, bool ACopy);
  void LinkTimerTick();
  void OpenExternalTarget(const TsHyperlink& ALink);

  TsWorkbookSource* FWorkbookSource = nullptr;
  TsWorkbookSource* FOwnSource = nullptr;  // owned by the grid as its child
  TsSourceLink FLink;
  int32_t FHeaderLines = 1;
  int32_t FFrozenCols = 0;
  int32_t FFrozenRows = 0;
  int32_t FUpdateDepth = 0;
  std::vector<TsWorkbook*> FUpdateBooks;
  int32_t FSizeLock = 0;
  int32_t FRowHeightLock = 0;
  int32_t FCreateLock = 0;
  int32_t FSettingsLock = 0;
  int32_t FBaseColWidth = 64;
  int32_t FBaseRowHeight = 20;
  QPoint FPaneSplit;
  bool FActiveCellLocked = false;
  // The note why the locked active cell took no key was given since the cell became active.
  bool FLockNoted = false;
  bool FAllowDragAndDrop = true;
  bool FAutoDetectCellType = true;
  TsAutoExpandModes FAutoExpand{aeData, aeNavigation, aeDefault};
  TsEditorLineMode FEditorLineMode = elmSingleLine;
  int32_t FFixedColWidth = 0;
  bool FShowFormulas = false;
  bool FShowPageBreaks = true;
  bool FTextOverflow = false;
  QPen FSelectionPen;
  QPen FFrozenBorderPen;
  QPen FPageBreakPen;
  double FPPI = 96;
  // Painting state: the painter of the paint in progress and the cell it handed over.
  TsCellPainter* FPainter = nullptr;
  const TsCellPaint* FPaint = nullptr;
  TsPatternBrushes FPatternBrushes;
  // Rows whose height changes asked to be fitted, and the timer that fits them after the command.
  std::set<uint32_t> FPendingRows;
  uint64_t FRowsMeasured = 0;
  QTimer FPendingTimer;
  // While the grid copies a sheet's state into itself, moves are not written back.
  int32_t FSelectionWriteLock = 0;
  // Editing.
  std::string FEditorText;
  std::string FEditStartText;
  // The editor's text as CheckFormulaText last parsed it, for the write.
  std::optional<TsEditedText> FCheckedText;
  bool FRawEditMode = false;
  bool FKeySwallowed = false;
  // Between leaving the grid with a formula that does not parse and taking the focus back.
  bool FRefocusPending = false;
  int32_t FSavedSelStart = 0;
  TsMultilineStringCellEditor* FMemoEditor = nullptr;
  // The editor's height as its cell gives it, before it grows with its text.
  int32_t FEditorCellHeight = 0;
  // Links: the timer remembers the sheet position, never a cell pointer.
  QTimer FLinkTimer;
  QTimer FBorderCursorTimer;
  TsWorksheet* FLinkSheet = nullptr;
  uint32_t FLinkRow = NoRowCol;
  uint32_t FLinkCol = NoRowCol;
  bool FLeftDown = false;
  QPoint FLastMouse;
  // Dragging the selection by its frame.
  enum TDragState : uint8_t { dsNone, dsPending, dsDragging };
  TDragState FDragState = dsNone;
  QPoint FDragStartPos;
  int32_t FDragFromCol = 0;
  int32_t FDragFromRow = 0;
  int32_t FDragAtCol = 0;
  int32_t FDragAtRow = 0;
  TGridRect FDropRect;
  bool FDropAccepted = false;
  // Dragging the fill handle: the direction (a TsFillDirection, -1 none yet), the lines past the
  // selection and the block the drag reaches.
  bool FFillDragging = false;
  int32_t FFillDirection = -1;
  int32_t FFillCount = 0;
  TGridRect FFillRect;
};

// Holds a grid's update bracket (BeginUpdate / EndUpdate) for a scope: no workbook events,
// the formula lock, and one repaint at the end.
class TsGridUpdateScope {
 public:
  explicit TsGridUpdateScope(TsCustomWorksheetGrid* AGrid) : FGrid(AGrid) { FGrid->BeginUpdate(); }
  ~TsGridUpdateScope() { FGrid->EndUpdate(); }
  TsGridUpdateScope(const TsGridUpdateScope&) = delete;
  TsGridUpdateScope& operator=(const TsGridUpdateScope&) = delete;

 private:
  TsCustomWorksheetGrid* FGrid;
};

// The published form of the grid; all behaviour lives in TsCustomWorksheetGrid.
class TsWorksheetGrid : public TsCustomWorksheetGrid {
 public:
  using TsCustomWorksheetGrid::TsCustomWorksheetGrid;
};

}  // namespace celvane
