// Screenshots of the print preview of a small workbook (the real pages, with
// their header and footer) and of the page setup dialog, each over the main
// window, and the PDF file of the same pages. Run under a virtual display so the real platform plug-in
// paints:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/ci-clang/tests/print_screenshots /tmp/shots
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "app/dialogs/sPageSetupForm.h"
#include "app/smain_dialogs.h"
#include "controls/dozPagePainter.h"
#include "controls/roDadovediradCtrls.h"
#include "model/roDadovedirad.h"
#include "tests/screenshots/ShotSupport.h"

using namespace celvane;

namespace {

bool TakeShots(shots::TShotWindow& AWindow, const QString& AFolder) {
  TMainForm& form = *AWindow.Form;
  TsWorksheet* sheet = AWindow.Sheet();
  shots::FillInvoices(sheet);
  TsPageLayout& layout = sheet->PageLayout();
  layout.SetHeaders(1, "&L&A&C&\"-,Bold\"Invoices&RPrinted &D");
  layout.SetFooters(1, "&CPage &P of &N");
  layout.SetOptions(layout.Options() + TsPrintOptions{poPrintGridLines});
  ConnectPrintDialogs(form);
  shots::Settle();

  bool ok = true;
  TPageSetupForm setup(&form);
  setup.SetPageLayout(layout);
  ok &= shots::ShootDialog(&setup, AFolder + "/print_pagesetup.png", "page setup");

  // The same pages as a PDF file beside the shots, to look at closely.
  const QString pdf = AFolder + "/print_preview.pdf";
  WritePdfFile(pdf.toStdString(), *form.WorkbookSource()->Workbook(),
               WholeWorkbook(*form.WorkbookSource()->Workbook()));
  std::printf("wrote %s\n", qPrintable(pdf));

  // The preview is modal: it is grabbed and closed from the event loop it runs.
  QTimer::singleShot(1500, &form, [&] {
    ok &= shots::GrabScreen(AFolder + "/print_preview.png");
    if (QWidget* preview = QApplication::activeModalWidget()) preview->close();
  });
  form.AcFilePrintPreviewExecute();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  return shots::RunShots(argc, argv, "print-shots", QRect(40, 40, 1200, 850), TakeShots);
}
