// Whole-stream writing and reading of compound files, checked against the
// byte layout the format prescribes (decoded here independently of the engine).
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "formats/biff/dozOLEBasic.h"

namespace celvane {
namespace {

// These values mark FAT and DIFAT entries that aren't sector numbers. kFree has a second use in
// directory entries, where the same value means that no sibling or child is linked.
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFat = 0xFFFFFFFD;
constexpr uint32_t kDif = 0xFFFFFFFC;

// Little-endian, built from the highest byte down: bytes 02 01 00 00 give 258. at() throws when
// the offset runs past the end, so a file that came out too short fails the test instead of
// yielding stray memory.
uint32_t U32(const std::string& B, size_t AOffset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(B.at(AOffset + i));
  return v;
}
uint16_t U16(const std::string& B, size_t AOffset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(B.at(AOffset)) |
                               (static_cast<uint8_t>(B.at(AOffset + 1)) << 8));
}

// Deterministic bytes without a period that lines up with sectors.
std::string Pattern(size_t ACount, uint32_t ASeed = 1) {
  std::string s(ACount, '\0');
  uint32_t x = ASeed * 2654435761u + 12345;
  for (size_t i = 0; i < ACount; ++i) {
    x = x * 1103515245u + 12345;
    // Takes bits 23 to 30. The low nine bits of this generator repeat after 512 steps, exactly one
    // sector, and bytes made from them would hide swapped or repeated sectors.
    s[i] = static_cast<char>(x >> 23);
  }
  return s;
}

std::string WriteToMemory(const std::string& AContent, const std::string& AName = "Workbook") {
  TMemoryStream document(AContent);
  TMemoryStream file;
  TOLEStorage::WriteOLEStream(file, document, AName);
  return file.DataString();
}

std::string ReadFromMemory(const std::string& AFile, const std::string& AName = "Workbook") {
  TMemoryStream file(AFile);
  TMemoryStream document;
  TOLEStorage::ReadOLEStream(file, document, AName);
  // The document must come back rewound. Since the round trips go through this helper, they check
  // that as well.
  EXPECT_EQ(document.Position(), 0);
  return document.DataString();
}

// 512-byte sectors: sector n at 512 + n * 512; the directory is sector 1.
size_t SectorAt(uint32_t ASector) {
  // The first 512 bytes are the header, so sector 0 starts at 512 and sector 2 at 1536.
  return 512 + size_t{ASector} * 512;
}
size_t EntryAt(int AIndex) {
  // An entry takes 128 bytes, so only indexes 0 to 3 lie in this directory sector; entry 1 starts
  // at 1152.
  return SectorAt(1) + 128 * AIndex;
}
// The FAT entry of a sector, found through the header's DIFAT (files below 7 MB).
uint32_t FatEntry(const std::string& B, uint32_t ASector) {
  // A FAT sector holds 128 four-byte entries. For sector 130 the quotient 1 picks the DIFAT slot
  // at header offset 80, and the remainder 2 picks the entry at byte 8 of the FAT sector named
  // there. The header has 109 slots, so sectors from 13952 on can't be looked up this way.
  return U32(B, SectorAt(U32(B, 76 + 4 * (ASector / 128))) + 4 * (ASector % 128));
}
// Names are stored as 16-bit units ending in a zero unit. Each unit is narrowed to a char, which
// is enough for the ASCII names used here.
std::string EntryName(const std::string& B, int AIndex) {
  std::string name;
  for (size_t at = EntryAt(AIndex); U16(B, at) != 0; at += 2) name += static_cast<char>(U16(B, at));
  return name;
}

TEST(OLEStorageWrite, TenByteStreamLayout) {
  const std::string content = "0123456789";
  const std::string f = WriteToMemory(content);
  // The header plus four sectors: FAT, directory, mini FAT and mini stream, 5 * 512 bytes.
  ASSERT_EQ(f.size(), 2560u);
  EXPECT_EQ(f.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  EXPECT_EQ(U16(f, 26), 3);
  // The sector size is stored as a power of two: 2^9 = 512.
  EXPECT_EQ(U16(f, 30), 9);
  EXPECT_EQ(U32(f, 44), 1u);  // FAT sectors
  EXPECT_EQ(U32(f, 48), 1u);  // first directory sector
  // Streams shorter than this go to the mini stream; from this size on they get normal sectors.
  EXPECT_EQ(U32(f, 56), 4096u);
  EXPECT_EQ(U32(f, 60), 2u);  // first mini FAT sector
  EXPECT_EQ(U32(f, 64), 1u);
  EXPECT_EQ(U32(f, 68), kEnd);  // no DIFAT sector
  EXPECT_EQ(U32(f, 76), 0u);
  EXPECT_EQ(U32(f, 80), kFree);

  // FAT: itself, directory, mini FAT and mini stream each one sector long.
  EXPECT_EQ(FatEntry(f, 0), kFat);
  EXPECT_EQ(FatEntry(f, 1), kEnd);
  EXPECT_EQ(FatEntry(f, 2), kEnd);
  EXPECT_EQ(FatEntry(f, 3), kEnd);
  EXPECT_EQ(FatEntry(f, 4), kFree);
  // Mini FAT: the stream's single mini sector, the rest free.
  EXPECT_EQ(U32(f, SectorAt(2)), kEnd);
  for (int i = 1; i < 128; ++i) ASSERT_EQ(U32(f, SectorAt(2) + 4 * i), kFree) << i;

  EXPECT_EQ(EntryName(f, 0), "Root Entry");
  // The length counts bytes including the terminating zero unit: (10 + 1) * 2 = 22.
  EXPECT_EQ(U16(f, EntryAt(0) + 64), 22);
  EXPECT_EQ(static_cast<uint8_t>(f[EntryAt(0) + 66]), 5);
  EXPECT_EQ(U32(f, EntryAt(0) + 76), 1u);   // child: the stream
  EXPECT_EQ(U32(f, EntryAt(0) + 116), 3u);  // mini stream start
  // The root's size covers whole mini sectors of 64 bytes, while the stream's own entry below
  // keeps the exact 10.
  EXPECT_EQ(U32(f, EntryAt(0) + 120), 64u);
  EXPECT_EQ(EntryName(f, 1), "Workbook");
  EXPECT_EQ(static_cast<uint8_t>(f[EntryAt(1) + 66]), 2);
  EXPECT_EQ(U32(f, EntryAt(1) + 68), kFree);
  EXPECT_EQ(U32(f, EntryAt(1) + 72), kFree);
  EXPECT_EQ(U32(f, EntryAt(1) + 76), kFree);
  // This counts mini sectors inside the mini stream, not sectors of the file, so 0 is a valid
  // start here.
  EXPECT_EQ(U32(f, EntryAt(1) + 116), 0u);
  EXPECT_EQ(U32(f, EntryAt(1) + 120), 10u);
  // Free entries fill the directory sector: zero, but for NOSTREAM links.
  std::string free(128, '\0');
  // Bytes 68 to 79 are the left, right and child links, four bytes each.
  free.replace(68, 12, std::string(12, '\xFF'));
  EXPECT_EQ(f.substr(EntryAt(2), 128), free);
  EXPECT_EQ(f.substr(EntryAt(3), 128), free);

  EXPECT_EQ(f.substr(SectorAt(3), 10), content);
  // One mini sector of 64 bytes is in use; the other 512 - 64 = 448 bytes of the last sector are
  // filled with 0xFF.
  EXPECT_EQ(f.substr(2560 - 448), std::string(448, '\xFF'));
}

// 4096 bytes is no longer below the cutoff. The stream takes 4096 / 512 = 8 sectors, 2 to 9, right
// behind the directory, and with no mini FAT or mini stream the root entry has neither start nor
// size.
TEST(OLEStorageWrite, StreamOfCutoffSizeUsesNormalSectors) {
  const std::string f = WriteToMemory(Pattern(4096));
  EXPECT_EQ(U32(f, 60), kEnd);
  EXPECT_EQ(U32(f, 64), 0u);
  EXPECT_EQ(U32(f, EntryAt(0) + 116), kEnd);
  EXPECT_EQ(U32(f, EntryAt(0) + 120), 0u);
  EXPECT_EQ(U32(f, EntryAt(1) + 116), 2u);
  for (uint32_t s = 2; s < 9; ++s) EXPECT_EQ(FatEntry(f, s), s + 1);
  EXPECT_EQ(FatEntry(f, 9), kEnd);
  EXPECT_EQ(f.size(), SectorAt(10));
}

TEST(OLEStorageWrite, LongStreamSkipsFatSectors) {
  const std::string content = Pattern(200000);
  const std::string f = WriteToMemory(content);
  // 200000 bytes need 391 sectors. With the directory and the FAT itself that makes 396, more than
  // three FAT sectors of 128 entries can describe. Each FAT sector sits at the start of the 128
  // sectors it covers, so the stream's chain has to step over 128, 256 and 384.
  EXPECT_EQ(U32(f, 44), 4u);
  for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(U32(f, 76 + 4 * slot), 128u * slot);
  EXPECT_EQ(U32(f, 76 + 16), kFree);
  for (uint32_t fat : {0u, 128u, 256u, 384u}) EXPECT_EQ(FatEntry(f, fat), kFat);

  std::vector<uint32_t> expected;
  for (uint32_t s = 2; s <= 395; ++s)
    if (s != 128 && s != 256 && s != 384) expected.push_back(s);
  std::vector<uint32_t> chain;
  // The end marker stops the walk. The limit of 1000 stops it too if a wrong FAT makes the chain
  // loop, and the comparison then fails instead of the test hanging.
  for (uint32_t s = U32(f, EntryAt(1) + 116); s < 0xFFFFFFF0 && chain.size() < 1000; s = FatEntry(f, s))
    chain.push_back(s);
  EXPECT_EQ(chain, expected);
  EXPECT_EQ(f.size(), SectorAt(396));
  std::string stored;
  for (uint32_t s : chain) stored += f.substr(SectorAt(s), 512);
  // The 391 sectors hold 200192 bytes, so the last 192 are padding and are left out of the
  // comparison.
  EXPECT_EQ(stored.substr(0, content.size()), content);
}

TEST(OLEStorageWrite, StreamBeyondHeaderDifatGetsDifatSector) {
  // 109 FAT sectors cover 109 * 128 sectors (about 7 MB); the next FAT sector
  // is listed in a DIFAT sector placed at sector 109 * 128, the FAT sector after it.
  const std::string content = Pattern(9000000, 7);
  const std::string f = WriteToMemory(content);
  const uint32_t difat = 109 * 128;
  EXPECT_EQ(U32(f, 68), difat);
  EXPECT_EQ(U32(f, 72), 1u);
  EXPECT_EQ(U32(f, SectorAt(difat)), difat + 1);
  // The last of the 128 entries in a DIFAT sector links to the next DIFAT sector; here there is
  // none.
  EXPECT_EQ(U32(f, SectorAt(difat) + 4 * 127), kEnd);
  // This FAT sector describes the sectors from 13952 on, so its first two entries stand for the
  // DIFAT sector and for itself.
  EXPECT_EQ(U32(f, SectorAt(difat + 1)), kDif);
  EXPECT_EQ(U32(f, SectorAt(difat + 1) + 4), kFat);
  EXPECT_EQ(ReadFromMemory(f), content);
}

TEST(OLEStorageRoundTrip, SizesTravelByteExact) {
  // The sizes sit on both sides of the limits: 64 for a mini sector, 4096 for the cutoff. 65537
  // bytes fill 128 sectors and one byte more, which needs a second FAT sector.
  for (size_t size : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{4095}, size_t{4096}, size_t{4097},
                      size_t{65537}, size_t{3 * 1024 * 1024 + 5}}) {
    SCOPED_TRACE(size);
    const std::string content = Pattern(size, static_cast<uint32_t>(size));
    EXPECT_EQ(ReadFromMemory(WriteToMemory(content)), content);
  }
}

TEST(OLEStorageRoundTrip, EmptyStreamHasNoSectors) {
  const std::string f = WriteToMemory("");
  EXPECT_EQ(U32(f, EntryAt(1) + 116), kEnd);
  EXPECT_EQ(U32(f, EntryAt(1) + 120), 0u);
  EXPECT_EQ(U32(f, 60), kEnd);
  EXPECT_EQ(ReadFromMemory(f), "");
}

TEST(OLEStorageRead, MissingStreamRaisesUnableToOpenWithTheReason) {
  const std::pair<std::string, const char*> cases[] = {
      {"abc", "the file is not a compound file"},
      {WriteToMemory("abc", "Book"), "the compound file holds no stream of that name"},
      {"", "the file is empty"},
  };
  for (const auto& [input, reason] : cases) {
    TMemoryStream file(input);
    TMemoryStream document("stale");
    try {
      TOLEStorage::ReadOLEStream(file, document, "Workbook");
      ADD_FAILURE() << "no exception";
    } catch (const EStreamError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Unable to open /Workbook: ") + reason);
    }
  }
}

void PutU32(std::string& B, size_t AOffset, uint32_t AValue) {
  // The inverse of U32, but operator[] doesn't check the offset, so the four bytes must lie inside
  // B.
  for (int i = 0; i < 4; ++i) B[AOffset + i] = static_cast<char>((AValue >> (8 * i)) & 0xFF);
}

// The stream's second and third sectors trade places in the file and in the
// chain: the bytes read stay the same, the sectors no longer follow each other.
std::string WithSwappedSectors(std::string AFile, int AEntry) {
  const uint32_t first = U32(AFile, EntryAt(AEntry) + 116);
  // All links are read before one is rewritten. The stream must use normal sectors and have at
  // least three; one in the mini stream would give a mini sector number as its start.
  const uint32_t a = FatEntry(AFile, first), b = FatEntry(AFile, a), after = FatEntry(AFile, b);
  const std::string sectorA = AFile.substr(SectorAt(a), 512);
  AFile.replace(SectorAt(a), 512, AFile.substr(SectorAt(b), 512));
  AFile.replace(SectorAt(b), 512, sectorA);
  const auto fatAt = [&](uint32_t ASector) {
    return SectorAt(U32(AFile, 76 + 4 * (ASector / 128))) + 4 * (ASector % 128);
  };
  // With the stream starting at sector 2, the chain 2, 3, 4, 5 becomes 2, 4, 3, 5.
  PutU32(AFile, fatAt(first), b);
  PutU32(AFile, fatAt(b), a);
  PutU32(AFile, fatAt(a), after);
  return AFile;
}

// A stream that lies in the file in memory is used there, in its runs of
// consecutive sectors; a short one (in the mini stream) is copied, and so is
// any stream when the file is not in memory. The pieces together are the stream.
TEST(OLEStorageRead, StreamPiecesLieInTheFileWhereItIsInMemory) {
  const std::string content = Pattern(10000, 7);
  const std::string whole = WriteToMemory(content);
  const uint32_t first = U32(whole, EntryAt(1) + 116);
  for (uint32_t i = 0; i + 1 < 20; ++i) ASSERT_EQ(FatEntry(whole, first + i), first + i + 1);
  // 10000 bytes take 20 sectors, 2 to 21. Swapped, they fall into four runs: 2, then 4, then 3,
  // then 5 to 21.
  const struct {
    const char* Name;
    std::string Content, File;
    size_t Pieces;  // 0: copied
  } cases[] = {{"consecutive", content, whole, 1},
               {"fragmented", content, WithSwappedSectors(whole, 1), 4},
               {"short", "short stream", WriteToMemory("short stream"), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream file(c.File);
    TMemoryStream copy;
    std::vector<std::string> problems;
    const std::vector<std::string_view> pieces =
        TOLEStorage::OLEStreamPieces(file, c.File, copy, "Workbook", problems);
    std::string joined;
    for (std::string_view piece : pieces) {
      joined += piece;
      // The pointer test tells a view into the file's memory from one into the copy; equal
      // contents alone wouldn't show the difference.
      const bool inFile = piece.data() >= c.File.data() && piece.data() < c.File.data() + c.File.size();
      EXPECT_EQ(inFile, c.Pieces > 0);
    }
    EXPECT_EQ(joined, c.Content);
    EXPECT_EQ(pieces.size(), c.Pieces ? c.Pieces : 1);
    EXPECT_EQ(copy.Size(), c.Pieces ? 0 : static_cast<int64_t>(c.Content.size()));
    TMemoryStream copy2;
    // An empty view stands for a file that isn't in memory, so even the consecutive stream must
    // arrive as one copied piece.
    const std::vector<std::string_view> copied =
        TOLEStorage::OLEStreamPieces(file, {}, copy2, "Workbook", problems);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0], c.Content);
  }
}

