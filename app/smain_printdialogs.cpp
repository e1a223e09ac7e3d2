// The dialogs of the printing commands: the page setup, the system's print
// dialog with a page of what to print, and the print preview.
#include <QGroupBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/dialogs/sPageSetupForm.h"
#include "app/printjob.h"
#include "app/smain.h"
#include "app/smain_dialogs.h"

namespace celvane {

namespace {

// The page of the print dialog that chooses between the active sheet and the
// whole workbook; the dialog's own range chooses the selection or some pages.
class TPrintWhatPage : public QWidget {
 public:
  explicit TPrintWhatPage(QWidget* AParent) : QWidget(AParent) {
    setObjectName("PrintWhatPage");
    setWindowTitle("Workbook");
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox("Print", this);
    auto* boxLayout = new QVBoxLayout(box);
    FActiveSheet = new QRadioButton("Active sheet", box);
    FActiveSheet->setObjectName("RbActiveSheet");
    FWorkbook = new QRadioButton("Entire workbook", box);
    FWorkbook->setObjectName("RbEntireWorkbook");
    // Radio buttons that share a parent exclude each other, so checking this one is enough for a
    // definite start, and Workbook() needs to read only the other.
    FActiveSheet->setChecked(true);
    boxLayout->addWidget(FActiveSheet);
    boxLayout->addWidget(FWorkbook);
    layout->addWidget(box);
    layout->addStretch();
  }
  bool Workbook() const { return FWorkbook->isChecked(); }

 private:
  QRadioButton* FActiveSheet;
  QRadioButton* FWorkbook;
};

}  // namespace

// Fills the window's dialog hooks with lambdas that hold AForm by reference and ARun by copy, so
// the form must outlive the hooks. Each dialog lives on the stack of its hook and is gone when the
// hook returns.
void ConnectPrintDialogs(TMainForm& AForm, TModalRunner ARun) {
  TMainDialogs& d = AForm.Dialogs;
  d.PageSetup = [&AForm, ARun](TsWorksheet*, TsPageLayout& ALayout) {
    TPageSetupForm form(&AForm);
    form.ShowError = [&AForm](const std::string& AMessage) { AForm.ShowError(AMessage); };
    form.SetPageLayout(ALayout);
    // A cancelled form returns before GetPageLayout, so the entries are read back into ALayout
    // only after acceptance.
    if (!ARun(form)) return false;
    std::string error;
    return form.GetPageLayout(ALayout, error);
  };
  d.Print = [&AForm](QPrinter& APrinter, TPrintChoice& AChoice) {
    QPrintDialog dialog(&APrinter, &AForm);
    dialog.setOptions(QAbstractPrintDialog::PrintSelection | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize);
    // A count of 0 leaves the dialog's page limits alone. The count is unsigned and setMinMax
    // takes int, so it is capped first; 3000000000 would otherwise turn negative.
    if (AChoice.PageCount > 0)
      dialog.setMinMax(1, static_cast<int>(std::min<uint32_t>(AChoice.PageCount, INT32_MAX)));
    // The dialog is its parent, so the page can still be read after exec() returns and goes
    // together with the dialog.
    auto* what = new TPrintWhatPage(&dialog);
    dialog.setOptionTabs({what});
    if (dialog.exec() != QDialog::Accepted) return false;
    // The dialog's Selection range wins over the radio buttons: with Selection and "Entire
    // workbook" both chosen, the result is pwSelection. For any other range the buttons decide.
    AChoice.What = dialog.printRange() == QAbstractPrintDialog::Selection ? TPrintChoice::pwSelection
                   : what->Workbook()                                     ? TPrintChoice::pwWorkbook
                                                                          : TPrintChoice::pwActiveSheet;
    // Without a page range, FromPage and ToPage keep what the caller put there. Negative numbers
    // become 0 before the cast, since -1 would wrap to 4294967295.
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
      AChoice.FromPage = static_cast<uint32_t>(std::max(dialog.fromPage(), 0));
      AChoice.ToPage = static_cast<uint32_t>(std::max(dialog.toPage(), 0));
    }
    return true;
  };
  d.PrintPreview = [&AForm](QPrinter& APrinter, const std::function<void(QPrinter*)>& APaint) {
    QPrintPreviewDialog dialog(&APrinter, &AForm);
    dialog.setObjectName("PrintPreview");
    dialog.setWindowTitle("Print preview");
    // The preview emits this each time it needs its pages, so APaint can run several times within
    // one exec() and must draw the whole job every time.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, APaint);
    dialog.resize(AForm.size() * 9 / 10);
    dialog.exec();
  };
}

}  // namespace celvane
