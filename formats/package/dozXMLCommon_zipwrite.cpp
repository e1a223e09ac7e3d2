#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "formats/package/dozXMLCommon.h"
#include "formats/package/dozXMLCommon_deflate.h"
#include "runtime/DateTime.h"
#include "runtime/Format.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndOfDirectorySignature = 0x06054b50;
constexpr uint32_t kZip64EndOfDirectorySignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint16_t kZip64ExtraID = 0x0001;
constexpr uint16_t kVersionNeeded = 20;
constexpr uint16_t kVersionZip64 = 45;
constexpr uint16_t kFlagUTF8Name = 1 << 11;
constexpr uint16_t kMethodStore = 0;
constexpr uint16_t kMethodDeflate = 8;
constexpr int64_t kChunkSize = 1 << 20;
// Sizes and offsets above kMaxZip32, and more than kMaxZip32Entries entries, go
// in ZIP64 records; the 32-bit (16-bit) field then holds all ones.
constexpr int64_t kMaxZip32 = 0xFFFFFFFE;
constexpr size_t kMaxZip32Entries = 0xFFFE;

void PutWord(std::vector<uint8_t>& ABuffer, uint16_t AValue) {
  ABuffer.push_back(static_cast<uint8_t>(AValue & 0xFF));
  ABuffer.push_back(static_cast<uint8_t>(AValue >> 8));
}

void PutDWord(std::vector<uint8_t>& ABuffer, uint32_t AValue) {
  for (int i = 0; i < 4; ++i) ABuffer.push_back(static_cast<uint8_t>((AValue >> (8 * i)) & 0xFF));
}

void PutQWord(std::vector<uint8_t>& ABuffer, uint64_t AValue) {
  for (int i = 0; i < 8; ++i) ABuffer.push_back(static_cast<uint8_t>((AValue >> (8 * i)) & 0xFF));
}

// The 32-bit field of a value, all ones when the value goes in a ZIP64 record.
uint32_t Field32(int64_t AValue) {
  return AValue > kMaxZip32 ? 0xFFFFFFFFu : static_cast<uint32_t>(AValue);
}

// A ZIP64 extra field holding the values that do not fit their 32-bit fields, in order.
std::vector<uint8_t> Zip64Extra(std::initializer_list<int64_t> AValues) {
  std::vector<uint8_t> extra;
  for (const int64_t value : AValues)
    if (value > kMaxZip32) PutQWord(extra, static_cast<uint64_t>(value));
  if (extra.empty()) return extra;
  std::vector<uint8_t> field;
  PutWord(field, kZip64ExtraID);
  PutWord(field, static_cast<uint16_t>(extra.size()));
  field.insert(field.end(), extra.begin(), extra.end());
  return field;
}

// What the central directory repeats of an entry written.
struct TZipWrittenEntry {
  std::string_view Name;
  uint32_t Crc;
  int64_t CompressedSize;
  int64_t Size;
  uint16_t Method;
  int64_t Offset;
};

// Writes the entries of one archive and then its directory, reusing one header
// buffer, one deflated buffer and one chunk for all of them.
class TZipPartWriter {
 public:
  TZipPartWriter(TStream& ADest, int ALevel, uint16_t ADosTime, uint16_t ADosDate)
      : FDest(ADest), FStart(ADest.Position()), FLevel(ALevel), FDosTime(ADosTime), FDosDate(ADosDate) {}

  // The local header and the data of one entry, deflated or stored.
  TZipWrittenEntry WriteEntry(std::string_view AName, TStream& ASource, TsZipEntryMethod AMethod,
                              TsDeflatingStream* ADeflating) {
    const int64_t size = ASource.Size();
    uint32_t crc = crc32(0, nullptr, 0);
    const bool deflated = Pack(ASource, size, AMethod, ADeflating, crc);
    const int64_t offset = FDest.Position() - FStart;
    const int64_t compressed = deflated ? FPacked.Size() : size;
    const uint16_t method = deflated ? kMethodDeflate : kMethodStore;
    WriteLocalHeader(AName, method, crc, compressed, size);
    if (deflated)
      FPacked.WriteTo(FDest);
    else
      ForEachChunk(ASource, size,
                   [this](const uint8_t* AData, int64_t ACount) { FDest.WriteBuffer(AData, ACount); });
    return {AName, crc, compressed, size, method, offset};
  }

