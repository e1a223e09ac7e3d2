#include "runtime/PageReserve.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "runtime/ReadBudget.h"
#include "runtime/Sanitizers.h"

namespace celvane {

namespace {

std::atomic<size_t> gMappedBytes{0};

#if !CELVANE_ADDRESS_SANITIZER

// The allocator's aligned_alloc of 2 MiB maps 4 MiB and keeps the unaligned
// slack mapped with the chunk, so each chunk took twice its address space and
// counted twice in the allocator's figures. Mapping twice the size and giving
// back what lies outside the aligned chunk costs the chunk alone.
void* MapAlignedChunk() {
  const size_t span = 2 * kHugeChunkSize;
  void* mapped = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kHugeChunkSize - 1) & ~uintptr_t{kHugeChunkSize - 1};
  if (aligned > start) ::munmap(mapped, aligned - start);
  const uintptr_t end = aligned + kHugeChunkSize;
  if (start + span > end) ::munmap(reinterpret_cast<void*>(end), start + span - end);
  gMappedBytes.fetch_add(kHugeChunkSize, std::memory_order_relaxed);
  return reinterpret_cast<void*>(aligned);
}
#endif

}  // namespace

void* AcquireHugeChunk() {
  ChargeReadMemory(kHugeChunkSize);
#if CELVANE_ADDRESS_SANITIZER
  void* chunk = std::aligned_alloc(kHugeChunkSize, kHugeChunkSize);
  if (!chunk) throw std::bad_alloc();
#else
  void* chunk = MapAlignedChunk();
#endif
  ::madvise(chunk, kHugeChunkSize, MADV_HUGEPAGE);
  return chunk;
}

void ReleaseHugeChunk(void* AChunk) {
  if (!AChunk) return;
#if CELVANE_ADDRESS_SANITIZER
  std::free(AChunk);
#else
  ::munmap(AChunk, kHugeChunkSize);
  gMappedBytes.fetch_sub(kHugeChunkSize, std::memory_order_relaxed);
#endif
}

size_t HugeChunkBytesOutsideAllocator() {
  return gMappedBytes.load(std::memory_order_relaxed);
}

}  // namespace celvane
