/*
 * Lets the user build a list of sort keys over a cell range and turns it into a TsSortParams
 * record. The range and the direction decide the pick list, whose entries fill the combo box of
 * each key row; GetSortParams later parses the chosen entry back into an index, so the wording
 * made in FillPickList and the parsing must change together. OK checks the rows with ValidParams
 * before closing, and the caller reads the record afterwards. Methods that take a key row count
 * from 1, while the table widget counts from 0.
 */
#include "app/dialogs/sSortParamsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/longmessage.h"
#include "controls/roDadovediradGrid.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "model/roDadovedirad.h"
#include "runtime/Exceptions.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// The first five texts are thrown by GetSortParams, the last two are returned by ValidParams for
// the user to read. Each %d takes the key row number counted from 1.
constexpr const char* rsNoSortIndex = "[TSortParamsForm.GetSortParams] No sort index selected.";
constexpr const char* rsUnexpectedString = "[TSortParamsForm.GetSortParams] Unexpected string in grid.";
constexpr const char* rsUnexpectedColumn =
    "[TSortParamsForm.GetSortParams] Unexpected column identifier in row %d";
constexpr const char* rsUnexpectedRow = "[TSortParamsForm.GetSortParams] Unexpected row identifier in row %d";
constexpr const char* rsNoSortDirection = "[TSortParamsForm.GetSortParams] No sort direction selected.";
constexpr const char* rsNoCriteria = "No sorting criteria selected in row %d.";
constexpr const char* rsNoOrder = "No sort order specified in row %d.";

// A key row's check box; partly checked stands for "not yet set", which a click leaves for good.
QCheckBox* NewCheckCell(QWidget* AParent) {
  auto* box = new QCheckBox(AParent);
  box->setStyleSheet("margin-left: 50%; margin-right: 50%;");
  // The clicked signal comes from the user, not from SetCheckText. The first click takes a partly
  // checked box to checked; switching the third state off then leaves later clicks only checked
  // and unchecked.
  QObject::connect(box, &QCheckBox::clicked, box, [box] {
    if (box->isTristate() && box->checkState() != Qt::PartiallyChecked) box->setTristate(false);
  });
  return box;
}

// The reverse of how CellText reads a box: empty means not set, "1" checked, and other text
// unchecked.
void SetCheckText(QCheckBox* ABox, const std::string& AText) {
  if (AText.empty()) {
    ABox->setTristate(true);
    ABox->setCheckState(Qt::PartiallyChecked);
  } else {
    ABox->setTristate(false);
    ABox->setChecked(AText == "1");
  }
}

}  // namespace

TSortParamsForm::TSortParamsForm(QWidget* AParent) : QDialog(AParent) {
  setWindowTitle("Sorting criteria");
  resize(540, 314);
  // The window title is read when an error is shown, so a later change of title is followed.
  ShowError = [this](const std::string& AMessage) {
    ShowMessageBox(this, windowTitle().toStdString(), AMessage, mkError);
  };

  auto* top = new QHBoxLayout;
  FBtnAdd = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogNewFolder), "Add", this);
  FBtnDelete = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), "Delete", this);
  FCbSortColsRows = new QComboBox(this);
  FCbSortColsRows->addItems({"Sort top to bottom", "Sort left to right"});
  FCbPriority = new QComboBox(this);
  FCbPriority->addItems({"Numbers first", "Text first"});
  top->addWidget(FBtnAdd);
  top->addWidget(FBtnDelete);
  top->addStretch();
  top->addWidget(FCbSortColsRows);
  top->addWidget(FCbPriority);

  FGrid = new QTableWidget(0, 4, this);
  FGrid->setHorizontalHeaderLabels({"", "Column", "Descending", "Ignore case"});
  FGrid->verticalHeader()->hide();
  for (int32_t c = 0; c < 4; ++c) FGrid->setColumnWidth(c, 120);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Tab walks the key rows' controls and leaves the grid, instead of going round its cells for good.
  FGrid->setTabKeyNavigation(false);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK does not accept directly, so that an incomplete key row can keep the dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OKButtonClick(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(FGrid, 1);
  layout->addWidget(buttons);

  connect(FBtnAdd, &QPushButton::clicked, this, [this] { BtnAddClick(); });
  connect(FBtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteClick(); });
  // Connected once the items and the table exist, because adding the first item already changes
  // the index and FillPickList needs the table. Choosing the same direction again emits nothing
  // and keeps the keys.
  connect(FCbSortColsRows, &QComboBox::currentIndexChanged, this, [this] {
    FillPickList();
    UpdateButtons();
  });
  setTabOrder(FBtnAdd, FBtnDelete);
  setTabOrder(FBtnDelete, FCbSortColsRows);
  setTabOrder(FCbSortColsRows, FCbPriority);
  setTabOrder(FCbPriority, FGrid);
  // A click or Tab into a key row's control makes that row the current one, which "Delete" removes.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ANow) {
    // ANow is null when the focus leaves the application, and the "Delete" button matches no cell;
    // in both cases the current row stays the one last touched.
    for (int32_t r = 0; ANow && r < FGrid->rowCount(); ++r)
      for (const int32_t c : {gcKey, gcDescending, gcIgnoreCase})
        if (FGrid->cellWidget(r, c) == ANow) FGrid->setCurrentCell(r, c);
  });
  // The pick list is still empty here, so this row offers no keys until a selection is set.
  AppendKeyRow("Sort by");
  UpdateButtons();
}

