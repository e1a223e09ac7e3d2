/*
 * Turns what the user chose to print into sheets and ranges, and into the ordered list of
 * zero-based pages, and applies a new page setup to a sheet. The page range of the choice matters
 * in JobPagesFor alone; SelectionFor does not look at it. Nothing is remembered between calls.
 */
#include "app/printjob.h"

#include <algorithm>

#include "model/roDadovedirad.h"
#include "model/strings/dozstrings_edit.h"
#include "model/worksheet_edit.h"

namespace celvane {

void ChangePageLayout(TsWorksheet& ASheet, const TsPageLayout& ALayout) {
  // ALayout may be the sheet's own layout; then no edit is opened and no change is reported.
  if (&ASheet.PageLayout() == &ALayout) return;
  {
    // The page setup is no cell of the sheet: its protection leaves it open, as for the frozen panes.
    TsSheetEdit edit(ASheet, {}, ekFormats, rsStepPageSetup);
    edit.SetPageLayout(ALayout);
  }
  if (TsWorkbook* book = ASheet.Workbook()) book->ChangedWorksheet(&ASheet);
}

TsPrintSelection SelectionFor(const TPrintChoice& AChoice, TsWorkbook& ABook, TsWorksheet* AActiveSheet) {
  // Without an active sheet the other two choices also fall back to the whole workbook.
  if (AChoice.What == TPrintChoice::pwWorkbook || !AActiveSheet) return WholeWorkbook(ABook);
  TsPrintSelection selection;
  selection.Sheets.push_back(AActiveSheet);
  if (AChoice.What == TPrintChoice::pwSelection) {
    selection.Ranges = AActiveSheet->GetSelection();
    // A sheet with only an active cell prints that cell.
    if (selection.Ranges.empty() && AActiveSheet->ActiveCellRow() != NoRowCol)
      selection.Ranges.push_back({AActiveSheet->ActiveCellRow(), AActiveSheet->ActiveCellCol(),
                                  AActiveSheet->ActiveCellRow(), AActiveSheet->ActiveCellCol()});
  }
  return selection;
}

std::vector<uint32_t> JobPagesFor(const TPrintChoice& AChoice, uint32_t APageCount, int32_t ACopies,
                                  bool ACollate) {
  std::vector<uint32_t> pages;
  if (APageCount == 0) return pages;
  uint32_t first = 0, last = APageCount - 1;
  if (AChoice.FromPage > 0 || AChoice.ToPage > 0) {
    first = std::max<uint32_t>(AChoice.FromPage, 1) - 1;
    // With 5 pages, 2 to 9 gives indexes 1 to 4, and from 3 with no end gives 2 to 4. From 7 gives
    // first 6 and last 4, so the list stays empty.
    last = std::min(AChoice.ToPage > 0 ? AChoice.ToPage - 1 : last, APageCount - 1);
  }
  if (first > last) return pages;
  const uint32_t copies = static_cast<uint32_t>(std::max(ACopies, 1));
  // Two copies of pages 0 and 1 run 0 1 0 1 when collated, else 0 0 1 1.
  if (ACollate) {
    for (uint32_t c = 0; c < copies; ++c)
      for (uint32_t p = first; p <= last; ++p) pages.push_back(p);
  } else {
    for (uint32_t p = first; p <= last; ++p)
      for (uint32_t c = 0; c < copies; ++c) pages.push_back(p);
  }
  return pages;
}

}  // namespace celvane
