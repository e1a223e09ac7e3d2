#pragma once
// A host for the spreadsheet actions without a window: one workbook, the
// answers the user would give, and a record of what the actions asked for.
#include <deque>
#include <string>
#include <vector>

#include "controls/dozActions.h"

namespace celvane::testing {

class FakeActionHost : public TsActionHost {
 public:
  FakeActionHost() {
    Book.SetOptions(Book.Options() + TsWorkbookOptions{boAutoCalc});
    Current = Book.AddWorksheet("Sheet1");
    // As the workbook source: a new sheet becomes current, a removed one gives way to the first.
    Book.OnAddWorksheet = [this](TsWorkbook*, TsWorksheet* ASheet) { Current = ASheet; };
    Book.OnRemoveWorksheet = [this](TsWorkbook*, int32_t) { Current = Book.GetWorksheetByIndex(0); };
    // The reports of the edit path, which the source turns into one repaint.
    Book.OnEdited = [this](TsWorksheet*, const TsCellRangeArray&, TsEditKind) { ++Reports; };
  }
  TsWorkbook* Workbook() const override { return const_cast<TsWorkbook*>(&Book); }
  TsWorksheet* Worksheet() const override { return Current; }
  TsWorksheet& Sheet() { return *Current; }

  // Selects the range (sheet indexes) with its top-left cell active.
  void Select(uint32_t ARow1, uint32_t ACol1, uint32_t ARow2, uint32_t ACol2) {
    Sheet().SelectCell(ARow1, ACol1);
    Sheet().SetSelection({{ARow1, ACol1, ARow2, ACol2}});
  }
  void Select(uint32_t ARow, uint32_t ACol) { Select(ARow, ACol, ARow, ACol); }

  bool CellsOnClipboard() const override { return Clipboard; }
  void CopyCells() override { Calls.push_back("copy"); }
  void CutCells() override { Calls.push_back("cut"); }
  void PasteCells(TsCopyOperation AOperation) override {
    Calls.push_back("paste " + std::to_string(AOperation));
  }
  void SetPendingOperation(TsCopyOperation AOperation, const TsCellRangeArray&) override {
    Pending = AOperation;
  }
  TsCopyOperation PendingOperation() const override { return Pending; }

  void ShowError(const std::string& AMessage) override { Errors.push_back(AMessage); }
  void ShowInfo(const std::string& AMessage) override { Infos.push_back(AMessage); }
  bool Confirm(const std::string& AQuestion) override {
    Questions.push_back(AQuestion);
    return Answer;
  }
  bool InputText(const std::string& ACaption, const std::string&, std::string& AText) override {
    Captions.push_back(ACaption);
    if (Inputs.empty()) return false;
    AText = Inputs.front();
    Inputs.pop_front();
    return true;
  }
  bool EditCommentText(const std::string& ACaption, std::string& AText) override {
    Captions.push_back(ACaption);
    Started.push_back(AText);
    if (Inputs.empty()) return false;
    AText = Inputs.front();
    Inputs.pop_front();
    return true;
  }

  TsWorkbook Book;
  TsWorksheet* Current = nullptr;
  bool Clipboard = false;
  bool Answer = true;
  TsCopyOperation Pending = coNone;
  int Reports = 0;
  std::deque<std::string> Inputs;
  std::vector<std::string> Calls, Errors, Infos, Questions, Captions, Started;
};

}  // namespace celvane::testing
