// The controls around the grid: the sheet tab bar, the cell editor (formula
// bar) and the cell-address indicator, each a listener of a workbook source.
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionTab>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>

#include "controls/ctrlstrings.h"
#include "controls/dozCanvas.h"
#include "controls/dozDrawGrid.h"
#include "controls/editedtext.h"
#include "controls/refcycle.h"
#include "controls/roDadovediradCtrls.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/html/dozHTMLUtils.h"
#include "model/worksheet_edit.h"
#include "runtime/CounterScope.h"
#include "runtime/DateTime.h"
#include "runtime/FloatText.h"
#include "runtime/Utf8.h"

namespace celvane {

// ---------------------------------------------------------------- TsWorkbookTabControl

TsWorkbookTabControl::TsWorkbookTabControl(QWidget* AParent) : QTabBar(AParent) {
  setExpanding(false);
  setDocumentMode(true);
  // Qt emits this signal when code changes the current tab as well as when the user does, so
  // TabChanged has to tell the two apart through FRebuildLock and the source's current sheet.
  QObject::connect(this, &QTabBar::currentChanged, this, [this](int AIndex) { TabChanged(AIndex); });
  // A click on the tab that is current already changes nothing above, yet it
  // must bring back its sheet when the current sheet has no tab.
  QObject::connect(this, &QTabBar::tabBarClicked, this, [this](int AIndex) { TabChanged(AIndex); });
}

TsWorkbookTabControl::~TsWorkbookTabControl() {
  // Goes to the link directly because SetWorkbookSource would run a notification, and so rebuild
  // the tabs, in the middle of destruction.
  FLink.Attach(this, nullptr);
}

void TsWorkbookTabControl::SetWorkbookSource(TsWorkbookSource* ASource) {
  // The first fill: niWorkbook builds the tabs, then niWorksheet moves to the sheet the source is
  // showing. With a null source the rebuild adds no tabs, which leaves the bar empty.
  if (FLink.Attach(this, ASource)) ListenerNotification({niWorkbook, niWorksheet});
}

void TsWorkbookTabControl::RemoveWorkbookSource() {
  // Does nothing while the link is already detaching, so that a detach is not started again from
  // inside itself.
  if (!FLink.Detaching()) SetWorkbookSource(nullptr);
}

// Names in sheet order, without hidden sheets unless FShowAllSheets is set. A tab index is
// therefore not a sheet index: with sheets A, B (hidden) and C, C is tab 1 but sheet 2. This is
// why tabs and sheets are matched by name throughout.
std::vector<std::string> TsWorkbookTabControl::GetSheetList() const {
  std::vector<std::string> names;
  const TsWorkbook* book = WorkbookSource() ? WorkbookSource()->Workbook() : nullptr;
  if (!book) return names;
  for (int32_t i = 0; i < book->GetWorksheetCount(); ++i) {
    const TsWorksheet* sheet = book->GetWorksheetByIndex(i);
    if (FShowAllSheets || !sheet->Options().Contains(soHidden)) names.push_back(sheet->Name());
  }
  return names;
}

// Returns -1 for a sheet that has no tab, such as a hidden one; callers then show no tab as
// selected or fall back to the first.
int32_t TsWorkbookTabControl::TabOfSheet(const std::string& AName) const {
  for (int i = 0; i < count(); ++i)
    if (tabText(i).toStdString() == AName) return i;
  return -1;
}

void TsWorkbookTabControl::ListenerNotification(TsNotificationItems AChangedItems, void* AData) {
  TsWorkbookSource* source = WorkbookSource();
  const TsWorkbook* book = source ? source->Workbook() : nullptr;
  if (AChangedItems.Contains(niWorkbook) || AChangedItems.Contains(niWorksheetAdd) ||
      AChangedItems.Contains(niWorksheetRemove) || AChangedItems.Contains(niWorksheetRename)) {
    // Removing and adding tabs changes the current index, and the resulting signals would make
    // TabChanged select sheets at random stages of the rebuild. The lock also covers the
    // setCurrentIndex calls below and ends with this block.
    const TCounterScope lock(FRebuildLock);
    while (count() > 0) removeTab(count() - 1);
    for (const std::string& name : GetSheetList()) addTab(QString::fromStdString(name));
    if (AChangedItems.Contains(niWorkbook) && book) {
      // An active sheet without a tab gives -1, and the first tab becomes current instead. If
      // niWorksheet is also reported, the step after the rebuild corrects this for the source's
      // own sheet.
      const int32_t tab = book->ActiveWorksheet() ? TabOfSheet(book->ActiveWorksheet()->Name()) : -1;
      SetNoTabSelected(false);
      setCurrentIndex(tab >= 0 ? tab : 0);
    } else if (AChangedItems.Contains(niWorksheetAdd)) {
      SetNoTabSelected(false);
      setCurrentIndex(count() - 1);
    } else if (AChangedItems.Contains(niWorksheetRename)) {
      // The cast is unchecked, so whoever reports niWorksheetRename must pass the renamed sheet as
      // AData. Null is accepted and leaves no tab shown as selected.
      const auto* sheet = static_cast<const TsWorksheet*>(AData);
      const int32_t tab = sheet ? TabOfSheet(sheet->Name()) : -1;
      SetNoTabSelected(tab < 0);
      if (tab >= 0) setCurrentIndex(tab);
    }
  }
  // Runs outside the rebuild lock, so setCurrentIndex does reach TabChanged here. That ends there,
  // because the tab's sheet is already the source's worksheet.
  if (AChangedItems.Contains(niWorksheet) && source && source->Worksheet()) {
    const int32_t tab = TabOfSheet(source->Worksheet()->Name());
    SetNoTabSelected(tab < 0);
    if (tab >= 0 && tab != currentIndex()) setCurrentIndex(tab);
  }
  // A tab colour may have changed.
  update();
}

// Steps through the sheets rather than the tabs and does not wrap around: with A, B (hidden) and
// C, forward from A selects C, and forward from C leaves the selection as it is.
void TsWorkbookTabControl::SelectNeighbourSheet(bool AForward) {
  TsWorkbookSource* source = WorkbookSource();
  const TsWorkbook* book = source ? source->Workbook() : nullptr;
  if (!book || !source->Worksheet()) return;
  const std::vector<std::string> tabs = GetSheetList();
  const int32_t count = book->GetWorksheetCount();
  // From a sheet without a tab, too, the neighbour is the next sheet in sheet order that has one.
  for (int32_t i = book->GetWorksheetIndex(source->Worksheet()) + (AForward ? 1 : -1); i >= 0 && i < count;
       i += AForward ? 1 : -1) {
    TsWorksheet* sheet = book->GetWorksheetByIndex(i);
    if (std::find(tabs.begin(), tabs.end(), sheet->Name()) != tabs.end()) {
      source->SelectWorksheet(sheet);
      return;
    }
  }
}

// currentIndex() keeps its old value while no tab is shown as selected, so callers that want the
// visible state must ask here.
int32_t TsWorkbookTabControl::SelectedTab() const {
  return FNoTabSelected ? -1 : currentIndex();
}

void TsWorkbookTabControl::SetNoTabSelected(bool AValue) {
  if (FNoTabSelected == AValue) return;
  FNoTabSelected = AValue;
  update();
}

void TsWorkbookTabControl::initStyleOption(QStyleOptionTab* AOption, int ATabIndex) const {
  QTabBar::initStyleOption(AOption, ATabIndex);
  // The platform's tab bar always has a current tab; a sheet without a tab shows none of them selected.
  if (FNoTabSelected) {
    // Only the drawing options change; the tab bar still has its current tab. A click on that tab
    // therefore raises no currentChanged, and the tabBarClicked connection has to handle it.
    AOption->state &= ~QStyle::State_Selected;
    AOption->selectedPosition = QStyleOptionTab::NotAdjacent;
  }
}

void TsWorkbookTabControl::paintEvent(QPaintEvent* AEvent) {
  // The base class paints first, as the colour stripes go on top of the finished tabs.
  QTabBar::paintEvent(AEvent);
  const TsWorkbookSource* source = WorkbookSource();
  const TsWorkbook* book = source ? source->Workbook() : nullptr;
  if (!book) return;
  QPainter painter(this);
  for (int i = 0; i < count(); ++i) {
    const TsWorksheet* sheet = book->GetWorksheetByName(tabText(i).toStdString());
    if (!sheet || sheet->TabColor() == scNotDefined) continue;
    const QRect tab = tabRect(i);
    // A stripe 4 pixels high, inset by 3 on both sides. For a tab at left 0 with width 60 and
    // bottom 23 it covers x 3 to 56 and y 19 to 22, leaving the lowest pixel row free.
    painter.fillRect(QRect(tab.left() + 3, tab.bottom() - 4, tab.width() - 6, 4),
                     ToQColor(sheet->TabColor()));
  }
}

void TsWorkbookTabControl::TabChanged(int AIndex) {
  TsWorkbookSource* source = WorkbookSource();
  // AIndex is -1 when a click hits no tab or the last tab has been removed. During a rebuild the
  // current tab says nothing about what the user wants, so it is ignored.
  if (!source || FRebuildLock > 0 || AIndex < 0 || !source->Workbook()) return;
  TsWorksheet* sheet = source->Workbook()->GetWorksheetByName(tabText(AIndex).toStdString());
  // One click can arrive through both connected signals, and a sheet change made by the source
  // comes back here through setCurrentIndex. Comparing with the current worksheet stops those
  // repeats.
  if (sheet && sheet != source->Worksheet()) source->SelectWorksheet(sheet);
}

// ---------------------------------------------------------------- TsCellEdit

TsCellEdit::TsCellEdit(QWidget* AParent) : QPlainTextEdit(AParent) {
  // Tab moves on to the next control instead of entering a tab character, so leaving by Tab
  // commits the text through focusOutEvent.
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

TsCellEdit::~TsCellEdit() {
  FLink.Attach(this, nullptr);
}

void TsCellEdit::SetWorkbookSource(TsWorkbookSource* ASource) {
  if (!FLink.Attach(this, ASource)) return;
  // Needed when the new source is null: the notification then returns at once and would leave the
  // old cell's text in the box.
  clear();
  ListenerNotification({niSelection});
}

void TsCellEdit::RemoveWorkbookSource() {
  if (!FLink.Detaching()) SetWorkbookSource(nullptr);
}

// Null can mean no sheet, no active cell, or an active address at which no cell is stored. An
// empty box is shown for all three.
PCell TsCellEdit::SelectedCell() const {
  const TsWorksheet* sheet = WorkbookSource() ? WorkbookSource()->Worksheet() : nullptr;
  if (!sheet || sheet->ActiveCellRow() == NoRowCol || sheet->ActiveCellCol() == NoRowCol) return nullptr;
  return sheet->FindCell(sheet->ActiveCellRow(), sheet->ActiveCellCol());
}

void TsCellEdit::ListenerNotification(TsNotificationItems AChangedItems, void* AData) {
  // CommitExitedText selects a cell and writes to it while FRefocusPending is set. Reacting to the
  // notifications from that would replace the text being committed.
  if (!WorkbookSource() || FRefocusPending) return;
  const PCell active = SelectedCell();
  const bool selection = AChangedItems.Contains(niSelection) || AChangedItems.Contains(niWorksheet);
  // A deleted cell is reported without a cell: the box drops the text of an active cell that is gone.
  const bool changed = AChangedItems.Contains(niCell) && (AData ? AData == active : !active);
  if (!selection && !changed) return;
  const TsWorksheet* sheet = WorkbookSource()->Worksheet();
  const TCell* cell = active;
  // Inside a merged block the content belongs to the base cell, so that cell is shown even when
  // another cell of the block is active.
  if (sheet && TsWorksheet::IsMerged(cell))
    if (const TCell* base = sheet->FindMergeBase(cell)) cell = base;
  ShowCell(cell);
}

// A formula takes precedence over the value, and a null cell gives an empty text. The result also
// becomes FSavedText, against which later edits are compared.
void TsCellEdit::ShowCell(const TCell* ACell) {
  const TsWorksheet* sheet = WorkbookSource() ? WorkbookSource()->Worksheet() : nullptr;
  std::string text;
  if (sheet && ACell) {
    // Three conditions must hold together: the sheet is protected, its protection covers cells,
    // and this cell hides its formulas. The flag on the cell alone hides nothing.
    const bool hidden = sheet->IsProtected() && sheet->Protection().Contains(spCells) &&
                        sheet->ReadCellProtection(ACell).Contains(cpHideFormulas);
    const std::string formula = HasFormula(ACell) ? sheet->ReadFormulaAsString(ACell, true) : std::string();
    const TFormatSettings& fs = sheet->Workbook()->FormatSettings();
    if (!formula.empty()) {
      // The formula text may come without its equals sign: "SUM(A1:A2)" is shown as "=SUM(A1:A2)",
      // while "=A1" stays as it is.
      text = hidden              ? std::string(rsFormulaHidden)
             : formula[0] == '=' ? formula
                                 : std::string("=").append(formula);
    } else {
      switch (ACell->ContentType) {
        case cctNumber:
          text = FloatToStr(ACell->NumberValue, fs);
          break;
        case cctUTF8String:
          // The runs as markup, which typed input reads back into runs; a text without runs stays as it
          // is, so that its "<" and "&" are not shown escaped.
          if (FShowHTMLText && !sheet->Cells().RichTextParams(ACell).empty())
            RichTextToHTML(sheet->Workbook(), sheet->ReadCellFont(ACell), ACell->Text().View(),
                           sheet->Cells().RichTextParams(ACell), text);
          else
            text = ACell->Text().Str();
          break;
        case cctDateTime: {
          const double v = ACell->DateTimeValue;
          // The format follows the parts the value has: 0.75 has no whole day and uses "tt", 45000
          // has no time part and uses "ddddd", and 45000.5 has both and uses "c".
          text = FormatDateTime(v < 1 ? "tt" : v == std::floor(v) ? "ddddd" : "c", v, fs);
          break;
        }
        default:
          text = sheet->ReadAsText(ACell);
          break;
      }
    }
  }
  // A text never has more characters than bytes, so the cheap size test spares short texts the
  // counting. The limit itself is in characters, so that the cut does not fall inside a multi-byte
  // one.
  const bool cut = text.size() > size_t(MaxShownChars) && UTF8Length(text) > MaxShownChars;
  if (cut) text.resize(UTF8CharToByteIndex(text, MaxShownChars + 1));
  setPlainText(QString::fromStdString(text));
  // Holds the text as shown, after any cut, so that an untouched box compares equal and is not
  // written back.
  FSavedText = text;
  // A cut text must not be edited, because writing it back would lose the rest of the cell's
  // content.
  setReadOnly(cut || !CanEditActiveCell());
}

// Mirrors what is typed in the grid's own editor. FSavedText stays unchanged, since nothing has
// been stored yet, and a box that has the focus keeps the user's own text.
void TsCellEdit::ShowEditorText(const QString& AText) {
  if (hasFocus() || FRefocusPending || AText == toPlainText()) return;
  setPlainText(AText);
  moveCursor(QTextCursor::End);
}

void TsCellEdit::FollowGridEditor(TCustomDrawGrid* AGrid) {
  if (!AGrid) return;
  // The handlers stay on the grid and may outlive this box, so they hold a guarded pointer that
  // turns null when the box is destroyed.
  const QPointer<TsCellEdit> self(this);
  // The handler already installed is kept and called first. Each call of FollowGridEditor wraps
  // the handlers once more, so one call per grid is enough.
  AGrid->OnSetEditText = [self, previous = AGrid->OnSetEditText](QObject* ASender, int32_t ACol, int32_t ARow,
                                                                 const QString& AText) {
    if (previous) previous(ASender, ACol, ARow, AText);
    if (self) self->ShowEditorText(AText);
  };
  AGrid->OnEditorHidden = [self, previous = AGrid->OnEditorHidden](QObject* ASender) {
    if (previous) previous(ASender);
    // Reloads the box from the cell, which also drops mirrored text that the grid editor did not
    // store.
    if (self) self->ListenerNotification({niSelection});
  };
}

bool TsCellEdit::CanEditActiveCell() const {
  const TsWorksheet* sheet = WorkbookSource() ? WorkbookSource()->Worksheet() : nullptr;
  // Without a sheet the answer is true, so only a locked position makes the box refuse edits.
  return !sheet || !PositionLocked(*sheet, sheet->ActiveCellRow(), sheet->ActiveCellCol());
}

void TsCellEdit::WriteTextToCell(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol,
                                 const std::string& AText) {
  // The protection holds for every write, whatever the editor showed.
  if (ASheet && ARow != NoRowCol && ACol != NoRowCol) WriteEditedText(*ASheet, ARow, ACol, AText);
}

void TsCellEdit::WriteToCell() {
  TsWorksheet* sheet = WorkbookSource() ? WorkbookSource()->Worksheet() : nullptr;
  if (!sheet) return;
  const std::string text = toPlainText().toStdString();
  // Only a changed text is written: leaving the editor never rewrites a cell.
  if (text == FSavedText) return;
  WriteTextToCell(sheet, sheet->ActiveCellRow(), sheet->ActiveCellCol(), text);
  // Reached only if the write did not raise. After a failure the text still differs from
  // FSavedText and so still counts as unsaved.
  FSavedText = text;
}

void TsCellEdit::SetCaret(int32_t APosition) {
  QTextCursor cursor = textCursor();
  // The remembered position may lie beyond a text that is now shorter: position 12 in a text of 5
  // becomes 5. Positions count QString units, not UTF-8 bytes.
  cursor.setPosition(std::clamp(APosition, 0, int32_t(toPlainText().size())));
  setTextCursor(cursor);
}

// Finishes an edit after the focus has left. It returns false only when the text fails its check,
// which tells the caller to take the focus back; true also covers the cases with nothing to write.
bool TsCellEdit::CommitExitedText(const std::string& AText) {
  TsWorkbookSource* source = WorkbookSource();
  if (!source || AText == FSavedText) return true;
  // The text belongs to the sheet and cell it was typed for.
  TsWorkbook* book = source->Workbook();
  // The sheet may have been removed between the loss of focus and this call, so the remembered
  // pointer is used only if the workbook still lists it.
  TsWorksheet* sheet = FExitSheet && book && book->GetWorksheetIndex(FExitSheet) >= 0 ? FExitSheet : nullptr;
  if (!sheet || FExitRow == NoRowCol || FExitCol == NoRowCol) return true;
  std::optional<TsEditedText> checked;
  std::string message;
  try {
    // Checking and writing are separate steps. If the constructor raises, the optional stays empty
    // and no cell has been touched; the message is copied because the exception ends with its
    // handler.
    checked.emplace(*sheet, FExitRow, FExitCol, AText);
  } catch (const std::exception& e) {
    message = e.what();
  }
  // Set before the cell is selected, so that the selection and the write do not reload the box,
  // and a focus change caused by an error message does not start another commit. It is reset on
  // every return.
  const TValueScope pending(FRefocusPending, true);
  // Goes back to the edited cell only if its sheet is still the one shown. Otherwise the text is
  // written to that sheet without switching to it.
  if (sheet == source->Worksheet()) sheet->SelectCell(FExitRow, FExitCol);
  setPlainText(QString::fromStdString(AText));
  SetCaret(FExitCaret);
  if (!checked) {
    // Calls the source directly, as the flag that ShowErrorKeepingFocus would set is already on.
    source->ShowError(message);
    return false;
  }
  try {
    checked->Write();
  } catch (const std::exception& e) {
    source->ShowError(e.what());
  }
  FSavedText = AText;
  return true;
}

// The message box takes the focus while it is open; losing it so must not
// check the same text again and show the error a second time.
void TsCellEdit::ShowErrorKeepingFocus(const std::string& AMessage) {
  if (!WorkbookSource()) return;
  const TValueScope pending(FRefocusPending, true);
  WorkbookSource()->ShowError(AMessage);
}

void TsCellEdit::keyPressEvent(QKeyEvent* AEvent) {
  // Modifiers are not looked at, so Shift+Enter commits as well and no line break is typed with
  // these keys.
  if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
    // A formula that does not parse raises before anything is written, and stays here.
    try {
      WriteToCell();
    } catch (const std::exception& e) {
      ShowErrorKeepingFocus(e.what());
      AEvent->accept();
      return;
    }
    // Reached only after WriteToCell succeeded; a rejected text returns above without reporting
    // the end of editing.
    if (OnEditingDone) OnEditingDone(this);
    AEvent->accept();
    return;
  }
  // When no reference was cycled, F4 goes on to the default handling below.
  if (AEvent->key() == Qt::Key_F4 && CycleReferenceInEditor(this)) {
    AEvent->accept();
    return;
  }
  if (AEvent->key() == Qt::Key_Escape) {
    // setPlainText puts the caret at the start, so its position is taken first and restored within
    // the length of the saved text.
    const int32_t caret = textCursor().position();
    setPlainText(QString::fromStdString(FSavedText));
    SetCaret(caret);
    AEvent->accept();
    if (OnEditingCancelled) OnEditingCancelled(this);
    return;
  }
  QPlainTextEdit::keyPressEvent(AEvent);
}

// Accepting ShortcutOverride makes Qt deliver Escape to this box as a key press instead of
// triggering a shortcut. It is claimed only while there is a change to undo; otherwise Escape
// stays available to shortcuts.
bool TsCellEdit::event(QEvent* AEvent) {
  if (AEvent->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Escape && toPlainText().toStdString() != FSavedText) {
    AEvent->accept();
    return true;
  }
  return QPlainTextEdit::event(AEvent);
}

void TsCellEdit::focusInEvent(QFocusEvent* AEvent) {
  TsWorkbookSource* source = WorkbookSource();
  // With FRefocusPending set, the focus is returning from a message box in the middle of an edit,
  // and the protection notice is skipped.
  if (source && source->Worksheet() && !FRefocusPending) {
    if (!CanEditActiveCell()) {
      source->ShowInfo(rsCellEditProtected);
      // The base class handles the arrival before clearFocus() takes the focus away, so it sees
      // both changes in order.
      QPlainTextEdit::focusInEvent(AEvent);
      clearFocus();
      return;
    }
  }
  QPlainTextEdit::focusInEvent(AEvent);
}

void TsCellEdit::focusOutEvent(QFocusEvent* AEvent) {
  QPlainTextEdit::focusOutEvent(AEvent);
  TsWorkbookSource* source = WorkbookSource();
  // A read-only box holds a cut text or a locked cell, so there is nothing to commit.
  if (!source || !source->Worksheet() || FRefocusPending || isReadOnly()) return;
  // Text, address and caret are recorded now, because the control that takes the focus may move
  // the selection before the delayed check runs.
  FExitText = toPlainText().toStdString();
  FExitSheet = source->Worksheet();
  FExitRow = FExitSheet->ActiveCellRow();
  FExitCol = FExitSheet->ActiveCellCol();
  FExitCaret = textCursor().position();
  // Checked once the focus change is complete, as the other control already has the focus then.
  QTimer::singleShot(0, this, [this, text = FExitText] {
    if (!CommitExitedText(text)) setFocus(Qt::OtherFocusReason);
  });
}

// ---------------------------------------------------------------- TsCellIndicator

TsCellIndicator::TsCellIndicator(QWidget* AParent) : QLineEdit(AParent) {
  setAlignment(Qt::AlignCenter);
  QObject::connect(this, &QLineEdit::returnPressed, this, [this] { EditingDone(); });
}

TsCellIndicator::~TsCellIndicator() {
  FLink.Attach(this, nullptr);
}

void TsCellIndicator::SetWorkbookSource(TsWorkbookSource* ASource) {
  if (!FLink.Attach(this, ASource)) return;
  // The notification updates nothing when there is no source or it has no worksheet, so the old
  // address has to be removed here.
  clear();
  ListenerNotification({niSelection});
}

void TsCellIndicator::RemoveWorkbookSource() {
  if (!FLink.Detaching()) SetWorkbookSource(nullptr);
}

void TsCellIndicator::ListenerNotification(TsNotificationItems AChangedItems, void*) {
  if (AChangedItems.Contains(niSelection) && WorkbookSource() && WorkbookSource()->Worksheet()) UpdateText();
}

// Uses the source and its worksheet without checking them; callers must make sure that both exist.
void TsCellIndicator::UpdateText() {
  const TsWorksheet* sheet = WorkbookSource()->Worksheet();
  uint32_t row = sheet->ActiveCellRow();
  uint32_t col = sheet->ActiveCellCol();
  if (row == NoRowCol || col == NoRowCol) {
    clear();
    return;
  }
  const TCell* cell = sheet->FindCell(row, col);
  if (TsWorksheet::IsMerged(cell))
    if (const TCell* base = sheet->FindMergeBase(cell)) {
      // Any cell of a merged block is shown under the block's base address: with B2:D5 merged and
      // C3 active, the text is "B2".
      row = base->Row;
      col = base->Col;
    }
  std::string text = GetCellString(row, col, {rfRelRow, rfRelCol});
  const TsCellRangeArray selection = sheet->GetSelection();
  if (!selection.empty()) {
    // The range selected last, whichever of its corners is active: "B11:C14 (4 R x 2 C)".
    const TsCellRange& last = selection.back();
    // Both ends count, hence the 1: rows 11 to 14 give 14 - 11 + 1 = 4. Widening before
    // subtracting keeps the arithmetic signed.
    const int64_t rows = int64_t(last.Row2) - last.Row1 + 1;
    const int64_t cols = int64_t(last.Col2) - last.Col1 + 1;
    // A range of one cell keeps the plain address built above.
    if (rows != 1 || cols != 1)
      text =
          Format("%s (%d R x %d C)",
                 GetCellRangeString(last.Row1, last.Col1, last.Row2, last.Col2, rfAllRel, true), rows, cols);
  }
  setText(QString::fromStdString(text));
  FitToText();
}

// The box grows to show the whole text (the whole sheet selected is "A1:XFD1048576 (1048576 R x 16384 C)");
// it keeps its width when the text gets shorter.
void TsCellIndicator::FitToText() {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QMargins margins = textMargins();
  const QSize content(fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right() + 8,
                      fontMetrics().height());
  // The style adds its own frame to the text width, so the result fits whichever style is in use.
  const int32_t needed = style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, this).width();
  if (needed > minimumWidth()) setMinimumWidth(needed);
}

