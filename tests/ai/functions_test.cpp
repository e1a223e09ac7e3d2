#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/ai/AIFixture.h"
#include "tests/support/CellValues.h"

namespace celvane {
namespace {

using AIFunctions = testing::AIFixture;

TEST_F(AIFunctions, EveryNameAsksItsBackEndWithItsNumberOfInputs) {
  struct TCase {
    const char* Name;
    TAIBackend Backend;
    int Inputs;
  };
  const TCase cases[] = {
      {"PERPLEXITY0", aibPerplexity, 0},     {"ASK_LOCAL0", aibAskLocal, 0},
      {"ASK_REMOTE0", aibAskRemote, 0},      {"PERPLEXITY1", aibPerplexity, 1},
      {"ASK_LOCAL1", aibAskLocal, 1},        {"ASK_REMOTE1", aibAskRemote, 1},
      {"PERPLEXITY2", aibPerplexity, 2},     {"ASK_LOCAL2", aibAskLocal, 2},
      {"ASK_REMOTE2", aibAskRemote, 2},      {"PERPLEXITY3", aibPerplexity, 3},
      {"ASK_LOCAL3", aibAskLocal, 3},        {"ASK_REMOTE3", aibAskRemote, 3},
      {"ASK_PERPLEXITY0", aibPerplexity, 0}, {"ASK_PERPLEXITY1", aibPerplexity, 1},
      {"ASK_PERPLEXITY2", aibPerplexity, 2}, {"ASK_PERPLEXITY3", aibPerplexity, 3},
      {"PERPLEXITY", aibPerplexity, 0},      {"ASK_PERPLEXITY", aibPerplexity, 0},
      {"ask_local", aibAskLocal, 0},         {"Ask_Remote", aibAskRemote, 0},
  };
  uint32_t row = 0;
  for (const TCase& c : cases) {
    std::string formula = std::string(c.Name) + "(", input;
    for (int k = 1; k <= c.Inputs; ++k) {
      formula += "\"i" + std::to_string(k) + "\",";
      if (k > 1) input += "; ";
      input +=
          (c.Inputs == 1 ? std::string("Input") : "Input" + std::to_string(k)) + ": i" + std::to_string(k);
    }
    // Each its own instruction: the aliases would otherwise share one answer.
    const std::string x = "x" + std::to_string(row);
    formula += "\"" + x + "\")";
    const std::string instruction = (c.Inputs == 0 ? "Prompt: " : "Instruction: ") + x;
    calls.clear();
    EXPECT_EQ("answer to " + instruction, Calc(row++, 5, formula)) << formula;
    ASSERT_EQ(1u, calls.size()) << formula;
    EXPECT_EQ(c.Backend, calls[0].Backend) << formula;
    EXPECT_EQ(input, calls[0].Input) << formula;
    EXPECT_EQ(instruction, calls[0].Instruction) << formula;
    // The next formula's sweep recalculates this one too; keep it quiet.
    sheet->WriteTextAt(row - 1, 5, "");
  }
}

TEST_F(AIFunctions, InputsAreCellTextsRangesAndRangeTexts) {
  testing::PutText(sheet, 0, 4, "hello");  // E1
  testing::PutNumber(sheet, 0, 0, 1);      // A1:B2 = 1, 2 / 3, empty
  testing::PutNumber(sheet, 0, 1, 2);
  testing::PutNumber(sheet, 1, 0, 3);
  testing::PutText(sheet, 0, 2, "c");  // C1
  TsWorksheet* other = book.AddWorksheet("My Sheet");
  testing::PutText(other, 0, 0, "o1");
  testing::PutText(other, 1, 0, "o2");
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"PERPLEXITY1(E1,\"translate\")", "Input: hello", "Instruction: translate"},
      {"ASK_LOCAL0(\"hi\")", "", "Prompt: hi"},
      {"PERPLEXITY2(A1:B2,C1,\"x\")", "Input1: [1,2,3,]; Input2: c", "Instruction: x"},
      {"ASK_REMOTE1('My Sheet'!A1:A2,\"x\")", "Input: [o1,o2]", "Instruction: x"},
      {"ASK_LOCAL1(\"range:A1:B1\",A1)", "Input: [1,2]", "Instruction: 1"},
      {"PERPLEXITY1(\"RANGE:'my sheet'!A2:A9\",\"x\")", "Input: [o2]", "Instruction: x"},
      {"PERPLEXITY1(A1:B2,C1:C1)", "Input: [1,2,3,]", "Instruction: "},
  };
  for (const auto& [formula, input, instruction] : cases) {
    calls.clear();
    sheet->EraseCell(sheet->FindCell(9, 9));
    Calc(9, 9, formula);
    ASSERT_EQ(1u, calls.size()) << formula;
    EXPECT_EQ(input, calls[0].Input) << formula;
    EXPECT_EQ(instruction, calls[0].Instruction) << formula;
  }
}

