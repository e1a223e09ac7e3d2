#pragma once
// How a cell shows a hyperlink target, shared by the text writer and the
// hyperlink writer.
#include <string>
#include <string_view>

namespace celvane {

// True for a target that starts with "file:" in any letter case.
bool IsFileHyperlink(std::string_view ATarget);
// A "file:" target as the local file name it denotes, with "\" as path
// delimiter, followed by "#" and the bookmark when there is one.
std::string FileHyperlinkDisplayText(std::string_view ATarget);

}  // namespace celvane
