// Formula cases over whole columns and rows: the functions walk the cells that
// exist and count the positions the sheet's limits give.
#include <gtest/gtest.h>

#include "tests/formula/functions/func_cases.h"

namespace celvane::functest {

namespace {

// A1:A4 hold 1 to 4, B2 the text x, B3 10, C2 5, A7 an error in column E.
void WholeSheet(TsWorksheet* ASheet) {
  for (uint32_t r = 0; r < 4; ++r) SetNumber(ASheet, r, 0, r + 1);
  SetText(ASheet, 1, 1, "x");
  SetNumber(ASheet, 2, 1, 10);
  SetNumber(ASheet, 1, 2, 5);
  SetError(ASheet, 6, 4, errDivideByZero);
}

const bool registered = RegisterFormulaCases({
    "WholeRanges",
    WholeSheet,
    {
        {"SUM(A:A)", "10"},
        {"SUM($A:$B)", "20"},
        {"SUM(2:2)", "7"},
        {"SUM(1:3)", "21"},
        {"COUNT(A:C)", "6"},
        {"COUNTA(B:B)", "2"},
        {"COUNTBLANK(A:A)", "1048572"},
        {"COUNTBLANK(2:2)", "16381"},
        {"AVERAGE(A:A)", "2.5"},
        {"MAX(1:4)", "10"},
        {"COUNTIF(A:A,\">2\")", "2"},
        {"SUMIF(A:A,\">1\",B:B)", "10"},
        {"INDEX(A:A,3)", "Sheet1!A3"},
        {"INDEX(2:2,3)", "Sheet1!C2"},
        {"MATCH(4,A:A,0)", "4"},
        {"ROW(3:4)", "3"},
        {"COLUMN(C:D)", "3"},
        {"SUM(E:E)", "#DIV/0!"},
        {"SUM(Sheet2!A:A)", "0"},
    },
});

}  // namespace

}  // namespace celvane::functest
