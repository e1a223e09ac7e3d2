/*
 * Reads and writes compound files, whose streams are chains of sectors linked through the FAT,
 * with the FAT's own sectors listed by the DIFAT. Format or Open has to succeed first, as they set
 * the sector sizes and load these tables. Streams of 4096 bytes or more move through ReadSectors
 * and WriteSectors; shorter ones live in a record's Copy until CloseStreamRecord puts them into
 * the mini stream. Sector data goes to the file at once, but FAT, DIFAT and header changes wait in
 * memory for Flush. A broken chain is noted in its record, so the part before the break stays
 * readable.
 */
#include "formats/biff/dozOLEEngine.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "formats/biff/xlsstrings.h"
#include "runtime/Format.h"
#include "runtime/Streams.h"

namespace celvane {

namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Sizes are stored as 32-bit values.
constexpr int64_t kMaxStreamSize = 0xFFFFFFFFLL;

// Builds the value byte by byte, lowest first, so neither the host's byte order nor the alignment
// of P matters: the bytes 34 12 give 0x1234.
uint16_t Get16(const uint8_t* P) {
  return static_cast<uint16_t>(P[0] | (P[1] << 8));
}
uint32_t Get32(const uint8_t* P) {
  return static_cast<uint32_t>(P[0]) | (static_cast<uint32_t>(P[1]) << 8) |
         (static_cast<uint32_t>(P[2]) << 16) | (static_cast<uint32_t>(P[3]) << 24);
}
uint64_t Get64(const uint8_t* P) {
  return Get32(P) | (static_cast<uint64_t>(Get32(P + 4)) << 32);
}
void Put16(uint8_t* P, uint16_t V) {
  P[0] = static_cast<uint8_t>(V);
  P[1] = static_cast<uint8_t>(V >> 8);
}
void Put32(uint8_t* P, uint32_t V) {
  for (int i = 0; i < 4; ++i) P[i] = static_cast<uint8_t>(V >> (8 * i));
}
void Put64(uint8_t* P, uint64_t V) {
  Put32(P, static_cast<uint32_t>(V));
  Put32(P + 4, static_cast<uint32_t>(V >> 32));
}

// The FAT entries of a slot whose FAT sector cannot be read; a reserved value,
// so no walk takes it for a link and no allocation for a free sector.
constexpr uint32_t kLostFatEntry = 0xFFFFFFF5;

// For writes whose short count no caller could act on, such as tables, the header and mini
// sectors.
[[noreturn]] void RaiseWriteError() {
  throw EWriteError(rsStreamWriteError);
}
[[noreturn]] void RaiseDamaged(const std::string& ALabel, const std::string& ADamage) {
  throw Exception(celvane::Format(rsOLEDamaged, ALabel, ADamage));
}

// ABytes must hold 4 * ACount bytes; the count is not checked here.
std::vector<uint32_t> DecodeEntries(const uint8_t* ABytes, size_t ACount) {
  std::vector<uint32_t> result(ACount);
  for (size_t i = 0; i < ACount; ++i) result[i] = Get32(ABytes + 4 * i);
  return result;
}

}  // namespace

// --- directory entry ---

void TWCBFStructuredStorageDirectoryEntry::Decode(const uint8_t* ABytes) {
  for (size_t i = 0; i < Name.size(); ++i) Name[i] = static_cast<char16_t>(Get16(ABytes + 2 * i));
  NameLength = Get16(ABytes + 64);
  ObjectType = ABytes[66];
  Colour = ABytes[67];
  LeftSibling = Get32(ABytes + 68);
  RightSibling = Get32(ABytes + 72);
  Child = Get32(ABytes + 76);
  std::memcpy(CLSID.data(), ABytes + 80, CLSID.size());
  StateBits = Get32(ABytes + 96);
  CreationTime = Get64(ABytes + 100);
  ModificationTime = Get64(ABytes + 108);
  StartSector = Get32(ABytes + 116);
  // Takes the low four bytes of the format's eight-byte size field; the four at 124 are passed
  // over, so no size read here exceeds 32 bits.
  StreamSize = Get32(ABytes + 120);
}

void TWCBFStructuredStorageDirectoryEntry::Encode(uint8_t* ABytes) const {
  // Clears the bytes that no field below fills, such as 124 to 127 behind the size.
  std::memset(ABytes, 0, OLE_DIRENTRY_SIZE);
  for (size_t i = 0; i < Name.size(); ++i) Put16(ABytes + 2 * i, static_cast<uint16_t>(Name[i]));
  Put16(ABytes + 64, NameLength);
  ABytes[66] = ObjectType;
  ABytes[67] = Colour;
  Put32(ABytes + 68, LeftSibling);
  Put32(ABytes + 72, RightSibling);
  Put32(ABytes + 76, Child);
  std::memcpy(ABytes + 80, CLSID.data(), CLSID.size());
  Put32(ABytes + 96, StateBits);
  Put64(ABytes + 100, CreationTime);
  Put64(ABytes + 108, ModificationTime);
  Put32(ABytes + 116, StartSector);
  Put32(ABytes + 120, StreamSize);
}

TWCBFStructuredStorageDirectoryEntry TWCBFStructuredStorageDirectoryEntry::Free() {
  TWCBFStructuredStorageDirectoryEntry entry;
  // Zero would be a valid entry number, the root's, so an unused entry has to say NOSTREAM in all
  // three links.
  entry.LeftSibling = NOSTREAM;
  entry.RightSibling = NOSTREAM;
  entry.Child = NOSTREAM;
  return entry;
}

bool TWCBFStructuredStorageDirectoryEntry::IsMember() const {
  // NameLength counts bytes and includes the closing zero, so 4 is a name of one character and 64
  // one of 31. An odd length cannot come from 16-bit characters. The root has a type of its own
  // and is no member.
  return (ObjectType == OLE_TYPE_STREAM || ObjectType == OLE_TYPE_STORAGE) && NameLength >= 4 &&
         NameLength <= 64 && NameLength % 2 == 0;
}

std::u16string TWCBFStructuredStorageDirectoryEntry::NameText() const {
  // Goes by the first zero character and not by NameLength, so a wrong length in the file cannot
  // lead past the array; without a zero the whole array is the name.
  size_t n = 0;
  while (n < Name.size() && Name[n] != 0) ++n;
  return std::u16string(Name.data(), n);
}

void TWCBFStructuredStorageDirectoryEntry::SetName(std::u16string_view AName) {
  // 31 characters leave room for the closing zero in the 32 the entry stores.
  std::u16string_view stored = AName.substr(0, 31);
  // Where the cut falls inside a surrogate pair, its first half is dropped as well, since alone it
  // is no valid character: 30 characters remain and NameLength becomes 62.
  if (AName.size() > stored.size() && stored.back() >= 0xD800 && stored.back() <= 0xDBFF)
    stored.remove_suffix(1);
  Name.fill(0);
  std::copy(stored.begin(), stored.end(), Name.begin());
  // Bytes, with the closing zero: "Root Entry" has 10 characters and gives 22.
  NameLength = static_cast<uint16_t>(2 * stored.size() + 2);
}