  // The central directory and its end records, ZIP64 where the counts or places need it.
  void WriteDirectory(const std::vector<TZipWrittenEntry>& AWritten) {
    const int64_t directoryStart = FDest.Position() - FStart;
    FHeader.clear();
    for (const TZipWrittenEntry& entry : AWritten) PutCentralHeader(entry);
    const int64_t directorySize = static_cast<int64_t>(FHeader.size());
    PutEndOfDirectory(AWritten.size(), directoryStart, directorySize);
    FDest.WriteBuffer(FHeader.data(), static_cast<int64_t>(FHeader.size()));
  }

 private:
  // Reads ASource from its start in chunks of at most kChunkSize bytes.
  template <class TStep>
  void ForEachChunk(TStream& ASource, int64_t ASize, TStep AStep) {
    ASource.SetPosition(0);
    for (int64_t remaining = ASize; remaining > 0;) {
      const int64_t want = std::min(remaining, kChunkSize);
      if (FChunk.size() < static_cast<size_t>(want)) FChunk.resize(static_cast<size_t>(want));
      ASource.ReadBuffer(FChunk.data(), want);
      AStep(FChunk.data(), want);
      remaining -= want;
    }
  }

  // Deflated into memory first: the header needs the sizes, and an entry that
  // deflating does not make smaller is stored instead. Whether the entry is deflated;
  // ACrc is its data's either way.
  bool Pack(TStream& ASource, int64_t ASize, TsZipEntryMethod AMethod, TsDeflatingStream* ADeflating,
            uint32_t& ACrc) {
    FPacked.Clear();
    bool deflated = false;
    if (ADeflating) {
      ADeflating->Finish(FPacked, ACrc);
      deflated = true;
    } else if (AMethod == zemDeflate && ASize > 0) {
      TsBlockDeflater deflater(FLevel);
      ForEachChunk(ASource, ASize, [&deflater](const uint8_t* AData, int64_t ACount) {
        deflater.Add(AData, static_cast<size_t>(ACount));
      });
      deflater.Finish(FPacked, ACrc);
      deflated = FPacked.Size() < ASize;
      if (!deflated) ACrc = crc32(0, nullptr, 0);
    }
    if (!deflated) {
      FPacked.Clear();
      ForEachChunk(ASource, ASize, [&ACrc](const uint8_t* AData, int64_t ACount) {
        ACrc = crc32(ACrc, AData, static_cast<uInt>(ACount));
      });
    }
    return deflated;
  }

  void WriteLocalHeader(std::string_view AName, uint16_t AMethod, uint32_t ACrc, int64_t ACompressed,
                        int64_t ASize) {
    // The local header carries both sizes in its ZIP64 field when either needs it.
    const bool local64 = ASize > kMaxZip32 || ACompressed > kMaxZip32;
    std::vector<uint8_t> localExtra;
    if (local64) {
      PutWord(localExtra, kZip64ExtraID);
      PutWord(localExtra, 16);
      PutQWord(localExtra, static_cast<uint64_t>(ASize));
      PutQWord(localExtra, static_cast<uint64_t>(ACompressed));
    }
    FHeader.clear();
    PutDWord(FHeader, kLocalHeaderSignature);
    PutWord(FHeader, local64 ? kVersionZip64 : kVersionNeeded);
    PutWord(FHeader, IsASCII(AName) ? 0 : kFlagUTF8Name);
    PutWord(FHeader, AMethod);
    PutWord(FHeader, FDosTime);
    PutWord(FHeader, FDosDate);
    PutDWord(FHeader, ACrc);
    PutDWord(FHeader, local64 ? 0xFFFFFFFFu : static_cast<uint32_t>(ACompressed));
    PutDWord(FHeader, local64 ? 0xFFFFFFFFu : static_cast<uint32_t>(ASize));
    PutWord(FHeader, static_cast<uint16_t>(AName.size()));
    PutWord(FHeader, static_cast<uint16_t>(localExtra.size()));
    FHeader.insert(FHeader.end(), AName.begin(), AName.end());
    FHeader.insert(FHeader.end(), localExtra.begin(), localExtra.end());
    FDest.WriteBuffer(FHeader.data(), static_cast<int64_t>(FHeader.size()));
  }

