#pragma once
// Sheet names in the range addresses that the writers put beside formulas
// (named ranges, print areas). FormulaSheetName (dozExprParser.h) gives the
// form a formula text uses.
#include <string>
#include <string_view>

namespace celvane {

// The OpenDocument form of a sheet in a range address that keeps its sheet
// ($Sheet1, $'My Sheet'): always absolute, quoted where needed.
std::string AbsoluteSheetNameODS(std::string_view ASheetName);

}  // namespace celvane
