#pragma once
// The stream hierarchy: an abstract TStream with Position, Size, Seek by origin
// and Read returning the count read; memory and file streams derive from it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Exceptions.h"

namespace celvane {

// The messages of a stream that cannot read or write.
inline constexpr const char* rsStreamReadError = "Stream read error";
inline constexpr const char* rsStreamWriteError = "Stream write error";

enum TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };

// File modes: the low bits choose the access, fmCreate creates or truncates.
// Share bits are accepted and ignored.
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;
constexpr uint16_t fmCreate = 0xFF00;

class TStream {
 public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Reads up to ACount bytes; returns the number read (0 at the end).
  virtual int64_t Read(void* ABuffer, int64_t ACount) = 0;
  // Writes up to ACount bytes; returns the number written.
  virtual int64_t Write(const void* ABuffer, int64_t ACount) = 0;
  // Moves the position; returns the new position.
  virtual int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) = 0;

  virtual int64_t GetPosition() { return Seek(0, soCurrent); }
  virtual void SetPosition(int64_t APos) { Seek(APos, soBeginning); }
  virtual int64_t GetSize();
  virtual void SetSize(int64_t ANewSize);

  int64_t Position() { return GetPosition(); }
  int64_t Size() { return GetSize(); }

  // Read or write exactly ACount bytes, else EReadError / EWriteError.
  void ReadBuffer(void* ABuffer, int64_t ACount);
  void WriteBuffer(const void* ABuffer, int64_t ACount);

  // Copies ACount bytes from ASource's position; ACount 0 copies the whole of
  // ASource from its start. Returns the count copied.
  int64_t CopyFrom(TStream& ASource, int64_t ACount);

  // Little-endian typed values. The readers raise EReadError at the end.
  uint8_t ReadByte();
  uint16_t ReadWord();
  uint32_t ReadDWord();
  uint64_t ReadQWord();
  void WriteByte(uint8_t AValue);
  void WriteWord(uint16_t AValue);
  void WriteDWord(uint32_t AValue);
  void WriteQWord(uint64_t AValue);
  void WriteString(const std::string& AText) {
    WriteBuffer(AText.data(), static_cast<int64_t>(AText.size()));
  }
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string_view AContent);
  ~TMemoryStream() override;

  int64_t Read(void* ABuffer, int64_t ACount) override;
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t GetSize() override { return static_cast<int64_t>(FSize); }
  void SetSize(int64_t ANewSize) override;

  void Clear();
  uint8_t* Memory() { return FData; }
  const uint8_t* Memory() const { return FData; }
  // The whole content as text (independent of the position).
  std::string DataString() const { return std::string(reinterpret_cast<const char*>(FData), FSize); }

  void LoadFromStream(TStream& AStream);
  void LoadFromFile(const std::string& AFileName);
  void SaveToStream(TStream& AStream);
  void SaveToFile(const std::string& AFileName);

 private:
  // Room for at least ACapacity bytes; the content stays, new room is not zeroed.
  void Reserve(size_t ACapacity);
  // Zeros [FSize, ANewSize) and makes ANewSize the size.
  void GrowTo(size_t ANewSize);

  // Small contents live on the heap; large ones in a mapping of their own that
  // grows without copying and is backed by huge pages where the system allows,
  // since first-touch page faults would otherwise dominate writing a large file.
  uint8_t* FData = nullptr;
  size_t FSize = 0;
  size_t FCapacity = 0;
  bool FMapped = false;
  int64_t FPosition = 0;
};

class TFileStream : public TStream {
 public:
  // Raises EFOpenError with "Unable to open file \"%s\"" or "Unable to create file \"%s\"".
  TFileStream(const std::string& AFileName, uint16_t AMode);
  // Takes over an open descriptor (for files made by CreateTempFileStream).
  TFileStream(int AHandle, const std::string& AFileName);
  ~TFileStream() override;

  int64_t Read(void* ABuffer, int64_t ACount) override;
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t GetSize() override;
  void SetSize(int64_t ANewSize) override;

  const std::string& FileName() const { return FFileName; }
  int Handle() const { return FHandle; }

 private:
  std::string FFileName;
  int FHandle = -1;
};

// Reads the whole remaining content of a stream into a text.
std::string ReadStreamRest(TStream& AStream);

// TMPDIR when set, else /tmp.
std::string GetTempDir();
// A new, empty file ADirectory/APrefix + six random characters, created
// private and exclusive (mkstemp), opened for reading and writing. Raises
// EFOpenError when it cannot be created.
std::unique_ptr<TFileStream> CreateTempFileStream(const std::string& ADirectory, const std::string& APrefix);

}  // namespace celvane
