/*
 * Turns lists of names into one line of text and back, and offers separator characters by kind.
 * SetNames joins the names into the edit box, and GetNames splits that text again when a caller or
 * the grid dialog needs them. ButtonClick runs the round trip through the grid: current text to
 * rows, rows back to text on OK. The count, short/long flag and empty text from the last SetNames
 * steer all of this, so SetNames comes before the other two. The combo stands alone: its kind
 * fills the list, then a separator is chosen from it or typed.
 */
#include "app/dialogs/sCtrls.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "runtime/Exceptions.h"
#include "runtime/FormatSettings.h"
#include "runtime/StringList.h"

namespace celvane {

namespace {

constexpr const char* rsArrayLength = "[TMonthDayNameEdit] Array length can only be 7 or 12.";

const std::array<const char*, 12> MonthLabels{"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};
// "Wesdnesday" is how the editor has always labelled the day.
const std::array<const char*, 7> DayLabels{"Sunday",   "Monday", "Tuesday", "Wesdnesday",
                                           "Thursday", "Friday", "Saturday"};

// Looks at no more than ACount names and copes with a shorter span. Blank names between others
// keep their place: with a comma as list separator, "Mon", "", "Wed" become "Mon, , Wed", so
// positions still match the days or months.
std::string NamesToText(std::span<const std::string> ANames, size_t ACount, const std::string& AEmptyText) {
  const size_t n = std::min(ACount, ANames.size());
  // With no names at all this test is also true, so an empty span gives AEmptyText as well.
  if (std::all_of(ANames.begin(), ANames.begin() + n, [](const std::string& s) { return s.empty(); }))
    return AEmptyText;
  const std::string separator = std::string(1, DefaultFormatSettings().ListSeparator) + " ";
  std::string text;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) text += separator;
    text += ANames[i];
  }
  return text;
}

struct TSeparatorItem {
  const char* Caption;
  char Separator;
};

}  // namespace

bool RunModal(QDialog& ADialog) {
  return ADialog.exec() == QDialog::Accepted;
}

std::string DayNamesToText(std::span<const std::string> ANames, const std::string& AEmptyText) {
  return NamesToText(ANames, 7, AEmptyText);
}

std::string MonthNamesToText(std::span<const std::string> ANames, const std::string& AEmptyText) {
  return NamesToText(ANames, 12, AEmptyText);
}

// ---------------------------------------------------------------- TMonthDayNamesEdit

TMonthDayNamesEdit::TMonthDayNamesEdit(QWidget* AParent) : QWidget(AParent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  FEdit = new QLineEdit(this);
  FButton = new QToolButton(this);
  FButton->setText("...");
  layout->addWidget(FEdit, 1);
  layout->addWidget(FButton);
  setFocusProxy(FEdit);
  // The focus goes to the inner edit box, not to this widget, so OnEnter can only be raised by
  // watching that box's events.
  FEdit->installEventFilter(this);
  connect(FButton, &QToolButton::clicked, this, [this] { ButtonClick(); });
  // textEdited fires for typing but not for setText, so SetText and SetNames fill the box without
  // raising OnChange.
  connect(FEdit, &QLineEdit::textEdited, this, [this] {
    if (OnChange) OnChange();
  });
}

bool TMonthDayNamesEdit::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == FEdit && AEvent->type() == QEvent::FocusIn && OnEnter) OnEnter();
  // The event is passed on after OnEnter, so the edit box still handles its own focus change.
  return QWidget::eventFilter(AWatched, AEvent);
}

std::string TMonthDayNamesEdit::Text() const {
  return FEdit->text().toStdString();
}

void TMonthDayNamesEdit::SetText(const std::string& AText) {
  FEdit->setText(QString::fromStdString(AText));
  // The box is narrower than twelve long names: it shows the first ones, not the last.
  FEdit->setCursorPosition(0);
}

