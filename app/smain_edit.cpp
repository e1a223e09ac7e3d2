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

void TMainForm::ExecuteSpreadsheetAction(TsSpreadsheetAction* AAction) {
  if (const std::optional<TsCopyMode> command = AAction->ClipboardCommand();
      command && RunInTextBox(*command))
    return;
  AAction->Execute();
}

// As for the grid's own keys: no cut or paste into a grid that does not edit.
bool TMainForm::CellsEditable() const {
  return FWorkbookSource->Worksheet() && FWorksheetGrid->GridOptions().Contains(goEditing);
}

}  // namespace celvane
