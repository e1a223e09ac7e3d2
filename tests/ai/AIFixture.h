#pragma once
// A workbook whose AI functions ask a recording fake instead of a server.
#include <gtest/gtest.h>

#include <functional>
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
    ai.SetBackendCall(
        [this](TAIBackend ABackend, const std::string& AInput, const std::string& AInstruction) {
          calls.push_back({ABackend, AInput, AInstruction});
          return reply(calls.back());
        });
    ai.SetSleep([this](int32_t AMilliseconds) { sleeps.push_back(AMilliseconds); });
    ai.DeferFormulaCalculation = false;
    ai.RegisterCustomFunctions();
    sheet = book.AddWorksheet("Sheet1");
  }

  // Writes the formula without a recalculation and calculates the workbook once.
  std::string Calc(uint32_t ARow, uint32_t ACol, const std::string& AFormula) {
    sheet->WriteFormulaAt(ARow, ACol, AFormula);
    book.CalcFormulas();
    return sheet->ReadAsTextAt(ARow, ACol);
  }

  // Declared first, so the registry with the AI functions goes last.
  TsBuiltInExpressionManagerScope registry;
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
