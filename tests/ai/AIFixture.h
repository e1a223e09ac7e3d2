#pragma once
// A workbook whose AI functions ask a recording fake instead of a server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ai/AIFunctions.h"
#include "formula/dozFuncRegistry.h"
#include "model/roDadovedirad.h"

namespace celvane::testing {

struct TAICall {
  TAIBackend Backend;
  std::string Input;
  std::string Instruction;
};

class AIFixture : public ::testing::Test {
 protected:
  AIFixture() {
    // The requests run on worker threads: one at a time through the fake.
    ai.SetBackendCall(
        [this](TAIBackend ABackend, const std::string& AInput, const std::string& AInstruction) {
          const std::lock_guard lock(mutex);
          calls.push_back({ABackend, AInput, AInstruction});
          called.notify_all();
          return reply(calls.back());
        });
    ai.SetSleep([this](int32_t AMilliseconds) {
      const std::lock_guard lock(mutex);
      sleeps.push_back(AMilliseconds);
    });
    ai.DeferFormulaCalculation = false;
    ai.RegisterCustomFunctions();
    sheet = book.AddWorksheet("Sheet1");
  }

  // Writes the formula without a recalculation, calculates the workbook once
  // and waits for the answers.
  std::string Calc(uint32_t ARow, uint32_t ACol, const std::string& AFormula) {
    sheet->WriteFormulaAt(ARow, ACol, AFormula);
    book.CalcFormulas();
    Wait();
    return sheet->ReadAsTextAt(ARow, ACol);
  }
  void Wait() { EXPECT_TRUE(ai.WaitForAnswers(&book, 20000)); }
  // Whether the back-end was called ACount times within ten seconds.
  bool CallsReach(size_t ACount) {
    std::unique_lock lock(mutex);
    return called.wait_for(lock, std::chrono::seconds(10), [&] { return calls.size() >= ACount; });
  }
  size_t CallCount() {
    const std::lock_guard lock(mutex);
    return calls.size();
  }
  // The instructions asked so far, sorted (requests run side by side).
  std::vector<std::string> Instructions() {
    const std::lock_guard lock(mutex);
    std::vector<std::string> asked;
    for (const TAICall& call : calls) asked.push_back(call.Instruction);
    std::sort(asked.begin(), asked.end());
    return asked;
  }

  // Declared first, so the registry with the AI functions goes last.
  TsBuiltInExpressionManagerScope registry;
  std::mutex mutex;
  std::condition_variable called;
  TAIFunctions ai;
  std::vector<TAICall> calls;
  std::vector<int32_t> sleeps;
  std::function<TPerplexityResponse(const TAICall&)> reply = [](const TAICall& ACall) {
    return TPerplexityResponse{"answer to " + ACall.Instruction, ""};
  };
  TsWorkbook book;
  TsWorksheet* sheet = nullptr;
};

}  // namespace celvane::testing
