// Screenshots of the sort, search (both tabs), hyperlink and number-format dialogs, each open over
// the main window with a small workbook. Run under a virtual display so the real platform plug-in
// paints:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/asan/tests/dialog_screenshots /tmp/shots
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "ai/AIFunctions.h"
#include "app/apikeys.h"
#include "app/sHyperlinkForm.h"
#include "app/sNumFormatForm.h"
#include "app/sSearchForm.h"
#include "app/sSortParamsForm.h"
#include "app/smain.h"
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

bool Shoot(QWidget* ADialog, const QString& AFile) {
  ADialog->show();
  ADialog->raise();
  ADialog->activateWindow();
  Settle();
  const bool ok = QGuiApplication::primaryScreen()->grabWindow(0).save(AFile);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", AFile.toLocal8Bit().constData());
  ADialog->hide();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("screenshots");
  QDir().mkpath(dir);
  RegisterSpreadsheetFormats();
  const std::string work = (std::filesystem::temp_directory_path() / "celvane-dialog-shots").string();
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
    form.resize(1200, 700);
    form.move(40, 40);
    form.show();
    TsWorksheet* sheet = form.WorkbookSource()->Worksheet();
    const char* names[] = {"Invoice", "Customer", "Amount", "Due"};
    for (uint32_t c = 0; c < 4; ++c) sheet->WriteTextAt(0, c + 1, names[c]);
    for (uint32_t r = 1; r < 10; ++r) {
      sheet->WriteTextAt(r, 1, "INV-" + std::to_string(100 + r));
      sheet->WriteTextAt(r, 2, r % 2 ? "Brenlow" : "Astrid");
      sheet->WriteNumber(r, 3, 125.5 * r);
      sheet->WriteNumber(r, 4, 46000 + r);
    }
    form.WorkbookSource()->Workbook()->AddWorksheet("Data");
    form.WorkbookSource()->SelectWorksheet(sheet);
    form.WorksheetGrid()->MoveTo(4, 10);
    form.WorksheetGrid()->MoveTo(2, 2, true);
    Settle();

    TSortParamsForm sort(&form);
    sort.SetWorksheetGrid(form.WorksheetGrid());
    sort.BtnAddClick();
    sort.SetKey(2, "Column D");
    sort.SetChecked(2, TSortParamsForm::gcDescending, true);
    ok &= Shoot(&sort, dir + "/dialog_sort.png");

    TSearchForm search(&form);
    search.SetSearchParams({"Brenlow", {soStartAtBeginningEnd}, swWorksheet});
    search.Execute(form.WorkbookSource()->Workbook());
    ok &= Shoot(&search, dir + "/dialog_search.png");
    search.SetTabIndex(TSearchForm::tabReplace);
    search.SetReplaceParams({"Brenlow Ltd", {roReplaceAll, roConfirmReplacement}});
    ok &= Shoot(&search, dir + "/dialog_replace.png");

    THyperlinkForm link(&form);
    link.setWindowTitle("New hyperlink for cell B2");
    link.SetHyperlink(sheet, {1, 1, "#Data!C7", "Totals of the year"});
    ok &= Shoot(&link, dir + "/dialog_hyperlink.png");
    link.SetHyperlink(sheet, {1, 1, "https://www.example.com/reports/2026.html#summary", "The report"});
    ok &= Shoot(&link, dir + "/dialog_hyperlink_internet.png");

    TNumFormatForm number(&form);
    number.SetData("#,##0.00", form.WorkbookSource()->Workbook(), TVariant(-1234.5));
    number.SetNegativeRed(true);
    ok &= Shoot(&number, dir + "/dialog_numformat.png");
    number.LbCategoryClick(nfcCurrency);
    number.LbFormatClick(5);
    ok &= Shoot(&number, dir + "/dialog_numformat_currency.png");
  }
  FinalizeFormatRegistry();
  return ok ? 0 : 1;
}
