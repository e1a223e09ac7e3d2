// Heap blocks of cell texts. A large sheet holds millions of short texts; from
// malloc each would cost a header and, while the heap grows, a share of a 4 KB
// page fault, which on a virtual machine costs more than the text itself. So
// blocks of up to kMaxPooled bytes are cut in turn from 2 MiB chunks on huge
// pages, and each chunk is owned by the texts cut from it: it counts them, and
// the last one to go frees the chunk. Closing a workbook therefore returns its
// texts' memory, and a thread that ends gives up the chunk it was cutting from.
// The room of a freed text is not reused while other texts of its chunk live;
// a chunk whose texts are all gone is reused whole by the thread cutting from it.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "model/dozTypes.h"
#include "runtime/PageReserve.h"
#include "runtime/ReadBudget.h"
#include "runtime/Sanitizers.h"

#if CELVANE_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define CELVANE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define CELVANE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define CELVANE_POISON(p, n) ((void)(p), (void)(n))
#define CELVANE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// The texts hold their block's address packed with a tag, which the leak
// checker does not take for a pointer; a chunk is reachable through its texts.
#if CELVANE_ADDRESS_SANITIZER
#define CELVANE_NOT_A_LEAK(p) __lsan_ignore_object(p)
#else
#define CELVANE_NOT_A_LEAK(p) ((void)(p))
#endif

namespace celvane {

namespace {

constexpr size_t kGrain = 8;
constexpr size_t kMaxPooled = 256;
constexpr size_t kChunkSize = kHugeChunkSize;
static_assert(kMaxPooled - sizeof(size_t) - 1 == 247, "texts of 248 bytes on have blocks of their own");
static_assert((kChunkSize & (kChunkSize - 1)) == 0, "a block finds its chunk by masking its address");

// While a thread cuts from a chunk, the chunk's count holds this bias on top
// of the texts freed, so that frees never bring it to zero before the thread
// has added the texts it cut. More than any chunk can hold.
constexpr int64_t kCuttingBias = int64_t{1} << 40;

// At the start of every chunk, which is aligned to its size.
struct alignas(64) TChunkHead {
  // Texts cut and not yet freed; the bias above while a thread cuts from it.
  std::atomic<int64_t> Held{kCuttingBias};
};

std::atomic<int64_t> gChunks{0};

void FreeChunk(TChunkHead* AHead) {
  AHead->~TChunkHead();
  CELVANE_UNPOISON(AHead, kChunkSize);
  ReleaseHugeChunk(AHead);
  gChunks.fetch_sub(1, std::memory_order_relaxed);
}

TChunkHead* ChunkOf(const char* ABlock) {
  return reinterpret_cast<TChunkHead*>(reinterpret_cast<uintptr_t>(ABlock) & ~uintptr_t{kChunkSize - 1});
}

// The chunk one thread cuts from. Cutting needs no atomic operation: the
// count of texts cut is kept here and handed to the chunk when the thread
// leaves it (chunk full, or the thread ends).
class TBlockCutter {
 public:
  ~TBlockCutter() { Leave(); }

  char* Take(size_t ABytes) {
    if (FLeft < ABytes) NextChunk();
    char* block = FNext;
    FNext += ABytes;
    FLeft -= ABytes;
    ++FCut;
    CELVANE_UNPOISON(block, ABytes);
    return block;
  }

 private:
  static constexpr size_t kFirstBlock = sizeof(TChunkHead);

  void NextChunk() {
    // Every text cut from this chunk is gone already: nobody else can reach
    // it, so it serves again from its start.
    if (FHead && kCuttingBias - FHead->Held.load(std::memory_order_acquire) == FCut) {
      Restart();
      return;
    }
    Leave();
    void* chunk = AcquireHugeChunk();
    gChunks.fetch_add(1, std::memory_order_relaxed);
    CELVANE_NOT_A_LEAK(chunk);
    FHead = ::new (chunk) TChunkHead;
    CELVANE_POISON(static_cast<char*>(chunk) + kFirstBlock, kChunkSize - kFirstBlock);
    Restart();
  }

