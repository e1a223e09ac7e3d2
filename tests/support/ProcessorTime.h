#pragma once
// The processor time a piece of work takes, for the tests that guard against
// quadratic work: unlike the wall clock it does not grow when other programs
// load the machine, so a bound on it fails for a fault of the code alone.
#include <time.h>

#include <chrono>

namespace celvane::testing {

class TProcessorTime {
 public:
  // The calling thread's time, or with AWholeProcess that of all threads of
  // the process (work that helper threads share).
  explicit TProcessorTime(bool AWholeProcess = false)
      : FClock(AWholeProcess ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_THREAD_CPUTIME_ID), FStart(Now()) {}
  // Since construction.
  std::chrono::nanoseconds Elapsed() const { return Now() - FStart; }

 private:
  std::chrono::nanoseconds Now() const {
    timespec now{};
    ::clock_gettime(FClock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
  }
  clockid_t FClock;
  std::chrono::nanoseconds FStart;
};

}  // namespace celvane::testing
