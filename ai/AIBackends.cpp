#include "ai/AIBackends.h"

#include <array>

#include "ai/AICleaning.h"
#include "ai/AIErrors.h"
#include "ai/AIJson.h"
#include "runtime/StrUtils.h"
#include "runtime/Utf8.h"

namespace celvane {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

constexpr int32_t MaxAnswerLines = 10000;
constexpr int64_t MaxErrorExcerpt = 200;

std::vector<std::pair<std::string, std::string>> RequestHeaders(std::string_view AKey) {
  return {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + std::string(AKey)}};
}

// A page of an HTTP error in one line: tags dropped, blanks joined, cut short.
std::string ErrorExcerpt(std::string_view ABody) {
  std::string text;
  bool inTag = false, blank = false;
  for (char c : ABody) {
    if (c == '<') inTag = true;
    if (inTag) {
      if (c == '>') {
        inTag = false;
        blank = true;
      }
      continue;
    }
    if (static_cast<unsigned char>(c) <= ' ') {
      blank = true;
      continue;
    }
    if (blank && !text.empty()) text += ' ';
    blank = false;
    text += c;
  }
  if (UTF8Length(text) > MaxErrorExcerpt) text = UTF8Copy(text, 1, MaxErrorExcerpt) + "...";
  return text;
}

std::string HttpStatusError(int32_t AStatus, std::string_view ABody) {
  std::string excerpt = ErrorExcerpt(ABody);
  // Worded so that the retry loop pauses before the next attempt.
  if (AStatus == 429) excerpt = "Rate limit reached. " + excerpt;
  return "HTTP " + std::to_string(AStatus) + ": " + (excerpt.empty() ? "(no text)" : excerpt);
}

// A reply of success whose body is a service's error instead of an answer ({"error": {"message":
// "quota exceeded"}}, or {"error": "..."}): its message in one line, cut short; empty for any other.
std::string ServiceError(const std::string& ARaw) {
  try {
    const json reply = ParseJson(ARaw);
    const auto error = reply.is_object() ? reply.find("error") : reply.end();
    if (error == reply.end()) return {};
    const json* message = error->is_object() ? FindJsonPath(*error, "message") : &*error;
    return message && message->is_string() ? ErrorExcerpt(message->get<std::string>()) : std::string();
  } catch (const std::exception&) {
    return {};
  }
}

// The answer of the text a reply gave (AComposite), or the service's error when it gave none.
void FinishAnswer(const std::string& ARaw, std::string_view AComposite, bool AStripQuotes,
                  TPerplexityResponse& AResponse) {
  if (Trim(AComposite).empty()) {
    if (std::string error = ServiceError(ARaw); !error.empty()) {
      AResponse.Error = std::move(error);
      return;
    }
  }
  ExtractFinalAnswer(AComposite, AStripQuotes, AResponse);
}

constexpr std::string_view KeyRefused =
    "The API key is sent only over HTTPS or to this computer; the request was not sent to ";

// Empty when AKey may go with a request to AURL: it must not add header lines,
// nor travel in the clear to another machine.
std::string KeyRefusal(std::string_view AKey, std::string_view AURL) {
  if (AKey.empty()) return {};
  if (std::string problem = APIKeyProblem(AKey); !problem.empty()) return problem;
  if (!IsSafeForSecrets(AURL)) return std::string(KeyRefused) + std::string(AURL);
  return {};
}

void ApplyLimits(THttpRequest& ARequest, const TAIRequestLimits& ALimits) {
  ARequest.ConnectTimeoutMS = ALimits.ConnectTimeoutMS;
  ARequest.IOTimeoutMS = ALimits.IOTimeoutMS;
  ARequest.TotalTimeoutMS = ALimits.TotalTimeoutMS;
}

