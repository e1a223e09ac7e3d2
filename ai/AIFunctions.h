#pragma once
// The twenty AI worksheet functions (PERPLEXITY0..3, ASK_PERPLEXITY0..3,
// ASK_LOCAL0..3, ASK_REMOTE0..3 and the one-argument PERPLEXITY,
// ASK_PERPLEXITY, ASK_LOCAL, ASK_REMOTE): the settings they read, the
// deferral flag, the answers kept per request, the queue of requests and the
// registration with the formula engine.
// The function with digit N takes N inputs and one instruction.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ai/AIHttp.h"
#include "ai/AIRequestPool.h"
#include "ai/AIResponse.h"
#include "ai/AISettings.h"
#include "formula/dozExprResults.h"

namespace celvane {

struct TsFormula;

enum TAIBackend : uint8_t { aibPerplexity, aibAskLocal, aibAskRemote };

inline constexpr const char* DeferredAnswer = "Deferred";
inline constexpr int32_t RateLimitPauseMS = 5000;

// Everything one request needs, as values: a worker thread reads nothing else.
struct TAIRequest {
  TAIBackend Backend = aibPerplexity;
  std::string Input;
  std::string Instruction;
  // The back-end's own settings are read; the others stay at their defaults.
  TPerplexitySettings Perplexity;
  TAskLocalSettings AskLocal;
  TAskRemoteSettings AskRemote;
};

// How far the requests of the current run have come; both 0 when none is outstanding.
struct TAIProgress {
  int32_t Answered = 0;
  int32_t Total = 0;
  bool operator==(const TAIProgress&) const = default;
};

class TAIFunctions {
 public:
  // One exchange with a back-end: the labelled input text and instruction in,
  // the answer or the error out. Runs on a worker thread.
  using TBackendCall = std::function<TPerplexityResponse(TAIBackend ABackend, const std::string& AInput,
                                                         const std::string& AInstruction)>;
  using TSleep = std::function<void(int32_t AMilliseconds)>;

  // Talks to the back-ends over HTTP and pauses for real until told otherwise.
  TAIFunctions();
  ~TAIFunctions();
  TAIFunctions(const TAIFunctions&) = delete;
  TAIFunctions& operator=(const TAIFunctions&) = delete;

  TPerplexitySettings PerplexitySettings;
  TAskLocalSettings AskLocalSettings;
  TAskRemoteSettings AskRemoteSettings;
  // While set, and while a workbook is being read, the functions send nothing:
  // a cell whose request has an answer shows it, any other shows "Deferred".
  bool DeferFormulaCalculation = true;

  // The injections are copied into each request when it is queued; set them
  // while nothing is outstanding.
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
  // A request is queued, never waited for: the cell shows "Deferred" until
  // DeliverAnswers writes the answer.
  void Evaluate(TAIBackend ABackend, int32_t ANumInputs, TsExpressionResult& AResult,
                const TsExprParameterArray& AArgs, std::string_view AName = {});
  // Whether a formula's text may call one of the twenty functions (a text that merely mentions a
  // name says yes): a load that keeps the file's values calculates those all the same, so that
  // their stored answers become their requests' answers as in a read that calculates.
  static bool MayCallAIFunction(const TsFormula& AFormula);
  // The request a formula with these texts sends with the current settings.
  TAIRequest MakeRequest(TAIBackend ABackend, std::string AInput, std::string AInstruction) const;

  // ---- answers arriving (the owner's thread, which holds the workbook)
  // The owner is told through these: AOnAnswersReady on a worker whenever an
  // answer is ready (the owner then calls DeliverAnswers on its own thread),
  // AOnProgress on the owner's thread after requests were queued, answered or
  // cancelled. Replaces the callbacks of an earlier owner.
  void Connect(const void* AOwner, std::function<void()> AOnAnswersReady, std::function<void()> AOnProgress);
  // When AOwner is connected: cancels the outstanding requests and, once it
  // returns, runs none of its callbacks again. Another owner stays connected.
  void Disconnect(const void* AOwner);
  // Writes the answers that arrived into the cells of ABook that asked for
  // them and recalculates what depends on them; cells of another workbook are left.
  void DeliverAnswers(TsWorkbook* ABook);
  // DeliverAnswers until nothing is outstanding; false when ATimeoutMS passed first.
  bool WaitForAnswers(TsWorkbook* ABook, int32_t ATimeoutMS = 60000);
  // Abandons every outstanding request: their cells keep "Deferred", nothing
  // more is sent for them until a recalculation command asks.
  void CancelRequests();
  bool RequestsOutstanding() const { return !FAsked.empty(); }
  TAIProgress Progress() const { return {FRunAnswered, FRunTotal}; }
  // Runs ACallback once nothing is outstanding (at once when nothing is).
  void WhenAnswered(std::function<void()> ACallback);
  // The network requests queued so far (identical requests count once).
  int64_t RequestsSent() const { return FRequestsSent; }

