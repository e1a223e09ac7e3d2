#pragma once
// 2 MiB chunks for the large stores (cell records, index leaves, cell texts).
// Their first touch costs the kernel zeroing fresh memory, which on a large read
// is a good share of the reading thread's time; on huge pages that is one fault
// per chunk instead of one per 4 KiB page.
#include <cstddef>

namespace celvane {

inline constexpr size_t kHugeChunkSize = size_t{2} << 20;

// A kHugeChunkSize chunk aligned to its size and advised to huge pages, costing
// its size and no more; the caller gives it back with ReleaseHugeChunk. Throws
// std::bad_alloc when memory is out.
void* AcquireHugeChunk();
void ReleaseHugeChunk(void* AChunk);

// The bytes of the chunks held now that the allocator does not count, as they
// are mapped for themselves (none in a sanitizer build, whose allocator guards
// and counts them).
size_t HugeChunkBytesOutsideAllocator();

}  // namespace celvane
