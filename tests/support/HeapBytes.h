#pragma once
// The bytes the program holds from the allocator now, for tests that a
// structure costs the memory it should (ASan counts its own allocations).
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's counter (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace celvane::testing {

inline size_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

}  // namespace celvane::testing
