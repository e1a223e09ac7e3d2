#include "formats/package/dozXMLCommon_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "formats/package/packagestrings.h"
#include "model/dozTypes.h"
#include "runtime/Processors.h"

namespace celvane {

namespace {

constexpr size_t kBlockSize = kDeflateBlockSize;
constexpr size_t kDictionarySize = 32768;
constexpr unsigned kMaxThreads = 4;
// Output gathers in pieces of this size; only the bytes written are ever touched.
constexpr size_t kPieceSize = size_t(1) << 20;

// The processors this process may run on (a taskset narrows them), not those
// the machine has.
unsigned HelperThreadCount() {
  const unsigned cpus = AffinityProcessorCount();
  return cpus < 2 ? 0 : std::min(cpus, kMaxThreads);
}

}  // namespace

// One block of input with the room for its output. Both buffers are
// allocated once and kept while the block goes round, and are left
// uninitialised: a page is only touched when bytes go there.
struct TsDeflateBlock {
  explicit TsDeflateBlock(size_t ACapacity)
      : Input(std::make_unique_for_overwrite<char[]>(ACapacity)), Capacity(ACapacity) {}

  std::unique_ptr<char[]> Input;
  size_t Capacity;
  size_t Size = 0;
  std::unique_ptr<char[]> Dictionary;
  size_t DictionarySize = 0;
  bool Last = false;
  std::unique_ptr<char[]> Output;
  size_t OutputCapacity = 0;
  size_t OutputSize = 0;
  uint32_t Crc = 0;
  bool Done = false;
  std::exception_ptr Error;
};

// A zlib stream kept from block to block: a reset costs far less than the
// memory of a new stream.
class TsBlockCompressor {
 public:
  explicit TsBlockCompressor(int ALevel) : FLevel(ALevel) {}
  ~TsBlockCompressor() {
    if (FStarted) deflateEnd(&FStream);
  }
  TsBlockCompressor(const TsBlockCompressor&) = delete;
  TsBlockCompressor& operator=(const TsBlockCompressor&) = delete;

  void Deflate(TsDeflateBlock& ABlock) {
    if (!FStarted) {
      if (deflateInit2(&FStream, FLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ERoDadovediradWriter(rsZipCompressorNotStarted);
      FStarted = true;
    } else if (deflateReset(&FStream) != Z_OK) {
      throw ERoDadovediradWriter(rsZipCompressorFailed);
    }
    if (ABlock.DictionarySize > 0 &&
        deflateSetDictionary(&FStream, reinterpret_cast<const Bytef*>(ABlock.Dictionary.get()),
                             static_cast<uInt>(ABlock.DictionarySize)) != Z_OK)
      throw ERoDadovediradWriter(rsZipCompressorFailed);
    // A sync flush or the end adds a few bytes to the bound.
    const size_t bound = deflateBound(&FStream, static_cast<uLong>(ABlock.Size)) + 16;
    if (ABlock.OutputCapacity < bound) {
      ABlock.Output = std::make_unique_for_overwrite<char[]>(bound);
      ABlock.OutputCapacity = bound;
    }
    FStream.next_in = reinterpret_cast<Bytef*>(ABlock.Input.get());
    FStream.avail_in = static_cast<uInt>(ABlock.Size);
    FStream.next_out = reinterpret_cast<Bytef*>(ABlock.Output.get());
    FStream.avail_out = static_cast<uInt>(ABlock.OutputCapacity);
    const int rc = deflate(&FStream, ABlock.Last ? Z_FINISH : Z_SYNC_FLUSH);
    if (rc == Z_STREAM_ERROR || FStream.avail_in != 0 || FStream.avail_out == 0 ||
        (ABlock.Last && rc != Z_STREAM_END))
      throw ERoDadovediradWriter(rsZipCompressorFailed);
    ABlock.OutputSize = ABlock.OutputCapacity - FStream.avail_out;
    ABlock.Crc = crc32(0, reinterpret_cast<const Bytef*>(ABlock.Input.get()), static_cast<uInt>(ABlock.Size));
  }

 private:
  int FLevel;
  z_stream FStream{};
  bool FStarted = false;
};

// Blocks deflated on helper threads, handed back in the order they came.
class TsBlockDeflaterPool {
 public:
  TsBlockDeflaterPool(unsigned AThreads, int ALevel) : FLevel(ALevel) {
    for (unsigned i = 0; i < AThreads; ++i) FThreads.emplace_back([this] { Work(); });
  }
  ~TsBlockDeflaterPool() {
    {
      std::lock_guard lock(FMutex);
      FStop = true;
    }
    FChanged.notify_all();
    for (std::thread& t : FThreads) t.join();
  }
  unsigned Threads() const { return static_cast<unsigned>(FThreads.size()); }
  void Submit(std::unique_ptr<TsDeflateBlock> ABlock) {
    std::lock_guard lock(FMutex);
    FWaiting.push_back(ABlock.get());
    FInOrder.push_back(std::move(ABlock));
    FChanged.notify_all();
  }
  size_t Pending() {
    std::lock_guard lock(FMutex);
    return FInOrder.size();
  }
  // The oldest block once it is done.
  std::unique_ptr<TsDeflateBlock> Take() {
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [&] { return FInOrder.front()->Done; });
    std::unique_ptr<TsDeflateBlock> block = std::move(FInOrder.front());
    FInOrder.pop_front();
    return block;
  }

 private:
  void Work() {
    TsBlockCompressor compressor(FLevel);
    for (;;) {
      TsDeflateBlock* block;
      {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [&] { return FStop || !FWaiting.empty(); });
        if (FWaiting.empty()) return;
        block = FWaiting.front();
        FWaiting.pop_front();
      }
      try {
        compressor.Deflate(*block);
      } catch (...) {
        block->Error = std::current_exception();
      }
      {
        std::lock_guard lock(FMutex);
        block->Done = true;
      }
      FChanged.notify_all();
    }
  }

