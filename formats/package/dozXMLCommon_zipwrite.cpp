#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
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
  struct TWritten {
    uint32_t Crc;
    int64_t CompressedSize;
    int64_t Size;
    uint16_t Method;
    int64_t Offset;
  };
  std::vector<TWritten> written;
  written.reserve(FEntries.size());
  const int64_t start = ADest.Position();
  std::vector<uint8_t> header;
  TsDeflatedData packed;
  // As large as the largest entry read through it, at most a chunk.
  std::vector<uint8_t> chunk;

  for (const TEntry& entry : FEntries) {
    TStream& source = *entry.Stream;
    const int64_t size = source.Size();
    // Deflated into memory first: the header needs the sizes, and an entry
    // that deflating does not make smaller is stored instead.
    uint32_t crc = crc32(0, nullptr, 0);
    packed.Clear();
    bool deflated = false;
    if (entry.Deflating) {
      entry.Deflating->Finish(packed, crc);
      deflated = true;
    } else if (entry.Method == zemDeflate && size > 0) {
      TsBlockDeflater deflater(FLevel);
      source.SetPosition(0);
      for (int64_t remaining = size; remaining > 0;) {
        const int64_t want = std::min(remaining, kChunkSize);
        if (chunk.size() < static_cast<size_t>(want)) chunk.resize(static_cast<size_t>(want));
        source.ReadBuffer(chunk.data(), want);
        deflater.Add(chunk.data(), static_cast<size_t>(want));
        remaining -= want;
      }
      deflater.Finish(packed, crc);
      deflated = packed.Size() < size;
      if (!deflated) crc = crc32(0, nullptr, 0);
    }
    if (!deflated) {
      packed.Clear();
      source.SetPosition(0);
      for (int64_t remaining = size; remaining > 0;) {
        const int64_t want = std::min(remaining, kChunkSize);
        if (chunk.size() < static_cast<size_t>(want)) chunk.resize(static_cast<size_t>(want));
        source.ReadBuffer(chunk.data(), want);
        crc = crc32(crc, chunk.data(), static_cast<uInt>(want));
        remaining -= want;
      }
    }

    const int64_t offset = ADest.Position() - start;
    const int64_t compressed = deflated ? packed.Size() : size;
    const uint16_t method = deflated ? kMethodDeflate : kMethodStore;
    // The local header carries both sizes in its ZIP64 field when either needs it.
    const bool local64 = size > kMaxZip32 || compressed > kMaxZip32;
    std::vector<uint8_t> localExtra;
    if (local64) {
      PutWord(localExtra, kZip64ExtraID);
      PutWord(localExtra, 16);
      PutQWord(localExtra, static_cast<uint64_t>(size));
      PutQWord(localExtra, static_cast<uint64_t>(compressed));
    }
    header.clear();
    PutDWord(header, kLocalHeaderSignature);
    PutWord(header, local64 ? kVersionZip64 : kVersionNeeded);
    PutWord(header, IsASCII(entry.Name) ? 0 : kFlagUTF8Name);
    PutWord(header, method);
    PutWord(header, FDosTime);
    PutWord(header, FDosDate);
    PutDWord(header, crc);
    PutDWord(header, local64 ? 0xFFFFFFFFu : static_cast<uint32_t>(compressed));
    PutDWord(header, local64 ? 0xFFFFFFFFu : static_cast<uint32_t>(size));
    PutWord(header, static_cast<uint16_t>(entry.Name.size()));
    PutWord(header, static_cast<uint16_t>(localExtra.size()));
    header.insert(header.end(), entry.Name.begin(), entry.Name.end());
    header.insert(header.end(), localExtra.begin(), localExtra.end());
    ADest.WriteBuffer(header.data(), static_cast<int64_t>(header.size()));
    if (deflated) {
      packed.WriteTo(ADest);
    } else {
      source.SetPosition(0);
      for (int64_t remaining = size; remaining > 0;) {
        const int64_t want = std::min(remaining, kChunkSize);
        if (chunk.size() < static_cast<size_t>(want)) chunk.resize(static_cast<size_t>(want));
        source.ReadBuffer(chunk.data(), want);
        ADest.WriteBuffer(chunk.data(), want);
        remaining -= want;
      }
    }
    written.push_back({crc, compressed, size, method, offset});
  }

  const int64_t directoryStart = ADest.Position() - start;
  header.clear();
  for (size_t i = 0; i < FEntries.size(); ++i) {
    const TEntry& entry = FEntries[i];
    const TWritten& w = written[i];
    const std::vector<uint8_t> extra = Zip64Extra({w.Size, w.CompressedSize, w.Offset});
    const uint16_t version = extra.empty() ? kVersionNeeded : kVersionZip64;
    PutDWord(header, kCentralHeaderSignature);
    PutWord(header, version);
    PutWord(header, version);
    PutWord(header, IsASCII(entry.Name) ? 0 : kFlagUTF8Name);
    PutWord(header, w.Method);
    PutWord(header, FDosTime);
    PutWord(header, FDosDate);
    PutDWord(header, w.Crc);
    PutDWord(header, Field32(w.CompressedSize));
    PutDWord(header, Field32(w.Size));
    PutWord(header, static_cast<uint16_t>(entry.Name.size()));
    PutWord(header, static_cast<uint16_t>(extra.size()));
    PutWord(header, 0);   // comment
    PutWord(header, 0);   // disk
    PutWord(header, 0);   // internal attributes
    PutDWord(header, 0);  // external attributes
    PutDWord(header, Field32(w.Offset));
    header.insert(header.end(), entry.Name.begin(), entry.Name.end());
    header.insert(header.end(), extra.begin(), extra.end());
  }
  const int64_t directorySize = static_cast<int64_t>(header.size());
  const uint64_t entries = FEntries.size();
  if (entries > kMaxZip32Entries || directoryStart > kMaxZip32 || directorySize > kMaxZip32) {
    // The ZIP64 end of the directory and its locator stand before the plain end record.
    const int64_t zip64End = directoryStart + directorySize;
    PutDWord(header, kZip64EndOfDirectorySignature);
    PutQWord(header, 44);  // the size of the rest of this record
    PutWord(header, kVersionZip64);
    PutWord(header, kVersionZip64);
    PutDWord(header, 0);  // this disk
    PutDWord(header, 0);  // the disk of the directory
    PutQWord(header, entries);
    PutQWord(header, entries);
    PutQWord(header, static_cast<uint64_t>(directorySize));
    PutQWord(header, static_cast<uint64_t>(directoryStart));
    PutDWord(header, kZip64LocatorSignature);
    PutDWord(header, 0);
    PutQWord(header, static_cast<uint64_t>(zip64End));
    PutDWord(header, 1);  // disks
  }
  const uint16_t entries16 = entries > kMaxZip32Entries ? 0xFFFF : static_cast<uint16_t>(entries);
  PutDWord(header, kEndOfDirectorySignature);
  PutWord(header, 0);
  PutWord(header, 0);
  PutWord(header, entries16);
  PutWord(header, entries16);
  PutDWord(header, Field32(directorySize));
  PutDWord(header, Field32(directoryStart));
  PutWord(header, 0);
  ADest.WriteBuffer(header.data(), static_cast<int64_t>(header.size()));
}

}  // namespace celvane
