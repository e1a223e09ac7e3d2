#include "ai/AIHttp.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

#include "ai/AIErrors.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

struct TCurlDeleter {
  void operator()(CURL* AHandle) const { curl_easy_cleanup(AHandle); }
  void operator()(CURLU* AUrl) const { curl_url_cleanup(AUrl); }
  void operator()(char* AText) const { curl_free(AText); }
};
template <typename T>
using TCurlPtr = std::unique_ptr<T, TCurlDeleter>;

class THeaderList {
 public:
  THeaderList() = default;
  ~THeaderList() { curl_slist_free_all(FHead); }
  THeaderList(const THeaderList&) = delete;
  THeaderList& operator=(const THeaderList&) = delete;
  void Add(const std::string& ALine) {
    curl_slist* head = curl_slist_append(FHead, ALine.c_str());
    if (!head) throw EHttpError("Out of memory for the request headers.");
    FHead = head;
  }
  curl_slist* Head() const { return FHead; }

 private:
  curl_slist* FHead = nullptr;
};

struct TReplySink {
  std::string Body;
  bool TooLarge = false;
};

size_t WriteReply(char* AData, size_t ASize, size_t ACount, void* AUser) {
  auto* sink = static_cast<TReplySink*>(AUser);
  const size_t n = ASize * ACount;
  if (sink->Body.size() + n > MaxHttpReplySize) {
    sink->TooLarge = true;
    return 0;  // makes curl end the transfer with an error
  }
  sink->Body.append(AData, n);
  return n;
}

// The I/O time-out: curl's own low-speed check averages over several seconds,
// so silence is measured here, from the last byte that moved either way.
struct TSilenceWatch {
  int32_t TimeoutMS;
  std::chrono::steady_clock::time_point LastActivity = std::chrono::steady_clock::now();
  curl_off_t Down = 0, Up = 0;
  bool TimedOut = false;
};

int WatchSilence(void* AUser, curl_off_t, curl_off_t ADown, curl_off_t, curl_off_t AUp) {
  auto* watch = static_cast<TSilenceWatch*>(AUser);
  const auto now = std::chrono::steady_clock::now();
  if (ADown != watch->Down || AUp != watch->Up) {
    watch->Down = ADown;
    watch->Up = AUp;
    watch->LastActivity = now;
    return 0;
  }
  if (now - watch->LastActivity < std::chrono::milliseconds(watch->TimeoutMS)) return 0;
  watch->TimedOut = true;
  return 1;  // ends the transfer
}

void Check(CURLcode ACode) {
  if (ACode != CURLE_OK) throw EHttpError(curl_easy_strerror(ACode));
}

}  // namespace

TCurlHttpClient::TCurlHttpClient() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

THttpResponse TCurlHttpClient::Post(const THttpRequest& ARequest) {
  TCurlPtr<CURL> curl(curl_easy_init());
  if (!curl) throw EHttpError("The HTTP client could not be created.");
  CURL* h = curl.get();
  THeaderList headers;
  for (const auto& [name, value] : ARequest.Headers) headers.Add(name + ": " + value);
  // An empty Expect header keeps curl from waiting for "100 Continue" on larger bodies.
  headers.Add("Expect:");
  TReplySink sink;
  char errors[CURL_ERROR_SIZE] = {};
  Check(curl_easy_setopt(h, CURLOPT_URL, ARequest.URL.c_str()));
  Check(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https"));
  Check(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L));
  Check(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
  Check(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
  Check(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
  Check(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errors));
  Check(curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.Head()));
  Check(curl_easy_setopt(h, CURLOPT_POST, 1L));
  Check(curl_easy_setopt(h, CURLOPT_POSTFIELDS, ARequest.Body.data()));
  Check(curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(ARequest.Body.size())));
  Check(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ARequest.ConnectTimeoutMS)));
  TSilenceWatch silence{ARequest.IOTimeoutMS};
  if (ARequest.IOTimeoutMS > 0) {
    Check(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &WatchSilence));
    Check(curl_easy_setopt(h, CURLOPT_XFERINFODATA, &silence));
    Check(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
  }
  Check(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteReply));
  Check(curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink));

  const CURLcode rc = curl_easy_perform(h);
  if (sink.TooLarge) throw EHttpError("The reply is larger than 32 MiB.");
  if (silence.TimedOut)
    throw EHttpError("No data received for " + std::to_string(ARequest.IOTimeoutMS) + " milliseconds.");
  if (rc != CURLE_OK) throw EHttpError(errors[0] ? std::string(errors) : std::string(curl_easy_strerror(rc)));
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  return {static_cast<int32_t>(status), std::move(sink.Body)};
}

bool IsSafeForSecrets(std::string_view AURL) {
  TCurlPtr<CURLU> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(AURL).c_str(), 0) != CURLUE_OK) return false;
  char* raw = nullptr;
  if (curl_url_get(url.get(), CURLUPART_SCHEME, &raw, 0) != CURLUE_OK) return false;
  const TCurlPtr<char> scheme(raw);
  if (LowerCase(scheme.get()) == "https") return true;
  if (curl_url_get(url.get(), CURLUPART_HOST, &raw, 0) != CURLUE_OK) return false;
  const TCurlPtr<char> hostText(raw);
  const std::string host = LowerCase(hostText.get());
  if (host == "localhost" || host == "[::1]") return true;
  // 127.0.0.0/8 written as a dotted quad.
  if (!host.starts_with("127.")) return false;
  int parts = 1;
  for (char c : host) {
    if (c == '.')
      ++parts;
    else if (c < '0' || c > '9')
      return false;
  }
  return parts == 4;
}

}  // namespace celvane