TEST_F(AIFunctions, AWrongArgumentCountOrAMissingArgumentGivesNA) {
  const std::pair<const char*, const char*> cases[] = {
      {"PERPLEXITY2(\"a\",\"b\")", "PERPLEXITY2"},
      {"PERPLEXITY1(\"a\",\"b\",\"c\")", "PERPLEXITY1"},
      {"ASK_LOCAL0()", "ASK_LOCAL0"},
      {"ASK_REMOTE1(\"a\",)", "ASK_REMOTE1"},
      {"ask_perplexity(,\"a\")", "ASK_PERPLEXITY"},
  };
  for (const auto& [formula, name] : cases) {
    EXPECT_EQ("#N/A", Calc(0, 0, formula)) << formula;
    EXPECT_NE(std::string::npos,
              book.GetErrorMsg().find("Invalid argument count for function " + std::string(name)))
        << formula << ": " << book.GetErrorMsg();
  }
  EXPECT_TRUE(calls.empty());
}

TEST_F(AIFunctions, DeferredFunctionsSendNothing) {
  ai.DeferFormulaCalculation = true;
  EXPECT_EQ("Deferred", Calc(0, 0, "PERPLEXITY0(\"a\")"));
  EXPECT_EQ("Deferred", Calc(1, 0, "ASK_LOCAL1(A1,\"b\")"));
  EXPECT_EQ("Deferred", Calc(2, 0, "ASK_REMOTE3(A1,A2,A1,\"b\")"));
  EXPECT_TRUE(calls.empty());
}

TEST_F(AIFunctions, DeferralKeepsTheAnswersOfItsOwnFormulasOnly) {
  EXPECT_EQ("answer to Prompt: a", Calc(0, 0, "PERPLEXITY0(\"a\")"));
  ai.DeferFormulaCalculation = true;
  book.SetOptions(book.Options() + boAutoCalc);
  // An edit elsewhere, or a whole recalculation: the answer stays, nothing is sent.
  sheet->WriteNumber(sheet->GetCell(5, 5), 7);
  book.CalcFormulas();
  EXPECT_EQ("answer to Prompt: a", sheet->ReadAsTextAt(0, 0));
  EXPECT_EQ(1u, calls.size());
  // A formula typed over a text, or a formula changed, has no answer yet.
  sheet->WriteTextAt(1, 0, "old text");
  sheet->WriteFormulaAt(1, 0, "PERPLEXITY0(\"b\")");
  EXPECT_EQ("Deferred", sheet->ReadAsTextAt(1, 0));
  sheet->WriteFormulaAt(0, 0, "PERPLEXITY0(\"c\")");
  EXPECT_EQ("Deferred", sheet->ReadAsTextAt(0, 0));
  EXPECT_EQ(1u, calls.size());
}