// One POST; a transport failure or an HTTP error status fills AResponse.Error
// (transport failures after APrefix) and returns false.
bool PostRequest(THttpClient& AClient, const THttpRequest& ARequest, std::string_view APrefix,
                 std::string& ARaw, TPerplexityResponse& AResponse) {
  try {
    THttpResponse reply = AClient.Post(ARequest);
    if (reply.StatusCode < 200 || reply.StatusCode > 299) {
      AResponse.Error = HttpStatusError(reply.StatusCode, reply.Body);
      AResponse.RetryAfterMS = reply.RetryAfterMS;
      return false;
    }
    // A JSON reader would take a broken byte for no answer at all; the user hears what is wrong.
    if (!IsValidUTF8(reply.Body)) {
      AResponse.Error = std::string(AnswerNotUTF8Text);
      return false;
    }
    if (IsCutStream(reply.Body)) {
      AResponse.Error = std::string(AnswerCutOffText);
      return false;
    }
    ARaw = std::move(reply.Body);
    return true;
  } catch (const EHttpError& e) {
    AResponse.Error = std::string(APrefix) + e.what();
    return false;
  }
}

// No answer and no error message may carry the key back, however short it is.
void Finish(TPerplexityResponse& AResponse, std::string_view AKey) {
  if (!AKey.empty()) {
    AResponse.Content = StringReplaceAll(AResponse.Content, AKey, MaskedKey(AKey));
    AResponse.Error = StringReplaceAll(AResponse.Error, AKey, MaskedKey(AKey));
  }
  if (!AResponse.Error.empty()) AResponse.Content = APIErrorPrefix + AResponse.Error;
}

// The first of the answer places a local server's reply may use; found only
// when its text is not empty.
bool ExtractOllamaAnswer(const std::string& ARaw, std::string& AText) {
  static constexpr std::array<std::string_view, 5> LeadingPaths = {
      "choices[0].message.content", "choices[0].message.tool_calls[0].output",
      "choices[0].message.tool_calls[0].args.result",
      "choices[0].message.tool_calls[0].function.arguments.result", "message.content"};
  static constexpr std::array<std::string_view, 4> TrailingPaths = {"content", "output", "result",
                                                                    "choices[0].delta.content"};
  try {
    const json reply = ParseJson(ARaw);
    const json* place = nullptr;
    for (std::string_view path : LeadingPaths)
      if ((place = FindJsonPath(reply, path))) break;
    if (!place && reply.is_array() && !reply.empty()) {
      // AnythingLLM answers with an array of objects.
      if (!reply.front().is_object()) return false;
      if (const auto it = reply.front().find("textResponse"); it != reply.front().end()) place = &*it;
    }
    for (size_t i = 0; !place && i < TrailingPaths.size(); ++i) place = FindJsonPath(reply, TrailingPaths[i]);
    if (!place) return false;
    AText = JsonToText(*place);
  } catch (const std::exception&) {
    return false;
  }
  // An object that was cut off is no answer. A short one ("42", "Yes") is: read again line by line,
  // a reply spread over several lines would lose it.
  if (AText.starts_with('{') && AText.find('}') == std::string::npos) return false;
  return !AText.empty();
}

// Ollama and the remote server: one exchange.
TPerplexityResponse OllamaExchange(THttpClient& AClient, THttpRequest ARequest, std::string_view AKey,
                                   std::string_view APostErrorPrefix) {
  TPerplexityResponse response;
  if (std::string refusal = KeyRefusal(AKey, ARequest.URL); !refusal.empty()) {
    response.Error = std::string(APostErrorPrefix) + refusal;
  } else {
    ARequest.Headers = RequestHeaders(AKey);
    std::string raw, composite;
    if (PostRequest(AClient, ARequest, APostErrorPrefix, raw, response)) {
      if (!ExtractOllamaAnswer(raw, composite) || Trim(composite).empty())
        composite = ReadAnswerLines(raw, alrOllama);
      FinishAnswer(raw, composite, false, response);
    }
  }
  Finish(response, AKey);
  return response;
}

}  // namespace

std::string_view CutToLength(std::string_view AText, int32_t AMaxLen) {
  if (AMaxLen <= 0) return {};
  if (AText.size() <= static_cast<size_t>(AMaxLen)) return AText;
  size_t n = static_cast<size_t>(AMaxLen);
  // Back over continuation bytes to the start of the character the cut falls in.
  while (n > 0 && (static_cast<unsigned char>(AText[n]) & 0xC0) == 0x80) --n;
  return AText.substr(0, n);
}

