/*
 * Shows a running job in the status bar and keeps the window's other parts disabled for as long as
 * the object lives. The job calls Step again and again; clicks are handled there, and its result
 * tells the job to stop. The destructor enables the parts again and removes the three widgets.
 */
#include "app/printprogress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

namespace celvane {

TStatusProgress::TStatusProgress(QMainWindow& AWindow, const QString& AText) {
  QStatusBar* bar = AWindow.statusBar();
  FLabel = new QLabel(AText, bar);
  FBar = new QProgressBar(bar);
  FBar->setObjectName("PrintProgress");
  FBar->setMaximumWidth(240);
  FCancel = new QPushButton("Cancel", bar);
  FCancel->setObjectName("PrintCancel");
  QObject::connect(FCancel, &QPushButton::clicked, FCancel, [this] { FCancelled = true; });
  bar->addPermanentWidget(FLabel);
  bar->addPermanentWidget(FBar);
  bar->addPermanentWidget(FCancel);
  // Everything else keeps still while the pages are painted from the workbook.
  std::vector<QWidget*> others{AWindow.menuBar(), AWindow.centralWidget()};
  for (QToolBar* tools : AWindow.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) others.push_back(tools);
  // Only widgets enabled now are noted, so one that was already disabled stays so afterwards.
  for (QWidget* widget : others)
    if (widget && widget->isEnabled()) {
      widget->setEnabled(false);
      FDisabled.emplace_back(widget);
    }
}

TStatusProgress::~TStatusProgress() {
  // A widget destroyed in the meantime leaves a null QPointer and is skipped.
  for (const QPointer<QWidget>& widget : FDisabled)
    if (widget) widget->setEnabled(true);
  delete FCancel;
  delete FBar;
  delete FLabel;
}

bool TStatusProgress::Step(uint32_t ADone, uint32_t ATotal) {
  const int total = static_cast<int>(std::min<uint32_t>(ATotal, INT32_MAX));
  if (FBar->maximum() != total) FBar->setMaximum(total);
  FBar->setValue(static_cast<int>(std::min<uint32_t>(ADone, INT32_MAX)));
  // A click on Cancel is delivered here, so the return value already reflects it.
  QCoreApplication::processEvents();
  return !FCancelled;
}

}  // namespace celvane
