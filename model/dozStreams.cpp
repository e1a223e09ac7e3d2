#include "model/dozStreams.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "model/strings/dozstrings_io.h"

namespace celvane {

namespace {

constexpr uint16_t kWriteModeBits = 0xFF03;

bool CreatesFile(uint16_t AMode) {
  return (AMode & fmCreate) == fmCreate;
}

}  // namespace

TBufStream::TBufStream(uint32_t ABufSize) : TBufStream(std::string(), false, ABufSize) {}

TBufStream::TBufStream(const std::string& AFileName, bool AKeepFile, uint32_t ABufSize)
    : FBufSize(ABufSize == kUseDefaultBufSize ? kDefaultBufSize : ABufSize),
      FKeepFile(AKeepFile),
      FFileName(AFileName),
      FFileMode(fmCreate) {}

std::unique_ptr<TBufStream> TBufStream::CreateTemp(const std::string& AFileName, bool AKeepFile,
                                                   uint32_t ABufSize) {
  return std::unique_ptr<TBufStream>(new TBufStream(AFileName, AKeepFile, ABufSize));
}

std::unique_ptr<TBufStream> TBufStream::CreateFile(const std::string& AFileName, uint16_t AMode,
                                                   uint32_t ABufSize) {
  const bool writes = (AMode & kWriteModeBits) != 0;
  std::unique_ptr<TBufStream> stream(new TBufStream(AFileName, writes, ABufSize));
  stream->FFileMode = AMode;
  return stream;
}

TBufStream::~TBufStream() {
  // A destructor cannot report a failed final write; a caller that must know
  // rewinds or reads the stream before freeing it.
  try {
    if (FKeepFile) {
      CreateFileStream();
      FlushBuffer();
    }
  } catch (const std::exception&) {
  }
  const bool opened = FFileStream != nullptr;
  FFileStream.reset();
  // Only a file this stream opened (and so created or emptied) is removed; a
  // name that was never opened may belong to someone else.
  if (!FKeepFile && opened && !FFileName.empty() && (FTempFileMade || IsWriteMode()))
    ::unlink(FFileName.c_str());
}

bool TBufStream::IsWriteMode() const {
  return (FFileMode & kWriteModeBits) != 0;
}

bool TBufStream::FileMayHoldData() const {
  return FFileStream != nullptr || !CreatesFile(FFileMode);
}

void TBufStream::CreateFileStream() {
  if (FFileStream) return;
  if (FFileName.empty()) {
    FFileStream = CreateTempFileStream(GetTempDir(), "celvane-");
    FFileName = FFileStream->FileName();
    FTempFileMade = true;
  } else {
    FFileStream = std::make_unique<TFileStream>(FFileName, FFileMode);
  }
  FFileSize = FFileStream->GetSize();
  FBufStart = 0;
}

void TBufStream::FlushBuffer() {
  if (FMemoryStream.Size() == 0 || FBufWritten || !IsWriteMode()) return;
  CreateFileStream();
  FFileStream->Seek(FBufStart, soBeginning);
  FFileStream->WriteBuffer(FMemoryStream.Memory(), FMemoryStream.Size());
  FBufStart = FFileStream->Position();
  FFileSize = FFileStream->GetSize();
  FMemoryStream.Clear();
  FBufWritten = true;
}

void TBufStream::FillBuffer(int64_t APos) {
  FMemoryStream.Clear();
  const int64_t wanted = std::clamp<int64_t>(FFileSize - APos, 0, FBufSize);
  int64_t got = 0;
  if (wanted > 0) {
    FMemoryStream.SetSize(wanted);
    FFileStream->Seek(APos, soBeginning);
    got = FFileStream->Read(FMemoryStream.Memory(), wanted);
  }
  FMemoryStream.SetSize(got);
  FMemoryStream.SetPosition(0);
  FBufStart = APos;
}

void TBufStream::Truncate() {
  FMemoryStream.Clear();
  FBufStart = 0;
  if (!FileMayHoldData()) return;
  CreateFileStream();
  FFileStream->SetSize(0);
  FFileStream->Seek(0, soBeginning);
  FBufStart = 0;
  FFileSize = 0;
}

int64_t TBufStream::GetPosition() {
  return FBufStart + FMemoryStream.Position();
}

int64_t TBufStream::GetSize() {
  if (!IsWriteMode()) {
    CreateFileStream();
    return FFileSize;
  }
  // A file opened for writing may already hold more than was written through us.
  if (FileMayHoldData()) CreateFileStream();
  // The buffer may reach past the file's end after a seek back and a write.
  int64_t size = std::max(GetPosition(), FBufStart + FMemoryStream.Size());
  if (FFileStream) size = std::max(size, FFileSize);
  return size;
}

void TBufStream::SetSize(int64_t ANewSize) {
  if (ANewSize != 0) throw Exception(rsBufStreamSizeNotAllowed);
  Truncate();
}

int64_t TBufStream::Write(const void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  if (ACount < FBufSize - FMemoryStream.Position()) {
    FBufWritten = false;
    return FMemoryStream.Write(ABuffer, ACount);
  }
  // Too big for the buffer: one flush, then the whole block goes to the file.
  const int64_t pos = GetPosition();
  FlushBuffer();
  CreateFileStream();
  FMemoryStream.Clear();
  FFileStream->Seek(pos, soBeginning);
  const int64_t written = FFileStream->Write(ABuffer, ACount);
  FBufStart = pos + written;
  FFileSize = FFileStream->GetSize();
  return written;
}

int64_t TBufStream::ReadFromFile(int64_t APos, void* ABuffer, int64_t ACount) {
  CreateFileStream();
  FMemoryStream.Clear();
  FFileStream->Seek(APos, soBeginning);
  const int64_t got = FFileStream->Read(ABuffer, ACount);
  FBufStart = APos + got;
  return got;
}

int64_t TBufStream::ReadInWriteMode(void* ABuffer, int64_t ACount) {
  const int64_t inBuffer = FMemoryStream.Size() - FMemoryStream.Position();
  if (!FileMayHoldData() || (FMemoryStream.Size() > 0 && ACount <= inBuffer))
    return FMemoryStream.Read(ABuffer, ACount);
  const int64_t pos = GetPosition();
  FlushBuffer();
  return ReadFromFile(pos, ABuffer, ACount);
}

int64_t TBufStream::ReadInReadMode(void* ABuffer, int64_t ACount) {
  auto* dest = static_cast<uint8_t*>(ABuffer);
  int64_t done = 0;
  while (done < ACount) {
    if (FMemoryStream.Position() < FMemoryStream.Size()) {
      done += FMemoryStream.Read(dest + done, ACount - done);
      continue;
    }
    CreateFileStream();
    const int64_t pos = GetPosition();
    if (ACount - done >= FBufSize) {
      // Larger than the buffer: read past it rather than in buffer-sized steps.
      done += ReadFromFile(pos, dest + done, ACount - done);
      break;
    }
    FillBuffer(pos);
    if (FMemoryStream.Size() == 0) break;
  }
  return done;
}

int64_t TBufStream::Read(void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  return IsWriteMode() ? ReadInWriteMode(ABuffer, ACount) : ReadInReadMode(ABuffer, ACount);
}

int64_t TBufStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t target = AOffset;
  if (AOrigin == soCurrent) {
    const int64_t pos = GetPosition();
    if (AOffset > kMax - pos) return -1;
    target = pos + AOffset;
  } else if (AOrigin == soEnd) {
    // The offset counts back from the end whatever its sign, so callers that
    // pass a negative offset, as for the other streams, land at the same place.
    if (AOffset == std::numeric_limits<int64_t>::min()) return -1;
    target = GetSize() - std::abs(AOffset);
  }
  if (target < 0) return -1;

  if (!FFileStream && target <= FMemoryStream.Size()) {
    FMemoryStream.SetPosition(target);
    return target;
  }
  CreateFileStream();
  if (target >= FBufStart && target - FBufStart <= FMemoryStream.Size()) {
    FMemoryStream.SetPosition(target - FBufStart);
    return target;
  }
  if (IsWriteMode()) {
    FlushBuffer();
    FMemoryStream.Clear();
    FBufStart = target;
  } else {
    FillBuffer(target);
  }
  return target;
}

void ResetStream(TStream* AStream) {
  if (AStream) AStream->SetPosition(0);
}

}  // namespace celvane
