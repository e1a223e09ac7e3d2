#include "ai/AIFunctions.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "ai/AIBackends.h"
#include "ai/AIInput.h"
#include "formula/dozExprParser.h"
#include "formula/dozFuncRegistry.h"
#include "formula/exprstrings.h"
#include "model/roDadovedirad.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

struct TAIFunctionDef {
  const char* Name;
  TAIBackend Backend;
  int32_t Inputs;
};

// Registration order.
constexpr TAIFunctionDef AIFunctionTable[] = {
    {"PERPLEXITY0", aibPerplexity, 0},     {"ASK_LOCAL0", aibAskLocal, 0},
    {"ASK_REMOTE0", aibAskRemote, 0},      {"PERPLEXITY1", aibPerplexity, 1},
    {"ASK_LOCAL1", aibAskLocal, 1},        {"ASK_REMOTE1", aibAskRemote, 1},
    {"PERPLEXITY2", aibPerplexity, 2},     {"ASK_LOCAL2", aibAskLocal, 2},
    {"ASK_REMOTE2", aibAskRemote, 2},      {"PERPLEXITY3", aibPerplexity, 3},
    {"ASK_LOCAL3", aibAskLocal, 3},        {"ASK_REMOTE3", aibAskRemote, 3},
    {"ASK_PERPLEXITY0", aibPerplexity, 0}, {"ASK_PERPLEXITY1", aibPerplexity, 1},
    {"ASK_PERPLEXITY2", aibPerplexity, 2}, {"ASK_PERPLEXITY3", aibPerplexity, 3},
    {"PERPLEXITY", aibPerplexity, 0},      {"ASK_PERPLEXITY", aibPerplexity, 0},
    {"ASK_LOCAL", aibAskLocal, 0},         {"ASK_REMOTE", aibAskRemote, 0},
};

}  // namespace

TAIFunctions::TAIFunctions()
    : FHttp(std::make_unique<TCurlHttpClient>()), FSleep([](int32_t AMilliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(AMilliseconds));
      }) {}

TAIFunctions::~TAIFunctions() = default;

void TAIFunctions::RegisterCustomFunctions() {
  if (FRegistered) return;
  FRegistered = true;
  for (const TAIFunctionDef& def : AIFunctionTable) {
    const TAIBackend backend = def.Backend;
    const int32_t inputs = def.Inputs;
    const char* name = def.Name;
    // Any number of arguments parses, so that a wrong count is the function's #N/A, not a parser
    // message about commas or brackets.
    RegisterFunction(
        def.Name, 'S', "S+", -1,
        [this, backend, inputs, name](TsExpressionResult& AResult, const TsExprParameterArray& AArgs) {
          Evaluate(backend, inputs, AResult, AArgs, name);
        });
  }
}

TAIFunctions::TLimits TAIFunctions::Limits(TAIBackend ABackend) const {
  switch (ABackend) {
    case aibPerplexity:
      return {PerplexitySettings.MaxRetries, PerplexitySettings.MaxInputLen};
    case aibAskLocal:
      return {AskLocalSettings.MaxRetries, AskLocalSettings.MaxInputLen};
    case aibAskRemote:
      break;
  }
  // The remote server has no settings: one attempt, the default length.
  return {1, DefaultMaxInputLen};
}

TPerplexityResponse TAIFunctions::CallBackend(TAIBackend ABackend, const std::string& AInput,
                                              const std::string& AInstruction) {
  switch (ABackend) {
    case aibPerplexity:
      return CallPerplexityAI(*FHttp, PerplexitySettings, AInput, AInstruction);
    case aibAskLocal:
      return CallAskLocalAI(*FHttp, AskLocalSettings, AInput, AInstruction);
    case aibAskRemote:
      break;
  }
  return CallAskRemoteAI(*FHttp, AskRemoteSettings, AInput, AInstruction);
}

TPerplexityResponse TAIFunctions::AskWithRetries(TAIBackend ABackend, const std::string& AInput,
                                                 const std::string& AInstruction) {
  const int32_t max = Limits(ABackend).MaxRetries;
  TPerplexityResponse response;
  for (int32_t attempt = 1;; ++attempt) {
    try {
      response = FBackendCall ? FBackendCall(ABackend, AInput, AInstruction)
                              : CallBackend(ABackend, AInput, AInstruction);
    } catch (const std::exception& e) {
      // Nothing a back-end raises may end the recalculation of the other cells.
      response = {std::string(APIErrorPrefix) + e.what(), e.what()};
    }
    if (response.Error.empty() || attempt >= max) break;
    if (LowerCase(response.Error).find("rate limit") != std::string::npos) FSleep(RateLimitPauseMS);
  }
  return response;
}