// --- engine ---

TFATIndirect::TFATIndirect(TStream* AStream) : FStream(AStream) {
  if (FStream) FStream->SetPosition(0);
  FDirectoryStream = TWCBFStreamRecord{};
}

uint32_t TFATIndirect::Header32(int AOffset) const {
  return Get32(FHeader.data() + AOffset);
}
uint16_t TFATIndirect::Header16(int AOffset) const {
  return Get16(FHeader.data() + AOffset);
}
// Changes only the copy of the header in memory; Format and Flush write it to the stream.
void TFATIndirect::SetHeader32(int AOffset, uint32_t AValue) {
  Put32(FHeader.data() + AOffset, AValue);
}
void TFATIndirect::SetHeader16(int AOffset, uint16_t AValue) {
  Put16(FHeader.data() + AOffset, AValue);
}

uint64_t TFATIndirect::SectorOffset(uint32_t ASector) const {
  // Sector 0 starts behind the header, not at the start of the file: with 512-byte sectors, sector
  // 2 lies at 512 + 2 * 512 = 1536. The product is taken in 64 bits, as it can pass 4 GB.
  return FHeaderSize + static_cast<uint64_t>(ASector) * FSectorSize;
}

void TFATIndirect::SetGeometry(uint32_t ASectorShift) {
  // A shift of 9 gives 512-byte sectors with 128 FAT entries each, a shift of 12 gives 4096 bytes
  // and 1024 entries.
  FSectorSize = 1u << ASectorShift;
  // The header takes up a whole sector when sectors are larger than it, so with 4096-byte sectors,
  // sector 0 starts at 4096.
  FHeaderSize = std::max<uint32_t>(FSectorSize, OLE_HEADER_SIZE);
  FEPS = FSectorSize / 4;
  // Mini sector size and cutoff are constants because Open refuses files that state others.
  FMiniSectorSize = 64;
  FCutoff = 4096;
}

bool TFATIndirect::Format() {
  if (!FStream) return false;
  FHeader.fill(0);
  std::memcpy(FHeader.data(), kSignature, sizeof(kSignature));
  // The version, the two shifts and the cutoff set below are among those Open accepts, and the
  // sector shift must agree with the SetGeometry call further down.
  SetHeader16(24, 0x003E);
  SetHeader16(26, 3);
  SetHeader16(28, 0xFFFE);
  SetHeader16(30, 9);
  SetHeader16(32, 6);
  SetHeader32(48, ENDOFCHAIN);
  SetHeader32(56, 4096);
  SetHeader32(60, ENDOFCHAIN);
  SetHeader32(68, ENDOFCHAIN);
  for (int i = 0; i < OLE_HEADER_DIFAT_SLOTS; ++i) SetHeader32(76 + 4 * i, FREESECT);
  // WriteAt fills gaps from FStreamEnd on, so it has to be known before the first write.
  FStreamEnd = static_cast<uint64_t>(std::max<int64_t>(FStream->Size(), 0));
  // This header is provisional: it lists no FAT sector yet, and is written again by Flush.
  WriteAtWhole(0, FHeader.data(), OLE_HEADER_SIZE);

  SetGeometry(9);
  FDifat.assign(OLE_HEADER_DIFAT_SLOTS, FREESECT);
  FDifatSectors.clear();
  FFat.clear();
  FFatDirty.clear();
  FFreeHint = 0;
  FFileSectors = 0;
  // Makes the first Flush write the tables even if nothing else is stored.
  FModified = true;

  TWCBFStructuredStorageDirectoryEntry root;
  root.SetName(u"Root Entry");
  root.ObjectType = OLE_TYPE_ROOT;
  root.Colour = 1;
  root.LeftSibling = NOSTREAM;
  root.RightSibling = NOSTREAM;
  root.Child = NOSTREAM;
  // The root's start sector is that of the mini stream, which is empty in a new file.
  root.StartSector = ENDOFCHAIN;
  // The root and free entries fill the directory's first sector.
  std::vector<uint8_t> bytes(FSectorSize);
  root.Encode(bytes.data());
  // A 512-byte sector holds four entries of 128 bytes: the root at 0 and free ones at 128, 256 and
  // 384.
  for (size_t at = OLE_DIRENTRY_SIZE; at < bytes.size(); at += OLE_DIRENTRY_SIZE)
    TWCBFStructuredStorageDirectoryEntry::Free().Encode(bytes.data() + at);
  InitInternalRecord(FDirectoryStream, ENDOFCHAIN, "directory");
  // The first allocation finds no FAT at all, so AddFatSlot puts the FAT into sector 0 and the
  // directory gets sector 1, which is then stored in the header.
  if (WriteStream(FDirectoryStream, bytes.data(), FSectorSize) != FSectorSize) RaiseWriteError();
  SetHeader32(48, FDirectoryStream.StartSector);
  // Starting the record afresh rewinds it; its chain is walked again in the FAT in memory when it
  // is next used.
  InitInternalRecord(FDirectoryStream, FDirectoryStream.StartSector, "directory");
  InitInternalRecord(FMiniFATStream, ENDOFCHAIN, "mini FAT");
  InitInternalRecord(FMiniStream, ENDOFCHAIN, "mini stream");
  // The mini stream's length is stated in the root entry and need not fill its last sector, so it
  // must not be derived from the chain. This also makes a break in its chain raise instead of
  // ending the read early.
  FMiniStream.SizeFromChain = false;
  return true;
}

