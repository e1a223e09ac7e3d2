#pragma once
// The row-height and column-width dialogs: the size of one row or column in
// a unit the user picks, or its default (or automatic) size.
#include <QDialog>
#include <string>
#include <vector>

#include "model/dozTypes.h"

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;

namespace celvane {

class TsWorkbook;

// What the two dialogs share: the value, its unit list and the radio buttons of the size's kind; the
// value and unit are only used for the "Custom" kind.
class TColRowSizeForm : public QDialog {
 public:
  TsSizeUnits GetUnits() const;
  QLabel* SizeLabel() const { return FLabel; }
  QDoubleSpinBox* SizeEdit() const { return FEdit; }
  QComboBox* CbUnits() const { return FCbUnits; }
  QRadioButton* RbCustom() const { return FRbCustom; }
  QDialogButtonBox* ButtonPanel() const { return FButtons; }

 protected:
  struct TUnitItem {
    const char* Caption;
    TsSizeUnits Units;
  };
  TColRowSizeForm(QWidget* AParent, const char* AObjectName, const char* ALabel,
                  const std::vector<TUnitItem>& AUnits);
  QRadioButton* AddTypeButton(const char* AName, const char* ACaption);
  // After the kind's buttons were added.
  void FinishLayout();
  void SetSize(TsWorkbook* AWorkbook, float AValue, QRadioButton* AChecked);
  double Size() const;

 private:
  void TypeChanged();
  void CbUnitsChange();

  TsWorkbook* FWorkbook = nullptr;
  TsSizeUnits FOldUnits = suPoints;
  QLabel* FLabel = nullptr;
  QDoubleSpinBox* FEdit = nullptr;
  QComboBox* FCbUnits = nullptr;
  std::vector<QRadioButton*> FTypeButtons;
  QRadioButton* FRbCustom = nullptr;
  QDialogButtonBox* FButtons = nullptr;
};

class TRowHeightForm : public TColRowSizeForm {
 public:
  explicit TRowHeightForm(QWidget* AParent = nullptr);
  // AHeight in the workbook's units.
  void SetData(TsWorkbook* AWorkbook, float AHeight, TsRowHeightType AHeightType);
  float GetRowHeight() const { return float(Size()); }
  TsRowHeightType GetRowHeightType() const;
  QRadioButton* RbDefault() const { return FRbDefault; }
  QRadioButton* RbAuto() const { return FRbAuto; }

 private:
  QRadioButton* FRbDefault = nullptr;
  QRadioButton* FRbAuto = nullptr;
};

class TColWidthForm : public TColRowSizeForm {
 public:
  explicit TColWidthForm(QWidget* AParent = nullptr);
  // AColWidth in the workbook's units.
  void SetData(TsWorkbook* AWorkbook, float AColWidth, TsColWidthtype AColWidthType);
  float GetColWidth() const { return float(Size()); }
  TsColWidthtype GetColWidthType() const;
  QRadioButton* RbDefault() const { return FRbDefault; }

 private:
  QRadioButton* FRbDefault = nullptr;
};

}  // namespace celvane
