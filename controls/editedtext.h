#pragma once
// The text typed into a cell's editor, written into its sheet: the grid's
// in-place editor and the cell editor write through here.
#include <cstdint>
#include <string>

#include "model/roDadovedirad.h"

namespace celvane {

// False when the sheet's protection keeps the cell (its merge base when it
// is merged; nil for a missing cell) from edits: the sheet is protected, its
// protection covers the cells and the cell is locked.
bool CellTakesEdits(const TsWorksheet& ASheet, const TCell* ACell);

// Writes AText into the cell at (ARow, ACol), created when missing, or into
// its merge base: a text starting with "=" as a formula in the localized
// dialect, any other as typed input. Nothing for a cell that takes no edits;
// raises what the writers raise.
void WriteEditedText(TsWorksheet& ASheet, uint32_t ARow, uint32_t ACol, const std::string& AText);

}  // namespace celvane
