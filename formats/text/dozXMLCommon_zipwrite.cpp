/*
 * Writes a list of named streams as one ZIP archive without ZIP64 records. Adding an entry only
 * keeps a pointer, so the streams must outlive SaveToStream, which does all the work. For each
 * entry it packs the data in memory, writes the local header and the data, and notes the values
 * that the central directory repeats after the last entry. All entries share the time taken when
 * the zipper was constructed.
 */
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/text/dozXMLCommon.h"
#include "formats/text/dozXMLCommon_deflate.h"
#include "runtime/DateTime.h"
#include "runtime/Format.h"

namespace celvane {

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndOfDirectorySignature = 0x06054b50;
// Version 2.0 of the format, the one that covers deflate.
constexpr uint16_t kVersionNeeded = 20;
// Bit 11 of the flags declares the name to be UTF-8. SaveToStream sets it for names beyond ASCII;
// an ASCII name reads the same without it.
constexpr uint16_t kFlagUTF8Name = 1 << 11;
constexpr uint16_t kMethodStore = 0;
constexpr uint16_t kMethodDeflate = 8;
constexpr int64_t kChunkSize = 1 << 20;
// Without ZIP64 records sizes and offsets end below 4 GiB and there are at most 65535 entries.
constexpr int64_t kMaxZip32 = 0xFFFFFFFE;
constexpr size_t kMaxZip32Entries = 0xFFFF;

// ZIP fields are little-endian, so the low byte goes first: 0x0800 is stored as 00 08.
void PutWord(std::vector<uint8_t>& ABuffer, uint16_t AValue) {
  ABuffer.push_back(static_cast<uint8_t>(AValue & 0xFF));
  ABuffer.push_back(static_cast<uint8_t>(AValue >> 8));
}

void PutDWord(std::vector<uint8_t>& ABuffer, uint32_t AValue) {
  for (int i = 0; i < 4; ++i) ABuffer.push_back(static_cast<uint8_t>((AValue >> (8 * i)) & 0xFF));
}

bool IsAscii(const std::string& AText) {
  return std::all_of(AText.begin(), AText.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

[[noreturn]] void RaiseTooLarge() {
  throw ERoDadovediradWriter("The package is too large for a ZIP archive without 64-bit extensions.");
}

}  // namespace

TStreamZipper::TStreamZipper(int ALevel) : FLevel(ALevel) {
  int32_t year, month, day, hour, minute, second, msec;
  DecodeDateTime(Now(), year, month, day, hour, minute, second, msec);
  // The DOS date keeps the year in seven bits counted from 1980, so 2107 is the last year it can
  // hold.
  year = std::clamp(year, 1980, 2107);
  // Seven bits of year, four of month, five of day: 15 March 2024 gives 44 << 9 | 3 << 5 | 15 =
  // 22639.
  FDosDate = static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
  // Five bits are left for the seconds, so they are kept in steps of two: 31 seconds are stored as
  // 15 and read back as 30.
  FDosTime = static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

void TStreamZipper::AddEntry(const std::string& AName, TStream& AStream, TsZipEntryMethod AMethod) {
  FEntries.push_back({AName, &AStream, AMethod, nullptr});
}

void TStreamZipper::AddDeflatedEntry(const std::string& AName, TsDeflatingStream& AStream) {
  // The same object is kept in two roles: as the stream it gives the size, and as the deflater it
  // hands over data that is already packed.
  FEntries.push_back({AName, &AStream, zemDeflate, &AStream});
}

void TStreamZipper::SaveToStream(TStream& ADest) {
  if (FEntries.size() > kMaxZip32Entries) RaiseTooLarge();
  struct TWritten {
    uint32_t Crc;
    int64_t CompressedSize;
    int64_t Size;
    uint16_t Method;
    int64_t Offset;
  };
  std::vector<TWritten> written;
  written.reserve(FEntries.size());
  // Offsets in the archive count from here, so it may begin behind other data in the destination.
  const int64_t start = ADest.Position();
  std::vector<uint8_t> header;
  TsDeflatedData packed;
  // As large as the largest entry read through it, at most a chunk.
  std::vector<uint8_t> chunk;

  for (const TEntry& entry : FEntries) {
    TStream& source = *entry.Stream;
    const int64_t size = source.Size();
    if (size > kMaxZip32) RaiseTooLarge();
    // Deflated into memory first: the header needs the sizes, and an entry
    // that deflating does not make smaller is stored instead.
    uint32_t crc = crc32(0, nullptr, 0);
    // The packed data is reused from entry to entry and must not carry over the previous one.
    packed.Clear();
    bool deflated = false;
    if (entry.Deflating) {
      // Such an entry stays deflated even if that saved nothing, because its source is not read
      // back here.
      entry.Deflating->Finish(packed, crc);
      deflated = true;
    } else if (entry.Method == zemDeflate && size > 0) {
      // Empty entries do not get here; they are stored with a size of 0.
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
      // A tie counts as no gain: 100 bytes that pack to 100 are stored.
      deflated = packed.Size() < size;
      // The storing pass below computes the checksum from the first byte again, so it has to
      // restart from the initial value.
      if (!deflated) crc = crc32(0, nullptr, 0);
    }
    if (!deflated) {
      packed.Clear();
      // The local header precedes the data and contains the checksum, so a stored entry is read
      // twice: here for the checksum and again below for copying.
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
    // Checked before the header is written, since the directory keeps this offset in 32 bits.
    if (offset > kMaxZip32) RaiseTooLarge();
    const uint16_t method = deflated ? kMethodDeflate : kMethodStore;
    header.clear();
    PutDWord(header, kLocalHeaderSignature);
    PutWord(header, kVersionNeeded);
    PutWord(header, IsAscii(entry.Name) ? 0 : kFlagUTF8Name);
    PutWord(header, method);
    PutWord(header, FDosTime);
    PutWord(header, FDosDate);
    PutDWord(header, crc);
    PutDWord(header, static_cast<uint32_t>(compressed));
    PutDWord(header, static_cast<uint32_t>(size));
    PutWord(header, static_cast<uint16_t>(entry.Name.size()));
    // Length of the extra field, of which there is none; the name follows directly.
    PutWord(header, 0);
    header.insert(header.end(), entry.Name.begin(), entry.Name.end());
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
    // One record per entry in the order of FEntries; the directory loop pairs the two by index.
    written.push_back({crc, compressed, size, method, offset});
  }

  const int64_t directoryStart = ADest.Position() - start;
  header.clear();
  for (size_t i = 0; i < FEntries.size(); ++i) {
    const TEntry& entry = FEntries[i];
    const TWritten& w = written[i];
    PutDWord(header, kCentralHeaderSignature);
    PutWord(header, kVersionNeeded);
    PutWord(header, kVersionNeeded);
    PutWord(header, IsAscii(entry.Name) ? 0 : kFlagUTF8Name);
    PutWord(header, w.Method);
    PutWord(header, FDosTime);
    PutWord(header, FDosDate);
    PutDWord(header, w.Crc);
    PutDWord(header, static_cast<uint32_t>(w.CompressedSize));
    PutDWord(header, static_cast<uint32_t>(w.Size));
    PutWord(header, static_cast<uint16_t>(entry.Name.size()));
    PutWord(header, 0);   // extra field
    PutWord(header, 0);   // comment
    PutWord(header, 0);   // disk
    PutWord(header, 0);   // internal attributes
    PutDWord(header, 0);  // external attributes
    PutDWord(header, static_cast<uint32_t>(w.Offset));
    header.insert(header.end(), entry.Name.begin(), entry.Name.end());
  }
  // Must be taken before the end record is appended to the same buffer, as that record is not part
  // of the directory's size.
  const int64_t directorySize = static_cast<int64_t>(header.size());
  if (directoryStart > kMaxZip32 || directorySize > kMaxZip32) RaiseTooLarge();
  PutDWord(header, kEndOfDirectorySignature);
  // The number of this disk, then that of the disk where the directory starts; a single-part
  // archive has 0 for both.
  PutWord(header, 0);
  PutWord(header, 0);
  // The entries on this disk, then those of the whole archive, which are equal here.
  PutWord(header, static_cast<uint16_t>(FEntries.size()));
  PutWord(header, static_cast<uint16_t>(FEntries.size()));
  PutDWord(header, static_cast<uint32_t>(directorySize));
  PutDWord(header, static_cast<uint32_t>(directoryStart));
  // Length of the archive comment, which is left out.
  PutWord(header, 0);
  ADest.WriteBuffer(header.data(), static_cast<int64_t>(header.size()));
}

}  // namespace celvane
