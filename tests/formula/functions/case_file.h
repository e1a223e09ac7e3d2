#pragma once
// Formula cases kept as text, one file per function category (tests/data/formula/*.txt):
//
//   [Table]                          a table: its cases share a workbook's content
//   cells A1:A4 = 1 "abc" TRUE #N/A  cells of the table, filled row by row (also
//                                    date(45366), empty for a cell without a value,
//                                    1..3000 for a run of whole numbers, Sheet2!A1)
//   ABS(-3.5) => 3.5                 a case: formula and the result it shows
//   # a comment
//
// \u{HHHH} stands for a code point that would not show in the file (U+FEFF).
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "model/dozTypes.h"

namespace celvane::functest {

struct TCaseCell {
  std::string Sheet;
  uint32_t Row = 0, Col = 0;
  TCellContentType Type = cctEmpty;
  double Number = 0;
  std::string Text;
  bool Bool = false;
  TsErrorValue Error = errOK;
};

struct TFormulaCase {
  std::string Table;
  // The place of the case in its file, for the failure message.
  std::string Where;
  std::string Formula;
  std::string Expected;
  // Set instead of the rest when the line does not read as a case.
  std::string Fault;
  // Index into the cells of the case's table.
  size_t Cells = 0;
};

struct TFormulaCaseSet {
  std::vector<std::vector<TCaseCell>> TableCells;
  std::vector<TFormulaCase> Cases;
};

// Every *.txt file in ADir in the order of their names.
TFormulaCaseSet ReadFormulaCaseFiles(const std::string& ADir);
// One file's text; AName goes into the places of its cases.
void ReadFormulaCases(const std::string& AText, const std::string& AName, TFormulaCaseSet& ASet);

void PrintTo(const TFormulaCase& ACase, std::ostream* AOut);

// The case's name for the test list: its table and its formula in letters, digits and underscores.
std::string CaseName(const TFormulaCase& ACase);

}  // namespace celvane::functest