// A cell ("D10") or a range ("B2:D5") selects it; any other text is left in the box.
void TsCellIndicator::EditingDone() {
  TsWorkbookSource* source = WorkbookSource();
  if (!source) return;
  const std::string typed = text().trimmed().toStdString();
  uint32_t row = 0, col = 0;
  TsCellRange range{};
  // A single address is tried first. For a range the corners are put in order, so "D5:B2" selects
  // the same cells as "B2:D5".
  if (ParseCellString(typed, row, col))
    source->SelectCell(row, col);
  else if (ParseCellRangeStringToRange(typed, range))
    source->SelectRange(InitCellRange(std::min(range.Row1, range.Row2), std::min(range.Col1, range.Col2),
                                      std::max(range.Row1, range.Row2), std::max(range.Col1, range.Col2)));
  else
    return;
  // Not reached for text that parses as neither, so the user can go on correcting it.
  if (OnEditingDone) OnEditingDone(this);
}

void TsCellIndicator::keyPressEvent(QKeyEvent* AEvent) {
  if (AEvent->key() == Qt::Key_Escape) {
    // Escape discards the typed text by rebuilding it from the current selection, then reports the
    // end of editing just as a successful entry does.
    if (WorkbookSource() && WorkbookSource()->Worksheet()) UpdateText();
    if (OnEditingDone) OnEditingDone(this);
    AEvent->accept();
    return;
  }
  QLineEdit::keyPressEvent(AEvent);
}

}  // namespace celvane
