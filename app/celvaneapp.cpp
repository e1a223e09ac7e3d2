#include "app/celvaneapp.h"

#include <QMessageBox>

namespace celvane {

TCelvaneApplication::TCelvaneApplication(int& AArgc, char** AArgv) : QApplication(AArgc, AArgv) {
  // No display name: the desktop would add it to the title of every window and box ("Save as — Quorvel
  // Celvane"), and a window's title names the window.
  setApplicationName("Quorvel Celvane");
  ShowException = [](const std::string& AMessage) {
    QMessageBox::critical(activeWindow(), "Quorvel Celvane", QString::fromStdString(AMessage));
  };
}

bool TCelvaneApplication::notify(QObject* AReceiver, QEvent* AEvent) {
  try {
    return QApplication::notify(AReceiver, AEvent);
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException("An unknown error occurred.");
  }
  return false;
}

}  // namespace celvane
