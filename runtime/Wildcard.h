#pragma once
#include <string_view>

namespace celvane {

// Whole-text match without regard to case: "*" is any run of characters
// (none included), "?" exactly one character; everything else is literal.
bool MatchesMask(std::string_view AText, std::string_view AMask);
// The same for an ASCII text and a mask already lower-cased (ASCII): the text
// is folded as it is read, so a mask prepared once matches without copies.
bool MatchesLowerAsciiMask(std::string_view AText, std::string_view ALowerMask);

}  // namespace celvane
