// The AI requests in the window: answers written into their cells on the GUI
// thread as they arrive, the count in the status bar, Esc to cancel.
#include <QLabel>
#include <QShortcut>
#include <QStatusBar>

#include "ai/AIFunctions.h"
#include "app/smain.h"
#include "controls/roDadovediradCtrls.h"
#include "runtime/Format.h"

namespace celvane {

std::string AIProgressText(int32_t AAnswered, int32_t ATotal) {
  return Format("%d of %d AI answers received. Press Esc to cancel.", AAnswered, ATotal);
}

void TMainForm::ConnectAIRequests() {
  FAIStatus = new QLabel(this);
  FAIStatus->setObjectName("AIStatus");
  statusBar()->addWidget(FAIStatus, 1);
  FAICancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  FAICancel->setContext(Qt::WindowShortcut);
  FAICancel->setEnabled(false);
  connect(FAICancel, &QShortcut::activated, this, [this] { FAI.CancelRequests(); });
  // Workers only post; one posted delivery at a time takes whatever has arrived by then.
  FAI.Connect(
      this,
      [this] {
        if (!FAIDeliveryPosted.exchange(true))
          QMetaObject::invokeMethod(
              this, [this] { DeliverAIAnswers(); }, Qt::QueuedConnection);
      },
      [this] { UpdateAIStatus(); });
}

void TMainForm::DisconnectAIRequests() {
  FClosing = true;
  FAI.Disconnect(this);
}

void TMainForm::DeliverAIAnswers() {
  FAIDeliveryPosted = false;
  FAI.DeliverAnswers(FWorkbookSource->Workbook());
  UpdateAIStatus();
}

void TMainForm::UpdateAIStatus() {
  const TAIProgress progress = FAI.Progress();
  const bool busy = progress.Total > 0;
  FAIStatus->setText(busy ? QString::fromStdString(AIProgressText(progress.Answered, progress.Total))
                          : QString());
  FAICancel->setEnabled(busy);
}

std::string TMainForm::AIStatusText() const {
  return FAIStatus->text().toStdString();
}

}  // namespace celvane
