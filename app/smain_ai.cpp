// The AI requests in the window: answers written into their cells on the GUI
// thread as they arrive, the count in the status bar and how the last command
// ended, Esc to send no more and a second Esc to end what is on its way. Nothing that runs in the
// background opens a box.
#include <QLabel>
#include <QShortcut>
#include <QStatusBar>

#include "ai/AIFunctions.h"
#include "app/smain.h"
#include "controls/roDadovediradCtrls.h"
#include "model/roDadovedirad.h"
#include "runtime/CountText.h"
#include "runtime/StringList.h"

namespace celvane {

std::string AIProgressText(int32_t AAnswered, int32_t ATotal, bool AStopped) {
  const std::string count = std::to_string(AAnswered) + " of " + CountOf(ATotal, "AI answer", "AI answers");
  if (!AStopped)
    return count + " received. Press Esc to send no more, twice to end the requests on their way too.";
  return count + " received, nothing more is sent. Press Esc again to end the " +
         CountOf(ATotal - AAnswered, "request", "requests") + " on their way.";
}

void TMainForm::ConnectAIRequests() {
  FAIStatus = new QLabel(this);
  FAIStatus->setObjectName("AIStatus");
  statusBar()->addWidget(FAIStatus, 1);
  FAICancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  FAICancel->setContext(Qt::WindowShortcut);
  FAICancel->setEnabled(false);
  connect(FAICancel, &QShortcut::activated, this, [this] { CancelAIRequests(); });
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
  // What the answers added to the workbook's log (one cut to what a cell holds) is a passing note.
  TsWorkbook* book = FWorkbookSource->Workbook();
  const TStringList& log = book->ErrorMsgList();
  const int32_t logged = log.Count();
  FAI.DeliverAnswers(book);
  std::string added;
  for (int32_t i = logged; i < log.Count(); ++i) added += (added.empty() ? "" : " ") + log[i];
  if (!added.empty()) FWorkbookSource->ShowNote(added);
  UpdateAIStatus();
}

void TMainForm::UpdateAIStatus() {
  const TAIProgress progress = FAI.Progress();
  const bool busy = progress.Total > 0;
  // A new run hides how the last one ended.
  if (busy) FAIRunEnd.clear();
  if (!busy) FAIStopped = false;
  std::string text = busy ? AIProgressText(progress.Answered, progress.Total, FAIStopped) : FAIRunEnd;
  if (const std::string halted = busy ? FAI.HaltedNote() : std::string(); !halted.empty())
    text += " " + halted;
  FAIStatus->setText(QString::fromStdString(text));
  FAICancel->setEnabled(busy);
}

void TMainForm::ShowAIRunEnd(const std::string& AText) {
  if (FClosing) return;
  FAIRunEnd = AText;
  UpdateAIStatus();
}

void TMainForm::CancelAIRequests() {
  FAIRunEnd.clear();
  // The second Esc does not wait for what is on its way: the run ends now.
  if (FAIStopped) {
    FAI.EndRequests(FWorkbookSource->Workbook());
    UpdateAIStatus();
    return;
  }
  FAIStopped = true;
  // What is on its way still arrives; then the run ends, and a command that sent the requests says
  // how, else the count of those cancelled stands.
  if (FAI.CancelRequests(FWorkbookSource->Workbook()) > 0)
    FAI.WhenAnswered([this](const TAIRunEnd& AEnd) {
      if (FAIRunEnd.empty())
        ShowAIRunEnd(CountOf(AEnd.Cancelled, "AI request", "AI requests") + " cancelled.");
    });
  UpdateAIStatus();
}

std::string TMainForm::AIStatusText() const {
  return FAIStatus->text().toStdString();
}

}  // namespace celvane
