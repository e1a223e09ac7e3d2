#pragma once
// A counter (a lock depth, a nesting depth) raised for a scope and lowered on
// every path out of it, and a variable that holds a value for a scope.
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

// A variable set to AValue for a scope; its old value comes back on every path out of it.
// Without AValue it is only kept: what the scope changes in it is undone at the end.
template <typename T>
class TValueScope {
 public:
  explicit TValueScope(T& AVariable) : FVariable(AVariable), FOld(AVariable) {}
  TValueScope(T& AVariable, T AValue) : FVariable(AVariable), FOld(AVariable) { FVariable = AValue; }
  ~TValueScope() { FVariable = FOld; }
  TValueScope(const TValueScope&) = delete;
  TValueScope& operator=(const TValueScope&) = delete;

 private:
  T& FVariable;
  T FOld;
};

}  // namespace celvane
