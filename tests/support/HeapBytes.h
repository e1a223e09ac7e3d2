#pragma once
// The bytes the program holds now, from the allocator and in the stores' huge
// chunks, for tests that a structure costs the memory it should (ASan counts its
// own allocations).
#include <cstddef>

#include "runtime/PageReserve.h"
#include "runtime/Sanitizers.h"

#if CELVANE_ADDRESS_SANITIZER
// The sanitizer runtime's counter (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace celvane::testing {

inline size_t HeapBytesInUse() {
#if CELVANE_ADDRESS_SANITIZER
  return __sanitizer_get_current_allocated_bytes() + HugeChunkBytesOutsideAllocator();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd + HugeChunkBytesOutsideAllocator();
#endif
}

}  // namespace celvane::testing
