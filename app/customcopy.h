#pragma once
// Copy (Custom) and Paste (Custom) without the clipboard: a rectangle of cells
// as plain text (one line per row, TAB between fields, formulas as "=" and
// their Excel A1 text), and that text written back with every formula's
// references moved by the distance between the cell it came from and the cell
// it goes to.
#include <string>

#include "model/roDadovedirad.h"

namespace celvane {

std::string CopyRangeAsText(const TsWorksheet* ASheet, const TsCellRange& ARange);

// AFormula with its leading "="; the result keeps it. References move as a copy
// of the cell would move them: relative parts shift, absolute ones ($A$1, the
// $ part of $A1) stay, sheet names and function names (LOG10) are no references.
std::string ShiftFormulaReferences(TsWorksheet* ASheet, const std::string& AFormula, uint32_t AFromRow,
                                   uint32_t AFromCol, uint32_t AToRow, uint32_t AToCol);

// Writes AText into ADest: a single cell takes the whole block once, a larger
// rectangle is filled by repeating it. ACopyRange is where the block was copied
// from. Empty fields leave their cells as they are; false when the text holds
// no line to paste. Raises what the formula parser raises (the cells written
// before stay).
bool PasteCustomText(TsWorksheet* ASheet, const std::string& AText, const TsCellRange& ACopyRange,
                     const TsCellRange& ADest);
// The cells PasteCustomText would write into: ADest, or from a single cell as far as the block reaches.
TsCellRange PasteCustomExtent(const std::string& AText, const TsCellRange& ADest);

}  // namespace celvane
