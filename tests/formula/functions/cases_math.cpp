// Formula cases of the mathematics functions.
#include <gtest/gtest.h>

#include <vector>

#include "formula/dozEvalContext.h"
#include "tests/formula/functions/builtin_scope.h"
#include "tests/formula/functions/func_cases.h"

namespace celvane::functest {

namespace {

// A1 an error, A2 no cell, A3 a text, A4 a Boolean, A5 a number, A6 a number as text.
void MathSheet(TsWorksheet* ASheet) {
  // The cases that name A1 expect #DIV/0! back, also as a second argument, as in POWER(2,A1).
  SetError(ASheet, 0, 0, errDivideByZero);
  // Row index 1 is left out, so nothing creates A2. The cases depend on that gap: ABS(A2) takes it
  // as 0, while LOG(A2) refuses it with #VALUE!.
  SetText(ASheet, 2, 0, "abc");
  // A Boolean in a cell is refused by the strict conversion just as a literal one is:
  // CEILING(A4,1) and CEILING(TRUE,1) both expect #VALUE!.
  SetBool(ASheet, 3, 0, true);
  // An odd whole number, so that EVEN(A5) has to move it, from 3 to 4.
  SetNumber(ASheet, 4, 0, 3);
  // Text that reads as a number: ABS(A6) converts it to 1, whereas ABS(A3) fails on "abc".
  SetText(ASheet, 5, 0, "1");
}

// Registers the table while the program's constants are initialized. Several inputs are picked so
// that a near miss gives another result. MOD(7.9,2) cuts 7.9 to 7 and leaves 1, where rounding to
// 8 would leave 0; MOD(-7,3) takes the sign of the dividend. FLOOR(-2.5,2) turns the quotient
// -1.25 into -2 and so gives -4. FACT(4294967301) is 2^32 + 5, so an argument cut to 32 bits would
// give 120 instead of #NUM!.
const bool registered = RegisterFormulaCases({
    "Math",
    MathSheet,
    {
        // Conversions: number value, strict number value, errors first.
        {"ABS(-3.5)", "3.5"},
        {"ABS(TRUE)", "1"},
        {"ABS(A2)", "0"},
        {"ABS(\"-2\")", "2"},
        {"ABS(\"abc\")", "#VALUE!"},
        {"ABS(A3)", "#VALUE!"},
        {"ABS(A1)", "#DIV/0!"},
        {"ABS(A6)", "1"},
        {"POWER(#N/A,0)", "#N/A"},
        {"POWER(2,A1)", "#DIV/0!"},
        {"CEILING(TRUE,1)", "#VALUE!"},
        {"CEILING(A4,1)", "#VALUE!"},
        {"LOG(A2)", "#VALUE!"},

        // Trigonometric and hyperbolic functions and their domains.
        {"ACOS(1)", "0"},
        {"ACOS(1.0000001)", "#NUM!"},
        {"ACOS(-1.5)", "#NUM!"},
        {"ASIN(1)", "1.5707963267948966"},
        {"ASIN(-1.0000001)", "#NUM!"},
        {"ATAN(1)", "0.7853981633974483"},
        {"ACOSH(1)", "0"},
        {"ACOSH(0.5)", "#NUM!"},
        {"ASINH(1)", "0.881373587019543"},
        {"ASINH(-1)", "-0.881373587019543"},
        {"ATANH(0.5)", "0.5493061443340548"},
        {"ATANH(1)", "#NUM!"},
        {"ATANH(-1)", "#NUM!"},
        {"COS(0)", "1"},
        {"COSH(0)", "1"},
        {"SIN(0)", "0"},
        {"SINH(1)", "1.1752011936438014"},
        {"SINH(1000)", "#NUM!"},
        {"TANH(1)", "0.7615941559557649"},
        {"TAN(0)", "0"},
        {"TAN(PI()/4)", "1"},
        {"TAN(1.5707963267948966)", "#NUM!"},
        {"TAN(-3*1.5707963267948966)", "#NUM!"},
        {"DEGREES(PI())", "180"},
        {"RADIANS(180)", "3.141592653589793"},
        {"PI()", "3.141592653589793"},

        // Exponentials and logarithms.
        {"EXP(1)", "2.718281828459045"},
        {"EXP(710)", "#NUM!"},
        {"EXP(-710)", "0"},
        {"LN(1)", "0"},
        {"LN(0)", "#NUM!"},
        {"LOG(8,2)", "3"},
        {"LOG(100)", "2"},
        {"LOG(10,-2)", "#NUM!"},
        {"LOG(0,2)", "#NUM!"},
        {"LOG(-1)", "#NUM!"},
        {"LOG(8,#N/A)", "#N/A"},
        {"LOG(\"x\",2)", "#VALUE!"},
        {"LOG(8,\"x\")", "#VALUE!"},
        {"LOG(8,1)", "#DIV/0!"},
        {"LOG(8,0)", "#NUM!"},
        {"LOG10(1000)", "3"},
        {"LOG10(0)", "#NUM!"},
        {"LOG10(TRUE)", "#VALUE!"},
        {"SQRT(16)", "4"},
        {"SQRT(-1)", "#NUM!"},
        {"SIGN(-3)", "-1"},
        {"SIGN(0)", "0"},
        {"SIGN(2.5)", "1"},

        // POWER and its arithmetic faults.
        {"POWER(2,10)", "1024"},
        {"POWER(-2,3)", "-8"},
        {"POWER(2,-2)", "0.25"},
        {"POWER(4,0.5)", "2"},
        {"POWER(2,0.5)", "1.4142135623730951"},
        {"POWER(5,0)", "1"},
        {"POWER(0,3)", "0"},
        {"POWER(0,0)", "#NUM!"},
        {"POWER(0,-1)", "#NUM!"},
        {"POWER(-8,1/3)", "#NUM!"},
        {"POWER(10,400)", "#NUM!"},
        {"POWER(10,-400)", "0"},
        {"POWER(\"a\",2)", "#VALUE!"},

        // EVEN and ODD: rounding away from zero, accepted kinds.
        {"EVEN(2)", "2"},
        {"EVEN(2.1)", "4"},
        {"EVEN(-1)", "-2"},
        {"EVEN(0)", "0"},
        {"EVEN(A5)", "4"},
        {"EVEN(\"3\")", "#VALUE!"},
        {"EVEN(TRUE)", "#VALUE!"},
        {"EVEN(A1:A2)", "#VALUE!"},
        {"EVEN(A3)", "#VALUE!"},
        {"ODD(0)", "1"},
        {"ODD(1)", "1"},
        {"ODD(1.5)", "3"},
        {"ODD(-2)", "-3"},
        {"ODD(-0.5)", "-1"},
        {"ODD(TRUE)", "#VALUE!"},

        // FACT.
        {"FACT(0)", "1"},
        {"FACT(5)", "120"},
        {"FACT(5.9)", "120"},
        {"FACT(-1)", "#NUM!"},
        {"FACT(170)", "7.257415615307999e+306"},
        {"FACT(171)", "#NUM!"},
        {"FACT(\"5\")", "#VALUE!"},

        // CEILING and FLOOR: signs and zero steps.
        {"CEILING(2.5,1)", "3"},
        {"CEILING(2.5,0)", "0"},
        {"CEILING(-2.5,2)", "#NUM!"},
        {"CEILING(-2.5,-2)", "-2"},
        {"CEILING(2.5,-2)", "#NUM!"},
        {"CEILING(7,2.5)", "7.5"},
        {"FLOOR(7,2)", "6"},
        {"FLOOR(2.5,0)", "0"},
        {"FLOOR(2.5,-2)", "#NUM!"},
        {"FLOOR(-2.5,2)", "-4"},
        {"FLOOR(-2.5,-2)", "-2"},

        // INT and MOD.
        {"INT(2.7)", "2"},
        {"INT(-2.5)", "-3"},
        {"MOD(7,0)", "#DIV/0!"},
        {"MOD(-7,3)", "-1"},
        {"MOD(7,-3)", "1"},
        {"MOD(7.9,2)", "1"},
        {"MOD(\"8\",3)", "2"},

        // Beyond 32 bits exact values; beyond 64 bits every double is whole and stays as it is.
        {"INT(5000000000)", "5000000000"},
        {"INT(-5000000000.5)", "-5000000001"},
        {"INT(1E19)", "1E19"},
        {"INT(1E20)", "1E20"},
        {"INT(-1E20)", "-1E20"},
        {"MOD(3000000000,7)", "4"},
        {"MOD(-3000000000,7)", "-4"},
        {"MOD(\"3000000000\",7)", "4"},
        {"MOD(1E20,7)", "#NUM!"},
        {"MOD(\"99999999999999999999\",7)", "#NUM!"},
        {"CEILING(5000000000.5,1)", "5000000001"},
        {"CEILING(1E300,1E-300)", "#NUM!"},
        {"CEILING(1E20,1)", "1E20"},
        {"CEILING(-1E20,-3)", "-1E20"},
        {"FLOOR(5000000001,2)", "5000000000"},
        {"FLOOR(1E300,1E-300)", "#NUM!"},
        {"FLOOR(-1E20,1)", "-1E20"},
        {"EVEN(5000000001)", "5000000002"},
        {"EVEN(1E19)", "1E19"},
        {"EVEN(-1E20)", "-1E20"},
        {"ODD(5000000000)", "5000000001"},
        {"ODD(-1E19)", "-1E19"},
        {"ODD(1E20)", "1E20"},
        {"ODD(9223372036854775807)", "9223372036854775808"},
        {"FACT(4294967301)", "#NUM!"},

        // Rounding.
        {"ROUND(2.5,0)", "3"},
        {"ROUND(-2.5,0)", "-3"},
        {"ROUND(1234.5,-2)", "1200"},
        {"ROUND(1234.5678,2)", "1234.57"},
        {"ROUND(1234.5678,1.6)", "1234.57"},
        {"ROUND(1E300,100)", "1e+300"},
        {"ROUND(1,\"x\")", "#VALUE!"},
        {"ROUND(\"x\",1)", "#VALUE!"},
        {"ROUND(1,200)", "#NUM!"},
        {"ROUNDDOWN(-2.97,1)", "-2.9"},
        {"ROUNDDOWN(4.35,2)", "4.35"},
        {"ROUNDDOWN(1299,-2)", "1200"},
        {"ROUNDDOWN(1.5,13)", "1.5"},
        {"ROUNDUP(2.01,0)", "3"},
        {"ROUNDUP(-2.01,0)", "-3"},
        {"ROUNDUP(2.0000000000001,0)", "3"},
        {"ROUNDUP(1234.1,-2)", "1300"},
        {"ROUNDUP(1.00000000000001,13)", "1.0000000000001"},
        // The value is rounded as its text reads, not as its binary expansion.
        {"ROUND(1.005,2)", "1.01"},
        {"ROUND(-1.005,2)", "-1.01"},
        {"ROUND(2.675,2)", "2.68"},
        {"ROUND(1.0049999999999,2)", "1"},
        {"ROUND(0.1+0.2,1)", "0.3"},
        {"ROUNDUP(0.1+0.2,1)", "0.3"},
        {"ROUNDDOWN(0.7-0.1,1)", "0.6"},
        {"ROUNDUP(0.000001,2)", "0.01"},
        {"ROUNDUP(-0.000001,-1)", "-10"},
        {"ROUNDDOWN(-0.4,0)", "0"},
        {"ROUND(0.4,0)", "0"},
        {"ROUND(5.5,-1)", "10"},
        {"ROUND(123456789012345678,-2)", "123456789012345678"},
    },
});

// Evaluates single formulas on an empty sheet and hands back the raw result, so that tests can
// check its type and its exact fields. GoogleTest builds a new fixture for each test, so no
// workbook or random state carries over from one to the next.
class MathResultTypes : public ::testing::Test {
 protected:
  // FSheet is taken from FBook, which works because members are initialized in the order of their
  // declaration and FBook stands before it.
  MathResultTypes() : FSheet(FBook.AddWorksheet("Sheet1")) {}
  TsExpressionResult Evaluate(const std::string& AFormula) { return EvaluateFormula(FSheet, AFormula); }