void TSortParamsForm::SetWorksheetGrid(TsWorksheetGrid* AGrid) {
  if (!AGrid) return;
  // The selection is in grid coordinates and may include header lines. Raising each edge to h
  // moves it to the first line after them: with one header line, Top 0 becomes 1 before it is
  // turned into a sheet row.
  const TGridRect r = AGrid->Selection();
  const int32_t h = AGrid->HeaderLines();
  TsCellRange range =
      InitCellRange(AGrid->SheetRowOf(std::max(r.Top, h)), AGrid->SheetColOf(std::max(r.Left, h)),
                    AGrid->SheetRowOf(std::max(r.Bottom, h)), AGrid->SheetColOf(std::max(r.Right, h)));
  // Whole columns or rows selected offer the keys up to the last used cell, not a million of them.
  constexpr uint32_t kManyKeys = 1024;
  if (const TsWorksheet* sheet = AGrid->Worksheet()) {
    // The difference is one less than the count, so rows 0 to 1023 stay whole. For rows 5 to
    // 1048575 with the last used row 200 the range ends at 200; with the last used row 2 it ends
    // at 5, which keeps one key and the range in order.
    if (range.Row2 - range.Row1 >= kManyKeys)
      range.Row2 = std::max(range.Row1, std::min(range.Row2, sheet->GetLastOccupiedRowIndex()));
    if (range.Col2 - range.Col1 >= kManyKeys)
      range.Col2 = std::max(range.Col1, std::min(range.Col2, sheet->GetLastOccupiedColIndex()));
  }
  SetSelection(range);
}

// FillPickList has to come first because it clears every chosen key. The first row then gets the
// first entry in ascending order, ready for OK; further key rows stay in place without a key or an
// order.
void TSortParamsForm::SetSelection(const TsCellRange& ARange) {
  FSelection = ARange;
  FillPickList();
  UpdateButtons();
  if (KeyRowCount() > 0 && !FPickList.empty()) {
    SetKey(1, FPickList.front());
    SetChecked(1, gcDescending, false);
    SetChecked(1, gcIgnoreCase, false);
  }
}

bool TSortParamsForm::SortByCols() const {
  return FCbSortColsRows->currentIndex() == 0;
}
// A real change of direction refills the pick list and clears the keys, so set the direction
// before calling SetKey.
void TSortParamsForm::SetSortByCols(bool AValue) {
  FCbSortColsRows->setCurrentIndex(AValue ? 0 : 1);
}
int32_t TSortParamsForm::Priority() const {
  return FCbPriority->currentIndex();
}
// The value is the combo box index; GetSortParams tests it for 1 to put text first.
void TSortParamsForm::SetPriority(int32_t AValue) {
  FCbPriority->setCurrentIndex(AValue);
}

std::string TSortParamsForm::KeyColumnTitle() const {
  return FGrid->horizontalHeaderItem(gcKey)->text().toStdString();
}

int32_t TSortParamsForm::KeyRowCount() const {
  return FGrid->rowCount();
}

std::string TSortParamsForm::CellText(int32_t ARow, int32_t ACol) const {
  const int32_t r = ARow - 1;
  // A row outside the table reads as empty text, the same answer as for a cell not yet set.
  if (r < 0 || r >= FGrid->rowCount()) return {};
  switch (ACol) {
    case gcLabel:
      return FGrid->item(r, gcLabel)->text().toStdString();
    case gcKey: {
      // The unchecked casts here and in the other methods rely on AppendKeyRow placing exactly
      // these widget types in these columns.
      const auto* combo = static_cast<QComboBox*>(FGrid->cellWidget(r, gcKey));
      return combo->currentIndex() < 0 ? std::string() : combo->currentText().toStdString();
    }
    case gcDescending:
    case gcIgnoreCase: {
      const auto* box = static_cast<QCheckBox*>(FGrid->cellWidget(r, ACol));
      if (box->checkState() == Qt::PartiallyChecked) return {};
      return box->isChecked() ? "1" : "0";
    }
  }
  return {};
}

