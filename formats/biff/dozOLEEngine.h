#pragma once
// The sector engine of a compound file (OLE2 structured storage): the header,
// the FAT and DIFAT, the mini FAT and mini stream, and streams read and written
// along their sector chains.
//
// The whole FAT is held in memory, and every open stream keeps its chain as an
// array of sector numbers, walked once with a bound. A seek is then an index
// into that array, and consecutive sectors are read or written with one call on
// the platform stream, so large streams move in linear time.
//
// Input is hostile: every chain walk is bounded by the size of the FAT, every
// sector number is checked against the file, and a broken structure ends in an
// Exception instead of a loop or an unbounded allocation. What is read is
// checked when it is read: a chain is walked only as far as a read needs, the
// mini FAT only when a short stream is read, and damage in the directory's
// chain, the DIFAT or the FAT that no read has met yet is noted in Problems.
// Messages name what is damaged ("Damaged stream /Workbook: ...", "Damaged
// mini FAT: ...") and how (cut short, a loop, a bad link).
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Streams.h"

namespace celvane {

constexpr uint32_t FREESECT = 0xFFFFFFFF;
constexpr uint32_t NOSTREAM = 0xFFFFFFFF;
constexpr uint32_t ENDOFCHAIN = 0xFFFFFFFE;
constexpr uint32_t FATSECT = 0xFFFFFFFD;
constexpr uint32_t DIFSECT = 0xFFFFFFFC;
// Any sector value from here up ends a walk along a chain.
constexpr uint32_t FIRSTSPECIALSECT = 0xFFFFFFF0;

constexpr int OLE_HEADER_SIZE = 512;
constexpr int OLE_DIRENTRY_SIZE = 128;
constexpr int OLE_HEADER_DIFAT_SLOTS = 109;

// Object types of a directory entry.
constexpr uint8_t OLE_TYPE_UNUSED = 0;
constexpr uint8_t OLE_TYPE_STORAGE = 1;
constexpr uint8_t OLE_TYPE_STREAM = 2;
constexpr uint8_t OLE_TYPE_ROOT = 5;

// Open modes are the platform's (fmCreate, fmOpenRead, fmOpenWrite, fmOpenReadWrite).
inline bool OLEModeIsCreate(uint16_t AMode) {
  return (AMode & fmCreate) == fmCreate;
}
inline bool OLEModeIsReadOnly(uint16_t AMode) {
  return !OLEModeIsCreate(AMode) && (AMode & 3) == fmOpenRead;
}
inline bool OLEModeIsWriteOnly(uint16_t AMode) {
  return !OLEModeIsCreate(AMode) && (AMode & 3) == fmOpenWrite;
}

// One 128-byte directory entry, decoded.
struct TWCBFStructuredStorageDirectoryEntry {
  std::array<char16_t, 32> Name{};
  uint16_t NameLength = 0;
  uint8_t ObjectType = OLE_TYPE_UNUSED;
  uint8_t Colour = 0;
  uint32_t LeftSibling = 0;
  uint32_t RightSibling = 0;
  uint32_t Child = 0;
  std::array<uint8_t, 16> CLSID{};
  uint32_t StateBits = 0;
  uint64_t CreationTime = 0;
  uint64_t ModificationTime = 0;
  uint32_t StartSector = 0;
  uint32_t StreamSize = 0;  // the low half; the high half is written 0

  // An unused entry as the format wants it: zero, but for NOSTREAM links.
  static TWCBFStructuredStorageDirectoryEntry Free();

