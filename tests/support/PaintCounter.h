#pragma once
// Counts the paint events a widget gets (tests and the window benchmarks).
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <cstdint>

namespace celvane::testing {

class TPaintCounter : public QObject {
 public:
  explicit TPaintCounter(QWidget* AWidget) : QObject(AWidget) { AWidget->installEventFilter(this); }
  int64_t Count = 0;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::Paint) ++Count;
    return QObject::eventFilter(AWatched, AEvent);
  }
};

}  // namespace celvane::testing
