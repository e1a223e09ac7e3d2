/*
 * Moves bytes to and from memory and files behind one stream interface. TStream builds exact
 * transfers, little-endian integers and copying on Read, Write and Seek, which TMemoryStream and
 * TFileStream supply. A plain Read may come back short at the end of the content, while ReadBuffer
 * and what is built on it raise instead. TMemoryStream keeps its content in a realloc block while
 * small and in a mapping of its own once large, with FSize never above FCapacity. TFileStream owns
 * its descriptor and closes it when destroyed.
 */
#include "runtime/Streams.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "runtime/Format.h"
#include "runtime/SystemError.h"

namespace celvane {

namespace {

constexpr int64_t kCopyChunk = 65536;
// Chunk for one read(2)/write(2) call, below what Linux moves per call.
constexpr int64_t kMaxIo = 0x40000000;

[[noreturn]] void RaiseReadError() {
  throw EReadError(rsStreamReadError);
}
[[noreturn]] void RaiseWriteError() {
  throw ESystemWriteError(rsStreamWriteError, errno);
}

// Repeats a read(2) or write(2) until ACount bytes are moved or the file ends;
// interrupted calls are retried, failures raise.
template <typename Io>
int64_t TransferAll(int64_t ACount, void (*ARaise)(), Io AIo) {
  int64_t done = 0;
  while (done < ACount) {
    const ssize_t n = AIo(done, static_cast<size_t>(std::min(ACount - done, kMaxIo)));
    if (n < 0) {
      if (errno == EINTR) continue;
      // ARaise throws, so a negative n is never added to done.
      ARaise();
    }
    // The end of the file is no error here: the caller gets the shorter count.
    if (n == 0) break;
    done += n;
  }
  return done;
}

template <typename T>
T ReadLE(TStream& AStream) {
  uint8_t bytes[sizeof(T)];
  AStream.ReadBuffer(bytes, sizeof(T));
  T value = 0;
  // Takes the highest byte first, whatever the host's byte order: the bytes 34 12 give 0x12, then
  // 0x1234.
  for (size_t i = sizeof(T); i-- > 0;) value = static_cast<T>((value << 8) | bytes[i]);
  return value;
}

template <typename T>
void WriteLE(TStream& AStream, T AValue) {
  uint8_t bytes[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(AValue >> (8 * i));
  AStream.WriteBuffer(bytes, sizeof(T));
}

}  // namespace

// --- TStream ---

int64_t TStream::GetSize() {
  // The size comes from seeking to the end, so the position is noted first and put back
  // afterwards.
  const int64_t pos = Seek(0, soCurrent);
  const int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(int64_t) {}

// Fills all ACount bytes or raises, asking again after a short read. What was read before a
// failure stays consumed from the stream.
void TStream::ReadBuffer(void* ABuffer, int64_t ACount) {
  auto* dest = static_cast<uint8_t*>(ABuffer);
  int64_t done = 0;
  while (done < ACount) {
    const int64_t n = Read(dest + done, ACount - done);
    if (n <= 0) RaiseReadError();
    done += n;
  }
}

void TStream::WriteBuffer(const void* ABuffer, int64_t ACount) {
  const auto* src = static_cast<const uint8_t*>(ABuffer);
  int64_t done = 0;
  while (done < ACount) {
    const int64_t n = Write(src + done, ACount - done);
    if (n <= 0) RaiseWriteError();
    done += n;
  }
}

int64_t TStream::CopyFrom(TStream& ASource, int64_t ACount) {
  if (ACount < 0) return 0;
  // A count of 0 means the whole source from its start; a positive count copies from where the
  // source stands.
  if (ACount == 0) {
    ASource.SetPosition(0);
    ACount = ASource.Size();
  }
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(ACount, kCopyChunk)));
  int64_t left = ACount;
  while (left > 0) {
    const int64_t n = std::min(left, kCopyChunk);
    // A source that ends early raises here, when the chunks before it are already written.
    ASource.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return ACount;
}

uint8_t TStream::ReadByte() {
  return ReadLE<uint8_t>(*this);
}
uint16_t TStream::ReadWord() {
  return ReadLE<uint16_t>(*this);
}
uint32_t TStream::ReadDWord() {
  return ReadLE<uint32_t>(*this);
}
uint64_t TStream::ReadQWord() {
  return ReadLE<uint64_t>(*this);
}
void TStream::WriteByte(uint8_t AValue) {
  WriteLE(*this, AValue);
}
void TStream::WriteWord(uint16_t AValue) {
  WriteLE(*this, AValue);
}
void TStream::WriteDWord(uint32_t AValue) {
  WriteLE(*this, AValue);
}
void TStream::WriteQWord(uint64_t AValue) {
  WriteLE(*this, AValue);
}

// --- TMemoryStream ---

namespace {

// Contents from this size on get a mapping of their own, in steps of a huge page.
constexpr size_t kMapThreshold = size_t(1) << 20;
constexpr size_t kHugePage = size_t(2) << 20;

void* MapBlock(size_t ASize) {
  void* block = ::mmap(nullptr, ASize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

}  // namespace

TMemoryStream::TMemoryStream(std::string_view AContent) {
  GrowTo(AContent.size());
  if (!AContent.empty()) std::memcpy(FData, AContent.data(), AContent.size());
}

TMemoryStream::~TMemoryStream() {
  // FMapped tells which allocator owns the block; for a mapping, FCapacity is its exact length.
  if (FMapped)
    ::munmap(FData, FCapacity);
  else
    std::free(FData);
}

void TMemoryStream::Reserve(size_t ACapacity) {
  if (ACapacity <= FCapacity) return;
  // Geometric growth keeps appending amortized O(1).
  size_t capacity = std::max({ACapacity, FCapacity + FCapacity / 2, size_t(256)});
  // With a capacity of 800,000 bytes, a request for 800,001 grows to 1,200,000, which is past the
  // threshold and so rounds up to one huge page, 2,097,152.
  if (capacity < kMapThreshold) {
    void* data = std::realloc(FData, capacity);
    if (!data) throw std::bad_alloc();
    FData = static_cast<uint8_t*>(data);
  } else {
    // Keeps the rounding below from wrapping round to a tiny capacity.
    if (capacity > std::numeric_limits<size_t>::max() - kHugePage) throw std::bad_alloc();
    capacity = (capacity + kHugePage - 1) & ~(kHugePage - 1);
    void* data;
    // A mapping grows by moving its pages; only the step from heap to mapping copies, and then
    // just the FSize bytes in use. mremap needs the old length, so FCapacity is updated last.
    if (FMapped) {
      data = ::mremap(FData, FCapacity, capacity, MREMAP_MAYMOVE);
      if (data == MAP_FAILED) throw std::bad_alloc();
    } else {
      data = MapBlock(capacity);
      if (FSize > 0) std::memcpy(data, FData, FSize);
      std::free(FData);
      FMapped = true;
    }
    ::madvise(data, capacity, MADV_HUGEPAGE);
    FData = static_cast<uint8_t*>(data);
  }
  FCapacity = capacity;
}

void TMemoryStream::GrowTo(size_t ANewSize) {
  if (ANewSize <= FSize) return;
  Reserve(ANewSize);
  // Shrinking leaves old bytes in the block, so growing again has to clear them.
  std::memset(FData + FSize, 0, ANewSize - FSize);
  FSize = ANewSize;
}

int64_t TMemoryStream::Read(void* ABuffer, int64_t ACount) {
  const auto size = static_cast<int64_t>(FSize);
  if (ACount <= 0 || FPosition >= size) return 0;
  const int64_t n = std::min(ACount, size - FPosition);
  std::memcpy(ABuffer, FData + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  // Checked before the sum, which could overflow, as Seek lets the position go far beyond the
  // content.
  if (ACount > std::numeric_limits<int64_t>::max() - FPosition) RaiseWriteError();
  const int64_t end = FPosition + ACount;
  if (static_cast<uint64_t>(end) > FSize) {
    // Room for the whole write is taken first, so GrowTo need not reallocate. With 10 bytes held
    // and the position at 15, writing 5 reserves at least 20, zeroes bytes 10 to 14 and sets the
    // size to 20.
    Reserve(static_cast<size_t>(end));
    // A gap left by a seek beyond the end reads as zeros.
    GrowTo(static_cast<size_t>(FPosition));
    FSize = static_cast<size_t>(end);
  }
  std::memcpy(FData + FPosition, ABuffer, static_cast<size_t>(ACount));
  FPosition = end;
  return ACount;
}

int64_t TMemoryStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  int64_t base = 0;
  if (AOrigin == soCurrent) base = FPosition;
  if (AOrigin == soEnd) base = static_cast<int64_t>(FSize);
  // A target before the start fails like lseek: the position stays.
  if (AOffset < -base) return -1;
  if (AOffset > std::numeric_limits<int64_t>::max() - base) return -1;
  FPosition = base + AOffset;
  return FPosition;
}

void TMemoryStream::SetSize(int64_t ANewSize) {
  if (ANewSize < 0) return;
  const auto size = static_cast<size_t>(ANewSize);
  if (size > FSize)
    GrowTo(size);
  else
    FSize = size;
  FPosition = std::min(FPosition, ANewSize);
}

void TMemoryStream::Clear() {
  // The capacity is kept, so refilling the stream allocates only once it outgrows the block.
  FSize = 0;
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& AStream) {
  AStream.SetPosition(0);
  Clear();
  // The reported size is only a hint: the content is whatever can be read.
  const int64_t hint = AStream.Size();
  // A hint above 1 GiB reserves nothing up front; the block then grows as data really arrives.
  if (hint > 0 && hint <= kMaxIo) Reserve(static_cast<size_t>(hint));
  for (;;) {
    const size_t room = FCapacity - FSize;
    if (room > 0) {
      const int64_t n = AStream.Read(FData + FSize, static_cast<int64_t>(std::min<size_t>(room, kMaxIo)));
      if (n <= 0) break;
      FSize += static_cast<size_t>(n);
      continue;
    }
    // Full: a read into a chunk of its own finds the end without growing the block.
    uint8_t chunk[kCopyChunk];
    const int64_t n = AStream.Read(chunk, kCopyChunk);
    if (n <= 0) break;
    Reserve(FSize + static_cast<size_t>(n));
    std::memcpy(FData + FSize, chunk, static_cast<size_t>(n));
    FSize += static_cast<size_t>(n);
  }
}

void TMemoryStream::LoadFromFile(const std::string& AFileName) {
  TFileStream file(AFileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& AStream) {
  // Writes the whole content whatever FPosition is, and leaves FPosition alone.
  AStream.WriteBuffer(FData, static_cast<int64_t>(FSize));
}

void TMemoryStream::SaveToFile(const std::string& AFileName) {
  TFileStream file(AFileName, fmCreate);
  SaveToStream(file);
}

// --- TFileStream ---

TFileStream::TFileStream(const std::string& AFileName, uint16_t AMode) : FFileName(AFileName) {
  // Compared with the whole of fmCreate, so a mode that shares only some of its bits does not
  // truncate the file.
  const bool create = (AMode & fmCreate) == fmCreate;
  int flags = O_CLOEXEC;
  if (create) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    switch (AMode & 0x3) {
      case fmOpenWrite:
        flags |= O_WRONLY;
        break;
      case fmOpenReadWrite:
        flags |= O_RDWR;
        break;
      default:
        flags |= O_RDONLY;
        break;
    }
  }
  do {
    FHandle = ::open(AFileName.c_str(), flags, 0666);
  } while (FHandle < 0 && errno == EINTR);
  if (FHandle < 0) {
    // Saved before Format runs, which could change errno.
    const int code = errno;
    throw ESystemFOpenError(
        Format(create ? "Unable to create file \"%s\"" : "Unable to open file \"%s\"", AFileName), code);
  }
}

TFileStream::TFileStream(int AHandle, const std::string& AFileName)
    : FFileName(AFileName), FHandle(AHandle) {}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

int64_t TFileStream::Read(void* ABuffer, int64_t ACount) {
  return TransferAll(ACount, RaiseReadError, [&](int64_t ADone, size_t AChunk) {
    return ::read(FHandle, static_cast<uint8_t*>(ABuffer) + ADone, AChunk);
  });
}

int64_t TFileStream::Write(const void* ABuffer, int64_t ACount) {
  return TransferAll(ACount, RaiseWriteError, [&](int64_t ADone, size_t AChunk) {
    return ::write(FHandle, static_cast<const uint8_t*>(ABuffer) + ADone, AChunk);
  });
}

int64_t TFileStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  int whence = SEEK_SET;
  if (AOrigin == soCurrent) whence = SEEK_CUR;
  if (AOrigin == soEnd) whence = SEEK_END;
  return ::lseek(FHandle, AOffset, whence);
}

int64_t TFileStream::GetSize() {
  struct stat st;
  // Asks the system for the size, so the position does not move as it does in TStream::GetSize; a
  // failure gives -1.
  if (::fstat(FHandle, &st) != 0) return -1;
  return st.st_size;
}

void TFileStream::SetSize(int64_t ANewSize) {
  if (ANewSize < 0 || ::ftruncate(FHandle, ANewSize) != 0) RaiseWriteError();
  // ftruncate leaves the file offset alone, so after a cut the next write would start beyond the
  // end and leave a gap of zeros.
  if (GetPosition() > ANewSize) Seek(ANewSize, soBeginning);
}

// --- helpers ---

std::string ReadStreamRest(TStream& AStream) {
  std::string result;
  char chunk[kCopyChunk];
  for (;;) {
    // Reads on from where the stream stands and never asks for its size.
    const int64_t n = AStream.Read(chunk, kCopyChunk);
    if (n <= 0) break;
    result.append(chunk, static_cast<size_t>(n));
  }
  return result;
}

std::string GetTempDir() {
  const char* dir = std::getenv("TMPDIR");
  if (dir && *dir) return dir;
  return "/tmp";
}

std::unique_ptr<TFileStream> CreateTempFileStream(const std::string& ADirectory, const std::string& APrefix) {
  std::string name = ADirectory;
  if (!name.empty() && name.back() != '/') name += '/';
  name += APrefix;
  name += "XXXXXX";
  // mkostemp replaces the six X's in name itself, so name is the real path afterwards. The file is
  // created new, open to its owner alone, and the returned stream closes it but does not delete
  // it.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    const int code = errno;
    throw ESystemFOpenError(Format("Unable to create file \"%s\"", name), code);
  }
  return std::make_unique<TFileStream>(fd, name);
}

int SystemErrorCode(const std::exception& AError) {
  // Looks at the exception's dynamic type, so the code is found even through a plain
  // std::exception reference; 0 means it carries none.
  const auto* code = dynamic_cast<const TsSystemErrorCode*>(&AError);
  return code ? code->Code() : 0;
}

std::string SystemErrorText(int ACode) {
  char buffer[256];
  // The GNU strerror_r may return a static text instead of filling the buffer.
  return strerror_r(ACode, buffer, sizeof(buffer));
}

}  // namespace celvane
