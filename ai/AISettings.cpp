#include "ai/AISettings.h"

#include "ai/AIErrors.h"

namespace celvane {

int32_t CheckSearchContextSize(int32_t AValue) {
  if (AValue < 0 || AValue > 2) throw EAIError("Invalid value for API_SEARCH_CONTEXT_SIZE");
  return AValue;
}

std::string_view SearchContextSizeName(int32_t AValue) {
  static constexpr std::string_view Names[] = {"high", "medium", "low"};
  return Names[CheckSearchContextSize(AValue)];
}

}  // namespace celvane
