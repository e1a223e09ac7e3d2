#include "ai/AIHttp.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

#include "ai/AIErrors.h"
#include "runtime/CountText.h"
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
// CURLM is the same type as CURL to the compiler: a deleter of its own.
struct TCurlMultiDeleter {
  void operator()(CURLM* AMulti) const { curl_multi_cleanup(AMulti); }
};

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

enum TStopReason : uint8_t { srNone, srSilence, srTotal, srCancelled };

// The I/O time-outs and the cancel flag, checked by the transfer loop at every
// turn (curl's own low-speed check averages over several seconds): silence is
// measured from the last byte that moved either way once the request began to
// go out (before, the connection is being made: the connect time-out's
// business); the total limit counts from the start. The clock is read once a
// turn.
struct TTransferWatch {
  TTransferWatch(const THttpRequest& ARequest, const THttpClock& AClock)
      : Request(ARequest), Clock(AClock), Start(Now()), LastActivity(Start) {}
  std::chrono::steady_clock::time_point Now() const {
    return Clock ? Clock() : std::chrono::steady_clock::now();
  }
  // ADown and AUp: the body bytes moved so far.
  TStopReason Check(curl_off_t ADown, curl_off_t AUp) {
    const auto now = Now();
    if (Request.Cancel && Request.Cancel->load()) {
      Stop = srCancelled;
    } else if (Request.TotalTimeoutMS > 0 &&
               now - Start >= std::chrono::milliseconds(Request.TotalTimeoutMS)) {
      Stop = srTotal;
    } else if (ADown != Down || AUp != Up || HeaderMoved) {
      Down = ADown;
      Up = AUp;
      HeaderMoved = false;
      LastActivity = now;
    } else if (Request.IOTimeoutMS > 0 && (Up > 0 || Request.Body.empty()) &&
               now - LastActivity >= std::chrono::milliseconds(Request.IOTimeoutMS)) {
      Stop = srSilence;
    }
    return Stop;
  }
  const THttpRequest& Request;
  const THttpClock& Clock;
  std::chrono::steady_clock::time_point Start;
  std::chrono::steady_clock::time_point LastActivity;
  curl_off_t Down = 0, Up = 0;
  // Header bytes came since the last check: news as much as body bytes.
  bool HeaderMoved = false;
  TStopReason Stop = srNone;
  int32_t RetryAfterMS = -1;
};

// Retry-After in seconds (the form the chat services use); a date is not read.
size_t ReadHeader(char* AData, size_t ASize, size_t ACount, void* AUser) {
  auto* watch = static_cast<TTransferWatch*>(AUser);
  watch->HeaderMoved = true;
  const size_t n = ASize * ACount;
  const std::string_view line(AData, n);
  constexpr std::string_view Name = "retry-after:";
  if (line.size() > Name.size() && LowerCase(line.substr(0, Name.size())) == Name) {
    const std::string value = Trim(line.substr(Name.size()));
    int64_t seconds = 0;
    bool digits = !value.empty() && value.size() <= 6;
    for (const char c : value) {
      if (c < '0' || c > '9') digits = false;
      seconds = seconds * 10 + (c - '0');
    }
    if (digits) watch->RetryAfterMS = static_cast<int32_t>(seconds * 1000);
  }
  return n;
}

// "2 seconds", "1 second", "1.5 seconds" or "300 milliseconds".
std::string Duration(int32_t AMilliseconds) {
  if (AMilliseconds < 1000) return CountOf(AMilliseconds, "millisecond", "milliseconds");
  std::string text = std::to_string(AMilliseconds / 1000);
  if (const int32_t rest = AMilliseconds % 1000; rest != 0) {
    std::string fraction = std::to_string(1000 + rest).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + (text == "1" ? " second" : " seconds");
}

// The transfer, with the watch asked at every turn and at least every HttpWatchInterval; a stop of
// the watch ends it (its reason says why).
CURLcode Perform(CURL* AHandle, TTransferWatch& AWatch) {
  const std::unique_ptr<CURLM, TCurlMultiDeleter> multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), AHandle) != CURLM_OK)
    throw EHttpError("The HTTP client could not be created.");
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  CURLMcode code = CURLM_OK;
  for (int running = 1;;) {
    code = curl_multi_perform(multi.get(), &running);
    if (code != CURLM_OK || !running) break;
    curl_off_t down = 0, up = 0;
    curl_easy_getinfo(AHandle, CURLINFO_SIZE_DOWNLOAD_T, &down);
    curl_easy_getinfo(AHandle, CURLINFO_SIZE_UPLOAD_T, &up);
    if (AWatch.Check(down, up) != srNone) break;
    code = curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(HttpWatchInterval.count()), nullptr);
    if (code != CURLM_OK) break;
  }
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi.get(), &left))
    if (message->msg == CURLMSG_DONE && message->easy_handle == AHandle) result = message->data.result;
  curl_multi_remove_handle(multi.get(), AHandle);
  if (code != CURLM_OK) throw EHttpError(curl_multi_strerror(code));
  return result;
}

