/*
 * Moves the cell reference at the caret on to its next combination of dollar signs.
 * CycleReferenceAt widens the caret to the token around it, has ReadReference take it apart and
 * puts the new form in its place; CycleReferenceInEditor carries text and caret out of the widget
 * and back.
 */
#include "controls/refcycle.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace celvane {

namespace {

// A colon is not included, so in A1:B2 just the corner at the caret changes.
bool IsRefChar(QChar AChar) {
  return AChar == '$' || (AChar.unicode() < 128 && AChar.isLetterOrNumber());
}

// "$"? letters "$"? digits, with at most three letters; the dollars tell which parts are absolute.
bool ReadReference(const QString& AToken, QString& ACol, QString& ARow, bool& AColFixed, bool& ARowFixed) {
  int i = 0;
  AColFixed = i < AToken.size() && AToken[i] == '$';
  if (AColFixed) ++i;
  const int colStart = i;
  while (i < AToken.size() && AToken[i].isLetter()) ++i;
  ACol = AToken.mid(colStart, i - colStart);
  ARowFixed = i < AToken.size() && AToken[i] == '$';
  if (ARowFixed) ++i;
  const int rowStart = i;
  while (i < AToken.size() && AToken[i].isDigit()) ++i;
  ARow = AToken.mid(rowStart, i - rowStart);
  // The whole token must be used up: ABCD1, A0 and A1B are all refused.
  return i == AToken.size() && !ACol.isEmpty() && ACol.size() <= 3 && !ARow.isEmpty() && ARow[0] != '0';
}

}  // namespace

bool CycleReferenceAt(QString& AText, int& ACaret) {
  if (ACaret < 0 || ACaret > AText.size()) return false;
  int start = ACaret, end = ACaret;
  while (start > 0 && IsRefChar(AText[start - 1])) --start;
  while (end < AText.size() && IsRefChar(AText[end])) ++end;
  // A function's name is followed by its bracket.
  if (end < AText.size() && AText[end] == '(') return false;
  QString col, row;
  bool colFixed = false, rowFixed = false;
  if (!ReadReference(AText.mid(start, end - start), col, row, colFixed, rowFixed)) return false;
  // A1 -> $A$1 -> A$1 -> $A1 -> A1.
  const bool nextCol = !colFixed;
  // The row gets its dollar when both parts were alike: A$1 differs, so its row loses the dollar
  // while the column gains one, giving $A1.
  const bool nextRow = colFixed == rowFixed;
  const QString next = (nextCol ? "$" : "") + col + (nextRow ? "$" : "") + row;
  AText.replace(start, end - start, next);
  ACaret = start + int(next.size());
  return true;
}

bool CycleReferenceInEditor(QWidget* AEditor) {
  if (auto* line = qobject_cast<QLineEdit*>(AEditor)) {
    QString text = line->text();
    int caret = line->cursorPosition();
    if (!CycleReferenceAt(text, caret)) return false;
    line->setText(text);
    // Setting the text moves the cursor, so the caret is put back afterwards.
    line->setCursorPosition(caret);
    return true;
  }
  if (auto* edit = qobject_cast<QPlainTextEdit*>(AEditor)) {
    QString text = edit->toPlainText();
    int caret = edit->textCursor().position();
    if (!CycleReferenceAt(text, caret)) return false;
    edit->setPlainText(text);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(caret);
    edit->setTextCursor(cursor);
    return true;
  }
  return false;
}

}  // namespace celvane
