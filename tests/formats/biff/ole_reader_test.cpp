// Reading compound files made by other writers: files laid out here by hand
// (version 4, storages) and hostile ones, each of which must end in an
// exception quickly; and the replay of the fuzz corpus.
//
// The corpus in tests/data/fuzz/ole/ is written by the disabled test
// OLEFuzzCorpus.DISABLED_WriteSeeds:
//   test_formats_biff --gtest_filter='OLEFuzzCorpus.*' --gtest_also_run_disabled_tests
#include <gtest/gtest.h>

#include <algorithm>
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
    // The directory starts in sector 1 and goes on along its chain.
    std::vector<size_t> dir;
    for (uint32_t d = 1; d < Fat.size() && dir.size() < Sectors.size(); d = Fat[d]) {
      dir.push_back(H() + size_t{d} * S());
      file.replace(dir.back(), S(), std::string(S(), '\0'));
    }
    const size_t perSector = S() / 128;
    for (size_t i = 0; i < Dir.size(); ++i) {
      const TEntry& e = Dir[i];
      const size_t at = dir.at(i / perSector) + 128 * (i % perSector);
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

// Changes one field of a sound image.
template <typename AChange>
std::string ImageWith(const std::string& AContent, AChange AChangeIt) {
  TImage f = MakeImage(AContent);
  AChangeIt(f);
  return f.Bytes();
}

// Files whose Workbook cannot be read, and what the message names.
std::vector<THostile> HostileFiles() {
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
  cases.push_back(
      {"fat_sector_beyond_file", with(big, [](TImage& f) { f.Difat[0] = 4000; }),
       "Damaged stream /Workbook: the link of sector 2 is lost: FAT sector 4000 lies beyond the end "
       "of the file, a bad link"});
  cases.push_back(
      {"sibling_cycle",
       with(big,
            [](TImage& f) {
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
  cases.push_back(
      {"cut_before_the_stream_ends", sound.substr(0, 512 * 8),
       "Damaged stream /Workbook: its size 5000 is more than the whole file holds, which is cut short"});
  cases.push_back({"cut_inside_the_last_sector", sound.substr(0, sound.size() - 300),
                   "Damaged stream /Workbook: sector 11 is cut short by the end of the file"});
  cases.push_back(
      {"chain_leads_past_the_cut",
       with(big,
            [](TImage& f) {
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
  cases.push_back(
      {"mini_cutoff_8192", Patched16(sound, 56, 8192), "OLE file mini stream cutoff 8192 not supported."});
  return cases;
}

TEST(OLEReader, HostileFilesEndInAnExceptionThatNamesTheDamage) {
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

struct TPassedOver {
  const char* Name;
  std::string Bytes;
  const char* Problem;  // what the noted problem contains; "" for none
};

// Damage that the read of Workbook never meets: the stream reads whole, and
// what was seen on the way is noted for the error log.
std::vector<TPassedOver> PassedOverFiles() {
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

TEST(OLEReader, DamageNoReadNeedsIsPassedOverAndNoted) {
  for (const TPassedOver& c : PassedOverFiles()) {
    SCOPED_TRACE(c.Name);
    TMemoryStream file(c.Bytes);
    TMemoryStream document;
    std::vector<std::string> problems;
    TOLEStorage::ReadOLEStream(file, document, "Workbook", problems);
    EXPECT_EQ(document.DataString(), Pattern(5000));
    if (*c.Problem == 0) {
      EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_EQ(problems[0], c.Problem);
    }
  }
}

std::vector<std::string> ListNames(TVirtualLayer& ALayer, const std::string& AFolder) {
  const std::unique_ptr<TVirtualLayer_FolderList> list = ALayer.ListFolder(AFolder, "*");
  std::vector<std::string> names;
  for (const TVirtualLayer_Item& item : list->Items) names.push_back(item.Name);
  return names;
}

// Root -> Workbook, whose right sibling Folder (a storage) holds "..", itself
// a storage holding x; Workbook's left sibling links beyond the directory.
TEST(OLEReader, OneBadLinkSkipsOnlyItsBranch) {
  TImage f = MakeStorageImage();
  f.Fat[1] = f.AddSector("", kEnd);  // room for a fifth entry
  f.Dir[1].Left = 77;
  f.Dir[3].Name = u"..";
  f.Dir[3].Type = 1;
  f.Dir[3].Child = 4;
  f.Dir[3].Size = 0;
  TEntry x{u"x", 2};
  x.Size = 4500;
  x.Start = f.AddChain(Pattern(4500, 78));
  f.Dir.push_back(x);
  TMemoryStream file(f.Bytes());
  TVirtualLayer_OLE layer(&file);
  ASSERT_TRUE(layer.Initialize());
  EXPECT_EQ(ListNames(layer, "/"), (std::vector<std::string>{"Workbook", "Folder"}));
  EXPECT_EQ(layer.Problems(),
            std::vector<std::string>{"Damaged directory: entry 1 links to entry 77, which lies "
                                     "beyond the directory; that branch is skipped"});
  EXPECT_EQ(ReadFile(layer, "/Workbook"), Pattern(5000));
  // ".." is the name of a storage, never the folder above.
  EXPECT_EQ(ListNames(layer, "/Folder/../"), std::vector<std::string>{"x"});
  EXPECT_TRUE(layer.FileExists("/Folder/../x"));
  EXPECT_EQ(ReadFile(layer, "/Folder/../x"), Pattern(4500, 78));
}

// Root -> A, whose left sibling is a second root and whose right sibling E
// has an entry of an unknown type and an unused one as its siblings.
TEST(OLEReader, ListingHoldsOnlyStreamsAndStorages) {
  TImage f = MakeImage(Pattern(5000));
  f.Fat[1] = f.AddSector("", kEnd);  // room for six entries
  f.Dir[1].Name = u"A";
  f.Dir[1].Left = 2;
  f.Dir[1].Right = 5;
  f.Dir.push_back(TEntry{u"B", 5});
  f.Dir.push_back(TEntry{u"C", 3});
  f.Dir.push_back(TEntry{u"D", 0});
  TEntry e{u"E", 2};
  e.Left = 3;
  e.Right = 4;
  f.Dir.push_back(e);
  TMemoryStream file(f.Bytes());
  TVirtualLayer_OLE layer(&file);
  ASSERT_TRUE(layer.Initialize());
  EXPECT_EQ(ListNames(layer, "/"), (std::vector<std::string>{"A", "E"}));
  for (const char* path : {"/B", "/C", "/D"}) {
    EXPECT_FALSE(layer.FileExists(path)) << path;
    EXPECT_THROW(layer.OpenStream(path, fmOpenRead), EStreamError) << path;
  }
}

// Files that LibreOffice wrote, read whole, and damaged as programs and disks damage them.
std::string Fixture(const char* AName) {
  std::ifstream in(std::string(CELVANE_TEST_DATA) + "/ole/" + AName, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A BIFF8 record stream read byte-exact runs from a BOF record to an EOF
// record that ends exactly where the stream does.
void ExpectBiffRecords(const std::string& AStream) {
  ASSERT_GE(AStream.size(), 8u);
  EXPECT_EQ(AStream.substr(0, 2), std::string("\x09\x08", 2));
  size_t at = 0;
  uint16_t last = 0;
  while (at + 4 <= AStream.size()) {
    last =
        static_cast<uint16_t>(static_cast<uint8_t>(AStream[at]) | static_cast<uint8_t>(AStream[at + 1]) << 8);
    at += 4 + (static_cast<uint8_t>(AStream[at + 2]) | static_cast<uint8_t>(AStream[at + 3]) << 8);
  }
  EXPECT_EQ(at, AStream.size());
  EXPECT_EQ(last, 0x000A);
}

const std::vector<std::string> kLibreOfficeStreams = {"Workbook",
                                                      "\x01"
                                                      "CompObj",
                                                      "\x01"
                                                      "Ole",
                                                      "\x05"
                                                      "SummaryInformation",
                                                      "\x05"
                                                      "DocumentSummaryInformation"};

TEST(OLEReader, FilesOfLibreOfficeReadWhole) {
  for (const char* name : {"lo_small.xls", "lo_rows.xls"}) {
    SCOPED_TRACE(name);
    TMemoryStream file(Fixture(name));
    TVirtualLayer_OLE layer(&file);
    ASSERT_TRUE(layer.Initialize());
    const std::unique_ptr<TVirtualLayer_FolderList> list = layer.ListFolder("/", "*");
    std::vector<std::string> names;
    for (const TVirtualLayer_Item& item : list->Items) {
      names.push_back(item.Name);
      EXPECT_EQ(static_cast<int64_t>(ReadFile(layer, "/" + item.Name).size()), item.Size) << item.Name;
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = kLibreOfficeStreams;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    ExpectBiffRecords(ReadFile(layer, "/Workbook"));
    EXPECT_TRUE(layer.Problems().empty());
  }
}

// Entries of lo_small.xls: 1 Workbook (left 2, right 4), 2 CompObj (left 3),
// 3 Ole, 4 SummaryInformation (right 5), 5 DocumentSummaryInformation.
constexpr size_t kSmallDirectory = 512 + 8 * 512;

TEST(OLEReader, StreamDeletedByAnotherProgramLeavesAFreeEntry) {
  std::string file = Fixture("lo_small.xls");
  Put32(file, kSmallDirectory + 2 * 128 + 68, kFree);  // CompObj no longer links to Ole
  std::string free(128, '\0');
  Put32(free, 68, kFree);
  Put32(free, 72, kFree);
  Put32(free, 76, kFree);
  file.replace(kSmallDirectory + 3 * 128, 128, free);
  TMemoryStream stream(file);
  TVirtualLayer_OLE layer(&stream);
  ASSERT_TRUE(layer.Initialize());
  EXPECT_EQ(layer.ListFolder("/", "*")->Items.size(), 4u);
  for (const std::string& name : kLibreOfficeStreams)
    EXPECT_EQ(layer.FileExists("/" + name), name !=
                                                "\x01"
                                                "Ole")
        << name;
  EXPECT_EQ(ReadFile(layer,
                     "/\x05"
                     "DocumentSummaryInformation")
                .size(),
            116u);
  EXPECT_TRUE(layer.Problems().empty());
}

TEST(OLEReader, CutFilesSayTheyAreCutShort) {
  const std::string rows = Fixture("lo_rows.xls");
  struct Case {
    std::string Bytes;
    const char* Message;
  };
  // LibreOffice puts the directory last: a file cut anywhere after its header loses it.
  const Case cases[] = {
      {rows.substr(0, 30000),
       "Damaged directory: sector 95 lies beyond the end of the file, which is cut short"},
      {rows.substr(0, 300), "Unable to open /Workbook: the file is cut short inside its header"},
  };
  for (const Case& c : cases) {
    try {
      ReadWorkbook(c.Bytes);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

TEST(OLEReader, HandMadeFilesAreSoundBeforeTheyAreBroken) {
  // The damaged cases differ from these in one field each.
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
  EXPECT_GE(count, HostileFiles().size() + PassedOverFiles().size());
}

TEST(OLEFuzzCorpus, DISABLED_WriteSeeds) {
  auto save = [](const std::string& AName, const std::string& ABytes) {
    std::ofstream(kCorpus + "/" + AName, std::ios::binary) << ABytes;
  };
  for (const THostile& c : HostileFiles()) save(std::string("hostile_") + c.Name + ".cfb", c.Bytes);
  for (const TPassedOver& c : PassedOverFiles()) save(std::string("passed_over_") + c.Name + ".cfb", c.Bytes);
  save("lo_small.xls", Fixture("lo_small.xls"));
  save("lo_rows_cut.xls", Fixture("lo_rows.xls").substr(0, 30000));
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
