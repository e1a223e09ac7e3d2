/*
 * Runs the recent files manager on real menus and a real settings file, without a window. The
 * first test overfills the list, compares the captions in both menus and follows a triggered entry
 * to the OnRecentFile callback. The second lets a manager read its section, changes the order and
 * compares the whole file's text afterwards.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/mrumanager.h"
#include "tests/support/ScratchDir.h"

namespace celvane {
namespace {

std::vector<std::string> Captions(const QMenu& AMenu) {
  std::vector<std::string> captions;
  for (const QAction* action : AMenu.actions()) captions.push_back(action->text().toStdString());
  return captions;
}

TEST(RecentFilesMenu, TenEntriesAreNumberedOneToNineThenZeroInBothMenusAndReportTheirFile) {
  QMenu host, popup;
  TMRUMenuManager manager;
  manager.SetMaxRecent(16);
  manager.SetMenuCaptionMask("&%x - %s");
  manager.SetMenuItem(&host);
  manager.SetPopupMenu(&popup);
  // Added from 17 down to 1, so f1 is the newest. With R&D.xlsx that makes 18 names for 16 places,
  // and f17 and f16 drop out.
  for (int i = 17; i >= 1; --i) manager.AddToRecent("/files/f" + std::to_string(i) + ".xlsx");
  manager.AddToRecent("/files/R&D.xlsx");
  const std::vector<std::string> captions = Captions(host);
  ASSERT_EQ(16u, captions.size());
  // The ampersand of the name is doubled, or Qt would take it for a shortcut mark.
  EXPECT_EQ("&1 - /files/R&&D.xlsx", captions[0]);
  EXPECT_EQ("&9 - /files/f8.xlsx", captions[8]);
  EXPECT_EQ("&0 - /files/f9.xlsx", captions[9]);
  EXPECT_EQ("/files/f10.xlsx", captions[10]);
  EXPECT_EQ("/files/f15.xlsx", captions[15]);
  EXPECT_EQ(captions, Captions(popup));

  std::string chosen;
  manager.OnRecentFile = [&chosen](TMRUMenuManager*, const std::string& AName) { chosen = AName; };
  popup.actions().at(2)->trigger();
  EXPECT_EQ("/files/f2.xlsx", chosen);
  // A click moves nothing; the window's load does.
  EXPECT_EQ("/files/f2.xlsx", manager.Recent().at(2));

  // A menu that is let go keeps its old entries; only the popup follows the list.
  manager.SetMenuItem(nullptr);
  manager.AddToRecent("/files/new.ods");
  EXPECT_EQ(captions, Captions(host));
  EXPECT_EQ("&1 - /files/new.ods", Captions(popup).at(0));
}

TEST(RecentFilesMenu, TheListLivesInItsSectionOfTheSettingsFile) {
  testing::ScratchDir dir;
  const std::string name = dir.File("cfg/celvane.ini");
  std::filesystem::create_directories(dir.File("cfg"));
  std::ofstream(name)
      << "[Settings]\nReadFormulas=0\n\n[RecentFiles]\nMaxRecent=16\nCount=2\nFile1=/a.xlsx\nFile2=/b.ods\n";
  {
    TMRUMenuManager manager;
    manager.SetIniFileName(name);
    manager.SetIniSection("RecentFiles");
    // Setting the file name and section is enough to load the list.
    EXPECT_EQ((std::vector<std::string>{"/a.xlsx", "/b.ods"}), manager.Recent());
    EXPECT_EQ(16, manager.MaxRecent());
    // A name already listed moves to the front, so Count stays 2.
    manager.AddToRecent("/b.ods");
  }
  EXPECT_EQ(
      "[Settings]\nReadFormulas=0\n\n[RecentFiles]\nMaxRecent=16\nCount=2\nFile1=/b.ods\nFile2=/a.xlsx\n",
      testing::FileContent(name));
  TMRUMenuManager blocked;
  // A plain file where a directory is needed makes the save fail.
  std::ofstream(dir.File("plain")) << "x";
  EXPECT_THROW(blocked.SaveRecentFiles(dir.File("plain/sub/recent.ini"), "RecentFiles"), EMRUManager);
}

}  // namespace
}  // namespace celvane
