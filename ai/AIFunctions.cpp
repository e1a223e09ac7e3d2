#include "ai/AIFunctions.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <set>

#include "ai/AIBackends.h"
#include "ai/AIInput.h"
#include "formula/dozEvalContext.h"
#include "formula/dozExprParser.h"
#include "formula/dozFuncRegistry.h"
#include "formula/exprstrings.h"
#include "model/dozAddress.h"
#include "model/roDadovedirad.h"
#include "model/strings/dozstrings_writers.h"
#include "runtime/CounterScope.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

struct TAIFunctionDef {
  const char* Name;
  TAIBackend Backend;
  int32_t Inputs;
  // An answer changes only when it arrives, and its arrival recalculates the cell.
  bool Volatile = false;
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

TAIFunctions::TAIFunctions() : FHttp(std::make_shared<TCurlHttpClient>()) {}

TAIFunctions::~TAIFunctions() {
  // The workers stop before the injections they copied go.
  FPool.SetOnFinished({});
  FPool.CancelAll();
}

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
        },
        def.Volatile);
  }
}

bool TAIFunctions::MayCallAIFunction(const TsFormula& AFormula) {
  const std::string text = UpperCase(AFormula.Text());
  // Every name of the table starts with one of these.
  return text.find("PERPLEXITY") != std::string::npos || text.find("ASK_") != std::string::npos;
}

namespace {

// A part of a request's key, with its length so that no two lists of parts run together.
void AddKeyPart(std::string& AKey, std::string_view AText) {
  AKey += '\n';
  AKey += std::to_string(AText.size());
  AKey += ':';
  AKey += AText;
}

}  // namespace

// One back-end: which settings a request of it takes, the limits and retries they give, how long
// an input may be, what makes two of its requests the same, and how one is sent.
struct TAIBackendRow {
  TAIBackend Id;
  // As the status bar and an error name it.
  const char* Name;
  void (*TakeSettings)(const TAIFunctions& AAI, TAIRequest& ARequest);
  const TAIRequestLimits& (*Limits)(const TAIRequest& ARequest);
  int32_t (*MaxRetries)(const TAIRequest& ARequest);
  int32_t (*MaxInputLen)(const TAIRequest& ARequest);
  // The settings that change the answer; the input and the instruction follow them in the key.
  void (*AddKey)(const TAIRequest& ARequest, std::string& AKey);
  TPerplexityResponse (*Call)(THttpClient& AClient, const TAIRequest& ARequest, const TCancelFlag& ACancel);
};

