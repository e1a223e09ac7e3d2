#pragma once
// A small HTTP/1.1 server on 127.0.0.1 and an ephemeral port, for the tests of
// the chat back-ends: it records every request and answers each with what the
// test's handler returns, byte for byte.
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

  // A complete reply with Content-Length.
  static TServerReply Http(int AStatus, const std::string& ABody,
                           const std::string& AContentType = "application/json");
  // A reply in chunked transfer encoding, one chunk per piece.
  static TServerReply Chunked(const std::vector<std::string>& APieces, const std::string& AContentType);
  // Announces more bytes than it sends before closing.
  static TServerReply Truncated(const std::string& ABody);
  static TServerReply Never();
};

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

 private:
  void Run();
  void Serve(int AConnection);
  bool Stopping() const;

  THandler FHandler;
  int FListener = -1;
  uint16_t FPort = 0;
  mutable std::mutex FMutex;
  std::vector<TRecordedRequest> FRequests;
  bool FStop = false;
  std::thread FThread;
};

// A port on 127.0.0.1 where nothing listens.
uint16_t ClosedPort();

}  // namespace celvane::testing
