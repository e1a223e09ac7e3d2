#pragma once
// What the print commands print, without a window: the sheets the user chose
// and the job's pages in the order they go to the printer.
#include <cstdint>
#include <vector>

#include "controls/dozPagePainter.h"

namespace celvane {

struct TPrintChoice {
  enum TWhat : uint8_t { pwActiveSheet, pwWorkbook, pwSelection };
  TWhat What = pwActiveSheet;
  // The job's pages counted from 1, both included; 0 and 0 for all of them.
  uint32_t FromPage = 0;
  uint32_t ToPage = 0;
  // What the dialog offers: the pages of the whole workbook.
  uint32_t PageCount = 0;
};

// The one place where a page setup changes a sheet: ALayout replaces the sheet's page layout and
// the workbook hears of the change (the window marks it modified, saving keeps it); one undo step.
void ChangePageLayout(TsWorksheet& ASheet, const TsPageLayout& ALayout);

// The active sheet, the workbook's sheets, or the active sheet's selected ranges.
TsPrintSelection SelectionFor(const TPrintChoice& AChoice, TsWorkbook& ABook, TsWorksheet* AActiveSheet);
// The chosen pages of a job of APageCount pages, ACopies times: each page's
// copies together, or (ACollate) the whole run again for each copy.
std::vector<uint32_t> JobPagesFor(const TPrintChoice& AChoice, uint32_t APageCount, int32_t ACopies,
                                  bool ACollate);

}  // namespace celvane
