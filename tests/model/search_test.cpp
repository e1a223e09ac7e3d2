#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "model/dozSearch.h"
#include "model/roDadovedirad.h"
#include "tests/support/CellValues.h"
#include "tests/support/ProcessorTime.h"

namespace celvane {
namespace {

class SearchFixture : public ::testing::Test {
 protected:
  SearchFixture() : engine(&book) {
    sheet = book.AddWorksheet("One");
    sheet2 = book.AddWorksheet("Two");
    book.SelectSheet(sheet);
  }

  void Text(TsWorksheet* ASheet, uint32_t ARow, uint32_t ACol, const std::string& AText) {
    testing::PutText(ASheet, ARow, ACol, AText);
  }

  TsSearchParams Params(const std::string& AText, TsSearchOptions AOptions = {},
                        TsSearchWithin AWithin = swWorkbook) {
    return {AText, AOptions, AWithin};
  }

  // The matches of a FindFirst/FindNext sequence as "sheet!row,col", at most ALimit.
  std::string Walk(const TsSearchParams& AParams, int ALimit = 10) {
    std::string out;
    TsWorksheet* found = nullptr;
    uint32_t row = 0, col = 0;
    bool ok = engine.FindFirst(AParams, found, row, col);
    for (int i = 0; ok && i < ALimit; ++i) {
      out += (out.empty() ? "" : " ") + found->Name() + "!" + std::to_string(row) + "," + std::to_string(col);
      ok = engine.FindNext(AParams, found, row, col);
    }
    return out;
  }