namespace {

template <typename TSettings>
const TSettings& SettingsOf(const TAIRequest& ARequest) {
  return std::get<TSettings>(ARequest.Settings);
}

// In the order of TAIBackend.
constexpr TAIBackendRow AIBackendTable[] = {
    {aibPerplexity, "the Perplexity service",
     [](const TAIFunctions& AAI, TAIRequest& ARequest) { ARequest.Settings = AAI.PerplexitySettings; },
     [](const TAIRequest& ARequest) -> const TAIRequestLimits& {
       return SettingsOf<TPerplexitySettings>(ARequest).Limits;
     },
     [](const TAIRequest& ARequest) { return SettingsOf<TPerplexitySettings>(ARequest).MaxRetries; },
     [](const TAIRequest& ARequest) { return SettingsOf<TPerplexitySettings>(ARequest).MaxInputLen; },
     [](const TAIRequest& ARequest, std::string& AKey) {
       const TPerplexitySettings& s = SettingsOf<TPerplexitySettings>(ARequest);
       AddKeyPart(AKey, s.APIURL);
       AddKeyPart(AKey, s.APIModel);
       AddKeyPart(AKey, SearchContextSizeName(s.SearchContextSize));
     },
     [](THttpClient& AClient, const TAIRequest& ARequest, const TCancelFlag& ACancel) {
       return CallPerplexityAI(AClient, SettingsOf<TPerplexitySettings>(ARequest), ARequest.Input,
                               ARequest.Instruction, ACancel);
     }},
    {aibAskLocal, "the local AI server",
     [](const TAIFunctions& AAI, TAIRequest& ARequest) { ARequest.Settings = AAI.AskLocalSettings; },
     [](const TAIRequest& ARequest) -> const TAIRequestLimits& {
       return SettingsOf<TAskLocalSettings>(ARequest).Limits;
     },
     [](const TAIRequest& ARequest) { return SettingsOf<TAskLocalSettings>(ARequest).MaxRetries; },
     [](const TAIRequest& ARequest) { return SettingsOf<TAskLocalSettings>(ARequest).MaxInputLen; },
     [](const TAIRequest& ARequest, std::string& AKey) {
       const TAskLocalSettings& s = SettingsOf<TAskLocalSettings>(ARequest);
       AddKeyPart(AKey, s.APIURL);
       AddKeyPart(AKey, s.APIModel);
       for (const std::string& tool : ParseToolIds(s.APITools)) AddKeyPart(AKey, tool);
     },
     [](THttpClient& AClient, const TAIRequest& ARequest, const TCancelFlag& ACancel) {
       return CallAskLocalAI(AClient, SettingsOf<TAskLocalSettings>(ARequest), ARequest.Input,
                             ARequest.Instruction, ACancel);
     }},
    // The remote server has a fixed model, one attempt and the default input length.
    {aibAskRemote, "the remote AI server",
     [](const TAIFunctions& AAI, TAIRequest& ARequest) { ARequest.Settings = AAI.AskRemoteSettings; },
     [](const TAIRequest& ARequest) -> const TAIRequestLimits& {
       return SettingsOf<TAskRemoteSettings>(ARequest).Limits;
     },
     [](const TAIRequest&) { return 1; }, [](const TAIRequest&) { return DefaultMaxInputLen; },
     [](const TAIRequest& ARequest, std::string& AKey) {
       AddKeyPart(AKey, SettingsOf<TAskRemoteSettings>(ARequest).APIURL);
       AddKeyPart(AKey, AskRemoteModel);
     },
     [](THttpClient& AClient, const TAIRequest& ARequest, const TCancelFlag& ACancel) {
       return CallAskRemoteAI(AClient, SettingsOf<TAskRemoteSettings>(ARequest), ARequest.Input,
                              ARequest.Instruction, ACancel);
     }},
};
static_assert(AIBackendTable[aibPerplexity].Id == aibPerplexity &&
              AIBackendTable[aibAskLocal].Id == aibAskLocal &&
              AIBackendTable[aibAskRemote].Id == aibAskRemote);

}  // namespace

TAIRequest TAIFunctions::MakeRequest(TAIBackend ABackend, std::string AInput,
                                     std::string AInstruction) const {
  TAIRequest request;
  request.Backend = &AIBackendTable[ABackend];
  request.Input = std::move(AInput);
  request.Instruction = std::move(AInstruction);
  request.Backend->TakeSettings(*this, request);
  return request;
}

namespace {

// A server may ask for a long wait; more than this is not waited for on its word.
constexpr int32_t MaxRetryAfterMS = 300000;

std::string AnswerText(const TPerplexityResponse& AResponse) {
  return AResponse.Error.empty() ? AResponse.Content : APIErrorPrefix + AResponse.Error;
}

// What an .xlsx or .xls cell holds: a longer answer is cut there, as those writers would cut it, before
// the window lays it out.
constexpr int64_t MaxAnswerChars = 32767;

bool CutToCellLimit(std::string& AText) {
  if (AText.size() <= size_t(MaxAnswerChars) || UTF8Length(AText) <= MaxAnswerChars) return false;
  AText.resize(UTF8CharToByteIndex(AText, MaxAnswerChars + 1));
  return true;
}

}  // namespace

