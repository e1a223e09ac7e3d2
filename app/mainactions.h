#pragma once
// What the spreadsheet actions see of the main window: its workbook source,
// the cell clipboard, and the window's message boxes and small editors.
#include "app/smain.h"
#include "controls/sourceactionhost.h"

namespace celvane {

class TMainActionHost : public TsSourceActionHost {
 public:
  explicit TMainActionHost(TMainForm& AForm) : TsSourceActionHost(AForm.WorkbookSource()), FForm(AForm) {}

  // Only while the grid lets the cells be edited.
  void CutCells() override;
  void PasteCells(TsCopyOperation AOperation) override;
  void ShowError(const std::string& AMessage) override { FForm.ShowError(AMessage); }
  void ShowInfo(const std::string& AMessage) override { FForm.ShowMessage(AMessage); }
  bool Confirm(const std::string& AQuestion) override { return FForm.AskQuestion(AQuestion); }
  bool InputText(const std::string& ACaption, const std::string& APrompt, std::string& AText) override {
    return FForm.InputText(ACaption, APrompt, AText);
  }
  bool InputCheckedText(const std::string& ACaption, const std::string& APrompt, std::string& AText,
                        const TsTextCheck& ACheck) override {
    return FForm.InputCheckedText(ACaption, APrompt, AText, ACheck);
  }
  bool EditCommentText(const std::string& ACaption, std::string& AText) override {
    return FForm.EditComment(ACaption, AText);
  }

 private:
  TMainForm& FForm;
};

}  // namespace celvane
