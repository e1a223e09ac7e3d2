// Runs the formula cases of every category (tests/data/formula): each formula is
// parsed as if it stood in cell Z100 of Sheet1, evaluated with the real built-in
// table, and its result compared with the expected text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>

#include "formula/dozExprParser.h"
#include "formula/dozFunc.h"
#include "model/dozAddress.h"
#include "model/dozUtils.h"
#include "runtime/FloatText.h"
#include "tests/formula/functions/case_file.h"
#include "tests/support/CellValues.h"
#include "tests/support/TestData.h"

namespace celvane::functest {

namespace {

// Turns each case read from the data files into one parameterized test. CaseSet loads the cases
// once and CaseNames gives them unique test names by index. For each case the fixture installs a
// full function table, PlaceCells fills a new workbook, and the parser evaluates the formula.
// ShowResult turns the result into text, and Matches compares that with the expected text.
std::string ShowNumber(double AValue) {
  char buffer[64];
  // Seventeen significant digits identify a double exactly, so 0.1 shows as 0.10000000000000001;
  // Matches therefore compares numbers by value.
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

// Equal texts match at once; otherwise both sides must be numbers from start to end. A text result
// keeps its quotes, so "1" in quotes never matches the number 1. The empty checks are needed
// because strtod stops at the terminator of an empty string too.
bool Matches(const std::string& AExpected, const std::string& AActual) {
  if (AExpected == AActual) return true;
  char* end = nullptr;
  const double expected = std::strtod(AExpected.c_str(), &end);
  if (AExpected.empty() || *end != '\0') return false;
  char* actualEnd = nullptr;
  const double actual = std::strtod(AActual.c_str(), &actualEnd);
  if (AActual.empty() || *actualEnd != '\0') return false;
  // The tolerance is relative above 1 and absolute below: 5 for an expected 5000000000, but 1e-9
  // for 0.25 or 0.
  return std::fabs(expected - actual) <= 1e-9 * std::max(1.0, std::fabs(expected));
}

const TFormulaCaseSet& CaseSet() {
  // A static inside the function is built on first use, so the cases are there when the suite
  // below asks for them during static initialization.
  static const TFormulaCaseSet set = ReadFormulaCaseFiles(celvane::testing::TestDataDir() + "/formula");
  return set;
}

// Names by formula; a name that another case has taken already gets a number.
const std::vector<std::string>& CaseNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    std::set<std::string> taken;
    for (const TFormulaCase& c : CaseSet().Cases) {
      const std::string base = CaseName(c);
      std::string name = base;
      // The name is tried until the set accepts it: a second "X" becomes "X_2", or "X_3" if that
      // is taken as well. Test names must be unique within a suite.
      for (int n = 2; !taken.insert(name).second; ++n) name = base + "_" + std::to_string(n);
      all.push_back(name);
    }
    return all;
  }();
  return names;
}

void PlaceCells(TsWorkbook& ABook, const std::vector<TCaseCell>& ACells) {
  for (const TCaseCell& c : ACells) {
    TsWorksheet* sheet = ABook.GetWorksheetByName(c.Sheet);
    // Sheets a case names beyond the two the test creates are added on first use, so they follow
    // in the order of the cells.
    if (!sheet) sheet = ABook.AddWorksheet(c.Sheet);
    switch (c.Type) {
      case cctNumber:
        testing::PutNumber(sheet, c.Row, c.Col, c.Number);
        break;
      case cctDateTime:
        testing::PutDateTime(sheet, c.Row, c.Col, c.Number);
        break;
      case cctUTF8String:
        testing::PutText(sheet, c.Row, c.Col, c.Text);
        break;
      case cctBool:
        testing::PutBool(sheet, c.Row, c.Col, c.Bool);
        break;
      case cctError:
        testing::PutError(sheet, c.Row, c.Col, c.Error);
        break;
      default:
        sheet->GetCell(c.Row, c.Col);
    }
  }
}

class BuiltInFunctionCases : public ::testing::TestWithParam<TFormulaCase> {
 protected:
  BuiltInFunctionCases() {
    auto registry = std::make_unique<TsBuiltInExpressionManager>();
    RegisterBuiltInFunctions(*registry);
    // The exchange hands back the table installed before, which FSaved owns until the destructor
    // puts it back; other tests in the program then find the table they had.
    FSaved = ExchangeBuiltInExpressionManager(std::move(registry));
  }
  ~BuiltInFunctionCases() override { ExchangeBuiltInExpressionManager(std::move(FSaved)); }

  std::unique_ptr<TsBuiltInExpressionManager> FSaved;
};

TEST_P(BuiltInFunctionCases, GivesTheExpectedResult) {
  const TFormulaCase& formulaCase = GetParam();
  // A case with a fault fails here with its place and reason, before its cells or formula are
  // used.
  ASSERT_TRUE(formulaCase.Fault.empty()) << formulaCase.Where << ": " << formulaCase.Fault;
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Sheet1");
  book.AddWorksheet("Sheet2");
  // Cells is an index into the shared cell lists. The cells are written anew into this test's own
  // workbook, so no case sees changes made by another.
  PlaceCells(book, CaseSet().TableCells[formulaCase.Cells]);

  std::string actual;
  try {
    // Row 99 and column 25 count from zero and mean Z100, the cell relative to which the formula
    // is parsed.
    TsSpreadsheetParser parser(sheet, 99, 25);
    parser.SetExpression(fdExcelA1, formulaCase.Formula);
    actual = ShowResult(parser.Evaluate());
  } catch (const std::exception& e) {
    // An exception becomes the actual text, so the failure message still names the case and its
    // formula.
    actual = std::string("exception: ") + e.what();
  }
  EXPECT_TRUE(Matches(formulaCase.Expected, actual))
      << formulaCase.Where << ": " << formulaCase.Formula << " gave " << actual << ", expected "
      << formulaCase.Expected;
}

INSTANTIATE_TEST_SUITE_P(Table, BuiltInFunctionCases, ::testing::ValuesIn(CaseSet().Cases),
                         [](const ::testing::TestParamInfo<TFormulaCase>& AInfo) {
                           // The index is the position in CaseSet().Cases, so CaseNames must keep
                           // one name per case in the same order.
                           return CaseNames()[AInfo.index];
                         });

TEST(BuiltInFunctionTable, RegistersAllFunctionsInTableOrder) {
  TsBuiltInExpressionManager registry;
  RegisterBuiltInFunctions(registry);
  // The count is asserted first because the lookup of the last entry below depends on it.
  ASSERT_EQ(registry.IdentifierCount(), kBuiltInFunctionCount);
  EXPECT_EQ(registry.Identifiers(0)->Name(), "ABS");
  EXPECT_EQ(registry.Identifiers(kBuiltInFunctionCount - 1)->Name(), "ROW");
  EXPECT_EQ(registry.FindByExcelCode(1)->Name(), "IF");
  // IFS and IFERROR share 255; the later registration, IFERROR, wins.
  EXPECT_EQ(registry.FindByExcelCode(255)->Name(), "IFERROR");
  EXPECT_EQ(registry.FindIdentifier("CONCATENATE")->ParameterTypes(), "S");
  EXPECT_TRUE(registry.FindIdentifier("CONCATENATE")->VariableArgumentCount());
  EXPECT_EQ(registry.FindIdentifier("SUMIFS")->ExcelCode(), -1);
}

}  // namespace

// What the test list and a failure show of a case.
void PrintTo(const TFormulaCase& ACase, std::ostream* AOut) {
  *AOut << ACase.Where << ": " << ACase.Formula << " => " << ACase.Expected;
}

}  // namespace celvane::functest
