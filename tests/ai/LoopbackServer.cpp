#include "tests/ai/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "runtime/StrUtils.h"

namespace celvane::testing {

namespace {

// Bounds how long a thread blocked in poll takes to notice the stop flag.
constexpr int PollMS = 20;

// The caller owns the descriptor returned and must close it; on failure it is closed here before
// the exception.
int ListenOnLoopback(uint16_t& APort) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free one; getsockname then reads which it was.
  addr.sin_port = 0;
  socklen_t len = sizeof(addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 8) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  APort = ntohs(addr.sin_port);
  return fd;
}

std::string StatusText(int AStatus) {
  switch (AStatus) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// Ends without the blank line, so that callers can still add the length or transfer header.
std::string Head(int AStatus, const std::string& AContentType) {
  return "HTTP/1.1 " + std::to_string(AStatus) + " " + StatusText(AStatus) +
         "\r\nContent-Type: " + AContentType + "\r\nConnection: close\r\n";
}

}  // namespace

std::string TRecordedRequest::Header(const std::string& AName) const {
  for (const auto& [name, value] : Headers)
    if (SameText(name, AName)) return value;
  return {};
}

bool TRecordedRequest::HasHeader(const std::string& AName) const {
  for (const auto& header : Headers)
    if (SameText(header.first, AName)) return true;
  return false;
}

TServerReply TServerReply::Http(int AStatus, const std::string& ABody, const std::string& AContentType) {
  return {Head(AStatus, AContentType) + "Content-Length: " + std::to_string(ABody.size()) + "\r\n\r\n" +
          ABody};
}

TServerReply TServerReply::Chunked(const std::vector<std::string>& APieces, const std::string& AContentType) {
  std::string raw = Head(200, AContentType) + "Transfer-Encoding: chunked\r\n\r\n";
  char size[16];
  for (const std::string& piece : APieces) {
    // The chunk size is in hexadecimal: 26 bytes give "1a". Pieces must not be empty, because size
    // 0 marks the end of a chunked body.
    snprintf(size, sizeof(size), "%zx\r\n", piece.size());
    raw += size + piece + "\r\n";
  }
  return {raw + "0\r\n\r\n"};
}

// Announces 100 bytes more than it sends, so the connection closes before the body is complete.
TServerReply TServerReply::Truncated(const std::string& ABody) {
  return {Head(200, "application/json") + "Content-Length: " + std::to_string(ABody.size() + 100) +
          "\r\n\r\n" + ABody};
}

TServerReply TServerReply::Never() {
  TServerReply reply;
  reply.Silent = true;
  return reply;
}

// Works on a copy, as Drip does, so the two can be chained and the original reply used again.
TServerReply TServerReply::Late(int ADelayMS) const {
  TServerReply reply = *this;
  reply.DelayMS = ADelayMS;
  return reply;
}

TServerReply TServerReply::Drip(int APieces, int APauseMS) const {
  TServerReply reply = *this;
  reply.DripPieces = APieces;
  reply.DripPauseMS = APauseMS;
  return reply;
}

TServerReply ChatCompletionsAnswer(const std::string& AText) {
  // The content is itself JSON held in a string, hence the two dumps: for "ok" the inner text is
  // {"result":"ok"}.
  const std::string content = nlohmann::json{{"result", AText}}.dump();
  return TServerReply::Http(
      200,
      nlohmann::json{{"choices", {{{"message", {{"role", "assistant"}, {"content", content}}}}}}}.dump());
}

TServerReply OllamaChatAnswer(const std::string& AText) {
  const std::string content = nlohmann::json{{"result", AText}}.dump();
  return TServerReply::Http(200, nlohmann::json{{"model", "m"},
                                                {"message", {{"role", "assistant"}, {"content", content}}},
                                                {"done", true}}
                                     .dump());
}

std::string RequestedInstruction(const TRecordedRequest& ARequest) {
  try {
    const nlohmann::json body = nlohmann::json::parse(ARequest.Body);
    const auto& messages = body.at("messages");
    const std::string last = messages.back().at("content").get<std::string>();
    // A last message of "Execute" means that the instruction stands in the first message, behind
    // the last "Instructions: ", whose length is the 14 below.
    if (last != "Execute") return last;
    const std::string system = messages.front().at("content").get<std::string>();
    const size_t at = system.rfind("Instructions: ");
    return at == std::string::npos ? std::string() : system.substr(at + 14);
  } catch (const std::exception&) {
    // A body that is no JSON or lacks these fields gives "" instead of an exception on the
    // connection's thread.
    return {};
  }
}

TLoopbackServer::TLoopbackServer(THandler AHandler) : FHandler(std::move(AHandler)) {
  // The listener must be open before the thread starts, because Run polls it at once.
  FListener = ListenOnLoopback(FPort);
  FThread = std::thread([this] { Run(); });
}

TLoopbackServer::TLoopbackServer(TServerReply AReply)
    : TLoopbackServer([AReply](const TRecordedRequest&) { return AReply; }) {}

TLoopbackServer::~TLoopbackServer() {
  {
    const std::lock_guard lock(FMutex);
    FStop = true;
  }
  // Run is joined first, since it alone adds to FConnections; only then can the list be walked.
  // The lock is released before, as the threads need it to read the stop flag.
  FThread.join();
  for (std::thread& connection : FConnections) connection.join();
  close(FListener);
}

int TLoopbackServer::MostAtOnce() const {
  const std::lock_guard lock(FMutex);
  return FMostAtOnce;
}

// True when the whole time has passed, False as soon as the server is stopping. A time of 0 does
// not sleep.
bool TLoopbackServer::Pause(int AMS) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(AMS);
  while (std::chrono::steady_clock::now() < end) {
    if (Stopping()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(AMS, 5)));
  }
  return !Stopping();
}

