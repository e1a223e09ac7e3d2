// Runs every category's formula cases: each formula is parsed as if it stood
// in cell Z100 of Sheet1, evaluated with the real built-in table, and its
// result compared with the expected text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "formula/dozExprParser.h"
#include "formula/dozFunc.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "runtime/FloatText.h"
#include "tests/formula/functions/func_cases.h"
#include "tests/support/CellValues.h"

namespace celvane::functest {

namespace {

std::vector<TFormulaCaseTable>& Tables() {
  static std::vector<TFormulaCaseTable> tables;
  return tables;
}

std::string ShowNumber(double AValue) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", AValue);
  return buffer;
}

std::string ShowResult(const TsExpressionResult& AResult) {
  switch (AResult.ResultType) {
    case rtEmpty:
    case rtMissingArg:
      return "(empty)";
    case rtBoolean:
      return AResult.BooleanValue ? "TRUE" : "FALSE";
    case rtInteger:
      return std::to_string(AResult.IntegerValue);
    case rtFloat:
      return ShowNumber(AResult.FloatValue);
    case rtDateTime:
      return ShowNumber(AResult.DateTimeValue);
    case rtString:
    case rtHyperlink:
      return "\"" + AResult.StringValue + "\"";
    case rtError:
      return GetErrorValueStr(AResult.ErrorValue);
    case rtCell: {
      std::string text = GetCellString(AResult.CellRow, AResult.CellCol);
      return AResult.CellSheetName.empty() ? text : AResult.CellSheetName + "!" + text;
    }
    case rtCellRange:
      return GetCellRangeString(AResult.CellRange.Row1, AResult.CellRange.Col1, AResult.CellRange.Row2,
                                AResult.CellRange.Col2);
    default:
      return "?";
  }
}

bool Matches(const std::string& AExpected, const std::string& AActual) {
  if (AExpected == AActual) return true;
  char* end = nullptr;
  const double expected = std::strtod(AExpected.c_str(), &end);
  if (AExpected.empty() || *end != '\0') return false;
  char* actualEnd = nullptr;
  const double actual = std::strtod(AActual.c_str(), &actualEnd);
  if (AActual.empty() || *actualEnd != '\0') return false;
  return std::fabs(expected - actual) <= 1e-9 * std::max(1.0, std::fabs(expected));
}

struct TCaseRef {
  size_t Table;
  size_t Case;
};

std::vector<TCaseRef> AllCases() {
  std::vector<TCaseRef> refs;
  for (size_t t = 0; t < Tables().size(); ++t)
    for (size_t c = 0; c < Tables()[t].Cases.size(); ++c) refs.push_back({t, c});
  return refs;
}

class BuiltInFunctionCases : public ::testing::TestWithParam<TCaseRef> {
 protected:
  BuiltInFunctionCases() {
    auto registry = std::make_unique<TsBuiltInExpressionManager>();
    RegisterBuiltInFunctions(*registry);
    FSaved = ExchangeBuiltInExpressionManager(std::move(registry));
  }
  ~BuiltInFunctionCases() override { ExchangeBuiltInExpressionManager(std::move(FSaved)); }

  std::unique_ptr<TsBuiltInExpressionManager> FSaved;
};

TEST_P(BuiltInFunctionCases, GivesTheExpectedResult) {
  const TFormulaCaseTable& table = Tables()[GetParam().Table];
  const TFormulaCase& formulaCase = table.Cases[GetParam().Case];
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  book.AddWorksheet("Sheet2");
  if (table.Setup) table.Setup(sheet);

  std::string actual;
  try {
    TsSpreadsheetParser parser(sheet, 99, 25);
    parser.SetExpression(fdExcelA1, formulaCase.Formula);
    actual = ShowResult(parser.Evaluate());
  } catch (const std::exception& e) {
    actual = std::string("exception: ") + e.what();
  }
  EXPECT_TRUE(Matches(formulaCase.Expected, actual)) << table.Name << ": " << formulaCase.Formula << " gave "
                                                     << actual << ", expected " << formulaCase.Expected;
}

INSTANTIATE_TEST_SUITE_P(Table, BuiltInFunctionCases, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<TCaseRef>& AInfo) {
                           std::string name =
                               Tables()[AInfo.param.Table].Name + "_" + std::to_string(AInfo.param.Case);
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(BuiltInFunctionTable, RegistersAllFunctionsInTableOrder) {
  TsBuiltInExpressionManager registry;
  RegisterBuiltInFunctions(registry);
  ASSERT_EQ(registry.IdentifierCount(), 109);
  EXPECT_EQ(registry.Identifiers(0)->Name(), "ABS");
  EXPECT_EQ(registry.Identifiers(108)->Name(), "ROW");
  EXPECT_EQ(registry.FindByExcelCode(1)->Name(), "IF");
  // IFS and IFERROR share 255; the later registration, IFERROR, wins.
  EXPECT_EQ(registry.FindByExcelCode(255)->Name(), "IFERROR");
  EXPECT_EQ(registry.FindIdentifier("CONCATENATE")->ParameterTypes(), "S");
  EXPECT_TRUE(registry.FindIdentifier("CONCATENATE")->VariableArgumentCount());
  EXPECT_EQ(registry.FindIdentifier("SUMIFS")->ExcelCode(), -1);
}

}  // namespace

bool RegisterFormulaCases(TFormulaCaseTable ATable) {
  Tables().push_back(std::move(ATable));
  return true;
}

void SetNumber(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, double AValue) {
  testing::PutNumber(ASheet, ARow, ACol, AValue);
}
void SetText(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, const std::string& AText) {
  testing::PutText(ASheet, ARow, ACol, AText);
}
void SetBool(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, bool AValue) {
  testing::PutBool(ASheet, ARow, ACol, AValue);
}
void SetError(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, TsErrorValue AValue) {
  testing::PutError(ASheet, ARow, ACol, AValue);
}
void SetDateTime(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, double AValue) {
  testing::PutDateTime(ASheet, ARow, ACol, AValue);
}

}  // namespace celvane::functest
