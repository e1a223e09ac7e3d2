#pragma once
// Deflating the entries of a ZIP package in blocks, on helper threads where
// the machine has them: from a stream the zipper reads, or as a part is
// written, so that a large part is never held uncompressed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Streams.h"

namespace celvane {

class TsBlockDeflaterPool;
class TsBlockCompressor;
struct TsDeflateBlock;

// The zlib level of the deflated entries of every package we write (xlsx and
// ods). Level 2 deflates the parts of a large sheet five times faster than
// zlib's default of 6 (twice as fast for ods content), for an xlsx package an
// eighth larger and an ods package half larger: a user waits for a save and
// hardly sees the size. Levels 1 to 6 are compared in bench/RESULTS.md.
constexpr int kZipCompressionLevel = 2;

// The size of the blocks the input is cut into.
constexpr size_t kDeflateBlockSize = size_t(1) << 20;
// Buffers of a part start this small and double as its text needs, up to a
// block, so a small part costs small buffers.
constexpr size_t kFirstPartBufferSize = size_t(16) << 10;

// The deflated bytes of one entry, in the pieces they were gathered in, so
// that a large entry is neither copied to grow nor to put a head before it.
class TsDeflatedData {
 public:
  int64_t Size() const { return FSize; }
  void Append(const char* AData, size_t ASize);
  void Prepend(const char* AData, size_t ASize);
  void WriteTo(TStream& ADest) const;
  // All bytes in one text (for tests and small entries).
  std::string Str() const;
  void Clear();

 private:
  std::vector<std::string> FPieces;
  int64_t FSize = 0;
};

// Raw deflate (as ZIP entries store it) of the bytes added, at zlib level
// ALevel, with their CRC-32. The input is cut into blocks of 1 MiB, each
// primed with the 32 KiB before it and ending on a byte boundary, so the
// output is the same whatever number of threads made it. Helper threads are
// started with the second block and joined by Finish or the destructor.
// The blocks and the compressors are reused from block to block, so a large
// part costs the memory of the few blocks in flight, not of its size.
class TsBlockDeflater {
 public:
  explicit TsBlockDeflater(int ALevel);
  ~TsBlockDeflater();
  TsBlockDeflater(const TsBlockDeflater&) = delete;
  TsBlockDeflater& operator=(const TsBlockDeflater&) = delete;

  void Add(const void* AData, size_t ASize);
  // The first ASize bytes of ABuffer, a buffer of kDeflateBlockSize bytes, as
  // a block of their own, without a copy: the block keeps the buffer, and
  // ABuffer gets an unused one of the same size in exchange. The first block
  // of a part starts at kFirstPartBufferSize and grows as it fills.
  void AddBuffer(std::unique_ptr<char[]>& ABuffer, size_t ASize);
  // Bytes that go before everything added, for a start tag whose attributes
  // are known only at the end (a count); once, before Finish.
  void Prepend(std::string_view AData);
  // The whole output; nothing may be added afterwards.
  void Finish(TsDeflatedData& AOutput, uint32_t& ACrc);
  int64_t Size() const { return FSize; }

 private:
  void Submit(bool ALast);
  void Collect(bool AAll);
  void Gather(std::unique_ptr<TsDeflateBlock> ABlock);
  std::unique_ptr<TsDeflateBlock> SpareBlock();
  TsBlockCompressor& OwnCompressor();

  int FLevel;
  std::unique_ptr<TsDeflateBlock> FCurrent;
  std::vector<std::unique_ptr<TsDeflateBlock>> FSpare;
  std::string FHead;
  TsDeflatedData FOutput;
  uint32_t FCrc;
  int64_t FSize = 0;
  std::unique_ptr<TsBlockCompressor> FCompressor;
  std::unique_ptr<TsBlockDeflaterPool> FPool;
  bool FFirstBlock = true;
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

  // See TsBlockDeflater::AddBuffer.
  void AddBuffer(std::unique_ptr<char[]>& ABuffer, size_t ASize) { FDeflater.AddBuffer(ABuffer, ASize); }
  // See TsBlockDeflater::Prepend.
  void Prepend(std::string_view AData) { FDeflater.Prepend(AData); }
  // The deflated part; only once.
  void Finish(TsDeflatedData& AOutput, uint32_t& ACrc) { FDeflater.Finish(AOutput, ACrc); }

 private:
  TsBlockDeflater FDeflater;
};

}  // namespace celvane
