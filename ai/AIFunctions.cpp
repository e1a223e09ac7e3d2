#include "ai/AIFunctions.h"

#include <algorithm>
#include <chrono>

#include "ai/AIBackends.h"
#include "ai/AIInput.h"
#include "formula/dozEvalContext.h"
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
        });
  }
}

bool TAIFunctions::MayCallAIFunction(const TsFormula& AFormula) {
  const std::string text = UpperCase(AFormula.Text());
  // Every name of the table starts with one of these.
  return text.find("PERPLEXITY") != std::string::npos || text.find("ASK_") != std::string::npos;
}

TAIRequest TAIFunctions::MakeRequest(TAIBackend ABackend, std::string AInput,
                                     std::string AInstruction) const {
  TAIRequest request;
  request.Backend = ABackend;
  request.Input = std::move(AInput);
  request.Instruction = std::move(AInstruction);
  switch (ABackend) {
    case aibPerplexity:
      request.Perplexity = PerplexitySettings;
      break;
    case aibAskLocal:
      request.AskLocal = AskLocalSettings;
      break;
    case aibAskRemote:
      request.AskRemote = AskRemoteSettings;
      break;
  }
  return request;
}

namespace {

int32_t MaxRetriesOf(const TAIRequest& ARequest) {
  switch (ARequest.Backend) {
    case aibPerplexity:
      return ARequest.Perplexity.MaxRetries;
    case aibAskLocal:
      return ARequest.AskLocal.MaxRetries;
    case aibAskRemote:
      break;
  }
  return 1;
}

int32_t MaxInputLenOf(TAIBackend ABackend, const TAIFunctions& AAI) {
  switch (ABackend) {
    case aibPerplexity:
      return AAI.PerplexitySettings.MaxInputLen;
    case aibAskLocal:
      return AAI.AskLocalSettings.MaxInputLen;
    case aibAskRemote:
      break;
  }
  return DefaultMaxInputLen;
}

const TAIRequestLimits& LimitsOf(const TAIRequest& ARequest) {
  switch (ARequest.Backend) {
    case aibPerplexity:
      return ARequest.Perplexity.Limits;
    case aibAskLocal:
      return ARequest.AskLocal.Limits;
    case aibAskRemote:
      break;
  }
  return ARequest.AskRemote.Limits;
}

TPerplexityResponse CallBackend(const TAIRequest& ARequest, THttpClient& AClient,
                                const TCancelFlag& ACancel) {
  switch (ARequest.Backend) {
    case aibPerplexity:
      return CallPerplexityAI(AClient, ARequest.Perplexity, ARequest.Input, ARequest.Instruction, ACancel);
    case aibAskLocal:
      return CallAskLocalAI(AClient, ARequest.AskLocal, ARequest.Input, ARequest.Instruction, ACancel);
    case aibAskRemote:
      break;
  }
  return CallAskRemoteAI(AClient, ARequest.AskRemote, ARequest.Input, ARequest.Instruction, ACancel);
}

// A server may ask for a long wait; more than this is not waited for on its word.
constexpr int32_t MaxRetryAfterMS = 300000;

std::string AnswerText(const TPerplexityResponse& AResponse) {
  return AResponse.Error.empty() ? AResponse.Content : APIErrorPrefix + AResponse.Error;
}

}  // namespace

TPerplexityResponse RunAIRequest(const TAIRequest& ARequest, THttpClient& AClient,
                                 const TAIFunctions::TBackendCall& ACall, const TAIFunctions::TSleep& ASleep,
                                 const TAIRequestPool::TControl& AControl) {
  const int32_t max = MaxRetriesOf(ARequest);
  TPerplexityResponse response;
  for (int32_t attempt = 1;; ++attempt) {
    try {
      response = ACall ? ACall(ARequest.Backend, ARequest.Input, ARequest.Instruction)
                       : CallBackend(ARequest, AClient, AControl.Cancel());
    } catch (const std::exception& e) {
      // Nothing a back-end raises may end the other requests.
      response = {std::string(APIErrorPrefix) + e.what(), e.what()};
    }
    if (response.Error.empty() || attempt >= max || AControl.Cancelled()) break;
    int32_t pause = 0;
    if (response.RetryAfterMS >= 0)
      pause = std::min(response.RetryAfterMS, MaxRetryAfterMS);
    else if (LowerCase(response.Error).find("rate limit") != std::string::npos)
      pause = RateLimitPauseMS;
    if (pause > 0) {
      if (ASleep)
        ASleep(pause);
      else if (!AControl.Pause(pause))
        break;
    }
  }
  return response;
}