bool TFATIndirect::Open() {
  if (!FStream) return false;
  const int64_t size = FStream->Size();
  // False means that the stream is no compound file at all; a compound file with parameters this
  // engine cannot handle raises an exception instead. From here on each step needs the one before
  // it: the geometry to find sectors, the DIFAT to find the FAT, the FAT to follow the directory.
  if (size < OLE_HEADER_SIZE) return false;
  FStreamEnd = static_cast<uint64_t>(size);
  if (ReadAt(0, FHeader.data(), OLE_HEADER_SIZE) != OLE_HEADER_SIZE) return false;
  if (std::memcmp(FHeader.data(), kSignature, sizeof(kSignature)) != 0) return false;
  const uint16_t major = Header16(26);
  if (major != 3 && major != 4) throw Exception(celvane::Format(rsOLEVersionNotSupported, int{major}));
  const uint16_t shift = Header16(30);
  if (shift != 9 && shift != 12) throw Exception(celvane::Format(rsOLESectorShiftNotSupported, int{shift}));
  const uint16_t miniShift = Header16(32);
  if (miniShift != 6) throw Exception(celvane::Format(rsOLEMiniSectorShiftNotSupported, int{miniShift}));
  const uint32_t cutoff = Header32(56);
  if (cutoff != 4096) throw Exception(celvane::Format(rsOLEMiniStreamCutoffNotSupported, int64_t{cutoff}));
  SetGeometry(shift);
  // Rounds up, so that a last sector that is cut short still counts: 1300 bytes with 512-byte
  // sectors give (1300 - 512 + 511) / 512 = 2 sectors.
  FFileSectors = FStreamEnd > FHeaderSize ? (FStreamEnd - FHeaderSize + FSectorSize - 1) / FSectorSize : 0;
  FProblems.clear();
  LoadDifat();
  LoadFat();
  FModified = false;

  // The directory is read whole now: as far as its chain is sound.
  InitInternalRecord(FDirectoryStream, Header32(48), "directory");
  EnsureWhole(FDirectoryStream);
  // Without a first sector there are no entries to find anything by, so this is fatal; a break
  // further on only costs the entries behind it.
  if (FDirectoryStream.Chain.empty())
    RaiseDamaged("directory", FDirectoryStream.ChainDamage.empty()
                                  ? std::string("the header names no sector of it")
                                  : FDirectoryStream.ChainDamage);
  if (!FDirectoryStream.ChainDamage.empty()) {
    NoteProblem("Damaged directory: " + FDirectoryStream.ChainDamage + "; the entries before it are read");
  }
  // The mini FAT and the mini stream, the root entry's stream, are walked only
  // when a short stream is read.
  InitInternalRecord(FMiniFATStream, Header32(60), "mini FAT");
  InitInternalRecord(FMiniStream, ENDOFCHAIN, "mini stream");
  // As in Format, the size comes from the root entry and not from the chain.
  FMiniStream.SizeFromChain = false;
  uint8_t root[OLE_DIRENTRY_SIZE];
  // The root is the first entry, and 116 and 120 are the offsets Decode uses for start sector and
  // size. If it cannot be read, the mini stream stays empty and only short streams fail.
  if (ReadStream(FDirectoryStream, root, OLE_DIRENTRY_SIZE) == OLE_DIRENTRY_SIZE) {
    FMiniStream.StartSector = Get32(root + 116);
    FMiniStream.Size = Get32(root + 120);
  }
  // Reading the root moved the position; the next reader of the directory starts at its first
  // entry again.
  FDirectoryStream.Position = 0;
  return true;
}

void TFATIndirect::NoteProblem(const std::string& AProblem) {
  // The same damage can be met by several reads, but is to be reported once.
  if (std::find(FProblems.begin(), FProblems.end(), AProblem) == FProblems.end())
    FProblems.push_back(AProblem);
}

// A DIFAT chain that breaks off loses the FAT sectors it would have listed;
// only a read that needs them fails.
void TFATIndirect::LoadDifat() {
  // The first 109 slots stand in the header. Each DIFAT sector adds FEPS - 1 more and uses its
  // last entry as the link to the next: with 512-byte sectors one such sector brings the total to
  // 109 + 127 = 236.
  FDifat.resize(OLE_HEADER_DIFAT_SLOTS);
  for (int i = 0; i < OLE_HEADER_DIFAT_SLOTS; ++i) FDifat[i] = Header32(76 + 4 * i);
  FDifatSectors.clear();
  FDifatDamage.clear();
  std::unordered_set<uint32_t> seen;
  std::vector<uint8_t> buffer(FSectorSize);
  uint32_t sector = Header32(68);
  while (sector < FIRSTSPECIALSECT) {
    if (sector >= FFileSectors) {
      FDifatDamage = BeyondFileDamage(sector);
      break;
    }
    // A looping chain would otherwise let FDifat grow without end.
    if (!seen.insert(sector).second) {
      FDifatDamage = celvane::Format("its chain loops at sector %d", int64_t{sector});
      break;
    }
    // What a short read leaves unfilled stays all ones, which is FREESECT: it lists no FAT sector
    // and, as the link, ends the chain. That is why the result of ReadAt can be ignored.
    std::fill(buffer.begin(), buffer.end(), 0xFF);
    ReadAt(SectorOffset(sector), buffer.data(), FSectorSize);
    FDifatSectors.push_back(sector);
    const std::vector<uint32_t> slots = DecodeEntries(buffer.data(), FEPS);
    FDifat.insert(FDifat.end(), slots.begin(), slots.end() - 1);
    sector = slots.back();
  }
  if (!FDifatDamage.empty()) NoteProblem("Damaged DIFAT: " + FDifatDamage);
  // One more than the last slot in use, gaps before it included. It tells how large the file once
  // was, which DescribedByFat and SizeDamage need, while FFat only covers the file as it is.
  FListedSlots = 0;
  for (size_t j = 0; j < FDifat.size(); ++j)
    if (FDifat[j] < FIRSTSPECIALSECT) FListedSlots = j + 1;
}

void TFATIndirect::LoadFat() {
  // Slots past the file describe only sectors that do not exist; they are left
  // out, so a hostile DIFAT cannot make the FAT larger than the file.
  const uint64_t needed = (FFileSectors + FEPS - 1) / FEPS;
  // With 128 entries per sector a file of 300 sectors needs 3 slots, so FFat gets 384 entries at
  // most, the last 84 of them beyond the file.
  const size_t slots = static_cast<size_t>(std::min<uint64_t>(FDifat.size(), needed));
  FFat.assign(slots * FEPS, FREESECT);
  FFatDirty.assign(slots, 0);
  FLostFat.clear();
  FFreeHint = 0;
  std::vector<uint8_t> buffer(FSectorSize);
  for (size_t j = 0; j < slots; ++j) {
    const uint32_t fatSector = FDifat[j];
    uint32_t* entries = FFat.data() + j * FEPS;
    if (fatSector >= FIRSTSPECIALSECT || fatSector >= FFileSectors) {
      // None of the sectors this slot describes can be followed or used.
      std::fill_n(entries, FEPS, kLostFatEntry);
      // The reason is kept by slot, so that LinkDamage can explain a link that was lost with it.
      FLostFat[j] = fatSector >= FIRSTSPECIALSECT
                        ? std::string("no FAT sector describes it")
                        : "FAT sector " + BeyondFileDamage(fatSector).substr(std::string("sector ").size());
      // A slot that lists no FAT sector is not reported here, as it matters only if a chain runs
      // through it.
      if (fatSector < FIRSTSPECIALSECT) NoteProblem("Damaged FAT: " + FLostFat[j]);
      continue;
    }
    // Entries cut off with the end of the file read as FREESECT, so a chain that needs one is
    // reported as leading to a free sector.
    std::fill(buffer.begin(), buffer.end(), 0xFF);
    ReadAt(SectorOffset(fatSector), buffer.data(), FSectorSize);
    for (uint32_t i = 0; i < FEPS; ++i) entries[i] = Get32(buffer.data() + 4 * i);
  }
}

// Whether the FAT the DIFAT lists covers a sector number: beyond the end of
// the file, such a sector was cut off; any other is a bad link.
bool TFATIndirect::DescribedByFat(uint64_t ASector) const {
  // With two listed slots of 128 entries, sectors 0 to 255 were described once: a link to sector
  // 200 of a file now 100 sectors long was cut off, one to sector 300 never made sense. Within
  // FFat the entry itself decides.
  if (ASector >= FListedSlots * FEPS) return false;
  return ASector >= FFat.size() || FFat[ASector] != FREESECT;
}

