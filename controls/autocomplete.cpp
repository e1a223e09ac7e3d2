/*
 * Completes text typed into a grid cell from the texts of its column. The grid's edit handler
 * passes each new editor text to TextChanged, which lets only text that grew at its end go on to
 * ColumnCompletion; a match goes back into the editor through Offer. FTyped carries the last typed
 * text from one call to the next, and FCompleting keeps the offer itself from being taken for
 * typing.
 */
#include "controls/autocomplete.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "controls/roDadovediradGrid.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// A block longer than this is searched this far each way: a key press stays quick.
constexpr uint32_t kMaxBlockRows = 10000;

// The caret stands at the end of the editor's text, nothing selected.
bool CaretAtEnd(const QWidget* AEditor) {
  if (const auto* line = qobject_cast<const QLineEdit*>(AEditor))
    return !line->hasSelectedText() && line->cursorPosition() == line->text().size();
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(AEditor)) {
    const QTextCursor cursor = memo->textCursor();
    return !cursor.hasSelection() && cursor.atEnd();
  }
  // Any other editor, and a null one, for which qobject_cast also gives null, gets no completion.
  return false;
}

// ATyped and AOffered in the editor, AOffered selected.
void Offer(QWidget* AEditor, const QString& ATyped, const QString& AOffered) {
  if (auto* line = qobject_cast<QLineEdit*>(AEditor)) {
    line->setText(ATyped + AOffered);
    line->setSelection(int(ATyped.size()), int(AOffered.size()));
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(AEditor)) {
    memo->setPlainText(ATyped + AOffered);
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(int(ATyped.size()));
    cursor.setPosition(int(ATyped.size() + AOffered.size()), QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
  }
}

}  // namespace

std::string ColumnCompletion(const TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol,
                             const std::string& ATyped) {
  if (ATyped.empty() || ATyped.front() == '=' || ATyped.front() == '+' || ATyped.front() == '-' ||
      (ATyped.front() >= '0' && ATyped.front() <= '9'))
    return {};
  const std::string typed = UTF8LowerCase(ATyped);
  std::string found;
  bool many = false;
  const auto consider = [&](const TCell* ACell) {
    if (ACell->ContentType != cctUTF8String || ACell->Flags.Contains(cfHasFormula)) return;
    const std::string text(ACell->Text().View());
    // Both sizes count UTF-8 bytes. A text no longer than the typed part has nothing left to
    // offer.
    if (text.size() <= ATyped.size() || UTF8LowerCase(text.substr(0, ATyped.size())) != typed) return;
    // Texts differing only in case count as one, and the first met wins: "Paris" above and "PARIS"
    // below offer "Paris".
    if (found.empty())
      found = text;
    else if (UTF8LowerCase(found) != UTF8LowerCase(text))
      many = true;
  };
  // r stands one past the row read, so the unsigned counter can still reach row 0: ARow 3 reads
  // rows 2, 1 and 0.
  for (uint32_t r = ARow, n = 0; r > 0 && n < kMaxBlockRows && !many; --r, ++n) {
    const TCell* cell = ASheet.FindCell(r - 1, ACol);
    if (!HasContent(cell)) break;
    consider(cell);
  }
  for (uint32_t r = ARow + 1, n = 0; r <= MaxSheetRow && n < kMaxBlockRows && !many; ++r, ++n) {
    const TCell* cell = ASheet.FindCell(r, ACol);
    if (!HasContent(cell)) break;
    consider(cell);
  }
  return many ? std::string() : found;
}

TsColumnAutoComplete::TsColumnAutoComplete(TsCustomWorksheetGrid* AGrid) : QObject(AGrid), FGrid(AGrid) {
  AGrid->OnSetEditText = [this, previous = AGrid->OnSetEditText](QObject* ASender, int32_t ACol, int32_t ARow,
                                                                 const QString& AText) {
    if (previous) previous(ASender, ACol, ARow, AText);
    TextChanged(AText.toStdString());
  };
  AGrid->OnEditorHidden = [this, previous = AGrid->OnEditorHidden](QObject* ASender) {
    if (previous) previous(ASender);
    // The next edit is compared with nothing, so its first key counts as growth.
    FTyped.clear();
  };
}

// Only text that grew at its end (a key typed, not one taken away) is completed.
void TsColumnAutoComplete::TextChanged(const std::string& AText) {
  if (FCompleting) return;
  const bool grew = AText.size() > FTyped.size() && AText.starts_with(FTyped);
  // Kept even when nothing is offered. With "Par" typed and "is" offered, Backspace leaves "Par",
  // which has not grown, so the rest does not come straight back.
  FTyped = AText;
  const TsWorksheet* sheet = FGrid->Worksheet();
  if (!FEnabled || !grew || !sheet || !CaretAtEnd(FGrid->Editor())) return;
  const std::string found =
      ColumnCompletion(*sheet, FGrid->SheetRowOf(FGrid->Row()), FGrid->SheetColOf(FGrid->Col()), AText);
  if (found.empty()) return;
  // Takes the found text's case, since starts_with is case-sensitive: after "pa" becomes "Pa", the
  // next key gives "Par", which must count as growth.
  FTyped = found.substr(0, AText.size());
  const QString typed = QString::fromStdString(FTyped);
  const QString offered = QString::fromStdString(found.substr(AText.size()));
  FCompleting = true;
  Offer(FGrid->Editor(), typed, offered);
  // Who follows the editor (the formula bar) sees the offer too; the grid reads the editor's text at
  // the end.
  if (FGrid->OnSetEditText) FGrid->OnSetEditText(FGrid, FGrid->Col(), FGrid->Row(), typed + offered);
  FCompleting = false;
}

}  // namespace celvane
