// The recalculation commands and the deferral switch of the main window.
#include <QAction>

#include "ai/AIFunctions.h"
#include "ai/AIRecalc.h"
#include "app/busycursor.h"
#include "app/smain.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"

namespace celvane {

namespace {

// The command's messages wait until the hourglass is gone.
struct TCollectedMessages {
  std::vector<std::string> Messages;
  TRecalcHooks Hooks() {
    TRecalcHooks hooks;
    hooks.ShowMessage = [this](const std::string& AMessage) { Messages.push_back(AMessage); };
    return hooks;
  }
};

}  // namespace

bool TMainForm::DeferFormulaCalculation() const {
  return FAI.DeferFormulaCalculation;
}

void TMainForm::AcSettingsDeferCalculationExecute() {
  FAI.DeferFormulaCalculation = !FAI.DeferFormulaCalculation;
  Action("AcSettingsDeferCalculation")->setChecked(FAI.DeferFormulaCalculation);
}

void TMainForm::AcRecalculateFormulasExecute() {
  TCollectedMessages collected;
  TRecalcHooks hooks = collected.Hooks();
  hooks.Repaint = [this] { FWorksheetGrid->viewport()->repaint(); };
  const auto showAll = [&] {
    Action("AcSettingsDeferCalculation")->setChecked(FAI.DeferFormulaCalculation);
    for (const std::string& message : collected.Messages) ShowMessage(message);
  };
  try {
    const TBusyCursor busy;
    RecalculateAllFormulas(FWorkbookSource->Workbook(), FAI, hooks);
  } catch (...) {
    showAll();
    throw;
  }
  showAll();
}

void TMainForm::AcRecalculateSelectedCellExecute() {
  TsWorksheet* sheet = FWorkbookSource->Worksheet();
  TsCellRange cell{0, 0, 0, 0};
  if (sheet && sheet->ActiveCellRow() != NoRowCol) {
    cell = {sheet->ActiveCellRow(), sheet->ActiveCellCol(), sheet->ActiveCellRow(), sheet->ActiveCellCol()};
  }
  RecalculateSelectedRange(sheet, cell);
}

void TMainForm::AcRecalculateSelectedRangeExecute() {
  TsWorksheet* sheet = FWorkbookSource->Worksheet();
  TsCellRange range{0, 0, 0, 0};
  if (sheet) {
    const TsCellRangeArray selection = sheet->GetSelection();
    const int32_t active = sheet->GetSelectionRangeIndexOfActiveCell();
    if (active >= 0 && active < static_cast<int32_t>(selection.size()))
      range = selection[static_cast<size_t>(active)];
    else if (!selection.empty())
      range = selection.back();
    else if (sheet->ActiveCellRow() != NoRowCol)
      range = {sheet->ActiveCellRow(), sheet->ActiveCellCol(), sheet->ActiveCellRow(),
               sheet->ActiveCellCol()};
  }
  RecalculateSelectedRange(sheet, range);
}

void TMainForm::RecalculateSelectedRange(TsWorksheet* ASheet, const TsCellRange& ARange) {
  TCollectedMessages collected;
  {
    const TBusyCursor busy;
    TRecalcHooks hooks = collected.Hooks();
    hooks.Repaint = [this] { FWorksheetGrid->viewport()->update(); };
    RecalculateRangeFormulas(ASheet, ARange, FAI, hooks);
  }
  for (const std::string& message : collected.Messages) ShowMessage(message);
}

}  // namespace celvane
