#pragma once
// One helper stage: a helper thread fills batches while the calling thread
// consumes the ones filled before, in order. A fixed set of batches goes round
// between the two, so the helper runs at most that many batches ahead and no
// batch is allocated during the run. The helper only touches the batches and
// what its fill function was handed; it is joined before RunBatchesOnHelper
// returns, and an error on either side ends the run and reaches the caller.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace celvane {

template <typename TBatch>
class TsBatchQueue {
 public:
  explicit TsBatchQueue(size_t ASlots) {
    for (size_t i = 0; i < ASlots; ++i) FEmpty.push_back(&FBatches.emplace_back());
  }
  TsBatchQueue(const TsBatchQueue&) = delete;
  TsBatchQueue& operator=(const TsBatchQueue&) = delete;

  // The helper's side. nullptr once the consumer has stopped.
  TBatch* TakeEmpty() {
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [&] { return FStopped || !FEmpty.empty(); });
    if (FStopped) return nullptr;
    return Pop(FEmpty);
  }
  void PutFull(TBatch* ABatch) { Push(FFull, ABatch); }
  // No batch follows; AError (when set) ends the run after the batches before it.
  void Finish(std::exception_ptr AError) {
    const std::lock_guard lock(FLock);
    FError = AError;
    FFinished = true;
    FChanged.notify_all();
  }

  // The consumer's side. nullptr once the helper has finished and every full batch was taken.
  TBatch* TakeFull() {
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [&] { return FFinished || !FFull.empty(); });
    return FFull.empty() ? nullptr : Pop(FFull);
  }
  void PutEmpty(TBatch* ABatch) { Push(FEmpty, ABatch); }
  // The consumer gives up: the helper ends after the batch it is filling.
  void Stop() {
    const std::lock_guard lock(FLock);
    FStopped = true;
    FChanged.notify_all();
  }
  std::exception_ptr Error() {
    const std::lock_guard lock(FLock);
    return FError;
  }

 private:
  static TBatch* Pop(std::deque<TBatch*>& AQueue) {
    TBatch* batch = AQueue.front();
    AQueue.pop_front();
    return batch;
  }
  void Push(std::deque<TBatch*>& AQueue, TBatch* ABatch) {
    const std::lock_guard lock(FLock);
    AQueue.push_back(ABatch);
    FChanged.notify_all();
  }

  std::deque<TBatch> FBatches;  // never moves its elements when it grows at the end
  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<TBatch*> FEmpty;
  std::deque<TBatch*> FFull;
  bool FFinished = false;
  bool FStopped = false;
  std::exception_ptr FError;
};

// Runs AFill(TBatch&) on a helper thread, batch after batch, until it returns
// false (its batch is consumed still), and AConsume(TBatch&) on the calling
// thread for each filled batch in order. A batch comes back to AFill as the
// consumer left it. Returns false, having run nothing, when no thread could be
// started. An exception from AFill reaches the caller after the batches before
// it were consumed; one from AConsume stops the helper and is passed on.
template <typename TBatch, typename TFill, typename TConsume>
bool RunBatchesOnHelper(size_t ASlots, TFill AFill, TConsume AConsume) {
  TsBatchQueue<TBatch> queue(ASlots);
  std::thread helper;
  try {
    helper = std::thread([&queue, &AFill] {
      try {
        bool more = true;
        while (more) {
          TBatch* batch = queue.TakeEmpty();
          if (!batch) break;
          more = AFill(*batch);
          queue.PutFull(batch);
        }
        queue.Finish(nullptr);
      } catch (...) {
        queue.Finish(std::current_exception());
      }
    });
  } catch (const std::system_error&) {
    return false;
  }
  try {
    while (TBatch* batch = queue.TakeFull()) {
      AConsume(*batch);
      queue.PutEmpty(batch);
    }
  } catch (...) {
    queue.Stop();
    helper.join();
    throw;
  }
  helper.join();
  if (const std::exception_ptr error = queue.Error()) std::rethrow_exception(error);
  return true;
}

}  // namespace celvane
