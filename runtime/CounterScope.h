#pragma once
// A counter (a lock depth, a nesting depth) raised for a scope and lowered on
// every path out of it.
#include <cstdint>

namespace celvane {

class TCounterScope {
 public:
  explicit TCounterScope(int32_t& ACounter) : FCounter(ACounter) { ++FCounter; }
  ~TCounterScope() { --FCounter; }
  TCounterScope(const TCounterScope&) = delete;
  TCounterScope& operator=(const TCounterScope&) = delete;

 private:
  int32_t& FCounter;
};

}  // namespace celvane
