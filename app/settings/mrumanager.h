#pragma once
// The recent-files menu: the entries of the recently used files under a host
// menu and in a pop-up menu, a click on one reported through OnRecentFile, the
// list kept in a section of an INI file (the settings file in the program).
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/settings/recentfiles.h"
#include "runtime/Exceptions.h"

namespace celvane {

class EMRUManager : public Exception {
  using Exception::Exception;
};

class TMRUMenuManager;
using TOnRecentFileEvent = std::function<void(TMRUMenuManager* ASender, const std::string& AFileName)>;

class TMRUMenuManager : public QObject {
 public:
  explicit TMRUMenuManager(QObject* AOwner = nullptr);
  // Saves the list (errors are dropped here; SaveRecentFiles reports them).
  ~TMRUMenuManager() override;

  int32_t MaxRecent() const { return FList.MaxRecent(); }
  void SetMaxRecent(int32_t AValue) { FList.SetMaxRecent(AValue); }
  QMenu* MenuItem() const { return FMenuItem; }
  void SetMenuItem(QMenu* AValue);
  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QMenu* AValue);
  // Each setter loads the list when the value changes.
  const std::string& IniFileName() const { return FIniFileName; }
  void SetIniFileName(const std::string& AValue);
  const std::string& IniSection() const { return FIniSection; }
  void SetIniSection(const std::string& AValue);
  int32_t MaxItemLength() const { return FMaxItemLength; }
  void SetMaxItemLength(int32_t AValue);
  const std::string& MenuCaptionMask() const { return FMenuCaptionMask; }
  void SetMenuCaptionMask(const std::string& AValue);
  const std::vector<std::string>& Recent() const { return FList.Recent(); }
  void SetRecent(std::vector<std::string> AValue);

  void AddToRecent(const std::string& AFileName);
  void ShowRecentFiles();
  void LoadRecentFiles(std::string AFileName, std::string ASection);
  // Raises EMRUManager "Failed to create directory "%s"" when the file's folder cannot be made.
  void SaveRecentFiles(std::string AFileName, std::string ASection);
  // Empty names become "recent.ini" in the per-user configuration folder and "Global".
  virtual void GetFileNameAndSection(std::string& AFileName, std::string& ASection) const;
  virtual std::string CreateMenuCaption(int32_t AIndex, const std::string& AFileName) const;

  TOnRecentFileEvent OnRecentFile;

 private:
  void FillMenu(QMenu* AMenu);

  TRecentFileList FList;
  QPointer<QMenu> FMenuItem;
  QPointer<QMenu> FPopupMenu;
  std::string FIniFileName;
  std::string FIniSection;
  int32_t FMaxItemLength = 80;
  std::string FMenuCaptionMask{DefaultMenuCaptionMask};
};

}  // namespace celvane
