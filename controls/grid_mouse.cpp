// The worksheet grid and the mouse: following hyperlinks held for half a
// second, hints with comments and link targets, and dragging the selection by
// its frame to move or (with Ctrl) copy the cells.
#include <QApplication>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>
#include <algorithm>

#include "controls/ctrlstrings.h"
#include "controls/roDadovediradGrid.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/worksheet_edit.h"
#include "model/worksheet_move.h"

namespace celvane {

namespace {

// Pixels on both sides of the selection frame that grab it for dragging.
constexpr int32_t kDragBand = 4;

bool OpensThroughDesktop(const std::string& ATarget) {
  const QUrl url(QString::fromStdString(ATarget));
  const QString scheme = url.scheme().toLower();
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

}  // namespace

// ---------------------------------------------------------------- geometry of the pointer

bool TsCustomWorksheetGrid::OverHeaders(const QPoint& APoint) const {
  if (!ShowHeaders()) return false;
  // The corner cell's height is the depth of the column headers and its width that of the row
  // headers. QRect's bottom() and right() are the last pixels inside, hence the + 1: a corner 20
  // pixels high from 0 has bottom() 19, and y 19 still counts as header while 20 does not.
  const QRect corner = LayoutCellRect(0, 0);
  return APoint.y() < corner.bottom() + 1 || ToViewport(APoint).x() < corner.right() + 1;
}

// A hit is a point inside the selection's rectangle grown by the band but outside the one shrunk
// by it, so the band is a ring that covers both sides of the frame.
bool TsCustomWorksheetGrid::NearSelectionBorder(const QPoint& APoint) const {
  const TGridRect sel = Selection();
  if (sel.Left < FHeaderLines || sel.Top < FHeaderLines) return false;
  const QRect rect = GridRangeRect(sel);
  const QRect outer = rect.adjusted(-kDragBand, -kDragBand, kDragBand, kDragBand);
  const QRect inner = rect.adjusted(kDragBand, kDragBand, -kDragBand, -kDragBand);
  // A selection up to 8 pixels wide or high has no valid inner rectangle (8 - 4 - 4 = 0). The
  // whole outer rectangle then grabs, which keeps very small cells draggable.
  return outer.contains(APoint) && !(inner.isValid() && inner.contains(APoint));
}

// ---------------------------------------------------------------- press, move, release

void TsCustomWorksheetGrid::mousePressEvent(QMouseEvent* AEvent) {
  TsWorksheet* sheet = Worksheet();
  const QPoint pos = AEvent->position().toPoint();
  FLastMouse = pos;
  if (!sheet) return TCustomDrawGrid::mousePressEvent(AEvent);
  // A refused formula swallows the press here, before the fill handle, the frame or the base grid
  // can react to it.
  if (FormulaRefused()) {
    AEvent->accept();
    return;
  }
  // The handle sits on the selection's corner, inside the drag band, so it has to be asked before
  // NearSelectionBorder; otherwise a press on it would start moving the cells.
  if (FillMousePress(AEvent)) return;
  // LinkTimerTick reads this flag to tell a button that is still held from one already released.
  if (AEvent->button() == Qt::LeftButton) FLeftDown = true;
  if (FAllowDragAndDrop && FDragState == dsNone && AEvent->button() == Qt::LeftButton && !OverHeaders(pos) &&
      NearSelectionBorder(pos)) {
    // The press is only a candidate for a drag: mouseMoveEvent turns it into dsDragging once the
    // pointer has gone far enough. The base grid doesn't see this press, so the selection to be
    // dragged stays as it is.
    FDragState = dsPending;
    FDragStartPos = pos;
    // Offsets are counted from the active cell, not from the cell under the pointer, so during the
    // drag the pointer's cell is the one where the active cell would land.
    FDragFromCol = FDragAtCol = Col();
    FDragFromRow = FDragAtRow = Row();
    FDropRect = Selection();
    FRawEditMode = true;
    AEvent->accept();
    return;
  }
  TCustomDrawGrid::mousePressEvent(AEvent);
  if (AEvent->button() == Qt::LeftButton) {
    // Each left press that reaches the base grid disarms the earlier link before it looks for a
    // new one; a press on a cell without a link thus leaves nothing waiting.
    FLinkTimer.stop();
    FLinkSheet = nullptr;
    int32_t col = 0, row = 0;
    if (MouseToCell(pos, col, row) && col >= FHeaderLines && row >= FHeaderLines) {
      const TCell* cell = sheet->FindCell(SheetRowOf(row), SheetColOf(col));
      // The hyperlink of a merged block is looked up at its base cell, so a press on another cell
      // of the block finds it too.
      if (TsWorksheet::IsMerged(cell))
        if (const TCell* base = sheet->FindMergeBase(cell)) cell = base;
      if (TsWorksheet::HasHyperlink(cell)) {
        FLinkSheet = sheet;
        // The place is kept as row and column rather than as a cell pointer; FollowHyperlink finds
        // the cell again when the timer fires, and does nothing if the link is gone by then.
        FLinkRow = cell->Row;
        FLinkCol = cell->Col;
        FLinkTimer.start();
      }
    }
  }
  FRawEditMode = true;
}

void TsCustomWorksheetGrid::mouseMoveEvent(QMouseEvent* AEvent) {
  const QPoint pos = AEvent->position().toPoint();
  FLastMouse = pos;
  // The fill comes first here too: it takes the moves of its own drag, and those without a button
  // over the handle, where it sets its own cursor.
  if (FillMouseMove(AEvent)) return;
  if (FDragState != dsNone && (AEvent->buttons() & Qt::LeftButton)) {
    // The threshold counts only while the drag is pending. With a start distance of 10, a move by
    // 6 and 4 pixels (6 + 4 = 10) starts it; after that, coming back close to the start doesn't
    // end it.
    if (FDragState == dsPending &&
        (pos - FDragStartPos).manhattanLength() < QApplication::startDragDistance())
      return;
    FDragState = dsDragging;
    int32_t col = 0, row = 0;
    if (MouseToCell(pos, col, row) && col >= FHeaderLines && row >= FHeaderLines) {
      // With the active cell at column 3, row 4 and the pointer at column 5, row 3 the offset is 2
      // and -1, so a selection of columns 3 to 4 and rows 4 to 6 gives a drop frame of columns 5
      // to 6 and rows 3 to 5.
      const int32_t dc = col - FDragFromCol;
      const int32_t dr = row - FDragFromRow;
      const TGridRect sel = Selection();
      FDropRect = {sel.Left + dc, sel.Top + dr, sel.Right + dc, sel.Bottom + dr};
      const bool copy = AEvent->modifiers() & Qt::ControlModifier;
      bool accept = true;
      if (OnDragOver) OnDragOver(this, col, row, accept);
      // The handler can veto a drop but not force one, as DropAllowed has to agree. Ctrl is read
      // on every move because copying and moving have different conditions.
      FDropAccepted = accept && DropAllowed(dc, dr, copy);
      // A repaint is needed only when the frame jumps to another cell, so this comparison has to
      // stand before the two assignments below.
      if (col != FDragAtCol || row != FDragAtRow) InvalidateGrid();
      FDragAtCol = col;
      FDragAtRow = row;
      viewport()->setCursor(!FDropAccepted ? Qt::ForbiddenCursor
                            : copy         ? Qt::DragCopyCursor
                                           : Qt::DragMoveCursor);
    } else {
      // Over the headers or outside the cells the drop is refused, while the frame and the target
      // cell keep their last values until the pointer is back over a data cell.
      FDropAccepted = false;
      viewport()->setCursor(Qt::ForbiddenCursor);
    }
    return;
  }
  TCustomDrawGrid::mouseMoveEvent(AEvent);
  if (!Worksheet() || OverHeaders(pos)) return;
  // Moving with the button held is a selection by dragging, so the link armed by the press is
  // dropped.
  if (AEvent->buttons() & Qt::LeftButton) {
    FLinkTimer.stop();
    FLinkSheet = nullptr;
  }
  if (AEvent->buttons() == Qt::NoButton) {
    if (NearSelectionBorder(pos)) {
      FBorderCursorTimer.start();
    } else {
      FBorderCursorTimer.stop();
      viewport()->unsetCursor();
    }
  }
}

void TsCustomWorksheetGrid::mouseReleaseEvent(QMouseEvent* AEvent) {
  if (AEvent->button() == Qt::LeftButton) FLeftDown = false;
  if (FillMouseRelease(AEvent)) return;
  // A release before the timer fires disarms the link, which leaves a short click as a plain
  // selection.
  FLinkTimer.stop();
  FLinkSheet = nullptr;
  if (FDragState != dsNone) {
    // A release while still pending, a mere click on the frame, drops nothing and just resets the
    // state.
    const bool dropped = FDragState == dsDragging && FDropAccepted;
    // The state is reset before the handler and the drop run, so that a repaint they cause no
    // longer draws the drag frame.
    FDragState = dsNone;
    viewport()->unsetCursor();
    if (dropped) {
      // Ctrl counts as it stands at the release, which may differ from the last move; DropCells
      // therefore asks DropAllowed again with the final choice.
      const bool copy = AEvent->modifiers() & Qt::ControlModifier;
      if (OnDragDrop) OnDragDrop(this, FDragAtCol, FDragAtRow);
      DropCells(FDragAtCol - FDragFromCol, FDragAtRow - FDragFromRow, copy);
    }
    InvalidateGrid();
    AEvent->accept();
    return;
  }
  TCustomDrawGrid::mouseReleaseEvent(AEvent);
}

void TsCustomWorksheetGrid::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  const QPoint pos = AEvent->position().toPoint();
  if (Worksheet() && FillMousePress(AEvent)) return;
  // A double click on a row border in the row headers fits that row.
  if (GridOptions().Contains(goRowSizing) && ShowHeaders()) {
    const int32_t row = RowBorderAt(pos);
    if (row >= FHeaderLines) {
      // The double-click on a border is consumed even where fitting is switched off, so it doesn't
      // reach the base grid as a double-click on a cell.
      if (GridOptions().Contains(goDblClickAutoSize)) FitRowToContent(row);
      AEvent->accept();
      return;
    }
  }
  TCustomDrawGrid::mouseDoubleClickEvent(AEvent);
}

// ---------------------------------------------------------------- hints

std::string TsCustomWorksheetGrid::CellHint(int32_t ACol, int32_t ARow) {
  const TsWorksheet* sheet = Worksheet();
  if (!sheet || ACol < FHeaderLines || ARow < FHeaderLines) return {};
  const TCell* cell = sheet->FindCell(SheetRowOf(ARow), SheetColOf(ACol));
  if (!cell) return {};
  std::string comment = sheet->ReadComment(cell);
  // The replacement takes three bytes in UTF-8, so the search goes on three bytes further: in
  // "a|b" the bar at 1 is replaced and the next search starts at 4, on the "b".
  for (size_t at = comment.find('|'); at != std::string::npos; at = comment.find('|', at + 3))
    comment.replace(at, 1, "\u2502");
  std::string link;
  // A tooltip stored with the link wins; without one the hint is built from the target.
  if (const TsHyperlink* hyperlink = sheet->FindHyperlink(cell))
    link = !hyperlink->Tooltip.empty() ? hyperlink->Tooltip
                                       : Format(rsHyperlinkHint, hyperlink->Target) + rsStdHyperlinkTooltip;
  std::string hint = comment.empty() ? link : link.empty() ? comment : comment + "\r\n\r\n" + link;
  // The handler comes last and may change or clear the finished hint. It is also asked for a cell
  // with neither comment nor link, but not for headers or positions without a cell.
  if (OnGetCellHint) OnGetCellHint(this, ACol, ARow, hint);
  return hint;
}

bool TsCustomWorksheetGrid::viewportEvent(QEvent* AEvent) {
  if (AEvent->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(AEvent);
    int32_t col = 0, row = 0;
    std::string hint;
    if (MouseToCell(help->pos(), col, row)) hint = CellHint(col, row);
    // An empty hint, also the result when the pointer is over no cell, takes away the tip of the
    // cell the pointer has left.
    if (hint.empty()) {
      QToolTip::hideText();
    } else {
      // Texts from files are shown as they are, never as markup.
      QString text = QString::fromStdString(hint);
      text.replace("\r\n", "\n");
      QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpacePre), viewport());
    }
    return true;
  }
  return TCustomDrawGrid::viewportEvent(AEvent);
}

