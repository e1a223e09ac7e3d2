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

// Whether a formula's text in another notation holds a #REF! that the text it
// came from lacks: a reference it could not write there (a range on a sheet
// that the workbook lacks).
inline bool HasLostReference(std::string_view AFrom, std::string_view ATo) {
  return ATo.find("#REF!") != std::string_view::npos && AFrom.find("#REF!") == std::string_view::npos;
}

}  // namespace celvane