// A size the FAT could hold was cut off with the file's end.
std::string TFATIndirect::SizeDamage(int64_t ASize) const {
  // Two listed slots of 128 entries and 512-byte sectors could hold 131072 bytes; a larger size
  // cannot have been true even before the file was cut.
  const bool plausible = static_cast<uint64_t>(ASize) <= FListedSlots * FEPS * FSectorSize;
  return celvane::Format("its size %d is more than the whole file holds, %s", ASize,
                         plausible ? "which is cut short" : "a bad size");
}

std::string TFATIndirect::BeyondFileDamage(uint32_t ASector) const {
  return celvane::Format("sector %d lies beyond the end of the file, %s", int64_t{ASector},
                         DescribedByFat(ASector) ? "which is cut short" : "a bad link");
}

// What a chain that ended in AValue before it was long enough has met.
std::string TFATIndirect::LinkDamage(const TWCBFStreamRecord& ARecord, uint32_t AValue) const {
  const std::string after = celvane::Format(" after %d sectors", static_cast<int64_t>(ARecord.Chain.size()));
  if (AValue == kLostFatEntry && !ARecord.Chain.empty()) {
    // The entry of a sector stands in slot sector / FEPS, so with 128 entries the link of sector
    // 200 was lost with slot 1.
    const auto lost = FLostFat.find(ARecord.Chain.back() / FEPS);
    if (lost != FLostFat.end())
      return celvane::Format("the link of sector %d is lost: %s", int64_t{ARecord.Chain.back()},
                             lost->second);
  }
  switch (AValue) {
    case ENDOFCHAIN:
      return "its sector chain ends" + after;
    case FREESECT:
      return "its sector chain leads to a free sector" + after;
    case FATSECT:
      return "its sector chain leads into the FAT" + after;
    case DIFSECT:
      return "its sector chain leads into the DIFAT" + after;
    default:
      return celvane::Format("its sector chain holds the invalid link %d", int64_t{AValue}) + after;
  }
}

void TFATIndirect::RaiseChainDamage(const TWCBFStreamRecord& ARecord) const {
  // A chain that ended properly but too early for its stream has no ChainDamage; its end value is
  // put into words then.
  RaiseDamaged(ARecord.Label,
               ARecord.ChainDamage.empty() ? LinkDamage(ARecord, ARecord.ChainEnd) : ARecord.ChainDamage);
}

void TFATIndirect::NoteSectorUsed(uint64_t ASector) {
  // EnsureChain refuses sectors from FFileSectors on, so a new sector has to count before the file
  // has grown to hold it.
  FFileSectors = std::max(FFileSectors, ASector + 1);
}

void TFATIndirect::SetNext(uint32_t ASector, uint32_t AValue) {
  FFat[ASector] = AValue;
  // Flush writes only the FAT sectors marked here, so links have to be changed through this
  // method.
  FFatDirty[ASector / FEPS] = 1;
  FModified = true;
  // No free sector may lie below FFreeHint, because FindFreeSector never looks there.
  if (AValue == FREESECT && ASector < FFreeHint) FFreeHint = ASector;
}

void TFATIndirect::AddFatSlot() {
  const uint64_t slot = FFat.size() / FEPS;
  // The new FAT sector goes into the first sector that its own slot describes: with 128 entries,
  // slot 1 starts at sector 128 and is stored there.
  uint64_t fatSector = slot * FEPS;
  // Sector numbers have to stay below the reserved values, or a link could be taken for a mark
  // such as ENDOFCHAIN.
  if (fatSector + 2 * FEPS >= FIRSTSPECIALSECT) throw EWriteError(rsOLEFileTooLarge);
  const bool newBlock = slot >= FDifat.size();
  // Grown first, because the entries set below lie in the new slot.
  FFat.resize(FFat.size() + FEPS, FREESECT);
  FFatDirty.push_back(1);
  if (newBlock) {
    // A new DIFAT sector goes first; the FAT sector of its first slot follows it.
    FDifatSectors.push_back(static_cast<uint32_t>(fatSector));
    // Slot 109 is the first that the header has no room for. With 512-byte sectors it starts at
    // 109 * 128 = 13952: that sector becomes the DIFAT sector, 13953 the FAT sector, and 127 slots
    // are added.
    FDifat.resize(FDifat.size() + FEPS - 1, FREESECT);
    FFat[fatSector] = DIFSECT;
    NoteSectorUsed(fatSector);
    ++fatSector;
  }
  FDifat[slot] = static_cast<uint32_t>(fatSector);
  FFat[fatSector] = FATSECT;
  NoteSectorUsed(fatSector);
  FModified = true;
}

uint32_t TFATIndirect::FindFreeSector() {
  for (;;) {
    while (FFreeHint < FFat.size() && FFat[FFreeHint] != FREESECT) ++FFreeHint;
    // The sector is not reserved by this: until SetNext gives it a value, the next call returns it
    // again.
    if (FFreeHint < FFat.size()) return static_cast<uint32_t>(FFreeHint);
    AddFatSlot();
  }
}

uint32_t TFATIndirect::AllocateSector(uint32_t AAfter, uint32_t ALinkFrom, uint32_t AValue) {
  uint32_t sector = FREESECT;
  // Tries the sector right behind AAfter, then the lowest free one in the same FAT slot, then the
  // lowest anywhere. Neighbouring sectors are worth the effort, as ContiguousPiece lets them move
  // in one read or write. A reserved value for AAfter means no preference.
  if (AAfter < FIRSTSPECIALSECT) {
    const uint64_t next = uint64_t{AAfter} + 1;
    if (next < FFat.size()) {
      if (FFat[next] == FREESECT) {
        sector = static_cast<uint32_t>(next);
      } else {
        // The bounds of the slot that describes next: with 128 entries, 200 gives sectors 128 to
        // 255.
        const uint64_t first = next / FEPS * FEPS;
        for (uint64_t s = first; s < first + FEPS; ++s)
          if (FFat[s] == FREESECT) {
            sector = static_cast<uint32_t>(s);
            break;
          }
      }
    }
  }
  if (sector == FREESECT) sector = FindFreeSector();
  SetNext(sector, AValue);
  if (ALinkFrom < FIRSTSPECIALSECT) SetNext(ALinkFrom, sector);
  NoteSectorUsed(sector);
  return sector;
}

void TFATIndirect::FreeChain(uint32_t AStart) {
  uint32_t sector = AStart;
  // Freed entries read FREESECT, so even a looping chain ends here.
  while (sector < FIRSTSPECIALSECT && sector < FFat.size()) {
    // Read before SetNext overwrites it with FREESECT.
    const uint32_t next = FFat[sector];
    // A FAT or DIFAT sector, a free one or one whose FAT entry is lost belongs to no chain.
    if (next == FREESECT || next == FATSECT || next == DIFSECT || next == kLostFatEntry) break;
    SetNext(sector, FREESECT);
    sector = next;
  }
}