// ---------------------------------------------------------------- hyperlinks

void TsCustomWorksheetGrid::LinkTimerTick() {
  TsWorksheet* sheet = FLinkSheet;
  const uint32_t row = FLinkRow;
  const uint32_t col = FLinkCol;
  // The link is disarmed before anything else, so one press is followed at most once, whatever
  // happens below.
  FLinkSheet = nullptr;
  // The stored pointer is only compared, not dereferenced. If the grid shows another sheet by now,
  // or the button is up, the link is dropped.
  if (!sheet || sheet != Worksheet() || !FLeftDown) return;
  CancelMouseAction();
  EditorHide(false);
  // An exception must not travel on through Qt's event loop, so a bad bookmark or an unknown sheet
  // name ends as a message here.
  try {
    FollowHyperlink(row, col);
  } catch (const std::exception& e) {
    EffectiveSource()->ShowError(e.what());
  }
}

void TsCustomWorksheetGrid::FollowHyperlink(uint32_t ARow, uint32_t ACol) {
  TsWorksheet* sheet = Worksheet();
  TsWorkbook* book = Workbook();
  if (!sheet || !book) return;
  const TCell* cell = sheet->FindCell(ARow, ACol);
  if (!TsWorksheet::HasHyperlink(cell)) return;
  // The link is held as a copy of its own, so it doesn't depend on the cell while handlers run.
  const TsHyperlink link = sheet->ReadHyperlink(cell);
  std::string address;
  std::string bookmark;
  SplitHyperlink(link.Target, address, bookmark);
  if (!address.empty()) {
    // A handler replaces the opening entirely, including the question that OpenExternalTarget
    // asks.
    if (OnClickHyperlink)
      OnClickHyperlink(this, link);
    else
      OpenExternalTarget(link);
    return;
  }
  std::string sheetName;
  uint32_t row = 0, col = 0;
  // Without an address the target lies in this workbook. The bookmark is read as sheet and cell,
  // as in "Sheet2!B5", and failing that as a cell of the current sheet, as in "B5".
  if (!ParseSheetCellString(bookmark, sheetName, row, col, '!')) {
    if (!ParseCellString(bookmark, row, col))
      throw Exception(Format(rsNoValidHyperlinkInternal, link.Target));
    // The failed first attempt may have left something in the name; cleared, it keeps the jump on
    // the current sheet.
    sheetName.clear();
  }
  TsWorksheet* target = sheet;
  if (!sheetName.empty()) {
    target = book->GetWorksheetByName(sheetName);
    if (!target) throw Exception(Format(rsWorksheetNotFound, sheetName));
    // The sheet has to be switched before the cell is selected, as SelectCell is given no sheet.
    if (target != sheet) EffectiveSource()->SelectWorksheet(target);
  }
  EffectiveSource()->SelectCell(row, col);
}

