// The requests off the calling thread: answers kept per request, identical
// requests asked once, cells that wait for the answers they read, cancelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ai/AIRecalc.h"
#include "tests/ai/AIFixture.h"
#include "tests/ai/FakeClients.h"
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

// Requests held at the back-end until the test opens the gate; each answer names its instruction.
class TGate {
 public:
  TAIFunctions::TBackendCall Call() {
    return [this](TAIBackend, const std::string&, const std::string& AInstruction) {
      std::unique_lock lock(FMutex);
      ++FStarted;
      FChanged.notify_all();
      FChanged.wait(lock, [&] { return FOpen; });
      return TPerplexityResponse{"late " + AInstruction, ""};
    };
  }
  bool StartedReach(size_t ACount) {
    std::unique_lock lock(FMutex);
    return FChanged.wait_for(lock, std::chrono::seconds(10), [&] { return FStarted >= ACount; });
  }
  size_t Started() {
    const std::lock_guard lock(FMutex);
    return FStarted;
  }
  void Open() {
    {
      const std::lock_guard lock(FMutex);
      FOpen = true;
    }
    FChanged.notify_all();
  }

 private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  size_t FStarted = 0;
  bool FOpen = false;
};

// Esc stops what was not sent; what was on its way is paid for, and reaches its cell.
TEST_F(AIRequests, CancellingStopsWhatWasNotSentAndDeliversWhatWasOnItsWay) {
  TGate gate;
  ai.SetBackendCall(gate.Call());
  ai.AskLocalSettings.Limits.MaxConcurrentRequests = 2;
  std::vector<TAIRunEnd> ends;
  book.SetOptions(book.Options() + boAutoCalc);
  for (uint32_t r = 0; r < 10; ++r) sheet->WriteFormulaAt(r, 0, "ASK_LOCAL0(\"q" + std::to_string(r) + "\")");
  ASSERT_TRUE(gate.StartedReach(2));
  EXPECT_EQ((TAIProgress{0, 10}), ai.Progress());
  EXPECT_EQ(8, ai.CancelRequests(&book));
  ai.WhenAnswered([&](const TAIRunEnd& AEnd) { ends.push_back(AEnd); });
  // The two on their way count on; the eight others show they were not asked.
  EXPECT_TRUE(ai.RequestsOutstanding());
  EXPECT_EQ((TAIProgress{0, 2}), ai.Progress());
  EXPECT_EQ("Deferred", sheet->ReadAsTextAt(9, 0));
  gate.Open();
  Wait();
  EXPECT_EQ((std::vector<TAIRunEnd>{{2, 8}}), ends);
  EXPECT_EQ((TAIProgress{0, 0}), ai.Progress());
  int answered = 0;
  for (uint32_t r = 0; r < 10; ++r) {
    const std::string text = sheet->ReadAsTextAt(r, 0);
    if (text == "Deferred") continue;
    EXPECT_EQ("late Prompt: q" + std::to_string(r), text);
    ++answered;
  }
  EXPECT_EQ(2, answered);
  // An edit elsewhere and a whole recalculation send nothing for the cancelled cells.
  sheet->WriteNumber(sheet->GetCell(0, 5), 1);
  book.CalcFormulas();
  EXPECT_FALSE(ai.RequestsOutstanding());
  EXPECT_EQ(2u, gate.Started());
  // The command asks again.
  RecalculateAllFormulas(&book, ai, TRecalcHooks{});
  Wait();
  EXPECT_EQ(12u, gate.Started());
  EXPECT_EQ("late Prompt: q9", sheet->ReadAsTextAt(9, 0));
}

// A second Esc, or a workbook closed, does not wait for the exchanges on their way: the run ends at
// once, what arrived before stays, and what arrives later is no answer of any cell. Only a
// recalculation command asks again: a paid answer is never bought again by itself.
TEST_F(AIRequests, EndingTheRequestsEndsTheExchangesOnTheirWayAtOnce) {
  ai.AskLocalSettings.Limits.MaxConcurrentRequests = 2;
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "the workbook closes" : "a second Esc");
    // Kept alive by the requests that call it, which may still be leaving it when the test ends.
    const auto gate = std::make_shared<TGate>();
    ai.SetBackendCall([gate, call = gate->Call()](TAIBackend ABackend, const std::string& AInput,
                                                  const std::string& AInstruction) {
      return call(ABackend, AInput, AInstruction);
    });
    const std::string tag = closing ? "c" : "e";
    TsWorkbook one;
    TsWorksheet* s = one.AddWorksheet("Sheet1");
    std::vector<TAIRunEnd> ends;
    for (uint32_t r = 0; r < 5; ++r)
      s->WriteFormulaAt(r, 0, "ASK_LOCAL0(\"" + tag + std::to_string(r) + "\")");
    one.CalcFormulas();
    ASSERT_TRUE(gate->StartedReach(2));
    ai.WhenAnswered([&](const TAIRunEnd& AEnd) { ends.push_back(AEnd); });
    if (closing) {
      ai.ForgetWorkbook(&one);
    } else {
      EXPECT_EQ(3, ai.CancelRequests(&one));
      EXPECT_TRUE(ai.RequestsOutstanding());
      EXPECT_EQ(2, ai.EndRequests(&one));
      EXPECT_EQ("Deferred", s->ReadAsTextAt(0, 0));
    }
    EXPECT_FALSE(ai.RequestsOutstanding());
    EXPECT_EQ((std::vector<TAIRunEnd>{{0, 5}}), ends);
    gate->Open();
    TsWorkbook next;
    TsWorksheet* again = next.AddWorksheet("Sheet1");
    again->WriteFormulaAt(0, 0, "ASK_LOCAL0(\"" + tag + "0\")");
    next.CalcFormulas();
    EXPECT_TRUE(ai.WaitForAnswers(&next, 20000));
    EXPECT_EQ("Deferred", again->ReadAsTextAt(0, 0));
    EXPECT_EQ(2u, gate->Started());
    RecalculateAllFormulas(&next, ai, TRecalcHooks{});
    EXPECT_TRUE(ai.WaitForAnswers(&next, 20000));
    EXPECT_EQ("late Prompt: " + tag + "0", again->ReadAsTextAt(0, 0));
    EXPECT_EQ(3u, gate->Started());
  }
}

