/*
 * Lets the user type a size in a chosen unit or pick a kind of size that needs no number. The base
 * class builds the value row, a derived constructor adds the buttons of its own kinds, and
 * FinishLayout then adds Custom and lays everything out. SetSize loads a workbook's value and
 * unit; from then on a change of unit converts the number in place, with FOldUnits remembering the
 * unit the number is in. The getters read the controls, so value and unit belong together and must
 * be fetched as a pair.
 */
#include "app/dialogs/srowcolsize.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "model/roDadovedirad.h"

namespace celvane {

TColRowSizeForm::TColRowSizeForm(QWidget* AParent, const char* AObjectName, const char* ALabel,
                                 const std::vector<TUnitItem>& AUnits)
    : QDialog(AParent) {
  setObjectName(AObjectName);
  auto* layout = new QGridLayout(this);
  FLabel = new QLabel(ALabel, this);
  FEdit = new QDoubleSpinBox(this);
  FEdit->setAlignment(Qt::AlignRight);
  FEdit->setDecimals(2);
  FEdit->setRange(0, 100);
  FEdit->setSingleStep(1);
  FEdit->setValue(15);
  FEdit->setMinimumWidth(FEdit->fontMetrics().horizontalAdvance("100.00") + 40);
  FLabel->setBuddy(FEdit);
  FCbUnits = new QComboBox(this);
  for (const TUnitItem& item : AUnits) FCbUnits->addItem(item.Caption, int(item.Units));
  // No unit is chosen until SetSize. Clearing the index before the signal is connected keeps this
  // from reaching CbUnitsChange.
  FCbUnits->setCurrentIndex(-1);
  layout->addWidget(FLabel, 0, 0);
  layout->addWidget(FEdit, 0, 1);
  layout->addWidget(FCbUnits, 0, 2);
  connect(FCbUnits, &QComboBox::currentIndexChanged, this, [this] { CbUnitsChange(); });
}

QRadioButton* TColRowSizeForm::AddTypeButton(const char* AName, const char* ACaption) {
  auto* button = new QRadioButton(ACaption, this);
  button->setObjectName(AName);
  // The order of the calls decides both the rows of the buttons and their Tab order in
  // FinishLayout.
  FTypeButtons.push_back(button);
  connect(button, &QRadioButton::toggled, this, [this] { TypeChanged(); });
  return button;
}

void TColRowSizeForm::FinishLayout() {
  // The cast relies on the constructor having installed a QGridLayout.
  auto* layout = static_cast<QGridLayout*>(this->layout());
  // Custom goes last, below the kinds of the derived class. Until this assignment FRbCustom is
  // null, which TypeChanged allows for.
  FRbCustom = AddTypeButton("RbCustom", "Custom");
  FRbCustom->setChecked(true);
  int row = 1;
  // Row 0 holds the value, so three buttons take rows 1 to 3 and leave row 4 for the button box.
  for (QRadioButton* button : FTypeButtons) layout->addWidget(button, row++, 0, 1, 3);
  FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FButtons->setObjectName("ButtonPanel1");
  connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(FButtons, row, 0, 1, 3);
  setSizeGripEnabled(false);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The radio buttons after the value, so that Tab goes from the value on to the kind.
  setTabOrder(FEdit, FCbUnits);
  // Each button is chained to the one before it, starting from the unit list.
  QWidget* previous = FCbUnits;
  for (QRadioButton* button : FTypeButtons) {
    setTabOrder(previous, button);
    previous = button;
  }
  TypeChanged();
}

TsSizeUnits TColRowSizeForm::GetUnits() const {
  // With no unit selected the number counts as being in the workbook's unit, or in the last known
  // one when there is no workbook.
  if (FCbUnits->currentIndex() < 0) return FWorkbook ? FWorkbook->Units() : FOldUnits;
  return TsSizeUnits(FCbUnits->currentData().toInt());
}

double TColRowSizeForm::Size() const {
  return FEdit->value();
}

void TColRowSizeForm::SetSize(TsWorkbook* AWorkbook, float AValue, QRadioButton* AChecked) {
  FWorkbook = AWorkbook;
  FOldUnits = AWorkbook ? AWorkbook->Units() : FOldUnits;
  // The box bounds the value to 0 to 100 and rounds it to two decimals, so 12.346 is held as 12.35
  // and that is what Size returns.
  FEdit->setValue(AValue);
  {
    // Selecting the workbook's unit is no change of unit: the value is already in it.
    const QSignalBlocker block(FCbUnits);
    FCbUnits->setCurrentIndex(FCbUnits->findData(int(FOldUnits)));
  }
  // The buttons share a parent and exclude each other, so checking AChecked clears the previous
  // one whatever their order in the list.
  for (QRadioButton* button : FTypeButtons) button->setChecked(button == AChecked);
  // Needed when AChecked was checked already, since no toggled signal comes then.
  TypeChanged();
}

void TColRowSizeForm::TypeChanged() {
  const bool custom = FRbCustom && FRbCustom->isChecked();
  FLabel->setEnabled(custom);
  FEdit->setEnabled(custom);
  FCbUnits->setEnabled(custom);
}

void TColRowSizeForm::CbUnitsChange() {
  // Without a workbook there is nothing to convert with, so the number stays as it is and just its
  // unit changes.
  if (!FWorkbook || FCbUnits->currentIndex() < 0) return;
  const TsSizeUnits units = GetUnits();
  // Converts from the unit the number is in now, which is why FOldUnits may change only
  // afterwards: 2.5 in cm becomes 25 in mm, and the next change starts from mm.
  FEdit->setValue(FWorkbook->ConvertUnits(FEdit->value(), FOldUnits, units));
  FOldUnits = units;
}

// ---------------------------------------------------------------- row height

TRowHeightForm::TRowHeightForm(QWidget* AParent)
    : TColRowSizeForm(AParent, "TROWHEIGHTFORM", "Row height",
                      {{"Lines", suLines},
                       {"mm", suMillimeters},
                       {"cm", suCentimeters},
                       {"Points", suPoints},
                       {"Inches", suInches}}) {
  SizeLabel()->setObjectName("LblRowHeight");
  SizeEdit()->setObjectName("EdRowHeight");
  CbUnits()->setObjectName("CbUnits");
  FRbDefault = AddTypeButton("RbDefault", "Reset to default");
  FRbAuto = AddTypeButton("RbAuto", "Automatic");
  // Comes after the kinds were added, because it places the buttons present at that moment.
  FinishLayout();
}

void TRowHeightForm::SetData(TsWorkbook* AWorkbook, float AHeight, TsRowHeightType AHeightType) {
  // A height type other than default and automatic selects Custom.
  SetSize(AWorkbook, AHeight,
          AHeightType == rhtDefault ? FRbDefault
          : AHeightType == rhtAuto  ? FRbAuto
                                    : RbCustom());
}

TsRowHeightType TRowHeightForm::GetRowHeightType() const {
  if (FRbDefault->isChecked()) return rhtDefault;
  if (FRbAuto->isChecked()) return rhtAuto;
  return rhtCustom;
}

// ---------------------------------------------------------------- column width

TColWidthForm::TColWidthForm(QWidget* AParent)
    : TColRowSizeForm(AParent, "TCOLWIDTHFORM", "Column width",
                      {{"Characters", suChars},
                       {"mm", suMillimeters},
                       {"cm", suCentimeters},
                       {"Points", suPoints},
                       {"Inches", suInches}}) {
  SizeLabel()->setObjectName("LblColWidth");
  SizeEdit()->setObjectName("EdColWidth");
  CbUnits()->setObjectName("CbUnits");
  FRbDefault = AddTypeButton("RbDefault", "Default");
  FinishLayout();
}

void TColWidthForm::SetData(TsWorkbook* AWorkbook, float AColWidth, TsColWidthtype AColWidthType) {
  SetSize(AWorkbook, AColWidth, AColWidthType == cwtDefault ? FRbDefault : RbCustom());
}

TsColWidthtype TColWidthForm::GetColWidthType() const {
  return FRbDefault->isChecked() ? cwtDefault : cwtCustom;
}

}  // namespace celvane
