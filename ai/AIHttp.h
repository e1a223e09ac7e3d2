#pragma once
// The HTTP exchange of the chat back-ends: one POST with headers and a body.
// The back-ends talk to THttpClient only, so tests and the program choose the
// transport; TCurlHttpClient is the real one.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace celvane {

struct THttpRequest {
  std::string URL;
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
  int32_t ConnectTimeoutMS = 10000;
  // Longest silence while waiting for the reply; 0 waits for ever.
  int32_t IOTimeoutMS = 120000;
  // The whole exchange; 0 has no limit.
  int32_t TotalTimeoutMS = 600000;
  // Set by another thread to abandon the exchange (EHttpError "Cancelled.").
  std::shared_ptr<const std::atomic<bool>> Cancel;
};

struct THttpResponse {
  int32_t StatusCode = 0;
  std::string Body;
  // A Retry-After header given in seconds; -1 without one.
  int32_t RetryAfterMS = -1;
};

class THttpClient {
 public:
  virtual ~THttpClient() = default;
  // Raises EHttpError when no complete reply arrives; any status is a reply.
  virtual THttpResponse Post(const THttpRequest& ARequest) = 0;
};

// The time the time-outs of an exchange are measured in; read from the
// threads that send requests.
using THttpClock = std::function<std::chrono::steady_clock::time_point()>;

// libcurl: http and https only, certificates and host names verified,
// redirects not followed, replies beyond MaxHttpReplySize refused, headers
// with a line break or a NUL refused, loopback hosts never through a proxy.
// The silence and total limits are checked at least every HttpWatchInterval,
// on AClock (the steady clock when empty).
class TCurlHttpClient : public THttpClient {
 public:
  explicit TCurlHttpClient(THttpClock AClock = {});
  THttpResponse Post(const THttpRequest& ARequest) override;

 private:
  THttpClock FClock;
};

inline constexpr std::chrono::milliseconds HttpWatchInterval{50};

inline constexpr size_t MaxHttpReplySize = 32u << 20;

// Whether a request to AURL may carry a secret: HTTPS, or plain HTTP to this
// machine. False for a URL that does not parse.
bool IsSafeForSecrets(std::string_view AURL);
// Whether the host of AURL is this machine: "localhost", an IPv4 address of
// 127.0.0.0/8 in dotted-decimal form, or ::1; judged on the parsed address.
bool IsLoopbackURL(std::string_view AURL);
bool IsLoopbackHost(std::string_view AHost);

// How the message of each time-out of an exchange begins.
inline constexpr std::string_view HttpTimedOutText = "Timed out: ";

// "Cancelled.", the message of an exchange abandoned through THttpRequest::Cancel.
inline constexpr const char* HttpCancelledText = "Cancelled.";

}  // namespace celvane