// A back-end that times out every time is asked three times in a row, not once per cell: the rest
// of the recalculation gets one clear error, the end of the run says so, and the next command asks
// the back-end again.
TEST_F(AIRequests, TimeOutsInARowHaltABackEndForTheRestOfTheRecalculation) {
  ai.AskLocalSettings.Limits.MaxConcurrentRequests = 1;
  ai.AskLocalSettings.MaxRetries = 2;
  reply = [](const testing::TAICall& ACall) -> TPerplexityResponse {
    if (ACall.Backend == aibAskRemote) return {"fine", ""};
    return {"", "API Error: Timed out: the server sent no data for 2 minutes."};
  };
  for (uint32_t r = 0; r < 50; ++r) sheet->WriteFormulaAt(r, 0, "ASK_LOCAL0(\"q" + std::to_string(r) + "\")");
  sheet->WriteFormulaAt(0, 1, "ASK_REMOTE0(\"other\")");
  std::vector<std::string> statuses;
  TRecalcHooks hooks;
  hooks.ShowStatus = [&](const std::string& AText) { statuses.push_back(AText); };
  RecalculateAllFormulas(&book, ai, hooks);
  Wait();
  // Three exchanges with the local server (the first request and its retry, the second request), one
  // with the remote one.
  EXPECT_EQ(4u, CallCount());
  EXPECT_EQ("fine", sheet->ReadAsTextAt(0, 1));
  const std::string halted =
      "#APIERR: the local AI server timed out 3 times in a row: nothing more is sent to it in this "
      "recalculation";
  EXPECT_EQ(halted, sheet->ReadAsTextAt(49, 0));
  EXPECT_TRUE(sheet->ReadAsTextAt(0, 0).find("Timed out") != std::string::npos) << sheet->ReadAsTextAt(0, 0);
  ASSERT_EQ(1u, statuses.size());
  EXPECT_TRUE(
      statuses[0].ends_with(" The local AI server timed out 3 times in a row: nothing more is sent to "
                            "it in this recalculation."))
      << statuses[0];

  RecalculateAllFormulas(&book, ai, hooks);
  Wait();
  EXPECT_EQ(8u, CallCount());
}

// A 429 with Retry-After holds every request of the back-end, not only the one that met it: the
// others wait in the queue, in their order, until the time the server named.
TEST_F(AIRequests, ARetryAfterHoldsEveryRequestOfItsBackEndUntilTheTimeItNames) {
  testing::TManualClock clock;
  ai.SetClock(clock.Clock());
  ai.AskLocalSettings.MaxRetries = 3;
  std::vector<int64_t> at;
  reply = [&](const testing::TAICall&) -> TPerplexityResponse {
    at.push_back(clock.MS());
    if (clock.MS() < 10000) return {"", "HTTP 429: Rate limit reached.", 10000};
    return {"fine", ""};
  };
  for (uint32_t r = 0; r < 20; ++r) sheet->WriteFormulaAt(r, 0, "ASK_LOCAL0(\"q" + std::to_string(r) + "\")");
  book.CalcFormulas();
  ASSERT_TRUE(CallsReach(1));
  ASSERT_TRUE(clock.ReadingsReach(1));
  // Time for a request that does not wait to be sent. Those already on their way when the first
  // answer came meet the limit too; no other is sent.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const size_t held = CallCount();
  EXPECT_LE(held, static_cast<size_t>(ai.AskLocalSettings.Limits.MaxConcurrentRequests));
  clock.Advance(std::chrono::milliseconds(9999));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(held, CallCount());
  clock.Advance(std::chrono::milliseconds(1));
  Wait();
  // Those that met the limit once more, then each of the others once.
  EXPECT_EQ(20u + held, CallCount());
  EXPECT_EQ(held, static_cast<size_t>(
                      std::count_if(at.begin(), at.end(), [](int64_t AMS) { return AMS < 10000; })));
  EXPECT_TRUE(sleeps.empty());
  for (uint32_t r = 0; r < 20; ++r) EXPECT_EQ("fine", sheet->ReadAsTextAt(r, 0)) << r;
}

