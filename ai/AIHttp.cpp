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

// The I/O time-outs and the cancel flag: curl's own low-speed check averages
// over several seconds, so silence is measured here, from the last byte that
// moved either way; the total limit counts from the start.
struct TTransferWatch {
  const THttpRequest& Request;
  std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point LastActivity = Start;
  curl_off_t Down = 0, Up = 0;
  TStopReason Stop = srNone;
  int32_t RetryAfterMS = -1;
};

// Retry-After in seconds (the form the chat services use); a date is not read.
// Header bytes count as data for the silence watch too.
size_t ReadHeader(char* AData, size_t ASize, size_t ACount, void* AUser) {
  auto* watch = static_cast<TTransferWatch*>(AUser);
  watch->LastActivity = std::chrono::steady_clock::now();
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

int WatchTransfer(void* AUser, curl_off_t, curl_off_t ADown, curl_off_t, curl_off_t AUp) {
  auto* watch = static_cast<TTransferWatch*>(AUser);
  const THttpRequest& request = watch->Request;
  const auto now = std::chrono::steady_clock::now();
  if (request.Cancel && request.Cancel->load()) {
    watch->Stop = srCancelled;
  } else if (request.TotalTimeoutMS > 0 &&
             now - watch->Start >= std::chrono::milliseconds(request.TotalTimeoutMS)) {
    watch->Stop = srTotal;
  } else if (ADown != watch->Down || AUp != watch->Up) {
    watch->Down = ADown;
    watch->Up = AUp;
    watch->LastActivity = now;
  } else if (request.IOTimeoutMS > 0 &&
             now - watch->LastActivity >= std::chrono::milliseconds(request.IOTimeoutMS)) {
    watch->Stop = srSilence;
  }
  return watch->Stop == srNone ? 0 : 1;  // non-zero ends the transfer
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

bool HasLineBreakOrNul(std::string_view AText) {
  return AText.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The host part of AURL as curl parses it; false when it does not parse.
bool ParseURL(std::string_view AURL, std::string& AScheme, std::string& AHost);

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
  TTransferWatch watch{ARequest};
  Check(curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &WatchTransfer));
  Check(curl_easy_setopt(h, CURLOPT_XFERINFODATA, &watch));
  Check(curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
  Check(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &ReadHeader));
  Check(curl_easy_setopt(h, CURLOPT_HEADERDATA, &watch));
  Check(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteReply));
  Check(curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink));

  const CURLcode rc = curl_easy_perform(h);
  if (sink.TooLarge) throw EHttpError("The reply is larger than 32 MiB.");
  switch (watch.Stop) {
    case srSilence:
      throw EHttpError("Timed out: the server sent no data for " + Duration(ARequest.IOTimeoutMS) + ".");
    case srTotal:
      throw EHttpError("Timed out: the reply took longer than " + Duration(ARequest.TotalTimeoutMS) + ".");
    case srCancelled:
      throw EHttpError(HttpCancelledText);
    case srNone:
      break;
  }
  // Only the connect time-out is curl's own.
  if (rc == CURLE_OPERATION_TIMEDOUT)
    throw EHttpError("Timed out: no connection to the server within " + Duration(ARequest.ConnectTimeoutMS) +
                     ".");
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
