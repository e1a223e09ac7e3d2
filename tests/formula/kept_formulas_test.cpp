// References of kept formula texts moved by their text, in each dialect.
#include <gtest/gtest.h>

#include <string>

#include "formula/dozExprParser.h"
#include "formula/dozKeptFormulas.h"

namespace celvane {
namespace {

struct TLinesCase {
  TsFormulaDialect Dialect;
  const char* Text;
  bool IsRow;
  bool IsDelete;
  const char* After;
};

// Row or column 2 (0-based) of the sheet named "Data" (or the formula's own
// sheet) comes or goes; the formula stands at row 4 (0-based) before and
// after, unless it moves itself (see below).
TEST(KeptFormulaTexts, FollowInsertedAndDeletedLines) {
  const TLinesCase cases[] = {
      {fdExcelA1, "VLOOKUP(A3,$D$1:$E$5,2,0)+\"A3\"&LOG10(B9)", true, false,
       "VLOOKUP(A4,$D$1:$E$6,2,0)+\"A3\"&LOG10(B10)"},
      {fdExcelA1, "Other!A5+Data!A5+'Data'!$B$2:B3+'Q1:Data'!C4", true, false,
       "Other!A5+Data!A6+'Data'!$B$2:B4+'Q1:Data'!C5"},
      {fdExcelA1, "[1]Data!$D58+SUM(A:A)+SUM(3:5)+A1048576", true, false,
       "[1]Data!$D58+SUM(A:A)+SUM(4:6)+A1048576"},
      {fdExcelA1, "A3+A4+SUM(A3:A3)+SUM(A2:A5)+SUM($A$1:$A$1048576)", true, true,
       "#REF!+A3+SUM(#REF!)+SUM(A2:A4)+SUM($A$1:$A$1048576)"},
      {fdExcelA1, "B1+A1+$C$2+SUM(B:D)+SUM(1:1)+Sheet2!D4", false, false,
       "B1+A1+$D$2+SUM(B:E)+SUM(1:1)+Sheet2!D4"},
      {fdExcelA1, "C1&\"C1\"+Data!$C$1:D2+MYFUNC(E1)", false, true, "#REF!&\"C1\"+Data!$C$1:C2+MYFUNC(D1)"},
      {fdExcelR1C1, "R[-3]C+R1C1+R[1]C[1]+Other!R[-4]C", true, false, "R[-3]C+R1C1+R[2]C[1]+Other!R[-4]C"},
      {fdExcelR1C1, "SUM(R[-4]C:R[-1]C)+R3C+C3", false, true, "SUM(R[-4]C:R[-1]C)+R3C+#REF!"},
      {fdOpenDocument, "[.A3]+['Data'.B5:.B9]+[$Other.A9]+['file:///x.ods'#$Data.A9]+\"[.A3]\"", true, false,
       "[.A4]+['Data'.B6:.B10]+[$Other.A9]+['file:///x.ods'#$Data.A9]+\"[.A3]\""},
      {fdOpenDocument, "SUM([.C1:.$D$9])*[.$C$3]+[.A:.C]+[.#REF!]", false, true,
       "SUM([.C1:.$C$9])*#REF!+[.A:.B]+[.#REF!]"},
  };
  for (const TLinesCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const TsKeptReferenceFix fix = [&](TsKeptReference& ARef) {
      if (ARef.OtherFile || !(ARef.Sheet.empty() || ARef.Sheet == "Data" || ARef.LastSheet == "Data")) return;
      MoveKeptReferenceLines(ARef, 2, c.IsRow, c.IsDelete);
    };
    EXPECT_EQ(FixKeptReferences(c.Text, c.Dialect, 4, 0, 4, 0, fix), c.After);
  }
}

TEST(KeptFormulaTexts, R1C1TextsAreWrittenFromTheirNewPlace) {
  // A formula that moves down with an inserted row keeps its targets.
  const auto insertRow = [](TsKeptReference& ARef) { MoveKeptReferenceLines(ARef, 2, true, false); };
  EXPECT_EQ(FixKeptReferences("R[-3]C+R[-1]C+RC[1]+R1C", fdExcelR1C1, 4, 0, 5, 0, insertRow),
            "R[-4]C+R[-1]C+RC[1]+R1C");
  // A move without a fix: targets stay, A1 texts read the same.
  EXPECT_EQ(FixKeptReferences("R[-1]C[2]", fdExcelR1C1, 4, 0, 0, 3, {}), "R[3]C[-1]");
  EXPECT_EQ(FixKeptReferences("A1+B2", fdExcelA1, 4, 0, 0, 3, {}), "A1+B2");
}

struct TRebaseCase {
  TsFormulaDialect Dialect;
  const char* Text;
  uint32_t FromRow, FromCol, ToRow, ToCol;
  const char* After;
};

TEST(KeptFormulaTexts, CopiesMoveTheRelativeParts) {
  const TRebaseCase cases[] = {
      {fdExcelA1, "VLOOKUP(A1,$D$1:$E$3,2,0)+\"A1\"", 0, 1, 2, 2, "VLOOKUP(B3,$D$1:$E$3,2,0)+\"A1\""},
      {fdExcelA1, "Sheet2!A1:B$2+'My Sheet'!$C1+[1]Sheet1!$D58+A$1:A$3", 0, 0, 1, 1,
       "Sheet2!B2:C$2+'My Sheet'!$C2+[1]Sheet1!$D59+B$1:B$3"},
      {fdExcelA1, "A1+1", 1, 0, 0, 0, "#REF!+1"},
      {fdExcelA1, "SUM(A:A)+SUM(2:2)+TRUE", 0, 0, 1, 1, "SUM(B:B)+SUM(3:3)+TRUE"},
      {fdOpenDocument, "[.A1]+[.$B$1:.B2]+['Sheet 2'.C3]", 0, 0, 1, 0, "[.A2]+[.$B$1:.B3]+['Sheet 2'.C4]"},
      {fdExcelR1C1, "R[-1]C+R1C1", 5, 0, 9, 3, "R[-1]C+R1C1"},
  };
  for (const TRebaseCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(RebaseKeptFormula(c.Text, c.Dialect, c.FromRow, c.FromCol, c.ToRow, c.ToCol), c.After);
  }
}

}  // namespace
}  // namespace celvane
