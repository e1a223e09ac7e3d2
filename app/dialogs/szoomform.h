#pragma once
// The zoom dialog: a percentage typed or picked from the slider's steps,
// previewed on the sheet while the dialog is open and taken back unless OK
// closes it.
#include <QDialog>
#include <QSpinBox>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QDialogButtonBox;
class QLabel;
class QSlider;

namespace celvane {

class TsWorksheet;

// The zoom steps of the slider, in percent.
inline constexpr std::array<int32_t, 27> ZoomSteps{10,  20,  30,  40,  50,  60,  65,  70,  75,
                                                   80,  85,  90,  95,  100, 105, 110, 115, 120,
                                                   130, 140, 150, 160, 180, 200, 250, 300, 400};

// A spin box that lets an out-of-range number be typed, so that it can be refused with a message
// instead of being cut to the range without a word.
class TZoomSpinBox : public QSpinBox {
 public:
  explicit TZoomSpinBox(QWidget* AParent = nullptr) : QSpinBox(AParent) {}
  // True when the text is a whole number inside the range.
  bool TextValid() const;

 protected:
  QValidator::State validate(QString& AInput, int& APos) const override;
  void focusOutEvent(QFocusEvent* AEvent) override;
};

class TZoomForm : public QDialog {
 public:
  explicit TZoomForm(QWidget* AParent = nullptr);

  void SetWorksheet(TsWorksheet* AWorksheet);
  int32_t GetZoom() const;
  void SetZoom(int32_t AValue);
  void PreviewZoom();
  // The position of AValue among the steps; -1 when it is none of them.
  static int32_t FindZoomIndex(int32_t AValue);
  void OKButtonClick();

  QSlider* TrackBar() const { return FTrackBar; }
  TZoomSpinBox* EdZoom() const { return FEdZoom; }
  QDialogButtonBox* ButtonPanel() const { return FButtons; }

  // The refusal of a typed zoom out of range; a message box unless replaced (tests).
  std::function<void(const std::string& AMessage)> ShowMessage;

  void done(int AResult) override;

 private:
  void EdZoomChange();
  void TrackBarChange();

  TsWorksheet* FWorksheet = nullptr;
  double FOldZoom = 1.0;
  bool FOKPressed = false;
  QSlider* FTrackBar = nullptr;
  TZoomSpinBox* FEdZoom = nullptr;
  QDialogButtonBox* FButtons = nullptr;
};

}  // namespace celvane
