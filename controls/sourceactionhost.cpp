/*
 * Passes the calls of the spreadsheet actions on to one workbook source. Nearly every method is a
 * single forward through FSource, which is not checked for null, so the source must be there
 * whenever an action calls in.
 */
#include "controls/sourceactionhost.h"

#include "controls/roDadovediradCtrls.h"

namespace celvane {

TsWorkbook* TsSourceActionHost::Workbook() const {
  return FSource->Workbook();
}

TsWorksheet* TsSourceActionHost::Worksheet() const {
  return FSource->Worksheet();
}

// Asks the clipboard itself and not FSource, so the answer does not depend on which source is
// attached.
bool TsSourceActionHost::CellsOnClipboard() const {
  return SpreadsheetFormatInClipboard();
}

void TsSourceActionHost::CopyCells() {
  FSource->CopyCellsToClipboard();
}

void TsSourceActionHost::CutCells() {
  FSource->CutCellsToClipboard();
}

void TsSourceActionHost::PasteCells(TsCopyOperation AOperation) {
  FSource->PasteCellsFromClipboard(AOperation);
}

void TsSourceActionHost::SetPendingOperation(TsCopyOperation AOperation, const TsCellRangeArray& ASelection) {
  FSource->SetPendingOperation(AOperation, ASelection);
}

TsCopyOperation TsSourceActionHost::PendingOperation() const {
  return FSource->PendingOperation();
}

void TsSourceActionHost::ShowError(const std::string& AMessage) {
  FSource->ShowError(AMessage);
}

void TsSourceActionHost::ShowInfo(const std::string& AMessage) {
  FSource->ShowInfo(AMessage);
}

}  // namespace celvane
