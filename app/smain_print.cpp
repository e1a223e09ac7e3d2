// The window's printing commands: page setup, print, print preview and the PDF file.
#include <QApplication>
#include <QPrinter>
#include <QProgressDialog>
#include <QStatusBar>
#include <filesystem>

#include "app/printjob.h"
#include "app/printprogress.h"
#include "app/printstrings.h"
#include "app/smain.h"
#include "controls/roDadovediradCtrls.h"
#include "model/roDadovedirad.h"
#include "runtime/CounterScope.h"
#include "runtime/DateTime.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// Jobs of more pages show how far the preview has come.
constexpr uint32_t kPreviewProgressPages = 20;

// The title from the metadata wins; without one the file name is used without its folder, so
// "/data/plan.xlsx" gives "plan.xlsx". With neither, the name is empty.
QString DocumentName(const TsWorkbook& ABook) {
  if (!ABook.MetaData().Title().empty()) return QString::fromStdString(ABook.MetaData().Title());
  return QString::fromStdString(std::filesystem::path(ABook.FileName()).filename().string());
}

// Shared by print and preview so that both start from the same settings. ASheet may be null; the
// copy count is then left alone.
void PreparePrinter(QPrinter& APrinter, const TsWorkbook& ABook, const TsWorksheet* ASheet) {
  APrinter.setDocName(DocumentName(ABook));
  APrinter.setCreator("Quorvel Celvane");
  // The pages place everything from the paper's corner; the margins are the sheet's.
  APrinter.setFullPage(true);
  // The count comes from the current sheet even when the whole workbook is printed. A stored 0 is
  // raised to 1.
  if (ASheet) APrinter.setCopyCount(std::max(1, ASheet->PageLayout().Copies()));
}

}  // namespace

// The dialog works on a copy of the layout, so cancelling it leaves the sheet as it was; only
// ChangePageLayout at the end applies the result.
void TMainForm::AcFilePageSetupExecute() {
  TsWorksheet* sheet = FWorkbookSource->Worksheet();
  if (!sheet || !Dialogs.PageSetup) return;
  TsPageLayout layout(sheet);
  layout.Assign(sheet->PageLayout());
  if (!Dialogs.PageSetup(sheet, layout)) return;
  ChangePageLayout(*sheet, layout);
}

void TMainForm::AcFilePrintExecute() {
  TsWorkbook* book = FWorkbookSource->Workbook();
  TsWorksheet* sheet = FWorkbookSource->Worksheet();
  if (!book || !Dialogs.Print) return;
  QPrinter printer(QPrinter::HighResolution);
  PreparePrinter(printer, *book, sheet);
  TPrintChoice choice;
  // The dialog needs a page count before the user has chosen anything, so it is told that of the
  // whole workbook. This painter is discarded; PrintPages lays out the actual choice anew.
  choice.PageCount = TsPagePainter(WholeWorkbook(*book), Now()).PageCount();
  if (!Dialogs.Print(printer, choice)) return;
  PrintPages(printer, choice);
}

// Needs a workbook, which AcFilePrintExecute has checked before calling.
void TMainForm::PrintPages(QPrinter& APrinter, const TPrintChoice& AChoice) {
  TsWorkbook* book = FWorkbookSource->Workbook();
  const TsPagePainter pages(SelectionFor(AChoice, *book, FWorkbookSource->Worksheet()), Now());
  // A printer that cannot make copies itself gets each page as often as asked.
  const int32_t copies = APrinter.supportsMultipleCopies() ? 1 : APrinter.copyCount();
  // With 3 copies asked for, a printer that makes them itself is passed 1 here and another 3, so
  // the number is not applied twice. An empty list ends the job before any painting starts.
  const std::vector<uint32_t> order =
      JobPagesFor(AChoice, pages.PageCount(), copies, APrinter.collateCopies());
  if (order.empty()) {
    ShowMessage(rsNothingToPrint);
    return;
  }
  TStatusProgress progress(*this, QString::fromStdString(rsPrintingPages));
  // Declared after progress and so destroyed before it, which matters because it holds that
  // object's address.
  const TValueScope<TStatusProgress*> busy(FPrintProgress, &progress);
  const TsPrintResult result = PaintPagesTo(APrinter, pages, order, progress.Callback(), [&APrinter] {
    // What was painted so far is not sent.
    APrinter.abort();
  });
  if (result == prFailed) ShowError(rsPrinterNotStarted);
  // The notice disappears after 5000 milliseconds. A result other than these two gives no message.
  if (result == prCancelled) statusBar()->showMessage(QString::fromStdString(rsPrintingCancelled), 5000);
}

