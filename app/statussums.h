#pragma once
// The status bar's figures of the selected numbers: Sum, Average and Count, and
// Min and Max when its menu turns them on, in the number format of the first
// number. They show while more than one cell is selected and follow the
// selection and the cells' changes, worked out once the events of a change are
// through, so that a command writing many cells costs one walk.
#include <QLabel>

#include "controls/roDadovediradCtrls.h"

class QAction;

namespace celvane {

class TStatusSums : public QLabel, public IsSpreadsheetListener {
 public:
  enum TFigure : int32_t { sfSum, sfAverage, sfCount, sfMin, sfMax };

  explicit TStatusSums(QWidget* AParent = nullptr);
  ~TStatusSums() override;

  void SetWorkbookSource(TsWorkbookSource* ASource);
  void ListenerNotification(TsNotificationItems AChangedItems, void* AData = nullptr) override;
  void RemoveWorkbookSource() override;

  // The menu's entry that shows or hides a figure.
  QAction* FigureAction(TFigure AFigure) const { return FFigures[AFigure]; }
  // Works the figures out now.
  void Refresh();

 protected:
  void contextMenuEvent(QContextMenuEvent* AEvent) override;

 private:
  void Schedule();

  TsSourceLink FLink;
  QAction* FFigures[5] = {};
  bool FScheduled = false;
};

}  // namespace celvane
