#pragma once
// Cleaning of a model's answer: thinking sections out, line breaks
// normalised, the JSON object {"result": ...} the models are told to produce
// cut out and read.
#include <string>
#include <string_view>

#include "ai/AIResponse.h"

namespace celvane {

// Every complete <think>...</think> section (any letter case, across lines)
// and every stray closing tag removed; runs of two or more line breaks become
// one CR LF; trimmed.
std::string RemoveAllThinkingTags(std::string_view AText);
// At most ten passes that each remove the first <think> (through the first
// </think> when that follows it, else the opening tag alone); then every
// </think> in any letter case; every run of CR and LF becomes one CR LF; trimmed.
std::string RemoveThinkingTagsIterative(std::string_view AText);

// AText without the C0 control characters but tab, line feed and carriage return.
std::string RemoveControlCharacters(std::string_view AText);

// The final-answer step: sets AResponse.Content to the answer or
// AResponse.Error to what went wrong, either without the control characters
// RemoveControlCharacters removes. AStripQuotes removes one pair of double
// quotes around the whole cleaned text first (Perplexity's habit).
void ExtractFinalAnswer(std::string_view AComposite, bool AStripQuotes, TPerplexityResponse& AResponse);

}  // namespace celvane
