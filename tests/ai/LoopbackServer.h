#pragma once
// A small HTTP/1.1 server on 127.0.0.1 and an ephemeral port, for the tests of
// the chat back-ends: it records every request and answers each with what the
// test's handler returns, byte for byte, late or in drips when asked. Each
// connection is served on a thread of its own, so requests run side by side.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace celvane::testing {

struct TRecordedRequest {
  std::string Method;
  std::string Path;
  // In the order received, names as sent.
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
  // The value of the first header of that name (any letter case); empty when absent.
  std::string Header(const std::string& AName) const;
  bool HasHeader(const std::string& AName) const;
};

struct TServerReply {
  // Written as it stands, then the connection is closed.
  std::string Raw;
  // Read the request, then say nothing until the server stops.
  bool Silent = false;
  // A pause before the first byte.
  int DelayMS = 0;
  // Raw sent in this many pieces with DripPauseMS between them.
  int DripPieces = 1;
  int DripPauseMS = 0;

  // A complete reply with Content-Length.
  static TServerReply Http(int AStatus, const std::string& ABody,
                           const std::string& AContentType = "application/json");
  // A reply in chunked transfer encoding, one chunk per piece.
  static TServerReply Chunked(const std::vector<std::string>& APieces, const std::string& AContentType);
  // Announces more bytes than it sends before closing.
  static TServerReply Truncated(const std::string& ABody);
  static TServerReply Never();
  // Read the request and answer ADelayMS later.
  TServerReply Late(int ADelayMS) const;
  // The same bytes in APieces pieces, APauseMS apart.
  TServerReply Drip(int APieces, int APauseMS) const;
};

// The answer of a chat server to a request of the back-ends: {"result": ...}
// with AText, in the shape of a chat-completions reply (Perplexity, OpenAI)
// or of an Ollama /api/chat reply.
TServerReply ChatCompletionsAnswer(const std::string& AText);
TServerReply OllamaChatAnswer(const std::string& AText);
// The instruction of a request the back-ends sent (its last message, or what
// follows "Instructions: " in an Ollama system message).
std::string RequestedInstruction(const TRecordedRequest& ARequest);

class TLoopbackServer {
 public:
  using THandler = std::function<TServerReply(const TRecordedRequest& ARequest)>;
  explicit TLoopbackServer(THandler AHandler);
  // One reply for every request.
  explicit TLoopbackServer(TServerReply AReply);
  ~TLoopbackServer();
  TLoopbackServer(const TLoopbackServer&) = delete;
  TLoopbackServer& operator=(const TLoopbackServer&) = delete;

  uint16_t Port() const { return FPort; }
  std::string URL(const std::string& APath = "/api/chat") const;
  std::vector<TRecordedRequest> Requests() const;
  // The most requests that were read and not yet answered at the same time.
  int MostAtOnce() const;

 private:
  void Run();
  void Serve(int AConnection);
  bool Stopping() const;
  // Sleeps AMS unless the server stops first; false when it stops.
  bool Pause(int AMS) const;

  THandler FHandler;
  int FListener = -1;
  uint16_t FPort = 0;
  mutable std::mutex FMutex;
  std::vector<TRecordedRequest> FRequests;
  bool FStop = false;
  int FAtOnce = 0, FMostAtOnce = 0;
  std::vector<std::thread> FConnections;
  std::thread FThread;
};

// A port on 127.0.0.1 where nothing listens.
uint16_t ClosedPort();

}  // namespace celvane::testing
