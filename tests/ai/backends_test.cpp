/*
 * Drives the three chat back-ends from settings to result: a test fills in settings, calls
 * CallPerplexityAI, CallAskLocalAI or CallAskRemoteAI through an HTTP client, then compares the
 * request that went out and the Content and Error that came back. Where bytes on the wire, status
 * codes or time-outs matter, a curl client talks to a loopback server; where the request or a
 * fixed reply is enough, a recording client stands in and no server is started. The small builders
 * at the top wrap a text in the JSON envelopes the services use, so an answer is usually JSON held
 * as a string inside other JSON. Failed calls are expected to put the bare message into Error and
 * the same message after "#APIERR: " into Content. The last tests cover streams: pieces are joined
 * in order, and an end marker decides whether the joined text counts as an answer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ai/AIBackends.h"
#include "ai/AIErrors.h"
#include "ai/AIJson.h"
#include "tests/ai/FakeClients.h"
#include "tests/ai/LoopbackServer.h"

namespace celvane {
namespace {

using testing::TLoopbackServer;
using testing::TQuickCurlClient;
using testing::TRecordingClient;
using testing::TServerReply;

// Not a real key of any service.
const std::string FakeKey = "pplx-test-0000-key";

// An OpenAI-style reply whose message content is AContent.
std::string ChatReply(const std::string& AContent) {
  // The brace depth decides the JSON type: a list of pairs that start with a string becomes an
  // object, and one more level around it makes an array. The result is
  // {"choices":[{"message":{...}}]}; with one pair of braces fewer, "choices" would no longer hold
  // an array of one object.
  return nlohmann::json{{"choices", {{{"message", {{"role", "assistant"}, {"content", AContent}}}}}}}.dump();
}

// One streamed piece in the OpenAI style, without a line end. Callers add the framing themselves,
// "\n" for JSON lines or "data: " and a blank line for server-sent events, so the same piece
// serves both.
std::string DeltaLine(const std::string& APiece) {
  return nlohmann::json{{"choices", {{{"delta", {{"content", APiece}}}}}}}.dump();
}

// One Ollama line, again without a line end. ADone has to be true on the last or only line of a
// reply that should count as finished; a lone line with false is expected to be reported as cut
// off.
std::string OllamaLine(const std::string& APiece, bool ADone = false) {
  return nlohmann::json{
      {"model", "m"}, {"message", {{"role", "assistant"}, {"content", APiece}}}, {"done", ADone}}
      .dump();
}

// Runs one whole exchange over HTTP, so headers and body are checked as the server received them.
// The input arrives as "Input: Input: hello" because the text passed in already has a prefix of
// its own and the system text ends with another.
TEST(PerplexityRequest, SendsTheChatRequestWithBearerKeyAndReadsTheResult) {
  TLoopbackServer server(TServerReply::Http(200, ChatReply("{\"result\": \"42\"}")));
  TCurlHttpClient client;
  TPerplexitySettings settings;
  settings.APIKey = FakeKey;
  settings.APIURL = server.URL("/chat/completions");
  settings.SearchContextSize = 1;
  const TPerplexityResponse response =
      CallPerplexityAI(client, settings, "Input: hello", "Instruction: translate");
  EXPECT_EQ("42", response.Content);
  EXPECT_EQ("", response.Error);

  // An ASSERT, since indexing the list below would be undefined if nothing had arrived.
  ASSERT_EQ(1u, server.Requests().size());
  const testing::TRecordedRequest request = server.Requests()[0];
  EXPECT_EQ("POST", request.Method);
  EXPECT_EQ("/chat/completions", request.Path);
  EXPECT_EQ("application/json", request.Header("Content-Type"));
  EXPECT_EQ("Bearer " + FakeKey, request.Header("Authorization"));
  // Compared as text, not as parsed JSON, so member order and the two-space indentation are part
  // of the expectation. The order is not alphabetical, which a plain nlohmann::json object would
  // produce. In this raw string \r\n and \" are the JSON escapes themselves, not control
  // characters. SearchContextSize 1 appears as "medium".
  const std::string expected = R"({
  "model": "sonar-pro",
  "messages": [
    {
      "role": "system",
      "content": "Output ONLY a JSON: {\"result\": \"<concise answer>\"}. No extra text, no comments, no thinking tags, no citations. If impossible, \"N/A\".\r\nInput: Input: hello"
    },
    {
      "role": "user",
      "content": "Instruction: translate"
    }
  ],
  "web_search_options": {
    "search_context_size": "medium"
  },
  "return_citations": false
})";
  EXPECT_EQ(expected, request.Body);
}

TEST(PerplexityRequest, ReadsStreamedDeltasWhenTheReplyIsNoSingleJson) {
  // The cuts fall inside the key and inside the value, so no piece is usable alone; joined they
  // give {"result": "Paris"}.
  const std::vector<std::string> pieces = {"{\"res", "ult\": \"Pa", "ris\"}"};
  std::string sse, ndjson;
  for (const std::string& p : pieces) {
    sse += "data: " + DeltaLine(p) + "\r\n\r\n";
    ndjson += DeltaLine(p) + "\n";
  }
  sse += "data: [DONE]\r\n\r\n";
  // Byte 40 of the event stream lies inside the first data line, just after the opening brace of
  // its content, so a reader that took each chunk for a whole line would fail. The second reply
  // has the same pieces as JSON lines under a Content-Length and carries no [DONE]; its answer is
  // expected all the same.
  for (const TServerReply& reply :
       {TServerReply::Chunked({sse.substr(0, 40), sse.substr(40)}, "text/event-stream"),
        TServerReply::Http(200, ndjson, "application/x-ndjson")}) {
    TLoopbackServer server(reply);
    TCurlHttpClient client;
    TPerplexitySettings settings;
    settings.APIKey = FakeKey;
    settings.APIURL = server.URL("/chat/completions");
    const TPerplexityResponse response = CallPerplexityAI(client, settings, "", "Prompt: capital of France");
    EXPECT_EQ("Paris", response.Content);
    EXPECT_EQ("", response.Error);
  }
}

// The limit counts bytes and applies to the input and the instruction separately. With 5,
// "123456789" becomes "12345", while "abcdäf" becomes "abcd", because the cut moves back to the
// start of the character it would split.
TEST(PerplexityRequest, CutsTextsAndChecksTheSearchContext) {
  TRecordingClient client;
  TPerplexitySettings settings;
  settings.APIKey = FakeKey;
  settings.MaxInputLen = 5;
  // "ä" is two bytes: a cut after five bytes would split it.
  CallPerplexityAI(client, settings, "abcdäf", "123456789");
  // Zero is a real limit, not "unlimited": both texts are expected to be empty, and the system
  // message shrinks to the fixed text.
  settings.MaxInputLen = 0;
  settings.SearchContextSize = 2;
  CallPerplexityAI(client, settings, "abc", "def");
  ASSERT_EQ(2u, client.Requests.size());
  const nlohmann::json first = nlohmann::json::parse(client.Requests[0].Body);
  EXPECT_EQ(std::string(AISystemText) + "abcd", first["messages"][0]["content"]);
  EXPECT_EQ("12345", first["messages"][1]["content"]);
  const nlohmann::json second = nlohmann::json::parse(client.Requests[1].Body);
  EXPECT_EQ(std::string(AISystemText), second["messages"][0]["content"]);
  EXPECT_EQ("", second["messages"][1]["content"]);
  EXPECT_EQ("low", second["web_search_options"]["search_context_size"]);

  // The accepted values seen here are 1 for "medium" and 2 for "low"; 3 is refused. This is
  // reported by an exception, unlike transport failures, which come back in the response.
  settings.SearchContextSize = 3;
  try {
    CallPerplexityAI(client, settings, "", "x");
    ADD_FAILURE() << "no exception";
  } catch (const EAIError& e) {
    EXPECT_STREQ("Invalid value for API_SEARCH_CONTEXT_SIZE", e.what());
  }
  // The count is still two, so the bad setting was refused before anything reached the client.
  EXPECT_EQ(2u, client.Requests.size());
}

// Unlike the Perplexity request, the instruction travels in the system message after the input,
// and the user message is the fixed word "Execute". The reply also shows that a <think> block
// ahead of the JSON does not disturb the result.
TEST(LocalRequest, SendsModelToolsFormatAndMessagesInOrder) {
  TLoopbackServer server(
      TServerReply::Http(200, OllamaLine("<think>hmm</think>{\"result\": \"Paris\"}", true)));
  TCurlHttpClient client;
  TAskLocalSettings settings;
  settings.APIURL = server.URL();
  settings.APIKey = "local-test-key";
  // Mixed separators, stray spaces and a repeated name in another letter case; the body below must
  // list ToolA once, in its first spelling, and then ToolB.
  settings.APITools = "ToolA; toola ,ToolB";
  const TPerplexityResponse response =
      CallAskLocalAI(client, settings, "Input: France", "Instruction: capital");
  EXPECT_EQ("Paris", response.Content);
  EXPECT_EQ("", response.Error);
  ASSERT_EQ(1u, server.Requests().size());
  const testing::TRecordedRequest request = server.Requests()[0];
  EXPECT_EQ("/api/chat", request.Path);
  EXPECT_EQ("Bearer local-test-key", request.Header("Authorization"));
  EXPECT_EQ("application/json", request.Header("Content-Type"));
  const std::string expected = R"({
  "model": "deepseek-r1",
  "think": false,
  "tool_ids": [
    "ToolA",
    "ToolB"
  ],
  "response_format": {
    "type": "json_object"
  },
  "messages": [
    {
      "role": "system",
      "content": "Output ONLY a JSON: {\"result\": \"<concise answer>\"}. No extra text, no comments, no thinking tags, no citations. If impossible, \"N/A\".\r\nInput: Input: France\r\nInstructions: Instruction: capital"
    },
    {
      "role": "user",
      "content": "Execute"
    }
  ]
})";
  EXPECT_EQ(expected, request.Body);
}

// Commas, semicolons, tabs and line breaks all separate ids. Empty fields vanish, surrounding
// quotes are stripped, and duplicates are found regardless of letter case with the first spelling
// kept.
TEST(LocalRequest, ToolIdsAreSplitTrimmedAndDeduplicated) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"", {}},
      {"ToolA; toola ,ToolB", {"ToolA", "ToolB"}},
      {"a\tb\r\nc;;\"d\" ,", {"a", "b", "c", "d"}},
      {"searxng_search,perplexica_search1", {"searxng_search", "perplexica_search1"}},
  };
  for (const auto& [text, ids] : cases) EXPECT_EQ(ids, ParseToolIds(text)) << text;
  TRecordingClient client;
  CallAskLocalAI(client, TAskLocalSettings{}, "", "Prompt: x");
  // With no tools set the member is left out altogether, not sent as an empty array. at(0) throws
  // if no request was recorded, so the test fails cleanly.
  EXPECT_FALSE(nlohmann::json::parse(client.Requests.at(0).Body).contains("tool_ids"));
}

TEST(LocalRequest, AnswersAreFoundInEveryReplyShapeTheServersUse) {
  struct TCase {
    const char* Shape;
    std::string Reply;
    std::string Content;
  };
  // The expected text when no answer is found. Nothing follows "Raw cleaned text: " in the three
  // rows that use it.
  const std::string empty =
      "#APIERR: FinalJSONString is empty, likely no answer from model or invalid JSON. Raw cleaned text: ";
  const std::string r = "{\"result\": \"R\"}";
  // Each row puts the answer in a different place. Some places hold JSON as a string that has to
  // be parsed a second time ("output"), others hold a real object ("args", "arguments"), and a
  // plain text such as "plain answer" or "42" is taken as it is. The stream row joins three lines
  // into {"result": "Berlin"}. In the last row the inner object never closes, so it yields no
  // answer although the outer JSON is valid.
  const TCase cases[] = {
      {"OpenAI message", ChatReply("Here you are: " + r), "R"},
      {"tool output", R"({"choices":[{"message":{"tool_calls":[{"output":"{\"result\": \"T\"}"}]}}]})", "T"},
      {"tool args", R"({"choices":[{"message":{"tool_calls":[{"args":{"result":"A"}}]}}]})", "A"},
      {"function arguments",
       R"({"choices":[{"message":{"tool_calls":[{"function":{"arguments":{"result":"F"}}}]}}]})", "F"},
      {"Ollama message", OllamaLine(r, true), "R"},
      {"AnythingLLM", R"([{"textResponse":"{\"result\": \"L\"}"}])", "L"},
      {"content", R"({"content":"{\"result\": \"C\"}"})", "C"},
      {"output", R"({"output":"{\"result\": \"O\"}"})", "O"},
      {"result", R"({"result":"plain answer"})", "plain answer"},
      {"delta", DeltaLine(r), "R"},
      {"short answer", OllamaLine("42", true), "42"},
      {"Ollama stream",
       OllamaLine("{\"result\": \"") + "\n" + OllamaLine("Ber") + "\n" + OllamaLine("lin\"}", true) + "\n",
       "Berlin"},
      // An empty first place is not passed over for the later ones.
      {"empty content", R"({"choices":[{"message":{"content":"","tool_calls":[{"output":"x"}]}}]})", empty},
      {"array of numbers", "[5]", empty},
      {"cut-off object", R"({"content":"{\"result\": \"R"})", empty},
  };
  // Declared before the server because the handler keeps a reference to it and must not outlive
  // it. It is changed between calls, once the previous call has returned, so one server can serve
  // the whole table.
  std::string reply;
  TLoopbackServer server(
      [&reply](const testing::TRecordedRequest&) { return TServerReply::Http(200, reply); });
  TCurlHttpClient client;
  TAskLocalSettings settings;
  settings.APIURL = server.URL();
  for (const TCase& c : cases) {
    reply = c.Reply;
    EXPECT_EQ(c.Content, CallAskLocalAI(client, settings, "", "Prompt: x").Content) << c.Shape;
  }
}

// A found answer of fewer than ten characters is the answer, in a reply of one line or of many; read
// again line by line instead, a pretty-printed reply would lose it.
TEST(LocalRequest, AShortAnswerIsTakenFromCompactAndPrettyPrintedReplies) {
  // The same shapes as OllamaLine and ChatReply, but returned as JSON values so that the loop
  // below can choose the indentation when it writes them out.
  const auto ollama = [](const std::string& AText) {
    return nlohmann::json{
        {"model", "m"}, {"message", {{"role", "assistant"}, {"content", AText}}}, {"done", true}};
  };
  const auto openAI = [](const std::string& AText) {
    return nlohmann::json{{"choices", {{{"message", {{"role", "assistant"}, {"content", AText}}}}}}};
  };
  for (const std::string answer : {"42", "Yes"}) {
    // The two lambdas have different types, so the first element is spelled out as std::function
    // to fix the type of the list; the inner braces let the second convert to it.
    for (const auto& shape : {std::function<nlohmann::json(const std::string&)>(ollama), {openAI}}) {
      // For dump, -1 means everything on one line and 2 means one member per line with two spaces
      // of indentation. Two answers, two shapes and two layouts give eight replies.
      for (const int indent : {-1, 2}) {
        const std::string body = shape(answer).dump(indent);
        TRecordingClient client([&body](const THttpRequest&) { return THttpResponse{200, body}; });
        EXPECT_EQ(answer, CallAskLocalAI(client, TAskLocalSettings{}, "", "Prompt: x").Content) << body;
      }
    }
  }
}

// The client keeps each request as the back-end handed it over, so the time-outs can be checked
// there, while headers and body are checked on the server's side.
TEST(RemoteRequest, SendsTheFixedModelWithoutKeyOrToolsAndItsOwnTimeOuts) {
  TLoopbackServer server(TServerReply::Http(200, OllamaLine("{\"result\": \"ok\"}", true)));
  TQuickCurlClient client;
  TAskRemoteSettings settings;
  settings.APIURL = server.URL();
  EXPECT_EQ("ok", CallAskRemoteAI(client, settings, "Input: a", "Instruction: b").Content);
  ASSERT_EQ(1u, client.Requests.size());
  EXPECT_EQ(10000, client.Requests[0].ConnectTimeoutMS);
  EXPECT_EQ(30000, client.Requests[0].IOTimeoutMS);
  const testing::TRecordedRequest request = server.Requests().at(0);
  EXPECT_EQ("Bearer", request.Header("Authorization"));  // "Bearer " with nothing after it
  const nlohmann::json body = nlohmann::json::parse(request.Body);
  // These parsed checks name the member that is wrong; the text comparison at the end then also
  // pins order and layout.
  EXPECT_EQ("smollm2:1.7b", body["model"]);
  EXPECT_FALSE(body.contains("tool_ids"));
  EXPECT_EQ("json_object", body["response_format"]["type"]);
  EXPECT_EQ("application/json", request.Header("Content-Type"));
  const std::string expected = R"({
  "model": "smollm2:1.7b",
  "think": false,
  "response_format": {
    "type": "json_object"
  },
  "messages": [
    {
      "role": "system",
      "content": "Output ONLY a JSON: {\"result\": \"<concise answer>\"}. No extra text, no comments, no thinking tags, no citations. If impossible, \"N/A\".\r\nInput: Input: a\r\nInstructions: Instruction: b"
    },
    {
      "role": "user",
      "content": "Execute"
    }
  ]
})";
  EXPECT_EQ(expected, request.Body);
}

// ErrorStart must begin the error and ErrorPart must occur somewhere in it. An empty ErrorPart is
// found at position 0, so such rows check the beginning alone.
TEST(ChatTransport, FailuresBecomeErrorTexts) {
  struct TCase {
    const char* What;
    TServerReply Reply;
    std::string ErrorStart;
    std::string ErrorPart;
  };
  // A 429 gains a sentence of its own before the body, and a JSON body is quoted unchanged. An
  // HTML page is reduced to its text: title, heading and paragraph are joined by single spaces.
  // The truncated reply does not fail by status but in the transfer, so its wording comes from
  // curl and only a fragment of it is compared.
  const TCase cases[] = {
      {"rate limit", TServerReply::Http(429, R"({"error": "too many requests"})"),
       "HTTP 429: Rate limit reached. {\"error\": \"too many requests\"}", ""},
      {"server error page",
       TServerReply::Http(500,
                          "<html><head><title>Oops</title></head>\n<body><h1>Internal Server Error</h1>"
                          "<p>The model crashed.</p></body></html>",
                          "text/html"),
       "HTTP 500: Oops Internal Server Error The model crashed.", ""},
      {"unknown model", TServerReply::Http(404, R"({"error":"model 'x' not found"})"),
       "HTTP 404: {\"error\":\"model 'x' not found\"}", ""},
      {"truncated body", TServerReply::Truncated(ChatReply("{\"result\": \"42\"}")),
       "API Error: ", "transfer closed"},
  };
  for (const TCase& c : cases) {
    TLoopbackServer server(c.Reply);
    TCurlHttpClient client;
    TAskLocalSettings settings;
    settings.APIURL = server.URL();
    const TPerplexityResponse response = CallAskLocalAI(client, settings, "", "Prompt: x");
    EXPECT_TRUE(response.Error.starts_with(c.ErrorStart)) << c.What << ": " << response.Error;
    EXPECT_NE(std::string::npos, response.Error.find(c.ErrorPart)) << c.What << ": " << response.Error;
    EXPECT_EQ("#APIERR: " + response.Error, response.Content) << c.What;
  }
}

// Several services answer a request they refuse with status 200 and an error object: the cell shows
// the service's own message, from every back-end.
TEST(ChatTransport, AnErrorInAReplyOfSuccessIsTheServicesMessage) {
  // The message may sit in an object or be the error value itself. In the third row the JSON
  // decodes to "line", a line break, "one" and a NUL character; the break must become a space and
  // the NUL must disappear, giving "line one".
  const std::pair<std::string, std::string> cases[] = {
      {R"({"error": {"message": "quota exceeded", "type": "insufficient_quota"}})", "quota exceeded"},
      {R"({"error": "model is loading"})", "model is loading"},
      {"{\"error\": {\"message\": \"line\\none\\u0000\"}}", "line one"},
  };
  for (const auto& [body, message] : cases) {
    TLoopbackServer server(TServerReply::Http(200, body));
    TCurlHttpClient client;
    TPerplexitySettings perplexity;
    perplexity.APIURL = server.URL();
    perplexity.APIKey = FakeKey;
    TAskLocalSettings local;
    local.APIURL = server.URL();
    TAskRemoteSettings remote;
    remote.APIURL = server.URL();
    // The same body goes through all three back-ends, which must agree on both fields; three
    // bodies make nine comparisons.
    for (const TPerplexityResponse& response :
         {CallPerplexityAI(client, perplexity, "", "x"), CallAskLocalAI(client, local, "", "x"),
          CallAskRemoteAI(client, remote, "", "x")}) {
      EXPECT_EQ(message, response.Error) << body;
      EXPECT_EQ("#APIERR: " + message, response.Content) << body;
    }
  }
  // An answer beside it stands.
  TRecordingClient client([](const THttpRequest&) {
    // A null "error" member does not count as a failure, so its mere presence must not decide; the
    // result in the message still has to be read.
    return THttpResponse{200, R"({"error": null, "message": {"content": "{\"result\": \"42\"}"}})"};
  });
  TAskLocalSettings local;
  // The recording client replies itself, so nothing needs to listen on this port.
  local.APIURL = "http://127.0.0.1:1/api/chat";
  EXPECT_EQ("42", CallAskLocalAI(client, local, "", "x").Content);
}

// The back-end asks for 30000 ms, as the request test above checks, but the message expected here
// speaks of 1 second: the quick client waits less than it was asked to, which keeps this test
// short.
TEST(ChatTransport, TheRemoteBackEndGivesUpOnASilentServer) {
  TLoopbackServer server(TServerReply::Never());
  TQuickCurlClient client;
  TAskRemoteSettings settings;
  settings.APIURL = server.URL();
  const TPerplexityResponse response = CallAskRemoteAI(client, settings, "", "Prompt: x");
  EXPECT_EQ("Network Error: Timed out: the server sent no data for 1 second.", response.Error);
  // One request means that a time-out is not followed by a second try.
  EXPECT_EQ(1u, server.Requests().size());
}

// The prefix tells the back-ends apart: Perplexity and local failures begin with "API Error: ",
// remote ones with "Network Error: ".
TEST(ChatTransport, UnreachableServersGiveEachBackEndsPrefix) {
  const std::string url = "http://127.0.0.1:" + std::to_string(testing::ClosedPort()) + "/api/chat";
  TCurlHttpClient client;
  TPerplexitySettings perplexity;
  perplexity.APIURL = url;
  perplexity.APIKey = FakeKey;
  TAskLocalSettings local;
  local.APIURL = url;
  TAskRemoteSettings remote;
  remote.APIURL = url;
  EXPECT_TRUE(CallPerplexityAI(client, perplexity, "", "x").Error.starts_with("API Error: "));
  EXPECT_TRUE(CallAskLocalAI(client, local, "", "x").Error.starts_with("API Error: "));
  const TPerplexityResponse response = CallAskRemoteAI(client, remote, "", "x");
  EXPECT_TRUE(response.Error.starts_with("Network Error: ")) << response.Error;
  EXPECT_EQ("#APIERR: " + response.Error, response.Content);
}

TEST(ChatTransport, KeysTravelOnlyOverHttpsOrToThisMachine) {
  const std::pair<const char*, bool> cases[] = {
      {"https://api.example.test/chat/completions", true},
      {"http://localhost:11434/api/chat", true},
      {"http://127.0.0.1:3000/api/chat/completions", true},
      {"http://127.1.2.3/x", true},
      {"http://LocalHost/x", true},
      {"http://[::1]:11434/api/chat", true},
      {"http://127.999.0.1/x", false},
      {"http://127.0.0.1.example.test/x", false},
      {"http://[::2]/x", false},
      {"http://10.0.0.5:11434/api/chat", false},
      {"http://127.example.test/x", false},
      {"HTTP://ai-host:3000/api", false},
      {"not a url", false},
  };
  for (const auto& [url, safe] : cases) {
    EXPECT_EQ(safe, IsSafeForSecrets(url)) << url;
    // Nothing leaves the process, so the made-up hosts are never contacted, and the number of
    // recorded requests shows whether the back-end refused before it used the client.
    TRecordingClient client;
    TAskLocalSettings settings;
    settings.APIURL = url;
    settings.APIKey = "local-test-key";
    const TPerplexityResponse response = CallAskLocalAI(client, settings, "", "x");
    EXPECT_EQ(safe ? 1u : 0u, client.Requests.size()) << url;
    if (!safe) {
      EXPECT_TRUE(response.Error.starts_with("API Error: The API key is sent only over HTTPS")) << url;
    }
  }
  // Without a key nothing secret travels: plain HTTP to another machine is fine.
  TRecordingClient client;
  TAskLocalSettings settings;
  settings.APIURL = "http://10.0.0.5:11434/api/chat";
  CallAskLocalAI(client, settings, "", "x");
  EXPECT_EQ(1u, client.Requests.size());
}

TEST(ChatTransport, AKeyEchoedByTheServerNeverReachesTheAnswer) {
  TLoopbackServer server([](const testing::TRecordedRequest& ARequest) {
    // Sends the key back in the error body, which would normally be quoted in the message. The
    // expected text keeps the word "Bearer" and has *** in place of the key.
    return TServerReply::Http(401, "Unauthorized: " + ARequest.Header("Authorization"));
  });
  TCurlHttpClient client;
  TPerplexitySettings settings;
  settings.APIKey = FakeKey;
  settings.APIURL = server.URL("/chat/completions");
  const TPerplexityResponse response = CallPerplexityAI(client, settings, "", "x");
  EXPECT_EQ("HTTP 401: Unauthorized: Bearer ***", response.Error);
  // Content is searched too, since it is a separate string and the one meant for display.
  EXPECT_EQ(std::string::npos, response.Content.find(FakeKey));
}

TEST(ChatTransport, RedirectsAreNotFollowed) {
  // Followed, the key and the question would travel to wherever the reply points.
  TLoopbackServer server([](const testing::TRecordedRequest& ARequest) {
    // A followed redirect would end here and return 42 with a second request on record, so both
    // checks below would fail.
    if (ARequest.Path == "/elsewhere") return TServerReply::Http(200, ChatReply("{\"result\": \"42\"}"));
    return TServerReply{
        "HTTP/1.1 307 Temporary Redirect\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n"};
  });
  TCurlHttpClient client;
  TPerplexitySettings settings;
  settings.APIKey = FakeKey;
  settings.APIURL = server.URL("/chat/completions");
  const TPerplexityResponse response = CallPerplexityAI(client, settings, "", "x");
  EXPECT_TRUE(response.Error.starts_with("HTTP 307")) << response.Error;
  ASSERT_EQ(1u, server.Requests().size());
  EXPECT_EQ("/chat/completions", server.Requests()[0].Path);
}

// A stream that stops before its end marker is no answer, whatever its pieces spell so far; one that
// ends, or a reply that is no stream, is read as before.
TEST(StreamedReplies, OneCutBeforeItsEndIsAnErrorNotAnAnswer) {
  // Joined, the two pieces spell {"result": "pplx|Pro with the closing quote and brace missing.
  // The variants that end properly add that last piece and one of three end marks: [DONE], a
  // finish_reason of "stop", or "done": true.
  std::string sse, sseDone, ndjson, ndjsonDone;
  for (const std::string& piece : {std::string("{\"result\": \"pplx|"), std::string("Pro")}) {
    sse += "data: " + DeltaLine(piece) + "\r\n\r\n";
    ndjson += OllamaLine(piece) + "\n";
  }
  sseDone = sse + "data: " + DeltaLine("\"}") + "\r\n\r\ndata: [DONE]\r\n\r\n";
  nlohmann::json last = nlohmann::json::parse(DeltaLine("\"}"));
  last["choices"][0]["finish_reason"] = "stop";
  const std::string sseFinished = sse + "data: " + last.dump() + "\r\n\r\n";
  ndjsonDone = ndjson + OllamaLine("\"}", true) + "\n";
  struct TCase {
    const char* What;
    TServerReply Reply;
    bool Local;
    const char* Content;
  } cases[] = {
      {"server-sent events without [DONE]", TServerReply::Chunked({sse}, "text/event-stream"), false,
       "#APIERR: the answer was cut off"},
      {"JSON lines without done", TServerReply::Http(200, ndjson, "application/x-ndjson"), true,
       "#APIERR: the answer was cut off"},
      {"one JSON line not done", TServerReply::Http(200, OllamaLine("Fifty-")), true,
       "#APIERR: the answer was cut off"},
      {"server-sent events with [DONE]", TServerReply::Chunked({sseDone}, "text/event-stream"), false,
       "pplx|Pro"},
      {"the last piece's finish reason", TServerReply::Http(200, sseFinished, "text/event-stream"), false,
       "pplx|Pro"},
      {"JSON lines done", TServerReply::Http(200, ndjsonDone, "application/x-ndjson"), true, "pplx|Pro"},
  };
  for (const TCase& c : cases) {
    TLoopbackServer server(c.Reply);
    TCurlHttpClient client;
    TPerplexityResponse response;
    if (c.Local) {
      TAskLocalSettings settings;
      settings.APIURL = server.URL();
      response = CallAskLocalAI(client, settings, "", "Prompt: x");
    } else {
      TPerplexitySettings settings;
      settings.APIKey = FakeKey;
      settings.APIURL = server.URL("/chat/completions");
      response = CallPerplexityAI(client, settings, "", "Prompt: x");
    }
    EXPECT_EQ(c.Content, response.Content) << c.What;
    // A cut stream is not asked for again.
    EXPECT_EQ(1u, server.Requests().size()) << c.What;
  }
}

// Apart from the one stray byte the reply is a complete message with a result, so that byte alone
// accounts for the error. The text is written by hand, and a hex escape takes in every hex digit
// after it: whatever follows \xC3 in the literal must not be one.
TEST(StreamedReplies, AReplyThatIsNoUTF8SaysSo) {
  // A byte that starts a character and nothing after it; no JSON writer would make it.
  TLoopbackServer server(TServerReply::Http(
      200, "{\"choices\": [{\"message\": {\"content\": \"{\\\"result\\\": \\\"caf\xC3\\\"}\"}}]}"));
  TCurlHttpClient client;
  TAskLocalSettings settings;
  settings.APIURL = server.URL();
  EXPECT_EQ("#APIERR: the answer is not valid UTF-8",
            CallAskLocalAI(client, settings, "", "Prompt: x").Content);
}

// Calls the line reader directly, without client or server. It joins the texts of the lines in
// order and leaves the result JSON, if any, uninterpreted.
TEST(AnswerLines, ReadingStopsAtTheLineLimitAndAtTheEndOfTheStream) {
  std::string longStream;
  for (int i = 0; i < 10005; ++i) longStream += DeltaLine("x") + "\n";
  // Of 10005 one-letter pieces the first 10000 are kept; the other five are dropped without an
  // error.
  EXPECT_EQ(std::string(10000, 'x'), ReadAnswerLines(longStream, alrPerplexity));

  std::string lines;
  for (int i = 0; i < 8; ++i) lines += OllamaLine("a") + "\n";
  // Line 9 is blank and three blank lines follow: what comes after them is not read.
  EXPECT_EQ("aaaaaaaa", ReadAnswerLines(lines + "\n\r\n \n\n" + OllamaLine("b"), alrOllama));
  EXPECT_EQ("aaaaaaaab", ReadAnswerLines(lines + "\n\n\n" + OllamaLine("b"), alrOllama));
  // The Perplexity rule reads no "message" objects.
  EXPECT_EQ("", ReadAnswerLines(lines, alrPerplexity));
}

}  // namespace
}  // namespace celvane
