/*
 * Checks an API key for characters unfit for a request header, masks a key for display and keeps
 * the search context size in range.
 */
#include "ai/AISettings.h"

#include <string>

#include "ai/AIErrors.h"

namespace celvane {

std::string APIKeyProblem(std::string_view AKey) {
  for (const char c : AKey) {
    // Plain char may be signed; without the cast a UTF-8 byte such as 0xC3 could be negative and
    // count as a control character.
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 0x7F)
      return "The API key holds a line break, a blank or another control character; enter the key without "
             "them.";
  }
  return {};
}

std::string MaskedKey(std::string_view AKey) {
  return AKey.empty() ? std::string() : std::string("***");
}

int32_t CheckSearchContextSize(int32_t AValue) {
  if (AValue < 0 || AValue > 2) throw EAIError("Invalid value for API_SEARCH_CONTEXT_SIZE");
  return AValue;
}

std::string_view SearchContextSizeName(int32_t AValue) {
  static constexpr std::string_view Names[] = {"high", "medium", "low"};
  return Names[CheckSearchContextSize(AValue)];
}

}  // namespace celvane
