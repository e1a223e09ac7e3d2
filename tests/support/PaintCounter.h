#pragma once
// Counts the paint events a widget gets and the area they cover (tests and the window benchmarks).
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QWidget>
#include <cstdint>

namespace celvane::testing {

class TPaintCounter : public QObject {
 public:
  explicit TPaintCounter(QWidget* AWidget) : QObject(AWidget) { AWidget->installEventFilter(this); }
  int64_t Count = 0;
  int64_t Pixels = 0;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::Paint) {
      ++Count;
      for (const QRect& r : static_cast<QPaintEvent*>(AEvent)->region())
        Pixels += int64_t(r.width()) * r.height();
    }
    return QObject::eventFilter(AWatched, AEvent);
  }
};

}  // namespace celvane::testing
