// The program's command line: what each form of it asks for, the formats and
// options a conversion takes, the program run without a display, and a
// password-protected workbook converted with and without its password.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "app/commandline.h"
#include "app/convertfiles.h"
#include "model/roDadovedirad.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestData.h"

namespace celvane::testing {
namespace {

TEST(CommandLine, EachFormSaysWhatItAsksFor) {
  // One command line and the parse expected from it. In clError rows only Kind and a non-empty
  // Error are compared, so their other columns stay empty.
  struct TCase {
    std::vector<std::string> Arguments;
    TCommandLineKind Kind;
    std::string Format, Options, OutDir;
    std::vector<std::string> Files;  // or the window's arguments
  };
  // A format value splits at its first colon only: "csv:;:Data" gives the format "csv" and the
  // options ";:Data", whose own colon is kept for ResolveConvertTarget. Help wins over version
  // even when it comes second, and after "--" a name that begins with dashes is a file.
  const TCase cases[] = {
      {{}, clWindow, "", "", "", {}},
      {{"book.ods", "2"}, clWindow, "", "", "", {"book.ods", "2"}},
      {{"--help"}, clHelp, "", "", "", {}},
      {{"--version", "-h"}, clHelp, "", "", "", {}},
      {{"--version"}, clVersion, "", "", "", {}},
      {{"--convert-to", "csv:;:Data", "--outdir", "out", "a.ods", "b.xls"},
       clConvert,
       "csv",
       ";:Data",
       "out",
       {"a.ods", "b.xls"}},
      {{"--outdir=o", "--convert-to=pdf", "x.xlsx"}, clConvert, "pdf", "", "o", {"x.xlsx"}},
      {{"--convert-to", "xlsx", "--", "--odd name.ods"}, clConvert, "xlsx", "", "", {"--odd name.ods"}},
      {{"--convert-to", "pdf"}, clError, "", "", "", {}},     // no files
      {{"--outdir", "o", "a.ods"}, clError, "", "", "", {}},  // an option of conversions alone
      {{"--convert-to"}, clError, "", "", "", {}},            // no format
      {{"--frobnicate", "a.ods"}, clError, "", "", "", {}},
  };
  for (const TCase& c : cases) {
    std::string shown;
    for (const std::string& a : c.Arguments) shown += a + " ";
    const TCommandLine line = ParseCommandLine(c.Arguments);
    EXPECT_EQ(c.Kind, line.Kind) << shown;
    if (c.Kind == clError) {
      EXPECT_FALSE(line.Error.empty()) << shown;
      continue;
    }
    EXPECT_EQ(c.Format, line.Format) << shown;
    EXPECT_EQ(c.Options, line.FormatOptions) << shown;
    EXPECT_EQ(c.OutDir, line.OutDir) << shown;
    // The parser keeps the window's arguments apart from the files to convert, so the row's kind
    // picks the list to compare. For help and version that is Files, which must be empty.
    EXPECT_EQ(c.Files, c.Kind == clWindow ? line.WindowArguments : line.Files) << shown;
  }
  // A password of "-" raises a flag instead of being stored, so Password must stay empty here.
  const TCommandLine fromInput = ParseCommandLine({"--password", "-", "--convert-to", "xlsx", "e.xlsx"});
  EXPECT_TRUE(fromInput.PasswordFromInput);
  EXPECT_EQ("", fromInput.Password);
}

TEST(CommandLine, ConversionTargetsAndTheirOptions) {
  struct TCase {
    const char* Format;
    const char* Options;
    bool OK;
    const char* Extension;
    char Delimiter;
    const char* Sheet;
  };
  // Options read as a delimiter, then optionally a colon and a sheet: "tab:2" gives '\t' and "2",
  // "space:Data" gives ' ' and "Data". A delimiter is one character or such a word, so "ab" fails.
  // The format's case does not matter, and "xlsx" takes no delimiter.
  const TCase cases[] = {
      {"xlsx", "", true, ".xlsx", ',', ""},
      {"ODS", "", true, ".ods", ',', ""},
      {"pdf", "", true, ".pdf", ',', ""},
      {"wiki", "", true, ".wiki", ',', ""},
      {"csv", "", true, ".csv", ',', ""},
      {"csv", ";", true, ".csv", ';', ""},
      {"csv", "tab:2", true, ".csv", '\t', "2"},
      {"csv", "space:Data", true, ".csv", ' ', "Data"},
      {"csv", "ab", false, "", 0, ""},
      {"xlsx", ";", false, "", 0, ""},
      {"docx", "", false, "", 0, ""},
      {"../x", "", false, "", 0, ""},
  };
  for (const TCase& c : cases) {
    TConvertTarget target;
    std::string error;
    EXPECT_EQ(c.OK, ResolveConvertTarget(c.Format, c.Options, target, error)) << c.Format << ":" << c.Options;
    if (!c.OK) {
      EXPECT_FALSE(error.empty()) << c.Format;
      // A refused target only has to explain itself; the fields of target are not looked at.
      continue;
    }
    EXPECT_EQ(c.Extension, target.Extension) << c.Format;
    EXPECT_EQ(std::string(c.Extension) == ".pdf", target.Pdf) << c.Format;
    // The delimiter and sheet are compared only in rows that ask for something other than a comma
    // and an empty sheet name.
    if (c.Delimiter != ',' || *c.Sheet) {
      EXPECT_EQ(c.Delimiter, target.Delimiter) << c.Options;
      EXPECT_EQ(c.Sheet, target.Sheet) << c.Options;
    }
  }
}

// What the program prints on its standard output, and its exit status.
int RunProgram(const std::string& AArguments, std::string& AOutput) {
  // No display and no platform chosen: the conversion needs neither.
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                              std::string(CELVANE_PROGRAM) + " " + AArguments + " 2>&1";
  // The command goes through a shell, so callers must quote arguments that hold characters special
  // to it. Because of 2>&1, error messages land in AOutput along with the normal output.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t n;
  // Callers pass the same string to several runs, so text from the previous run has to go first.
  AOutput.clear();
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) AOutput.append(buffer, n);
  // pclose waits for the program and returns a wait status, not an exit code. A program ended by a
  // signal has no exit code and gives -1, which matches none of the statuses the tests expect.
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CommandLine, TheProgramConvertsWithoutADisplayAndShowsItsHelpAndVersion) {
  ScratchDir dir;
  std::string output;
  EXPECT_EQ(0, RunProgram("--help", output));
  EXPECT_NE(std::string::npos, output.find("--convert-to FORMAT")) << output;
  EXPECT_EQ(0, RunProgram("--version", output));
  EXPECT_NE(std::string::npos, output.find("Quorvel Celvane")) << output;
  // An output folder without a conversion is a usage error, the same case as the "--outdir" row of
  // the parsing test, and the program reports it with status 2.
  EXPECT_EQ(2, RunProgram("--outdir " + dir.Path(), output));
  const std::string source = TestDataDir() + "/ods/lo_pagelayout.ods";
  // Without the single quotes the shell would end the command at the semicolon.
  EXPECT_EQ(0, RunProgram("--convert-to 'csv:;:1' --outdir '" + dir.Path() + "' '" + source + "'", output))
      << output;
  EXPECT_NE(std::string::npos, output.find("lo_pagelayout.csv")) << output;
  // Position 0 means the file begins with this text, and the semicolon in it is the delimiter
  // asked for above.
  EXPECT_EQ(0u, FileContent(dir.File("lo_pagelayout.csv")).find("Item;1"))
      << FileContent(dir.File("lo_pagelayout.csv"));
  // An unknown format also ends with status 2, while a file that fails to convert gives 1, as the
  // next test shows for ConvertFiles.
  EXPECT_EQ(2, RunProgram("--convert-to docx '" + source + "'", output));
}

TEST(CommandLine, AnEncryptedWorkbookConvertsWithItsPasswordOnly) {
  ScratchDir dir;
  TCommandLine command;
  // The command is filled in by hand and given straight to ConvertFiles, so neither the parser nor
  // a child process takes part.
  command.Kind = clConvert;
  command.Format = "xlsx";
  command.OutDir = dir.Path();
  command.Files = {TestDataDir() + "/ooxml/encrypted_aes128.xlsx"};
  std::ostringstream out, err;
  // The wrong password goes first, while the folder is still empty; after a successful run the
  // check that no file was written would mean nothing.
  command.Password = "wrong";
  EXPECT_EQ(1, ConvertFiles(command, out, err));
  EXPECT_FALSE(std::filesystem::exists(dir.File("encrypted_aes128.xlsx")));
  EXPECT_FALSE(err.str().empty());
  command.Password = "celvane";
  EXPECT_EQ(0, ConvertFiles(command, out, err)) << err.str();
  TsWorkbook book;
  // The result is opened with no password given, and it must hold at least one sheet.
  book.ReadFromFileAutoDetect(dir.File("encrypted_aes128.xlsx"));
  EXPECT_GT(book.GetWorksheetCount(), 0);
}

}  // namespace
}  // namespace celvane::testing