bool TAIFunctions::KeptAnswer(const TsExpressionResult& AResult, bool AReading, std::string& AAnswer) {
  const TsExpressionParser* parser = AResult.Parser;
  TsWorksheet* sheet = parser ? parser->Worksheet() : nullptr;
  if (!sheet || parser->Row() < 0 || parser->Col() < 0) return false;
  const auto row = static_cast<uint32_t>(parser->Row()), col = static_cast<uint32_t>(parser->Col());
  const TCell* cell = sheet->FindCell(row, col);
  const TsFormula* formula = sheet->Formulas().FindFormula(row, col);
  if (!cell || !formula || cell->ContentType != cctUTF8String) return false;
  std::string shown = cell->UTF8StringValue.Str();
  if (shown.empty() || shown == DeferredAnswer) return false;
  const TCellKey key{sheet, row, col};
  if (AReading) {
    // What the file stored is taken as this formula's answer.
    FKeptAnswers[key] = {formula->Text(), shown};
  } else {
    // Anything else the cell holds (what was there before the formula was
    // typed, the answer of another formula) is no answer of this one.
    const auto it = FKeptAnswers.find(key);
    if (it == FKeptAnswers.end() || it->second.FormulaText != formula->Text() || it->second.Answer != shown)
      return false;
  }
  AAnswer = std::move(shown);
  return true;
}

void TAIFunctions::RememberAnswer(const TsExpressionResult& AResult, const std::string& AAnswer) {
  const TsExpressionParser* parser = AResult.Parser;
  TsWorksheet* sheet = parser ? parser->Worksheet() : nullptr;
  if (!sheet || parser->Row() < 0 || parser->Col() < 0) return;
  const auto row = static_cast<uint32_t>(parser->Row()), col = static_cast<uint32_t>(parser->Col());
  const TsFormula* formula = sheet->Formulas().FindFormula(row, col);
  if (formula) FKeptAnswers[{sheet, row, col}] = {formula->Text(), AAnswer};
}

void TAIFunctions::Evaluate(TAIBackend ABackend, int32_t ANumInputs, TsExpressionResult& AResult,
                            const TsExprParameterArray& AArgs, std::string_view AName) {
  // An argument left out (=ASK_LOCAL0(), =PERPLEXITY1(A1,)) counts as missing, not as an empty text.
  const bool missing = std::any_of(AArgs.begin(), AArgs.end(), [](const TsExpressionResult& AArg) {
    return AArg.ResultType == rtMissingArg;
  });
  if (missing || AArgs.size() != static_cast<size_t>(ANumInputs) + 1) {
    if (TsWorkbook* book =
            AResult.Parser && AResult.Parser->Worksheet() ? AResult.Parser->Worksheet()->Workbook() : nullptr)
      book->AddErrorMsgFmt(rsInvalidArgumentCount, std::string(AName));
    AResult = ErrorResult(errArgError);
    return;
  }
  const TsWorkbook* book =
      AResult.Parser && AResult.Parser->Worksheet() ? AResult.Parser->Worksheet()->Workbook() : nullptr;
  // Opening a file never sends requests, whatever the deferral setting says.
  const bool reading = book && book->IOState() == iosReading;
  if (DeferFormulaCalculation || reading) {
    std::string kept;
    AResult = StringResult(KeptAnswer(AResult, reading, kept) ? kept : std::string(DeferredAnswer));
    return;
  }
  TPerplexityResponse response;
  std::string input, instruction;
  try {
    const size_t limit = static_cast<size_t>(std::max(Limits(ABackend).MaxInputLen, 0));
    if (ANumInputs == 0) {
      instruction = "Prompt: " + ArgToString(AArgs[0]);
    } else {
      if (ANumInputs == 1) {
        input = "Input: " + GetInput(AArgs[0], limit);
      } else {
        for (int32_t k = 0; k < ANumInputs; ++k) {
          if (k > 0) input += "; ";
          input += "Input" + std::to_string(k + 1) + ": " + GetInput(AArgs[static_cast<size_t>(k)], limit);
        }
      }
      instruction = "Instruction: " + ArgToString(AArgs.back());
    }
    response = AskWithRetries(ABackend, input, instruction);
  } catch (const std::exception& e) {
    response.Error = e.what();
  }
  const std::string answer = response.Error.empty() ? response.Content : APIErrorPrefix + response.Error;
  RememberAnswer(AResult, answer);
  AResult = StringResult(answer);
}

}  // namespace celvane
