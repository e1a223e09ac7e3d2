// Screenshots of the AI settings dialogs open over the main window, of the inspector beside a
// workbook in each of its modes, and of the format boxes in the tool bar; prints each dialog's tab
// order. Run under a virtual display so the real platform plug-in paints:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/ci-clang/tests/panels_screenshot /tmp/shots
#include <QAction>
#include <QLineEdit>
#include <QToolBar>
#include <cstdio>

#include "app/dialogs/saisettingsforms.h"
#include "app/multirowtabbar.h"
#include "controls/roDadovediradCtrls.h"
#include "model/roDadovedirad.h"
#include "tests/screenshots/ShotSupport.h"

using namespace celvane;

namespace {

bool TakeShots(shots::TShotWindow& AWindow, const QString& AFolder) {
  bool ok = true;
  TMainForm& form = *AWindow.Form;
  TsWorksheet* sheet = AWindow.Sheet();
  shots::FillInvoices(sheet);
  sheet->WriteFont(sheet->GetCell(2, 3), "DejaVu Serif", 10.5f, {fssBold}, 0x0000FF);
  sheet->WriteBackgroundColor(sheet->GetCell(2, 3), 0xCCFFFF);
  sheet->WriteHyperlinkAt(3, 1, "#Sheet1!D3", "the amount");
  sheet->PageLayout().AddPrintRange(0, 0, 9, 4);
  form.WorkbookSource()->Workbook()->CryptoInfo() = {"aGFzaA==", caSHA512, "c2FsdA==", 100000};
  form.WorkbookSource()->SelectCell(2, 3);
  shots::Settle();

  // The inspector beside the workbook, one shot per tab; the format boxes show the active cell D3.
  form.Action("AcViewInspector")->trigger();
  const char* modes[] = {"workbook", "worksheet", "cellvalues", "cellproperties", "row", "column"};
  for (int i = 0; i < 6; ++i) {
    form.InspectorTabs()->SetCurrentIndex(i);
    shots::Settle();
    ok &= shots::GrabScreen(AFolder + "/inspector_" + modes[i] + ".png");
  }
  // The format tool bar alone, at its own size.
  const QString boxes = AFolder + "/formatboxes.png";
  const bool saved = form.ToolBar("ToolBar1")->grab().save(boxes);
  std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(boxes));
  ok &= saved;

  TPerplexitySettingsForm perplexity(&form);
  TPerplexitySettings s;
  s.APIKey = "pplx-not-a-real-key";
  perplexity.LoadFromSettings(s);
  ok &= shots::ShootDialog(&perplexity, AFolder + "/dialog_perplexity.png", "perplexity");
  perplexity.EdtAPIURL()->setText("http://ai.example.test/chat/completions");
  ok &= shots::ShootDialog(&perplexity, AFolder + "/dialog_perplexity_plainhttp.png",
                           "perplexity (plain http)");

  TAskLocalSettingsForm local(&form);
  local.LoadFromSettings(TAskLocalSettings{});
  ok &= shots::ShootDialog(&local, AFolder + "/dialog_asklocal.png", "ask local");
  local.EdtAPIKey()->setText("local-not-a-real-key");
  local.EdtAPIURL()->setText("http://ai.example.test:11434/api/chat");
  ok &= shots::ShootDialog(&local, AFolder + "/dialog_asklocal_plainhttp.png", "ask local (plain http)");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  return shots::RunShots(argc, argv, "celvane-panel-shots", QRect(40, 40, 1400, 800), TakeShots);
}
