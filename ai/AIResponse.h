#pragma once
#include <cstdint>
#include <string>

namespace celvane {

// What every back-end request returns. Error is empty on success; after a
// final failure Content is "#APIERR: " followed by Error.
struct TPerplexityResponse {
  std::string Content;
  std::string Error;
  // How long the server asked to wait before the next attempt (Retry-After); -1 when it did not say.
  int32_t RetryAfterMS = -1;
};

inline constexpr const char* APIErrorPrefix = "#APIERR: ";

}  // namespace celvane