  TsWorkbook book;
  TsWorksheet* sheet = nullptr;
  TsWorksheet* sheet2 = nullptr;
  TsSearchEngine engine;
};

TEST_F(SearchFixture, MatchesCaseAndEntireCellAsOptionsSay) {
  Text(sheet, 0, 0, "xABCy");
  Text(sheet, 1, 0, "ABC");
  PCell number = sheet->GetCell(2, 0);
  number->ContentType = cctNumber;
  number->SetNumber(1234.5);
  struct {
    std::string Text;
    TsSearchOptions Options;
    std::string Expected;
  } cases[] = {
      {"abc", {}, "One!0,0 One!1,0"},
      {"abc", {soCompareEntireCell}, "One!1,0"},
      {"abc", {soMatchCase}, ""},
      {"ABC", {soMatchCase, soCompareEntireCell}, "One!1,0"},
      // A number matches by what it shows.
      {"234", {}, "One!2,0"},
      {"B.", {soRegularExpression}, "One!0,0 One!1,0"},
      {"^B", {soRegularExpression}, ""},
  };
  for (const auto& c : cases) {
    sheet->SelectCell(0, 0);  // every match found moves the active cell
    EXPECT_EQ(Walk(Params(c.Text, c.Options)), c.Expected) << c.Text;
  }
}

TEST_F(SearchFixture, FirstMatchIsTheActiveCellItselfAndTheMatchIsSelected) {
  Text(sheet, 0, 0, "hit");
  Text(sheet, 3, 2, "hit");
  Text(sheet, 5, 1, "hit");
  sheet->SelectCell(3, 2);
  TsWorksheet* found = nullptr;
  uint32_t row = 0, col = 0;
  ASSERT_TRUE(engine.FindFirst(Params("hit"), found, row, col));
  EXPECT_EQ(row, 3u);
  EXPECT_EQ(col, 2u);
  // Column by column: (5,1) lies in an earlier column, so the next one is on the next sheet or nowhere.
  EXPECT_FALSE(engine.FindNext(Params("hit"), found, row, col));
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(row, UINT32_MAX);
  // Along rows the row-5 cell comes next, and is selected.
  found = sheet;
  row = 3;
  col = 2;
  ASSERT_TRUE(engine.FindNext(Params("hit", {soSearchAlongRows}), found, row, col));
  EXPECT_EQ(row, 5u);
  EXPECT_EQ(col, 1u);
  EXPECT_EQ(sheet->ActiveCellRow(), 5u);
  EXPECT_EQ(sheet->ActiveCellCol(), 1u);
}

TEST_F(SearchFixture, ScopesAndDirections) {
  Text(sheet, 0, 0, "q");
  Text(sheet, 0, 3, "q");
  Text(sheet, 2, 0, "q");
  Text(sheet, 2, 3, "q");
  Text(sheet2, 1, 1, "q");
  const TsSearchOptions fromStart{soStartAtBeginningEnd};
  sheet->SelectCell(2, 0);
  EXPECT_EQ(Walk(Params("q", fromStart)), "One!0,0 One!2,0 One!0,3 One!2,3 Two!1,1");
  EXPECT_EQ(Walk(Params("q", fromStart + soSearchAlongRows)), "One!0,0 One!0,3 One!2,0 One!2,3 Two!1,1");
  EXPECT_EQ(Walk(Params("q", fromStart + soSearchBackward)), "Two!1,1 One!2,3 One!0,3 One!2,0 One!0,0");
  EXPECT_EQ(Walk(Params("q", fromStart, swWorksheet)), "One!0,0 One!2,0 One!0,3 One!2,3");
  // Within a column the walk goes down that column, also when asked to go along rows.
  sheet->SelectCell(0, 3);
  EXPECT_EQ(Walk(Params("q", fromStart + soSearchAlongRows, swColumn)), "One!0,3 One!2,3");
  // Within a row.
  sheet->SelectCell(2, 3);
  EXPECT_EQ(Walk(Params("q", fromStart, swRow)), "One!2,0 One!2,3");
}

TEST_F(SearchFixture, WrappingMakesExactlyOnePass) {
  Text(sheet, 0, 0, "w");
  Text(sheet2, 4, 4, "w");
  // From the last cell of the last sheet: nothing after it without wrapping.
  book.SelectSheet(sheet2);
  sheet2->SelectCell(4, 4);
  TsWorksheet* found = sheet2;
  uint32_t row = 4, col = 4;
  EXPECT_FALSE(engine.FindNext(Params("w"), found, row, col));
  found = sheet2;
  row = 4;
  col = 4;
  ASSERT_TRUE(engine.FindNext(Params("w", {soContinueAtStartEnd}), found, row, col));
  EXPECT_EQ(found, sheet);
  EXPECT_EQ(row, 0u);
  // A row without any match: one pass along it and no match, no endless loop;
  // the start cell lies outside the row's cells, even beyond the sheet.
  sheet->SelectCell(7, 100);
  Text(sheet, 7, 0, "other");
  EXPECT_FALSE(engine.FindFirst(Params("w", {soContinueAtStartEnd}, swRow), found, row, col));
  // The only match anywhere is found again from itself when wrapping.
  book.SelectSheet(sheet);
  sheet->SelectCell(0, 0);
  found = sheet;
  row = 0;
  col = 0;
  ASSERT_TRUE(engine.FindNext(Params("w", {soContinueAtStartEnd}, swWorksheet), found, row, col));
  EXPECT_EQ(row, 0u);
  EXPECT_EQ(col, 0u);
}

TEST_F(SearchFixture, SearchesCommentsInsteadOfTexts) {
  Text(sheet, 0, 0, "note");
  sheet->Comments().AddComment(3, 1, "a note here");
  sheet->GetCell(3, 1);
  EXPECT_EQ(Walk(Params("NOTE", {soSearchComments, soStartAtBeginningEnd})), "One!3,1");
}

TEST_F(SearchFixture, BadOrRunawayRegularExpressions) {
  sheet->SelectCell(0, 0);
  Text(sheet, 0, 0, std::string(40, 'a') + "!");
  TsWorksheet* found = nullptr;
  uint32_t row = 0, col = 0;
  EXPECT_THROW(engine.FindFirst(Params("(unclosed", {soRegularExpression}), found, row, col), ERoDadovedirad);
  // Catastrophic backtracking runs into the match limit: no match, quickly.
  const testing::TProcessorTime started;
  EXPECT_FALSE(engine.FindFirst(Params("^(a|aa)+$", {soRegularExpression}), found, row, col));
  EXPECT_LT(started.Elapsed(), std::chrono::seconds(20));
}

class ReplaceFixture : public SearchFixture {
 protected:
  bool Replace(const std::string& ASearch, const std::string& AReplace, TsSearchOptions ASearchOptions = {},
               TsReplaceOptions AReplaceOptions = {}) {
    TsWorksheet* found = nullptr;
    uint32_t row = 0, col = 0;
    return engine.Replace(Params(ASearch, ASearchOptions + soStartAtBeginningEnd),
                          {AReplace, AReplaceOptions}, found, row, col);
  }
};

TEST_F(ReplaceFixture, ReplacesEveryOccurrenceOrTheWholeCell) {
  Text(sheet, 0, 0, "abcb");
  Text(sheet, 1, 0, "aBcB");
  Text(sheet, 2, 0, "Banana");
  EXPECT_TRUE(Replace("b", "x", {soMatchCase}));
  EXPECT_EQ(sheet->ReadAsTextAt(0, 0), "axcx");
  EXPECT_TRUE(Replace("x", "x", {}, {roReplaceEntireCell}));
  EXPECT_EQ(sheet->ReadAsTextAt(0, 0), "x");
  // Without case every occurrence in any case is replaced; the cell is typed input again.
  Text(sheet, 0, 0, "zzz");
  EXPECT_TRUE(Replace("b", "7"));
  EXPECT_EQ(sheet->ReadAsTextAt(1, 0), "a7c7");
  EXPECT_TRUE(Replace("a7c7", "12", {soCompareEntireCell}));
  EXPECT_EQ(sheet->FindCell(1, 0)->ContentType, cctNumber);
  EXPECT_EQ(sheet->FindCell(1, 0)->NumberValue, 12);
  // Occurrences next to each other, and a replacement that holds the search text, are each replaced once.
  EXPECT_TRUE(Replace("an", "A"));
  EXPECT_EQ(sheet->ReadAsTextAt(2, 0), "BAAa");
  EXPECT_TRUE(Replace("a", "aa", {soMatchCase}));
  EXPECT_EQ(sheet->ReadAsTextAt(2, 0), "BAAaa");
}

TEST_F(ReplaceFixture, RegularExpressionsSubstituteWithTheirGroups) {
  Text(sheet, 0, 0, "item-42 and item-7");
  EXPECT_TRUE(Replace("item-(\\d+)", "#$1", {soRegularExpression}));
  EXPECT_EQ(sheet->ReadAsTextAt(0, 0), "#42 and #7");
}

TEST_F(ReplaceFixture, ReplaceAllVisitsEveryCellOnceAndIsQuietUntilTheEnd) {
  Text(sheet, 0, 0, "a");
  Text(sheet, 5, 0, "a");
  Text(sheet2, 2, 2, "a");
  int changes = 0;
  sheet->OnChangeCell = [&](TsWorksheet*, uint32_t, uint32_t) { ++changes; };
  int selections = 0;
  sheet->OnSelectCell = [&](TsWorksheet*, uint32_t, uint32_t) { ++selections; };
  // Selecting a sheet reports itself even while notifications are held (the program's source then
  // sets the grid up for it): a silent run selects only its last match, once.
  int sheetSelections = 0;
  book.OnSelectWorksheet = [&](TsWorkbook*, TsWorksheet*) { ++sheetSelections; };
  // The new text still holds the search text, and the walk wraps: one pass all the same.
  EXPECT_TRUE(Replace("a", "aa", {soContinueAtStartEnd}, {roReplaceAll}));
  EXPECT_EQ(sheet->ReadAsTextAt(0, 0), "aa");
  EXPECT_EQ(sheet->ReadAsTextAt(5, 0), "aa");
  EXPECT_EQ(sheet2->ReadAsTextAt(2, 2), "aa");
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(selections, 0);
  EXPECT_EQ(sheetSelections, 1);
  // The last match is selected again at the end, with its events.
  EXPECT_EQ(book.ActiveWorksheet(), sheet2);
  EXPECT_EQ(sheet2->ActiveCellRow(), 2u);
}

TEST_F(ReplaceFixture, ConfirmationCanSkipOrStop) {
  Text(sheet, 0, 0, "a");
  Text(sheet, 1, 0, "a");
  EXPECT_THROW(Replace("a", "b", {}, {roConfirmReplacement}), ERoDadovedirad);
  EXPECT_EQ(sheet->ReadAsTextAt(0, 0), "a");
  int asked = 0;
  engine.OnConfirmReplacement = [&](TsSearchEngine*, TsWorksheet*, uint32_t, uint32_t, const std::string&,
                                    const std::string&, TsReplaceConfirmation& AResult) {
    AResult = ++asked == 1 ? rcSkip : rcReplace;
  };
  EXPECT_FALSE(Replace("a", "b", {}, {roReplaceAll, roConfirmReplacement}));
  EXPECT_EQ(sheet->ReadAsTextAt(0, 0), "a");
  EXPECT_EQ(sheet->ReadAsTextAt(1, 0), "b");
  engine.OnConfirmReplacement = [](TsSearchEngine*, TsWorksheet*, uint32_t, uint32_t, const std::string&,
                                   const std::string&, TsReplaceConfirmation& AResult) { AResult = rcStop; };
  EXPECT_FALSE(Replace("a", "b", {}, {roReplaceAll, roConfirmReplacement}));
  EXPECT_TRUE(engine.StopRequested());
  EXPECT_EQ(sheet->ReadAsTextAt(0, 0), "a");
}

TEST_F(ReplaceFixture, FormulaCellsAreNeverOverwrittenAndTheBookRecalculatesOnce) {
  book.SetOptions(book.Options() + boAutoCalc);
  Text(sheet, 0, 0, "5");
  Text(sheet, 1, 0, "5");
  PCell formula = sheet->GetCell(2, 0);
  sheet->WriteFormula(formula, "=A1&\"5\"");
  int recalculations = 0;
  book.OnCalcWorkbook = [&](TsWorkbook*) { ++recalculations; };
  Replace("5", "6", {}, {roReplaceAll});
  EXPECT_EQ(sheet->ReadAsTextAt(0, 0), "6");
  EXPECT_EQ(sheet->ReadAsTextAt(1, 0), "6");
  EXPECT_TRUE(formula->Flags.Contains(cfHasFormula));
  EXPECT_EQ(sheet->ReadFormulaAsString(formula), "A1&\"5\"");
  EXPECT_EQ(recalculations, 1);
}

}  // namespace
}  // namespace celvane
