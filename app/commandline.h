#pragma once
// The program's command line: the workbook (and sheet) the window opens, or
// a conversion of files without a window, or the help and version texts.
#include <cstdint>
#include <string>
#include <vector>

namespace celvane {

enum TCommandLineKind : uint8_t { clWindow, clHelp, clVersion, clConvert, clError };

struct TCommandLine {
  TCommandLineKind Kind = clWindow;
  // For the window: the workbook and the sheet index, as they were given.
  std::vector<std::string> WindowArguments;
  // --convert-to FORMAT[:OPTIONS]
  std::string Format;
  std::string FormatOptions;
  std::string OutDir;
  std::string Password;
  // --password - : the password is read from standard input.
  bool PasswordFromInput = false;
  std::vector<std::string> Files;
  // What is wrong with the command line (clError).
  std::string Error;
};

// AArguments without the program's name.
TCommandLine ParseCommandLine(const std::vector<std::string>& AArguments);
// Whether the arguments (Qt's own among them) name an option that runs
// without a window, so that no display is needed.
bool RunsWithoutWindow(const std::vector<std::string>& AArguments);
std::string CommandLineHelp();
std::string CommandLineVersion();

}  // namespace celvane