void TFATIndirect::EnsureChain(TWCBFStreamRecord& ARecord, size_t ACount) {
  // Follows the chain only as far as ACount sectors, so opening a large stream costs nothing until
  // it is read. Nothing is raised here: a break is stored in the record, and whoever needs the
  // missing sectors decides what it means.
  while (!ARecord.ChainKnown && ARecord.Chain.size() < ACount) {
    const uint32_t sector = ARecord.Chain.empty() ? ARecord.StartSector : FFat[ARecord.Chain.back()];
    if (sector >= FIRSTSPECIALSECT) {
      ARecord.ChainKnown = true;
      ARecord.ChainEnd = sector;
      if (sector != ENDOFCHAIN) ARecord.ChainDamage = LinkDamage(ARecord, sector);
      return;
    }
    std::string damage;
    // Both limits are needed: FFat is rounded up to whole slots and can describe sectors beyond
    // the file, while a short DIFAT can leave it smaller than the file.
    if (sector >= FFat.size() || sector >= FFileSectors) {
      damage = BeyondFileDamage(sector);
    } else {
      if (ARecord.Visited.size() < FFat.size()) ARecord.Visited.resize(FFat.size());
      if (ARecord.Visited[sector])
        damage = celvane::Format("its sector chain loops at sector %d", int64_t{sector});
    }
    if (!damage.empty()) {
      ARecord.ChainKnown = true;
      // Any value but ENDOFCHAIN keeps WriteSectors from adding sectors to a damaged chain.
      ARecord.ChainEnd = FREESECT;
      ARecord.ChainDamage = damage;
      return;
    }
    ARecord.Visited[sector] = true;
    ARecord.Chain.push_back(sector);
  }
}

void TFATIndirect::EnsureWhole(TWCBFStreamRecord& ARecord) {
  if (ARecord.ChainKnown) return;
  // No chain reaches this count, so the walk goes on to its end or its damage.
  EnsureChain(ARecord, SIZE_MAX);
  // For records whose length is stated nowhere but in their chain: three 512-byte sectors make a
  // size of 1536.
  ARecord.Size = std::max<int64_t>(ARecord.Size, static_cast<int64_t>(ARecord.Chain.size()) * FSectorSize);
}

void TFATIndirect::InitInternalRecord(TWCBFStreamRecord& ARecord, uint32_t AStartSector, const char* ALabel) {
  ARecord = TWCBFStreamRecord{};
  ARecord.StartSector = AStartSector;
  ARecord.Mode = fmOpenReadWrite;
  // The label becomes part of error messages, and LoadShortStream recognises the mini stream's
  // errors by it, so the text there has to change with this one.
  ARecord.Label = ALabel;
  ARecord.SizeFromChain = true;
}

// --- platform stream access ---

