/*
 * Shows figures of the selected numbers in a label and keeps them current. Notifications from the
 * workbook source and a newly attached source only schedule a refresh, and a flag merges those
 * that come before it runs. Refresh reads the sheet and selection afresh through the link, so
 * nothing is cached between runs. Toggling a figure in the context menu refreshes at once.
 */
#include "app/statussums.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include "model/numformat/dozNumFormat.h"
#include "model/roDadovedirad.h"
#include "model/selectionstats.h"

namespace celvane {

namespace {

// Indexed by TFigure, as are FFigures and the values in Refresh, so all three must keep the enum's
// order.
constexpr const char* kFigureNames[] = {"Sum", "Average", "Count", "Min", "Max"};

// More than one cell: the selection's ranges together hold two at least.
bool ManyCells(const TsCellRangeArray& ASelection) {
  // Two ranges count as many cells whatever their size. A single range needs a second row or
  // column: rows 1 to 1 and columns 1 to 1 give false, rows 1 to 2 give true.
  if (ASelection.size() > 1) return true;
  return !ASelection.empty() &&
         (ASelection[0].Row2 > ASelection[0].Row1 || ASelection[0].Col2 > ASelection[0].Col1);
}

}  // namespace

TStatusSums::TStatusSums(QWidget* AParent) : QLabel(AParent) {
  setObjectName("StatusSums");
  for (int32_t i = sfSum; i <= sfMax; ++i) {
    FFigures[i] = new QAction(kFigureNames[i], this);
    FFigures[i]->setCheckable(true);
    FFigures[i]->setChecked(i <= sfCount);
    // Connected after setChecked, so the initial check marks do not set off Refresh during
    // construction.
    connect(FFigures[i], &QAction::toggled, this, [this] { Refresh(); });
  }
}

TStatusSums::~TStatusSums() {
  FLink.Attach(this, nullptr);
}

void TStatusSums::SetWorkbookSource(TsWorkbookSource* ASource) {
  if (FLink.Attach(this, ASource)) Schedule();
}

void TStatusSums::RemoveWorkbookSource() {
  // While the link is already detaching, the call is ignored, so that it does not start a second
  // detachment inside the first.
  if (!FLink.Detaching()) SetWorkbookSource(nullptr);
}

void TStatusSums::ListenerNotification(TsNotificationItems AChangedItems, void*) {
  if (AChangedItems.Contains(niSelection) || AChangedItems.Contains(niCell) ||
      AChangedItems.Contains(niCellRanges) || AChangedItems.Contains(niWorksheet) ||
      AChangedItems.Contains(niWorkbook) || AChangedItems.Contains(niRow) || AChangedItems.Contains(niCol))
    Schedule();
}

void TStatusSums::Schedule() {
  if (FScheduled) return;
  FScheduled = true;
  // A zero timer fires when control is back in the event loop: a command reporting 1000 cells in
  // one go costs one Refresh. With this label as context, the call lapses if the label is
  // destroyed first.
  QTimer::singleShot(0, this, [this] { Refresh(); });
}

void TStatusSums::Refresh() {
  // Cleared before the early returns below; otherwise one empty selection would block all later
  // scheduling.
  FScheduled = false;
  const TsWorkbookSource* source = FLink.Source();
  const TsWorksheet* sheet = source ? source->Worksheet() : nullptr;
  const TsCellRangeArray selection = sheet ? sheet->GetSelection() : TsCellRangeArray{};
  if (!sheet || !ManyCells(selection)) {
    clear();
    return;
  }
  const TsSelectionStats stats = SelectionStats(*sheet, selection);
  if (stats.Count == 0) {
    clear();
    return;
  }
  const TsWorkbook* book = sheet->Workbook();
  // One cell's format serves Sum, Average, Min and Max; Count stays a plain integer.
  const TsNumFormatParams* params =
      book->GetNumberFormat(book->GetPointerToCellFormat(stats.FormatIndex)->NumberFormatIndex);
  const auto shown = [&](double AValue) {
    return QString::fromStdString(ConvertFloatToStr(AValue, params, book->FormatSettings()));
  };
  const QString values[] = {shown(stats.Sum), shown(stats.Average()), QString::number(stats.Count),
                            shown(stats.Min), shown(stats.Max)};
  QStringList parts;
  // For 1, 2 and 6 with the initial check marks and a general format, this gives Sum: 9, Average:
  // 3 and Count: 3.
  for (int32_t i = sfSum; i <= sfMax; ++i)
    if (FFigures[i]->isChecked()) parts << QString("%1: %2").arg(kFigureNames[i], values[i]);
  setText(parts.join("   "));
}

void TStatusSums::contextMenuEvent(QContextMenuEvent* AEvent) {
  QMenu menu(this);
  // The label owns the actions and the menu only lists them, so they and their check marks outlast
  // it.
  for (QAction* figure : FFigures) menu.addAction(figure);
  menu.exec(AEvent->globalPos());
}

}  // namespace celvane