void TMonthDayNamesEdit::SetNames(std::span<const std::string> ANames, int32_t ACount, bool AShortNames,
                                  const std::string& AEmptyText) {
  // Checked before the fields are set, so a wrong count leaves the earlier names and settings in
  // force.
  if (ACount != 7 && ACount != 12) throw Exception(rsArrayLength);
  FCount = ACount;
  FShortNames = AShortNames;
  FEmptyText = AEmptyText;
  SetText(NamesToText(ANames, size_t(ACount), AEmptyText));
}

// Fills the first FCount entries, or fewer if the span is smaller; entries beyond that keep their
// old values. Clearing comes first, so a text with three names leaves entries 3 and up empty, and
// surplus parts in the text are ignored.
void TMonthDayNamesEdit::GetNames(std::span<std::string> ANames) const {
  const size_t n = std::min(size_t(FCount), ANames.size());
  for (size_t i = 0; i < n; ++i) ANames[i].clear();
  const std::string text = Text();
  // The empty text stands for "no names" and must not be split, or it would come back as the first
  // name.
  if (text == FEmptyText) return;
  TStringList parts;
  parts.SetDelimiter(DefaultFormatSettings().ListSeparator);
  parts.SetQuoteChar('"');
  parts.SetStrictDelimiter(false);
  parts.SetDelimitedText(text);
  for (size_t i = 0; i < n && i < size_t(parts.Count()); ++i) ANames[i] = parts[int32_t(i)];
}

void TMonthDayNamesEdit::ButtonClick() {
  QTableWidget* grid = nullptr;
  // The grid is a child of the dialog, so it lives only as long as this pointer holds the dialog;
  // the names are copied out before it goes.
  const std::unique_ptr<QDialog> dialog(CreateMonthDayNamesDialog(*this, grid));
  if (!RunDialog(*dialog)) return;
  std::array<std::string, 12> names;
  for (int r = 0; r < grid->rowCount() && r < 12; ++r)
    if (const QTableWidgetItem* item = grid->item(r, 0)) names[size_t(r)] = item->text().toStdString();
  // All twelve slots are passed, but FCount limits what is used: for days the last five are
  // ignored.
  SetNames(names, FCount, FShortNames, FEmptyText);
  // SetNames does not raise OnChange, so the user's change is reported here, once for the whole
  // grid.
  if (OnChange) OnChange();
}

QDialog* CreateMonthDayNamesDialog(const TMonthDayNamesEdit& AEdit, QTableWidget*& AGrid) {
  constexpr int kSpace = 8;
  const int count = AEdit.Count();
  // Parented for its place: the window is centred on the one that holds the edit box.
  auto* dialog = new QDialog(AEdit.window());
  dialog->setWindowTitle(count == 12 ? (AEdit.ShortNames() ? "Short month names" : "Long month names")
                                     : (AEdit.ShortNames() ? "Short day names" : "Long day names"));
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(kSpace, kSpace, kSpace, kSpace);
  AGrid = new QTableWidget(count, 1, dialog);
  AGrid->setObjectName("Grid");
  AGrid->setShowGrid(false);
  AGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  AGrid->setHorizontalHeaderLabels({dialog->windowTitle()});
  QStringList labels;
  int labelWidth = 0;
  // Measured in the header's own font, so the widest day or month label decides the widths below.
  const QFontMetrics metrics(AGrid->verticalHeader()->font());
  for (int r = 0; r < count; ++r) {
    labels << (count == 12 ? MonthLabels[size_t(r)] : DayLabels[size_t(r)]);
    labelWidth = std::max(labelWidth, metrics.horizontalAdvance(labels.back()));
  }
  AGrid->setVerticalHeaderLabels(labels);
  AGrid->verticalHeader()->setFixedWidth(labelWidth + 16);
  AGrid->setColumnWidth(0, 2 * labelWidth);
  AGrid->horizontalHeader()->setStretchLastSection(true);
  // Starts with twelve empty names, so rows without a name in the text get an empty cell.
  std::array<std::string, 12> names;
  AEdit.GetNames(names);
  for (int r = 0; r < count; ++r)
    AGrid->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(names[size_t(r)])));
  layout->addWidget(AGrid);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addWidget(buttons);
  // Header, frame and the rows are summed so that the grid is tall enough to show them without
  // scrolling.
  int height = AGrid->horizontalHeader()->sizeHint().height() + 2 * AGrid->frameWidth();
  for (int r = 0; r < count; ++r) height += AGrid->rowHeight(r);
  AGrid->setMinimumHeight(height);
  // The header column, the name column of twice the label width, both frame edges and 5 spare
  // pixels: with labels 60 wide that is 76 + 120 + 5 = 201 plus the frame.
  AGrid->setMinimumWidth(labelWidth + 16 + 2 * labelWidth + 2 * AGrid->frameWidth() + 5);
  AGrid->setCurrentCell(0, 0);
  AGrid->setFocus();
  return dialog;
}

