#pragma once
// The CSV parameters outside their dialog: kept in the settings file between
// runs, and the delimiter a file appears to use, so that opening a file with
// another one can offer the dialog first.
#include <string>
#include <string_view>

#include "model/dozTypes.h"
#include "runtime/IniDocument.h"

namespace celvane {

// Keys missing from the file keep AParams' values.
void ReadCSVSettings(const TIniDocument& AIni, TsCSVParams& AParams);
void WriteCSVSettings(TIniDocument& AIni, const TsCSVParams& AParams);

// The delimiter (",", ";", TAB, "|" or ":") that splits the first lines of ASample into the same number of
// fields most often, outside AQuote quotes; 0 when none of them occurs.
char DetectCSVDelimiter(std::string_view ASample, char AQuote = '"');
// The delimiter of a ".csv" or ".txt" file from its first 64 KiB; 0 for other files or none found.
char DetectCSVFileDelimiter(const std::string& AFileName, char AQuote = '"');

}  // namespace celvane