TPerplexityResponse RunAIRequest(const TAIRequest& ARequest, THttpClient& AClient,
                                 const TAIFunctions::TBackendCall& ACall, const TAIFunctions::TSleep& ASleep,
                                 const TAIRequestPool::TControl& AControl) {
  const int32_t max = ARequest.Backend->MaxRetries(ARequest);
  TPerplexityResponse response;
  for (int32_t attempt = 1;; ++attempt) {
    // A wait a server asked for holds every request of its back-end; stopped meanwhile, nothing of
    // this request is on its way.
    if (!AControl.WaitForLane() || (attempt > 1 && AControl.Stopped())) {
      if (!AControl.Cancelled()) AControl.Abandon();
      break;
    }
    // A server that timed out several times in a row would only make each of the rest wait as long.
    if (AControl.LaneHalted()) {
      response.Error = HaltedBackendText(ARequest.Backend->Id);
      response.Content = APIErrorPrefix + response.Error;
      break;
    }
    try {
      response = ACall ? ACall(ARequest.Backend->Id, ARequest.Input, ARequest.Instruction)
                       : ARequest.Backend->Call(AClient, ARequest, AControl.Cancel());
    } catch (const std::exception& e) {
      // Nothing a back-end raises may end the other requests.
      response = {std::string(APIErrorPrefix) + e.what(), e.what()};
    }
    if (!AControl.Cancelled())
      AControl.NoteExchange(response.Error.find(HttpTimedOutText) != std::string::npos);
    if (!response.Error.empty() && response.RetryAfterMS >= 0)
      AControl.HoldLane(std::min(response.RetryAfterMS, MaxRetryAfterMS));
    if (response.Error.empty() || attempt >= max || AControl.Cancelled() || AControl.Stopped()) break;
    if (response.RetryAfterMS < 0 && LowerCase(response.Error).find("rate limit") != std::string::npos) {
      if (ASleep) {
        ASleep(RateLimitPauseMS);
      } else if (!AControl.Pause(RateLimitPauseMS)) {
        if (!AControl.Cancelled()) AControl.Abandon();
        break;
      }
    }
  }
  return response;
}

std::string HaltedBackendText(TAIBackend ABackend) {
  return std::string(AIBackendTable[ABackend].Name) + " timed out " +
         std::to_string(TAIRequestPool::TimeoutsToHalt) +
         " times in a row: nothing more is sent to it in this recalculation";
}

std::string AIRequestKey(const TAIRequest& ARequest) {
  const TAIBackendRow& backend = *ARequest.Backend;
  std::string key = std::to_string(static_cast<int>(backend.Id));
  backend.AddKey(ARequest, key);
  const int32_t length = backend.MaxInputLen(ARequest);
  AddKeyPart(key, CutToLength(ARequest.Input, length));
  AddKeyPart(key, CutToLength(ARequest.Instruction, length));
  return key;
}

bool IsAIPlaceholder(std::string_view AText) {
  return AText == DeferredAnswer || AText == AskingAnswer;
}

void TAIFunctions::Queue(TRequestState& ARequest, const TAIRequest& ASend) {
  // The worker gets copies: the request, the client (shared, stateless per exchange) and the injections.
  const uint64_t id = FPool.Submit(static_cast<uint8_t>(ASend.Backend->Id),
                                   ASend.Backend->Limits(ASend).MaxConcurrentRequests,
                                   [request = ASend, http = FHttp, call = FBackendCall,
                                    sleep = FSleep](const TAIRequestPool::TControl& AControl) {
                                     return RunAIRequest(request, *http, call, sleep, AControl);
                                   });
  ARequest.Job = id;
  ARequest.AskRound = FAskAgainRound ? FAskAgainRound : FRound;
  ARequest.Cancelled = false;
  FJobs[id] = &ARequest;
  ++FRunTotal;
  ++FRequestsSent;
}

void TAIFunctions::Join(TCall* ACall, TRequestState& ARequest, uint32_t AFormulaId, int32_t AIndex) {
  if (!ACall) return;
  ACall->Current = &ARequest;
  if (ARequest.Job != 0 && ACall->Job != ARequest.Job) {
    ARequest.Askers.emplace_back(AFormulaId, AIndex);
    ACall->Job = ARequest.Job;
  }
  if (ARequest.Job == 0 && ARequest.Answer) ACall->Shown = &ARequest;
}

std::string TAIFunctions::Kept(const TCall& ACall) {
  std::string shown = Shown(ACall);
  if (!IsAIPlaceholder(shown)) return shown;
  return ACall.Shown ? *ACall.Shown->Answer : std::string();
}

std::string TAIFunctions::Shown(const TCall& ACall) {
  const TRequestState* current = ACall.Current;
  // While a request is being asked, the answer the cell had stays.
  if (current && current->Job != 0) return ACall.Shown ? *ACall.Shown->Answer : AskingAnswer;
  if (current && current->Answer) return *current->Answer;
  // Cancelling takes back a request, never an answer.
  if (current && current->Cancelled && ACall.Shown) return *ACall.Shown->Answer;
  return DeferredAnswer;
}

