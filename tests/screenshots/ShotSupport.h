#pragma once
// What the screenshot programs share: a main window on a scratch settings
// file that prints its messages, a small invoice table, waiting for the
// display, grabbing it, and the order in which the Tab key walks a dialog.
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "ai/AIFunctions.h"
#include "app/settings/apikeys.h"
#include "app/smain.h"

class QDialog;
class QWidget;

namespace celvane {

class TsWorksheet;

namespace shots {

// The folder the shots go to: the program's first argument, else "screenshots".
QString ShotFolder(int argc, char** argv);

// The main window, shown at AGeometry, with its settings in the scratch folder AName below the temp folder
// (removed afterwards).
struct TShotWindow {
  TShotWindow(const std::string& AName, const QRect& AGeometry);
  ~TShotWindow();
  TsWorksheet* Sheet() const;

  std::string Work;
  TAIFunctions AI;
  TMemoryKeyStore Keys;
  std::unique_ptr<TMainForm> Form;
};

// A screenshot program's whole run: the application, the formats, the window (see TShotWindow), AShots
// with it and the folder the shots go to, and the registries freed at the end; 0 when AShots succeeded.
int RunShots(int argc, char** argv, const std::string& AName, const QRect& AGeometry,
             const std::function<bool(TShotWindow& AWindow, const QString& AFolder)>& AShots);

// "Invoice", "Customer", "Amount" and "Due" over B1:E10: invoice numbers, two customers, amounts and due
// dates.
void FillInvoices(TsWorksheet* ASheet);

// Runs the event loop for AMilliseconds, so that the display has caught up.
void Settle(int AMilliseconds = 300);
// Saves the screen, or its part AArea, to AFile and says so.
bool GrabScreen(const QString& AFile, const QRect& AArea = QRect());
// Prints the controls that the Tab key visits in ADialog, from the focused one round to it again.
void PrintTabOrder(QWidget* ADialog, const std::string& AShot);
// Shows ADialog over the window, grabs the screen (or AArea), prints the dialog's tab order and hides it.
bool ShootDialog(QDialog* ADialog, const QString& AFile, const std::string& AShot,
                 const QRect& AArea = QRect());

}  // namespace shots
}  // namespace celvane
