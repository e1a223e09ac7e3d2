#pragma once
// The worker threads of the AI requests. A piece of work is a closure that
// holds a copy of everything its request needs (texts, URL, key, model as
// values, never a workbook); it runs on a worker, at most a given number of
// one lane (a back-end) at a time, and its result waits for the owner's
// thread to take it. Cancelling drops the queued work and tells the running
// work to stop; what it still returns is dropped, results that were ready
// before stay to be taken.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ai/AIResponse.h"

namespace celvane {

class TAIRequestPool {
 public:
  // What a piece of work may ask of its worker.
  class TControl {
   public:
    const std::shared_ptr<std::atomic<bool>>& Cancel() const { return FCancel; }
    bool Cancelled() const { return FCancel->load(); }
    // Waits AMilliseconds on the worker; false when the work was cancelled meanwhile.
    bool Pause(int32_t AMilliseconds) const;

   private:
    friend class TAIRequestPool;
    TControl(TAIRequestPool& APool, std::shared_ptr<std::atomic<bool>> ACancel)
        : FPool(APool), FCancel(std::move(ACancel)) {}
    TAIRequestPool& FPool;
    std::shared_ptr<std::atomic<bool>> FCancel;
  };
  using TWork = std::function<TPerplexityResponse(const TControl& AControl)>;

  struct TFinished {
    uint64_t Id;
    TPerplexityResponse Response;
  };

  // The most threads the pool starts, whatever the lanes' limits add up to.
  static constexpr size_t MaxThreads = 32;

  TAIRequestPool() = default;
  // Cancels everything and joins the workers.
  ~TAIRequestPool();
  TAIRequestPool(const TAIRequestPool&) = delete;
  TAIRequestPool& operator=(const TAIRequestPool&) = delete;

  // Called on a worker each time a result is ready to be taken. Once the
  // setter returns, the previous callback runs no more.
  void SetOnFinished(std::function<void()> AOnFinished);

  // Queues AWork in lane ALane, of which at most ALimit (at least 1) run at
  // once; returns the id its result will carry.
  uint64_t Submit(uint8_t ALane, int32_t ALimit, TWork AWork);
  // The results ready since the last call, in the order they finished.
  std::vector<TFinished> TakeFinished();
  // Waits until a result is ready or nothing is queued or running, at most ATimeout.
  void WaitForFinished(std::chrono::milliseconds ATimeout);
  void CancelAll();
  // Work queued or running, results not yet taken included.
  size_t Outstanding() const;

 private:
  struct TJob {
    uint64_t Id;
    uint8_t Lane;
    int32_t Limit;
    TWork Work;
    std::shared_ptr<std::atomic<bool>> Cancel;
  };
  static constexpr size_t LaneCount = 8;

  void Run();
  // The lane whose oldest job may start now (its lane has room); LaneCount when none.
  size_t RunnableLane() const;
  size_t Queued() const;
  // Jobs that could start now beyond the idle threads.
  bool WantsThread() const;

  mutable std::mutex FMutex;
  std::condition_variable FWake;
  std::deque<TJob> FQueues[LaneCount];
  int32_t FLimits[LaneCount] = {};
  std::vector<TFinished> FFinished;
  std::vector<std::shared_ptr<std::atomic<bool>>> FRunningCancels;
  int32_t FRunning[LaneCount] = {};
  size_t FBusy = 0;
  uint64_t FNextId = 1;
  bool FStop = false;
  std::vector<std::thread> FThreads;
  // Held while the callback runs, so that replacing it waits for a running call.
  std::mutex FNotifyMutex;
  std::function<void()> FOnFinished;
};

}  // namespace celvane
