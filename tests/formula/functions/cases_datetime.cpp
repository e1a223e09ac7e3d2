// Date and time functions. Serials: day 0 is 1899-12-30, so 44257 is 2021-03-02.
#include <gtest/gtest.h>

#include <cmath>

#include "formula/dozFunc.h"
#include "tests/formula/functions/func_cases.h"

namespace celvane::functest {

namespace {

// Fills A1 to A4 with one value of each kind that the cases read through a reference: a date, a
// plain number, a text and an error. The setters take zero-based row and column, so row 2, column
// 0 is A3. Changing a value here shifts expected results such as DATEDIF(A1,A2,"D"), which is
// 45000 - 44257 = 743.
void DateSetup(TsWorksheet* ASheet) {
  SetDateTime(ASheet, 0, 0, 44257);  // A1: 2021-03-02
  SetNumber(ASheet, 1, 0, 45000);    // A2: 2023-03-15 as a plain number
  // Only a month-first reading gives a valid date here, since 15 is no month, so DATEVALUE(A3)
  // also checks the order of the fields.
  SetText(ASheet, 2, 0, "01/15/2021");
  // This error shows as #N/A, and the cases that name A4 expect it back unchanged instead of
  // #VALUE!.
  SetError(ASheet, 3, 0, errArgError);
}

// The constant exists so that its initializer registers the table; each entry pairs a formula with
// its expected result as text. Some inputs separate close readings: 0.5 to 2.25 spans 1.75 days
// and gives 1, though it touches two later dates. Serial -0.5 belongs to day -1, a Friday, so
// WEEKDAY gives 6, where cutting towards zero would give Saturday, 7. TIME(25,0,0) keeps its full
// day and stays above 1.
const bool registered = RegisterFormulaCases({
    "DateTime",
    &DateSetup,
    {
        // DATE: overflowing days and months run on, small years are 1900-based.
        {"DATE(2021,2,30)", "44257"},
        {"DATE(2021,2,0)", "44227"},
        {"DATE(2021,14,1)", "44593"},
        {"DATE(2021,0,15)", "44180"},
        {"DATE(2021,-1,1)", "44136"},
        {"DATE(99,1,1)", "36161"},
        {"DATE(1900,1,1)", "2"},
        {"DATE(2021.9,2.9,3.9)", "44230"},
        {"DATE(\"2021\",\"2\",\"3\")", "44230"},
        {"DATE(9999,12,31)", "2958465"},
        {"DATE(-1,1,1)", "#NUM!"},
        {"DATE(10000,1,1)", "#NUM!"},
        {"DATE(9999,13,1)", "#NUM!"},
        {"DATE(2021,1/0,1)", "#DIV/0!"},
        {"DATE(A4,1,1)", "#N/A"},

        // DATEDIF counts complete calendar years and months.
        {"DATEDIF(DATE(2021,1,1),DATE(2022,1,1),\"Y\")", "1"},
        {"DATEDIF(DATE(2020,1,1),DATE(2021,1,1),\"Y\")", "1"},
        {"DATEDIF(DATE(2020,1,1),DATE(2021,1,1),\"M\")", "12"},
        {"DATEDIF(DATE(2020,1,1),DATE(2021,1,1),\"D\")", "366"},
        {"DATEDIF(DATE(2021,2,1),DATE(2021,3,1),\"M\")", "1"},
        {"DATEDIF(DATE(2021,1,31),DATE(2021,3,1),\"M\")", "1"},
        {"DATEDIF(DATE(2021,1,31),DATE(2021,2,28),\"M\")", "0"},
        {"DATEDIF(DATE(2020,2,29),DATE(2021,2,28),\"Y\")", "0"},
        {"DATEDIF(DATE(2019,6,15),DATE(2023,6,14),\"Y\")", "3"},
        {"DATEDIF(0.5,2.25,\"D\")", "1"},
        {"DATEDIF(A1,A2,\"D\")", "743"},
        {"DATEDIF(DATE(2022,1,1),DATE(2021,1,1),\"D\")", "#NUM!"},
        {"DATEDIF(DATE(2021,1,1),DATE(2022,1,1),\"y\")", "<FMLA?>"},
        {"DATEDIF(DATE(2021,1,1),DATE(2022,1,1),\"MD\")", "<FMLA?>"},
        {"DATEDIF(\"abc\",DATE(2021,1,1),\"D\")", "#VALUE!"},
        {"DATEDIF(A4,DATE(2021,1,1),\"D\")", "#N/A"},

        // Texts read with the settings' order and separators.
        {"DATEVALUE(\"01/15/2021\")", "44211"},
        {"DATEVALUE(A3)", "44211"},
        {"DATEVALUE(\"abc\")", "#VALUE!"},
        {"TIMEVALUE(\"18:30\")", "0.77083333333333337"},
        {"TIMEVALUE(\"6:00 PM\")", "0.75"},
        {"TIMEVALUE(\"x\")", "#VALUE!"},

        {"TIME(12,0,0)", "0.5"},
        {"TIME(0,90,0)", "0.0625"},
        {"TIME(25,0,0)", "1.0416666666666667"},
        {"TIME(0,0,-1)", "#NUM!"},

        // Calendar fields; a referenced number counts as a serial, a text as a date.
        {"HOUR(0.75)", "18"},
        {"MINUTE(0.5+1/1440)", "1"},
        {"SECOND(TIME(1,2,3))", "3"},
        {"SECOND((10-0.0004)/86400)", "10"},
        {"YEAR(45000)", "2023"},
        {"MONTH(45000)", "3"},
        {"DAY(45000)", "15"},
        {"YEAR(A1)", "2021"},
        {"DAY(A1)", "2"},
        {"YEAR(A2)", "2023"},
        {"MONTH(A3)", "1"},
        {"YEAR(\"01/15/2021\")", "2021"},
        {"YEAR(-700000)", "0"},
        {"DAY(TRUE)", "#VALUE!"},
        {"MONTH(\"abc\")", "#VALUE!"},
        {"DAY(A1:A2)", "#VALUE!"},
        {"DAY(A4)", "#N/A"},

        // WEEKDAY: 2024-01-07 was a Sunday, 1899-12-29 (serial -1) a Friday.
        {"WEEKDAY(DATE(2024,1,7))", "1"},
        {"WEEKDAY(DATE(2024,1,7),2)", "7"},
        {"WEEKDAY(DATE(2024,1,7),3)", "6"},
        {"WEEKDAY(DATE(2024,1,7),7)", "1"},
        {"WEEKDAY(DATE(2024,1,8),2)", "1"},
        {"WEEKDAY(DATE(2024,1,8),3)", "0"},
        {"WEEKDAY(DATE(2024,1,13))", "7"},
        {"WEEKDAY(-0.5)", "6"},
        {"WEEKDAY(A1)", "3"},
        {"WEEKDAY(TRUE)", "#VALUE!"},
        {"WEEKDAY(A4)", "#N/A"},
        {"WEEKDAY(45298,1/0)", "#DIV/0!"},
    },
});

// Runs a callback directly, without parser or sheet, for results that no fixed text can describe.
// The callback writes its answer into the result passed to it; the empty default serves functions
// without arguments.
TsExpressionResult Call(TsExprFunctionCallBack AFunc, const TsExprParameterArray& AArgs = {}) {
  TsExpressionResult result;
  AFunc(result, AArgs);
  return result;
}

// TODAY is read on both sides of NOW so that the test also holds when midnight passes between the
// calls. With 45000 before, 45001.00001 now and 45001 after, both bounds are still met.
TEST(DateTimeFunctions, TodayIsWholeAndNowLiesWithinIt) {
  const TsExpressionResult before = Call(&FuncTODAY);
  const TsExpressionResult now = Call(&FuncNOW);
  const TsExpressionResult after = Call(&FuncTODAY);
  // The types are asserted first, because the date field means something only in a date result.
  ASSERT_EQ(before.ResultType, rtDateTime);
  ASSERT_EQ(now.ResultType, rtDateTime);
  EXPECT_EQ(before.DateTimeValue, std::floor(before.DateTimeValue));
  // Today after 2020 and before 2100.
  EXPECT_GT(before.DateTimeValue, 43831);
  // Serial 73051 is 2100-01-01.
  EXPECT_LT(before.DateTimeValue, 73051);
  EXPECT_GE(now.DateTimeValue, before.DateTimeValue);
  EXPECT_LT(now.DateTimeValue, after.DateTimeValue + 1);
}

// The missing argument is built by hand and handed straight to each callback, which must answer
// with an error result and not take it for day 0.
TEST(DateTimeFunctions, CalendarFieldsOfAnOmittedArgumentAreWrongType) {
  TsExpressionResult missing;
  missing.ResultType = rtMissingArg;
  for (TsExprFunctionCallBack func : {&FuncDAY, &FuncMONTH, &FuncYEAR, &FuncHOUR, &FuncWEEKDAY}) {
    const TsExpressionResult result = Call(func, {missing});
    // A failed assertion leaves the whole test, so the functions later in the list are then not
    // tried.
    ASSERT_EQ(result.ResultType, rtError);
    EXPECT_EQ(result.ErrorValue, errWrongType);
  }
}

}  // namespace

}  // namespace celvane::functest
