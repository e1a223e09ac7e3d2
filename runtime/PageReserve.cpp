// The reserve is one small stack of faulted-in chunks under a mutex: it is
// taken once per 2 MiB, so the lock costs nothing next to the memory it hands
// out. A chunk being made counts as pending, so the stack never outgrows its array.
#include "runtime/PageReserve.h"

#include <sys/mman.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>

namespace celvane {

namespace {

constexpr size_t kLookaheadChunks = kWarmLookaheadBytes / kHugeChunkSize;
// Below this a read is over before warming could pay for its thread.
constexpr size_t kMinBudget = size_t{8} << 20;
// Without huge pages every small page faults on its own, so touch each one.
constexpr size_t kSmallPage = 4096;

struct TReserve {
  std::mutex Lock;
  std::condition_variable Wake;
  void* Chunks[kLookaheadChunks] = {};
  size_t Count = 0;
  size_t Pending = 0;
  size_t Made = 0;
  size_t MaxChunks = 0;
  bool Active = false;
  bool Stop = false;
};

// Never destroyed: chunks may still be asked for while statics go away.
TReserve& Reserve() {
  static TReserve* reserve = new TReserve;
  return *reserve;
}

void* NewChunk() noexcept {
  void* chunk = std::aligned_alloc(kHugeChunkSize, kHugeChunkSize);
  if (chunk) ::madvise(chunk, kHugeChunkSize, MADV_HUGEPAGE);
  return chunk;
}

void FaultIn(void* AChunk) noexcept {
  volatile char* bytes = static_cast<char*>(AChunk);
  for (size_t i = 0; i < kHugeChunkSize; i += kSmallPage) bytes[i] = 0;
}

// Several warmers may run: a chunk being made counts as pending, so the stack
// of finished ones never outgrows its array.
void WarmLoop() noexcept {
  TReserve& r = Reserve();
  std::unique_lock<std::mutex> lock(r.Lock);
  for (;;) {
    r.Wake.wait(lock,
                [&r] { return r.Stop || r.Made >= r.MaxChunks || r.Count + r.Pending < kLookaheadChunks; });
    if (r.Stop || r.Made >= r.MaxChunks) return;
    ++r.Pending;
    ++r.Made;
    lock.unlock();
    void* chunk = NewChunk();
    if (chunk) FaultIn(chunk);
    lock.lock();
    --r.Pending;
    if (!chunk) return;
    r.Chunks[r.Count++] = chunk;
  }
}

}  // namespace

void* AcquireHugeChunk() {
  TReserve& r = Reserve();
  {
    const std::lock_guard<std::mutex> guard(r.Lock);
    if (r.Count > 0) {
      void* chunk = r.Chunks[--r.Count];
      r.Wake.notify_one();
      return chunk;
    }
  }
  void* chunk = NewChunk();
  if (!chunk) throw std::bad_alloc();
  return chunk;
}

size_t ReservedHugeChunkCount() {
  TReserve& r = Reserve();
  const std::lock_guard<std::mutex> guard(r.Lock);
  return r.Count;
}

TsChunkWarmer::TsChunkWarmer(size_t ABudgetBytes) {
  if (ABudgetBytes < kMinBudget || std::thread::hardware_concurrency() < 2) return;
  TReserve& r = Reserve();
  {
    const std::lock_guard<std::mutex> guard(r.Lock);
    if (r.Active) return;
    r.Active = true;
    r.Stop = false;
    r.Made = 0;
    r.MaxChunks = ABudgetBytes / kHugeChunkSize;
  }
  // Fresh memory can cost the kernel (or a virtual machine's host) more than the
  // reading thread's own work, and that cost shrinks with more threads paying
  // it, so one warms for every two hardware threads, up to four.
  const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 1, kMaxWarmThreads);
  for (size_t i = 0; i < threads; ++i) {
    try {
      FThreads[i] = std::thread(WarmLoop);
    } catch (...) {
      break;
    }
  }
  if (!FThreads[0].joinable()) {
    const std::lock_guard<std::mutex> guard(r.Lock);
    r.Active = false;
  }
}

TsChunkWarmer::~TsChunkWarmer() {
  if (!FThreads[0].joinable()) return;
  TReserve& r = Reserve();
  {
    const std::lock_guard<std::mutex> guard(r.Lock);
    r.Stop = true;
  }
  r.Wake.notify_all();
  for (std::thread& t : FThreads)
    if (t.joinable()) t.join();
  const std::lock_guard<std::mutex> guard(r.Lock);
  while (r.Count > 0) std::free(r.Chunks[--r.Count]);
  r.Active = false;
}

}  // namespace celvane
