#pragma once
// Messages that the BIFF readers and writers share.

namespace celvane {

inline constexpr const char* rsTruncatedInCell =
    "Text value exceeds the %d character limit in cell %s and has been truncated.";

}  // namespace celvane
