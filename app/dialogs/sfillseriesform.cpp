/*
 * Collects the direction, kind, unit, step and optional end value of a series. SetData fills the
 * controls, GetData parses them back, and accept closes the dialog only if GetData succeeds. The
 * radio button ids double as enum values in both directions. The time units are enabled only while
 * the date kind is checked.
 */
#include "app/dialogs/sfillseriesform.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "runtime/DateTime.h"
#include "runtime/FloatText.h"

namespace celvane {

namespace {

// A group box of radio buttons, one per caption, their ids their places.
QButtonGroup* RadioGroup(QWidget* AParent, QBoxLayout* ALayout, const char* ATitle,
                         std::initializer_list<const char*> ACaptions) {
  auto* box = new QGroupBox(ATitle, AParent);
  auto* column = new QVBoxLayout(box);
  auto* group = new QButtonGroup(box);
  // Ids count from 0 in caption order and are cast to the enums in GetData, so captions must
  // follow the order of the enumerators: "Date", the third series type, has id 2.
  int id = 0;
  for (const char* caption : ACaptions) {
    auto* button = new QRadioButton(caption, box);
    group->addButton(button, id++);
    column->addWidget(button);
  }
  ALayout->addWidget(box);
  return group;
}

bool NumberIn(const QLineEdit* AEdit, double& AValue) {
  return TryStrToFloat(AEdit->text().trimmed().toStdString(), AValue);
}

// The end value of a date series may be typed as a date.
bool EndValueIn(const QLineEdit* AEdit, bool ADate, double& AValue) {
  // A number is tried first, so 45000 is taken as it stands even for a date series. Text such as a
  // typed date is accepted only when ADate is set; a linear series refuses it.
  if (NumberIn(AEdit, AValue)) return true;
  TDateTime date = 0;
  if (!ADate || !TryStrToDateTime(AEdit->text().trimmed().toStdString(), date)) return false;
  AValue = date;
  return true;
}

}  // namespace

TFillSeriesForm::TFillSeriesForm(QWidget* AParent) : QDialog(AParent) {
  setObjectName("TFILLSERIESFORM");
  setWindowTitle("Fill series");
  auto* layout = new QVBoxLayout(this);
  auto* groups = new QHBoxLayout;
  layout->addLayout(groups);
  FDirections = RadioGroup(this, groups, "Direction", {"Down", "Right", "Up", "Left"});
  FKinds = RadioGroup(this, groups, "Series type", {"Linear", "Growth", "Date"});
  FUnits = RadioGroup(this, groups, "Time unit", {"Day", "Weekday", "Month", "Year"});
  auto* values = new QFormLayout;
  FEdStep = new QLineEdit(this);
  FEdStep->setObjectName("EdStep");
  FEdStop = new QLineEdit(this);
  FEdStop->setObjectName("EdStop");
  FEdStop->setPlaceholderText("none");
  values->addRow("Increment:", FEdStep);
  values->addRow("End value:", FEdStop);
  layout->addLayout(values);
  FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FButtons->setObjectName("ButtonPanel");
  layout->addWidget(FButtons);
  connect(FButtons, &QDialogButtonBox::accepted, this, &TFillSeriesForm::accept);
  connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FKinds, &QButtonGroup::idToggled, this, [this] { UpdateUnits(); });
  // Checks one button in each group from the start, so checkedId does not return -1 later.
  SetData({}, fdDown);
}

void TFillSeriesForm::SetData(const TsSeriesParams& AParams, TsFillDirection ADirection) {
  FDirections->button(ADirection)->setChecked(true);
  FKinds->button(AParams.Kind)->setChecked(true);
  FUnits->button(AParams.Unit)->setChecked(true);
  FEdStep->setText(QString::fromStdString(FloatToStr(AParams.Step)));
  FEdStop->setText(AParams.Stop ? QString::fromStdString(FloatToStr(*AParams.Stop)) : QString());
  // Needed besides the idToggled connection, because checking a button that is already checked
  // emits no signal.
  UpdateUnits();
}

bool TFillSeriesForm::GetData(TsSeriesParams& AParams, TsFillDirection& ADirection) const {
  double step = 0, stop = 0;
  // Both texts are parsed before anything is assigned, so a failure leaves AParams and ADirection
  // untouched.
  if (!NumberIn(FEdStep, step)) return false;
  // A blank or all-space end value is valid and means no stop; it comes back as nullopt, not as 0.
  const bool hasStop = !FEdStop->text().trimmed().isEmpty();
  if (hasStop && !EndValueIn(FEdStop, FKinds->checkedId() == skDate, stop)) return false;
  ADirection = TsFillDirection(FDirections->checkedId());
  AParams.Kind = TsSeriesKind(FKinds->checkedId());
  AParams.Unit = TsDateUnit(FUnits->checkedId());
  AParams.Step = step;
  AParams.Stop = hasStop ? std::optional<double>(stop) : std::nullopt;
  return true;
}

void TFillSeriesForm::accept() {
  TsSeriesParams params;
  TsFillDirection direction = fdDown;
  // On failure the step is parsed again to find the culprit: if it is a number, the end value must
  // be wrong and gets the focus. The dialog stays open.
  if (!GetData(params, direction)) {
    (NumberIn(FEdStep, params.Step) ? FEdStop : FEdStep)->setFocus();
    return;
  }
  QDialog::accept();
}

void TFillSeriesForm::UpdateUnits() {
  // Disabling keeps the checked unit, so GetData still returns it for the other kinds.
  for (QAbstractButton* button : FUnits->buttons()) button->setEnabled(FKinds->checkedId() == skDate);
}

}  // namespace celvane
