/*
 * Added bytes gather in a buffer, and each full buffer becomes a block that a pool of worker
 * threads deflates, or the caller's own thread where no helpers are available. Blocks are
 * collected in the order of submission, so appending their outputs gives one deflate stream, while
 * their checksums are combined into one. One mutex and one condition variable guard both queues of
 * the pool. Finishing submits the remainder as the last block, drains and joins the pool, then
 * puts a prepended head in front.
 */
#include "formats/text/dozXMLCommon_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "model/dozTypes.h"

namespace celvane {

namespace {

constexpr size_t kBlockSize = size_t(1) << 20;
constexpr size_t kDictionarySize = 32768;
constexpr unsigned kMaxThreads = 4;

// Frees zlib's internal state however DeflateBlock is left, by a throw too; the z_stream itself is
// on the stack and is not deleted.
struct TZStreamEnd {
  void operator()(z_stream* AStream) const { deflateEnd(AStream); }
};

// The submitter fills Input, Dictionary and Last. A worker then writes the results without the
// lock and sets Done under it, so whoever sees Done under the mutex may read them.
struct TBlock {
  std::string Input;
  std::string Dictionary;
  bool Last = false;
  std::string Output;
  uint32_t Crc = 0;
  bool Done = false;
  std::exception_ptr Error;
};

void DeflateBlock(TBlock& ABlock, int ALevel) {
  z_stream zs{};
  // Negative window bits select raw deflate without zlib header or trailer, so that outputs can be
  // joined.
  if (deflateInit2(&zs, ALevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw ERoDadovediradWriter("The ZIP compressor could not be started.");
  std::unique_ptr<z_stream, TZStreamEnd> guard(&zs);
  if (!ABlock.Dictionary.empty() &&
      deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(ABlock.Dictionary.data()),
                           static_cast<uInt>(ABlock.Dictionary.size())) != Z_OK)
    throw ERoDadovediradWriter("The ZIP compressor failed.");
  // One deflate call must take the whole input, so the buffer is sized for the worst case, with
  // spare bytes for the flush marker.
  ABlock.Output.resize(deflateBound(&zs, static_cast<uLong>(ABlock.Input.size())) + 16);
  zs.next_in = reinterpret_cast<Bytef*>(ABlock.Input.data());
  zs.avail_in = static_cast<uInt>(ABlock.Input.size());
  zs.next_out = reinterpret_cast<Bytef*>(ABlock.Output.data());
  zs.avail_out = static_cast<uInt>(ABlock.Output.size());
  // A sync flush aligns to a byte and leaves the stream open for the next block; Z_FINISH closes
  // it, so just the final block may have Last set.
  const int rc = deflate(&zs, ABlock.Last ? Z_FINISH : Z_SYNC_FLUSH);
  if (rc == Z_STREAM_ERROR || zs.avail_in != 0 || (ABlock.Last && rc != Z_STREAM_END))
    throw ERoDadovediradWriter("The ZIP compressor failed.");
  ABlock.Output.resize(ABlock.Output.size() - zs.avail_out);
  ABlock.Crc =
      crc32(0, reinterpret_cast<const Bytef*>(ABlock.Input.data()), static_cast<uInt>(ABlock.Input.size()));
}

// Zero, also returned when the hardware count is unknown (0), means deflating on the caller's
// thread; 16 hardware threads give 4 helpers.
unsigned HelperThreadCount() {
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware < 2 ? 0 : std::min(hardware, kMaxThreads);
}

}  // namespace

// Blocks deflated on helper threads, handed back in the order they came.
class TsBlockDeflaterPool {
 public:
  TsBlockDeflaterPool(unsigned AThreads, int ALevel) : FLevel(ALevel) {
    for (unsigned i = 0; i < AThreads; ++i) FThreads.emplace_back([this] { Work(); });
  }
  // Workers leave once FWaiting is empty, so blocks already submitted are still deflated before
  // the join returns.
  ~TsBlockDeflaterPool() {
    {
      std::lock_guard lock(FMutex);
      FStop = true;
    }
    FChanged.notify_all();
    for (std::thread& t : FThreads) t.join();
  }
  unsigned Threads() const { return static_cast<unsigned>(FThreads.size()); }
  void Submit(std::unique_ptr<TBlock> ABlock) {
    std::lock_guard lock(FMutex);
    // FWaiting borrows the pointer and FInOrder owns the block. The pointer stays valid because
    // Take removes a block only after its worker has set Done.
    FWaiting.push_back(ABlock.get());
    FInOrder.push_back(std::move(ABlock));
    FChanged.notify_all();
  }
  size_t Pending() {
    std::lock_guard lock(FMutex);
    return FInOrder.size();
  }
  // The oldest block once it is done.
  std::unique_ptr<TBlock> Take() {
    std::unique_lock lock(FMutex);
    // There must be a pending block, since front() of an empty deque is undefined. A later block
    // that finishes first wakes this wait without ending it.
    FChanged.wait(lock, [&] { return FInOrder.front()->Done; });
    std::unique_ptr<TBlock> block = std::move(FInOrder.front());
    FInOrder.pop_front();
    return block;
  }

