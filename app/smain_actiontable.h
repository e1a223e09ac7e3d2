#pragma once
// The main window's commands, one row each: the window's own commands and the
// spreadsheet actions it configures. TMainForm::CreateActions makes a QAction of
// every row, and CreateToolBars gives each its icon.
#include <memory>
#include <span>

#include "controls/dozActions.h"

namespace celvane {

class TMainForm;

struct TMainActionRow {
  const char* Name;
  // The spreadsheet action behind the command; nil for a command of the window's own (Run).
  std::unique_ptr<TsSpreadsheetAction> (*Make)(TMainForm& AForm, TsActionHost* AHost);
  // Nil: a spreadsheet action keeps its own caption (and hint); a window command's hint is its caption.
  const char* Caption;
  const char* Hint;
  // Key names as Qt reads them ("Ctrl+B"); nil for none.
  const char* ShortCut;
  // The desktop's icon of that freedesktop name, else ours of the same name (app/icons/); nil for none.
  const char* Icon;
  void (*Run)(TMainForm& AForm) = nullptr;
  // When the command applies beyond its action's own rule (nil: always), and when it is checked (nil:
  // as its action says, or never).
  bool (*Enabled)(const TMainForm& AForm) = nullptr;
  bool (*Checked)(const TMainForm& AForm) = nullptr;
};

std::span<const TMainActionRow> MainActionTable();

}  // namespace celvane
