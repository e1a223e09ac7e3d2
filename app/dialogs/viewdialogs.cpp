/*
 * Fills the main window's dialog hooks with functions that each build a dialog, load it from the
 * arguments, run it and copy the result back. The form lives on the stack for one call, so nothing
 * carries over between showings except the saved format settings. Hooks that return a bool give
 * false on cancel and leave their reference arguments as they were.
 */
#include "app/dialogs/viewdialogs.h"

#include <QTabWidget>

#include "app/dialogs/scsvparamsform.h"
#include "app/dialogs/scurrencyform.h"
#include "app/dialogs/sformatsettingsform.h"
#include "app/dialogs/sprotectionform.h"
#include "app/dialogs/srowcolsize.h"
#include "app/dialogs/szoomform.h"
#include "app/smain.h"

namespace celvane {

// The lambdas hold AForm by reference and their own copy of ARun, so the window must stay alive
// for as long as its hooks can be called.
void ConnectViewDialogs(TMainForm& AForm, TModalRunner ARun) {
  TMainDialogs& d = AForm.Dialogs;
  d.RowHeight = [&AForm, ARun](const std::string& ACaption, TsWorkbook* ABook, float& AHeight,
                               TsSizeUnits& AUnits, TsRowHeightType& AType) {
    TRowHeightForm form(&AForm);
    form.setWindowTitle(QString::fromStdString(ACaption));
    form.SetData(ABook, AHeight, AType);
    if (!ARun(form)) return false;
    // AHeight comes in in the workbook's units but goes out in AUnits, so a caller has to use the
    // two together.
    AHeight = form.GetRowHeight();
    AUnits = form.GetUnits();
    AType = form.GetRowHeightType();
    return true;
  };
  d.ColWidth = [&AForm, ARun](const std::string& ACaption, TsWorkbook* ABook, float& AWidth,
                              TsSizeUnits& AUnits, TsColWidthtype& AType) {
    TColWidthForm form(&AForm);
    form.setWindowTitle(QString::fromStdString(ACaption));
    form.SetData(ABook, AWidth, AType);
    if (!ARun(form)) return false;
    // As for the height, the width is now in the unit returned beside it.
    AWidth = form.GetColWidth();
    AUnits = form.GetUnits();
    AType = form.GetColWidthType();
    return true;
  };
  d.Zoom = [&AForm, ARun](TsWorksheet* ASheet, int32_t& APercent) {
    TZoomForm form(&AForm);
    form.ShowMessage = [&AForm](const std::string& AMessage) { AForm.ShowError(AMessage); };
    // Starts the preview on the sheet itself. A cancelled form restores the zoom in done, so there
    // is nothing to undo here; APercent is written but not read.
    form.SetWorksheet(ASheet);
    if (!ARun(form)) return false;
    APercent = form.GetZoom();
    return true;
  };
  d.Protection = [&AForm, ARun](bool& AProtect, TsWorksheetProtections& AItems) {
    TWorksheetProtectionForm form(&AForm);
    form.SetProtected(AProtect);
    form.SetProtections(AItems);
    if (!ARun(form)) return false;
    AProtect = form.GetProtected();
    AItems = form.GetProtections();
    return true;
  };
  d.CSVParams = [&AForm, ARun](TsCSVParams& AParams, bool AForDelimiter) {
    TCSVParamsForm form(&AForm);
    form.SetParams(AParams);
    // Comes after SetParams, so that the first page is the one in front when the dialog opens.
    if (AForDelimiter) form.PageControl()->setCurrentIndex(0);
    if (!ARun(form)) return false;
    form.GetParams(AParams);
    return true;
  };
  d.CurrencySymbols = [&AForm, ARun] {
    TCurrencyForm form(&AForm);
    form.InputText = [&AForm](const std::string& ACaption, const std::string& APrompt, std::string& AText) {
      return AForm.InputText(ACaption, APrompt, AText);
    };
    // The result is dropped, as this hook has nothing to return.
    ARun(form);
  };
  d.FormatSettings = [&AForm, ARun](TFormatSettings& ASettings) {
    TFormatSettingsForm form(&AForm);
    form.ShowError = [&AForm](const std::string& AMessage) { AForm.ShowError(AMessage); };
    // The settings dialog opens the currency dialog through this runner. The cast on the pointer
    // gives null for other dialogs, which then run unchanged.
    form.RunDialog = [&AForm, ARun](QDialog& ADialog) {
      if (auto* currency = dynamic_cast<TCurrencyForm*>(&ADialog))
        currency->InputText = [&AForm](const std::string& ACaption, const std::string& APrompt,
                                       std::string& AText) {
          return AForm.InputText(ACaption, APrompt, AText);
        };
      return ARun(ADialog);
    };
    form.SetFormatSettings(ASettings);
    if (!ARun(form)) return false;
    form.GetFormatSettings(ASettings);
    // Reached on confirmation alone, so a cancelled dialog keeps the saved settings too.
    SavedFormatSettings() = ASettings;
    return true;
  };
}

}  // namespace celvane
