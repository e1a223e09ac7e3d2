/*
 * Converts a list of files to one target format and reports on two streams. ConvertFiles settles
 * everything common to the files first, namely the target, the output folder and the password, and
 * then passes each file to ConvertOne, which reads it, logs, writes it and logs again. An
 * exception from one file ends only that file's conversion. Reading and writing both set fields of
 * the shared CSVParams(), each under its own TValueScope, before the workbook call that depends on
 * them.
 */
#include "app/convertfiles.h"

#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "app/mainlogic.h"
#include "app/printstrings.h"
#include "app/settings/csvsettings.h"
#include "controls/ctrlstrings.h"
#include "controls/dozPagePainter.h"
#include "formats/text/dozcsv.h"
#include "formats/text/wikitable.h"
#include "model/roDadovedirad.h"
#include "model/workbook_storedresults.h"
#include "runtime/CounterScope.h"
#include "runtime/FloatText.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// Takes SEPARATOR[:SHEET]. The separator is one character or the word tab or space in any case;
// empty options keep the target's defaults.
bool ReadCSVOptions(const std::string& AOptions, TConvertTarget& ATarget) {
  if (AOptions.empty()) return true;
  std::string separator = AOptions;
  // The search starts at the second character so that a colon can itself be the separator: "::2"
  // gives the separator ':' and the sheet "2". Only the first colon found splits, so a sheet name
  // may hold more of them.
  const size_t colon = AOptions.find(':', 1);
  if (colon != std::string::npos) {
    separator = AOptions.substr(0, colon);
    ATarget.Sheet = AOptions.substr(colon + 1);
  }
  const std::string word = LowerCase(separator);
  if (word == "tab")
    ATarget.Delimiter = '\t';
  else if (word == "space")
    ATarget.Delimiter = ' ';
  else if (separator.size() == 1)
    ATarget.Delimiter = separator[0];
  else
    return false;
  // A colon with nothing after it, as in "tab:", is refused instead of being taken as the first
  // sheet.
  return colon == std::string::npos || !ATarget.Sheet.empty();
}

// The sheet a CSV file takes: by its number from 1 or by its name; -1 when there is none such.
int32_t SheetOfTarget(const TsWorkbook& ABook, const std::string& ASheet) {
  if (ASheet.empty()) return 0;
  int32_t number = 0;
  // A number in range wins over a name: with three sheets "2" is index 1, even if another sheet is
  // called "2". In a workbook of one sheet the same "2" is out of range and is looked up as a
  // name.
  if (TryStrToInt(ASheet, number) && number >= 1 && number <= ABook.GetWorksheetCount()) return number - 1;
  return ABook.GetWorksheetIndexByName(ASheet);
}

// Splits the log at line feeds, drops a carriage return at the end of a line and skips empty
// lines. The last line needs no line feed.
void LogLines(std::ostream& AErr, const std::string& AFile, const std::string& ALog) {
  size_t start = 0;
  while (start < ALog.size()) {
    size_t end = ALog.find('\n', start);
    if (end == std::string::npos) end = ALog.size();
    std::string line = ALog.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) AErr << Format(rsConvertLogLine, AFile, line) << '\n';
    start = end + 1;
  }
}

// A password typed at a terminal is not shown; one piped in is the first line.
std::string ReadPassword(std::ostream& AErr) {
  const bool terminal = ::isatty(STDIN_FILENO) == 1;
  termios old{};
  if (terminal && ::tcgetattr(STDIN_FILENO, &old) == 0) {
    termios quiet = old;
    // Only the echo is turned off. The terminal still delivers whole lines, so Backspace works
    // while typing.
    quiet.c_lflag &= ~tcflag_t(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    // The prompt goes to the error stream, which keeps the list of converted files on AOut free of
    // it; the flush shows it before the read waits.
    AErr << rsPasswordPromptText << std::flush;
  }
  std::string password;
  std::getline(std::cin, password);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // With the echo off the Enter key moves no cursor, so the line is ended here.
    AErr << '\n';
  }
  return password;
}

// The window's way of reading, without calculating what the file stores; AEncrypted when a password was
// asked.
void ReadWorkbook(TsWorkbook& ABook, const std::string& AFile, const std::string& APassword,
                  bool& AEncrypted) {
  const TValueScope<TsCSVParams> csv(CSVParams());
  // The format is not known before the read, so the delimiter is detected for every file in case
  // it turns out to be CSV. A zero result means none was found, and the comma is used.
  const char delimiter = DetectCSVFileDelimiter(AFile, CSVParams().QuoteChar);
  CSVParams().Delimiter = delimiter ? delimiter : ',';
  ABook.SetOptions({boReadFormulas});
  // Must be set before the read, which calls it when it needs a password. The flag is set by the
  // question itself, so it is true even if the password given is empty.
  ABook.OnQueryPassword = [&] {
    AEncrypted = true;
    return APassword;
  };
  ABook.ReadFromFileAutoDetect(AFile);
  KeepStoredResults(ABook);
}

