// The main window's actions: a QAction for every row of its table of commands
// (smain_actiontable.cpp), and the coalesced update of their enabled and
// checked states.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include "ai/AIFunctions.h"
#include "app/mainactions.h"
#include "app/smain_actiontable.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"

namespace celvane {

// ---------------------------------------------------------------- the actions' host

void TMainActionHost::CutCells() {
  if (FForm.CellsEditable()) TsSourceActionHost::CutCells();
}

void TMainActionHost::PasteCells(TsCopyOperation AOperation) {
  if (FForm.CellsEditable()) TsSourceActionHost::PasteCells(AOperation);
}

// ---------------------------------------------------------------- the QActions

namespace {

// Asks for an update of the actions after every change the source reports.
class TActionListener : public QObject, public IsSpreadsheetListener {
 public:
  TActionListener(QObject* AParent, std::function<void()> AChanged)
      : QObject(AParent), FChanged(std::move(AChanged)) {}
  void ListenerNotification(TsNotificationItems, void*) override { FChanged(); }
  void RemoveWorkbookSource() override {}

 private:
  std::function<void()> FChanged;
};

}  // namespace

QAction* TMainForm::AddAction(const std::string& AName, std::unique_ptr<TsSpreadsheetAction> AAction) {
  TsSpreadsheetAction* core = AAction.get();
  auto* action = new QAction(QString::fromStdString(core->Caption()), this);
  action->setObjectName(QString::fromStdString(AName));
  action->setToolTip(QString::fromStdString(core->Hint().empty() ? core->Caption() : core->Hint()));
  action->setStatusTip(action->toolTip());
  if (!core->ShortCut().empty()) action->setShortcut(QKeySequence(QString::fromStdString(core->ShortCut())));
  action->setCheckable(core->Checkable());
  connect(action, &QAction::triggered, this, [this, action, core] {
    RunAction(*action, [&] { ExecuteSpreadsheetAction(core); });
    UpdateActions();
  });
  FActions.push_back({AName, action, std::move(AAction), nullptr, nullptr});
  return action;
}

void TMainForm::SetActionState(const std::string& AName, std::function<bool()> AEnabled,
                               std::function<bool()> AChecked) {
  for (TActionEntry& entry : FActions)
    if (entry.Name == AName) {
      entry.Enabled = std::move(AEnabled);
      entry.Checked = std::move(AChecked);
      if (entry.Checked) entry.Action->setCheckable(true);
      return;
    }
}

TsSpreadsheetAction* TMainForm::SpreadsheetAction(const std::string& AName) const {
  for (const TActionEntry& entry : FActions)
    if (entry.Name == AName) return entry.Core.get();
  return nullptr;
}

void TMainForm::UpdateActions() {
  if (FActionTimer) FActionTimer->stop();
  setWindowModified(FWorkbookSource->Modified());
  for (TActionEntry& entry : FActions) {
    try {
      if (entry.Core) {
        entry.Core->Update();
        entry.Action->setEnabled(entry.Core->Enabled() && (!entry.Enabled || entry.Enabled()));
        if (entry.Action->isCheckable()) entry.Action->setChecked(entry.Core->Checked());
      } else {
        if (entry.Enabled) entry.Action->setEnabled(entry.Enabled());
        if (entry.Checked) entry.Action->setChecked(entry.Checked());
      }
    } catch (const std::exception&) {
      // A state that cannot be worked out leaves the action as it was; running it reports the error.
    }
  }
  UpdateUndoTexts();
}

void TMainForm::ScheduleActionUpdate() {
  if (FActionTimer && !FActionTimer->isActive()) FActionTimer->start();
}

// Every row of the window's table becomes a QAction; the actions' states follow every change the
// source reports and every change of the clipboard.
void TMainForm::CreateActions() {
  FActionHost = std::make_unique<TMainActionHost>(*this);
  CreateDialogHooks();
  const auto state = [this](bool (*AState)(const TMainForm&)) -> std::function<bool()> {
    if (!AState) return nullptr;
    return [this, AState] { return AState(*this); };
  };
  for (const TMainActionRow& row : MainActionTable()) {
    if (row.Make) {
      std::unique_ptr<TsSpreadsheetAction> core = row.Make(*this, FActionHost.get());
      if (row.Caption) core->SetCaption(row.Caption);
      if (row.Hint) core->SetHint(row.Hint);
      if (row.ShortCut) core->SetShortCut(row.ShortCut);
      AddAction(row.Name, std::move(core));
    } else {
      QAction* action =
          AddAction(row.Name, row.Caption, row.Hint ? row.Hint : "", [this, run = row.Run] { run(*this); });
      if (row.ShortCut) action->setShortcuts(QKeySequence::listFromString(QString::fromUtf8(row.ShortCut)));
    }
    if (row.Enabled || row.Checked) SetActionState(row.Name, state(row.Enabled), state(row.Checked));
  }
  // The desktop's keys for Save; the sheet steps work without an entry of a menu.
  Action("acFileSave")->setShortcut(QKeySequence::Save);
  addAction(Action("AcWorksheetPrevious"));
  addAction(Action("AcWorksheetNext"));
  // The switches of the Settings menu the settings file sets.
  Action("AcSettingsReadFormulas")->setCheckable(true);
  Action("AcSettingsAutoUpdateRowheights")->setCheckable(true);
  Action("AcSettingsReadFormulas")->setChecked(true);
  Action("AcSettingsDeferCalculation")->setCheckable(true);
  Action("AcSettingsDeferCalculation")->setChecked(FAI.DeferFormulaCalculation);

  FActionTimer = new QTimer(this);
  FActionTimer->setSingleShot(true);
  FActionTimer->setInterval(0);
  connect(FActionTimer, &QTimer::timeout, this, [this] { UpdateActions(); });
  FActionListener = new TActionListener(this, [this] { ScheduleActionUpdate(); });
  FWorkbookSource->AddListener(FActionListener);
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ScheduleActionUpdate(); });
}

}  // namespace celvane
