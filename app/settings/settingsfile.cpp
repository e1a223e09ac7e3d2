#include "app/settings/settingsfile.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "runtime/Exceptions.h"
#include "runtime/Format.h"

namespace celvane {

std::string SettingsFileName() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::string(home) + "/.config";
  else
    base = ".";
  return base + "/quorvel-celvane/celvane.ini";
}

bool ForceSettingsFolder(const std::string& AFolder) {
  if (AFolder.empty()) return true;
  std::error_code ec;
  const bool created = std::filesystem::create_directories(AFolder, ec);
  if (ec) return false;
  // API keys may live in the files of a folder made for them.
  if (created) ::chmod(AFolder.c_str(), 0700);
  return true;
}

TSettingsFile::TSettingsFile(std::string AFileName) : FFileName(std::move(AFileName)) {
  FIni.LoadFromFile(FFileName);
}

TSettingsFile::~TSettingsFile() {
  try {
    Update();
  } catch (const std::exception&) {
    // Losing the settings is no reason to stop; the next write tries again.
  }
}

void TSettingsFile::Update() {
  if (!FIni.Modified()) return;
  if (!ForceSettingsFolder(std::filesystem::path(FFileName).parent_path().string()))
    throw EFOpenError(Format("Unable to create file \"%s\"", FFileName));
  FIni.SaveToFile(FFileName, 0600);
  FIni.SetText(FIni.Text());  // written: no longer modified
}

std::unique_ptr<TSettingsFile> OpenSettingsFile(const std::string& AFileName) {
  return std::make_unique<TSettingsFile>(AFileName.empty() ? SettingsFileName() : AFileName);
}

}  // namespace celvane