  // Declared first, so it is set up before the workbook and torn down after it; the registry scope
  // thus spans the workbook's whole life.
  TBuiltInRegistryScope FRegistry;
  TsWorkbook FBook;
  // Points to the sheet added to FBook and must not be used beyond the life of that workbook.
  TsWorksheet* FSheet;
};

// The table compares shown values; these tell a float from an integer.
TEST_F(MathResultTypes, IntIsAFloatWhileEvenOddAndModAreIntegers) {
  // A negative fraction tells rounding down from cutting: -2.5 goes to -3, not to -2.
  const TsExpressionResult i = Evaluate("INT(-2.5)");
  ASSERT_EQ(i.ResultType, rtFloat);
  EXPECT_EQ(i.FloatValue, -3);
  // The dividend exceeds the signed 32-bit range. 7 * 428571428 is 2999999996, which leaves 4.
  const TsExpressionResult m = Evaluate("MOD(3000000000,7)");
  ASSERT_EQ(m.ResultType, rtInteger);
  EXPECT_EQ(m.IntegerValue, 4);
  // Here the result itself needs more than 32 bits: the odd 5000000001 moves up to the next even
  // number, 5000000002, and must arrive in the integer field unshortened.
  const TsExpressionResult e = Evaluate("EVEN(5000000001)");
  ASSERT_EQ(e.ResultType, rtInteger);
  EXPECT_EQ(e.IntegerValue, 5000000002);
}

// Draws 200 times and compares each value with the one just before it. That catches a constant or
// a result kept from the last evaluation, but not a value that returns later in the sequence.
TEST_F(MathResultTypes, RandGivesAFreshValueInTheUnitInterval) {
  // Lies outside the range of RAND, so the first draw cannot count as a repeat.
  double previous = -1;
  int repeats = 0;
  for (int i = 0; i < 200; ++i) {
    const TsExpressionResult r = Evaluate("RAND()");
    ASSERT_EQ(r.ResultType, rtFloat);
    EXPECT_GE(r.FloatValue, 0);
    // The upper bound is strict: 0 may occur, 1 may not.
    EXPECT_LT(r.FloatValue, 1);
    if (r.FloatValue == previous) ++repeats;
    previous = r.FloatValue;
  }
  EXPECT_EQ(repeats, 0);
}

// The same seed must bring back the same three values, which shows that RAND draws from the
// generator of the workbook being calculated.
TEST_F(MathResultTypes, RandDrawsFromItsWorkbookWhichATestCanSeed) {
  // Takes the next three values from the generator of FBook. Each call moves that generator on, so
  // two calls give the same values only if it is seeded again in between.
  const auto draws = [&] {
    std::vector<double> values;
    for (int i = 0; i < 3; ++i) values.push_back(Evaluate("RAND()").FloatValue);
    return values;
  };
  FBook.RandomSource().Seed(42);
  const std::vector<double> first = draws();
  // Without this second seeding the next call would go on with the fourth to sixth values of the
  // sequence.
  FBook.RandomSource().Seed(42);
  // The doubles are compared exactly, with no tolerance, since a repeated sequence has to match
  // bit for bit.
  EXPECT_EQ(draws(), first);
  // Another workbook's calculations leave this sequence alone.
  TsWorkbook other;
  TsWorksheet* sheet = other.AddWorksheet("S");
  // Puts FBook back to the start of the sequence before the other workbook is touched, so a draw
  // taken from this generator in between would shift the values compared below.
  FBook.RandomSource().Seed(42);
  sheet->WriteFormulaAt(0, 0, "=RAND()");
  EXPECT_EQ(draws(), first);
}

}  // namespace

}  // namespace celvane::functest
