#pragma once
// The references of a SYLK formula (R1C1 text) that lie past the sheet's last
// row or column: a file may name any number, which no cell of a sheet has.
#include <cstdint>
#include <string>
#include <string_view>

namespace celvane {

// AFormula with each reference (or range) that lies past the sheet's limits,
// counted from the cell at ARow and ACol, replaced by #REF!; texts in quotes
// are left alone. AReplaced says whether one was.
std::string FarReferencesAsRefErrors(std::string_view AFormula, uint32_t ARow, uint32_t ACol,
                                     bool& AReplaced);

}  // namespace celvane
