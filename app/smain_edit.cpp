// The clipboard commands of the main window's Edit menu. In a text box (the
// cell editor, the address box, the grid's own editor) they work on its text;
// anywhere else on the selected cells, through the workbook source.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/smain.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"

namespace celvane {

namespace {

enum TClipboardCommand : uint8_t { ccCopy, ccCut, ccPaste };

// True when the focused widget is a text box and took the command.
bool RunInTextBox(TClipboardCommand ACommand) {
  QWidget* focus = QApplication::focusWidget();
  if (auto* line = qobject_cast<QLineEdit*>(focus)) {
    if (ACommand == ccCopy) line->copy();
    if (ACommand == ccCut) line->cut();
    if (ACommand == ccPaste) line->paste();
    return true;
  }
  if (auto* text = qobject_cast<QPlainTextEdit*>(focus)) {
    if (ACommand == ccCopy) text->copy();
    if (ACommand == ccCut) text->cut();
    if (ACommand == ccPaste) text->paste();
    return true;
  }
  return false;
}

}  // namespace

void TMainForm::CreateEditActions() {
  const auto add = [this](const char* AName, const char* ACaption, const char* AShortcut,
                          std::function<void()> AHandler) {
    QAction* action = AddAction(AName, ACaption, "", std::move(AHandler));
    if (AShortcut) action->setShortcut(QKeySequence(AShortcut));
    return action;
  };
  add("AcCopyToClipboard", "Copy", "Ctrl+C", [this] {
    if (!RunInTextBox(ccCopy)) FWorkbookSource->CopyCellsToClipboard();
  });
  add("AcCutToClipboard", "Cut", "Ctrl+X", [this] {
    if (!RunInTextBox(ccCut) && CellsEditable()) FWorkbookSource->CutCellsToClipboard();
  });
  add("AcPasteAllFromClipboard", "Paste all", "Ctrl+V", [this] { PasteCells(coCopyCell); });
  add("AcPasteValueFromClipboard", "Paste value", nullptr, [this] { PasteCells(coCopyValue); });
  add("AcPasteFormulaFromClipboard", "Paste formula", nullptr, [this] { PasteCells(coCopyFormula); });
  add("AcPasteFormatFromClipboard", "Paste format", nullptr, [this] { PasteCells(coCopyFormat); });
}

void TMainForm::PasteCells(TsCopyOperation AOperation) {
  if (RunInTextBox(ccPaste) || !CellsEditable()) return;
  FWorkbookSource->PasteCellsFromClipboard(AOperation);
}

// As for the grid's own keys: no cut or paste into a protected sheet or a grid that does not edit.
bool TMainForm::CellsEditable() const {
  const TsWorksheet* sheet = FWorkbookSource->Worksheet();
  return sheet && !sheet->IsProtected() && FWorksheetGrid->GridOptions().Contains(goEditing);
}

}  // namespace celvane
