/*
 * Runs closures on worker threads, sorted into lanes that each have their own limit, hold and
 * time-out count. Submit queues a job and starts threads as needed; Run takes the oldest runnable
 * job, runs it without the lock, stores the result and calls the callback, and the owner fetches
 * results with TakeFinished. FMutex guards queues, counters and results, and FWake wakes idle
 * workers, pausing work and a waiting owner alike. Stopping and cancelling set flags that running
 * work has to poll through its TControl.
 */
#include "ai/AIRequestPool.h"

#include <algorithm>
#include <exception>

namespace celvane {

bool TAIRequestPool::TControl::Pause(int32_t AMilliseconds) const {
  // CancelAll and StopUnsent set their flags under this mutex, so their change cannot slip in
  // between the check and the wait.
  std::unique_lock lock(FPool.FMutex);
  const auto over = [this] { return Cancelled() || Stopped() || FPool.FStop; };
  FPool.FWake.wait_for(lock, std::chrono::milliseconds(std::max(AMilliseconds, 0)), over);
  return !over();
}

void TAIRequestPool::TControl::HoldLane(int32_t AMilliseconds) const {
  {
    const std::lock_guard lock(FPool.FMutex);
    auto& until = FPool.FHeldUntil[FJob.Lane];
    until = std::max(until, FPool.FClock() + std::chrono::milliseconds(std::max(AMilliseconds, 0)));
  }
  // A worker in Run's untimed wait must look again and change to the timed one, or it could sleep
  // past the end of this hold.
  FPool.FWake.notify_all();
}

bool TAIRequestPool::TControl::WaitForLane() const {
  std::unique_lock lock(FPool.FMutex);
  const auto over = [this] { return Cancelled() || Stopped() || FPool.FStop; };
  for (;;) {
    if (over()) return false;
    const std::chrono::milliseconds held = FPool.HeldFor(FJob.Lane);
    if (held.count() <= 0) return true;
    // Waits in slices and asks again: a hold of 120 ms takes about 50, 50 and 20, and a longer
    // hold set meanwhile is seen at the next turn.
    FPool.FWake.wait_for(lock, std::min(held, HoldWatchInterval), over);
  }
}

void TAIRequestPool::TControl::NoteExchange(bool ATimedOut) const {
  const std::lock_guard lock(FPool.FMutex);
  int32_t& count = FPool.FTimeoutsInARow[FJob.Lane];
  // Time-out, time-out, answer, time-out leaves the count at 1. An answer does not lift a halt
  // already set; that takes ResumeLanes.
  count = ATimedOut ? count + 1 : 0;
  if (count >= TimeoutsToHalt) FPool.FHalted[FJob.Lane] = true;
}

// RunnableLane does not look at FHalted, so work in a halted lane is still started and has to ask
// here itself.
bool TAIRequestPool::TControl::LaneHalted() const {
  const std::lock_guard lock(FPool.FMutex);
  return FPool.FHalted[FJob.Lane];
}

TAIRequestPool::~TAIRequestPool() {
  // Comes first, so that a callback still running is waited out and none starts while the pool
  // goes down.
  SetOnFinished({});
  {
    const std::lock_guard lock(FMutex);
    FStop = true;
    for (auto& queue : FQueues) queue.clear();
    for (const auto& flags : FRunningFlags) flags.Cancel->store(true);
  }
  FWake.notify_all();
  for (std::thread& thread : FThreads) thread.join();
}

void TAIRequestPool::SetOnFinished(std::function<void()> AOnFinished) {
  // The callback must not call this: Run holds the same non-recursive mutex around it.
  const std::lock_guard lock(FNotifyMutex);
  FOnFinished = std::move(AOnFinished);
}

uint64_t TAIRequestPool::Submit(uint8_t ALane, int32_t ALimit, TWork AWork) {
  uint64_t id = 0;
  {
    const std::lock_guard lock(FMutex);
    id = FNextId++;
    const size_t lane = ALane % LaneCount;
    FLimits[lane] = std::max(ALimit, 1);
    const auto flag = [] { return std::make_shared<std::atomic<bool>>(false); };
    FQueues[lane].push_back(
        {id, FLimits[lane], std::move(AWork), {static_cast<uint8_t>(lane), flag(), flag(), flag()}});
    while (WantsThread() && FThreads.size() < MaxThreads) FThreads.emplace_back([this] { Run(); });
  }
  FWake.notify_all();
  return id;
}

// Like the queue helpers below, expects the caller to hold FMutex.
std::chrono::milliseconds TAIRequestPool::HeldFor(size_t ALane) const {
  const auto until = FHeldUntil[ALane];
  if (until == std::chrono::steady_clock::time_point{}) return std::chrono::milliseconds(0);
  const auto left = until - FClock();
  // Rounded up: a hold is waited out, not a millisecond short of it.
  return std::max(std::chrono::ceil<std::chrono::milliseconds>(left), std::chrono::milliseconds(0));
}

bool TAIRequestPool::AnyQueueHeld() const {
  for (size_t lane = 0; lane < LaneCount; ++lane)
    if (!FQueues[lane].empty() && HeldFor(lane).count() > 0) return true;
  return false;
}

size_t TAIRequestPool::RunnableLane() const {
  size_t best = LaneCount;
  for (size_t lane = 0; lane < LaneCount; ++lane) {
    const std::deque<TJob>& queue = FQueues[lane];
    if (queue.empty() || FRunning[lane] >= queue.front().Limit || HeldFor(lane).count() > 0) continue;
    // Ids rise with each Submit, so comparing the heads finds the oldest: head 7 in lane 0 and
    // head 5 in lane 2 give lane 2.
    if (best == LaneCount || queue.front().Id < FQueues[best].front().Id) best = lane;
  }
  return best;
}

size_t TAIRequestPool::Queued() const {
  size_t n = 0;
  for (const auto& queue : FQueues) n += queue.size();
  return n;
}

bool TAIRequestPool::WantsThread() const {
  size_t startable = 0;
  for (size_t lane = 0; lane < LaneCount; ++lane)
    startable +=
        std::min(FQueues[lane].size(), static_cast<size_t>(std::max(FLimits[lane] - FRunning[lane], 0)));
  // With 5 jobs queued, a limit of 4 and 1 running, 3 could start; 2 threads of which 1 is busy
  // leave 1 idle, so another is wanted.
  return startable > FThreads.size() - FBusy;
}

void TAIRequestPool::Run() {
  std::unique_lock lock(FMutex);
  for (;;) {
    size_t lane = LaneCount;
    const auto ready = [&] { return FStop || (lane = RunnableLane()) != LaneCount; };
    while (!ready()) {
      // Nothing notifies when a hold runs out, so the wait is timed while one stands.
      if (AnyQueueHeld())
        FWake.wait_for(lock, HoldWatchInterval);
      else
        FWake.wait(lock);
    }
    if (FStop) return;
    TJob taken = std::move(FQueues[lane].front());
    FQueues[lane].pop_front();
    const uint8_t takenLane = taken.Flags.Lane;
    ++FRunning[takenLane];
    ++FBusy;
    FRunningFlags.push_back(taken.Flags);
    // The work runs unlocked, since TControl's Pause, HoldLane and WaitForLane lock FMutex
    // themselves.
    lock.unlock();

    TPerplexityResponse response;
    try {
      response = taken.Work(TControl(*this, taken.Flags));
    } catch (const std::exception& e) {
      // Nothing a request raises may end its worker.
      response.Error = e.what();
      response.Content = APIErrorPrefix + response.Error;
    } catch (...) {
      response.Error = "Unknown failure of the request.";
      response.Content = APIErrorPrefix + response.Error;
    }
    // Frees what the closure captured before the result can be taken, and outside the lock.
    taken.Work = nullptr;

    lock.lock();
    --FRunning[takenLane];
    --FBusy;
    std::erase_if(FRunningFlags,
                  [&](const TControl::TJobFlags& AFlags) { return AFlags.Cancel == taken.Flags.Cancel; });
    const bool keep = !taken.Flags.Cancel->load();
    if (keep) FFinished.push_back({taken.Id, std::move(response), taken.Flags.Abandoned->load()});
    lock.unlock();
    // A lane has room again, and a waiting owner may have its result.
    FWake.notify_all();
    // FMutex is free here, so the callback may call TakeFinished.
    if (keep) {
      const std::lock_guard notify(FNotifyMutex);
      if (FOnFinished) FOnFinished();
    }
    lock.lock();
  }
}

std::vector<TAIRequestPool::TFinished> TAIRequestPool::TakeFinished() {
  const std::lock_guard lock(FMutex);
  std::vector<TFinished> finished;
  finished.swap(FFinished);
  return finished;
}

void TAIRequestPool::WaitForFinished(std::chrono::milliseconds ATimeout) {
  std::unique_lock lock(FMutex);
  FWake.wait_for(lock, ATimeout,
                 [this] { return !FFinished.empty() || (Queued() == 0 && FBusy == 0) || FStop; });
}

void TAIRequestPool::CancelAll() {
  {
    const std::lock_guard lock(FMutex);
    for (auto& queue : FQueues) queue.clear();
    for (const auto& flags : FRunningFlags) flags.Cancel->store(true);
  }
  FWake.notify_all();
}

// The ids returned will bring no result; running work may still deliver one, perhaps marked
// Abandoned.
std::vector<uint64_t> TAIRequestPool::StopUnsent() {
  std::vector<uint64_t> dropped;
  {
    const std::lock_guard lock(FMutex);
    for (auto& queue : FQueues) {
      for (const TJob& job : queue) dropped.push_back(job.Id);
      queue.clear();
    }
    for (const auto& flags : FRunningFlags) flags.Stop->store(true);
  }
  FWake.notify_all();
  return dropped;
}

std::vector<uint8_t> TAIRequestPool::HaltedLanes() const {
  const std::lock_guard lock(FMutex);
  std::vector<uint8_t> halted;
  for (size_t lane = 0; lane < LaneCount; ++lane)
    if (FHalted[lane]) halted.push_back(static_cast<uint8_t>(lane));
  return halted;
}

void TAIRequestPool::ResumeLanes() {
  const std::lock_guard lock(FMutex);
  for (size_t lane = 0; lane < LaneCount; ++lane) {
    FHalted[lane] = false;
    FTimeoutsInARow[lane] = 0;
  }
}

size_t TAIRequestPool::Outstanding() const {
  const std::lock_guard lock(FMutex);
  return Queued() + FBusy + FFinished.size();
}

}  // namespace celvane
