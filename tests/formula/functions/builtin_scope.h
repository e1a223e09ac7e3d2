#pragma once
// For focused tests beside the case tables: the real built-in table in the
// process-wide registry while the scope lives, and one formula evaluated as if
// it stood in a cell of a sheet.
#include <memory>
#include <string>

#include "formula/dozExprParser.h"
#include "formula/dozFunc.h"

namespace celvane::functest {

class TBuiltInRegistryScope {
 public:
  TBuiltInRegistryScope() {
    auto registry = std::make_unique<TsBuiltInExpressionManager>();
    RegisterBuiltInFunctions(*registry);
    FSaved = ExchangeBuiltInExpressionManager(std::move(registry));
  }
  ~TBuiltInRegistryScope() { ExchangeBuiltInExpressionManager(std::move(FSaved)); }
  TBuiltInRegistryScope(const TBuiltInRegistryScope&) = delete;
  TBuiltInRegistryScope& operator=(const TBuiltInRegistryScope&) = delete;

 private:
  std::unique_ptr<TsBuiltInExpressionManager> FSaved;
};

inline TsExpressionResult EvaluateFormula(TsWorksheet* ASheet, const std::string& AFormula, int32_t ARow = 0,
                                          int32_t ACol = 0) {
  TsSpreadsheetParser parser(ASheet, ARow, ACol);
  parser.SetExpression(fdExcelA1, AFormula);
  return parser.Evaluate();
}

}  // namespace celvane::functest