bool HasLineBreakOrNul(std::string_view AText) {
  return AText.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The host part of AURL as curl parses it; false when it does not parse.
bool ParseURL(std::string_view AURL, std::string& AScheme, std::string& AHost);

void Check(CURLcode ACode) {
  if (ACode != CURLE_OK) throw EHttpError(curl_easy_strerror(ACode));
}

}  // namespace

TCurlHttpClient::TCurlHttpClient(THttpClock AClock) : FClock(std::move(AClock)) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

THttpResponse TCurlHttpClient::Post(const THttpRequest& ARequest) {
  TCurlPtr<CURL> curl(curl_easy_init());
  if (!curl) throw EHttpError("The HTTP client could not be created.");
  CURL* h = curl.get();
  THeaderList headers;
  for (const auto& [name, value] : ARequest.Headers) {
    // A line break would end the header and start one of the text's choosing.
    if (HasLineBreakOrNul(name) || HasLineBreakOrNul(value))
      throw EHttpError("A request header holds a line break or a NUL character; the request was not sent.");
    headers.Add(name + ": " + value);
  }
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
  // Our headers (the key among them) go to the server only, never to a proxy.
  Check(curl_easy_setopt(h, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE));
  // A proxy has no business with a request to this machine, and would see it in the clear.
  if (IsLoopbackURL(ARequest.URL)) Check(curl_easy_setopt(h, CURLOPT_NOPROXY, "*"));
  Check(curl_easy_setopt(h, CURLOPT_POST, 1L));
  Check(curl_easy_setopt(h, CURLOPT_POSTFIELDS, ARequest.Body.data()));
  Check(curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(ARequest.Body.size())));
  Check(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ARequest.ConnectTimeoutMS)));
  TTransferWatch watch(ARequest, FClock);
  Check(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &ReadHeader));
  Check(curl_easy_setopt(h, CURLOPT_HEADERDATA, &watch));
  Check(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteReply));
  Check(curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink));

  const CURLcode rc = Perform(h, watch);
  if (sink.TooLarge) throw EHttpError("The reply is larger than 32 MiB.");
  switch (watch.Stop) {
    case srSilence:
      throw EHttpError(std::string(HttpTimedOutText) + "the server sent no data for " +
                       Duration(ARequest.IOTimeoutMS) + ".");
    case srTotal:
      throw EHttpError(std::string(HttpTimedOutText) + "the reply took longer than " +
                       Duration(ARequest.TotalTimeoutMS) + ".");
    case srCancelled:
      throw EHttpError(HttpCancelledText);
    case srNone:
      break;
  }
  // Only the connect time-out is curl's own.
  if (rc == CURLE_OPERATION_TIMEDOUT)
    throw EHttpError(std::string(HttpTimedOutText) + "no connection to the server within " +
                     Duration(ARequest.ConnectTimeoutMS) + ".");
  if (rc != CURLE_OK) throw EHttpError(errors[0] ? std::string(errors) : std::string(curl_easy_strerror(rc)));
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  return {static_cast<int32_t>(status), std::move(sink.Body), watch.RetryAfterMS};
}

namespace {

bool ParseURL(std::string_view AURL, std::string& AScheme, std::string& AHost) {
  TCurlPtr<CURLU> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(AURL).c_str(), 0) != CURLUE_OK) return false;
  char* raw = nullptr;
  if (curl_url_get(url.get(), CURLUPART_SCHEME, &raw, 0) != CURLUE_OK) return false;
  const TCurlPtr<char> scheme(raw);
  if (curl_url_get(url.get(), CURLUPART_HOST, &raw, 0) != CURLUE_OK) return false;
  const TCurlPtr<char> host(raw);
  AScheme = LowerCase(scheme.get());
  AHost = LowerCase(host.get());
  return true;
}

}  // namespace

bool IsLoopbackHost(std::string_view AHost) {
  std::string host(AHost);
  if (host == "localhost") return true;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    in6_addr v6{};
    return inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &v6) == 1 &&
           IN6_IS_ADDR_LOOPBACK(&v6);
  }
  // inet_pton takes the dotted-decimal form only: four numbers of 0 to 255.
  in_addr v4{};
  return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

bool IsLoopbackURL(std::string_view AURL) {
  std::string scheme, host;
  return ParseURL(AURL, scheme, host) && IsLoopbackHost(host);
}

bool IsSafeForSecrets(std::string_view AURL) {
  std::string scheme, host;
  if (!ParseURL(AURL, scheme, host)) return false;
  return scheme == "https" || (scheme == "http" && IsLoopbackHost(host));
}

}  // namespace celvane
