// Formula cases of the criteria matching and the conditional aggregates.
#include <gtest/gtest.h>

#include "formula/functions/func_criteria.h"
#include "tests/formula/functions/func_cases.h"

namespace celvane::functest {

namespace {

// A1:A5 1, 2, 3, "abc", no cell; B1:B5 10 to 50; C1:C5 texts; D1:D5
// #DIV/0!, 5, #DIV/0!, TRUE, 7; E1:E3 15 March 2024 at midnight, at noon
// and 16 March; G1:G2 non-ASCII texts. "x" in F10 makes the used range
// A1:G10. Sheet2!A1:A5 holds 1 to 5.
void CriteriaSheet(TsWorksheet* ASheet) {
  for (uint32_t r = 0; r < 3; ++r) SetNumber(ASheet, r, 0, r + 1);
  SetText(ASheet, 3, 0, "abc");
  for (uint32_t r = 0; r < 5; ++r) SetNumber(ASheet, r, 1, 10.0 * (r + 1));
  const char* texts[] = {"apple", "cherry", "Banana", "a*c", "<"};
  for (uint32_t r = 0; r < 5; ++r) SetText(ASheet, r, 2, texts[r]);
  SetError(ASheet, 0, 3, errDivideByZero);
  SetNumber(ASheet, 1, 3, 5);
  SetError(ASheet, 2, 3, errDivideByZero);
  SetBool(ASheet, 3, 3, true);
  SetNumber(ASheet, 4, 3, 7);
  SetDateTime(ASheet, 0, 4, 45366);
  SetDateTime(ASheet, 1, 4, 45366.5);
  SetDateTime(ASheet, 2, 4, 45367);
  SetText(ASheet, 0, 6, "Äpfel");
  SetText(ASheet, 1, 6, "straße");
  SetText(ASheet, 9, 5, "x");
  TsWorksheet* sheet2 = ASheet->Workbook()->GetWorksheetByIndex(1);
  for (uint32_t r = 0; r < 5; ++r) SetNumber(sheet2, r, 0, r + 1);
}

const bool registeredCriteria = RegisterFormulaCases({
    "Criteria",
    CriteriaSheet,
    {
        {"COUNTIF(A1:A5,\">=2\")", "2"},
        {"COUNTIF(A1:A5,2)", "1"},
        {"COUNTIF(A1:A5,\"abc\")", "1"},
        {"COUNTIF(A1:A5,\"ABC\")", "1"},
        {"COUNTIF(A1:A5,\"a*\")", "1"},
        {"COUNTIF(A1:A5,\"ab\")", "0"},
        {"COUNTIF(A1:A5,\"?bc\")", "1"},
        {"COUNTIF(C1:C5,\"*rry\")", "1"},
        {"COUNTIF(C1:C5,\"*a*\")", "3"},
        {"COUNTIF(C1:C5,\"??????\")", "2"},
        {"COUNTIF(A1:C5,\"a*c\")", "2"},
        {"COUNTIF(A1:C5,\"a~*c\")", "1"},
        {"COUNTIF(C1:C5,\">b\")", "2"},
        {"COUNTIF(C1:C5,\"<\")", "1"},
        {"COUNTIF(G1:G2,\"ä*\")", "1"},
        {"COUNTIF(G1:G2,\"STRA?E\")", "1"},
        {"COUNTIF(C1:C5,C3)", "1"},

        // Empty and missing cells count only inside the used range (rows 1 to 10).
        {"COUNTIF(A1:A5,\"<>5\")", "5"},
        {"COUNTIF(A1:A20,\"<>5\")", "10"},
        {"COUNTIF(A1:A5,\"\")", "1"},
        {"COUNTIF(A1:A20,\"=\")", "6"},
        {"COUNTIF(A1:A20,\"<>\")", "4"},
        {"COUNTIF(A1:A20,A5)", "6"},
        {"COUNTIF(A1:A5,\"<=\")", "#N/A"},
        {"COUNTIF(H1:H5,\"<=\")", "0"},

        // Errors and Booleans as criteria; error cells never meet a number.
        {"COUNTIF(D1:D5,1/0)", "2"},
        {"COUNTIF(D1:D5,D1)", "2"},
        {"COUNTIF(D1:D5,\">1\")", "2"},
        {"COUNTIF(D1:D5,TRUE)", "1"},
        {"COUNTIF(D1:D5,\"<>5\")", "3"},
        {"COUNTIF(#N/A,1)", "#N/A"},
        {"COUNTIF(1/0,1)", "#DIV/0!"},

        // Dates in the workbook's short date format.
        {"COUNTIF(E1:E5,\"03/15/2024\")", "1"},
        {"COUNTIF(E1:E5,\">=03/15/2024\")", "3"},

        {"SUMIF(A1:A5,\">1\",B1:B5)", "50"},
        {"SUMIF(A1:A5,\"<>1\",B1:B5)", "140"},
        {"SUMIF(A1:A5,\">1\")", "5"},
        {"SUMIF(B1:B5,\">15\",D1:D5)", "#DIV/0!"},
        {"SUMIF(B1:B5,\">25\",C1:C5)", "0"},
        {"SUMIF(D1:D5,D1)", "2"},
        {"SUMIF(D1:D5,1/0)", "#DIV/0!"},
        {"SUMIF(D1,\">0\")", "#DIV/0!"},
        {"SUMIF(D5,\">5\")", "7"},
        {"SUMIF(A1:A5,\"abc\",C1:C5)", "0"},

        // A matching value cell that holds no number is not counted; a missing one adds 0.
        {"AVERAGEIF(A1:A5,\">100\")", "#DIV/0!"},
        {"AVERAGEIF(A1:A5,\">=2\",B1:B5)", "25"},
        {"AVERAGEIF(B1:B5,\">=30\",A1:A5)", "1.5"},

        {"COUNTIFS(A1:A5,\">1\",B1:B5,\"<40\")", "2"},
        {"COUNTIFS(A1:A5,\">1\",B1:B5)", "#N/A"},
        {"COUNTIFS(D5,\">5\")", "1"},
        {"COUNTIFS(D5,\">5\",B1:B2,\">1\")", "#N/A"},
        {"COUNTIFS(A1:A20,\"\",B1:B20,\"\")", "5"},
        {"SUMIFS(B1:B5,A1:A5,\">1\",C1:C5)", "#N/A"},
        {"SUMIFS(B1:B5,A1:A4,\">1\")", "#N/A"},
        {"SUMIFS(B1:B5,A1:A5,\">1\",B1:B5,\"<>30\")", "20"},
        {"SUMIFS(B1:B5,A1:A5,\">=1\",C1:C5,\"*e*\")", "30"},
        {"AVERAGEIFS(B1:B5,A1:A5,\">=1\")", "20"},
        {"SUMIF(Sheet2!A1:A5,\">3\",B1:B5)", "90"},
        {"COUNTIFS(A1:A5,\">=1\",Sheet2!A1:A5,\"<3\")", "2"},
        {"COUNTIF(A1:B5,\">=3\")", "6"},
        {"AVERAGEIFS(B1:B5,A1:A5,\">9\")", "#DIV/0!"},
    },
});

// The data start in row 3: A3:A5 1, 2, 3 and B3:B5 10, 20, 30.
void LowDataSheet(TsWorksheet* ASheet) {
  for (uint32_t r = 2; r < 5; ++r) {
    SetNumber(ASheet, r, 0, r - 1);
    SetNumber(ASheet, r, 1, 10.0 * (r - 1));
  }
}

const bool registeredOffsets = RegisterFormulaCases({
    "CriteriaOffsets",
    LowDataSheet,
    {
        {"SUMIF(A1:A5,\">=2\",B1:B5)", "50"},
        // The sum cell at the criteria cell's offset: A4 and A5 pick B3 and B4.
        {"SUMIF(A3:A5,\">=2\",B2:B4)", "30"},
        {"SUMIF(A1:A5,\"\",B1:B5)", "0"},
        {"COUNTIF(A1:A5,\"\")", "0"},
        {"COUNTIF(A1:B5,\"<>2\")", "5"},
    },
});

TEST(BuiltInCriteriaPattern, MatchesWholeTextWithWildcards) {
  struct TCase {
    const char* Pattern;
    const char* Text;
    bool Matches;
  };
  const TCase cases[] = {
      {"a*", "abc", true},
      {"a?c", "abc", true},
      {"ab", "abc", false},
      {"*rry", "cherry", true},
      {"*rry", "apple", false},
      {"*ab", "aab", true},
      {"a*b*c", "abcbc", true},
      {"a*b*c", "abcb", false},
      {"a~*c", "a*c", true},
      {"a~*c", "abc", false},
      {"~?", "?", true},
      {"~?", "a", false},
      {"~~", "~", true},
      {"ABC", "abc", true},
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
      {"?", "", false},
      {"ä?", "ÄB", true},
      {"?", "ß", true},
      {"a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(MatchesCriteriaPattern(c.Pattern, c.Text), c.Matches) << c.Pattern << " against " << c.Text;
}

}  // namespace

}  // namespace celvane::functest