bool TAIFunctions::Waiting(uint32_t AFormulaId) const {
  if (FWaiting.contains(AFormulaId)) return true;
  const auto asking = FAsking.find(AFormulaId);
  if (asking == FAsking.end()) return false;
  for (const TCall& call : asking->second.Calls)
    if ((call.Current && call.Current->Job != 0) || IsAIPlaceholder(Shown(call))) return true;
  return false;
}

bool TAIFunctions::ReadsUnanswered(TsWorksheet* ASheet, uint32_t AFormulaId,
                                   TsExpressionParser* AParser) const {
  if (!AParser || FAsking.size() <= 1) return false;
  // The areas the formula reads, then those of the formulas in them, and so on; a
  // workbook with more formulas than this in one chain is taken as not waiting.
  constexpr size_t MaxVisited = 100000;
  std::vector<std::pair<TsWorksheet*, TsCellRange>> areas;
  const TsPrecedentVisit collect = [](void* AData, TsWorksheet* AOn, const TsCellRange& AArea) {
    static_cast<std::vector<std::pair<TsWorksheet*, TsCellRange>>*>(AData)->emplace_back(AOn, AArea);
  };
  VisitPrecedents(*AParser, collect, &areas);
  std::set<std::pair<TsWorksheet*, uint64_t>> seen{{ASheet, RowColKey(AParser->Row(), AParser->Col())}};
  while (!areas.empty()) {
    const auto [sheet, area] = areas.back();
    areas.pop_back();
    if (sheet->Formulas().Count() == 0) continue;
    for (TsFormula* formula :
         TsFormulaEnumerator(&sheet->Formulas(), area.Row1, area.Col1, area.Row2, area.Col2, false)) {
      if (!seen.insert({sheet, RowColKey(formula->Row, formula->Col)}).second) continue;
      if (seen.size() > MaxVisited) return false;
      if (formula->Id() != AFormulaId && Waiting(formula->Id())) return true;
      if (formula->Kept()) continue;
      try {
        sheet->EnsureFormulaParser(*formula);
      } catch (const std::exception&) {
        continue;
      }
      if (formula->Parser) VisitPrecedents(*formula->Parser, collect, &areas);
    }
  }
  return false;
}

bool TAIFunctions::MaySend() const {
  return !DeferFormulaCalculation || FAskAgainRound != 0 || FSendAnyway;
}

TAIFunctions::TCallSite TAIFunctions::NoteCall(TsExpressionResult& AResult,
                                               const TsExprParameterArray& AArgs) {
  TCallSite site;
  site.Parser = AResult.Parser;
  site.Sheet = site.Parser ? site.Parser->Worksheet() : nullptr;
  site.Book = site.Sheet ? site.Sheet->Workbook() : nullptr;
  const TsFormula* formula = AArgs.Context && site.Book ? AArgs.Context->CurrentFormula() : nullptr;
  if (!formula || formula->Id() == 0) return site;
  site.Id = formula->Id();
  TAskingFormula& asking = FAsking[site.Id];
  asking.Book = site.Book;
  asking.Sheet = site.Sheet;
  asking.Row = formula->Row;
  asking.Col = formula->Col;
  site.Index = AArgs.Context->NextCallIndex();
  const auto index = static_cast<size_t>(site.Index);
  if (asking.Calls.size() <= index) asking.Calls.resize(index + 1);
  site.Call = &asking.Calls[index];
  // A call whose argument is an earlier call of the same formula waits for it as for a cell.
  for (size_t i = 0; i < index && !site.EarlierWaits; ++i) {
    const TCall& earlier = asking.Calls[i];
    site.EarlierWaits = (earlier.Current && earlier.Current->Job != 0) || IsAIPlaceholder(Shown(earlier));
  }
  return site;
}

TAIRequest TAIFunctions::BuildRequest(TAIBackend ABackend, int32_t ANumInputs,
                                      const TsExprParameterArray& AArgs) const {
  TAIRequest request = MakeRequest(ABackend, {}, {});
  if (ANumInputs == 0) {
    request.Instruction = "Prompt: " + ArgToString(AArgs[0]);
    return request;
  }
  const size_t limit = static_cast<size_t>(std::max(request.Backend->MaxInputLen(request), 0));
  for (int32_t k = 0; k < ANumInputs; ++k) {
    if (k > 0) request.Input += "; ";
    request.Input += (ANumInputs == 1 ? std::string("Input") : "Input" + std::to_string(k + 1)) + ": " +
                     GetInput(AArgs[static_cast<size_t>(k)], limit);
  }
  request.Instruction = "Instruction: " + ArgToString(AArgs.back());
  return request;
}