// Web and mail addresses go to the desktop's handler; anything else (files,
// shares, programs) only after the user said yes, and never through a shell.
void TsCustomWorksheetGrid::OpenExternalTarget(const TsHyperlink& ALink) {
  const auto open = [&](const std::string& ATarget) {
    if (OnOpenUrl) return OnOpenUrl(ATarget);
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(ATarget)));
  };
  if (OpensThroughDesktop(ALink.Target)) {
    open(ALink.Target);
    return;
  }
  const bool confirmed =
      OnConfirmTarget
          ? OnConfirmTarget(ALink.Target)
          : QMessageBox::question(this, QApplication::applicationName(),
                                  QString::fromStdString(Format(rsOpenOtherTarget, ALink.Target))) ==
                QMessageBox::Yes;
  if (confirmed) open(ALink.Target);
}

// ---------------------------------------------------------------- drag and drop

namespace {

// A drop with Ctrl, in the order of DropCells.
void CopyDroppedCells(TsWorksheet& ASheet, const TsCellRangeArray& ASelection,
                      const TsCellRangeArray& ATargets, int32_t ADeltaCol, int32_t ADeltaRow) {
  // Positions are collected first and the cells looked up again one by one, so the list holds no
  // pointers into a sheet that the copying changes.
  std::vector<std::pair<uint32_t, uint32_t>> cells;
  for (const TsCellRange& r : ASelection)
    for (const TCell* cell : ASheet.Cells().GetRangeEnumerator(r.Row1, r.Col1, r.Row2, r.Col2)) {
      const TCell* source = cell;
      if (TsWorksheet::IsMerged(cell))
        if (const TCell* base = ASheet.FindMergeBase(cell)) source = base;
      // A merged cell stands for its base here, so a block of four cells adds the same position up
      // to four times.
      cells.emplace_back(source->Row, source->Col);
    }
  // Rows 2 to 4 dropped one row down are taken as 4, 3, 2: row 4 is read before row 3 lands on it.
  // In ascending order row 3 would be overwritten before its turn. The column order matters for a
  // purely sideways drop, where source and target share their rows.
  std::sort(cells.begin(), cells.end(), [&](const auto& A, const auto& B) {
    if (A.first != B.first) return ADeltaRow > 0 ? A.first > B.first : A.first < B.first;
    return ADeltaCol > 0 ? A.second > B.second : A.second < B.second;
  });
  // std::unique removes only neighbouring duplicates and so relies on the sort above.
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  const TsSheetEdit edit(ASheet, ATargets, ekCells, rsStepCopy);
  if (!edit.Allowed()) return;
  for (const auto& [row, col] : cells)
    if (const PCell source = ASheet.FindCell(row, col))
      ASheet.CopyCell(source,
                      ASheet.GetCell(uint32_t(int64_t(row) + ADeltaRow), uint32_t(int64_t(col) + ADeltaCol)),
                      &ASheet);
}

}  // namespace