std::string TLoopbackServer::URL(const std::string& APath) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + APath;
}

std::vector<TRecordedRequest> TLoopbackServer::Requests() const {
  const std::lock_guard lock(FMutex);
  return FRequests;
}

bool TLoopbackServer::Stopping() const {
  const std::lock_guard lock(FMutex);
  return FStop;
}

void TLoopbackServer::Run() {
  while (!Stopping()) {
    pollfd p{FListener, POLLIN, 0};
    if (poll(&p, 1, PollMS) <= 0) continue;
    const int connection = accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    // A finished connection's thread stays in the list until the destructor joins it.
    FConnections.emplace_back([this, connection] {
      Serve(connection);
      close(connection);
    });
  }
}

void TLoopbackServer::Serve(int AConnection) {
  std::string data;
  size_t headerEnd = std::string::npos, bodySize = 0;
  TRecordedRequest request;
  char buffer[4096];
  // Reads until the whole body announced by Content-Length is there.
  while (!Stopping()) {
    // The 4 is the blank line's "\r\n\r\n": with the header ending at 100 and a body of 20, 124
    // bytes are needed.
    if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + bodySize) break;
    pollfd p{AConnection, POLLIN, 0};
    if (poll(&p, 1, PollMS) <= 0) continue;
    const ssize_t n = read(AConnection, buffer, sizeof(buffer));
    // A client that closes or fails before its request is complete leaves no record.
    if (n <= 0) return;
    data.append(buffer, static_cast<size_t>(n));
    if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
      const std::string head = data.substr(0, headerEnd);
      size_t lineEnd = head.find("\r\n");
      const std::string first = head.substr(0, lineEnd);
      request.Method = first.substr(0, first.find(' '));
      // Takes what lies between the first and last space: in "POST /v1/chat HTTP/1.1" that is 8
      // characters from position 5.
      request.Path = first.substr(request.Method.size() + 1, first.rfind(' ') - request.Method.size() - 1);
      // lineEnd is the break before the line to be read. The last header has none behind it, so
      // next is npos and the loop ends after it.
      while (lineEnd != std::string::npos) {
        const size_t next = head.find("\r\n", lineEnd + 2);
        const std::string line =
            head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
          request.Headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
        lineEnd = next;
      }
      const std::string length = request.Header("Content-Length");
      bodySize = length.empty() ? 0 : std::stoul(length);
    }
  }
  // Without a header the loop ends only because the server is stopping.
  if (headerEnd == std::string::npos) return;
  request.Body = data.substr(headerEnd + 4, bodySize);
  // Runs on the connection's thread without the lock, so a handler with state of its own must
  // guard it against requests side by side.
  const TServerReply reply = FHandler(request);
  // Counted from the whole request to the first byte of the reply: a client cannot have sent its next
  // request on another connection before that byte, as it might before this thread closed the last one.
  struct TWaiting {
    TLoopbackServer& Server;
    bool Counted = true;
    explicit TWaiting(TLoopbackServer& AServer) : Server(AServer) {
      const std::lock_guard lock(Server.FMutex);
      Server.FMostAtOnce = std::max(Server.FMostAtOnce, ++Server.FAtOnce);
    }
    // Called before the first byte is sent and again by the destructor, which covers the early
    // returns; the flag keeps the request from being taken off twice.
    void End() {
      if (!Counted) return;
      Counted = false;
      const std::lock_guard lock(Server.FMutex);
      --Server.FAtOnce;
    }
    ~TWaiting() { End(); }
  } waiting(*this);
  {
    // Recorded before a byte is sent, so a client that has its answer finds its request in
    // Requests().
    const std::lock_guard lock(FMutex);
    FRequests.push_back(request);
  }
  if (reply.Silent) {
    while (!Stopping()) {
      pollfd p{AConnection, POLLIN, 0};
      // Reading here serves to notice that the client has hung up; whatever else arrives is
      // dropped.
      if (poll(&p, 1, PollMS) > 0 && read(AConnection, buffer, sizeof(buffer)) <= 0) return;
    }
    return;
  }
  if (!Pause(reply.DelayMS)) return;
  waiting.End();
  const size_t pieces = static_cast<size_t>(std::max(reply.DripPieces, 1));
  // Rounded up so that no more than the wanted pieces result: 10 bytes in 4 pieces go as 3, 3, 3
  // and 1.
  const size_t pieceSize = (reply.Raw.size() + pieces - 1) / pieces;
  for (size_t sent = 0; sent < reply.Raw.size();) {
    // Pauses only at a piece's start: if send took just part of a piece, the rest follows at once.
    if (sent > 0 && pieces > 1 && sent % pieceSize == 0 && !Pause(reply.DripPauseMS)) return;
    const size_t end = std::min(reply.Raw.size(), (sent / pieceSize + 1) * pieceSize);
    // MSG_NOSIGNAL makes a closed connection an error result; otherwise SIGPIPE could end the
    // whole test process.
    const ssize_t n = send(AConnection, reply.Raw.data() + sent, end - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

// Lets the system pick a port and closes the listener at once, so connections are refused while
// nothing else takes that port.
uint16_t ClosedPort() {
  uint16_t port = 0;
  close(ListenOnLoopback(port));
  return port;
}

}  // namespace celvane::testing