std::string AIRequestKey(const TAIRequest& ARequest) {
  std::string key = std::to_string(static_cast<int>(ARequest.Backend));
  const auto add = [&key](std::string_view AText) {
    key += '\n';
    key += std::to_string(AText.size());
    key += ':';
    key += AText;
  };
  switch (ARequest.Backend) {
    case aibPerplexity: {
      const TPerplexitySettings& s = ARequest.Perplexity;
      add(s.APIURL);
      add(s.APIModel);
      add(SearchContextSizeName(s.SearchContextSize));
      add(CutToLength(ARequest.Input, s.MaxInputLen));
      add(CutToLength(ARequest.Instruction, s.MaxInputLen));
      break;
    }
    case aibAskLocal: {
      const TAskLocalSettings& s = ARequest.AskLocal;
      add(s.APIURL);
      add(s.APIModel);
      for (const std::string& tool : ParseToolIds(s.APITools)) add(tool);
      add(CutToLength(ARequest.Input, s.MaxInputLen));
      add(CutToLength(ARequest.Instruction, s.MaxInputLen));
      break;
    }
    case aibAskRemote:
      add(ARequest.AskRemote.APIURL);
      add(AskRemoteModel);
      add(CutToLength(ARequest.Input, DefaultMaxInputLen));
      add(CutToLength(ARequest.Instruction, DefaultMaxInputLen));
      break;
  }
  return key;
}

uint64_t TAIFunctions::Queue(const std::string& AKey, const TAIRequest& ARequest) {
  // The worker gets copies: the request, the client (shared, stateless per exchange) and the injections.
  const uint64_t id =
      FPool.Submit(static_cast<uint8_t>(ARequest.Backend), LimitsOf(ARequest).MaxConcurrentRequests,
                   [request = ARequest, http = FHttp, call = FBackendCall,
                    sleep = FSleep](const TAIRequestPool::TControl& AControl) {
                     return RunAIRequest(request, *http, call, sleep, AControl);
                   });
  FAsked[AKey].Round = FAskAgainRound ? FAskAgainRound : FRound;
  FAskedIds[id] = AKey;
  FCancelled.erase(AKey);
  ++FRunTotal;
  ++FRequestsSent;
  return id;
}

bool TAIFunctions::ShowsPlaceholder(const TCellRef& ACell) const {
  const TCell* cell = ACell.Sheet->FindCell(ACell.Row, ACell.Col);
  return cell && cell->ContentType == cctUTF8String && cell->UTF8StringValue.View() == DeferredAnswer &&
         ACell.Sheet->Formulas().FindFormula(ACell.Row, ACell.Col);
}

bool TAIFunctions::ReadsUnanswered(const TCellRef& ACell, TsExpressionParser* AParser) {
  if (!AParser || !ACell.Book) return false;
  const auto first = FUnanswered.lower_bound({ACell.Book, nullptr, 0, 0});
  if (first == FUnanswered.end() || first->Book != ACell.Book) return false;
  // The areas the formula reads, then those of the formulas in them, and so on; a
  // workbook with more formulas than this in one chain is taken as not waiting.
  constexpr size_t MaxVisited = 100000;
  struct TWalk {
    TAIFunctions* AI;
    TsWorkbook* Book;
    std::vector<std::pair<TsWorksheet*, TsCellRange>> Areas;
  } walk{this, ACell.Book, {}};
  const TsPrecedentVisit collect = [](void* AData, TsWorksheet* ASheet, const TsCellRange& AArea) {
    static_cast<TWalk*>(AData)->Areas.emplace_back(ASheet, AArea);
  };
  VisitPrecedents(*AParser, collect, &walk);
  std::set<TCellRef> seen{ACell};
  while (!walk.Areas.empty()) {
    const auto [sheet, area] = walk.Areas.back();
    walk.Areas.pop_back();
    for (auto it = FUnanswered.lower_bound({ACell.Book, sheet, area.Row1, 0});
         it != FUnanswered.end() && it->Book == ACell.Book && it->Sheet == sheet && it->Row <= area.Row2;
         ++it)
      if (it->Col >= area.Col1 && it->Col <= area.Col2 && !(*it == ACell) && ShowsPlaceholder(*it))
        return true;
    if (!sheet->Cells().GetFirstCell()) continue;
    const uint32_t lastRow = std::min(area.Row2, sheet->GetLastRowIndex());
    const uint32_t lastCol = std::min(area.Col2, sheet->GetLastColIndex());
    if (area.Row1 > lastRow || area.Col1 > lastCol) continue;
    for (const TCell* cell : sheet->Cells().GetRangeEnumerator(area.Row1, area.Col1, lastRow, lastCol)) {
      if (!cell->Flags.Contains(cfHasFormula)) continue;
      if (!seen.insert({ACell.Book, sheet, cell->Row, cell->Col}).second) continue;
      if (seen.size() > MaxVisited) return false;
      TsFormula* formula = sheet->Formulas().FindFormula(cell->Row, cell->Col);
      if (!formula || formula->Kept()) continue;
      try {
        sheet->EnsureFormulaParser(*formula);
      } catch (const std::exception&) {
        continue;
      }
      if (formula->Parser) VisitPrecedents(*formula->Parser, collect, &walk);
    }
  }
  return false;
}

