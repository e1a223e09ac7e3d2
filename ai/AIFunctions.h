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
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "ai/AIHttp.h"
#include "ai/AIRequestPool.h"
#include "ai/AIResponse.h"
#include "ai/AISettings.h"
#include "formula/dozExprResults.h"
#include "runtime/CounterScope.h"

namespace celvane {

struct TsFormula;

enum TAIBackend : uint8_t { aibPerplexity, aibAskLocal, aibAskRemote };

// What a cell shows whose request is not asked (deferred, cancelled, or waiting for the answers it reads).
inline constexpr const char* DeferredAnswer = "Deferred";
// What a cell shows while its first request is being asked.
inline constexpr const char* AskingAnswer = "Asking...";
// Whether AText is one of the two texts above, which are no answer.
bool IsAIPlaceholder(std::string_view AText);
inline constexpr int32_t RateLimitPauseMS = 5000;

// Everything one request needs, as values: a worker thread reads nothing else.
struct TAIBackendRow;

// The settings of one back-end, in the order of TAIBackend.
using TAIBackendSettings = std::variant<TPerplexitySettings, TAskLocalSettings, TAskRemoteSettings>;

struct TAIRequest {
  // The back-end's row of the table (ai/AIFunctions.cpp): how it reads the settings below, its
  // limits, retries, input length, key and call.
  const TAIBackendRow* Backend = nullptr;
  std::string Input;
  std::string Instruction;
  // Its own back-end's settings alone.
  TAIBackendSettings Settings;
};

// How far the requests of the current run have come; both 0 when none is outstanding.
struct TAIProgress {
  int32_t Answered = 0;
  int32_t Total = 0;
  bool operator==(const TAIProgress&) const = default;
};

// How a run of requests ended, once none was outstanding any more.
struct TAIRunEnd {
  int32_t Answered = 0;
  // Requests abandoned by CancelRequests, queued or on their way.
  int32_t Cancelled = 0;
  bool operator==(const TAIRunEnd&) const = default;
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
  // The time a back-end is held by when a server asks to wait (Retry-After); the steady clock until
  // set. The sleeper does not move it: a test that gives one moves it itself.
  void SetClock(TAIRequestPool::TClock AClock) { FPool.SetClock(std::move(AClock)); }

  // Adds the twenty functions to the process-wide function registry (once per
  // object). The registrations call back into this object, which must
  // therefore outlive every calculation.
  void RegisterCustomFunctions();

  // The callback of the functions with ANumInputs inputs that ask ABackend. A
  // wrong argument count, or an argument left out, gives #N/A and a line
  // "Invalid argument count for function AName" in the workbook's error log.
  // A request is queued, never waited for: until DeliverAnswers writes its
  // answer the cell shows the answer it had, else "Asking...".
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
  // them, wherever their formulas moved meanwhile, and recalculates what
  // depends on them; cells of another workbook are left. Nothing is asked
  // again for it: an answer is the result of the request that was sent, and
  // what reads it takes it without sending (but for formulas that waited for
  // it with the permission to send).
  void DeliverAnswers(TsWorkbook* ABook);
  // DeliverAnswers until nothing is outstanding; false when ATimeoutMS passed first.
  bool WaitForAnswers(TsWorkbook* ABook, int32_t ATimeoutMS = 60000);
  // Abandons every request not sent yet (queued, or waiting to be sent
  // again); an answer already on its way is delivered when it arrives, and
  // answers that arrived are kept. The cells of ABook whose requests were
  // abandoned show the answer they had, else "Deferred"; nothing more is
  // sent for them until a recalculation command asks. Returns how many
  // requests were abandoned.
  int32_t CancelRequests(TsWorkbook* ABook = nullptr);
  // Ends every request at once, those on their way too (their answers are
  // not waited for); the cells of ABook show the answer they had, else
  // "Deferred", and only a recalculation command asks again. Returns how many
  // requests were ended.
  int32_t EndRequests(TsWorkbook* ABook = nullptr);
  // Ends the requests (EndRequests), and forgets the cells of ABook (a workbook that is closed).
  void ForgetWorkbook(const TsWorkbook* ABook);
  bool RequestsOutstanding() const { return !FJobs.empty(); }
  // The requests abandoned in the run count in neither.
  TAIProgress Progress() const { return {FRunAnswered, FRunTotal - FRunCancelled}; }
  // One sentence for each back-end halted in this run by time-outs in a row (it is sent nothing more
  // until the run ends); empty when none was. The callbacks of WhenAnswered still see it.
  std::string HaltedNote() const;
  // Runs ACallback once nothing is outstanding (at once when nothing is).
  void WhenAnswered(std::function<void(const TAIRunEnd& AEnd)> ACallback);
  // The network requests queued so far (identical requests count once).
  int64_t RequestsSent() const { return FRequestsSent; }

