// Text functions. Lengths and positions count characters, not UTF-8 bytes.
#include <gtest/gtest.h>

#include "formula/dozFunc.h"
#include "formula/functions/func_textformat.h"
#include "tests/formula/functions/func_cases.h"

namespace celvane::functest {

namespace {

// Checks the text functions in two ways. A table of formulas with their expected results is
// registered during static initialization, together with the function below, which fills column B
// of the sheet those formulas refer to. The tests after the table call FormatPrintfPattern and
// FuncCHAR directly, with settings, values and argument types chosen in C++. Rows and columns
// count from zero here, so (3, 1) is B4. The cell values are part of the expected results:
// LEN(REPT("ab",B1)) is 130 because B1 holds 65.
void TextSetup(TsWorksheet* ASheet) {
  SetNumber(ASheet, 0, 1, 65);  // B1
  SetText(ASheet, 1, 1, "1");
  SetText(ASheet, 2, 1, "abcdef");
  SetError(ASheet, 3, 1, errArgError);
  SetDateTime(ASheet, 4, 1, 44257.75);  // B5: 2021-03-02 18:00
}

// A literal is split after an escape wherever the next letter is a hex digit: in "\xC3\x9F" "e"
// the e would otherwise be read as part of the escape, so the pieces must not be joined. CODE of
// U+0101 expects 63, the question mark, as that character has no place in Windows-1252. With an
// occurrence number SUBSTITUTE counts overlapping matches: in "aaa" the second "aa" starts at the
// second character, giving "ax". Without one, matches do not overlap, so "aaaa" becomes "xx".
const bool registered = RegisterFormulaCases({
    "Text",
    &TextSetup,
    {
        // CHAR and CODE go through Windows-1252.
        {"CHAR(65)", "\"A\""},
        {"CHAR(128)", "\"\xE2\x82\xAC\""},
        {"CHAR(233)", "\"\xC3\xA9\""},
        {"CHAR(256)", "#VALUE!"},
        {"CHAR(-1)", "#VALUE!"},
        {"CHAR(\"65\")", "#VALUE!"},
        {"CHAR(TRUE)", "#VALUE!"},
        {"CHAR(B1)", "#VALUE!"},
        {"CHAR(1/0)", "#DIV/0!"},
        {"CODE(\"ABC\")", "65"},
        {"CODE(1)", "49"},
        {"CODE(\"\xE2\x82\xAC\")", "128"},
        {"CODE(\"\xC3\xA9t\xC3\xA9\")", "233"},
        {"CODE(\"\xC4\x81\")", "63"},
        {"CODE(\"\")", "#VALUE!"},
        {"CODE(B4)", "#N/A"},

        {"LEN(\"\xC3\x84\xC3\x96\xC3\x9C\")", "3"},
        {"LEN(TRUE)", "1"},
        {"LEN(12.5)", "4"},
        {"LEN(\"\")", "0"},

        // The character slices.
        {"LEFT(\"Stra\xC3\x9F"
         "e\",5)",
         "\"Stra\xC3\x9F\""},
        {"LEFT(\"abc\")", "\"a\""},
        {"LEFT(\"abc\",)", "\"a\""},
        {"LEFT(\"abc\",0)", "\"\""},
        {"LEFT(\"abc\",-1)", "\"abc\""},
        {"LEFT(\"\",3)", "(empty)"},
        {"RIGHT(\"abc\",5)", "\"abc\""},
        {"RIGHT(\"abc\",-1)", "\"\""},
        {"RIGHT(\"abc\")", "\"c\""},
        {"RIGHT(\"Stra\xC3\x9F"
         "e\",2)",
         "\"\xC3\x9F"
         "e\""},
        {"MID(\"abcdef\",0,2)", "\"ab\""},
        {"MID(\"abc\",5,2)", "\"\""},
        {"MID(\"abcdef\",3,-1)", "\"cdef\""},
        {"MID(\"\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\",2,2)", "\"\xC3\x96\xC3\x9C\""},
        {"REPLACE(\"abcdef\",2,3,\"X\")", "\"aXef\""},
        {"REPLACE(B3,2,3,\"X\")", "\"aXef\""},
        {"REPLACE(\"abc\",0,1,\"x\")", "\"abcxabc\""},
        {"REPLACE(\"\xC3\xA4\xC3\xB6\xC3\xBC\",2,1,\"o\")", "\"\xC3\xA4o\xC3\xBC\""},

        // REPT stops at 32,767 characters (not bytes).
        {"REPT(\"ab\",3)", "\"ababab\""},
        {"REPT(\"ab\",0)", "\"\""},
        {"REPT(\"\",3)", "(empty)"},
        {"LEN(REPT(\"a\",32767))", "32767"},
        {"LEN(REPT(\"\xC3\xA4\",32767))", "32767"},
        {"REPT(\"a\",32768)", "#VALUE!"},
        {"REPT(\"ab\",16384)", "#VALUE!"},
        {"REPT(\"ab\",2000000000)", "#VALUE!"},
        {"LEN(REPT(\"ab\",B1))", "130"},
        {"REPT(\"x\",1/0)", "#DIV/0!"},

        {"SUBSTITUTE(\"a-b-c\",\"-\",\"+\")", "\"a+b+c\""},
        {"SUBSTITUTE(\"a-b-c\",\"-\",\"+\",2)", "\"a-b+c\""},
        {"SUBSTITUTE(\"a-b-c\",\"-\",\"+\",3)", "\"a-b-c\""},
        {"SUBSTITUTE(\"aaa\",\"aa\",\"x\",2)", "\"ax\""},
        {"SUBSTITUTE(\"aaaa\",\"aa\",\"x\")", "\"xx\""},
        {"SUBSTITUTE(\"abc\",\"B\",\"x\")", "\"abc\""},
        {"SUBSTITUTE(\"abc\",\"\",\"x\")", "\"abc\""},
        {"SUBSTITUTE(\"\xC3\xA4\xC3\xB6\xC3\xA4\",\"\xC3\xA4\",\"a\",2)",
         "\"\xC3\xA4\xC3\xB6"
         "a\""},
        {"SUBSTITUTE(\"abc\",\"b\",\"x\",0)", "#VALUE!"},

        {"EXACT(\"a\",\"A\")", "FALSE"},
        {"EXACT(1,\"1\")", "TRUE"},
        {"EXACT(B2,1)", "TRUE"},
        {"CONCATENATE(\"a\",1,TRUE)", "\"a11\""},
        {"CONCATENATE(\"a\",B4)", "#N/A"},
        {"CONCATENATE(\"a\",1/0,B4)", "#DIV/0!"},

        // TRIM removes blanks and control characters at the ends only.
        {"TRIM(\"  a  b  \")", "\"a  b\""},
        {"TRIM(CONCATENATE(CHAR(160),\"x\",CHAR(9),CHAR(133)))", "\"x\""},
        {"TRIM(\"\xE2\x80\x87x\xEF\xBB\xBF\")", "\"x\""},
        {"TRIM(\" x\xC3\xA0\")", "\"x\xC3\xA0\""},
        {"TRIM(\"   \")", "\"\""},

        {"UPPER(\"\xC3\xA4"
         "bc\")",
         "\"\xC3\x84"
         "BC\""},
        {"LOWER(\"\xC3\x84"
         "BC\")",
         "\"\xC3\xA4"
         "bc\""},

        // VALUE reads decimal numbers only, then dates and times.
        {"VALUE(\"42\")", "42"},
        {"VALUE(\" -7 \")", "-7"},
        {"VALUE(\"1.5\")", "1.5"},
        {"VALUE(\"-1.5e3\")", "-1500"},
        {"VALUE(\"5000000000\")", "5000000000"},
        {"VALUE(\"01/15/2021\")", "44211"},
        {"VALUE(\"12:00\")", "0.5"},
        {"VALUE(\"$10\")", "#VALUE!"},
        {"VALUE(\"0x10\")", "#VALUE!"},
        {"VALUE(\"abc\")", "#VALUE!"},
        {"VALUE(\"\")", "#VALUE!"},

        // TEXT: printf-like patterns by our own parser, others as number formats.
        {"TEXT(1234.5,\"%.2f\")", "\"1234.50\""},
        {"TEXT(1234.56,\"Total: %.0f EUR\")", "\"Total: 1235 EUR\""},
        {"TEXT(12.5,\"%5.1f%%\")", "\" 12.5%\""},
        {"TEXT(1234.5,\"0.00\")", "\"1234.50\""},
        {"TEXT(1234.5,\"#,##0.00\")", "\"1,234.50\""},
        {"TEXT(0.25,\"0%\")", "\"25%\""},
        {"TEXT(0.25,\"0% off\")", "\"25% off\""},
        {"TEXT(2.5,\"% .1f\")", "\" 2.5\""},
        {"TEXT(1234.5,\"\")", "\"\""},
        {"TEXT(DATE(2021,3,2),\"yyyy-mm-dd\")", "\"2021-03-02\""},
        {"TEXT(B5,\"yyyy-mm-dd hh:mm\")", "\"2021-03-02 18:00\""},
        {"TEXT(0.75,\"h:mm AM/PM\")", "\"6:00 PM\""},
        {"TEXT(1234.5,\"%d\")", "#VALUE!"},
        {"TEXT(1234.5,\"%s\")", "#VALUE!"},
        {"TEXT(1234.5,\"%n\")", "#VALUE!"},
        {"TEXT(1234.5,\"%.2f and %.2f\")", "#VALUE!"},
        {"TEXT(1234.5,\"%lf\")", "#VALUE!"},
        {"TEXT(1234.5,\"%1000f\")", "#VALUE!"},
        {"TEXT(\"abc\",\"0.00\")", "#VALUE!"},
        {"TEXT(B4,\"0\")", "#N/A"},
    },
});

// The printf-like form on its own, where the flags and conversions meet.
TEST(TextPrintfPattern, RendersOneFloatingConversion) {
  struct TCase {
    double Value;
    const char* Pattern;
    const char* Expected;
  };
  // The width includes the sign, so "%08.3f" pads -3.14159 to "-003.142", eight characters with
  // one zero fewer than the positive number. "%g" turns to exponent form below 1e-4 or when the
  // exponent reaches the precision, 6 by default: 0.0001234 stays as it is, while 0.00001234 and
  // 1234567 change. With "#" the zeros and the point that would be dropped are kept, as in
  // "100.000" and "3.".
  const TCase cases[] = {
      {3.14159, "%08.3f", "0003.142"},
      {-3.14159, "%08.3f", "-003.142"},
      {3.14159, "%+.1e", "+3.1e+00"},
      {-31415.9, "%.3e", "-3.142e+04"},
      {2.5, "%-6.1f|", "2.5   |"},
      {2.5, "%6.1f", "   2.5"},
      {2.5, "% .1f", " 2.5"},
      {0.0001234, "%g", "0.0001234"},
      {0.00001234, "%g", "1.234e-05"},
      {1234567, "%g", "1.23457e+06"},
      {100, "%g", "100"},
      {100, "%#g", "100.000"},
      {1.5, "%.0e", "2e+00"},
      {3, "%#.0f", "3."},
      {1e300, "%.3g", "1e+300"},
      {12.5, "100%% of %f", "100% of 12.500000"},
  };
  for (const TCase& c : cases) {
    std::string text;
    // ASSERT leaves the whole test at the first refused pattern, since the text would mean
    // nothing; a wrong text only fails its own case.
    ASSERT_TRUE(FormatPrintfPattern(c.Value, c.Pattern, DefaultFormatSettings(), text)) << c.Pattern;
    EXPECT_EQ(text, c.Expected) << c.Pattern;
  }
}

TEST(TextPrintfPattern, RejectsWhatIsNotExactlyOneFloatingConversion) {
  // "%" and "%5" end before a conversion letter, "%%" is a literal percent sign without a
  // conversion, and "%*f" asks for a width from a further argument that does not exist. "%.1234f"
  // has a valid letter but a precision above the 999 that the next test accepts.
  for (const char* pattern : {"%d", "%x", "%s", "%p", "%*f", "%", "abc%", "%%", "%f%f", "%.1234f", "%5"}) {
    // The preset text shows that a refused pattern leaves the caller's string untouched.
    std::string text = "unchanged";
    EXPECT_FALSE(FormatPrintfPattern(1.5, pattern, DefaultFormatSettings(), text)) << pattern;
    EXPECT_EQ(text, "unchanged") << pattern;
  }
}

TEST(TextPrintfPattern, TheLargestAllowedFieldsFitTheirBuffers) {
  std::string text;
  ASSERT_TRUE(FormatPrintfPattern(-1.7e308, "%.999f", DefaultFormatSettings(), text));
  // The sum is the sign, the 309 digits before the point of 1.7e308, the point and 999 decimals,
  // 1310 characters in all.
  EXPECT_EQ(text.size(), 1u + 309u + 1u + 999u);
  ASSERT_TRUE(FormatPrintfPattern(1e-300, "%999.999g", DefaultFormatSettings(), text));
  // The length is exactly the width: "%g" drops trailing zeros, and the exact digits of this
  // double with its exponent need fewer than 999 characters, so padding fills the rest.
  EXPECT_EQ(text.size(), 999u);
}

TEST(TextPrintfPattern, UsesTheSettingsDecimalSeparator) {
  TFormatSettings settings;
  // The pattern still writes its precision with a point; only the output takes the comma.
  settings.DecimalSeparator = ',';
  std::string text;
  ASSERT_TRUE(FormatPrintfPattern(1234.5, "%.2f", settings, text));
  EXPECT_EQ(text, "1234,50");
}

// A table row cannot pass an empty value itself.
TEST(TextFunctions, CharOfAnEmptyValueIsEmpty) {
  for (TsResultType type : {rtEmpty, rtMissingArg}) {
    TsExpressionResult arg;
    arg.ResultType = type;
    // The result starts as a string, so the check below passes only if FuncCHAR itself sets it to
    // empty.
    TsExpressionResult result = StringResult("preset");
    FuncCHAR(result, {arg});
    EXPECT_EQ(result.ResultType, rtEmpty);
  }
}

}  // namespace

}  // namespace celvane::functest