TEST_F(AIRequests, TheServersWaitIsWaitedOnTheWorker) {
  testing::TManualClock clock;
  ai.SetClock(clock.Clock());
  reply = [this](const testing::TAICall&) -> TPerplexityResponse {
    if (calls.size() == 1) return {"", "HTTP 503: busy", 1000};
    return {"ok", ""};
  };
  ai.AskLocalSettings.MaxRetries = 2;
  sheet->WriteFormulaAt(0, 0, "ASK_LOCAL0(\"q\")");
  book.CalcFormulas();
  // The calculation only queued the request; the worker waits for the time the server named.
  EXPECT_EQ("Asking...", sheet->ReadAsTextAt(0, 0));
  ASSERT_TRUE(CallsReach(1));
  // The worker took the pause from the time when the answer came.
  ASSERT_TRUE(clock.ReadingsReach(1));
  clock.Advance(std::chrono::milliseconds(999));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(1u, CallCount());
  clock.Advance(std::chrono::milliseconds(1));
  Wait();
  EXPECT_EQ("ok", sheet->ReadAsTextAt(0, 0));
  EXPECT_EQ(2u, calls.size());
}

TEST_F(AIRequests, ASilentServerEndsInItsTimeOutTextWithinTheSetting) {
  testing::TLoopbackServer server(testing::TServerReply::Never());
  ai.SetBackendCall(nullptr);
  ai.SetHttpClient(std::make_unique<TCurlHttpClient>(testing::SteppingClock(std::chrono::milliseconds(250))));
  ai.AskLocalSettings.APIURL = server.URL();
  ai.AskLocalSettings.Limits.IOTimeoutMS = 1000;
  sheet->WriteFormulaAt(0, 0, "ASK_LOCAL0(\"q\")");
  book.CalcFormulas();
  // The calculation only queued the request: the server never answers.
  EXPECT_EQ("Asking...", sheet->ReadAsTextAt(0, 0));
  Wait();
  EXPECT_EQ("#APIERR: API Error: Timed out: the server sent no data for 1 second.",
            sheet->ReadAsTextAt(0, 0));
}

// What a save writes while requests run: the answer a cell had before, else nothing, and what reads
// it follows; never "Asking..." or "Deferred". Afterwards the cells show what they showed, and
// nothing of it reaches the window or the back-end.
TEST_F(AIRequests, ASaveScopeGivesTheCellsWhatTheyHadInsteadOfThePlaceholders) {
  testing::PutText(sheet, 0, 1, "cat");
  sheet->WriteFormulaAt(0, 0, "ASK_LOCAL1(B1,\"translate\")");
  book.CalcFormulas();
  Wait();
  ASSERT_EQ("answer to Instruction: translate", sheet->ReadAsTextAt(0, 0));
  TGate gate;
  ai.SetBackendCall(gate.Call());
  // Deferred: A1 asks anew and is not sent, A2 is asked by the command, A3 reads A2.
  ai.DeferFormulaCalculation = true;
  sheet->WriteTextAt(0, 1, "dog");
  sheet->WriteFormulaAt(1, 0, "ASK_LOCAL0(\"new\")");
  sheet->WriteFormulaAt(2, 0, "LEN(A2)&\" letters\"");
  RecalculateRangeFormulas(sheet, TsCellRange{1, 0, 1, 0}, ai, TRecalcHooks{});
  book.CalcFormulas();
  ASSERT_TRUE(gate.StartedReach(1));
  const auto shown = [&] {
    return std::vector<std::string>{sheet->ReadAsTextAt(0, 0), sheet->ReadAsTextAt(1, 0),
                                    sheet->ReadAsTextAt(2, 0)};
  };
  const std::vector<std::string> before = shown();
  ASSERT_EQ((std::vector<std::string>{"Deferred", "Asking...", "9 letters"}), before);
  int changes = 0;
  sheet->OnChangeCell = [&](TsWorksheet*, uint32_t, uint32_t) { ++changes; };
  {
    const TAIFunctions::TSaveScope saving(ai, &book);
    EXPECT_EQ((std::vector<std::string>{"answer to Instruction: translate", "", "0 letters"}), shown());
  }
  EXPECT_EQ(before, shown());
  EXPECT_EQ(0, changes);
  gate.Open();
  Wait();
  EXPECT_EQ(1u, gate.Started());
  EXPECT_EQ("late Prompt: new", sheet->ReadAsTextAt(1, 0));
}

}  // namespace
}  // namespace celvane
