// Compound files laid out by hand, whole or damaged in one field, and the
// LibreOffice files under tests/data/ole/: the reader's tests and the writer of
// the fuzz corpus (tests/fuzz/write_ole_seeds.cpp) build the same files.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/TestData.h"

namespace celvane::ole_fixtures {

// These values mark FAT slots that hold no next sector. kFree has a second use: in the sibling and
// child links of a directory entry it means that there is no such entry, so TEntry starts with its
// three links set to it.
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFat = 0xFFFFFFFD;
constexpr uint32_t kDif = 0xFFFFFFFC;

// Writes the low byte first: 0x0102 becomes 02 01. An offset outside the string makes at() throw
// std::out_of_range, so a wrong offset in a case stops it there.
inline void Put16(std::string& B, size_t AOffset, uint16_t AValue) {
  B.at(AOffset) = static_cast<char>(AValue);
  B.at(AOffset + 1) = static_cast<char>(AValue >> 8);
}
inline void Put32(std::string& B, size_t AOffset, uint32_t AValue) {
  for (int i = 0; i < 4; ++i) B.at(AOffset + i) = static_cast<char>(AValue >> (8 * i));
}

// A xorshift generator that keeps the low byte of each state. The same seed gives the same bytes,
// so a test rebuilds the expected content instead of storing it, and a shorter pattern is the
// start of a longer one. The seed must not be 0: every shift and xor would then leave x at 0 and
// the content would be all zeros.
inline std::string Pattern(size_t ACount, uint32_t ASeed = 5) {
  std::string s(ACount, '\0');
  uint32_t x = ASeed;
  for (size_t i = 0; i < ACount; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s[i] = static_cast<char>(x);
  }
  return s;
}

// One directory entry. The defaults describe an empty stream without siblings or children. Type is
// 5 for the root, 1 for a storage, 2 for a stream and 0 for an unused entry. Left, Right and Child
// are indexes into TImage::Dir, while Start is a sector number, or a mini sector number for a
// stream below the cutoff.
struct TEntry {
  std::u16string Name;
  uint8_t Type = 2;
  uint32_t Left = kFree;
  uint32_t Right = kFree;
  uint32_t Child = kFree;
  uint32_t Start = kEnd;
  uint32_t Size = 0;
};

// A compound file laid out by hand: the FAT in sector 0 and the directory in
// sector 1 (both filled in by Bytes), then whatever sectors a case adds.
struct TImage {
  uint16_t Major = 3;
  uint16_t Shift = 9;
  // Fat[i] is the link of the sector whose bytes are Sectors[i]. AddSector grows both together; a
  // case may lengthen Fat alone to describe sectors that the file does not hold.
  std::vector<uint32_t> Fat;
  std::vector<std::string> Sectors;
  std::vector<TEntry> Dir;
  // Has no value until MakeImage fills it, so an image is started there and not from a bare
  // TImage.
  std::array<uint32_t, 109> Difat;
  uint32_t MiniFat = kEnd;
  uint32_t FirstDifat = kEnd;
  uint32_t NumDifat = 0;

  uint32_t S() const { return 1u << Shift; }
  // Sector 0 starts after the header, which takes a whole sector when sectors are larger than 512
  // bytes. Sector n thus lies at H() + n * S(): with shift 9 sector 2 is at 1536, with shift 12 it
  // is at 12288.
  uint32_t H() const { return std::max(S(), 512u); }

  // Takes at most one sector of AData, pads a shorter piece with AFill and returns the new
  // sector's number. ANext goes into the FAT unchecked, which lets a case store whatever link it
  // needs.
  uint32_t AddSector(const std::string& AData, uint32_t ANext, char AFill = '\0') {
    std::string sector = AData.substr(0, S());
    sector.resize(S(), AFill);
    Sectors.push_back(sector);
    Fat.push_back(ANext);
    return static_cast<uint32_t>(Sectors.size() - 1);
  }
  // Rounds up to whole sectors and links them in a row: 5000 bytes in sectors of 512 give 10
  // sectors, numbers 2 to 11 in a fresh image. Empty data adds no sector and returns kEnd, which
  // is what an empty stream's Start holds.
  uint32_t AddChain(const std::string& AData) {
    const uint32_t first = static_cast<uint32_t>(Sectors.size());
    const size_t n = (AData.size() + S() - 1) / S();
    for (size_t i = 0; i < n; ++i)
      AddSector(AData.substr(i * S()), i + 1 < n ? static_cast<uint32_t>(first + i + 1) : kEnd);
    return n ? first : kEnd;
  }

