#pragma once
#include <QApplication>
#include <functional>
#include <string>

namespace celvane {

// The program's application object: an exception that reaches the event loop
// is shown in a message box and the program goes on.
class TCelvaneApplication : public QApplication {
 public:
  TCelvaneApplication(int& AArgc, char** AArgv);
  bool notify(QObject* AReceiver, QEvent* AEvent) override;

  // Shows the message of an exception that reached the event loop; a message box unless replaced (tests).
  std::function<void(const std::string& AMessage)> ShowException;
};

}  // namespace celvane
