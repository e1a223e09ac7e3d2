#pragma once
// The worker threads of the AI requests. A piece of work is a closure that
// holds a copy of everything its request needs (texts, URL, key, model as
// values, never a workbook); it runs on a worker, at most a given number of
// one lane (a back-end) at a time, and its result waits for the owner's
// thread to take it. A lane may be held until a time (a server asked to
// wait): its queued work starts after it, in its order. Stopping drops the
// queued work and tells the running work to send nothing more, its exchange
// on its way goes on; cancelling also ends that exchange and drops what the
// work still returns. Results that were ready before stay to be taken.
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
    const std::shared_ptr<std::atomic<bool>>& Cancel() const { return FJob.Cancel; }
    bool Cancelled() const { return FJob.Cancel->load(); }
    // Whether the work may send nothing more: the owner stopped what was not on its way.
    bool Stopped() const { return FJob.Stop->load(); }
    // Waits AMilliseconds on the worker; false when the work was stopped or cancelled meanwhile.
    bool Pause(int32_t AMilliseconds) const;
    // Holds the work of this lane back until AMilliseconds from now on the pool's clock (a later
    // hold that stands already is kept).
    void HoldLane(int32_t AMilliseconds) const;
    // Waits on the worker while the lane is held; false when the work was stopped or cancelled meanwhile.
    bool WaitForLane() const;
    // The work ends without a result: nothing of it was on its way when it was stopped.
    void Abandon() const { FJob.Abandoned->store(true); }
    // Notes how an exchange of this lane ended: TimeoutsToHalt time-outs in a row halt the lane.
    void NoteExchange(bool ATimedOut) const;
    // Whether the lane was halted: its server has stopped answering, and asking it more would only wait.
    bool LaneHalted() const;

   private:
    friend class TAIRequestPool;
    struct TJobFlags {
      uint8_t Lane = 0;
      std::shared_ptr<std::atomic<bool>> Cancel, Stop, Abandoned;
    };
    TControl(TAIRequestPool& APool, TJobFlags AJob) : FPool(APool), FJob(std::move(AJob)) {}
    TAIRequestPool& FPool;
    TJobFlags FJob;
  };
  using TWork = std::function<TPerplexityResponse(const TControl& AControl)>;
  using TClock = std::function<std::chrono::steady_clock::time_point()>;

  struct TFinished {
    uint64_t Id;
    TPerplexityResponse Response;
    // Stopped before anything of it was on its way: no answer.
    bool Abandoned = false;
  };

  // The most threads the pool starts, whatever the lanes' limits add up to.
  static constexpr size_t MaxThreads = 32;
  // Time-outs in a row after which a lane is halted until ResumeLanes.
  static constexpr int32_t TimeoutsToHalt = 3;

  TAIRequestPool() = default;
  // Cancels everything and joins the workers.
  ~TAIRequestPool();
  TAIRequestPool(const TAIRequestPool&) = delete;
  TAIRequestPool& operator=(const TAIRequestPool&) = delete;

  // Called on a worker each time a result is ready to be taken. Once the
  // setter returns, the previous callback runs no more.
  void SetOnFinished(std::function<void()> AOnFinished);

  // The time lanes are held by; the steady clock until set. Set it while nothing runs.
  void SetClock(TClock AClock) {
    FClock = AClock ? std::move(AClock) : TClock(std::chrono::steady_clock::now);
  }

  // Queues AWork in lane ALane, of which at most ALimit (at least 1) run at
  // once; returns the id its result will carry.
  uint64_t Submit(uint8_t ALane, int32_t ALimit, TWork AWork);
  // The results ready since the last call, in the order they finished.
  std::vector<TFinished> TakeFinished();
  // Waits until a result is ready or nothing is queued or running, at most ATimeout.
  void WaitForFinished(std::chrono::milliseconds ATimeout);
  void CancelAll();
  // Drops the queued work and stops the running work; returns the ids of the work dropped.
  std::vector<uint64_t> StopUnsent();
  // Work queued or running, results not yet taken included.
  size_t Outstanding() const;
  // The lanes halted by time-outs in a row, in their order.
  std::vector<uint8_t> HaltedLanes() const;
  // Every lane takes work again, its count of time-outs back at zero.
  void ResumeLanes();

 private:
  struct TJob {
    uint64_t Id;
    int32_t Limit;
    TWork Work;
    TControl::TJobFlags Flags;
  };
  static constexpr size_t LaneCount = 8;
  // The longest a worker waits before it reads the clock again while a lane is held: a clock
  // given by a test moves as it likes.
  static constexpr std::chrono::milliseconds HoldWatchInterval{50};

  void Run();
  // How long lane ALane is still held; 0 when it is not.
  std::chrono::milliseconds HeldFor(size_t ALane) const;
  // Whether a lane with queued work is held: the workers then wait no longer than HoldWatchInterval.
  bool AnyQueueHeld() const;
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
  std::vector<TControl::TJobFlags> FRunningFlags;
  int32_t FRunning[LaneCount] = {};
  std::chrono::steady_clock::time_point FHeldUntil[LaneCount] = {};
  int32_t FTimeoutsInARow[LaneCount] = {};
  bool FHalted[LaneCount] = {};
  TClock FClock = std::chrono::steady_clock::now;
  size_t FBusy = 0;
  uint64_t FNextId = 1;
  bool FStop = false;
  std::vector<std::thread> FThreads;
  // Held while the callback runs, so that replacing it waits for a running call.
  std::mutex FNotifyMutex;
  std::function<void()> FOnFinished;
};

}  // namespace celvane
