#pragma once
#include <QApplication>
#include <QCursor>

namespace celvane {

// The hourglass for a scope; pending messages are processed once after it
// appears and once after it goes, so that the cursor is seen.
class TBusyCursor {
 public:
  TBusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  ~TBusyCursor() {
    if (FReleased) return;
    QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  // The normal cursor again at once, without the pass of pending messages: what they would paint
  // now is about to change.
  void Release() {
    if (FReleased) return;
    FReleased = true;
    QApplication::restoreOverrideCursor();
  }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  bool FReleased = false;
};

}  // namespace celvane
