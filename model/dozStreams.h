#pragma once
// A stream that holds its data in a memory buffer and goes to a disk file only
// when the data outgrows the buffer; as a temporary stream it deletes its file.
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/Streams.h"

namespace celvane {

class TBufStream : public TStream {
 public:
  static constexpr uint32_t kDefaultBufSize = 1048576;
  // The size argument of the constructors that stands for kDefaultBufSize.
  static constexpr uint32_t kUseDefaultBufSize = 0xFFFFFFFF;

  // A temporary stream: its file, made on first need, is deleted when the stream is freed.
  explicit TBufStream(uint32_t ABufSize = kUseDefaultBufSize);
  // An empty AFileName asks for a new temporary file.
  static std::unique_ptr<TBufStream> CreateTemp(const std::string& AFileName, bool AKeepFile = false,
                                                uint32_t ABufSize = kUseDefaultBufSize);
  // A named file opened with AMode through the buffer; kept when AMode writes.
  static std::unique_ptr<TBufStream> CreateFile(const std::string& AFileName, uint16_t AMode,
                                                uint32_t ABufSize = kUseDefaultBufSize);
  ~TBufStream() override;

  int64_t GetPosition() override;
  int64_t GetSize() override;
  // Only 0 is allowed; it empties the stream and its file.
  void SetSize(int64_t ANewSize) override;
  int64_t Read(void* ABuffer, int64_t ACount) override;
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;

  // Empty for a temporary stream until its file has been made.
  const std::string& FileName() const { return FFileName; }
  bool KeepFile() const { return FKeepFile; }
  uint16_t FileMode() const { return FFileMode; }
  int64_t BufSize() const { return FBufSize; }

 private:
  TBufStream(const std::string& AFileName, bool AKeepFile, uint32_t ABufSize);

  bool IsWriteMode() const;
  // False while no file has been opened in a mode that creates it: then the
  // buffer holds the whole content.
  bool FileMayHoldData() const;
  void CreateFileStream();
  void FlushBuffer();
  void FillBuffer(int64_t APos);
  void Truncate();
  // Reads at APos straight from the file, leaving the buffer empty behind the bytes read.
  int64_t ReadFromFile(int64_t APos, void* ABuffer, int64_t ACount);
  int64_t ReadInWriteMode(void* ABuffer, int64_t ACount);
  int64_t ReadInReadMode(void* ABuffer, int64_t ACount);

  std::unique_ptr<TFileStream> FFileStream;
  TMemoryStream FMemoryStream;
  int64_t FBufStart = 0;
  int64_t FFileSize = 0;
  bool FBufWritten = false;
  int64_t FBufSize = kDefaultBufSize;
  bool FKeepFile = false;
  std::string FFileName;
  uint16_t FFileMode = fmCreate;
  // The file was made by mkstemp and belongs to this stream alone.
  bool FTempFileMade = false;
};

// Rewinds a stream that exists.
void ResetStream(TStream* AStream);

}  // namespace celvane