 private:
  void Work() {
    for (;;) {
      TBlock* block;
      {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [&] { return FStop || !FWaiting.empty(); });
        if (FWaiting.empty()) return;
        block = FWaiting.front();
        FWaiting.pop_front();
      }
      try {
        DeflateBlock(*block, FLevel);
      } catch (...) {
        // An exception escaping a thread would terminate the program, so it travels in the block
        // and Collect rethrows it on the caller's thread.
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
  std::deque<TBlock*> FWaiting;
  std::deque<std::unique_ptr<TBlock>> FInOrder;
  bool FStop = false;
  std::vector<std::thread> FThreads;
};

TsBlockDeflater::TsBlockDeflater(int ALevel) : FLevel(ALevel), FCrc(crc32(0, nullptr, 0)) {}

TsBlockDeflater::~TsBlockDeflater() = default;

void TsBlockDeflater::Add(const void* AData, size_t ASize) {
  const char* data = static_cast<const char*>(AData);
  FSize += static_cast<int64_t>(ASize);
  while (ASize > 0) {
    if (FCurrent.capacity() < kBlockSize) FCurrent.reserve(kBlockSize);
    const size_t take = std::min(ASize, kBlockSize - FCurrent.size());
    FCurrent.append(data, take);
    data += take;
    ASize -= take;
    if (FCurrent.size() == kBlockSize) Submit(false);
  }
}

void TsBlockDeflater::Submit(bool ALast) {
  auto block = std::make_unique<TBlock>();
  block->Input = std::move(FCurrent);
  FCurrent = std::string();
  block->Last = ALast;
  block->Dictionary = std::move(FTail);
  // Kept as the next block's dictionary, so matches can reach back across the cut; a shorter input
  // is kept whole.
  FTail = block->Input.substr(block->Input.size() - std::min(block->Input.size(), kDictionarySize));
  // Input under 1 MiB arrives here first with ALast set and so never starts threads.
  if (!FPool && !ALast) {
    if (const unsigned threads = HelperThreadCount())
      FPool = std::make_unique<TsBlockDeflaterPool>(threads, FLevel);
  }
  if (!FPool) {
    DeflateBlock(*block, FLevel);
    if (block->Error) std::rethrow_exception(block->Error);
    FOutput += block->Output;
    FCrc = crc32_combine(FCrc, block->Crc, static_cast<z_off_t>(block->Input.size()));
    return;
  }
  FPool->Submit(std::move(block));
  Collect(false);
}

// With 4 helpers, the eighth pending block makes the caller wait for the oldest, leaving seven.
// AAll waits until none is left.
void TsBlockDeflater::Collect(bool AAll) {
  // A few blocks per thread in flight bound the memory they hold.
  while (FPool && FPool->Pending() > 0 && (AAll || FPool->Pending() >= 2 * FPool->Threads())) {
    std::unique_ptr<TBlock> block = FPool->Take();
    if (block->Error) std::rethrow_exception(block->Error);
    FOutput += block->Output;
    FCrc = crc32_combine(FCrc, block->Crc, static_cast<z_off_t>(block->Input.size()));
  }
}

void TsBlockDeflater::Prepend(std::string_view AData) {
  FHead.assign(AData);
  FSize += static_cast<int64_t>(AData.size());
}

void TsBlockDeflater::Finish(std::string& AOutput, uint32_t& ACrc) {
  // An empty last block still ends the deflate stream.
  Submit(true);
  Collect(true);
  FPool.reset();
  if (!FHead.empty()) {
    // The head ends on a byte boundary like every block, so the rest follows it unchanged.
    TBlock head;
    head.Input = std::move(FHead);
    DeflateBlock(head, FLevel);
    // FSize includes the head, and crc32_combine needs the length of the second part alone: 5100
    // in total with a head of 100 gives 5000.
    const auto restSize = static_cast<z_off_t>(FSize - static_cast<int64_t>(head.Input.size()));
    FOutput.insert(0, head.Output);
    FCrc = crc32_combine(head.Crc, FCrc, restSize);
  }
  AOutput = std::move(FOutput);
  ACrc = FCrc;
}

int64_t TsDeflatingStream::Write(const void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  FDeflater.Add(ABuffer, static_cast<size_t>(ACount));
  return ACount;
}

// Both arguments are ignored, so seeking moves nothing and later writes still append.
int64_t TsDeflatingStream::Seek(int64_t, TSeekOrigin) {
  return FDeflater.Size();
}

}  // namespace celvane
