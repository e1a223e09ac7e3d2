// The clipboard commands of the main window's Edit menu. In a text box (the
// cell editor, the address box, the grid's own editor) they work on its text;
// anywhere else on the selected cells, through the copy actions.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/mainactions.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"

namespace celvane {

namespace {

// True when the focused widget is a text box and took the command.
bool RunInTextBox(TsCopyMode AMode) {
  QWidget* focus = QApplication::focusWidget();
  if (auto* line = qobject_cast<QLineEdit*>(focus)) {
    if (AMode == cmCopy) line->copy();
    if (AMode == cmCut) line->cut();
    if (AMode == cmPaste) line->paste();
    return true;
  }
  if (auto* text = qobject_cast<QPlainTextEdit*>(focus)) {
    if (AMode == cmCopy) text->copy();
    if (AMode == cmCut) text->cut();
    if (AMode == cmPaste) text->paste();
    return true;
  }
  return false;
}

}  // namespace

void TMainForm::CreateEditActions() {
  const auto add = [this](const char* AName, const char* ACaption, TsCopyMode AMode, TsCopyItem AItem,
                          const char* AShortcut) {
    auto action = std::make_unique<TsCopyAction>(FActionHost.get());
    action->SetCaption(ACaption);
    action->SetHint(ACaption);
    action->SetCopyMode(AMode);
    action->SetCopyItem(AItem);
    if (AShortcut) action->SetShortCut(AShortcut);
    return AddAction(AName, std::move(action));
  };
  add("AcCopyFormat", "Copy format", cmBrush, ciFormat, nullptr);
  add("AcCopyToClipboard", "Copy", cmCopy, ciFormat, "Ctrl+C");
  add("AcCutToClipboard", "Cut", cmCut, ciFormat, "Ctrl+X");
  add("AcPasteAllFromClipboard", "Paste all", cmPaste, ciAll, "Ctrl+V");
  add("AcPasteValueFromClipboard", "Paste value", cmPaste, ciValue, nullptr);
  add("AcPasteFormulaFromClipboard", "Paste formula", cmPaste, ciFormula, nullptr);
  add("AcPasteFormatFromClipboard", "Paste format", cmPaste, ciFormat, nullptr);
}

void TMainForm::ExecuteSpreadsheetAction(TsSpreadsheetAction* AAction) {
  if (auto* copy = dynamic_cast<TsCopyAction*>(AAction))
    if (copy->CopyMode() != cmBrush && RunInTextBox(copy->CopyMode())) return;
  AAction->Execute();
}

// As for the grid's own keys: no cut or paste into a grid that does not edit.
bool TMainForm::CellsEditable() const {
  return FWorkbookSource->Worksheet() && FWorksheetGrid->GridOptions().Contains(goEditing);
}

}  // namespace celvane
