#pragma once
// The spreadsheet actions' host on a workbook source: the source's workbook,
// clipboard and messages. A command's change report goes straight to the
// source, which tells its controls; a window adds its own boxes and editors.
#include <string>

#include "controls/dozActions.h"

namespace celvane {

class TsWorkbookSource;

class TsSourceActionHost : public TsActionHost {
 public:
  explicit TsSourceActionHost(TsWorkbookSource* ASource) : FSource(ASource) {}

  TsWorkbookSource* Source() const { return FSource; }

  TsWorkbook* Workbook() const override;
  TsWorksheet* Worksheet() const override;
  bool CellsOnClipboard() const override;
  void CopyCells() override;
  void CutCells() override;
  void PasteCells(TsCopyOperation AOperation) override;
  void SetPendingOperation(TsCopyOperation AOperation, const TsCellRangeArray& ASelection) override;
  TsCopyOperation PendingOperation() const override;
  void ShowError(const std::string& AMessage) override;
  void ShowInfo(const std::string& AMessage) override;
  // Without a window there is nobody to ask: every question is declined.
  bool Confirm(const std::string&) override { return false; }
  bool InputText(const std::string&, const std::string&, std::string&) override { return false; }
  bool EditCommentText(const std::string&, std::string&) override { return false; }

 private:
  TsWorkbookSource* FSource;
};

}  // namespace celvane
