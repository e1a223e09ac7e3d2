/*
 * Counts the processors in the calling thread's affinity mask; the fallback count may be 0 when
 * unknown.
 */
#include "runtime/Processors.h"

#include <sched.h>

#include <thread>

namespace celvane {

unsigned AffinityProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
}

}  // namespace celvane
