#pragma once
#include <QApplication>

namespace celvane {

// The program's application object: an exception that reaches the event loop
// is shown in a message box and the program goes on.
class TCelvaneApplication : public QApplication {
 public:
  TCelvaneApplication(int& AArgc, char** AArgv);
  bool notify(QObject* AReceiver, QEvent* AEvent) override;
};

}  // namespace celvane
