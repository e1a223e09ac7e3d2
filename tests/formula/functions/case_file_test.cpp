// The reader of the formula case files: a line it cannot read fails as a case
// of its own, so that a slip in a file never drops a case unseen.
#include "tests/formula/functions/case_file.h"

#include <gtest/gtest.h>

namespace celvane::functest {
namespace {

TEST(FormulaCaseFile, ReadsCellsAndCasesOfEachTable) {
  TFormulaCaseSet set;
  ReadFormulaCases(
      "# comment\n[One]\ncells Sheet3!B2:C3 = 1..3 \"say \"\"hi\"\"\"\n"
      "TRIM(\"\\u{FEFF}x\") => \"x\"\n[Two]\ncells A1 = date(2.5)\nIF(A1=\"a => b\",1) => 1\n",
      "t.txt", set);
  ASSERT_EQ(set.TableCells.size(), 2u);
  const std::vector<TCaseCell>& one = set.TableCells[0];
  ASSERT_EQ(one.size(), 4u);
  EXPECT_EQ(one[0].Sheet, "Sheet3");
  // Row by row: B2, C2, B3, C3.
  EXPECT_EQ((std::vector<uint32_t>{one[1].Row, one[1].Col, one[2].Row, one[2].Col}),
            (std::vector<uint32_t>{1, 2, 2, 1}));
  EXPECT_EQ(one[2].Number, 3);
  EXPECT_EQ(one[3].Type, cctUTF8String);
  EXPECT_EQ(one[3].Text, "say \"hi\"");
  EXPECT_EQ(set.TableCells[1][0].Type, cctDateTime);

  ASSERT_EQ(set.Cases.size(), 2u);
  EXPECT_EQ(set.Cases[0].Formula, "TRIM(\"\xEF\xBB\xBFx\")");
  EXPECT_EQ(set.Cases[0].Where, "t.txt:4");
  EXPECT_EQ(set.Cases[0].Cells, 0u);
  // The arrow inside the formula's text is part of the formula.
  EXPECT_EQ(set.Cases[1].Formula, "IF(A1=\"a => b\",1)");
  EXPECT_EQ(set.Cases[1].Expected, "1");
  EXPECT_EQ(set.Cases[1].Table, "Two");
  EXPECT_EQ(set.Cases[1].Cells, 1u);
}

TEST(FormulaCaseFile, ALineItCannotReadBecomesAFailingCase) {
  const char* const lines[] = {
      "ABS(1) = 1",             // no arrow
      "cells A1:A3 = 1 2",      // fewer values than cells
      "cells A1 = 1 2",         // more
      "cells A1 = \"open",      // a text without its end
      "cells A1 = seven",       // no value
      "cells X = 1",            // no cell
      "LEN(\"\\u{zz}\") => 0",  // no code point
  };
  for (const char* line : lines) {
    TFormulaCaseSet set;
    ReadFormulaCases(std::string("[T]\n") + line + "\n", "t.txt", set);
    ASSERT_EQ(set.Cases.size(), 1u) << line;
    EXPECT_FALSE(set.Cases[0].Fault.empty()) << line;
    EXPECT_EQ(set.Cases[0].Where, "t.txt:2") << line;
  }
  TFormulaCaseSet set;
  ReadFormulaCases("ABS(1) => 1\n", "t.txt", set);
  ASSERT_EQ(set.Cases.size(), 1u);
  EXPECT_FALSE(set.Cases[0].Fault.empty()) << "a case before any table";
}

}  // namespace
}  // namespace celvane::functest
