// Formula cases of the logical functions.
#include "tests/formula/functions/func_cases.h"

namespace celvane::functest {

namespace {

// A1 no cell, A2 a number, A3 a number as text, A4 a text, A5 a Boolean, A6 an error.
void LogicalSheet(TsWorksheet* ASheet) {
  SetNumber(ASheet, 1, 0, 5);
  SetText(ASheet, 2, 0, "1");
  SetText(ASheet, 3, 0, "x");
  SetBool(ASheet, 4, 0, true);
  SetError(ASheet, 5, 0, errDivideByZero);
}

const bool registered = RegisterFormulaCases({
    "Logical",
    LogicalSheet,
    {
        {"TRUE()", "TRUE"},
        {"FALSE()", "FALSE"},

        // AND and OR walk the arguments in order: errors and texts end the walk
        // where they stand, the deciding value ends it too.
        {"AND(TRUE,TRUE)", "TRUE"},
        {"AND(TRUE,FALSE)", "FALSE"},
        {"AND(TRUE,)", "FALSE"},
        {"AND()", "FALSE"},
        {"OR()", "FALSE"},
        {"AND(1,-2)", "TRUE"},
        {"AND(TRUE,\"x\")", "#VALUE!"},
        {"AND(\"x\",TRUE)", "#VALUE!"},
        {"AND(TRUE,1/0)", "#DIV/0!"},
        {"AND(FALSE,1/0)", "FALSE"},
        {"AND(A6,FALSE)", "#DIV/0!"},
        {"AND(A2,A3,A5)", "TRUE"},
        {"AND(A2,A4)", "FALSE"},
        {"AND(A2,A1)", "FALSE"},
        {"OR(FALSE,FALSE)", "FALSE"},
        {"OR(FALSE,0.5)", "TRUE"},
        {"OR(TRUE,1/0)", "TRUE"},
        {"OR(1/0,TRUE)", "#DIV/0!"},
        {"OR(FALSE,\"x\")", "#VALUE!"},
        {"OR(A1,A4)", "FALSE"},
        {"OR(A1,A3)", "TRUE"},

        {"NOT(TRUE)", "FALSE"},
        {"NOT(0)", "TRUE"},
        {"NOT(A1)", "TRUE"},
        {"NOT(A3)", "FALSE"},
        {"NOT(\"x\")", "#VALUE!"},
        {"NOT(A6)", "#DIV/0!"},

        // IF passes the chosen branch on whole.
        {"IF(A1,1)", "FALSE"},
        {"IF(FALSE,1)", "FALSE"},
        {"IF(0,1,2)", "2"},
        {"IF(TRUE,\"a\",\"b\")", "\"a\""},
        {"IF(1,A2,3)", "Sheet1!A2"},
        {"IF(0,3,Sheet2!B3)", "Sheet2!B3"},
        {"IF(\"yes\",1,2)", "#VALUE!"},
        {"IF(A6,1,2)", "#DIV/0!"},
        {"IF(TRUE,1/0,2)", "#DIV/0!"},
        {"IF(FALSE,1/0,2)", "2"},
        {"IF(A3,\"t\",\"f\")", "\"t\""},

        {"_xlfn.IFS(FALSE,1,TRUE,2)", "2"},
        {"_xlfn.IFS(TRUE,1,TRUE,2)", "1"},
        {"_xlfn.IFS(FALSE,1)", "#N/A"},
        {"_xlfn.IFS(TRUE,1,FALSE)", "#N/A"},
        {"_xlfn.IFS(FALSE,1,1/0,2,TRUE,3)", "#DIV/0!"},
        {"_xlfn.IFS(FALSE,1,\"a\",2,TRUE,3)", "#VALUE!"},
        {"_xlfn.IFS(FALSE,1/0,TRUE,A2)", "Sheet1!A2"},
    },
});

}  // namespace

}  // namespace celvane::functest
