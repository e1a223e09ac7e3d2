#pragma once
// Formula texts kept from a file (see TsFormula::Kept) after the lines of a
// sheet change: without a tree, their references are moved by the text.
#include <cstdint>
#include <vector>

#include "model/dozLineEdit.h"

namespace celvane {

class TsWorksheet;
struct TsFormula;

// The references of ASheet's kept formulas after a block of rows or columns of
// AChanged was inserted or deleted; the formulas stand at their new places
// already. Those whose text changed are added to ARewritten when given.
void FixKeptFormulaLines(TsWorksheet& ASheet, const TsLineEdit& AEdit, const TsWorksheet* AChanged,
                         std::vector<TsFormula*>* ARewritten = nullptr);

}  // namespace celvane
