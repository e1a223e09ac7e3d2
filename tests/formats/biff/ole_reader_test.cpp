// Reading compound files made by other writers: files laid out here by hand
// (version 4, storages) and hostile ones, each of which must end in an
// exception quickly; and the replay of the fuzz corpus.
//
// The corpus in tests/data/fuzz/ole/ is written by the disabled test
// OLEFuzzCorpus.DISABLED_WriteSeeds:
//   test_formats_biff --gtest_filter='OLEFuzzCorpus.*' --gtest_also_run_disabled_tests
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/biff/dozOLEBasic.h"
#include "tests/fuzz/ole_fuzz.cpp"

namespace celvane {
namespace {

constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFat = 0xFFFFFFFD;
constexpr uint32_t kDif = 0xFFFFFFFC;

void Put16(std::string& B, size_t AOffset, uint16_t AValue) {
  B.at(AOffset) = static_cast<char>(AValue);
  B.at(AOffset + 1) = static_cast<char>(AValue >> 8);
}
void Put32(std::string& B, size_t AOffset, uint32_t AValue) {
  for (int i = 0; i < 4; ++i) B.at(AOffset + i) = static_cast<char>(AValue >> (8 * i));
}

std::string Pattern(size_t ACount, uint32_t ASeed = 5) {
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
  std::vector<uint32_t> Fat;
  std::vector<std::string> Sectors;
  std::vector<TEntry> Dir;
  std::array<uint32_t, 109> Difat;
  uint32_t MiniFat = kEnd;
  uint32_t FirstDifat = kEnd;
  uint32_t NumDifat = 0;

  uint32_t S() const { return 1u << Shift; }
  uint32_t H() const { return std::max(S(), 512u); }

  uint32_t AddSector(const std::string& AData, uint32_t ANext, char AFill = '\0') {
    std::string sector = AData.substr(0, S());
    sector.resize(S(), AFill);
    Sectors.push_back(sector);
    Fat.push_back(ANext);
    return static_cast<uint32_t>(Sectors.size() - 1);
  }
  uint32_t AddChain(const std::string& AData) {
    const uint32_t first = static_cast<uint32_t>(Sectors.size());
    const size_t n = (AData.size() + S() - 1) / S();
    for (size_t i = 0; i < n; ++i)
      AddSector(AData.substr(i * S()), i + 1 < n ? static_cast<uint32_t>(first + i + 1) : kEnd);
    return n ? first : kEnd;
  }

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
    Put32(file, 56, 4096);
    Put32(file, 60, MiniFat);
    Put32(file, 64, MiniFat == kEnd ? 0 : 1);
    Put32(file, 68, FirstDifat);
    Put32(file, 72, NumDifat);
    for (size_t i = 0; i < Difat.size(); ++i) Put32(file, 76 + 4 * i, Difat[i]);
    for (size_t i = 0; i < Sectors.size(); ++i) file.replace(H() + i * S(), S(), Sectors[i]);
    const size_t fat = H();
    for (size_t i = 0; i < S() / 4; ++i) Put32(file, fat + 4 * i, i < Fat.size() ? Fat[i] : kFree);
    const size_t dir = H() + S();
    file.replace(dir, S(), std::string(S(), '\0'));
    for (size_t i = 0; i < Dir.size(); ++i) {
      const TEntry& e = Dir[i];
      const size_t at = dir + 128 * i;
      for (size_t k = 0; k < e.Name.size(); ++k) Put16(file, at + 2 * k, e.Name[k]);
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
TImage MakeImage(const std::string& AWorkbook, uint16_t AShift = 9, uint16_t AMajor = 3) {
  TImage f;
  f.Shift = AShift;
  f.Major = AMajor;
  f.Difat.fill(kFree);
  f.Difat[0] = 0;
  f.AddSector("", kFat);
  f.AddSector("", kEnd);
  TEntry root{u"Root Entry", 5};
  root.Child = 1;
  TEntry book{u"Workbook", 2};
  book.Size = static_cast<uint32_t>(AWorkbook.size());
  if (AWorkbook.size() >= 4096) {
    book.Start = f.AddChain(AWorkbook);
  } else {
    const uint32_t n = static_cast<uint32_t>((AWorkbook.size() + 63) / 64);
    std::string miniFat(4 * n, '\0');
    for (uint32_t k = 0; k < n; ++k) Put32(miniFat, 4 * k, k + 1 < n ? k + 1 : kEnd);
    f.MiniFat = f.AddSector(miniFat, kEnd, '\xFF');
    std::string mini = AWorkbook;
    mini.resize(64 * n, '\0');
    root.Start = f.AddChain(mini);
    root.Size = 64 * n;
    book.Start = n ? 0 : kEnd;
  }
  f.Dir = {root, book};
  return f;
}

std::string ReadWorkbook(const std::string& AFile) {
  TMemoryStream file(AFile);
  TMemoryStream document;
  TOLEStorage::ReadOLEStream(file, document, "Workbook");
  return document.DataString();
}

TEST(OLEReader, HandMadeFilesOfBothVersions) {
  for (uint16_t major : {3, 4}) {
    for (size_t size : {size_t{0}, size_t{300}, size_t{4095}, size_t{5000}, size_t{60000}}) {
      SCOPED_TRACE(testing::Message() << "version " << major << ", size " << size);
      const std::string content = Pattern(size, static_cast<uint32_t>(size + 1));
      const std::string file = MakeImage(content, major == 4 ? 12 : 9, major).Bytes();
      if (major == 4) {
        ASSERT_EQ(file.size() % 4096, 0u);
      }
      EXPECT_EQ(ReadWorkbook(file), content);
    }
  }
}

// Root -> Workbook, its right sibling the storage Folder, which holds Inner.
TImage MakeStorageImage() {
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

std::string ReadFile(TVirtualLayer& ALayer, const std::string& APath) {
  std::unique_ptr<TVirtualLayer_Stream> stream = ALayer.OpenStream(APath, fmOpenRead);
  std::string content(static_cast<size_t>(stream->Size()), '\0');
  stream->ReadBuffer(content.data(), static_cast<int64_t>(content.size()));
  return content;
}

TEST(OLEReader, StoragesAreFolders) {
  TMemoryStream file(MakeStorageImage().Bytes());
  {
    TVirtualLayer_OLE layer(&file);
    ASSERT_TRUE(layer.Initialize());
    EXPECT_TRUE(layer.FileExists("/Folder/Inner"));
    EXPECT_FALSE(layer.FileExists("/Inner"));
    const std::unique_ptr<TVirtualLayer_FolderList> root = layer.ListFolder("/", "*");
    ASSERT_EQ(root->Items.size(), 2u);
    EXPECT_EQ(root->Items[0].Name, "Workbook");
    EXPECT_EQ(root->Items[0].Size, 5000);
    EXPECT_EQ(root->Items[1].Name, "Folder");
    EXPECT_TRUE(root->Items[1].IsFolder);
    EXPECT_EQ(root->Items[1].Size, 0);
    EXPECT_EQ(ReadFile(layer, "/Folder/Inner"), Pattern(4500, 77));
    EXPECT_THROW(layer.OpenStream("/Workbook/X", fmCreate), EStreamError);  // a stream is no folder
    std::unique_ptr<TVirtualLayer_Stream> added = layer.OpenStream("/Folder/New", fmCreate);
    added->WriteBuffer("added", 5);
    added->Close();
    layer.Close();
  }
  TVirtualLayer_OLE layer(&file);
  ASSERT_TRUE(layer.Initialize());
  EXPECT_EQ(ReadFile(layer, "/Folder/New"), "added");
  EXPECT_EQ(ReadFile(layer, "/Folder/Inner"), Pattern(4500, 77));
  EXPECT_EQ(ReadFile(layer, "/Workbook"), Pattern(5000));
}

struct THostile {
  const char* Name;
  std::string Bytes;
  const char* Message;  // what the exception's message contains
};

std::string Patched16(std::string AFile, size_t AOffset, uint16_t AValue) {
  Put16(AFile, AOffset, AValue);
  return AFile;
}

std::vector<THostile> HostileFiles() {
  std::vector<THostile> cases;
  const std::string big = Pattern(5000);
  const std::string small = Pattern(200);
  auto with = [&](const std::string& AContent, auto AChange) {
    TImage f = MakeImage(AContent);
    AChange(f);
    return f.Bytes();
  };
  cases.push_back({"fat_self_loop", with(big, [](TImage& f) { f.Fat[2] = 2; }), "sector chain loops"});
  cases.push_back({"fat_two_sector_cycle", with(big, [](TImage& f) { f.Fat[3] = 2; }), "sector chain loops"});
  cases.push_back({"directory_chain_loop", with(big, [](TImage& f) { f.Fat[1] = 1; }), "sector chain loops"});
  cases.push_back(
      {"chain_into_free_sector", with(big, [](TImage& f) { f.Fat[3] = kFree; }), "Damaged stream"});
  cases.push_back({"difat_cycle",
                   with(big,
                        [](TImage& f) {
                          std::string difat(f.S(), '\xFF');
                          const uint32_t self = static_cast<uint32_t>(f.Sectors.size());
                          Put32(difat, f.S() - 4, self);
                          f.FirstDifat = f.AddSector(difat, kDif);
                          f.NumDifat = 1;
                        }),
                   "DIFAT chain loops"});
  cases.push_back({"difat_beyond_file", with(big, [](TImage& f) { f.FirstDifat = 5000; }),
                   "sector 5000 lies beyond the end of the file"});
  cases.push_back({"fat_sector_beyond_file", with(big, [](TImage& f) { f.Difat[0] = 4000; }),
                   "sector 4000 lies beyond the end of the file"});
  cases.push_back({"sibling_cycle",
                   with(big,
                        [](TImage& f) {
                          TEntry other{u"Other", 2};
                          other.Left = 2;
                          TEntry another{u"Another", 2};
                          another.Right = 1;
                          const TEntry book = f.Dir[1];
                          f.Dir = {f.Dir[0], other, another, book};
                        }),
                   "directory tree loops"});
  cases.push_back({"child_beyond_directory", with(big, [](TImage& f) { f.Dir[0].Child = 9; }),
                   "directory entry 9 lies beyond the directory"});
  cases.push_back({"sector_beyond_file", with(big, [](TImage& f) { f.Dir[1].Start = 100; }),
                   "sector 100 lies beyond the end of the file"});
  cases.push_back({"stream_size_beyond_file", with(big, [](TImage& f) { f.Dir[1].Size = 0x7FFFFFFF; }),
                   "stream size 2147483647 lies beyond the end of the file"});
  cases.push_back({"mini_stream_size_beyond_file", with(small, [](TImage& f) { f.Dir[0].Size = 0x10000000; }),
                   "stream size 268435456 lies beyond the end of the file"});
  cases.push_back({"mini_chain_loop", with(small, [](TImage& f) { Put32(f.Sectors[f.MiniFat], 4, 0); }),
                   "mini sector chain loops"});
  const std::string good = MakeImage(big).Bytes();
  cases.push_back({"version_5", Patched16(good, 26, 5), "OLE file version 5 not supported."});
  cases.push_back({"sector_shift_7", Patched16(good, 30, 7), "OLE file sector shift 7 not supported."});
  cases.push_back({"sector_shift_16", Patched16(good, 30, 16), "OLE file sector shift 16 not supported."});
  cases.push_back(
      {"mini_sector_shift_5", Patched16(good, 32, 5), "OLE file mini sector shift 5 not supported."});
  cases.push_back(
      {"mini_cutoff_8192", Patched16(good, 56, 8192), "OLE file mini stream cutoff 8192 not supported."});
  return cases;
}

TEST(OLEReader, HostileFilesEndInAnExceptionQuickly) {
  for (const THostile& c : HostileFiles()) {
    SCOPED_TRACE(c.Name);
    const auto start = std::chrono::steady_clock::now();
    try {
      ReadWorkbook(c.Bytes);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(c.Bytes.data()), c.Bytes.size()), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
}

TEST(OLEReader, HandMadeFilesAreSoundBeforeTheyAreBroken) {
  // The hostile cases differ from these in one field each.
  EXPECT_EQ(ReadWorkbook(MakeImage(Pattern(5000)).Bytes()), Pattern(5000));
  EXPECT_EQ(ReadWorkbook(MakeImage(Pattern(200)).Bytes()), Pattern(200));
}

const std::string kCorpus = std::string(CELVANE_TEST_DATA) + "/fuzz/ole";

TEST(OLEFuzzCorpus, ReplaysEverySeed) {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string input = bytes.str();
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size()), 0);
    ++count;
  }
  EXPECT_GE(count, HostileFiles().size());
}

TEST(OLEFuzzCorpus, DISABLED_WriteSeeds) {
  auto save = [](const std::string& AName, const std::string& ABytes) {
    std::ofstream(kCorpus + "/" + AName, std::ios::binary) << ABytes;
  };
  for (const THostile& c : HostileFiles()) save(std::string("hostile_") + c.Name + ".cfb", c.Bytes);
  save("valid_v3_normal.cfb", MakeImage(Pattern(5000)).Bytes());
  save("valid_v3_mini.cfb", MakeImage(Pattern(300)).Bytes());
  save("valid_v4_mini.cfb", MakeImage(Pattern(1000), 12, 4).Bytes());
  save("valid_storage.cfb", MakeStorageImage().Bytes());
  TMemoryStream document("0123456789");
  TMemoryStream written;
  TOLEStorage::WriteOLEStream(written, document, "Workbook");
  save("written_10_bytes.cfb", written.DataString());
  save("not_ole.bin", "plain text, no compound file");
}

}  // namespace
}  // namespace celvane
