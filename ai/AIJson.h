#pragma once
// JSON as the chat back-ends read it: replies are outside input, so parsing
// bounds the nesting depth; paths name members and array elements
// ("choices[0].message.content").
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace celvane {

inline constexpr int MaxJsonDepth = 512;

// Raises nlohmann's parse_error for text that is no JSON, EAIError for one nested too deeply.
nlohmann::json ParseJson(std::string_view AText);
// The value at APath, nullptr when a step is missing or of another kind.
const nlohmann::json* FindJsonPath(const nlohmann::json& AValue, std::string_view APath);
// A string as it is, null as the empty text, anything else as JSON text.
std::string JsonToText(const nlohmann::json& AValue);
// Formatted output (one member per line, two spaces of indentation); invalid
// UTF-8 in a string is replaced, never raised.
std::string JsonDump(const nlohmann::ordered_json& AValue);

}  // namespace celvane
