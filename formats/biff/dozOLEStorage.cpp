/*
 * Writes and reads compound files that carry one main stream. Writing formats a layer over the
 * target, sends the content through a write buffer into the main stream, closes it, adds the
 * further streams and closes the layer last. Reading opens the named stream and hands its bytes
 * back as views, either straight into the caller's file bytes or into a copy. The overloads that
 * take a document stream or drop the problem list wrap these two paths.
 */
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/biff/dozOLEBasic.h"
#include "model/dozSaveFile.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

// Collects small writes into a buffer and hands them on in large pieces. A
// seek or a read first writes out what the buffer holds; a write larger than
// the buffer goes straight through.
class TBufferedWriter : public TStream {
 public:
  // FBase is the target position at which the buffered bytes begin, so the logical position is
  // FBase + FUsed. There is no flushing destructor: the owner must call Flush before the target is
  // closed.
  explicit TBufferedWriter(TStream& ATarget) : FTarget(ATarget), FBuffer(kSize), FBase(ATarget.Position()) {}

  int64_t Read(void* ABuffer, int64_t ACount) override {
    Flush();
    const int64_t n = FTarget.Read(ABuffer, ACount);
    FBase = FTarget.Position();
    return n;
  }
  int64_t Write(const void* ABuffer, int64_t ACount) override {
    if (ACount <= 0) return 0;
    const auto count = static_cast<size_t>(ACount);
    // With 262000 of the 262144 bytes used, a 200-byte write finds 144 free, so the buffer is
    // emptied first and the order of bytes holds. This also leaves the buffer empty before the
    // direct write below.
    if (count > kSize - FUsed) Flush();
    if (count >= kSize) {
      FTarget.WriteBuffer(ABuffer, ACount);
      FBase += ACount;
    } else {
      std::memcpy(FBuffer.data() + FUsed, ABuffer, count);
      FUsed += count;
    }
    return ACount;
  }
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override {
    // Asking for the position is answered without a flush, or each such query would force out a
    // small piece.
    if (AOrigin == soCurrent && AOffset == 0) return GetPosition();
    Flush();
    FBase = FTarget.Seek(AOffset, AOrigin);
    return FBase;
  }
  int64_t GetPosition() override { return FBase + static_cast<int64_t>(FUsed); }
  int64_t GetSize() override {
    Flush();
    return FTarget.Size();
  }
  void SetSize(int64_t ANewSize) override {
    Flush();
    FTarget.SetSize(ANewSize);
  }

  void Flush() {
    if (FUsed == 0) return;
    FTarget.WriteBuffer(FBuffer.data(), static_cast<int64_t>(FUsed));
    FBase += static_cast<int64_t>(FUsed);
    FUsed = 0;
  }

 private:
  static constexpr size_t kSize = size_t(256) << 10;
  TStream& FTarget;
  std::vector<uint8_t> FBuffer;
  int64_t FBase;
  size_t FUsed = 0;
};

// A new compound file in AStream whose main stream AWriteContent writes, with AMore beside it.
void WriteOLEContent(TStream& AStream, const std::string& AStreamName,
                     const TOLEStorage::TOLEContentWriter& AWriteContent,
                     const TOLEStorage::TOLEMoreStreams& AMore) {
  TVirtualLayer_OLE layer(&AStream);
  layer.Format();
  {
    // The stream must be closed before the layer writes the directory: closing
    // gives its entry the final start sector and size.
    std::unique_ptr<TVirtualLayer_Stream> stream = layer.OpenStream("/" + AStreamName, fmCreate);
    TBufferedWriter buffered(*stream);
    AWriteContent(buffered);
    buffered.Flush();
    stream->Close();
  }
  // A name that repeats an earlier one, the main stream's included, replaces that content, because
  // fmCreate empties an existing stream.
  for (const auto& [name, bytes] : AMore) {
    std::unique_ptr<TVirtualLayer_Stream> stream = layer.OpenStream("/" + name, fmCreate);
    stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream->Close();
  }
  // Called here because the destructor would swallow a failure to write.
  layer.Close();
}

}  // namespace