void TMainForm::AcFilePrintPreviewExecute() {
  TsWorkbook* book = FWorkbookSource->Workbook();
  if (!book || !Dialogs.PrintPreview) return;
  QPrinter printer(QPrinter::HighResolution);
  PreparePrinter(printer, *book, FWorkbookSource->Worksheet());
  // What the preview shows is what its print button prints, and what the PDF file holds: every sheet.
  const TsPagePainter pages(WholeWorkbook(*book), Now());
  // The callback refers to the local pages, so it may be called only while PrintPreview is still
  // running.
  Dialogs.PrintPreview(printer, [&pages](QPrinter* APrinter) {
    // The preview is modal, so its progress and its button stand in a box over it.
    QProgressDialog box(QString::fromStdString(rsPrintingPages), "Cancel", 0,
                        static_cast<int>(std::min<uint32_t>(pages.PageCount(), INT32_MAX)),
                        QApplication::activeWindow());
    box.setWindowModality(Qt::WindowModal);
    // With 21 pages or more the box appears at once; up to 20 the delay is about 24 days, so in
    // practice it never does.
    box.setMinimumDuration(pages.PageCount() > kPreviewProgressPages ? 0 : INT32_MAX);
    PaintPagesTo(*APrinter, pages, AllPages(pages), [&box](uint32_t ADone, uint32_t) {
      // For a modal box setValue also handles waiting events, which is how a click on Cancel gets
      // noticed between pages. The return value false then asks for the painting to stop.
      box.setValue(static_cast<int>(std::min<uint32_t>(ADone, INT32_MAX)));
      return !box.wasCanceled();
    });
  });
}

void TMainForm::AcFileExportPdfExecute() {
  const std::filesystem::path source(FWorkbookSource->FileName());
  TSaveAsPreset preset;
  preset.Folder = source.parent_path().string();
  // "/data/plan.xlsx" suggests the folder "/data" and the name "plan.pdf"; a workbook without a
  // file name gets "workbook.pdf".
  preset.Name = source.empty() ? std::string("workbook.pdf") : source.stem().string() + ".pdf";
  preset.FilterIndex = 0;
  TFileDialogFilter filter;
  filter.NameFilters = {rsPdfFilter};
  TFileChoice choice;
  if (ChooseFileName(fdkExportPdf, filter, preset, choice)) AcFileExportPdfAccept(choice.FileName);
}

void TMainForm::AcFileExportPdfAccept(const std::string& AFileName) {
  TsWorkbook* book = FWorkbookSource->Workbook();
  if (!book) return;
  std::filesystem::path name(AFileName);
  // The ending is appended and does not replace another one: "report.v2" becomes "report.v2.pdf".
  if (name.extension() != ".pdf" && name.extension() != ".PDF") name += ".pdf";
  // Makes the path complete and resolves its dots, so the message below names the full place:
  // "out/../plan.pdf" in "/data" gives "/data/plan.pdf".
  const std::string target = std::filesystem::absolute(name).lexically_normal().string();
  bool written = false;
  {
    // The inner block ends the progress display before the result is shown, which is why written
    // is declared outside it.
    TStatusProgress progress(*this, QString::fromStdString(rsExportingPdf));
    const TValueScope<TStatusProgress*> busy(FPrintProgress, &progress);
    written = WritePdfFile(target, *book, WholeWorkbook(*book), progress.Callback());
  }
  if (written)
    ShowMessage(Format(rsPdfExported, target));
  else
    statusBar()->showMessage(QString::fromStdString(rsPdfExportCancelled), 5000);
}

}  // namespace celvane
