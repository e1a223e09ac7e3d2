#include "runtime/PageReserve.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace celvane {

void* AcquireHugeChunk() {
  void* chunk = std::aligned_alloc(kHugeChunkSize, kHugeChunkSize);
  if (!chunk) throw std::bad_alloc();
  ::madvise(chunk, kHugeChunkSize, MADV_HUGEPAGE);
  return chunk;
}

}  // namespace celvane
