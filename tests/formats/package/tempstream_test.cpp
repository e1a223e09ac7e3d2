/*
 * Checks which kind of stream CreateTempStream picks from the workbook's options, and when a file
 * appears on disk and goes away. Each test runs with TMPDIR set to an empty scratch folder, so
 * listing that folder shows exactly the files the streams made.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "formats/package/dozXMLCommon.h"
#include "model/dozStreams.h"
#include "tests/support/ScratchDir.h"

namespace celvane {
namespace {

// Points the temporary directory at a private folder for one test.
class TempStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("TMPDIR");
    // Kept apart from the text because a variable that was unset has to be unset again, not set to
    // an empty value.
    FHadOld = old != nullptr;
    // Copied, since setenv may invalidate the pointer that getenv returned.
    if (old) FOld = old;
    setenv("TMPDIR", FDir.Path().c_str(), 1);
  }
  void TearDown() override {
    if (FHadOld)
      setenv("TMPDIR", FOld.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

  testing::ScratchDir FDir;
  std::string FOld;
  bool FHadOld = false;
};

// Hands back the same workbook, so the options can be set inside the call that creates the stream.
// They stay set for later calls with that workbook.
TsBasicWorkbook& WorkbookWith(TsBasicWorkbook& AWorkbook, TsWorkbookOptions AOptions) {
  AWorkbook.SetOptions(AOptions);
  return AWorkbook;
}

TEST_F(TempStreamTest, FileStreamWinsAndIsRemovedWhenDestroyed) {
  TsBasicWorkbook book;
  TTempStream stream = CreateTempStream(WorkbookWith(book, {boFileStream, boBufStream}), "qcSheet1");
  auto* file = dynamic_cast<TFileStream*>(stream.get());
  ASSERT_NE(file, nullptr);
  const std::vector<std::string> entries = FDir.Entries();
  ASSERT_EQ(entries.size(), 1u);
  // rfind from position 0 finds the text only at the start, so this checks the prefix.
  EXPECT_EQ(entries[0].rfind("qcSheet1", 0), 0u) << entries[0];
  struct stat info;
  ASSERT_EQ(stat(file->FileName().c_str(), &info), 0);
  // The mask leaves the permission bits: the owner may read and write, nobody else may do
  // anything.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  stream->WriteString("<sheet/>");
  stream->SetPosition(0);
  EXPECT_EQ(ReadStreamRest(*stream), "<sheet/>");
  stream.reset();
  EXPECT_TRUE(FDir.Entries().empty());
}

TEST_F(TempStreamTest, StreamsAliveTogetherNeverShareAFile) {
  TsBasicWorkbook book;
  TTempStream a = CreateTempStream(WorkbookWith(book, {boFileStream}), "");
  TTempStream b = CreateTempStream(book, "");
  a->WriteString("a");
  b->WriteString("b");
  EXPECT_EQ(FDir.Entries().size(), 2u);
  // An empty prefix is replaced by "TMP".
  for (const std::string& name : FDir.Entries()) EXPECT_EQ(name.rfind("TMP", 0), 0u) << name;
  a->SetPosition(0);
  EXPECT_EQ(ReadStreamRest(*a), "a");
  // Both ways of ending a stream, DestroyTempStream on the released pointer and the smart
  // pointer's own, must remove the file.
  DestroyTempStream(a.release());
  b.reset();
  EXPECT_TRUE(FDir.Entries().empty());
}

TEST_F(TempStreamTest, BufferedStreamSpillsOnlyWhenItOutgrowsItsBuffer) {
  TsBasicWorkbook book;
  TTempStream stream = CreateTempStream(WorkbookWith(book, {boBufStream}), "qcStrings");
  auto* buffered = dynamic_cast<TBufStream*>(stream.get());
  ASSERT_NE(buffered, nullptr);
  EXPECT_FALSE(buffered->KeepFile());
  EXPECT_EQ(buffered->BufSize(), 1048576);
  stream->WriteString(std::string(1000, 'x'));
  EXPECT_TRUE(FDir.Entries().empty());
  // The first 1000 bytes fit the buffer of 1048576. These bring the total to 1049576, which does
  // not, so the file appears now.
  stream->WriteString(std::string(1048576, 'y'));
  EXPECT_EQ(FDir.Entries().size(), 1u);
  EXPECT_EQ(stream->Size(), 1049576);
  stream.reset();
  EXPECT_TRUE(FDir.Entries().empty());
}

TEST_F(TempStreamTest, DefaultIsAMemoryStream) {
  TsBasicWorkbook book;
  TTempStream stream = CreateTempStream(WorkbookWith(book, {boAutoCalc}), "qcTypes");
  EXPECT_NE(dynamic_cast<TMemoryStream*>(stream.get()), nullptr);
  // More than the buffer of a buffered stream would hold, yet a memory stream never turns to a
  // file.
  stream->WriteString(std::string(2000000, 'z'));
  EXPECT_TRUE(FDir.Entries().empty());
}

}  // namespace
}  // namespace celvane
