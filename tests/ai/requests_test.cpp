// The requests off the calling thread: answers kept per request, identical
// requests asked once, cells that wait for the answers they read, cancelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "ai/AIRecalc.h"
#include "tests/ai/AIFixture.h"
#include "tests/ai/LoopbackServer.h"
#include "tests/support/CellValues.h"

namespace celvane {
namespace {

using AIRequests = testing::AIFixture;

TEST_F(AIRequests, IdenticalCellsShareOneRequestAndUnrelatedEditsSendNothing) {
  book.SetOptions(book.Options() + boAutoCalc);
  for (uint32_t r = 0; r < 10; ++r) sheet->WriteFormulaAt(r, 0, "ASK_LOCAL1(\"same\",\"x\")");
  sheet->WriteFormulaAt(10, 0, "ASK_LOCAL0(\"other\")");
  Wait();
  EXPECT_EQ((std::vector<std::string>{"Instruction: x", "Prompt: other"}), Instructions());
  for (uint32_t r = 0; r < 10; ++r) EXPECT_EQ("answer to Instruction: x", sheet->ReadAsTextAt(r, 0)) << r;
  // Edits elsewhere, a whole recalculation, a structural edit: the requests did not change.
  for (int i = 0; i < 3; ++i) sheet->WriteNumber(sheet->GetCell(0, 5), i);
  book.CalcFormulas();
  sheet->InsertRow(0);
  sheet->InsertCol(0);
  Wait();
  EXPECT_EQ(2u, Instructions().size());
  EXPECT_EQ("answer to Instruction: x", sheet->ReadAsTextAt(1, 1));
  EXPECT_EQ("answer to Prompt: other", sheet->ReadAsTextAt(11, 1));
  EXPECT_EQ(2, ai.RequestsSent());
}

TEST_F(AIRequests, WhileDeferredAChangedRequestShowsDeferredAndTheOthersKeepTheirAnswers) {
  testing::PutText(sheet, 0, 0, "cat");
  sheet->WriteFormulaAt(0, 1, "ASK_LOCAL1(A1,\"translate\")");
  sheet->WriteFormulaAt(1, 1, "ASK_LOCAL0(\"fixed\")");
  book.CalcFormulas();
  Wait();
  ASSERT_EQ("answer to Instruction: translate", sheet->ReadAsTextAt(0, 1));
  ai.DeferFormulaCalculation = true;
  book.SetOptions(book.Options() + boAutoCalc);
  sheet->WriteTextAt(0, 0, "dog");
  EXPECT_EQ("Deferred", sheet->ReadAsTextAt(0, 1));
  EXPECT_EQ("answer to Prompt: fixed", sheet->ReadAsTextAt(1, 1));
  // Moved by an insertion, the unchanged request keeps its answer; the input put back brings its own.
  sheet->InsertRow(0);
  EXPECT_EQ("answer to Prompt: fixed", sheet->ReadAsTextAt(2, 1));
  sheet->WriteTextAt(1, 0, "cat");
  EXPECT_EQ("answer to Instruction: translate", sheet->ReadAsTextAt(1, 1));
  EXPECT_EQ(2u, Instructions().size());
}

TEST_F(AIRequests, RecalculatingAsksAgainOncePerRequest) {
  TRecalcHooks hooks;
  for (uint32_t r = 0; r < 4; ++r) sheet->WriteFormulaAt(r, 0, "ASK_REMOTE0(\"q\")");
  ai.DeferFormulaCalculation = true;
  for (int round = 1; round <= 2; ++round) {
    RecalculateAllFormulas(&book, ai, hooks);
    Wait();
    EXPECT_EQ(static_cast<size_t>(round), Instructions().size());
  }
  RecalculateRangeFormulas(sheet, TsCellRange{0, 0, 0, 0}, ai, hooks);
  Wait();
  EXPECT_EQ(3u, Instructions().size());
  EXPECT_EQ("answer to Prompt: q", sheet->ReadAsTextAt(3, 0));
}

TEST_F(AIRequests, AFormulaThatReadsAnUnansweredCellWaitsForItsAnswer) {
  // B1 reads A1 directly, D1 through C1; E1 reads a range that holds A1.
  sheet->WriteFormulaAt(0, 0, "ASK_LOCAL0(\"first\")");
  sheet->WriteFormulaAt(0, 1, "ASK_LOCAL1(A1,\"second\")");
  sheet->WriteFormulaAt(0, 2, "UPPER(A1)");
  sheet->WriteFormulaAt(0, 3, "ASK_PERPLEXITY1(C1,\"third\")");
  sheet->WriteFormulaAt(0, 4, "ASK_REMOTE1(A1:A3,\"fourth\")");
  ai.DeferFormulaCalculation = true;
  RecalculateAllFormulas(&book, ai, TRecalcHooks{});
  Wait();
  ASSERT_EQ(4u, calls.size());
  EXPECT_EQ("Prompt: first", calls[0].Instruction);
  std::vector<std::string> inputs;
  for (const testing::TAICall& call : calls) {
    EXPECT_EQ(std::string::npos, call.Input.find("Deferred"));
    if (!call.Input.empty()) inputs.push_back(call.Input);
  }
  std::sort(inputs.begin(), inputs.end());
  EXPECT_EQ(
      (std::vector<std::string>{"Input: ANSWER TO PROMPT: FIRST", "Input: [\"answer to Prompt: first\"]",
                                "Input: answer to Prompt: first"}),
      inputs);
  EXPECT_EQ("answer to Instruction: second", sheet->ReadAsTextAt(0, 1));
  EXPECT_EQ("answer to Instruction: third", sheet->ReadAsTextAt(0, 3));
  EXPECT_TRUE(ai.DeferFormulaCalculation);
}

TEST_F(AIRequests, CancellingLeavesTheRestDeferredAndSendsNothingMore) {
  std::mutex gateMutex;
  std::condition_variable gate;
  bool open = false;
  size_t started = 0;
  ai.AskLocalSettings.Limits.MaxConcurrentRequests = 2;
  size_t finished = 0;
  ai.SetBackendCall([&](TAIBackend, const std::string&, const std::string& AInstruction) {
    std::unique_lock lock(gateMutex);
    ++started;
    gate.notify_all();
    gate.wait(lock, [&] { return open; });
    ++finished;
    gate.notify_all();
    return TPerplexityResponse{"late " + AInstruction, ""};
  });
  book.SetOptions(book.Options() + boAutoCalc);
  for (uint32_t r = 0; r < 10; ++r) sheet->WriteFormulaAt(r, 0, "ASK_LOCAL0(\"q" + std::to_string(r) + "\")");
  {
    std::unique_lock lock(gateMutex);
    ASSERT_TRUE(gate.wait_for(lock, std::chrono::seconds(10), [&] { return started == 2; }));
  }
  EXPECT_EQ((TAIProgress{0, 10}), ai.Progress());
  ai.CancelRequests();
  {
    const std::lock_guard lock(gateMutex);
    open = true;
  }
  gate.notify_all();
  {
    std::unique_lock lock(gateMutex);
    ASSERT_TRUE(gate.wait_for(lock, std::chrono::seconds(10), [&] { return finished == 2; }));
  }
  ai.DeliverAnswers(&book);
  EXPECT_EQ((TAIProgress{0, 0}), ai.Progress());
  // An edit elsewhere and a whole recalculation send nothing for the cancelled cells.
  sheet->WriteNumber(sheet->GetCell(0, 5), 1);
  book.CalcFormulas();
  for (uint32_t r = 0; r < 10; ++r) EXPECT_EQ("Deferred", sheet->ReadAsTextAt(r, 0)) << r;
  EXPECT_FALSE(ai.RequestsOutstanding());
  EXPECT_EQ(2u, started);
  // The command asks again.
  RecalculateAllFormulas(&book, ai, TRecalcHooks{});
  Wait();
  EXPECT_EQ(12u, started);
  EXPECT_EQ("late Prompt: q9", sheet->ReadAsTextAt(9, 0));
}

TEST_F(AIRequests, TheServersWaitIsWaitedOnTheWorker) {
  reply = [this](const testing::TAICall&) -> TPerplexityResponse {
    if (calls.size() == 1) return {"", "HTTP 503: busy", 1000};
    return {"ok", ""};
  };
  ai.SetSleep(nullptr);
  ai.AskLocalSettings.MaxRetries = 2;
  const auto start = std::chrono::steady_clock::now();
  sheet->WriteFormulaAt(0, 0, "ASK_LOCAL0(\"q\")");
  book.CalcFormulas();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  Wait();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_EQ("ok", sheet->ReadAsTextAt(0, 0));
  EXPECT_EQ(2u, calls.size());
}

TEST_F(AIRequests, ASilentServerEndsInItsTimeOutTextWithinTheSetting) {
  testing::TLoopbackServer server(testing::TServerReply::Never());
  ai.SetBackendCall(nullptr);
  ai.AskLocalSettings.APIURL = server.URL();
  ai.AskLocalSettings.Limits.IOTimeoutMS = 1000;
  const auto start = std::chrono::steady_clock::now();
  sheet->WriteFormulaAt(0, 0, "ASK_LOCAL0(\"q\")");
  book.CalcFormulas();
  // The calculation only queued the request.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ("Deferred", sheet->ReadAsTextAt(0, 0));
  Wait();
  EXPECT_EQ("#APIERR: API Error: Timed out: the server sent no data for 1 second.",
            sheet->ReadAsTextAt(0, 0));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
}

}  // namespace
}  // namespace celvane
