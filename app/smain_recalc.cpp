// The recalculation commands and the deferral switch of the main window.
#include <QAction>
#include <memory>

#include "ai/AIFunctions.h"
#include "ai/AIRecalc.h"
#include "app/busycursor.h"
#include "app/smain.h"
#include "controls/roDadovediradCtrls.h"
#include "controls/roDadovediradGrid.h"

namespace celvane {

namespace {

// A command's messages wait until the hourglass is gone; the timing message may come only once the
// answers are in, after the command returned, and is shown then.
struct TCommandMessages {
  // Starts true, so messages are collected from the first one; ShowHeld turns it off for good.
  bool Holding = true;
  std::vector<std::string> Held;
};

// The hook shares ownership of AMessages, so a message that comes after the command has returned
// still finds it. AClosing is held by reference and read anew at each message; it must outlive the
// hooks, as the window's member FClosing does for both callers.
TRecalcHooks CommandHooks(const std::shared_ptr<TCommandMessages>& AMessages, const bool& AClosing,
                          const std::function<void(const std::string&)>& AShow) {
  TRecalcHooks hooks;
  hooks.ShowMessage = [AMessages, &AClosing, AShow](const std::string& AMessage) {
    // Once the window is closing, a message is dropped, neither held nor shown.
    if (AClosing) return;
    if (AMessages->Holding)
      AMessages->Held.push_back(AMessage);
    else
      AShow(AMessage);
  };
  return hooks;
}

void ShowHeld(TCommandMessages& AMessages, const std::function<void(const std::string&)>& AShow) {
  // Holding ends before the first message is shown, and the list is moved to a local one. A
  // message arriving while AShow runs is then shown directly and cannot change the vector being
  // looped over.
  AMessages.Holding = false;
  std::vector<std::string> held;
  held.swap(AMessages.Held);
  for (const std::string& message : held) AShow(message);
}

}  // namespace

bool TMainForm::DeferFormulaCalculation() const {
  return FAI.DeferFormulaCalculation;
}

void TMainForm::AcSettingsDeferCalculationExecute() {
  FAI.DeferFormulaCalculation = !FAI.DeferFormulaCalculation;
  // The check mark is set from the flag, not toggled by itself, so the two cannot drift apart.
  Action("AcSettingsDeferCalculation")->setChecked(FAI.DeferFormulaCalculation);
}

void TMainForm::AcRecalculateFormulasExecute() {
  const auto messages = std::make_shared<TCommandMessages>();
  const auto show = [this](const std::string& AMessage) { ShowMessage(AMessage); };
  TRecalcHooks hooks = CommandHooks(messages, FClosing, show);
  hooks.ShowStatus = [this](const std::string& AText) { ShowAIRunEnd(AText); };
  // repaint() draws at once, without waiting for the event loop, which does not run while the
  // command holds the thread; the range command below only queues its drawing with update().
  hooks.Repaint = [this] { FWorksheetGrid->viewport()->repaint(); };
  const auto showAll = [&] {
    // FAI went through the recalculation, so the mark is set again from whatever the flag holds
    // now.
    Action("AcSettingsDeferCalculation")->setChecked(FAI.DeferFormulaCalculation);
    ShowHeld(*messages, show);
  };
  try {
    // Its scope is the try block, so the hourglass is gone before showAll() on both paths: after a
    // normal end, and in the handler, which shows the held messages before passing the exception
    // on.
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
    // Of several selected ranges only one is recalculated: the one with the active cell, else the
    // last. With three ranges, index 1 takes the second and -1 the third. With no selection the
    // active cell serves as a range of one cell.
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

// Both selection commands end here. The inner block ends the hourglass before ShowHeld runs, while
// the shared messages live on for hooks that are called later.
void TMainForm::RecalculateSelectedRange(TsWorksheet* ASheet, const TsCellRange& ARange) {
  const auto messages = std::make_shared<TCommandMessages>();
  const auto show = [this](const std::string& AMessage) { ShowMessage(AMessage); };
  {
    const TBusyCursor busy;
    TRecalcHooks hooks = CommandHooks(messages, FClosing, show);
    hooks.ShowStatus = [this](const std::string& AText) { ShowAIRunEnd(AText); };
    hooks.Repaint = [this] { FWorksheetGrid->viewport()->update(); };
    RecalculateRangeFormulas(ASheet, ARange, FAI, hooks);
  }
  ShowHeld(*messages, show);
}

}  // namespace celvane