void TSortParamsForm::SetKey(int32_t ARow, const std::string& AKey) {
  const int32_t r = ARow - 1;
  if (r < 0 || r >= FGrid->rowCount()) return;
  auto* combo = static_cast<QComboBox*>(FGrid->cellWidget(r, gcKey));
  // findText gives -1 for a key that is not offered, which clears the choice instead of keeping
  // the old one.
  combo->setCurrentIndex(combo->findText(QString::fromStdString(AKey)));
}

void TSortParamsForm::SetChecked(int32_t ARow, int32_t ACol, bool AChecked) {
  const int32_t r = ARow - 1;
  if (r < 0 || r >= FGrid->rowCount() || (ACol != gcDescending && ACol != gcIgnoreCase)) return;
  // Passes "1" or "0" and so always ends the "not yet set" state.
  SetCheckText(static_cast<QCheckBox*>(FGrid->cellWidget(r, ACol)), AChecked ? "1" : "0");
}

QWidget* TSortParamsForm::CellControl(int32_t ARow, int32_t ACol) const {
  return ACol == gcLabel ? nullptr : FGrid->cellWidget(ARow - 1, ACol);
}

void TSortParamsForm::SetCurrentKeyRow(int32_t ARow) {
  FGrid->setCurrentCell(ARow - 1, gcKey);
}

// Both ends belong to the range, hence the + 1: columns 1 to 3 give 3. This is also the limit for
// the number of key rows.
int32_t TSortParamsForm::SelectionCount() const {
  return int32_t(SortByCols() ? FSelection.Col2 - FSelection.Col1 + 1
                              : FSelection.Row2 - FSelection.Row1 + 1);
}

void TSortParamsForm::FillPickList() {
  FPickList.clear();
  const bool cols = SortByCols();
  const uint32_t first = cols ? FSelection.Col1 : FSelection.Row1;
  const uint32_t last = cols ? FSelection.Col2 : FSelection.Row2;
  // The counter is 64 bits wide so that the loop ends even when last is the largest 32-bit value.
  // Rows are named from 1: index 4 becomes "Row 5".
  for (uint64_t i = first; i <= last; ++i)
    FPickList.push_back(cols ? "Column " + GetColString(uint32_t(i)) : "Row " + IntToStr(int64_t(i) + 1));
  FGrid->horizontalHeaderItem(gcKey)->setText(cols ? "Columns" : "Rows");
  QStringList items;
  for (const std::string& entry : FPickList) items << QString::fromStdString(entry);
  for (int32_t r = 0; r < FGrid->rowCount(); ++r) {
    auto* combo = static_cast<QComboBox*>(FGrid->cellWidget(r, gcKey));
    combo->clear();
    combo->addItems(items);
    // Adding items to an empty combo box selects the first one; this undoes it, so that the user
    // has to pick a key for the new list.
    combo->setCurrentIndex(-1);
    // The order becomes unset as well, and ValidParams will ask for it. The ignore-case choice is
    // kept.
    SetCheckText(static_cast<QCheckBox*>(FGrid->cellWidget(r, gcDescending)), "");
  }
}

void TSortParamsForm::UpdateButtons() {
  const int32_t n = KeyRowCount();
  // More key rows than columns or rows to sort by are not offered, and the last key row cannot be
  // deleted.
  FBtnAdd->setEnabled(n < SelectionCount());
  FBtnDelete->setEnabled(n > 1);
}

