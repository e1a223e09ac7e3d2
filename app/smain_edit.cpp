// The clipboard, undo and redo commands of the main window's Edit menu. In a text box (the cell
// editor, the address box, the grid's own editor) they work on its text; anywhere else on the
// selected cells, through the copy actions, and on the workbook's undo stack.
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

// The text box with the focus, which keeps its own undo; nil when the cells have the focus.
QWidget* FocusedTextBox() {
  QWidget* focus = QApplication::focusWidget();
  if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)) return focus;
  return nullptr;
}

bool TextBoxCan(QWidget* ABox, bool AUndo) {
  if (auto* line = qobject_cast<QLineEdit*>(ABox))
    return AUndo ? line->isUndoAvailable() : line->isRedoAvailable();
  if (auto* text = qobject_cast<QPlainTextEdit*>(ABox))
    return AUndo ? text->document()->isUndoAvailable() : text->document()->isRedoAvailable();
  return false;
}

}  // namespace

void TMainForm::AcUndoRedoExecute(bool AUndo) {
  if (QWidget* box = FocusedTextBox()) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) AUndo ? line->undo() : line->redo();
    if (auto* text = qobject_cast<QPlainTextEdit*>(box)) AUndo ? text->undo() : text->redo();
    return;
  }
  if (AUndo ? FWorkbookSource->Undo() : FWorkbookSource->Redo()) FWorksheetGrid->setFocus();
}

bool TMainForm::UndoRedoEnabled(bool AUndo) const {
  if (QWidget* box = FocusedTextBox()) return TextBoxCan(box, AUndo);
  const TsWorkbook* book = FWorkbookSource->Workbook();
  return book && (AUndo ? book->UndoStack().CanUndo() : book->UndoStack().CanRedo());
}

// "Undo Sort", "Redo Typing in B3": the step the command takes back or does again.
void TMainForm::UpdateUndoTexts() {
  const TsWorkbook* book = FWorkbookSource->Workbook();
  const bool cells = book && !FocusedTextBox();
  for (const bool undo : {true, false}) {
    QAction* action = Action(undo ? "AcUndo" : "AcRedo");
    if (!action) continue;
    const std::string step = !cells ? std::string()
                             : undo ? book->UndoStack().UndoName()
                                    : book->UndoStack().RedoName();
    const QString word = undo ? QStringLiteral("Undo") : QStringLiteral("Redo");
    const QString text = step.empty() ? word : word + ' ' + QString::fromStdString(step);
    action->setText(text);
    action->setToolTip(text);
  }
}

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
