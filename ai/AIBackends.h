#pragma once
// The three chat back-ends: the Perplexity chat-completions service, a local
// Ollama-style server (also Open WebUI, AnythingLLM and OpenAI-style replies)
// and the remote Ollama server. Each call is one exchange; retrying is the
// caller's (TAIFunctions), so nothing is sent more often than it allows.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ai/AIHttp.h"
#include "ai/AIResponse.h"
#include "ai/AISettings.h"

namespace celvane {

// The system message all back-ends send before the input text.
inline constexpr std::string_view AISystemText =
    "Output ONLY a JSON: {\"result\": \"<concise answer>\"}. No extra text, no comments, no thinking tags, "
    "no citations. If impossible, \"N/A\".\r\nInput: ";

inline constexpr std::string_view NoPerplexityKeyText =
    "No API key is set for Perplexity; enter it under Settings > Perplexity AI API Settings.";

using TCancelFlag = std::shared_ptr<const std::atomic<bool>>;

// An invalid SearchContextSize raises EAIError. ACancel, when set by another
// thread, abandons the exchange.
TPerplexityResponse CallPerplexityAI(THttpClient& AClient, const TPerplexitySettings& ASettings,
                                     std::string_view AInput, std::string_view AInstruction,
                                     const TCancelFlag& ACancel = {});
TPerplexityResponse CallAskLocalAI(THttpClient& AClient, const TAskLocalSettings& ASettings,
                                   std::string_view AInput, std::string_view AInstruction,
                                   const TCancelFlag& ACancel = {});
TPerplexityResponse CallAskRemoteAI(THttpClient& AClient, const TAskRemoteSettings& ASettings,
                                    std::string_view AInput, std::string_view AInstruction,
                                    const TCancelFlag& ACancel = {});

// ---------------------------------------------------------------- building blocks

std::string BuildPerplexityRequest(const TPerplexitySettings& ASettings, std::string_view AInput,
                                   std::string_view AInstruction);
// AToolIds empty: no "tool_ids" member.
std::string BuildOllamaRequest(std::string_view AModel, const std::vector<std::string>& AToolIds,
                               std::string_view AInput, std::string_view AInstruction);
// The ids of an API_TOOLS text: separated by commas, semicolons, tabs, line
// breaks or spaces, quotes removed, trimmed, empty ones and repeats (any letter case) dropped.
std::vector<std::string> ParseToolIds(std::string_view AAPITools);

enum TAnswerLineRule : uint8_t { alrPerplexity, alrOllama };
// A reply read as JSON lines (NDJSON, or "data:" lines of a server-sent
// stream): the answer pieces of at most 10000 lines joined in order.
std::string ReadAnswerLines(std::string_view ARaw, TAnswerLineRule ARule);
// Whether ARaw is a streamed reply ("data:" lines of a server-sent stream, or JSON lines that say
// whether they are "done") that stops before its end marker ("data: [DONE]", a piece with a
// "finish_reason", a line with "done": true): the rest of the answer never came.
bool IsCutStream(std::string_view ARaw);

// The errors of a reply that is no whole answer.
inline constexpr std::string_view AnswerCutOffText = "the answer was cut off";
inline constexpr std::string_view AnswerNotUTF8Text = "the answer is not valid UTF-8";

// The first AMaxLen bytes of AText, shortened to the last whole character;
// empty for AMaxLen <= 0.
std::string_view CutToLength(std::string_view AText, int32_t AMaxLen);

}  // namespace celvane
