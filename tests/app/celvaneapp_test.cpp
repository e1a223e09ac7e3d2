/*
 * Checks that an exception thrown by an event handler while posted events are processed reaches
 * the application's ShowException hook, and that the events queued behind it are still delivered.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/celvaneapp.h"

namespace celvane {
namespace {

class TThrowingObject : public QObject {
 public:
  bool event(QEvent* AEvent) override {
    if (AEvent->type() == QEvent::User) throw std::runtime_error("Broken command");
    return QObject::event(AEvent);
  }
};

TEST(Application, AnExceptionReachingTheEventLoopIsShownAndTheLoopGoesOn) {
  auto* app = dynamic_cast<TCelvaneApplication*>(QCoreApplication::instance());
  ASSERT_NE(nullptr, app);
  std::vector<std::string> shown;
  const auto saved = app->ShowException;
  app->ShowException = [&](const std::string& AMessage) { shown.push_back(AMessage); };
  TThrowingObject object;
  QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
  // This event waits behind the first, so its message is recorded only if the loop goes on after
  // the first throw.
  QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  // The replacement holds a reference to the local vector, so the saved hook goes back before the
  // test returns.
  app->ShowException = saved;
  EXPECT_EQ((std::vector<std::string>{"Broken command", "Broken command"}), shown);
}

}  // namespace
}  // namespace celvane
