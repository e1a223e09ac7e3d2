// Screenshots of the AI settings dialogs open over the main window, of the inspector beside a
// workbook in each of its modes, and of the format boxes in the tool bar; prints each dialog's tab
// order. Run under a virtual display so the real platform plug-in paints:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/asan/tests/panels_screenshot /tmp/shots
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <cstdio>
#include <filesystem>

#include "ai/AIFunctions.h"
#include "app/apikeys.h"
#include "app/saisettingsforms.h"
#include "app/smain.h"
#include "controls/cellcombobox.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"
#include "formats/all/SpreadFormats.h"
#include "model/roDadovedirad.h"

using namespace celvane;

namespace {

void Settle() {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 300) QApplication::processEvents();
}

bool Grab(const QString& AFile) {
  const bool ok = QGuiApplication::primaryScreen()->grabWindow(0).save(AFile);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", AFile.toLocal8Bit().constData());
  return ok;
}

void PrintTabOrder(QWidget* ADialog, const char* AShot) {
  std::printf("%s tab order:", AShot);
  QWidget* w = ADialog->nextInFocusChain();
  for (int i = 0; i < 80 && w && w != ADialog; ++i, w = w->nextInFocusChain())
    if (w->isVisible() && w->focusPolicy() & Qt::TabFocus) {
      const QString name = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName();
      std::printf(" %s", qPrintable(name));
    }
  std::printf("\n");
}

bool Shoot(QDialog* ADialog, const QString& AFile, const char* AShot) {
  ADialog->show();
  ADialog->raise();
  ADialog->activateWindow();
  Settle();
  PrintTabOrder(ADialog, AShot);
  const bool ok = Grab(AFile);
  ADialog->hide();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("screenshots");
  QDir().mkpath(dir);
  RegisterSpreadsheetFormats();
  const std::string work = (std::filesystem::temp_directory_path() / "celvane-panel-shots").string();
  std::filesystem::create_directories(work);

  bool ok = true;
  {
    TAIFunctions ai;
    TMemoryKeyStore keys;
    TMainFormOptions options;
    options.SettingsFileName = work + "/celvane.ini";
    options.KeyStore = &keys;
    options.ShowAboutOnStart = false;
    TMainForm form(ai, options);
    form.ShowMessage = [](const std::string& AMessage) { std::printf("%s\n", AMessage.c_str()); };
    form.ShowError = [](const std::string& AMessage) { std::printf("error: %s\n", AMessage.c_str()); };
    form.BeforeRun();
    form.resize(1400, 800);
    form.move(40, 40);
    form.show();
    TsWorksheet* sheet = form.WorkbookSource()->Worksheet();
    const char* names[] = {"Invoice", "Customer", "Amount", "Due"};
    for (uint32_t c = 0; c < 4; ++c) sheet->WriteTextAt(0, c + 1, names[c]);
    for (uint32_t r = 1; r < 10; ++r) {
      sheet->WriteTextAt(r, 1, "INV-" + std::to_string(100 + r));
      sheet->WriteTextAt(r, 2, r % 2 ? "Brenlow" : "Astrid");
      sheet->WriteNumber(r, 3, 125.5 * r);
    }
    sheet->WriteFont(sheet->GetCell(2, 3), "DejaVu Serif", 10.5f, {fssBold}, 0x0000FF);
    sheet->WriteBackgroundColor(sheet->GetCell(2, 3), 0xCCFFFF);
    sheet->WriteHyperlinkAt(3, 1, "#Sheet1!D3", "the amount");
    sheet->PageLayout().AddPrintRange(0, 0, 9, 4);
    form.WorkbookSource()->Workbook()->CryptoInfo() = {"aGFzaA==", caSHA512, "c2FsdA==", 100000};
    form.WorkbookSource()->SelectCell(2, 3);
    Settle();

    // The inspector beside the workbook, one shot per tab; the format boxes show the active cell D3.
    form.Action("AcViewInspector")->trigger();
    const char* modes[] = {"workbook", "worksheet", "cellvalues", "cellproperties", "row", "column"};
    for (int i = 0; i < 6; ++i) {
      form.InspectorTabs()->setCurrentIndex(i);
      Settle();
      ok &= Grab(dir + "/inspector_" + modes[i] + ".png");
    }

    TPerplexitySettingsForm perplexity(&form);
    TPerplexitySettings s;
    s.APIKey = "pplx-not-a-real-key";
    perplexity.LoadFromSettings(s);
    ok &= Shoot(&perplexity, dir + "/dialog_perplexity.png", "perplexity");
    perplexity.EdtAPIURL()->setText("http://ai.example.test/chat/completions");
    ok &= Shoot(&perplexity, dir + "/dialog_perplexity_plainhttp.png", "perplexity (plain http)");

    TAskLocalSettingsForm local(&form);
    local.LoadFromSettings(TAskLocalSettings{});
    ok &= Shoot(&local, dir + "/dialog_asklocal.png", "ask local");
    local.EdtAPIKey()->setText("local-not-a-real-key");
    local.EdtAPIURL()->setText("http://ai.example.test:11434/api/chat");
    ok &= Shoot(&local, dir + "/dialog_asklocal_plainhttp.png", "ask local (plain http)");
  }
  FinalizeFormatRegistry();
  return ok ? 0 : 1;
}
