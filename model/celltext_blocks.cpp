// Heap blocks of cell texts. A large sheet holds millions of short texts; from
// malloc each would cost a header and, while the heap grows, a share of a 4 KB
// page fault, which on a virtual machine costs more than the text itself. So
// blocks of up to kMaxPooled bytes are cut from 2 MB chunks on huge pages, one
// size class per kGrain bytes, and freed blocks wait in a free list of their
// class for the next text of that size. Chunks are never given back: the
// memory of a closed sheet serves the texts of the next one.
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "model/dozTypes.h"
#include "runtime/PageReserve.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define CELVANE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define CELVANE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define CELVANE_POISON(p, n) ((void)(p), (void)(n))
#define CELVANE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace celvane {

namespace {

constexpr size_t kGrain = 8;
constexpr size_t kMaxPooled = 256;
constexpr size_t kChunkSize = kHugeChunkSize;

struct TFreeBlock {
  TFreeBlock* Next;
};

// Every chunk ever taken, so that leak checks see them held, never freed.
void KeepChunk(void* AChunk) {
  static std::mutex lock;
  static std::vector<void*>* chunks = new std::vector<void*>;
  const std::lock_guard<std::mutex> guard(lock);
  chunks->push_back(AChunk);
}

// One pool per thread: no locking on the way, and a block freed by another
// thread simply joins that thread's list (any block of the class fits).
struct TBlockPool {
  TFreeBlock* Free[kMaxPooled / kGrain + 1] = {};
  char* Current = nullptr;
  size_t Left = 0;

  char* Take(size_t AClass) {
    const size_t bytes = AClass * kGrain;
    if (TFreeBlock* block = Free[AClass]) {
      Free[AClass] = block->Next;
      CELVANE_UNPOISON(block, bytes);
      return reinterpret_cast<char*>(block);
    }
    if (Left < bytes) NewChunk();
    char* block = Current;
    Current += bytes;
    Left -= bytes;
    CELVANE_UNPOISON(block, bytes);
    return block;
  }

  void Give(char* ABlock, size_t AClass) {
    TFreeBlock* block = ::new (ABlock) TFreeBlock{Free[AClass]};
    Free[AClass] = block;
    CELVANE_POISON(ABlock + sizeof(TFreeBlock), AClass * kGrain - sizeof(TFreeBlock));
  }

  void NewChunk() {
    void* chunk = AcquireHugeChunk();
    KeepChunk(chunk);
    CELVANE_POISON(chunk, kChunkSize);
    Current = static_cast<char*>(chunk);
    Left = kChunkSize;
  }
};

thread_local TBlockPool tPool;

size_t BlockBytes(size_t ALength) {
  return sizeof(size_t) + ALength + 1;
}

size_t ClassOf(size_t ABytes) {
  return (ABytes + kGrain - 1) / kGrain;
}

}  // namespace

char* TsCellText::NewBlock(std::string_view AText) {
  const size_t bytes = BlockBytes(AText.size());
  char* block = bytes <= kMaxPooled ? tPool.Take(ClassOf(bytes)) : static_cast<char*>(::operator new(bytes));
  ::new (block) size_t(AText.size());
  std::char_traits<char>::copy(block + sizeof(size_t), AText.data(), AText.size());
  block[bytes - 1] = '\0';
  return block;
}

void TsCellText::FreeBlock(char* ABlock) {
  const size_t bytes = BlockBytes(*std::launder(reinterpret_cast<const size_t*>(ABlock)));
  if (bytes <= kMaxPooled)
    tPool.Give(ABlock, ClassOf(bytes));
  else
    ::operator delete(ABlock);
}

}  // namespace celvane