int64_t TFATIndirect::ReadAt(uint64_t AOffset, void* ABuffer, int64_t ACount) {
  // A failed seek counts as nothing read. Fewer bytes than asked for are no error here; callers
  // compare the count or fill the buffer beforehand.
  if (FStream->Seek(static_cast<int64_t>(AOffset), soBeginning) != static_cast<int64_t>(AOffset)) return 0;
  auto* dest = static_cast<uint8_t*>(ABuffer);
  int64_t done = 0;
  // A platform stream may return less than asked before its end, so only zero or less stops the
  // loop.
  while (done < ACount) {
    const int64_t n = FStream->Read(dest + done, ACount - done);
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFATIndirect::WriteAt(uint64_t AOffset, const void* ABuffer, int64_t ACount) {
  // Sectors are not always written in order (a FAT sector waits for Flush), and
  // a platform stream need not fill a gap: fill it before writing past the end.
  static const uint8_t kZeros[65536] = {};
  while (FStreamEnd < AOffset) {
    if (FStream->Seek(static_cast<int64_t>(FStreamEnd), soBeginning) != static_cast<int64_t>(FStreamEnd))
      return 0;
    const int64_t n = FStream->Write(
        kZeros, static_cast<int64_t>(std::min<uint64_t>(sizeof(kZeros), AOffset - FStreamEnd)));
    if (n <= 0) return 0;
    FStreamEnd += static_cast<uint64_t>(n);
  }
  if (FStream->Seek(static_cast<int64_t>(AOffset), soBeginning) != static_cast<int64_t>(AOffset)) return 0;
  const auto* src = static_cast<const uint8_t*>(ABuffer);
  int64_t done = 0;
  while (done < ACount) {
    const int64_t n = FStream->Write(src + done, ACount - done);
    if (n <= 0) break;
    done += n;
  }
  // A write that stopped early still moved the end by the bytes it got out.
  FStreamEnd = std::max(FStreamEnd, AOffset + static_cast<uint64_t>(done));
  return done;
}

void TFATIndirect::WriteAtWhole(uint64_t AOffset, const void* ABuffer, int64_t ACount) {
  // For the tables and the header. Stream data goes through WriteAt instead, so that its callers
  // learn how much was written.
  if (WriteAt(AOffset, ABuffer, ACount) != ACount) RaiseWriteError();
}

// --- streams of normal sectors ---

// How much of ARemaining bytes from the record's position lies in sectors that
// follow each other in the file, so that it moves in one piece.
int64_t TFATIndirect::ContiguousPiece(const TWCBFStreamRecord& ARecord, int64_t ARemaining) const {
  const std::vector<uint32_t>& chain = ARecord.Chain;
  const uint64_t index = static_cast<uint64_t>(ARecord.Position) / FSectorSize;
  const uint64_t offset = static_cast<uint64_t>(ARecord.Position) % FSectorSize;
  // With chain 5, 6, 9, position 100 and 2000 bytes left, sectors 5 and 6 form a run of two, and
  // the piece is 2 * 512 - 100 = 924 bytes. The last condition of the loop stops it once the run
  // covers what is left.
  uint64_t run = 1;
  while (index + run < chain.size() && chain[index + run] == chain[index + run - 1] + 1 &&
         run * FSectorSize - offset < static_cast<uint64_t>(ARemaining))
    ++run;
  return std::min<int64_t>(ARemaining, static_cast<int64_t>(run * FSectorSize - offset));
}

// The file offset of the record's position; its sector must be in the chain.
uint64_t TFATIndirect::PositionOffset(const TWCBFStreamRecord& ARecord) const {
  const uint64_t position = static_cast<uint64_t>(ARecord.Position);
  // With 512-byte sectors and chain 5, 6, position 700 is byte 188 of sector 6: 512 + 6 * 512 +
  // 188 = 3772.
  return SectorOffset(ARecord.Chain[position / FSectorSize]) + position % FSectorSize;
}

bool TFATIndirect::StreamRuns(TWCBFStreamRecord& ARecord, std::vector<std::pair<uint64_t, uint64_t>>& ARuns) {
  ARuns.clear();
  // A stream held in Copy has no sectors of its own to point at. False is no error but tells the
  // caller to read the stream in the usual way, which raises if there is damage.
  if (ARecord.Copy || ARecord.Size <= 0) return false;
  const size_t sectors =
      static_cast<size_t>((static_cast<uint64_t>(ARecord.Size) + FSectorSize - 1) / FSectorSize);
  EnsureChain(ARecord, sectors);
  const std::vector<uint32_t>& chain = ARecord.Chain;
  if (chain.size() < sectors) return false;
  uint64_t left = static_cast<uint64_t>(ARecord.Size);
  for (size_t i = 0; i < sectors;) {
    size_t run = 1;
    while (i + run < sectors && chain[i + run] == chain[i] + run) ++run;
    const uint64_t offset = SectorOffset(chain[i]);
    // A stream of 1200 bytes in sectors 5, 6, 9 gives the runs (3072, 1024) and (5120, 176); the
    // last one stops at the stream's size, not at the sector's end.
    const uint64_t length = std::min<uint64_t>(left, uint64_t{run} * FSectorSize);
    // ARuns may already hold some runs at this point, so it counts only when the result is true.
    if (offset + length > FStreamEnd) return false;
    ARuns.emplace_back(offset, length);
    left -= length;
    i += run;
  }
  return true;
}

int64_t TFATIndirect::ReadSectors(TWCBFStreamRecord& ARecord, uint8_t* ABuffer, int64_t ACount) {
  // ACount must be above zero, which ReadStream sees to. The last byte decides how many sectors
  // are needed: 400 bytes from position 700 end at 1099, in the third sector.
  EnsureChain(ARecord, static_cast<size_t>((ARecord.Position + ACount - 1) / FSectorSize) + 1);
  const std::vector<uint32_t>& chain = ARecord.Chain;
  int64_t done = 0;
  while (done < ACount) {
    const uint64_t index = static_cast<uint64_t>(ARecord.Position) / FSectorSize;
    if (index >= chain.size()) {
      // The directory and the mini FAT end with their chains.
      if (ARecord.SizeFromChain) break;
      RaiseChainDamage(ARecord);
    }
    const int64_t piece = ContiguousPiece(ARecord, ACount - done);
    const int64_t got = ReadAt(PositionOffset(ARecord), ABuffer + done, piece);
    done += got;
    ARecord.Position += got;
    if (got < piece) {
      if (ARecord.SizeFromChain) break;
      // Position has already moved by what was read, so it points at the sector where the file
      // ended; the minimum below keeps the index inside the chain.
      const size_t at = static_cast<size_t>(ARecord.Position / FSectorSize);
      RaiseDamaged(ARecord.Label, celvane::Format("sector %d is cut short by the end of the file",
                                                  int64_t{chain[std::min(at, chain.size() - 1)]}));
    }
  }
  return done;
}

int64_t TFATIndirect::WriteSectors(TWCBFStreamRecord& ARecord, const uint8_t* ABuffer, int64_t ACount) {
  const uint64_t last = static_cast<uint64_t>(ARecord.Position + ACount - 1) / FSectorSize;
  // All sectors are found or allocated before the first byte is written, so that ContiguousPiece
  // sees the whole run.
  EnsureChain(ARecord, static_cast<size_t>(last) + 1);
  std::vector<uint32_t>& chain = ARecord.Chain;
  while (chain.size() <= last) {
    // Only a chain that ended properly may grow; behind a break the new sectors could not be
    // reached.
    if (ARecord.ChainEnd != ENDOFCHAIN || !ARecord.ChainDamage.empty()) RaiseChainDamage(ARecord);
    // The first sector has no predecessor: FREESECT stands for no preferred place and no link to
    // set.
    const uint32_t sector = chain.empty() ? AllocateSector(FREESECT, FREESECT, ENDOFCHAIN)
                                          : AllocateSector(chain.back(), chain.back(), ENDOFCHAIN);
    if (chain.empty()) ARecord.StartSector = sector;
    // The allocation may have added a FAT slot, so a sector number can lie beyond the old Visited.
    if (ARecord.Visited.size() <= sector) ARecord.Visited.resize(FFat.size());
    ARecord.Visited[sector] = true;
    chain.push_back(sector);
  }
  int64_t done = 0;
  while (done < ACount) {
    const int64_t piece = ContiguousPiece(ARecord, ACount - done);
    const int64_t wrote = WriteAt(PositionOffset(ARecord), ABuffer + done, piece);
    done += wrote;
    ARecord.Position += wrote;
    // Updated with each piece, so that after a short write the size covers only bytes that were
    // written.
    ARecord.Size = std::max(ARecord.Size, ARecord.Position);
    if (wrote < piece) break;
  }
  return done;
}

// --- streams, short or not ---

void TFATIndirect::OpenStreamRecord(TWCBFStreamRecord& ARecord, uint32_t AStartSector, int64_t ASize,
                                    uint16_t AMode, const std::string& ALabel) {
  ARecord = TWCBFStreamRecord{};
  ARecord.StartSector = AStartSector;
  ARecord.Size = ASize;
  ARecord.Mode = AMode;
  ARecord.Label = ALabel;
  // Checked before anything is reserved or read, so a false size in the directory cannot ask for
  // more memory than the file is long.
  if (static_cast<uint64_t>(ASize) > FStreamEnd) RaiseDamaged(ALabel, SizeDamage(ASize));
  // From 4096 bytes on a stream has normal sectors, which are looked up when it is read; one of
  // 4095 bytes lies in the mini stream and is loaded whole here.
  if (ASize >= FCutoff) return;
  std::vector<uint8_t> copy;
  // Loaded into a local first: if this raises, the record is left without a Copy.
  LoadShortStream(ARecord, copy);
  ARecord.Copy = std::move(copy);
}

// Reads a short stream whole out of the mini stream. Damage there, or in the
// mini FAT, raises naming the stream.
void TFATIndirect::LoadShortStream(TWCBFStreamRecord& ARecord, std::vector<uint8_t>& ACopy) {
  const size_t size = static_cast<size_t>(ARecord.Size);
  // Rounded up: 100 bytes take two mini sectors of 64.
  const size_t count = (size + FMiniSectorSize - 1) / FMiniSectorSize;
  ACopy.reserve(size);
  const auto damaged = [&](const std::string& ADamage) { RaiseDamaged(ARecord.Label, ADamage); };
  try {
    if (count > 0 && static_cast<uint64_t>(FMiniStream.Size) > FStreamEnd)
      damaged("in the mini stream: " + SizeDamage(FMiniStream.Size));
    std::vector<uint32_t> visited;
    uint8_t piece[64];
    uint32_t mini = ARecord.StartSector;
    // Each round takes one mini sector, found at mini * 64 in the mini stream, and then its
    // successor from entry mini of the mini FAT.
    while (ACopy.size() < size) {
      const auto taken = static_cast<int64_t>(visited.size());
      if (mini >= FIRSTSPECIALSECT)
        damaged(celvane::Format("its mini sector chain %s after %d of its %d mini sectors",
                                mini == ENDOFCHAIN ? "ends" : "leads to a free mini sector", taken,
                                static_cast<int64_t>(count)));
      // A stream below the cutoff has at most 64 mini sectors, so searching the list is cheap.
      if (std::find(visited.begin(), visited.end(), mini) != visited.end())
        damaged(celvane::Format("its mini sector chain loops at mini sector %d", int64_t{mini}));
      visited.push_back(mini);
      // The last mini sector is read only as far as the stream goes: for 100 bytes, 64 and then
      // 36.
      const int64_t want = std::min<int64_t>(FMiniSectorSize, static_cast<int64_t>(size - ACopy.size()));
      if (int64_t{mini} * FMiniSectorSize + want > FMiniStream.Size)
        damaged(celvane::Format("mini sector %d lies beyond the mini stream, a bad link", int64_t{mini}));
      SeekStream(FMiniStream, int64_t{mini} * FMiniSectorSize, soBeginning);
      // The count needs no check: the range was found to lie within the mini stream, and a break
      // in that stream's chain raises.
      ReadStream(FMiniStream, piece, want);
      ACopy.insert(ACopy.end(), piece, piece + want);
      // Leaves before the last link is read, so a wrong value there does no harm to a stream that
      // is complete.
      if (ACopy.size() == size) break;
      uint8_t link[4];
      SeekStream(FMiniFATStream, int64_t{mini} * 4, soBeginning);
      if (ReadStream(FMiniFATStream, link, 4) < 4)
        damaged(FMiniFATStream.ChainDamage.empty()
                    ? celvane::Format("mini sector %d lies beyond the mini FAT, a bad link", int64_t{mini})
                    : "in the mini FAT: " + FMiniFATStream.ChainDamage);
      mini = Get32(link);
    }
  } catch (const EStreamError&) {
    throw;
  } catch (const Exception& e) {
    // The mini stream's own damage, told as this stream's.
    const std::string message = e.what();
    const std::string own = "Damaged " + ARecord.Label + ": ";
    // Errors that already name this stream, and those of another kind, pass unchanged. Only errors
    // of the mini stream are reworded, as the caller knows nothing of it and asked for this
    // stream.
    if (message.rfind(own, 0) == 0 || message.rfind("Damaged mini stream: ", 0) != 0) throw;
    damaged("in the mini stream: " + message.substr(std::string("Damaged mini stream: ").size()));
  }
}

void TFATIndirect::CloseStreamRecord(TWCBFStreamRecord& ARecord) {
  // An unchanged short stream needs no writing, only its Copy is dropped. For a changed one
  // StartSector is final only after this call. FMiniStream may have grown too; its start and size
  // belong in the root entry, which Flush does not write.
  if (ARecord.Copy && ARecord.Modified) {
    const std::vector<uint8_t>& copy = *ARecord.Copy;
    const uint32_t count = static_cast<uint32_t>((copy.size() + FMiniSectorSize - 1) / FMiniSectorSize);
    if (count == 0) {
      ARecord.StartSector = ENDOFCHAIN;
    } else {
      const std::vector<uint32_t> chain = AllocateMiniChain(count);
      uint8_t piece[64];
      for (uint32_t k = 0; k < count; ++k) {
        const size_t from = size_t{k} * FMiniSectorSize;
        const size_t n = std::min<size_t>(FMiniSectorSize, copy.size() - from);
        // The rest of the last mini sector is stored as zeros: with 100 bytes, 36 bytes of data
        // and 28 zeros.
        std::memset(piece, 0, sizeof(piece));
        std::memcpy(piece, copy.data() + from, n);
        SeekStream(FMiniStream, int64_t{chain[k]} * FMiniSectorSize, soBeginning);
        if (WriteStream(FMiniStream, piece, FMiniSectorSize) != FMiniSectorSize) RaiseWriteError();
      }
      ARecord.StartSector = chain.front();
    }
    // StartSector now numbers a mini sector, so nothing remembered about normal sectors may be
    // kept.
    ARecord.Chain.clear();
    ARecord.Visited.clear();
    ARecord.ChainKnown = false;
    ARecord.ChainDamage.clear();
  }
  ARecord.Copy.reset();
}

int64_t TFATIndirect::ReadStream(TWCBFStreamRecord& ARecord, void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  if (OLEModeIsWriteOnly(ARecord.Mode)) throw EStreamError(rsOLEStreamWriteOnly);
  if (ARecord.SizeFromChain) EnsureWhole(ARecord);
  // A position at or behind the end is allowed and reads nothing.
  if (ARecord.Position >= ARecord.Size) return 0;
  const int64_t count = std::min(ACount, ARecord.Size - ARecord.Position);
  if (ARecord.Copy) {
    std::memcpy(ABuffer, ARecord.Copy->data() + ARecord.Position, static_cast<size_t>(count));
    ARecord.Position += count;
    return count;
  }
  return ReadSectors(ARecord, static_cast<uint8_t*>(ABuffer), count);
}

int64_t TFATIndirect::WriteStream(TWCBFStreamRecord& ARecord, const void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  if (OLEModeIsReadOnly(ARecord.Mode)) throw EStreamError(rsOLEStreamReadOnly);
  // Compared by subtraction, because Position + ACount could overflow.
  if (ARecord.Position > kMaxStreamSize || ACount > kMaxStreamSize - ARecord.Position)
    throw EWriteError(rsOLEStreamTooLarge);
  if (ARecord.SizeFromChain) EnsureWhole(ARecord);
  ARecord.Modified = true;
  const auto* src = static_cast<const uint8_t*>(ABuffer);
  if (ARecord.Copy) {
    const int64_t end = ARecord.Position + ACount;
    // Stays short while old size and new end are both below 4096. Otherwise, with 4000 bytes held
    // and 200 written at 3950, the end is 4150: the 4000 bytes go to sectors first, then the 200
    // at 3950.
    if (std::max(ARecord.Size, end) < FCutoff) {
      std::vector<uint8_t>& copy = *ARecord.Copy;
      // Bytes between the old end and a position sought behind it become zeros.
      if (end > static_cast<int64_t>(copy.size())) copy.resize(static_cast<size_t>(end));
      std::memcpy(copy.data() + ARecord.Position, src, static_cast<size_t>(ACount));
      ARecord.Position = end;
      ARecord.Size = static_cast<int64_t>(copy.size());
      return ACount;
    }
    // The stream outgrows the mini stream: it moves to normal sectors, and the
    // write goes on at the position it was asked for.
    const int64_t resume = ARecord.Position;
    const std::vector<uint8_t> content = std::move(*ARecord.Copy);
    // Has to be worked out before StartSector and Size are reset below.
    const bool hadMiniChain = ARecord.Size > 0 && ARecord.StartSector < FIRSTSPECIALSECT;
    ARecord.Copy.reset();
    if (hadMiniChain) FreeMiniChain(ARecord.StartSector);
    ARecord.StartSector = ENDOFCHAIN;
    ARecord.Chain.clear();
    ARecord.Visited.clear();
    ARecord.ChainEnd = ENDOFCHAIN;
    // An empty chain that is known to have ended properly is what lets WriteSectors allocate the
    // first sector.
    ARecord.ChainKnown = true;
    ARecord.ChainDamage.clear();
    ARecord.Size = 0;
    ARecord.Position = 0;
    if (!content.empty() && WriteSectors(ARecord, content.data(), static_cast<int64_t>(content.size())) !=
                                static_cast<int64_t>(content.size()))
      return 0;
    ARecord.Position = resume;
  }
  return WriteSectors(ARecord, src, ACount);
}

int64_t TFATIndirect::SeekStream(TWCBFStreamRecord& ARecord, int64_t AOffset, TSeekOrigin AOrigin) {
  int64_t base = 0;
  switch (AOrigin) {
    case soBeginning:
      break;
    case soCurrent:
      base = ARecord.Position;
      break;
    case soEnd:
      // The directory and the mini FAT know their size only after their chains were walked.
      if (ARecord.SizeFromChain) EnsureWhole(ARecord);
      base = ARecord.Size;
      break;
    default:
      throw Exception(rsOLEInvalidSeekMode);
  }
  // A negative position from the beginning is refused too: nothing could be read there.
  if (AOffset < -base) throw EStreamError(rsOLESeekBeforeStart);
  // Stops at the largest value instead of overflowing. A position behind the end is valid; whether
  // it can be used is left to the read or write.
  ARecord.Position = AOffset > std::numeric_limits<int64_t>::max() - base
                         ? std::numeric_limits<int64_t>::max()
                         : base + AOffset;
  return ARecord.Position;
}

// --- mini FAT ---

std::vector<uint32_t> TFATIndirect::ReadMiniFAT() {
  EnsureWhole(FMiniFATStream);
  std::vector<uint8_t> bytes(static_cast<size_t>(FMiniFATStream.Size));
  SeekStream(FMiniFATStream, 0, soBeginning);
  const int64_t got = ReadStream(FMiniFATStream, bytes.data(), static_cast<int64_t>(bytes.size()));
  // Decodes only what was read, as a damaged chain can give fewer bytes than Size.
  return DecodeEntries(bytes.data(), static_cast<size_t>(got) / 4);
}

void TFATIndirect::WriteMiniFAT(const std::vector<uint32_t>& ATable) {
  std::vector<uint8_t> bytes(ATable.size() * 4);
  for (size_t i = 0; i < ATable.size(); ++i) Put32(bytes.data() + 4 * i, ATable[i]);
  // Writes the whole table from its start; where it has grown, WriteStream adds the sectors it
  // needs.
  SeekStream(FMiniFATStream, 0, soBeginning);
  if (WriteStream(FMiniFATStream, bytes.data(), static_cast<int64_t>(bytes.size())) !=
      static_cast<int64_t>(bytes.size()))
    RaiseWriteError();
}

std::vector<uint32_t> TFATIndirect::AllocateMiniChain(uint32_t ACount) {
  std::vector<uint32_t> table = ReadMiniFAT();
  std::vector<uint32_t> taken;
  // Free entries are reused from the lowest up before the table grows by one sector's worth. If
  // only 2 and 5 are free among 128 entries and three are wanted, the result is 2, 5, 128, linked
  // 2 to 5 to 128 to ENDOFCHAIN.
  for (size_t i = 0; i < table.size() && taken.size() < ACount; ++i)
    if (table[i] == FREESECT) taken.push_back(static_cast<uint32_t>(i));
  while (taken.size() < ACount) {
    const size_t from = table.size();
    table.resize(from + FEPS, FREESECT);
    for (size_t i = from; i < table.size() && taken.size() < ACount; ++i)
      taken.push_back(static_cast<uint32_t>(i));
  }
  for (size_t k = 0; k < taken.size(); ++k)
    table[taken[k]] = k + 1 < taken.size() ? taken[k + 1] : ENDOFCHAIN;
  WriteMiniFAT(table);
  return taken;
}

void TFATIndirect::FreeMiniChain(uint32_t AStart) {
  std::vector<uint32_t> table = ReadMiniFAT();
  uint32_t mini = AStart;
  // Freed entries read FREESECT, so even a looping chain ends here.
  while (mini < FIRSTSPECIALSECT) {
    // The table in memory is written back only after the whole walk, so raising here leaves the
    // stored mini FAT as it was.
    if (mini >= table.size()) throw Exception(rsOLEMiniFATDamaged);
    const uint32_t next = table[mini];
    table[mini] = FREESECT;
    mini = next;
  }
  WriteMiniFAT(table);
}

// --- write back ---

void TFATIndirect::Flush() {
  // Stream data is in the file already; without a change to the FAT or DIFAT there is nothing left
  // to write.
  if (!FModified) return;
  std::vector<uint8_t> buffer(FSectorSize);
  for (size_t slot = 0; slot < FFatDirty.size(); ++slot) {
    // A slot without a FAT sector has no place in the file to be written to.
    if (!FFatDirty[slot] || FDifat[slot] >= FIRSTSPECIALSECT) continue;
    for (uint32_t i = 0; i < FEPS; ++i) Put32(buffer.data() + 4 * i, FFat[slot * FEPS + i]);
    WriteAtWhole(SectorOffset(FDifat[slot]), buffer.data(), FSectorSize);
  }
  uint32_t fatSectors = 0;
  for (size_t slot = 0; slot < FDifat.size(); ++slot)
    if (FDifat[slot] < FIRSTSPECIALSECT) fatSectors = static_cast<uint32_t>(slot + 1);
  SetHeader32(44, fatSectors);
  // The count at offset 64 is taken from Size, which is valid only once the chain was walked.
  EnsureWhole(FMiniFATStream);
  SetHeader32(48, FDirectoryStream.StartSector);
  SetHeader32(60, FMiniFATStream.StartSector);
  SetHeader32(64, static_cast<uint32_t>(FMiniFATStream.Size / FSectorSize));
  SetHeader32(68, FDifatSectors.empty() ? ENDOFCHAIN : FDifatSectors.front());
  SetHeader32(72, static_cast<uint32_t>(FDifatSectors.size()));
  for (int i = 0; i < OLE_HEADER_DIFAT_SLOTS; ++i) SetHeader32(76 + 4 * i, FDifat[i]);
  for (size_t b = 0; b < FDifatSectors.size(); ++b) {
    // The slots of DIFAT sector b follow the header's 109: with 512-byte sectors the second one
    // starts at slot 109 + 127 = 236.
    const size_t first = OLE_HEADER_DIFAT_SLOTS + b * (FEPS - 1);
    for (uint32_t i = 0; i + 1 < FEPS; ++i) Put32(buffer.data() + 4 * i, FDifat[first + i]);
    Put32(buffer.data() + 4 * (FEPS - 1), b + 1 < FDifatSectors.size() ? FDifatSectors[b + 1] : ENDOFCHAIN);
    WriteAtWhole(SectorOffset(FDifatSectors[b]), buffer.data(), FSectorSize);
  }
  // Written after the tables it points to, so a failure before this leaves the old header in
  // place.
  WriteAtWhole(0, FHeader.data(), OLE_HEADER_SIZE);
  if (FStreamEnd > FHeaderSize) {
    // Fills the file up to a whole sector: an end at 1300 is 276 bytes into its sector, so 236
    // bytes are added.
    const uint64_t rest = (FStreamEnd - FHeaderSize) % FSectorSize;
    if (rest != 0) {
      const std::vector<uint8_t> padding(FSectorSize - rest, 0xFF);
      WriteAtWhole(FStreamEnd, padding.data(), static_cast<int64_t>(padding.size()));
    }
  }
  // Cleared only after every write succeeded, so a Flush that raised can be repeated.
  std::fill(FFatDirty.begin(), FFatDirty.end(), 0);
  FModified = false;
}

}  // namespace celvane
