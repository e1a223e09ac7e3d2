#pragma once
// The settings of the three chat back-ends and their defaults. The settings
// file stores them (app/), the dialogs edit them, the back-ends read them.
#include <cstdint>
#include <string>
#include <string_view>

namespace celvane {

inline constexpr std::string_view DefaultPerplexityURL = "https://api.perplexity.ai/chat/completions";
inline constexpr std::string_view DefaultAskLocalURL = "http://localhost:11434/api/chat";
// The remote server is a plain Ollama endpoint on a host of the user's network.
inline constexpr std::string_view DefaultAskRemoteURL = "http://ai-remote:11434/api/chat";
inline constexpr std::string_view AskRemoteModel = "smollm2:1.7b";

inline constexpr int32_t DefaultMaxInputLen = 100000;
inline constexpr int32_t DefaultAPIDelayMS = 1200;
inline constexpr int32_t DefaultMaxRetries = 1;

// How long a request may take and how many of one back-end run at once.
struct TAIRequestLimits {
  int32_t ConnectTimeoutMS = 10000;
  // Longest silence of the server once connected.
  int32_t IOTimeoutMS = 120000;
  // The whole exchange, so that a reply sent in drips ends too.
  int32_t TotalTimeoutMS = 600000;
  int32_t MaxConcurrentRequests = 4;
};

struct TPerplexitySettings {
  std::string APIKey;
  std::string APIURL{DefaultPerplexityURL};
  std::string APIModel = "sonar-pro";
  int32_t MaxInputLen = DefaultMaxInputLen;
  // Stored and edited; no request waits for it.
  int32_t APIDelayMS = DefaultAPIDelayMS;
  int32_t MaxRetries = DefaultMaxRetries;
  // 0 "high", 1 "medium", 2 "low".
  int32_t SearchContextSize = 0;
  TAIRequestLimits Limits;
};

struct TAskLocalSettings {
  // Open WebUI needs one; Ollama does not.
  std::string APIKey;
  std::string APIURL{DefaultAskLocalURL};
  std::string APIModel = "deepseek-r1";
  int32_t MaxInputLen = DefaultMaxInputLen;
  int32_t MaxRetries = DefaultMaxRetries;
  // Server-side tool ids, separated by commas, semicolons or blanks.
  std::string APITools;
  TAIRequestLimits Limits;
};

struct TAskRemoteSettings {
  std::string APIURL{DefaultAskRemoteURL};
  TAIRequestLimits Limits{10000, 30000, 600000, 4};
};

// Empty when AKey may be sent; else why not: a key with a line break, a NUL,
// a blank or another control character could add lines to a request's headers.
std::string APIKeyProblem(std::string_view AKey);
// What is shown wherever a key is echoed: never any part of the key.
std::string MaskedKey(std::string_view AKey);

// AValue when it is 0, 1 or 2; raises EAIError "Invalid value for API_SEARCH_CONTEXT_SIZE" otherwise.
int32_t CheckSearchContextSize(int32_t AValue);
// "high", "medium" or "low"; raises as CheckSearchContextSize.
std::string_view SearchContextSizeName(int32_t AValue);

}  // namespace celvane
