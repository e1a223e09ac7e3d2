#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "ai/AIRecalc.h"
#include "tests/ai/AIFixture.h"
#include "tests/support/CellValues.h"

namespace celvane {
namespace {

TEST(ElapsedTime, WholeUnitsEachInItsSingularOrPlural) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0 seconds"},
      {1'000'000, "1 second"},
      {1'200'000, "1 second"},
      {59'900'000, "59 seconds"},
      {61'000'000, "1 minute, 1 second"},
      {122'000'000, "2 minutes, 2 seconds"},
      {3'600'000'000, "1 hour, 0 minutes, 0 seconds"},
      {3'661'500'000, "1 hour, 1 minute, 1 second"},
      {90'061'000'000, "25 hours, 1 minute, 1 second"},
  };
  for (const auto& [micro, text] : cases) EXPECT_EQ(text, FormatElapsedTime(micro)) << micro;
}

TEST(RecalcEnd, SaysHowLongItTookAndWhatBecameOfTheRequests) {
  const std::tuple<const char*, int64_t, TAIRunEnd, const char*> cases[] = {
      {"(Re)calculation", 2'000'000, {0, 0}, "(Re)calculation completed in 2 seconds."},
      {"Range recalculation",
       1'000'000,
       {1, 0},
       "Range recalculation completed in 1 second. 1 AI answer received."},
      {"(Re)calculation",
       61'000'000,
       {20, 0},
       "(Re)calculation completed in 1 minute, 1 second. 20 AI answers received."},
      {"(Re)calculation",
       3'000'000,
       {4, 16},
       "(Re)calculation cancelled after 3 seconds. 4 AI answers received, 16 AI requests cancelled."},
      {"Range recalculation",
       0,
       {0, 1},
       "Range recalculation cancelled after 0 seconds. 0 AI answers received, 1 AI request cancelled."},
  };
  for (const auto& [what, micro, end, text] : cases) EXPECT_EQ(text, RecalcEndText(what, micro, end)) << text;
}

class Recalculation : public testing::AIFixture {
 protected:
  Recalculation() {
    hooks.ShowMessage = [this](const std::string& AMessage) { messages.push_back(AMessage); };
    hooks.ShowStatus = [this](const std::string& AText) { ends.push_back(AText); };
    hooks.Repaint = [this] { ++repaints; };
    // Each reading of the clock is two seconds after the one before.
    hooks.Clock = [this] { return (clockReads++) * 2'000'000; };
  }
  // AI formulas in A1:A<n>, written without calculating them.
  void AIColumn(uint32_t ACount) {
    for (uint32_t r = 0; r < ACount; ++r)
      sheet->WriteFormulaAt(r, 0, "ASK_LOCAL0(\"q" + std::to_string(r) + "\")");
  }

  TRecalcHooks hooks;
  std::vector<std::string> messages;
  // What the status bar is told once the answers are in.
  std::vector<std::string> ends;
  int repaints = 0;
  int64_t clockReads = 0;
};

TEST_F(Recalculation, AllFormulasAskOnceEvenWhileDeferredAndRestoreTheState) {
  AIColumn(3);
  sheet->WriteFormulaAt(0, 1, "A1&\"!\"");
  ai.DeferFormulaCalculation = true;
  const TsWorkbookOptions options{boCalcBeforeSaving};
  book.SetOptions(options);
  RecalculateAllFormulas(&book, ai, hooks);
  // The end waits for the answers.
  EXPECT_TRUE(ends.empty());
  Wait();
  EXPECT_EQ(3u, calls.size());
  EXPECT_EQ("answer to Prompt: q0!", sheet->ReadAsTextAt(0, 1));
  EXPECT_TRUE(ai.DeferFormulaCalculation);
  EXPECT_EQ(options, book.Options());
  EXPECT_EQ(1, repaints);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(std::vector<std::string>{"(Re)calculation completed in 2 seconds. 3 AI answers received."}, ends);
}

TEST_F(Recalculation, TwentyAIFormulasSendTwentyRequests) {
  AIColumn(20);
  book.SetOptions({boAutoCalc});
  RecalculateAllFormulas(&book, ai, hooks);
  Wait();
  EXPECT_EQ(20u, calls.size());
  EXPECT_EQ(TsWorkbookOptions{boAutoCalc}, book.Options());
  EXPECT_FALSE(ai.DeferFormulaCalculation);
}

TEST_F(Recalculation, AFailedSweepRestoresTheStateAndStillReportsTheTime) {
  ai.DeferFormulaCalculation = true;
  book.OnCalcWorkbook = [](TsWorkbook*) { throw std::runtime_error("sweep failed"); };
  EXPECT_THROW(RecalculateAllFormulas(&book, ai, hooks), std::runtime_error);
  EXPECT_TRUE(ai.DeferFormulaCalculation);
  EXPECT_EQ(TsWorkbookOptions{}, book.Options());
  EXPECT_EQ(std::vector<std::string>{"(Re)calculation completed in 2 seconds."}, ends);
}

TEST_F(Recalculation, TheSelectedCellSendsOnlyItsOwnRequest) {
  AIColumn(3);
  ai.DeferFormulaCalculation = true;
  book.SetOptions({boAutoCalc, boCalcBeforeSaving});
  book.CalcFormulas();
  RecalculateRangeFormulas(sheet, TsCellRange{1, 0, 1, 0}, ai, hooks);
  Wait();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("Prompt: q1", calls[0].Instruction);
  EXPECT_EQ("answer to Prompt: q1", sheet->ReadAsTextAt(1, 0));
  EXPECT_EQ("Deferred", sheet->ReadAsTextAt(0, 0));
  EXPECT_EQ((TsWorkbookOptions{boAutoCalc, boCalcBeforeSaving}), book.Options());
  EXPECT_TRUE(ai.DeferFormulaCalculation);
  EXPECT_EQ(std::vector<std::string>{"Range recalculation completed in 2 seconds. 1 AI answer received."},
            ends);
  // An edit afterwards recalculates the workbook: the new answer stays, nothing is sent.
  sheet->WriteNumber(sheet->GetCell(7, 7), 1);
  EXPECT_EQ("answer to Prompt: q1", sheet->ReadAsTextAt(1, 0));
  EXPECT_EQ(1u, calls.size());
}

TEST_F(Recalculation, ARangeVisitsOnlyItsFormulaCellsInsideTheUsedArea) {
  AIColumn(4);
  ai.DeferFormulaCalculation = true;
  testing::PutText(sheet, 1, 1, "no formula");
  RecalculateRangeFormulas(sheet, TsCellRange{2, 0, 1000000, 16000}, ai, hooks);
  Wait();
  EXPECT_EQ((std::vector<std::string>{"Prompt: q2", "Prompt: q3"}), Instructions());
  calls.clear();
  ends.clear();
  RecalculateRangeFormulas(sheet, TsCellRange{1, 1, 1, 1}, ai, hooks);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(std::vector<std::string>{"Range recalculation completed in 2 seconds."}, ends);
}

TEST_F(Recalculation, WithoutASheetOnlyTheErrorAndTheTimeAreShown) {
  RecalculateRangeFormulas(nullptr, TsCellRange{0, 0, 0, 0}, ai, hooks);
  EXPECT_EQ(std::vector<std::string>{"Error: Worksheet is not assigned."}, messages);
  EXPECT_EQ(std::vector<std::string>{"Range recalculation completed in 2 seconds."}, ends);
}

}  // namespace
}  // namespace celvane