bool TsCustomWorksheetGrid::DropAllowed(int32_t ADeltaCol, int32_t ADeltaRow, bool ACopy) const {
  const TsWorksheet* sheet = Worksheet();
  if (!sheet || !GridOptions().Contains(goEditing) || !FAllowDragAndDrop) return false;
  // Nothing lands outside the sheet.
  const TsCellRangeArray selection = sheet->GetSelection();
  TsCellRangeArray targets;
  if (!MovedRanges(selection, ADeltaRow, ADeltaCol, targets)) return false;
  // A move empties its source too.
  if (!ACopy) targets.insert(targets.end(), selection.begin(), selection.end());
  return !RangesLocked(*sheet, targets);
}

// A copy reads every position before anything lands on it: the cells are taken in
// order from the side the block moves towards, which gives the result of copying
// from a snapshot also where source and destination overlap. A move is the model's.
void TsCustomWorksheetGrid::DropCells(int32_t ADeltaCol, int32_t ADeltaRow, bool ACopy) {
  TsWorksheet* sheet = Worksheet();
  // A drop back on the starting place ends here, before any edit begins.
  if (!sheet || (ADeltaCol == 0 && ADeltaRow == 0) || !DropAllowed(ADeltaCol, ADeltaRow, ACopy)) return;
  const TsCellRangeArray selection = sheet->GetSelection();
  TsCellRangeArray moved;
  // The result needs no check, since DropAllowed has just made the same call with the same
  // offsets.
  MovedRanges(selection, ADeltaRow, ADeltaCol, moved);
  if (ACopy) {
    CopyDroppedCells(*sheet, selection, moved, ADeltaCol, ADeltaRow);
  } else if (const char* refusal = MoveCells(*sheet, selection, *sheet, ADeltaRow, ADeltaCol, rsStepMove)) {
    EffectiveSource()->ShowInfo(refusal);
    return;
  }
  // The selection follows the cells.
  const uint32_t activeRow = uint32_t(int64_t(SheetRowOf(Row())) + ADeltaRow);
  // The active cell shifts with the block and keeps its place in it: B2 in B2:C4, dropped one
  // column right and two rows down, becomes C4.
  const uint32_t activeCol = uint32_t(int64_t(SheetColOf(Col())) + ADeltaCol);
  EffectiveSource()->SelectCell(activeRow, activeCol);
  sheet->SetSelection(moved);
  if (!moved.empty()) {
    // The sheet takes all moved ranges, but the grid's own selection is one rectangle, for which
    // the last range is used.
    const TsCellRange& last = moved.back();
    SetSelection(NormalizedGridRect(int32_t(GridColOf(last.Col1)), int32_t(GridRowOf(last.Row1)),
                                    int32_t(GridColOf(last.Col2)), int32_t(GridRowOf(last.Row2))));
  }
  InvalidateGrid();
}