std::string TAIFunctions::ShowFor(TCallSite& ASite, TRequestState* ARequest) {
  if (ARequest) Join(ASite.Call, *ARequest, ASite.Id, ASite.Index);
  if (ASite.Call) return Shown(*ASite.Call);
  TCall alone;
  alone.Current = ARequest;
  return Shown(alone);
}

std::string TAIFunctions::AnswerFromFile(TCallSite& ASite, const std::string& AKey) {
  // Opening a file never sends requests, whatever the deferral setting says: what the file
  // holds is this request's answer, unless it is a placeholder.
  TRequestState& stored = FRequests[AKey];
  const TCell* cell = ASite.Parser->Row() >= 0 && ASite.Parser->Col() >= 0
                          ? ASite.Sheet->FindCell(static_cast<uint32_t>(ASite.Parser->Row()),
                                                  static_cast<uint32_t>(ASite.Parser->Col()))
                          : nullptr;
  if (cell && (cell->ContentType != cctUTF8String || !IsAIPlaceholder(cell->Text().View()))) {
    stored.Answer = ASite.Sheet->ReadAsText(cell);
    stored.AnswerRound = FRound;
  }
  return ShowFor(ASite, &stored);
}

std::string TAIFunctions::AnswerWaiting(const TCallSite& ASite) {
  // A placeholder is never sent as an input: the cell waits for the answers it reads.
  if (MaySend() && !FDelivering) FWaiting[ASite.Id] = FAskAgainRound;
  return ASite.Call->Shown ? *ASite.Call->Shown->Answer : DeferredAnswer;
}

std::string TAIFunctions::AnswerWhileDelivering(TCallSite& ASite, const std::string& AKey) {
  // What reads an answer that arrived takes a request that has an answer, or is being asked,
  // and asks for nothing: it keeps what it showed.
  const auto known = FRequests.find(AKey);
  const bool usable = known != FRequests.end() && (known->second.Job != 0 || known->second.Answer);
  return ShowFor(ASite, usable ? &known->second : nullptr);
}

std::string TAIFunctions::AnswerQueued(TCallSite& ASite, const TAIRequest& ARequest,
                                       const std::string& AKey) {
  if (ASite.Id != 0) FWaiting.erase(ASite.Id);
  TRequestState& state = FRequests[AKey];
  const bool answered = state.Answer && (FAskAgainRound == 0 || state.AnswerRound >= FAskAgainRound);
  // A cancelled request is asked again by a recalculation command only.
  const bool cancelled = state.Cancelled && FAskAgainRound == 0;
  if (state.Job == 0 && !answered && MaySend() && !cancelled) {
    Queue(state, ARequest);
    if (FOnProgress) FOnProgress();
  }
  return ShowFor(ASite, &state);
}

TAIFunctions::TAnswerWay TAIFunctions::WayOf(const TCallSite& ASite) const {
  if (ASite.Book && ASite.Book->IOState() == iosReading) return awFromFile;
  if (ASite.Id != 0 && (ASite.EarlierWaits || ReadsUnanswered(ASite.Sheet, ASite.Id, ASite.Parser)))
    return awWaiting;
  return FDelivering ? awDelivering : awQueueing;
}

