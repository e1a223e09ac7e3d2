#pragma once
// Where a caller's last search of an ordered index ended (TsOrderedIndex::
// FindValueNear), kept by one that looks up keys near each other in turn.
#include <cstdint>

namespace celvane {

struct TsIndexFinger {
  const void* Index = nullptr;
  const void* At = nullptr;
  uint64_t Stamp = 0;
  int Pos = 0;
};

}  // namespace celvane
