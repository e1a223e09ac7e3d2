#include "formats/biff/dozOLEEngine.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "runtime/Format.h"

namespace celvane {

namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Sizes are stored as 32-bit values.
constexpr int64_t kMaxStreamSize = 0xFFFFFFFFLL;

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

[[noreturn]] void RaiseDamagedStream() {
  throw Exception("Damaged stream");
}
[[noreturn]] void RaiseWriteError() {
  throw EWriteError("Stream write error");
}
[[noreturn]] void RaiseBeyondFile(uint32_t ASector) {
  throw Exception(
      celvane::Format("Damaged OLE file: sector %d lies beyond the end of the file", int64_t{ASector}));
}
[[noreturn]] void RaiseSizeBeyondFile(int64_t ASize) {
  throw Exception(celvane::Format("Damaged OLE file: stream size %d lies beyond the end of the file", ASize));
}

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
  StreamSize = Get32(ABytes + 120);
}

void TWCBFStructuredStorageDirectoryEntry::Encode(uint8_t* ABytes) const {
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

std::u16string TWCBFStructuredStorageDirectoryEntry::NameText() const {
  size_t n = 0;
  while (n < Name.size() && Name[n] != 0) ++n;
  return std::u16string(Name.data(), n);
}

void TWCBFStructuredStorageDirectoryEntry::SetName(std::u16string_view AName) {
  std::u16string_view stored = AName.substr(0, 31);
  if (AName.size() > stored.size() && stored.back() >= 0xD800 && stored.back() <= 0xDBFF)
    stored.remove_suffix(1);
  Name.fill(0);
  std::copy(stored.begin(), stored.end(), Name.begin());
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
void TFATIndirect::SetHeader32(int AOffset, uint32_t AValue) {
  Put32(FHeader.data() + AOffset, AValue);
}
void TFATIndirect::SetHeader16(int AOffset, uint16_t AValue) {
  Put16(FHeader.data() + AOffset, AValue);
}

uint64_t TFATIndirect::SectorOffset(uint32_t ASector) const {
  return FHeaderSize + static_cast<uint64_t>(ASector) * FSectorSize;
}

void TFATIndirect::SetGeometry(uint32_t ASectorShift) {
  FSectorSize = 1u << ASectorShift;
  FHeaderSize = std::max<uint32_t>(FSectorSize, OLE_HEADER_SIZE);
  FEPS = FSectorSize / 4;
  FMiniSectorSize = 64;
  FCutoff = 4096;
}

bool TFATIndirect::Format() {
  if (!FStream) return false;
  FHeader.fill(0);
  std::memcpy(FHeader.data(), kSignature, sizeof(kSignature));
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
  FStreamEnd = static_cast<uint64_t>(std::max<int64_t>(FStream->Size(), 0));
  WriteAtWhole(0, FHeader.data(), OLE_HEADER_SIZE);

  SetGeometry(9);
  FDifat.assign(OLE_HEADER_DIFAT_SLOTS, FREESECT);
  FDifatSectors.clear();
  FFat.clear();
  FFatDirty.clear();
  FFreeHint = 0;
  FFileSectors = 0;
  FModified = true;

  TWCBFStructuredStorageDirectoryEntry root;
  root.SetName(u"Root Entry");
  root.ObjectType = OLE_TYPE_ROOT;
  root.Colour = 1;
  root.LeftSibling = NOSTREAM;
  root.RightSibling = NOSTREAM;
  root.Child = NOSTREAM;
  root.StartSector = ENDOFCHAIN;
  uint8_t bytes[2 * OLE_DIRENTRY_SIZE] = {};
  root.Encode(bytes);
  InitInternalRecord(FDirectoryStream, ENDOFCHAIN);
  if (WriteStream(FDirectoryStream, bytes, sizeof(bytes)) != static_cast<int64_t>(sizeof(bytes)))
    RaiseWriteError();
  SetHeader32(48, FDirectoryStream.StartSector);
  InitInternalRecord(FDirectoryStream, FDirectoryStream.StartSector);
  InitInternalRecord(FMiniFATStream, ENDOFCHAIN);
  InitInternalRecord(FMiniStream, ENDOFCHAIN);
  return true;
}

bool TFATIndirect::Open() {
  if (!FStream) return false;
  const int64_t size = FStream->Size();
  if (size < OLE_HEADER_SIZE) return false;
  FStreamEnd = static_cast<uint64_t>(size);
  if (ReadAt(0, FHeader.data(), OLE_HEADER_SIZE) != OLE_HEADER_SIZE) return false;
  if (std::memcmp(FHeader.data(), kSignature, sizeof(kSignature)) != 0) return false;
  const uint16_t major = Header16(26);
  if (major != 3 && major != 4)
    throw Exception(celvane::Format("OLE file version %d not supported.", int{major}));
  const uint16_t shift = Header16(30);
  if (shift != 9 && shift != 12)
    throw Exception(celvane::Format("OLE file sector shift %d not supported.", int{shift}));
  const uint16_t miniShift = Header16(32);
  if (miniShift != 6)
    throw Exception(celvane::Format("OLE file mini sector shift %d not supported.", int{miniShift}));
  const uint32_t cutoff = Header32(56);
  if (cutoff != 4096)
    throw Exception(celvane::Format("OLE file mini stream cutoff %d not supported.", int64_t{cutoff}));
  SetGeometry(shift);
  FFileSectors = FStreamEnd > FHeaderSize ? (FStreamEnd - FHeaderSize + FSectorSize - 1) / FSectorSize : 0;
  LoadDifat();
  LoadFat();
  FModified = false;

  InitInternalRecord(FDirectoryStream, Header32(48));
  InitInternalRecord(FMiniFATStream, Header32(60));
  // The mini stream is the root entry's stream.
  InitInternalRecord(FMiniStream, ENDOFCHAIN);
  uint8_t root[OLE_DIRENTRY_SIZE];
  if (ReadStream(FDirectoryStream, root, OLE_DIRENTRY_SIZE) == OLE_DIRENTRY_SIZE) {
    const int64_t miniSize = Get32(root + 120);
    if (static_cast<uint64_t>(miniSize) > FStreamEnd) RaiseSizeBeyondFile(miniSize);
    FMiniStream.StartSector = Get32(root + 116);
    FMiniStream.Size = miniSize;
    FMiniStream.ChainKnown = false;
  }
  FDirectoryStream.Position = 0;
  return true;
}

void TFATIndirect::LoadDifat() {
  FDifat.resize(OLE_HEADER_DIFAT_SLOTS);
  for (int i = 0; i < OLE_HEADER_DIFAT_SLOTS; ++i) FDifat[i] = Header32(76 + 4 * i);
  FDifatSectors.clear();
  std::unordered_set<uint32_t> seen;
  std::vector<uint8_t> buffer(FSectorSize);
  uint32_t sector = Header32(68);
  while (sector < FIRSTSPECIALSECT) {
    if (sector >= FFileSectors) RaiseBeyondFile(sector);
    if (!seen.insert(sector).second) throw Exception("Damaged OLE file: DIFAT chain loops");
    std::fill(buffer.begin(), buffer.end(), 0xFF);
    ReadAt(SectorOffset(sector), buffer.data(), FSectorSize);
    FDifatSectors.push_back(sector);
    const std::vector<uint32_t> slots = DecodeEntries(buffer.data(), FEPS);
    FDifat.insert(FDifat.end(), slots.begin(), slots.end() - 1);
    sector = slots.back();
  }
}

void TFATIndirect::LoadFat() {
  // Slots past the file describe only sectors that do not exist; they are left
  // out, so a hostile DIFAT cannot make the FAT larger than the file.
  const uint64_t needed = (FFileSectors + FEPS - 1) / FEPS;
  const size_t slots = static_cast<size_t>(std::min<uint64_t>(FDifat.size(), needed));
  FFat.assign(slots * FEPS, FREESECT);
  FFatDirty.assign(slots, 0);
  FFreeHint = 0;
  std::vector<uint8_t> buffer(FSectorSize);
  for (size_t j = 0; j < slots; ++j) {
    const uint32_t fatSector = FDifat[j];
    uint32_t* entries = FFat.data() + j * FEPS;
    if (fatSector >= FIRSTSPECIALSECT) {
      // No FAT sector describes these sectors: none of them can be used.
      std::fill_n(entries, FEPS, FATSECT);
      continue;
    }
    if (fatSector >= FFileSectors) RaiseBeyondFile(fatSector);
    std::fill(buffer.begin(), buffer.end(), 0xFF);
    ReadAt(SectorOffset(fatSector), buffer.data(), FSectorSize);
    for (uint32_t i = 0; i < FEPS; ++i) entries[i] = Get32(buffer.data() + 4 * i);
  }
}

void TFATIndirect::CheckSector(uint32_t ASector) const {
  if (ASector >= FFat.size() || ASector >= FFileSectors) RaiseBeyondFile(ASector);
}

void TFATIndirect::NoteSectorUsed(uint64_t ASector) {
  FFileSectors = std::max(FFileSectors, ASector + 1);
}

void TFATIndirect::SetNext(uint32_t ASector, uint32_t AValue) {
  FFat[ASector] = AValue;
  FFatDirty[ASector / FEPS] = 1;
  FModified = true;
  if (AValue == FREESECT && ASector < FFreeHint) FFreeHint = ASector;
}

void TFATIndirect::AddFatSlot() {
  const uint64_t slot = FFat.size() / FEPS;
  uint64_t fatSector = slot * FEPS;
  if (fatSector + 2 * FEPS >= FIRSTSPECIALSECT) throw EWriteError("OLE file too large");
  const bool newBlock = slot >= FDifat.size();
  FFat.resize(FFat.size() + FEPS, FREESECT);
  FFatDirty.push_back(1);
  if (newBlock) {
    // A new DIFAT sector goes first; the FAT sector of its first slot follows it.
    FDifatSectors.push_back(static_cast<uint32_t>(fatSector));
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
    if (FFreeHint < FFat.size()) return static_cast<uint32_t>(FFreeHint);
    AddFatSlot();
  }
}

uint32_t TFATIndirect::AllocateSector(uint32_t AAfter, uint32_t ALinkFrom, uint32_t AValue) {
  uint32_t sector = FREESECT;
  if (AAfter < FIRSTSPECIALSECT) {
    const uint64_t next = uint64_t{AAfter} + 1;
    if (next < FFat.size()) {
      if (FFat[next] == FREESECT) {
        sector = static_cast<uint32_t>(next);
      } else {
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
  while (sector < FIRSTSPECIALSECT) {
    if (sector >= FFat.size()) RaiseBeyondFile(sector);
    const uint32_t next = FFat[sector];
    // A FAT or DIFAT sector, or a free one, belongs to no chain.
    if (next == FREESECT || next == FATSECT || next == DIFSECT) break;
    SetNext(sector, FREESECT);
    sector = next;
  }
}

void TFATIndirect::EnsureChain(TWCBFStreamRecord& ARecord) {
  if (ARecord.ChainKnown) return;
  ARecord.Chain.clear();
  uint32_t sector = ARecord.StartSector;
  while (sector < FIRSTSPECIALSECT) {
    CheckSector(sector);
    // Longer than the FAT has sectors: some sector repeats.
    if (ARecord.Chain.size() >= FFat.size()) throw Exception("Damaged OLE file: sector chain loops");
    ARecord.Chain.push_back(sector);
    sector = FFat[sector];
  }
  ARecord.ChainEnd = sector;
  ARecord.ChainKnown = true;
}

void TFATIndirect::InitInternalRecord(TWCBFStreamRecord& ARecord, uint32_t AStartSector) {
  ARecord = TWCBFStreamRecord{};
  ARecord.StartSector = AStartSector;
  ARecord.Mode = fmOpenReadWrite;
  EnsureChain(ARecord);
  ARecord.Size = static_cast<int64_t>(ARecord.Chain.size()) * FSectorSize;
}

// --- platform stream access ---

int64_t TFATIndirect::ReadAt(uint64_t AOffset, void* ABuffer, int64_t ACount) {
  if (FStream->Seek(static_cast<int64_t>(AOffset), soBeginning) != static_cast<int64_t>(AOffset)) return 0;
  auto* dest = static_cast<uint8_t*>(ABuffer);
  int64_t done = 0;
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
  FStreamEnd = std::max(FStreamEnd, AOffset + static_cast<uint64_t>(done));
  return done;
}

void TFATIndirect::WriteAtWhole(uint64_t AOffset, const void* ABuffer, int64_t ACount) {
  if (WriteAt(AOffset, ABuffer, ACount) != ACount) RaiseWriteError();
}

// --- streams of normal sectors ---

// How much of ARemaining bytes from the record's position lies in sectors that
// follow each other in the file, so that it moves in one piece.
int64_t TFATIndirect::ContiguousPiece(const TWCBFStreamRecord& ARecord, int64_t ARemaining) const {
  const std::vector<uint32_t>& chain = ARecord.Chain;
  const uint64_t index = static_cast<uint64_t>(ARecord.Position) / FSectorSize;
  const uint64_t offset = static_cast<uint64_t>(ARecord.Position) % FSectorSize;
  uint64_t run = 1;
  while (index + run < chain.size() && chain[index + run] == chain[index + run - 1] + 1 &&
         run * FSectorSize - offset < static_cast<uint64_t>(ARemaining))
    ++run;
  return std::min<int64_t>(ARemaining, static_cast<int64_t>(run * FSectorSize - offset));
}

// The file offset of the record's position; its sector must be in the chain.
uint64_t TFATIndirect::PositionOffset(const TWCBFStreamRecord& ARecord) const {
  const uint64_t position = static_cast<uint64_t>(ARecord.Position);
  return SectorOffset(ARecord.Chain[position / FSectorSize]) + position % FSectorSize;
}

int64_t TFATIndirect::ReadSectors(TWCBFStreamRecord& ARecord, uint8_t* ABuffer, int64_t ACount) {
  EnsureChain(ARecord);
  const std::vector<uint32_t>& chain = ARecord.Chain;
  int64_t done = 0;
  while (done < ACount) {
    const uint64_t index = static_cast<uint64_t>(ARecord.Position) / FSectorSize;
    if (index >= chain.size()) {
      if (index == chain.size() && ARecord.ChainEnd != ENDOFCHAIN) RaiseDamagedStream();
      break;
    }
    const int64_t piece = ContiguousPiece(ARecord, ACount - done);
    const int64_t got = ReadAt(PositionOffset(ARecord), ABuffer + done, piece);
    done += got;
    ARecord.Position += got;
    if (got < piece) break;
  }
  return done;
}

int64_t TFATIndirect::WriteSectors(TWCBFStreamRecord& ARecord, const uint8_t* ABuffer, int64_t ACount) {
  EnsureChain(ARecord);
  std::vector<uint32_t>& chain = ARecord.Chain;
  const uint64_t last = static_cast<uint64_t>(ARecord.Position + ACount - 1) / FSectorSize;
  while (chain.size() <= last) {
    if (ARecord.ChainEnd != ENDOFCHAIN) RaiseDamagedStream();
    if (chain.empty()) {
      ARecord.StartSector = AllocateSector(FREESECT, FREESECT, ENDOFCHAIN);
      chain.push_back(ARecord.StartSector);
    } else {
      chain.push_back(AllocateSector(chain.back(), chain.back(), ENDOFCHAIN));
    }
  }
  int64_t done = 0;
  while (done < ACount) {
    const int64_t piece = ContiguousPiece(ARecord, ACount - done);
    const int64_t wrote = WriteAt(PositionOffset(ARecord), ABuffer + done, piece);
    done += wrote;
    ARecord.Position += wrote;
    ARecord.Size = std::max(ARecord.Size, ARecord.Position);
    if (wrote < piece) break;
  }
  return done;
}

// --- streams, short or not ---

void TFATIndirect::OpenStreamRecord(TWCBFStreamRecord& ARecord, uint32_t AStartSector, int64_t ASize,
                                    uint16_t AMode) {
  ARecord = TWCBFStreamRecord{};
  ARecord.StartSector = AStartSector;
  ARecord.Size = ASize;
  ARecord.Mode = AMode;
  if (static_cast<uint64_t>(ASize) > FStreamEnd) RaiseSizeBeyondFile(ASize);
  if (ASize >= FCutoff) return;

  std::vector<uint8_t> copy;
  copy.reserve(static_cast<size_t>(ASize));
  std::vector<uint32_t> visited;
  uint8_t piece[64];
  uint32_t mini = AStartSector;
  while (mini < FIRSTSPECIALSECT && copy.size() < static_cast<size_t>(ASize)) {
    if (std::find(visited.begin(), visited.end(), mini) != visited.end())
      throw Exception("Damaged OLE file: mini sector chain loops");
    visited.push_back(mini);
    const int64_t want = std::min<int64_t>(FMiniSectorSize, ASize - static_cast<int64_t>(copy.size()));
    SeekStream(FMiniStream, int64_t{mini} * FMiniSectorSize, soBeginning);
    const int64_t got = ReadStream(FMiniStream, piece, want);
    copy.insert(copy.end(), piece, piece + got);
    if (got < want) break;
    uint8_t link[4];
    SeekStream(FMiniFATStream, int64_t{mini} * 4, soBeginning);
    if (ReadStream(FMiniFATStream, link, 4) < 4) break;
    mini = Get32(link);
  }
  if (copy.size() < static_cast<size_t>(ASize)) {
    // A mini chain that cannot be read whole: the stream opens empty.
    ARecord.StartSector = ENDOFCHAIN;
    ARecord.Size = 0;
    return;
  }
  ARecord.Copy = std::move(copy);
}

void TFATIndirect::CloseStreamRecord(TWCBFStreamRecord& ARecord) {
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
        std::memset(piece, 0, sizeof(piece));
        std::memcpy(piece, copy.data() + from, n);
        SeekStream(FMiniStream, int64_t{chain[k]} * FMiniSectorSize, soBeginning);
        if (WriteStream(FMiniStream, piece, FMiniSectorSize) != FMiniSectorSize) RaiseWriteError();
      }
      ARecord.StartSector = chain.front();
    }
    ARecord.ChainKnown = false;
  }
  ARecord.Copy.reset();
}

int64_t TFATIndirect::ReadStream(TWCBFStreamRecord& ARecord, void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  if (OLEModeIsWriteOnly(ARecord.Mode)) throw EStreamError("Stream can not be read, open for write only");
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
  if (OLEModeIsReadOnly(ARecord.Mode)) throw EStreamError("Stream can not be written, open for read only");
  if (ARecord.Position > kMaxStreamSize || ACount > kMaxStreamSize - ARecord.Position)
    throw EWriteError("OLE stream too large");
  ARecord.Modified = true;
  const auto* src = static_cast<const uint8_t*>(ABuffer);
  if (ARecord.Copy) {
    const int64_t end = ARecord.Position + ACount;
    if (std::max(ARecord.Size, end) < FCutoff) {
      std::vector<uint8_t>& copy = *ARecord.Copy;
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
    const bool hadMiniChain = ARecord.Size > 0 && ARecord.StartSector < FIRSTSPECIALSECT;
    ARecord.Copy.reset();
    if (hadMiniChain) FreeMiniChain(ARecord.StartSector);
    ARecord.StartSector = ENDOFCHAIN;
    ARecord.Chain.clear();
    ARecord.ChainEnd = ENDOFCHAIN;
    ARecord.ChainKnown = true;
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
      base = ARecord.Size;
      break;
    default:
      throw Exception("Invalid Seek mode");
  }
  // A negative position from the beginning is refused too: nothing could be read there.
  if (AOffset < -base) throw EStreamError("Trying to move to before beginning of stream.");
  ARecord.Position = AOffset > std::numeric_limits<int64_t>::max() - base
                         ? std::numeric_limits<int64_t>::max()
                         : base + AOffset;
  return ARecord.Position;
}

// --- mini FAT ---

std::vector<uint32_t> TFATIndirect::ReadMiniFAT() {
  std::vector<uint8_t> bytes(static_cast<size_t>(FMiniFATStream.Size));
  SeekStream(FMiniFATStream, 0, soBeginning);
  const int64_t got = ReadStream(FMiniFATStream, bytes.data(), static_cast<int64_t>(bytes.size()));
  return DecodeEntries(bytes.data(), static_cast<size_t>(got) / 4);
}

void TFATIndirect::WriteMiniFAT(const std::vector<uint32_t>& ATable) {
  std::vector<uint8_t> bytes(ATable.size() * 4);
  for (size_t i = 0; i < ATable.size(); ++i) Put32(bytes.data() + 4 * i, ATable[i]);
  SeekStream(FMiniFATStream, 0, soBeginning);
  if (WriteStream(FMiniFATStream, bytes.data(), static_cast<int64_t>(bytes.size())) !=
      static_cast<int64_t>(bytes.size()))
    RaiseWriteError();
}

std::vector<uint32_t> TFATIndirect::AllocateMiniChain(uint32_t ACount) {
  std::vector<uint32_t> table = ReadMiniFAT();
  std::vector<uint32_t> taken;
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
    if (mini >= table.size()) throw Exception("MiniFAT internal structure damaged");
    const uint32_t next = table[mini];
    table[mini] = FREESECT;
    mini = next;
  }
  WriteMiniFAT(table);
}

// --- write back ---

void TFATIndirect::Flush() {
  if (!FModified) return;
  std::vector<uint8_t> buffer(FSectorSize);
  for (size_t slot = 0; slot < FFatDirty.size(); ++slot) {
    if (!FFatDirty[slot] || FDifat[slot] >= FIRSTSPECIALSECT) continue;
    for (uint32_t i = 0; i < FEPS; ++i) Put32(buffer.data() + 4 * i, FFat[slot * FEPS + i]);
    WriteAtWhole(SectorOffset(FDifat[slot]), buffer.data(), FSectorSize);
  }
  uint32_t fatSectors = 0;
  for (size_t slot = 0; slot < FDifat.size(); ++slot)
    if (FDifat[slot] < FIRSTSPECIALSECT) fatSectors = static_cast<uint32_t>(slot + 1);
  SetHeader32(44, fatSectors);
  SetHeader32(48, FDirectoryStream.StartSector);
  SetHeader32(60, FMiniFATStream.StartSector);
  SetHeader32(64, static_cast<uint32_t>(FMiniFATStream.Size / FSectorSize));
  SetHeader32(68, FDifatSectors.empty() ? ENDOFCHAIN : FDifatSectors.front());
  SetHeader32(72, static_cast<uint32_t>(FDifatSectors.size()));
  for (int i = 0; i < OLE_HEADER_DIFAT_SLOTS; ++i) SetHeader32(76 + 4 * i, FDifat[i]);
  for (size_t b = 0; b < FDifatSectors.size(); ++b) {
    const size_t first = OLE_HEADER_DIFAT_SLOTS + b * (FEPS - 1);
    for (uint32_t i = 0; i + 1 < FEPS; ++i) Put32(buffer.data() + 4 * i, FDifat[first + i]);
    Put32(buffer.data() + 4 * (FEPS - 1), b + 1 < FDifatSectors.size() ? FDifatSectors[b + 1] : ENDOFCHAIN);
    WriteAtWhole(SectorOffset(FDifatSectors[b]), buffer.data(), FSectorSize);
  }
  WriteAtWhole(0, FHeader.data(), OLE_HEADER_SIZE);
  if (FStreamEnd > FHeaderSize) {
    const uint64_t rest = (FStreamEnd - FHeaderSize) % FSectorSize;
    if (rest != 0) {
      const std::vector<uint8_t> padding(FSectorSize - rest, 0xFF);
      WriteAtWhole(FStreamEnd, padding.data(), static_cast<int64_t>(padding.size()));
    }
  }
  std::fill(FFatDirty.begin(), FFatDirty.end(), 0);
  FModified = false;
}

}  // namespace celvane