void TAIFunctions::Evaluate(TAIBackend ABackend, int32_t ANumInputs, TsExpressionResult& AResult,
                            const TsExprParameterArray& AArgs, std::string_view AName) {
  // An argument left out (=ASK_LOCAL0(), =PERPLEXITY1(A1,)) counts as missing, not as an empty text.
  const bool missing = std::any_of(AArgs.begin(), AArgs.end(), [](const TsExpressionResult& AArg) {
    return AArg.ResultType == rtMissingArg;
  });
  if (missing || AArgs.size() != static_cast<size_t>(ANumInputs) + 1) {
    TsWorksheet* sheet = AResult.Parser ? AResult.Parser->Worksheet() : nullptr;
    if (TsWorkbook* book = sheet ? sheet->Workbook() : nullptr)
      book->AddErrorMsgFmt(rsInvalidArgumentCount, std::string(AName));
    AResult = ErrorResult(errArgError);
    return;
  }
  TCallSite site = NoteCall(AResult, AArgs);
  // An answer that arrived is written as it is, and a save takes what the cell is to keep: the inputs
  // are not read again.
  if (site.Call && (FWriting == site.Id || FSaving)) {
    AResult = StringResult(FSaving ? Kept(*site.Call) : Shown(*site.Call));
    return;
  }
  TAIRequest request;
  std::string key;
  try {
    request = BuildRequest(ABackend, ANumInputs, AArgs);
    key = AIRequestKey(request);
  } catch (const std::exception& e) {
    // The failure is the answer of a request of its own, which no back-end is asked.
    TRequestState& failed = FRequests["\n" + std::string(e.what())];
    failed.Answer = APIErrorPrefix + std::string(e.what());
    AResult = StringResult(ShowFor(site, &failed));
    return;
  }
  switch (WayOf(site)) {
    case awFromFile:
      AResult = StringResult(AnswerFromFile(site, key));
      break;
    case awWaiting:
      AResult = StringResult(AnswerWaiting(site));
      break;
    case awDelivering:
      AResult = StringResult(AnswerWhileDelivering(site, key));
      break;
    case awQueueing:
      AResult = StringResult(AnswerQueued(site, request, key));
      break;
  }
}

void TAIFunctions::Abandon(TRequestState& ARequest, std::vector<uint32_t>& AChanged) {
  ARequest.Job = 0;
  ARequest.Cancelled = true;
  ++FRunCancelled;
  for (const auto& asker : ARequest.Askers) AChanged.push_back(asker.first);
  ARequest.Askers.clear();
}

std::vector<uint32_t> TAIFunctions::TakeArrivals() {
  std::vector<uint32_t> changed;
  for (TAIRequestPool::TFinished& done : FPool.TakeFinished()) {
    const auto job = FJobs.find(done.Id);
    if (job == FJobs.end()) continue;
    TRequestState& request = *job->second;
    FJobs.erase(job);
    if (done.Abandoned) {
      Abandon(request, changed);
      continue;
    }
    request.Answer = AnswerText(done.Response);
    const bool cut = CutToCellLimit(*request.Answer);
    request.AnswerRound = request.AskRound;
    request.Job = 0;
    ++FRunAnswered;
    for (const auto& [id, index] : request.Askers) {
      const auto asking = FAsking.find(id);
      if (asking == FAsking.end() || asking->second.Calls.size() <= static_cast<size_t>(index)) continue;
      if (cut && asking->second.Book)
        asking->second.Book->AddErrorMsgFmt(rsTruncatedInCell, MaxAnswerChars,
                                            GetCellString(asking->second.Row, asking->second.Col));
      TCall& call = asking->second.Calls[static_cast<size_t>(index)];
      if (call.Job == done.Id) call.Job = 0;
      if (call.Current == &request || (call.Current && call.Current->Job != 0)) {
        // Its answer, or the one it shows until a newer request is answered.
        call.Shown = &request;
      } else if (!call.Current || !call.Current->Answer) {
        // A request it made later was not asked: the answer that was paid for stands.
        call.Current = call.Shown = &request;
      } else {
        continue;  // it shows the answer of a newer request already
      }
      changed.push_back(id);
    }
    request.Askers.clear();
  }
  return changed;
}

std::vector<std::pair<TsWorksheet*, TsFormula*>> TAIFunctions::Locate(TsWorkbook* ABook,
                                                                      std::vector<uint32_t> AIds) {
  std::sort(AIds.begin(), AIds.end());
  AIds.erase(std::unique(AIds.begin(), AIds.end()), AIds.end());
  std::vector<std::pair<TsWorksheet*, TsFormula*>> found;
  // Formulas that moved since they were seen, by sheet: each such sheet is searched once.
  std::map<TsWorksheet*, std::set<uint32_t>> moved;
  for (const uint32_t id : AIds) {
    const auto asking = FAsking.find(id);
    if (asking == FAsking.end() || asking->second.Book != ABook) continue;
    TAskingFormula& where = asking->second;
    if (ABook->GetWorksheetIndex(where.Sheet) < 0) {
      FAsking.erase(asking);
      continue;
    }
    TsFormula* formula = where.Sheet->Formulas().FindFormula(where.Row, where.Col);
    if (formula && formula->Id() == id)
      found.emplace_back(where.Sheet, formula);
    else
      moved[where.Sheet].insert(id);
  }
  for (auto& [sheet, ids] : moved) {
    for (TsFormula* formula : sheet->Formulas().GetEnumerator()) {
      if (!ids.erase(formula->Id())) continue;
      TAskingFormula& where = FAsking[formula->Id()];
      where.Row = formula->Row;
      where.Col = formula->Col;
      found.emplace_back(sheet, formula);
      if (ids.empty()) break;
    }
    // Gone, or written anew: its answers are no longer its cell's.
    for (const uint32_t id : ids) {
      FAsking.erase(id);
      FWaiting.erase(id);
    }
  }
  // In the order of a recalculation: sheets, rows, columns.
  std::sort(found.begin(), found.end(), [ABook](const auto& A, const auto& B) {
    const int32_t a = ABook->GetWorksheetIndex(A.first), b = ABook->GetWorksheetIndex(B.first);
    if (a != b) return a < b;
    return RowColKey(A.second->Row, A.second->Col) < RowColKey(B.second->Row, B.second->Col);
  });
  return found;
}

