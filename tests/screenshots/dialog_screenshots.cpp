// Screenshots of the sort, search (both tabs), hyperlink and number-format dialogs, each open over
// the main window with a small workbook; prints each dialog's tab order. Run under a virtual display
// so the real platform plug-in paints:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/ci-clang/tests/dialog_screenshots /tmp/shots

#include "app/dialogs/sHyperlinkForm.h"
#include "app/dialogs/sNumFormatForm.h"
#include "app/dialogs/sSearchForm.h"
#include "app/dialogs/sSortParamsForm.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"
#include "model/roDadovedirad.h"
#include "tests/screenshots/ShotSupport.h"

using namespace celvane;

namespace {

// RunShots calls this once the window is up and turns its result into the exit code. The &= keeps
// going after a failed grab, so one bad picture does not stop the later ones.
bool TakeShots(shots::TShotWindow& AWindow, const QString& AFolder) {
  bool ok = true;
  TMainForm& form = *AWindow.Form;
  TsWorksheet* sheet = AWindow.Sheet();
  shots::FillInvoices(sheet);
  // Gives the link "#Data!C7" further down a sheet to point at; the invoices are then selected
  // again for the grid.
  form.WorkbookSource()->Workbook()->AddWorksheet("Data");
  form.WorkbookSource()->SelectWorksheet(sheet);
  // The cursor is placed before the sort dialog is handed this grid, and Settle lets the window
  // paint it before the first grab.
  form.WorksheetGrid()->MoveTo(4, 10);
  form.WorksheetGrid()->MoveTo(2, 2, true);
  shots::Settle();

  TSortParamsForm sort(&form);
  sort.SetWorksheetGrid(form.WorksheetGrid());
  sort.BtnAddClick();
  sort.SetKey(2, "Column D");
  sort.SetChecked(2, TSortParamsForm::gcDescending, true);
  ok &= shots::ShootDialog(&sort, AFolder + "/dialog_sort.png", "sort");

  TSearchForm search(&form);
  search.SetSearchParams({"Brenlow", {soStartAtBeginningEnd}, swWorksheet});
  search.Execute(form.WorkbookSource()->Workbook());
  ok &= shots::ShootDialog(&search, AFolder + "/dialog_search.png", "search");
  // The same form serves both tabs: ShootDialog hid it after the search shot and shows it again
  // for this one.
  search.SetTabIndex(TSearchForm::tabReplace);
  search.SetReplaceParams({"Brenlow Ltd", {roReplaceAll, roConfirmReplacement}});
  ok &= shots::ShootDialog(&search, AFolder + "/dialog_replace.png", "replace");

  THyperlinkForm link(&form);
  link.setWindowTitle("New hyperlink for cell B2");
  // Row 1, column 1 count from zero and so mean B2, as in the title. The second call keeps the
  // cell and swaps the internal target for a web address.
  link.SetHyperlink(sheet, {1, 1, "#Data!C7", "Totals of the year"});
  ok &= shots::ShootDialog(&link, AFolder + "/dialog_hyperlink.png", "hyperlink");
  link.SetHyperlink(sheet, {1, 1, "https://www.example.com/reports/2026.html#summary", "The report"});
  ok &= shots::ShootDialog(&link, AFolder + "/dialog_hyperlink_internet.png", "hyperlink (internet)");

  TNumFormatForm number(&form);
  // A negative sample, so that the red set on the next line has something to act on.
  number.SetData("#,##0.00", form.WorkbookSource()->Workbook(), TVariant(-1234.5));
  number.SetNegativeRed(true);
  ok &= shots::ShootDialog(&number, AFolder + "/dialog_numformat.png", "number format");
  // The category comes first, because the index 5 is meant for the currency formats.
  number.LbCategoryClick(nfcCurrency);
  number.LbFormatClick(5);
  ok &= shots::ShootDialog(&number, AFolder + "/dialog_numformat_currency.png", "number format (currency)");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  return shots::RunShots(argc, argv, "celvane-dialog-shots", QRect(40, 40, 1200, 700), TakeShots);
}
