#pragma once
#include <string_view>

namespace celvane {

// Whole-text match without regard to case: "*" is any run of characters
// (none included), "?" exactly one character; everything else is literal.
bool MatchesMask(std::string_view AText, std::string_view AMask);

}  // namespace celvane
