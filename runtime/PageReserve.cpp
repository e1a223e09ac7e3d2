#include "runtime/PageReserve.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

#include "runtime/ReadBudget.h"

namespace celvane {

void* AcquireHugeChunk() {
  ChargeReadMemory(kHugeChunkSize);
  void* chunk = std::aligned_alloc(kHugeChunkSize, kHugeChunkSize);
  if (!chunk) throw std::bad_alloc();
  ::madvise(chunk, kHugeChunkSize, MADV_HUGEPAGE);
  return chunk;
}

}  // namespace celvane
