// The worksheet grid's binding to its source: construction, listener
// reactions, coordinates, navigation, the selection written back into the
// sheet, structural commands and the settings that live in the sheet.
#include <QCursor>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>

#include "controls/ctrlstrings.h"
#include "controls/roDadovediradGrid.h"
#include "model/dozAddress.h"
#include "model/dozCFLook.h"
#include "model/dozUtils.h"
#include "model/worksheet_edit.h"
#include "runtime/CounterScope.h"

namespace celvane {

namespace {

// A sheet has this many rows and columns at most; the grid never grows beyond them.
constexpr int64_t kMaxSheetRows = 1048576;
// With one header line the last grid column is 16384, not 16383, so limits are compared with
// FHeaderLines plus these counts.
constexpr int64_t kMaxSheetCols = 16384;

// Puts AItem into the set or takes it out.
template <typename TSet, typename TItem>
void SetMember(TSet& ASet, TItem AItem, bool AOn) {
  if (AOn)
    ASet.Include(AItem);
  else
    ASet.Exclude(AItem);
}

}  // namespace

TsCustomWorksheetGrid::TsCustomWorksheetGrid(QWidget* AParent) : TCustomDrawGrid(AParent) {
  {
    // Stays raised until the block ends; the row heights are worked out after it, once the grid
    // has its size and its source.
    const TCounterScope lock(FRowHeightLock);
    FOwnSource = new TsWorkbookSource(this);
    FOwnSource->setObjectName("internal");
    {
      // While this counter is raised SelectionChanged returns at once, so sizing the new grid
      // writes no selection into a sheet.
      const TCounterScope creating(FCreateLock);
      if (const QScreen* screen = this->screen()) FPPI = screen->logicalDotsPerInchY();
      SetAutoAdvance(aaDown);
      SetTitleLines(FHeaderLines, FHeaderLines);
      // The default counts are cells without headers, so the header lines are added on top.
      SetColCount(FHeaderLines + DefaultGridColCount);
      SetRowCount(FHeaderLines + DefaultGridRowCount);
      SetFixedCols(FHeaderLines);
      SetFixedRows(FHeaderLines);
    }
    FBaseColWidth = GridDefaultColWidth();
    FBaseRowHeight = GridDefaultRowHeight();
    // Square caps and miter joins keep the corners of this thick frame sharp.
    FSelectionPen = QPen(Qt::black, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    FFrozenBorderPen = QPen(Qt::black, 1, Qt::SolidLine);
    FPageBreakPen = QPen(ToQColor(0xFF0000), 1, Qt::DashLine);
    FPendingTimer.setSingleShot(true);
    // A single shot with no delay fires when the event loop next runs, so rows changed in one go
    // gather in FPendingRows and are measured together.
    FPendingTimer.setInterval(0);
    QObject::connect(&FPendingTimer, &QTimer::timeout, this, [this] { UpdatePendingRowHeights(); });
    // Both timers start stopped; a press or a rest on the selection frame arms them.
    FLinkTimer.setSingleShot(true);
    FLinkTimer.setInterval(500);
    QObject::connect(&FLinkTimer, &QTimer::timeout, this, [this] { LinkTimerTick(); });
    FBorderCursorTimer.setSingleShot(true);
    FBorderCursorTimer.setInterval(200);
    QObject::connect(&FBorderCursorTimer, &QTimer::timeout, this, [this] {
      // Tested again when the timer fires, because the mouse may have moved on in the meantime.
      // Either the live position or the last noted one is enough to show the move cursor.
      if (NearSelectionBorder(viewport()->mapFromGlobal(QCursor::pos())) || NearSelectionBorder(FLastMouse))
        viewport()->setCursor(Qt::SizeAllCursor);
      else
        viewport()->unsetCursor();
    });
    SetGridOptions(GridOptions() + goEditing + goDblClickAutoSize);
    // Null selects the grid's own source, so this must come after FOwnSource is created. It also
    // sends the first niWorksheet notification, which needs the pens and timers set up above.
    SetWorkbookSource(nullptr);
  }
  UpdateRowHeights(-1, false);
}

TsCustomWorksheetGrid::~TsCustomWorksheetGrid() {
  FPendingTimer.stop();
  // The link lets go before the source is deleted, so it is not left attached to a dead object.
  // Deleting FOwnSource here also takes it out of this widget's children, so Qt does not delete it
  // again.
  FLink.Attach(this, nullptr);
  FWorkbookSource = nullptr;
  delete FOwnSource;
  FOwnSource = nullptr;
}

// ---------------------------------------------------------------- model access

void TsCustomWorksheetGrid::SetWorkbookSource(TsWorkbookSource* ASource) {
  // Null and the grid's own source mean the same. FWorkbookSource stays null in both cases, while
  // FLink holds the source really in use.
  TsWorkbookSource* target = ASource && ASource != FOwnSource ? ASource : FOwnSource;
  FWorkbookSource = target == FOwnSource ? nullptr : target;
  // Pending rows are indexes into the former sheet and mean nothing in the next one.
  FPendingRows.clear();
  if (!FLink.Attach(this, target)) return;
  ListenerNotification({niWorksheet, niSelection});
}

void TsCustomWorksheetGrid::RemoveWorkbookSource() {
  // A detach already under way must not start another attach from inside itself.
  if (!FLink.Detaching()) SetWorkbookSource(nullptr);
}

TsWorkbook* TsCustomWorksheetGrid::Workbook() const {
  return FLink.Source() ? FLink.Source()->Workbook() : nullptr;
}

TsWorksheet* TsCustomWorksheetGrid::Worksheet() const {
  return FLink.Source() ? FLink.Source()->Worksheet() : nullptr;
}

double TsCustomWorksheetGrid::ZoomFactor() const {
  const TsWorksheet* sheet = Worksheet();
  // A missing sheet or a stored zoom of zero or less counts as 1.0, so the result is always
  // positive.
  return sheet && sheet->ZoomFactor() > 0 ? sheet->ZoomFactor() : 1.0;
}

uint32_t TsCustomWorksheetGrid::SheetColOf(int32_t AGridCol) const {
  // With one header line grid column 1 is sheet column 0 and grid column 0 gives NoRowCol; without
  // headers grid column 0 is sheet column 0. Callers must expect NoRowCol for a header.
  return AGridCol < FHeaderLines ? NoRowCol : uint32_t(AGridCol - FHeaderLines);
}

uint32_t TsCustomWorksheetGrid::SheetRowOf(int32_t AGridRow) const {
  return AGridRow < FHeaderLines ? NoRowCol : uint32_t(AGridRow - FHeaderLines);
}

// ---------------------------------------------------------------- updates

void TsCustomWorksheetGrid::BeginUpdate() {
  ++FUpdateDepth;
  TsWorkbook* book = Workbook();
  // Pushed even when null, so that nested brackets stay paired and EndUpdate can tell which
  // workbook this level locked.
  FUpdateBooks.push_back(book);
  if (book) {
    book->DisableNotifications();
    book->LockFormulas();
  }
  BeginGridUpdate();
}

void TsCustomWorksheetGrid::EndUpdate(bool ARefresh) {
  EndGridUpdate(false);
  // A workbook replaced inside the bracket took its locks with it.
  TsWorkbook* book = FUpdateBooks.empty() ? nullptr : FUpdateBooks.back();
  if (!FUpdateBooks.empty()) FUpdateBooks.pop_back();
  if (book && book == Workbook()) {
    // Released in the reverse order of BeginUpdate: formulas first, while notifications are still
    // off.
    book->UnlockFormulas();
    book->EnableNotifications();
  }
  --FUpdateDepth;
  // Inner brackets do not repaint, whatever their ARefresh says; the outermost one decides.
  if (FUpdateDepth == 0 && ARefresh) {
    UpdateScrollBars();
    InvalidateGrid();
  }
}

void TsCustomWorksheetGrid::ResetWorkbook(int32_t AColCount, int32_t ARowCount) {
  EffectiveSource()->CreateNewWorkbook();
  // The arguments count cells without headers: 26 columns with one header line make 27 grid
  // columns.
  SetColCount(AColCount + FHeaderLines);
  SetRowCount(ARowCount + FHeaderLines);
  ApplySheetLayout();
}

// ---------------------------------------------------------------- listener

void TsCustomWorksheetGrid::ListenerNotification(TsNotificationItems AChangedItems, void* AData) {
  // One call may carry several items; the branches run in this order, so a new sheet is laid out
  // before its selection is shown. AData is read as a cell for niCell, as a range array for
  // niCellRanges and as an index for niRow and niCol, so items that need different data must not
  // share a call.
  TsWorksheet* sheet = Worksheet();
  if (AChangedItems.Contains(niWorksheet) || AChangedItems.Contains(niWorksheetRemoving)) {
    // A waiting link press and a running drag belong to the sheet being left, so they are dropped
    // before anything else happens.
    FLinkTimer.stop();
    FLinkSheet = nullptr;
    FDragState = dsNone;
  }
  if (AChangedItems.Contains(niWorksheet)) {
    FPendingRows.clear();
    {
      const TsGridUpdateScope update(this);
      if (sheet) {
        {
          // Without this lock SelectionChanged would make the top left cell the sheet's active
          // cell, and the real one, read further down, would be lost.
          const TCounterScope lock(FSelectionWriteLock);
          MoveActiveCell(int32_t(GridColOf(sheet->LeftCol())), int32_t(GridRowOf(sheet->TopRow())),
                         aeNavigation);
        }
        // Must precede the conversions below: it can change FHeaderLines, which shifts every grid
        // index by one.
        ApplySheetSettings();
      }
      ApplySheetLayout();
      if (sheet) {
        SetTopRow(int32_t(GridRowOf(sheet->TopRow())));
        SetLeftCol(int32_t(GridColOf(sheet->LeftCol())));
        const uint32_t row = sheet->ActiveCellRow();
        const uint32_t col = sheet->ActiveCellCol();
        if (row != NoRowCol && col != NoRowCol) {
          // The active cell comes from the sheet here, so it is not written back; a write would
          // also replace the sheet's selection by what the grid shows now.
          const TCounterScope lock(FSelectionWriteLock);
          MoveActiveCell(int32_t(GridColOf(col)), int32_t(GridRowOf(row)), aeNavigation);
        }
      }
    }
    UpdateActiveCellLock();
  }
  if (AChangedItems.Contains(niCell) && sheet) {
    if (const TCell* cell = static_cast<const TCell*>(AData)) {
      CheckGridRow(int32_t(GridRowOf(cell->Row)), aeData);
      CheckGridCol(int32_t(GridColOf(cell->Col)), aeData);
      const TRow* rec = sheet->FindRow(cell->Row);
      // A row without a record has automatic height too.
      if (!rec || rec->RowHeightType != rhtCustom) {
        // The set keeps a row once, however many of its cells change before the timer fires.
        FPendingRows.insert(cell->Row);
        FPendingTimer.start();
      }
      // A merged range is drawn in every row it covers.
      uint32_t r1 = cell->Row, c1 = 0, r2 = cell->Row, c2 = 0;
      if (TsWorksheet::IsMerged(cell)) sheet->FindMergedRange(cell, r1, c1, r2, c2);
      InvalidateRows(int32_t(GridRowOf(r1)), int32_t(GridRowOf(r2)));
      // The rules may draw other cells anew: bars and scales compare with their range's numbers.
      if (CFChangeReachesOthers(*sheet, cell->Row, cell->Col)) InvalidateGrid();
    } else {
      // No cell given means that the change cannot be narrowed down, so everything is repainted.
      InvalidateGrid();
    }
  }
  if (AChangedItems.Contains(niSelection) && sheet) {
    const uint32_t row = sheet->ActiveCellRow();
    const uint32_t col = sheet->ActiveCellCol();
    if (row != NoRowCol && col != NoRowCol) {
      // A jump from elsewhere (the address box, a search, a link): the target comes into view, and with
      // it the sheet's first columns and rows where they fit beside it.
      const int32_t gridCol = int32_t(GridColOf(col));
      const int32_t gridRow = int32_t(GridRowOf(row));
      CheckGridRow(gridRow, aeNavigation);
      CheckGridCol(gridCol, aeNavigation);
      // When the grid already stands on the cell, as after a move made in the grid itself, nothing
      // scrolls and the view stays where the user left it.
      if (Col() != gridCol || Row() != gridRow) {
        MoveTo(gridCol, gridRow, false, false);
        ScrollToCell(gridCol, gridRow, true);
      }
    }
    UpdateActiveCellLock();
    ShowSheetSelection();
  }
  if (AChangedItems.Contains(niAbortSelection) && sheet) {
    CancelMouseAction();
    FDragState = dsNone;
  }
  if (AChangedItems.Contains(niRow) && sheet) {
    FitChangedRow(DataToIndex(AData));
    InvalidateGrid();
  }
  if (AChangedItems.Contains(niCellRanges) && sheet && AData)
    CellRangesChanged(*static_cast<const TsCellRangeArray*>(AData));
  if ((AChangedItems.Contains(niCell) || AChangedItems.Contains(niCellRanges)) && sheet) InvalidateCharts();
  if (AChangedItems.Contains(niCol) && sheet) UpdateColWidth(int32_t(GridColOf(DataToIndex(AData))));
  if (AChangedItems.Contains(niWorksheetZoom) && sheet) ZoomChanged();
}

// A changed row of automatic height is fitted to its content soon; a row of fixed height
// keeps it.
void TsCustomWorksheetGrid::FitChangedRow(uint32_t ARow) {
  CheckGridRow(int32_t(GridRowOf(ARow)), aeData);
  const TRow* rec = Worksheet()->FindRow(ARow);
  if (!rec || rec->RowHeightType != rhtCustom) {
    FPendingRows.insert(ARow);
    FPendingTimer.start();
  } else {
    UpdateRowHeight(int32_t(GridRowOf(ARow)), false);
  }
}

void TsCustomWorksheetGrid::CellRangesChanged(const TsCellRangeArray& ARanges) {
  const TsWorksheet* sheet = Worksheet();
  // A whole column range ends at the sheet's last row, far beyond most grids, so both ends are cut
  // to the last grid row. With one header line and 101 grid rows, sheet rows 0 to 1048575 become
  // grid rows 1 to 100. The sums use 64 bits.
  const int64_t lastRow = int64_t(RowCount()) - 1;
  for (const TsCellRange& range : ARanges) {
    uint32_t first = range.Row1, last = range.Row2;
    // A merged range is drawn in every row it covers.
    if (sheet->MergedCells().Count() > 0)
      for (const TsCellRange* merged : sheet->MergedCells().FindOverlapping(range)) {
        // A change in row 5 under a merged range over rows 3 to 8 repaints rows 3 to 8.
        first = std::min(first, merged->Row1);
        last = std::max(last, merged->Row2);
      }
    InvalidateRows(int32_t(std::min<int64_t>(int64_t(first) + FHeaderLines, lastRow)),
                   int32_t(std::min<int64_t>(int64_t(last) + FHeaderLines, lastRow)));
  }
  for (uint32_t row : RowsToFit(ARanges)) FitChangedRow(row);
}

// Of the rows of ARanges, those of automatic height whose new content may need more than one line,
// and those fitted taller before, which may shrink: the others keep the default height unmeasured.
std::vector<uint32_t> TsCustomWorksheetGrid::RowsToFit(const TsCellRangeArray& ARanges) {
  // Works in two passes, over cells and over row records, and then merges the results. Needs a
  // current worksheet.
  TsWorksheet* sheet = Worksheet();
  std::vector<uint32_t> rows;
  for (const TsCellRange& range : ARanges) {
    uint32_t lastCellRow = NoRowCol;
    sheet->Cells().VisitRect(range.Row1, range.Col1, range.Row2, range.Col2, [&](const TCell* ACell) {
      // lastCellRow moves on when a cell qualifies, so a row's cells are tested until one does and
      // the rest of them are passed over without the test.
      if (ACell->Row != lastCellRow && CellMayNeedLines(ACell)) rows.push_back(lastCellRow = ACell->Row);
      return true;
    });
  }
  // Looked up by record rather than by cell, since a row whose cells were just cleared yields
  // nothing in the visit above and yet may have to shrink.
  for (const TRow* rec : sheet->Rows())
    if (rec->RowHeightType == rhtAuto)
      for (const TsCellRange& range : ARanges)
        if (rec->Row >= range.Row1 && rec->Row <= range.Row2) rows.push_back(rec->Row);
  // Overlapping ranges and the two passes can name a row twice. std::unique drops equal neighbours
  // only, hence the sort.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // A row of fixed height keeps it.
  std::erase_if(rows, [sheet](uint32_t ARow) {
    const TRow* rec = sheet->FindRow(ARow);
    return rec && rec->RowHeightType == rhtCustom;
  });
  // Measuring takes about a tenth of a millisecond a row: a change that would measure more rows than
  // a second allows (wrapped text over whole columns) keeps the heights.
  constexpr size_t kFittedRows = 10000;
  // Exactly 10000 rows are still measured; with 10001 none is, rather than the first 10000.
  if (rows.size() > kFittedRows) rows.clear();
  return rows;
}

void TsCustomWorksheetGrid::UpdatePendingRowHeights() {
  // Stopped here for calls that come before the timer has fired, so the same work is not started
  // again.
  FPendingTimer.stop();
  if (FPendingRows.empty()) return;
  // The rows are taken out first, so that rows reported while heights are being set gather for the
  // next run. The clear gives the set a known state, which a move does not promise.
  const std::set<uint32_t> rows = std::move(FPendingRows);
  FPendingRows.clear();
  if (!Worksheet()) return;
  // The cells' own changes repainted their rows; only a new height moves the rows below.
  int32_t firstMoved = -1;
  BeginGridUpdate();
  for (uint32_t row : rows) {
    const int32_t gridRow = int32_t(GridRowOf(row));
    // The grid may have become smaller since the row was queued.
    if (gridRow >= RowCount()) continue;
    const int32_t height = RowHeights(gridRow);
    UpdateRowHeight(gridRow, true);
    // The set runs in ascending order, so the first changed row is the topmost. If grid rows 4, 9
    // and 12 are pending and 9 and 12 change height, the repaint starts at 9.
    if (firstMoved < 0 && RowHeights(gridRow) != height) firstMoved = gridRow;
  }
  EndGridUpdate(false);
  if (firstMoved >= 0) {
    UpdateScrollBars();
    InvalidateRowsFrom(firstMoved);
  }
}

void TsCustomWorksheetGrid::ShowSheetSelection() {
  const TsWorksheet* sheet = Worksheet();
  const TsCellRangeArray ranges = sheet->GetSelection();
  // The grid follows a single range; with none or several it keeps what it shows.
  if (ranges.size() != 1) return;
  const TsCellRange& r = ranges.front();
  const uint32_t row = sheet->ActiveCellRow();
  const uint32_t col = sheet->ActiveCellCol();
  // A range that does not contain the active cell is not shown.
  if (row < r.Row1 || row > r.Row2 || col < r.Col1 || col > r.Col2) return;
  const auto gridIndex = [this](uint32_t AIndex, int32_t ACount) {
    return int32_t(std::min<int64_t>(int64_t(AIndex) + FHeaderLines, ACount - 1));
  };
  TGridRect rect{gridIndex(r.Col1, ColCount()), gridIndex(r.Row1, RowCount()), gridIndex(r.Col2, ColCount()),
                 gridIndex(r.Row2, RowCount())};
  // Cutting the range to the grid loses the fact that it covered whole columns or rows. These
  // flags keep it, and SelectionChanged turns them back into the full extent of the sheet.
  rect.AllRows = IsWholeColumnRange(r.Row1, r.Row2);
  rect.AllCols = IsWholeRowRange(r.Col1, r.Col2);
  const std::vector<TGridRect>& shown = SelectedRanges();
  // A selection made in the grid may come back as a notification; an equal rectangle ends the
  // round trip here, and ranges selected before it stay.
  if (!shown.empty() && shown.back() == rect) return;
  const TCounterScope lock(FSelectionWriteLock);
  SetSelection(rect);
}

void TsCustomWorksheetGrid::UpdateActiveCellLock() {
  const TsWorksheet* sheet = Worksheet();
  FLockNoted = false;
  // A stored answer for the current cell, so it has to be renewed after a move or a change of
  // sheet.
  FActiveCellLocked = sheet && PositionLocked(*sheet, SheetRowOf(Row()), SheetColOf(Col()));
}

void TsCustomWorksheetGrid::ApplySheetSettings() {
  const TsWorksheet* sheet = Worksheet();
  if (!sheet) return;
  const TCounterScope lock(FSettingsLock);
  // Copied before the setters run, because they write their option back into the sheet and the
  // later reads must not depend on that.
  const TsSheetOptions options = sheet->Options();
  SetShowHeaders(options.Contains(soShowHeaders));
  SetShowGridLines(options.Contains(soShowGridLines));
  const bool frozen = options.Contains(soHasFrozenPanes);
  // Frozen counts kept in the sheet have no effect unless soHasFrozenPanes is set, and negative
  // ones become 0.
  FFrozenCols = frozen ? std::max(sheet->FrozenCols(), 0) : 0;
  FFrozenRows = frozen ? std::max(sheet->FrozenRows(), 0) : 0;
  switch (sheet->BiDiMode()) {
    case bdLTR:
      setLayoutDirection(Qt::LeftToRight);
      break;
    case bdRTL:
      setLayoutDirection(Qt::RightToLeft);
      break;
    default:
      unsetLayoutDirection();  // the parent's direction
      break;
  }
}

// ---------------------------------------------------------------- positions

void TsCustomWorksheetGrid::CheckGridRow(int32_t AGridRow, TsAutoExpandMode AMode) {
  if (AGridRow < RowCount()) return;
  // Raises when growth is switched off for this kind of access. Otherwise, in a grid of 101 rows,
  // index 100 passes unchanged and index 150 makes it 151 rows. Header and negative indexes pass
  // unchecked.
  if (!FAutoExpand.Contains(AMode)) throw Exception(Format(rsOperationExceedsRowCount, AGridRow, RowCount()));
  SetRowCount(AGridRow + 1);
}

void TsCustomWorksheetGrid::CheckGridCol(int32_t AGridCol, TsAutoExpandMode AMode) {
  if (AGridCol < ColCount()) return;
  if (!FAutoExpand.Contains(AMode)) throw Exception(Format(rsOperationExceedsColCount, AGridCol, ColCount()));
  SetColCount(AGridCol + 1);
}

void TsCustomWorksheetGrid::MoveActiveCell(int32_t AGridCol, int32_t AGridRow, TsAutoExpandMode AMode) {
  // Both checks come before the move, so a refused expansion raises with the active cell still in
  // place, though rows may have been added by then.
  CheckGridRow(AGridRow, AMode);
  CheckGridCol(AGridCol, AMode);
  if (Col() != AGridCol || Row() != AGridRow) MoveTo(AGridCol, AGridRow);
}

bool TsCustomWorksheetGrid::SelectCell(int32_t ACol, int32_t ARow) {
  // Asked on a real move only; selecting the current cell again is not held up by its formula.
  if ((ACol != Col() || ARow != Row()) && FormulaRefused()) return false;
  const TsWorksheet* sheet = Worksheet();
  if (sheet && sheet->IsProtected() && ACol >= FHeaderLines && ARow >= FHeaderLines) {
    const TCell* cell = sheet->FindCell(SheetRowOf(ARow), SheetColOf(ACol));
    // An empty position without a cell record counts as locked.
    const bool locked = !cell || sheet->ReadCellProtection(cell).Contains(cpLockCell);
    const TsWorksheetProtections protection = sheet->Protection();
    // These two protections forbid when present: spSelectLockedCells in the set means that locked
    // cells cannot be selected, not that they can.
    if (locked && protection.Contains(spSelectLockedCells)) return false;
    if (!locked && protection.Contains(spSelectUnlockedCells)) return false;
  }
  return TCustomDrawGrid::SelectCell(ACol, ARow);
}

void TsCustomWorksheetGrid::AdjustRelativeMove(int32_t ADeltaCol, int32_t ADeltaRow, int32_t& ACol,
                                               int32_t& ARow) {
  if (const TsWorksheet* sheet = Worksheet()) {
    const TCell* cell = sheet->FindCell(SheetRowOf(Row()), SheetColOf(Col()));
    uint32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    // From a merged range the step starts at its edge, not at the active cell, and only the sign
    // of the delta counts. With one header line and a range over sheet columns 1 to 3, a move
    // right goes to grid column 5 and a move left to grid column 1.
    if (TsWorksheet::IsMerged(cell) && sheet->FindMergedRange(cell, r1, c1, r2, c2)) {
      if (ADeltaCol > 0) ACol = FHeaderLines + int32_t(c2) + 1;
      if (ADeltaCol < 0) ACol = FHeaderLines + int32_t(c1) - 1;
      if (ADeltaRow > 0) ARow = FHeaderLines + int32_t(r2) + 1;
      if (ADeltaRow < 0) ARow = FHeaderLines + int32_t(r1) - 1;
    }
  }
  // Moving past the last row or column grows the grid up to the sheet's size.
  if (FAutoExpand.Contains(aeNavigation)) {
    // Unlike CheckGridRow this raises nothing: a target past the sheet's limit leaves the grid's
    // size as it is. With one header line grid row 1048576 is the last one accepted.
    if (ARow >= RowCount() && ARow < FHeaderLines + kMaxSheetRows) SetRowCount(ARow + 1);
    if (ACol >= ColCount() && ACol < FHeaderLines + kMaxSheetCols) SetColCount(ACol + 1);
  }
}

void TsCustomWorksheetGrid::SelectionChanged() {
  TsWorksheet* sheet = Worksheet();
  // Moves that come from the sheet, or from building the grid, must not be written back as if the
  // user had made them.
  if (!sheet || FCreateLock > 0 || FSelectionWriteLock > 0) return;
  TsCellRangeArray ranges;
  for (const TGridRect& r : SelectedRanges()) {
    // Header lines inside a rectangle are cut off: with one header line Left 0 becomes 1, which is
    // sheet column 0. Without this SheetColOf would return NoRowCol.
    TsCellRange range{SheetRowOf(std::max(r.Top, FHeaderLines)), SheetColOf(std::max(r.Left, FHeaderLines)),
                      SheetRowOf(std::max(r.Bottom, FHeaderLines)),
                      SheetColOf(std::max(r.Right, FHeaderLines))};
    // A header's selection is the whole sheet's columns or rows, beyond the rows the grid has.
    if (r.AllRows) {
      range.Row1 = 0;
      range.Row2 = MaxSheetRow;
    }
    if (r.AllCols) {
      range.Col1 = 0;
      range.Col2 = MaxSheetCol;
    }
    ranges.push_back(range);
  }
  sheet->SetSelection(ranges);
  sheet->SelectCell(SheetRowOf(Row()), SheetColOf(Col()));
  UpdateActiveCellLock();
}

void TsCustomWorksheetGrid::TopLeftChanged() {
  // Kept in the sheet so that the niWorksheet branch can restore the scroll position when the
  // sheet is shown again.
  if (TsWorksheet* sheet = Worksheet()) sheet->SetTopLeftCell(SheetRowOf(TopRow()), SheetColOf(LeftCol()));
}

// ---------------------------------------------------------------- structure

// Rows and columns go through the model's edit path, one undo step for the block; the edit reports
// the new layout when it ends, and the grid fits what moved.
bool TsCustomWorksheetGrid::ShiftLines(int32_t AGridIndex, int32_t ACount, bool AIsRow, bool AInsert) {
  TsWorksheet* sheet = Worksheet();
  if (!sheet || AGridIndex < FHeaderLines || ACount < 1) return false;
  const char* name = AIsRow ? (AInsert ? rsStepInsertRows : rsStepDeleteRows)
                            : (AInsert ? rsStepInsertCols : rsStepDeleteCols);
  // Lives until the function returns, so the grid has already grown when the edit ends and reports
  // the new layout.
  TsSheetEdit edit(*sheet, {}, ekStructure, name);
  if (!edit.Allowed()) {
    EffectiveSource()->ShowInfo(edit.Refusal());
    return false;
  }
  const uint32_t first = AIsRow ? SheetRowOf(AGridIndex) : SheetColOf(AGridIndex);
  const uint32_t count = uint32_t(ACount);
  // Deleting leaves the grid's row and column counts alone; the lines freed at the end stay as
  // empty ones.
  if (!AInsert) {
    AIsRow ? edit.DeleteRows(first, count) : edit.DeleteCols(first, count);
    return true;
  }
  // Read before the insert, while it still gives the old last used line.
  const int64_t last = FHeaderLines + int64_t(AIsRow ? sheet->GetLastRowIndex() : sheet->GetLastColIndex());
  // An insert that would push cells off the sheet changes nothing and says why.
  if (!(AIsRow ? edit.InsertRows(first, count) : edit.InsertCols(first, count))) {
    EffectiveSource()->ShowInfo(edit.Refusal());
    return false;
  }
  // Grows only when the moved cells would not fit. With one header line, last used sheet row 98
  // and 101 grid rows, inserting 5 gives 99 + 5 = 104, so the grid gets 106 rows.
  if (AIsRow && last + ACount >= RowCount()) SetRowCount(RowCount() + ACount);
  if (!AIsRow && last + ACount >= ColCount()) SetColCount(ColCount() + ACount);
  return true;
}

bool TsCustomWorksheetGrid::InsertCol(int32_t AGridCol, int32_t ACount) {
  if (!ShiftLines(AGridCol, ACount, false, true)) return false;
  // Columns from here to the right have changed places, so their widths are read anew, not just
  // those of the new ones.
  UpdateColWidths(AGridCol);
  // Both ends are inclusive: 3 columns inserted at 4 are reported as 4 to 6. A refused insert
  // reports nothing.
  if (OnColRowInserted) OnColRowInserted(this, true, AGridCol, AGridCol + ACount - 1);
  return true;
}

bool TsCustomWorksheetGrid::InsertRow(int32_t AGridRow, int32_t ACount) {
  if (!ShiftLines(AGridRow, ACount, true, true)) return false;
  // The new rows are fitted one by one, as pending rows are; the pass that follows takes in the
  // rows pushed down.
  for (int32_t i = 0; i < ACount; ++i) UpdateRowHeight(AGridRow + i, true);
  UpdateRowHeights(AGridRow, false);
  if (OnColRowInserted) OnColRowInserted(this, false, AGridRow, AGridRow + ACount - 1);
  return true;
}

void TsCustomWorksheetGrid::DeleteCol(int32_t AGridCol, int32_t ACount) {
  if (!ShiftLines(AGridCol, ACount, false, false)) return;
  UpdateColWidths(AGridCol);
  // The range tells where the deleted columns stood; by now other columns have these indexes.
  if (OnColRowDeleted) OnColRowDeleted(this, true, AGridCol, AGridCol + ACount - 1);
}

void TsCustomWorksheetGrid::DeleteRow(int32_t AGridRow, int32_t ACount) {
  if (!ShiftLines(AGridRow, ACount, true, false)) return;
  UpdateRowHeights(AGridRow, false);
  if (OnColRowDeleted) OnColRowDeleted(this, false, AGridRow, AGridRow + ACount - 1);
}

void TsCustomWorksheetGrid::ShowCol(int32_t AGridCol) {
  TsWorksheet* sheet = Worksheet();
  // A column that is already visible ends the call before an edit is opened, so it adds no undo
  // step.
  if (!sheet || AGridCol < FHeaderLines || !sheet->ColHidden(SheetColOf(AGridCol))) return;
  {
    TsSheetEdit edit(*sheet, {}, ekStructure, rsStepHideShow);
    if (!edit.Allowed()) return;
    // Named to the edit before the change; afterwards the edit would find the column already
    // shown.
    edit.AddCols(SheetColOf(AGridCol), SheetColOf(AGridCol));
    sheet->ShowCol(SheetColOf(AGridCol));
  }
  UpdateColWidth(AGridCol);
  InvalidateGrid();
}

void TsCustomWorksheetGrid::HideCol(int32_t AGridCol) {
  TsWorksheet* sheet = Worksheet();
  if (!sheet || AGridCol < FHeaderLines || sheet->ColHidden(SheetColOf(AGridCol))) return;
  {
    TsSheetEdit edit(*sheet, {}, ekStructure, rsStepHideShow);
    // A refusal ends the call without a message, where ShiftLines shows the reason.
    if (!edit.Allowed()) return;
    edit.AddCols(SheetColOf(AGridCol), SheetColOf(AGridCol));
    sheet->HideCol(SheetColOf(AGridCol));
  }
  UpdateColWidth(AGridCol);
  InvalidateGrid();
}

void TsCustomWorksheetGrid::ShowRow(int32_t AGridRow) {
  TsWorksheet* sheet = Worksheet();
  if (!sheet || AGridRow < FHeaderLines || !sheet->RowHidden(SheetRowOf(AGridRow))) return;
  {
    TsSheetEdit edit(*sheet, {}, ekStructure, rsStepHideShow);
    if (!edit.Allowed()) return;
    edit.AddRows(SheetRowOf(AGridRow), SheetRowOf(AGridRow));
    sheet->ShowRow(SheetRowOf(AGridRow));
  }
  // Placed after the block, so the edit has ended by the time the row's height is taken over.
  UpdateRowHeight(AGridRow, false);
  InvalidateGrid();
}

void TsCustomWorksheetGrid::HideRow(int32_t AGridRow) {
  TsWorksheet* sheet = Worksheet();
  if (!sheet || AGridRow < FHeaderLines || sheet->RowHidden(SheetRowOf(AGridRow))) return;
  {
    TsSheetEdit edit(*sheet, {}, ekStructure, rsStepHideShow);
    if (!edit.Allowed()) return;
    // As with columns, the row is named while it is still visible.
    edit.AddRows(SheetRowOf(AGridRow), SheetRowOf(AGridRow));
    sheet->HideRow(SheetRowOf(AGridRow));
  }
  UpdateRowHeight(AGridRow, false);
  InvalidateGrid();
}

void TsCustomWorksheetGrid::Sort(bool AColumns, int32_t AIndex, int32_t AIndxFrom, int32_t AIndxTo,
                                 bool ADescending) {
  TsWorksheet* sheet = Worksheet();
  if (!sheet || AIndex < FHeaderLines || AIndxFrom < FHeaderLines || AIndxTo < AIndxFrom) return;
  TsSortParams params;
  InitSortParams(params, AColumns, 1, 0);
  params.Keys[0].ColRowIndex = AIndex - FHeaderLines;
  if (ADescending) params.Keys[0].Options.Include(skoDescending);
  const TsCellRange range =
      AColumns ? TsCellRange{SheetRowOf(AIndxFrom), 0, SheetRowOf(AIndxTo), sheet->GetLastColIndex()}
               : TsCellRange{0, SheetColOf(AIndxFrom), sheet->GetLastRowIndex(), SheetColOf(AIndxTo)};
  {
    TsSheetEdit edit(*sheet, {}, ekCells, rsStepSort);
    // On a refusal the reason is shown and the grid is not repainted.
    if (!edit.Sort(params, range)) {
      EffectiveSource()->ShowInfo(edit.Refusal());
      return;
    }
  }
  InvalidateGrid();
}

void TsCustomWorksheetGrid::ColRowMoved(bool AIsColumn, int32_t AFrom, int32_t ATo) {
  TsWorksheet* sheet = Worksheet();
  // Rows dragged by their headers are not passed on to the sheet.
  if (!sheet || !AIsColumn || AFrom < FHeaderLines || ATo < FHeaderLines) return;
  {
    TsSheetEdit edit(*sheet, {}, ekStructure, rsStepMove);
    if (!edit.Allowed()) return;
    edit.MoveCol(SheetColOf(AFrom), SheetColOf(ATo));
  }
  // Columns between the two places shift as well, so widths are renewed from the leftmost: a move
  // from 7 to 3 starts at 3.
  UpdateColWidths(std::min(AFrom, ATo));
  InvalidateGrid();
}

void TsCustomWorksheetGrid::DoCopyToClipboard() {
  EffectiveSource()->CopyCellsToClipboard();
}

void TsCustomWorksheetGrid::DoCutToClipboard() {
  EffectiveSource()->CutCellsToClipboard();
}

void TsCustomWorksheetGrid::DoPasteFromClipboard() {
  EffectiveSource()->PasteCellsFromClipboard(coCopyCell);
}

// ---------------------------------------------------------------- settings

bool TsCustomWorksheetGrid::AutoCalc() const {
  return EffectiveSource()->Options().Contains(boAutoCalc);
}

void TsCustomWorksheetGrid::SetSourceOption(TsWorkbookOption AOption, bool AValue) {
  // Written to both sources, so the setting survives a switch between an assigned source and the
  // grid's own. FWorkbookSource is null while the own one is in use, so that one is not written
  // twice.
  for (TsWorkbookSource* source : {FWorkbookSource, FOwnSource}) {
    if (!source) continue;
    TsWorkbookOptions options = source->Options();
    SetMember(options, AOption, AValue);
    source->SetOptions(options);
  }
}

void TsCustomWorksheetGrid::SetAutoCalc(bool AValue) {
  SetSourceOption(boAutoCalc, AValue);
  InvalidateGrid();
}

bool TsCustomWorksheetGrid::ReadFormulas() const {
  return EffectiveSource()->Options().Contains(boReadFormulas);
}

void TsCustomWorksheetGrid::SetReadFormulas(bool AValue) {
  SetSourceOption(boReadFormulas, AValue);
}

void TsCustomWorksheetGrid::SetSheetOption(TsSheetOption AOption, bool AValue) {
  if (TsWorksheet* sheet = Worksheet()) {
    // The whole set is read, changed in one item and stored again, which keeps the sheet's other
    // options.
    TsSheetOptions options = sheet->Options();
    SetMember(options, AOption, AValue);
    sheet->SetOptions(options);
  }
}

void TsCustomWorksheetGrid::SetAutoDetectCellType(bool AValue) {
  // Remembered in the grid even when there is no sheet to take the option.
  FAutoDetectCellType = AValue;
  SetSheetOption(soAutoDetectCellType, AValue);
}

void TsCustomWorksheetGrid::WriteFrozenPanes() {
  if (TsWorksheet* sheet = Worksheet()) {
    sheet->SetFrozenCols(FFrozenCols);
    sheet->SetFrozenRows(FFrozenRows);
    // The option follows from the counts: 2 columns and 0 rows set it, 0 and 0 clear it.
    // ApplySheetSettings ignores the counts without it.
    SetSheetOption(soHasFrozenPanes, FFrozenCols > 0 || FFrozenRows > 0);
  }
  ApplySheetLayout();
}

void TsCustomWorksheetGrid::SetFrozenCols(int32_t AValue) {
  FFrozenCols = std::max(AValue, 0);
  WriteFrozenPanes();
}

void TsCustomWorksheetGrid::SetFrozenRows(int32_t AValue) {
  FFrozenRows = std::max(AValue, 0);
  WriteFrozenPanes();
}

bool TsCustomWorksheetGrid::ShowGridLines() const {
  // One kind of line is enough for true, although the setter switches both together.
  return GridOptions().Contains(goVertLine) || GridOptions().Contains(goHorzLine);
}

void TsCustomWorksheetGrid::SetShowGridLines(bool AValue) {
  TGridOptions options = GridOptions();
  if (AValue)
    options += TGridOptions{goVertLine, goHorzLine};
  else
    options -= TGridOptions{goVertLine, goHorzLine};
  SetGridOptions(options);
  SetSheetOption(soShowGridLines, AValue);
}

void TsCustomWorksheetGrid::SetShowHeaders(bool AValue) {
  if (AValue == ShowHeaders()) return;
  // Positions are saved as sheet indexes, because grid indexes move by one when the header line
  // comes or goes.
  const uint32_t sheetCol = SheetColOf(Col());
  const uint32_t sheetRow = SheetRowOf(Row());
  const uint32_t topRow = SheetRowOf(TopRow());
  const uint32_t leftCol = SheetColOf(LeftCol());
  const int32_t lines = AValue ? 1 : 0;
  // Gives 1 when headers appear and -1 when they go, so 27 grid columns with headers become 26
  // without and the number of sheet cells stays the same.
  const int32_t shift = lines - FHeaderLines;
  // Changed before the conversions back to grid indexes below, which have to use the new value.
  FHeaderLines = lines;
  SetSheetOption(soShowHeaders, AValue);
  {
    const TCounterScope lock(FSelectionWriteLock);
    // Not tied to this block: it stays open over the layout and the restored position, and the
    // call at the end of the method closes it.
    BeginGridUpdate();
    SetTitleLines(FHeaderLines, FHeaderLines);
    SetColCount(ColCount() + shift);
    SetRowCount(RowCount() + shift);
  }
  ApplySheetLayout();
  {
    const TCounterScope lock(FSelectionWriteLock);
    // NoRowCol means that the position lay in a header line, so there is no cell to return to.
    if (sheetRow != NoRowCol && sheetCol != NoRowCol)
      MoveTo(int32_t(GridColOf(sheetCol)), int32_t(GridRowOf(sheetRow)), false, false);
    // Set after the move, so the former scroll position has the last word.
    if (topRow != NoRowCol) SetTopRow(int32_t(GridRowOf(topRow)));
    if (leftCol != NoRowCol) SetLeftCol(int32_t(GridColOf(leftCol)));
  }
  EndGridUpdate();
}

void TsCustomWorksheetGrid::SetFixedColWidth(int32_t AValue) {
  if (AValue == FFixedColWidth) return;
  FFixedColWidth = std::max(AValue, 0);
  // The width is kept while headers are hidden, but there is nothing to resize until they show.
  if (ShowHeaders()) UpdateHeaderSizes();
}

void TsCustomWorksheetGrid::SetShowFormulas(bool AValue) {
  // This and the settings below stay in the grid: no sheet option is written, so they hold for
  // whichever sheet is shown.
  FShowFormulas = AValue;
  InvalidateGrid();
}

void TsCustomWorksheetGrid::SetShowPageBreaks(bool AValue) {
  FShowPageBreaks = AValue;
  InvalidateGrid();
}

void TsCustomWorksheetGrid::SetTextOverflow(bool AValue) {
  FTextOverflow = AValue;
  InvalidateGrid();
}

void TsCustomWorksheetGrid::SetSelectionPen(const QPen& AValue) {
  FSelectionPen = AValue;
  InvalidateGrid();
}

void TsCustomWorksheetGrid::SetFrozenBorderPen(const QPen& AValue) {
  FFrozenBorderPen = AValue;
  InvalidateGrid();
}

void TsCustomWorksheetGrid::SetPageBreakPen(const QPen& AValue) {
  FPageBreakPen = AValue;
  InvalidateGrid();
}

void TsCustomWorksheetGrid::showEvent(QShowEvent* AEvent) {
  TCustomDrawGrid::showEvent(AEvent);
  // Applied again on showing, so that what changed while the grid was hidden is taken in.
  ApplySheetLayout();
}

}  // namespace celvane