void TAIFunctions::Evaluate(TAIBackend ABackend, int32_t ANumInputs, TsExpressionResult& AResult,
                            const TsExprParameterArray& AArgs, std::string_view AName) {
  TsWorksheet* sheet = AResult.Parser ? AResult.Parser->Worksheet() : nullptr;
  TsWorkbook* book = sheet ? sheet->Workbook() : nullptr;
  // An argument left out (=ASK_LOCAL0(), =PERPLEXITY1(A1,)) counts as missing, not as an empty text.
  const bool missing = std::any_of(AArgs.begin(), AArgs.end(), [](const TsExpressionResult& AArg) {
    return AArg.ResultType == rtMissingArg;
  });
  if (missing || AArgs.size() != static_cast<size_t>(ANumInputs) + 1) {
    if (book) book->AddErrorMsgFmt(rsInvalidArgumentCount, std::string(AName));
    AResult = ErrorResult(errArgError);
    return;
  }
  TCellRef at;
  if (book && AResult.Parser->Row() >= 0 && AResult.Parser->Col() >= 0)
    at = {book, sheet, static_cast<uint32_t>(AResult.Parser->Row()),
          static_cast<uint32_t>(AResult.Parser->Col())};
  const auto answered = [&](std::string AText) {
    if (at.Book) FUnanswered.erase(at);
    AResult = StringResult(std::move(AText));
  };
  const auto unanswered = [&] {
    if (at.Book) FUnanswered.insert(at);
    AResult = StringResult(DeferredAnswer);
  };

  std::string key;
  TAIRequest request;
  try {
    const size_t limit = static_cast<size_t>(std::max(MaxInputLenOf(ABackend, *this), 0));
    std::string input, instruction;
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
    request = MakeRequest(ABackend, std::move(input), std::move(instruction));
    key = AIRequestKey(request);
  } catch (const std::exception& e) {
    answered(APIErrorPrefix + std::string(e.what()));
    return;
  }

  // Opening a file never sends requests, whatever the deferral setting says: what the file
  // holds is this request's answer, unless it is the placeholder.
  if (book && book->IOState() == iosReading) {
    const TCell* cell = at.Book ? sheet->FindCell(at.Row, at.Col) : nullptr;
    if (cell && (cell->ContentType != cctUTF8String || cell->UTF8StringValue.View() != DeferredAnswer)) {
      FAnswers[key] = {sheet->ReadAsText(cell), FRound};
      answered(FAnswers[key].Answer);
    } else {
      unanswered();
    }
    return;
  }
  const bool maySend = !DeferFormulaCalculation || FAskAgainRound != 0 || FSendAnyway;
  // A placeholder is never sent as an input: the cell waits for the answers it reads.
  if (at.Book && ReadsUnanswered(at, AResult.Parser)) {
    if (maySend) FBlocked.push_back({at, FAskAgainRound});
    unanswered();
    return;
  }
  // A request being asked shows the placeholder until its answer comes, even over an older answer.
  if (const auto asked = FAsked.find(key); asked != FAsked.end()) {
    if (at.Book) asked->second.Cells.push_back(at);
    unanswered();
    return;
  }
  if (const auto kept = FAnswers.find(key);
      kept != FAnswers.end() && (FAskAgainRound == 0 || kept->second.Round >= FAskAgainRound)) {
    answered(kept->second.Answer);
    return;
  }
  const bool cancelled = FCancelled.contains(key) && FAskAgainRound == 0;
  if (!maySend || cancelled) {
    unanswered();
    return;
  }
  Queue(key, request);
  if (at.Book) FAsked[key].Cells.push_back(at);
  unanswered();
  if (FOnProgress) FOnProgress();
}

