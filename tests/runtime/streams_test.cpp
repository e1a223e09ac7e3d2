/*
 * Checks the memory and file streams through the calls they share: positions, sizes, typed values,
 * copying and saving. The memory tests need nothing outside the process, while the file tests
 * share a fixture whose directory holds the files they write. Written files are compared as raw
 * content as well as through a stream, so a fault in reading can't hide one in writing. Each test
 * builds its own streams, and the last one changes a variable of the process environment and has
 * to put it back.
 */
#include "runtime/Streams.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/ScratchDir.h"

namespace celvane {
namespace {

using celvane::testing::FileContent;

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller opens it.
void PutFile(const std::string& AName, const std::string& AContent) {
  std::ofstream(AName, std::ios::binary) << AContent;
}

TEST(MemoryStream, ReadWriteSeekTrackPosition) {
  TMemoryStream s;
  s.WriteString("hello world");
  EXPECT_EQ(s.Position(), 11);
  EXPECT_EQ(s.Size(), 11);
  // 11 - 5 = 6 is where "world" starts. Read may return less than asked: 5 of 16 here, then 0 at
  // the end, without raising.
  EXPECT_EQ(s.Seek(-5, soEnd), 6);
  char buf[16] = {};
  EXPECT_EQ(s.Read(buf, 16), 5);
  EXPECT_EQ(std::string(buf, 5), "world");
  EXPECT_EQ(s.Read(buf, 16), 0);
  // 11 - 6 = 5 is the place of the space. The write replaces that byte in place and leaves the
  // position at 6, which the failed seek below must keep.
  EXPECT_EQ(s.Seek(-6, soCurrent), 5);
  s.WriteString("_");
  EXPECT_EQ(s.DataString(), "hello_world");
  // A target before the start fails and leaves the position.
  EXPECT_EQ(s.Seek(-1, soBeginning), -1);
  EXPECT_EQ(s.Position(), 6);
}

TEST(MemoryStream, WriteBeyondEndFillsGapWithZeros) {
  TMemoryStream s("ab");
  // The position may lie past the size of 2. The write at 5 then makes the size 6, with bytes 2 to
  // 4 as the gap.
  s.SetPosition(5);
  s.WriteString("z");
  EXPECT_EQ(s.DataString(), std::string("ab\0\0\0z", 6));
}

TEST(MemoryStream, SetSizeCutsAndClampsPosition) {
  TMemoryStream s("abcdef");
  s.SetPosition(6);
  // The position was 6 and would lie past the new end, so it is pulled back to 3.
  s.SetSize(3);
  EXPECT_EQ(s.Position(), 3);
  EXPECT_EQ(s.DataString(), "abc");
  // Growing again must give zeros, not the old "de" that may still be in the buffer.
  s.SetSize(5);
  EXPECT_EQ(s.DataString(), std::string("abc\0\0", 5));
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

TEST(MemoryStream, TypedValuesAreLittleEndian) {
  TMemoryStream s;
  // The bytes of the four values are numbered by their expected place, so 1 + 2 + 4 + 8 = 15 bytes
  // come out as 01 to 0F only if each value is written low byte first.
  s.WriteByte(0x01);
  s.WriteWord(0x0302);
  s.WriteDWord(0x07060504);
  s.WriteQWord(0x0F0E0D0C0B0A0908ull);
  EXPECT_EQ(s.DataString(), std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 15));
  s.SetPosition(0);
  EXPECT_EQ(s.ReadByte(), 0x01);
  EXPECT_EQ(s.ReadWord(), 0x0302);
  EXPECT_EQ(s.ReadDWord(), 0x07060504u);
  EXPECT_EQ(s.ReadQWord(), 0x0F0E0D0C0B0A0908ull);
  // All 15 bytes are used up, and a typed read has no short count to return, so it raises.
  EXPECT_THROW(s.ReadByte(), EReadError);
}

TEST(MemoryStream, ReadBufferPastEndRaises) {
  TMemoryStream s("abc");
  char buf[4];
  try {
    // Unlike Read, which would return 3 here, ReadBuffer takes the full count or raises.
    s.ReadBuffer(buf, 4);
    FAIL() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
}

// Growth by a fixed step instead of geometric growth would make this take minutes.
TEST(MemoryStream, ManySmallWritesKeepAllBytes) {
  TMemoryStream s;
  constexpr int kCount = 1 << 20;
  for (int i = 0; i < kCount; ++i) s.WriteByte(static_cast<uint8_t>(i * 7));
  ASSERT_EQ(s.Size(), kCount);
  // The size assertion above must stop the test on failure, as this loop reads the memory
  // directly. The cast keeps the low eight bits: 4095 * 7 = 28665 gives 249, and 4096 * 7 = 28672
  // gives 0.
  for (int i : {0, 1, 4095, 4096, kCount - 1}) EXPECT_EQ(s.Memory()[i], static_cast<uint8_t>(i * 7)) << i;
}

TEST(StreamCopy, CountZeroCopiesWholeSourceElseFromItsPosition) {
  TMemoryStream source("0123456789");
  source.SetPosition(7);
  TMemoryStream all;
  // With count 0 the source position of 7 is ignored, otherwise only "789" would arrive.
  EXPECT_EQ(all.CopyFrom(source, 0), 10);
  EXPECT_EQ(all.DataString(), "0123456789");

  source.SetPosition(2);
  TMemoryStream part;
  EXPECT_EQ(part.CopyFrom(source, 3), 3);
  EXPECT_EQ(part.DataString(), "234");
  EXPECT_EQ(source.Position(), 5);
  // The source stands at 5 with 5 bytes left, so asking for 6 raises instead of copying less.
  EXPECT_THROW(part.CopyFrom(source, 6), EReadError);
}

TEST(StreamCopy, ReadStreamRestStartsAtPosition) {
  std::string big(200000, 'x');
  // The marker lies 50000 bytes after the start position of 100000, so a rest taken from a wrong
  // offset would show it elsewhere.
  big[150000] = 'y';
  TMemoryStream s(big);
  s.SetPosition(100000);
  const std::string rest = ReadStreamRest(s);
  EXPECT_EQ(rest.size(), 100000u);
  EXPECT_EQ(rest[50000], 'y');
}

// googletest builds a new fixture object for each test and destroys it after the body, so streams
// local to a test are closed before FDir goes away.
class FileStreamTest : public ::testing::Test {
 protected:
  celvane::testing::ScratchDir FDir;
};

TEST_F(FileStreamTest, CreateWriteReopenRead) {
  const std::string name = FDir.File("a.bin");
  {
    TFileStream f(name, fmCreate);
    f.WriteString("abcdef");
    EXPECT_EQ(f.Size(), 6);
    EXPECT_EQ(f.Seek(2, soBeginning), 2);
    // Overwrites "cd" only: a write inside the file neither cuts nor moves the "ef" behind it.
    f.WriteString("XY");
    EXPECT_EQ(f.Position(), 4);
  }
  EXPECT_EQ(FileContent(name), "abXYef");
  TFileStream f(name, fmOpenRead | fmShareDenyWrite);
  EXPECT_EQ(f.Size(), 6);
  EXPECT_EQ(f.Seek(-2, soEnd), 4);
  char buf[8];
  EXPECT_EQ(f.Read(buf, 8), 2);
  EXPECT_EQ(std::string(buf, 2), "ef");
  EXPECT_EQ(f.Read(buf, 8), 0);
  EXPECT_THROW(f.WriteString("no"), EWriteError);
}

TEST_F(FileStreamTest, CreateReplacesAndSetSizeTruncates) {
  const std::string name = FDir.File("b.bin");
  PutFile(name, "old content");
  {
    TFileStream f(name, fmCreate);
    EXPECT_EQ(f.Size(), 0);
    f.WriteString("0123456789");
    // The position was 10 after the write and follows the cut down to 4, as in a memory stream.
    f.SetSize(4);
    EXPECT_EQ(f.Size(), 4);
    EXPECT_EQ(f.Position(), 4);
  }
  EXPECT_EQ(FileContent(name), "0123");
  {
    TFileStream f(name, fmOpenReadWrite);
    // Opening for reading and writing keeps the content, so the seek is what makes the next write
    // append.
    f.Seek(0, soEnd);
    f.WriteString("!");
  }
  EXPECT_EQ(FileContent(name), "0123!");
}

TEST_F(FileStreamTest, OpenFailuresNameTheFile) {
  const std::string missing = FDir.File("missing.bin");
  const std::string noDir = FDir.File("no/such.bin");
  const struct {
    std::string name;
    uint16_t mode;
    std::string message;
  } cases[] = {
      {missing, fmOpenRead, "Unable to open file \"" + missing + "\""},
      {missing, fmOpenReadWrite, "Unable to open file \"" + missing + "\""},
      {noDir, fmCreate, "Unable to create file \"" + noDir + "\""},
  };
  for (const auto& c : cases) {
    try {
      TFileStream f(c.name, c.mode);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "opened " << c.name;
    } catch (const EFOpenError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // A failed open for reading and writing must not leave a new file behind.
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(FileStreamTest, MemoryStreamFileRoundTrip) {
  const std::string name = FDir.File("c.bin");
  std::string content(70000, '\0');
  // A period of 251 doesn't divide a power of two, so a block of such a size that was repeated or
  // misplaced would change the content.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 251);
  TMemoryStream out(content);
  out.SetPosition(123);  // saving writes everything whatever the position
  out.SaveToFile(name);
  EXPECT_EQ(FileContent(name), content);
  TMemoryStream in;
  in.LoadFromFile(name);
  EXPECT_EQ(in.DataString(), content);
  EXPECT_EQ(in.Position(), 0);
}

TEST_F(FileStreamTest, TempFilesArePrivateAndDistinct) {
  auto a = CreateTempFileStream(FDir.Path(), "pre-");
  auto b = CreateTempFileStream(FDir.Path(), "pre-");
  EXPECT_NE(a->FileName(), b->FileName());
  const std::string base = std::filesystem::path(a->FileName()).filename().string();
  // The prefix of 4 characters is followed by 6 that make the name distinct.
  EXPECT_EQ(base.size(), 10u);
  EXPECT_EQ(base.substr(0, 4), "pre-");
  struct stat st;
  ASSERT_EQ(stat(a->FileName().c_str(), &st), 0);
  // The mask drops the file type bits; what is left must grant reading and writing to the owner
  // alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  a->WriteString("abc");
  // ReadStreamRest starts at the position, which is at the end after the write.
  a->SetPosition(0);
  EXPECT_EQ(ReadStreamRest(*a), "abc");
  EXPECT_THROW(CreateTempFileStream(FDir.File("none"), "x"), EFOpenError);
}

TEST(TempDir, FollowsTMPDIR) {
  const char* old = getenv("TMPDIR");
  // The text is copied because setenv may invalidate the pointer from getenv. Later on, old is
  // only tested for null, to tell a variable to restore from one to remove.
  const std::string saved = old ? old : "";
  setenv("TMPDIR", "/some/where", 1);
  EXPECT_EQ(GetTempDir(), "/some/where");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(GetTempDir(), "/tmp");
  if (old)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

}  // namespace
}  // namespace celvane
