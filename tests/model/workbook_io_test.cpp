/*
 * Checks reading and writing of whole workbooks: explicit formats, detection by content and
 * extension, and saves that replace a file without losing the old one. Small text formats are
 * registered under ids such as sfCSV, and readers log each attempt in a shared list, so a test can
 * check which formats were tried and in what order. Local readers and a writer that fail halfway
 * show what state is left behind. The save tests work on real files in a scratch folder and
 * inspect contents, modes, links, locks and leftover entries. A test has to register its formats
 * before it reads or saves through them.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>

#include "model/dozReaderWriter.h"
#include "model/dozSaveFile.h"
#include "tests/model/line_format.h"
#include "tests/support/ScratchDir.h"

namespace celvane {
namespace {

using testing::RaisedMessage;
using testing::ReadAttempts;
using testing::RegisterLineFormat;
using testing::ScratchDir;
using testing::TagA;
using testing::TagB;
using testing::TLineReader;
using testing::TLineWriter;

// A reader that stores a cell and then fails, as a broken file would make it.
template <typename TError>
class TFailingReader : public TLineReader<TagA> {
 public:
  using TLineReader<TagA>::TLineReader;
  // Refusing the content check keeps this reader from being chosen by content, so detection
  // reaches it only by extension or when it falls back to trying formats.
  static bool CheckFileFormat(TStream&) { return false; }
  // The sheet is added before the throw so that tests can tell whether a failed read leaves
  // partial data in the book.
  void ReadFromStrings(TStringList&, TsStreamParams) override {
    ReadAttempts().push_back(Message());
    FWorkbook->AddWorksheet("Partial")->WriteNumber(0, 0, 1);
    throw TError(Message());
  }
  // The same text serves as the entry in the attempt log and as the error message, so a test can
  // match both to this reader.
  static std::string Message() {
    return std::is_same_v<TError, ERoDadovediradPasswordError> ? "pw" : "broken";
  }
};

// A writer that gets halfway and fails.
class TFailingWriter : public TLineWriter<TagA> {
 public:
  using TLineWriter<TagA>::TLineWriter;
  // Output is produced before the failure, so a save that wrote straight into the target would
  // already have damaged it.
  void WriteToStream(TStream& AStream, TsStreamParams) override {
    AStream.WriteString("half");
    throw ERoDadovediradWriter("disk full");
  }
};

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a test reads it. Binary mode keeps the line ends as given.
void WriteFile(const std::string& AName, const std::string& AContent) {
  std::ofstream(AName, std::ios::binary) << AContent;
}

class WorkbookIO : public ::testing::Test {
 protected:
  // The attempt log is shared between tests, so entries of an earlier one would break the exact
  // comparisons.
  void SetUp() override { ReadAttempts().clear(); }
  // Tests put different readers under the same id, and one expects to find no reader at all, so
  // registrations must not carry over from test to test.
  TsFormatRegistryScope FScope;
  ScratchDir FDir;
};

TEST_F(WorkbookIO, RoundTripsThroughAFileAndSetsNameAndFormat) {
  // The id to use is the one returned by the registration, not sfUser itself, which the ByFormat
  // methods reject.
  const TsSpreadFormatID id = RegisterLineFormat<TagA>(sfUser, "Lines", {".lna"});
  TsWorkbook book;
  TsWorksheet* sheet = book.AddWorksheet("Data");
  sheet->WriteNumber(0, 0, 2.5);
  sheet->WriteText(1, 2, "text");
  sheet->WriteCommentAt(1, 2, "remark");
  const std::string file = FDir.File("book.lna");
  book.WriteToFile(file, id);
  EXPECT_EQ(book.FileName(), file);
  EXPECT_EQ(book.FileFormatID(), id);
  EXPECT_EQ(book.IOState(), iosIdle);

  TsWorkbook back;
  int opened = 0;
  back.OnOpenWorkbook = [&](TsWorkbook*) { ++opened; };
  back.ReadFromFile(file, id);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(back.FileName(), file);
  EXPECT_EQ(back.FileFormatID(), id);
  ASSERT_EQ(back.GetWorksheetCount(), 1);
  TsWorksheet* read = back.GetFirstWorksheet();
  EXPECT_EQ(read->Name(), "Data");
  EXPECT_EQ(read->ReadAsNumberAt(0, 0), 2.5);
  EXPECT_EQ(read->ReadAsTextAt(1, 2), "text");
  EXPECT_EQ(read->ReadComment(read->FindCell(1, 2)), "remark");
  // The text and its comment share cell (1, 2), so with the number at (0, 0) there are two cells,
  // not three.
  EXPECT_EQ(read->GetCellCount(), 2u);
}

TEST_F(WorkbookIO, ReadErrorsNameTheProblem) {
  RegisterLineFormat<TagA>(sfCSV, "Lines", {".lna"});
  TsWorkbook book;
  const std::string missing = FDir.File("missing.lna");
  EXPECT_EQ(RaisedMessage([&] { book.ReadFromFile(missing, sfCSV); }), "File \"" + missing + "\" not found.");
  EXPECT_EQ(RaisedMessage([&] { book.ReadFromFileAutoDetect(missing); }),
            "File \"" + missing + "\" not found.");
  WriteFile(FDir.File("a.lna"), "LINES-A\n");
  EXPECT_EQ(RaisedMessage([&] { book.ReadFromFile(FDir.File("a.lna"), sfOOXML); }),
            "Tried to read a spreadsheet using an unsupported format");
  TMemoryStream stream("x");
  EXPECT_EQ(RaisedMessage([&] { book.ReadFromStreamByFormat(stream, sfUser); }),
            "[TsWorkbook.ReadFromFile] Don't call this method for user-provided file formats.");
  EXPECT_EQ(RaisedMessage([&] { book.WriteToStreamByFormat(stream, sfUser); }),
            "[TsWorkbook.WriteToFile] Don't call this method for user-provided file formats.");
  // Virtual mode passes cells through event handlers, so both directions must refuse to start
  // without one. sfCSV is registered here, which lets the calls get as far as that check.
  book.SetOptions(TsWorkbookOptions{boVirtualMode});
  EXPECT_EQ(RaisedMessage([&] { book.ReadFromStream(stream, sfCSV); }),
            "[TsWorkbook.PrepareBeforeReading] Event handler \"OnReadCellData\" required for virtual mode.");
  EXPECT_EQ(
      RaisedMessage([&] { book.WriteToStream(stream, sfCSV); }),
      "[TsWorkbook.PrepareBeforeWriting] At least one sheet must have an event handler \"OnWriteCellData\" "
      "for virtual mode.");
  EXPECT_EQ(book.IOState(), iosIdle);
}

TEST_F(WorkbookIO, StreamReadStartsAtTheBeginningAndRestoresTheState) {
  RegisterLineFormat<TagA>(sfCSV, "Lines", {".lna"});
  TsWorkbook book;
  // A format other than the one read is set first, so that a successful read visibly changes it
  // and a failed one visibly does not.
  book.SetFileFormatID(sfExcel8);
  // The lock is held by the caller: the read has to bring the count back to 1, not to 0, whether
  // it succeeds or throws.
  book.DisableNotifications();
  int opened = 0;
  book.OnOpenWorkbook = [&](TsWorkbook* ABook) {
    // The state is already back to idle when the handler runs, not just after the read has
    // returned.
    EXPECT_EQ(ABook->IOState(), iosIdle);
    ++opened;
  };

  TMemoryStream good("LINES-A\nsheet\tS\nn\t0\t0\t4\n");
  // With the position at the end, a read that did not rewind would find no data.
  good.Seek(0, soEnd);
  book.ReadFromStream(good, sfCSV);
  EXPECT_EQ(book.GetFirstWorksheet()->ReadAsNumberAt(0, 0), 4);
  EXPECT_EQ(book.FileFormatID(), sfCSV);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(book.IOState(), iosIdle);
  EXPECT_EQ(book.NotificationLock(), 1);

  book.SetFileFormatID(sfExcel8);
  // The "x" stands where the row number belongs. Lines are counted from 0 in the message: the
  // header is 0, the sheet is 1 and the bad cell is 2.
  TMemoryStream bad("LINES-A\nsheet\tS\nn\tx\t0\t4\n");
  EXPECT_EQ(RaisedMessage([&] { book.ReadFromStream(bad, sfCSV); }), "Malformed line 2");
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(book.FileFormatID(), sfExcel8);
  EXPECT_EQ(book.IOState(), iosIdle);
  EXPECT_EQ(book.NotificationLock(), 1);
}

TEST_F(WorkbookIO, DetectionPrefersContentThenTheExtensionsOwnFormat) {
  // Both formats claim ".txt", but it comes first only in A's list; B's own default is ".lnb". The
  // fallback order in the last case below depends on this.
  RegisterLineFormat<TagA>(sfCSV, "A", {".txt"});
  RegisterLineFormat<TagB>(sfHTML, "B", {".lnb", ".txt"});
  struct Case {
    const char* Name;
    const char* Content;
    std::vector<std::string> Attempts;
    TsSpreadFormatID Format;
  };
  const Case cases[] = {
      {"x.lnb", "LINES-A\n", {"LINES-A"}, sfCSV},          // content wins over the extension
      {"x.txt", "LINES-B\n", {"LINES-B"}, sfHTML},         // only B accepts the content
      {"x.lnb", "neither\n", {"LINES-B"}, -1},             // the extension's formats, default first
      {"x.txt", "neither\n", {"LINES-A", "LINES-B"}, -1},  // ".txt" is the default of A only
  };
  for (const Case& c : cases) {
    ReadAttempts().clear();
    const std::string file = FDir.File(c.Name);
    WriteFile(file, c.Content);
    TsWorkbook book;
    // A format of -1 in the table marks a case that must fail. Passed to ReadFromFile as the id,
    // as in the next line, -1 asks for detection.
    if (c.Format >= 0) {
      book.ReadFromFile(file, -1);
      EXPECT_EQ(book.FileFormatID(), c.Format) << c.Name << " " << c.Content;
    } else {
      EXPECT_THROW(book.ReadFromFileAutoDetect(file), ERoDadovediradReader);
    }
    EXPECT_EQ(ReadAttempts(), c.Attempts) << c.Name << " " << c.Content;
  }
}

TEST_F(WorkbookIO, DetectionFailureTriesEveryFormatAndKeepsNoPartialData) {
  RegisterSpreadFormat(sfCSV, SpreadReaderClass<TFailingReader<ERoDadovediradReader>>(), {}, "F", "f",
                       {".f"});
  RegisterLineFormat<TagA>(sfExcel8, "A", {".lna"});
  const std::string file = FDir.File("x.abc");
  WriteFile(file, "nothing known\n");
  TsWorkbook book;
  // This sheet is there to show that a failed detection leaves an empty book: neither the old
  // sheet nor the reader's "Partial" one remains.
  book.AddWorksheet("Old");
  EXPECT_EQ(RaisedMessage([&] { book.ReadFromFileAutoDetect(file); }),
            "\"" + file + "\" is not a valid spreadsheet file");
  // The unknown extension makes detection try both formats. The sfExcel8 reader runs first
  // although sfCSV was registered before it, so the order is not that of registration.
  EXPECT_EQ(ReadAttempts(), (std::vector<std::string>{"LINES-A", "broken"}));
  EXPECT_EQ(book.GetWorksheetCount(), 0);
  EXPECT_EQ(book.IOState(), iosIdle);
  EXPECT_EQ(book.NotificationLock(), 0);
}

TEST_F(WorkbookIO, DetectionReportsTheFailureOfTheExtensionsFormat) {
  RegisterSpreadFormat(sfCSV, SpreadReaderClass<TFailingReader<ERoDadovediradReader>>(), {}, "F", "f",
                       {".f"});
  RegisterLineFormat<TagA>(sfExcel8, "A", {".lna"});
  const std::string file = FDir.File("x.f");
  WriteFile(file, "LINES-B\n");
  TsWorkbook book;
  // The extension points to the failing reader, so its own message reaches the caller instead of
  // the general "not a valid spreadsheet file" of the test above.
  EXPECT_EQ(RaisedMessage([&] { book.ReadFromFileAutoDetect(file); }), "broken");
  EXPECT_EQ(book.GetWorksheetCount(), 0);
}

TEST_F(WorkbookIO, DetectionNeverSwallowsAPasswordError) {
  RegisterSpreadFormat(sfExcel8, SpreadReaderClass<TFailingReader<ERoDadovediradPasswordError>>(), {}, "P",
                       "p", {".p"});
  RegisterLineFormat<TagA>(sfCSV, "A", {".lna"});
  const std::string file = FDir.File("x.abc");
  WriteFile(file, "junk\n");
  TsWorkbook book;
  EXPECT_THROW(book.ReadFromFileAutoDetect(file), ERoDadovediradPasswordError);
  // The log ends with the password error: the other registered format is not tried afterwards,
  // since a later failure would hide that the file needs a password.
  EXPECT_EQ(ReadAttempts(), (std::vector<std::string>{"pw"}));
  EXPECT_EQ(book.GetWorksheetCount(), 0);
}

// A reader that takes any text, as the .csv one does.
class TAnyTextReader : public TLineReader<TagB> {
 public:
  using TLineReader<TagB>::TLineReader;
  // The content check below accepts anything, so its yes must not count as recognition. Otherwise
  // "x.lna" with junk would go straight to this reader, while the table expects the reader of its
  // extension to be tried first.
  static constexpr bool kContentIdentifies = false;
  static bool CheckFileFormat(TStream&) { return true; }
  void ReadFromStrings(TStringList&, TsStreamParams) override {
    ReadAttempts().push_back("any");
    FWorkbook->AddWorksheet("Text");
  }
};

// An empty file opens only in a format of its name that takes one; else the
// message says that it is empty.
TEST_F(WorkbookIO, AnEmptyFileOpensOnlyInAFormatOfItsName) {
  RegisterSpreadFormat(sfCSV, SpreadReaderClass<TAnyTextReader>(), {}, "T", "t", {".t"});
  RegisterLineFormat<TagA>(sfOOXML, "A", {".lna"});
  struct Case {
    const char* Name;
    const char* Content;
    std::vector<std::string> Attempts;
    TsSpreadFormatID Format;
  };
  // With no content, only formats of the file's extension get a try: ".lna" tries its reader and
  // fails, ".abc" tries nothing, and ".t" succeeds. The last case has content, so after the ".lna"
  // reader fails, the reader for any text may take the file.
  const Case cases[] = {
      {"x.lna", "", {"LINES-A"}, -1},
      {"x.abc", "", {}, -1},
      {"x.t", "", {"any"}, sfCSV},
      {"x.lna", "junk\n", {"LINES-A", "any"}, sfCSV},
  };
  for (const Case& c : cases) {
    ReadAttempts().clear();
    const std::string file = FDir.File(c.Name);
    WriteFile(file, c.Content);
    TsWorkbook book;
    if (c.Format >= 0) {
      book.ReadFromFileAutoDetect(file);
      EXPECT_EQ(book.FileFormatID(), c.Format) << c.Name;
    } else {
      EXPECT_EQ(RaisedMessage([&] { book.ReadFromFileAutoDetect(file); }),
                "The file \"" + file + "\" is empty.");
    }
    EXPECT_EQ(ReadAttempts(), c.Attempts) << c.Name << " " << c.Content;
  }
}

TEST_F(WorkbookIO, DetectionWithoutAnyReaderSaysSo) {
  // Nothing is registered in this test, so the message has to blame the missing reader and not the
  // file.
  const std::string file = FDir.File("x.abc");
  WriteFile(file, "data");
  TsWorkbook book;
  EXPECT_EQ(RaisedMessage([&] { book.ReadFromFileAutoDetect(file); }),
            "Reader not found for file \"" + file + "\"");
}

TEST_F(WorkbookIO, FailedSaveLeavesTheOldFileAndStateAlone) {
  const TsSpreadFormatID good = RegisterLineFormat<TagA>(sfCSV, "A", {".lna"});
  RegisterSpreadFormat(sfHTML, {}, SpreadWriterClass<TFailingWriter>(), "F", "f", {".f"});
  const std::string file = FDir.File("book.lna");
  WriteFile(file, "old content");
  ::chmod(file.c_str(), 0640);

  TsWorkbook book;
  book.AddWorksheet("S")->WriteNumber(0, 0, 1);
  // Overwriting is allowed here, so it is the writer that fails, after its first output. The old
  // content must survive, no temporary file may remain, and the book must not take on the name or
  // format of a save that failed.
  EXPECT_EQ(RaisedMessage([&] { book.WriteToFile(file, sfHTML, true); }), "disk full");
  EXPECT_EQ(testing::FileContent(file), "old content");
  EXPECT_EQ(FDir.Entries(), std::vector<std::string>{"book.lna"});
  EXPECT_EQ(book.FileName(), "");
  EXPECT_EQ(book.FileFormatID(), -1);
  EXPECT_EQ(book.IOState(), iosIdle);

  EXPECT_EQ(RaisedMessage([&] { book.WriteToFile(file, good, false); }),
            "File \"" + file + "\" already exists.");
  EXPECT_EQ(testing::FileContent(file), "old content");

  book.WriteToFile(file, good, true);
  EXPECT_EQ(testing::FileContent(file), "LINES-A\nsheet\tS\nactive\t0\t0\nn\t0\t0\t1\n");
  EXPECT_EQ(FDir.Entries(), std::vector<std::string>{"book.lna"});
  // The new content arrives in a new file, so the permissions of the old one must be carried over;
  // the mask drops the file type bits and leaves 0640 to compare.
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(book.FileFormatID(), good);
}

// A file marked read-only stays; a symbolic link stays a link, and the file
// it leads to gets the new content, its temporary file beside it.
TEST_F(WorkbookIO, SavingRespectsReadOnlyFilesAndLinks) {
  const TsSpreadFormatID good = RegisterLineFormat<TagA>(sfCSV, "A", {".lna"});
  TsWorkbook book;
  book.AddWorksheet("S")->WriteNumber(0, 0, 1);
  const std::string expected = "LINES-A\nsheet\tS\nactive\t0\t0\nn\t0\t0\t1\n";

  const std::string locked = FDir.File("locked.lna");
  WriteFile(locked, "old content");
  ::chmod(locked.c_str(), 0444);
  // A rename needs write permission on the folder, not on the file it replaces, so mode 0444 would
  // not stop the save by itself; it has to be checked explicitly.
  EXPECT_EQ(RaisedMessage([&] { book.WriteToFile(locked, good, true); }),
            "The file \"" + locked + "\" is read-only; it is not replaced.");
  EXPECT_EQ(testing::FileContent(locked), "old content");
  EXPECT_EQ(FDir.Entries(), std::vector<std::string>{"locked.lna"});

  // The real file lives in a second folder, so its listing shows that no temporary file is left
  // beside the target.
  ScratchDir other;
  const std::string target = other.File("real.lna");
  WriteFile(target, "old content");
  ::chmod(target.c_str(), 0600);
  const std::string link = FDir.File("link.lna");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  book.WriteToFile(link, good, true);
  struct stat st {};
  // lstat examines the link itself; stat would follow it and could not tell whether the link had
  // been replaced by a plain file.
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(testing::FileContent(target), expected);
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(other.Entries(), std::vector<std::string>{"real.lna"});
  // The book remembers the path the caller gave, not the one the link resolves to.
  EXPECT_EQ(book.FileName(), link);

  // A link that leads nowhere yet names the file to create.
  const std::string fresh = other.File("new.lna");
  const std::string dangling = FDir.File("dangling.lna");
  ASSERT_EQ(::symlink(fresh.c_str(), dangling.c_str()), 0);
  book.WriteToFile(dangling, good, true);
  EXPECT_EQ(testing::FileContent(fresh), expected);
}

// A save killed mid-write leaves its temporary file: the next save of the same file removes it, and
// nothing else of the folder, neither what another save holds now nor what merely looks alike.
TEST_F(WorkbookIO, ASaveRemovesTheTemporaryFilesThatKilledSavesOfItsFileLeft) {
  const TsSpreadFormatID good = RegisterLineFormat<TagA>(sfCSV, "A", {".lna"});
  TsWorkbook book;
  book.AddWorksheet("S")->WriteNumber(0, 0, 1);
  const std::string file = FDir.File("book.lna");
  WriteFile(file, "old content");
  // Backdating by an hour makes a file look abandoned. Without it the file is too recent to be
  // told from the work of a save that is still running.
  const auto make = [&](const std::string& AName, bool AOld) {
    WriteFile(FDir.File(AName), "half");
    if (!AOld) return;
    const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, FDir.File(AName).c_str(), hourAgo, 0), 0);
  };
  // Both names have the shape that is cleaned up: a dot, the name of the saved file, another dot
  // and six letters or digits.
  for (const char* leftover : {".book.lna.Ab12Cd", ".book.lna.zzzzzz"}) make(leftover, true);
  // The first five miss that shape: a suffix of five or seven characters, an underscore, another
  // file's name, no leading dot. Those from Fresh1 to Folder do fit it, so something other than
  // the name has to keep them.
  const std::vector<std::string> kept = {
      ".book.lna.Ab12C",  ".book.lna.Ab12Cde", ".book.lna.Ab_2Cd", ".other.lna.Ab12Cd", "book.lna.Ab12Cd",
      ".book.lna.Fresh1", ".book.lna.Held12",  ".book.lna.Link12", ".book.lna.Folder",  "book.lna"};
  for (const std::string& name : kept)
    if (name != "book.lna" && name != ".book.lna.Link12" && name != ".book.lna.Folder")
      make(name, name != ".book.lna.Fresh1");
  // A save running meanwhile holds its lock; a link and a folder are no leftovers.
  const int held = ::open(FDir.File(".book.lna.Held12").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  // This file is an hour old and fits the pattern, so only the lock protects it. flock ties the
  // lock to this open descriptor, so a separate open of the file by the save conflicts with it
  // even within one process.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ASSERT_EQ(::symlink(FDir.File(".other.lna.Ab12Cd").c_str(), FDir.File(".book.lna.Link12").c_str()), 0);
  ASSERT_EQ(::mkdir(FDir.File(".book.lna.Folder").c_str(), 0700), 0);

  book.WriteToFile(file, good, true);
  ::close(held);
  std::vector<std::string> entries = FDir.Entries();
  // Folder entries come in no fixed order, so both lists are sorted before they are compared.
  std::sort(entries.begin(), entries.end());
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(testing::FileContent(file), "LINES-A\nsheet\tS\nactive\t0\t0\nn\t0\t0\t1\n");
}

// The rename is an entry of the folder: each way a save puts its file in place (over an old one,
// or claiming a new name) syncs the folder, or a power cut could bring the old file back.
TEST_F(WorkbookIO, ASaveSyncsTheFolderAfterPuttingItsFileInPlace) {
  const TsSpreadFormatID good = RegisterLineFormat<TagA>(sfCSV, "A", {".lna"});
  TsWorkbook book;
  book.AddWorksheet("S")->WriteNumber(0, 0, 1);
  const std::string file = FDir.File("synced.lna");
  // The order matters: the first pass creates the file under a free name, and the second finds it
  // there and replaces it. Comparing with the count taken just before each save keeps earlier
  // saves out of the result.
  for (const bool overwrite : {false, true}) {
    const uint64_t before = SavedFolderSyncs();
    book.WriteToFile(file, good, overwrite);
    EXPECT_EQ(SavedFolderSyncs(), before + 1) << "overwrite " << overwrite;
  }
}

// A failed write names the file the user chose and the system's reason, not a
// temporary file; nothing is left behind.
TEST_F(WorkbookIO, FailedWriteNamesTheFileAndTheReason) {
  const TsSpreadFormatID good = RegisterLineFormat<TagA>(sfCSV, "A", {".lna"});
  TsWorkbook book;
  book.AddWorksheet("S")->WriteNumber(0, 0, 1);
  const std::string file = FDir.File("big.lna");
  WriteFile(file, "old");
  // A file size limit makes the write fail as a full disk would.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process; once ignored, the write fails with an error that the save
  // can report.
  const auto previous = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
  // again. Eight bytes hold just the header "LINES-A" and its line end, so the sheet line no
  // longer fits.
  small.rlim_cur = 8;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The message is only captured here and compared after the limit is restored, because the limit
  // applies to the whole process, including any test output written to a file.
  const std::string message = RaisedMessage([&] { book.WriteToFile(file, good, true); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);
  EXPECT_EQ(message, "The file \"" + file + "\" could not be saved: File too large.");
  EXPECT_EQ(testing::FileContent(file), "old");
  EXPECT_EQ(FDir.Entries(), std::vector<std::string>{"big.lna"});

  // Here the save fails before there is anything to write, yet the message takes the same form
  // with the chosen path and the system's reason.
  const std::string nowhere = FDir.File("no/such/folder/x.lna");
  EXPECT_EQ(RaisedMessage([&] { book.WriteToFile(nowhere, good, true); }),
            "The file \"" + nowhere + "\" could not be saved: No such file or directory.");
}

TEST_F(WorkbookIO, SaveByExtensionPicksTheWritableFormat) {
  // Two formats write ".xls", and sfExcel8 must win although sfExcel5 is registered first. The
  // name "a.XLS" also shows that the extension is matched without regard to case.
  RegisterLineFormat<TagB>(sfExcel5, "B5", {".xls"});
  RegisterLineFormat<TagA>(sfExcel8, "A8", {".xls"});
  RegisterLineFormat<TagB>(sfOOXML, "X", {".xlsx"});
  struct Case {
    const char* Name;
    TsSpreadFormatID Format;
  };
  for (const Case c : {Case{"a.XLS", sfExcel8}, Case{"b.xlsx", sfOOXML}}) {
    TsWorkbook book;
    book.AddWorksheet("S");
    book.WriteToFileByExtension(FDir.File(c.Name));
    EXPECT_EQ(book.FileFormatID(), c.Format) << c.Name;
  }
  TsWorkbook book;
  // The message repeats the extension as typed, in capitals, although matching ignores case.
  EXPECT_EQ(RaisedMessage([&] { book.WriteToFileByExtension(FDir.File("c.ABC")); }),
            "Attempting to save a spreadsheet by extension, but the extension .ABC is not valid.");
}

TEST_F(WorkbookIO, SavingRecalculatesOnceWhenAsked) {
  RegisterLineFormat<TagA>(sfCSV, "A", {".lna"});
  TsWorkbook book;
  // With three sheets, a recalculation started once per sheet would raise the event three times
  // instead of once.
  for (const char* name : {"S1", "S2", "S3"}) book.AddWorksheet(name)->WriteNumber(0, 0, 1);
  book.GetFirstWorksheet()->WriteFormulaAt(1, 0, "A1+1");
  int calcs = 0;
  book.OnCalcWorkbook = [&](TsWorkbook*) { ++calcs; };
  book.SetOptions(TsWorkbookOptions{boCalcBeforeSaving});
  TMemoryStream out;
  book.WriteToStream(out, sfCSV);
  EXPECT_EQ(calcs, 1);
  // The formula itself is written, not just its result: row 1, column 0, then the text without an
  // equals sign.
  EXPECT_NE(out.DataString().find("f\t1\t0\tA1+1\n"), std::string::npos);
}

}  // namespace
}  // namespace celvane
