// The safety of the key and the transport: refused keys, masking, the
// hosted back-end without a key, time-outs and proxies.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "ai/AIBackends.h"
#include "ai/AIErrors.h"
#include "tests/ai/FakeClients.h"
#include "tests/ai/LoopbackServer.h"

namespace celvane {
namespace {

using testing::TLoopbackServer;
using testing::TRecordingClient;
using testing::TServerReply;

// Sets (AValue nullptr: removes) an environment variable for one test and puts the old value back.
class TEnvScope {
 public:
  TEnvScope(const char* AName, const char* AValue) : FName(AName) {
    if (const char* old = std::getenv(AName)) {
      // A separate flag, since a variable can be set to an empty text: the destructor then sets it
      // to empty again instead of removing it.
      FHad = true;
      // Copied, because the pointer from getenv may no longer be valid once setenv or unsetenv has
      // run.
      FOld = old;
    }
    if (AValue)
      setenv(AName, AValue, 1);
    else
      unsetenv(AName);
  }
  ~TEnvScope() {
    if (FHad)
      setenv(FName, FOld.c_str(), 1);
    else
      unsetenv(FName);
  }
  TEnvScope(const TEnvScope&) = delete;
  TEnvScope& operator=(const TEnvScope&) = delete;

 private:
  // Not a copy: the name must live as long as the scope, as the string literals in the tests do.
  const char* FName;
  bool FHad = false;
  std::string FOld;
};

TEST(APIKeys, AKeyThatCouldAddHeaderLinesIsRefusedBeforeAnyRequest) {
  // The length 6 keeps the zero byte and the x behind it; without it the third key would end at
  // "pplx" and hold nothing to refuse.
  const std::string keys[] = {"pplx-1\r\nX-Injected: yes", "pplx 1", std::string("pplx\0x", 6), "pplx\t1",
                              "pplx\n"};
  for (const std::string& key : keys) {
    EXPECT_NE("", APIKeyProblem(key));
    TRecordingClient client;
    TPerplexitySettings perplexity;
    perplexity.APIKey = key;
    const TPerplexityResponse hosted = CallPerplexityAI(client, perplexity, "", "x");
    TAskLocalSettings local;
    local.APIKey = key;
    const TPerplexityResponse own = CallAskLocalAI(client, local, "", "x");
    EXPECT_TRUE(client.Requests.empty());
    for (const TPerplexityResponse* response : {&hosted, &own}) {
      EXPECT_EQ("API Error: " + APIKeyProblem(key), response->Error);
      EXPECT_EQ(std::string::npos, response->Content.find("X-Injected"));
    }
  }
  // The counterpart: letters, digits, hyphen, underscore and dot pass, so a check that refused
  // every key would fail here.
  EXPECT_EQ("", APIKeyProblem("pplx-AbC_123.xyz"));
}

TEST(APIKeys, TheTransportRefusesHeaderLinesOfItsOwn) {
  // Whatever a caller puts into a header, it never becomes a second header.
  TLoopbackServer server(testing::OllamaChatAnswer("x"));
  TCurlHttpClient client;
  THttpRequest request;
  request.URL = server.URL();
  // Built by hand, without APIKeyProblem, so that only the transport's own check can stop the line
  // break.
  request.Headers = {{"Authorization", "Bearer k\r\nX-Injected: yes"}};
  EXPECT_THROW(client.Post(request), EHttpError);
  EXPECT_TRUE(server.Requests().empty());
}

TEST(APIKeys, AnEchoedKeyIsMaskedWhateverItsLength) {
  for (const std::string key : {"k7", "pplx-test-0000-key"}) {
    TLoopbackServer server([](const testing::TRecordedRequest& ARequest) {
      // The reply carries back the header as it arrived, so the text expected below shows that
      // just the key is replaced and the word Bearer stays.
      return testing::OllamaChatAnswer("your key is " + ARequest.Header("Authorization"));
    });
    TCurlHttpClient client;
    TAskLocalSettings settings;
    settings.APIURL = server.URL();
    settings.APIKey = key;
    EXPECT_EQ("your key is Bearer ***", CallAskLocalAI(client, settings, "", "x").Content) << key;
  }
  EXPECT_EQ("***", MaskedKey("a"));
  EXPECT_EQ("", MaskedKey(""));
}

TEST(APIKeys, TheHostedBackEndWithoutAKeySaysSoAndSendsNothing) {
  TRecordingClient client;
  const TPerplexityResponse response = CallPerplexityAI(client, TPerplexitySettings{}, "", "x");
  EXPECT_TRUE(client.Requests.empty());
  EXPECT_EQ(NoPerplexityKeyText, response.Error);
  // The cell text is the same message behind the "#APIERR: " prefix, while Error holds it bare.
  EXPECT_EQ("#APIERR: " + std::string(NoPerplexityKeyText), response.Content);
}

TEST(TimeOuts, SilentAndDrippingServersEndWithinTheirLimits) {
  struct TCase {
    const char* What;
    TServerReply Reply;
    int32_t IOTimeoutMS;
    int32_t TotalTimeoutMS;
    // Each reading of the watch's clock this much after the last; 0: the steady clock.
    int32_t StepMS;
    std::string Error;
  };
  // The leading spaces are valid JSON white space: they lengthen the reply without changing its
  // meaning. The content is itself JSON in a string, so the client has to unwrap two levels to
  // reach 42.
  const std::string body =
      std::string(200, ' ') + "{\"message\": {\"content\": \"{\\\"result\\\": \\\"42\\\"}\"}}";
  const TCase cases[] = {
      {"silent", TServerReply::Never(), 1000, 0, 250,
       "API Error: Timed out: the server sent no data for 1 second."},
      {"silent after the headers", TServerReply::Http(200, body).Drip(2, 8000), 1500, 0, 250,
       "API Error: Timed out: the server sent no data for 1.5 seconds."},
      // Every piece is news, but the whole takes too long.
      {"drip", TServerReply::Http(200, body).Drip(40, 20), 1000, 1500, 250,
       "API Error: Timed out: the reply took longer than 1.5 seconds."},
      {"late but within the limits", TServerReply::Http(200, body).Late(300), 1000, 3000, 0, ""},
  };
  for (const TCase& c : cases) {
    TLoopbackServer server(c.Reply);
    // With steps of 250 ms a limit of 1000 ms is used up after about four readings, however little
    // real time has passed. The last case needs the steady clock, because its server really
    // answers late and must still fit the limits.
    TCurlHttpClient client(c.StepMS > 0 ? testing::SteppingClock(std::chrono::milliseconds(c.StepMS))
                                        : THttpClock{});
    TAskLocalSettings settings;
    settings.APIURL = server.URL();
    settings.Limits.IOTimeoutMS = c.IOTimeoutMS;
    settings.Limits.TotalTimeoutMS = c.TotalTimeoutMS;
    const TPerplexityResponse response = CallAskLocalAI(client, settings, "", "x");
    // The server's own pauses are longer, and its reply complete: the error names the limit that
    // ended the exchange.
    EXPECT_EQ(c.Error, response.Error) << c.What;
    if (c.Error.empty()) {
      EXPECT_EQ("42", response.Content) << c.What;
    }
  }
}

// At once: within the first turns of the transfer's watch, each of which reads its clock once.
TEST(TimeOuts, ACancelledExchangeEndsAtOnce) {
  TLoopbackServer server(TServerReply::Never());
  // Shared with the clock function handed to the client, so the test can still read the count
  // after the call.
  auto readings = std::make_shared<std::atomic<int>>(0);
  TCurlHttpClient client([readings] {
    ++*readings;
    return std::chrono::steady_clock::now();
  });
  TAskLocalSettings settings;
  settings.APIURL = server.URL();
  // Set before the call, so no second thread has to cancel and the exchange meets the flag from
  // its start.
  auto cancel = std::make_shared<std::atomic<bool>>(true);
  const TPerplexityResponse response = CallAskLocalAI(client, settings, "", "x", cancel);
  EXPECT_EQ("API Error: Cancelled.", response.Error);
  // Counting readings instead of measuring time keeps the bound independent of the machine's
  // speed.
  EXPECT_LE(readings->load(), 5);
}

TEST(Proxies, RequestsToThisMachineNeverGoThroughAProxy) {
  // A listening server of its own, so a request that took the wrong way shows twice: in the
  // answer's text and in the proxy's list.
  TLoopbackServer proxy(TServerReply::Http(502, "proxied"));
  TLoopbackServer server(testing::OllamaChatAnswer("direct"));
  // libcurl takes http_proxy for http addresses and falls back on ALL_PROXY, so both ways to a
  // proxy are open here.
  const TEnvScope http("http_proxy", proxy.URL("/").c_str());
  const TEnvScope all("ALL_PROXY", proxy.URL("/").c_str());
  TCurlHttpClient client;
  TAskLocalSettings settings;
  settings.APIKey = "local-test-key";
  const std::string port = std::to_string(server.Port());
  // The same server under two spellings of this machine; each must bypass the proxy, which makes
  // the two requests counted below.
  for (const std::string& url : {server.URL(), "http://localhost:" + port + "/api/chat"}) {
    settings.APIURL = url;
    EXPECT_EQ("direct", CallAskLocalAI(client, settings, "", "x").Content) << url;
  }
  EXPECT_TRUE(proxy.Requests().empty());
  EXPECT_EQ(2u, server.Requests().size());
}

TEST(Proxies, AProxyOfAnHttpsRequestNeverSeesTheKey) {
  // The proxy is asked for a tunnel only; the key would go inside it.
  TLoopbackServer proxy(TServerReply::Http(403, "no tunnels here"));
  const TEnvScope https("https_proxy", proxy.URL("/").c_str());
  // Removed in both spellings: an exclusion set on the machine running the test could bypass the
  // proxy and leave it without a request to inspect.
  const TEnvScope noProxy("no_proxy", nullptr), noProxyUpper("NO_PROXY", nullptr);
  TCurlHttpClient client;
  TPerplexitySettings settings;
  settings.APIKey = "pplx-test-0000-key";
  settings.APIURL = "https://api.example.test/chat/completions";
  const TPerplexityResponse response = CallPerplexityAI(client, settings, "", "x");
  EXPECT_TRUE(response.Error.starts_with("API Error: ")) << response.Error;
  // An ASSERT, since the lines below index the first request.
  ASSERT_EQ(1u, proxy.Requests().size());
  EXPECT_EQ("CONNECT", proxy.Requests()[0].Method);
  EXPECT_FALSE(proxy.Requests()[0].HasHeader("Authorization"));
}

}  // namespace
}  // namespace celvane
