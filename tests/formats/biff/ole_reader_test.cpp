// Reading compound files made by other writers: files laid out here by hand
// (version 4, storages) and hostile ones, each of which must end in an
// exception quickly; and the replay of the fuzz corpus, which
// tools/write_fuzz_seeds.sh writes from the same fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/biff/dozOLEBasic.h"
#include "tests/formats/biff/ole_fixtures.h"
#include "tests/fuzz/ole_fuzz.cpp"
#include "tests/support/ProcessorTime.h"
#include "tests/support/TestData.h"

namespace celvane {
namespace {

using namespace ole_fixtures;

// Goes through the call that takes no list of problems. Damage that prevents the read arrives as
// an exception, which the callers catch.
std::string ReadWorkbook(const std::string& AFile) {
  TMemoryStream file(AFile);
  TMemoryStream document;
  TOLEStorage::ReadOLEStream(file, document, "Workbook");
  return document.DataString();
}

TEST(OLEReader, HandMadeFilesOfBothVersions) {
  for (uint16_t major : {3, 4}) {
    // An empty stream, two sizes that go to the mini stream, of which 4095 is the largest
    // possible, and two that take sectors of their own.
    for (size_t size : {size_t{0}, size_t{300}, size_t{4095}, size_t{5000}, size_t{60000}}) {
      SCOPED_TRACE(::testing::Message() << "version " << major << ", size " << size);
      // The added 1 keeps the seed from being 0 for the empty stream, a value with which Pattern
      // would yield nothing but zeros.
      const std::string content = Pattern(size, static_cast<uint32_t>(size + 1));
      const std::string file = MakeImage(content, major == 4 ? 12 : 9, major).Bytes();
      if (major == 4) {
        // With sectors of 4096 bytes the header is padded to a full sector, so the whole file is a
        // multiple of that size.
        ASSERT_EQ(file.size() % 4096, 0u);
      }
      EXPECT_EQ(ReadWorkbook(file), content);
    }
  }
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
    // A stream inside a storage must not be found by its bare name at the root, although both
    // entries lie in the same directory sector.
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
    // This write makes the file grow in two ways. The four entries fill the only directory sector,
    // so the new one needs another, and 5 bytes belong in a mini stream, which this image does not
    // have yet.
    std::unique_ptr<TVirtualLayer_Stream> added = layer.OpenStream("/Folder/New", fmCreate);
    added->WriteBuffer("added", 5);
    added->Close();
    layer.Close();
  }
  // A second layer over the same bytes shows that the addition was stored and that the older
  // streams kept their content.
  TVirtualLayer_OLE layer(&file);
  ASSERT_TRUE(layer.Initialize());
  EXPECT_EQ(ReadFile(layer, "/Folder/New"), "added");
  EXPECT_EQ(ReadFile(layer, "/Folder/Inner"), Pattern(4500, 77));
  EXPECT_EQ(ReadFile(layer, "/Workbook"), Pattern(5000));
}

TEST(OLEReader, HostileFilesEndInAnExceptionThatNamesTheDamage) {
  for (const THostile& c : HostileFiles()) {
    SCOPED_TRACE(c.Name);
    // The clock covers the direct read and the fuzz entry point together, so a chain that is
    // followed round and round fails the limit below.
    const testing::TProcessorTime took;
    try {
      ReadWorkbook(c.Bytes);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      // The expected text may be a part of the message, since several cases give only the piece
      // that names the damage.
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
    // The same bytes go through the fuzz target, which has to return 0 and let no exception out,
    // as it is called outside the try block.
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(c.Bytes.data()), c.Bytes.size()), 0);
    EXPECT_LT(took.Elapsed(), std::chrono::seconds(2));
  }
}

TEST(OLEReader, DamageNoReadNeedsIsPassedOverAndNoted) {
  for (const TPassedOver& c : PassedOverFiles()) {
    SCOPED_TRACE(c.Name);
    TMemoryStream file(c.Bytes);
    TMemoryStream document;
    std::vector<std::string> problems;
    // This overload also returns what was noted on the way. The read itself must succeed with the
    // full content.
    TOLEStorage::ReadOLEStream(file, document, "Workbook", problems);
    EXPECT_EQ(document.DataString(), Pattern(5000));
    if (*c.Problem == 0) {
      // The streamed part is evaluated only when the check fails, and then the list is not empty,
      // so front() has an element to return.
      EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
      // ASSERT leaves the test when the count is wrong, before problems[0] is used. The text is
      // then compared in full, not searched for.
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_EQ(problems[0], c.Problem);
    }
  }
}