  void PutCentralHeader(const TZipWrittenEntry& AEntry) {
    const std::vector<uint8_t> extra = Zip64Extra({AEntry.Size, AEntry.CompressedSize, AEntry.Offset});
    const uint16_t version = extra.empty() ? kVersionNeeded : kVersionZip64;
    PutDWord(FHeader, kCentralHeaderSignature);
    PutWord(FHeader, version);
    PutWord(FHeader, version);
    PutWord(FHeader, IsASCII(AEntry.Name) ? 0 : kFlagUTF8Name);
    PutWord(FHeader, AEntry.Method);
    PutWord(FHeader, FDosTime);
    PutWord(FHeader, FDosDate);
    PutDWord(FHeader, AEntry.Crc);
    PutDWord(FHeader, Field32(AEntry.CompressedSize));
    PutDWord(FHeader, Field32(AEntry.Size));
    PutWord(FHeader, static_cast<uint16_t>(AEntry.Name.size()));
    PutWord(FHeader, static_cast<uint16_t>(extra.size()));
    PutWord(FHeader, 0);   // comment
    PutWord(FHeader, 0);   // disk
    PutWord(FHeader, 0);   // internal attributes
    PutDWord(FHeader, 0);  // external attributes
    PutDWord(FHeader, Field32(AEntry.Offset));
    FHeader.insert(FHeader.end(), AEntry.Name.begin(), AEntry.Name.end());
    FHeader.insert(FHeader.end(), extra.begin(), extra.end());
  }

  void PutEndOfDirectory(uint64_t AEntries, int64_t ADirectoryStart, int64_t ADirectorySize) {
    if (AEntries > kMaxZip32Entries || ADirectoryStart > kMaxZip32 || ADirectorySize > kMaxZip32) {
      // The ZIP64 end of the directory and its locator stand before the plain end record.
      const int64_t zip64End = ADirectoryStart + ADirectorySize;
      PutDWord(FHeader, kZip64EndOfDirectorySignature);
      PutQWord(FHeader, 44);  // the size of the rest of this record
      PutWord(FHeader, kVersionZip64);
      PutWord(FHeader, kVersionZip64);
      PutDWord(FHeader, 0);  // this disk
      PutDWord(FHeader, 0);  // the disk of the directory
      PutQWord(FHeader, AEntries);
      PutQWord(FHeader, AEntries);
      PutQWord(FHeader, static_cast<uint64_t>(ADirectorySize));
      PutQWord(FHeader, static_cast<uint64_t>(ADirectoryStart));
      PutDWord(FHeader, kZip64LocatorSignature);
      PutDWord(FHeader, 0);
      PutQWord(FHeader, static_cast<uint64_t>(zip64End));
      PutDWord(FHeader, 1);  // disks
    }
    const uint16_t entries16 = AEntries > kMaxZip32Entries ? 0xFFFF : static_cast<uint16_t>(AEntries);
    PutDWord(FHeader, kEndOfDirectorySignature);
    PutWord(FHeader, 0);
    PutWord(FHeader, 0);
    PutWord(FHeader, entries16);
    PutWord(FHeader, entries16);
    PutDWord(FHeader, Field32(ADirectorySize));
    PutDWord(FHeader, Field32(ADirectoryStart));
    PutWord(FHeader, 0);
  }

  TStream& FDest;
  const int64_t FStart;
  const int FLevel;
  const uint16_t FDosTime;
  const uint16_t FDosDate;
  std::vector<uint8_t> FHeader;
  TsDeflatedData FPacked;
  // As large as the largest entry read through it, at most a chunk.
  std::vector<uint8_t> FChunk;
};

}  // namespace

TStreamZipper::TStreamZipper(int ALevel) : FLevel(ALevel) {
  int32_t year, month, day, hour, minute, second, msec;
  DecodeDateTime(Now(), year, month, day, hour, minute, second, msec);
  year = std::clamp(year, 1980, 2107);
  FDosDate = static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
  FDosTime = static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

void TStreamZipper::AddEntry(const std::string& AName, TStream& AStream, TsZipEntryMethod AMethod) {
  FEntries.push_back({AName, &AStream, AMethod, nullptr});
}

void TStreamZipper::AddDeflatedEntry(const std::string& AName, TsDeflatingStream& AStream) {
  FEntries.push_back({AName, &AStream, zemDeflate, &AStream});
}

void TStreamZipper::SaveToStream(TStream& ADest) {
  TZipPartWriter writer(ADest, FLevel, FDosTime, FDosDate);
  std::vector<TZipWrittenEntry> written;
  written.reserve(FEntries.size());
  for (const TEntry& entry : FEntries)
    written.push_back(writer.WriteEntry(entry.Name, *entry.Stream, entry.Method, entry.Deflating));
  writer.WriteDirectory(written);
}

}  // namespace celvane
