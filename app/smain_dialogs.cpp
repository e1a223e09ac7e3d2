// The window's dialogs: each hook of TMainDialogs shows its dialog over the
// window and hands the dialog the window's boxes it reports through. The
// dialogs themselves know nothing of the window.
#include "app/smain_dialogs.h"

#include <QPointer>
#include <QTabWidget>
#include <memory>

#include "app/dialogs/sHyperlinkForm.h"
#include "app/dialogs/sNumFormatForm.h"
#include "app/dialogs/sSearchForm.h"
#include "app/dialogs/sSortParamsForm.h"
#include "app/dialogs/saisettingsforms.h"
#include "app/dialogs/scsvparamsform.h"
#include "app/dialogs/scurrencyform.h"
#include "app/dialogs/sfillseriesform.h"
#include "app/dialogs/sformatsettingsform.h"
#include "app/dialogs/smovesheetform.h"
#include "app/dialogs/sprotectionform.h"
#include "app/dialogs/srowcolsize.h"
#include "app/dialogs/szoomform.h"
#include "app/smain.h"
#include "controls/roDadovediradGrid.h"
#include "runtime/CountText.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

constexpr const char* rsSearchTextNotFound = "The search text \"%s\" could not be found.";
// The placeholder takes the count together with its noun, which CountOf picks from the singular
// and plural forms it is given.
constexpr const char* rsCellsReplaced = "%s replaced.";

// The window's input box, for the currency dialog's new symbol.
std::function<bool(const std::string&, const std::string&, std::string&)> InputTextOf(TMainForm& AForm) {
  // The window is captured by reference, so the returned function must not outlive it. The dialogs
  // given one here are locals of a single hook call.
  return [&AForm](const std::string& ACaption, const std::string& APrompt, std::string& AText) {
    return AForm.InputText(ACaption, APrompt, AText);
  };
}

}  // namespace

void ConnectSortDialog(TMainForm& AForm) {
  // The form lives for one call. AParams is written only after OK, so a cancelled dialog leaves
  // the caller's parameters as they were.
  AForm.Dialogs.Sort = [&AForm](TsWorksheetGrid* AGrid, TsSortParams& AParams) {
    TSortParamsForm form(&AForm);
    form.SetWorksheetGrid(AGrid);
    if (form.exec() != QDialog::Accepted) return false;
    form.GetSortParams(AParams);
    return true;
  };
}

