#pragma once
// Converting workbooks without a window (celvane --convert-to): each file read
// as the window reads it but without calculating what its file stores, and
// written in the format asked for, or as a PDF of its pages.
#include <iosfwd>
#include <string>

#include "app/commandline.h"
#include "model/dozReaderWriter.h"

namespace celvane {

struct TConvertTarget {
  // -1 for a PDF.
  TsSpreadFormatID FormatID = -1;
  bool Pdf = false;
  // The converted file's extension, with its dot.
  std::string Extension;
  // CSV: the separator, and the sheet by its number from 1 or its name (empty: the first).
  char Delimiter = ',';
  std::string Sheet;
};

// FORMAT[:OPTIONS] of --convert-to; false with AError set when the program cannot write it.
bool ResolveConvertTarget(const std::string& AFormat, const std::string& AOptions, TConvertTarget& ATarget,
                          std::string& AError);
// Where a file is converted to: ADir (the current folder when empty) and the
// file's name with the target's extension.
std::string ConvertedFileName(const std::string& AFile, const std::string& ADir,
                              const TConvertTarget& ATarget);

// Converts the files of ACommand one after the other: a line for each on AOut,
// what a read or a save logged and why a file failed on AErr. The exit status:
// 0 when every file was converted, 1 when one failed, 2 when the command line is wrong.
int ConvertFiles(const TCommandLine& ACommand, std::ostream& AOut, std::ostream& AErr);

}  // namespace celvane
