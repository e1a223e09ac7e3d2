#pragma once
// Formula cases of the built-in functions, one table per category, all run by
// one parameterized test (functions_test.cpp) on a fresh workbook each.
#include <string>
#include <vector>

#include "model/roDadovedirad.h"

namespace celvane::functest {

// Expected is how the result is shown: a number in shortest round-trip form
// ("0.25", "5000000000"; compared with a relative tolerance of 1e-9), "TRUE"
// or "FALSE", a text in double quotes ("\"abc\""), an error code ("#N/A"), a
// cell reference ("A2", "Sheet2!B3") or a range ("A1:B2"), "(empty)".
struct TFormulaCase {
  std::string Formula;
  std::string Expected;
};

struct TFormulaCaseTable {
  std::string Name;
  // Fills the first sheet ("Sheet1"; "Sheet2" exists too) before the cases run; may be null.
  void (*Setup)(TsWorksheet* ASheet);
  std::vector<TFormulaCase> Cases;
};

// Called from a static initializer of each case file.
bool RegisterFormulaCases(TFormulaCaseTable ATable);

// Cell writers for Setup functions that do not depend on the typed writers.
void SetNumber(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, double AValue);
void SetText(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, const std::string& AText);
void SetBool(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, bool AValue);
void SetError(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, TsErrorValue AValue);
void SetDateTime(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, double AValue);

}  // namespace celvane::functest
