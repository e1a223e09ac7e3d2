#include "runtime/PageReserve.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "runtime/Sanitizers.h"

namespace celvane {
namespace {

// Fills every chunk with a tag of its own, then checks each tag survived: any
// overlap between two chunks or a chunk shorter than 2 MiB shows as a wrong byte.
void ExpectSoundChunks(const std::vector<void*>& AChunks) {
  std::set<void*> seen;
  for (size_t i = 0; i < AChunks.size(); ++i) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AChunks[i]) % kHugeChunkSize, 0u);
    EXPECT_TRUE(seen.insert(AChunks[i]).second) << "chunk handed out twice";
    std::memset(AChunks[i], int(i % 251) + 1, kHugeChunkSize);
  }
  for (size_t i = 0; i < AChunks.size(); ++i) {
    const auto* bytes = static_cast<const unsigned char*>(AChunks[i]);
    const unsigned char tag = static_cast<unsigned char>(i % 251 + 1);
    EXPECT_EQ(bytes[0], tag);
    EXPECT_EQ(bytes[kHugeChunkSize / 2], tag);
    EXPECT_EQ(bytes[kHugeChunkSize - 1], tag);
  }
}

void FreeAll(const std::vector<void*>& AChunks) {
  for (void* c : AChunks) ReleaseHugeChunk(c);
}

TEST(HugeChunk, AlignedDistinctAndWritableFromSeveralThreads) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 10;
  std::vector<std::vector<void*>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&taken, t] {
      for (int i = 0; i < kPerThread; ++i) taken[t].push_back(AcquireHugeChunk());
    });
  for (std::thread& t : threads) t.join();
  std::vector<void*> all;
  for (const auto& list : taken) all.insert(all.end(), list.begin(), list.end());
  ASSERT_EQ(all.size(), size_t{kThreads * kPerThread});
  ExpectSoundChunks(all);
  FreeAll(all);
}

size_t MappedBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * size_t(::sysconf(_SC_PAGESIZE));
}

// The chunks take their size of address space and no more: aligned by the
// allocator, each took twice its size.
TEST(HugeChunk, TakesItsSizeOfAddressSpace) {
  if (CELVANE_ADDRESS_SANITIZER) GTEST_SKIP() << "the sanitizer's allocator hands out the chunks";
  constexpr size_t kChunks = 16;
  const size_t before = MappedBytes();
  std::vector<void*> chunks;
  for (size_t i = 0; i < kChunks; ++i) chunks.push_back(AcquireHugeChunk());
  EXPECT_LE(MappedBytes() - before, kChunks * kHugeChunkSize + (size_t{1} << 20));
  EXPECT_EQ(HugeChunkBytesOutsideAllocator(), kChunks * kHugeChunkSize);
  ExpectSoundChunks(chunks);
  FreeAll(chunks);
  EXPECT_EQ(HugeChunkBytesOutsideAllocator(), 0u);
}

}  // namespace
}  // namespace celvane
