#pragma once
// Formula texts kept from a file (see TsFormula::Kept) after the lines of a
// sheet change: without a tree, their references are moved by the text.
#include <cstdint>

namespace celvane {

class TsWorksheet;

// The references of ASheet's kept formulas after row (AIsRow) or column AIndex
// of AChanged was inserted or deleted; the formulas stand at their new places
// already.
void FixKeptFormulaLines(TsWorksheet& ASheet, uint32_t AIndex, bool AIsRow, bool AIsDelete,
                         const TsWorksheet* AChanged);

}  // namespace celvane
