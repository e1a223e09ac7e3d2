#pragma once
// A count with its noun in agreement, for the messages that show one.
#include <cstdint>
#include <string>
#include <string_view>

namespace celvane {

// "1 cell", "0 cells", "2 cells".
std::string CountOf(int64_t ACount, std::string_view AOne, std::string_view AMany);

}  // namespace celvane