void TAIFunctions::Recalculate(TsWorkbook* ABook,
                               const std::vector<std::pair<TsWorksheet*, TsFormula*>>& AFormulas,
                               const std::function<void(TsWorksheet&, TsFormula&)>& ACalculate) {
  if (AFormulas.empty()) return;
  {
    const TValueScope delivering(FDelivering, true);
    {
      const TsCalculationLockScope lock(ABook);
      for (const auto& [sheet, formula] : AFormulas) {
        ACalculate(*sheet, *formula);
        // What reads the cell follows, as after an edit of it.
        sheet->ChangedCell(formula->Row, formula->Col);
      }
    }
    // Whether or not the workbook calculates by itself: the answer completes a calculation that was
    // asked for.
    if (ABook->CalculationLock() == 0) ABook->RecalcChangedFormulas();
  }
}

void TAIFunctions::WriteShown(TsWorkbook* ABook, const std::vector<uint32_t>& AIds) {
  Recalculate(ABook, Locate(ABook, AIds), [this](TsWorksheet& ASheet, TsFormula& AFormula) {
    const TValueScope writing(FWriting, AFormula.Id());
    ASheet.CalcFormula(&AFormula);
  });
}

void TAIFunctions::ReleaseWaiting(TsWorkbook* ABook) {
  std::map<uint32_t, uint64_t> rounds;
  for (auto it = FWaiting.begin(); it != FWaiting.end();) {
    const auto asking = FAsking.find(it->first);
    if (asking == FAsking.end() || asking->second.Book != ABook) {
      ++it;
      continue;
    }
    rounds.insert(*it);
    it = FWaiting.erase(it);
  }
  std::vector<uint32_t> ids;
  for (const auto& [id, round] : rounds) ids.push_back(id);
  Recalculate(ABook, Locate(ABook, ids), [this, &rounds](TsWorksheet& ASheet, TsFormula& AFormula) {
    // Sending is what it waited for; what reads it follows without sending.
    const TValueScope sending(FDelivering, false);
    // The permission to send it waited with.
    const TValueScope round(FAskAgainRound, rounds[AFormula.Id()]);
    const TValueScope permitted(FSendAnyway, true);
    ASheet.CalcFormula(&AFormula);
  });
}

void TAIFunctions::DeliverAnswers(TsWorkbook* ABook) {
  const int32_t answered = FRunAnswered;
  const std::vector<uint32_t> changed = TakeArrivals();
  if (FRunAnswered == answered) return;
  if (ABook) {
    // The answers' cells, then what reads them; then the cells that waited for an answer ask,
    // with the permission they waited with, once what they read is up to date.
    WriteShown(ABook, changed);
    ReleaseWaiting(ABook);
  }
  EndRunIfDone();
}

bool TAIFunctions::WaitForAnswers(TsWorkbook* ABook, int32_t ATimeoutMS) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ATimeoutMS);
  while (RequestsOutstanding()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    FPool.WaitForFinished(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
    DeliverAnswers(ABook);
  }
  return true;
}