void TsCustomWorksheetGrid::PaintDragFrame() {
  QPainter* p = Canvas().Painter();
  if (!p || FDragState != dsDragging) return;
  TGridRect range = FDropRect;
  // The frame may reach past the last column or row and is cut there; one that begins in the
  // headers or lies wholly to the right isn't drawn.
  range.Right = std::min(range.Right, ColCount() - 1);
  range.Bottom = std::min(range.Bottom, RowCount() - 1);
  if (range.Left < FHeaderLines || range.Top < FHeaderLines || range.Right < range.Left) return;
  const QRect rect = GridRangeRect(range);
  const QRect outer = rect.adjusted(-2, -2, 2, 2);
  const QRect inner = rect.adjusted(2, 2, -2, -2);
  // Both outlines form one polygon. Under the odd-even rule the inside, enclosed twice, stays
  // empty, which leaves a ring four pixels wide centred on the range's edge. The + 1 turns QRect's
  // last inner pixel into the true edge.
  QPolygon frame;
  frame << outer.topLeft() << QPoint(outer.right() + 1, outer.top())
        << QPoint(outer.right() + 1, outer.bottom() + 1) << QPoint(outer.left(), outer.bottom() + 1)
        << outer.topLeft() << inner.topLeft() << QPoint(inner.left(), inner.bottom() + 1)
        << QPoint(inner.right() + 1, inner.bottom() + 1) << QPoint(inner.right() + 1, inner.top())
        << inner.topLeft();
  p->save();
  p->setPen(Qt::NoPen);
  p->setBrush(PatternBrush(fsGray50, 0x000000, 0xFFFFFF));
  p->drawPolygon(frame, Qt::OddEvenFill);
  p->restore();
}

}  // namespace celvane
