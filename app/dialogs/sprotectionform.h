#pragma once
// The worksheet-protection dialog: whether the sheet is protected, and
// whether its users may select locked and unlocked cells then.
#include <QDialog>

#include "model/dozTypes.h"

class QCheckBox;
class QDialogButtonBox;

namespace celvane {

class TWorksheetProtectionForm : public QDialog {
 public:
  explicit TWorksheetProtectionForm(QWidget* AParent = nullptr);

  bool GetProtected() const;
  void SetProtected(bool AValue);
  // Every protection but the two selections is always set; those follow their boxes.
  TsWorksheetProtections GetProtections() const;
  void SetProtections(TsWorksheetProtections AValue);

  QCheckBox* CbProtect() const { return FCbProtect; }
  QCheckBox* CbSelectLockedCells() const { return FCbSelectLockedCells; }
  QCheckBox* CbSelectUnlockedCells() const { return FCbSelectUnlockedCells; }
  QDialogButtonBox* ButtonPanel() const { return FButtons; }

 private:
  QCheckBox* FCbProtect = nullptr;
  QCheckBox* FCbSelectLockedCells = nullptr;
  QCheckBox* FCbSelectUnlockedCells = nullptr;
  QDialogButtonBox* FButtons = nullptr;
};

}  // namespace celvane