void ConnectSearchDialog(TMainForm& AForm) {
  // Kept between calls: the form, and the place where it was last closed. The x of -1 means that
  // no place is remembered yet.
  struct TState {
    // Does not own the form. It turns null when the form is destroyed, and the next call then
    // builds a new one.
    QPointer<TSearchForm> Form;
    QPoint Place{-1, -1};
  };
  // Shared by the hook and the form's OnClose, both of which run long after this function has
  // returned.
  auto state = std::make_shared<TState>();
  AForm.Dialogs.Search = [&AForm, state](TsWorkbookSource* ASource) {
    if (!state->Form) {
      state->Form = new TSearchForm(&AForm);
      // The first time it stands centred on the window.
      state->Form->adjustSize();
      // Subtracting the form's own centre turns a centre point into a top left corner. With a
      // window of 800 by 600 at (100, 100) and a form of 400 by 200, (499, 399) less (199, 99)
      // gives (300, 300).
      state->Form->move(AForm.geometry().center() - state->Form->rect().center());
    } else if (state->Form->isVisible()) {
      // A form still open stays where the user put it. Place is written only on closing and may be
      // out of date here.
      state->Form->raise();
    } else if (state->Place.x() >= 0) {
      state->Form->move(state->Place);
    }
    TSearchForm* form = state->Form;
    // Set again on each call because it captures ASource: a kept form must report on the source
    // passed last, not on the one it was created for.
    form->OnSearch = [&AForm, ASource](TSearchForm* ASender, bool AFound, TsWorksheet*, uint32_t, uint32_t) {
      TsSearchEngine* engine = ASender->SearchEngine();
      // Includes the test for an engine, so the uses of engine below need no null check of their
      // own.
      const bool replaced = ASender->TabIndex() == TSearchForm::tabReplace && engine;
      if (replaced && engine->ReplacedCount() > 0) {
        // A replacement of many cells ran with the workbook's notifications held: the
        // grid learns of it once, and the window counts as changed.
        if (TsWorksheet* sheet = ASource->Worksheet())
          sheet->ChangedCell(sheet->ActiveCellRow(), sheet->ActiveCellCol());
        // Outside the test for a worksheet: the repaint follows a replacement in any case, while
        // ChangedCell needs an active sheet.
        AForm.WorksheetGrid()->InvalidateGrid();
      }
      // Replace all ends with its count once it met a match, also when every question was answered No.
      if (replaced && engine->ReplaceParams().Options.Contains(roReplaceAll) &&
          (engine->ReplacedCount() > 0 || ASender->QuestionsAsked() > 0)) {
        // Must be a named local. An unnamed temporary would end with its own statement, before the
        // box is shown.
        const TMainForm::TBoxOwnerScope owner(AForm, ASender);
        AForm.ShowMessage(Format(rsCellsReplaced, CountOf(engine->ReplacedCount(), "cell", "cells")));
        // Skips the test of AFound, so a run that replaced 3 cells and ended with nothing more to
        // find shows the count alone, without the "could not be found" box.
        return;
      }
      if (!AFound) {
        DefaultSearchParams() = ASender->GetSearchParams();
        const TMainForm::TBoxOwnerScope owner(AForm, ASender);
        AForm.ShowMessage(Format(rsSearchTextNotFound, ASender->GetSearchParams().SearchText));
      }
    };
    // Stores what the next call puts back: both parameter sets and the place. The handler holds
    // the state, but the state does not own the form, so the two do not keep each other alive.
    form->OnClose = [state](TSearchForm* ASender) {
      DefaultSearchParams() = ASender->GetSearchParams();
      DefaultReplaceParams() = ASender->GetReplaceParams();
      state->Place = ASender->pos();
    };
    form->SetWorkbookSource(ASource);
    form->SetSearchParams(DefaultSearchParams());
    form->SetReplaceParams(DefaultReplaceParams());
    form->Execute(ASource->Workbook());
  };
}

void ConnectHyperlinkDialog(TMainForm& AForm) {
  // The pointer sits behind a shared one because the hook assigns it: a plain captured copy would
  // be const inside the lambda.
  auto form = std::make_shared<QPointer<THyperlinkForm>>();
  AForm.Dialogs.Hyperlink = [&AForm, form](const std::string& ACaption, TsWorksheet* ASheet,
                                           TsHyperlink& AHyperlink) {
    if (!*form) *form = new THyperlinkForm(&AForm);
    THyperlinkForm* dialog = *form;
    dialog->setWindowTitle(QString::fromStdString(ACaption));
    // Loaded on every call, since the kept form still holds the link of the previous one.
    dialog->SetHyperlink(ASheet, AHyperlink);
    if (dialog->exec() != QDialog::Accepted) return false;
    dialog->GetHyperlink(AHyperlink);
    return true;
  };
}

void ConnectNumFormatDialog(TMainForm& AForm) {
  AForm.Dialogs.NumberFormat = [&AForm](TsWorkbook* ABook, double ASample, std::string& AFormatString) {
    TNumFormatForm form(AForm.BoxParent());
    form.InputText = InputTextOf(AForm);
    form.SetData(AFormatString, ABook, TVariant(ASample));
    // Centred on the window itself, whatever widget BoxParent returned as the parent.
    form.move(AForm.geometry().center() - form.rect().center());
    if (form.exec() != QDialog::Accepted) return false;
    AFormatString = form.GetNumFormatStr();
    return true;
  };
}

void ConnectAISettingsDialogs(TMainForm& AForm, TModalRunner ARun) {
  // ARun is captured by value, as the hook outlives this function's parameter.
  AForm.Dialogs.PerplexitySettings = [&AForm, ARun](TPerplexitySettings& ASettings) {
    TPerplexitySettingsForm form(&AForm);
    // Set before the settings are loaded, so that a message raised from then on already has
    // somewhere to go.
    form.ShowMessage = [&AForm](const std::string& AMessage) { AForm.ShowError(AMessage); };
    form.LoadFromSettings(ASettings);
    if (!ARun(form)) return false;
    form.SaveToSettings(ASettings);
    return true;
  };
  AForm.Dialogs.AskLocalSettings = [&AForm, ARun](TAskLocalSettings& ASettings) {
    TAskLocalSettingsForm form(&AForm);
    form.ShowMessage = [&AForm](const std::string& AMessage) { AForm.ShowError(AMessage); };
    form.LoadFromSettings(ASettings);
    if (!ARun(form)) return false;
    form.SaveToSettings(ASettings);
    return true;
  };
}