int32_t TAIFunctions::CancelRequests(TsWorkbook* ABook) {
  // Nothing more is sent; what arrived already is an answer, and is kept, and so is what is on its way.
  const std::vector<uint64_t> dropped = FPool.StopUnsent();
  std::vector<uint32_t> changed = TakeArrivals();
  const int32_t before = FRunCancelled;
  for (const uint64_t id : dropped) {
    const auto job = FJobs.find(id);
    if (job == FJobs.end()) continue;
    Abandon(*job->second, changed);
    FJobs.erase(job);
  }
  for (const auto& [id, round] : FWaiting) changed.push_back(id);
  FWaiting.clear();
  // Cells that showed they were being asked show what they have now.
  if (ABook) WriteShown(ABook, changed);
  const int32_t cancelled = FRunCancelled - before;
  if (!changed.empty() || cancelled > 0) EndRunIfDone();
  return cancelled;
}

int32_t TAIFunctions::EndRequests(TsWorkbook* ABook) {
  FPool.CancelAll();
  // What arrived before is an answer all the same.
  std::vector<uint32_t> changed = TakeArrivals();
  const int32_t before = FRunCancelled;
  for (const auto& [job, request] : FJobs) Abandon(*request, changed);
  FJobs.clear();
  for (const auto& [id, round] : FWaiting) changed.push_back(id);
  FWaiting.clear();
  if (ABook) WriteShown(ABook, changed);
  const int32_t ended = FRunCancelled - before;
  EndRunIfDone();
  return ended;
}

void TAIFunctions::ForgetWorkbook(const TsWorkbook* ABook) {
  // Nobody will see the answers on their way: their exchanges end at once.
  EndRequests();
  std::erase_if(FAsking, [ABook](const auto& AEntry) { return AEntry.second.Book == ABook; });
}

TAIFunctions::TSaveScope::TSaveScope(TAIFunctions& AAI, TsWorkbook* ABook) : FAI(AAI), FBook(ABook) {
  if (!ABook) return;
  for (const auto& [id, asking] : FAI.FAsking)
    if (asking.Book == ABook && FAI.Waiting(id)) FIds.push_back(id);
  if (FIds.empty()) return;
  const TsNotificationLockScope quiet(ABook);
  const TValueScope saving(FAI.FSaving, true);
  FAI.Recalculate(ABook, FAI.Locate(ABook, FIds),
                  [](TsWorksheet& ASheet, TsFormula& AFormula) { ASheet.CalcFormula(&AFormula); });
}

TAIFunctions::TSaveScope::~TSaveScope() {
  if (FIds.empty()) return;
  try {
    const TsNotificationLockScope quiet(FBook);
    FAI.WriteShown(FBook, FIds);
  } catch (const std::exception&) {
    // The cells keep what the file has; the next answer or edit shows the rest.
  }
}

void TAIFunctions::Connect(const void* AOwner, std::function<void()> AOnAnswersReady,
                           std::function<void()> AOnProgress) {
  FOwner = AOwner;
  FOnProgress = std::move(AOnProgress);
  FPool.SetOnFinished(std::move(AOnAnswersReady));
}

void TAIFunctions::Disconnect(const void* AOwner) {
  if (!AOwner || AOwner != FOwner) return;
  FPool.SetOnFinished({});
  FOnProgress = nullptr;
  FOwner = nullptr;
  // Nobody is left to see what is on its way: the exchanges end too. What arrived is kept.
  EndRequests();
}

void TAIFunctions::WhenAnswered(std::function<void(const TAIRunEnd&)> ACallback) {
  if (!ACallback) return;
  if (FJobs.empty()) {
    ACallback(TAIRunEnd{});
    return;
  }
  FWhenAnswered.push_back(std::move(ACallback));
}

std::string TAIFunctions::HaltedNote() const {
  std::string note;
  for (const uint8_t lane : FPool.HaltedLanes()) {
    std::string text = HaltedBackendText(static_cast<TAIBackend>(lane)) + ".";
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    note += (note.empty() ? "" : " ") + text;
  }
  return note;
}

void TAIFunctions::EndRunIfDone() {
  if (FJobs.empty()) {
    const TAIRunEnd end{FRunAnswered, FRunCancelled};
    FRunAnswered = FRunTotal = FRunCancelled = 0;
    std::vector<std::function<void(const TAIRunEnd&)>> callbacks;
    callbacks.swap(FWhenAnswered);
    for (const auto& callback : callbacks) callback(end);
    // A halted back-end is asked again by the next recalculation.
    FPool.ResumeLanes();
  }
  if (FOnProgress) FOnProgress();
}

}  // namespace celvane
