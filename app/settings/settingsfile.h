#pragma once
// The per-user settings file: $XDG_CONFIG_HOME/quorvel-celvane/celvane.ini
// (~/.config when XDG_CONFIG_HOME is not set). The settings and the
// recent-files list share it; every writer opens it, changes its own keys and
// writes the whole file back, so the sections of the others stay as they are.
#include <memory>
#include <string>

#include "runtime/IniDocument.h"

namespace celvane {

std::string SettingsFileName();
// Creates the folder and the missing ones above it; a folder made here is
// private (0700). False when it cannot be made.
bool ForceSettingsFolder(const std::string& AFolder);

// The file held in memory. When it goes, it is written back if anything was
// written to it: privately (0600, in a 0700 folder when it makes the folder) and through a
// temporary file, so a failed write leaves the old file whole. A failure is
// not reported then; Update reports it.
class TSettingsFile {
 public:
  explicit TSettingsFile(std::string AFileName);
  ~TSettingsFile();
  TSettingsFile(const TSettingsFile&) = delete;
  TSettingsFile& operator=(const TSettingsFile&) = delete;

  TIniDocument& Ini() { return FIni; }
  const std::string& FileName() const { return FFileName; }
  // Writes now when modified; raises EFOpenError or EWriteError.
  void Update();

 private:
  std::string FFileName;
  TIniDocument FIni;
};

// AFileName empty: SettingsFileName().
std::unique_ptr<TSettingsFile> OpenSettingsFile(const std::string& AFileName = {});

}  // namespace celvane
