#include "runtime/PageReserve.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace celvane {
namespace {

constexpr size_t kMiB = size_t{1} << 20;
constexpr size_t kLookahead = kWarmLookaheadBytes / kHugeChunkSize;
// Long enough for a warmer that ignores its limits to overshoot them many times.
constexpr auto kSettle = std::chrono::milliseconds(100);

bool WaitForReserve(size_t ACount) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ReservedHugeChunkCount() != ACount) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool FullyResident(void* AChunk) {
  std::vector<unsigned char> pages(kHugeChunkSize / 4096);
  if (mincore(AChunk, kHugeChunkSize, pages.data()) != 0) return false;
  for (unsigned char p : pages)
    if (!(p & 1)) return false;
  return true;
}

void FreeAll(const std::vector<void*>& AChunks) {
  for (void* c : AChunks) std::free(c);
}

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

#define SKIP_WITHOUT_SECOND_CORE() \
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "no warming on one core"

TEST(HugeChunk, AlignedDistinctAndWritableWithAndWithoutWarmer) {
  // More than the lookahead, so a warmed run takes from the reserve and fresh.
  for (bool warm : {false, true}) {
    SCOPED_TRACE(warm ? "warmer" : "no warmer");
    std::vector<void*> chunks;
    {
      std::optional<TsChunkWarmer> warmer;
      if (warm) warmer.emplace(256 * kMiB);
      for (size_t i = 0; i < kLookahead + 8; ++i) chunks.push_back(AcquireHugeChunk());
    }
    ExpectSoundChunks(chunks);
    FreeAll(chunks);
  }
}

TEST(ChunkWarmer, HandsOutFaultedChunksWithinBudget) {
  SKIP_WITHOUT_SECOND_CORE();
  std::vector<void*> chunks;
  {
    // 17 MiB covers eight whole chunks, not nine.
    TsChunkWarmer warmer(17 * kMiB);
    ASSERT_TRUE(WaitForReserve(8));
    for (int i = 0; i < 8; ++i) chunks.push_back(AcquireHugeChunk());
    for (void* c : chunks) EXPECT_TRUE(FullyResident(c));
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(ReservedHugeChunkCount(), 0u) << "warmer went past its budget";
  }
  FreeAll(chunks);
}

TEST(ChunkWarmer, KeepsLookaheadFilledBeyondWhatIsTaken) {
  SKIP_WITHOUT_SECOND_CORE();
  std::vector<void*> chunks;
  {
    TsChunkWarmer warmer(size_t{1} << 30);
    ASSERT_TRUE(WaitForReserve(kLookahead));
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(ReservedHugeChunkCount(), kLookahead);
    for (int i = 0; i < 5; ++i) chunks.push_back(AcquireHugeChunk());
    EXPECT_TRUE(WaitForReserve(kLookahead)) << "taken chunks were not replaced";
  }
  FreeAll(chunks);
}

TEST(ChunkWarmer, FreesUntakenChunksWhenItEnds) {
  SKIP_WITHOUT_SECOND_CORE();
  {
    TsChunkWarmer warmer(16 * kMiB);
    ASSERT_TRUE(WaitForReserve(8));
  }
  EXPECT_EQ(ReservedHugeChunkCount(), 0u);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

TEST(ChunkWarmer, NestedWarmerLeavesTheOuterOneAlone) {
  SKIP_WITHOUT_SECOND_CORE();
  TsChunkWarmer outer(16 * kMiB);
  {
    TsChunkWarmer inner(size_t{1} << 30);
    ASSERT_TRUE(WaitForReserve(8));
    std::this_thread::sleep_for(kSettle);
    EXPECT_EQ(ReservedHugeChunkCount(), 8u) << "inner warmer started a thread of its own";
  }
  EXPECT_EQ(ReservedHugeChunkCount(), 8u) << "inner warmer freed the outer one's chunks";
}

TEST(ChunkWarmer, SmallBudgetWarmsNothing) {
  TsChunkWarmer warmer(4 * kMiB);
  std::this_thread::sleep_for(kSettle);
  EXPECT_EQ(ReservedHugeChunkCount(), 0u);
}

TEST(ChunkWarmer, SeveralThreadsTakeChunksWhileItRuns) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 40;
  std::vector<std::vector<void*>> taken(kThreads);
  {
    TsChunkWarmer warmer(128 * kMiB);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&taken, t] {
        for (int i = 0; i < kPerThread; ++i) taken[t].push_back(AcquireHugeChunk());
      });
    for (std::thread& t : threads) t.join();
  }
  std::vector<void*> all;
  for (const auto& list : taken) all.insert(all.end(), list.begin(), list.end());
  ASSERT_EQ(all.size(), size_t{kThreads * kPerThread});
  ExpectSoundChunks(all);
  FreeAll(all);
}

}  // namespace
}  // namespace celvane
