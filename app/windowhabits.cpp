#include "app/windowhabits.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/contextmenus.h"
#include "app/dialogs/sSearchForm.h"
#include "app/dialogs/szoomform.h"
#include "app/smain.h"
#include "app/statussums.h"
#include "controls/autocomplete.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"

namespace celvane {

namespace {

class TWindowHabits : public QObject {
 public:
  // The widgets are kept apart: events still come while the window is taken down.
  explicit TWindowHabits(TMainForm& AForm)
      : QObject(&AForm),
        FForm(AForm),
        FViewport(AForm.WorksheetGrid()->viewport()),
        FStatus(AForm.statusBar()) {}

  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::Wheel && AWatched == FViewport)
      return Zoom(static_cast<QWheelEvent*>(AEvent));
    if (!FStatus) return false;
    if (AEvent->type() == QEvent::Leave) FStatus->clearMessage();
    // Between the entries of a menu (on a separator or its frame) no entry's hint applies.
    if (AEvent->type() == QEvent::MouseMove)
      if (auto* menu = qobject_cast<QMenu*>(AWatched))
        if (!menu->actionAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint())) FStatus->clearMessage();
    return false;
  }

 private:
  bool Zoom(QWheelEvent* AEvent) {
    // Ctrl+Shift zooms in finer steps, the window's own.
    const Qt::KeyboardModifiers mods = AEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (mods != Qt::ControlModifier) return false;
    FWheel += AEvent->angleDelta().y();
    // A click of a wheel is 120; touch pads send parts of one.
    const int32_t clicks = FWheel / 120;
    if (clicks == 0) return true;
    FWheel -= clicks * 120;
    TsWorksheetGrid* grid = FForm.WorksheetGrid();
    const int32_t percent = static_cast<int32_t>(std::lround(grid->ZoomFactor() * 100));
    grid->SetZoomFactor(WheelZoomPercent(percent, clicks) / 100.0);
    FForm.UpdateActions();
    return true;
  }

  TMainForm& FForm;
  QObject* FViewport;
  QPointer<QStatusBar> FStatus;
  int32_t FWheel = 0;
};

// Enter in the formula bar ends there as in the cell: the keyboard goes back to the grid, which moves
// as Enter moves it; Esc gives the text back and goes back without a move.
void ReturnFromFormulaBar(TMainForm& AForm) {
  TsWorksheetGrid* grid = AForm.WorksheetGrid();
  AForm.CellEdit()->OnEditingDone = [grid](TsCellEdit*) {
    grid->setFocus(Qt::OtherFocusReason);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return,
                    QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
    QApplication::sendEvent(grid, &enter);
  };
  AForm.CellEdit()->OnEditingCancelled = [grid](TsCellEdit*) { grid->setFocus(Qt::OtherFocusReason); };
}

// The face of the "$" button applies the currency format; its arrow keeps the list.
void FaceCurrencyButton(TMainForm& AForm) {
  auto* button = AForm.findChild<QToolButton*>("TbCurrencyFormat");
  QAction* currency = AForm.Action("AcNumFormatCurrency");
  if (!button || !currency) return;
  QObject::disconnect(button, &QToolButton::clicked, nullptr, nullptr);
  QObject::connect(button, &QToolButton::clicked, currency, [currency] {
    if (currency->isEnabled()) currency->trigger();
  });
  button->setToolTip(currency->toolTip());
}

}  // namespace

int32_t WheelZoomPercent(int32_t APercent, int32_t AClicks) {
  return std::clamp(APercent + 10 * AClicks, ZoomSteps.front(), ZoomSteps.back());
}

void InstallWindowHabits(TMainForm& AForm) {
  // Replace stands next to Search.
  if (QMenu* edit = AForm.Menu("MnuEdit")) {
    const QList<QAction*> entries = edit->actions();
    const qsizetype search = entries.indexOf(AForm.Action("AcSearch"));
    if (search >= 0 && search + 1 < entries.size())
      edit->insertAction(entries[search + 1], AForm.Action("AcReplace"));
  }
  // Keys without a menu entry.
  for (const char* name : {"AcInsertLines", "AcDeleteLines", "AcInsertDate", "AcInsertTime"})
    AForm.addAction(AForm.Action(name));
  InstallContextMenus(AForm);
  auto* sums = new TStatusSums(AForm.statusBar());
  AForm.statusBar()->addPermanentWidget(sums);
  sums->SetWorkbookSource(AForm.WorkbookSource());
  EnableTabRenameInPlace(AForm);
  ReturnFromFormulaBar(AForm);
  FaceCurrencyButton(AForm);
  AForm.WorksheetGrid()->OnOfferCorrection = [&AForm](const std::string& AQuestion) {
    return AForm.AskQuestion && AForm.AskQuestion(AQuestion);
  };
  (new TsColumnAutoComplete(AForm.WorksheetGrid()))->setObjectName("ColumnAutoComplete");
  if (QMenu* settings = AForm.Menu("MnuSettings")) {
    const QList<QAction*> entries = settings->actions();
    const qsizetype detect = entries.indexOf(AForm.Action("AcSettingsAutoDetectCellType"));
    if (detect >= 0 && detect + 1 < entries.size())
      settings->insertAction(entries[detect + 1], AForm.Action("AcSettingsAutoComplete"));
  }
  auto* habits = new TWindowHabits(AForm);
  AForm.WorksheetGrid()->viewport()->installEventFilter(habits);
  for (QMenu* menu : AForm.findChildren<QMenu*>()) menu->installEventFilter(habits);
  for (QToolBar* bar : AForm.findChildren<QToolBar*>())
    for (QToolButton* button : bar->findChildren<QToolButton*>()) button->installEventFilter(habits);
}

namespace {

TsColumnAutoComplete* AutoCompleteOf(const TMainForm& AForm) {
  return static_cast<TsColumnAutoComplete*>(AForm.WorksheetGrid()->findChild<QObject*>("ColumnAutoComplete"));
}

}  // namespace

bool ColumnAutoCompleteOn(const TMainForm& AForm) {
  const TsColumnAutoComplete* complete = AutoCompleteOf(AForm);
  return complete && complete->Enabled();
}

void SetColumnAutoComplete(TMainForm& AForm, bool AOn) {
  if (TsColumnAutoComplete* complete = AutoCompleteOf(AForm)) complete->SetEnabled(AOn);
}

bool WholeColumnsSelected(const TMainForm& AForm) {
  return AForm.WorksheetGrid()->Selection().AllRows;
}

void OpenReplacePage(TMainForm& AForm) {
  if (!AForm.Dialogs.Search) return;
  AForm.Dialogs.Search(AForm.WorkbookSource());
  // The classes have no meta-objects of their own: findChild would take any dialog.
  for (QWidget* child : AForm.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (auto* form = dynamic_cast<TSearchForm*>(child)) form->SetTabIndex(TSearchForm::tabReplace);
}

}  // namespace celvane
