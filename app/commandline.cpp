/*
 * Turns the program's arguments into a TCommandLine: help, version, conversion, window or error.
 * ParseCommandLine walks them once, hands each option to ReadOption and collects the rest; it
 * judges the combination after the walk, since options may come in different orders. The first
 * wrong option ends the walk with clError. RunsWithoutWindow scans the arguments on its own to
 * tell whether they can be served without a window.
 */
#include "app/commandline.h"

#include <string_view>

#include "app/printstrings.h"
#include "runtime/Format.h"

#ifndef CELVANE_VERSION
#define CELVANE_VERSION "0"
#endif

namespace celvane {

namespace {

// A lone "-" counts as a plain argument.
bool IsOption(std::string_view AArgument) {
  return AArgument.size() > 1 && AArgument[0] == '-';
}

// "--name=value" or "--name value"; false (with the error set) when the value is missing.
bool TakeValue(const std::vector<std::string>& AArguments, size_t& AIndex, std::string_view AName,
               std::string& AValue, TCommandLine& AResult) {
  const std::string& argument = AArguments[AIndex];
  // Named has matched the name already, so just the "=" is checked; "--outdir=" gives an empty
  // value and no error.
  if (argument.size() > AName.size() && argument[AName.size()] == '=') {
    AValue = argument.substr(AName.size() + 1);
    return true;
  }
  if (AIndex + 1 >= AArguments.size()) {
    AResult.Kind = clError;
    AResult.Error = Format(rsOptionNeedsValue, std::string(AName));
    return false;
  }
  // Moves the caller's index on, so that the value is not read again as an argument. The value may
  // begin with "-", as in "--password -".
  AValue = AArguments[++AIndex];
  return true;
}

// The "=" must follow at once, so "--outdirs" does not match "--outdir".
bool Named(std::string_view AArgument, std::string_view AName) {
  return AArgument == AName || (AArgument.size() > AName.size() &&
                                AArgument.substr(0, AName.size()) == AName && AArgument[AName.size()] == '=');
}

// Reads one option at AIndex; false when the command line is wrong.
bool ReadOption(const std::vector<std::string>& AArguments, size_t& AIndex, TCommandLine& AResult,
                std::vector<std::string>& AConversionOnly) {
  const std::string& argument = AArguments[AIndex];
  std::string value;
  if (argument == "--help" || argument == "-h") {
    AResult.Kind = clHelp;
  } else if (argument == "--version") {
    // Help outranks version, and both outrank a conversion, in whatever order they come.
    if (AResult.Kind != clHelp) AResult.Kind = clVersion;
  } else if (Named(argument, "--convert-to")) {
    if (!TakeValue(AArguments, AIndex, "--convert-to", value, AResult)) return false;
    // Split at the first colon: "csv:a:b" gives the format "csv" and the options "a:b".
    const size_t colon = value.find(':');
    AResult.Format = value.substr(0, colon);
    if (colon != std::string::npos) AResult.FormatOptions = value.substr(colon + 1);
    if (AResult.Kind == clWindow) AResult.Kind = clConvert;
  } else if (Named(argument, "--outdir")) {
    if (!TakeValue(AArguments, AIndex, "--outdir", AResult.OutDir, AResult)) return false;
    // Noted here and judged after the walk, as --convert-to may still follow.
    AConversionOnly.push_back("--outdir");
  } else if (Named(argument, "--password")) {
    if (!TakeValue(AArguments, AIndex, "--password", value, AResult)) return false;
    AResult.PasswordFromInput = value == "-";
    AResult.Password = AResult.PasswordFromInput ? std::string() : value;
    AConversionOnly.push_back("--password");
  } else {
    AResult.Kind = clError;
    AResult.Error = Format(rsUnknownOption, argument);
    return false;
  }
  return true;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& AArguments) {
  TCommandLine result;
  std::vector<std::string> plain;
  std::vector<std::string> conversionOnly;
  bool optionsEnded = false;
  for (size_t i = 0; i < AArguments.size(); ++i) {
    const std::string& argument = AArguments[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && IsOption(argument)) {
      if (!ReadOption(AArguments, i, result, conversionOnly)) return result;
    } else {
      plain.push_back(argument);
    }
  }
  // Comes before the checks below, so "--help --outdir x" shows the help and no error.
  if (result.Kind == clHelp || result.Kind == clVersion) return result;
  if (result.Kind == clConvert) {
    result.Files = plain;
    if (result.Files.empty()) {
      result.Kind = clError;
      result.Error = rsNoFilesToConvert;
    }
    return result;
  }
  if (!conversionOnly.empty()) {
    result.Kind = clError;
    result.Error = Format(rsOptionNeedsConversion, conversionOnly.front());
    return result;
  }
  result.WindowArguments = plain;
  return result;
}

bool RunsWithoutWindow(const std::vector<std::string>& AArguments) {
  for (const std::string& argument : AArguments) {
    // Values need no skipping in this scan: an option that takes one has already returned true.
    if (argument == "--") break;
    // An option of conversions alone without --convert-to is an error, told without a window too.
    if (argument == "--help" || argument == "-h" || argument == "--version" ||
        Named(argument, "--convert-to") || Named(argument, "--outdir") || Named(argument, "--password"))
      return true;
  }
  return false;
}

std::string CommandLineHelp() {
  return rsCommandLineHelp;
}

std::string CommandLineVersion() {
  return Format(rsCommandLineVersion, std::string(CELVANE_VERSION));
}

}  // namespace celvane
