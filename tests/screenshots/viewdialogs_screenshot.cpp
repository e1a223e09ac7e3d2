// Screenshots of the sizing, zoom, protection, CSV, currency and format
// settings dialogs, each open over the main window, with each dialog's tab
// order printed. Run under a virtual display so the real platform plug-in paints:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/asan/tests/viewdialogs_screenshot /tmp/shots
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ai/AIFunctions.h"
#include "app/apikeys.h"
#include "app/sformatsettingsform.h"
#include "app/smain.h"
#include "app/viewdialogs.h"
#include "controls/roDadovediradCtrls.h"
#include "formats/all/SpreadFormats.h"
#include "formula/dozFuncRegistry.h"

using namespace celvane;

namespace {

void PrintTabOrder(QWidget* ADialog, const std::string& AShot) {
  std::printf("%s tab order:", AShot.c_str());
  QWidget* w = ADialog->nextInFocusChain();
  for (int i = 0; i < 80 && w && w != ADialog; ++i, w = w->nextInFocusChain())
    if (w->isVisible() && w->focusPolicy() & Qt::TabFocus) {
      const QString name = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName();
      std::printf(" %s", qPrintable(name));
    }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("screenshots");
  QDir().mkpath(dir);
  RegisterSpreadsheetFormats();
  const std::string work = (std::filesystem::temp_directory_path() / "celvane-viewdialogs-shot").string();
  std::filesystem::create_directories(work);
  int failures = 0;
  {
    TAIFunctions ai;
    ai.RegisterCustomFunctions();
    TMemoryKeyStore keys;
    TMainFormOptions options;
    options.SettingsFileName = work + "/celvane.ini";
    options.KeyStore = &keys;
    options.ShowAboutOnStart = false;
    TMainForm form(ai, options);
    form.ShowMessage = [](const std::string& AMessage) { std::printf("%s\n", AMessage.c_str()); };
    form.ShowError = [](const std::string& AMessage) { std::printf("error: %s\n", AMessage.c_str()); };
    form.BeforeRun();
    form.setGeometry(100, 60, 1200, 760);
    form.show();
    TsWorksheet* sheet = form.WorkbookSource()->Worksheet();
    for (uint32_t r = 0; r < 6; ++r)
      for (uint32_t c = 0; c < 4; ++c) sheet->WriteNumber(r, c, r * 10 + c);
    form.WorkbookSource()->SelectCell(2, 1);

    std::string shot;
    int page = -1;
    const auto take = [&](QDialog& ADialog) {
      if (auto* pages = ADialog.findChild<QTabWidget*>("PageControl"); pages && page >= 0)
        pages->setCurrentIndex(page);
      ADialog.show();
      ADialog.raise();
      for (int i = 0; i < 20; ++i) QApplication::processEvents();
      const QRect frame = form.frameGeometry();
      const QPixmap pixmap = QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(),
                                                                          frame.width(), frame.height());
      const QString name = dir + "/" + QString::fromStdString(shot) + ".png";
      const bool ok = pixmap.save(name);
      failures += ok ? 0 : 1;
      std::printf("%s %s (dialog %dx%d)\n", ok ? "wrote" : "could not write", qPrintable(name),
                  ADialog.width(), ADialog.height());
      PrintTabOrder(&ADialog, shot);
      ADialog.reject();
      return false;
    };
    ConnectViewDialogs(form, take);
    struct TShot {
      const char* Name;
      const char* Action;
      int Page;
    };
    for (const TShot& s :
         {TShot{"rowheight", "AcRowHeight", -1}, TShot{"colwidth", "AcColWidth", -1},
          TShot{"zoom", "AcZoomMore", -1}, TShot{"protection", "AcWorksheetProtection", -1},
          TShot{"csvparams_general", "AcSettingsCSVParams", 0},
          TShot{"csvparams_numbers", "AcSettingsCSVParams", 1},
          TShot{"csvparams_currency", "AcSettingsCSVParams", 2},
          TShot{"csvparams_datetime", "AcSettingsCSVParams", 3},
          TShot{"csvparams_boolean", "AcSettingsCSVParams", 4}, TShot{"currency", "AcSettingsCurrency", -1},
          TShot{"formatsettings_number", "AcSettingsFormatSettings", 0},
          TShot{"formatsettings_currency", "AcSettingsFormatSettings", 1},
          TShot{"formatsettings_datetime", "AcSettingsFormatSettings", 2}}) {
      shot = s.Name;
      page = s.Page;
      form.UpdateActions();
      form.Action(s.Action)->trigger();
    }
    // The names editor, opened from the format settings over the main window.
    TFormatSettingsForm settings(&form);
    settings.SetFormatSettings(DefaultFormatSettings());
    settings.PageControl()->setCurrentIndex(2);
    settings.show();
    shot = "monthnames";
    page = -1;
    settings.LongMonthNames()->RunDialog = take;
    settings.LongMonthNames()->ButtonClick();
  }
  FreeBuiltInExpressionManager();
  std::filesystem::remove_all(work);
  return failures == 0 ? 0 : 1;
}
