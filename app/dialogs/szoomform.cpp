/*
 * Keeps a number box and a slider of fixed steps in agreement and applies each accepted number to
 * the sheet at once as a preview. Changes meet in the number box: the slider writes its step
 * there, and the box's valueChanged signal moves the slider and sets the sheet's zoom.
 * SetWorksheet saves the factor to return to, and done puts it back unless OKButtonClick has
 * accepted the text. The spin box subclass keeps unacceptable digits visible so that OK can refuse
 * them.
 */
#include "app/dialogs/szoomform.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "controls/longmessage.h"
#include "model/roDadovedirad.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

constexpr const char* rsZoomOutOfRange = "The zoom factor must be a whole number from %d to %d %%.";

}  // namespace

bool TZoomSpinBox::TextValid() const {
  bool ok = false;
  // Reads the text and not value(), which still holds the last accepted number while something
  // like 20000 stands in the box.
  const int value = cleanText().toInt(&ok);
  return ok && value >= minimum() && value <= maximum();
}

QValidator::State TZoomSpinBox::validate(QString& AInput, int& APos) const {
  const QValidator::State state = QSpinBox::validate(AInput, APos);
  if (state != QValidator::Invalid) return state;
  // Digits beyond the range stay in the box until they are refused.
  const QString digits = AInput.trimmed();
  // Nine digits at most, so that the number still fits an int; Intermediate lets the text stand
  // without making it the value.
  if (!digits.isEmpty() && digits.size() <= 9 &&
      std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
    return QValidator::Intermediate;
  return state;
}

void TZoomSpinBox::focusOutEvent(QFocusEvent* AEvent) {
  // The base class would put the last valid value back without a word; the text stays until OK
  // refuses it.
  if (!TextValid()) {
    // Skips QSpinBox's handler, which would correct the text, but still runs the plain widget's
    // focus handling.
    QWidget::focusOutEvent(AEvent);
    update();
    return;
  }
  QSpinBox::focusOutEvent(AEvent);
}

TZoomForm::TZoomForm(QWidget* AParent) : QDialog(AParent) {
  setObjectName("TZOOMFORM");
  setWindowTitle("Worksheet zoom factor");
  ShowMessage = [this](const std::string& AMessage) {
    ShowMessageBox(this, windowTitle().toStdString(), AMessage, mkError);
  };
  auto* layout = new QGridLayout(this);
  FTrackBar = new QSlider(Qt::Horizontal, this);
  FTrackBar->setObjectName("TrackBar");
  FTrackBar->setTickPosition(QSlider::NoTicks);
  // The slider's positions are indexes into ZoomSteps, 0 to 26, not percentages.
  FTrackBar->setRange(0, int(ZoomSteps.size()) - 1);
  FTrackBar->setPageStep(1);
  FTrackBar->setMinimumWidth(260);
  auto* label = new QLabel("Zoom level:", this);
  label->setObjectName("LblZoom");
  FEdZoom = new TZoomSpinBox(this);
  FEdZoom->setObjectName("EdZoom");
  FEdZoom->setAlignment(Qt::AlignRight);
  FEdZoom->setRange(1, 10000);
  FEdZoom->setValue(1);
  label->setBuddy(FEdZoom);
  auto* percent = new QLabel("%", this);
  percent->setObjectName("LblPercent");
  FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  FButtons->setObjectName("ButtonPanel");
  layout->addWidget(FTrackBar, 0, 0, 1, 3);
  layout->addWidget(label, 1, 0, Qt::AlignRight);
  layout->addWidget(FEdZoom, 1, 1);
  layout->addWidget(percent, 1, 2);
  layout->addWidget(FButtons, 2, 0, 1, 3);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setTabOrder(FTrackBar, FEdZoom);
  connect(FEdZoom, &QSpinBox::valueChanged, this, [this] { EdZoomChange(); });
  connect(FTrackBar, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
  connect(FButtons, &QDialogButtonBox::accepted, this, [this] { OKButtonClick(); });
  connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TZoomForm::SetWorksheet(TsWorksheet* AWorksheet) {
  // Setting the same sheet again must not save its previewed zoom as the one to restore.
  if (AWorksheet == FWorksheet) return;
  FWorksheet = AWorksheet;
  if (!FWorksheet) return;
  // Saved before SetZoom, which can change the sheet through the preview: a factor of 1.234 is
  // previewed as 1.23, and cancelling has to give back 1.234.
  FOldZoom = FWorksheet->ZoomFactor();
  // Halves go to the even neighbour: 0.125 shows 12.
  SetZoom(int32_t(std::nearbyint(FOldZoom * 100)));
}

int32_t TZoomForm::GetZoom() const {
  return FEdZoom->value();
}

void TZoomForm::SetZoom(int32_t AValue) {
  if (AValue != FEdZoom->value()) FEdZoom->setValue(AValue);
}

int32_t TZoomForm::FindZoomIndex(int32_t AValue) {
  for (size_t i = 0; i < ZoomSteps.size(); ++i)
    if (ZoomSteps[i] == AValue) return int32_t(i);
  return -1;
}

void TZoomForm::EdZoomChange() {
  const int32_t i = FindZoomIndex(FEdZoom->value());
  // A number between the steps, such as 77, leaves the slider where it was. The blocker keeps the
  // slider from writing back into the box.
  if (i >= 0) {
    const QSignalBlocker block(FTrackBar);
    FTrackBar->setValue(i);
  }
  PreviewZoom();
}

void TZoomForm::TrackBarChange() {
  FEdZoom->setValue(ZoomSteps[size_t(FTrackBar->value())]);
}

void TZoomForm::PreviewZoom() {
  if (FWorksheet) FWorksheet->SetZoomFactor(FEdZoom->value() / 100.0);
}

void TZoomForm::OKButtonClick() {
  if (!FEdZoom->TextValid()) {
    ShowMessage(Format(rsZoomOutOfRange, FEdZoom->minimum(), FEdZoom->maximum()));
    FEdZoom->setFocus();
    FEdZoom->selectAll();
    return;
  }
  // Must be set before accept, which ends in done, where the old zoom would otherwise be restored.
  FOKPressed = true;
  accept();
}

void TZoomForm::done(int AResult) {
  // Cancel, Escape and closing the window all come through here.
  if (FWorksheet && !FOKPressed) FWorksheet->SetZoomFactor(FOldZoom);
  QDialog::done(AResult);
}

}  // namespace celvane
