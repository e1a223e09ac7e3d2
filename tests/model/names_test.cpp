/*
 * Checks the rules for defined names: which spellings are accepted, how a list of names stores and
 * finds its ranges, how ranges follow inserted and deleted rows and columns, and how they are
 * written as text. Rows, columns and sheets are numbered from 0. A name whose cells are all
 * deleted becomes a reference error and must remain one through later changes. The adjustment
 * tests work on a bare TsDefinedNames, while the text test needs a workbook for the sheet names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/dozAddress.h"
#include "model/dozDefinedNames.h"
#include "model/roDadovedirad.h"

namespace celvane {
namespace {

TEST(DefinedNameRules, ValidName) {
  for (const char* good :
       {"Total", "_x", "\\y", "RC", "a1b", "Tax_Rate2", "日本語", "État_Pilote", "x.y", "_xlnm.Print_Area"})
    EXPECT_TRUE(TsDefinedName::ValidName(good)) << good;
  // A1 and ABC1 read as cell addresses and are refused, while a1b passes because of its last
  // letter. R and c are refused on their own, but RC is a valid name.
  for (const char* bad : {"", "1abc", "a b", "A1", "ABC1", "R", "c", ".x", "x,y", "x;y", "x:y", "$A"})
    EXPECT_FALSE(TsDefinedName::ValidName(bad)) << bad;
  EXPECT_TRUE(TsDefinedName::ValidName(std::string(255, 'n')));
  EXPECT_FALSE(TsDefinedName::ValidName(std::string(256, 'n')));
}

TEST(DefinedNameRules, AddOrdersBoundsAndRefusesDuplicates) {
  TsDefinedNames names;
  // Add returns the index of the new name, or -1 when it refuses; a single cell is stored with
  // both corners equal.
  EXPECT_EQ(names.Add("Total", 0, 0, 5, 2), 0);
  const TsCellRange3d& r = names.GetItem(0)->Range;
  EXPECT_EQ(std::vector<uint32_t>({r.Row1, r.Col1, r.Row2, r.Col2}), std::vector<uint32_t>({5, 2, 5, 2}));
  EXPECT_EQ(names.Add("total", 0, 0, 1, 1), -1);
  EXPECT_EQ(names.Add("A1", 0, 0, 1, 1), -1);
  // The sheets come first, then the two corners, here the wrong way round: rows 9 and 3, columns 4
  // and 1 are stored as 3 to 9 and 1 to 4.
  EXPECT_EQ(names.Add("Span", 1, 3, 9, 4, 3, 1), 1);
  const TsCellRange3d& s = names.GetItem(1)->Range;
  EXPECT_EQ(std::vector<uint32_t>({s.Row1, s.Col1, s.Row2, s.Col2}), std::vector<uint32_t>({3, 1, 9, 4}));
  EXPECT_EQ(s.Sheet1, 1);
  EXPECT_EQ(s.Sheet2, 3);
  EXPECT_EQ(names.IndexOfName("SPAN"), 1);
  EXPECT_FALSE(names.Exists("Other"));
  EXPECT_THROW(names.GetItem(2), EListError);
  // Later names move up when one goes; its own spelling is free again.
  names.Delete(0);
  EXPECT_EQ(names.IndexOfName("span"), 0);
  EXPECT_EQ(names.IndexOfName("Total"), -1);
  EXPECT_EQ(names.Add("TOTAL", 0, 0, 1, 1), 1);
  EXPECT_EQ(names.IndexOfName("total"), 1);
}

struct AdjustCase {
  bool insert;
  uint32_t first, last;
  uint32_t wantFirst, wantLast;  // UINT32_MAX in wantFirst: the name becomes invalid
};

class DefinedNameRows : public ::testing::TestWithParam<AdjustCase> {};

TEST_P(DefinedNameRows, RowsFollowTheChangedLine) {
  const AdjustCase& c = GetParam();
  TsDefinedNames names;
  names.Add("N", 0, 0, c.first, 0, c.last, 0);
  // The numbers in the table rest on these two positions. Inserting at 5 pushes rows 5 to 8 to 6
  // to 9 but only stretches 3 to 8 to 3 to 9; deleting 2 turns 1 to 8 into 1 to 7 and leaves
  // nothing of a name on row 2.
  const uint32_t k = c.insert ? 5 : 2;
  if (c.insert)
    names.InsertRowOrCol(0, k, true);
  else
    names.DeleteRowOrCol(0, k, true);
  const TsDefinedName* n = names.GetItem(0);
  if (c.wantFirst == UINT32_MAX) {
    EXPECT_TRUE(n->IsRefError());
    return;
  }
  EXPECT_EQ(n->Range.Row1, c.wantFirst);
  EXPECT_EQ(n->Range.Row2, c.wantLast);
}

INSTANTIATE_TEST_SUITE_P(Table, DefinedNameRows,
                         ::testing::Values(AdjustCase{false, 5, 8, 4, 7}, AdjustCase{false, 1, 8, 1, 7},
                                           AdjustCase{false, 2, 2, UINT32_MAX, 0},
                                           AdjustCase{false, 0, 1, 0, 1}, AdjustCase{true, 5, 8, 6, 9},
                                           AdjustCase{true, 3, 8, 3, 9}, AdjustCase{true, 0, 4, 0, 4}));

TEST(DefinedNameRules, OnlyNamesCoveringTheSheetAreAdjusted) {
  TsDefinedNames names;
  names.Add("Block", 0, 2, 5, 3);
  names.Add("Other", 3, 3, 5, 3);
  // Block spans sheets 0 to 2 and so covers sheet 1: its row 5 becomes 4. Other lies on sheet 3
  // and must not move.
  names.DeleteRowOrCol(1, 2, true);
  EXPECT_EQ(names.GetItem(0)->Range.Row1, 4u);
  EXPECT_EQ(names.GetItem(1)->Range.Row1, 5u);
  names.InsertRowOrCol(1, 0, false);
  EXPECT_EQ(names.GetItem(0)->Range.Col1, 4u);
  EXPECT_EQ(names.GetItem(1)->Range.Col1, 3u);
}

// Whole columns stay whole when rows come or go, and whole rows when columns do;
// along the other axis they move like any range.
TEST(DefinedNameRules, WholeColumnsAndRowsStayWhole) {
  struct Case {
    const char* What;
    bool Insert;
    bool IsRow;
    uint32_t Row1, Col1, Row2, Col2;
    uint32_t WantRow1, WantCol1, WantRow2, WantCol2;
  };
  const Case cases[] = {
      {"column, row inserted", true, true, 0, 1, MaxSheetRow, 1, 0, 1, MaxSheetRow, 1},
      {"column, row deleted", false, true, 0, 1, MaxSheetRow, 1, 0, 1, MaxSheetRow, 1},
      {"column, column inserted before", true, false, 0, 1, MaxSheetRow, 1, 0, 2, MaxSheetRow, 2},
      {"row, column inserted", true, false, 1, 0, 1, MaxSheetCol, 1, 0, 1, MaxSheetCol},
      {"row, column deleted", false, false, 1, 0, 1, MaxSheetCol, 1, 0, 1, MaxSheetCol},
      {"row, row deleted before", false, true, 3, 0, 4, MaxSheetCol, 2, 0, 3, MaxSheetCol},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TsDefinedNames names;
    names.Add("Whole", 0, 0, c.Row1, c.Col1, c.Row2, c.Col2);
    // The change is at position 0, where an ordinary range would move or shrink: on an insert, 0
    // to MaxSheetRow would become 1 to MaxSheetRow + 1, beyond the sheet.
    if (c.Insert)
      names.InsertRowOrCol(0, 0, c.IsRow);
    else
      names.DeleteRowOrCol(0, 0, c.IsRow);
    const TsCellRange3d& r = names.GetItem(0)->Range;
    EXPECT_FALSE(names.GetItem(0)->IsRefError());
    EXPECT_EQ(std::vector<uint32_t>({r.Row1, r.Col1, r.Row2, r.Col2}),
              std::vector<uint32_t>({c.WantRow1, c.WantCol1, c.WantRow2, c.WantCol2}));
  }
}

TEST(DefinedNameRules, AnInvalidNameStaysInvalid) {
  TsDefinedNames names;
  names.Add("Gone", 0, 0, 2, 1);
  names.DeleteRowOrCol(0, 2, true);
  ASSERT_TRUE(names.GetItem(0)->IsRefError());
  // Without the guard the marker row would count as a row far below and move.
  names.DeleteRowOrCol(0, 0, true);
  names.InsertRowOrCol(0, 0, true);
  names.DeleteRowOrCol(0, 0, false);
  EXPECT_TRUE(names.GetItem(0)->IsRefError());
}

TEST(DefinedNameText, ExcelAndOpenDocumentNotation) {
  TsWorkbook book;
  book.AddWorksheet("Data");
  book.AddWorksheet("Sheet2");
  book.AddWorksheet("Named Ranges");
  TsDefinedNames& names = book.DefinedNames();
  names.Add("Cell", 0, 0, 5, 2);
  names.Add("Block", 0, 0, 0, 0, 2, 1);
  names.Add("Across", 0, 1, 0, 0);
  names.Add("Broken", 0, 0, 0, 0);
  // Index 3 is Broken. Its sheet must survive in the text, with #REF! in place of the cells.
  names.GetItem(3)->SetRefError();
  names.Add("List", 2, 2, 1, 0, 5, 0);
  names.Add("Span", 1, 2, 0, 0);
  // In the order of the Add calls, since the loop below pairs them by index. Excel's form names
  // the sheets once before the range, the ODS form repeats the sheet at both corners; row 5,
  // column 2 gives $C$6.
  const struct {
    const char* excel;
    const char* ods;
  } want[] = {{"Data!$C$6", "$Data.$C$6"},
              {"Data!$A$1:$B$3", "$Data.$A$1:$Data.$B$3"},
              {"Data:Sheet2!$A$1", "$Data.$A$1:$Sheet2.$A$1"},
              {"Data!#REF!", "$Data.#REF!"},
              // Other programs read a sheet name with a blank only in quotes.
              {"'Named Ranges'!$A$2:$A$6", "$'Named Ranges'.$A$2:$'Named Ranges'.$A$6"},
              // A span of sheets is quoted as one, as Excel writes it.
              {"'Sheet2:Named Ranges'!$A$1", "$Sheet2.$A$1:$'Named Ranges'.$A$1"}};
  for (int i = 0; i < 6; ++i) {
    std::string excel, ods;
    names.GetItem(i)->RangeAsString(excel, &book);
    names.GetItem(i)->RangeAsStringODS(ods, &book);
    EXPECT_EQ(excel, want[i].excel);
    EXPECT_EQ(ods, want[i].ods);
  }
}

}  // namespace
}  // namespace celvane
