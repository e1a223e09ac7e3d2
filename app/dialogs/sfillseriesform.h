#pragma once
// The fill series dialog: the direction the series runs in, its kind (linear, growth or date), the
// date unit, the step and an optional stop value.
#include <QDialog>

#include "model/worksheet_fill.h"

class QButtonGroup;
class QDialogButtonBox;
class QLineEdit;

namespace celvane {

class TFillSeriesForm : public QDialog {
 public:
  explicit TFillSeriesForm(QWidget* AParent = nullptr);

  void SetData(const TsSeriesParams& AParams, TsFillDirection ADirection);
  // False, with the step's box focused, when the step or the stop value is no number.
  bool GetData(TsSeriesParams& AParams, TsFillDirection& ADirection) const;

  QButtonGroup* Directions() const { return FDirections; }
  QButtonGroup* Kinds() const { return FKinds; }
  QButtonGroup* Units() const { return FUnits; }
  QLineEdit* EdStep() const { return FEdStep; }
  QLineEdit* EdStop() const { return FEdStop; }
  QDialogButtonBox* ButtonPanel() const { return FButtons; }

  void accept() override;

 private:
  void UpdateUnits();

  QButtonGroup* FDirections = nullptr;
  QButtonGroup* FKinds = nullptr;
  QButtonGroup* FUnits = nullptr;
  QLineEdit* FEdStep = nullptr;
  QLineEdit* FEdStop = nullptr;
  QDialogButtonBox* FButtons = nullptr;
};

}  // namespace celvane
