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
// An absolute file name as a "file:" URI: a Windows drive or network path with
// "/" for "\", or a path from the root; the characters a URI path may not hold
// percent-encoded. Other targets stay as they are.
std::string HyperlinkTargetURI(const std::string& ATarget);

}  // namespace celvane
