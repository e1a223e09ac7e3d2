#pragma once
// 2 MiB chunks for the large stores (cell records, index leaves, cell texts).
// Their first touch costs the kernel zeroing fresh memory, which on a large read
// is a good share of the reading thread's time. While a TsChunkWarmer lives, a
// helper thread pays that cost ahead of need and AcquireHugeChunk hands out the
// chunks it has faulted in.
#include <cstddef>
#include <thread>

namespace celvane {

inline constexpr size_t kHugeChunkSize = size_t{2} << 20;
// How far a warmer runs ahead of what has been taken. What is faulted in and
// never taken only adds to a read's peak memory.
inline constexpr size_t kWarmLookaheadBytes = size_t{32} << 20;

// A kHugeChunkSize chunk aligned to its size and advised to huge pages; the
// caller frees it with std::free. Throws std::bad_alloc when memory is out.
void* AcquireHugeChunk();

// Chunks faulted in and not yet taken.
size_t ReservedHugeChunkCount();

// Keeps the reserve filled up to a lookahead beyond what has been taken, with no
// more than ABudgetBytes made over the scope; the chunks left untaken are freed
// at its end. A warmer inside an active one does nothing, so readers can nest.
class TsChunkWarmer {
 public:
  explicit TsChunkWarmer(size_t ABudgetBytes);
  ~TsChunkWarmer();
  TsChunkWarmer(const TsChunkWarmer&) = delete;
  TsChunkWarmer& operator=(const TsChunkWarmer&) = delete;

 private:
  static constexpr size_t kMaxWarmThreads = 4;
  std::thread FThreads[kMaxWarmThreads];
};

}  // namespace celvane
