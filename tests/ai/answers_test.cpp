// How an answer reaches its cell: once, as the result of the request that was
// sent, wherever its formula moved meanwhile; cancelling takes back requests,
// never answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ai/AIRecalc.h"
#include "tests/ai/AIFixture.h"
#include "tests/support/CellValues.h"

namespace celvane {
namespace {

// The back-end answers "re <instruction> <input> (<how often it was asked>)", as many calls at a
// time as the gate lets through. The gate is shared with the workers, which may outlive the test's
// members.
class AIAnswers : public testing::AIFixture {
 protected:
  struct TGate {
    std::mutex Mutex;
    std::condition_variable Changed;
    std::vector<testing::TAICall> Calls;
    std::map<std::string, int> Asked;
    std::vector<std::string> Answered;  // in the order they passed the gate
    int Allowed = INT_MAX;
    int Passed = 0;
  };

  AIAnswers() {
    ai.SetBackendCall(
        [gate = gate](TAIBackend ABackend, const std::string& AInput, const std::string& AInstruction) {
          std::unique_lock lock(gate->Mutex);
          gate->Calls.push_back({ABackend, AInput, AInstruction});
          const int round = ++gate->Asked[AInstruction + AInput];
          gate->Changed.notify_all();
          gate->Changed.wait(lock, [&] { return gate->Passed < gate->Allowed; });
          ++gate->Passed;
          gate->Answered.push_back(Answer(AInstruction, AInput, round));
          return TPerplexityResponse{gate->Answered.back(), ""};
        });
    book.SetOptions(book.Options() + boAutoCalc);
  }
  // Nothing may wait at the gate when the workers are joined.
  ~AIAnswers() override { AllowMore(INT_MAX / 2); }

  static std::string Answer(const std::string& AInstruction, const std::string& AInput, int ARound) {
    return "re " + AInstruction + (AInput.empty() ? "" : " " + AInput) + " (" + std::to_string(ARound) + ")";
  }
  // The answer to the last request with AInstruction.
  std::string LastAnswerTo(const std::string& AInstruction) {
    const std::lock_guard lock(gate->Mutex);
    for (auto call = gate->Calls.rbegin(); call != gate->Calls.rend(); ++call)
      if (call->Instruction == AInstruction)
        return Answer(AInstruction, call->Input, gate->Asked[AInstruction + call->Input]);
    return "none";
  }
  size_t Calls() {
    const std::lock_guard lock(gate->Mutex);
    return gate->Calls.size();
  }
  bool WasAnswered(const std::string& AAnswer) {
    const std::lock_guard lock(gate->Mutex);
    return std::find(gate->Answered.begin(), gate->Answered.end(), AAnswer) != gate->Answered.end();
  }
  // From now on ACount more calls answer; the others wait.
  void AllowMore(int ACount) {
    {
      const std::lock_guard lock(gate->Mutex);
      gate->Allowed = gate->Passed + ACount;
    }
    gate->Changed.notify_all();
  }
  void WaitForCalls(size_t ACount) {
    std::unique_lock lock(gate->Mutex);
    ASSERT_TRUE(
        gate->Changed.wait_for(lock, std::chrono::seconds(10), [&] { return gate->Calls.size() >= ACount; }))
        << gate->Calls.size() << " calls";
  }

