#pragma once
// Text work on formulas that the engine keeps as a file's text because it
// cannot take them (see TsFormula::Kept): references into other files in the
// OpenDocument dialect, and relative references of the Excel A1 dialect moved
// without a parse.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace celvane {

struct TsOtherFileReferences {
  // The files named, each once, in the order of their first reference.
  std::vector<std::string> Files;
  // The formula with every reference into another file replaced by #REF!.
  std::string Text;
};

// The references of an OpenDocument formula into other files
// ("['file:///x.ods'#$Sheet1.A1]" names file:///x.ods).
TsOtherFileReferences FindOtherFileReferences(std::string_view AText);

// An Excel A1 formula text with its relative row and column parts moved by
// ADeltaRow and ADeltaCol, as a formula copied that far reads; texts in quotes,
// sheet and function names and bracketed parts stay as they are. A reference
// moved off the sheet becomes #REF!.
std::string ShiftA1References(std::string_view AText, int64_t ADeltaRow, int64_t ADeltaCol);

}  // namespace celvane
