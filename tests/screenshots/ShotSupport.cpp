#include "tests/screenshots/ShotSupport.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "controls/roDadovediradCtrls.h"
#include "formats/all/SpreadFormats.h"
#include "formula/dozFuncRegistry.h"
#include "model/dozReaderWriter.h"
#include "model/roDadovedirad.h"

namespace celvane::shots {

QString ShotFolder(int argc, char** argv) {
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("screenshots");
  QDir().mkpath(dir);
  return dir;
}

TShotWindow::TShotWindow(const std::string& AName, const QRect& AGeometry)
    : Work((std::filesystem::temp_directory_path() / AName).string()) {
  std::filesystem::create_directories(Work);
  TMainFormOptions options;
  options.SettingsFileName = Work + "/celvane.ini";
  options.KeyStore = &Keys;
  options.ShowAboutOnStart = false;
  Form = std::make_unique<TMainForm>(AI, options);
  Form->ShowMessage = [](const std::string& AMessage) { std::printf("%s\n", AMessage.c_str()); };
  Form->ShowError = [](const std::string& AMessage) { std::printf("error: %s\n", AMessage.c_str()); };
  Form->BeforeRun();
  Form->setGeometry(AGeometry);
  Form->show();
}

TShotWindow::~TShotWindow() {
  Form.reset();
  std::error_code ignored;
  std::filesystem::remove_all(Work, ignored);
}

TsWorksheet* TShotWindow::Sheet() const {
  return Form->WorkbookSource()->Worksheet();
}

int RunShots(int argc, char** argv, const std::string& AName, const QRect& AGeometry,
             const std::function<bool(TShotWindow& AWindow, const QString& AFolder)>& AShots) {
  QApplication app(argc, argv);
  const QString dir = ShotFolder(argc, argv);
  RegisterSpreadsheetFormats();
  bool ok = false;
  {
    TShotWindow window(AName, AGeometry);
    ok = AShots(window, dir);
  }
  FreeBuiltInExpressionManager();
  FinalizeFormatRegistry();
  return ok ? 0 : 1;
}

void FillInvoices(TsWorksheet* ASheet) {
  const char* names[] = {"Invoice", "Customer", "Amount", "Due"};
  for (uint32_t c = 0; c < 4; ++c) ASheet->WriteTextAt(0, c + 1, names[c]);
  for (uint32_t r = 1; r < 10; ++r) {
    ASheet->WriteTextAt(r, 1, "INV-" + std::to_string(100 + r));
    ASheet->WriteTextAt(r, 2, r % 2 ? "Brenlow" : "Astrid");
    ASheet->WriteNumber(r, 3, 125.5 * r);
    ASheet->WriteDateTime(r, 4, 46000 + 7 * r);
  }
}

void Settle(int AMilliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < AMilliseconds) QApplication::processEvents();
}

bool GrabScreen(const QString& AFile, const QRect& AArea) {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QPixmap pixmap = AArea.isNull()
                             ? screen->grabWindow(0)
                             : screen->grabWindow(0, AArea.x(), AArea.y(), AArea.width(), AArea.height());
  const bool ok = pixmap.save(AFile);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(AFile));
  return ok;
}

namespace {

// The control a focused widget belongs to: the first named one up from it (a combo box for its line edit,
// a grid for its cell editor), else the widget itself; and what to call it: its name, else a button's
// caption, else its class.
std::pair<QWidget*, QString> FocusOwner(QWidget* AWidget, QWidget* ADialog) {
  // The line edit of an editable combo box or a spin box stands for the box.
  if (QWidget* parent = AWidget->parentWidget();
      qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent))
    AWidget = parent;
  for (QWidget* w = AWidget; w && w != ADialog; w = w->parentWidget())
    if (const QString name = w->objectName(); !name.isEmpty() && !name.startsWith("qt_")) return {w, name};
  if (auto* button = qobject_cast<QAbstractButton*>(AWidget); button && !button->text().isEmpty())
    return {AWidget, "\"" + button->text().remove('&') + "\""};
  return {AWidget, AWidget->metaObject()->className()};
}

}  // namespace

void PrintTabOrder(QWidget* ADialog, const std::string& AShot) {
  std::printf("%s tab order:", AShot.c_str());
  // The dialog's own focus widget: a window shown again may not be the active one yet.
  QWidget* first = ADialog->focusWidget();
  if (!first) {
    std::printf(" (nothing focused)\n");
    return;
  }
  QWidget* w = first;
  QWidget* last = nullptr;
  int repeats = 0;
  for (int i = 0; i < 80; ++i) {
    const auto [owner, name] = FocusOwner(w, ADialog);
    // A grid's cell editors follow each other under one name.
    if (owner != last) {
      std::printf(" %s", qPrintable(name));
      last = owner;
      repeats = 0;
    } else if (++repeats > 20) {
      std::printf(" (Tab stays within it)");
      break;
    }
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(w, &tab);
    QWidget* next = ADialog->focusWidget();
    if (!next || next == first) break;
    w = next;
  }
  std::printf("\n");
}

bool ShootDialog(QDialog* ADialog, const QString& AFile, const std::string& AShot, const QRect& AArea) {
  ADialog->show();
  ADialog->raise();
  ADialog->activateWindow();
  Settle();
  const bool ok = GrabScreen(AFile, AArea);
  // After the grab: a control that takes the focus may change what the dialog shows.
  PrintTabOrder(ADialog, AShot);
  ADialog->hide();
  return ok;
}

}  // namespace celvane::shots
