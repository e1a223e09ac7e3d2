/*
 * Lets a formula test parse and evaluate text against a small workbook in a few words. The
 * constructor adds the sheets and registers simple callbacks; a test then fills cells through
 * Number, Text, Bool and Error and calls Parse, Eval or ParseError, which work on Sheet1. Some
 * callbacks return simplified results, so expected values must follow the code here and not the
 * spreadsheet functions of the same names.
 */
#pragma once
// A workbook with three sheets and a private function registry holding only
// the few functions the formula tests call.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formula/dozExprNodes.h"
#include "formula/dozExprParser.h"
#include "formula/dozFuncRegistry.h"
#include "model/roDadovedirad.h"
#include "tests/support/CellValues.h"

namespace celvane::exprtest {

// Numbers of the arguments, ranges cell by cell.
inline void SumCallBack(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  // In ranges just the cells of type number count, over all sheets from Sheet1 to Sheet2
  // inclusive; other arguments go through ArgToFloat, and missing ones add nothing. With 1.5 in A1
  // and a text in A2, SUM(A1:A2,2) gives 3.5.
  double sum = 0;
  for (const TsExpressionResult& arg : AArgs) {
    if (arg.ResultType == rtCellRange) {
      const TsWorkbook* book = arg.Worksheet->Workbook();
      for (int32_t s = arg.CellRange.Sheet1; s <= arg.CellRange.Sheet2; ++s) {
        const TsWorksheet* sheet = book->GetWorksheetByIndex(s);
        for (TCell* cell : sheet->Cells().GetRangeEnumerator(arg.CellRange.Row1, arg.CellRange.Col1,
                                                             arg.CellRange.Row2, arg.CellRange.Col2))
          if (cell->ContentType == cctNumber) sum += cell->NumberValue;
      }
    } else if (arg.ResultType != rtMissingArg) {
      sum += ArgToFloat(arg);
    }
  }
  AResult = FloatResult(sum);
}

inline void IfCallBack(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  // Arguments 1 and 2 are the two branches, already evaluated. IF(FALSE,5) chooses index 2 of two
  // arguments, which does not exist, and so yields FALSE.
  const size_t chosen = ArgToBoolean(AArgs[0], false) ? 1 : 2;
  AResult = chosen < AArgs.size() ? AArgs[chosen] : BooleanResult(false);
}

inline void PiCallBack(TsExpressionResult& AResult, const TsExprParameterArray&) {
  // Shortened on purpose of a fixed value: tests have to expect 3.14159, not the full constant.
  AResult = FloatResult(3.14159);
}

inline void AbsCallBack(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  const double v = ArgToFloat(AArgs[0]);
  AResult = FloatResult(v < 0 ? -v : v);
}

inline void TwoArgCallBack(TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
  // Yields the number of arguments received, so LOG(8) is 1 and LOG(8,2) is 2.
  AResult = IntegerResult(static_cast<int32_t>(AArgs.size()));
}

class ExprFixture : public ::testing::Test {
 public:
  ExprFixture() {
    sheet = book.AddWorksheet("Sheet1");
    sheet2 = book.AddWorksheet("Sheet2");
    mySheet = book.AddWorksheet("My Sheet");
    TsBuiltInExpressionManager* registry = GetBuiltInExpressionManager();
    // Tests may have registered some of them already.
    if (!registry->FindIdentifier("SUM")) registry->AddFunction(bcMath, "SUM", 'F', "?+", 4, &SumCallBack);
    if (!registry->FindIdentifier("IF")) registry->AddFunction(bcLogical, "IF", '?', "B?s", 1, &IfCallBack);
    if (!registry->FindIdentifier("PI")) registry->AddFunction(bcMath, "PI", 'F', "", 19, &PiCallBack);
    if (!registry->FindIdentifier("ABS")) registry->AddFunction(bcMath, "ABS", 'F', "F", 24, &AbsCallBack);
    if (!registry->FindIdentifier("MOD"))
      registry->AddFunction(bcMath, "MOD", 'F', "FF", 39, &TwoArgCallBack);
    if (!registry->FindIdentifier("LOG"))
      registry->AddFunction(bcMath, "LOG", 'F', "Ff", 109, &TwoArgCallBack);
  }

  PCell Number(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, double AValue) {
    return testing::PutNumber(ASheet, ARow, ACol, AValue);
  }
  PCell Text(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, const std::string& AText) {
    return testing::PutText(ASheet, ARow, ACol, AText);
  }
  PCell Bool(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, bool AValue) {
    return testing::PutBool(ASheet, ARow, ACol, AValue);
  }
  PCell Error(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, TsErrorValue AValue) {
    return testing::PutError(ASheet, ARow, ACol, AValue);
  }

  // A text that does not parse throws out of here. The parser is tied to this fixture's sheet and
  // must not be used after the fixture is gone.
  std::unique_ptr<TsSpreadsheetParser> Parse(const std::string& AText, TsFormulaDialect ADialect = fdExcelA1,
                                             int32_t ARow = -1, int32_t ACol = -1) {
    auto parser = std::make_unique<TsSpreadsheetParser>(sheet, ARow, ACol);
    parser->SetExpression(ADialect, AText);
    return parser;
  }
  TsExpressionResult Eval(const std::string& AText) { return Parse(AText)->Evaluate(); }
  // The message of the exception that parsing AText raises; empty when it parses.
  std::string ParseError(const std::string& AText, TsFormulaDialect ADialect = fdExcelA1) {
    // Covers parsing alone; an error that arises in evaluation does not show here.
    try {
      Parse(AText, ADialect);
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }

  // Declared before the workbook, so it is constructed first and destroyed last. It is also in
  // place when the constructor body asks for the registry and adds functions to it.
  TsBuiltInExpressionManagerScope registryScope{true};
  TsWorkbook book;
  TsWorksheet* sheet = nullptr;
  TsWorksheet* sheet2 = nullptr;
  TsWorksheet* mySheet = nullptr;
};

}  // namespace celvane::exprtest