std::string BuildPerplexityRequest(const TPerplexitySettings& ASettings, std::string_view AInput,
                                   std::string_view AInstruction) {
  ordered_json body;
  body["model"] = ASettings.APIModel;
  body["messages"] = ordered_json::array(
      {ordered_json{{"role", "system"}, {"content", std::string(AISystemText) + std::string(AInput)}},
       ordered_json{{"role", "user"}, {"content", std::string(AInstruction)}}});
  body["web_search_options"] =
      ordered_json{{"search_context_size", std::string(SearchContextSizeName(ASettings.SearchContextSize))}};
  body["return_citations"] = false;
  return JsonDump(body);
}

std::string BuildOllamaRequest(std::string_view AModel, const std::vector<std::string>& AToolIds,
                               std::string_view AInput, std::string_view AInstruction) {
  ordered_json body;
  body["model"] = std::string(AModel);
  body["think"] = false;
  if (!AToolIds.empty()) body["tool_ids"] = AToolIds;
  body["response_format"] = ordered_json{{"type", "json_object"}};
  const std::string system =
      std::string(AISystemText) + std::string(AInput) + "\r\nInstructions: " + std::string(AInstruction);
  body["messages"] = ordered_json::array({ordered_json{{"role", "system"}, {"content", system}},
                                          ordered_json{{"role", "user"}, {"content", "Execute"}}});
  return JsonDump(body);
}

std::vector<std::string> ParseToolIds(std::string_view AAPITools) {
  std::vector<std::string> ids;
  std::string item;
  bool quoted = false;
  const auto flush = [&] {
    std::string id = Trim(item);
    item.clear();
    if (id.empty()) return;
    for (const std::string& kept : ids)
      if (SameText(kept, id)) return;
    ids.push_back(std::move(id));
  };
  for (char c : AAPITools) {
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && (c == ',' || c == ';' || c == '\t' || c == '\r' || c == '\n' || c == ' ')) {
      flush();
    } else {
      item += c;
    }
  }
  flush();
  return ids;
}

std::string ReadAnswerLines(std::string_view ARaw, TAnswerLineRule ARule) {
  // Three more line feeds with only CR and blanks between them: the stream has ended.
  const auto endOfStream = [&](size_t AFrom) {
    int feeds = 0;
    for (size_t i = AFrom; i < ARaw.size() && feeds < 3; ++i) {
      if (ARaw[i] == '\n')
        ++feeds;
      else if (ARaw[i] != '\r' && ARaw[i] != ' ')
        break;
    }
    return feeds >= 3;
  };
  std::string text;
  size_t pos = 0;
  for (int32_t line = 1; line <= MaxAnswerLines && pos < ARaw.size(); ++line) {
    const size_t feed = ARaw.find('\n', pos);
    std::string piece =
        Trim(ARaw.substr(pos, feed == std::string_view::npos ? std::string_view::npos : feed - pos));
    pos = feed == std::string_view::npos ? ARaw.size() : feed + 1;
    if (piece.empty()) {
      if (line >= 9 && feed != std::string_view::npos && endOfStream(pos)) break;
      continue;
    }
    // A server-sent event stream puts "data:" before each object and ends with [DONE].
    if (piece.starts_with("data:")) piece = Trim(std::string_view(piece).substr(5));
    if (piece.empty() || piece == "[DONE]") continue;
    try {
      const json value = ParseJson(piece);
      if (!value.is_object()) continue;
      const auto message = value.find("message");
      if (ARule == alrOllama && message != value.end() && message->is_object()) {
        if (const auto content = message->find("content"); content != message->end())
          text += JsonToText(*content);
      } else if (const json* delta = FindJsonPath(value, "choices[0].delta.content")) {
        text += JsonToText(*delta);
      }
    } catch (const std::exception&) {
      // Not a JSON line: skipped.
    }
  }
  return text;
}

