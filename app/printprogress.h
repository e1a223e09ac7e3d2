#pragma once
// The progress of long printing work in the window's status bar, with a
// button that stops it. While it runs the rest of the window takes no input,
// so that nothing changes the workbook the pages are painted from.
#include <QPointer>
#include <QString>
#include <vector>

#include "controls/dozPagePainter.h"

class QLabel;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QWidget;

namespace celvane {

class TStatusProgress {
 public:
  TStatusProgress(QMainWindow& AWindow, const QString& AText);
  ~TStatusProgress();
  TStatusProgress(const TStatusProgress&) = delete;
  TStatusProgress& operator=(const TStatusProgress&) = delete;

  // Shows ADone of ATotal and lets the button be clicked; false once it was.
  bool Step(uint32_t ADone, uint32_t ATotal);
  TsPrintProgress Callback() {
    return [this](uint32_t ADone, uint32_t ATotal) { return Step(ADone, ATotal); };
  }
  void Cancel() { FCancelled = true; }
  bool Cancelled() const { return FCancelled; }
  QPushButton* CancelButton() const { return FCancel; }

 private:
  QLabel* FLabel = nullptr;
  QProgressBar* FBar = nullptr;
  QPushButton* FCancel = nullptr;
  std::vector<QPointer<QWidget>> FDisabled;
  bool FCancelled = false;
};

}  // namespace celvane
