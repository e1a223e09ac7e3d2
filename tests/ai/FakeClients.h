#pragma once
// HTTP clients for the back-end tests: one that answers without a network,
// and one that passes requests to the real client with shorter time-outs.
#include <algorithm>
#include <functional>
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

// The real client, with every time-out cut to at most AMaxMS so that a
// silent server costs a test a second, not half a minute. Keeps the requests
// as the back-end built them.
class TQuickCurlClient : public THttpClient {
 public:
  explicit TQuickCurlClient(int32_t AMaxMS = 1000) : FMaxMS(AMaxMS) {}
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