  // Lays out the header, then the sectors, and last writes Fat over sector 0 and Dir over the
  // directory's chain. Because those two come last, a change to Fat or Dir up to this call reaches
  // the file, while bytes put into sector 0 or a directory sector through Sectors are overwritten.
  std::string Bytes() const {
    std::string file(H() + Sectors.size() * S(), '\0');
    file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    Put16(file, 24, 0x3E);
    Put16(file, 26, Major);
    Put16(file, 28, 0xFFFE);
    Put16(file, 30, Shift);
    Put16(file, 32, 6);
    Put32(file, 44, 1);
    Put32(file, 48, 1);
    // The cutoff matches the 4096 in MakeImage, which decides by it where a stream goes. The two
    // must stay equal, or a reader would look for the stream in the wrong kind of sector.
    Put32(file, 56, 4096);
    Put32(file, 60, MiniFat);
    // The count is 0 or 1, so an image's mini FAT has to fit in one sector.
    Put32(file, 64, MiniFat == kEnd ? 0 : 1);
    Put32(file, 68, FirstDifat);
    Put32(file, 72, NumDifat);
    for (size_t i = 0; i < Difat.size(); ++i) Put32(file, 76 + 4 * i, Difat[i]);
    for (size_t i = 0; i < Sectors.size(); ++i) file.replace(H() + i * S(), S(), Sectors[i]);
    const size_t fat = H();
    // The FAT is a single sector, so with shift 9 it describes 128 sectors at most, and slots past
    // the end of Fat are marked free. The largest stream the tests build, 60000 bytes, takes 118
    // sectors and with the first two makes 120.
    for (size_t i = 0; i < S() / 4; ++i) Put32(file, fat + 4 * i, i < Fat.size() ? Fat[i] : kFree);
    // The directory starts in sector 1 and goes on along its chain.
    std::vector<size_t> dir;
    // An end marker is larger than any index into Fat and stops the walk. The second condition
    // stops it when a case makes the chain loop: with Fat[1] = 1 the same sector is taken again
    // until the list is as long as Sectors. Clearing it repeatedly does no harm, as the entries
    // are written afterwards.
    for (uint32_t d = 1; d < Fat.size() && dir.size() < Sectors.size(); d = Fat[d]) {
      dir.push_back(H() + size_t{d} * S());
      file.replace(dir.back(), S(), std::string(S(), '\0'));
    }
    const size_t perSector = S() / 128;
    for (size_t i = 0; i < Dir.size(); ++i) {
      const TEntry& e = Dir[i];
      // A 512-byte sector holds 4 entries, so entry 5 lands in the second directory sector at byte
      // 128. If Dir outgrows the chain, at() throws; a case that adds a fifth entry must first
      // link another sector to sector 1.
      const size_t at = dir.at(i / perSector) + 128 * (i % perSector);
      for (size_t k = 0; k < e.Name.size(); ++k) Put16(file, at + 2 * k, e.Name[k]);
      // The length is in bytes and counts the closing zero, which the cleared sector already
      // supplies: "Workbook" gives 2 * 8 + 2 = 18.
      Put16(file, at + 64, static_cast<uint16_t>(2 * e.Name.size() + 2));
      file[at + 66] = static_cast<char>(e.Type);
      file[at + 67] = 1;
      Put32(file, at + 68, e.Left);
      Put32(file, at + 72, e.Right);
      Put32(file, at + 76, e.Child);
      Put32(file, at + 116, e.Start);
      Put32(file, at + 120, e.Size);
    }
    return file;
  }
};

// Root and a stream "Workbook": in its own sectors from the cutoff on, else in
// a mini stream with its mini FAT.
inline TImage MakeImage(const std::string& AWorkbook, uint16_t AShift = 9, uint16_t AMajor = 3) {
  TImage f;
  f.Shift = AShift;
  f.Major = AMajor;
  f.Difat.fill(kFree);
  f.Difat[0] = 0;
  // These two must be added first, since Bytes expects the FAT in sector 0 and the directory in
  // sector 1. Their content stays empty here because Bytes fills it in.
  f.AddSector("", kFat);
  f.AddSector("", kEnd);
  TEntry root{u"Root Entry", 5};
  root.Child = 1;
  TEntry book{u"Workbook", 2};
  book.Size = static_cast<uint32_t>(AWorkbook.size());
  if (AWorkbook.size() >= 4096) {
    book.Start = f.AddChain(AWorkbook);
  } else {
    // 200 bytes need 4 mini sectors of 64 bytes. The largest stream that comes here, 4095 bytes,
    // needs 64 of them, whose links take 256 bytes and so fit in one mini FAT sector. An empty
    // stream gives n = 0: the mini FAT sector is still added, but there is no mini stream.
    const uint32_t n = static_cast<uint32_t>((AWorkbook.size() + 63) / 64);
    std::string miniFat(4 * n, '\0');
    for (uint32_t k = 0; k < n; ++k) Put32(miniFat, 4 * k, k + 1 < n ? k + 1 : kEnd);
    // The 0xFF fill makes the slots behind the last link read as kFree.
    f.MiniFat = f.AddSector(miniFat, kEnd, '\xFF');
    std::string mini = AWorkbook;
    mini.resize(64 * n, '\0');
    // The mini stream is itself a chain of normal sectors, and the root entry holds its start and
    // size. Damage to Dir[0] therefore hits a short Workbook whose own entry is sound.
    root.Start = f.AddChain(mini);
    root.Size = 64 * n;
    // This is a mini sector number, counted from the start of the mini stream, and not a sector of
    // the file.
    book.Start = n ? 0 : kEnd;
  }
  f.Dir = {root, book};
  return f;
}

// Root -> Workbook, its right sibling the storage Folder, which holds Inner.
inline TImage MakeStorageImage() {
  // The entries are 0 root, 1 Workbook, 2 Folder and 3 Inner, which fill the one directory sector
  // exactly. Inner lies above the cutoff and takes sectors 12 to 20; its own seed keeps its bytes
  // from passing for those of Workbook.
  TImage f = MakeImage(Pattern(5000));
  f.Dir[1].Right = 2;
  TEntry folder{u"Folder", 1};
  folder.Child = 3;
  TEntry inner{u"Inner", 2};
  inner.Size = 4500;
  inner.Start = f.AddChain(Pattern(4500, 77));
  f.Dir.push_back(folder);
  f.Dir.push_back(inner);
  return f;
}

struct THostile {
  const char* Name;
  std::string Bytes;
  const char* Message;  // what the exception's message contains
};

// AFile is a copy, so one sound image can serve several cases.
inline std::string Patched16(std::string AFile, size_t AOffset, uint16_t AValue) {
  Put16(AFile, AOffset, AValue);
  return AFile;
}

// Changes one field of a sound image.
template <typename AChange>
inline std::string ImageWith(const std::string& AContent, AChange AChangeIt) {
  TImage f = MakeImage(AContent);
  AChangeIt(f);
  return f.Bytes();
}

// Files whose Workbook cannot be read, and what the message names.
inline std::vector<THostile> HostileFiles() {
  std::vector<THostile> cases;
  const std::string big = Pattern(5000);   // sectors 2 to 11
  const std::string small = Pattern(200);  // mini sectors 0 to 3
  const auto with = [&](const std::string& AContent, auto AChange) { return ImageWith(AContent, AChange); };
  cases.push_back({"fat_self_loop", with(big, [](TImage& f) { f.Fat[2] = 2; }),
                   "Damaged stream /Workbook: its sector chain loops at sector 2"});
  cases.push_back({"fat_two_sector_cycle", with(big, [](TImage& f) { f.Fat[3] = 2; }),
                   "Damaged stream /Workbook: its sector chain loops at sector 2"});
  cases.push_back({"chain_into_free_sector", with(big, [](TImage& f) { f.Fat[3] = kFree; }),
                   "Damaged stream /Workbook: its sector chain leads to a free sector after 2 sectors"});
  cases.push_back({"chain_ends_early", with(big, [](TImage& f) { f.Fat[5] = kEnd; }),
                   "Damaged stream /Workbook: its sector chain ends after 4 sectors"});
  // Only the header's pointer to the FAT changes. Bytes still writes the FAT to sector 0, but a
  // reader that follows the header does not find it.
  cases.push_back(
      {"fat_sector_beyond_file", with(big, [](TImage& f) { f.Difat[0] = 4000; }),
       "Damaged stream /Workbook: the link of sector 2 is lost: FAT sector 4000 lies beyond the end "
       "of the file, a bad link"});
  cases.push_back(
      {"sibling_cycle",
       with(big,
            [](TImage& f) {
              // Entry 1 links left to entry 2, which links right back to entry 1. Workbook moves
              // to entry 3, to which no entry links, so a search by name cannot reach it.
              TEntry other{u"Other", 2};
              other.Left = 2;
              TEntry another{u"Another", 2};
              another.Right = 1;
              const TEntry book = f.Dir[1];
              f.Dir = {f.Dir[0], other, another, book};
            }),
       "Unable to open /Workbook: the compound file holds no stream of that name (Damaged directory: "
       "entry 2 links to entry 1, which the tree holds already; that branch is skipped)"});
  cases.push_back({"child_beyond_directory", with(big, [](TImage& f) { f.Dir[0].Child = 9; }),
                   "entry 0 links to entry 9, which lies beyond the directory"});
  cases.push_back({"sector_beyond_file", with(big, [](TImage& f) { f.Dir[1].Start = 100; }),
                   "Damaged stream /Workbook: sector 100 lies beyond the end of the file, a bad link"});
  const std::string sound = MakeImage(big).Bytes();
  // The sound file is 6656 bytes long. The cut leaves 4096, fewer than the 5000 of the stream.
  cases.push_back(
      {"cut_before_the_stream_ends", sound.substr(0, 512 * 8),
       "Damaged stream /Workbook: its size 5000 is more than the whole file holds, which is cut short"});
  // 6356 bytes remain, more than the stream's size, so the size alone does not give the damage
  // away. Sector 11 starts at 6144 and keeps 212 bytes, while the stream needs 392 from it.
  cases.push_back({"cut_inside_the_last_sector", sound.substr(0, sound.size() - 300),
                   "Damaged stream /Workbook: sector 11 is cut short by the end of the file"});
  cases.push_back(
      {"chain_leads_past_the_cut",
       with(big,
            [](TImage& f) {
              // The FAT now describes sectors up to 50 while the file holds 12. Sector 50 is in
              // use by the FAT's account, so the expected message calls the file cut short; sector
              // 100 in the case sector_beyond_file is marked free and counts as a bad link.
              f.Fat.resize(51, kFree);
              f.Fat[6] = 50;
              f.Fat[50] = kEnd;
            }),
       "Damaged stream /Workbook: sector 50 lies beyond the end of the file, which is cut short"});
  cases.push_back(
      {"stream_size_beyond_file", with(big, [](TImage& f) { f.Dir[1].Size = 0x7FFFFFFF; }),
       "Damaged stream /Workbook: its size 2147483647 is more than the whole file holds, a bad size"});
  cases.push_back(
      {"mini_stream_size_beyond_file", with(small, [](TImage& f) { f.Dir[0].Size = 0x10000000; }),
       "Damaged stream /Workbook: in the mini stream: its size 268435456 is more than the whole file"});
  // Byte 4 of the mini FAT is the link of mini sector 1, so the chain runs 0, 1, 0.
  cases.push_back({"mini_chain_loop", with(small, [](TImage& f) { Put32(f.Sectors[f.MiniFat], 4, 0); }),
                   "Damaged stream /Workbook: its mini sector chain loops at mini sector 0"});
  cases.push_back({"mini_chain_ends_early",
                   with(small, [](TImage& f) { Put32(f.Sectors[f.MiniFat], 0, kEnd); }),
                   "Damaged stream /Workbook: its mini sector chain ends after 1 of its 4 mini sectors"});
  cases.push_back({"mini_link_beyond_mini_fat",
                   with(small, [](TImage& f) { Put32(f.Sectors[f.MiniFat], 4, 5000); }),
                   "Damaged stream /Workbook: mini sector 5000 lies beyond the mini stream, a bad link"});
  cases.push_back(
      {"mini_stream_beyond_file", with(small, [](TImage& f) { f.Dir[0].Start = 40; }),
       "Damaged stream /Workbook: in the mini stream: sector 40 lies beyond the end of the file, a bad "
       "link"});
  cases.push_back({"version_5", Patched16(sound, 26, 5), "OLE file version 5 not supported."});
  cases.push_back({"sector_shift_7", Patched16(sound, 30, 7), "OLE file sector shift 7 not supported."});
  cases.push_back({"sector_shift_16", Patched16(sound, 30, 16), "OLE file sector shift 16 not supported."});
  cases.push_back(
      {"mini_sector_shift_5", Patched16(sound, 32, 5), "OLE file mini sector shift 5 not supported."});
  // The cutoff is a 32-bit field, but its upper half is 0 in both values, so patching the lower 16
  // bits is enough.
  cases.push_back(
      {"mini_cutoff_8192", Patched16(sound, 56, 8192), "OLE file mini stream cutoff 8192 not supported."});
  return cases;
}

struct TPassedOver {
  const char* Name;
  std::string Bytes;
  const char* Problem;  // what the noted problem contains; "" for none
};

// Damage that the read of Workbook never meets: the stream reads whole, and
// what was seen on the way is noted for the error log.
inline std::vector<TPassedOver> PassedOverFiles() {
  // The ten sectors 2 to 11 hold 5120 bytes, so the read has all 5000 before it would need the
  // link of sector 11, which the first two cases damage. A stream of this size does not use the
  // mini FAT either.
  const std::string big = Pattern(5000);
  const auto with = [&](auto AChange) { return ImageWith(big, AChange); };
  return {
      {"chain_damaged_past_its_end", with([](TImage& f) { f.Fat[11] = 500; }), ""},
      {"chain_loops_past_its_end", with([](TImage& f) { f.Fat[11] = 2; }), ""},
      {"mini_fat_beyond_file", with([](TImage& f) { f.MiniFat = 3000; }), ""},
      {"directory_chain_loop", with([](TImage& f) { f.Fat[1] = 1; }),
       "Damaged directory: its sector chain loops at sector 1; the entries before it are read"},
      {"difat_cycle", with([](TImage& f) {
         std::string difat(f.S(), '\xFF');
         // The number is taken before AddSector, when the count of sectors equals the index that
         // the new one will get: 12. The last four bytes of a DIFAT sector link to the next one,
         // so this sector names itself.
         const uint32_t self = static_cast<uint32_t>(f.Sectors.size());
         Put32(difat, f.S() - 4, self);
         f.FirstDifat = f.AddSector(difat, kDif);
         f.NumDifat = 1;
       }),
       "Damaged DIFAT: its chain loops at sector 12"},
      {"difat_beyond_file", with([](TImage& f) { f.FirstDifat = 5000; }),
       "Damaged DIFAT: sector 5000 lies beyond the end of the file, a bad link"},
  };
}

// Files that LibreOffice wrote, read whole, and damaged as programs and disks damage them.
inline std::string Fixture(const char* AName) {
  // A file that cannot be opened gives an empty string and no error here; the caller's own checks
  // have to notice it.
  std::ifstream in(celvane::testing::TestDataDir() + "/ole/" + AName, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace celvane::ole_fixtures
