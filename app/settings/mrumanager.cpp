/*
 * Keeps up to two menus in step with a list of recent files and stores that list in an INI
 * section. Changes to the list or to the look of the captions end in ShowRecentFiles, which
 * rebuilds both menus from FList. A change of file name or section loads the list again. Added
 * names stay in memory until SaveRecentFiles or the destructor writes them.
 */
#include "app/settings/mrumanager.h"

#include <QMenu>
#include <filesystem>

#include "app/settings/settingsfile.h"
#include "runtime/Format.h"

namespace celvane {

TMRUMenuManager::TMRUMenuManager(QObject* AOwner) : QObject(AOwner) {}

TMRUMenuManager::~TMRUMenuManager() {
  try {
    SaveRecentFiles(FIniFileName, FIniSection);
  } catch (const std::exception&) {
    // The list of a closing program is not worth a crash.
  }
}

void TMRUMenuManager::SetMenuItem(QMenu* AValue) {
  if (AValue == FMenuItem) return;
  FMenuItem = AValue;
  ShowRecentFiles();
}

void TMRUMenuManager::SetPopupMenu(QMenu* AValue) {
  if (AValue == FPopupMenu) return;
  FPopupMenu = AValue;
  ShowRecentFiles();
}

void TMRUMenuManager::SetIniFileName(const std::string& AValue) {
  if (AValue == FIniFileName) return;
  FIniFileName = AValue;
  // If the file exists, its list replaces the one in memory, so names added earlier and not saved
  // are dropped.
  LoadRecentFiles(FIniFileName, FIniSection);
}

void TMRUMenuManager::SetIniSection(const std::string& AValue) {
  if (AValue == FIniSection) return;
  FIniSection = AValue;
  LoadRecentFiles(FIniFileName, FIniSection);
}

void TMRUMenuManager::SetMaxItemLength(int32_t AValue) {
  if (AValue == FMaxItemLength) return;
  FMaxItemLength = AValue;
  ShowRecentFiles();
}

void TMRUMenuManager::SetMenuCaptionMask(const std::string& AValue) {
  if (AValue == FMenuCaptionMask) return;
  FMenuCaptionMask = AValue;
  ShowRecentFiles();
}

void TMRUMenuManager::SetRecent(std::vector<std::string> AValue) {
  FList.SetRecent(std::move(AValue));
  ShowRecentFiles();
}

void TMRUMenuManager::AddToRecent(const std::string& AFileName) {
  FList.AddToRecent(AFileName);
  ShowRecentFiles();
}

void TMRUMenuManager::GetFileNameAndSection(std::string& AFileName, std::string& ASection) const {
  if (AFileName.empty())
    AFileName = (std::filesystem::path(SettingsFileName()).parent_path() / "recent.ini").string();
  if (ASection.empty()) ASection = "Global";
}

void TMRUMenuManager::LoadRecentFiles(std::string AFileName, std::string ASection) {
  GetFileNameAndSection(AFileName, ASection);
  std::error_code ec;
  // The error-code form of exists returns false instead of throwing. Without a folder or file the
  // list stays as it is, and the menus are still rebuilt.
  if (ForceSettingsFolder(std::filesystem::path(AFileName).parent_path().string()) &&
      std::filesystem::exists(AFileName, ec)) {
    TIniDocument ini;
    ini.LoadFromFile(AFileName);
    FList.LoadFromIni(ini, ASection);
  }
  ShowRecentFiles();
}

void TMRUMenuManager::SaveRecentFiles(std::string AFileName, std::string ASection) {
  GetFileNameAndSection(AFileName, ASection);
  const std::string folder = std::filesystem::path(AFileName).parent_path().string();
  if (!ForceSettingsFolder(folder)) throw EMRUManager(Format("Failed to create directory \"%s\"", folder));
  // Opening loads the existing file first, so its other sections survive the save.
  TSettingsFile file(AFileName);
  FList.SaveToIni(file.Ini(), ASection);
  // Called explicitly because the destructor of TSettingsFile swallows exceptions, and the caller
  // would not learn of a failed write.
  file.Update();
}

std::string TMRUMenuManager::CreateMenuCaption(int32_t AIndex, const std::string& AFileName) const {
  // A "&" of the name is no accelerator.
  std::string name;
  for (char c : FMaxItemLength <= 0 ? AFileName : ShortenFileName(AFileName, FMaxItemLength)) {
    name += c;
    if (c == '&') name += c;
  }
  // The keys 1 to 9 and then 0 choose the first ten entries; the rest have no number.
  if (AIndex >= 10) return name;
  // The tenth entry passes -1, which the function raises to 0 for its label. The length 0 prevents
  // a second shortening, which would count the doubled "&" characters.
  return celvane::CreateMenuCaption(FMenuCaptionMask, AIndex == 9 ? -1 : AIndex, name, 0);
}

void TMRUMenuManager::FillMenu(QMenu* AMenu) {
  if (!AMenu) return;
  // Everything in the menu goes, so a menu handed to this class must hold recent files only.
  AMenu->clear();
  for (size_t i = 0; i < FList.Recent().size(); ++i) {
    const std::string name = FList.Recent()[i];
    QAction* entry =
        AMenu->addAction(QString::fromStdString(CreateMenuCaption(static_cast<int32_t>(i), name)));
    // The caption may be shortened and have doubled "&" characters, so the real name is kept as
    // data.
    entry->setData(QString::fromStdString(name));
    connect(entry, &QAction::triggered, this, [this, name] {
      // The handler is looked up at the click, so it may be assigned after the menus are built.
      if (!name.empty() && OnRecentFile) OnRecentFile(this, name);
    });
  }
}

void TMRUMenuManager::ShowRecentFiles() {
  FillMenu(FMenuItem);
  FillMenu(FPopupMenu);
}

}  // namespace celvane
