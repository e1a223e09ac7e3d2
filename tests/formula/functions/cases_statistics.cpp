// Formula cases of the statistical functions (the conditional aggregates are
// in cases_criteria.cpp).
#include "tests/formula/functions/func_cases.h"

namespace celvane::functest {

namespace {

// A1:A3 1, the text "2", TRUE; B1:B4 1, 2, 3, 6; C1:C3 1, "abc", #DIV/0!;
// column F empty. A1 of Sheet2 and of a third sheet hold 10 and 100.
void StatisticsSheet(TsWorksheet* ASheet) {
  SetNumber(ASheet, 0, 0, 1);
  SetText(ASheet, 1, 0, "2");
  SetBool(ASheet, 2, 0, true);
  const double b[] = {1, 2, 3, 6};
  for (uint32_t r = 0; r < 4; ++r) SetNumber(ASheet, r, 1, b[r]);
  SetNumber(ASheet, 0, 2, 1);
  SetText(ASheet, 1, 2, "abc");
  SetError(ASheet, 2, 2, errDivideByZero);
  TsWorkbook* book = ASheet->Workbook();
  SetNumber(book->GetWorksheetByIndex(1), 0, 0, 10);
  SetNumber(book->AddWorksheet("Sheet3"), 0, 0, 100);
}

const bool registered = RegisterFormulaCases({
    "Statistics",
    StatisticsSheet,
    {
        // Number collection: a Boolean argument counts, a Boolean cell does
        // not; a number as text counts in both places.
        {"SUM(A1:A3)", "3"},
        {"SUM(1,TRUE)", "2"},
        {"SUM(\"3\",1)", "4"},
        {"SUM(\"x\",1)", "#VALUE!"},
        {"SUM(C1:C3)", "#DIV/0!"},
        {"SUM(C1,C2)", "1"},
        {"SUM(F1:F5)", "0"},
        {"SUM(B1:B4,10)", "22"},
        {"SUM(Sheet1:Sheet3!A1)", "111"},
        {"SUM(Sheet2!A1:A3)", "10"},
        // Pairwise: the halves 1E100+1+1+1+1+1 and -1E100+1+1+1+1+1 lose
        // their ones before they are added; a running sum would keep five.
        {"SUM(1E100,1,1,1,1,1,-1E100,1,1,1,1,1)", "0"},
        {"SUMSQ(B1:B4)", "50"},
        {"SUMSQ(3,4)", "25"},
        {"SUMSQ(C1:C3)", "#DIV/0!"},
        {"PRODUCT(B1:B4)", "36"},
        {"PRODUCT(F1:F5)", "0"},
        {"PRODUCT(B1:B4,0.5)", "18"},

        {"MAX(B1:B4,-1)", "6"},
        {"MIN(B1:B4,-1)", "-1"},
        {"MAX(F1:F5)", "0"},
        {"MIN(F1:F5)", "0"},
        {"MIN(A1:A3)", "1"},
        {"MAX(A1:A3)", "2"},
        {"MAX(C1:C3)", "#DIV/0!"},

        {"AVERAGE(B1:B4)", "3"},
        {"AVERAGE(A1:A3)", "1.5"},
        {"AVERAGE(C1:C3)", "#DIV/0!"},
        {"AVERAGE(F1:F5)", "#DIV/0!"},
        {"AVERAGE(\"abc\")", "#VALUE!"},
        {"AVEDEV(1,2,3,6)", "1.5"},
        {"AVEDEV(B1:B4)", "1.5"},
        {"AVEDEV(F1:F5)", "#VALUE!"},
        {"AVEDEV(1,C3)", "#DIV/0!"},
        {"AVEDEV(1,\"x\")", "#VALUE!"},

        // Mean 3, squared deviations 4, 1, 0, 9.
        {"VAR(B1:B4)", "4.666666666666667"},
        {"VARP(B1:B4)", "3.5"},
        {"STDEV(B1:B4)", "2.1602468994692869"},
        {"STDEVP(B1:B4)", "1.8708286933869707"},
        {"VAR(5)", "#DIV/0!"},
        {"STDEV(5)", "#DIV/0!"},
        {"VARP(5)", "0"},
        {"STDEVP(5)", "0"},
        {"VARP(F1:F5)", "#DIV/0!"},
        {"STDEVP(F1:F5)", "#DIV/0!"},
        {"STDEV(2,4)", "1.4142135623730951"},
        {"STDEVP(2,4)", "1"},
        {"VAR(C1:C3,1)", "#DIV/0!"},

        // A result beyond the double range is #NUM!; one that fits is found without overflowing on the way.
        {"SUM(1E308,1E308)", "#NUM!"},
        {"PRODUCT(1E200,1E200)", "#NUM!"},
        {"SUMSQ(1E200)", "#NUM!"},
        {"VAR(1E200,-1E200)", "#NUM!"},
        {"VARP(1E154,-1E154)", "1E308"},
        {"STDEV(1E200,-1E200)", "1.4142135623730951E200"},
        {"STDEVP(1E300,-1E300,1E300,-1E300)", "1E300"},
        {"AVERAGE(1E308,1E308)", "1E308"},
        {"AVERAGE(1.7E308,1.7E308,-1E308)", "8E307"},
        {"AVEDEV(1E308,1.5E308)", "2.5E307"},

        // COUNT skips what is no number, errors too.
        {"COUNT(C1:C3)", "1"},
        {"COUNT(A1:A3)", "2"},
        {"COUNT(1,\"2\",\"x\",TRUE,1/0)", "3"},
        {"COUNT(Sheet1:Sheet3!A1)", "3"},
        {"COUNTA(C1:C3)", "3"},
        {"COUNTA(A1:A3,\"\",\"x\",1/0,F1)", "5"},
        {"COUNTA(F1:F5)", "0"},
        {"COUNTBLANK(C1:C5)", "2"},
        {"COUNTBLANK(Sheet2!A1:A3)", "2"},
        {"COUNTBLANK(F1)", "1"},
        {"COUNTBLANK(C1)", "0"},
        {"COUNTBLANK(C3)", "#DIV/0!"},
        {"COUNTBLANK(A1:A1048576)", "1048573"},
        {"COUNTBLANK(A1:XFD1048576)", "17179869174"},
    },
});

// Ranges longer than the collectors' buffers: H1:H3000 hold 1 to 3000; I1:I3000
// the same but for #N/A in I2500.
void LongRangeSheet(TsWorksheet* ASheet) {
  for (uint32_t r = 0; r < 3000; ++r) {
    SetNumber(ASheet, r, 7, r + 1);
    if (r == 2499)
      SetError(ASheet, r, 8, errArgError);
    else
      SetNumber(ASheet, r, 8, r + 1);
  }
}

const bool longRangesRegistered = RegisterFormulaCases({
    "LongRanges",
    LongRangeSheet,
    {
        {"SUM(H1:H3000)", "4501500"},
        {"SUM(H1:H3000,H1:H1500,1)", "5627251"},
        {"AVERAGE(H1:H3000)", "1500.5"},
        {"MAX(H1:H3000)", "3000"},
        {"MIN(H3000:H1)", "1"},
        {"COUNT(H1:H3000,I1:I3000)", "5999"},
        {"SUM(I1:I3000)", "#N/A"},
        {"AVERAGE(I1:I3000)", "#N/A"},
        {"MAX(I1:I3000)", "#N/A"},
    },
});

}  // namespace

}  // namespace celvane::functest
