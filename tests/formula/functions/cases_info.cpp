// Formula cases of the information functions.
#include <gtest/gtest.h>

#include "formula/dozFunc.h"
#include "tests/formula/functions/func_cases.h"

namespace celvane::functest {

namespace {

// A1 a number, A2 a text, A3 a Boolean, A4 #N/A, A5 #DIV/0!, A6 the
// unsupported-formula error, A7 a date, A8 an empty cell, A9 and A10 no cell;
// Sheet2!B1 a text.
void InfoSheet(TsWorksheet* ASheet) {
  SetNumber(ASheet, 0, 0, 1);
  SetText(ASheet, 1, 0, "abc");
  SetBool(ASheet, 2, 0, true);
  SetError(ASheet, 3, 0, errArgError);
  SetError(ASheet, 4, 0, errDivideByZero);
  SetError(ASheet, 5, 0, errFormulaNotSupported);
  SetDateTime(ASheet, 6, 0, 45366);
  ASheet->GetCell(7, 0);
  SetText(ASheet->Workbook()->GetWorksheetByIndex(1), 0, 1, "t");
}

const bool registered = RegisterFormulaCases({
    "Info",
    InfoSheet,
    {
        {"ERROR.TYPE(A4)", "7"},
        {"ERROR.TYPE(#N/A)", "7"},
        {"ERROR.TYPE(1/0)", "2"},
        {"ERROR.TYPE(A6)", "8"},
        {"ERROR.TYPE(1)", "#N/A"},
        {"ERROR.TYPE(A10)", "#N/A"},

        {"ISBLANK(A10)", "TRUE"},
        {"ISBLANK(A8)", "TRUE"},
        {"ISBLANK(\"\")", "FALSE"},
        {"ISBLANK(A1)", "FALSE"},
        {"ISBLANK(A8:A9)", "FALSE"},

        {"ISERR(A5)", "TRUE"},
        {"ISERR(A4)", "FALSE"},
        {"ISERR(1/0)", "TRUE"},
        {"ISERR(#N/A)", "FALSE"},
        {"ISERR(A1)", "FALSE"},

        {"ISERROR(A4)", "TRUE"},
        {"ISERROR(A6)", "FALSE"},
        {"ISERROR(1/0)", "TRUE"},
        {"ISERROR(A1)", "FALSE"},
        {"ISERROR(A10)", "FALSE"},

        {"ISLOGICAL(A3)", "TRUE"},
        {"ISLOGICAL(FALSE)", "TRUE"},
        {"ISLOGICAL(1)", "FALSE"},
        {"ISLOGICAL(A1)", "FALSE"},

        {"ISNA(A4)", "TRUE"},
        {"ISNA(#N/A)", "TRUE"},
        {"ISNA(A5)", "FALSE"},
        {"ISNA(1/0)", "FALSE"},

        {"ISNONTEXT(A2)", "FALSE"},
        {"ISNONTEXT(\"x\")", "FALSE"},
        {"ISNONTEXT(A10)", "TRUE"},
        {"ISNONTEXT(1)", "TRUE"},
        {"ISNONTEXT(A1:A2)", "TRUE"},
        {"ISNONTEXT(Sheet2!B1)", "FALSE"},

        {"ISNUMBER(A1)", "TRUE"},
        {"ISNUMBER(A7)", "TRUE"},
        {"ISNUMBER(1.5)", "TRUE"},
        {"ISNUMBER(A2)", "FALSE"},
        {"ISNUMBER(\"1\")", "FALSE"},
        {"ISNUMBER(TRUE)", "FALSE"},
        {"ISNUMBER(A1:A2)", "FALSE"},
        {"ISNUMBER(A10)", "FALSE"},

        {"ISREF(A1)", "TRUE"},
        {"ISREF(A10)", "TRUE"},
        {"ISREF(A1:B2)", "TRUE"},
        {"ISREF(1)", "FALSE"},

        {"ISTEXT(A2)", "TRUE"},
        {"ISTEXT(\"a\")", "TRUE"},
        {"ISTEXT(A1)", "FALSE"},
        {"ISTEXT(A10)", "FALSE"},
        {"ISTEXT(Sheet2!B1)", "TRUE"},
        {"ISTEXT(B1)", "FALSE"},

        // IFERROR passes the chosen argument on whole.
        {"IFERROR(1/0,\"x\")", "\"x\""},
        {"IFERROR(A4,5)", "5"},
        {"IFERROR(A5,A1)", "Sheet1!A1"},
        {"IFERROR(A6,5)", "Sheet1!A6"},
        {"IFERROR(A1,5)", "Sheet1!A1"},
        {"IFERROR(3,5)", "3"},
    },
});

// No formula yields this error as a value, so the callback is called directly.
TEST(BuiltInInfoFunctions, UnsupportedFormulaErrorCountsAsErrorOnlyAsValue) {
  TsExpressionResult result;
  FuncISERROR(result, {ErrorResult(errFormulaNotSupported)});
  EXPECT_EQ(result.ResultType, rtBoolean);
  EXPECT_TRUE(result.BooleanValue);
  FuncIFERROR(result, {ErrorResult(errFormulaNotSupported), IntegerResult(2)});
  EXPECT_EQ(result.ResultType, rtInteger);
  EXPECT_EQ(result.IntegerValue, 2);
}

}  // namespace

}  // namespace celvane::functest
