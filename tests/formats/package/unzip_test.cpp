/*
 * Checks how entries are unpacked from ZIP packages, whole, damaged or lying about their sizes.
 * UnzipToStream fetches one entry, while a TStreamUnzipper serves many from one archive and lets
 * the caller set limits. There are three outcomes to tell apart: false for a missing entry, a
 * problem added to a list when the data are still read, and an ERoDadovediradReader when the entry
 * is refused. Most archives are built by MakeZip and then changed byte by byte at offsets fixed by
 * the ZIP format.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/package/dozXMLCommon.h"
#include "tests/formats/package/ZipFixture.h"

namespace celvane {
namespace {

using testing::MakeZip;
using testing::PatchDeclaredSizes;

const std::string kWorkbookXml = "<?xml version=\"1.0\"?><workbook><sheets/></workbook>";

// The last entry is stored and the others are deflated, so both ways of unpacking are covered.
std::string SamplePackage() {
  return MakeZip({{"[Content_Types].xml", "<Types/>"},
                  {"xl/workbook.xml", kWorkbookXml},
                  {"xl/media/image1.bin", std::string(3000, '\x7f'), false}});
}

TEST(UnzipToStream, ExtractsEntryIntoEmptyStreamAndRewinds) {
  TMemoryStream zip(SamplePackage());
  TMemoryStream dest;
  ASSERT_TRUE(UnzipToStream(zip, "xl/workbook.xml", dest));
  // The stream is back at its start, ready to be read without a seek.
  EXPECT_EQ(dest.Position(), 0);
  EXPECT_EQ(dest.Size(), static_cast<int64_t>(kWorkbookXml.size()));
  EXPECT_EQ(dest.DataString(), kWorkbookXml);

  TMemoryStream stored;
  // The same archive stream serves a second call, wherever the first one left its position.
  ASSERT_TRUE(UnzipToStream(zip, "xl/media/image1.bin", stored));
  EXPECT_EQ(stored.DataString(), std::string(3000, '\x7f'));
}

TEST(UnzipToStream, NamesMatchWithoutRegardToCase) {
  TMemoryStream zip(SamplePackage());
  TMemoryStream dest;
  ASSERT_TRUE(UnzipToStream(zip, "xl/Workbook.xml", dest));
  EXPECT_EQ(dest.DataString(), kWorkbookXml);
}

TEST(UnzipToStream, MissingEntryReturnsFalseAndWritesNothing) {
  TMemoryStream zip(SamplePackage());
  TMemoryStream dest(std::string_view("keep"));
  dest.SetPosition(2);
  EXPECT_FALSE(UnzipToStream(zip, "xl/styles.xml", dest));
  // The whole path has to match; the file name without its folder finds nothing.
  EXPECT_FALSE(UnzipToStream(zip, "workbook.xml", dest));
  EXPECT_EQ(dest.DataString(), "keep");
  EXPECT_EQ(dest.Position(), 2);
}

TEST(UnzipToStream, WritesAtTheDestinationPositionAndReturnsThere) {
  TMemoryStream zip(SamplePackage());
  TMemoryStream dest(std::string_view("head:"));
  // The 5 bytes already there must survive: the entry is appended, and the position returns to 5,
  // where the entry begins.
  dest.Seek(0, soEnd);
  ASSERT_TRUE(UnzipToStream(zip, "[Content_Types].xml", dest));
  EXPECT_EQ(dest.DataString(), "head:<Types/>");
  EXPECT_EQ(dest.Position(), 5);
}

TEST(StreamUnzipper, ExtractsSeveralEntriesFromOneArchive) {
  TMemoryStream zip(SamplePackage());
  TStreamUnzipper unzipper(zip);
  TMemoryStream first;
  TMemoryStream second;
  EXPECT_TRUE(unzipper.UnzipFile("XL/WORKBOOK.XML", first));
  EXPECT_TRUE(unzipper.Found);
  EXPECT_FALSE(unzipper.UnzipFile("xl/none.xml", second));
  // Found follows the latest call, so a miss resets it after a hit.
  EXPECT_FALSE(unzipper.Found);
  EXPECT_TRUE(unzipper.UnzipFile("[content_types].xml", second));
  EXPECT_EQ(first.DataString(), kWorkbookXml);
  EXPECT_EQ(second.DataString(), "<Types/>");
  // The unzipper leaves the caller's stream where the data ended.
  EXPECT_EQ(second.Position(), 8);
}

// A package of many parts is read part after part through one unzipper: its
// directory is read once, not once per part.
TEST(StreamUnzipper, ReadsTheDirectoryOnceForManyEntries) {
  struct TCountingStream : TMemoryStream {
    using TMemoryStream::TMemoryStream;
    // Counts the bytes actually delivered, which near the end of the stream can be fewer than were
    // asked for.
    int64_t Read(void* ABuffer, int64_t ACount) override {
      const int64_t read = TMemoryStream::Read(ABuffer, ACount);
      BytesRead += read;
      return read;
    }
    int64_t BytesRead = 0;
  };
  std::vector<testing::TZipFixtureEntry> parts;
  for (int i = 0; i < 400; ++i) parts.push_back({"xl/worksheets/sheet" + std::to_string(i) + ".xml", "<a/>"});
  TCountingStream zip(MakeZip(parts));
  TStreamUnzipper unzipper(zip);
  for (int i = 0; i < 400; ++i) {
    TMemoryStream dest;
    ASSERT_TRUE(unzipper.UnzipFile("xl/worksheets/sheet" + std::to_string(i) + ".xml", dest));
    ASSERT_EQ(dest.DataString(), "<a/>");
  }
  // The directory makes up more than half of such an archive, so reading it anew for each of the
  // 400 parts would cost some hundred times the archive's size. One pass over the directory and
  // the data stays below 3 times.
  EXPECT_LT(zip.BytesRead, 3 * zip.Size());
}

// Passes only if the reader's exception arrives with the expected text. A plain false from
// UnzipToStream counts as a failure too, and an exception of another type escapes and fails the
// test.
void ExpectRefused(const std::string& AZip, const std::string& AEntry, const std::string& AMessagePart) {
  TMemoryStream zip(AZip);
  TMemoryStream dest;
  try {
    UnzipToStream(zip, AEntry, dest);
    ADD_FAILURE() << "no exception for " << AMessagePart;
  } catch (const ERoDadovediradReader& e) {
    EXPECT_NE(std::string(e.what()).find(AMessagePart), std::string::npos) << e.what();
  }
}

TEST(UnzipToStream, BrokenArchivesRaiseReaderErrors) {
  ExpectRefused("", "a.xml", "cannot be read");
  ExpectRefused("this is plain text, not a package", "a.xml", "cannot be read");
  const std::string zip = SamplePackage();
  // The end record is 22 bytes long, so cutting 30 removes it and the tail of the directory.
  ExpectRefused(zip.substr(0, zip.size() - 30), "xl/workbook.xml", "cannot be read");
  // Damaged deflate data of the entry itself.
  std::string damaged = MakeZip({{"a.xml", std::string(5000, 'a') + std::string(5000, 'b')}});
  // The cast to unsigned keeps bytes above 0x7F from turning negative when they are combined
  // below.
  const auto byteAt = [&](size_t APos) { return static_cast<uint8_t>(damaged[APos]); };
  // The entry's data follow a local header of 30 bytes, the name and the extra field, whose
  // lengths stand at offsets 26 and 28, low byte first.
  const size_t dataStart = 30 + (byteAt(26) | byteAt(27) << 8) + (byteAt(28) | byteAt(29) << 8);
  // XOR with a value other than zero changes every byte it touches, so the damage is certain.
  for (size_t i = dataStart + 2; i < dataStart + 6; ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x55);
  ExpectRefused(damaged, "a.xml", "cannot be read");
}

// Of entries whose names differ only in case, or not at all, the first is
// read and the others are named; an entry asked for alone gives no problem.
TEST(UnzipToStream, RepeatedNamesReadTheFirstEntry) {
  // Exact duplicates are made by renaming one entry in every header.
  std::string twice = MakeZip({{"dup_1.xml", "<a/>"}, {"dup_2.xml", "<b/>"}});
  // The new name has the same length, so no offset in the archive shifts. The search ends by
  // itself, because a renamed place no longer matches.
  for (size_t pos = twice.find("dup_2.xml"); pos != std::string::npos; pos = twice.find("dup_2.xml", pos))
    twice[pos + 4] = '1';
  const struct {
    std::string Zip;
    const char* Entry;
    const char* Content;
    // Null when no problem is expected. The message spells the name as the first entry does, not
    // as the caller asked for it.
    const char* Problem;
  } cases[] = {
      {MakeZip({{"xl/workbook.xml", "<a/>"}, {"xl/Workbook.xml", "<b/>"}}), "XL/WORKBOOK.XML", "<a/>",
       "The ZIP package holds 2 entries named \"xl/workbook.xml\" (letter case aside); the first is read, "
       "the others are passed over."},
      {MakeZip({{"A.xml", "<a/>"}, {"x", "1"}, {"a.XML", "<b/>"}, {"a.xml", "<c/>"}}), "a.xml", "<a/>",
       "The ZIP package holds 3 entries named \"A.xml\" (letter case aside); the first is read, the "
       "others are passed over."},
      {MakeZip({{"A.xml", "<a/>"}, {"x", "1"}, {"a.XML", "<b/>"}}), "x", "1", nullptr},
      {twice, "dup_1.xml", "<a/>",
       "The ZIP package holds 2 entries named \"dup_1.xml\" (letter case aside); the first is read, the "
       "others are passed over."},
  };
  for (const auto& c : cases) {
    TMemoryStream zip(c.Zip);
    TMemoryStream dest;
    std::vector<std::string> problems;
    ASSERT_TRUE(UnzipToStream(zip, c.Entry, dest, &problems)) << c.Entry;
    EXPECT_EQ(dest.DataString(), c.Content) << c.Entry;
    EXPECT_EQ(problems, c.Problem ? std::vector<std::string>{c.Problem} : std::vector<std::string>{})
        << c.Entry;
  }
}

// Damage deep inside a large deflated entry, after much of it was handed
// out, is never read as if it were whole: the read fails, or names the checksum.
TEST(UnzipToStream, DamageDeepInAnEntryIsNeverReadSilently) {
  std::string text;
  // The product wraps at 32 bits and scatters the numbers, so the text packs badly and leaves long
  // deflate data to damage, yet it is the same on every run.
  for (uint32_t i = 0; text.size() < 600000; ++i) text += std::to_string(i * 2654435761u % 100000) + ",";
  const std::string zip = MakeZip({{"a.xml", text}});
  const auto byteAt = [&](size_t APos) { return static_cast<size_t>(static_cast<uint8_t>(zip[APos])); };
  const size_t dataStart = 30 + (byteAt(26) | byteAt(27) << 8) + (byteAt(28) | byteAt(29) << 8);
  // The packed size from offset 18 of the local header. Three of its four bytes are enough below
  // 16 MiB.
  const size_t packed = byteAt(18) | byteAt(19) << 8 | byteAt(20) << 16;
  // Even the last place keeps the 8 changed bytes inside the entry: they end 12 bytes before its
  // data do.
  for (const size_t at : {packed / 3, packed / 2, packed * 3 / 4, packed - 20}) {
    SCOPED_TRACE(at);
    std::string damaged = zip;
    for (size_t i = dataStart + at; i < dataStart + at + 8; ++i)
      damaged[i] = static_cast<char>(damaged[i] ^ 0x55);
    TMemoryStream stream(damaged);
    TMemoryStream dest;
    std::vector<std::string> problems;
    try {
      ASSERT_TRUE(UnzipToStream(stream, "a.xml", dest, &problems));
    } catch (const ERoDadovediradReader& e) {
      // A refusal is a valid outcome, but it has to name the entry.
      EXPECT_NE(std::string(e.what()).find("a.xml"), std::string::npos) << e.what();
      continue;
    }
    // If the text came through unchanged there is nothing to report; if it differs, the checksum
    // problem must be the only one.
    if (dest.DataString() != text) {
      EXPECT_EQ(problems,
                std::vector<std::string>{"The ZIP entry \"a.xml\" does not match its checksum (CRC); "
                                         "what it holds is read."});
    }
  }
}

// A checksum that does not match spoils nothing else: the entry is read with a problem.
TEST(UnzipToStream, WrongChecksumReadsTheEntryWithAProblem) {
  for (const bool deflate : {true, false}) {
    const std::string text(3000, 'q');
    std::string zip = MakeZip({{"a.xml", text, deflate}, {"b.xml", "<b/>"}});
    // The CRC of the first entry, in its local header (offset 14) and central record (offset 16).
    zip[14] = static_cast<char>(zip[14] ^ 0x5A);
    // The directory lists entries in the order they were added, so the first central record
    // belongs to a.xml. Changing both copies in the same way keeps them in agreement, and only the
    // data contradict them.
    zip[zip.find("PK\x01\x02") + 16] ^= 0x5A;
    TMemoryStream stream(zip);
    TMemoryStream dest;
    std::vector<std::string> problems;
    ASSERT_TRUE(UnzipToStream(stream, "a.xml", dest, &problems));
    EXPECT_EQ(dest.DataString(), text);
    EXPECT_EQ(problems, std::vector<std::string>{"The ZIP entry \"a.xml\" does not match its checksum (CRC); "
                                                 "what it holds is read."});
    TMemoryStream other;
    // Emptied so that the check below sees only what the call for b.xml reports.
    problems.clear();
    ASSERT_TRUE(UnzipToStream(stream, "b.xml", other, &problems));
    EXPECT_EQ(other.DataString(), "<b/>");
    EXPECT_TRUE(problems.empty());
  }
}

// Identical rows compress about 400 to 1; such a sheet is a workbook, not a bomb.
TEST(UnzipToStream, RepetitiveSheetOpensWhateverItsRatio) {
  std::string rows;
  while (rows.size() < (size_t{4} << 20)) rows += "<row><c><v>1</v></c></row>";
  const std::string zip = MakeZip({{"xl/worksheets/sheet1.xml", rows}});
  // Makes sure the sample really is that repetitive; without this the test could pass on a
  // harmless ratio.
  ASSERT_GT(rows.size() / zip.size(), 300u);
  TMemoryStream stream(zip);
  TMemoryStream dest;
  std::vector<std::string> problems;
  ASSERT_TRUE(UnzipToStream(stream, "xl/worksheets/sheet1.xml", dest, &problems));
  EXPECT_EQ(dest.DataString(), rows);
  // The first problem is looked up only when the check fails, and then there is one.
  EXPECT_TRUE(problems.empty()) << problems.front();
}

// Each limit is hit with limits small enough for a test, and the message says which.
TEST(StreamUnzipper, EachLimitIsNamedWhenHit) {
  // 2 MiB of zeros deflate to more than 1000 to 1, close to the most that deflate can reach.
  const std::string zeros(size_t{2} << 20, '\0');
  struct Case {
    const char* Name;
    TsZipLimits Limits;
    std::string Zip;
    const char* Message;  // "" when the entry opens
  };
  // Starts from the default limits and replaces the three under test.
  const auto limits = [](int64_t APackage, int64_t AEntry, int64_t ARatioCheck) {
    TsZipLimits result;
    result.MaxPackageSize = APackage;
    result.MaxEntrySize = AEntry;
    result.RatioCheckSize = ARatioCheck;
    return result;
  };
  // 1 GiB, far above any entry here, so that only the limit a case names can be hit.
  const int64_t big = int64_t{1} << 30;
  // In the package case a.xml alone has 6000 bytes and would pass, but both entries make 12000,
  // above 10000. The last case packs the same zeros as the one before, but 2 MiB stay below its
  // check size of 4 MiB, so the ratio does not matter.
  const std::vector<Case> cases = {
      {"package", limits(10000, big, big),
       MakeZip({{"a.xml", std::string(6000, 'a')}, {"b.xml", std::string(6000, 'b')}}),
       "The ZIP package unpacks to more than 10000 bytes in all"},
      {"entry", limits(big, 5000, big), MakeZip({{"a.xml", std::string(6000, 'a')}}),
       "ZIP entry \"a.xml\" unpacks to more than 5000 bytes"},
      {"ratio", limits(big, big, int64_t{1} << 20), MakeZip({{"a.xml", zeros}}),
       "ZIP entry \"a.xml\" unpacks to 1048576 bytes or more and is compressed more than 1000 to 1"},
      {"ratio of a smaller entry", limits(big, big, int64_t{4} << 20), MakeZip({{"a.xml", zeros}}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream zip(c.Zip);
    TMemoryStream dest;
    TStreamUnzipper unzipper(zip);
    // Set before the first UnzipFile, so that the limits hold when the directory's sizes are
    // judged.
    unzipper.Limits = c.Limits;
    if (*c.Message == 0) {
      EXPECT_TRUE(unzipper.UnzipFile("a.xml", dest));
      continue;
    }
    try {
      unzipper.UnzipFile("a.xml", dest);
      ADD_FAILURE() << "no exception";
    } catch (const ERoDadovediradReader& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
    // Sizes the directory declares are refused before anything is unpacked.
    if (std::string_view(c.Name) != "ratio") {
      EXPECT_EQ(dest.Size(), 0);
    }
  }
}

// What the directory declares counts against the limits before anything is unpacked.
TEST(UnzipToStream, DeclaredSizesAboveTheDefaultsAreRefused) {
  std::vector<testing::TZipFixtureEntry> parts;
  for (int i = 0; i < 3; ++i) parts.push_back({"part" + std::to_string(i) + ".xml", "<a/>"});
  std::string package = MakeZip(parts);
  // Two entries of 4294967294 bytes make 8589934588, still 4 below the limit; the third takes the
  // sum over it. The value stops short of 0xFFFFFFFF, which in a ZIP directory means that the size
  // stands in a Zip64 field.
  PatchDeclaredSizes(package, 0xFFFFFFFE);
  ExpectRefused(package, "part0.xml", "The ZIP package unpacks to more than 8589934592 bytes in all");
}

// An entry whose data do not unpack to the size the directory declares is
// refused, deflated or stored, whatever inflates it.
TEST(UnzipToStream, EntryOfAnotherSizeThanDeclaredIsRefused) {
  // 4000 bytes in all, so a declared 100 is too small and a declared 5000 too large.
  const std::string text = std::string(2000, 'x') + std::string(2000, 'y');
  const struct {
    uint32_t Declared;
    bool Deflate;
    const char* Message;
  } cases[] = {{100, true, "holds more data than its header declares"},
               {100, false, "holds more data than its header declares"},
               {5000, true, "is shorter than its header declares"},
               {5000, false, "cannot be read"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Declared << (c.Deflate ? " deflated" : " stored"));
    std::string zip = MakeZip({{"a.xml", text, c.Deflate}});
    PatchDeclaredSizes(zip, c.Declared);
    ExpectRefused(zip, "a.xml", c.Message);
    // Unpacks once more because ExpectRefused keeps its destination to itself, and the size
    // written is checked here.
    TMemoryStream stream(zip);
    TMemoryStream dest;
    EXPECT_THROW(UnzipToStream(stream, "a.xml", dest), ERoDadovediradReader);
    // Neither bound may be passed before the refusal: at most 100 bytes for a declared 100, and at
    // most the real 4000 for a declared 5000.
    EXPECT_LE(dest.Size(), int64_t(std::min<size_t>(c.Declared, text.size())));
  }
}

// An archive stream that fails like a broken disk after some bytes.
class TFailingStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  // Throws on the very first read, whatever is asked for.
  int64_t Read(void*, int64_t) override { throw EReadError("disk gone"); }
};

TEST(UnzipToStream, ErrorsOfTheArchiveStreamPropagate) {
  TFailingStream zip(SamplePackage());
  TMemoryStream dest;
  try {
    UnzipToStream(zip, "xl/workbook.xml", dest);
    ADD_FAILURE() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "disk gone");
  }
}

}  // namespace
}  // namespace celvane
