#pragma once
// The HTTP exchange of the chat back-ends: one POST with headers and a body.
// The back-ends talk to THttpClient only, so tests and the program choose the
// transport; TCurlHttpClient is the real one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace celvane {

struct THttpRequest {
  std::string URL;
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
  int32_t ConnectTimeoutMS = 3000;
  // Longest silence while waiting for the reply; 0 waits for ever.
  int32_t IOTimeoutMS = 0;
};

struct THttpResponse {
  int32_t StatusCode = 0;
  std::string Body;
};

class THttpClient {
 public:
  virtual ~THttpClient() = default;
  // Raises EHttpError when no complete reply arrives; any status is a reply.
  virtual THttpResponse Post(const THttpRequest& ARequest) = 0;
};

// libcurl: http and https only, certificates and host names verified,
// redirects not followed, replies beyond MaxHttpReplySize refused.
class TCurlHttpClient : public THttpClient {
 public:
  TCurlHttpClient();
  THttpResponse Post(const THttpRequest& ARequest) override;
};

inline constexpr size_t MaxHttpReplySize = 32u << 20;

// Whether a request to AURL may carry a secret: HTTPS, or plain HTTP to this
// machine (localhost, 127.0.0.0/8, ::1). False for a URL that does not parse.
bool IsSafeForSecrets(std::string_view AURL);

}  // namespace celvane