  void Decode(const uint8_t* ABytes);
  void Encode(uint8_t* ABytes) const;
  // A stream or storage with a name; anything else (unused, the root, an
  // unknown type, a broken name) is no member of a storage.
  bool IsMember() const;
  // The stored name up to its first zero unit.
  std::u16string NameText() const;
  // Stores at most 31 UTF-16 units (never half a surrogate pair) and a zero unit.
  void SetName(std::u16string_view AName);
};

// One open stream of the container.
struct TWCBFStreamRecord {
  uint32_t StartSector = ENDOFCHAIN;
  int64_t Position = 0;
  int64_t Size = 0;
  bool Modified = false;
  uint16_t Mode = fmOpenReadWrite;
  // A stream shorter than the cutoff, held whole.
  std::optional<std::vector<uint8_t>> Copy;
  // The sectors of the chain walked so far, from StartSector on. Once the walk
  // has reached the chain's end, ChainKnown is set and ChainEnd holds the
  // value that ended it (ENDOFCHAIN for a sound chain), or ChainDamage says
  // what ended it early.
  std::vector<uint32_t> Chain;
  std::vector<bool> Visited;  // by sector number: the sectors in Chain
  uint32_t ChainEnd = ENDOFCHAIN;
  bool ChainKnown = false;
  std::string ChainDamage;
  // What messages call the stream: "stream /Workbook", "directory", "mini FAT".
  std::string Label = "stream";
  // The directory and the mini FAT are as long as their chains.
  bool SizeFromChain = false;
};

class TFATIndirect {
 public:
  explicit TFATIndirect(TStream* AStream);
  TFATIndirect(const TFATIndirect&) = delete;
  TFATIndirect& operator=(const TFATIndirect&) = delete;

  // Writes the header and root entry of a new, empty file; Flush then writes the rest.
  bool Format();
  // False when the stream is no compound file; raises for a version, geometry or
  // structure it cannot read.
  bool Open();

  // ALabel names the stream in messages ("stream /Workbook").
  void OpenStreamRecord(TWCBFStreamRecord& ARecord, uint32_t AStartSector, int64_t ASize, uint16_t AMode,
                        const std::string& ALabel = "stream");
  void CloseStreamRecord(TWCBFStreamRecord& ARecord);
  int64_t ReadStream(TWCBFStreamRecord& ARecord, void* ABuffer, int64_t ACount);
  int64_t WriteStream(TWCBFStreamRecord& ARecord, const void* ABuffer, int64_t ACount);
  int64_t SeekStream(TWCBFStreamRecord& ARecord, int64_t AOffset, TSeekOrigin AOrigin);
  // True, with the file offset and length of each run of consecutive sectors
  // in stream order, when the whole stream lies inside the file; false for a
  // short stream and one that damage or the end of the file cuts short (a read
  // then names the damage).
  bool StreamRuns(TWCBFStreamRecord& ARecord, std::vector<std::pair<uint64_t, uint64_t>>& ARuns);

  void FreeChain(uint32_t AStart);
  void FreeMiniChain(uint32_t AStart);

  // Writes back a modified container: FAT sectors, DIFAT sectors, header and the
  // padding of the last sector. Raises on a failed write; does nothing when the
  // container is unchanged. Stands for the engine's destruction, which must not raise.
  void Flush();

  bool Modified() const { return FModified; }
  void SetModified() { FModified = true; }
  uint32_t MiniStreamCutoff() const { return FCutoff; }
  uint32_t SectorSize() const { return FSectorSize; }

  // Damage that no read has met yet, each once: what a reader may log.
  const std::vector<std::string>& Problems() const { return FProblems; }
  void NoteProblem(const std::string& AProblem);

  TWCBFStreamRecord& DirectoryStream() { return FDirectoryStream; }
  TWCBFStreamRecord& MiniFATStream() { return FMiniFATStream; }
  TWCBFStreamRecord& MiniStream() { return FMiniStream; }

 private:
  void SetGeometry(uint32_t ASectorShift);
  uint32_t Header32(int AOffset) const;
  uint16_t Header16(int AOffset) const;
  void SetHeader32(int AOffset, uint32_t AValue);
  void SetHeader16(int AOffset, uint16_t AValue);
  uint64_t SectorOffset(uint32_t ASector) const;

