/*
 * Tests TBufStream, a stream that gathers bytes in a memory buffer and turns to a file on disk
 * only when the buffer no longer suffices. The tests write or read through the stream, then
 * compare its size and position with what lies on disk at that moment, which shows when bytes
 * leave the buffer. The fixture points TMPDIR at a scratch directory before a stream is built and
 * puts the old value back afterwards. One long test replays random operations against a byte
 * vector, and a short last one covers ResetStream.
 */
#include "model/dozStreams.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <typeinfo>

#include "tests/support/ScratchDir.h"

namespace celvane {
namespace {

using celvane::testing::FileContent;

// The letters run through the alphabet, so a byte read from a wrong offset shows up unless it is
// wrong by a multiple of 26. Pattern(100, 3) starts with 'D'.
std::string Pattern(size_t ALength, int ASeed = 0) {
  std::string s(ALength, '\0');
  for (size_t i = 0; i < ALength; ++i) s[i] = static_cast<char>('A' + (i + ASeed) % 26);
  return s;
}

// Leaves the position at the end of the stream, so a write that follows appends.
std::string ReadAll(TStream& AStream) {
  AStream.SetPosition(0);
  std::string s(static_cast<size_t>(AStream.Size()), '\0');
  AStream.ReadBuffer(s.data(), static_cast<int64_t>(s.size()));
  return s;
}

// Temporary files go to a private TMPDIR, so a test can see every file made.
class BufStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("TMPDIR");
    FHadTmpDir = old != nullptr;
    // The text behind getenv's pointer may change once setenv runs, so it is copied first.
    if (old) FOldTmpDir = old;
    setenv("TMPDIR", FDir.Path().c_str(), 1);
  }
  // A variable that was unset is removed again, since setting it to an empty string would be a
  // different state.
  void TearDown() override {
    if (FHadTmpDir)
      setenv("TMPDIR", FOldTmpDir.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  size_t FilesInTmp() const { return FDir.Entries().size(); }

  celvane::testing::ScratchDir FDir;
  bool FHadTmpDir = false;
  std::string FOldTmpDir;
};

TEST_F(BufStreamTest, SmallOutputNeverTouchesTheDisk) {
  {
    TBufStream s;
    const std::string data = Pattern(1000);
    // 1000 bytes fit into the default buffer, so FileName stays empty. The count after the inner
    // scope shows that destroying the stream makes no file either.
    s.WriteBuffer(data.data(), 1000);
    EXPECT_EQ(s.Size(), 1000);
    EXPECT_EQ(s.Seek(0, soEnd), 1000);
    EXPECT_EQ(ReadAll(s), data);
    char more[64];
    EXPECT_EQ(s.Read(more, 64), 0);  // reading at the end needs no file either
    EXPECT_TRUE(s.FileName().empty());
    EXPECT_EQ(FilesInTmp(), 0u);
  }
  EXPECT_EQ(FilesInTmp(), 0u);
}

TEST_F(BufStreamTest, SpillsToAPrivateTempFileThatIsDeleted) {
  std::string fileName;
  {
    TBufStream s(16);
    const std::string data = Pattern(20);
    s.WriteBuffer(data.data(), 10);
    EXPECT_EQ(FilesInTmp(), 0u);
    // The first 10 bytes fit into the 16 byte buffer, but 20 do not, and this second write creates
    // the file. It then holds all 20 bytes while the stream is still open.
    s.WriteBuffer(data.data() + 10, 10);
    EXPECT_EQ(s.Position(), 20);
    EXPECT_EQ(s.Size(), 20);
    fileName = s.FileName();
    ASSERT_FALSE(fileName.empty());
    EXPECT_EQ(std::filesystem::path(fileName).parent_path(), std::filesystem::path(FDir.Path()));
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(std::filesystem::path(fileName).filename().string().rfind("celvane-", 0), 0u);
    EXPECT_EQ(FileContent(fileName), data);
    struct stat st;
    ASSERT_EQ(stat(fileName.c_str(), &st), 0);
    // The mask removes the file type bits and leaves the permissions: read and write for the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadAll(s), data);
  }
  EXPECT_FALSE(std::filesystem::exists(fileName));
  EXPECT_EQ(FilesInTmp(), 0u);
}

TEST_F(BufStreamTest, WriteLargerThanBufferGoesToTheFileInOnePiece) {
  TBufStream s(16);
  s.WriteString("abc");
  const std::string big = Pattern(100);
  // The three buffered bytes have to reach the file before the big block, or the order of the data
  // would be lost.
  EXPECT_EQ(s.Write(big.data(), 100), 100);
  EXPECT_EQ(FileContent(s.FileName()), "abc" + big);
  s.WriteString("xyz");  // small writes collect in the buffer again
  EXPECT_EQ(FileContent(s.FileName()), "abc" + big);
  EXPECT_EQ(s.Size(), 106);
  EXPECT_EQ(ReadAll(s), "abc" + big + "xyz");
}

// The distance from the end counts by its size alone: 5 and -5 both give 40 - 5 = 35. The 16 byte
// buffer tests this with a file, the default size with memory only.
TEST_F(BufStreamTest, SeekFromEndCountsBack) {
  for (uint32_t bufSize : {16u, TBufStream::kUseDefaultBufSize}) {
    TBufStream s(bufSize);
    const std::string data = Pattern(40);
    s.WriteBuffer(data.data(), 40);
    EXPECT_EQ(s.Seek(0, soEnd), 40);
    EXPECT_EQ(s.Seek(5, soEnd), 35);
    EXPECT_EQ(s.Seek(-5, soEnd), 35);  // the sign used with the other streams
    EXPECT_EQ(s.ReadByte(), static_cast<uint8_t>(data[35]));
    // A target before the start returns -1 and leaves the position at 36, where ReadByte had moved
    // it from 35.
    EXPECT_EQ(s.Seek(-1, soBeginning), -1);
    EXPECT_EQ(s.Position(), 36);
  }
}

TEST_F(BufStreamTest, SetSizeZeroEmptiesStreamAndFileOtherSizesRaise) {
  TBufStream s(16);
  const std::string data = Pattern(30);
  s.WriteBuffer(data.data(), 30);
  const std::string fileName = s.FileName();
  s.SetSize(0);
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
  // The file is emptied but not removed, as file_size would throw for a missing file.
  EXPECT_EQ(std::filesystem::file_size(fileName), 0u);
  s.WriteString("new");
  EXPECT_EQ(ReadAll(s), "new");

  try {
    s.SetSize(10);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    // The catch also accepts derived classes, so typeid checks that the exception is exactly
    // Exception.
    EXPECT_EQ(typeid(e), typeid(Exception));
    EXPECT_STREQ(e.what(), "Setting the TBufStream.Size is not allowed.");
  }
  EXPECT_EQ(ReadAll(s), "new");
}

TEST_F(BufStreamTest, SizeCountsBufferedBytesPastTheFileEnd) {
  TBufStream s(16);
  const std::string data = Pattern(20);
  s.WriteBuffer(data.data(), 20);  // straight to the file
  s.SetPosition(15);
  s.WriteString("0123456789");  // buffered, reaching 5 bytes past the file
  // Moving back inside the buffered part shows that Size follows the furthest byte written, 15 +
  // 10 = 25, and neither the position nor the 20 bytes on disk.
  s.SetPosition(16);
  EXPECT_EQ(s.Size(), 25);
  EXPECT_EQ(s.Seek(0, soEnd), 25);
  EXPECT_EQ(ReadAll(s), data.substr(0, 15) + "0123456789");
}

TEST_F(BufStreamTest, CreateFileKeepsItsFileWithBufferFlushed) {
  const std::string name = FDir.File("out.bin");
  {
    auto s = TBufStream::CreateFile(name, fmCreate);
    EXPECT_TRUE(s->KeepFile());
    s->WriteString("kept bytes");
    // The file does not exist until the stream is destroyed, which writes out the buffer.
    EXPECT_FALSE(std::filesystem::exists(name));
  }
  EXPECT_EQ(FileContent(name), "kept bytes");

  const std::string empty = FDir.File("empty.bin");
  // Destroying a stream nobody wrote to still leaves an empty file behind in this mode.
  TBufStream::CreateFile(empty, fmCreate).reset();
  EXPECT_TRUE(std::filesystem::exists(empty));
  EXPECT_EQ(std::filesystem::file_size(empty), 0u);
}

TEST_F(BufStreamTest, TemporaryStreamNeverDeletesAFileItDidNotOpen) {
  const std::string name = FDir.File("someone-elses.bin");
  std::ofstream(name, std::ios::binary) << "precious";
  // Without any write the stream never opens the named file, so its destruction must not delete
  // it.
  TBufStream::CreateTemp(name).reset();
  EXPECT_EQ(FileContent(name), "precious");

  const std::string scratch = FDir.File("scratch.bin");
  {
    auto s = TBufStream::CreateTemp(scratch, false, 16);
    const std::string data = Pattern(32);
    s->WriteBuffer(data.data(), 32);
    EXPECT_EQ(FileContent(scratch), data);
  }
  EXPECT_FALSE(std::filesystem::exists(scratch));
}

TEST_F(BufStreamTest, ReadModeReadsThroughTheBufferAndLeavesTheFile) {
  const std::string name = FDir.File("in.bin");
  const std::string data = Pattern(100, 3);
  std::ofstream(name, std::ios::binary) << data;
  {
    auto s = TBufStream::CreateFile(name, fmOpenRead | fmShareDenyWrite, 16);
    EXPECT_FALSE(s->KeepFile());
    EXPECT_EQ(s->Size(), 100);
    std::string got;
    // 7 does not divide 16, so some reads cross the end of the buffer. The last data read returns
    // 2 bytes, as 100 = 14 * 7 + 2, and the next one returns 0.
    char chunk[7];
    for (;;) {
      const int64_t n = s->Read(chunk, sizeof chunk);
      if (n == 0) break;
      got.append(chunk, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, data);
    EXPECT_EQ(s->Seek(50, soBeginning), 50);
    std::string mid(40, '\0');
    s->ReadBuffer(mid.data(), 40);  // larger than the buffer
    EXPECT_EQ(mid, data.substr(50, 40));
    EXPECT_EQ(s->Position(), 90);
    EXPECT_EQ(s->Seek(-3, soCurrent), 87);
    EXPECT_EQ(s->ReadByte(), static_cast<uint8_t>(data[87]));
    EXPECT_EQ(s->Seek(10, soEnd), 90);
    EXPECT_EQ(s->ReadByte(), static_cast<uint8_t>(data[90]));
  }
  EXPECT_EQ(FileContent(name), data);

  // Opening is put off until the file is needed, so a missing file raises at Size and not at
  // creation.
  auto missing = TBufStream::CreateFile(FDir.File("missing.bin"), fmOpenRead);
  EXPECT_THROW(missing->Size(), EFOpenError);
}

// Random writes, seeks and reads against a plain byte-vector model.
TEST_F(BufStreamTest, MatchesAByteVectorUnderMixedOperations) {
  for (uint32_t bufSize : {0u, 1u, 16u, 100u}) {
    TBufStream s(bufSize);
    std::vector<uint8_t> model;
    size_t pos = 0;
    // A fixed seed per buffer size makes a failing step repeatable.
    std::mt19937 rng(bufSize + 1);
    for (int step = 0; step < 3000; ++step) {
      const int op = static_cast<int>(rng() % 10);
      if (op < 5) {
        std::vector<uint8_t> bytes(rng() % 40);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        // After a seek past the end, resize fills the gap with zeros, which the stream has to
        // match. Even a write of no bytes extends the model up to the position.
        if (pos + bytes.size() > model.size()) model.resize(pos + bytes.size());
        std::copy(bytes.begin(), bytes.end(), model.begin() + static_cast<ptrdiff_t>(pos));
        pos += bytes.size();
      } else if (op < 8) {
        // Targets reach up to 19 bytes past the end of the model.
        const size_t target = rng() % (model.size() + 20);
        ASSERT_EQ(s.Seek(static_cast<int64_t>(target), soBeginning), static_cast<int64_t>(target));
        pos = target;
      } else {
        std::vector<uint8_t> got(rng() % 50);
        const int64_t n = s.Read(got.data(), static_cast<int64_t>(got.size()));
        const size_t expected = pos >= model.size() ? 0 : std::min(got.size(), model.size() - pos);
        ASSERT_EQ(n, static_cast<int64_t>(expected)) << "step " << step;
        ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, model.begin() + static_cast<ptrdiff_t>(pos)));
        pos += expected;
      }
      ASSERT_EQ(s.Position(), static_cast<int64_t>(pos)) << "step " << step;
      // A position past the end counts towards Size until the stream moves back, even if nothing
      // was written there.
      ASSERT_EQ(s.Size(), static_cast<int64_t>(std::max(model.size(), pos))) << "step " << step;
    }
    const std::string all = ReadAll(s);
    EXPECT_EQ(all, std::string(model.begin(), model.end())) << "buffer " << bufSize;
  }
}

TEST(ResetStream, RewindsAnExistingStream) {
  TMemoryStream s("abc");
  // Moving to the end first makes the rewind visible.
  s.Seek(0, soEnd);
  ResetStream(&s);
  EXPECT_EQ(s.Position(), 0);
  ResetStream(nullptr);
}

}  // namespace
}  // namespace celvane
