#pragma once
#include <string>

namespace celvane {

// What every back-end request returns. Error is empty on success; after a
// final failure Content is "#APIERR: " followed by Error.
struct TPerplexityResponse {
  std::string Content;
  std::string Error;
};

inline constexpr const char* APIErrorPrefix = "#APIERR: ";

}  // namespace celvane
