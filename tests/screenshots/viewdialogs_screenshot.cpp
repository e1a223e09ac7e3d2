// Screenshots of the sizing, zoom, protection, CSV, currency and format
// settings dialogs and of the names editor, each open over the main window and
// opened by its command, with each dialog's tab order printed. Run under a
// virtual display so the real platform plug-in paints:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/ci-clang/tests/viewdialogs_screenshot /tmp/shots
#include <QAction>
#include <QDialog>
#include <QTabWidget>
#include <string>

#include "app/dialogs/sformatsettingsform.h"
#include "app/smain_dialogs.h"
#include "controls/roDadovediradCtrls.h"
#include "tests/screenshots/ShotSupport.h"

using namespace celvane;

namespace {

bool TakeShots(shots::TShotWindow& AWindow, const QString& AFolder) {
  int failures = 0;
  AWindow.AI.RegisterCustomFunctions();
  TMainForm& form = *AWindow.Form;
  TsWorksheet* sheet = AWindow.Sheet();
  for (uint32_t r = 0; r < 6; ++r)
    for (uint32_t c = 0; c < 4; ++c) sheet->WriteNumber(r, c, r * 10 + c);
  form.WorkbookSource()->SelectCell(2, 1);

  // Each command's dialog is shot instead of run, then cancelled.
  std::string shot;
  int page = -1;
  const auto take = [&](QDialog& ADialog) {
    if (auto* pages = ADialog.findChild<QTabWidget*>("PageControl"); pages && page >= 0)
      pages->setCurrentIndex(page);
    failures += shots::ShootDialog(&ADialog, AFolder + "/" + QString::fromStdString(shot) + ".png", shot,
                                   form.frameGeometry())
                    ? 0
                    : 1;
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
  // The names editor, opened from the format settings over the main AWindow.
  TFormatSettingsForm settings(&form);
  settings.SetFormatSettings(DefaultFormatSettings());
  settings.PageControl()->setCurrentIndex(2);
  settings.show();
  shot = "monthnames";
  page = -1;
  settings.LongMonthNames()->RunDialog = take;
  settings.LongMonthNames()->ButtonClick();
  return failures == 0;
}

}  // namespace

int main(int argc, char** argv) {
  return shots::RunShots(argc, argv, "celvane-viewdialogs-shot", QRect(100, 60, 1200, 760), TakeShots);
}