  // While it lives, the AI formulas that are calculated ask again even when
  // their request has an answer (the recalculation commands).
  class TAskAgainScope {
   public:
    explicit TAskAgainScope(TAIFunctions& AAI) : FAI(AAI), FOuter(AAI.FAskAgainRound) {
      FAI.FAskAgainRound = ++FAI.FRound;
    }
    ~TAskAgainScope() { FAI.FAskAgainRound = FOuter; }
    TAskAgainScope(const TAskAgainScope&) = delete;
    TAskAgainScope& operator=(const TAskAgainScope&) = delete;

   private:
    TAIFunctions& FAI;
    uint64_t FOuter;
  };

 private:
  // A cell by its position; the pointers are compared, and followed only
  // once the workbook has been checked to hold the sheet.
  struct TCellRef {
    TsWorkbook* Book = nullptr;
    TsWorksheet* Sheet = nullptr;
    uint32_t Row = 0;
    uint32_t Col = 0;
    auto operator<=>(const TCellRef&) const = default;
  };
  struct TKeptAnswer {
    std::string Answer;
    // The ask-again round it was asked in (0: none).
    uint64_t Round = 0;
  };
  struct TAsked {
    uint64_t Round = 0;
    std::vector<TCellRef> Cells;
  };
  struct TBlocked {
    TCellRef Cell;
    uint64_t Round = 0;
  };

  class TPermissionScope;
  uint64_t Queue(const std::string& AKey, const TAIRequest& ARequest);
  // Whether the formula being evaluated reads, directly or through other
  // formulas, an AI cell that has no answer yet.
  bool ReadsUnanswered(const TCellRef& ACell, TsExpressionParser* AParser);
  bool ShowsPlaceholder(const TCellRef& ACell) const;
  // Calculates the formula at ACell again; false when ABook no longer has it.
  bool Recalculate(TsWorkbook* ABook, const TCellRef& ACell);
  // Recalculate for each cell (with ARounds, each with the permission of its
  // round), then what reads them.
  void RecalculateCells(TsWorkbook* ABook, const std::vector<TCellRef>& ACells,
                        const std::vector<uint64_t>& ARounds);
  void EndRunIfDone();

  std::shared_ptr<THttpClient> FHttp;
  TBackendCall FBackendCall;
  TSleep FSleep;
  bool FRegistered = false;
  // Keyed by the request: identical requests share one answer.
  std::map<std::string, TKeptAnswer> FAnswers;
  std::map<std::string, TAsked> FAsked;
  std::map<uint64_t, std::string> FAskedIds;
  std::set<std::string> FCancelled;
  std::vector<TBlocked> FBlocked;
  std::set<TCellRef> FUnanswered;
  std::vector<std::function<void()>> FWhenAnswered;
  const void* FOwner = nullptr;
  std::function<void()> FOnProgress;
  uint64_t FRound = 0;
  uint64_t FAskAgainRound = 0;
  // Set while a cell that waited for another's answer is calculated again.
  bool FSendAnyway = false;
  int32_t FRunAnswered = 0;
  int32_t FRunTotal = 0;
  int64_t FRequestsSent = 0;
  // Last: its workers are joined before anything they might touch goes.
  TAIRequestPool FPool;
};

// The retry loop of one request on a worker: the back-end up to its
// MaxRetries, a pause of Retry-After (or 5000 ms for a rate limit) between
// attempts, none for other errors; ends early when cancelled.
TPerplexityResponse RunAIRequest(const TAIRequest& ARequest, THttpClient& AClient,
                                 const TAIFunctions::TBackendCall& ACall, const TAIFunctions::TSleep& ASleep,
                                 const TAIRequestPool::TControl& AControl);
// The text that identifies a request: back-end, URL, model, its other
// settings, and the input and instruction as they would be sent.
std::string AIRequestKey(const TAIRequest& ARequest);

}  // namespace celvane