  // While it lives, the formulas of ABook whose cells show "Asking..." or
  // "Deferred" (or what is made of them) hold what a file is to keep
  // instead: each such call gives the answer its cell had before, else an
  // empty text, and what reads them follows. Its end puts back what they
  // showed. Nothing is sent, and the window hears of neither change. A save
  // of the workbook, or of a copy of its sheets, goes inside it.
  class TSaveScope {
   public:
    TSaveScope(TAIFunctions& AAI, TsWorkbook* ABook);
    ~TSaveScope();
    TSaveScope(const TSaveScope&) = delete;
    TSaveScope& operator=(const TSaveScope&) = delete;

   private:
    TAIFunctions& FAI;
    TsWorkbook* FBook;
    std::vector<uint32_t> FIds;
  };

  // While it lives, the AI formulas that are calculated ask again even when
  // their request has an answer (the recalculation commands).
  class TAskAgainScope {
   public:
    explicit TAskAgainScope(TAIFunctions& AAI) : FRound(AAI.FAskAgainRound, ++AAI.FRound) {}

   private:
    TValueScope<uint64_t> FRound;
  };

 private:
  // One request by its key, kept for the run of the program: its answer once it has one,
  // and while it is being asked, its job and the calls that wait for it.
  struct TRequestState {
    std::optional<std::string> Answer;
    // The ask-again rounds it was asked in and its answer was asked in (0: none).
    uint64_t AskRound = 0;
    uint64_t AnswerRound = 0;
    // The pool's job while it is being asked, else 0.
    uint64_t Job = 0;
    // Asking it was abandoned: only a recalculation command asks again.
    bool Cancelled = false;
    // Formula id and call number of each call that waits for the job.
    std::vector<std::pair<uint32_t, int32_t>> Askers;
  };
  // One call of an AI function in a formula.
  struct TCall {
    // The request its inputs made last; nullptr before the first.
    TRequestState* Current = nullptr;
    // The request whose answer the cell shows; nullptr while it has none.
    TRequestState* Shown = nullptr;
    // The job it is one of the askers of.
    uint64_t Job = 0;
  };
  // A formula that calls AI functions, by its id: where it was seen last, and its calls in order.
  struct TAskingFormula {
    TsWorkbook* Book = nullptr;
    TsWorksheet* Sheet = nullptr;
    uint32_t Row = 0;
    uint32_t Col = 0;
    std::vector<TCall> Calls;
  };

  // One call of an AI function as it is evaluated: where it stands, and what it is known by.
  struct TCallSite {
    TsWorkbook* Book = nullptr;
    TsWorksheet* Sheet = nullptr;
    TsExpressionParser* Parser = nullptr;
    // Its formula's id and its number there; 0 and nullptr outside a formula.
    uint32_t Id = 0;
    int32_t Index = 0;
    TCall* Call = nullptr;
    // An earlier call of the same formula waits for its answer.
    bool EarlierWaits = false;
  };
  // How a call is answered once its request is built.
  enum TAnswerWay : uint8_t { awFromFile, awWaiting, awDelivering, awQueueing };

  // The steps of Evaluate: the call noted among its formula's calls, its request built, the way
  // it is answered, and each way's answer.
  TCallSite NoteCall(TsExpressionResult& AResult, const TsExprParameterArray& AArgs);
  TAIRequest BuildRequest(TAIBackend ABackend, int32_t ANumInputs, const TsExprParameterArray& AArgs) const;
  TAnswerWay WayOf(const TCallSite& ASite) const;
  // While a file is read: what it holds for the cell.
  std::string AnswerFromFile(TCallSite& ASite, const std::string& AKey);
  // The formula reads an answer not there yet: it keeps what it shows.
  std::string AnswerWaiting(const TCallSite& ASite);
  // While answers are written: a request that has one, or is being asked.
  std::string AnswerWhileDelivering(TCallSite& ASite, const std::string& AKey);
  // Otherwise: the request's answer, queued first when it has none and may be sent.
  std::string AnswerQueued(TCallSite& ASite, const TAIRequest& ARequest, const std::string& AKey);
  // What the call shows once it is one of ARequest's askers (nullptr: it stays as it is).
  std::string ShowFor(TCallSite& ASite, TRequestState* ARequest);
  // Sending is allowed: not deferred, or a recalculation command, or a formula that waited asks.
  bool MaySend() const;