TEST_F(AIFunctions, ReadingAWorkbookSendsNothingAndKeepsTheStoredAnswers) {
  // What a reader does: cell values and formulas first, then the recalculation. An empty
  // answer is an answer too; only the placeholder is none.
  book.SetIOState(iosReading);
  sheet->WriteTextAt(0, 0, "stored answer");
  sheet->WriteFormulaAt(0, 0, "ASK_LOCAL0(\"q\")");
  sheet->WriteTextAt(1, 0, "");
  sheet->WriteFormulaAt(1, 0, "ASK_LOCAL0(\"r\")");
  sheet->WriteTextAt(2, 0, "Deferred");
  sheet->WriteFormulaAt(2, 0, "ASK_LOCAL0(\"s\")");
  book.CalcFormulas();
  book.SetIOState(iosIdle);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ("stored answer", sheet->ReadAsTextAt(0, 0));
  EXPECT_EQ("", sheet->ReadAsTextAt(1, 0));
  EXPECT_EQ("Deferred", sheet->ReadAsTextAt(2, 0));
  // The answers belong to the requests: whole recalculations and edits keep them, deferred or not.
  ai.DeferFormulaCalculation = true;
  book.CalcFormulas();
  EXPECT_EQ("stored answer", sheet->ReadAsTextAt(0, 0));
  EXPECT_EQ("", sheet->ReadAsTextAt(1, 0));
  ai.DeferFormulaCalculation = false;
  sheet->DeleteRow(0);
  book.CalcFormulas();
  Wait();
  EXPECT_EQ("", sheet->ReadAsTextAt(0, 0));
  EXPECT_EQ(std::vector<std::string>{"Prompt: s"}, Instructions());
}

TEST_F(AIFunctions, FailedRequestsAreRetriedUpToTheirLimit) {
  struct TCase {
    const char* Formula;
    int32_t MaxRetries;
    int FailingCalls;  // the calls before a success; 99: never succeeds
    std::string Error;
    size_t Calls;
    std::vector<int32_t> Sleeps;
    std::string Cell;
  };
  // Each its own prompt: an answer, an error too, is kept for its request.
  const TCase cases[] = {
      {"PERPLEXITY0(\"a\")", 3, 99, "RATE LIMIT hit", 3, {5000, 5000}, "#APIERR: RATE LIMIT hit"},
      {"ASK_LOCAL0(\"a\")", 3, 99, "rate limit", 3, {5000, 5000}, "#APIERR: rate limit"},
      {"ASK_REMOTE1(\"a\",\"b\")", 3, 99, "rate limit", 1, {}, "#APIERR: rate limit"},
      {"ASK_LOCAL0(\"b\")", 0, 99, "down", 1, {}, "#APIERR: down"},
      {"PERPLEXITY0(\"c\")", 2, 1, "API Error: timed out", 2, {}, "answer to Prompt: c"},
      {"PERPLEXITY0(\"d\")", 1, 1, "API Error: timed out", 1, {}, "#APIERR: API Error: timed out"},
  };
  for (const TCase& c : cases) {
    ai.PerplexitySettings.MaxRetries = ai.AskLocalSettings.MaxRetries = c.MaxRetries;
    calls.clear();
    sleeps.clear();
    reply = [&c, this](const testing::TAICall& ACall) -> TPerplexityResponse {
      if (static_cast<int>(calls.size()) <= c.FailingCalls) return {"#APIERR: " + c.Error, c.Error};
      return {"answer to " + ACall.Instruction, ""};
    };
    EXPECT_EQ(c.Cell, Calc(0, 0, c.Formula)) << c.Formula;
    EXPECT_EQ(c.Calls, calls.size()) << c.Formula;
    EXPECT_EQ(c.Sleeps, sleeps) << c.Formula;
  }
}

TEST_F(AIFunctions, AFailureInsideOneCellLeavesTheOthersCalculated) {
  reply = [](const testing::TAICall& ACall) -> TPerplexityResponse {
    if (ACall.Instruction == "Prompt: boom") throw std::runtime_error("connection reset");
    return {"fine", ""};
  };
  sheet->WriteFormulaAt(0, 0, "PERPLEXITY0(\"boom\")");
  sheet->WriteFormulaAt(1, 0, "PERPLEXITY1(\"RANGE:A1:B99999999999\",\"x\")");
  sheet->WriteFormulaAt(2, 0, "PERPLEXITY0(\"ok\")");
  book.CalcFormulas();
  Wait();
  EXPECT_EQ("#APIERR: connection reset", sheet->ReadAsTextAt(0, 0));
  EXPECT_EQ("#APIERR: \"99999999999\" is an invalid integer", sheet->ReadAsTextAt(1, 0));
  EXPECT_EQ("fine", sheet->ReadAsTextAt(2, 0));
}

}  // namespace
}  // namespace celvane
