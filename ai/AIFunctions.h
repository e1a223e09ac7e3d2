#pragma once
// The twenty AI worksheet functions (PERPLEXITY0..3, ASK_PERPLEXITY0..3,
// ASK_LOCAL0..3, ASK_REMOTE0..3 and the one-argument PERPLEXITY,
// ASK_PERPLEXITY, ASK_LOCAL, ASK_REMOTE): the settings they read, the
// deferral flag, the retry loop and the registration with the formula engine.
// The function with digit N takes N inputs and one instruction.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "ai/AIHttp.h"
#include "ai/AIResponse.h"
#include "ai/AISettings.h"
#include "formula/dozExprResults.h"

namespace celvane {

enum TAIBackend : uint8_t { aibPerplexity, aibAskLocal, aibAskRemote };

inline constexpr const char* DeferredAnswer = "Deferred";
inline constexpr int32_t RateLimitPauseMS = 5000;

class TAIFunctions {
 public:
  // One exchange with a back-end: the labelled input text and instruction in,
  // the answer or the error out.
  using TBackendCall = std::function<TPerplexityResponse(TAIBackend ABackend, const std::string& AInput,
                                                         const std::string& AInstruction)>;
  using TSleep = std::function<void(int32_t AMilliseconds)>;

  // Talks to the back-ends over HTTP and sleeps for real until told otherwise.
  TAIFunctions();
  ~TAIFunctions();
  TAIFunctions(const TAIFunctions&) = delete;
  TAIFunctions& operator=(const TAIFunctions&) = delete;

  TPerplexitySettings PerplexitySettings;
  TAskLocalSettings AskLocalSettings;
  TAskRemoteSettings AskRemoteSettings;
  // While set, and while a workbook is being read, the functions send nothing:
  // a cell keeps the answer it holds, one without an answer shows "Deferred".
  bool DeferFormulaCalculation = true;

  void SetBackendCall(TBackendCall ACall) { FBackendCall = std::move(ACall); }
  void SetHttpClient(std::unique_ptr<THttpClient> AClient) { FHttp = std::move(AClient); }
  void SetSleep(TSleep ASleep) { FSleep = std::move(ASleep); }

  // Adds the twenty functions to the process-wide function registry (once per
  // object). The registrations call back into this object, which must
  // therefore outlive every calculation.
  void RegisterCustomFunctions();

  // The callback of the functions with ANumInputs inputs that ask ABackend. A
  // wrong argument count, or an argument left out, gives #N/A and a line
  // "Invalid argument count for function AName" in the workbook's error log.
  void Evaluate(TAIBackend ABackend, int32_t ANumInputs, TsExpressionResult& AResult,
                const TsExprParameterArray& AArgs, std::string_view AName = {});
  // One back-end exchange through the HTTP client with the current settings.
  TPerplexityResponse CallBackend(TAIBackend ABackend, const std::string& AInput,
                                  const std::string& AInstruction);

 private:
  struct TKeptAnswer {
    std::string FormulaText;
    std::string Answer;
  };
  using TCellKey = std::tuple<const TsWorksheet*, uint32_t, uint32_t>;

  struct TLimits {
    int32_t MaxRetries;
    int32_t MaxInputLen;
  };
  TLimits Limits(TAIBackend ABackend) const;
  TPerplexityResponse AskWithRetries(TAIBackend ABackend, const std::string& AInput,
                                     const std::string& AInstruction);
  // The answer the formula's cell shows, when it came from this formula: it
  // was read with the workbook or written by an earlier request.
  bool KeptAnswer(const TsExpressionResult& AResult, bool AReading, std::string& AAnswer);
  void RememberAnswer(const TsExpressionResult& AResult, const std::string& AAnswer);

  std::unique_ptr<THttpClient> FHttp;
  TBackendCall FBackendCall;
  TSleep FSleep;
  bool FRegistered = false;
  std::map<TCellKey, TKeptAnswer> FKeptAnswers;
};

}  // namespace celvane
