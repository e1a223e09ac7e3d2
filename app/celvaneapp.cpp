#include "app/celvaneapp.h"

#include <QMessageBox>

namespace celvane {

TCelvaneApplication::TCelvaneApplication(int& AArgc, char** AArgv) : QApplication(AArgc, AArgv) {
  setApplicationName("Quorvel Celvane");
  setApplicationDisplayName("Quorvel Celvane");
}

bool TCelvaneApplication::notify(QObject* AReceiver, QEvent* AEvent) {
  try {
    return QApplication::notify(AReceiver, AEvent);
  } catch (const std::exception& e) {
    QMessageBox::critical(activeWindow(), "Quorvel Celvane", QString::fromUtf8(e.what()));
  } catch (...) {
    QMessageBox::critical(activeWindow(), "Quorvel Celvane", "An unknown error occurred.");
  }
  return false;
}

}  // namespace celvane