void TOLEStorage::WriteOLEFile(const std::string& AFileName, TStream& AOLEDocument, bool AOverwriteExisting,
                               const std::string& AStreamName) {
  WriteOLEFile(AFileName, AOverwriteExisting, AStreamName,
               [&](TStream& AStream) { AStream.CopyFrom(AOLEDocument, 0); });
}

void TOLEStorage::WriteOLEFile(const std::string& AFileName, bool AOverwriteExisting,
                               const std::string& AStreamName, const TOLEContentWriter& AWriteContent,
                               const TOLEMoreStreams& AMore) {
  TsSaveFile target(AFileName, AOverwriteExisting);
  target.Save([&] { WriteOLEContent(target.Stream(), AStreamName, AWriteContent, AMore); });
}

void TOLEStorage::WriteOLEStream(TStream& AStream, TStream& AOLEDocument, const std::string& AStreamName,
                                 const TOLEMoreStreams& AMore) {
  WriteOLEContent(
      AStream, AStreamName, [&](TStream& AContent) { AContent.CopyFrom(AOLEDocument, 0); }, AMore);
}

void TOLEStorage::ReadOLEStream(TStream& AStream, TMemoryStream& AOLEDocument,
                                const std::string& AStreamName) {
  std::vector<std::string> problems;
  ReadOLEStream(AStream, AOLEDocument, AStreamName, problems);
}

void TOLEStorage::ReadOLEStream(TStream& AStream, TMemoryStream& AOLEDocument, const std::string& AStreamName,
                                std::vector<std::string>& AProblems) {
  // With no file bytes given, the pieces cannot point into them, so the content lands in
  // AOLEDocument.
  OLEStreamPieces(AStream, {}, AOLEDocument, AStreamName, AProblems);
}

// The views point into AFileBytes or into ACopy, so that memory must outlive them unchanged. An
// empty stream gives no pieces.
std::vector<std::string_view> TOLEStorage::OLEStreamPieces(TStream& AStream, std::string_view AFileBytes,
                                                           TMemoryStream& ACopy,
                                                           const std::string& AStreamName,
                                                           std::vector<std::string>& AProblems) {
  TVirtualLayer_OLE layer(&AStream);
  // A stream that is no compound file leaves the directory empty, and the open fails.
  layer.Initialize();
  std::unique_ptr<TVirtualLayer_Stream> stream = layer.OpenStream("/" + AStreamName, fmOpenRead);
  ACopy.Clear();
  const int64_t size = stream->Size();
  std::vector<std::string_view> pieces;
  std::vector<std::pair<uint64_t, uint64_t>> runs;
  // The lengths are compared, not the contents, so the caller must pass the bytes of this same
  // stream.
  if (size > 0 && !AFileBytes.empty() && static_cast<int64_t>(AFileBytes.size()) == AStream.Size() &&
      stream->FilePieces(runs)) {
    // A run that ends beyond the file is left out. If one of three is, 2 pieces do not match 3
    // runs and the copy below is used instead.
    for (const auto& [offset, length] : runs)
      if (offset + length <= AFileBytes.size()) pieces.push_back(AFileBytes.substr(offset, length));
    if (pieces.size() == runs.size()) {
      AProblems = layer.Problems();
      return pieces;
    }
    pieces.clear();
  }
  if (size > 0) {
    try {
      ACopy.SetSize(size);
      stream->ReadBuffer(ACopy.Memory(), size);
    } catch (...) {
      // A failed read must not leave a partly filled copy behind.
      ACopy.Clear();
      throw;
    }
    pieces.emplace_back(reinterpret_cast<const char*>(ACopy.Memory()), static_cast<size_t>(ACopy.Size()));
  }
  ACopy.SetPosition(0);
  // Taken after reading, so that problems noted on the way are included.
  AProblems = layer.Problems();
  return pieces;
}

}  // namespace celvane