// Fills all four cells of the new row, since CellText, SetKey and FillPickList use them without a
// null check.
void TSortParamsForm::AppendKeyRow(const std::string& ALabel) {
  const int32_t r = FGrid->rowCount();
  FGrid->insertRow(r);
  auto* label = new QTableWidgetItem(QString::fromStdString(ALabel));
  // Enabled only, so the label can be neither edited nor selected.
  label->setFlags(Qt::ItemIsEnabled);
  label->setBackground(palette().button());
  FGrid->setItem(r, gcLabel, label);
  // A drop-down list: a key is one of the offered columns or rows, never free text.
  auto* combo = new QComboBox(FGrid);
  combo->setEditable(false);
  for (const std::string& entry : FPickList) combo->addItem(QString::fromStdString(entry));
  combo->setCurrentIndex(-1);
  FGrid->setCellWidget(r, gcKey, combo);
  for (const int32_t c : {gcDescending, gcIgnoreCase}) {
    QCheckBox* box = NewCheckCell(FGrid);
    // A new row starts with ascending order already set, so only its key is missing.
    SetCheckText(box, "0");
    FGrid->setCellWidget(r, c, box);
  }
  // Continues the Tab chain from the last control of the row above, or from the table itself for
  // the first row.
  QWidget* previous = r > 0 ? FGrid->cellWidget(r - 1, gcIgnoreCase) : FGrid;
  for (const int32_t c : {gcKey, gcDescending, gcIgnoreCase}) {
    setTabOrder(previous, FGrid->cellWidget(r, c));
    previous = FGrid->cellWidget(r, c);
  }
}

void TSortParamsForm::BtnAddClick() {
  // Repeats the button's condition because the method can also be called directly.
  if (KeyRowCount() >= SelectionCount()) return;
  AppendKeyRow("Then by");
  UpdateButtons();
}

void TSortParamsForm::BtnDeleteClick() {
  if (KeyRowCount() <= 1) return;
  // currentRow is -1 when no cell is current; the first row is then removed.
  const int32_t r = std::clamp(FGrid->currentRow(), 0, FGrid->rowCount() - 1);
  FGrid->removeRow(r);
  // When the first row goes, the one that moves up still reads "Then by".
  FGrid->item(0, gcLabel)->setText("Sort by");
  UpdateButtons();
}

// Stops at the first incomplete row, testing the key before the order, and moves the focus to the
// cell to be filled, which is why it is not const. The same key in two rows is accepted.
std::string TSortParamsForm::ValidParams() {
  for (int32_t row = 1; row <= KeyRowCount(); ++row) {
    const char* failure = CellText(row, gcKey).empty()          ? rsNoCriteria
                          : CellText(row, gcDescending).empty() ? rsNoOrder
                                                                : nullptr;
    if (failure) {
      FGrid->setFocus();
      FGrid->setCurrentCell(row - 1, CellText(row, gcKey).empty() ? gcKey : gcDescending);
      return Format(failure, row);
    }
  }
  return {};
}

// The record is filled as the rows are read, so after an exception it holds the direction, the
// priority and only the keys before the failing row.
void TSortParamsForm::GetSortParams(TsSortParams& AParams) const {
  AParams.SortByCols = SortByCols();
  AParams.Priority = Priority();
  AParams.Keys.clear();
  for (int32_t row = 1; row <= KeyRowCount(); ++row) {
    const std::string key = CellText(row, gcKey);
    if (key.empty()) throw Exception(rsNoSortIndex);
    // The entry is split at its first blank: in "Row 5" that is position 3, which leaves "5" as
    // the identifier.
    const size_t blank = key.find(' ');
    if (blank == std::string::npos) throw Exception(rsUnexpectedString);
    const std::string id = key.substr(blank + 1);
    TsSortKey sortKey;
    if (AParams.SortByCols) {
      uint32_t col = 0;
      if (!ParseCellColString(id, col)) throw Exception(Format(rsUnexpectedColumn, row));
      sortKey.ColRowIndex = int32_t(col);
    } else {
      // Parsed as 64 bits so that a number too large for a row is refused by the range test
      // instead of wrapping. "Row 5" gives 5 and is stored as index 4.
      int64_t number = 0;
      if (!TryStrToInt64(id, number) || number < 1 || number > int64_t(UINT32_MAX))
        throw Exception(Format(rsUnexpectedRow, row));
      sortKey.ColRowIndex = int32_t(number - 1);
    }
    const std::string descending = CellText(row, gcDescending);
    if (descending.empty()) throw Exception(rsNoSortDirection);
    if (descending == "1") sortKey.Options.Include(skoDescending);
    if (CellText(row, gcIgnoreCase) == "1") sortKey.Options.Include(skoCaseInsensitive);
    // The priority is one choice for the dialog, but the record carries it in the options of each
    // key.
    if (AParams.Priority == 1) sortKey.Options.Include(skoTextFirst);
    AParams.Keys.push_back(sortKey);
  }
}

void TSortParamsForm::OKButtonClick() {
  const std::string message = ValidParams();
  if (!message.empty()) {
    if (ShowError) ShowError(message);
    // The dialog stays open even when ShowError is empty and nothing is displayed.
    return;
  }
  accept();
}

}  // namespace celvane
