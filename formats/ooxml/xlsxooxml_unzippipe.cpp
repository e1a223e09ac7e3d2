/*
 * Passes one entry's bytes from a helper thread to a reader through a bounded queue. Run unpacks
 * into a TSink, which cuts the data into pieces for Push, and Next takes them out in order. One
 * mutex guards the queue and the flags, and one condition variable serves both sides: room for the
 * helper, data or the end for the reader.
 */
#include "formats/ooxml/xlsxooxml_unzippipe.h"

#include <algorithm>

#include "formats/text/dozXMLCommon.h"

namespace celvane {

namespace {

// Thrown inside the helper when the reader has gone: it ends the extraction.
struct TPipeCancelled {};

}  // namespace

// The stream the entry is unpacked into: it fills pieces and hands them over.
class TsUnzipPipe::TSink : public TStream {
 public:
  explicit TSink(TsUnzipPipe& AOwner) : FOwner(AOwner) { FPiece.reserve(kPieceSize); }

  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* ABuffer, int64_t ACount) override {
    const char* bytes = static_cast<const char*>(ABuffer);
    for (int64_t left = ACount; left > 0;) {
      const size_t room = kPieceSize - FPiece.size();
      const size_t take = std::min<size_t>(room, static_cast<size_t>(left));
      FPiece.append(bytes, take);
      bytes += take;
      left -= static_cast<int64_t>(take);
      // A full piece leaves at once, so room is never zero at the top of the loop. Starting empty,
      // 600000 bytes give two pieces of 262144 and leave 75712.
      if (FPiece.size() == kPieceSize) Flush();
    }
    FTotal += ACount;
    return ACount;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return FTotal; }
  int64_t GetSize() override { return FTotal; }

  void Flush() {
    if (FPiece.empty()) return;
    if (!FOwner.Push(std::move(FPiece))) throw TPipeCancelled();
    FPiece = std::string();
    FPiece.reserve(kPieceSize);
  }

 private:
  TsUnzipPipe& FOwner;
  std::string FPiece;
  int64_t FTotal = 0;
};

// The name is captured by value, as the caller's string may go first. FThread is the last member,
// so the lock and queue exist before Run starts.
TsUnzipPipe::TsUnzipPipe(TStream& APackage, const std::string& AEntryName)
    : FThread([this, &APackage, AEntryName] { Run(APackage, AEntryName); }) {}

TsUnzipPipe::~TsUnzipPipe() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    // Wakes a helper waiting in Push, which then returns false and unwinds Run through
    // TPipeCancelled.
    FCancelled = true;
  }
  FChanged.notify_all();
  FThread.join();
}

void TsUnzipPipe::Run(TStream& APackage, const std::string& AEntryName) {
  bool found = false;
  std::exception_ptr error;
  try {
    TSink sink(*this);
    found = UnzipToStream(APackage, AEntryName, sink);
    sink.Flush();
  } catch (const TPipeCancelled&) {
  } catch (...) {
    error = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> lock(FLock);
    FFound = found;
    FError = error;
    FDone = true;
  }
  FChanged.notify_all();
}

bool TsUnzipPipe::Push(std::string&& APiece) {
  std::unique_lock<std::mutex> lock(FLock);
  FChanged.wait(lock, [&] { return FCancelled || FPieces.size() < kMaxWaiting; });
  if (FCancelled) return false;
  FPieces.push_back(std::move(APiece));
  lock.unlock();
  FChanged.notify_all();
  return true;
}

bool TsUnzipPipe::Next(std::string& APiece) {
  std::unique_lock<std::mutex> lock(FLock);
  FChanged.wait(lock, [&] { return FDone || !FPieces.empty(); });
  // Waiting pieces go before the error, so data unpacked ahead of a failure still arrives.
  if (!FPieces.empty()) {
    APiece = std::move(FPieces.front());
    FPieces.pop_front();
    lock.unlock();
    FChanged.notify_all();
    return true;
  }
  if (FError) std::rethrow_exception(FError);
  return false;
}

}  // namespace celvane