  void LoadDifat();
  void LoadFat();
  bool DescribedByFat(uint64_t ASector) const;
  std::string BeyondFileDamage(uint32_t ASector) const;
  std::string SizeDamage(int64_t ASize) const;
  std::string LinkDamage(const TWCBFStreamRecord& ARecord, uint32_t AValue) const;
  [[noreturn]] void RaiseChainDamage(const TWCBFStreamRecord& ARecord) const;
  void SetNext(uint32_t ASector, uint32_t AValue);
  uint32_t AllocateSector(uint32_t AAfter, uint32_t ALinkFrom, uint32_t AValue);
  uint32_t FindFreeSector();
  void AddFatSlot();
  void NoteSectorUsed(uint64_t ASector);

  // Walks the chain until it holds ACount sectors or has ended.
  void EnsureChain(TWCBFStreamRecord& ARecord, size_t ACount);
  // The directory and the mini FAT: the whole chain, which gives their size.
  void EnsureWhole(TWCBFStreamRecord& ARecord);
  void InitInternalRecord(TWCBFStreamRecord& ARecord, uint32_t AStartSector, const char* ALabel);
  void LoadShortStream(TWCBFStreamRecord& ARecord, std::vector<uint8_t>& ACopy);
  int64_t ContiguousPiece(const TWCBFStreamRecord& ARecord, int64_t ARemaining) const;
  uint64_t PositionOffset(const TWCBFStreamRecord& ARecord) const;
  int64_t ReadSectors(TWCBFStreamRecord& ARecord, uint8_t* ABuffer, int64_t ACount);
  int64_t WriteSectors(TWCBFStreamRecord& ARecord, const uint8_t* ABuffer, int64_t ACount);
  std::vector<uint32_t> ReadMiniFAT();
  void WriteMiniFAT(const std::vector<uint32_t>& ATable);
  // Takes ACount free mini sectors, linked in the order taken; the first is the chain's start.
  std::vector<uint32_t> AllocateMiniChain(uint32_t ACount);

  int64_t ReadAt(uint64_t AOffset, void* ABuffer, int64_t ACount);
  int64_t WriteAt(uint64_t AOffset, const void* ABuffer, int64_t ACount);
  void WriteAtWhole(uint64_t AOffset, const void* ABuffer, int64_t ACount);

  TStream* FStream;
  bool FModified = false;
  std::array<uint8_t, OLE_HEADER_SIZE> FHeader{};
  uint32_t FSectorSize = 512;
  uint32_t FHeaderSize = 512;
  uint32_t FEPS = 128;
  uint32_t FMiniSectorSize = 64;
  uint32_t FCutoff = 4096;
  // The DIFAT as one list of FAT sector numbers in DIFAT order (the header's 109
  // slots, then EPS - 1 slots of each DIFAT sector), and the DIFAT sectors in chain order.
  std::vector<uint32_t> FDifat;
  std::vector<uint32_t> FDifatSectors;
  // FAT entries of the first FFat.size() / EPS slots, and which slots changed.
  std::vector<uint32_t> FFat;
  std::vector<uint8_t> FFatDirty;
  // Slots whose FAT sector could not be read, with the reason; their entries are lost.
  std::map<size_t, std::string> FLostFat;
  std::string FDifatDamage;   // why the DIFAT ended early, "" when it is sound
  uint64_t FListedSlots = 0;  // DIFAT slots up to the last one that names a FAT sector
  size_t FFreeHint = 0;       // every FAT entry below it is in use
  uint64_t FFileSectors = 0;  // sectors that exist in the file (or were allocated)
  uint64_t FStreamEnd = 0;    // end of the platform stream as this engine wrote it
  TWCBFStreamRecord FDirectoryStream;
  TWCBFStreamRecord FMiniFATStream;
  TWCBFStreamRecord FMiniStream;
  std::vector<std::string> FProblems;
};

}  // namespace celvane
