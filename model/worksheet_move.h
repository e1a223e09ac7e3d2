#pragma once
// A block of cells moved as the user moves it, by dragging the selection's frame, on one sheet or
// onto another of the workbook.
#include <cstdint>
#include <string>

#include "model/roDadovedirad.h"

namespace celvane {

// ARanges moved ADeltaRow rows down and ADeltaCol columns right; false when one would leave the sheet.
bool MovedRanges(const TsCellRangeArray& ARanges, int64_t ADeltaRow, int64_t ADeltaCol,
                 TsCellRangeArray& AMoved);

// The cells of ARanges on AFrom moved onto ATo (TsWorksheet::MoveBlock) as one edit named AName.
// Returns why the move was refused (a locked cell where the block leaves or lands), or nil.
const char* MoveCells(TsWorksheet& AFrom, const TsCellRangeArray& ARanges, TsWorksheet& ATo,
                      int64_t ADeltaRow, int64_t ADeltaCol, const std::string& AName);

}  // namespace celvane
