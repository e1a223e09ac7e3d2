/*
 * Lets the user edit the list of registered currency symbols and pick one of them. The constructor
 * copies the registered symbols into a list widget, and Add, Delete and the selection then work on
 * that widget alone. Only BtnOKClick writes the list back, so Cancel drops the edits. A caller may
 * preselect an entry with SetCurrencySymbol before running the dialog and read the choice with
 * GetCurrencySymbol afterwards.
 */
#include "app/dialogs/scurrencyform.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/dozCurrency.h"

namespace celvane {

TCurrencyForm::TCurrencyForm(QWidget* AParent) : QDialog(AParent) {
  setObjectName("TCURRENCYFORM");
  setWindowTitle("Currency symbols");
  // Returns false on cancel and leaves AText as it was, so the caller can tell a cancelled box
  // from an accepted empty text.
  InputText = [this](const std::string& ACaption, const std::string& APrompt, std::string& AText) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, QString::fromStdString(ACaption), QString::fromStdString(APrompt),
                              QLineEdit::Normal, QString::fromStdString(AText), &ok);
    if (ok) AText = text.toStdString();
    return ok;
  };
  auto* layout = new QVBoxLayout(this);
  auto* info = new QLabel("These strings indicate currencies:", this);
  info->setObjectName("LblInfo");
  FList = new QListWidget(this);
  FList->setObjectName("CurrencyListbox");
  info->setBuddy(FList);
  layout->addWidget(info);
  layout->addWidget(FList, 1);
  auto* bottom = new QHBoxLayout;
  const auto button = [this, bottom](const char* AName, const char* ACaption, const char* AHint) {
    auto* b = new QPushButton(ACaption, this);
    b->setObjectName(AName);
    b->setToolTip(AHint);
    // Without auto-default a focused Add or Delete does not take the Enter key, which stays with
    // OK.
    b->setAutoDefault(false);
    bottom->addWidget(b);
    return b;
  };
  FBtnAdd = button("BtnAdd", "Add", "Add a currency symbol");
  FBtnDelete = button("BtnDelete", "Delete", "Delete selected currency symbol");
  bottom->addStretch(1);
  FBtnOK = button("BtnOK", "OK", "Accept changes and close");
  FBtnCancel = button("BtnCancel", "Cancel", "Discard changes and close");
  FBtnOK->setDefault(true);
  layout->addLayout(bottom);
  connect(FBtnAdd, &QPushButton::clicked, this, [this] { BtnAddClick(); });
  connect(FBtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteClick(); });
  connect(FBtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
  connect(FBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(300, 320);

  TStringList symbols;
  GetRegisteredCurrencies(symbols);
  for (int32_t i = 0; i < symbols.Count(); ++i) FList->addItem(QString::fromStdString(symbols[i]));
  // With no symbols this is row -1, which means no current item.
  FList->setCurrentRow(FList->count() - 1);
}

std::string TCurrencyForm::GetCurrencySymbol() const {
  // A list widget can have a current item that is not selected, so both are checked.
  const QListWidgetItem* item = FList->currentItem();
  return item && item->isSelected() ? item->text().toStdString() : std::string();
}

void TCurrencyForm::SetCurrencySymbol(const std::string& AValue) {
  const QList<QListWidgetItem*> found = FList->findItems(QString::fromStdString(AValue), Qt::MatchExactly);
  if (found.isEmpty()) {
    FList->setCurrentRow(-1);
    FList->clearSelection();
  } else {
    FList->setCurrentItem(found.front());
  }
}

void TCurrencyForm::BtnAddClick() {
  std::string symbol;
  if (!InputText("Input", "Currency symbol:", symbol) || symbol.empty()) return;
  const QList<QListWidgetItem*> found = FList->findItems(QString::fromStdString(symbol), Qt::MatchExactly);
  // A symbol already listed is selected instead of added, which keeps Add from making duplicates.
  if (!found.isEmpty()) {
    FList->setCurrentItem(found.front());
    return;
  }
  FList->addItem(QString::fromStdString(symbol));
  FList->setCurrentRow(FList->count() - 1);
}

void TCurrencyForm::BtnDeleteClick() {
  const int row = FList->currentRow();
  // takeItem hands the item over to the caller, so it must be deleted here.
  if (row >= 0 && FList->item(row)->isSelected()) delete FList->takeItem(row);
}

void TCurrencyForm::BtnOKClick() {
  TStringList symbols;
  // The symbols are registered in the order the list shows them.
  for (int i = 0; i < FList->count(); ++i) symbols.Add(FList->item(i)->text().toStdString());
  RegisterCurrencies(&symbols, true);
  accept();
}

}  // namespace celvane