  void Queue(TRequestState& ARequest, const TAIRequest& ASend);
  static void Join(TCall* ACall, TRequestState& ARequest, uint32_t AFormulaId, int32_t AIndex);
  // The text a call shows, from what it asked and what arrived.
  static std::string Shown(const TCall& ACall);
  // What a file keeps for a call: what it shows, but for a placeholder the answer it had, else nothing.
  static std::string Kept(const TCall& ACall);
  // The request is abandoned: its askers show what they had.
  void Abandon(TRequestState& ARequest, std::vector<uint32_t>& AChanged);
  // Whether the formula's cell shows no answer yet, or will show another: one of its calls is
  // being asked, waits to ask, or has no answer.
  bool Waiting(uint32_t AFormulaId) const;
  // Whether the formula being evaluated reads, directly or through other
  // formulas, an AI formula that waits for its answer.
  bool ReadsUnanswered(TsWorksheet* ASheet, uint32_t AFormulaId, TsExpressionParser* AParser) const;
  // Takes the answers that arrived into their requests and their calls; the formulas whose cells
  // now show something else.
  std::vector<uint32_t> TakeArrivals();
  // The formulas of ABook by their ids, where they are now (found anew when they moved); the ones
  // gone are forgotten.
  std::vector<std::pair<TsWorksheet*, TsFormula*>> Locate(TsWorkbook* ABook, std::vector<uint32_t> AIds);
  // Writes what the formulas' calls show into their cells, then recalculates what reads them;
  // nothing is sent meanwhile.
  void WriteShown(TsWorkbook* ABook, const std::vector<uint32_t>& AIds);
  // The formulas of ABook that waited for answers ask now, each with the permission it waited with.
  void ReleaseWaiting(TsWorkbook* ABook);
  // ACalculate for each formula, then what reads them; nothing is sent but by ACalculate.
  void Recalculate(TsWorkbook* ABook, const std::vector<std::pair<TsWorksheet*, TsFormula*>>& AFormulas,
                   const std::function<void(TsWorksheet&, TsFormula&)>& ACalculate);
  void EndRunIfDone();

  std::shared_ptr<THttpClient> FHttp;
  TBackendCall FBackendCall;
  TSleep FSleep;
  bool FRegistered = false;
  // Keyed by the request: identical requests share one answer.
  std::map<std::string, TRequestState> FRequests;
  std::map<uint64_t, TRequestState*> FJobs;
  std::unordered_map<uint32_t, TAskingFormula> FAsking;
  // Formulas that wait for the answers they read, with the ask-again round they may send in.
  std::map<uint32_t, uint64_t> FWaiting;
  std::vector<std::function<void(const TAIRunEnd&)>> FWhenAnswered;
  const void* FOwner = nullptr;
  std::function<void()> FOnProgress;
  uint64_t FRound = 0;
  uint64_t FAskAgainRound = 0;
  // Set while a formula that waited for another's answer is calculated again.
  bool FSendAnyway = false;
  // Set while answers are written and what reads them is recalculated: nothing is sent.
  bool FDelivering = false;
  // Set while the cells take what a save is to write (TSaveScope).
  bool FSaving = false;
  // The formula whose cell is being given what its calls show.
  uint32_t FWriting = 0;
  int32_t FRunAnswered = 0;
  int32_t FRunTotal = 0;
  int32_t FRunCancelled = 0;
  int64_t FRequestsSent = 0;
  // Last: its workers are joined before anything they might touch goes.
  TAIRequestPool FPool;
};

// The retry loop of one request on a worker: the back-end up to its
// MaxRetries; a Retry-After holds every request of the back-end for that
// long, a rate limit without one pauses this request 5000 ms, other errors
// are tried again at once; ends early when cancelled, and sends nothing more
// once stopped.
TPerplexityResponse RunAIRequest(const TAIRequest& ARequest, THttpClient& AClient,
                                 const TAIFunctions::TBackendCall& ACall, const TAIFunctions::TSleep& ASleep,
                                 const TAIRequestPool::TControl& AControl);
// The text that identifies a request: back-end, URL, model, its other
// settings, and the input and instruction as they would be sent.
std::string AIRequestKey(const TAIRequest& ARequest);
// The error of a request that was not sent because its back-end timed out
// TAIRequestPool::TimeoutsToHalt times in a row in this recalculation.
std::string HaltedBackendText(TAIBackend ABackend);

}  // namespace celvane
