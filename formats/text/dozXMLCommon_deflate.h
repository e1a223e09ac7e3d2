#pragma once
// Deflating the entries of a ZIP package in blocks, on helper threads where
// the machine has them: from a stream the zipper reads, or as a part is
// written, so that a large part is never held uncompressed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/Streams.h"

namespace celvane {

class TsBlockDeflaterPool;

// The zlib level of the deflated entries of every package we write (xlsx and
// ods). Level 2 deflates the parts of a large sheet five times faster than
// zlib's default of 6 (twice as fast for ods content), for an xlsx package an
// eighth larger and an ods package half larger: a user waits for a save and
// hardly sees the size. Levels 1 to 6 are compared in bench/RESULTS.md.
constexpr int kZipCompressionLevel = 2;

// Raw deflate (as ZIP entries store it) of the bytes added, at zlib level
// ALevel, with their CRC-32. The input is cut into blocks of 1 MiB, each
// primed with the 32 KiB before it and ending on a byte boundary, so the
// output is the same whatever number of threads made it. Helper threads are
// started with the second block and joined by Finish or the destructor.
class TsBlockDeflater {
 public:
  explicit TsBlockDeflater(int ALevel);
  ~TsBlockDeflater();
  TsBlockDeflater(const TsBlockDeflater&) = delete;
  TsBlockDeflater& operator=(const TsBlockDeflater&) = delete;

  void Add(const void* AData, size_t ASize);
  // Bytes that go before everything added, for a start tag whose attributes
  // are known only at the end (a count); once, before Finish.
  void Prepend(std::string_view AData);
  // The whole output; nothing may be added afterwards.
  void Finish(std::string& AOutput, uint32_t& ACrc);
  int64_t Size() const { return FSize; }

 private:
  void Submit(bool ALast);
  void Collect(bool AAll);

  int FLevel;
  std::string FCurrent;
  std::string FTail;
  std::string FOutput;
  std::string FHead;
  uint32_t FCrc;
  int64_t FSize = 0;
  std::unique_ptr<TsBlockDeflaterPool> FPool;
};

// A write-only part stream that deflates what is written as it comes; the
// zipper stores its output as the entry (TStreamZipper::AddDeflatedEntry).
// Its position and size are the count of bytes written.
class TsDeflatingStream : public TStream {
 public:
  explicit TsDeflatingStream(int ALevel = kZipCompressionLevel) : FDeflater(ALevel) {}

  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;

  // See TsBlockDeflater::Prepend.
  void Prepend(std::string_view AData) { FDeflater.Prepend(AData); }
  // The deflated part; only once.
  void Finish(std::string& AOutput, uint32_t& ACrc) { FDeflater.Finish(AOutput, ACrc); }

 private:
  TsBlockDeflater FDeflater;
};

}  // namespace celvane
