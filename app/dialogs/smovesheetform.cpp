/*
 * Offers the sheet names in order plus one extra last row for the end, so the selected row number
 * is itself the index to insert before. SetData fills the controls before the dialog is shown, and
 * the two getters read them directly once it has been confirmed.
 */
#include "app/dialogs/smovesheetform.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace celvane {

TMoveSheetForm::TMoveSheetForm(QWidget* AParent) : QDialog(AParent) {
  setObjectName("TMOVESHEETFORM");
  setWindowTitle("Move or copy sheet");
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel("Before sheet:", this);
  FSheets = new QListWidget(this);
  FSheets->setObjectName("LbSheets");
  label->setBuddy(FSheets);
  FCopy = new QCheckBox("Copy", this);
  FCopy->setObjectName("CbCopy");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName("ButtonPanel");
  layout->addWidget(label);
  layout->addWidget(FSheets);
  layout->addWidget(FCopy);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FSheets, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void TMoveSheetForm::SetData(const std::vector<std::string>& ANames, int32_t ABefore, bool ACopy) {
  FSheets->clear();
  for (const std::string& name : ANames) FSheets->addItem(QString::fromStdString(name));
  FSheets->addItem("(move to end)");
  // Valid rows run from 0 to ANames.size(), the extra row being the last: with three names, 7
  // selects row 3 and -1 selects row 0.
  FSheets->setCurrentRow(std::clamp(ABefore, 0, int32_t(ANames.size())));
  FCopy->setChecked(ACopy);
}

int32_t TMoveSheetForm::Before() const {
  // -1 while the list is still empty, before SetData.
  return FSheets->currentRow();
}

bool TMoveSheetForm::Copy() const {
  return FCopy->isChecked();
}

}  // namespace celvane
