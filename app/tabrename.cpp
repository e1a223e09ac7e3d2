// A double-click on a sheet tab opens an editor over the tab; Enter renames the sheet through the
// window's Rename command (so that its checks and messages hold), Esc or leaving it keeps the name.
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <functional>

#include "app/smain.h"
#include "app/windowhabits.h"
#include "controls/dozActions.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"

namespace celvane {

namespace {

// Its ends are virtual overrides, not signals or filters, so that nothing is reported while the
// editor is taken down with the window; leaving it, which also happens then, only closes it.
class TTabNameEditor : public QLineEdit {
 public:
  TTabNameEditor(const QString& AText, QWidget* AParent) : QLineEdit(AText, AParent) {
    setObjectName("TabNameEditor");
  }
  // True: the text is to be the name.
  std::function<void(bool ARename)> OnDone;

 protected:
  void keyPressEvent(QKeyEvent* AEvent) override {
    const int key = AEvent->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      Finish(key != Qt::Key_Escape);
      return;
    }
    QLineEdit::keyPressEvent(AEvent);
  }
  void focusOutEvent(QFocusEvent* AEvent) override {
    QLineEdit::focusOutEvent(AEvent);
    OnDone = nullptr;
    hide();
    deleteLater();
  }

 private:
  void Finish(bool ARename) {
    if (!OnDone) return;
    const std::function<void(bool)> done = std::move(OnDone);
    OnDone = nullptr;
    done(ARename);
  }
};

class TTabRenamer : public QObject {
 public:
  // The tabs are kept apart: events still come while the window is taken down.
  explicit TTabRenamer(TMainForm& AForm) : QObject(&AForm), FForm(AForm), FTabs(AForm.WorkbookTabControl()) {}

  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (AWatched != FTabs || AEvent->type() != QEvent::MouseButtonDblClick) return false;
    const int index = FTabs->tabAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint());
    if (index < 0) return false;
    Open(index);
    return true;
  }

 private:
  void Open(int AIndex) {
    if (FTabs->currentIndex() != AIndex) FTabs->setCurrentIndex(AIndex);
    if (FEditor) return;
    auto* editor = new TTabNameEditor(FTabs->tabText(AIndex), FTabs);
    FEditor = editor;
    editor->setGeometry(FTabs->tabRect(AIndex));
    editor->selectAll();
    editor->OnDone = [this, editor](bool ARename) {
      const std::string typed = editor->text().toStdString();
      editor->OnDone = nullptr;
      FForm.WorksheetGrid()->setFocus(Qt::OtherFocusReason);
      if (ARename) Rename(typed);
    };
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
  }

  void Rename(const std::string& AName) {
    auto* rename = static_cast<TsWorksheetRenameAction*>(FForm.SpreadsheetAction("acRenameWorksheet"));
    QAction* command = FForm.Action("acRenameWorksheet");
    if (!rename || !command) return;
    rename->OnGetWorksheetName = [AName](TsSpreadsheetAction*, TsWorksheet*, std::string& AText) {
      AText = AName;
    };
    command->trigger();
    rename->OnGetWorksheetName = nullptr;
  }

  TMainForm& FForm;
  TsWorkbookTabControl* FTabs;
  QPointer<QLineEdit> FEditor;
};

}  // namespace

void EnableTabRenameInPlace(TMainForm& AForm) {
  AForm.WorkbookTabControl()->installEventFilter(new TTabRenamer(AForm));
}

}  // namespace celvane