// ---------------------------------------------------------------- TFormatSeparatorCombo

TFormatSeparatorCombo::TFormatSeparatorCombo(QWidget* AParent) : QComboBox(AParent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  SetSeparatorKind(fskDecimal);
}

void TFormatSeparatorCombo::SetSeparatorKind(TFormatSeparatorKind AKind) {
  // One list for each kind, in the order of TFormatSeparatorKind, because the kind is the index. A
  // new kind needs its list at the same position.
  static const std::vector<TSeparatorItem> Items[] = {
      {{"Dot ( . )", '.'}, {"Comma ( , )", ','}},
      {{"Dot ( . )", '.'}, {"Comma ( , )", ','}, {"Space ( )", ' '}},
      {{"Dot ( . )", '.'}, {"Dash ( - )", '-'}, {"Slash ( / )", '/'}},
      {{"Dot ( . )", '.'}, {"Dash ( - )", '-'}, {"Slash ( / )", '/'}, {"Colon ( : )", ':'}},
      {{"Dot ( . )", '.'},
       {"Comma ( , )", ','},
       {"Semicolon ( ; )", ';'},
       {"Colon ( : )", ':'},
       {"Bar ( | )", '|'},
       {"Slash ( / )", '/'},
       {"Backslash ( \\ )", '\\'}}};
  FKind = AKind;
  // Clearing and refilling change the current item; the blocker keeps listeners from taking that
  // for a choice. The former selection is lost, so set the kind before the separator.
  const QSignalBlocker block(this);
  setUpdatesEnabled(false);
  clear();
  for (const TSeparatorItem& item : Items[std::min<size_t>(AKind, fskList)])
    addItem(item.Caption, QVariant(int(static_cast<unsigned char>(item.Separator))));
  setUpdatesEnabled(true);
}

char TFormatSeparatorCombo::GetSeparator() const {
  const int index = currentIndex();
  // The index can stay on an item while the user types over its text. With "Comma ( , )" selected
  // and ";" typed, the texts differ, so the typed ";" counts and not the comma.
  if (index >= 0 && currentText() == itemText(index)) return char(itemData(index).toInt());
  const std::string text = currentText().toStdString();
  return text.empty() ? '\0' : text[0];
}

void TFormatSeparatorCombo::SetSeparator(char AValue) {
  const int index = findData(QVariant(int(static_cast<unsigned char>(AValue))));
  if (index >= 0 && AValue != '\0') {
    setCurrentIndex(index);
    return;
  }
  // Deselecting empties the edit text, so it must come before setEditText. Without an index
  // GetSeparator then reads the character from the text.
  setCurrentIndex(-1);
  setEditText(AValue == '\0' ? QString() : QString(QChar(AValue)));
}

void TFormatSeparatorCombo::focusInEvent(QFocusEvent* AEvent) {
  QComboBox::focusInEvent(AEvent);
  if (OnEnter) OnEnter();
}

}  // namespace celvane