// Lends a waiting cell the permission to send it waited with.
class TAIFunctions::TPermissionScope {
 public:
  TPermissionScope(TAIFunctions& AAI, uint64_t ARound) : FAI(AAI), FRound(AAI.FAskAgainRound) {
    FAI.FAskAgainRound = ARound;
    FAI.FSendAnyway = true;
  }
  ~TPermissionScope() {
    FAI.FAskAgainRound = FRound;
    FAI.FSendAnyway = false;
  }
  TPermissionScope(const TPermissionScope&) = delete;
  TPermissionScope& operator=(const TPermissionScope&) = delete;

 private:
  TAIFunctions& FAI;
  uint64_t FRound;
};

bool TAIFunctions::Recalculate(TsWorkbook* ABook, const TCellRef& ACell) {
  if (ACell.Book != ABook || ABook->GetWorksheetIndex(ACell.Sheet) < 0) return false;
  PsFormula formula = ACell.Sheet->Formulas().FindFormula(ACell.Row, ACell.Col);
  if (!formula) return false;
  ACell.Sheet->CalcFormula(formula);
  // What reads the cell follows, as after an edit of it.
  ACell.Sheet->ChangedCell(ACell.Row, ACell.Col);
  return true;
}

void TAIFunctions::RecalculateCells(TsWorkbook* ABook, const std::vector<TCellRef>& ACells,
                                    const std::vector<uint64_t>& ARounds) {
  if (ACells.empty()) return;
  ABook->LockCalculation();
  try {
    for (size_t i = 0; i < ACells.size(); ++i) {
      if (ARounds.empty()) {
        Recalculate(ABook, ACells[i]);
      } else {
        const TPermissionScope permitted(*this, ARounds[i]);
        Recalculate(ABook, ACells[i]);
      }
    }
  } catch (...) {
    ABook->UnlockCalculation();
    throw;
  }
  ABook->UnlockCalculation();
  if (ABook->CalculationLock() == 0) ABook->RecalcChangedFormulas();
}

void TAIFunctions::DeliverAnswers(TsWorkbook* ABook) {
  std::vector<TAIRequestPool::TFinished> finished = FPool.TakeFinished();
  if (finished.empty()) return;
  std::vector<TCellRef> cells;
  for (const TAIRequestPool::TFinished& done : finished) {
    const auto id = FAskedIds.find(done.Id);
    if (id == FAskedIds.end()) continue;
    if (const auto asked = FAsked.find(id->second); asked != FAsked.end()) {
      FAnswers[id->second] = {AnswerText(done.Response), asked->second.Round};
      cells.insert(cells.end(), asked->second.Cells.begin(), asked->second.Cells.end());
      FAsked.erase(asked);
    }
    FAskedIds.erase(id);
    ++FRunAnswered;
  }
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  if (ABook) {
    // The answers' cells, then what reads them: the answer completes a calculation that was asked
    // for, whether or not the workbook calculates by itself.
    RecalculateCells(ABook, cells, {});
    // Cells that waited for an answer ask now, with the permission they waited with, once what
    // they read is up to date.
    std::vector<TBlocked> blocked;
    blocked.swap(FBlocked);
    std::vector<TCellRef> waited;
    std::vector<uint64_t> rounds;
    for (const TBlocked& entry : blocked) {
      waited.push_back(entry.Cell);
      rounds.push_back(entry.Round);
    }
    RecalculateCells(ABook, waited, rounds);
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

void TAIFunctions::CancelRequests() {
  FPool.CancelAll();
  for (const auto& [key, asked] : FAsked) FCancelled.insert(key);
  const bool had = !FAsked.empty() || !FBlocked.empty();
  FAsked.clear();
  FAskedIds.clear();
  FBlocked.clear();
  if (had) EndRunIfDone();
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
  CancelRequests();
}

void TAIFunctions::WhenAnswered(std::function<void()> ACallback) {
  if (!ACallback) return;
  if (FAsked.empty()) {
    ACallback();
    return;
  }
  FWhenAnswered.push_back(std::move(ACallback));
}

void TAIFunctions::EndRunIfDone() {
  if (FAsked.empty()) {
    FRunAnswered = FRunTotal = 0;
    std::vector<std::function<void()>> callbacks;
    callbacks.swap(FWhenAnswered);
    for (const auto& callback : callbacks) callback();
  }
  if (FOnProgress) FOnProgress();
}

}  // namespace celvane