void ConnectViewDialogs(TMainForm& AForm, TModalRunner ARun) {
  // Only a shorthand for the assignments below; the hooks capture the window, not this local
  // reference.
  TMainDialogs& d = AForm.Dialogs;
  d.RowHeight = [&AForm, ARun](const std::string& ACaption, TsWorkbook* ABook, float& AHeight,
                               TsSizeUnits& AUnits, TsRowHeightType& AType) {
    TRowHeightForm form(&AForm);
    form.setWindowTitle(QString::fromStdString(ACaption));
    form.SetData(ABook, AHeight, AType);
    if (!ARun(form)) return false;
    // AUnits is output only: SetData does not receive it, and the caller has to read the height in
    // the units returned with it.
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
    AWidth = form.GetColWidth();
    AUnits = form.GetUnits();
    AType = form.GetColWidthType();
    return true;
  };
  d.FillSeries = [&AForm, ARun](TsSeriesParams& AParams, TsFillDirection& ADirection) {
    TFillSeriesForm form(&AForm);
    form.SetData(AParams, ADirection);
    // GetData runs only after OK, and its own result counts too: when it returns false the caller
    // sees the same as after Cancel.
    return ARun(form) && form.GetData(AParams, ADirection);
  };
  d.MoveSheet = [&AForm, ARun](const std::vector<std::string>& ANames, int32_t& ABefore, bool& ACopy) {
    TMoveSheetForm form(&AForm);
    form.SetData(ANames, ABefore, ACopy);
    // A negative position counts as Cancel even after OK: 0 is accepted, -1 leaves ABefore and
    // ACopy untouched.
    if (!ARun(form) || form.Before() < 0) return false;
    ABefore = form.Before();
    ACopy = form.Copy();
    return true;
  };
  d.Zoom = [&AForm, ARun](TsWorksheet* ASheet, int32_t& APercent) {
    TZoomForm form(&AForm);
    form.ShowMessage = [&AForm](const std::string& AMessage) { AForm.ShowError(AMessage); };
    // The dialog starts from the sheet; the incoming APercent is not read, only overwritten after
    // OK.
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
    // OfferCSVParams passes true after presetting the delimiter it found; otherwise the form opens
    // on its own choice of page.
    if (AForDelimiter) form.PageControl()->setCurrentIndex(0);
    if (!ARun(form)) return false;
    form.GetParams(AParams);
    return true;
  };
  d.CurrencySymbols = [&AForm, ARun] {
    TCurrencyForm form(&AForm);
    form.InputText = InputTextOf(AForm);
    // The result is dropped, as the hook returns nothing: its caller cannot tell OK from Cancel.
    ARun(form);
  };
  d.FormatSettings = [&AForm, ARun](TFormatSettings& ASettings) {
    TFormatSettingsForm form(&AForm);
    form.ShowError = [&AForm](const std::string& AMessage) { AForm.ShowError(AMessage); };
    form.InputText = InputTextOf(AForm);
    // Hands the form the same runner, so a substitute ARun also drives what the form runs through
    // it.
    form.RunDialog = ARun;
    form.SetFormatSettings(ASettings);
    if (!ARun(form)) return false;
    form.GetFormatSettings(ASettings);
    // Updated together with the caller's settings and only after OK; Cancel leaves both alone.
    SavedFormatSettings() = ASettings;
    return true;
  };
}

void ConnectAllDialogs(TMainForm& AForm) {
  // No runner is passed here or below, so the functions that take one use RunModal.
  ConnectViewDialogs(AForm);
  ConnectSortDialog(AForm);
  ConnectSearchDialog(AForm);
  ConnectHyperlinkDialog(AForm);
  ConnectNumFormatDialog(AForm);
  ConnectAISettingsDialogs(AForm);
  ConnectPrintDialogs(AForm);
}

}  // namespace celvane