// Keeps the order of the listing, so the comparisons below also check the order in which the tree
// is walked.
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
  // Sector 1 gets a link to a new directory sector, number 21. C++17 evaluates the right side of
  // an assignment first, so Fat has finished growing before Fat[1] is looked up.
  f.Fat[1] = f.AddSector("", kEnd);  // room for a fifth entry
  f.Dir[1].Left = 77;
  // Entry 3 was the stream Inner and becomes a storage whose only child is entry 4, added below.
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
  // Workbook and Folder are both still listed: the bad left link costs nothing but its own branch.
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
  // Two linked directory sectors have eight slots, of which the six entries use 0 to 5.
  f.Fat[1] = f.AddSector("", kEnd);  // room for six entries
  f.Dir[1].Name = u"A";
  f.Dir[1].Left = 2;
  f.Dir[1].Right = 5;
  f.Dir.push_back(TEntry{u"B", 5});
  f.Dir.push_back(TEntry{u"C", 3});
  f.Dir.push_back(TEntry{u"D", 0});
  // E has index 5. It comes after C and D in the directory but links to both, so a listing has to
  // pass over siblings that are neither streams nor storages and still keep E.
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

// A BIFF8 record stream read byte-exact runs from a BOF record to an EOF
// record that ends exactly where the stream does.
void ExpectBiffRecords(const std::string& AStream) {
  // ASSERT returns from this function alone, which is why it returns void; the test that called it
  // goes on.
  ASSERT_GE(AStream.size(), 8u);
  EXPECT_EQ(AStream.substr(0, 2), std::string("\x09\x08", 2));
  size_t at = 0;
  uint16_t last = 0;
  // A record is a 2-byte type, a 2-byte length and that many bytes of data, low bytes first. Each
  // step moves at least 4 bytes, so empty records cannot stall the loop. A length that points past
  // the end carries the position beyond the stream's size, and the comparison after the loop then
  // fails.
  while (at + 4 <= AStream.size()) {
    last =
        static_cast<uint16_t>(static_cast<uint8_t>(AStream[at]) | static_cast<uint8_t>(AStream[at + 1]) << 8);
    at += 4 + (static_cast<uint8_t>(AStream[at + 2]) | static_cast<uint8_t>(AStream[at + 3]) << 8);
  }
  EXPECT_EQ(at, AStream.size());
  EXPECT_EQ(last, 0x000A);
}

// The first character of four of these names is a control code and part of the name. The literals
// are split behind it because a hex escape takes in all hex digits that follow: "\x01CompObj" in
// one piece would swallow the C.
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
    // The listing follows the links of the directory tree, so both lists are sorted and only the
    // set of names is compared.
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
  // Byte 68 of an entry is its left sibling. This was the link that led to Ole, so once it is gone
  // the freed entry is no longer part of the tree.
  Put32(file, kSmallDirectory + 2 * 128 + 68, kFree);  // CompObj no longer links to Ole
  std::string free(128, '\0');
  Put32(free, 68, kFree);
  Put32(free, 72, kFree);
  Put32(free, 76, kFree);
  // The entry becomes zeros with its three links set to none. Type 0 marks it as unused.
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
  // This entry comes after the freed one in the directory and is reached through entries 4 and 5,
  // so its content must be untouched.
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
      // Here the whole message has to match, unlike in the test of the hostile files.
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

TEST(OLEReader, HandMadeFilesAreSoundBeforeTheyAreBroken) {
  // The damaged cases differ from these in one field each.
  EXPECT_EQ(ReadWorkbook(MakeImage(Pattern(5000)).Bytes()), Pattern(5000));
  EXPECT_EQ(ReadWorkbook(MakeImage(Pattern(200)).Bytes()), Pattern(200));
}

const std::string kCorpus = celvane::testing::TestDataDir() + "/fuzz/ole";

TEST(OLEFuzzCorpus, ReplaysEverySeed) {
  size_t count = 0;
  // The iterator throws when the folder is missing, so a lost corpus fails the test instead of
  // passing with nothing replayed.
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
  // There has to be at least one file for each fixture case; more are welcome. Adding a case
  // without writing the seeds again can make the count fall short.
  EXPECT_GE(count, HostileFiles().size() + PassedOverFiles().size());
}

}  // namespace
}  // namespace celvane
