/*
 * Retries a formula with a bracket, then a quote, by building a TsEditedText from it, and fills
 * either kind of Qt text editor.
 */
#include "controls/formulafix.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <exception>

#include "controls/editedtext.h"

namespace celvane {

std::string CorrectedFormula(TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol, const std::string& AText) {
  if (AText.size() < 2 || AText.front() != '=') return {};
  for (const char* missing : {")", "\""}) {
    const std::string corrected = AText + missing;
    try {
      // Building the object is the whole test, as it raises on failure; Write is not called.
      // "=SUM(A1" succeeds with the bracket.
      const TsEditedText parsed(ASheet, ARow, ACol, corrected);
      return corrected;
    } catch (const std::exception&) {
    }
  }
  return {};
}

void SetEditorText(QWidget* AEditor, const QString& AText) {
  if (auto* line = qobject_cast<QLineEdit*>(AEditor)) {
    line->setText(AText);
    line->setCursorPosition(int(AText.size()));
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(AEditor)) {
    // setPlainText leaves the caret at the start.
    memo->setPlainText(AText);
    memo->moveCursor(QTextCursor::End);
  }
}

}  // namespace celvane
