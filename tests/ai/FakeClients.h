#pragma once
// HTTP clients for the back-end tests: one that answers without a network,
// and one that passes requests to the real client with shorter time-outs.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "ai/AIErrors.h"
#include "ai/AIHttp.h"

namespace celvane::testing {

class TRecordingClient : public THttpClient {
 public:
  using TReply = std::function<THttpResponse(const THttpRequest&)>;
  explicit TRecordingClient(TReply AReply = {}) : FReply(std::move(AReply)) {}
  THttpResponse Post(const THttpRequest& ARequest) override {
    Requests.push_back(ARequest);
    if (!FReply) return {200, R"({"choices": [{"message": {"content": "{\"result\": \"ok\"}"}}]})"};
    return FReply(ARequest);
  }
  std::vector<THttpRequest> Requests;

 private:
  TReply FReply;
};

// Time that passes only as it is read: each reading is AStep after the one
// before, on whichever thread reads it. The transfer watch reads it once a
// turn of its loop, and an idle turn takes HttpWatchInterval: a silence of n
// steps is found after n idle turns, whatever the step, so a test waits for no
// time-out on the wall clock.
inline THttpClock SteppingClock(std::chrono::milliseconds AStep) {
  auto readings = std::make_shared<std::atomic<int64_t>>(0);
  const auto origin = std::chrono::steady_clock::now();
  return [readings, origin, AStep] { return origin + AStep * readings->fetch_add(1); };
}

// Time that moves only when the test moves it, for the pauses a server asks for.
class TManualClock {
 public:
  THttpClock Clock() const {
    return [ms = FMS, readings = FReadings] {
      const auto now = Origin() + std::chrono::milliseconds(ms->load());
      readings->fetch_add(1);
      return now;
    };
  }
  void Advance(std::chrono::milliseconds AStep) { *FMS += AStep.count(); }
  int64_t MS() const { return FMS->load(); }
  // Whether the clock was read ACount times within ten seconds: a pause asked for was taken from
  // the time as it stood, not from a later one.
  bool ReadingsReach(int64_t ACount) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (FReadings->load() < ACount) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

 private:
  // Well after the clock's epoch, which a hold takes for none.
  static std::chrono::steady_clock::time_point Origin() {
    return std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  }
  std::shared_ptr<std::atomic<int64_t>> FMS = std::make_shared<std::atomic<int64_t>>(0);
  std::shared_ptr<std::atomic<int64_t>> FReadings = std::make_shared<std::atomic<int64_t>>(0);
};

// The real client, with every time-out cut to at most AMaxMS and measured on a
// clock that steps a tenth of it at each reading, so that a silent server
// costs a test ten idle turns (half a second), not half a minute. Keeps the
// requests as the back-end built them.
class TQuickCurlClient : public THttpClient {
 public:
  explicit TQuickCurlClient(int32_t AMaxMS = 1000)
      : FMaxMS(AMaxMS), FClient(SteppingClock(std::chrono::milliseconds(AMaxMS / 10))) {}
  THttpResponse Post(const THttpRequest& ARequest) override {
    Requests.push_back(ARequest);
    THttpRequest quick = ARequest;
    quick.ConnectTimeoutMS = std::min(quick.ConnectTimeoutMS, FMaxMS);
    quick.IOTimeoutMS = quick.IOTimeoutMS > 0 ? std::min(quick.IOTimeoutMS, FMaxMS) : 0;
    return FClient.Post(quick);
  }
  std::vector<THttpRequest> Requests;

 private:
  int32_t FMaxMS;
  TCurlHttpClient FClient;
};

}  // namespace celvane::testing