void WriteWorkbook(TsWorkbook& ABook, const std::string& ATargetFile, const TConvertTarget& ATarget) {
  if (ATarget.Pdf) {
    // ConvertOne has already printed what the read logged; without clearing, those lines would
    // appear again under the target's name.
    ABook.ErrorMsgList().Clear();
    WritePdfFile(ATargetFile, ABook, WholeWorkbook(ABook));
    return;
  }
  const TValueScope<TsCSVParams> csv(CSVParams());
  CSVParams().Delimiter = ATarget.Delimiter;
  const int32_t sheet = SheetOfTarget(ABook, ATarget.Sheet);
  // The sheet can only be checked against an opened workbook, so a wrong one fails each file
  // separately, through the handler in ConvertOne.
  if (sheet < 0) throw EWriteError(Format(rsNoSuchSheet, ATarget.Sheet));
  CSVParams().SheetIndex = sheet;
  ABook.WriteToFile(ATargetFile, ATarget.FormatID, true);
}

// Compares what the paths lead to, not their spelling, so "a.csv" and "./a.csv" are the same file.
// A target that does not exist yet gives false, and the error_code form keeps that from throwing.
bool SameFile(const std::string& A, const std::string& B) {
  std::error_code error;
  return std::filesystem::equivalent(A, B, error) && !error;
}

// Checks for the input being its own target before anything is opened, since writing would replace
// the source. The read's messages are printed before the write, so they are seen even when the
// write then fails.
bool ConvertOne(const std::string& AFile, const TConvertTarget& ATarget, const std::string& ADir,
                const std::string& APassword, std::ostream& AOut, std::ostream& AErr) {
  const std::string target = ConvertedFileName(AFile, ADir, ATarget);
  if (SameFile(AFile, target)) {
    AErr << Format(rsNotConverted, AFile, std::string(rsTargetIsInput)) << '\n';
    return false;
  }
  try {
    TsWorkbook book;
    bool encrypted = false;
    ReadWorkbook(book, AFile, APassword, encrypted);
    LogLines(AErr, AFile, book.GetErrorMsg());
    WriteWorkbook(book, target, ATarget);
    // No writer encrypts: the protection is lost, which is said once.
    if (encrypted && !ATarget.Pdf) book.AddErrorMsg(rsSavedWithoutPassword);
    LogLines(AErr, target, book.GetErrorMsg());
  } catch (const std::exception& e) {
    AErr << Format(rsNotConverted, AFile, std::string(e.what())) << '\n';
    return false;
  }
  AOut << Format(rsConvertedFile, AFile, target) << '\n';
  return true;
}

}  // namespace

// Starts from a fresh target, so nothing of an earlier call is left, and ATarget is of use only
// when the result is true. "XLSX" gives the extension ".xlsx" and is looked up through the made-up
// name "file.xlsx". A word with a dot or a slash would change the meaning of that name, so it
// skips the lookup, keeps -1 and is reported as unknown.
bool ResolveConvertTarget(const std::string& AFormat, const std::string& AOptions, TConvertTarget& ATarget,
                          std::string& AError) {
  const std::string word = LowerCase(AFormat);
  ATarget = TConvertTarget();
  ATarget.Extension = "." + word;
  if (word == "pdf") {
    ATarget.Pdf = true;
  } else if (word == "wiki") {
    ATarget.FormatID = WikiTableWikiMediaFormatID();
  } else if (!word.empty() && word.find_first_of("./\\") == std::string::npos) {
    ATarget.FormatID = SaveTargetFor("file." + word, -1, FormatPriorityList()).FormatID;
  }
  if (!ATarget.Pdf && ATarget.FormatID == -1) {
    AError = Format(rsUnknownTargetFormat, AFormat);
    return false;
  }
  const bool csv = !ATarget.Pdf && ATarget.FormatID == CSVFormatID();
  if (!csv && !AOptions.empty()) {
    AError = Format(rsFormatTakesNoOptions, AFormat);
    return false;
  }
  if (csv && !ReadCSVOptions(AOptions, ATarget)) {
    AError = Format(rsBadCSVOptions, AOptions);
    return false;
  }
  return true;
}

// Only the last extension is replaced: "data/report.v2.xlsx" to PDF with ADir "out" becomes
// "out/report.v2.pdf". The input's own folder is dropped in either case.
std::string ConvertedFileName(const std::string& AFile, const std::string& ADir,
                              const TConvertTarget& ATarget) {
  const std::filesystem::path name =
      std::filesystem::path(AFile).filename().replace_extension(ATarget.Extension);
  return (ADir.empty() ? name : std::filesystem::path(ADir) / name).string();
}

int ConvertFiles(const TCommandLine& ACommand, std::ostream& AOut, std::ostream& AErr) {
  TConvertTarget target;
  std::string error;
  if (!ResolveConvertTarget(ACommand.Format, ACommand.FormatOptions, target, error)) {
    AErr << error << '\n';
    return 2;
  }
  std::error_code noDir;
  // The error_code form makes a path that cannot be examined count as missing instead of throwing.
  if (!ACommand.OutDir.empty() && !std::filesystem::is_directory(ACommand.OutDir, noDir)) {
    AErr << Format(rsOutDirMissing, ACommand.OutDir) << '\n';
    return 2;
  }
  // Read once before the loop, because the line is gone from standard input afterwards; every file
  // is tried with the same password.
  const std::string password = ACommand.PasswordFromInput ? ReadPassword(AErr) : ACommand.Password;
  int status = 0;
  // A failure is remembered but does not stop the loop, and a later success does not reset the
  // status.
  for (const std::string& file : ACommand.Files)
    if (!ConvertOne(file, target, ACommand.OutDir, password, AOut, AErr)) status = 1;
  return status;
}

}  // namespace celvane
