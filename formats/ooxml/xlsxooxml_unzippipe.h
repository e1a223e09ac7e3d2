#pragma once
// Unpacks one entry of a package on a helper thread while the caller reads
// the pieces already unpacked, so that inflating a large worksheet part and
// reading its cells overlap. The helper touches nothing but the package stream
// and its own pieces; it is stopped and joined when the pipe goes away, also
// when the caller leaves with an error.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/Streams.h"

namespace celvane {

class TsUnzipPipe {
 public:
  // The package stream must not be used by anyone else while the pipe lives.
  TsUnzipPipe(TStream& APackage, const std::string& AEntryName);
  ~TsUnzipPipe();
  TsUnzipPipe(const TsUnzipPipe&) = delete;
  TsUnzipPipe& operator=(const TsUnzipPipe&) = delete;

  // The next piece in order; False once the entry is complete (or missing).
  // An error of the unpacking is raised here.
  bool Next(std::string& APiece);
  // Whether the package holds the entry; known once Next has returned False.
  bool Found() const { return FFound; }

  // Pieces handed over at a time, and how many may wait.
  static constexpr size_t kPieceSize = size_t{1} << 18;
  static constexpr size_t kMaxWaiting = 4;

 private:
  class TSink;
  void Run(TStream& APackage, const std::string& AEntryName);
  // Called by the helper: waits for room, False when the reader has gone.
  bool Push(std::string&& APiece);

  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<std::string> FPieces;
  bool FDone = false;
  bool FCancelled = false;
  bool FFound = false;
  std::exception_ptr FError;
  std::thread FThread;
};

}  // namespace celvane