bool IsCutStream(std::string_view ARaw) {
  bool streamed = false;
  size_t pos = 0;
  for (int32_t line = 1; line <= MaxAnswerLines && pos < ARaw.size(); ++line) {
    const size_t feed = ARaw.find('\n', pos);
    std::string piece =
        Trim(ARaw.substr(pos, feed == std::string_view::npos ? std::string_view::npos : feed - pos));
    pos = feed == std::string_view::npos ? ARaw.size() : feed + 1;
    if (piece.starts_with("data:")) {
      streamed = true;
      piece = Trim(std::string_view(piece).substr(5));
      if (piece == "[DONE]") return false;
    }
    if (!piece.starts_with('{')) continue;
    try {
      const json value = ParseJson(piece);
      if (!value.is_object()) continue;
      if (const auto done = value.find("done"); done != value.end()) {
        streamed = true;
        if (done->is_boolean() && done->get<bool>()) return false;
      }
      if (const json* reason = FindJsonPath(value, "choices[0].finish_reason"); reason && reason->is_string())
        return false;
    } catch (const std::exception&) {
      // A line that is no JSON says nothing about the stream's end.
    }
  }
  return streamed;
}

TPerplexityResponse CallPerplexityAI(THttpClient& AClient, const TPerplexitySettings& ASettings,
                                     std::string_view AInput, std::string_view AInstruction,
                                     const TCancelFlag& ACancel) {
  TPerplexityResponse response;
  THttpRequest request;
  request.URL = ASettings.APIURL;
  ApplyLimits(request, ASettings.Limits);
  request.Cancel = ACancel;
  request.Body = BuildPerplexityRequest(ASettings, CutToLength(AInput, ASettings.MaxInputLen),
                                        CutToLength(AInstruction, ASettings.MaxInputLen));
  std::string raw;
  if (ASettings.APIKey.empty()) {
    // The hosted service answers nothing without a key; no request is worth sending.
    response.Error = std::string(NoPerplexityKeyText);
  } else if (std::string refusal = KeyRefusal(ASettings.APIKey, request.URL); !refusal.empty()) {
    response.Error = "API Error: " + refusal;
  } else {
    request.Headers = RequestHeaders(ASettings.APIKey);
    if (PostRequest(AClient, request, "API Error: ", raw, response)) {
      std::string composite;
      bool found = false;
      try {
        const json reply = ParseJson(raw);
        if (const json* content = FindJsonPath(reply, "choices[0].message.content")) {
          composite = JsonToText(*content);
          found = !composite.empty();
        }
      } catch (const std::exception&) {
        found = false;
      }
      if (!found || Trim(composite).empty()) composite = ReadAnswerLines(raw, alrPerplexity);
      FinishAnswer(raw, composite, true, response);
    }
  }
  Finish(response, ASettings.APIKey);
  return response;
}

TPerplexityResponse CallAskLocalAI(THttpClient& AClient, const TAskLocalSettings& ASettings,
                                   std::string_view AInput, std::string_view AInstruction,
                                   const TCancelFlag& ACancel) {
  THttpRequest request;
  request.URL = ASettings.APIURL;
  ApplyLimits(request, ASettings.Limits);
  request.Cancel = ACancel;
  request.Body = BuildOllamaRequest(ASettings.APIModel, ParseToolIds(ASettings.APITools),
                                    CutToLength(AInput, ASettings.MaxInputLen),
                                    CutToLength(AInstruction, ASettings.MaxInputLen));
  return OllamaExchange(AClient, std::move(request), ASettings.APIKey, "API Error: ");
}

TPerplexityResponse CallAskRemoteAI(THttpClient& AClient, const TAskRemoteSettings& ASettings,
                                    std::string_view AInput, std::string_view AInstruction,
                                    const TCancelFlag& ACancel) {
  THttpRequest request;
  request.URL = ASettings.APIURL;
  ApplyLimits(request, ASettings.Limits);
  request.Cancel = ACancel;
  request.Body = BuildOllamaRequest(AskRemoteModel, {}, CutToLength(AInput, DefaultMaxInputLen),
                                    CutToLength(AInstruction, DefaultMaxInputLen));
  return OllamaExchange(AClient, std::move(request), "", "Network Error: ");
}

}  // namespace celvane