// A file cut short inside the stream is not read in place: the copy names the damage.
TEST(OLEStorageRead, StreamBytesOfFileCutShortRaiseTheDamage) {
  const std::string f = WriteToMemory(Pattern(10000, 3));
  // The FAT and the directory in sectors 0 and 1 stay whole, and the stream is found as usual;
  // only the second half of its 10000 bytes is gone.
  const std::string cut = f.substr(0, SectorAt(2) + 5000);
  TMemoryStream file(cut);
  TMemoryStream copy;
  std::vector<std::string> problems;
  try {
    TOLEStorage::OLEStreamPieces(file, cut, copy, "Workbook", problems);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("Damaged stream /Workbook"), std::string::npos) << e.what();
  }
}

TEST(OLEStorageRead, UnsupportedVersionRaises) {
  std::string f = WriteToMemory("abc");
  f[26] = 5;
  TMemoryStream file(f);
  TMemoryStream document;
  try {
    TOLEStorage::ReadOLEStream(file, document, "Workbook");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "OLE file version 5 not supported.");
  }
}

// --- WriteOLEFile ---

class OLEStorageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array. Each test gets
    // a directory of its own, which lets Listing show exactly what the writer left behind.
    char name[] = "/tmp/ole_file_testXXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    FDir = name;
    FFile = FDir + "/book.xls";
  }
  void TearDown() override {
    // rmdir removes only an empty directory, so leftover files go first.
    for (const std::string& name : Listing()) ::unlink((FDir + "/" + name).c_str());
    ::rmdir(FDir.c_str());
  }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(FDir.c_str())) {
      while (dirent* entry = ::readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
          names.push_back(entry->d_name);
      ::closedir(dir);
    }
    return names;
  }
  std::string Contents() const {
    std::ifstream in(FFile, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The temporary ofstream closes at the end of the statement, so the text is in the file before
  // the test goes on.
  void Put(const std::string& AText) const { std::ofstream(FFile, std::ios::binary) << AText; }

  std::string FDir;
  std::string FFile;
};

// A document that breaks off half way through being copied.
class TBrokenStream : public TMemoryStream {
 public:
  explicit TBrokenStream(const std::string& AContent) : TMemoryStream(AContent) {}
  int64_t Read(void* ABuffer, int64_t ACount) override {
    // The check looks at where a read starts. One read of the whole content from the beginning
    // would pass, so the failure depends on the writer copying in several parts.
    if (Position() > Size() / 2) throw EReadError("Stream read error");
    return TMemoryStream::Read(ABuffer, ACount);
  }
};

TEST_F(OLEStorageFile, WritesNewFileWithUsualPermissions) {
  // The mask is set for the whole process and decides the mode of new files: 0666 without 022 is
  // the 0644 expected below.
  const mode_t old = ::umask(022);
  TMemoryStream document(Pattern(5000));
  TOLEStorage::WriteOLEFile(FFile, document, false, "Book");
  ::umask(old);
  EXPECT_EQ(Contents(), WriteToMemory(Pattern(5000), "Book"));
  EXPECT_EQ(Listing(), std::vector<std::string>{"book.xls"});
  struct stat info {};
  ASSERT_EQ(::stat(FFile.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(OLEStorageFile, ExistingFileIsKeptWithoutOverwrite) {
  Put("old content");
  TMemoryStream document("new");
  try {
    TOLEStorage::WriteOLEFile(FFile, document, false, "Book");
    ADD_FAILURE() << "no exception";
  } catch (const EStreamError& e) {
    EXPECT_EQ(std::string(e.what()), "File \"" + FFile + "\" already exists.");
  }
  EXPECT_EQ(Contents(), "old content");
  EXPECT_EQ(Listing(), std::vector<std::string>{"book.xls"});
}

TEST_F(OLEStorageFile, OverwriteReplacesFile) {
  Put("old content");
  TMemoryStream document("new");
  TOLEStorage::WriteOLEFile(FFile, document, true, "Workbook");
  EXPECT_EQ(ReadFromMemory(Contents()), "new");
  EXPECT_EQ(Listing(), std::vector<std::string>{"book.xls"});
}

TEST_F(OLEStorageFile, FailedWriteLeavesExistingFileAndNoTemporary) {
  Put("old content");
  TBrokenStream document(Pattern(300000));
  // The document's own exception must reach the caller with its type unchanged, and the listing
  // below shows that no partly written file stays in the directory.
  EXPECT_THROW(TOLEStorage::WriteOLEFile(FFile, document, true, "Workbook"), EReadError);
  EXPECT_EQ(Contents(), "old content");
  EXPECT_EQ(Listing(), std::vector<std::string>{"book.xls"});
}

}  // namespace
}  // namespace celvane