  int FLevel;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<TsDeflateBlock*> FWaiting;
  std::deque<std::unique_ptr<TsDeflateBlock>> FInOrder;
  bool FStop = false;
  std::vector<std::thread> FThreads;
};

// ------------------------------------------------------------ deflated data

void TsDeflatedData::Append(const char* AData, size_t ASize) {
  if (ASize == 0) return;
  if (FPieces.empty() || FPieces.back().capacity() - FPieces.back().size() < ASize) {
    const size_t room =
        FPieces.empty() ? kFirstPartBufferSize : std::min(kPieceSize, 2 * FPieces.back().capacity());
    FPieces.emplace_back();
    FPieces.back().reserve(std::max(ASize, room));
  }
  FPieces.back().append(AData, ASize);
  FSize += static_cast<int64_t>(ASize);
}

void TsDeflatedData::Prepend(const char* AData, size_t ASize) {
  if (ASize == 0) return;
  FPieces.emplace(FPieces.begin(), AData, ASize);
  FSize += static_cast<int64_t>(ASize);
}

void TsDeflatedData::WriteTo(TStream& ADest) const {
  for (const std::string& piece : FPieces)
    ADest.WriteBuffer(piece.data(), static_cast<int64_t>(piece.size()));
}

std::string TsDeflatedData::Str() const {
  std::string all;
  all.reserve(static_cast<size_t>(FSize));
  for (const std::string& piece : FPieces) all += piece;
  return all;
}

void TsDeflatedData::Clear() {
  FPieces.clear();
  FSize = 0;
}

// ------------------------------------------------------------ block deflater

TsBlockDeflater::TsBlockDeflater(int ALevel) : FLevel(ALevel), FCrc(crc32(0, nullptr, 0)) {}

TsBlockDeflater::~TsBlockDeflater() = default;

std::unique_ptr<TsDeflateBlock> TsBlockDeflater::SpareBlock() {
  // The first block of a part grows as it fills (Add); later ones are whole.
  if (FSpare.empty())
    return std::make_unique<TsDeflateBlock>(std::exchange(FFirstBlock, false) ? kFirstPartBufferSize
                                                                              : kBlockSize);
  std::unique_ptr<TsDeflateBlock> block = std::move(FSpare.back());
  FSpare.pop_back();
  block->Size = 0;
  block->DictionarySize = 0;
  block->Last = false;
  block->Done = false;
  block->Error = nullptr;
  return block;
}

TsBlockCompressor& TsBlockDeflater::OwnCompressor() {
  if (!FCompressor) FCompressor = std::make_unique<TsBlockCompressor>(FLevel);
  return *FCompressor;
}

void TsBlockDeflater::Add(const void* AData, size_t ASize) {
  const char* data = static_cast<const char*>(AData);
  FSize += static_cast<int64_t>(ASize);
  while (ASize > 0) {
    if (!FCurrent) FCurrent = SpareBlock();
    TsDeflateBlock& block = *FCurrent;
    const size_t take = std::min(ASize, block.Capacity - block.Size);
    std::memcpy(block.Input.get() + block.Size, data, take);
    block.Size += take;
    data += take;
    ASize -= take;
    if (block.Size < block.Capacity) continue;
    if (block.Capacity < kBlockSize) {
      const size_t capacity = std::min(kBlockSize, 2 * block.Capacity);
      auto grown = std::make_unique_for_overwrite<char[]>(capacity);
      std::memcpy(grown.get(), block.Input.get(), block.Size);
      block.Input = std::move(grown);
      block.Capacity = capacity;
    } else {
      Submit(false);
    }
  }
}

void TsBlockDeflater::AddBuffer(std::unique_ptr<char[]>& ABuffer, size_t ASize) {
  if (ASize == 0) return;
  // What was added before goes first, as a shorter block.
  if (FCurrent && FCurrent->Size > 0) Submit(false);
  if (!FCurrent) FCurrent = SpareBlock();
  std::swap(FCurrent->Input, ABuffer);
  // The block now holds a whole block's buffer; the one given back is made whole too.
  if (FCurrent->Capacity < kBlockSize) ABuffer = std::make_unique_for_overwrite<char[]>(kBlockSize);
  FCurrent->Capacity = kBlockSize;
  FCurrent->Size = ASize;
  FSize += static_cast<int64_t>(ASize);
  Submit(false);
}

void TsBlockDeflater::Submit(bool ALast) {
  std::unique_ptr<TsDeflateBlock> block = FCurrent ? std::move(FCurrent) : SpareBlock();
  block->Last = ALast;
  if (!ALast) {
    // The next block is primed with the end of this one.
    FCurrent = SpareBlock();
    const size_t tail = std::min(block->Size, kDictionarySize);
    if (!FCurrent->Dictionary) FCurrent->Dictionary = std::make_unique_for_overwrite<char[]>(kDictionarySize);
    std::memcpy(FCurrent->Dictionary.get(), block->Input.get() + block->Size - tail, tail);
    FCurrent->DictionarySize = tail;
    if (!FPool) {
      if (const unsigned threads = HelperThreadCount())
        FPool = std::make_unique<TsBlockDeflaterPool>(threads, FLevel);
    }
  }
  if (!FPool) {
    OwnCompressor().Deflate(*block);
    Gather(std::move(block));
    return;
  }
  FPool->Submit(std::move(block));
  Collect(false);
}

void TsBlockDeflater::Gather(std::unique_ptr<TsDeflateBlock> ABlock) {
  if (ABlock->Error) std::rethrow_exception(ABlock->Error);
  FOutput.Append(ABlock->Output.get(), ABlock->OutputSize);
  FCrc = crc32_combine(FCrc, ABlock->Crc, static_cast<z_off_t>(ABlock->Size));
  FSpare.push_back(std::move(ABlock));
}

void TsBlockDeflater::Collect(bool AAll) {
  // A few blocks per thread in flight bound the memory they hold.
  while (FPool && FPool->Pending() > 0 && (AAll || FPool->Pending() >= 2 * FPool->Threads()))
    Gather(FPool->Take());
}

void TsBlockDeflater::Prepend(std::string_view AData) {
  FHead.assign(AData);
  FSize += static_cast<int64_t>(AData.size());
}

void TsBlockDeflater::Finish(TsDeflatedData& AOutput, uint32_t& ACrc) {
  // An empty last block still ends the deflate stream.
  Submit(true);
  Collect(true);
  FPool.reset();
  FSpare.clear();
  if (!FHead.empty()) {
    // The head ends on a byte boundary like every block, so the rest follows it unchanged.
    TsDeflateBlock head(FHead.size());
    std::memcpy(head.Input.get(), FHead.data(), FHead.size());
    head.Size = FHead.size();
    OwnCompressor().Deflate(head);
    const auto restSize = static_cast<z_off_t>(FSize - static_cast<int64_t>(head.Size));
    FOutput.Prepend(head.Output.get(), head.OutputSize);
    FCrc = crc32_combine(head.Crc, FCrc, restSize);
  }
  FCompressor.reset();
  AOutput = std::move(FOutput);
  FOutput = TsDeflatedData();
  ACrc = FCrc;
}

int64_t TsDeflatingStream::Write(const void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  FDeflater.Add(ABuffer, static_cast<size_t>(ACount));
  return ACount;
}

int64_t TsDeflatingStream::Seek(int64_t, TSeekOrigin) {
  return FDeflater.Size();
}

}  // namespace celvane