  std::shared_ptr<TGate> gate = std::make_shared<TGate>();
};

TEST_F(AIAnswers, AVolatileInputAsksOncePerEditAndNeverByItself) {
  // Two volatile AI cells, one that reads one of them; each edit is a new question of each.
  struct TCase {
    const char* Input;
    bool NewQuestionEachEdit;  // NOW may read the same second twice
  };
  for (const TCase& c : {TCase{"RAND()", true}, TCase{"NOW()", false}}) {
    const std::string x = std::string("x ") + c.Input, y = std::string("y ") + c.Input;
    const size_t before = Calls();
    // Written at once, then calculated: one edit.
    book.SetOptions(book.Options() - boAutoCalc);
    sheet->WriteFormulaAt(0, 0, std::string("ASK_LOCAL1(") + c.Input + ",\"" + x + "\")");
    sheet->WriteFormulaAt(1, 0, std::string("ASK_LOCAL1(") + c.Input + ",\"" + y + "\")");
    sheet->WriteFormulaAt(0, 1, "A1&\"!\"");
    book.SetOptions(book.Options() + boAutoCalc);
    book.CalcFormulas();
    for (int edit = 0; edit < 4; ++edit) {
      if (edit > 0) sheet->WriteNumber(sheet->GetCell(5, 5), edit);
      // Nothing is outstanding once the answers are in: none of them asked again.
      ASSERT_TRUE(ai.WaitForAnswers(&book, 5000)) << c.Input << " edit " << edit;
      const size_t sent = Calls() - before;
      if (c.NewQuestionEachEdit)
        EXPECT_EQ(size_t(2 + 2 * edit), sent) << c.Input << " edit " << edit;
      else
        EXPECT_LE(sent, size_t(2 + 2 * edit)) << c.Input << " edit " << edit;
      // Each cell shows the answer to the request it sent last.
      EXPECT_EQ(LastAnswerTo("Instruction: " + x), sheet->ReadAsTextAt(0, 0)) << c.Input;
      EXPECT_EQ(LastAnswerTo("Instruction: " + y), sheet->ReadAsTextAt(1, 0)) << c.Input;
      EXPECT_EQ(sheet->ReadAsTextAt(0, 0) + "!", sheet->ReadAsTextAt(0, 1)) << c.Input;
    }
  }
}

TEST_F(AIAnswers, WhileDeferredTheCommandsAnswerReachesAVolatileCell) {
  ai.DeferFormulaCalculation = true;
  sheet->WriteFormulaAt(0, 0, "ASK_LOCAL1(RAND(),\"x\")");
  sheet->WriteFormulaAt(1, 0, "ASK_LOCAL1(NOW(),\"y\")");
  ASSERT_EQ("Deferred", sheet->ReadAsTextAt(0, 0));
  const struct {
    const char* What;
    std::function<void()> Command;
    size_t Calls;
  } commands[] = {
      {"selected cell",
       [this] {
         RecalculateRangeFormulas(sheet, TsCellRange{0, 0, 0, 0}, ai, {});
       },
       1},
      {"selected range",
       [this] {
         RecalculateRangeFormulas(sheet, TsCellRange{0, 0, 1, 0}, ai, {});
       },
       3},
      {"all formulas", [this] { RecalculateAllFormulas(&book, ai, {}); }, 5},
  };
  for (const auto& command : commands) {
    command.Command();
    ASSERT_TRUE(ai.WaitForAnswers(&book, 5000)) << command.What;
    EXPECT_EQ(command.Calls, Calls()) << command.What;
    EXPECT_EQ(LastAnswerTo("Instruction: x"), sheet->ReadAsTextAt(0, 0)) << command.What;
    if (command.Calls > 1) {
      EXPECT_EQ(LastAnswerTo("Instruction: y"), sheet->ReadAsTextAt(1, 0)) << command.What;
    }
    EXPECT_TRUE(ai.DeferFormulaCalculation);
  }
}

TEST_F(AIAnswers, AnAnswerFollowsItsFormulaWhereverItMovedMeanwhile) {
  // B2 asks while the edit happens; A1:A2 hold the sort key (B2's row sorts first).
  struct TCase {
    const char* What;
    std::function<void(TsWorksheet*)> Edit;
    uint32_t Row, Col;  // where B2's formula is afterwards
    const char* Shows;  // what that cell shows then: "" for the answer
  };
  const TCase cases[] = {
      {"row inserted above", [](TsWorksheet* S) { S->InsertRow(0); }, 2, 1, ""},
      {"column inserted left", [](TsWorksheet* S) { S->InsertCol(0); }, 1, 2, ""},
      {"row deleted above", [](TsWorksheet* S) { S->DeleteRow(0); }, 0, 1, ""},
      {"column deleted left", [](TsWorksheet* S) { S->DeleteCol(0); }, 1, 0, ""},
      {"column moved", [](TsWorksheet* S) { S->MoveCol(1, 4); }, 1, 4, ""},
      {"cell moved", [](TsWorksheet* S) { S->MoveCell(S->FindCell(1, 1), 7, 3); }, 7, 3, ""},
      {"rows sorted",
       [](TsWorksheet* S) {
         TsSortParams params;
         params.SortByCols = true;
         params.Keys = {TsSortKey{0, {}}};
         S->Sort(params, 0, 0, 1, 1);
       },
       0, 1, ""},
      {"sheet renamed", [](TsWorksheet* S) { S->SetName("Renamed"); }, 1, 1, ""},
      // Gone or changed: the answer is not the cell's any more.
      {"formula deleted", [](TsWorksheet* S) { S->EraseCell(S->FindCell(1, 1)); }, 1, 1, "-"},
      {"value typed over it", [](TsWorksheet* S) { S->WriteNumber(S->GetCell(1, 1), 7); }, 1, 1, "7"},
  };
  int n = 0;
  for (bool autoCalc : {true, false}) {
    for (const TCase& c : cases) {
      const std::string what = std::string(c.What) + (autoCalc ? "" : " (no automatic calculation)");
      TsWorkbook other;
      other.SetOptions(autoCalc ? TsWorkbookOptions{boAutoCalc} : TsWorkbookOptions{});
      TsWorksheet* s = other.AddWorksheet("Data");
      testing::PutNumber(s, 0, 0, 2);
      testing::PutNumber(s, 1, 0, 1);
      AllowMore(0);
      const size_t before = Calls();
      // Its own question each time: an answer kept from the last case would need no request.
      const std::string prompt = "q" + std::to_string(++n);
      s->WriteFormulaAt(1, 1, "ASK_LOCAL0(\"" + prompt + "\")");
      s->WriteFormulaAt(0, 2, "ASK_LOCAL0(\"" + prompt + " too\")");
      other.CalcFormulas();
      WaitForCalls(before + 2);
      c.Edit(s);
      AllowMore(INT_MAX / 2);
      ASSERT_TRUE(ai.WaitForAnswers(&other, 5000)) << what;
      const std::string answer = "re Prompt: " + prompt + " (1)";
      const std::string expected = *c.Shows ? (c.Shows[0] == '-' ? "" : c.Shows) : answer;
      EXPECT_EQ(expected, s->ReadAsTextAt(c.Row, c.Col)) << what;
      // Nowhere else.
      for (const TCell* cell : s->Cells().GetEnumerator()) {
        if (cell->Row != c.Row || cell->Col != c.Col) {
          EXPECT_NE(answer, s->ReadAsText(cell)) << what;
        }
      }
    }
  }
}

TEST_F(AIAnswers, CancellingKeepsEveryAnswerThatWasPaidFor) {
  for (uint32_t r = 0; r < 20; ++r) sheet->WriteFormulaAt(r, 0, "ASK_LOCAL0(\"q" + std::to_string(r) + "\")");
  Wait();
  ASSERT_EQ("re Prompt: q19 (1)", sheet->ReadAsTextAt(19, 0));
  // A fresh one, never asked.
  ai.DeferFormulaCalculation = true;
  sheet->WriteFormulaAt(20, 0, "ASK_LOCAL0(\"fresh\")");
  ASSERT_EQ("Deferred", sheet->ReadAsTextAt(20, 0));

  // The command asks again; four answers come, then Esc.
  std::vector<std::string> ends;
  TRecalcHooks hooks;
  hooks.ShowStatus = [&ends](const std::string& AText) { ends.push_back(AText); };
  hooks.Clock = [] { return int64_t{0}; };
  AllowMore(4);
  RecalculateAllFormulas(&book, ai, hooks);
  // The first four answered, the next four are on their way.
  WaitForCalls(20 + 8);
  // While asked, a cell shows the answer it had, or that it is being asked.
  EXPECT_EQ("re Prompt: q19 (1)", sheet->ReadAsTextAt(19, 0));
  EXPECT_EQ("Asking...", sheet->ReadAsTextAt(20, 0));
  // Esc stops the thirteen not sent; the four on their way are paid for and arrive.
  EXPECT_EQ(13, ai.CancelRequests(&book));
  EXPECT_TRUE(ends.empty());
  AllowMore(INT_MAX / 2);
  ASSERT_TRUE(ai.WaitForAnswers(&book, 5000));
  // Which eight answered is the workers' race; each of them shows its new answer, every other cell
  // the answer it had.
  int renewed = 0;
  for (uint32_t r = 0; r < 20; ++r) {
    const std::string second = "re Prompt: q" + std::to_string(r) + " (2)";
    const bool answered = WasAnswered(second);
    renewed += answered;
    EXPECT_EQ(answered ? second : "re Prompt: q" + std::to_string(r) + " (1)", sheet->ReadAsTextAt(r, 0))
        << r;
  }
  EXPECT_EQ(8, renewed);
  EXPECT_EQ("Deferred", sheet->ReadAsTextAt(20, 0));
  EXPECT_EQ(
      (std::vector<std::string>{
          "(Re)calculation cancelled after 0 seconds. 8 AI answers received, 13 AI requests cancelled."}),
      ends);
  // Nothing more is asked.
  book.CalcFormulas();
  EXPECT_FALSE(ai.RequestsOutstanding());
  EXPECT_EQ(28u, Calls());
  EXPECT_EQ("re Prompt: q10 (1)", sheet->ReadAsTextAt(10, 0));
}

}  // namespace
}  // namespace celvane
