#pragma once
// How many processors this process may run on: a taskset narrows them, so
// helper threads are counted from the affinity, not from the machine.

namespace celvane {

unsigned AffinityProcessorCount();

}  // namespace celvane