  void Restart() {
    FHead->Held.store(kCuttingBias, std::memory_order_relaxed);
    FCut = 0;
    FNext = reinterpret_cast<char*>(FHead) + kFirstBlock;
    FLeft = kChunkSize - kFirstBlock;
  }

  // Hands the chunk to its texts: the last to go frees it.
  void Leave() {
    if (!FHead) return;
    const int64_t change = FCut - kCuttingBias;
    if (FHead->Held.fetch_add(change, std::memory_order_acq_rel) + change == 0) FreeChunk(FHead);
    FHead = nullptr;
    FLeft = 0;
  }

  TChunkHead* FHead = nullptr;
  char* FNext = nullptr;
  size_t FLeft = 0;
  int64_t FCut = 0;
};

thread_local TBlockCutter tCutter;

size_t BlockBytes(size_t ALength) {
  return sizeof(size_t) + ALength + 1;
}

size_t Rounded(size_t ABytes) {
  return (ABytes + kGrain - 1) / kGrain * kGrain;
}

// A shared block: its count of holders, then the block as NewBlock lays it out,
// from the same chunks as the other blocks up to kMaxPooled bytes in all.
constexpr size_t kSharedHead = sizeof(std::atomic<int64_t>);
static_assert(kSharedHead % alignof(size_t) == 0 && kSharedHead % kGrain == 0);

std::atomic<int64_t>* SharedCount(char* ABlock) {
  return std::launder(reinterpret_cast<std::atomic<int64_t>*>(ABlock - kSharedHead));
}

// Blocks past kMaxPooled come from the heap.
char* NewMemory(size_t ABytes) {
  if (ABytes <= kMaxPooled) return tCutter.Take(Rounded(ABytes));
  ChargeReadMemory(ABytes);
  return static_cast<char*>(::operator new(ABytes));
}

// Memory of NewMemory(ABytes): a pooled block counts off its chunk.
void FreeMemory(char* AMemory, size_t ABytes) {
  if (ABytes > kMaxPooled) {
    ::operator delete(AMemory);
    return;
  }
  CELVANE_POISON(AMemory, Rounded(ABytes));
  TChunkHead* head = ChunkOf(AMemory);
  if (head->Held.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeChunk(head);
}

char* FillBlock(char* ABlock, std::string_view AText) {
  ::new (ABlock) size_t(AText.size());
  std::char_traits<char>::copy(ABlock + sizeof(size_t), AText.data(), AText.size());
  ABlock[BlockBytes(AText.size()) - 1] = '\0';
  return ABlock;
}

size_t LengthOf(const char* ABlock) {
  return *std::launder(reinterpret_cast<const size_t*>(ABlock));
}

}  // namespace

size_t CellTextChunkCount() {
  return static_cast<size_t>(gChunks.load(std::memory_order_relaxed));
}

TsCellText TsCellText::Shared(std::string_view AText) {
  TsCellText text;
  if (AText.size() <= kInlineCap)
    text.SetInline(AText);
  else
    text.SetBlock(NewSharedBlock(AText), kSharedTag);
  return text;
}

char* TsCellText::NewBlock(std::string_view AText) {
  return FillBlock(NewMemory(BlockBytes(AText.size())), AText);
}

void TsCellText::FreeBlock(char* ABlock) {
  FreeMemory(ABlock, BlockBytes(LengthOf(ABlock)));
}

char* TsCellText::NewSharedBlock(std::string_view AText) {
  char* memory = NewMemory(kSharedHead + BlockBytes(AText.size()));
  ::new (memory) std::atomic<int64_t>(1);
  return FillBlock(memory + kSharedHead, AText);
}

void TsCellText::AddSharedHolder(char* ABlock) {
  SharedCount(ABlock)->fetch_add(1, std::memory_order_relaxed);
}

void TsCellText::ReleaseShared(char* ABlock) {
  std::atomic<int64_t>* count = SharedCount(ABlock);
  if (count->fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  const size_t bytes = kSharedHead + BlockBytes(LengthOf(ABlock));
  count->~atomic();
  FreeMemory(reinterpret_cast<char*>(count), bytes);
}

}  // namespace celvane
