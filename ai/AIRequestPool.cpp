#include "ai/AIRequestPool.h"

#include <algorithm>
#include <exception>

namespace celvane {

bool TAIRequestPool::TControl::Pause(int32_t AMilliseconds) const {
  std::unique_lock lock(FPool.FMutex);
  FPool.FWake.wait_for(lock, std::chrono::milliseconds(std::max(AMilliseconds, 0)),
                       [this] { return FCancel->load() || FPool.FStop; });
  return !FCancel->load() && !FPool.FStop;
}

TAIRequestPool::~TAIRequestPool() {
  SetOnFinished({});
  {
    const std::lock_guard lock(FMutex);
    FStop = true;
    for (auto& queue : FQueues) queue.clear();
    for (const auto& cancel : FRunningCancels) cancel->store(true);
  }
  FWake.notify_all();
  for (std::thread& thread : FThreads) thread.join();
}

void TAIRequestPool::SetOnFinished(std::function<void()> AOnFinished) {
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
    FQueues[lane].push_back({id, static_cast<uint8_t>(lane), FLimits[lane], std::move(AWork),
                             std::make_shared<std::atomic<bool>>(false)});
    while (WantsThread() && FThreads.size() < MaxThreads) FThreads.emplace_back([this] { Run(); });
  }
  FWake.notify_all();
  return id;
}

size_t TAIRequestPool::RunnableLane() const {
  size_t best = LaneCount;
  for (size_t lane = 0; lane < LaneCount; ++lane) {
    const std::deque<TJob>& queue = FQueues[lane];
    if (queue.empty() || FRunning[lane] >= queue.front().Limit) continue;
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
  return startable > FThreads.size() - FBusy;
}

void TAIRequestPool::Run() {
  std::unique_lock lock(FMutex);
  for (;;) {
    size_t lane = LaneCount;
    FWake.wait(lock, [&] { return FStop || (lane = RunnableLane()) != LaneCount; });
    if (FStop) return;
    TJob taken = std::move(FQueues[lane].front());
    FQueues[lane].pop_front();
    ++FRunning[taken.Lane];
    ++FBusy;
    FRunningCancels.push_back(taken.Cancel);
    lock.unlock();

    TPerplexityResponse response;
    try {
      response = taken.Work(TControl(*this, taken.Cancel));
    } catch (const std::exception& e) {
      // Nothing a request raises may end its worker.
      response.Error = e.what();
      response.Content = APIErrorPrefix + response.Error;
    } catch (...) {
      response.Error = "Unknown failure of the request.";
      response.Content = APIErrorPrefix + response.Error;
    }
    taken.Work = nullptr;

    lock.lock();
    --FRunning[taken.Lane];
    --FBusy;
    std::erase(FRunningCancels, taken.Cancel);
    const bool keep = !taken.Cancel->load();
    if (keep) FFinished.push_back({taken.Id, std::move(response)});
    lock.unlock();
    // A lane has room again, and a waiting owner may have its result.
    FWake.notify_all();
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
    for (const auto& cancel : FRunningCancels) cancel->store(true);
  }
  FWake.notify_all();
}

size_t TAIRequestPool::Outstanding() const {
  const std::lock_guard lock(FMutex);
  return Queued() + FBusy + FFinished.size();
}

}  // namespace celvane
