/*
 * Reads JSON replies under a nesting bound, finds a value in them by path and turns values into
 * text. The pointer FindJsonPath returns points into the value it was given, so that value must
 * outlive it. A node found this way can go straight to JsonToText.
 */
#include "ai/AIJson.h"

#include <charconv>

#include "ai/AIErrors.h"

namespace celvane {

using nlohmann::json;

json ParseJson(std::string_view AText) {
  const json::parser_callback_t bound = [](int ADepth, json::parse_event_t, json&) {
    // Throwing ends the parse; returning false would only discard the value and read on.
    if (ADepth > MaxJsonDepth) throw EAIError("JSON nested more than 512 levels deep");
    return true;
  };
  return json::parse(AText.begin(), AText.end(), bound);
}

const json* FindJsonPath(const json& AValue, std::string_view APath) {
  const json* node = &AValue;
  while (!APath.empty()) {
    const size_t dot = APath.find('.');
    // For "choices[0].message" the first step is "choices[0]": the name "choices" picks the
    // member, then "[0]" the element.
    const std::string_view step = APath.substr(0, dot);
    APath = dot == std::string_view::npos ? std::string_view() : APath.substr(dot + 1);
    const std::string_view name = step.substr(0, step.find('['));
    if (!name.empty()) {
      if (!node->is_object()) return nullptr;
      const auto it = node->find(name);
      if (it == node->end()) return nullptr;
      node = &*it;
    }
    // Then any number of "[n]".
    for (std::string_view rest = step.substr(name.size()); !rest.empty();) {
      const size_t close = rest.find(']');
      if (rest.front() != '[' || close == std::string_view::npos) return nullptr;
      size_t index = 0;
      const char* last = rest.data() + close;
      const auto [end, ec] = std::from_chars(rest.data() + 1, last, index);
      // "[]" fails in from_chars, and "[1x]" stops short of the bracket, so end differs from last.
      if (ec != std::errc() || end != last || !node->is_array() || index >= node->size()) return nullptr;
      node = &(*node)[index];
      rest.remove_prefix(close + 1);
    }
  }
  return node;
}

std::string JsonToText(const json& AValue) {
  if (AValue.is_string()) return AValue.get<std::string>();
  if (AValue.is_null()) return {};
  return AValue.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string JsonDump(const nlohmann::ordered_json& AValue) {
  return AValue.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace celvane
